// Texture strokes: the line layout, the strokes along each line and the guards that keep a line from never ending,
// with a seeded 15-bit generator so every run lays the same strokes.

#include "engines/vrRasterTexture.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdSpan.h"
#include "util/utRand.h"
#include "util/utUnits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

utRandomValue Value(double value, double minRatio = 1.0, double maxRatio = 1.0)
{
    utRandomValue v;
    v.Set(value, minRatio, maxRatio);
    return v;
}

struct Stroke
{
    gePoint2 start, end;
    int tag;
    double tolerance;
    int spans;
    int type;
};

// The strokes of a texture, or an empty list when it has none.
std::vector<Stroke> StrokesOf(vrRasterTexture& texture, bool& hadGroup)
{
    std::unique_ptr<vdContourGroup> group(texture.DetachContours());
    hadGroup = group != nullptr;
    std::vector<Stroke> out;
    if (!group)
        return out;
    POSITION pos = group->GetHeadPosition();
    while (pos) {
        vdContour* c = vdContourGroup::GetNext(pos);
        vdSpan* s = c->GetFirstSpan();
        out.push_back({s->StartPoint2D(), s->EndPoint2D(), c->GetTag(), c->GetTolerance(), c->Count(), int(s->Type())});
    }
    return out;
}

const geBox2 kBox(gePoint2(0, 0), gePoint2(100, 50));

} // namespace

TEST(RasterTexture, MissingValuesGiveNoStrokes)
{
    struct Case
    {
        const char* text;
        geBox2 box;
        double length, spacing, overlap;
    } cases[] = {
        {"zero length", kBox, 0.0, 5.0, 0.2},
        {"zero spacing", kBox, 10.0, 0.0, 0.2},
        {"zero overlap", kBox, 10.0, 5.0, 0.0},
        {"negative spacing", kBox, 10.0, -5.0, 0.2},
        {"unset box", geBox2(), 10.0, 5.0, 0.2},
        // A spacing so small that the box would need billions of lines.
        {"absurd line count", kBox, 10.0, 1e-9, 0.2},
    };
    for (const Case& c : cases) {
        vrRasterTexture texture(c.box, Value(c.length), Value(c.spacing), Value(c.overlap), Value(0.0));
        EXPECT_EQ(texture.DetachContours(), nullptr) << c.text;
    }
}

TEST(RasterTexture, LinesCoverTheBoxAndAlternate)
{
    vrRasterTexture texture(kBox, Value(10.0), Value(5.0), Value(0.2), Value(30.0));
    const double h = 1.05 * std::hypot(50.0, 25.0);
    ASSERT_EQ(texture.Lines().size(), size_t(std::floor(2 * h / 5.0 + 1)));
    const double a = 30.0 * 0.017453292519943295;
    for (size_t i = 0; i < texture.Lines().size(); ++i) {
        const auto& line = texture.Lines()[i];
        EXPECT_EQ(line.parity, i % 2 == 1);
        EXPECT_NEAR(line.length, 2 * h, 1e-9);
        EXPECT_NEAR(line.direction.x, std::cos(a), 1e-12);
        EXPECT_NEAR(line.direction.y, std::sin(a), 1e-12);
        // Origin = centre - h n - h d + i x spacing x n.
        const double nx = -std::sin(a), ny = std::cos(a);
        EXPECT_NEAR(line.origin.x, 50 - h * nx - h * std::cos(a) + 5.0 * i * nx, 1e-9);
        EXPECT_NEAR(line.origin.y, 25 - h * ny - h * std::sin(a) + 5.0 * i * ny, 1e-9);
    }
}

TEST(RasterTexture, StrokesRunAlongEachLineToItsEnd)
{
    struct Case
    {
        bool inMM;
        double tolerance;
    } cases[] = {{true, 0.001}, {false, 0.00004}};
    for (const Case& unit : cases) {
        utSetInMM(unit.inMM);
        utSRand(7);
        // Spacing 10 between lines, jitter 10 x 0.1 = 1 exactly; lengths from 4 to 8; overlaps 0.1 to 0.3.
        vrRasterTexture texture(kBox, Value(8.0, 0.5, 1.0), Value(10.0, 0.1, 0.1), Value(0.3, 1.0 / 3.0, 1.0),
                                Value(0.0));
        const auto lines = texture.Lines();
        bool hadGroup = false;
        const auto strokes = StrokesOf(texture, hadGroup);
        ASSERT_TRUE(hadGroup);
        ASSERT_FALSE(strokes.empty());
        EXPECT_EQ(texture.DetachContours(), nullptr); // handed over once

        size_t k = 0;
        for (const auto& line : lines) {
            const double y = line.origin.y;
            const double from = line.parity ? line.origin.x + line.length : line.origin.x;
            const double to = line.parity ? line.origin.x : line.origin.x + line.length;
            const double dir = line.parity ? -1.0 : 1.0;
            double x = from;
            bool first = true;
            while (k < strokes.size() && std::abs(strokes[k].start.y - y) < 1.5) {
                const Stroke& s = strokes[k++];
                EXPECT_EQ(s.tag, -1);
                EXPECT_EQ(s.tolerance, unit.tolerance);
                EXPECT_EQ(s.spans, 1);
                EXPECT_EQ(s.type, int(NormalLine));
                EXPECT_NEAR(std::abs(s.start.y - y), 1.0, 1e-9);
                EXPECT_NEAR(std::abs(s.end.y - y), 1.0, 1e-9);
                if (first)
                    EXPECT_NEAR(s.start.x, from, 1e-9);
                else // the next stroke starts 10% to 30% of the previous stroke's length before its end
                    EXPECT_LT(dir * (s.start.x - x), 0.0);
                const double len = dir * (s.end.x - s.start.x);
                EXPECT_GT(len, 0.0);
                EXPECT_LE(len, 8.0 + 1e-9);
                x = s.end.x;
                first = false;
            }
            ASSERT_FALSE(first) << "a line without strokes at y " << y;
            EXPECT_EQ(x, to) << "the last stroke ends exactly at the line's end";
        }
        EXPECT_EQ(k, strokes.size());
    }
    utSetInMM(true);
}

