/*
 * Lets a separate helper program die in a chosen way and then examines the report it left behind,
 * since a fatal signal would end the test program itself. Each run gets a temporary state folder
 * through XDG_STATE_HOME, and the reports are expected in "Crash Test/crash" below it. A crash
 * leaves a .pending file; utOfferCrashReports, called inside the test process, later turns it into
 * a .crash file or removes it according to the answer. Tests that set XDG_STATE_HOME in their own
 * process unset it again, because it is shared by all of them.
 */
#include "util/utInstallCrashHandler.h"

#include "util/utMessageSink.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {
// The space survives in the folder name but turns into an underscore in the report's file name, so
// both spellings are checked.
const QString kName = QStringLiteral("Crash Test");

struct HelperRun
{
    QProcess::ExitStatus status;
    // Meaningful only with NormalExit; after a signal QProcess has no valid exit code to give.
    int code;
    QByteArray output;
};

// Runs the helper with a private state folder; ASan's own reports would only get in the way of the handler.
HelperRun RunHelper(const QString& stateHome, const QString& how)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_STATE_HOME"), stateHome);
    // The two zeros for the handlers leave SIGSEGV and SIGABRT to the helper's own handler, and
    // without the leak check a normal exit keeps code 0.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:handle_segv=0:handle_abort=0"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KFX_CRASH_HELPER), {how, kName});
    // EXPECT is used because ASSERT cannot stand in a function that returns a value.
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitStatus(), p.exitCode(), p.readAllStandardOutput()};
}

// A missing folder gives an empty list. Hidden and System widen the search, so that with "*" a dot
// file or a dangling link counts as something left behind.
QStringList Reports(const QString& folder, const QString& pattern = QStringLiteral("*.pending"))
{
    return QDir(folder).entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System);
}

// lstat looks at the path itself and not through a link. The 0 given on failure equals none of the
// modes expected here.
mode_t ModeOf(const QString& path)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(CrashHandler, FolderIsPerUserUnderStateHome)
{
    qputenv("XDG_STATE_HOME", "/some/state");
    EXPECT_EQ(utCrashReportFolder(kName), QStringLiteral("/some/state/Crash Test/crash"));
    EXPECT_EQ(utCrashReportFolder(QString()), QStringLiteral("/some/state/Application/crash"));
    EXPECT_EQ(utCrashReportFolder(QStringLiteral("a/b")), QStringLiteral("/some/state/a_b/crash"));
    qputenv("XDG_STATE_HOME", "relative/ignored");
    EXPECT_EQ(utCrashReportFolder(kName), QDir::homePath() + QStringLiteral("/.local/state/Crash Test/crash"));
    // The variable belongs to the whole test process, so a value left here would reach the tests
    // that follow.
    qunsetenv("XDG_STATE_HOME");
}

// Each way of dying leaves one private report that tells the signal.
TEST(CrashHandler, FatalSignalsLeaveAPrivateReport)
{
    struct Case
    {
        const char* how;
        const char* signalLine;
        const char* extra;
    };
    const Case cases[] = {
        {"segv", "signal: 11 (SIGSEGV)", nullptr},
        {"raise", "signal: 11 (SIGSEGV)", "code: "},
        {"throw", "signal: 6 (SIGABRT)", "uncaught exception: escaped on purpose"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // A new folder for each case, so the single report counted below cannot come from an
        // earlier one.
        QTemporaryDir state;
        const HelperRun run = RunHelper(state.path(), QString::fromLatin1(c.how));
        // The signal must still end the process once the report is written; a handler that called
        // exit would show as NormalExit.
        EXPECT_EQ(run.status, QProcess::CrashExit);
        const QString folder = state.path() + QStringLiteral("/Crash Test/crash");
        EXPECT_EQ(ModeOf(folder), 0700u);
        const QStringList reports = Reports(folder);
        ASSERT_EQ(reports.size(), 1);
        EXPECT_TRUE(reports[0].startsWith(QStringLiteral("Crash_Test-")));
        // A random part of 16 hex digits makes the name impossible to guess before the crash.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Crash_Test-\\d+-\\d+-[0-9a-f]{16}\\.pending$"))
                        .match(reports[0])
                        .hasMatch())
            << reports[0].toStdString();
        const QString path = folder + u'/' + reports[0];
        EXPECT_EQ(ModeOf(path), 0600u);
        const QByteArray text = ReadAll(path);
        EXPECT_TRUE(text.startsWith("Crash Test crash report\n"));
        EXPECT_TRUE(text.contains(c.signalLine)) << text.constData();
        // The faulting address, as the helper announced it.
        const QByteArray extra = c.extra ? QByteArray(c.extra) : run.output.trimmed();
        // Any text contains an empty one, so without this check a helper that printed nothing
        // would pass the next line.
        EXPECT_FALSE(extra.isEmpty());
        EXPECT_TRUE(text.contains(extra)) << text.constData();
        EXPECT_TRUE(text.contains("backtrace:\n"));
        // backtrace_symbols_fd writes one line per frame after the heading.
        EXPECT_GT(text.mid(text.indexOf("backtrace:\n")).count('\n'), 2);
    }
}

