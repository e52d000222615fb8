#include "util/utPumpMessages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>

namespace {
// Watches the application object for the quit request while events are pumped, and lets it through.
class QuitWatcher : public QObject
{
public:
    bool seen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Quit && watched == QCoreApplication::instance())
            seen = true;
        return false;
    }
};
} // namespace

int utPumpMessages()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return 1;
    // One watcher per application object; it goes with the application.
    static QPointer<QuitWatcher> watcher;
    if (!watcher) {
        watcher = new QuitWatcher;
        watcher->setParent(app);
        app->installEventFilter(watcher);
    }
    watcher->seen = false;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return watcher->seen ? 0 : 1;
}
