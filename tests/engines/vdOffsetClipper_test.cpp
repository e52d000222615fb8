// Our offsets against an independent offsetter: the polygon clipper's ClipperOffset with round joins and the same
// arc tolerance, on the same shapes polygonised finely. Inward and outward offsets of shapes with lines, arcs,
// reflex corners and a hole must enclose the same area within the chord tolerance times the perimeter, and the
// region between the two results (their symmetric difference, computed by the clipper) must be thinner than the
// tolerance: its area at most the tolerance times the perimeter.

#include "engines/vdGroupOffsetting.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"

#include <polyclipping/clipper.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Clipper works on integers: 1 unit = 10 nm.
constexpr double kScale = 1e5;
// The chord tolerance of the comparison: the clipper's arc tolerance and the bound of the result.
constexpr double kChordTolerance = 0.01;
// The input shapes and our results are polygonised far finer than that.
constexpr double kFine = 0.0005;

std::unique_ptr<vdContourGroup> GroupOf(const char* text)
{
    auto group = std::make_unique<vdContourGroup>(true);
    for (auto& c : vdContourFixture::Read(text))
        group->AddTail(c.release());
    return group;
}

ClipperLib::Path PathOf(const vdContour& c, double tol)
{
    std::vector<gePoint2> pts;
    int n = c.GetPolygonPoints(pts, tol);
    if (n > 1 && pts[0].IsCoincident(pts[size_t(n - 1)], 1e-12))
        --n;
    ClipperLib::Path path;
    for (int i = 0; i < n; ++i)
        path.emplace_back(ClipperLib::cInt(std::llround(pts[size_t(i)].x * kScale)),
                          ClipperLib::cInt(std::llround(pts[size_t(i)].y * kScale)));
    return path;
}

// The group's contours as clipper paths; with `oriented`, the first contour (the outline) anticlockwise and the
// others (its holes) clockwise, as the clipper's offsetter expects.
ClipperLib::Paths PathsOf(const vdContourGroup& g, double tol, bool oriented)
{
    ClipperLib::Paths paths;
    bool first = true;
    for (POSITION pos = g.GetHeadPosition(); pos;) {
        ClipperLib::Path path = PathOf(*vdContourGroup::GetNext(pos), tol);
        if (oriented && ClipperLib::Orientation(path) != first)
            ClipperLib::ReversePath(path);
        paths.push_back(std::move(path));
        first = false;
    }
    return paths;
}

// The area of the even-odd region of the paths, in job units squared.
double AreaOf(const ClipperLib::Paths& paths)
{
    ClipperLib::Clipper c;
    c.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::Paths merged;
    c.Execute(ClipperLib::ctUnion, merged, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    double a = 0.0;
    for (const ClipperLib::Path& p : merged)
        a += ClipperLib::Area(p);
    return a / (kScale * kScale);
}

double PerimeterOf(const ClipperLib::Paths& paths)
{
    double length = 0.0;
    for (const ClipperLib::Path& p : paths)
        for (size_t i = 0; i < p.size(); ++i) {
            const ClipperLib::IntPoint& a = p[i];
            const ClipperLib::IntPoint& b = p[(i + 1) % p.size()];
            length += std::hypot(double(b.X - a.X), double(b.Y - a.Y));
        }
    return length / kScale;
}

// A 10 x 10 square.
const char* const kSquare = R"(contour closed
  p 0 0 0
  l 10 0 0
  l 10 10 0
  l 0 10 0
end
)";

// A 20 x 10 rectangle with corners rounded by radius 3 (quarter arcs, bulge tan(pi / 8)).
const char* const kRounded = R"(contour closed
  p 3 0 0
  l 17 0 0
  a 20 3 0 0.41421356237309503
  l 20 7 0
  a 17 10 0 0.41421356237309503
  l 3 10 0
  a 0 7 0 0.41421356237309503
  l 0 3 0
  a 3 0 0 0.41421356237309503
end
)";

// An L: a reflex corner at (4, 4).
const char* const kLShape = R"(contour closed
  p 0 0 0
  l 16 0 0
  l 16 4 0
  l 4 4 0
  l 4 12 0
  l 0 12 0
end
)";

// A letter "D": a stem and a half-circle bowl of radius 8, with a D-shaped counter of radius 4 (half circles,
// bulge 1), given clockwise so that the offsetting has to orient it.
const char* const kLetterD = R"(contour closed
  p 0 0 0
  l 6 0 0
  a 6 16 0 1
  l 0 16 0
end
contour closed
  p 3 4 0
  l 3 12 0
  l 6 12 0
  a 6 4 0 -1
end
)";

// A circle of radius 6 made of four quarter arcs.
const char* const kCircle = R"(contour closed
  p 6 0 0
  a 0 6 0 0.41421356237309503
  a -6 0 0 0.41421356237309503
  a 0 -6 0 0.41421356237309503
  a 6 0 0 0.41421356237309503
end
)";

} // namespace

