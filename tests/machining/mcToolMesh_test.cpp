// Tools against a height model, the simulation's progress monitor and the simulation output: grooves against
// their closed forms, the drop paths, the redraw throttling on a fake clock, and which moves are swept.

#include "machining/mcBallNoseTool.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcSimulationDisplay.h"
#include "machining/mcSimulationPostProcessor.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathOutputHeader.h"
#include "machining/mcToolpathProgressMonitor.h"
#include "machining/mcVBitTool.h"
#include "view3d/cmMeshModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>

namespace {

void Cutting(mcToolData& d, double diameter)
{
    d.m_inMM = true;
    d.m_diameter = diameter;
    d.m_stepdown = 1;
    d.m_stepover = 1;
    d.m_feedRate = 10;
    d.m_plungeRate = 5;
    d.m_spindleSpeed = 10000;
}

std::unique_ptr<mcTool> Ball(double d)
{
    mcToolData data;
    Cutting(data, d);
    return std::make_unique<mcBallNoseTool>(data);
}
std::unique_ptr<mcTool> Flat(double d)
{
    mcToolData data;
    Cutting(data, d);
    return std::make_unique<mcEndMillTool>(data, 20.0, false);
}
std::unique_ptr<mcTool> VBit(double d, double angle)
{
    mcToolData data;
    Cutting(data, d);
    return std::make_unique<mcVBitTool>(angle, data);
}

// 200 x 200 cells of 0.1 over 20 x 20, all at height 0.
std::unique_ptr<cmMeshModel> Model(float z = 0.0f)
{
    auto m = std::make_unique<cmMeshModel>(200, 200, 20.0, 20.0);
    m->Fill(z, false);
    return m;
}

// Counts the cuts reported and the redraw requests.
class CountingMonitor : public mcToolpathProgressMonitor
{
public:
    CountingMonitor() : mcToolpathProgressMonitor(nullptr, 0.0f, nullptr, 100, false, QString(), 1.0, false) {}
    bool OnCutPoint(const mcMovePoint&, float) override
    {
        ++points;
        return true;
    }
    bool OnCutSegment(const mcMovePoint&, const mcMovePoint&, float) override
    {
        ++segments;
        return true;
    }
    void Flush() override { ++flushes; }
    int points = 0, segments = 0, flushes = 0;
};

TEST(ToolMesh, GroovesMatchTheClosedForms)
{
    struct Case
    {
        const char* name;
        std::unique_ptr<mcTool> tool;
        double (*expected)(double d); // the height at distance d from the groove's centre line (z = -1)
    };
    Case cases[] = {
        {"ball nose R 3", Ball(6),
         [](double d) { return d <= std::sqrt(5.0) ? -1.0 + 3.0 - std::sqrt(9.0 - d * d) : 0.0; }},
        {"V-bit 90", VBit(10, 90), [](double d) { return std::min(0.0, -1.0 + d); }},
        {"V-bit 60", VBit(10, 60), [](double d) { return std::min(0.0, -1.0 + d / std::tan(30.0 * M_PI / 180.0)); }},
        {"end mill 6", Flat(6), [](double d) { return d <= 3.0 ? -1.0 : 0.0; }},
    };
    for (Case& c : cases) {
        auto model = Model();
        ASSERT_TRUE(c.tool->PrepareForMesh(model.get(), nullptr, true, 0.0f)) << c.name;
        // Along x at y = 10: a long level move (the band for all but the end mill).
        c.tool->CutAlongMove(mcMovePoint(5, 10, -1), mcMovePoint(15, 10, -1), true, 0.0f, true, model.get());
        c.tool->ReleaseMesh();
        for (int j = 60; j <= 140; ++j) {
            const double y = j * 0.1;
            const double expected = c.expected(std::fabs(y - 10.0));
            EXPECT_NEAR(model->GetHeight(100, j), expected, 2e-3) << c.name << " at y " << y;
        }
        // Beyond the ends nothing is cut.
        EXPECT_EQ(model->GetHeight(10, 100), 0.0f) << c.name;
    }
}

TEST(ToolMesh, CutsNeverRaiseOrWriteUnsetCells)
{
    auto model = Model();
    model->SetHeight(100, 100, -5.0f);
    model->SetHeight(101, 100, kUnsetHeight);
    auto tool = Ball(2);
    ASSERT_TRUE(tool->PrepareForMesh(model.get(), nullptr, true, 0.0f));
    EXPECT_GT(tool->CutAtPoint(mcMovePoint(10, 10, -0.5f), 0.0f, true, model.get()), 0.0f);
    EXPECT_EQ(model->GetHeight(100, 100), -5.0f);
    EXPECT_EQ(model->GetHeight(101, 100), kUnsetHeight);
    EXPECT_NEAR(model->GetHeight(100, 101), -0.5 + 1.0 - std::sqrt(1.0 - 0.01), 1e-5);
    // A tip above the top cuts nothing.
    EXPECT_EQ(tool->CutAtPoint(mcMovePoint(5, 5, 0.5f), 0.0f, true, model.get()), 0.0f);
    EXPECT_EQ(model->GetHeight(50, 50), 0.0f);
    EXPECT_FALSE(mcLowerCellTo(model.get(), 50, 50, 1.0f));
    EXPECT_TRUE(mcLowerCellTo(model.get(), 50, 50, -1.0f));
}

TEST(ToolMesh, SteppedCutsCutEveryPointBeforeTheEnd)
{
    auto model = Model();
    auto tool = Flat(6);
    CountingMonitor monitor;
    ASSERT_TRUE(tool->PrepareForMesh(model.get(), &monitor, true, 0.0f));
    // Ten cells long: the start, the nine points between, the end.
    tool->CutAlongMove(mcMovePoint(10, 10, -1), mcMovePoint(11, 10, -1), true, 0.0f, true, model.get());
    EXPECT_EQ(monitor.points, 11);
    EXPECT_EQ(monitor.segments, 0);
    tool->ReleaseMesh();
    EXPECT_EQ(monitor.flushes, 1);

    // A V-bit's long level move is one band between two point cuts.
    auto vbit = VBit(4, 90);
    CountingMonitor band;
    ASSERT_TRUE(vbit->PrepareForMesh(model.get(), &band, true, 0.0f));
    vbit->CutAlongMove(mcMovePoint(2, 2, -0.5f), mcMovePoint(8, 2, -0.5f), true, 0.0f, true, model.get());
    EXPECT_EQ(band.points, 2);
    EXPECT_EQ(band.segments, 1);
}

// The stepping written out cell by cell: every point of a move (the start when asked and below the top, every
// step between, the end), each lowering every cell of its window within its radius, one cell at a time. Counts
// the points that changed a cell.
struct CellStepping
{
    mcTool& tool;
    cmMeshModel& model;
    int changedPoints = 0;

