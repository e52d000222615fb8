// The Voronoi diagram driver, its corner filter and the bisector writers, checked against analytic medial axes
// and brute-force distances to the input.

#include "engines/vdBisectorGeometry.h"
#include "engines/vdProgress.h"
#include "engines/vdToolpathGeometrySettings.h"
#include "engines/vdVisitor.h"
#include "engines/vdVoronoiDiagram.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdVoronoiPathBuilder.h"
#include "platform/voronoi/vkDiagram.h"
#include "util/utMessageSink.h"
#include "util/utProgressBar.h"

#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Collects messages in the order they arrive, from both entry points, so that tests can check
// their number and wording. Show answers IDOK at once, so no dialog waits for a user.
struct RecordingSink : utMessageSink
{
    std::vector<QString> texts;
    int Show(const QString& text, unsigned, const QString&) override
    {
        texts.push_back(text);
        return IDOK;
    }
    void ShowPlain(const QString& text) override { texts.push_back(text); }
};

// Both flag and counter belong to the fixture: setting the flag changes the answer of a bar that
// is already in use, and the counter outlives the bar.
struct CancellingBar : utProgressBar
{
    bool* cancelled;
    int* steps;
    CancellingBar(bool* c, int* s) : cancelled(c), steps(s) {}
    bool SetProgress(int) override { return !*cancelled; }
    bool Step() override
    {
        ++*steps;
        return !*cancelled;
    }
    bool IsCancelled() override { return *cancelled; }
    bool SetText(const QString&, bool) override { return true; }
};

// Reads contours from the fixture's text form. release() ends the unique_ptr's ownership, so after
// AddTail the group holds the pointer.
std::unique_ptr<vdContourGroup> GroupOf(const std::string& text)
{
    auto group = std::make_unique<vdContourGroup>(true);
    for (auto& c : vdContourFixture::Read(text))
        group->AddTail(c.release());
    return group;
}

// Writes the first point as the start and the others as lines. The side back to the start is not
// written; the closed header stands for it. %.17g keeps doubles exact through the text, so
// expected values can be computed from the same numbers.
std::string Polygon(const std::vector<std::pair<double, double>>& pts)
{
    std::string s = "contour closed\n";
    char buf[128];
    for (size_t i = 0; i < pts.size(); ++i) {
        std::snprintf(buf, sizeof buf, "  %s %.17g %.17g 0\n", i == 0 ? "p" : "l", pts[i].first, pts[i].second);
        s += buf;
    }
    return s + "end\n";
}

// Runs anticlockwise when x0 < x1 and y0 < y1. Tests that need a clockwise rectangle spell out the
// points with Polygon.
std::string Rectangle(double x0, double y0, double x1, double y1)
{
    return Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// Projects the point on the segment's line and clamps the fraction f to the ends. For (13, 4) and
// the segment (0, 0) to (10, 0), f is 1.3, clamped to 1, and the distance is hypot(3, 4) = 5. A
// zero-length segment takes f = 0 and gives the distance to its start.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double len = dx * dx + dy * dy;
    double f = len > 0 ? ((px - ax) * dx + (py - ay) * dy) / len : 0;
    f = std::clamp(f, 0.0, 1.0);
    return std::hypot(px - ax - f * dx, py - ay - f * dy);
}

// The modulus supplies the closing side from the last point to the first. With no points the
// result stays INFINITY.
double PolygonDistance(const std::vector<std::pair<double, double>>& pts, double x, double y)
{
    double best = INFINITY;
    for (size_t i = 0; i < pts.size(); ++i) {
        const auto& a = pts[i];
        const auto& b = pts[(i + 1) % pts.size()];
        best = std::min(best, SegmentDistance(x, y, a.first, a.second, b.first, b.second));
    }
    return best;
}

// Even-odd test: counts the sides crossed by a ray towards larger x. The two strict comparisons
// with y count a shared vertex consistently and skip horizontal sides, which also keeps the
// division from meeting a zero. A point on the outline may come out either way, so callers need
// their own tolerance there.
bool PolygonInside(const std::vector<std::pair<double, double>>& pts, double x, double y)
{
    bool in = false;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const auto& a = pts[i];
        const auto& b = pts[j];
        if ((a.second > y) != (b.second > y) &&
            x < (b.first - a.first) * (y - a.second) / (b.second - a.second) + a.first)
            in = !in;
    }
    return in;
}

// Puts the node's clearance in z, so that the conversion turns position and clearance from kit
// units into job units together. Reads the shared kit, so it describes whichever diagram was
// computed last.
gePoint3 JobNode(int node)
{
    const vkDiagram& kit = vkKit();
    gePoint3 p(kit.Node(node).x, kit.Node(node).y, kit.Clearance(node));
    vdKitToJob3(p);
    return p;
}

// Counts the visits of each edge and checks that every tour is connected.
struct CountingVisitor : vdVisitor
{
    std::map<int, int> visits;
    int paths = 0;
    // -1 means that the path has no edge yet, so its first edge is not compared with the end of
    // the previous path.
    int lastEnd = -1;
    bool connected = true;
    bool BeginPath(vdVoronoiDiagram*) override
    {
        ++paths;
        lastEnd = -1;
        return true;
    }
    bool VisitEdge(int edge, bool reversed, bool, vdVoronoiDiagram*) override
    {
        ++visits[edge];
        const vkEdge& e = vkKit().Edge(edge);
        // An edge is stored from n1 to n2; a reversed visit enters at n2 and leaves at n1.
        const int from = reversed ? e.n2 : e.n1;
        if (lastEnd >= 0 && from != lastEnd)
            connected = false;
        lastEnd = reversed ? e.n1 : e.n2;
        return true;
    }
};

