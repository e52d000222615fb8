// Relief roughing: the sides the manager builds, the widening of the boundary, the Z-level levels and the
// projected raster's layers, and the promise that no cut goes below the model raised by the allowance.

#include "engines/vdProgress.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdDrawableContourGroup.h"
#include "machining/mcCompositeToolpath.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcMoveRecord.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpath.h"
#include "machining/mcVBitTool.h"
#include "util/utMessageSink.h"
#include "util/utProgressBar.h"
#include "util/utUnits.h"
#include "view3d/cmMeshModel.h"
#include "view3d/relief/triReliefMachiningManager.h"
#include "view3d/relief/triReliefRoughing.h"
#include "view3d/triModel.h"
#include "view3d/y3dDrawableList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

using GroupPtr = std::unique_ptr<vdContourGroup>;
using Surface = std::function<double(double x, double y)>;

constexpr int kCells = 100; // 1 mm cells over 100 x 100 mm
constexpr double kBottom = -20.0;

// A dome on a flat floor: the absolute height at a point.
double Dome(double x, double y)
{
    const double d2 = (x - 50.0) * (x - 50.0) + (y - 50.0) * (y - 50.0);
    return kBottom + std::max(0.0, std::sqrt(std::max(0.0, 900.0 - d2)) - 12.0);
}

// The model of a surface over the material, base Z at the bottom.
std::unique_ptr<cmMeshModel> MakeModel(const Surface& surface, double base = kBottom)
{
    auto model = std::make_unique<cmMeshModel>(kCells, kCells, double(kCells), double(kCells));
    model->SetOffset(0.0, 0.0, base);
    for (int iy = 0; iy < kCells; ++iy)
        for (int ix = 0; ix < kCells; ++ix)
            model->SetHeight(ix, iy, float(surface(ix, iy) - base));
    return model;
}

geBox3 MaterialBox(double bottom = kBottom, double top = 0.0)
{
    return geBox3(gePoint3(0, 0, bottom), gePoint3(kCells, kCells, top));
}

GroupPtr Rectangle(double x0, double y0, double x1, double y1)
{
    auto c = std::make_unique<vdContour>(0.001);
    c->AppendPoint(x0, y0, 0.0);
    c->LineTo(x1, y0);
    c->LineTo(x1, y1);
    c->LineTo(x0, y1);
    c->LineTo(x0, y0);
    auto g = std::make_unique<vdContourGroup>(true);
    g->AddTail(c.release());
    return g;
}

std::unique_ptr<mcTool> EndMill(double diameter, double stepdown, double stepover)
{
    mcToolData data;
    data.m_inMM = true;
    data.m_diameter = diameter;
    data.m_stepdown = stepdown;
    data.m_stepover = stepover;
    data.m_clearStepover = stepover;
    return std::make_unique<mcEndMillTool>(data, 0.0, false);
}

std::unique_ptr<mcTool> VBit()
{
    mcToolData data;
    data.m_inMM = true;
    data.m_diameter = 6.0;
    data.m_stepdown = 3.0;
    data.m_stepover = 2.0;
    return std::make_unique<mcVBitTool>(60.0, data);
}

// Millimetres, the job's material block over the box (Z zero on top), the message boxes recorded.
class ReliefRoughing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        utSetInMM(true);
        mcGetMaterialBlock().SetBlock(true, kCells, kCells, -kBottom, BLC, gePoint2(0, 0), Z_TOP);
    }

    utRecordingMessageSink messages;
    utScopedMessageSink sink{&messages};
};

struct Roughing
{
    bool result = false;
    std::unique_ptr<mcToolpath> toolpath;
    double widening = 0.0;
    double top = 0.0;
};

struct RunSettings
{
    double allowance = 0.0;
    bool zLevel = true;
    int clearing = triClearing::kRasterX;
    int profile = triProfilePass::kLast;
    int mode = triBoundaryMode::kCalculator;
    double floor = kBottom;
    const triMC_HintList* hints = nullptr;
};

Roughing Rough(const cmMeshModel& model, const mcTool& tool, const vdContourGroup* boundary, const RunSettings& s,
               const geBox3& box = MaterialBox())
{
    triReliefMachiningManager manager(&model, box, s.mode, boundary, s.floor, triModelMargins(), nullptr, nullptr,
                                      nullptr, nullptr, s.hints);
    Roughing r;
    r.result =
        manager.RunAllSides(const_cast<mcTool*>(&tool), s.allowance, 0.0, 6.0, 0.01, s.zLevel, s.clearing, s.profile);
    if (const triReliefMachiningData* top = manager.GetSide(manager.FindSide(0))) {
        r.widening = top->lastWidening;
        r.top = top->lastTop;
    }
    r.toolpath.reset(manager.GetSideToolpath(0, true));
    return r;
}

