// The simulation's display in the program, offscreen: a simulation cut into a shaded relief in a 3D view without a
// window, its progress bar with Cancel in a status bar, the tool windows and the view's strip switched off for the
// run, only the cut part of the image rendered again, and the tool's outline drawn and taken away.

#include "../mcToolpathTestSupport.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcMoveRecord.h"
#include "machining/mcSimulationPostProcessor.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathOutputHeader.h"
#include "machining/ui/mcSimulationViewDisplay.h"
#include "view3d/rlfDrawableRelief.h"
#include "view3d/y3dDrawableList.h"
#include "view3d/y3dImageBuffer.h"
#include "view3d/y3dSimulationSettings.h"
#include "view3d/y3dViewCore.h"
#include "view3d/y3dViewSettings.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

FW_IMPLEMENT_SERIAL(veEntityGroup, fwObject, 1)

namespace {

constexpr int kSize = 160;

std::vector<uint8_t> Pixels(y3dViewCore& view)
{
    const y3dImageBuffer* b = view.GetImageBuffer();
    return std::vector<uint8_t>(b->GetData(), b->GetData() + size_t(b->GetStride()) * size_t(b->GetHeight()));
}

// The window pixels whose colour differs between the two images, as a bounding rectangle (right < left: none).
QRect Changed(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int stride)
{
    QRect r;
    int left = kSize, top = kSize, right = -1, bottom = -1;
    for (int row = 0; row < kSize; ++row)
        for (int x = 0; x < kSize; ++x) {
            const size_t i = size_t(row) * size_t(stride) + size_t(x) * 4;
            if (a[i] == b[i] && a[i + 1] == b[i + 1] && a[i + 2] == b[i + 2])
                continue;
            const int y = kSize - 1 - row;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

class SimulationViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        y3dGetViewSettings().Reset();
        y3dSetSimulationSettings(&sim);
        relief = std::make_unique<rlfDrawableRelief>(100, 100, 20.0, 20.0);
        relief->Fill(0.0f, false);
        // One deep cell in a corner fixes the height range, and with it the colours, for the whole run.
        relief->SetHeight(0, 0, -5.0f);
        list.AddDrawable(relief.get(), false, false);
        view = std::make_unique<y3dViewCore>(&list);
        view->InitialUpdate();
        view->OnSize(kSize, kSize);
        view->ZoomToExtents();
        display = std::make_unique<mcSimulationViewDisplay>(view.get(), relief.get(), &statusBar,
                                                            [this](bool on) { toolWindows.push_back(on); });
    }
    void TearDown() override
    {
        display.reset();
        view.reset();
        list.RemoveDrawable(relief.get(), false);
        y3dSetSimulationSettings(nullptr);
    }

    y3dSimulationSettings sim;
    std::unique_ptr<rlfDrawableRelief> relief;
    y3dDrawableList list;
    std::unique_ptr<y3dViewCore> view;
    QStatusBar statusBar;
    std::vector<bool> toolWindows;
    std::unique_ptr<mcSimulationViewDisplay> display;
};

TEST_F(SimulationViewTest, AnimatedRunRendersOnlyTheCutAndCancelStopsIt)
{
    mcToolData data;
    data.m_inMM = true;
    data.m_diameter = 2;
    data.m_stepdown = 1;
    data.m_stepover = 1;
    mcToolpath toolpath(QStringLiteral("T"), new mcEndMillTool(data, 20.0, false), mcToolpathPosData(), nullptr);
    mcSimulationPostProcessor::Display how;
    how.animate = true;
    auto pp = std::make_unique<mcSimulationPostProcessor>(&toolpath, relief.get(), display.get(), nullptr, true,
                                                          true, how);
    ASSERT_FALSE(pp->IsFailed());
    // The run has its bar with Cancel; the tool windows and the strip are off.
    ASSERT_NE(display->GetProgressBar(), nullptr);
    ASSERT_NE(display->GetCancelButton(), nullptr);
    EXPECT_EQ(display->GetProgressBar()->maximum(), 100);
    EXPECT_EQ(toolWindows, std::vector<bool>({false}));
    EXPECT_FALSE(view->IsStripShown());

    mcToolpathOutputHeader header;
    header.m_posData.m_homeX = 2;
    header.m_posData.m_homeY = 10;
    header.m_posData.m_homeZ = 5;
    ASSERT_TRUE(pp->BeginOutput(&header, &toolpath, nullptr));
    auto move = [&](mcMoveKind kind, double x, double y, double z) {
        mcOutputMove m;
        m.m_kind = kind;
        m.m_x = x;
        m.m_y = y;
        m.m_z = z;
        return pp->OutputMove(m, false);
    };
    ASSERT_TRUE(move(MK_RAPID, 5, 10, 1));
    ASSERT_TRUE(move(MK_PLUNGE, 5, 10, -2));
    display->RenderModel();
    const std::vector<uint8_t> before = Pixels(*view);
    ASSERT_TRUE(move(MK_FEED, 8, 10, -2));
    pp->FlushRedraw();
    const std::vector<uint8_t> after = Pixels(*view);
    const int stride = view->GetImageBuffer()->GetStride();

    // Only pixels around the groove from x 4 to 9 (the cutter's radius 1 at both ends) changed.
    const QRect changed = Changed(before, after, stride);
    ASSERT_LE(changed.left(), changed.right()) << "the cut never reached the image";
    int a[2], b[2];
    view->ProjectPoint(gePoint3(3.5, 8.5, 0), a);
    view->ProjectPoint(gePoint3(9.5, 11.5, 0), b);
    const QRect groove = QRect(QPoint(std::min(a[0], b[0]), std::min(a[1], b[1])),
                               QPoint(std::max(a[0], b[0]), std::max(a[1], b[1])))
                             .adjusted(-2, -2, 2, 2);
    EXPECT_TRUE(groove.contains(changed)) << "changed " << changed.left() << "," << changed.top() << " - "
                                          << changed.right() << "," << changed.bottom();
    // The rendered pixels are those of a full render of the cut model, but for a few single pixels on the
    // groove's walls, where the partial render meets cell edges differently; none is left of the tool.
    relief->RenderView(view.get());
    const std::vector<uint8_t> full = Pixels(*view);
    int stale = 0, grey = 0;
    for (size_t i = 0; i + 3 < full.size(); i += 4) {
        if (full[i] == after[i] && full[i + 1] == after[i + 1] && full[i + 2] == after[i + 2])
            continue;
        ++stale;
        if (after[i] == mcSimulationViewDisplay::kToolGrey && after[i + 1] == mcSimulationViewDisplay::kToolGrey)
            ++grey;
    }
    EXPECT_LE(stale, 16);
    EXPECT_EQ(grey, 0);

    // The bar follows the distance done; Cancel stops the run at the move it is pressed in, which is cut.
    EXPECT_GT(display->GetProgressBar()->value(), 0);
    display->GetCancelButton()->click();
    EXPECT_FALSE(move(MK_FEED, 12, 10, -2));
    EXPECT_FLOAT_EQ(relief->GetHeight(35, 50), -2.0f);
    EXPECT_FLOAT_EQ(relief->GetHeight(55, 50), -2.0f);
    EXPECT_FLOAT_EQ(relief->GetHeight(70, 50), 0.0f);
    EXPECT_TRUE(pp->EndOutput());
    pp.reset();
    EXPECT_EQ(display->GetProgressBar(), nullptr);
    EXPECT_EQ(toolWindows, std::vector<bool>({false, true}));
    EXPECT_TRUE(view->IsStripShown());
}

TEST_F(SimulationViewTest, TheProgressPanelLeavesTheStatusBarsOwnPanesAsTheyWere)
{
    // The main window's kind of bar: a stretching first pane and a permanent one after it.
    auto* first = new QLabel(&statusBar);
    auto* position = new QLabel(QStringLiteral("X: 1 Y: 2"), &statusBar);
    statusBar.addWidget(first, 1);
    statusBar.addPermanentWidget(position);
    statusBar.show();
    display->OpenProgress(QStringLiteral("Previsão"), 10, true);
    ASSERT_NE(display->GetProgressBar(), nullptr);
    display->CloseProgress();
    EXPECT_EQ(display->GetProgressBar(), nullptr);
    EXPECT_EQ(statusBar.findChildren<QProgressBar*>().size(), 0);
    EXPECT_TRUE(position->isVisible()) << "the cursor position pane went with the progress panel";
    EXPECT_TRUE(first->isVisible());
    statusBar.hide();
}

TEST_F(SimulationViewTest, ToolOutlineIsDrawnGreyAndTakenAwayByTheModel)
{
    display->RenderModel();
    const std::vector<uint8_t> clean = Pixels(*view);
    const std::vector<gePoint3> square = {gePoint3(-2, -2, 0), gePoint3(2, -2, 0), gePoint3(2, 2, 0),
                                          gePoint3(-2, 2, 0), gePoint3(-2, -2, 0)};
    const QRect drawn = display->DrawToolOutline(square, gePoint3(10, 10, 0));
    ASSERT_GT(drawn.width(), 4);
    int corner[2];
    view->ProjectPoint(gePoint3(8, 8, 0), corner);
    const uint8_t* p = view->GetImageBuffer()->PixelAt(corner[0], kSize - 1 - corner[1]);
    EXPECT_EQ(p[0], mcSimulationViewDisplay::kToolGrey);
    EXPECT_EQ(p[1], mcSimulationViewDisplay::kToolGrey);
    const QRect changed = Changed(clean, Pixels(*view), view->GetImageBuffer()->GetStride());
    EXPECT_TRUE(drawn.contains(changed));
    display->RestoreImage(drawn.adjusted(-1, -1, 1, 1));
    EXPECT_EQ(Pixels(*view), clean);
    // Nothing to draw with fewer than two points.
    EXPECT_TRUE(display->DrawToolOutline({gePoint3(0, 0, 0)}, gePoint3(1, 1, 1)).isNull());
}

// The program's host as mcToolpath::Simulate reaches it: the output over the 3D view and the status bar.
class ViewHost : public RecordingHost
{
public:
    mcToolpathOutput* CreateSimulationOutput(mcToolpath* t, cmMeshModel* model, y3dGraphicsView* view,
                                             bool showTool) override
    {
        mcSimulationPostProcessor::Display how;
        how.animate = true;
        return mcCreateViewSimulationOutput(t, model, view, statusBar, [this](bool on) { toolWindows.push_back(on); },
                                            showTool, how)
            .release();
    }
    QStatusBar* statusBar = nullptr;
    std::vector<bool> toolWindows;
};

TEST_F(SimulationViewTest, SimulateThroughTheHostCutsTheToolpathIntoTheShownModel)
{
    SetMillimetreJob();
    ViewHost host;
    host.statusBar = &statusBar;
    mcScopedToolpathHost scoped(&host);
    // The square toolpath (10 to 20, 1 deep, a 6 mm end mill) over a model of 0 to 20.
    std::unique_ptr<mcToolpath> toolpath = MakeSquareToolpath(QStringLiteral("Square"));
    display->RenderModel();
    const std::vector<uint8_t> before = Pixels(*view);
    ASSERT_TRUE(toolpath->Simulate(relief.get(), view.get(), nullptr, nullptr, true));
    EXPECT_FLOAT_EQ(relief->GetHeight(75, 50), -1.0f); // on the side from (10, 10) to (20, 10)
    EXPECT_FLOAT_EQ(relief->GetHeight(75, 75), 0.0f);  // inside the square, beyond the cutter
    EXPECT_EQ(host.toolWindows, std::vector<bool>({false, true}));
    EXPECT_TRUE(view->IsStripShown());
    // The bar was taken out of the status bar again; the view shows the cut.
    EXPECT_EQ(statusBar.findChildren<QProgressBar*>().size(), 0);
    EXPECT_NE(Pixels(*view), before);
}

} // namespace
