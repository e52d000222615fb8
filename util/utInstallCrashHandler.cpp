/*
 * Turns a fatal signal into a small text report on disk and, at a later start, lets the user keep
 * or delete it. Installation copies the name and a random text into plain globals and opens the
 * folder, so that the handler need not allocate or search for them. An escaped C++ exception
 * passes through the terminate hook, which stores its text before the abort reaches the same
 * handler. The handler writes a ".pending" file and ends the process with the signal's default
 * action; the later offer looks for files with that ending.
 */
#include "util/utInstallCrashHandler.h"

#include "util/utAppServices.h"
#include "util/utMessageBox.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t kNameMax = 200;
constexpr std::size_t kTextMax = 259; // the longest result text shown

// Everything the handler uses is prepared at installation, in plain memory.
char g_appName[kNameMax + 1] = "Application";  // as given, for the report's first line
char g_fileBase[kNameMax + 1] = "Application"; // the name reduced to safe file-name characters
char g_random[17] = "0000000000000000";        // hexadecimal, from the system's random source
int g_folderFd = -1;                           // the crash folder, opened once
char g_exception[512] = "";                    // what escaped, when a C++ exception ended the program
std::atomic<long> g_handlingThread{0};
std::terminate_handler g_previousTerminate = nullptr;
// After a stack overflow the normal stack has no room for the handler, so it can run on this one.
alignas(16) char g_altStack[128 * 1024];
QString g_installedName;

// -- signal-safe text building ----------------------------------------------------------------------------------

struct Buffer
{
    char data[1024];
    std::size_t size = 0;

    void Add(const char* text)
    {
        while (*text && size < sizeof(data))
            data[size++] = *text++;
    }
    // Stores the digits lowest first and copies them backwards: 42 is held as '2', '4' and added
    // as "42". The do loop gives 0 its one digit.
    void AddUnsigned(unsigned long long v)
    {
        char digits[24];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v);
        while (n && size < sizeof(data))
            data[size++] = digits[--n];
    }
    void AddSigned(long long v)
    {
        if (v < 0) {
            Add("-");
            // Unsigned subtraction also gives the right size for the lowest value, which has no
            // positive signed counterpart.
            AddUnsigned(0ull - static_cast<unsigned long long>(v));
        } else {
            AddUnsigned(static_cast<unsigned long long>(v));
        }
    }
    // Writes `width` digits, highest first, with leading zeros: 0x2a at width 4 starts at shift 12
    // and gives "0x002a".
    void AddHex(unsigned long long v, int width)
    {
        static const char hex[] = "0123456789abcdef";
        Add("0x");
        for (int shift = (width - 1) * 4; shift >= 0; shift -= 4)
            if (size < sizeof(data))
                data[size++] = hex[(v >> shift) & 0xF];
    }
    void Terminate()
    {
        if (size >= sizeof(data))
            size = sizeof(data) - 1;
        data[size] = 0;
    }
};

// A write may take only part of the data, so the loop goes on from there. An interrupted call is
// repeated; another error drops the rest silently.
void WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

const char* SignalName(int sig)
{
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

void Die(int sig)
{
    // The default action has to be back before the raise, or the signal would only enter the
    // handler again.
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, nullptr);
    // Blocked while the handler runs: delivered with the default action as soon as the handler returns. A fault
    // that returns to its instruction faults again, now with the default action.
    ::raise(sig);
}

void OnTerminate()
{
    // Not a signal context yet: the escaped exception can still be looked at.
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            std::snprintf(g_exception, sizeof(g_exception), "uncaught exception: %s", e.what());
        } catch (...) {
            std::snprintf(g_exception, sizeof(g_exception), "uncaught exception of unknown type");
        }
    } else {
        std::snprintf(g_exception, sizeof(g_exception), "terminate called without an exception");
    }
    // The text must be stored before this call, as a terminate handler normally aborts instead of
    // returning, and SIGABRT then leads to the report. The abort below covers one that returns, or
    // none.
    if (g_previousTerminate)
        g_previousTerminate();
    std::abort();
}

// -- preparing the folder ----------------------------------------------------------------------------------------

QString StateHome()
{
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    // A relative value is ignored, as the XDG rules ask; it would make the folder depend on the
    // current directory.
    if (!state.isEmpty() && state.startsWith('/'))
        return QString::fromLocal8Bit(state);
    return QDir::homePath() + QStringLiteral("/.local/state");
}