std::vector<const mcToolpath*> Leaves(const mcToolpath& toolpath)
{
    if (const auto* composite = dynamic_cast<const mcCompositeToolpath*>(&toolpath)) {
        std::vector<const mcToolpath*> out;
        for (const mcToolpath* child : composite->GetChildren())
            for (const mcToolpath* leaf : Leaves(*child))
                out.push_back(leaf);
        return out;
    }
    return {&toolpath};
}

template <class F> void ForEachFeed(const mcToolpath& toolpath, F f)
{
    for (const mcToolpath* leaf : Leaves(toolpath))
        for (const mcMoveRecord* r = mcFirstMoveRecord(leaf->GetMoves()); r; r = r->Next(false, false))
            if (r->m_type == MT_FEED || r->m_type == MT_PLUNGE)
                f(*r);
}

double LowestFeedZ(const mcToolpath& toolpath)
{
    double lowest = 1e30;
    ForEachFeed(toolpath, [&](const mcMoveRecord& r) {
        lowest = std::min({lowest, double(r.m_startZ), double(r.m_endZ)});
    });
    return lowest;
}

int CountSegments(const mcToolpath& toolpath)
{
    int n = 0;
    for (const mcToolpath* leaf : Leaves(toolpath))
        for (const mcMoveRecord* r = mcFirstMoveRecord(leaf->GetMoves()); r; r = r->Next(false, false))
            n += r->m_type == MT_SEGMENT_START;
    return n;
}

// The worst depth by which a flat cutter of the radius, along every feed and plunge (sampled every 0.25 mm),
// reaches below surface + allowance at the cell points under it; negative when it stays above everywhere.
double WorstGouge(const mcToolpath& toolpath, const Surface& surface, double allowance, double radius)
{
    double worst = -1e30;
    ForEachFeed(toolpath, [&](const mcMoveRecord& r) {
        const double len = std::hypot(r.m_endX - r.m_startX, r.m_endY - r.m_startY);
        const int n = std::max(1, int(std::ceil(len / 0.25)));
        for (int k = 0; k <= n; ++k) {
            const double t = double(k) / n;
            const double x = r.m_startX + (r.m_endX - r.m_startX) * t;
            const double y = r.m_startY + (r.m_endY - r.m_startY) * t;
            const double z = r.m_startZ + (r.m_endZ - r.m_startZ) * t;
            const int r0 = int(std::ceil(radius));
            for (int iy = int(std::floor(y)) - r0; iy <= int(std::ceil(y)) + r0; ++iy)
                for (int ix = int(std::floor(x)) - r0; ix <= int(std::ceil(x)) + r0; ++ix) {
                    if (ix < 0 || iy < 0 || ix >= kCells || iy >= kCells)
                        continue;
                    if (std::hypot(ix - x, iy - y) > radius)
                        continue;
                    worst = std::max(worst, surface(ix, iy) + allowance - z);
                }
        }
    });
    return worst;
}

std::vector<double> ChildLevels(const mcToolpath& toolpath)
{
    std::vector<double> levels;
    if (const auto* composite = dynamic_cast<const mcCompositeToolpath*>(&toolpath))
        for (const mcToolpath* child : composite->GetChildren())
            levels.push_back(LowestFeedZ(*child));
    return levels;
}

