#include "util/ui/utSubclassWnd.h"

#include <QEvent>
#include <QHash>
#include <QWidget>

FW_IMPLEMENT_DYNAMIC(utSubclassWnd, fwObject)

// The one event filter installed on every hooked window: it hands the window's events to its first hook.
class utSubclassWndDispatcher : public QObject
{
public:
    explicit utSubclassWndDispatcher(QWidget* window) : m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
};

namespace {
// Window -> its newest hook. Made on first use, for the life of the program.
QHash<const QWidget*, utSubclassWnd*>& HookMap()
{
    static QHash<const QWidget*, utSubclassWnd*> map;
    return map;
}

QEvent* g_currentEvent = nullptr;
QWidget* g_currentWindow = nullptr;

// Makes the hooks of a window see the event as the current one, restoring the previous current one after.
class CurrentEventScope
{
public:
    CurrentEventScope(QWidget* window, QEvent* event) : m_window(g_currentWindow), m_event(g_currentEvent)
    {
        g_currentWindow = window;
        g_currentEvent = event;
    }
    ~CurrentEventScope()
    {
        g_currentWindow = m_window;
        g_currentEvent = m_event;
    }

private:
    QWidget* m_window;
    QEvent* m_event;
};
} // namespace

bool utSubclassWndDispatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    CurrentEventScope scope(m_window, event);
    utSubclassWnd* first = HookMap().value(m_window, nullptr);
    if (!first)
        return false;
    if (event->type() == QEvent::Destroy) {
        // The window's last event: every hook comes off first, then the window's own handling sees it.
        while (utSubclassWnd* hook = HookMap().value(m_window, nullptr)) {
            hook->HookWindow(nullptr);
            if (HookMap().value(m_window, nullptr) == hook)
                hook->Remove(); // a hook that did not let go
        }
        return false;
    }
    return first->WindowProc(event);
}

utSubclassWnd::utSubclassWnd() = default;

utSubclassWnd::~utSubclassWnd()
{
    if (m_window)
        Remove();
}

bool utSubclassWnd::HookWindow(QWidget* window)
{
    if (window) {
        if (m_window)
            Remove();
        Add(window);
    } else if (m_window) {
        Remove();
        m_dispatcher = nullptr;
    }
    return true;
}

void utSubclassWnd::Add(QWidget* window)
{
    QHash<const QWidget*, utSubclassWnd*>& map = HookMap();
    utSubclassWnd* first = map.value(window, nullptr);
    m_next = first;
    map.insert(window, this);
    m_window = window;
    if (first) {
        m_dispatcher = first->m_dispatcher;
    } else {
        // Not a child of the window: it must outlive the window's children to see the window's last event.
        auto* dispatcher = new utSubclassWndDispatcher(window);
        window->installEventFilter(dispatcher);
        m_dispatcher = dispatcher;
    }
}

void utSubclassWnd::Remove()
{
    QHash<const QWidget*, utSubclassWnd*>& map = HookMap();
    QWidget* window = m_window;
    utSubclassWnd* first = map.value(window, nullptr);
    if (first == this) {
        if (m_next) {
            map.insert(window, m_next);
        } else {
            // The window gets its own handling back.
            map.remove(window);
            if (QObject* dispatcher = m_dispatcher.data()) {
                window->removeEventFilter(dispatcher);
                // It may be the one running now.
                dispatcher->deleteLater();
            }
        }
    } else {
        for (utSubclassWnd* h = first; h; h = h->m_next) {
            if (h->m_next == this) {
                h->m_next = m_next;
                break;
            }
        }
    }
    m_next = nullptr;
    m_window = nullptr;
}

bool utSubclassWnd::WindowProc(QEvent* event)
{
    if (m_next)
        return m_next->WindowProc(event);
    return false;
}

QEvent* utSubclassWnd::GetCurrentEvent()
{
    return g_currentEvent;
}

QWidget* utSubclassWnd::GetCurrentWindow()
{
    return g_currentWindow;
}

utSubclassWnd* utSubclassWnd::FirstHookOf(const QWidget* window)
{
    return HookMap().value(window, nullptr);
}
