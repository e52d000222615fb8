// The 3D view's display commands in the running program: the View menu's and the toolpath tab's standard views and
// switches reach the one 3D view whichever view is active and are greyed without one; their menu entries carry the
// view's check marks; 32800 and 33047 fit the 3D view while it is the active view and the 2D view otherwise.

#include "app/KorvaneAppDefaults.h"
#include "app/ui/KorvaneApp.h"
#include "app/ui/MainFrame.h"
#include "platform/widgets/fwCommandRegistry.h"
#include "util/utProfile.h"
#include "view3d/ui/y3dGraphicsWidget.h"
#include "view3d/y3dDrawableList.h"
#include "view3d/y3dSimulationSettings.h"
#include "view3d/y3dViewSettings.h"

#include "tests/app/KorvaneAppTestFixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <cmath>
#include <functional>
#include <vector>

namespace {

bool CanShow3d()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") && y3dGraphicsWidget::CanCreateContext();
}

class App3dViewCommands : public KorvaneAppFixture<>
{
protected:
    void Started() override
    {
        y3dGetViewSettings().Reset();
        frame->resize(1100, 800);
        frame->show();
    }
    void TearDown() override
    {
        KorvaneAppFixture<>::TearDown();
        y3dGetViewSettings().Reset();
    }
    // The View menu's entry of the command (the one with that id outside the sub-menus' own entries too).
    QAction* MenuEntry(unsigned id) const
    {
        for (QMenu* menu : frame->menuBar()->findChildren<QMenu*>())
            for (QAction* action : menu->actions())
                if (!action->menu() && action->data().isValid() && action->data().toUInt() == id)
                    return action;
        return nullptr;
    }
    fwCommandRegistry::State State(unsigned id) const { return frame->GetCommands().GetState(id); }
};

// The switches, each with the flag it turns.
struct Switch
{
    unsigned id;
    const char* text;
    std::function<bool(const y3dGraphicsWidget&)> flag;
};
const Switch kSwitches[] = {
    {32869, "Vista Sombreada Colorida", [](const y3dGraphicsWidget& v) { return v.IsShaded(); }},
    {32870, "Usar Fundo Sombreado",
     [](const y3dGraphicsWidget&) {
         const y3dViewSettings& s = y3dGetViewSettings();
         return s.topColour != s.bottomColour;
     }},
    {32889, "A Luz segue a Vista",
     [](const y3dGraphicsWidget&) { return y3dGetSimulationSettings().LightFollowsView(); }},
    {32916, "Exibir Origem", [](const y3dGraphicsWidget&) { return y3dGetViewSettings().drawOrigin; }},
    {32906, "Exibir movimentos rápidos", [](const y3dGraphicsWidget&) { return y3dGetViewSettings().showRapidMoves; }},
    {32907, "Exibir movimentos de ataque",
     [](const y3dGraphicsWidget&) { return y3dGetViewSettings().showPlungeMoves; }},
    {32908, "Exibir movimentos de saída",
     [](const y3dGraphicsWidget&) { return y3dGetViewSettings().showRetractMoves; }},
};
const unsigned kViewCommands[] = {32978, 32977, 32869, 32870, 32889, 32916, 32906, 32907, 32908};

// The camera's world-to-pixel mapping as numbers.
std::vector<double> Mapping(const y3dGraphicsWidget& view)
{
    std::vector<double> e(16);
    view.GetCamera().GetWorldToPixel().GetElements(e.data());
    return e;
}

bool Near(const geVector3& a, double x, double y, double z)
{
    return std::abs(a.x - x) < 1e-9 && std::abs(a.y - y) < 1e-9 && std::abs(a.z - z) < 1e-9;
}

TEST_F(App3dViewCommands, WithoutAThreeDViewTheCommandsAreGreyedAndDoNothing)
{
    // Offscreen has no 3D view at all; under X the job's view is closed first.
    ASSERT_NO_FATAL_FAILURE(NewJob());
    for (QMdiSubWindow* window : frame->GetMdiArea()->subWindowList())
        if (qobject_cast<y3dGraphicsWidget*>(window->widget()))
            window->close();
    Settle();
    ASSERT_EQ(app.Get3dView(false), nullptr);
    for (unsigned id : kViewCommands) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(State(id).enabled);
        EXPECT_FALSE(State(id).checked);
        EXPECT_FALSE(app.Run3dViewCommand(id));
        QAction* entry = MenuEntry(id);
        // The plan and isometric views have no menu entry (the toolpath tab and the view's strip offer them).
        if (id != 32977 && id != 32978) {
            ASSERT_NE(entry, nullptr);
            EXPECT_FALSE(entry->isEnabled());
        }
    }
    // Posted anyway, nothing changes.
    Post(32916);
    EXPECT_FALSE(y3dGetViewSettings().drawOrigin);
    // The zoom commands still belong to the 2D view.
    EXPECT_TRUE(State(32800).enabled);
    EXPECT_FALSE(app.Is3dViewActive());
}