TEST_F(ReliefRoughing, ZLevelStaysAboveTheModelAndTheAllowanceWithEveryClearing)
{
    const std::unique_ptr<cmMeshModel> model = MakeModel(Dome);
    const std::unique_ptr<mcTool> tool = EndMill(6.0, 3.0, 2.4);
    const GroupPtr boundary = Rectangle(0, 0, 99, 99);
    struct Case
    {
        int clearing;
        int profile;
        double allowance;
    };
    for (const Case c : {Case{triClearing::kRasterX, triProfilePass::kLast, 0.0},
                         Case{triClearing::kRasterY, triProfilePass::kFirst, 0.5},
                         Case{triClearing::kRasterX, triProfilePass::kNone, 1.0},
                         Case{triClearing::kOffset, triProfilePass::kLast, 0.5}}) {
        SCOPED_TRACE(testing::Message() << "clearing " << c.clearing << " profile " << c.profile << " allowance "
                                        << c.allowance);
        RunSettings s;
        s.clearing = c.clearing;
        s.profile = c.profile;
        s.allowance = c.allowance;
        const Roughing r = Rough(*model, *tool, boundary.get(), s);
        ASSERT_TRUE(r.result);
        ASSERT_TRUE(r.toolpath);
        EXPECT_EQ(r.toolpath->GetName(), QStringLiteral("Percurso de Desbaste - Topo"));
        EXPECT_DOUBLE_EQ(r.widening, 3.0); // mode 6, Z-level: the radius
        EXPECT_DOUBLE_EQ(r.top, 6.0);      // the material's top and the safe gap
        // The cutter's edge may reach a traced cell corner by the chords of the raster walk along the shrunk
        // region (ten times the tolerance) and the section's clipping tolerance.
        EXPECT_LT(WorstGouge(*r.toolpath, Dome, c.allowance, 3.0 - 0.12), 1e-3);
        // The floor of the material is reached: the region outside the dome is cleared at every level.
        EXPECT_NEAR(LowestFeedZ(*r.toolpath), -18.0, 1e-4);
    }
}

TEST_F(ReliefRoughing, ZLevelsRunAStepdownApartUntilNoCellLiesBelow)
{
    const std::unique_ptr<cmMeshModel> model = MakeModel(Dome);
    const std::unique_ptr<mcTool> tool = EndMill(6.0, 3.0, 2.4);
    const GroupPtr boundary = Rectangle(0, 0, 99, 99);
    RunSettings s;
    Roughing r = Rough(*model, *tool, boundary.get(), s);
    ASSERT_TRUE(r.toolpath);
    std::vector<double> levels = ChildLevels(*r.toolpath);
    const std::vector<double> all{-3, -6, -9, -12, -15, -18}; // down to the floor, -19.999
    ASSERT_EQ(levels.size(), all.size());
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_NEAR(levels[i], all[i], 1e-4);

    // An allowance of 2 lifts the floor's cells to -18: below the level -18 no cell is left.
    s.allowance = 2.0;
    r = Rough(*model, *tool, boundary.get(), s);
    ASSERT_TRUE(r.toolpath);
    levels = ChildLevels(*r.toolpath);
    ASSERT_EQ(levels.size(), 5u);
    EXPECT_NEAR(levels.back(), -15.0, 1e-4);

    // A model wholly above the first level (-3) gives nothing at once.
    const std::unique_ptr<cmMeshModel> high = MakeModel([](double, double) { return -1.0; });
    s.allowance = 0.0;
    r = Rough(*high, *tool, boundary.get(), s);
    EXPECT_FALSE(r.result);
    EXPECT_FALSE(r.toolpath);
}

TEST_F(ReliefRoughing, ProjectedRasterStaysAboveTheModelAndNeedsAToolThatCanGrow)
{
    const std::unique_ptr<cmMeshModel> model = MakeModel(Dome);
    const std::unique_ptr<mcTool> endMill = EndMill(6.0, 30.0, 2.4);
    const GroupPtr boundary = Rectangle(0, 0, 99, 99);
    RunSettings s;
    s.zLevel = false;
    for (const double allowance : {0.0, 0.75}) {
        SCOPED_TRACE(testing::Message() << "allowance " << allowance);
        s.allowance = allowance;
        const Roughing r = Rough(*model, *endMill, boundary.get(), s);
        ASSERT_TRUE(r.result);
        ASSERT_TRUE(r.toolpath);
        EXPECT_DOUBLE_EQ(r.widening, 0.0); // mode 6, projected raster: no widening
        EXPECT_LT(WorstGouge(*r.toolpath, Dome, allowance, 3.0 - 1.0), 0.05);
        EXPECT_NEAR(LowestFeedZ(*r.toolpath), kBottom + allowance, 1e-3);
        EXPECT_DOUBLE_EQ(r.toolpath->GetDouble(QStringLiteral("_3dToolpathTolerance"), 0.0, false), 0.01);
    }
    // A V-bit cannot be enlarged: no projected raster.
    const std::unique_ptr<mcTool> vbit = VBit();
    const Roughing r = Rough(*model, *vbit, boundary.get(), s);
    EXPECT_FALSE(r.result);
    EXPECT_FALSE(r.toolpath);
}

