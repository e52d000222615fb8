#pragma once
// The crash handler. Installed before anything else runs, it catches the fatal signals of the process (invalid
// memory access, bus error, arithmetic fault, illegal instruction, abort, including an exception that escaped every
// handler) and writes a crash report: the signal, the faulting address and a backtrace.
//
// A crashed process is in an undefined state, so the handler only makes system calls that are safe inside a signal
// handler and shows nothing. The report goes into the user's own crash folder, $XDG_STATE_HOME/<name>/crash (or
// ~/.local/state/<name>/crash), kept at mode 0700; the file gets a fresh name that nobody can guess beforehand and is
// created exclusively with mode 0600, never through a symbolic link. At the next start the program asks whether the
// user wants to keep each report for the maker's support (utOfferCrashReports).

#include <QString>

#include <csignal>

// The support address named in the question.
inline constexpr const char* kCrashSupportAddress = "support@korvane.example";

// Keeps the name ("Application" when empty) and installs the handler for SIGSEGV, SIGBUS, SIGFPE, SIGILL and
// SIGABRT on a stack of its own. The crash folder is prepared now; when it cannot be made safely (it is not a
// folder of this user, or it is a symbolic link), crashes write no report. A second call replaces the name.
void utInstallCrashHandler(const QString& applicationName);

// The handler itself (the signal action installed above).
void utUnhandledExceptionFilter(int signal, siginfo_t* info, void* context);

// The folder crash reports of `applicationName` go to.
QString utCrashReportFolder(const QString& applicationName);

// The question of the next start: for every report left by an earlier crash, asks "would you like to save a
// diagnostic file?"; Yes keeps the report (renamed from ".pending" to ".crash") and tells where it is, No deletes
// it. Uses the installed name when `applicationName` is empty. Returns the number of reports kept.
int utOfferCrashReports(const QString& applicationName = QString());
