/*
 * Runs a child process on a reader thread that alone touches the QProcess. Write and CloseInput
 * only leave bytes and a flag under m_mutex, which the loop in Run picks up on its next turn.
 * Start launches the thread and waits until it reports whether the child started. Output goes
 * through the decoder to OnOutput, whose base version appends to the echo window under that
 * window's own mutex. Stop raises a flag that the loop polls and then joins the thread.
 */
#include "util/utConsolePipe.h"

#include <QMutexLocker>
#include <QProcess>
#include <QStringDecoder>
#include <QStringEncoder>

#include <chrono>

namespace {
// How long the reader thread waits for output before it looks at its queue of input and its stop request.
constexpr int kPollMs = 20;
constexpr const char* kShell = "/bin/sh";
} // namespace

QString utConsoleEcho::Text() const
{
    QMutexLocker lock(&m_mutex);
    return m_text;
}

utConsolePipe::utConsolePipe(unsigned flags, utConsoleEcho* echo) : m_flags(flags), m_echo(echo) {}

utConsolePipe::~utConsolePipe()
{
    Stop();
}

QString utConsolePipe::LinePrefix() const
{
    return QStringLiteral("PIPE %1: ").arg(quintptr(this), 0, 16);
}

QByteArray utConsolePipe::Encode(const QString& text) const
{
    return (m_flags & kLatin1Text) ? text.toLatin1() : text.toUtf8();
}

QString utConsolePipe::ShellCommand(const QStringList& command)
{
    // Every word in single quotes, a quote inside one closed, escaped and opened again.
    QStringList words;
    for (const QString& word : command) {
        QString quoted = word;
        // Example: the word it's becomes 'it'\''s', which the shell reads as one word again.
        quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
        words << QLatin1Char('\'') + quoted + QLatin1Char('\'');
    }
    return words.join(QLatin1Char(' '));
}

int utConsolePipe::Start(const QStringList& command)
{
    if (command.isEmpty() || command.front().isEmpty())
        return kNotStarted;
    if (m_running.load()) {
        if (!(m_flags & kKeepConsole))
            return kBusy;
        return Write(ShellCommand(command) + QLatin1Char('\n')) ? kStarted : kBusy;
    }
    // A run that ended by itself leaves its thread joinable, and assigning to a joinable
    // std::thread would terminate the program.
    if (m_thread.joinable())
        m_thread.join(); // the previous run's thread has ended its work
    {
        std::lock_guard lock(m_mutex);
        m_pendingInput.clear();
        m_closeInput = false;
        m_startAnswer = -1;
        m_startReturned = false;
    }
    m_stopRequested = false;
    m_exitCode = -1;
    // Set before the thread exists: a short-lived child may end at once, and setting it later
    // would overwrite the false that Run stores.
    m_running = true;
    try {
        m_thread = std::thread(&utConsolePipe::Run, this, command);
    } catch (const std::system_error&) {
        m_running = false;
        return kBusy;
    }
    std::unique_lock lock(m_mutex);
    m_startedCondition.wait(lock, [this] { return m_startAnswer >= 0; });
    const int answer = m_startAnswer;
    m_startReturned = true;
    // notified under the lock: a self-deleting object may go as soon as the lock is free
    m_startedCondition.notify_all();
    lock.unlock();
    // After a failed start Run returns without clearing m_running or deleting the object, so both
    // the join and the reset happen here.
    if (answer != kStarted) {
        m_thread.join();
        m_running = false;
    }
    return answer;
}

bool utConsolePipe::Write(const QString& text)
{
    if (!m_running.load())
        return false;
    std::lock_guard lock(m_mutex);
    if (m_closeInput)
        return false;
    // True means queued, not delivered: the reader thread writes the bytes later.
    m_pendingInput += Encode(text);
    return true;
}

void utConsolePipe::CloseInput()
{
    std::lock_guard lock(m_mutex);
    m_closeInput = true;
}

void utConsolePipe::Stop()
{
    m_stopRequested = true;
    if (m_thread.joinable()) {
        if (m_thread.get_id() == std::this_thread::get_id())
            return; // asked from OnOutput: the loop ends after it
        m_thread.join();
    }
    m_running = false;
}

