/*
 * Runs the raster path generator on small polygon regions and judges the paths it returns by
 * geometry alone. A text fixture becomes a contour group, the generator turns it into paths for a
 * stepover and an angle, and a checker walks the spans, picks out those lying on the expected
 * strip grid and hands their offsets, signs and total length to the tests. Further tests look into
 * the generator's strips, blocks and partner links, which describe its latest run and so are read
 * while the generator is alive. The last group covers the raster span itself: how it is archived,
 * which type codes it accepts on reading, and what its clone is.
 */
#include "engines/vrRasterPaths.h"
#include "geometry/gpcHeap.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "platform/fw/fwException.h"
#include "tests/geometry/vdTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Reads a fixture text into a new group. The group has to own its contours, because the unique_ptr
// from the reader gives each one up as it is added.
std::unique_ptr<vdContourGroup> Group(const char* fixture)
{
    auto group = std::make_unique<vdContourGroup>(true);
    for (auto& c : vdContourFixture::Read(fixture))
        group->AddTail(c.release());
    return group;
}

// Area 3600 and perimeter 240, the figures the parameterised cases rely on.
const char* const kSquare = R"(contour closed tol=0.001
  p 0 0 0
  l 60 0 0
  l 60 60 0
  l 0 60 0
end
)";

// A 60 x 60 square with a 20 x 20 island in the middle (the island runs the same way; parity makes it a hole).
const char* const kSquareWithHole = R"(contour closed tol=0.001
  p 0 0 0
  l 60 0 0
  l 60 60 0
  l 0 60 0
end
contour closed tol=0.001
  p 20 20 0
  l 40 20 0
  l 40 40 0
  l 20 40 0
end
)";

// Area 80 x 30 + 30 x 40 = 3600 and perimeter 80 + 30 + 50 + 40 + 30 + 70 = 300. The inner corner
// at (30, 30) makes it concave, so a link that cuts the corner would leave the region.
const char* const kEll = R"(contour closed tol=0.001
  p 0 0 0
  l 80 0 0
  l 80 30 0
  l 30 30 0
  l 30 70 0
  l 0 70 0
end
)";

// Box centre (50, 25) and half diagonal about 55.90, from which the expected strip positions are
// worked out below.
const char* const kRectangle = R"(contour closed tol=0.001
  p 0 0 0
  l 100 0 0
  l 100 50 0
  l 0 50 0
end
)";

// Inside the region (parity of the containing contours) or on its boundary.
bool InRegion(const vdContourGroup& region, const gePoint2& p)
{
    // Counts the contours around the point: in the square with the hole, (10, 10) gives 1 and is
    // inside, (30, 30) gives 2 and is outside.
    int inside = 0;
    // Starts at the largest double so that an empty group answers false rather than counting as
    // touching a boundary.
    double nearest = std::numeric_limits<double>::max();
    for (POSITION pos = region.GetHeadPosition(); pos;) {
        const vdContour* c = vdContourGroup::GetNext(pos);
        if (c->IsPointInside(p))
            ++inside;
        int index = 0;
        double t = 0.0;
        const gePoint2 q = c->FindClosestPoint(p, &index, &t, 0.001);
        nearest = std::min(nearest, std::hypot(q.x - p.x, q.y - p.y));
    }
    // Passes end on the boundary and links run along it, where the inside test can fall either
    // way; the distance of 1e-6 settles those points.
    return inside % 2 == 1 || nearest < 1e-6;
}

// The two vectors run in parallel, one entry per pass in the order the paths visit them, so
// neighbouring entries of a single path are consecutive passes.
struct PathStats
{
    std::vector<double> passOffsets; // offset of each pass along the normal
    std::vector<double> passSigns;   // +1 when a pass runs along the direction, -1 against it
    double passLength = 0.0;
};