TEST(RasterTexture, SameSeedSameStrokesAndJitterUsesBothSides)
{
    auto make = [](unsigned seed) {
        utSRand(seed);
        vrRasterTexture texture(kBox, Value(6.0, 0.5, 1.5), Value(4.0, 0.2, 0.5), Value(0.25, 0.5, 1.0), Value(45.0));
        bool hadGroup = false;
        return StrokesOf(texture, hadGroup);
    };
    const auto a = make(3), b = make(3), c = make(4);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].start.x, b[i].start.x);
        EXPECT_EQ(a[i].end.y, b[i].end.y);
    }
    EXPECT_TRUE(a.size() != c.size() || a[0].end.x != c[0].end.x);
    // Sideways jitter on both sides of the 45-degree lines, in roughly equal numbers (the 15-bit range).
    int left = 0;
    vrRasterTexture texture(kBox, Value(6.0), Value(4.0, 0.25, 0.25), Value(0.25), Value(45.0));
    const auto lines = texture.Lines();
    bool hadGroup = false;
    const auto strokes = StrokesOf(texture, hadGroup);
    for (const auto& s : strokes) {
        const auto& n = lines[0].normal;
        // Distance of the start from the nearest line, signed along the normal.
        const double along = (s.start.x - lines[0].origin.x) * n.x + (s.start.y - lines[0].origin.y) * n.y;
        const double off = along - 4.0 * std::round(along / 4.0);
        EXPECT_NEAR(std::abs(off), 1.0, 1e-9);
        left += off > 0 ? 1 : 0;
    }
    ASSERT_GT(strokes.size(), 100u);
    EXPECT_GT(left, int(strokes.size()) / 3);
    EXPECT_LT(left, 2 * int(strokes.size()) / 3);
}

TEST(RasterTexture, LinesShorterThanATwentiethOfTheLengthGetNoStrokes)
{
    const geBox2 tiny(gePoint2(0, 0), gePoint2(0.1, 0.1)); // lines about 0.15 long
    struct Case
    {
        double length;
        bool strokes;
    } cases[] = {{10.0, false}, {3.5, false}, {2.5, true}, {1.0, true}};
    for (const Case& c : cases) {
        vrRasterTexture texture(tiny, Value(c.length), Value(0.05), Value(0.2), Value(0.0));
        bool hadGroup = false;
        const auto strokes = StrokesOf(texture, hadGroup);
        EXPECT_EQ(hadGroup, c.strokes) << c.length;
        EXPECT_EQ(!strokes.empty(), c.strokes) << c.length;
    }
}

TEST(RasterTexture, LinesEndOnlyWhenAStrokeMakesNoProgress)
{
    // Overlap draws of 1 or more and strokes that run backwards would never reach the line's end: each line gets
    // one stroke and the texture finishes.
    struct Case
    {
        const char* text;
        utRandomValue length, overlap;
    } stuck[] = {
        {"overlap 1", Value(10.0), Value(1.0)},
        {"overlap 1.5", Value(10.0), Value(1.5)},
        {"negative length ratio", Value(10.0, -1.0, -1.0), Value(0.2)},
    };
    for (const Case& c : stuck) {
        vrRasterTexture texture(kBox, c.length, Value(5.0), c.overlap, Value(0.0));
        const size_t lines = texture.Lines().size();
        bool hadGroup = false;
        const auto strokes = StrokesOf(texture, hadGroup);
        EXPECT_EQ(strokes.size(), lines) << c.text;
    }
    // Any overlap below 1, however close, goes on along the line: every next stroke starts further along than the
    // one before it, by (1 - overlap) of the length, up to the line's end.
    const double overlaps[] = {0.9, 0.96, 0.99};
    for (double overlap : overlaps) {
        // No sideways jitter, so that each stroke stays on its line.
        vrRasterTexture texture(kBox, Value(10.0), Value(5.0, 0.0, 0.0), Value(overlap), Value(0.0));
        const auto lines = texture.Lines();
        bool hadGroup = false;
        const auto strokes = StrokesOf(texture, hadGroup);
        size_t k = 0;
        for (const auto& line : lines) {
            const double dir = line.parity ? -1.0 : 1.0;
            const double from = line.parity ? line.origin.x + line.length : line.origin.x;
            const double to = line.parity ? line.origin.x : line.origin.x + line.length;
            size_t count = 0;
            double previous = 0.0;
            double lastEnd = from;
            while (k < strokes.size() && std::abs(strokes[k].start.y - line.origin.y) < 1e-9) {
                const Stroke& s = strokes[k++];
                if (count > 0) {
                    EXPECT_NEAR(dir * (s.start.x - previous), 10.0 * (1.0 - overlap), 1e-6) << overlap;
                }
                previous = s.start.x;
                lastEnd = s.end.x;
                ++count;
            }
            const size_t expected = size_t(std::ceil(line.length / (10.0 * (1.0 - overlap)) - 1e-9));
            EXPECT_NEAR(double(count), double(expected), 1.0) << overlap;
            EXPECT_EQ(lastEnd, to) << overlap;
        }
        EXPECT_EQ(k, strokes.size()) << overlap;
    }
}