    void CutPoint(const mcMovePoint& p, float top)
    {
        const float available = top - p.z;
        if (available < 0.0f)
            return;
        const float r = std::min(tool.LookupRadiusAtDepth(available, true), tool.GetRadius(true));
        const int n = int(std::lround(r / model.GetAverageCellSize()));
        mcCellWindow w;
        if (!mcTool::GetCellWindow(&model, model.GetCellX(p.x), model.GetCellY(p.y), n, w))
            return;
        const double r2 = double(r) * r;
        bool changed = false;
        for (int j = w.y0; j <= w.y1; ++j)
            for (int i = w.x0; i <= w.x1; ++i) {
                const float x = float(i) * model.GetCellSizeX() + model.GetOriginX();
                const float y = float(j) * model.GetCellSizeY() + model.GetOriginY();
                const double dx = x - p.x, dy = y - p.y;
                const double d2 = dx * dx + dy * dy;
                if (d2 <= r2 && mcLowerCellTo(&model, i, j, p.z + tool.MeshDepthAtSquared(float(d2))))
                    changed = true;
            }
        changedPoints += changed ? 1 : 0;
    }
    void CutMove(const mcMovePoint& from, const mcMovePoint& to, bool cutStart, float top)
    {
        const double length = std::hypot(double(to.x) - from.x, double(to.y) - from.y);
        const int n = std::max(1, int(std::lround(length / tool.GetMeshState().m_stepLength)));
        const float sx = (to.x - from.x) / float(n), sy = (to.y - from.y) / float(n), sz = (to.z - from.z) / float(n);
        if (cutStart && top > from.z)
            CutPoint(from, top);
        for (int k = 1; k <= n - 1; ++k)
            CutPoint(mcMovePoint(from.x + k * sx, from.y + k * sy, from.z + k * sz, from.a), top);
        CutPoint(to, top);
    }
};

TEST(ToolMesh, CutsMatchTheCellStepping)
{
    // A wavy surface with a hole of unset cells, off the origin; moves at random, some reaching past the grid.
    auto surface = [] {
        auto m = std::make_unique<cmMeshModel>(160, 140, 16.0, 14.0);
        m->SetOffset(-3.3, 2.1, 0.0);
        for (int j = 0; j < 140; ++j)
            for (int i = 0; i < 160; ++i)
                m->SetHeight(i, j, float(0.4 * std::sin(i * 0.11) * std::cos(j * 0.07)));
        for (int j = 60; j < 70; ++j)
            for (int i = 30; i < 45; ++i)
                m->SetHeight(i, j, kUnsetHeight);
        return m;
    };
    struct Case
    {
        const char* name;
        std::unique_ptr<mcTool> tool;
    };
    Case cases[] = {{"end mill 6", Flat(6)},
                    {"end mill 1.3", Flat(1.3)},
                    {"ball nose 4", Ball(4)},
                    {"ball nose 1.1", Ball(1.1)},
                    {"V-bit 60", VBit(5, 60)}};
    std::mt19937 random(63);
    std::uniform_real_distribution<float> x(-5.0f, 14.0f), y(1.0f, 17.0f), z(-1.5f, 0.6f), step(-1.0f, 1.0f);
    for (Case& c : cases) {
        auto fast = surface(), plain = surface();
        CountingMonitor monitor;
        ASSERT_TRUE(c.tool->PrepareForMesh(fast.get(), &monitor, true, 0.0f)) << c.name;
        CellStepping stepping{*c.tool, *plain};
        const bool endMill = c.tool->GetType() == END_MILL;
        mcMovePoint at(x(random), y(random), z(random));
        for (int move = 0; move < 300; ++move) {
            // Long moves (a level one every third) for the end mills; the others step only along short moves or
            // ones that change height (long level moves of theirs are swept as bands).
            mcMovePoint to(at.x + step(random) * (endMill ? 6.0f : 0.4f), at.y + step(random) * (endMill ? 6.0f : 0.4f),
                           move % 3 == 0 ? at.z : z(random));
            if (move % 17 == 0)
                to = mcMovePoint(x(random), y(random), z(random)); // a jump, often across the whole grid
            const bool cutStart = move % 5 == 0;
            const float top = move % 11 == 0 ? -1.0f : 0.5f; // now and then the tip stays above the top
            if (!endMill && move % 3 == 0 && std::hypot(to.x - at.x, to.y - at.y) > 0.45f)
                to.z -= 0.01f; // keep it stepped
            c.tool->CutAlongMove(at, to, cutStart, top, true, fast.get());
            stepping.CutMove(at, to, cutStart, top);
            at = to;
        }
        c.tool->ReleaseMesh();
        int differing = 0;
        for (int j = 0; j < 140; ++j)
            for (int i = 0; i < 160; ++i)
                differing += fast->GetHeight(i, j) == plain->GetHeight(i, j) ? 0 : 1;
        EXPECT_EQ(differing, 0) << c.name;
        EXPECT_EQ(monitor.points, stepping.changedPoints) << c.name;
        EXPECT_GT(monitor.points, 100) << c.name;
    }
}

TEST(ToolMesh, BallNoseCutsMatchTheCellSteppingOverConstantTiles)
{
    // A compact model (constant tiles), one tile unset as a whole, one patch of single cells and one unset cell;
    // balls whose windows span one to seven tiles, stepping across tile edges and past the grid.
    auto surface = [] {
        auto m = std::make_unique<cmMeshModel>(150, 130, 15.0, 13.0);
        m->SetOffset(1.7, -2.2, 0.0);
        m->Fill(0.3f, true);
        m->GetTileForWrite(3, 2).Fill(kUnsetHeight, true);
        for (int j = 90; j < 110; ++j)
            for (int i = 20; i < 45; ++i)
                m->SetHeight(i, j, float(0.2 + 0.3 * std::sin(i * 0.3 + j * 0.2)));
        m->SetHeight(100, 40, kUnsetHeight);
        return m;
    };
    struct Case
    {
        const char* name;
        double diameter;
    } cases[] = {{"ball nose 0.9", 0.9}, {"ball nose 3.3", 3.3}, {"ball nose 9.5", 9.5}};
    std::mt19937 random(2026);
    std::uniform_real_distribution<float> x(0.0f, 18.0f), y(-3.0f, 12.0f), z(-2.0f, 0.5f), step(-1.0f, 1.0f);
    for (const Case& c : cases) {
        auto tool = Ball(c.diameter);
        auto fast = surface(), plain = surface();
        CountingMonitor monitor;
        ASSERT_TRUE(tool->PrepareForMesh(fast.get(), &monitor, true, 0.0f)) << c.name;
        CellStepping stepping{*tool, *plain};
        mcMovePoint at(x(random), y(random), z(random));
        for (int move = 0; move < 200; ++move) {
            // Short moves, stepped (a level one only when too short to be swept as a band).
            mcMovePoint to(at.x + step(random) * 0.4f, at.y + step(random) * 0.4f, z(random));
            if (move % 13 == 0)
                to = mcMovePoint(x(random), y(random), z(random)); // a long stepped move across tiles
            const bool cutStart = move % 4 == 0;
            tool->CutAlongMove(at, to, cutStart, 0.5f, true, fast.get());
            stepping.CutMove(at, to, cutStart, 0.5f);
            at = to;
        }
        tool->ReleaseMesh();
        int differing = 0;
        for (int j = 0; j < 130; ++j)
            for (int i = 0; i < 150; ++i)
                differing +=
                    std::bit_cast<uint32_t>(fast->GetHeight(i, j)) == std::bit_cast<uint32_t>(plain->GetHeight(i, j))
                        ? 0
                        : 1;
        EXPECT_EQ(differing, 0) << c.name;
        // A tile gets its cells only where a cut lowered one of them.
        int arraysDiffering = 0;
        for (int ty = 0; ty < fast->GetTilesY(); ++ty)
            for (int tx = 0; tx < fast->GetTilesX(); ++tx)
                arraysDiffering +=
                    (fast->GetTile(tx, ty).values == nullptr) != (plain->GetTile(tx, ty).values == nullptr);
        EXPECT_EQ(arraysDiffering, 0) << c.name;
        EXPECT_EQ(monitor.points, stepping.changedPoints) << c.name;
        EXPECT_GT(monitor.points, 100) << c.name;
    }
}

TEST(ToolMesh, SteppedMovesLeaveNoRidgeBeforeTheirEnds)
{
    // A ball nose along a row of cells in moves of two cells: the step before each end is cut too, so every cell
    // of the path's centre line is under the tip once (without it every other cell would stand up to
    // 1 - sqrt(1 - 0.1^2) = 0.005 mm proud, a ridge across the path at the end of each move).
    auto model = Model();
    auto tool = Ball(2);
    ASSERT_TRUE(tool->PrepareForMesh(model.get(), nullptr, true, 0.0f));
    for (int k = 0; k < 40; ++k)
        tool->CutAlongMove(mcMovePoint(5.0f + 0.2f * k, 10, -0.5f), mcMovePoint(5.0f + 0.2f * (k + 1), 10, -0.5f),
                           k == 0, 0.0f, true, model.get());
    for (int i = 52; i < 130; ++i)
        EXPECT_NEAR(model->GetHeight(i, 100), -0.5f, 1e-4) << "cell " << i;
}

TEST(ToolMesh, DropsRestOnTheModel)
{
    auto model = Model(2.0f);
    model->SetHeight(100, 100, 3.0f);
    // A ball nose of 2 mm (20 cells) resting next to a one-cell peak.
    auto ball = Ball(2);
    ASSERT_TRUE(ball->PrepareForMesh(model.get(), nullptr, true, -7.0f));
    EXPECT_NEAR(ball->DropOnModel(gePoint2(10.5, 10.0), 0, true, false, model.get()),
                3.0 - (1.0 - std::sqrt(1.0 - 0.25)), 1e-4);
    EXPECT_EQ(ball->DropOnModel(gePoint2(30, 10), 0, true, false, model.get()), mcTool::kBeyondProfile);
    EXPECT_EQ(ball->DropOnModel(gePoint2(30, 10), 0, true, true, model.get()), -7.0f);
    // A tool 3 cells across drops through its sampled shape.
    auto small = Ball(0.3);
    ASSERT_TRUE(small->PrepareForMesh(model.get(), nullptr, true, 0.0f));
    ASSERT_TRUE(small->GetMeshState().m_smallToolShape);
    EXPECT_NEAR(small->DropOnModel(gePoint2(5, 5), 0, true, false, model.get()), 2.0f, 1e-5);
    // The contact radius is cut to the radius at the model's height range (0 to 3, the minimum above 0 counting
    // as 0: 3 mm for a 90 degree V-bit of 40 mm).
    auto vbit = VBit(40, 90);
    ASSERT_TRUE(vbit->PrepareForMesh(model.get(), nullptr, true, 0.0f));
    EXPECT_EQ(vbit->GetMeshState().m_contactRadiusCells, 30);
    EXPECT_NEAR(vbit->DropOnModel(gePoint2(10.5, 10.0), 0, true, false, model.get()), 2.5f, 1e-4);
    // An empty model cannot be bound.
    cmMeshModel empty(10, 10, 1, 1);
    EXPECT_FALSE(ball->PrepareForMesh(&empty, nullptr, true, 0.0f));
}

TEST(ToolMesh, ProbesWhenTheContactRadiusIsUnderTwoCells)
{
    auto model = Model(0.0f);
    model->SetHeight(0, 0, 0.1f); // a height range of 0.1
    auto vbit = VBit(4, 90);      // 40 cells across, contact radius 0.1 = 1 cell
    ASSERT_TRUE(vbit->PrepareForMesh(model.get(), nullptr, true, 0.0f));
    EXPECT_EQ(vbit->GetMeshState().m_contactRadiusCells, 1);
    EXPECT_FALSE(vbit->GetMeshState().m_smallToolShape);
    model->SetHeight(150, 100, 5.0f); // under the +x probe at (15, 10) for a drop at (13, 10)
    const float w = vbit->LookupDepthAtRadius(0.99f * 2.0f, true);
    EXPECT_NEAR(vbit->DropOnModel(gePoint2(13, 10), 0, true, false, model.get()), 5.0f - w, 1e-4);
}

TEST(ToolMesh, OutlineSetsCycleAndConvertOnce)
{
    auto tool = Flat(6);
    const auto& state = tool->GetMeshState();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(&tool->GetOutlinePoints(true, true), &state.m_outline[size_t(i % 3)]);
    ASSERT_FALSE(state.m_outline[1].empty());
    const double x = state.m_outline[1][1].x;
    tool->GetOutlinePoints(false, true); // set 1 in inches
    EXPECT_NEAR(state.m_outline[1][1].x, x * 0.03937007874, 1e-9);
    tool->GetOutlinePoints(false, true);
    tool->GetOutlinePoints(false, true);
    tool->GetOutlinePoints(false, true); // set 1 again: already in inches
    EXPECT_NEAR(state.m_outline[1][1].x, x * 0.03937007874, 1e-9);
    EXPECT_EQ(SegmentDistanceSq(gePoint2(1, 1), gePoint2(0, 0), gePoint2(2, 0)), 1.0f);
    EXPECT_EQ(SegmentDistanceSq(gePoint2(3, 1), gePoint2(0, 0), gePoint2(2, 0)), -1.0f);
}

// A display with a fake clock that records what the monitor does.
class FakeDisplay : public mcSimulationDisplay
{
public:
    uint32_t GetTickCount() override { return now; }
    void PumpMessages() override { ++pumps; }
    void OpenProgress(const QString& c, int s, bool cancel) override
    {
        caption = c;
        steps = s;
        hasCancel = cancel;
    }
    void SetProgressPosition(int percent) override
    {
        positions.push_back(percent);
        if (cancelAt >= 0 && percent >= cancelAt)
            cancelled = true;
    }
    bool IsCancelPressed() override { return cancelled; }
    void CloseProgress() override { closed = true; }
    void EnableToolWindows(bool enable) override { toolWindows = enable; }
    void SetOverlayShown(bool shown) override { overlay = shown; }
    void RenderModel() override { ++fullRenders; }
    void RenderModelRegion(const geBox3&) override { ++regionRenders; }
    void RestoreImage(const QRect&) override { ++restores; }
    QRect DrawToolOutline(const std::vector<gePoint3>&, const gePoint3&) override
    {
        ++toolDraws;
        return QRect(0, 0, 10, 10);
    }
    bool WantsFlush() override { return false; }
    void FlushDrawing() override {}
    void InvalidateView() override { ++invalidates; }
    void RedrawAll() override { ++redrawAll; }