// Keeps the spans and moves a writer produces instead of building a path. Arcs are refused and the
// spans are stored with both ends, so no current point has to be tracked.
struct RecordingBuilder : vdVoronoiPathBuilder
{
    std::vector<std::pair<gePoint3, gePoint3>> lines;
    std::vector<gePoint3> moves;
    bool AddLine(const gePoint3& from, const gePoint3& to) override
    {
        lines.emplace_back(from, to);
        return true;
    }
    bool AddArc(const gePoint3&, const gePoint3&, double, double) override { return false; }
    bool IsAtCurrentPoint(const gePoint3&) override { return true; }
    bool MoveTo(const gePoint3& p) override
    {
        moves.push_back(p);
        return true;
    }
};

// The kit returned by vkKit() is shared by all diagrams, so settings changed in one test would
// reach the next. TearDown puts back the timeout and the repair switch.
class VoronoiDiagram : public testing::Test
{
protected:
    void SetUp() override
    {
        utSetMessageSink(&sink);
        utSetIndeterminateProgressFactory([this](const QString&, bool, bool, unsigned) {
            return std::unique_ptr<utProgressBar>(new CancellingBar(&cancelled, &steps));
        });
    }
    void TearDown() override
    {
        utSetIndeterminateProgressFactory(nullptr);
        utSetMessageSink(nullptr);
        SetToolpathGeometryFixingTimeout(60);
        vkKit().SetRepairInput(true);
        // Diagrams held in a test's body are gone by now, so this checks that their destruction
        // also clears the current one.
        EXPECT_EQ(vdVoronoiDiagram::Current(), nullptr);
    }
    static std::unique_ptr<vdVoronoiDiagram> Make(vdContourGroup* group, bool arcsAsArcs = true)
    {
        // The third argument selects millimetres and the seventh open input. Tests that need
        // another value for these, or for the second argument, call the constructor themselves.
        return std::make_unique<vdVoronoiDiagram>(group, true, true, arcsAsArcs, true, true, false, nullptr);
    }
    int ExcludedCount(vdVoronoiDiagram& d)
    {
        int n = 0;
        for (int e : vkKit().GetEdgeList())
            n += d.IsEdgeExcluded(e) ? 1 : 0;
        return n;
    }

    RecordingSink sink;
    bool cancelled = false;
    int steps = 0;
};

} // namespace

TEST_F(VoronoiDiagram, MaxClearanceIsTheLargestInscribedCircle)
{
    struct Case
    {
        std::string text;
        double expected;
    } cases[] = {
        {Rectangle(0, 0, 10, 10), 5.0},
        {Rectangle(-3, 2, 17, 12), 5.0},
        {Rectangle(0, 0, 10, 10) + Rectangle(3, 3, 7, 7), std::hypot(3.0, 3.0) / 2.0 + 0.0},
        {"contour closed\n p 0 7 0\n a -7 0 0 0.41421356237309503\n a 0 -7 0 0.41421356237309503\n"
         " a 7 0 0 0.41421356237309503\n a 0 7 0 0.41421356237309503\nend\n",
         7.0},
    };
    // The ring between the squares: widest at a corner, on the diagonal where the distance s to the outer sides
    // equals the distance sqrt 2 (3 - s) to the inner corner.
    cases[2].expected = 3.0 * std::sqrt(2.0) / (1.0 + std::sqrt(2.0));
    // The equation s = sqrt 2 (3 - s) gives about 1.757 for the third case, more than the 1.5 in
    // the middle of a straight side of the ring.
    for (const Case& c : cases) {
        auto group = GroupOf(c.text);
        auto d = Make(group.get());
        ASSERT_FALSE(d->IsFailed()) << c.text;
        // Arcs are chorded at 0.01 mm: the inscribed circle of the chords is up to 0.01 smaller.
        EXPECT_NEAR(d->GetMaxClearance(), c.expected, 0.011) << c.text;
        // The allowance is one-sided: chords of a circle lie inside it, so they can only shrink
        // the inscribed circle.
        EXPECT_LE(d->GetMaxClearance(), c.expected + 1e-6) << c.text;
        // Input without arcs is not chorded, so the tight tolerance applies in both directions.
        // The arc letter in the contour text tells the two kinds apart.
        if (c.text.find(" a ") == std::string::npos) {
            EXPECT_NEAR(d->GetMaxClearance(), c.expected, 1e-6) << c.text;
        }
    }
    EXPECT_TRUE(sink.texts.empty());
}

TEST_F(VoronoiDiagram, KeptEdgesHaveTwoSitesAndConsistentLinks)
{
    auto group = GroupOf(Polygon({{0, 0}, {12, 0}, {12, 4}, {5, 4}, {5, 9}, {0, 9}}));
    auto d = Make(group.get());
    ASSERT_FALSE(d->IsFailed());
    d->GetMaxClearance();
    const vkDiagram& kit = vkKit();
    ASSERT_GT(kit.GetEdgeListCount(), 0);
    for (int i = 0; i < kit.GetNumberOfEdges(); ++i) {
        const vkEdge& e = kit.Edge(i);
        // The edge array also holds deleted edges and edges lacking a site on one side; the
        // neighbour links are checked only for the rest.
        if (e.del || e.lft < 0 || e.rgt < 0)
            continue;
        for (int node : {e.n1, e.n2}) {
            for (int nb : {kit.FirstNeighbour(i, node), kit.SecondNeighbour(i, node)}) {
                ASSERT_TRUE(kit.InEdgesList(nb));
                const vkEdge& n = kit.Edge(nb);
                EXPECT_TRUE(n.n1 == node || n.n2 == node) << "edge " << i << " neighbour " << nb;
            }
            // The first neighbour's second neighbour at the node leads back.
            const int first = kit.FirstNeighbour(i, node);
            EXPECT_EQ(kit.SecondNeighbour(first, node), i);
        }
    }
    // The edge list, unlike the array above, must already be free of edges without two sites.
    for (int i : kit.GetEdgeList()) {
        const vkEdge& e = kit.Edge(i);
        EXPECT_GE(e.lft, 0);
        EXPECT_GE(e.rgt, 0);
    }
}

