#include "util/ui/utSubclassWnd.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace {
std::vector<std::string> g_log;

// A hook that logs the user events it sees and may take them.
class LogHook : public utSubclassWnd
{
public:
    LogHook(std::string name, bool take = false) : m_name(std::move(name)), m_take(take) {}
    bool WindowProc(QEvent* event) override
    {
        if (event->type() == QEvent::User) {
            g_log.push_back(m_name);
            EXPECT_EQ(GetCurrentEvent(), event);
            if (m_take)
                return true;
        }
        return utSubclassWnd::WindowProc(event);
    }
    bool HookWindow(QWidget* window) override
    {
        if (!window)
            g_log.push_back(m_name + " off");
        return utSubclassWnd::HookWindow(window);
    }

private:
    std::string m_name;
    bool m_take;
};

// The window itself: logs what reaches its own handling.
class Window : public QWidget
{
public:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            g_log.push_back("window");
        return QWidget::event(e);
    }
    ~Window() override { g_log.push_back("window gone"); }
};

void Send(QWidget* w)
{
    QEvent e(QEvent::User);
    QCoreApplication::sendEvent(w, &e);
}
} // namespace

TEST(SubclassWnd, NewestHookFirstAndRemovalRules)
{
    g_log.clear();
    Window w;
    LogHook older("older");
    LogHook newer("newer");
    EXPECT_TRUE(older.HookWindow(&w));
    EXPECT_TRUE(newer.HookWindow(&w));
    EXPECT_EQ(utSubclassWnd::FirstHookOf(&w), &newer);
    EXPECT_EQ(newer.GetNextHook(), &older);
    Send(&w);
    EXPECT_EQ(g_log, (std::vector<std::string>{"newer", "older", "window"}));

    // Removing the newer leaves the older working.
    g_log.clear();
    newer.HookWindow(nullptr);
    Send(&w);
    EXPECT_EQ(g_log, (std::vector<std::string>{"newer off", "older", "window"}));

    // Removing the older of two keeps the newer in front.
    newer.HookWindow(&w);
    g_log.clear();
    older.HookWindow(nullptr);
    EXPECT_EQ(utSubclassWnd::FirstHookOf(&w), &newer);
    EXPECT_EQ(newer.GetNextHook(), nullptr);
    Send(&w);
    EXPECT_EQ(g_log, (std::vector<std::string>{"older off", "newer", "window"}));

    // Both gone: the window handles its events alone again.
    newer.HookWindow(nullptr);
    g_log.clear();
    Send(&w);
    EXPECT_EQ(g_log, (std::vector<std::string>{"window"}));
    EXPECT_EQ(utSubclassWnd::FirstHookOf(&w), nullptr);
    EXPECT_EQ(utSubclassWnd::GetCurrentEvent(), nullptr);
}

TEST(SubclassWnd, AHookCanTakeTheEvent)
{
    g_log.clear();
    Window w;
    LogHook older("older");
    LogHook taker("taker", true);
    older.HookWindow(&w);
    taker.HookWindow(&w);
    Send(&w);
    EXPECT_EQ(g_log, (std::vector<std::string>{"taker"}));
}

TEST(SubclassWnd, DestroyingTheWindowUnhooksEveryHookFirst)
{
    g_log.clear();
    LogHook a("a");
    LogHook b("b");
    {
        Window w;
        a.HookWindow(&w);
        b.HookWindow(&w);
    }
    EXPECT_FALSE(a.IsHooked());
    EXPECT_FALSE(b.IsHooked());
    // Both came off, newest first, while the window still existed.
    ASSERT_EQ(g_log.size(), 3u);
    EXPECT_EQ(g_log[0], "window gone"); // its own destructor body runs first, then its last event
    EXPECT_EQ(g_log[1], "b off");
    EXPECT_EQ(g_log[2], "a off");
}

TEST(SubclassWnd, DeletingAHookUnhooksIt)
{
    g_log.clear();
    Window w;
    LogHook keep("keep");
    keep.HookWindow(&w);
    {
        LogHook temporary("temporary");
        temporary.HookWindow(&w);
        EXPECT_EQ(utSubclassWnd::FirstHookOf(&w), &temporary);
    }
    EXPECT_EQ(utSubclassWnd::FirstHookOf(&w), &keep);
    Send(&w);
    EXPECT_EQ(g_log, (std::vector<std::string>{"keep", "window"}));
    EXPECT_STREQ(keep.GetRuntimeClass()->m_name, "utSubclassWnd");
}
