// The non-widget core of the 2D view: mapping, zooms, fits, pans, scroll bars, rulers, the rubber band, the
// tool manager, snapping, guides and their archives, drag matrices and the transform forms' arithmetic.

#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "util/utProfile.h"
#include "view2d/vcDragMatrix.h"
#include "view2d/vcRulerTicks.h"
#include "view2d/vcSelectTool.h"
#include "view2d/vcStandInDocument.h"
#include "view2d/vcTransformForms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr double kEps = 1e-9;

// Compares each axis on its own against the tolerance, not the distance between the points.
bool Same(const gePoint2& a, const gePoint2& b)
{
    return std::abs(a.x - b.x) < kEps && std::abs(a.y - b.y) < kEps;
}

// The origin stays at its default, so world (0,0) sits in the bottom left pixel of the view.
vcViewMapping Mapping(int w, int h, double scale = 10.0)
{
    vcViewMapping m;
    m.SetScale(scale);
    m.SetClientSize(w, h);
    return m;
}

// --- mapping, zooms, fits, pans, bars ------------------------------------------------------------------------

TEST(ViewMapping, OriginMapsToBottomLeftPixelAndBack)
{
    vcViewMapping m = Mapping(800, 600);
    // Pixels count downward and world y upward: the last of 600 rows is 599, and that is where y =
    // 0 lands.
    EXPECT_EQ(m.WorldToScreen(gePoint2(0, 0)), QPoint(0, 599));
    const gePoint2 w = m.ScreenToWorld(QPoint(0, 599));
    EXPECT_DOUBLE_EQ(w.x, 0.0);
    EXPECT_DOUBLE_EQ(w.y, 0.0);
    // Round half up: 0.05 units at scale 10 is half a pixel.
    EXPECT_EQ(m.WorldToScreen(gePoint2(0.05, 0.05)).x(), 1);
    EXPECT_EQ(m.WorldToScreen(gePoint2(0.049, 0)).x(), 0);
    // Far outside at the deepest zoom: still far outside, no overflow.
    m.SetScale(100000.0);
    // The product would be 1e14, far beyond an int. It is held at one thousand million, keeping
    // its sign, so lines to far points still leave the view on the correct side.
    EXPECT_EQ(m.WorldToScreen(gePoint2(1e9, 0)).x(), 1000000000);
    EXPECT_EQ(m.WorldToScreen(gePoint2(-1e9, 0)).x(), -1000000000);
}

TEST(ViewMapping, WheelStepsClampTheScale)
{
    vcViewMapping m = Mapping(400, 300);
    // The counts fit a factor of 1.25 a step: 10 times 1.25 to the 41st is about 94,000, and one
    // step more would give about 117,500, which is cut to 100,000.
    for (int i = 1; i <= 41; ++i)
        m.ZoomAtPoint(10, 10, 1);
    EXPECT_LT(m.GetScale(), 100000.0);
    m.ZoomAtPoint(10, 10, 1); // the 42nd step would pass the limit
    EXPECT_EQ(m.GetScale(), 100000.0);
    m.ZoomAtPoint(10, 10, 1);
    EXPECT_EQ(m.GetScale(), 100000.0);

    vcViewMapping out = Mapping(400, 300);
    // The same in the other direction: after 61 steps the scale is about 0.0000123, and the 62nd
    // would fall just under the lower limit.
    for (int i = 1; i <= 61; ++i)
        out.ZoomAtPoint(10, 10, -1);
    EXPECT_GT(out.GetScale(), 0.00001);
    out.ZoomAtPoint(10, 10, -1);
    EXPECT_EQ(out.GetScale(), 0.00001);
}

TEST(ViewMapping, ZoomKeepsTheWorldPointUnderThePixel)
{
    vcViewMapping m = Mapping(400, 300);
    const gePoint2 before = m.ScreenToWorld(QPoint(123, 77));
    // Two steps in one call multiply by 2.5, not by 1.25 twice: 10 becomes 25 and not 15.625. The
    // call with -2 divides by the same 2.5, so the pair returns exactly to 10.
    m.ZoomAtPoint(123, 77, 2);
    EXPECT_DOUBLE_EQ(m.GetScale(), 25.0);
    // The origin has to shift along with the scale, otherwise the place under the mouse would
    // slide away while zooming.
    const gePoint2 after = m.ScreenToWorld(QPoint(123, 77));
    EXPECT_NEAR(after.x, before.x, kEps);
    EXPECT_NEAR(after.y, before.y, kEps);
    m.ZoomAtPoint(123, 77, -2);
    EXPECT_DOUBLE_EQ(m.GetScale(), 10.0);
}

TEST(ViewMapping, FitsAndDegenerateFits)
{
    vcViewMapping m = Mapping(400, 400);
    // 0 wide and 10 high: a 10 x 10 square.
    ASSERT_TRUE(m.ZoomToBox(geBox2(gePoint2(5, 0), gePoint2(5, 10)), 0.0));
    // 400 pixels for 10 units give 40. The missing width is added evenly round x = 5, so the view
    // begins at 0.
    EXPECT_DOUBLE_EQ(m.GetScale(), 40.0);
    EXPECT_NEAR(m.GetVisibleBox().MinX(), 0.0, kEps);
    EXPECT_NEAR(m.GetVisibleBox().MaxY(), 10.0, kEps);
    // A point, an invalid box and an empty client leave the mapping.
    EXPECT_FALSE(m.ZoomToBox(geBox2(gePoint2(1, 1), gePoint2(1, 1)), 0.0));
    EXPECT_FALSE(m.ZoomToBox(geBox2(), 0.05));
    EXPECT_DOUBLE_EQ(m.GetScale(), 40.0);
    vcViewMapping empty;
    // A mapping without a client size has nothing to fit into and keeps its initial scale of 10.
    EXPECT_FALSE(empty.ZoomToBox(geBox2(gePoint2(0, 0), gePoint2(1, 1)), 0.0));
    EXPECT_DOUBLE_EQ(empty.GetScale(), 10.0);
    // A wide box in a square client: the width limits, with the margin.
    ASSERT_TRUE(m.ZoomToBox(geBox2(gePoint2(0, 0), gePoint2(100, 10)), 0.05));
    // The margin of 0.05 widens 100 to 105 units, and 400 pixels are shared among those. The
    // height would have allowed a much larger scale.
    EXPECT_NEAR(m.GetScale(), 400.0 / 105.0, kEps);
    EXPECT_NEAR(m.GetVisibleBox().Centre().x, 50.0, kEps);
    EXPECT_NEAR(m.GetVisibleBox().Centre().y, 5.0, kEps);
}

