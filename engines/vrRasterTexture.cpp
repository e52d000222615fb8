/*
 * Construction does all the work: it lays parallel lines over a square around the box centre, then
 * walks each line and drops random strokes on it, the odd lines from their far end. The strokes
 * collect in one owning group that a failure deletes whole, so a caller gets the full pattern or
 * none. The order of the random draws is part of the result: moving one changes the later strokes
 * of a seeded sequence.
 */
#include "engines/vrRasterTexture.h"

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "util/utRand.h"
#include "util/utUnits.h"

#include <cmath>

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;

// A point moved sideways by a random spacing draw, to the left or the right at random.
gePoint2 Jitter(const gePoint2& p, const geVector2& side, const utRandomValue& spacing)
{
    const double g = spacing.GetRandomValue();
    return utRand() < 0x4000 ? p + g * side : p - g * side;
}

} // namespace

vrRasterTexture::vrRasterTexture(const geBox2& box, const utRandomValue& length, const utRandomValue& spacing,
                                 const utRandomValue& overlap, const utRandomValue& angle)
    : m_box(box), m_length(length), m_spacing(spacing), m_overlap(overlap), m_angle(angle)
{
    // The comparisons are negated so that a NaN value is refused as well.
    if (m_box.IsInvalid() || !(m_length.GetValue() > 0.0) || !(m_spacing.GetValue() > 0.0) ||
        !(m_overlap.GetValue() > 0.0))
        return;
    if (LayOutLines())
        BuildStrokes();
}

vrRasterTexture::~vrRasterTexture()
{
    delete m_strokes;
}

vdContourGroup* vrRasterTexture::DetachContours()
{
    vdContourGroup* strokes = m_strokes;
    m_strokes = nullptr;
    // An empty group is turned into null here, so the caller has a single test for no strokes.
    if (strokes && strokes->Count() == 0) {
        delete strokes;
        return nullptr;
    }
    return strokes;
}

bool vrRasterTexture::LayOutLines()
{
    m_lines.clear();
    const double stepover = m_spacing.GetValue();
    const double a = m_angle.GetValue() * kDegreesToRadians;
    const gePoint2 centre = m_box.Centre();
    const geVector2 d(std::cos(a), std::sin(a));
    const geVector2 n(-d.y, d.x);
    // Half the box diagonal plus 5 percent, so the square of side 2h covers the box at any angle.
    // A 60 by 80 box gives 1.05 * 50 = 52.5.
    const double h = 1.05 * (centre - gePoint2(m_box.MinX(), m_box.MinY())).Length();
    // With h 52.5 and a stepover of 10 this is floor(11.5) = 11 lines, lying from -52.5 to +47.5
    // across the centre.
    const double count = std::floor(2.0 * h / stepover + 1.0);
    // Tested while still a double, because converting a value out of range to size_t or int is
    // undefined.
    if (!std::isfinite(h) || !std::isfinite(count) || count > kMaxLines)
        return false;

    gePoint2 origin = centre - h * n - h * d;
    bool parity = false;
    m_lines.reserve(size_t(count));
    for (int i = 0; i < int(count); ++i) {
        Line line;
        line.origin = origin;
        line.direction = d;
        line.normal = n;
        line.length = 2.0 * h;
        line.parity = parity;
        m_lines.push_back(line);
        origin = origin + stepover * n;
        parity = !parity;
    }
    return true;
}

bool vrRasterTexture::BuildStrokes()
{
    m_strokes = new vdContourGroup(true);
    m_strokeCount = 0;
    for (const Line& line : m_lines) {
        const gePoint2 start = line.origin;
        const gePoint2 end = line.origin + line.length * line.direction;
        const bool ok = line.parity ? AddLineStrokes(end, start) : AddLineStrokes(start, end);
        if (!ok) {
            delete m_strokes;
            m_strokes = nullptr;
            return false;
        }
    }
    return true;
}

bool vrRasterTexture::AddLineStrokes(const gePoint2& p, const gePoint2& q)
{
    const double lineLength = (q - p).Length();
    const double lengthValue = m_length.GetValue();
    // A length value over 20 times the line leaves the line bare, which counts as success. It also
    // turns away a line of length zero before the division below.
    if (0.05 * lengthValue > lineLength)
        return true;
    const geVector2 u = (q - p) * (1.0 / lineLength);
    const geVector2 v(-u.y, u.x);
    const double tolerance = InMM() ? 0.001 : 0.00004;

    double x = 0.0;
    while (x < lineLength) {
        const double b = m_length.GetRandomValue();
        const double e = std::min(x + b, lineLength);
        const double c = m_overlap.GetRandomValue();
        // The overlap is a fraction of this stroke's own length: from x = 0, b = 20 and c = 0.25
        // give 15. The unclamped end is used, so a stroke cut off at the line's end can still have
        // a successor.
        const double next = (x + b) - c * b;

        const gePoint2 s = Jitter(p + x * u, v, m_spacing);
        const gePoint2 alongEnd = e >= lineLength ? q : p + e * u;
        const gePoint2 t = Jitter(alongEnd, v, m_spacing);

        // The count runs on over all lines, so the limit holds for the whole pattern.
        if (++m_strokeCount > kMaxStrokes)
            return false;
        auto* stroke = new vdContour(-1, tolerance);
        // Until AddTail hands it to the group, the stroke belongs to this function and must be
        // deleted on failure.
        if (!stroke->AppendLine(s, t, NormalLine)) {
            delete stroke;
            return false;
        }
        m_strokes->AddTail(stroke);
        // A stroke whose successor would start at or before its own start (an overlap of the whole stroke or more,
        // a stroke that runs backwards) ends the line; any progress, however small, goes on to the line's end or
        // to the stroke limit.
        if (!(next > x))
            break;
        x = next;
    }
    return true;
}