void utConsolePipe::Run(QStringList command)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray firstInput;
    if (m_flags & kKeepConsole) {
        process.setProgram(QString::fromLatin1(kShell));
        firstInput = Encode(ShellCommand(command) + QLatin1Char('\n'));
    } else {
        process.setProgram(command.front());
        process.setArguments(command.mid(1));
    }
    if (!m_environment.isEmpty())
        process.setEnvironment(m_environment);
    process.start(QIODevice::ReadWrite);
    const bool started = process.waitForStarted(kStartWaitMs);
    {
        std::lock_guard lock(m_mutex);
        m_startAnswer = started ? kStarted : kNotStarted;
        // Prepended, because m_running is already true while the child starts and Write may have
        // queued text that must follow the command.
        m_pendingInput.prepend(firstInput);
    }
    m_startedCondition.notify_all();
    if (!started)
        return;

    // The decoder keeps its state between pieces, so a UTF-8 character split at a piece boundary
    // is completed by the next piece.
    QStringDecoder decoder((m_flags & kLatin1Text) ? QStringDecoder::Latin1 : QStringDecoder::Utf8);
    bool inputClosed = false;
    auto feedInput = [&] {
        QByteArray input;
        bool close = false;
        {
            std::lock_guard lock(m_mutex);
            // Swapped out under the lock so that the process is written to without holding up
            // Write.
            input.swap(m_pendingInput);
            close = m_closeInput;
        }
        if (inputClosed)
            return;
        if (!input.isEmpty())
            process.write(input);
        // Comes after the write, so input queued before CloseInput still goes out ahead of the
        // close.
        if (close) {
            process.closeWriteChannel();
            inputClosed = true;
        }
    };
    auto passOutput = [&] {
        while (process.bytesAvailable() > 0 && !m_stopRequested.load()) {
            const QByteArray piece = process.read(kPieceBytes);
            if (piece.isEmpty())
                break;
            const QString text = decoder(piece);
            if (!text.isEmpty())
                OnOutput(&text);
        }
    };
    while (!m_stopRequested.load()) {
        feedInput();
        // There is no event loop on this thread; this wait also moves the process's input and
        // output.
        process.waitForReadyRead(kPollMs);
        passOutput();
        // Output still buffered when the child has ended is passed on before the loop is left.
        if (process.state() == QProcess::NotRunning) {
            passOutput();
            break;
        }
    }
    // A stopped run makes no final null call and skips the self-deletion, as the caller of Stop
    // may be joining this thread.
    if (m_stopRequested.load()) {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(kStartWaitMs);
        }
        m_exitCode = -1;
        m_running = false;
        return;
    }
    // Stored before the final call, so OnOutput can already read ExitCode when it gets null.
    m_exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    OnOutput(nullptr);
    m_running = false;
    if (!(m_flags & kKeepObject)) {
        // Start may still be on its way out of this object
        std::unique_lock lock(m_mutex);
        m_startedCondition.wait(lock, [this] { return m_startReturned; });
        lock.unlock();
        // Without the detach, the destructor would destroy a still joinable thread, since Stop
        // does not join from the thread itself.
        m_thread.detach();
        delete this;
    }
}

void utConsolePipe::OnOutput(const QString* text)
{
    if (!text || !m_echo)
        return;
    QMutexLocker lock(&m_echo->m_mutex);
    QString& window = m_echo->m_text;
    // Example: with a limit of 1000, a window of 746 characters is cut to 491 before the text is
    // added.
    if (window.size() > m_echo->m_limit - kEchoTrimChars)
        window.remove(0, std::min<qsizetype>(kEchoTrimChars, window.size()));
    if (!(m_flags & kPrefixLines)) {
        window += *text;
        return;
    }
    const QString prefix = LinePrefix();
    QString prefixed;
    // Judged after the trim. Example: "a\nb" added to an empty window gets two prefixes; a
    // following "c" continues the line of b and gets none.
    const bool atLineStart = window.isEmpty() || window.endsWith(QLatin1Char('\n'));
    if (atLineStart)
        prefixed += prefix;
    for (qsizetype i = 0; i < text->size(); ++i) {
        const QChar c = text->at(i);
        prefixed += c;
        // a line end keeps its place at the end; the prefix of the next line comes with the next text
        if (c == QLatin1Char('\n') && i + 1 < text->size())
            prefixed += prefix;
    }
    window += prefixed;
}