TEST(ViewMapping, PansScrollSmallShiftsAndRepaintLargeOnes)
{
    // Each row gives the two world points of a pan, whether the view moves, and whether the old
    // picture can be shifted by whole pixels instead of being painted anew.
    struct Case
    {
        gePoint2 from, to;
        bool moved;
        bool scrolled;
        QPoint shift;
    } cases[] = {
        {{0, 0}, {0.05, 0}, false, false, {}},   // under a pixel
        {{0, 0}, {1, 2}, true, true, {10, -20}}, // right and up on the screen
        {{0, 0}, {-2.5, 0}, true, true, {-25, 0}},
        {{0, 0}, {30, 0}, true, false, {}}, // 30% of the width
        {gePoint2(), {1, 1}, false, false, {}},
    };
    // At scale 10 the first row is half a pixel and is ignored. The second moves 10 pixels right
    // and 20 up, written -20 because screen y grows downward. 30 units are 300 of 1000 pixels, too
    // much to shift, and the last row starts from an invalid point.
    for (const Case& c : cases) {
        vcViewMapping m = Mapping(1000, 800);
        const auto r = m.PanBy(c.from, c.to);
        EXPECT_EQ(r.moved, c.moved);
        EXPECT_EQ(bool(r.scroll), c.scrolled);
        // The shift exists only when scrolling is possible, so it must not be read in the rows
        // that repaint.
        if (r.scroll)
            EXPECT_EQ(*r.scroll, c.shift);
        // The origin goes against the drag: pulling the picture right by 1 puts the left edge of
        // the view at -1.
        if (c.moved)
            EXPECT_NEAR(m.GetOrigin().x, c.from.x - c.to.x, kEps);
        else
            EXPECT_EQ(m.GetOrigin().x, 0.0);
    }
}

TEST(ViewMapping, ScrollBarsAndScrollCodes)
{
    vcViewMapping m = Mapping(1000, 500);
    // The range is the job box with its own width added on either side, hence -100 to 200 for a
    // job 100 wide. The bars themselves count from 0 to 1000.
    m.SetJobBox(geBox2(gePoint2(0, 0), gePoint2(100, 50)));
    m.UpdateScrollBars();
    // Range -100 .. 200 across, the view shows 0 .. 100: a third of the bar.
    EXPECT_EQ(m.GetHorizontalBar().page, 333);
    // The view's centre, 50, is the middle of the range and so 500 on the bar. The thumb starts
    // half a page before it, at 334.
    EXPECT_EQ(m.GetHorizontalBar().position, 500 - 333 / 2);
    EXPECT_EQ(m.GetVerticalBar().page, 333);
    // A line is a twentieth of the visible 100 units, and a page, used next, is half of them: 0 to
    // 5, then 5 to -45.
    m.Scroll(true, vcViewMapping::kLineDown, 0);
    EXPECT_NEAR(m.GetOrigin().x, 5.0, kEps);
    m.Scroll(true, vcViewMapping::kPageUp, 0);
    EXPECT_NEAR(m.GetOrigin().x, -45.0, kEps);
    // Never beyond the range start.
    m.Scroll(true, vcViewMapping::kPageUp, 0);
    // The page before this one reached -95. This one would reach -145 and stops at the range
    // start.
    m.Scroll(true, vcViewMapping::kPageUp, 0);
    EXPECT_NEAR(m.GetOrigin().x, -100.0, kEps);
    // Line up on the vertical bar moves the view toward larger y.
    m.Scroll(false, vcViewMapping::kLineUp, 0);
    // The view is 50 units high, so a line here is 2.5.
    EXPECT_NEAR(m.GetOrigin().y, 2.5, kEps);
    // The thumb puts the view's centre at the position's place in the range.
    m.Scroll(true, vcViewMapping::kThumbPosition, 500 - 333 / 2);
    // Half a page is added to the thumb's start to find its centre: 334 + 166.5 = 500.5 of 1000,
    // which is 150.15 of the 300 units and so 50.15. The small error against 50 comes from the
    // whole numbers on the bar.
    EXPECT_NEAR(m.GetVisibleBox().Centre().x, -100 + (334.0 + 166.5) / 1000.0 * 300.0, 1e-6);
    EXPECT_FALSE(m.Scroll(true, vcViewMapping::kEndScroll, 0));
    // No range box: nothing scrolls.
    vcViewMapping none = Mapping(100, 100);
    EXPECT_FALSE(none.Scroll(true, vcViewMapping::kLineDown, 0));
}

// --- rulers and the band -----------------------------------------------------------------------------------------

TEST(RulerTicks, StepsLabelsAndHalving)
{
    // Each row is one zoom and ruler width with the tick distances, the label distance and the
    // number format expected for it.
    struct Case
    {
        double scale;
        int width;
        double major, minor, label;
        const char* format;
    } cases[] = {
        {10.0, 1000, 10, 1, 20, "%1.0f"},  // 100 units shown: no halving
        {10.0, 500, 10, 1, 10, "%1.0f"},   // under 60 units and wider than 300 px
        {1.0, 200, 100, 10, 200, "%1.0f"}, // 200 px never halves
        {0.01, 300, 20000, 2000, 40000, "%1.0f"}, // 300 px is not wider than 300
        {100.0, 1000, 1, 0.1, 2, "%1.1f"},
        {100.0, 400, 1, 0.1, 1, "%1.1f"},
        {1000.0, 1000, 0.1, 0.01, 0.2, "%1.2f"},
    };
    // Labels normally stand at every second major tick. In the second row 500 pixels show only 50
    // units, so halving brings them to every major tick: 10 instead of 20.
    for (const Case& c : cases) {
        vcViewMapping m = Mapping(c.width, 300, c.scale);
        const vcRulerTicks ticks(m.GetHorizontalRulerInfo(c.width));
        SCOPED_TRACE(c.scale);
        EXPECT_DOUBLE_EQ(ticks.GetMajorStep(), c.major);
        EXPECT_NEAR(ticks.GetMinorStep(), c.minor, 1e-12);
        EXPECT_NEAR(ticks.GetLabelStep(), c.label, 1e-12);
        EXPECT_STREQ(ticks.GetFormat(), c.format);
    }
    vcViewMapping m = Mapping(1000, 300);
    // An origin of -5 makes the ruler run through zero, which is where a tiny negative rounding
    // error could print a minus sign before the 0.
    m.SetOrigin(gePoint2(-5, 0));
    const vcRulerTicks ticks(m.GetHorizontalRulerInfo(1000));
    ASSERT_FALSE(ticks.GetTicks().empty());
    for (const auto& t : ticks.GetTicks()) {
        EXPECT_GE(t.pos, 0.0); // ticks left of the first pixel are not made
        if (t.labelled)
            EXPECT_FALSE(t.label.startsWith(QLatin1String("-0")));
    }
    // The tick exactly at the left edge has position 0 and must not be lost.
    EXPECT_EQ(ticks.GetTicks().front().value, -5.0);
}