TEST_F(ReliefRoughing, ProjectedRasterDeeperThanTheStepdownIsCutInLayers)
{
    const GroupPtr boundary = Rectangle(0, 0, 99, 99);
    const std::unique_ptr<mcTool> tool = EndMill(6.0, 20.0, 3.0);
    RunSettings s;
    s.zLevel = false;
    s.floor = -30.0;
    const geBox3 box = MaterialBox(-30.0, 0.0);
    mcGetMaterialBlock().SetBlock(true, kCells, kCells, 30.0, BLC, gePoint2(0, 0), Z_TOP);
    // Exactly 1.05 x the stepdown deep: one layer.
    const std::unique_ptr<cmMeshModel> at = MakeModel([](double, double) { return -21.0; }, -30.0);
    const Roughing one = Rough(*at, *tool, boundary.get(), s, box);
    ASSERT_TRUE(one.toolpath);
    // Deeper: a layer at -20 above the final one.
    const std::unique_ptr<cmMeshModel> below = MakeModel([](double, double) { return -22.0; }, -30.0);
    const Roughing two = Rough(*below, *tool, boundary.get(), s, box);
    ASSERT_TRUE(two.toolpath);
    EXPECT_EQ(CountSegments(*two.toolpath), 2 * CountSegments(*one.toolpath));
    EXPECT_NEAR(LowestFeedZ(*two.toolpath), -22.0, 1e-4);
}

TEST_F(ReliefRoughing, StepdownLayersRaiseCopiesToEachLevel)
{
    auto path = std::make_unique<vdContour>(0.001);
    path->AppendPoint(0, 0, -1);
    path->LineTo(5, 0, -9);
    path->LineTo(10, 0, -1);
    vdContourGroup paths(true);
    paths.AddTail(path.release());
    const geBox3 box(gePoint3(0, 0, -10), gePoint3(10, 10, 0));
    GroupPtr layered(AddStepdownLevels(&paths, 4.0, 9.0, 0.001, box));
    ASSERT_TRUE(layered);
    ASSERT_EQ(layered->Count(), 3); // -4, -8, then the path itself
    double lo = 0, hi = 0;
    std::vector<double> lows;
    for (POSITION pos = layered->GetHeadPosition(); pos;) {
        vdContourGroup::GetNext(pos)->GetZRange(&lo, &hi);
        lows.push_back(lo);
    }
    EXPECT_DOUBLE_EQ(lows[0], -4.0);
    EXPECT_DOUBLE_EQ(lows[1], -8.0);
    EXPECT_DOUBLE_EQ(lows[2], -9.0);
    // A stepdown at or beyond the depth keeps the paths as they are.
    layered.reset(AddStepdownLevels(&paths, 9.0, 9.0, 0.001, box));
    ASSERT_TRUE(layered);
    EXPECT_EQ(layered->Count(), 1);
}

TEST_F(ReliefRoughing, BoundaryWideningFollowsTheMode)
{
    const std::unique_ptr<cmMeshModel> model = MakeModel(Dome);
    const std::unique_ptr<mcTool> tool = EndMill(6.0, 3.0, 2.4);
    const GroupPtr boundary = Rectangle(10, 10, 90, 90);
    struct Case
    {
        int mode;
        bool zLevel;
        bool uniform;
        double margin;
        double left, right;
        double widening;
    };
    const Case cases[] = {
        {1, false, true, 0, 0, 0, 0.5 + 2.4 + 6.06},
        {5, true, true, 0, 0, 0, 0.5 + 2.4 + 6.06},
        {4, false, true, 0, 0, 0, 0.0},
        {4, true, true, 0, 0, 0, 3.0},
        {6, true, true, 0, 0, 0, 3.0},
        {3, false, true, 2, 0, 0, 2.0},
        {3, true, true, 2, 0, 0, 2.0 + 3.06},
        {3, true, true, 0, 0, 0, 0.5 + 2.4 + 6.06},
        {3, true, false, 0, 1, 3, 2.0 + 3.06},
        {2, true, true, 0, 0, 0, 0.0},
        {7, false, true, 0, 0, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " zLevel " << c.zLevel);
        triReliefMachiningData side(model.get(), MaterialBox(), c.mode, boundary.get(), kBottom, triModelMargins(),
                                    nullptr, nullptr, nullptr, nullptr, nullptr);
        side.margins.uniform = c.uniform;
        side.margins.margin = c.margin;
        side.margins.left = c.left;
        side.margins.right = c.right;
        bool clip = false;
        EXPECT_NEAR(GetBoundaryWidening(side, *tool, 0.5, c.zLevel, &clip), c.widening,
                    1e-6);           // radius and stepover are floats
        EXPECT_EQ(clip, !c.uniform); // unequal side margins clip the widened boundary to the model in Y
    }
}