// Makes `path` (and what is missing above it) as folders of mode 0700.
bool MakeFolders(const QByteArray& path)
{
    QByteArray partial;
    const QList<QByteArray> parts = path.split('/');
    for (const QByteArray& part : parts) {
        if (part.isEmpty())
            continue;
        // Makes "/a" and then "/a/b" for "/a/b"; the slash goes before each part, so the path must
        // be absolute.
        partial += '/';
        partial += part;
        if (::mkdir(partial.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// Opens the crash folder only when it is a real folder of this user; gives it mode 0700.
int OpenCrashFolder(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    if (!MakeFolders(path))
        return -1;
    // O_NOFOLLOW refuses a link as the last part of the path. The checks below look at the open
    // descriptor, so they hold for the very folder used later, even when the path changes
    // meanwhile.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    if ((st.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QString SafeFileBase(const QString& name)
{
    QString base;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' ||
                        u == '_' || u == '.';
        base += ok ? c : QChar(u'_');
    }
    // Only the first character changes, since the name then starts with "_": "..x" becomes "_.x",
    // and the report is no hidden file.
    while (base.startsWith(u'.'))
        base[0] = u'_';
    // Leaves room for the rest of the file name: 160 characters, a ten-digit time, a seven-digit
    // process number, 16 random digits, three "-" and ".pending" make 204, below the usual limit
    // of 255.
    return base.isEmpty() ? QStringLiteral("Application") : base.left(static_cast<int>(kNameMax) - 40);
}

void CopyText(char* target, std::size_t capacity, const QByteArray& text)
{
    const std::size_t n = std::min<std::size_t>(capacity - 1, static_cast<std::size_t>(text.size()));
    std::memcpy(target, text.constData(), n);
    target[n] = 0;
}

QString CutText(QString text)
{
    if (text.size() > static_cast<int>(kTextMax))
        text.truncate(static_cast<int>(kTextMax));
    return text;
}
} // namespace

QString utCrashReportFolder(const QString& applicationName)
{
    const QString name = applicationName.isEmpty() ? QStringLiteral("Application") : applicationName;
    // Keeps the name a single folder below the state folder: "a/b" becomes "a_b", and "." or "..",
    // which would lead elsewhere, are replaced whole.
    QString folderName = name;
    folderName.replace(u'/', u'_');
    if (folderName == QLatin1String(".") || folderName == QLatin1String(".."))
        folderName = QStringLiteral("Application");
    return StateHome() + u'/' + folderName + QStringLiteral("/crash");
}

void utInstallCrashHandler(const QString& applicationName)
{
    const QString name = applicationName.isEmpty() ? QStringLiteral("Application") : applicationName;
    g_installedName = name;
    CopyText(g_appName, sizeof(g_appName), name.toUtf8());
    CopyText(g_fileBase, sizeof(g_fileBase), SafeFileBase(name).toUtf8());

    unsigned char bytes[8] = {};
    if (::getrandom(bytes, sizeof(bytes), 0) != static_cast<ssize_t>(sizeof(bytes))) {
        // Without the random source the name still cannot be guessed early: time and address bits.
        timespec ts = {};
        ::clock_gettime(CLOCK_REALTIME, &ts);
        const unsigned long long mix = static_cast<unsigned long long>(ts.tv_nsec) * 0x9E3779B97F4A7C15ull ^
                                       reinterpret_cast<std::uintptr_t>(&bytes) ^
                                       static_cast<unsigned long long>(ts.tv_sec);
        std::memcpy(bytes, &mix, sizeof(bytes));
    }
    static const char hex[] = "0123456789abcdef";
    for (int i = 0; i < 8; ++i) {
        g_random[2 * i] = hex[bytes[i] >> 4];
        g_random[2 * i + 1] = hex[bytes[i] & 0xF];
    }
    g_random[16] = 0;

    const int fd = OpenCrashFolder(utCrashReportFolder(name));
    if (g_folderFd >= 0)
        ::close(g_folderFd);
    // Replaced even when opening failed: -1 then turns reports off instead of sending them to the
    // folder of an earlier name.
    g_folderFd = fd;

    // The first backtrace loads the unwinder, which allocates: do it now, not inside the handler.
    void* frames[4];
    (void)::backtrace(frames, 4);

    stack_t ss = {};
    ss.ss_sp = g_altStack;
    ss.ss_size = sizeof(g_altStack);
    ::sigaltstack(&ss, nullptr);

    struct sigaction sa = {};
    sa.sa_sigaction = utUnhandledExceptionFilter;
    // With nothing more blocked here, a different fault inside the handler enters it again, where
    // the thread check gives up at once.
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (const int sig : kSignals)
        ::sigaction(sig, &sa, nullptr);

    // A second installation gets OnTerminate itself back; storing that would make it call itself
    // without end.
    std::terminate_handler previous = std::set_terminate(OnTerminate);
    if (previous != OnTerminate)
        g_previousTerminate = previous;
}

void utUnhandledExceptionFilter(int sig, siginfo_t* info, void* /*context*/)
{
    const long self = ::syscall(SYS_gettid);
    long expected = 0;
    // On failure `expected` receives the number of the thread that came first, which tells a
    // nested fault from a crash in a second thread.
    if (!g_handlingThread.compare_exchange_strong(expected, self)) {
        if (expected == self) {
            // A fault inside the handler itself: give up at once.
            Die(sig);
            return;
        }
        // Another thread is writing the report; it ends the process when done.
        for (;;) {
            timespec pause = {1, 0};
            ::nanosleep(&pause, nullptr);
        }
    }

    if (g_folderFd >= 0) {
        timespec now = {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        Buffer name;
        name.Add(g_fileBase);
        name.Add("-");
        name.AddSigned(static_cast<long long>(now.tv_sec));
        name.Add("-");
        name.AddUnsigned(static_cast<unsigned long long>(::getpid()));
        name.Add("-");
        name.Add(g_random);
        name.Add(".pending");
        name.Terminate();
        // O_EXCL makes the call fail when the name exists, so no earlier file is overwritten; the
        // report is then left out and the process still ends.
        const int fd = ::openat(g_folderFd, name.data, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::fchmod(fd, 0600);
            // The name takes at most 200 bytes and the exception text 511, which leaves over 300
            // of the 1024 for the short lines, so the backtrace heading still fits.
            Buffer text;
            text.Add(g_appName);
            text.Add(" crash report\nsignal: ");
            text.AddSigned(sig);
            text.Add(" (");
            text.Add(SignalName(sig));
            text.Add(")\ncode: ");
            text.AddSigned(info ? info->si_code : 0);
            // These four carry the address of the fault; for SIGABRT the same storage in siginfo_t
            // can hold the sender's numbers instead.
            if (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL) {
                text.Add("\naddress: ");
                text.AddHex(info ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0, 16);
            }
            text.Add("\npid: ");
            text.AddUnsigned(static_cast<unsigned long long>(::getpid()));
            text.Add("\nthread: ");
            text.AddSigned(self);
            text.Add("\ntime: ");
            text.AddSigned(static_cast<long long>(now.tv_sec));
            text.Add("\n");
            if (g_exception[0]) {
                text.Add(g_exception);
                text.Add("\n");
            }
            text.Add("backtrace:\n");
            // Written before the stack is walked, so that this part is already in the file if a
            // damaged stack causes another fault.
            WriteAll(fd, text.data, text.size);
            void* frames[128];
            const int count = ::backtrace(frames, 128);
            ::backtrace_symbols_fd(frames, count, fd);
            ::fsync(fd);
            ::close(fd);
        }
    }
    Die(sig);
}

int utOfferCrashReports(const QString& applicationName)
{
    const QString name = !applicationName.isEmpty()   ? applicationName
                         : !g_installedName.isEmpty() ? g_installedName
                                                      : QStringLiteral("Application");
    const QString folder = utCrashReportFolder(name);
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir() || folderInfo.isSymLink() || folderInfo.ownerId() != ::geteuid())
        return 0;

    const QStringList pending =
        QDir(folder).entryList({QStringLiteral("*.pending")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    const QString question =
        QStringLiteral("We're sorry but a fatal error has occured in the program\n\nTo help Korvane identify this "
                       "problem, please save a diagnostic 'dump' file\n and send it to us at ") +
        QLatin1String(kCrashSupportAddress) + QStringLiteral("\n\nwould you like to save a diagnostic file?");
    int kept = 0;
    for (const QString& file : pending) {
        const QString path = folder + u'/' + file;
        struct stat st = {};
        // lstat does not follow a link, so a link named like a report is passed over, and so is
        // another user's file; neither is asked about or removed.
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        HideSplashScreen();
        // Any answer other than Yes deletes the report, and the next one is offered.
        if (utMessageBox(question, MB_YESNO, name) != IDYES) {
            QFile::remove(path);
            continue;
        }
        const QString keptPath = path.left(path.size() - 8) + QStringLiteral(".crash");
        // After a failed rename the file keeps its ".pending" name, so a later start finds it and
        // asks again.
        if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(keptPath).constData()) == 0) {
            ++kept;
            utMessageBox(CutText(QStringLiteral("Saved dump file to '%1'").arg(keptPath)), MB_OK, name);
        } else {
            const int error = errno;
            utMessageBox(
                CutText(QStringLiteral("Failed to save dump file to '%1' (error %2)").arg(keptPath).arg(error)), MB_OK,
                name);
        }
    }
    return kept;
}