    uint32_t now = 1000;
    int pumps = 0, fullRenders = 0, regionRenders = 0, restores = 0, toolDraws = 0, invalidates = 0, redrawAll = 0;
    int steps = 0, cancelAt = -1;
    bool hasCancel = false, cancelled = false, closed = false, toolWindows = true, overlay = true;
    QString caption;
    std::vector<int> positions;
};

TEST(ProgressMonitor, RedrawsAtMostEveryIntervalAndDrawsTheToolFourTimes)
{
    FakeDisplay display;
    auto tool = Flat(6);
    {
        mcToolpathProgressMonitor monitor(tool.get(), 0.0f, &display, 100, true, QStringLiteral("Simular"), 0.0, true);
        EXPECT_EQ(display.steps, 100);
        EXPECT_TRUE(display.hasCancel);
        EXPECT_FALSE(display.toolWindows);
        EXPECT_FALSE(display.overlay);
        EXPECT_EQ(monitor.GetTotal(), 1.0);
        // 1 second of cuts, one every 5 ms.
        for (int t = 0; t < 200; ++t) {
            monitor.OnCutPoint(mcMovePoint(1, 1, -1), 3.0f);
            display.now += 5;
        }
        EXPECT_EQ(display.fullRenders, 1);
        EXPECT_LE(display.regionRenders, 11);
        EXPECT_GE(display.regionRenders, 9);
        EXPECT_LE(display.toolDraws, 41);
        EXPECT_GE(display.toolDraws, 39);
        // Values mapping to the same percent move the bar once.
        monitor.SetProgress(0.501);
        monitor.SetProgress(0.505);
        monitor.SetProgress(0.509);
        EXPECT_EQ(display.positions, std::vector<int>({50}));
    }
    EXPECT_TRUE(display.closed);
    EXPECT_TRUE(display.toolWindows);
    EXPECT_TRUE(display.overlay);
    EXPECT_EQ(display.invalidates, 1);

    FakeDisplay quiet;
    mcToolpathProgressMonitor off(tool.get(), 0.0f, &quiet, 0, true, QString(), 10.0, false);
    for (int t = 0; t < 50; ++t) {
        off.OnCutPoint(mcMovePoint(1, 1, -1), 3.0f);
        quiet.now += 50;
    }
    off.SetProgress(5.0);
    EXPECT_EQ(quiet.fullRenders + quiet.regionRenders + quiet.toolDraws, 0);
    EXPECT_EQ(quiet.positions, std::vector<int>({50}));
}

class SimulationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model = Model();
        toolpath = std::make_unique<mcToolpath>(QStringLiteral("T"), Flat(2).release(), mcToolpathPosData(), nullptr);
        pp = std::make_unique<mcSimulationPostProcessor>(toolpath.get(), model.get(), &display, nullptr, true, false,
                                                         mcSimulationPostProcessor::Display());
        header.m_posData.m_homeX = 1;
        header.m_posData.m_homeY = 1;
        header.m_posData.m_homeZ = 5;
        ASSERT_TRUE(pp->BeginOutput(&header, toolpath.get(), nullptr));
    }
    bool Move(mcMoveKind kind, double x, double y, double z)
    {
        mcOutputMove m;
        m.m_kind = kind;
        m.m_x = x;
        m.m_y = y;
        m.m_z = z;
        return pp->OutputMove(m, false);
    }
    std::unique_ptr<cmMeshModel> model;
    std::unique_ptr<mcToolpath> toolpath;
    FakeDisplay display;
    std::unique_ptr<mcSimulationPostProcessor> pp;
    mcToolpathOutputHeader header;
};