TEST(RubberBand, BoxesAndReversal)
{
    // Each row is a combination of the two modifiers with the box it must give for the same drag
    // from (10,10) to (4,12).
    struct Case
    {
        bool centred, square;
        geBox2 box;
    } cases[] = {
        {false, false, geBox2(gePoint2(4, 10), gePoint2(10, 12))},
        {true, false, geBox2(gePoint2(4, 8), gePoint2(16, 12))},
        {true, true, geBox2(gePoint2(4, 4), gePoint2(16, 16))},
        {false, true, geBox2(gePoint2(4, 10), gePoint2(10, 16))},
    };
    // The drag is 6 to the left and 2 up. Centred mirrors it round the start, giving 4 to 16 by 8
    // to 12. Square takes the longer side, 6, for both axes and keeps the directions, giving 4 to
    // 10 by 10 to 16.
    for (const Case& c : cases) {
        vcRubberBand band(true, 0);
        geBox2 box;
        band.Start(QPoint(0, 0), gePoint2(10, 10));
        // Before the first move there is no box, and the caller must not use what is in the
        // variable.
        EXPECT_FALSE(band.GetBox(box));
        EXPECT_FALSE(band.IsReversed());
        band.Update(QPoint(0, 0), gePoint2(4, 12), c.centred, c.square);
        ASSERT_TRUE(band.GetBox(box));
        EXPECT_EQ(box, c.box);
        EXPECT_TRUE(band.IsReversed());
    }
}

// --- tools -------------------------------------------------------------------------------------------------

class CountingTool : public vcCadTool
{
public:
    using vcCadTool::vcCadTool;
    // Answers false on purpose, to show that the manager's result does not depend on it.
    bool Activate(vcCadViewFrame*) override
    {
        log += "A";
        return false;
    }
    void Deactivate(vcCadViewFrame*) override { log += "D"; }
    std::string log;
};

TEST(ToolManager, NineteenToolsFoundWithoutCase)
{
    vcStandInDocument doc;
    vcCadToolManager& tools = *doc.GetToolManager();
    ASSERT_EQ(tools.GetCount(), 19);
    const char* names[] = {"vcSelectTool", "vcHandleEditTool", "vcDrawRectangleTool", "vcDrawEllipseTool",
                           "vcDrawCircleTool", "vcDrawPolygonTool", "vcDrawStarTool", "vcTxtEntryTool",
                           "vcTextEditTool", "vcToolpathTabTool", "vcZoomTool", "vcPanTool", "vcDrawPolylineTool",
                           "vcDrawSmoothPolylineTool", "vcBitmapSelectTool", "vcMeasureTool", "vcFilletTool",
                           "vcNestTool", "vcTrimTool"};
    // The order counts as well as the names, because the first tool added is the one that is
    // current at the start.
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(tools.GetAt(i)->GetName(), QString::fromLatin1(names[i]));
    EXPECT_EQ(tools.GetCurrentTool(), tools.GetAt(0));
    EXPECT_EQ(tools.FindTool(QStringLiteral("VCSELECTTOOL")), tools.GetAt(0));
    EXPECT_EQ(tools.FindTool(QString()), nullptr);
    // An unknown name must leave the current tool as it was, not leave the document without one.
    EXPECT_FALSE(tools.SetCurrentTool(QStringLiteral("vcNoSuchTool"), nullptr));
    EXPECT_EQ(tools.GetCurrentTool(), tools.GetAt(0));

    vcCadToolManager own;
    auto* a = new CountingTool(QStringLiteral("a"), nullptr);
    auto* b = new CountingTool(QStringLiteral("b"), nullptr);
    own.AddTool(a);
    own.AddTool(b);
    EXPECT_EQ(a->log, ""); // the first tool is current without being activated
    EXPECT_TRUE(own.SetCurrentTool(QStringLiteral("A"), nullptr)); // again the current one
    // Choosing the current tool again is a restart: it is deactivated first and then activated, so
    // it can pick up a changed selection.
    EXPECT_EQ(a->log, "DA");
    EXPECT_TRUE(own.SetCurrentTool(QStringLiteral("b"), nullptr)); // true whatever Activate answers
    // The old tool is told to stop before the new one starts. The third letter is its farewell,
    // and the new tool has only its activation.
    EXPECT_EQ(a->log, "DAD");
    EXPECT_EQ(b->log, "A");
}

// Records the feedback calls around the objects of a paint.
class FeedbackTool : public vcCadTool
{
public:
    using vcCadTool::vcCadTool;
    void DrawFeedback(vcCadViewFrame*, bool prePass) override { log += prePass ? "pre " : "post "; }
    std::string log;
};

// Writes into the same log as the tool, so the order between tool feedback and object drawing can
// be read from one string. The log is only borrowed and must live as long as the object may be
// drawn.
class DrawingObject : public vcCadContour
{
public:
    DrawingObject(vdContour* c, std::string* log) : vcCadContour(c), m_log(log) {}
    void Draw(vcCadView* view, vcCadLayer* layer, vcCadObject* parent) override
    {
        *m_log += "object ";
        vcCadContour::Draw(view, layer, parent);
    }

private:
    std::string* m_log;
};

TEST(ViewPaint, FeedbackBeforeAndAfterTheObjects)
{
    vcStandInDocument doc;
    doc.SetJobBounds(geBox2(gePoint2(0, 0), gePoint2(10, 10)));
    auto* tool = new FeedbackTool(QStringLiteral("vcRecordingTool"), &doc);
    doc.GetToolManager()->AddTool(tool);
    ASSERT_TRUE(doc.GetToolManager()->SetCurrentTool(QStringLiteral("vcRecordingTool"), nullptr));
    auto list = vdContourFixture::Read("contour closed\n p 1 1 0\n l 2 1 0\n l 2 2 0\nend\n");
    // The address of the tool's own log is passed on. Clearing the text later keeps that address
    // valid.
    doc.GetLayerManager()->GetActiveLayer()->AddObject(new DrawingObject(list[0].release(), &tool->log), true);
    vcCadViewFrame view;
    view.SetDocument(&doc);
    view.SetClientSize(100, 100);
    view.Paint();
    EXPECT_EQ(tool->log, "pre object post ");
    // An object outside the rectangle painted is left out.
    tool->log.clear();
    // The rectangle is the top right corner of the view, away from the small triangle. The
    // feedback still runs, since a tool may draw anywhere.
    view.PaintRect(QRect(90, 0, 10, 10));
    EXPECT_EQ(tool->log, "pre post ");
}

TEST(CadTool, NudgeSteps)
{
    vcCadViewFrame view;
    view.Mapping().SetScale(4.0);
    view.MappingChanged();
    // With the first flag the step is 5 and with the second 0.2, against a plain step of 1 at this
    // scale. When both are set the first one wins, as the fourth check shows.
    const geVector2 shift = vcCadTool::GetNudgeVector(kVkUp, &view, true, false);
    EXPECT_DOUBLE_EQ(shift.x, 0.0);
    EXPECT_DOUBLE_EQ(shift.y, 5.0);
    EXPECT_DOUBLE_EQ(vcCadTool::GetNudgeVector(kVkUp, &view, false, true).y, 0.2);
    EXPECT_DOUBLE_EQ(vcCadTool::GetNudgeVector(kVkLeft, &view, false, false).x, -1.0);
    EXPECT_DOUBLE_EQ(vcCadTool::GetNudgeVector(kVkDown, &view, true, true).y, -5.0);
    // A key that is no arrow gives a zero shift, so callers can pass on whatever key they
    // received.
    EXPECT_DOUBLE_EQ(vcCadTool::GetNudgeVector('A', &view, false, false).x, 0.0);
}

// --- snapping ----------------------------------------------------------------------------------------------

