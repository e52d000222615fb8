#include "io/imgTraceCurve.h"

#include "geometry/vdContour.h"
#include "io/ImgBoundaryTracer.h"
#include "io/imgBoundary.h"

#include <potracelib.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kStraightDirectionSum = 3.9;   // |u1 + u2|^2 above this: the two lines run nearly straight on
constexpr double kStraightNodeDistance2 = 0.16; // the shared node within 0.4 pixel of the joining segment
constexpr int kWordBits = static_cast<int>(sizeof(potrace_word) * 8);

// One bitmap in potrace's layout: rows from the bottom, dy words per row, the leftmost pixel in the word's top
// bit.
class PotraceBitmap
{
public:
    PotraceBitmap(int width, int height)
        : m_width(width), m_height(height), m_dy((width + kWordBits - 1) / kWordBits),
          m_words(size_t(m_dy) * size_t(height), 0)
    {
    }
    // Pixels first .. last - 1 of the row.
    void SetRun(int row, int first, int last)
    {
        potrace_word* line = m_words.data() + size_t(row) * size_t(m_dy);
        for (int x = std::max(first, 0); x < std::min(last, m_width); ++x)
            line[x / kWordBits] |= potrace_word(1) << (kWordBits - 1 - x % kWordBits);
    }
    potrace_bitmap_t View() { return potrace_bitmap_t{m_width, m_height, m_dy, m_words.data()}; }

private:
    int m_width;
    int m_height;
    int m_dy;
    std::vector<potrace_word> m_words;
};

// Twice the signed area of the closed point list.
double TwiceSignedArea(const std::vector<imgBoundaryPoint>& p)
{
    double sum = 0.0;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        sum += double(p[j].x) * p[i].y - double(p[i].x) * p[j].y;
    return sum;
}

// The boundary's polygon (pixel corners, closed) filled even-odd by pixel centres, the box's corner at
// (originX, originY): each edge that is not horizontal crosses the centre lines of the rows it spans, and the
// crossings of a row, sorted, bound its runs of pixels.
void FillPolygon(const std::vector<imgBoundaryPoint>& p, int originX, int originY, PotraceBitmap& bitmap, int height)
{
    std::vector<std::vector<double>> rows(static_cast<size_t>(height));
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        const int y0 = p[j].y, y1 = p[i].y;
        if (y0 == y1)
            continue;
        const int lo = std::min(y0, y1), hi = std::max(y0, y1);
        for (int y = lo; y < hi; ++y) {
            const double yc = y + 0.5;
            const double x = p[j].x + (yc - y0) * (p[i].x - p[j].x) / double(y1 - y0);
            rows[size_t(y - originY)].push_back(x);
        }
    }
    for (int row = 0; row < height; ++row) {
        std::vector<double>& crossings = rows[size_t(row)];
        std::sort(crossings.begin(), crossings.end());
        for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
            // pixel x is filled when its centre x + 0.5 lies between the two crossings
            const int first = int(std::ceil(crossings[k] - 0.5)) - originX;
            const int last = int(std::ceil(crossings[k + 1] - 0.5)) - originX;
            bitmap.SetRun(row, first, last);
        }
    }
}

// Twice the signed area of the polygon through the ends of the curve's segments: the curve's direction.
double CurveDirection(const potrace_curve_t& c)
{
    double sum = 0.0;
    for (int i = 0, j = c.n - 1; i < c.n; j = i++)
        sum += c.c[j][2].x * c.c[i][2].y - c.c[i][2].x * c.c[j][2].y;
    return sum;
}

using PotraceState = std::unique_ptr<potrace_state_t, void (*)(potrace_state_t*)>;
using PotraceParam = std::unique_ptr<potrace_param_t, void (*)(potrace_param_t*)>;

// The curve of the largest positive path, walked from its last segment's end; null when there is none with
// more than two segments.
vdContour* BuildFromCurve(const potrace_state_t& state, double dx, double dy, bool* none, double* direction)
{
    const potrace_path_t* best = nullptr;
    for (const potrace_path_t* path = state.plist; path; path = path->next)
        if (path->sign == '+' && (!best || path->area > best->area))
            best = path;
    *none = best == nullptr;
    if (!best || best->curve.n <= 2)
        return nullptr;
    const potrace_curve_t& c = best->curve;
    *direction = CurveDirection(c);
    auto at = [dx, dy](const potrace_dpoint_t& p) { return gePoint2(p.x + dx, p.y + dy); };
    auto contour = std::make_unique<vdContour>(-1, imgTraceClosureTolerance());
    contour->AppendPoint(at(c.c[c.n - 1][2]));
    for (int i = 0; i < c.n; ++i) {
        if (c.tag[i] == POTRACE_CORNER) {
            contour->LineTo(at(c.c[i][1]));
            contour->LineTo(at(c.c[i][2]));
        } else {
            contour->BezierTo(at(c.c[i][2]), at(c.c[i][0]), at(c.c[i][1]));
        }
    }
    if (!contour->IsClosed())
        contour->LineTo(at(c.c[c.n - 1][2]));
    return contour.release();
}