// Checks every path of the result against the region and collects its passes.
// A pass is a span along the direction on a strip edge: the edges lie stepover apart, half a stepover off the
// strip centres, which are laid from the centre of the region's box.
PathStats CheckPaths(const vdContourGroup& region, const vdContourGroup& paths, double angleDegrees, double stepover,
                     const std::string& what)
{
    const double a = angleDegrees * kPi / 180.0;
    const geVector2 d(std::cos(a), std::sin(a));
    // The direction turned a quarter to the left. A line along d has a constant dot product with
    // n, and that product is its offset.
    const geVector2 n(-d.y, d.x);
    const geBox2 box = region.BoundingBox2D();
    const gePoint2 c = box.Centre();
    // Half the box diagonal plus five percent, so that strips laid from -h to h about the centre
    // cover the box at any angle.
    const double h = 1.05 * std::hypot(c.x - box.MinX(), c.y - box.MinY());
    // Offset of the lower edge of the first strip; the other edges follow at whole multiples of
    // the stepover.
    const double gridBase = c.x * n.x + c.y * n.y - h - stepover / 2.0;
    auto onGrid = [&](double offset) {
        const double k = (offset - gridBase) / stepover;
        // Multiplying the fraction back by the stepover makes the tolerance a length, the same for
        // fine and coarse grids.
        return std::fabs(k - std::round(k)) * stepover < 1e-6;
    };
    PathStats stats;
    for (POSITION pos = paths.GetHeadPosition(); pos;) {
        const vdContour* path = vdContourGroup::GetNext(pos);
        EXPECT_EQ(path->GetTag(), -1) << what;
        // Reset for each path: spans must join end to end within a path, while separate paths may
        // start anywhere.
        const vdSpan* prev = nullptr;
        for (POSITION sp = path->GetHeadPosition(); sp;) {
            const vdSpan* s = vdContour::GetNext(sp);
            EXPECT_TRUE(s->IsLineType()) << what;
            EXPECT_EQ(std::string(s->GetRuntimeClass()->m_name), "vdLineSpan") << what;
            if (prev) {
                const gePoint2 e = prev->EndPoint2D(), b = s->StartPoint2D();
                EXPECT_LT(std::hypot(e.x - b.x, e.y - b.y), 1e-6) << what << ": the path is broken";
            }
            prev = s;
            // Both ends and three points between, so a link that cuts across a hole or a concave
            // corner is noticed although its ends lie on the boundary.
            for (double t : {0.0, 0.25, 0.5, 0.75, 1.0})
                EXPECT_TRUE(InRegion(region, s->PointAtParameter(t, 0.001)))
                    << what << ": span leaves the region at t " << t;
            const geVector2 v = s->EndPoint2D() - s->StartPoint2D();
            const double len = v.Length();
            const geVector2 o = s->StartPoint2D() - gePoint2(0, 0);
            const double offset = o.x * n.x + o.y * n.y;
            // The cross product with the unit direction is the length times the sine of the angle,
            // hence a bound that grows with the length. Very short spans would pass as parallel to
            // anything and are left out first. The grid test drops links that run along a boundary
            // parallel to the passes but not on a strip edge.
            if (len > 1e-6 && std::fabs(d.x * v.y - d.y * v.x) < 1e-9 * std::max(1.0, len) && onGrid(offset)) {
                stats.passOffsets.push_back(offset);
                stats.passSigns.push_back((v.x * d.x + v.y * d.y) > 0 ? 1.0 : -1.0);
                stats.passLength += len;
            }
        }
    }
    return stats;
}

// The distinct offsets of the passes, sorted.
std::vector<double> DistinctOffsets(std::vector<double> offsets)
{
    // Pieces of one pass on either side of an island share an offset; after sorting they are
    // neighbours and collapse into one value.
    std::sort(offsets.begin(), offsets.end());
    std::vector<double> out;
    for (double o : offsets)
        if (out.empty() || o - out.back() > 1e-6)
            out.push_back(o);
    return out;
}

struct RasterCase
{
    const char* name;
    const char* fixture;
    double area;
    double perimeter;
};

class RasterShapeTest : public ::testing::TestWithParam<RasterCase>
{
};