TEST_F(ReliefRoughing, UnequalSideMarginsClipTheWidenedBoundaryToTheModelInY)
{
    // Margins of 20 left and right widen the boundary by 20 + 1.02 r on every side; the model (widened in X only)
    // reaches less far in Y, so the boundary is cut to its Y extent and the stepover and radius beside it.
    const std::unique_ptr<cmMeshModel> model = MakeModel(Dome);
    const std::unique_ptr<mcTool> tool = EndMill(6.0, 3.0, 2.4);
    const GroupPtr boundary = Rectangle(0, 0, 99, 99);
    triModelMargins margins;
    margins.uniform = false;
    margins.left = 20.0;
    margins.right = 20.0;
    triReliefMachiningManager manager(model.get(), MaterialBox(), triBoundaryMode::kMargins, boundary.get(), kBottom,
                                      margins, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(
        manager.RunAllSides(tool.get(), 0.0, 0.0, 6.0, 0.01, true, triClearing::kRasterX, triProfilePass::kLast));
    EXPECT_NEAR(manager.GetSide(0)->lastWidening, 23.06, 1e-6);
    const std::unique_ptr<mcToolpath> toolpath(manager.GetSideToolpath(0, true));
    ASSERT_TRUE(toolpath);
    double minX = 1e30, maxX = -1e30, minY = 1e30, maxY = -1e30;
    ForEachFeed(*toolpath, [&](const mcMoveRecord& r) {
        minX = std::min({minX, double(r.m_startX), double(r.m_endX)});
        maxX = std::max({maxX, double(r.m_startX), double(r.m_endX)});
        minY = std::min({minY, double(r.m_startY), double(r.m_endY)});
        maxY = std::max({maxY, double(r.m_startY), double(r.m_endY)});
    });
    EXPECT_NEAR(minX, -23.06 + 3.0, 0.05); // X: the widened boundary less the radius
    EXPECT_NEAR(maxX, 99 + 23.06 - 3.0, 0.05);
    EXPECT_NEAR(minY, 0.0 - 5.4 + 3.0, 0.05); // Y: the model's extent and u = stepover + radius, less the radius
    EXPECT_NEAR(maxY, 100.0 + 5.4 - 3.0, 0.05);
}

TEST_F(ReliefRoughing, SideModelIsRebasedOnTheFloorAndHintFourKeepsCellsBelowIt)
{
    // A model based at -25 with a pit at -24 (below the floor of -20) and an unset corner cell.
    auto model = MakeModel(Dome, -25.0);
    for (int iy = 8; iy < 12; ++iy)
        for (int ix = 8; ix < 12; ++ix)
            model->SetHeight(ix, iy, 1.0f);
    model->SetHeight(0, 0, kUnsetHeight);
    const GroupPtr boundary = Rectangle(0, 0, 99, 99);

    triReliefMachiningData plain(model.get(), MaterialBox(), 6, boundary.get(), kBottom, triModelMargins(), nullptr,
                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(plain.IsValid());
    EXPECT_FLOAT_EQ(plain.model->GetBaseZ(), float(kBottom));
    EXPECT_FLOAT_EQ(plain.model->GetHeight(50, 50), float(Dome(50, 50) - kBottom)); // absolute height kept
    EXPECT_FLOAT_EQ(plain.model->GetHeight(10, 10), 0.0f);                          // raised to the floor
    EXPECT_FLOAT_EQ(plain.model->GetHeight(0, 0), 0.0f);                            // unset: the floor
    EXPECT_DOUBLE_EQ(plain.doubles[0], 0.0); // the source's lowest height (1, above 0)
    EXPECT_EQ(plain.GetSideCode(), 0);
    ASSERT_TRUE(plain.boundary);
    EXPECT_EQ(plain.boundary->GetGroup()->Count(), 1);

    triMC_HintList hints;
    hints.SetHint(triReliefHint::kUnsetIsFloor, 0.0);
    triReliefMachiningData keyed(model.get(), MaterialBox(), 6, boundary.get(), kBottom, triModelMargins(), nullptr,
                                 nullptr, nullptr, nullptr, &hints);
    ASSERT_TRUE(keyed.IsValid());
    EXPECT_FLOAT_EQ(keyed.model->GetHeight(10, 10), -4.0f); // still 4 below the floor
    EXPECT_FLOAT_EQ(keyed.model->GetHeight(0, 0), 0.0f);
    double value = -1;
    EXPECT_TRUE(keyed.sideData.GetHint(triReliefHint::kUnsetIsFloor, &value));

    // The projected raster follows the pit with the hint and not without it (the floor set above the bottom).
    const std::unique_ptr<mcTool> tool = EndMill(1.0, 30.0, 0.8);
    RunSettings s;
    s.zLevel = false;
    s.floor = -22.0;
    const GroupPtr pit = Rectangle(5, 5, 15, 15);
    const geBox3 deep = MaterialBox(-30.0, 0.0);
    Roughing r = Rough(*model, *tool, pit.get(), s, deep);
    ASSERT_TRUE(r.toolpath);
    EXPECT_NEAR(LowestFeedZ(*r.toolpath), -22.0, 1e-3);
    s.hints = &hints;
    r = Rough(*model, *tool, pit.get(), s, deep);
    ASSERT_TRUE(r.toolpath);
    EXPECT_NEAR(LowestFeedZ(*r.toolpath), -24.0, 1e-3);
}

// A bar whose Cancel is pressed once the position reaches the threshold.
class CancelAt : public utProgressBar
{
public:
    explicit CancelAt(int at) : m_at(at) {}
    bool SetProgress(int percent) override { return !(m_cancelled |= percent >= m_at); }
    bool Step() override { return !m_cancelled; }
    bool IsCancelled() override { return m_cancelled; }
    bool SetText(const QString&, bool) override { return true; }

private:
    int m_at;
    bool m_cancelled = false;
};

TEST_F(ReliefRoughing, MarginsWidenTheModelAndTabsAreDrapedIn)
{
    const auto model = MakeModel([](double, double) { return -10.0; });
    triModelMargins margins;
    margins.uniform = false;
    margins.left = 3.0;
    margins.right = 1.4; // one cell
    triReliefMachiningData wide(model.get(), MaterialBox(), 6, nullptr, kBottom, margins, nullptr, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_TRUE(wide.IsValid());
    EXPECT_EQ(wide.model->GetCellsX(), kCells + 4);
    EXPECT_EQ(wide.model->GetCellsY(), kCells);
    EXPECT_FLOAT_EQ(wide.model->GetOriginX(), -3.0f);
    EXPECT_FLOAT_EQ(wide.model->GetHeight(0, 5), 0.0f);  // a new cell: the floor
    EXPECT_FLOAT_EQ(wide.model->GetHeight(3, 5), 10.0f); // the source's first column
    // A grid that would be narrower than 10 cells makes no side.
    margins.left = -95.0;
    triReliefMachiningData narrow(model.get(), MaterialBox(), 6, nullptr, kBottom, margins, nullptr, nullptr, nullptr,
                                  nullptr, nullptr);
    EXPECT_FALSE(narrow.IsValid());
    triReliefMachiningManager none(model.get(), MaterialBox(), 6, nullptr, kBottom, margins, nullptr, nullptr, nullptr,
                                   nullptr, nullptr);
    EXPECT_EQ(none.GetSideCount(), 0);
    EXPECT_FALSE(none.RunAllSides(EndMill(6, 3, 2).get(), 0, 0, 6, 0.01, true, 0, 0));

    // A tab: one triangle at -5, above the model, keeps its height in the side's model.
    triModelTabList tabs;
    tabs.tabs.push_back(std::make_unique<triModelTab>());
    tabs.tabs[0]->model = std::make_unique<triModel>();
    auto mesh = std::make_unique<triIndexedTriMesh>();
    mesh->vertexArray = std::make_unique<triVertexArray>();
    mesh->vertexArray->AddVertex(20, 20, -5);
    mesh->vertexArray->AddVertex(40, 20, -5);
    mesh->vertexArray->AddVertex(20, 40, -5);
    mesh->triangles.push_back(triTriangle{{0, 1, 2}, {0, 0, 1}});
    tabs.tabs[0]->model->AddMesh(std::move(mesh));
    triReliefMachiningData tabbed(model.get(), MaterialBox(), 6, nullptr, kBottom, triModelMargins(), &tabs, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_TRUE(tabbed.IsValid());
    EXPECT_FLOAT_EQ(tabbed.model->GetHeight(25, 25), 15.0f);
    EXPECT_FLOAT_EQ(tabbed.model->GetHeight(60, 60), 10.0f);
    // A Cancel while the tabs are draped leaves the side without a model.
    CancelAt cancel(50);
    triReliefMachiningData cancelled(model.get(), MaterialBox(), 6, nullptr, kBottom, triModelMargins(), &tabs, nullptr,
                                     nullptr, nullptr, nullptr, &cancel);
    EXPECT_FALSE(cancelled.IsValid());
}

TEST_F(ReliefRoughing, RunAllSidesRefusesBadSettingsAndCancelEndsTheRun)
{
    const std::unique_ptr<cmMeshModel> model = MakeModel(Dome);
    const std::unique_ptr<mcTool> tool = EndMill(6.0, 3.0, 2.4);
    const GroupPtr boundary = Rectangle(0, 0, 99, 99);
    triReliefMachiningManager manager(model.get(), MaterialBox(), 6, boundary.get(), kBottom, triModelMargins(),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(manager.GetSideCount(), 1);
    struct Case
    {
        mcTool* tool;
        double allowance, angle, safeGap, tolerance;
    };
    const double nan = std::nan("");
    for (const Case& c :
         {Case{nullptr, 0, 0, 6, 0.01}, Case{tool.get(), -0.1, 0, 6, 0.01}, Case{tool.get(), 0, 0, 0, 0.01},
          Case{tool.get(), 0, 0, -1, 0.01}, Case{tool.get(), nan, 0, 6, 0.01}, Case{tool.get(), 0, nan, 6, 0.01},
          Case{tool.get(), 0, 0, 1e308, 0.01}, Case{tool.get(), 1e308, 0, 6, 0.01}, Case{tool.get(), 0, 0, 6, 0},
          Case{tool.get(), 0, 0, 6, nan}}) {
        EXPECT_FALSE(manager.RunAllSides(c.tool, c.allowance, c.angle, c.safeGap, c.tolerance, true, 0, 0));
        EXPECT_FALSE(manager.GetSideToolpath(0, false));
    }

    // A run keeps its toolpath hidden in the 3D view's list until it is taken.
    ASSERT_TRUE(manager.RunAllSides(tool.get(), 0, 0, 6, 0.01, true, 0, 0));
    mcToolpath* kept = manager.GetSideToolpath(0, false);
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->IsVisible());
    const auto& items = y3dGetDrawableList()->GetItems();
    EXPECT_NE(std::find(items.begin(), items.end(), kept), items.end());
    EXPECT_FALSE(manager.GetSideToolpath(1, true)); // no bottom side
    std::unique_ptr<mcToolpath> taken(manager.GetSideToolpath(0, true));
    EXPECT_EQ(taken.get(), kept);
    EXPECT_FALSE(manager.GetSideToolpath(0, false));
    taken.reset();

    // Cancel while the levels are cut: nothing.
    utSetIndeterminateProgressFactory(
        [](const QString&, bool, bool, unsigned) { return std::unique_ptr<utProgressBar>(new CancelAt(70)); });
    const bool cancelled = manager.RunAllSides(tool.get(), 0, 0, 6, 0.01, true, 0, 0);
    utSetIndeterminateProgressFactory({});
    EXPECT_FALSE(cancelled);
    EXPECT_FALSE(manager.GetSideToolpath(0, false));
}

TEST_F(ReliefRoughing, MaterialBlockTakesTheBoxWhileASideIsMachined)
{
    // The job's block (Z zero at the bottom) is smaller and thinner than the side's material box: while the side
    // is machined it takes the box's size, so the levels' heights come out as absolute heights; afterwards it is
    // as it was.
    mcGetMaterialBlock().SetBlock(true, 50, 50, 10, BLC, gePoint2(0, 0), Z_BOTTOM);
    const std::unique_ptr<cmMeshModel> model = MakeModel([](double x, double y) { return Dome(x, y) + 20.0; }, 0.0);
    const std::unique_ptr<mcTool> tool = EndMill(6.0, 3.0, 2.4);
    const GroupPtr boundary = Rectangle(0, 0, 99, 99);
    RunSettings s;
    s.floor = 0.0;
    const Roughing r = Rough(*model, *tool, boundary.get(), s, MaterialBox(0.0, 20.0));
    ASSERT_TRUE(r.toolpath);
    EXPECT_NEAR(LowestFeedZ(*r.toolpath), 2.0, 1e-4); // 17, 14, .. 2
    EXPECT_DOUBLE_EQ(r.top, 26.0);
    EXPECT_EQ(mcGetMaterialBlock().GetZOrigin(), Z_BOTTOM);
    EXPECT_EQ(mcGetMaterialBlock().GetWidth(), 50.0);
    EXPECT_EQ(mcGetMaterialBlock().GetThickness(), 10.0);
}

TEST_F(ReliefRoughing, RegionsAboveALevelAreTracedInJobCoordinates)
{
    // Cells 10 .. 12 of rows 20 .. 21 above -5: one outline around their squares.
    const auto model = MakeModel([](double x, double y) { return x >= 10 && x <= 12 && y >= 20 && y <= 21 ? 0 : -10; });
    model->SetOffset(100.0, 200.0, kBottom);
    GroupPtr section(TraceRegionsAbove(model.get(), -5.0, false));
    ASSERT_TRUE(section);
    ASSERT_EQ(section->Count(), 1);
    const geBox2 box = section->BoundingBox2D();
    EXPECT_NEAR(box.MinX(), 110.0, 1e-9);
    EXPECT_NEAR(box.MaxX(), 113.0, 1e-9);
    EXPECT_NEAR(box.MinY(), 220.0, 1e-9);
    EXPECT_NEAR(box.MaxY(), 222.0, 1e-9);
    EXPECT_NEAR(std::fabs(section->GetHead()->GetSignedArea()), 6.0, 1e-9);
    // Four cells or fewer are no section.
    model->SetHeight(12, 20, -10.0f);
    model->SetHeight(12, 21, -10.0f);
    EXPECT_FALSE(TraceRegionsAbove(model.get(), -5.0, false));
}

TEST_F(ReliefRoughing, WithoutABoundaryOnlyTheProjectedRasterRunsOverTheModel)
{
    const std::unique_ptr<cmMeshModel> model = MakeModel(Dome);
    const std::unique_ptr<mcTool> tool = EndMill(6.0, 30.0, 2.4);
    RunSettings s;
    EXPECT_FALSE(Rough(*model, *tool, nullptr, s).result); // Z-level needs a boundary
    s.zLevel = false;
    const Roughing r = Rough(*model, *tool, nullptr, s);
    ASSERT_TRUE(r.toolpath);
    EXPECT_NEAR(LowestFeedZ(*r.toolpath), kBottom, 1e-3);
    EXPECT_LT(WorstGouge(*r.toolpath, Dome, 0.0, 2.0), 0.05);
}

TEST_F(ReliefRoughing, ClipToRectangleKeepsThePartInsideTheBox)
{
    const GroupPtr square = Rectangle(0, 0, 10, 10);
    GroupPtr clipped(ClipToRectangle(square.get(), geBox3(gePoint3(5, -5, 0), gePoint3(15, 5, 0))));
    ASSERT_TRUE(clipped);
    ASSERT_EQ(clipped->Count(), 1);
    EXPECT_NEAR(clipped->GetHead()->Area(), 25.0, 1e-9);
    EXPECT_FALSE(ClipToRectangle(square.get(), geBox3(gePoint3(20, 20, 0), gePoint3(30, 30, 0))));
}

TEST_F(ReliefRoughing, RasterLinesCoverTheBoxAtTheSpacing)
{
    const geBox3 box(gePoint3(0, 0, 0), gePoint3(10, 4, 0));
    GroupPtr lines(CreateRasterLines(box, 1.0, 0.0, true));
    ASSERT_TRUE(lines);
    const double m = 1.01 * std::hypot(5.0, 2.0);
    EXPECT_EQ(lines->Count(), int(2 * m / 1.0) + 1);
    const vdContour* first = lines->GetHead();
    EXPECT_NEAR(first->StartPoint2D().x, 5.0 - m, 1e-9);
    EXPECT_NEAR(first->StartPoint2D().y, 2.0 + m, 1e-9); // the clockwise normal of +X points down
    EXPECT_NEAR(first->Length(), 2 * m, 1e-9);
    POSITION pos = lines->GetHeadPosition();
    vdContourGroup::GetNext(pos);
    const vdContour* second = vdContourGroup::GetNext(pos);
    EXPECT_NEAR(second->StartPoint2D().x, 5.0 + m, 1e-9); // zigzag: reversed
    EXPECT_NEAR(second->StartPoint2D().y, 2.0 + m - 1.0, 1e-9);
    EXPECT_FALSE(CreateRasterLines(box, -1.0, 0.0, true));
    EXPECT_FALSE(CreateRasterLines(box, 11.0, 0.0, true));
    EXPECT_FALSE(CreateRasterLines(geBox3(), 1.0, 0.0, true));
}

} // namespace