class HeldKeys : public vcViewHost
{
public:
    void FrameChanged(const QRect&) override {}
    void RepaintAll() override {}
    // Replaces the real keyboard: the test decides which modifiers the snapping believes to be
    // held.
    int Modifiers() const override { return modifiers; }
    int modifiers = 0;
};

// A tool with one fixed start point that offers to align the cursor with it horizontally, as a
// drawing tool does with the first point of a shape.
class StartAlignedTool : public vcCadTool
{
public:
    StartAlignedTool(vcViewDocument* doc, const gePoint2& s) : vcCadTool(QStringLiteral("t"), doc), start(s)
    {
        SetSnapping(true);
    }
    bool SnapToStartPointY(vcCadViewFrame* view, const gePoint2& p, gePoint2& out) override
    {
        // The pick radius is in pixels, so it is divided by the scale to compare it with world
        // units. A point exactly at that distance is not aligned.
        if (std::abs(p.y - start.y) >= view->GetPickRadius() / view->GetScale())
            return false;
        out = gePoint2(p.x, start.y);
        return true;
    }
    gePoint2 start;
};

// Prepares the shared snap manager for one document and switches the grid off, so that each test
// turns on just the kind of snapping it measures.
class Snapping : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vcSnapGrid::ResetStatics();
        vcSnapManager::Instance().ResetDefaults();
        vcSnapManager::Instance().SetDocument(&doc);
        vcSnapGrid::SetSnapOn(false);
        view.SetDocument(&doc);
        view.SetHost(&keys);
        view.SetClientSize(400, 300);
    }
    void TearDown() override
    {
        // Runs before the document member is destroyed, so the shared manager is not left with a
        // pointer to it.
        vcSnapManager::Instance().SetDocument(nullptr);
        vcSnapGrid::ResetStatics();
    }
    // Gives the kind of snap found and puts the point in out. Without a reference point the
    // horizontal, vertical and angle constraints have nothing to start from.
    int Snap(double x, double y, double tol, gePoint2& out, const gePoint2* ref = nullptr)
    {
        return vcSnapManager::Instance().SnapPoint(gePoint2(x, y), out, tol, nullptr, ref);
    }
    vcStandInDocument doc;
    vcCadViewFrame view;
    HeldKeys keys;
};

TEST_F(Snapping, GuidesGridAndConstraints)
{
    vcGuideLineManager& guides = *doc.GetGuideManager();
    guides.AddGuide(new vcGuideLine(10, 0, 90));
    gePoint2 s;
    EXPECT_EQ(Snap(10.5, 3, 0.5, s), kSnapVerticalGuide); // the tolerance itself is inside
    EXPECT_TRUE(Same(s, gePoint2(10, 3)));
    // Both 10.5 and 10.625 are exact in binary, so the test at the limit is not blurred by
    // rounding. When nothing is found the point comes back unchanged.
    EXPECT_EQ(Snap(10.625, 3, 0.5, s), kSnapNone);
    EXPECT_TRUE(Same(s, gePoint2(10.625, 3)));
    guides.AddGuide(new vcGuideLine(0, 5, 0));
    // Two guides within reach count as a crossing, which fixes both coordinates instead of one.
    EXPECT_EQ(Snap(10.2, 5.3, 0.5, s), kSnapGuideCrossing);
    EXPECT_TRUE(Same(s, gePoint2(10, 5)));
    guides.AddGuide(new vcGuideLine(10.2, 0, 30)); // other angles are never snapped to
    // Hidden guides do not attract, unlike the hidden grid below.
    guides.SetShown(false);
    EXPECT_EQ(Snap(10.2, 5.3, 0.5, s), kSnapNone);

    vcSnapGrid::SetSpacing(5);
    vcSnapGrid::SetSnapOn(true);
    vcSnapGrid::SetVisible(false); // a hidden grid still snaps
    // The grid point (10,10) is 0.3 and 0.2 away, about 0.36 in all and so inside 0.4. The next
    // point lies midway between two columns and is 2.5 from either.
    EXPECT_EQ(Snap(9.7, 10.2, 0.4, s), kSnapGrid);
    EXPECT_TRUE(Same(s, gePoint2(10, 10)));
    EXPECT_EQ(Snap(7.5, 10, 0.4, s), kSnapNone);
    // -7.5 lies midway between -5 and -10 and goes to the one further from zero.
    EXPECT_DOUBLE_EQ(vcSnapGrid::RoundToGrid(-7.5, 1), -10.0);
    vcSnapGrid::SetSpacing(0); // no spacing: no grid snapping
    EXPECT_EQ(Snap(9.9, 10, 0.4, s), kSnapNone);

    const gePoint2 origin(0, 0);
    // The direction is about 15.1 degrees and is turned to 15, the nearest step. The distance from
    // the reference point is kept, so the point moves along a circle.
    EXPECT_EQ(Snap(10, 2.7, 1, s, &origin), kSnapAngle);
    EXPECT_NEAR(std::hypot(s.x, s.y), std::hypot(10, 2.7), 1e-9);
    EXPECT_NEAR(std::atan2(s.y, s.x) * 180 / M_PI, 15.0, 1e-9);
    // About 20.3 degrees is too far from both 15 and 30, so the point stays free.
    EXPECT_EQ(Snap(10, 3.7, 1, s, &origin), kSnapNone);
    // Close to the axis the horizontal constraint answers and not the angle of 0 degrees. It keeps
    // x and changes only y.
    EXPECT_EQ(Snap(10, 0.5, 1, s, &origin), kSnapHorizontal);
    EXPECT_TRUE(Same(s, gePoint2(10, 0)));
    EXPECT_EQ(Snap(0.5, 10, 1, s, &origin), kSnapVertical);
    EXPECT_EQ(Snap(10, 0.5, 1, s, nullptr), kSnapNone); // no reference, no constraint
}

TEST_F(Snapping, ObjectPointsOfVisibleLayers)
{
    const auto contours =
        vdContourFixture::Read("contour closed\n p 0 0 0\n l 10 0 0\n l 10 10 0\n l 0 10 0\nend\n");
    // The object gets its own copy, because the fixture's list goes on owning the contour it read.
    auto* obj = new vcCadContour(contours[0]->Clone());
    doc.GetLayerManager()->GetActiveLayer()->AddObject(obj, true);
    gePoint2 s;
    EXPECT_EQ(Snap(9.8, 0.1, 0.5, s), kSnapEndPoint);
    EXPECT_TRUE(Same(s, gePoint2(10, 0)));
    // The middle of the lower side is (5,0); no corner is within 0.5 of the cursor, so the end
    // points do not compete.
    EXPECT_EQ(Snap(5.1, 0.1, 0.5, s), kSnapMidPoint);
    EXPECT_TRUE(Same(s, gePoint2(5, 0)));
    vcSnapManager::Instance().geometry.midPoints = false;
    EXPECT_EQ(Snap(5.1, 0.1, 0.5, s), kSnapNone);
    // Points of a hidden layer must not attract the cursor, since the user could not see what it
    // snapped to.
    doc.GetLayerManager()->GetActiveLayer()->SetVisible(false);
    EXPECT_EQ(Snap(9.8, 0.1, 0.5, s), kSnapNone);
}