TEST_P(RasterShapeTest, PassesInsideOneStepoverApartAndCoveringTheArea)
{
    const RasterCase& rc = GetParam();
    for (double stepover : {10.0, 3.0, 1.7}) {
        for (double angle : {0.0, 30.0, 45.0, 90.0, 137.5}) {
            const std::string what =
                std::string(rc.name) + " stepover " + std::to_string(stepover) + " angle " + std::to_string(angle);
            // A second copy of the region for checking, since the generator takes over the one it
            // is given.
            auto region = Group(rc.fixture);
            vrRasterPathGenerator gen(Group(rc.fixture).release(), true, 0.001);
            std::unique_ptr<vdContourGroup> paths(gen.CreateRasterPaths(stepover, angle));
            ASSERT_TRUE(paths) << what;
            ASSERT_FALSE(paths->IsEmpty()) << what;
            EXPECT_TRUE(paths->OwnsContours()) << what;

            const PathStats stats = CheckPaths(*region, *paths, angle, stepover, what);
            const std::vector<double> offsets = DistinctOffsets(stats.passOffsets);
            // With fewer than two offsets the spacing loop below would compare nothing and pass.
            ASSERT_GE(offsets.size(), 2u) << what;
            for (size_t i = 1; i < offsets.size(); ++i)
                EXPECT_NEAR(offsets[i] - offsets[i - 1], stepover, 1e-6) << what << ": pass " << i;
            // The passes sweep the whole area: pass length x stepover is the area, up to a strip at each end of
            // every pass and a partial strip along the boundary.
            EXPECT_NEAR(stats.passLength * stepover, rc.area, stepover * rc.perimeter) << what;

            // Every pass was used exactly once.
            for (const vrRasterLineData* line : gen.Lines())
                for (const vrRasterBlock* block : line->blocks)
                    for (const vrRasterSpan* r : block->RasterSpans()) {
                        EXPECT_TRUE(r->IsVisited()) << what;
                        EXPECT_EQ(r->Owner(), block) << what;
                        if (r->Partner()) {
                            // Partner links must be mutual; a span with no partner is allowed, as
                            // where a path starts or ends.
                            EXPECT_EQ(r->Partner()->Partner(), r) << what;
                        }
                    }
        }
    }
}