TEST(OffsetAgainstClipper, AreasAndSymmetricDifferenceAgree)
{
    struct Case
    {
        const char* name;
        const char* shape;
        double offset;
    } cases[] = {
        {"square in 1", kSquare, -1.0},   {"square in 4", kSquare, -4.0},   {"square out 1", kSquare, 1.0},
        {"square out 3", kSquare, 3.0},   {"rounded in 1", kRounded, -1.0}, {"rounded in 4", kRounded, -4.0},
        {"rounded out 2", kRounded, 2.0}, {"L in 1", kLShape, -1.0},        {"L in 1.9", kLShape, -1.9},
        {"L out 1.5", kLShape, 1.5},      {"D in 0.5", kLetterD, -0.5},     {"D in 1.2", kLetterD, -1.2},
        {"D out 1", kLetterD, 1.0},       {"D out 2.5", kLetterD, 2.5},     {"circle in 2", kCircle, -2.0},
        {"circle out 2", kCircle, 2.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto group = GroupOf(k.shape);

        // Ours: the arcs offset as arcs, the result polygonised finely.
        std::unique_ptr<vdContourGroup> ours(vdGroupOffsetting::Offset(*group, k.offset, 0.0, 1, true));
        ASSERT_NE(ours, nullptr);
        const ClipperLib::Paths ourPaths = PathsOf(*ours, kFine, false);

        // The clipper's: the same shapes polygonised finely, round joins at the chord tolerance.
        ClipperLib::ClipperOffset offsetter(2.0, kChordTolerance * kScale);
        offsetter.AddPaths(PathsOf(*group, kFine, true), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
        ClipperLib::Paths theirs;
        offsetter.Execute(theirs, k.offset * kScale);
        ASSERT_FALSE(theirs.empty());

        EXPECT_EQ(ourPaths.size(), theirs.size());
        const double perimeter = PerimeterOf(theirs);
        const double ourArea = AreaOf(ourPaths);
        const double theirArea = AreaOf(theirs);
        EXPECT_GT(ourArea, 0.0);
        EXPECT_NEAR(ourArea, theirArea, kChordTolerance * perimeter);

        ClipperLib::Clipper x;
        x.AddPaths(ourPaths, ClipperLib::ptSubject, true);
        x.AddPaths(theirs, ClipperLib::ptClip, true);
        ClipperLib::Paths difference;
        ASSERT_TRUE(x.Execute(ClipperLib::ctXor, difference, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd));
        // Outlines count positive and holes negative.
        double between = 0.0;
        for (const ClipperLib::Path& p : difference)
            between += ClipperLib::Area(p);
        between = std::fabs(between) / (kScale * kScale);
        EXPECT_LE(between, kChordTolerance * perimeter) << "area " << theirArea << " perimeter " << perimeter;
    }
}

// The inward offsets of a 10 x 10 square: by 2 one 6 x 6 square with its corners exactly 2 in from the input's
// (no arcs: the corners are convex); by 6 nothing, since no point lies farther than 5 from the boundary.
TEST(OffsetAgainstClipper, SquareInwardHasExactCornersOrNothing)
{
    auto group = GroupOf(kSquare);
    std::unique_ptr<vdContourGroup> two(vdGroupOffsetting::Offset(*group, -2.0, 0.0, 1, true));
    ASSERT_NE(two, nullptr);
    ASSERT_EQ(two->Count(), 1);
    const vdContour* c = two->GetHead();
    EXPECT_TRUE(c->IsClosed());
    EXPECT_FALSE(c->ContainsArcs());
    std::vector<gePoint2> pts;
    const int n = c->GetPolygonPoints(pts, 0.001);
    const gePoint2 corners[] = {{2, 2}, {8, 2}, {8, 8}, {2, 8}};
    for (const gePoint2& corner : corners) {
        bool found = false;
        for (int i = 0; i < n; ++i)
            found = found || pts[size_t(i)].IsCoincident(corner, 1e-9);
        EXPECT_TRUE(found) << corner.x << " " << corner.y;
    }
    for (int i = 0; i < n; ++i) {
        const gePoint2& p = pts[size_t(i)];
        const bool onSide = std::fabs(p.x - 2) < 1e-9 || std::fabs(p.x - 8) < 1e-9 || std::fabs(p.y - 2) < 1e-9 ||
                            std::fabs(p.y - 8) < 1e-9;
        EXPECT_TRUE(onSide) << p.x << " " << p.y;
    }
    EXPECT_NEAR(std::fabs(c->Area()), 36.0, 1e-9);

    EXPECT_EQ(vdGroupOffsetting::Offset(*group, -6.0, 0.0, 1, true), nullptr);
    // The clipper agrees that nothing is left.
    ClipperLib::ClipperOffset offsetter(2.0, kChordTolerance * kScale);
    offsetter.AddPaths(PathsOf(*group, kFine, true), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    ClipperLib::Paths theirs;
    offsetter.Execute(theirs, -6.0 * kScale);
    EXPECT_TRUE(theirs.empty());
}
