#include "geometry/vdSpanEndIndex.h"

#include "geometry/geBox2.h"
#include "geometry/geFunctions.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdSpan.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Two end points are the same point when they lie this close (3D).
constexpr double kCoincidence = 1e-7;
// Window of squared distances within which records count as the same distance.
constexpr double kDistanceWindow = 1e-9;

// Distance of p from the segment a-b in the plane.
double DistanceFromSegment(const gePoint2& p, const gePoint2& a, const gePoint2& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double lenSq = dx * dx + dy * dy;
    double t = 0.0;
    if (lenSq > 0.0)
        t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / lenSq, 0.0, 1.0);
    const double ex = a.x + t * dx - p.x;
    const double ey = a.y + t * dy - p.y;
    return std::sqrt(ex * ex + ey * ey);
}

gePoint2 To2D(const gePoint3& p)
{
    return gePoint2(p.x, p.y);
}

} // namespace

float DistBetweenFloatPointsSq(const float* a, const float* b)
{
    const double dx = float(a[0] - b[0]);
    const double dy = float(a[1] - b[1]);
    const double dz = float(a[2] - b[2]);
    return float(dx * dx + dy * dy + dz * dz);
}

vdSpanEndIndex::vdSpanEndIndex(const vdContourGroup* group, bool ownsGroup)
    : m_group(const_cast<vdContourGroup*>(group)), m_ownsGroup(ownsGroup)
{
    Build();
}

vdSpanEndIndex::~vdSpanEndIndex()
{
    if (m_ownsGroup)
        delete m_group;
}

void vdSpanEndIndex::Build()
{
    if (!m_group || m_group->IsEmpty())
        return;
    geBox2 box;
    m_group->MergeBoundingBox(box);
    if (box.IsInvalid())
        return;
    // The corner beyond the box's maximum corner, as far outside the box as the box is large: every end point
    // lies on the same side of it, so the distances spread the points well.
    m_reference = gePoint2(box.MaxX() + (box.MaxX() - box.MinX()), box.MaxY() + (box.MaxY() - box.MinY()));

    size_t spans = 0;
    for (POSITION pos = m_group->GetHeadPosition(); pos;)
        spans += size_t(vdContourGroup::GetNext(pos)->Count());
    m_records.reserve(2 * spans);
    for (POSITION pos = m_group->GetHeadPosition(); pos;) {
        const vdContour* contour = vdContourGroup::GetNext(pos);
        for (POSITION sp = contour->GetHeadPosition(); sp;) {
            vdSpan* span = vdContour::GetNext(sp);
            m_records.push_back({true, DistBetweenPointsSq(span->StartPoint2D(), m_reference), span});
            m_records.push_back({false, DistBetweenPointsSq(span->EndPoint2D(), m_reference), span});
        }
    }
    std::sort(m_records.begin(), m_records.end(), [](const Record& a, const Record& b) { return a.distSq < b.distSq; });
    m_count = int(m_records.size());
}

