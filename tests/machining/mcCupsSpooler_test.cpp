// The printer spooler against a real CUPS: a private cupsd (in a temporary folder, listening on a local socket)
// with a raw queue receives a machine file byte for byte. The queue's device is a capture backend of the test's
// own that writes the job to a file: a raw queue has no filter, and CUPS's own file device writes nothing without
// one. Skipped where cupsd is not installed or cannot run.

#include "machining/mcCupsSpooler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cups/cups.h>

#include <gtest/gtest.h>

namespace {

// Runs a private print server and sends a machine file through the spooler to see that the bytes
// arrive unchanged. The test writes the server's configuration and a small backend script, starts
// the daemon, adds a queue with lpadmin and points the CUPS client library at the local socket.
// The spooler then opens the printer, starts a document and a page, writes, and ends them in
// reverse order before closing. Missing programs or a daemon that does not come up skip the test,
// while later errors fail it.
QString Find(const char* name)
{
    // When folders are given, only these are searched and not PATH, which often lacks the sbin
    // folders of an ordinary user. The result is empty if nothing is found.
    return QStandardPaths::findExecutable(QString::fromLatin1(name),
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin"),
                                           QStringLiteral("/usr/bin"), QStringLiteral("/usr/local/bin")});
}

// The sizes are compared in UTF-8 bytes, so a partly written file counts as a failure.
bool WriteText(const QString& path, const QString& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) == text.toUtf8().size();
}

// The condition is tried every 50 milliseconds and once more after the limit, so a change during
// the last sleep still counts.
template <class Pred> bool WaitFor(Pred pred, int milliseconds)
{
    for (int waited = 0; waited < milliseconds; waited += 50) {
        if (pred())
            return true;
        QThread::msleep(50);
    }
    return pred();
}

