// The program's entry point.
#include "app/KorvaneProcessObjects.h"
#include "app/ui/KorvaneApp.h"
#include "app/ui/KorvaneQtTranslations.h"
#include "app/ui/MainFrame.h"
#include "util/utInstallCrashHandler.h"

#include <QApplication>
#include <QSocketNotifier>

#include <clocale>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_signalPipe[2] = {-1, -1};

void OnTerminate(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

// A termination request from the desktop session closes the main window as the user would.
void CloseOnTermination(QApplication& app, KorvaneApp& korvane)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&korvane] {
        char c;
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &c, 1);
        if (MainFrame* frame = korvane.GetMainFrame())
            frame->close();
        else
            QCoreApplication::quit();
    });
    struct sigaction sa = {};
    sa.sa_handler = OnTerminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}
} // namespace

int main(int argc, char** argv)
{
    // The application object, then the process-wide objects (the crash handler first among them, with the
    // built-in name), all before the framework starts.
    KorvaneApp korvane;
    KorvaneProcessObjects processObjects;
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
        korvane.GetMainFrame(), [] { utOfferCrashReports(); }, Qt::QueuedConnection);
    QApplication::exec();
    return korvane.ExitInstance();
}