TEST_F(App3dViewCommands, EachSwitchTurnsItsFlagAndTheMenuEntryTicksWithIt)
{
    if (!CanShow3d())
        GTEST_SKIP() << "no OpenGL context";
    ASSERT_NO_FATAL_FAILURE(NewJob());
    y3dGraphicsWidget* view = app.Get3dView(false);
    ASSERT_NE(view, nullptr);
    // The 2D view is in front: the switches still go to the 3D view.
    ASSERT_FALSE(app.Is3dViewActive());
    for (const Switch& s : kSwitches) {
        SCOPED_TRACE(s.text);
        QAction* entry = MenuEntry(s.id);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->text(), QString::fromUtf8(s.text));
        const bool before = s.flag(*view);
        for (int turn = 1; turn <= 2; ++turn) {
            EXPECT_TRUE(State(s.id).enabled);
            Post(s.id);
            const bool now = turn == 1 ? !before : before;
            EXPECT_EQ(s.flag(*view), now);
            EXPECT_EQ(State(s.id).checked, now);
            // The closed menu already shows it, as assistive tools read it.
            EXPECT_TRUE(entry->isEnabled());
            EXPECT_TRUE(entry->isCheckable());
            EXPECT_EQ(entry->isChecked(), now);
        }
    }
    // The start's values: shaded with its shaded background, the origin hidden, every kind of move shown.
    EXPECT_TRUE(view->IsShaded());
    EXPECT_FALSE(y3dGetViewSettings().drawOrigin);
    EXPECT_TRUE(y3dGetViewSettings().showRapidMoves);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(App3dViewCommands, TheShadedSwitchGivesAWhiteOrthographicViewAndBack)
{
    if (!CanShow3d())
        GTEST_SKIP() << "no OpenGL context";
    ASSERT_NO_FATAL_FAILURE(NewJob());
    y3dGraphicsWidget* view = app.Get3dView(false);
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(view->IsOrthographic());
    Post(32869);
    EXPECT_FALSE(view->IsShaded());
    EXPECT_TRUE(view->IsOrthographic());
    EXPECT_EQ(view->GetClearColour(), RGB(255, 255, 255));
    Post(32869);
    EXPECT_TRUE(view->IsShaded());
    EXPECT_FALSE(view->IsOrthographic());
    EXPECT_EQ(view->GetClearColour(), y3dGetViewSettings().topColour);
    // The background switch: one colour, then the saved pair again.
    Post(32870);
    EXPECT_EQ(y3dGetViewSettings().bottomColour, y3dGetViewSettings().topColour);
    EXPECT_FALSE(y3dGetViewSettings().useShadedBackground);
    Post(32870);
    EXPECT_EQ(y3dGetViewSettings().bottomColour, y3dGetViewSettings().savedBottomColour);
    EXPECT_TRUE(y3dGetViewSettings().useShadedBackground);
}

// The origin command and the options' "3dViewDrawOrigin" are one flag; the command does not write it.
TEST_F(App3dViewCommands, TheOriginCommandTurnsTheOptionsFlagWithoutStoringIt)
{
    if (!CanShow3d())
        GTEST_SKIP() << "no OpenGL context";
    ASSERT_NO_FATAL_FAILURE(NewJob());
    ASSERT_NE(app.Get3dView(false), nullptr);
    const QString section = QStringLiteral("AppDefaults"), key = QStringLiteral("3dViewDrawOrigin");
    const int stored = utGetProfileInt(section, key, -1);
    ASSERT_FALSE(Get3dViewDrawOrigin());
    Post(32916);
    EXPECT_TRUE(Get3dViewDrawOrigin());
    EXPECT_EQ(utGetProfileInt(section, key, -1), stored);
    // The options turn it off again, for the view too.
    Set3dViewDrawOrigin(false);
    EXPECT_FALSE(y3dGetViewSettings().drawOrigin);
    EXPECT_FALSE(frame->GetCommands().GetState(32916).checked);
}

TEST_F(App3dViewCommands, TheStandardViewsAndTheFitReachTheThreeDView)
{
    if (!CanShow3d())
        GTEST_SKIP() << "no OpenGL context";
    ASSERT_NO_FATAL_FAILURE(NewJob());
    y3dGraphicsWidget* view = app.Get3dView(false);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->IsInitialised());
    // The plan view looks straight down.
    EXPECT_TRUE(Near(view->GetViewDirection(), 0, 0, -1));
    for (unsigned id : {32977u, 32978u}) {
        EXPECT_TRUE(State(id).enabled);
        EXPECT_FALSE(State(id).checkable);
    }
    // From the 2D view too, the isometric view tilts the 3D view; the plan view brings it back.
    ASSERT_FALSE(app.Is3dViewActive());
    Post(32977);
    const geVector3 iso = view->GetViewDirection();
    EXPECT_FALSE(Near(iso, 0, 0, -1));
    EXPECT_LT(iso.z, -0.5);
    Post(32978);
    EXPECT_TRUE(Near(view->GetViewDirection(), 0, 0, -1));

    // The fit of 32800 and 33047 (F6) goes to the active view: the 2D one leaves the 3D camera alone.
    Post(32977);
    view->Zoom(1, 0.2);
    view->ApplyViewTransform();
    const std::vector<double> zoomed = Mapping(*view);
    Post(32800);
    EXPECT_EQ(Mapping(*view), zoomed);
    Post(KorvaneApp::kShow3dViewCommand);
    ASSERT_TRUE(app.Is3dViewActive());
    for (unsigned id : {32800u, 33047u}) {
        SCOPED_TRACE(id);
        view->Zoom(1, 0.2);
        view->ApplyViewTransform();
        const std::vector<double> before = Mapping(*view);
        Post(id);
        EXPECT_NE(Mapping(*view), before);
        // A fit of the fitted view changes nothing more, and it keeps the isometric direction.
        const std::vector<double> fitted = Mapping(*view);
        Post(id);
        EXPECT_EQ(Mapping(*view), fitted);
        EXPECT_TRUE(Near(view->GetViewDirection(), iso.x, iso.y, iso.z));
    }
    EXPECT_TRUE(messages.messages.empty());
}

} // namespace
