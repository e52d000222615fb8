/*
 * Builds the contours the geometry benchmarks work on, either generated or read from a fixture.
 * One Random passes by reference through every Outline call, so an added or removed draw changes
 * all the contours after it. The result is a flat list in which an outline comes directly before
 * its own holes.
 */
#include "benchSign.h"

#include "geometry/vdContourFixture.h"

#include <QString>

#include <cmath>

namespace {

// A small generator of our own, so that the sign is the same on every library.
class Random
{
public:
    explicit Random(uint32_t seed) : m_state(seed * 2654435761u + 1u) {}
    double Next() // [0, 1)
    {
        // The state wraps modulo 2^32. Next drops its low eight bits, which repeat soonest in such
        // a generator, and the other 24 divided by 2^24 stay below 1.
        m_state = m_state * 1664525u + 1013904223u;
        return double(m_state >> 8) / double(1u << 24);
    }
    int Between(int lo, int hi) { return lo + int(Next() * (hi - lo + 1)); }

private:
    uint32_t m_state;
};

// One closed wavy outline about (cx, cy): radius r (1 +- wobble), `spans` spans in the order line, arc,
// Bezier; anticlockwise for outlines, clockwise for holes.
std::unique_ptr<vdContour> Outline(Random& rng, double cx, double cy, double r, double wobble, int spans, bool ccw)
{
    const int lobes = rng.Between(2, 6);
    const double phase = rng.Next() * 6.283185307179586;
    auto at = [&](int k) {
        // k % spans makes at(spans) the very same point as at(0), so the outline closes without a
        // rounding gap.
        const double a = (ccw ? 1.0 : -1.0) * 6.283185307179586 * (k % spans) / spans;
        const double rr = r * (1.0 + wobble * std::sin(lobes * a + phase));
        return gePoint3(cx + rr * std::cos(a), cy + rr * std::sin(a), 0.0);
    };
    auto c = std::make_unique<vdContour>(-1, 0.001);
    c->AppendPoint(at(0));
    for (int k = 1; k <= spans; ++k) {
        const gePoint3 from = at(k - 1);
        const gePoint3 to = at(k);
        switch (k % 3) {
        case 0:
            c->LineTo(to);
            break;
        case 1:
            c->ArcTo(to, (rng.Next() - 0.5) * 0.4);
            break;
        default: {
            const geVector2 d = to.XY() - from.XY();
            // n is the chord turned a quarter left at equal length, so a control point moves
            // sideways by at most a quarter of the chord.
            const geVector2 n(-d.y, d.x);
            c->BezierTo(to, from.XY() + d * (1.0 / 3.0) + n * ((rng.Next() - 0.5) * 0.5),
                        from.XY() + d * (2.0 / 3.0) + n * ((rng.Next() - 0.5) * 0.5));
        }
        }
    }
    return c;
}

} // namespace

std::vector<std::unique_ptr<vdContour>> benchMakeSign(const benchSignOptions& o)
{
    Random rng(o.seed);
    std::vector<std::unique_ptr<vdContour>> sign;
    sign.reserve(size_t(o.contours));
    const double pitch = o.letterSize * 2.5;
    const int perRow = 50;
    for (int letter = 0; int(sign.size()) < o.contours; ++letter) {
        const double cx = (letter % perRow) * pitch;
        const double cy = -(letter / perRow) * pitch;
        const double r = o.letterSize;
        sign.push_back(Outline(rng, cx, cy, r, 0.2, rng.Between(o.minSpans, o.maxSpans), true));
        const int holes = letter % 3 == 0 ? 2 : 1;
        for (int h = 0; h < holes && int(sign.size()) < o.contours; ++h) {
            // With r = 20, two holes sit 7 either side of cx and their span ends reach 4.8 from
            // there, so they stay apart and within the outline's smallest radius of 16.
            const double hx = holes == 1 ? cx : cx + (h == 0 ? -0.35 : 0.35) * r;
            const double hr = holes == 1 ? 0.3 * r : 0.2 * r;
            sign.push_back(Outline(rng, hx, cy, hr, 0.2, rng.Between(o.minSpans, o.maxSpans), false));
        }
    }
    return sign;
}

std::vector<std::unique_ptr<vdContour>> benchReadGlyphSign(const char* path)
{
    try {
        return vdContourFixture::ReadFile(QString::fromUtf8(path));
    } catch (const vdContourFixtureError&) {
        return {};
    }
}
