/*
 * Draws pseudo-random shapes into a packed bitmap and gives it back as pixels, as potrace's
 * segment count or as flattened outlines. The pixel function draws the bitmap itself, while the
 * other two go through Trace, which draws it and runs potrace on it. Nothing is cached, so a call
 * repeats the drawing, and any tracing, from the start. The random seed depends on the size alone,
 * which is what ties the pixels to the traced outlines of the same size.
 */
#include "bench/benchTraceGenerator.h"

#include <potracelib.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kWordBits = static_cast<int>(sizeof(potrace_word) * 8);

// One bit per pixel in the layout potrace reads: rows of whole words, with the leftmost pixel in
// the highest bit of its word.
class Bitmap
{
public:
    // Rows are rounded up to whole words: with 64-bit words, a size of 100 takes (100 + 63) / 64 =
    // 2 words per row.
    explicit Bitmap(int size) : m_size(size), m_dy((size + kWordBits - 1) / kWordBits), m_words(m_dy * size, 0) {}

    void Set(int x, int y)
    {
        if (x < 0 || y < 0 || x >= m_size || y >= m_size)
            return;
        // With 64-bit words, x = 65 falls in word 1 of its row and is shifted by 62, the second
        // bit from the top.
        m_words[static_cast<size_t>(y) * m_dy + x / kWordBits] |= potrace_word(1) << (kWordBits - 1 - x % kWordBits);
    }
    void Clear(int x, int y)
    {
        if (x < 0 || y < 0 || x >= m_size || y >= m_size)
            return;
        m_words[static_cast<size_t>(y) * m_dy + x / kWordBits] &= ~(potrace_word(1) << (kWordBits - 1 - x % kWordBits));
    }
    // Every pixel of the box whose centre passes `inside`.
    template <class Inside> void Fill(double x0, double y0, double x1, double y1, bool set, Inside inside)
    {
        // The box is clamped to the bitmap, so shapes may hang over an edge and x and y start at 0
        // or more.
        for (int y = std::max(0, static_cast<int>(y0)); y <= std::min(m_size - 1, static_cast<int>(y1)); ++y)
            for (int x = std::max(0, static_cast<int>(x0)); x <= std::min(m_size - 1, static_cast<int>(x1)); ++x)
                if (inside(x + 0.5, y + 0.5)) {
                    if (set)
                        Set(x, y);
                    else
                        Clear(x, y);
                }
    }
    // Unlike Set and Clear this does no range check, so x and y must lie in 0 to m_size - 1.
    bool Get(int x, int y) const
    {
        return (m_words[static_cast<size_t>(y) * m_dy + x / kWordBits] >> (kWordBits - 1 - x % kWordBits)) & 1;
    }
    // The view points into m_words and owns nothing, so the Bitmap must outlive its use.
    potrace_bitmap_t View()
    {
        potrace_bitmap_t bm;
        bm.w = m_size;
        bm.h = m_size;
        bm.dy = m_dy;
        bm.map = m_words.data();
        return bm;
    }

private:
    int m_size;
    // Words per row. It must stay declared before m_words, whose initial size is computed from it.
    int m_dy;
    std::vector<potrace_word> m_words;
};

// Distance from p to the segment a-b.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double l2 = dx * dx + dy * dy;
    // A segment of zero length counts as the point a, which avoids dividing by zero. The clamp
    // below measures from an end point beyond the ends, which gives strokes round caps.
    double t = l2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double qx = ax + t * dx - px, qy = ay + t * dy - py;
    return std::sqrt(qx * qx + qy * qy);
}

// Shapes only set pixels, so overlapping ones merge and a later shape can fill a ring's hole. A
// size of 1000 gives 25 shapes, and one below 200 gives none.
void Draw(Bitmap& bm, int size, std::mt19937& rng)
{
    std::uniform_real_distribution<double> u(0.0, 1.0);
    // one shape per 200 x 200 pixels on average, each 30 to 150 pixels across
    const int count = size * size / 40000;
    for (int i = 0; i < count; ++i) {
        const double cx = size * u(rng), cy = size * u(rng);
        const double r = 15 + 60 * u(rng);
        switch (i % 3) {
        case 0: // disc
            bm.Fill(cx - r, cy - r, cx + r, cy + r, true,
                    [&](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; });
            break;
        case 1: { // ring
            const double inner = r * (0.4 + 0.4 * u(rng));
            bm.Fill(cx - r, cy - r, cx + r, cy + r, true, [&](double x, double y) {
                const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                return d2 <= r * r && d2 >= inner * inner;
            });
            break;
        }
        default: { // a letter-like blob: three or four thick strokes from a common frame
            const int strokes = 3 + static_cast<int>(u(rng) * 2);
            // Compared with the distance to the centre line, so it is half the stroke's thickness.
            const double width = r * (0.12 + 0.1 * u(rng));
            std::vector<double> seg;
            for (int s = 0; s < strokes; ++s) {
                // The ends lie 90 to 270 degrees apart on a circle of 0.8 r, so a stroke is at
                // least about 1.13 r long.
                const double a0 = 2 * kPi * u(rng), a1 = a0 + kPi * (0.5 + u(rng));
                seg.insert(seg.end(), {cx + r * 0.8 * std::cos(a0), cy + r * 0.8 * std::sin(a0),
                                       cx + r * 0.8 * std::cos(a1), cy + r * 0.8 * std::sin(a1)});
            }
            bm.Fill(cx - r, cy - r, cx + r, cy + r, true, [&](double x, double y) {
                for (size_t s = 0; s + 3 < seg.size(); s += 4)
                    if (SegmentDistance(x, y, seg[s], seg[s + 1], seg[s + 2], seg[s + 3]) <= width)
                        return true;
                return false;
            });
            break;
        }
        }
    }
}

