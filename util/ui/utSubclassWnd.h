#pragma once
// Lets an object that is not a window see and answer the events of a window before the window itself does,
// without deriving from the window's class. Several hooks can sit on one window; they form a chain, newest first,
// and each passes what it does not handle to the next; after the last one the window handles the event as usual.
// The main window's placement keeper derives from it to learn when the main window is shown, moved or closed.
//
// When the window is destroyed every hook is taken off (HookWindow(nullptr) on each, so derived hooks can clean
// up) before the window's own handling sees the end.

#include "platform/fw/fwObject.h"
#include "platform/fw/fwRuntimeClass.h"

#include <QPointer>

class QEvent;
class QObject;
class QWidget;

class utSubclassWnd : public fwObject
{
    FW_DECLARE_DYNAMIC(utSubclassWnd)
public:
    utSubclassWnd();
    ~utSubclassWnd() override;
    utSubclassWnd(const utSubclassWnd&) = delete;
    utSubclassWnd& operator=(const utSubclassWnd&) = delete;

    // With a window: hooks this object onto it, at the front of its chain. With none: unhooks this object when it
    // is hooked. Always true.
    virtual bool HookWindow(QWidget* window);
    // One event of the hooked window; true when it was handled (the window then does not see it). The default
    // passes it to the next hook, or after the last hook to the window's own handling (false).
    virtual bool WindowProc(QEvent* event);

    QWidget* GetHookedWindow() const { return m_window; }
    bool IsHooked() const { return m_window != nullptr; }
    utSubclassWnd* GetNextHook() const { return m_next; }

    // The event being handled by the hooks now, and its window (null outside a hook).
    static QEvent* GetCurrentEvent();
    static QWidget* GetCurrentWindow();
    // The newest hook of a window, or null.
    static utSubclassWnd* FirstHookOf(const QWidget* window);

private:
    friend class utSubclassWndDispatcher;
    void Add(QWidget* window);
    void Remove();

    QWidget* m_window = nullptr;
    // The window's own handling after the last hook: the dispatcher that was installed when the first hook came.
    QPointer<QObject> m_dispatcher;
    utSubclassWnd* m_next = nullptr;
};