// The hole takes 400 from the area but adds 80 to the perimeter, which widens the allowed error.
// The names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, RasterShapeTest,
                         ::testing::Values(RasterCase{"square", kSquare, 3600.0, 240.0},
                                           RasterCase{"square_with_hole", kSquareWithHole, 3200.0, 320.0},
                                           RasterCase{"ell", kEll, 80 * 30 + 30 * 40, 300.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(vrRasterPathGeneratorTest, RectangleAtZeroDegreesIsOneAlternatingZigZag)
{
    auto region = Group(kRectangle);
    vrRasterPathGenerator gen(Group(kRectangle).release(), true, 0.001);
    std::unique_ptr<vdContourGroup> paths(gen.CreateRasterPaths(10.0, 0.0));
    ASSERT_TRUE(paths);
    ASSERT_EQ(paths->Count(), 1);
    EXPECT_EQ(paths->GetHead()->GetTolerance(), 0.001);
    const PathStats stats = CheckPaths(*region, *paths, 0.0, 10.0, "rectangle");
    // The strip edges are laid from the box centre: 25 - 1.05 x |(50, 25)| - 5 + 10 k.
    const double first = 25.0 - 1.05 * std::hypot(50.0, 25.0) - 5.0;
    // First edge on or above y = 0: the grid starts near -38.70, the ceiling of 3.87 is 4, so the
    // lowest pass lies near 1.30 and the others near 11.30, 21.30, 31.30 and 41.30.
    const double lowest = first + 10.0 * std::ceil(-first / 10.0);
    ASSERT_EQ(stats.passOffsets.size(), 5u);
    for (size_t i = 0; i < stats.passOffsets.size(); ++i) {
        // The offsets are compared unsorted, so this also requires the single path to climb from
        // strip to strip without skipping or going back.
        EXPECT_NEAR(stats.passOffsets[i], lowest + 10.0 * double(i), 1e-9) << i;
        if (i > 0) {
            EXPECT_EQ(stats.passSigns[i], -stats.passSigns[i - 1]) << "passes " << i - 1 << " and " << i;
        }
    }
    // Five passes across the full width of 100.
    EXPECT_NEAR(stats.passLength, 500.0, 1e-6);
}

TEST(vrRasterPathGeneratorTest, IslandSplitsStripsAndPathsGoAroundIt)
{
    auto region = Group(kSquareWithHole);
    vrRasterPathGenerator gen(Group(kSquareWithHole).release(), true, 0.001);
    std::unique_ptr<vdContourGroup> paths(gen.CreateRasterPaths(4.0, 0.0));
    ASSERT_TRUE(paths);
    int split = 0;
    int linked = 0;
    for (const vrRasterLineData* line : gen.Lines()) {
        if (line->blocks.size() >= 2) {
            ++split;
            // Nearest centroid to the strip origin first.
            for (size_t i = 1; i < line->blocks.size(); ++i) {
                // The order of the blocks within a strip is part of what is checked, measured from
                // the strip's origin.
                const gePoint2 a = line->blocks[i - 1]->Contour()->CentreOfGravity();
                const gePoint2 b = line->blocks[i]->Contour()->CentreOfGravity();
                EXPECT_LE(std::hypot(a.x - line->origin.x, a.y - line->origin.y),
                          std::hypot(b.x - line->origin.x, b.y - line->origin.y));
            }
        }
        for (const vrRasterBlock* block : line->blocks) {
            EXPECT_EQ(block->Line(), line);
            EXPECT_EQ(block->Contour()->IsClockwise(), line->parity);
            for (const vrRasterSpan* r : block->RasterSpans())
                linked += r->Partner() ? 1 : 0;
        }
    }
    // The edges lie near -16.55 + 4k, so the four strips between 23.45 and 39.45 fall wholly
    // within the island's height of 20 to 40. The strips just below and above reach past it and
    // can stay in one piece.
    EXPECT_GE(split, 4); // the strips across the island fall into a left and a right part
    EXPECT_GT(linked, 0);
    const PathStats stats = CheckPaths(*region, *paths, 0.0, 4.0, "island");
    // No pass crosses the island.
    for (POSITION pos = paths->GetHeadPosition(); pos;) {
        const vdContour* path = vdContourGroup::GetNext(pos);
        for (POSITION sp = path->GetHeadPosition(); sp;) {
            const vdSpan* s = vdContour::GetNext(sp);
            // A pass running straight through from x = 0 to 60 would have its midpoint at x = 30,
            // inside the island. The margins let spans run along the island's own edges.
            const gePoint2 m = s->PointAtParameter(0.5, 0.001);
            EXPECT_FALSE(m.x > 20.0 + 1e-6 && m.x < 40.0 - 1e-6 && m.y > 20.0 + 1e-6 && m.y < 40.0 - 1e-6);
        }
    }
    // Fewer paths than passes: paths continue from strip to strip around the island.
    EXPECT_LT(paths->Count(), int(DistinctOffsets(stats.passOffsets).size()));
}

TEST(vrRasterPathGeneratorTest, StripsCoverTheBoxAtAnyAngle)
{
    vrRasterPathGenerator gen(Group(kRectangle).release(), true, 0.001);
    for (double angle : {0.0, 90.0, 33.0}) {
        std::unique_ptr<vdContourGroup> paths(gen.CreateRasterPaths(7.0, angle));
        ASSERT_TRUE(paths) << angle;
        const auto& lines = gen.Lines();
        const double h = 1.05 * std::hypot(50.0, 25.0);
        // 2h is about 117.39, and 117.39 / 7 = 16.77, which gives 17 strips; h comes from the
        // diagonal, so the count is the same for all three angles.
        ASSERT_EQ(lines.size(), size_t(std::floor(2 * h / 7.0)) + 1) << angle;
        for (size_t i = 0; i < lines.size(); ++i) {
            // Parity alternates from false at the first strip; the island test ties it to the
            // winding of the blocks' contours.
            EXPECT_EQ(lines[i]->parity, i % 2 == 1);
            EXPECT_NEAR(lines[i]->length, 2 * h, 1e-9);
            EXPECT_NEAR(lines[i]->direction.x, std::cos(angle * kPi / 180.0), 1e-12);
            EXPECT_NEAR(lines[i]->normal.x, -lines[i]->direction.y, 1e-15);
            const geVector2 w = lines[i]->edgeStartB - lines[i]->edgeStartA;
            EXPECT_NEAR(w.Length(), 7.0, 1e-9);
        }
        // Rotated by 90 degrees, the passes run along y.
        if (angle == 90.0) {
            const PathStats stats = CheckPaths(*Group(kRectangle), *paths, 90.0, 7.0, "90");
            // The box is 100 wide across these passes, which leaves room for at least 14 edges 7
            // apart.
            EXPECT_GT(stats.passOffsets.size(), 10u);
        }
    }
}

TEST(vrRasterPathGeneratorTest, InvalidArgumentsGiveNull)
{
    vrRasterPathGenerator gen(Group(kSquare).release(), true, 0.001);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        double stepover;
        double angle;
    } cases[] = {{0.0, 0.0}, {-1.0, 0.0}, {nan, 0.0}, {inf, 0.0}, {5.0, nan}, {5.0, inf}, {1e-9, 0.0}};
    for (const auto& c : cases) {
        EXPECT_EQ(gen.CreateRasterPaths(c.stepover, c.angle), nullptr) << c.stepover << " " << c.angle;
        // A refused call must leave no strips behind; the same generator serves all the cases.
        EXPECT_TRUE(gen.Lines().empty());
    }
    vrRasterPathGenerator none(nullptr, false, 0.001);
    EXPECT_EQ(none.CreateRasterPaths(5.0, 0.0), nullptr);
    vrRasterPathGenerator empty(new vdContourGroup(true), true, 0.001);
    EXPECT_EQ(empty.CreateRasterPaths(5.0, 0.0), nullptr);
}

TEST(vrRasterPathGeneratorTest, NothingInsideGivesNull)
{
    // Only an open contour: the clip leaves nothing.
    const char* open = R"(contour open tol=0.001
  p 0 0 0
  l 50 0 0
  l 50 50 0
end
)";
    vrRasterPathGenerator gen(Group(open).release(), true, 0.001);
    EXPECT_EQ(gen.CreateRasterPaths(5.0, 0.0), nullptr);
}