TEST_F(SimulationTest, WhichMovesAreSwept)
{
    EXPECT_TRUE(Move(MK_RAPID, 5, 5, 5)); // above the top: not swept
    EXPECT_EQ(pp->GetDistanceDone(), 0.0);
    EXPECT_TRUE(Move(MK_PLUNGE, 5, 5, -1)); // vertical: not swept
    EXPECT_EQ(pp->GetDistanceDone(), 0.0);
    EXPECT_TRUE(Move(MK_FEED, 10, 5, -1));
    EXPECT_DOUBLE_EQ(pp->GetDistanceDone(), 5.0);
    EXPECT_FLOAT_EQ(model->GetHeight(80, 50), -1.0f);
    EXPECT_TRUE(Move(MK_RETRACT, 10, 5, 5)); // after a feed: not swept
    EXPECT_DOUBLE_EQ(pp->GetDistanceDone(), 5.0);
    EXPECT_TRUE(Move(MK_PLUNGE, 13, 5, -2)); // a ramp: swept
    EXPECT_NEAR(pp->GetDistanceDone(), 5.0 + std::sqrt(9.0 + 49.0), 1e-5);
    EXPECT_TRUE(Move(MK_RAPID, 15, 5, -0.5)); // ends below the top: swept
    EXPECT_TRUE(Move(MK_RETRACT, 15, 5, 5));  // after a rapid: swept
    EXPECT_EQ(pp->GetMovesHandled(), 5);
    EXPECT_FALSE(Move(MK_CW_ARC, 1, 1, 1));
    EXPECT_TRUE(pp->EndOutput());
    EXPECT_EQ(display.redrawAll, 1);
}

TEST_F(SimulationTest, CancelStopsAtTheMoveAndKeepsTheCuts)
{
    EXPECT_TRUE(Move(MK_PLUNGE, 5, 5, -1));
    display.cancelled = true;
    EXPECT_FALSE(Move(MK_FEED, 10, 5, -1));
    EXPECT_FLOAT_EQ(model->GetHeight(80, 50), -1.0f);
    EXPECT_TRUE(pp->EndOutput());
}

TEST(Simulation, EmptyModelCutsNothing)
{
    cmMeshModel empty(10, 10, 1, 1);
    mcToolpath toolpath(QStringLiteral("T"), Flat(2).release(), mcToolpathPosData(), nullptr);
    mcSimulationPostProcessor pp(&toolpath, &empty, nullptr, nullptr, false, false, {});
    mcToolpathOutputHeader header;
    EXPECT_FALSE(pp.BeginOutput(&header, &toolpath, nullptr));
    EXPECT_TRUE(empty.IsEmpty());
}

} // namespace