TEST_F(Snapping, ToolSnapComposition)
{
    doc.GetGuideManager()->AddGuide(new vcGuideLine(10, 0, 90));
    StartAlignedTool tool(&doc, gePoint2(0, 5));
    gePoint2 s;
    // Starts with a value that is no snap kind, so the check below shows that the call really
    // wrote it.
    int cursor = -1;
    // Aligned with the start horizontally while the manager takes the vertical guide: the crossing.
    ASSERT_TRUE(tool.SnapPoint(&view, gePoint2(10.2, 5.2), s, &cursor, nullptr));
    EXPECT_TRUE(Same(s, gePoint2(10, 5)));
    // There is only one guide here. The tool's own alignment supplies y = 5 and the guide x = 10,
    // and the pair is reported with the cursor of a crossing.
    EXPECT_EQ(cursor, kSnapGuideCrossing);
    keys.modifiers = Qt::ShiftModifier; // Shift suspends everything, even on a guide
    EXPECT_FALSE(tool.SnapPoint(&view, gePoint2(10.1, 3), s, &cursor, nullptr));
    keys.modifiers = 0;
    tool.SetSnapping(false);
    EXPECT_FALSE(tool.SnapPoint(&view, gePoint2(10.1, 3), s, &cursor, nullptr));
    tool.SetSnapping(true);

    // Length rounding on a horizontal constraint follows the zoom.
    tool.start = gePoint2(1000, 1000);
    // Without guides, and with the start point moved far away, only the horizontal constraint to
    // the reference can act.
    doc.GetGuideManager()->DeleteAllGuides();
    const gePoint2 ref(0, 0);
    // At scale 10 lengths are rounded to whole units, 12.34 to 12. Ten times closer the step is a
    // tenth, giving 12.3.
    for (auto [scale, expected] : {std::pair{10.0, 12.0}, std::pair{100.0, 12.3}}) {
        view.Mapping().SetScale(scale);
        view.MappingChanged();
        ASSERT_TRUE(tool.SnapPoint(&view, gePoint2(12.34, 0.01), s, &cursor, &ref));
        EXPECT_EQ(cursor, kSnapHorizontal);
        EXPECT_NEAR(s.x, expected, 1e-9);
        EXPECT_EQ(s.y, 0.0);
    }
}

TEST(SnapManager, RoundLengthAndAngles)
{
    // The second argument sets the coarseness: the step is the next power of ten, so 0.3 gives 1,
    // 0.03 gives 0.1 and 60 gives 100. The length -12.5 lies midway and goes away from zero to
    // -13.
    EXPECT_DOUBLE_EQ(vcSnapManager::RoundLength(-12.5, 0.3), -13.0);
    EXPECT_NEAR(vcSnapManager::RoundLength(12.34, 0.03), 12.3, 1e-12);
    EXPECT_NEAR(vcSnapManager::RoundLength(0.0004, 0.00005), 0.0004, 1e-12);
    // With a step of 100 the border is 150, so 149 and 151 part.
    EXPECT_DOUBLE_EQ(vcSnapManager::RoundLength(149, 60), 100.0);
    EXPECT_DOUBLE_EQ(vcSnapManager::RoundLength(151, 60), 200.0);
    // Angles run counterclockwise from the x axis, with those below it negative.
    EXPECT_DOUBLE_EQ(vcSnapManager::GetAngleDegrees(gePoint2(0, 0), gePoint2(-1, 0)), 180.0);
    EXPECT_DOUBLE_EQ(vcSnapManager::GetAngleDegrees(gePoint2(0, 0), gePoint2(0, -1)), -90.0);
    // Two equal points have no direction, and the answer is 0 instead of an undefined value.
    EXPECT_DOUBLE_EQ(vcSnapManager::GetAngleDegrees(gePoint2(1, 1), gePoint2(1, 1)), 0.0);
    EXPECT_EQ(vcSnapManager::CursorOf(9), 471);
    EXPECT_EQ(vcSnapManager::CursorOf(3), 476);
}

TEST(SnapSettings, RegistryRoundTrip)
{
    vcSnapManager& m = vcSnapManager::Instance();
    m.ResetDefaults();
    m.angleStep = 22.5;
    m.vertHoriz = false;
    m.roundGuideDrags = false;
    m.geometry.arcCentres = false;
    m.SaveSettings();
    m.geometry.SaveSettings();
    // The members go back to their defaults in memory only. Whatever returns after LoadSettings
    // must therefore have come from the stored values.
    m.ResetDefaults();
    EXPECT_DOUBLE_EQ(m.angleStep, 15.0);
    m.LoadSettings();
    EXPECT_DOUBLE_EQ(m.angleStep, 22.5);
    EXPECT_FALSE(m.vertHoriz);
    EXPECT_FALSE(m.roundGuideDrags);
    EXPECT_FALSE(m.geometry.arcCentres);
    // The angle is stored as text with ten decimals, so a fraction like 22.5 survives. Changing
    // the format would affect settings already stored.
    EXPECT_EQ(utGetProfileString(QStringLiteral("vcSnapManager"), QStringLiteral("vcSM_ConstraintAngle"), QString()),
              QStringLiteral("22.5000000000"));
    EXPECT_EQ(utGetProfileInt(QStringLiteral("vcSnapManager"), QStringLiteral("vcSM_Version"), 0), 1);
    m.ResetDefaults();
    // Writes the defaults back, since the stored values outlive this test and would reach whoever
    // loads them next.
    m.SaveSettings();
    m.geometry.SaveSettings();

    // Every new grid reloads the shared settings from the registry; the guides' shown flag likewise.
    vcSnapGrid::ResetStatics();
    vcSnapGrid first; // a grid loads the registry when it is made: the values are set after that
    vcSnapGrid::SetSpacing(2.0);
    vcSnapGrid::SetSnapOn(true);
    first.SaveSettings();
    // Clears the values in memory, so that the spacing of 2 can only come from the load that the
    // next constructor does.
    vcSnapGrid::ResetStatics();
    vcSnapGrid reloaded;
    EXPECT_DOUBLE_EQ(vcSnapGrid::GetSpacing(), 2.0);
    EXPECT_TRUE(vcSnapGrid::IsSnapOn());
    vcSnapGrid::SetSpacing(5.0); // the defaults back into the registry
    vcSnapGrid::SetSnapOn(false);
    reloaded.SaveSettings();
    vcGuideLineManager hidden;
    hidden.SetShown(false);
    hidden.SaveSettings();
    // A new manager reads the flag when it is made, so a temporary one is enough to check it.
    // Afterwards the flag is stored as shown again.
    EXPECT_FALSE(vcGuideLineManager().IsShown());
    hidden.SetShown(true);
    hidden.SaveSettings();
    vcSnapGrid::ResetStatics();
}