TEST(vrRasterPathGeneratorTest, BoundaryNotOwnedSurvivesAndRepeatedRunsAgree)
{
    auto boundary = Group(kEll);
    std::string first;
    {
        // Passing false leaves the group with the test, which still owns it through the
        // unique_ptr.
        vrRasterPathGenerator gen(boundary.get(), false, 0.001);
        // The second run on the same generator must not be coloured by the strips and visited
        // marks of the first; comparing the written text covers the order of the paths too.
        for (int run = 0; run < 2; ++run) {
            std::unique_ptr<vdContourGroup> paths(gen.CreateRasterPaths(5.0, 20.0));
            ASSERT_TRUE(paths);
            std::vector<const vdContour*> list;
            for (POSITION pos = paths->GetHeadPosition(); pos;)
                list.push_back(vdContourGroup::GetNext(pos));
            const std::string text = vdContourFixture::Write(list);
            if (run == 0) {
                first = text;
            } else {
                EXPECT_EQ(text, first);
            }
        }
    }
    // Read after the generator has been destroyed, so a boundary freed along with it would show
    // here.
    EXPECT_EQ(boundary->Count(), 1);
}

TEST(vrRasterPathGeneratorTest, AnOuterClippingHeapStaysCurrent)
{
    gpcHeap outer(1000000, 0, 40, 1000);
    void* block = gpcHeap::Malloc(40);
    ASSERT_NE(block, nullptr);
    // Taken with the test's own block already allocated, so that block is part of the expected
    // count.
    const int live = gpcHeap::LiveCount();
    {
        // The inner scope destroys the generator and the paths before the counts are compared, so
        // clipping blocks they still held would not be mistaken for leaks.
        vrRasterPathGenerator gen(Group(kSquareWithHole).release(), true, 0.001);
        std::unique_ptr<vdContourGroup> paths(gen.CreateRasterPaths(5.0, 45.0));
        EXPECT_TRUE(paths);
    }
    EXPECT_EQ(gpcHeap::Current(), &outer);
    EXPECT_EQ(gpcHeap::LiveCount(), live);
    // Freed while the outer heap still exists, since that heap is destroyed at the end of the
    // test.
    gpcHeap::Free(block);
}

// --- the raster span ------------------------------------------------------------------------------------------