TEST_F(VoronoiDiagram, RectangleMedialAxisIsAnalytic)
{
    auto group = GroupOf(Rectangle(0, 0, 20, 10));
    auto d = Make(group.get());
    ASSERT_FALSE(d->IsFailed());
    EXPECT_NEAR(d->GetMaxClearance(), 5.0, 1e-6);
    const vkDiagram& kit = vkKit();
    // The axis: the four corner bisectors and the centre line from (5, 5) to (15, 5).
    double axisLength = 0.0;
    for (int e : kit.GetEdgeList()) {
        const gePoint3 a = JobNode(kit.Edge(e).n1);
        const gePoint3 b = JobNode(kit.Edge(e).n2);
        axisLength += std::hypot(b.x - a.x, b.y - a.y);
        // The midpoint can be tested like the ends because the bisectors here are straight lines
        // between two sides, along which the clearance changes linearly.
        for (const gePoint3& p : {a, b, gePoint3((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2)}) {
            // On the axis the two nearest sides are equally far away. At (10, 5) the distances are
            // 10, 10, 5, 5, so the two smallest are both 5, the clearance there.
            const double dist[4] = {p.x, 20 - p.x, p.y, 10 - p.y};
            std::vector<double> sorted(dist, dist + 4);
            std::sort(sorted.begin(), sorted.end());
            EXPECT_NEAR(sorted[0], sorted[1], 1e-6) << p.x << " " << p.y; // equidistant from two sides
            EXPECT_NEAR(p.z, sorted[0], 1e-6);
        }
    }
    // Each corner bisector runs from a corner to a centre 5 away in x and y, so it is 5 sqrt 2
    // long: 10 + 28.284 = 38.284 in all.
    EXPECT_NEAR(axisLength, 10.0 + 4 * 5 * std::sqrt(2.0), 1e-5);
    EXPECT_TRUE(d->AreCornersPruned());
    // Pruning has run, yet the right-angled corners lose nothing, so the walk below must reach the
    // whole edge list.
    EXPECT_EQ(ExcludedCount(*d), 0);

    CountingVisitor visitor;
    EXPECT_TRUE(d->WalkEdges(&visitor, false));
    EXPECT_EQ(visitor.paths, 1);
    EXPECT_TRUE(visitor.connected);
    EXPECT_EQ(int(visitor.visits.size()), kit.GetEdgeListCount());
    // The tour goes round the tree and comes back to where it began, passing along both sides of
    // each edge.
    for (const auto& [edge, count] : visitor.visits)
        EXPECT_EQ(count, 2) << edge;
}

TEST_F(VoronoiDiagram, ClearancesMatchBruteForceDistancesOnRandomPolygons)
{
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> radius(3.0, 10.0);
    for (int trial = 0; trial < 6; ++trial) {
        const int n = 5 + trial * 3;
        std::vector<std::pair<double, double>> pts;
        // The points stand at equal angles round a centre with random radii, so the outline never
        // crosses itself. The centre lies off the origin, so a shift lost in the kit-to-job
        // conversion would show up in the distances.
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * i / n;
            const double r = radius(rng);
            pts.emplace_back(r * std::cos(a) + 1.5, r * std::sin(a) - 2.25);
        }
        auto group = GroupOf(Polygon(pts));
        auto d = Make(group.get());
        ASSERT_FALSE(d->IsFailed());
        const double maxClearance = d->GetMaxClearance();
        const vkDiagram& kit = vkKit();
        const double scale = kit.GetScaleFactor();
        double seenMax = 0.0;
        for (int e : kit.GetEdgeList()) {
            const vkEdge& edge = kit.Edge(e);
            for (int node : {edge.n1, edge.n2}) {
                const gePoint3 p = JobNode(node);
                EXPECT_NEAR(p.z, PolygonDistance(pts, p.x, p.y), 1e-5);
                // Nodes on the outline itself can fall on either side of the inside test through
                // rounding; their clearance of nearly zero lets them pass.
                EXPECT_TRUE(PolygonInside(pts, p.x, p.y) || p.z < 1e-6);
                seenMax = std::max(seenMax, p.z);
            }
            // A point inside the edge at a clearance between its ends lies at that distance from the input.
            const double ca = kit.Clearance(edge.n1), cb = kit.Clearance(edge.n2);
            // A weighted mean stays between the two ends whichever is larger: clearances of 2 and
            // 6 give 0.6 + 4.2 = 4.8. The value is in kit units, hence the division by scale when
            // it is compared below.
            const double t = 0.3 * ca + 0.7 * cb;
            gePoint3 p1, p2;
            int kind = -1;
            // Asking for the same clearance twice makes one of the two returned points enough for
            // the check.
            ASSERT_TRUE(vdEdgePointsAtClearances(e, t, t, p1, p2, &kind)) << e;
            vdKitToJob3(p1);
            EXPECT_NEAR(PolygonDistance(pts, p1.x, p1.y), t / scale, 1e-5) << "kind " << kind;
        }
        // Ties the reported maximum to the kept nodes: the largest clearance is reached at one of
        // them.
        EXPECT_NEAR(seenMax, maxClearance, 1e-9);
        // No point inside is farther from the input than the largest clearance.
        std::uniform_real_distribution<double> coord(-12.0, 12.0);
        for (int k = 0; k < 400; ++k) {
            const double x = coord(rng), y = coord(rng);
            if (PolygonInside(pts, x, y)) {
                EXPECT_LE(PolygonDistance(pts, x, y), maxClearance + 1e-6);
            }
        }
    }
}