TEST(SnapGrid, DrawingThinsToAboutTwentyFivePixels)
{
    vcStandInDocument doc;
    vcCadViewFrame view;
    view.SetDocument(&doc);
    // One unit is 5 pixels, too dense to draw at spacing 1. Taking every fifth line gives the 25
    // pixels of the test's name.
    view.Mapping().SetScale(5.0);
    view.SetClientSize(100, 50);
    vcSnapGrid::SetSpacing(1.0);
    vcSnapGrid::SetVisible(true);
    int k = 0;
    int crosses = 0;
    vcSnapGrid::Draw(&view, &k, &crosses);
    EXPECT_EQ(k, 5);
    // Columns 0, 5, 10, 15 and 20 and rows 0, 5 and 10 remain.
    EXPECT_EQ(crosses, 5 * 3); // 21 columns and 11 rows, every fifth
    vcSnapGrid::SetVisible(false);
    vcSnapGrid::Draw(&view, &k, &crosses);
    EXPECT_EQ(crosses, 0);
    vcSnapGrid::ResetStatics();
}

// --- guides and archives -----------------------------------------------------------------------------------------

TEST(GuideLine, AngleToKind)
{
    // Each row is an angle given to the constructor, the kind it must produce (1 vertical, 2
    // horizontal, 3 other) and the angle kept.
    struct Case
    {
        double angle;
        int kind;
        double stored;
    } cases[] = {{180, 2, 180}, {270.005, 1, 270.005}, {0.005, 3, 0.005}, {360, 3, 360},
                 {-90, 1, 270}, {-400, 2, 0},          {400, 2, 0},       {90, 1, 90}};
    // A small deviation is tolerated at 270 but not at 0, and 360 is kept as it is with kind 3.
    // Beyond a full turn, as with 400 and -400, the guide becomes horizontal with angle 0, while
    // -90 is brought to 270.
    for (const Case& c : cases) {
        vcGuideLine g(0, 0, c.angle);
        SCOPED_TRACE(c.angle);
        EXPECT_EQ(g.GetKind(), c.kind);
        EXPECT_DOUBLE_EQ(g.GetAngle(), c.stored);
    }
    vcGuideLine full(0, 0, 360);
    // Although it counts as kind 3, a guide at 360 degrees still points along the x axis.
    EXPECT_NEAR(full.GetDirection().x, 1.0, 1e-12);
    EXPECT_NEAR(full.GetDirection().y, 0.0, 1e-12);
    vcGuideLine slanted(3, 3, 45);
    gePoint2 hit(-1, -1);
    // A slanted guide is not hit even at its own position, and the output point must keep what the
    // caller had in it.
    EXPECT_EQ(slanted.HitTest(gePoint2(3, 3), 1, &hit), 0);
    EXPECT_TRUE(Same(hit, gePoint2(-1, -1)));
    vcGuideLine a(0, 0, 90);
    vcGuideLine b(0, 0, 90);
    EXPECT_NE(a.GetId(), b.GetId());
}

// Turns an object into the bytes a file would hold. The inner block ends the archive before the
// memory file is read, so nothing is still waiting in its buffer.
std::vector<uint8_t> Store(const fwObject& obj)
{
    fwMemFile mem;
    {
        fwArchive ar(&mem, fwArchive::store);
        ar.WriteObject(&obj);
        ar.Close();
    }
    return mem.Data();
}

// Asks for the base class, so any stored class is accepted and the caller has to cast. The caller
// owns the result.
std::unique_ptr<fwObject> Load(const std::vector<uint8_t>& bytes)
{
    fwMemFile mem(bytes);
    fwArchive ar(&mem, fwArchive::load);
    std::unique_ptr<fwObject> obj(ar.ReadObject(fwObject::ThisClass()));
    ar.Abort();
    return obj;
}