TEST(vrRasterSpanTest, ArchivedExactlyAsALineSpanUnderItsOwnName)
{
    vdLineSpan line(gePoint3(1, 2, 3), gePoint3(4, 5, 6), LeadInLine);
    vrRasterSpan raster(line, nullptr);
    EXPECT_EQ(std::string(raster.GetRuntimeClass()->m_name), "vrRasterSpan");
    const fwRuntimeClass* record = fwRuntimeClass::FromName("vrRasterSpan");
    ASSERT_NE(record, nullptr);
    // Looking the class up by name must lead to the very record the object reports, as loading
    // depends on finding the class from its archived name.
    EXPECT_EQ(record, raster.GetRuntimeClass());
    ASSERT_NE(record->m_base, nullptr);
    EXPECT_EQ(std::string(record->m_base->m_name), "vdLineSpan");
    EXPECT_EQ(record->m_schema, 1);
    const vdtest::Bytes rasterBytes = vdtest::StoreObject(&raster);
    const vdtest::Bytes lineBytes = vdtest::StoreObject(&line);
    // The records differ only in the class name of the new-class tag.
    const size_t rasterHeader = 6 + std::string("vrRasterSpan").size();
    const size_t lineHeader = 6 + std::string("vdLineSpan").size();
    // Must hold before the comparison below, which takes its length from the raster record alone
    // and would otherwise read past the line record.
    ASSERT_EQ(rasterBytes.size() - rasterHeader, lineBytes.size() - lineHeader);
    EXPECT_TRUE(std::equal(rasterBytes.begin() + rasterHeader, rasterBytes.end(), lineBytes.begin() + lineHeader));
    EXPECT_EQ(std::string(rasterBytes.begin() + 6, rasterBytes.begin() + rasterHeader), "vrRasterSpan");

    auto loaded = vdtest::LoadObject<vdSpan>(rasterBytes);
    ASSERT_TRUE(loaded);
    auto* r = fwDynamicCast<vrRasterSpan>(loaded.get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->TypeInteger(), int32_t(LeadInLine));
    EXPECT_EQ(r->StartPoint3D().z, 3.0);
    EXPECT_EQ(r->EndPoint3D().x, 4.0);
    // The partner and the visited mark are not archived, as the identical bytes show, so a loaded
    // span starts with neither.
    EXPECT_EQ(r->Partner(), nullptr);
    EXPECT_FALSE(r->IsVisited());
}

TEST(vrRasterSpanTest, ReadingChecksTheTypeCodeAgainstTheClass)
{
    const struct
    {
        // 0x100 with a line type is accepted while 0x100 alone is refused like 0: the higher bits
        // do not decide, yet the full value must come back unchanged.
        int32_t type;
        bool accepted;
    } cases[] = {{NormalLine, true}, {7, true},  {14, true}, {15, true},  {0x100 | NormalLine, true},
                 {0, false},         {5, false}, {6, false}, {11, false}, {13, false},
                 {0x100, false}};
    for (const auto& c : cases) {
        vdtest::RecordBuilder r;
        r.NewClass("vrRasterSpan").SpanPart(2, c.type, 0, 0, 10, 0).Int(1);
        if (c.accepted) {
            auto span = vdtest::LoadObject<vdSpan>(r.bytes);
            ASSERT_TRUE(span) << c.type;
            EXPECT_NE(fwDynamicCast<vrRasterSpan>(span.get()), nullptr) << c.type;
            EXPECT_EQ(span->TypeInteger(), c.type);
        } else {
            EXPECT_THROW(vdtest::LoadObject<vdSpan>(r.bytes), fwException) << c.type;
        }
    }
}

TEST(vrRasterSpanTest, CloneIsAPlainLineSpan)
{
    vrRasterSpan raster(vdLineSpan(gePoint3(0, 0, 1), gePoint3(3, 4, 1), OvercutLine), nullptr);
    // Cloning drops the raster class along with its block, partner and mark; the line type and the
    // coordinates carry over.
    std::unique_ptr<vdSpan> copy(raster.Clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(std::string(copy->GetRuntimeClass()->m_name), "vdLineSpan");
    EXPECT_EQ(copy->Type(), OvercutLine);
    EXPECT_EQ(copy->EndPoint3D().y, 4.0);
}

} // namespace
