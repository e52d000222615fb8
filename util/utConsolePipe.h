#pragma once
// A child program whose output is read through a pipe by a reader thread of its own and handed, piece by piece,
// to OnOutput (on that thread), with one last call with null when the output ends. The child is started from an
// argument vector, never through a shell, unless the object keeps a console open (kKeepConsole): then a shell
// reads the commands from its input, the first one written by Start and further ones by later Starts.
//
// Without kKeepObject the object deletes itself when its output has ended (create it with new then, and do not
// touch it after Start); with it, the owner deletes it. A derived class whose OnOutput uses its own members must
// call Stop in its destructor, so that the reader thread has ended before those members go.

#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// The window the base OnOutput echoes into: a text with a limit on its length.
class utConsoleEcho
{
public:
    explicit utConsoleEcho(int limit) : m_limit(limit) {}
    QString Text() const;
    int Limit() const { return m_limit; }

private:
    friend class utConsolePipe;
    mutable QMutex m_mutex;
    QString m_text;
    int m_limit;
};

class utConsolePipe
{
public:
    enum Flag : unsigned
    {
        kPrefixLines = 2,  // echoed lines begin with "PIPE %x: " (the object's address)
        kKeepConsole = 4,  // the command runs in a shell kept open; later Starts write further commands to it
        kKeepObject = 8,   // the object stays when its output ends (else it deletes itself)
        kLatin1Text = 16,  // text passes as Latin-1 instead of the system's UTF-8
    };
    enum StartResult
    {
        kStarted = 0,
        kNotStarted = 1, // an empty command, or the child did not start
        kBusy = 2,       // already running (without kKeepConsole), or the reader thread could not be made
    };
    static constexpr int kPieceBytes = 255;   // the most one OnOutput piece is made of
    static constexpr int kEchoTrimChars = 255; // trimmed off the echo's front when it nears its limit
    static constexpr int kStartWaitMs = 10000;

    explicit utConsolePipe(unsigned flags = 0, utConsoleEcho* echo = nullptr);
    virtual ~utConsolePipe();
    utConsolePipe(const utConsolePipe&) = delete;
    utConsolePipe& operator=(const utConsolePipe&) = delete;

    // Starts `command` (program and arguments); see StartResult. While running with kKeepConsole the command,
    // quoted for the shell, and a line end are written to the shell's input instead (kStarted).
    int Start(const QStringList& command);
    // The environment ("NAME=value" entries) of the children started from now on; empty: the program's own.
    void SetEnvironment(const QStringList& environment) { m_environment = environment; }
    // Writes the text, converted as the flags say, to the child's input; false when no child runs.
    bool Write(const QString& text);
    // Closes the child's input once everything written so far has reached it.
    void CloseInput();
    // Ends the reader thread, killing the child when it still runs; OnOutput is not called any more.
    void Stop();

    // Each piece of output, then null once at the end. The base echoes into the echo window.
    virtual void OnOutput(const QString* text);

    bool IsRunning() const { return m_running.load(); }
    // The child's exit code once its output ended; -1 when it crashed, was killed or never ran.
    int ExitCode() const { return m_exitCode.load(); }
    unsigned Flags() const { return m_flags; }
    // The prefix of kPrefixLines.
    QString LinePrefix() const;

private:
    void Run(QStringList command);
    QByteArray Encode(const QString& text) const;
    static QString ShellCommand(const QStringList& command);

    unsigned m_flags;
    utConsoleEcho* m_echo;
    QStringList m_environment;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stopRequested{false};
    std::atomic<int> m_exitCode{-1};

    // What the reader thread still has to write, and the start handshake.
    std::mutex m_mutex;
    std::condition_variable m_startedCondition;
    QByteArray m_pendingInput;
    bool m_closeInput = false;
    int m_startAnswer = -1; // set by the reader thread once the child started or failed
    bool m_startReturned = false; // Start has read the answer and touches the object no more
};