int vdSpanEndIndex::FindByDistance(double distSq, double tol) const
{
    int lo = 0;
    int hi = m_count - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const double d = m_records[size_t(mid)].distSq;
        if (std::abs(distSq - d) < tol)
            return mid;
        if (d < distSq)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

bool vdSpanEndIndex::MatchesSourceSpan(int record, const vdSpan* line, double tol, std::vector<gePoint3>& points) const
{
    const Record& r = m_records[size_t(record)];
    const gePoint3 end = r.isStart ? r.span->StartPoint3D() : r.span->EndPoint3D();
    if (!line->StartPoint3D().IsCoincident(end, kCoincidence))
        return false;
    points.clear();
    r.span->GetPolygonPoints(points, tol, true);
    if (points.size() < 2)
        return false;
    // The line is the source's first chord, or its last chord walked backwards.
    const gePoint3& candidate = r.isStart ? points[1] : points[points.size() - 2];
    return line->EndPoint3D().IsCoincident(candidate, kCoincidence);
}

vdSpan* vdSpanEndIndex::FindMatchingSourceSpan(const vdSpan* line, double tol, std::vector<gePoint3>& points,
                                               bool* reversed) const
{
    const double d = DistBetweenPointsSq(line->StartPoint2D(), m_reference);
    int r = FindByDistance(d, kDistanceWindow);
    if (r < 0)
        return nullptr;
    while (r > 0 && std::abs(d - m_records[size_t(r - 1)].distSq) <= kDistanceWindow)
        --r;
    for (; r < m_count && std::abs(d - m_records[size_t(r)].distSq) <= kDistanceWindow; ++r) {
        if (MatchesSourceSpan(r, line, tol, points)) {
            if (reversed)
                *reversed = !m_records[size_t(r)].isStart;
            return m_records[size_t(r)].span;
        }
    }
    return nullptr;
}

POSITION vdSpanEndIndex::ReplaceMatchedRun(vdContour* contour, POSITION pos, const vdSpan* source, bool reversed,
                                           std::vector<gePoint3>& points, double tol)
{
    const int n = int(points.size()) - 1; // chords of the source's polygon

    if (n <= 1) {
        POSITION next = pos->next;
        if (source->IsLineType())
            return next; // a line for a line: nothing to restore
        vdSpan* clone = source->Clone();
        if (!clone) {
            contour->DeleteAllSpans();
            return nullptr;
        }
        if (reversed)
            clone->Reverse();
        vdSpan* old = vdContour::GetAt(pos);
        if (!contour->SetAt(pos, clone)) {
            delete clone;
            return next;
        }
        delete old;
        return next;
    }

    if (reversed)
        std::reverse(points.begin(), points.end());

    // Walk the run. Only a closed contour is a ring: an open one ends at its last span.
    const bool ring = contour->IsClosed();
    std::vector<POSITION> matched{pos};
    POSITION closing = nullptr;
    bool wrapped = false;
    POSITION cur = pos;
    for (int j = 2; j <= n; ++j) {
        POSITION next = cur->next;
        bool stepWraps = false;
        if (!next) {
            if (!ring)
                break;
            next = contour->GetHeadPosition();
            stepWraps = true;
        }
        if (next == pos)
            break; // every span of the ring is in the run
        const vdSpan* span = vdContour::GetAt(next);
        if (span->EndPoint3D().IsCoincident(points[size_t(j)], kCoincidence)) {
            matched.push_back(next);
            wrapped = wrapped || stepWraps;
            cur = next;
            continue;
        }
        // The span where the run leaves the source is its last, partial chord when it is a line lying along the
        // chord it starts; any other span is not part of the run.
        if (span->IsLineType() && DistanceFromSegment(span->EndPoint2D(), To2D(points[size_t(j - 1)]),
                                                      To2D(points[size_t(j)])) <= kCoincidence) {
            closing = next;
            wrapped = wrapped || stepWraps;
        }
        break;
    }
    const int m = int(matched.size());
    const POSITION last = closing ? closing : matched.back();

    std::unique_ptr<vdSpan> piece(source->Clone());
    if (!piece) {
        contour->DeleteAllSpans();
        return nullptr;
    }
    if (reversed)
        piece->Reverse();

    if (closing || m < n) {
        // The run leaves the source inside it: keep the source up to where the run leaves it.
        const gePoint3 cutEnd = vdContour::GetAt(last)->EndPoint3D();
        double t = 0.0;
        gePoint2 closest;
        piece->ClosestDistSq(To2D(cutEnd), &t, &closest, tol);
        vdSpan* first = nullptr;
        vdSpan* second = nullptr;
        piece->SplitAtParameter(t, &first, &second);
        delete second;
        if (!first) {
            // Nothing is replaced; the pass goes on after the run.
            POSITION after = last->next;
            return wrapped ? nullptr : after;
        }
        piece.reset(first);
        piece->SetEndPoint3D(cutEnd);
    }

    // The span that follows the run, and whether reaching it goes round the end of the ring.
    POSITION following = last->next;
    bool followWraps = false;
    if (!following && ring) {
        following = contour->GetHeadPosition();
        followWraps = true;
    }
    const bool consumedAll =
        following && (following == pos || std::find(matched.begin(), matched.end(), following) != matched.end());
    if (consumedAll)
        following = nullptr;

    for (POSITION p : matched)
        delete contour->RemoveAt(p);
    if (closing)
        delete contour->RemoveAt(closing);

    bool inserted = false;
    if (following && !followWraps)
        inserted = contour->InsertBefore(following, piece.get());
    else if (!contour->IsEmpty())
        inserted = contour->InsertAfter(contour->GetTailPosition(), piece.get());
    else
        inserted = contour->AppendSpan(piece.get());
    if (!inserted) {
        // The contour would lose the run; it is dropped as a whole, like a failed copy.
        contour->DeleteAllSpans();
        return nullptr;
    }
    piece.release();

    if (wrapped || followWraps || !following)
        return nullptr;
    return following;
}

bool vdSpanEndIndex::RestorePass(vdContour* contour, double tol)
{
    std::vector<gePoint3> points;
    for (POSITION pos = contour->GetHeadPosition(); pos;) {
        const vdSpan* span = vdContour::GetAt(pos);
        if (!span->IsLineType()) {
            pos = pos->next;
            continue;
        }
        bool reversed = false;
        const vdSpan* source = FindMatchingSourceSpan(span, tol, points, &reversed);
        if (!source) {
            pos = pos->next;
            continue;
        }
        pos = ReplaceMatchedRun(contour, pos, source, reversed, points, tol);
    }
    return !contour->IsEmpty();
}

vdContour* vdSpanEndIndex::RestoreSourceSpans(const vdContour* contour, double tol)
{
    if (m_count == 0 || !contour || contour->IsEmpty() || !(tol > 0.0))
        return nullptr;
    std::unique_ptr<vdContour> result(contour->Clone());
    if (!result)
        return nullptr;
    if (RestorePass(result.get(), tol)) {
        // The second pass walks the contour backwards so that runs are also found from their other end.
        result->Reverse();
        RestorePass(result.get(), tol);
        result->Reverse();
    }
    if (result->IsEmpty())
        return nullptr;
    return result.release();
}