// Lines through all the boundary's points, closed back to the first.
vdContour* BuildFromPoints(const imgBoundary& boundary)
{
    return boundary.ToContour();
}

bool IsStraightSpan(const vdSpan* s)
{
    return s && s->IsLineType();
}

} // namespace

vdContour* TraceBoundaryCurve(const imgBoundary& boundary, bool optimisePolygon, bool adjustVertices,
                              bool smoothCorners, bool optimiseCurves)
{
    (void)adjustVertices; // part of potrace's polygon stage, always done with it
    const std::vector<imgBoundaryPoint>& points = boundary.GetPoints();
    if (points.size() <= 2)
        return nullptr;
    std::unique_ptr<vdContour> contour;
    if (optimisePolygon) {
        int minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
        for (const imgBoundaryPoint& p : points) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        const int originX = minX - 1, originY = minY - 1;
        const int width = maxX - minX + 2, height = maxY - minY + 2;
        PotraceBitmap bitmap(width, height);
        FillPolygon(points, originX, originY, bitmap, height);

        PotraceParam param(potrace_param_default(), potrace_param_free);
        if (!param)
            return nullptr;
        param->turdsize = 0;
        // The region is 4-connected: where pixels touch only at a corner, an outer boundary keeps them apart and
        // a hole's pixels (filled here as the region) belong together.
        param->turnpolicy = boundary.IsHole() ? POTRACE_TURNPOLICY_BLACK : POTRACE_TURNPOLICY_WHITE;
        param->alphamax = smoothCorners ? GetTraceCornerLimit() : 0.0;
        param->opticurve = optimiseCurves ? 1 : 0;
        param->opttolerance = GetTracePixelTolerance();
        potrace_bitmap_t view = bitmap.View();
        PotraceState state(potrace_trace(param.get(), &view), potrace_state_free);
        if (!state || state->status != POTRACE_STATUS_OK)
            return nullptr;
        bool none = false;
        double direction = 0.0;
        contour.reset(BuildFromCurve(*state, originX, originY, &none, &direction));
        if (none)
            return nullptr;
        // The rebuilt curve runs the way the boundary was walked (a hole's the other way round).
        if (contour && (TwiceSignedArea(points) < 0.0) != (direction < 0.0))
            contour->Reverse();
    }
    if (!contour)
        contour.reset(BuildFromPoints(boundary));
    if (!contour)
        return nullptr;
    MergeStraightLinePairs(*contour);
    return contour.release();
}

int MergeStraightLinePairs(vdContour& contour)
{
    std::vector<vdSpan*> spans;
    for (POSITION pos = contour.GetHeadPosition(); pos;)
        spans.push_back(vdContour::GetNext(pos));
    int merged = 0;
    for (size_t i = 0; i + 1 < spans.size();) {
        vdSpan* a = spans[i];
        vdSpan* b = spans[i + 1];
        if (IsStraightSpan(a) && IsStraightSpan(b)) {
            const gePoint2 s = a->StartPoint2D(), m = a->EndPoint2D(), e = b->EndPoint2D();
            const double l1 = std::hypot(m.x - s.x, m.y - s.y), l2 = std::hypot(e.x - m.x, e.y - m.y);
            if (l1 > 0.0 && l2 > 0.0) {
                const double ux = (m.x - s.x) / l1 + (e.x - m.x) / l2;
                const double uy = (m.y - s.y) / l1 + (e.y - m.y) / l2;
                // squared distance of the node m from the segment s-e
                const double sx = e.x - s.x, sy = e.y - s.y, len2 = sx * sx + sy * sy;
                const double t = len2 > 0.0 ? std::clamp(((m.x - s.x) * sx + (m.y - s.y) * sy) / len2, 0.0, 1.0) : 0.0;
                const double qx = s.x + t * sx - m.x, qy = s.y + t * sy - m.y;
                if (ux * ux + uy * uy > kStraightDirectionSum && qx * qx + qy * qy < kStraightNodeDistance2 &&
                    contour.MergeAdjacentSpans(a, b)) {
                    ++merged;
                    i += 2;
                    continue;
                }
            }
        }
        ++i;
    }
    return merged;
}
