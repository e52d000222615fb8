// The program's side of the 3D view: the host installed at start-up writes the position read-out into the status
// bar; the job's two material drawables and the 33202 switch with its check mark; the wrap commands through the
// job, with the cylinder following the wrap; a picture of the view showing the block in its pen colour.

#include "app/KorvaneCadDoc.h"
#include "app/ui/KorvaneApp.h"
#include "app/ui/MainFrame.h"
#include "machining/mcDrawableMaterialBlock.h"
#include "machining/mcRotaryWrap.h"
#include "platform/widgets/fwCommandRegistry.h"
#include "strategies/ui/ToolpathPosForm.h"
#include "view3d/rlfDrawableRelief.h"
#include "view3d/ui/y3dGraphicsWidget.h"
#include "view3d/y3dDrawableList.h"
#include "view3d/y3dViewHost.h"
#include "view3d/y3dViewSettings.h"

#include "tests/app/KorvaneAppTestFixture.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

namespace {

constexpr unsigned kMaterialCommand = 33202;

bool CanShow3d()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") && y3dGraphicsWidget::CanCreateContext();
}

class App3dViewHost : public KorvaneAppFixture<>
{
protected:
    void Started() override
    {
        y3dGetViewSettings().Reset();
        ResetRotaryWrap();
        frame->resize(1100, 800);
        frame->show();
    }
    void TearDown() override
    {
        KorvaneAppFixture<>::TearDown();
        y3dGetViewSettings().Reset();
        ResetRotaryWrap();
    }
    fwCommandRegistry::State State(unsigned id) const { return frame->GetCommands().GetState(id); }
    int CountPixels(const QImage& image, QRgb colour) const
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
        return n;
    }
};

TEST_F(App3dViewHost, TheHostWritesTheReadOutIntoTheStatusBar)
{
    y3dViewHost* host = y3dGetViewHost();
    ASSERT_NE(host, nullptr);
    frame->SetStartupMode(false);
    host->SetStatus3dPosition(true, 1.5, -2, 300, false);
    EXPECT_EQ(frame->GetStatusPaneText(2), QStringLiteral("X:  1.5000 Y: -2.0000 Z:300.0000"));
    host->SetStatus3dPosition(true, 1.5, -2, 300, true);
    EXPECT_EQ(frame->GetStatusPaneText(2), QStringLiteral("X:  1.5000 Y: -2.0000 "));
    host->SetStatus3dPosition(false, 0, 0, 0, false);
    EXPECT_EQ(frame->GetStatusPaneText(2), QStringLiteral(" "));
    // No key is held in a test; a view command is queued for the main frame.
    EXPECT_EQ(host->GetModifierKeys(), 0);
    EXPECT_TRUE(host->PostCommand(32916));
    Settle();
}

TEST_F(App3dViewHost, TheJobsDrawablesAndTheSwitch)
{
    ASSERT_NO_FATAL_FAILURE(NewJob());
    KorvaneCadDoc* doc = app.GetCadDoc();
    mcDrawableMaterialBlock* flat = doc->GetFlatMaterialDrawable();
    mcDrawableWrappedMaterialBlock* cylinder = doc->GetWrappedMaterialDrawable();
    ASSERT_TRUE(flat && cylinder);
    EXPECT_EQ(flat->GetColour(), RGB(160, 200, 160));
    EXPECT_EQ(cylinder->GetColour(), RGB(200, 200, 200));
    EXPECT_EQ(cylinder->GetWrapMode(), 2);
    EXPECT_EQ(flat->GetOwnerList(), y3dGetDrawableList());
    EXPECT_EQ(cylinder->GetOwnerList(), y3dGetDrawableList());
    if (!app.Get3dView(false)) {
        // Offscreen: no 3D view, the switch is greyed.
        EXPECT_FALSE(State(kMaterialCommand).enabled);
        EXPECT_FALSE(State(kMaterialCommand).checked);
    } else {
        EXPECT_TRUE(State(kMaterialCommand).enabled);
        EXPECT_TRUE(State(kMaterialCommand).checkable);
        const bool before = flat->IsVisible();
        Post(kMaterialCommand);
        EXPECT_EQ(flat->IsVisible(), !before);
        EXPECT_EQ(State(kMaterialCommand).checked, !before);
        EXPECT_FALSE(cylinder->IsVisible());
    }
}

TEST_F(App3dViewHost, TheMaterialSetupShowsTheBlockAndTheOriginWhileItIsOpen)
{
    ASSERT_NO_FATAL_FAILURE(NewJob());
    KorvaneCadDoc* doc = app.GetCadDoc();
    doc->ShowMaterialBlock(false, false);
    doc->Show3dOrigin(false, false);
    Post(KorvaneApp::kMaterialSetupCommand);
    auto* form = dynamic_cast<ToolpathPosForm*>(frame->GetToolpathToolbox().GetDialog());
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(doc->GetFlatMaterialDrawable()->IsVisible());
    EXPECT_TRUE(doc->Is3dOriginShown());
    auto* cancel = qobject_cast<QPushButton*>(form->GetDlgItem(ToolpathPosForm::kCancelButton));
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    Settle();
    // As they were before the form.
    EXPECT_FALSE(doc->GetFlatMaterialDrawable()->IsVisible());
    EXPECT_FALSE(doc->Is3dOriginShown());
}