TEST(CrashHandler, NormalExitLeavesNothingAndFolderModeIsRepaired)
{
    QTemporaryDir state;
    const QString folder = state.path() + QStringLiteral("/Crash Test/crash");
    ASSERT_TRUE(QDir().mkpath(folder));
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    // The folder starts with mode 0755, and a run without a crash is enough to bring it to 0700.
    const HelperRun run = RunHelper(state.path(), QStringLiteral("none"));
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_TRUE(Reports(folder, QStringLiteral("*")).isEmpty());
}

// A crash folder planted as a symbolic link is not written through.
TEST(CrashHandler, SymlinkedFolderIsNotUsed)
{
    QTemporaryDir state;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir().mkpath(state.path() + QStringLiteral("/Crash Test")));
    ASSERT_TRUE(QFile::link(elsewhere.path(), state.path() + QStringLiteral("/Crash Test/crash")));
    const HelperRun run = RunHelper(state.path(), QStringLiteral("segv"));
    // Turning down the folder does not keep the process from dying by its signal.
    EXPECT_EQ(run.status, QProcess::CrashExit);
    EXPECT_TRUE(Reports(elsewhere.path(), QStringLiteral("*")).isEmpty());
}

// The question of the next start: Yes keeps the report and tells where, No removes it.
TEST(CrashHandler, NextStartAsksAboutEachReport)
{
    QTemporaryDir state;
    ASSERT_EQ(RunHelper(state.path(), QStringLiteral("segv")).status, QProcess::CrashExit);
    ASSERT_EQ(RunHelper(state.path(), QStringLiteral("raise")).status, QProcess::CrashExit);
    const QString folder = state.path() + QStringLiteral("/Crash Test/crash");
    QStringList pending = Reports(folder);
    ASSERT_EQ(pending.size(), 2);
    // The reports are expected to be offered in name order, so pending[0] gets the Yes and
    // pending[1] the No.
    pending.sort();

    qputenv("XDG_STATE_HOME", state.path().toUtf8());
    utRecordingMessageSink sink;
    sink.answers = {IDYES, IDNO};
    utScopedMessageSink scope(&sink);
    EXPECT_EQ(utOfferCrashReports(kName), 1);
    // Unset ahead of the ASSERT below, which could leave the test early.
    qunsetenv("XDG_STATE_HOME");

    // Yes brings two messages, the question and the place of the file; No brings only the
    // question.
    ASSERT_EQ(sink.messages.size(), 3u);
    const QString question =
        QStringLiteral("We're sorry but a fatal error has occured in the program\n\nTo help Korvane identify this "
                       "problem, please save a diagnostic 'dump' file\n and send it to us at ") +
        QLatin1String(kCrashSupportAddress) + QStringLiteral("\n\nwould you like to save a diagnostic file?");
    EXPECT_EQ(sink.messages[0].text, question);
    EXPECT_EQ(sink.messages[0].flags, static_cast<unsigned>(MB_YESNO));
    EXPECT_EQ(sink.messages[0].caption, kName);
    QString kept = pending[0];
    kept.replace(QStringLiteral(".pending"), QStringLiteral(".crash"));
    EXPECT_EQ(sink.messages[1].text, QStringLiteral("Saved dump file to '%1'").arg(folder + u'/' + kept));
    EXPECT_EQ(sink.messages[2].text, question);
    EXPECT_TRUE(Reports(folder).isEmpty());
    EXPECT_EQ(Reports(folder, QStringLiteral("*.crash")), QStringList{kept});
    // The kept report must still be readable by its owner alone under its new name.
    EXPECT_EQ(ModeOf(folder + u'/' + kept), 0600u);
}

TEST(CrashHandler, NoFolderMeansNoQuestion)
{
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", state.path().toUtf8());
    utRecordingMessageSink sink;
    utScopedMessageSink scope(&sink);
    EXPECT_EQ(utOfferCrashReports(kName), 0);
    qunsetenv("XDG_STATE_HOME");
    EXPECT_TRUE(sink.messages.empty());
}