TEST(CupsRawQueue, FileDeviceReceivesTheMachineFileByteForByte)
{
    const QString cupsd = Find("cupsd"), lpadmin = Find("lpadmin");
    if (cupsd.isEmpty() || lpadmin.isEmpty())
        GTEST_SKIP() << "cupsd and lpadmin are not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    // The file device's backend may run as another user: it must be able to write the output.
    QFile::setPermissions(root, QFileDevice::Permissions(0x7777));
    for (const char* sub : {"spool", "tmp", "cache", "state", "ppd", "out"}) {
        QDir(root).mkdir(QString::fromLatin1(sub));
        // The permission flags are hexadecimal, one digit each for owner, current user, group and
        // others. They are set after mkdir because the process's umask may have removed some of
        // them.
        QFile::setPermissions(root + QLatin1Char('/') + QString::fromLatin1(sub), QFileDevice::Permissions(0x7777));
    }
    const QString socket = root + QStringLiteral("/cups.sock");
    // The rules ask for no login, so lpadmin can add a queue without a password prompt.
    ASSERT_TRUE(WriteText(root + QStringLiteral("/cupsd.conf"),
                          QStringLiteral("Listen %1\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                                         "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                         "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                                         "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n"
                                         "  </Limit>\n</Policy>\n")
                              .arg(socket)));
    // The server's programs: CUPS's own helpers, and the capture backend, which must not be writable by others.
    const QString daemonDir = QStringLiteral("/usr/lib/cups/daemon");
    if (!QFileInfo::exists(daemonDir + QStringLiteral("/cups-exec")))
        GTEST_SKIP() << "CUPS's helper programs are not installed";
    const QString bin = root + QStringLiteral("/bin");
    ASSERT_TRUE(QDir().mkpath(bin + QStringLiteral("/backend")));
    // ServerBin points at the test's own folder, so the server looks for its helpers there; the
    // link leads it to the installed ones.
    ASSERT_TRUE(QFile::link(daemonDir, bin + QStringLiteral("/daemon")));
    const QString backend = bin + QStringLiteral("/backend/kfxcap");
    // CUPS calls a backend without arguments to list its devices. For a job the script strips
    // "kfxcap:" from the device URI to get the output path, then copies the file named by the
    // sixth argument, or standard input if there is none.
    ASSERT_TRUE(WriteText(backend, QStringLiteral("#!/bin/sh\n"
                                                  "if [ $# -eq 0 ]; then echo 'direct kfxcap \"Unknown\" \"Capture\"'; exit 0; fi\n"
                                                  "out=${DEVICE_URI#kfxcap:}\n"
                                                  "if [ -n \"$6\" ]; then cat \"$6\" > \"$out\"; else cat > \"$out\"; fi\n")));
    const auto rx = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                    QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
    for (const QString& path : {bin, bin + QStringLiteral("/backend"), backend})
        QFile::setPermissions(path, rx);
    ASSERT_TRUE(WriteText(root + QStringLiteral("/cups-files.conf"),
                          QStringLiteral("ServerBin %1/bin\nServerRoot %1\nRequestRoot %1/spool\nTempDir %1/tmp\n"
                                         "CacheDir %1/cache\nStateDir %1/state\nErrorLog %1/error_log\n"
                                         "AccessLog %1/access_log\nPageLog %1/page_log\n")
                              .arg(root)));

    QProcess daemon;
    daemon.setProcessChannelMode(QProcess::MergedChannels);
    // The -f option keeps the server in the foreground, so the QProcess goes on controlling the
    // server itself.
    daemon.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"),
                         QStringLiteral("-s"), root + QStringLiteral("/cups-files.conf")});
    // Declared after the process and the folder, this guard is destroyed before them, so the
    // server is stopped on each way out of the test, early returns included.
    struct Stop
    {
        QProcess& p;
        ~Stop()
        {
            p.terminate();
            if (!p.waitForFinished(5000))
                p.kill();
        }
    } stop{daemon};
    // The wait also ends when the server is no longer running, so the socket is looked for once
    // more afterwards.
    if (!daemon.waitForStarted(5000) ||
        !WaitFor([&] { return QFileInfo::exists(socket) || daemon.state() != QProcess::Running; }, 10000) ||
        !QFileInfo::exists(socket))
        GTEST_SKIP() << "cupsd cannot run here: " << daemon.readAll().toStdString();

    const QString out = root + QStringLiteral("/out/machine.nc");
    QProcess admin;
    admin.setProcessChannelMode(QProcess::MergedChannels);
    // The -E after the queue name enables the queue and lets it accept jobs; placed before it, the
    // option would ask for encryption.
    admin.start(lpadmin, {QStringLiteral("-h"), socket, QStringLiteral("-p"), QStringLiteral("kfxraw"),
                          QStringLiteral("-E"), QStringLiteral("-v"), QStringLiteral("kfxcap:") + out});
    ASSERT_TRUE(admin.waitForFinished(20000));
    ASSERT_EQ(admin.exitCode(), 0) << admin.readAll().toStdString();

    const QByteArray server = socket.toUtf8();
    // A name that starts with a slash is taken as a local socket. It is set before the spooler
    // asks for printers, so the list comes from the private server.
    cupsSetServer(server.constData());
    mcCupsSpooler spooler;
    bool listed = false;
    for (const auto& [name, driver] : spooler.GetPrinters())
        listed = listed || name == QLatin1String("kfxraw");
    EXPECT_TRUE(listed);

    // The sample holds what text handling might change: CRLF line ends, percent signs and a
    // two-byte UTF-8 letter. The "t" ends the last hex escape; a letter from a to f in its place
    // would be read as part of it.
    QByteArray machineFile("%\r\nG21 G90\r\nG0 Z5.000\r\nG1 X10.5 Y-3.25 F1200\r\n(\xc3\xa9tape 2)\r\nM2\r\n%\r\n");
    // These lines add 37000 bytes, so the transfer is tested on more than a short text.
    for (int k = 0; k < 2000; ++k)
        machineFile += QByteArray("G1 X") + QByteArray::number(k * 0.01, 'f', 3) + " Y1.000\r\n";
    ASSERT_TRUE(spooler.OpenPrinter(QStringLiteral("kfxraw")));
    ASSERT_TRUE(spooler.StartDocPrinter(QStringLiteral("machine.nc")));
    ASSERT_TRUE(spooler.StartPagePrinter());
    ASSERT_TRUE(spooler.WritePrinter(machineFile.constData(), size_t(machineFile.size())));
    ASSERT_TRUE(spooler.EndPagePrinter());
    ASSERT_TRUE(spooler.EndDocPrinter());
    spooler.ClosePrinter();

    // The server handles the job after the spooler has closed, so the output is polled. A new
    // QFileInfo for each try reads the current size, and output that is too long also ends the
    // wait and then fails the comparison.
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(out).size() >= machineFile.size(); }, 30000))
        << "the queue's device got " << QFileInfo(out).size() << " of " << machineFile.size() << " bytes";
    QFile received(out);
    ASSERT_TRUE(received.open(QIODevice::ReadOnly));
    EXPECT_EQ(received.readAll(), machineFile);
    // A null name returns the library to its default server.
    cupsSetServer(nullptr);
}

} // namespace