TEST_F(App3dViewHost, TheWrapCommandsGoThroughTheJob)
{
    if (!CanShow3d())
        GTEST_SKIP() << "no OpenGL context";
    ASSERT_NO_FATAL_FAILURE(NewJob());
    ASSERT_NE(app.Get3dView(false), nullptr);
    KorvaneCadDoc* doc = app.GetCadDoc();
    doc->ShowMaterialBlock(true, false);
    mcDrawableMaterialBlock* flat = doc->GetFlatMaterialDrawable();
    mcDrawableWrappedMaterialBlock* cylinder = doc->GetWrappedMaterialDrawable();
    struct Step
    {
        unsigned id;
        int mode;
        bool cylinderShown;
    };
    // Wrap X (33258), Wrap Y (33257), off (33256): the cylinder takes the axis; off brings the box back.
    const Step steps[] = {{33258, 1, true}, {33257, 2, true}, {33256, 0, false}, {33256, 0, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.id);
        EXPECT_TRUE(State(s.id).enabled);
        Post(s.id);
        EXPECT_EQ(GetRotaryWrapMode(), s.mode);
        EXPECT_TRUE(State(s.id).checked);
        EXPECT_EQ(cylinder->IsVisible(), s.cylinderShown);
        EXPECT_EQ(flat->IsVisible(), !s.cylinderShown);
        if (s.mode) {
            EXPECT_EQ(cylinder->GetWrapMode(), s.mode);
        }
        // The switch ticks while the matching one shows.
        EXPECT_TRUE(State(kMaterialCommand).checked);
    }
    EXPECT_FALSE(State(33258).checked);
    // While wrapped the switch acts on the cylinder and leaves the box hidden.
    Post(33258);
    Post(kMaterialCommand);
    EXPECT_FALSE(cylinder->IsVisible());
    EXPECT_FALSE(flat->IsVisible());
    EXPECT_FALSE(State(kMaterialCommand).checked);
    Post(kMaterialCommand);
    EXPECT_TRUE(cylinder->IsVisible());
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(App3dViewHost, AClickOnTheStripIsPostedToTheMainFrame)
{
    if (!CanShow3d())
        GTEST_SKIP() << "no OpenGL context";
    ASSERT_NO_FATAL_FAILURE(NewJob());
    y3dGraphicsWidget* view = app.Get3dView(false);
    ASSERT_NE(view, nullptr);
    Post(KorvaneApp::kShow3dViewCommand);
    // The second button is the isometric view (32977); the plan view looks straight down before.
    ASSERT_EQ(view->GetStripCommand(1), 32977u);
    int left = 0, top = 0, w = 0, h = 0;
    ASSERT_TRUE(view->GetStripButtonRect(1, left, top, w, h));
    ASSERT_LT(view->GetViewDirection().z, -0.999);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(left + w / 2, top + h / 2));
    // Nothing happens until the main frame runs the posted command.
    EXPECT_LT(view->GetViewDirection().z, -0.999);
    Settle();
    EXPECT_GT(view->GetViewDirection().z, -0.99);
}

TEST_F(App3dViewHost, TheViewShowsTheBlockInItsPenColourAndReadsOutThePointUnderTheMouse)
{
    if (!CanShow3d())
        GTEST_SKIP() << "no OpenGL context";
    ASSERT_NO_FATAL_FAILURE(NewJob());
    y3dGraphicsWidget* view = app.Get3dView(false);
    ASSERT_NE(view, nullptr);
    Post(KorvaneApp::kShow3dViewCommand);
    const QRgb pen = qRgb(160, 200, 160);
    Settle();
    EXPECT_EQ(CountPixels(view->GrabFrame(), pen), 0);
    Post(kMaterialCommand);
    Post(32800);
    const QImage shown = view->GrabFrame();
    QDir().mkpath(QStringLiteral(KFX_BINARY_DIR "/artifacts"));
    shown.save(QStringLiteral(KFX_BINARY_DIR "/artifacts/kerfix-material-block.png"));
    EXPECT_GT(CountPixels(shown, pen), 400) << "the block's edges in RGB(160, 200, 160)";

    // A relief under the mouse: its point shows in the status bar's third pane, and goes off the relief.
    rlfDrawableRelief relief(100, 100, 1000, 1000);
    relief.Fill(-5.0f, false);
    relief.SetMaterialZ(0, 20);
    ASSERT_TRUE(y3dGetDrawableList()->AddDrawable(&relief, true, true));
    Post(32800);
    ASSERT_TRUE(view->IsShaded());
    QWidget* widget = view;
    const QPointF middle(widget->width() / 2.0, widget->height() / 2.0);
    QMouseEvent move(QEvent::MouseMove, middle, widget->mapToGlobal(middle), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    const QString text = frame->GetStatusPaneText(2);
    EXPECT_TRUE(text.startsWith(QStringLiteral("X:"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Z: -5.0000"))) << text.toStdString();
    QMouseEvent away(QEvent::MouseMove, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    y3dGetDrawableList()->RemoveDrawable(&relief, true);
    QApplication::sendEvent(view, &away);
    EXPECT_EQ(frame->GetStatusPaneText(2), QStringLiteral(" "));
}

} // namespace