TEST_F(VoronoiDiagram, EmptyInputFailsWithoutAMessage)
{
    {
        // A null group and, below, a group without contours take the same quiet failure. The inner
        // scope ends the first diagram before the second one uses the kit.
        vdVoronoiDiagram d(nullptr, true, true, true, true, true, false, nullptr);
        EXPECT_TRUE(d.IsFailed());
        EXPECT_EQ(d.GetMaxClearance(), 0.0);
        CountingVisitor v;
        EXPECT_FALSE(d.WalkEdges(&v, true));
    }
    vdContourGroup empty(true);
    vdVoronoiDiagram d(&empty, true, true, true, true, true, false, nullptr);
    EXPECT_TRUE(d.IsFailed());
    EXPECT_TRUE(sink.texts.empty());
}

// Crossing contours are no error of the containment tree: the kit splits them at their crossings (counted as
// restarts) and the diagram is made; the caller's group keeps its contours.
TEST_F(VoronoiDiagram, OverlappingContoursAreRepairedAndStayTheCallers)
{
    // The squares' outlines cross at (10, 5) and (5, 10).
    auto group = GroupOf(Rectangle(0, 0, 10, 10) + Rectangle(5, 5, 15, 15));
    {
        auto d = Make(group.get());
        EXPECT_FALSE(d->IsFailed());
        EXPECT_GT(d->GetMaxClearance(), 0.0);
        EXPECT_GT(vkKit().GetRestartCount(), 0);
    }
    // Other messages would not fail the test; only the one about ordering the contours is ruled
    // out.
    for (const QString& text : sink.texts)
        EXPECT_FALSE(text.startsWith(QStringLiteral("Ocorreu um erro ao ordenar os contornos")));
    EXPECT_EQ(group->Count(), 2);
}

TEST_F(VoronoiDiagram, ContoursAreOrientedByNesting)
{
    // Outer clockwise, hole anticlockwise, island clockwise as given: all three turn round.
    auto group = GroupOf(Polygon({{0, 0}, {0, 30}, {30, 30}, {30, 0}}) + Rectangle(5, 5, 25, 25) +
                         Polygon({{10, 10}, {10, 20}, {20, 20}, {20, 10}}));
    auto d = Make(group.get());
    ASSERT_FALSE(d->IsFailed());
    // The contours are read from the caller's own group, in the order they were added, so the
    // turning happens in place.
    POSITION pos = group->GetHeadPosition();
    EXPECT_TRUE(vdContourGroup::GetNext(pos)->IsCCW());
    EXPECT_TRUE(vdContourGroup::GetNext(pos)->IsClockwise());
    EXPECT_TRUE(vdContourGroup::GetNext(pos)->IsCCW());
    // Material: the ring (width 5, clearance 2.5) and the island (5).
    EXPECT_NEAR(d->GetMaxClearance(), 5.0, 1e-6);
}

TEST_F(VoronoiDiagram, FeedingMakesTheSitesOfEachKindOfContour)
{
    const std::string circle = "contour closed\n p 0 7 0\n a -7 0 0 0.41421356237309503\n"
                               " a 0 -7 0 0.41421356237309503\n a 7 0 0 0.41421356237309503\n"
                               " a 0 7 0 0.41421356237309503\nend\n";
    {
        auto group = GroupOf(circle);
        auto d = Make(group.get(), true);
        ASSERT_FALSE(d->IsFailed());
        const vkDiagram& kit = vkKit();
        ASSERT_EQ(kit.GetNumberOfArcs(), 4);
        // The last arc ends at the very point index where the first starts: the closing point is
        // shared, not fed twice.
        EXPECT_EQ(kit.Arc(3).end, kit.Arc(0).start);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(kit.Arc(i).orientation, 1);
    }
    {
        auto group = GroupOf(circle);
        auto d = Make(group.get(), false);
        ASSERT_FALSE(d->IsFailed());
        EXPECT_EQ(vkKit().GetNumberOfArcs(), 0);
        // A loose lower bound: chords within 0.01 of a circle of radius 7 span at most about 0.107
        // radians, so roughly 59 of them are needed.
        EXPECT_GE(vkKit().GetNumberOfSegments(), 40);
    }
    {
        // An open chain of three lines: three segments, no closing one. Both sides are kept for open input.
        auto group = GroupOf("contour open\n p 0 0 0\n l 10 0 0\n l 10 10 0\n l 0 10 0\nend\n");
        // Calls the constructor directly because Make passes false for the open-input argument.
        vdVoronoiDiagram d(group.get(), true, true, true, true, true, true, nullptr);
        ASSERT_FALSE(d.IsFailed());
        int live = 0;
        // Dropped segments stay in the kit's array with a mark, so the array's size alone would
        // not give the number in use.
        for (const vkSegment& s : vkKit().Segs())
            live += s.dropped ? 0 : 1;
        EXPECT_EQ(live, 3);
        EXPECT_GT(d.GetMaxClearance(), 0.0);
    }
    {
        // A lone point contour adds nothing.
        auto group = GroupOf(Rectangle(0, 0, 10, 10) + "contour open\n p 50 50 0\nend\n");
        auto d = Make(group.get());
        ASSERT_FALSE(d->IsFailed());
        // Just the sides of the square: the contour made of one point contributes no segment and
        // does not spoil the clearance.
        EXPECT_EQ(vkKit().GetNumberOfSegments(), 4);
        EXPECT_NEAR(d->GetMaxClearance(), 5.0, 1e-6);
    }
    // The open run needs both sides kept, and this switch lives in the shared kit. TearDown does
    // not reset it, so it is turned off here.
    vkKit().SetBothSides(false);
}

