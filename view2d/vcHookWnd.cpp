/*
 * Attaches a Qt event filter to one window at a time and hands that window's events to WindowProc,
 * which derived hooks override; destroying the hook detaches it.
 */
#include "view2d/vcHookWnd.h"

#include <QEvent>
#include <QWidget>

vcHookWnd::~vcHookWnd()
{
    Unhook();
}

bool vcHookWnd::HookWindow(QWidget* window)
{
    // Runs before the null test, so HookWindow(nullptr) still drops the old window and then
    // returns false.
    Unhook();
    if (!window)
        return false;
    m_window = window;
    window->installEventFilter(this);
    return true;
}

void vcHookWnd::Unhook()
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = nullptr;
}

bool vcHookWnd::WindowProc(QObject*, QEvent*)
{
    return false;
}

bool vcHookWnd::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    // A window going away takes its hooks with it.
    if (event->type() == QEvent::Destroy) {
        m_window = nullptr;
        return false;
    }
    return WindowProc(watched, event);
}
