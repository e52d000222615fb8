// The program's entry point.
#include "app/KorvaneAppServices.h"
#include "app/ui/MainFrame.h"
#include "machining/mcMachineList.h"
#include "util/ui/CSkinProgress.h"
#include "util/ui/utQtMessageSink.h"
#include "util/ui/utQtSoundSink.h"
#include "util/utInstallCrashHandler.h"
#include "util/utInstallFolder.h"
#include "util/utMainFrameServices.h"
#include "util/utMessageSink.h"
#include "util/utSoundSink.h"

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
} // namespace

int main(int argc, char** argv)
{
    // Before anything else, so that a fault during start-up is reported too; the name is the built-in one.
    utInstallCrashHandler(QString::fromLatin1(kBuiltInProductName));
    QApplication app(argc, argv);
    // Numbers in files never follow the desktop's locale.
    std::setlocale(LC_NUMERIC, "C");

    KorvaneAppServices services;
    utSetAppServices(&services);
    QApplication::setApplicationName(services.GetProductName());
    QApplication::setOrganizationName(QStringLiteral("Korvane"));

    MainFrame frame;
    utSetMainFrameServices(&frame);
    utQtMessageSink sink(&frame);
    utSetMessageSink(&sink);
    utQtSoundSink sound;
    utSetSoundSink(&sound);
    CSkinProgress::InstallFactory();
    services.SetEnableToolWindows([&frame](bool enable) { frame.EnableToolWindows(enable); });

    // The installation's tool database: the single one until a machine configuration is chosen.
    mcGetMachineList().Load(QStringLiteral("tools.tool_db"), 0, GetInstallFolder(), QString(), QString());
    frame.BuildMachineMenu();

    // A termination request from the desktop session closes the main window like the user would.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &frame, [&frame] {
            char c;
            [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &c, 1);
            frame.close();
        });
        struct sigaction sa = {};
        sa.sa_handler = OnTerminate;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGINT, &sa, nullptr);
    }

    frame.show();
    // Reports of an earlier crash are offered once the window is there to own the question.
    QMetaObject::invokeMethod(
        &frame, [] { utOfferCrashReports(); }, Qt::QueuedConnection);
    const int rc = QApplication::exec();
    utSetSoundSink(nullptr);
    utSetMessageSink(nullptr);
    utSetMainFrameServices(nullptr);
    utSetAppServices(nullptr);
    return rc;
}
