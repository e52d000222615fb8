// The 3D view in the running program: a new job brings one 3D view window into the frame's views, showing the
// process-wide 3D drawable list; the 3D view command activates that same window, making it first when there is
// none, and closing the job takes it along.

#include "app/KorvaneAppDefaults.h"
#include "app/KorvaneProgramIdentity.h"
#include "app/KorvaneSubsystemHooks.h"
#include "app/ui/ChildFrame.h"
#include "app/ui/KorvaneApp.h"
#include "app/ui/MainFrame.h"
#include "util/utInstallFolder.h"
#include "util/utMessageSink.h"
#include "util/utProfile.h"
#include "view3d/y3dDrawableList.h"
#include "view3d/ui/y3dGraphicsWidget.h"

#include "tests/app/KorvaneAppTestFixture.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The program makes 3D views on the X server, where an OpenGL context can be made.
bool CanShow3d()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") && y3dGraphicsWidget::CanCreateContext();
}


class App3dView : public KorvaneAppFixture<>
{
protected:
    void Started() override
    {
        frame->resize(1100, 800);
        frame->show();
    }

    QList<QMdiSubWindow*> Windows() const { return frame->GetMdiArea()->subWindowList(); }
    // The windows of the views area that hold a 3D view.
    QList<QMdiSubWindow*> Windows3d() const
    {
        QList<QMdiSubWindow*> found;
        for (QMdiSubWindow* window : Windows())
            if (qobject_cast<y3dGraphicsWidget*>(window->widget()))
                found.append(window);
        return found;
    }

};

// A headless platform (offscreen) shows no OpenGL windows: the job comes without a 3D view, and without a
// message on every new job.
TEST_F(App3dView, OnAHeadlessPlatformTheJobGoesOnWithoutAThreeDView)
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        GTEST_SKIP() << "not the offscreen platform";
    Post(KorvaneApp::kFileNewCommand);
    ASSERT_NE(app.GetCadDoc(), nullptr);
    EXPECT_TRUE(Windows3d().isEmpty());
    EXPECT_EQ(Windows().size(), 1);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_FALSE(app.Create3dView());
    EXPECT_EQ(app.Get3dView(true), nullptr);
    Post(KorvaneApp::kShow3dViewCommand);
    EXPECT_TRUE(Windows3d().isEmpty());
    EXPECT_FALSE(app.Is3dViewActive());
    EXPECT_FALSE(app.Refresh3dView());
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(App3dView, TheJobsOneThreeDViewComesWithTheJobIsActivatedByItsCommandAndClosesWithTheJob)
{
    if (!CanShow3d())
        GTEST_SKIP() << "no OpenGL context";
    EXPECT_EQ(app.Get3dView(false), nullptr);
    Post(KorvaneApp::kFileNewCommand);
    ASSERT_NE(app.GetCadDoc(), nullptr);

    // The new job posts the 3D view, then the 2D view: both windows, the 2D one in front.
    ASSERT_EQ(Windows3d().size(), 1);
    EXPECT_EQ(Windows().size(), 2);
    QMdiSubWindow* window = Windows3d().front();
    auto* view = qobject_cast<y3dGraphicsWidget*>(window->widget());
    EXPECT_NE(qobject_cast<ChildFrame*>(window), nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vista 3D"));
    EXPECT_EQ(qobject_cast<ChildFrame*>(window)->GetTabCaption().value_or(QString()), QStringLiteral("Vista 3D"));
    EXPECT_EQ(app.Get3dView(false), view);
    // It shows the process-wide list, whose view it is.
    EXPECT_EQ(view->GetDrawableList(), y3dGetDrawableList());
    EXPECT_EQ(y3dGetDrawableList()->GetView(), static_cast<y3dGraphicsView*>(view));
    EXPECT_NE(frame->GetMdiArea()->activeSubWindow(), window);
    EXPECT_FALSE(app.Is3dViewActive());

    // F3's command activates that window; a second time changes nothing.
    for (int i = 0; i < 2; ++i) {
        Post(KorvaneApp::kShow3dViewCommand);
        EXPECT_EQ(Windows3d().size(), 1);
        EXPECT_EQ(Windows3d().front(), window);
        EXPECT_EQ(frame->GetMdiArea()->activeSubWindow(), window);
        EXPECT_TRUE(app.Is3dViewActive());
        EXPECT_TRUE(window->isMaximized());
    }
    // And the 2D view's command goes back.
    Post(KorvaneApp::kShow2dViewCommand);
    EXPECT_FALSE(app.Is3dViewActive());
    EXPECT_TRUE(app.Refresh3dView());

    // Closing the job closes its 3D view; the list has no view left.
    Post(KorvaneApp::kFileCloseCommand);
    EXPECT_EQ(app.GetCadDoc(), nullptr);
    EXPECT_TRUE(Windows().isEmpty());
    EXPECT_EQ(app.Get3dView(false), nullptr);
    EXPECT_EQ(y3dGetDrawableList()->GetView(), nullptr);
    EXPECT_FALSE(app.Refresh3dView());
    EXPECT_TRUE(messages.messages.empty());

    // A new job brings a new 3D view.
    Post(KorvaneApp::kFileNewCommand);
    EXPECT_EQ(Windows3d().size(), 1);
    EXPECT_NE(app.Get3dView(false), nullptr);
}

TEST_F(App3dView, WithoutAJobTheCommandMakesAViewThatStaysWhenAJobComesAndGoes)
{
    if (!CanShow3d())
        GTEST_SKIP() << "no OpenGL context";
    Post(KorvaneApp::kShow3dViewCommand);
    ASSERT_EQ(Windows3d().size(), 1);
    QMdiSubWindow* window = Windows3d().front();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vista 3D"));
    EXPECT_TRUE(app.Is3dViewActive());

    // The job's own 3D view is the existing one.
    Post(KorvaneApp::kFileNewCommand);
    ASSERT_EQ(Windows3d().size(), 1);
    EXPECT_EQ(Windows3d().front(), window);
    Post(KorvaneApp::kFileCloseCommand);
    ASSERT_EQ(Windows3d().size(), 1);
    EXPECT_EQ(Windows3d().front(), window);

    // Its caption button closes it like any window; the command then makes a new one.
    window->close();
    Settle();
    EXPECT_TRUE(Windows3d().isEmpty());
    EXPECT_EQ(app.Get3dView(false), nullptr);
    Post(KorvaneApp::kShow3dViewCommand);
    EXPECT_EQ(Windows3d().size(), 1);
}

} // namespace