// An empty string means that the bytes were read without an exception, so a version check that
// fails to throw shows up as a difference in text.
std::string LoadError(const std::vector<uint8_t>& bytes)
{
    try {
        Load(bytes);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// The offset of the first byte after the class record of `name`.
size_t AfterClassRecord(const std::vector<uint8_t>& bytes, const char* name)
{
    // The bytes go into a string with their full length, so zero bytes before the name do not end
    // the search. The name must occur in them; the first place counts.
    const std::string text(bytes.begin(), bytes.end());
    return text.find(name) + std::strlen(name);
}

TEST(GuideArchive, RoundTripAndVersions)
{
    vcGuideLineManager manager;
    manager.SetShown(false);
    auto* locked = manager.AddGuide(new vcGuideLine(10, 2, 90));
    locked->SetLocked(true);
    manager.AddGuide(new vcGuideLine(1, 5, 0));
    manager.AddGuide(new vcGuideLine(1, 1, 30)); // kind 3 stored and read back
    // Taken while the manager is hidden and its first guide locked, so both flags differ from a
    // plain new object and the test can tell reading from default values.
    const std::vector<uint8_t> bytes = Store(manager);
    auto back = Load(bytes);
    auto* m = fwDynamicCast<vcGuideLineManager>(back.get());
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->IsShown());
    ASSERT_EQ(m->GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        // Identifiers must survive, because a new guide would get a different one.
        EXPECT_EQ(m->GetAt(i)->GetId(), manager.GetAt(i)->GetId());
        EXPECT_EQ(m->GetAt(i)->GetKind(), manager.GetAt(i)->GetKind());
        EXPECT_TRUE(Same(m->GetAt(i)->GetPosition(), manager.GetAt(i)->GetPosition()));
    }
    EXPECT_TRUE(m->GetAt(0)->IsLocked());
    EXPECT_EQ(m->GetAt(2)->GetKind(), 3);

    // A manager version above 1.
    std::vector<uint8_t> wrong = bytes;
    const size_t at = AfterClassRecord(wrong, "vcGuideLineManager");
    // The byte right after the class name is the version. Changing it alone leaves the rest of the
    // data valid, so the refusal can only come from the version check.
    wrong[at] = 2;
    EXPECT_EQ(LoadError(wrong), "vcGuideLineManager::Serialize - wrong version");
}

TEST(GuideArchive, VersionOneGuideKeepsAFreshIdentifierAndWrongGuideVersionThrows)
{
    vcGuideLine guide(4, 0, 90);
    guide.SetLocked(true);
    std::vector<uint8_t> bytes = Store(guide);
    const std::string text(bytes.begin(), bytes.end());
    const size_t at = text.find("vcGuideLine") + std::strlen("vcGuideLine");
    // Makes sure that the offset really points to the version before the bytes are cut up around
    // it.
    ASSERT_EQ(bytes[at], 2);
    // Builds an old record by hand: everything up to the class name, then version 1, then the data
    // after the version byte without the last 17 bytes.
    std::vector<uint8_t> v1(bytes.begin(), bytes.begin() + long(at));
    v1.push_back(1);
    v1.insert(v1.end(), bytes.begin() + long(at) + 1, bytes.end() - 17); // without locked and the identifier
    auto back = Load(v1);
    auto* g = fwDynamicCast<vcGuideLine>(back.get());
    ASSERT_TRUE(g);
    // The stored guide was locked, but the old layout has no such field, so the reader must fall
    // back to unlocked.
    EXPECT_FALSE(g->IsLocked());
    EXPECT_NE(g->GetId(), guide.GetId());
    EXPECT_TRUE(Same(g->GetPosition(), gePoint2(4, 0)));
    bytes[at] = 3;
    EXPECT_EQ(LoadError(bytes), "vcGuideLine::Serialize - wrong version");
}

TEST(SnapGridArchive, SettingsTravelWithTheJob)
{
    vcSnapGrid::ResetStatics();
    vcSnapGrid grid;
    EXPECT_DOUBLE_EQ(vcSnapGrid::GetSpacing(), 5.0); // the millimetre default
    vcSnapGrid::SetSpacing(2.5);
    vcSnapGrid::SetSnapOn(true);
    std::vector<uint8_t> bytes = Store(grid);
    // Changes the shared values after storing, otherwise reading them back could not be told from
    // leaving them alone.
    vcSnapGrid::SetSpacing(7);
    vcSnapGrid::SetSnapOn(false);
    auto back = Load(bytes); // reading a job overwrites the shared settings
    EXPECT_DOUBLE_EQ(vcSnapGrid::GetSpacing(), 2.5);
    EXPECT_TRUE(vcSnapGrid::IsSnapOn());
    const size_t at = AfterClassRecord(bytes, "vcSnapGrid");
    bytes[at] = 2;
    EXPECT_EQ(LoadError(bytes), "vcSnapGrid::Serialize - wrong version");
    vcSnapGrid::ResetStatics();
}

// --- drag matrices -----------------------------------------------------------------------------------------------

gePoint2 Apply(const geMatrix3& m, const gePoint2& p)
{
    return m * p;
}

TEST(DragMatrix, ScaleRotateMove)
{
    const geBox2 b(gePoint2(0, 0), gePoint2(20, 10));
    // The top-right corner dragged out: the aspect stays (the smaller pull wins), the bottom-left corner is fixed.
    auto r = vcDrag::Matrix(6, gePoint2(40, 12), gePoint2(20, 10), b, false, false, nullptr);
    EXPECT_EQ(r.undoText, 305);
    // The pulls are 40 / 20 = 2 across and 12 / 10 = 1.2 up. The smaller one serves both axes, so
    // the corner goes to (24,12) and not under the cursor.
    EXPECT_NEAR(Apply(r.matrix, gePoint2(20, 10)).x, 24, kEps);
    EXPECT_NEAR(Apply(r.matrix, gePoint2(20, 10)).y, 12, kEps);
    EXPECT_NEAR(Apply(r.matrix, gePoint2(0, 0)).x, 0, kEps);
    // With Alt the aspect is free.
    r = vcDrag::Matrix(6, gePoint2(40, 12), gePoint2(20, 10), b, false, true, nullptr);
    EXPECT_NEAR(Apply(r.matrix, gePoint2(20, 10)).y, 12, kEps);
    // With Shift about the centre.
    r = vcDrag::Matrix(6, gePoint2(30, 15), gePoint2(20, 10), b, true, true, nullptr);
    // The centre (10,5) must stay where it is. The corner moves from 10 to 20 units beside it,
    // which puts it at x = 30.
    EXPECT_NEAR(Apply(r.matrix, gePoint2(10, 5)).x, 10, kEps);
    EXPECT_NEAR(Apply(r.matrix, gePoint2(20, 10)).x, 30, kEps);
    // A side handle scales one axis.
    r = vcDrag::Matrix(9, gePoint2(30, 99), gePoint2(20, 5), b, false, false, nullptr);
    // The right side goes from 20 to 30, a factor of 1.5. The cursor's y of 99 has no influence,
    // so the height remains 10.
    EXPECT_NEAR(Apply(r.matrix, gePoint2(20, 10)).x, 30, kEps);
    EXPECT_NEAR(Apply(r.matrix, gePoint2(20, 10)).y, 10, kEps);

    // Rotation from h - centre to c - centre, not 180 degrees more.
    r = vcDrag::Matrix(14, gePoint2(10, 25), gePoint2(30, 5), b, false, false, nullptr);
    EXPECT_EQ(r.undoText, 304);
    // Seen from the centre (10,5), the grip points right and the cursor straight up. That is a
    // quarter turn, which carries (30,5) to (10,25).
    const gePoint2 turned = Apply(r.matrix, gePoint2(30, 5));
    EXPECT_NEAR(turned.x, 10, kEps);
    EXPECT_NEAR(turned.y, 25, kEps);
    // Shift: 15-degree steps (20 degrees becomes 15); Alt: about the opposite corner.
    const double a20 = 20 * M_PI / 180;
    r = vcDrag::Matrix(14, gePoint2(10 + 20 * std::cos(a20), 5 + 20 * std::sin(a20)), gePoint2(30, 5), b, true,
                       false, nullptr);
    const gePoint2 q = Apply(r.matrix, gePoint2(30, 5));
    // The angle is measured about the centre of the box, the fixed point of this turn.
    EXPECT_NEAR(std::atan2(q.y - 5, q.x - 10) * 180 / M_PI, 15.0, 1e-9);
    r = vcDrag::Matrix(14, gePoint2(0, 30), gePoint2(30, 0), b, false, true, nullptr);
    // With Alt the corner (0,0) is the fixed point, so it must not move whatever the angle is.
    EXPECT_NEAR(Apply(r.matrix, gePoint2(0, 0)).x, 0, kEps);
    EXPECT_NEAR(Apply(r.matrix, gePoint2(0, 0)).y, 0, kEps);

    // A move with Shift keeps the larger component, unless it snapped.
    r = vcDrag::Matrix(2, gePoint2(9, 6), gePoint2(5, 5), b, true, false, nullptr);
    EXPECT_EQ(r.undoText, 303);
    // The drag is 4 across and 1 up, so Shift drops the 1.
    EXPECT_NEAR(Apply(r.matrix, gePoint2(0, 0)).x, 4, kEps);
    EXPECT_NEAR(Apply(r.matrix, gePoint2(0, 0)).y, 0, kEps);
    const geVector2 snap(0.5, 0.5);
    r = vcDrag::Matrix(2, gePoint2(9, 6), gePoint2(5, 5), b, true, false, &snap);
    // A snapped move keeps both axes even with Shift, otherwise it would miss the snap point: 1
    // from the drag plus 0.5 from the snap gives 1.5.
    EXPECT_NEAR(Apply(r.matrix, gePoint2(0, 0)).y, 1.5, kEps);
    EXPECT_TRUE(vcDrag::GetAnchor(3, b).IsInvalid());
}

TEST(DragMatrix, KeepAspectWithZeroComponents)
{
    const gePoint2 p = vcDrag::KeepAspect(gePoint2(10, 0), gePoint2(5, 0), gePoint2(0, 0));
    EXPECT_DOUBLE_EQ(p.x, 5);
    // A component of zero comes back as 0.001, so the result never collapses to no height at all.
    EXPECT_DOUBLE_EQ(p.y, 0.001);
    const gePoint2 q = vcDrag::KeepAspect(gePoint2(20, 10), gePoint2(-4, 30), gePoint2(0, 0));
    // Across, the cursor has a fifth of the original 20, and up three times the original 10. The
    // smaller share, a fifth, rules both axes, while each keeps the cursor's own sign: -4 and 2.
    EXPECT_DOUBLE_EQ(q.x, -4);
    EXPECT_DOUBLE_EQ(q.y, 2);
}

// --- transform forms ---------------------------------------------------------------------------------------------

class Transforms : public ::testing::Test
{
protected:
    // Adds a rectangle between two opposite corners to the active layer and selects it too,
    // because the transforms work on the selection.
    void Add(double x0, double y0, double x1, double y1)
    {
        auto c = std::make_unique<vdContour>();
        const std::string text = "contour closed\n p " + std::to_string(x0) + " " + std::to_string(y0) + " 0\n l " +
                                 std::to_string(x1) + " " + std::to_string(y0) + " 0\n l " + std::to_string(x1) +
                                 " " + std::to_string(y1) + " 0\n l " + std::to_string(x0) + " " +
                                 std::to_string(y1) + " 0\nend\n";
        auto list = vdContourFixture::Read(text);
        auto* obj = new vcCadContour(list[0].release());
        doc.GetLayerManager()->GetActiveLayer()->AddObject(obj, true);
        doc.GetSelection()->Add(obj, true, false);
    }
    // Asked anew at each call, so it shows the selection after a transform and not before.
    geBox2 Box() { return doc.GetSelection()->GetBoundingBox(); }
    vcStandInDocument doc;
};

TEST_F(Transforms, MoveAndSize)
{
    Add(10, 0, 20, 5);
    geMatrix3 m;
    ASSERT_TRUE(vcTransform::MoveMatrix(Box(), 0, 0, true, 2, m));
    // In absolute mode the target is a place, not a distance: the anchor at (10,0) is brought to
    // (0,0), a shift of -10.
    EXPECT_NEAR(Apply(m, gePoint2(10, 0)).x, 0, kEps);
    EXPECT_FALSE(vcTransform::MoveMatrix(Box(), 0, 0, false, 2, m));
    // Shifts this small count as none. The answer false lets the caller skip the change and its
    // undo step.
    EXPECT_FALSE(vcTransform::MoveMatrix(Box(), 0.00005, -0.00005, false, 2, m));
    EXPECT_FALSE(vcTransform::MoveMatrix(geBox2(), 5, 5, false, 2, m));
    EXPECT_DOUBLE_EQ(vcTransform::AnchorPoint(Box(), 0).y, 5.0); // top left in this form's order
    // The box starts at x = 10, so the 0 shows that an index without an anchor does not take a
    // value from the box.
    EXPECT_DOUBLE_EQ(vcTransform::AnchorPoint(Box(), 7).x, 0.0);

    // 100 x 50 to width 50, linked: the height follows to 25 and both axes halve.
    EXPECT_DOUBLE_EQ(vcTransform::LinkedHeight(50, 100, 50), 25.0);
    const geBox2 big(gePoint2(0, 0), gePoint2(100, 50));
    ASSERT_TRUE(vcTransform::SizeMatrix(big, 100, 50, 50, 25, true, true, 2, m));
    // Both factors are one half, measured from the lower left corner at the origin, so (100,50)
    // goes to (50,25).
    EXPECT_NEAR(Apply(m, gePoint2(100, 50)).x, 50, kEps);
    EXPECT_NEAR(Apply(m, gePoint2(100, 50)).y, 25, kEps);
    // Unlinked with a zero height: that axis keeps factor 1.
    ASSERT_TRUE(vcTransform::SizeMatrix(big, 100, 50, 200, 0, false, true, 2, m));
    // A height of zero cannot serve as a target, since it would flatten the object. The width is
    // still doubled.
    EXPECT_NEAR(Apply(m, gePoint2(100, 50)).y, 50, kEps);
    // A difference of 0.0005 in 100 is below what counts as a change.
    EXPECT_FALSE(vcTransform::SizeMatrix(big, 100, 50, 100.0005, 50, true, true, 2, m));
    // Linked, nothing usable: no change.
    EXPECT_FALSE(vcTransform::SizeMatrix(big, 0, 0, 5, 5, true, true, 2, m));

    ASSERT_TRUE(vcTransform::ApplyToSelection(&doc, nullptr, vcTransform::kUndoMoveVectors,
                                              TranslationMatrix2D(geVector2(1, 0))));
    // One transform must leave one undo step and one rebuild of the model, however many objects
    // are selected, and must release the lock it took.
    EXPECT_EQ(doc.Undo().GetUndoCount(), 1);
    EXPECT_EQ(doc.ModelRebuilds(), 1);
    EXPECT_EQ(doc.LockDepth(), 0);
    EXPECT_NEAR(Box().MinX(), 11.0, kEps);
}

TEST_F(Transforms, MirrorCopyGapAndOneUndo)
{
    Add(10, 0, 20, 5);
    vcSelectionList* sel = doc.GetSelection();
    ASSERT_TRUE(MirrorSelection(&doc, nullptr, 1, sel, true, false));
    // A reference to the live list, so the counts below follow the mirroring and the undo.
    const vcCadObjectList& objects = doc.GetLayerManager()->GetActiveLayer()->GetObjects();
    ASSERT_EQ(objects.GetCount(), 2);
    POSITION pos = objects.GetHeadPosition();
    vcCadObject* original = vcCadObjectList::GetNext(pos);
    vcCadObject* copy = vcCadObjectList::GetNext(pos);
    EXPECT_NEAR(original->GetBoundingBox().MaxX(), 20.0, kEps);
    // The mirror line lies 0.001 beyond the right edge at 20, so the edge is reflected to 20.002
    // and the two contours do not touch.
    EXPECT_NEAR(copy->GetBoundingBox().MinX(), 20.002, 1e-9);
    EXPECT_EQ(doc.Undo().GetUndoCount(), 1); // one batch
    // Takes back the copy in one step, which leaves the original alone on the layer.
    doc.UndoStep(true);
    EXPECT_EQ(objects.GetCount(), 1);

    // Without a copy the line is the edge itself; inch jobs keep 0.001 mm as the gap.
    doc.GetSelection()->Clear();
    doc.GetSelection()->Add(objects.GetHead(), true, false);
    ASSERT_TRUE(MirrorSelection(&doc, nullptr, 1, doc.GetSelection(), false, false));
    // Reflected about its own right edge, the box from 10 to 20 becomes 20 to 30.
    EXPECT_NEAR(objects.GetHead()->GetBoundingBox().MinX(), 20.0, kEps);
    // 0.001 divided by 25.4 gives the same gap in inches.
    EXPECT_DOUBLE_EQ(vcTransform::MirrorGap(false, true), 0.00003937007874);
    EXPECT_DOUBLE_EQ(vcTransform::MirrorGap(true, false), 0.0);
    // A side number that is not known is refused, and the objects stay as they are.
    EXPECT_FALSE(MirrorSelection(&doc, nullptr, 6, doc.GetSelection(), false, false));
    // About the job's centre line.
    doc.SetJobBounds(geBox2(gePoint2(0, 0), gePoint2(100, 100)));
    ASSERT_TRUE(MirrorSelection(&doc, nullptr, 4, doc.GetSelection(), false, true));
    // The job is 100 wide, so the line is x = 50. The box from 20 to 30 is reflected to 70 to 80.
    EXPECT_NEAR(objects.GetHead()->GetBoundingBox().MinX(), 70.0, kEps);
}

} // namespace
