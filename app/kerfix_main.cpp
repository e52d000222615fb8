// The program's entry point.
#include "app/KorvaneProcessObjects.h"
#include "app/ui/KorvaneApp.h"
#include "app/ui/KorvaneQtTranslations.h"
#include "app/ui/MainFrame.h"
#include "util/utInstallCrashHandler.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <clocale>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_signalPipe[2] = {-1, -1};
// Set by a termination request; read once the program is up.
volatile std::sig_atomic_t g_terminationRequested = 0;
// The main loop runs (set by its first event): before it, a request waits for the program to be up.
bool g_mainLoopRunning = false;

void OnTerminate(int)
{
    g_terminationRequested = 1;
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

// SIGTERM and SIGINT are caught from the first moment: a request made while the program starts is kept and
// answered once the main loop runs, not lost on a quit that comes before the loop.
void CatchTerminationRequests()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    struct sigaction sa = {};
    sa.sa_handler = OnTerminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

// The program ends as the user would end it: the main window closed (its own questions asked); when there is no
// window to close, or it stays open under a modal window, the main loop and every loop inside it end.
void EndOnTermination(KorvaneApp& korvane)
{
    MainFrame* frame = korvane.GetMainFrame();
    if (frame && frame->isVisible() && !QApplication::activeModalWidget() && frame->close())
        return;
    QCoreApplication::exit(0);
}

// The requests reach the main loop through the pipe; one that came before the loop ran is answered as the loop
// starts.
void CloseOnTermination(QApplication& app, KorvaneApp& korvane)
{
    if (g_signalPipe[0] < 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&korvane] {
        char c;
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &c, 1);
        if (g_mainLoopRunning) {
            EndOnTermination(korvane);
            return;
        }
        // A loop of the start-up runs this too early: the request waits for the main loop, and a question the
        // start-up is waiting on is closed unanswered, so that the start-up goes on to it.
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
}

void StartMainLoop(KorvaneApp& korvane)
{
    QTimer::singleShot(0, QCoreApplication::instance(), [&korvane] {
        g_mainLoopRunning = true;
        if (g_terminationRequested)
            EndOnTermination(korvane);
    });
}
} // namespace

int main(int argc, char** argv)
{
    // The application object, then the process-wide objects (the crash handler first among them, with the
    // built-in name), all before the framework starts.
    CatchTerminationRequests();
    KorvaneApp korvane;
    KorvaneProcessObjects processObjects;
    // The web views of script dialogs share the windows' GL contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Numbers in files never follow the desktop's locale.
    std::setlocale(LC_NUMERIC, "C");
    // Qt's own dialogs and buttons speak the program's language.
    KorvaneInstallQtTranslations(app);
    QApplication::setQuitOnLastWindowClosed(true);

    KorvaneAppHooks hooks;
    KorvaneSetSubsystemHooks(&hooks);
    korvane.SetCommandLine(QApplication::arguments().mid(1));
    CloseOnTermination(app, korvane);
    if (!korvane.InitInstance()) {
        korvane.ExitInstance();
        return 1;
    }
    // Reports of an earlier crash are offered once the window is there to own the question.
    QMetaObject::invokeMethod(
        korvane.GetMainFrame(), [] {
            if (!g_terminationRequested)
                utOfferCrashReports();
        },
        Qt::QueuedConnection);
    StartMainLoop(korvane);
    QApplication::exec();
    return korvane.ExitInstance();
}