// Appends the Bezier piece p0..p3 without its start, in pieces of about one pixel.
void FlattenBezier(std::vector<benchTracePoint>& out, potrace_dpoint_t p0, potrace_dpoint_t p1, potrace_dpoint_t p2,
                   potrace_dpoint_t p3)
{
    const double len = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
                       std::hypot(p3.x - p2.x, p3.y - p2.y);
    // The control polygon is never shorter than the curve, so the pieces average one pixel or
    // less: a polygon of 7.3 gives 8 pieces.
    const int n = std::max(2, static_cast<int>(std::ceil(len)));
    for (int i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / n, s = 1 - t;
        out.push_back({s * s * s * p0.x + 3 * s * s * t * p1.x + 3 * s * t * t * p2.x + t * t * t * p3.x,
                       s * s * s * p0.y + 3 * s * s * t * p1.y + 3 * s * t * t * p2.y + t * t * t * p3.y});
    }
}

using PotraceState = std::unique_ptr<potrace_state_t, void (*)(potrace_state_t*)>;

// The generated bitmap of the size traced by potrace.
PotraceState Trace(int size, bool opticurve)
{
    Bitmap bm(size);
    // The seed and the Draw call must match those in benchTracePixels, or the pixels it returns
    // are no longer the ones traced here.
    std::mt19937 rng(20261217u + static_cast<unsigned>(size));
    Draw(bm, size, rng);
    potrace_bitmap_t view = bm.View();
    std::unique_ptr<potrace_param_t, void (*)(potrace_param_t*)> param(potrace_param_default(), potrace_param_free);
    if (!param)
        throw std::runtime_error("potrace: no parameters");
    param->opticurve = opticurve ? 1 : 0;
    PotraceState state(potrace_trace(param.get(), &view), potrace_state_free);
    // potrace can return a state whose tracing is incomplete, so a non-null pointer alone is not
    // enough.
    if (!state || state->status != POTRACE_STATUS_OK)
        throw std::runtime_error("potrace: tracing failed");
    return state;
}

} // namespace

std::vector<unsigned char> benchTracePixels(int size)
{
    Bitmap bm(size);
    std::mt19937 rng(20261217u + static_cast<unsigned>(size));
    Draw(bm, size, rng);
    std::vector<unsigned char> pixels(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixels[static_cast<size_t>(y) * size + x] = bm.Get(x, y) ? 1 : 0;
    return pixels;
}

long long benchPotraceSegments(int size, bool opticurve)
{
    PotraceState state = Trace(size, opticurve);
    long long n = 0;
    // The next links run through all paths, holes included, so the sum covers both.
    for (const potrace_path_t* path = state->plist; path; path = path->next)
        n += path->curve.n;
    return n;
}

std::vector<benchTraceCurve> benchTraceBitmap(int size, bool opticurve)
{
    PotraceState state = Trace(size, opticurve);
    std::vector<benchTraceCurve> curves;
    for (const potrace_path_t* path = state->plist; path; path = path->next) {
        const potrace_curve_t& c = path->curve;
        // An empty curve has no last segment, and the index c.n - 1 below would be negative.
        if (c.n <= 0)
            continue;
        benchTraceCurve out;
        // potrace's curves are closed and store no separate start: it is the end point of the last
        // segment.
        potrace_dpoint_t at = c.c[c.n - 1][2];
        for (int i = 0; i < c.n; ++i) {
            if (c.tag[i] == POTRACE_CORNER) {
                out.points.push_back({c.c[i][1].x, c.c[i][1].y});
                out.points.push_back({c.c[i][2].x, c.c[i][2].y});
            } else {
                FlattenBezier(out.points, at, c.c[i][0], c.c[i][1], c.c[i][2]);
            }
            // Corners must move this on too, since a Bezier that follows one starts at the
            // corner's end.
            at = c.c[i][2];
        }
        if (out.points.size() > 1)
            out.points.pop_back(); // the start point again
        // Fewer than three points enclose no area.
        if (out.points.size() >= 3)
            curves.push_back(std::move(out));
    }
    return curves;
}