TEST_F(VoronoiDiagram, CancelFailsWithoutTheErrorMessage)
{
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < 3000; ++i)
        pts.emplace_back(20 * std::cos(2 * M_PI * i / 3000), 20 * std::sin(2 * M_PI * i / 3000));
    auto group = GroupOf(Polygon(pts));
    // Set before the diagram is made, so the bar already refuses at its first step. The positive
    // step count below shows that the run did ask the bar.
    cancelled = true;
    auto d = Make(group.get());
    EXPECT_TRUE(d->IsFailed());
    EXPECT_GT(steps, 0);
    EXPECT_TRUE(sink.texts.empty());
    EXPECT_EQ(d->GetMaxClearance(), 0.0);
}

TEST_F(VoronoiDiagram, CrossingInputIsRepairedOrRefused)
{
    // The sides (0, 0) to (10, 10) and (10, 0) to (0, 10) cross at (5, 5), so one contour crosses
    // itself.
    const std::string bowTie = Polygon({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
    {
        auto group = GroupOf(bowTie);
        auto d = std::make_unique<vdVoronoiDiagram>(group.get(), false, true, true, true, true, false, nullptr);
        ASSERT_FALSE(d->IsFailed());
        EXPECT_GE(vkKit().GetRestartCount(), 1);
        EXPECT_FALSE(vkKit().GetCrossings().empty());
        EXPECT_TRUE(sink.texts.empty());
    }
    // With repair off the same input has to fail with exactly one message. TearDown switches
    // repair on again.
    vkKit().SetRepairInput(false);
    {
        auto group = GroupOf(bowTie);
        auto d = std::make_unique<vdVoronoiDiagram>(group.get(), false, true, true, true, true, false, nullptr);
        EXPECT_TRUE(d->IsFailed());
        ASSERT_EQ(sink.texts.size(), 1u);
        EXPECT_TRUE(sink.texts[0].startsWith(QStringLiteral("Ocorreram erros ao processar os dados")));
    }
}

TEST_F(VoronoiDiagram, RepairsPastTheTimeLimitAbortWithTheCount)
{
    // A star polygon {11/4}: every edge crosses others, far more than five repairs.
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < 11; ++i) {
        // Taking every fourth of 11 equally spaced points visits them as 0, 4, 8, 1, 5 and so on,
        // reaching each once because 4 and 11 share no factor. The outline has 11 * 3 = 33
        // crossings.
        const double a = 2 * M_PI * (4 * i % 11) / 11;
        pts.emplace_back(10 * std::cos(a), 10 * std::sin(a));
    }
    // A limit of 0 is exceeded at once, yet the message expected below counts 6 fixed errors, so
    // the limit takes effect only after more than five repairs.
    SetToolpathGeometryFixingTimeout(0);
    auto group = GroupOf(Polygon(pts));
    auto d = std::make_unique<vdVoronoiDiagram>(group.get(), false, true, true, true, true, false, nullptr);
    EXPECT_TRUE(d->IsFailed());
    // The abort is reported first, and the failed run then adds the general error message.
    ASSERT_EQ(sink.texts.size(), 2u);
    EXPECT_TRUE(sink.texts[0].contains(QStringLiteral("Aborting Toolpath Calculation")));
    EXPECT_TRUE(sink.texts[0].contains(QStringLiteral("(6 errors were fixed before time limit exceeded)")));
    EXPECT_TRUE(sink.texts[1].startsWith(QStringLiteral("Ocorreram erros ao processar os dados")));
    // Ends the failed diagram before the next one is made, since both work on the same kit.
    d.reset();
    // With the default limit the same input is repaired.
    sink.texts.clear();
    SetToolpathGeometryFixingTimeout(60);
    EXPECT_EQ(GetToolpathGeometryFixingTimeout(), 60);
    auto group2 = GroupOf(Polygon(pts));
    vdVoronoiDiagram d2(group2.get(), false, true, true, true, true, false, nullptr);
    EXPECT_FALSE(d2.IsFailed());
    EXPECT_GT(vkKit().GetRestartCount(), 5);
    EXPECT_TRUE(sink.texts.empty());
}

TEST_F(VoronoiDiagram, CornerFilterExcludesShallowAndReflexBranches)
{
    {
        // Two vertices of 170 degrees on the bottom side: their bisectors meet, and the 45-degree continuation
        // between the outer two bottom segments goes with them.
        const double c10 = std::cos(10.0 * M_PI / 180.0), s10 = std::sin(10.0 * M_PI / 180.0);
        // The flat bottom piece is 2 long and its neighbours rise at 10 degrees. The two vertex
        // bisectors stand at 85 degrees to it and meet above its middle, at a height of tan 85 =
        // 11.43.
        const double x1 = 30 * c10, y1 = -30 * s10, x2 = x1 + 2, x3 = x2 + 30 * c10;
        auto group = GroupOf(Polygon({{0, 0}, {x1, y1}, {x2, y1}, {x3, 0}, {x3, 60}, {0, 60}}));
        auto d = Make(group.get());
        ASSERT_FALSE(d->IsFailed());
        const vkDiagram& kit = vkKit();
        bool vertexBranchExcluded = true;
        int vertexBranches = 0;
        int excludedAway = 0;
        for (int e : kit.GetEdgeList()) {
            const gePoint3 a = JobNode(kit.Edge(e).n1), b = JobNode(kit.Edge(e).n2);
            bool atVertex = false;
            for (const auto& [vx, vy] : {std::pair<double, double>{x1, y1}, {x2, y1}})
                atVertex = atVertex || std::hypot(a.x - vx, a.y - vy) < 1e-6 || std::hypot(b.x - vx, b.y - vy) < 1e-6;
            // Of the edges ending at a vertex, only those between two sides count as its branches.
            if (atVertex && kit.Edge(e).ltype == vkSEG && kit.Edge(e).rtype == vkSEG) {
                ++vertexBranches;
                vertexBranchExcluded = vertexBranchExcluded && d->IsEdgeExcluded(e);
            } else if (d->IsEdgeExcluded(e)) {
                ++excludedAway;
                // The slope compares the gain in clearance with the length in the plane. Straight
                // up between two sides tilted by 10 degrees the clearance grows by cos 10 = 0.985
                // per unit, a slope of about 44.6 degrees, within the allowed 1 degree of 45.
                const double slope = std::atan2(std::fabs(b.z - a.z), std::hypot(b.x - a.x, b.y - a.y));
                EXPECT_NEAR(slope * 180 / M_PI, 45.0, 1.0);
            }
        }
        // The flag checked next starts as true and would pass with no branch found, so the count
        // has to be asserted too.
        EXPECT_EQ(vertexBranches, 2);
        EXPECT_TRUE(vertexBranchExcluded);
        EXPECT_GE(excludedAway, 1);
        // The walk without excluded edges never hands them over; with them it does.
        CountingVisitor without, with;
        EXPECT_TRUE(d->WalkEdges(&without, false));
        EXPECT_TRUE(d->WalkEdges(&with, true));
        for (const auto& [edge, count] : without.visits)
            EXPECT_FALSE(d->IsEdgeExcluded(edge));
        EXPECT_EQ(with.visits.size(), size_t(kit.GetEdgeListCount()));
    }
    {
        // An L-shape: the branches from the reflex corner (6, 6) between its point and a segment go.
        auto group = GroupOf(Polygon({{0, 0}, {20, 0}, {20, 6}, {6, 6}, {6, 20}, {0, 20}}));
        auto d = Make(group.get());
        ASSERT_FALSE(d->IsFailed());
        const vkDiagram& kit = vkKit();
        int reflexBranches = 0;
        for (int e : kit.GetEdgeList()) {
            const vkEdge& edge = kit.Edge(e);
            // True when exactly one of the two sites is a point, which leaves out both
            // side-to-side and point-to-point edges.
            const bool pointAndSegment = (edge.ltype == vkPNT) != (edge.rtype == vkPNT);
            // The bisector of a corner point and an adjoining side starts at the corner itself,
            // where the clearance is zero.
            const bool touches = kit.Clearance(edge.n1) < 1e-10 || kit.Clearance(edge.n2) < 1e-10;
            if (pointAndSegment && touches) {
                ++reflexBranches;
                EXPECT_TRUE(d->IsEdgeExcluded(e));
                EXPECT_FALSE(vdIsCarvableEdge(e));
            }
        }
        // One for each of the two sides that meet at (6, 6).
        EXPECT_EQ(reflexBranches, 2);
        // The corner bisectors of the convex 90-degree corners stay.
        for (int e : kit.GetEdgeList()) {
            const vkEdge& edge = kit.Edge(e);
            // An edge between two sides that starts at zero clearance comes out of a convex
            // corner, so this picks the corner bisectors and leaves out the middle lines.
            if (edge.ltype == vkSEG && edge.rtype == vkSEG &&
                (kit.Clearance(edge.n1) == 0.0 || kit.Clearance(edge.n2) == 0.0)) {
                EXPECT_FALSE(d->IsEdgeExcluded(e));
            }
        }
    }
}

TEST_F(VoronoiDiagram, AxisWritersFollowTheBisectors)
{
    auto group = GroupOf(Polygon({{0, 0}, {20, 0}, {20, 6}, {6, 6}, {6, 20}, {0, 20}}));
    auto d = Make(group.get());
    ASSERT_FALSE(d->IsFailed());
    d->GetMaxClearance();
    const vkDiagram& kit = vkKit();
    const double scale = kit.GetScaleFactor();

    // A straight axis between two nodes of equal clearance uses the nodes themselves.
    bool sawEqual = false;
    for (int e : kit.GetEdgeList()) {
        const vkEdge& edge = kit.Edge(e);
        // Middle lines between parallel sides have the same clearance at both ends; elsewhere the
        // clearances differ.
        if (vdEdgeKind(e) != 0 || kit.Clearance(edge.n1) != kit.Clearance(edge.n2))
            continue;
        RecordingBuilder b;
        const double c = kit.Clearance(edge.n1);
        ASSERT_TRUE(vdWriteStraightAxis(b, e, c, c, false, true));
        ASSERT_EQ(b.lines.size(), 1u);
        const gePoint3 n1 = JobNode(edge.n1), n2 = JobNode(edge.n2);
        EXPECT_NEAR(b.lines[0].first.x, n1.x, 1e-9);
        EXPECT_NEAR(b.lines[0].second.y, n2.y, 1e-9);
        // Writers take clearances in kit units but produce job units, with depth as negative z.
        EXPECT_NEAR(b.lines[0].first.z, -c / scale, 1e-12);
        sawEqual = true;
    }
    EXPECT_TRUE(sawEqual);

    // A parabolic piece: chords within tolerance of the parabola; across the vertex two halves; without a
    // split refused.
    int parabola = -1;
    // The reflex corner (6, 6) and the opposite outer sides provide the curved edges. Where
    // several qualify, the last one is used.
    for (int e : kit.GetEdgeList())
        if (vdEdgeKind(e) == 1 && std::fabs(kit.Clearance(kit.Edge(e).n1) - kit.Clearance(kit.Edge(e).n2)) > 0)
            parabola = e;
    ASSERT_GE(parabola, 0);
    const vkBisector bi = kit.GetBisector(parabola);
    // Gives the point of the parabola at clearance t, on the side chosen by the sign of s. It is t
    // from the line and t from the point site, which stands h above the line, so along² = t² - (h
    // - t)² = h(2t - h). The maximum with 0 catches rounding at the vertex, where t = h / 2.
    auto at = [&](double t, double s) {
        const double along = s * std::sqrt(std::max(0.0, bi.h * (2 * t - bi.h)));
        return gePoint3(bi.fx + t * bi.nx + along * bi.ux, bi.fy + t * bi.ny + along * bi.uy, t);
    };
    // At t = 4h the offset along the line is h sqrt 7, about 2.65 h. A and B mirror each other, so
    // the clearance falls from 4h to h / 2 and rises again between them.
    const double tHigh = 4.0 * bi.h;
    const gePoint3 A = at(tHigh, 1.0), B = at(tHigh, -1.0);
    {
        RecordingBuilder b;
        EXPECT_FALSE(vdWriteParabolicAxis(b, parabola, tHigh, tHigh, A, B, false, 1e-4, true, true));
    }
    {
        RecordingBuilder b;
        ASSERT_TRUE(vdWriteParabolicAxis(b, parabola, tHigh, tHigh, A, B, false, 1e-4, true, false));
        ASSERT_GE(b.lines.size(), 2u);
        // Each half is capped at 32 lines, as the one-sided piece further down shows, so two
        // halves give at most 64.
        EXPECT_LE(b.lines.size(), 64u);
        // The vertex lies midway between the line and the point site, at clearance h / 2, the
        // smallest on the curve.
        gePoint3 vertex(bi.fx + 0.5 * bi.h * bi.nx, bi.fy + 0.5 * bi.h * bi.ny, 0.5 * bi.h);
        vdKitToJob3(vertex);
        bool throughVertex = false;
        for (size_t i = 0; i + 1 < b.lines.size(); ++i) {
            EXPECT_NEAR(b.lines[i].second.x, b.lines[i + 1].first.x, 1e-12);
            if (std::hypot(b.lines[i].second.x - vertex.x, b.lines[i].second.y - vertex.y) < 1e-9)
                throughVertex = true;
        }
        EXPECT_TRUE(throughVertex);
        // Every chord end lies on the parabola: its distance to the point site equals its depth.
        for (const auto& line : b.lines) {
            // Brings the point site from kit to job units by hand, since the recorded lines are
            // already in job units.
            const double px = bi.px / scale + kit.GetShiftX(), py = bi.py / scale + kit.GetShiftY();
            EXPECT_NEAR(std::hypot(line.second.x - px, line.second.y - py), -line.second.z, 1e-7);
        }
    }
    {
        // Strongly curved at a fine tolerance: at most 32 lines; flat at a coarse one: a single line.
        RecordingBuilder fine, coarse;
        // This piece starts at the vertex and stays on one side of it, so the clearance only grows
        // and no split is needed. Its far end is at 200 h.
        ASSERT_TRUE(vdWriteParabolicAxis(fine, parabola, 0.5 * bi.h, tHigh * 50, at(0.5 * bi.h, 1), at(tHigh * 50, 1),
                                         false, 1e-9, false, true));
        EXPECT_EQ(fine.lines.size(), 32u);
        // The seventh argument is true here, unlike in the calls above, and the line comes out at
        // z = 0 instead of at its depth.
        ASSERT_TRUE(vdWriteParabolicAxis(coarse, parabola, 0.5 * bi.h, tHigh, at(0.5 * bi.h, 1), at(tHigh, 1), true,
                                         1e3, false, true));
        ASSERT_EQ(coarse.lines.size(), 1u);
        EXPECT_EQ(coarse.lines[0].first.z, 0.0);
    }
    {
        // A zero-length piece adds no span; it only places the path.
        RecordingBuilder b;
        const gePoint3 p = JobNode(kit.Edge(parabola).n1);
        (void)p;
        // The start and end are the same kit point with clearances 1 and 2; the single move goes
        // to the depth of the second.
        const gePoint3 k(kit.Node(kit.Edge(parabola).n1).x, kit.Node(kit.Edge(parabola).n1).y, 0);
        EXPECT_TRUE(vdWriteAxisLine(b, k, 1.0, k, 2.0, false, true));
        EXPECT_TRUE(b.lines.empty());
        ASSERT_EQ(b.moves.size(), 1u);
        EXPECT_NEAR(b.moves[0].z, -2.0 / scale, 1e-15);
    }
}

TEST_F(VoronoiDiagram, PointBisectorWriterStaysOnTheBisector)
{
    // Two squares side by side leave a gap whose corners face each other: point-to-point edges between them.
    auto group = GroupOf(Rectangle(0, 0, 10, 10) + Rectangle(14, 0, 24, 10) + Rectangle(-20, -20, 44, 30));
    auto d = Make(group.get());
    ASSERT_FALSE(d->IsFailed());
    d->GetMaxClearance();
    const vkDiagram& kit = vkKit();
    const double scale = kit.GetScaleFactor();
    int found = 0;
    for (int e : kit.GetEdgeList()) {
        if (vdEdgeKind(e) != 2)
            continue;
        const vkEdge& edge = kit.Edge(e);
        const double ca = kit.Clearance(edge.n1), cb = kit.Clearance(edge.n2);
        // Edges with equal end clearances are left out, because the checks on the first and last
        // depth could not tell the direction of the path.
        if (ca == cb)
            continue;
        ++found;
        RecordingBuilder b;
        // The edge is asked for backwards, so the path begins at the depth of n2 and ends at that
        // of n1.
        ASSERT_TRUE(vdWritePointBisectorAxis(b, e, ca, cb, true, 1e-4, true));
        ASSERT_FALSE(b.lines.empty());
        EXPECT_NEAR(b.lines.front().first.z, -cb / scale, 1e-9);
        EXPECT_NEAR(b.lines.back().second.z, -ca / scale, 1e-9);
        const vkPoint& p = kit.Pnt(edge.ltype == vkPNT ? edge.lft : edge.rgt);
        const double px = p.x / scale + kit.GetShiftX(), py = p.y / scale + kit.GetShiftY();
        // Along this bisector the depth follows a square root, not a straight line: 10 beyond the
        // corners of the gap it is sqrt(2² + 10²) = 10.2. The check therefore covers the end of
        // each chord.
        for (const auto& line : b.lines)
            EXPECT_NEAR(std::hypot(line.second.x - px, line.second.y - py), -line.second.z, 1e-7);
    }
    EXPECT_GT(found, 0);
}

TEST_F(VoronoiDiagram, EachSeparateShapeIsOneTourAndTheKitIsFreedAfterwards)
{
    auto group = GroupOf(Rectangle(0, 0, 10, 10) + Rectangle(20, 0, 26, 4));
    {
        auto d = Make(group.get());
        ASSERT_FALSE(d->IsFailed());
        EXPECT_EQ(vdVoronoiDiagram::Current(), d.get());
        CountingVisitor visitor;
        EXPECT_TRUE(d->WalkEdges(&visitor, true));
        EXPECT_EQ(visitor.paths, 2);
        EXPECT_TRUE(visitor.connected);
        for (const auto& [edge, count] : visitor.visits)
            EXPECT_EQ(count, 2) << edge;
        // A visitor that refuses ends the walk.
        struct Refusing : CountingVisitor
        {
            // The count of paths and edges goes on as usual; only the answer at the end is a
            // refusal, and WalkEdges must pass it on.
            bool End(vdVoronoiDiagram*) override { return false; }
        } refusing;
        EXPECT_FALSE(d->WalkEdges(&refusing, true));
        EXPECT_FALSE(d->WalkEdges(nullptr, true));
    }
    // The group is still alive here, so it is the end of the diagram that empties the kit.
    EXPECT_EQ(vkKit().GetNumberOfPoints(), 0);
    EXPECT_EQ(vkKit().GetNumberOfEdges(), 0);
    EXPECT_FALSE(vkKit().IsVDComputed());
}

TEST_F(VoronoiDiagram, InchJobsUseTheInchSiteTolerance)
{
    EXPECT_EQ(vdVoronoiDiagram::SiteTolerance(true), 0.01);
    // The inch values are the metric ones times 0.03937007874, a rounded 1 / 25.4. The comparison
    // is exact, so dividing 0.01 by 25.4 instead would fail.
    EXPECT_EQ(vdVoronoiDiagram::SiteTolerance(false), 0.00039370078740000005);
    EXPECT_EQ(vdVoronoiDiagram::ValidityTolerance(true), 0.001);
    EXPECT_EQ(vdVoronoiDiagram::ValidityTolerance(false), 0.000039370078740000005);
    auto group = GroupOf("contour closed\n p 0 1 0\n a -1 0 0 0.41421356237309503\n a 0 -1 0 0.41421356237309503\n"
                         " a 1 0 0 0.41421356237309503\n a 0 1 0 0.41421356237309503\nend\n");
    vdVoronoiDiagram d(group.get(), true, false, true, true, true, false, nullptr);
    ASSERT_FALSE(d.IsFailed());
    // The kit has to receive the inch tolerance, which also bounds how far the chords may reduce
    // the radius of 1 below.
    EXPECT_EQ(vkKit().GetChordTolerance(), 0.00039370078740000005);
    EXPECT_NEAR(d.GetMaxClearance(), 1.0, 0.00039370078740000005 + 1e-9);
}

TEST_F(VoronoiDiagram, ARunAfterCancelComputesAgain)
{
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < 3000; ++i)
        pts.emplace_back(20 * std::cos(2 * M_PI * i / 3000), 20 * std::sin(2 * M_PI * i / 3000));
    cancelled = true;
    {
        auto group = GroupOf(Polygon(pts));
        // The cancelled diagram is a temporary that is destroyed at the end of this statement,
        // before the second run begins.
        EXPECT_TRUE(Make(group.get())->IsFailed());
    }
    cancelled = false;
    auto group = GroupOf(Polygon(pts));
    auto d = Make(group.get());
    ASSERT_FALSE(d->IsFailed());
    // The polygon's inscribed circle has radius 20 cos(pi / 3000), about 19.99999, so the
    // tolerance is ample.
    EXPECT_NEAR(d->GetMaxClearance(), 20.0, 0.01);
    EXPECT_TRUE(sink.texts.empty());
}

TEST_F(VoronoiDiagram, CoordinatesBeyondTheKitsBoundAreRefused)
{
    auto group = std::make_unique<vdContourGroup>(true);
    auto* c = new vdContour(0.001);
    ASSERT_TRUE(c->AppendPoint(0.0, 0.0));
    // Squaring 1e200 would overflow a double, so no length or distance could be computed from such
    // coordinates in the usual way.
    ASSERT_TRUE(c->LineTo(1e200, 0.0));
    ASSERT_TRUE(c->LineTo(1e200, 1e200));
    ASSERT_TRUE(c->LineTo(0.0, 0.0));
    group->AddTail(c);
    auto d = std::make_unique<vdVoronoiDiagram>(group.get(), false, true, true, true, true, false, nullptr);
    EXPECT_TRUE(d->IsFailed());
    // One message in all: the run is refused with the general error, and the failed diagram then
    // reports a clearance of 0.
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_TRUE(sink.texts[0].startsWith(QStringLiteral("Ocorreram erros ao processar os dados")));
    EXPECT_EQ(d->GetMaxClearance(), 0.0);
}
