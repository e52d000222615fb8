#pragma once
// Hooks on a window: each sees the window's events before the window itself, the one hooked last first
// (event filters run in the reverse order of their installation). A hook that answers true eats the event.

#include <QObject>
#include <QPointer>

class QWidget;

class vcHookWnd : public QObject
{
public:
    vcHookWnd() = default;
    ~vcHookWnd() override;

    // Hooks this at the head of the window's chain (a hooked window is first unhooked).
    virtual bool HookWindow(QWidget* window);
    virtual void Unhook();
    QWidget* GetHookedWindow() const { return m_window; }

protected:
    // False passes the event on to the next hook and then to the window.
    virtual bool WindowProc(QObject* watched, QEvent* event);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
};
