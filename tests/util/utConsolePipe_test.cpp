// The console pipe: a child's output arrives piece by piece on the reader thread and ends with null; the object
// deletes itself at the end unless kept; a kept console runs further commands; line prefixes, Latin-1 text,
// start failures, exit codes and Stop.

#include "util/utConsolePipe.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// The record is shared between the test and the pipe, so it can still be read after the pipe has
// deleted itself. The mutex guards the plain fields, which the reader thread fills. Once
// WaitForEnd has returned true, a test reads them without the lock, because the end call released
// the mutex after the last change.
struct Record
{
    std::mutex mutex;
    std::condition_variable condition;
    QString output;
    std::vector<int> pieceSizes;
    int ends = 0;
    bool outputAfterEnd = false;
    std::thread::id thread;
    // Atomic because the destructor raises it without taking the mutex while a test may be polling
    // it.
    std::atomic<int> destroyed{0};

    // Returns false when the time runs out. The count of ends is not reset, so a wait that begins
    // after the end returns at once.
    bool WaitForEnd(int seconds = 10)
    {
        std::unique_lock lock(mutex);
        return condition.wait_for(lock, std::chrono::seconds(seconds), [this] { return ends > 0; });
    }
};

class RecordingPipe : public utConsolePipe
{
public:
    RecordingPipe(unsigned flags, std::shared_ptr<Record> record, utConsoleEcho* echo = nullptr)
        : utConsolePipe(flags, echo), m_record(std::move(record))
    {
    }
    ~RecordingPipe() override
    {
        // The reader thread calls the virtual OnOutput, which uses m_record. It has to be stopped
        // here, while this part of the object still exists; stopping in the base destructor would
        // be too late.
        Stop();
        ++m_record->destroyed;
    }
    void OnOutput(const QString* text) override
    {
        // The base handles the text before the end is signalled, so a test woken by WaitForEnd
        // finds that work done, such as the echo window's text.
        utConsolePipe::OnOutput(text);
        std::lock_guard lock(m_record->mutex);
        m_record->thread = std::this_thread::get_id();
        if (!text) {
            ++m_record->ends;
            m_record->condition.notify_all();
            return;
        }
        if (m_record->ends)
            m_record->outputAfterEnd = true;
        m_record->output += *text;
        // Counted in UTF-8 bytes, not characters, because the limit on a piece is in bytes: "é" is
        // one QChar but two bytes.
        m_record->pieceSizes.push_back(int(text->toUtf8().size()));
    }

private:
    std::shared_ptr<Record> m_record;
};

// The text is an argument of its own behind "%s", so percent signs and backslashes in it are
// printed as they are instead of being read as a format.
QStringList Printf(const QString& text)
{
    return {QStringLiteral("printf"), QStringLiteral("%s"), text};
}

TEST(utConsolePipe, OutputComesInPiecesOnTheReaderThreadAndEndsOnceWithNull)
{
    auto record = std::make_shared<Record>();
    // A pipe on the stack needs kKeepObject, since deleting itself would free memory that did not
    // come from new.
    RecordingPipe pipe(utConsolePipe::kKeepObject, record);
    const QString text = QString(600, QLatin1Char('x')) + QStringLiteral("\nend\n");
    ASSERT_EQ(pipe.Start(Printf(text)), utConsolePipe::kStarted);
    ASSERT_TRUE(record->WaitForEnd());
    // Stopping after the end keeps the child's own exit code, 0 here.
    pipe.Stop();
    EXPECT_EQ(record->output, text);
    EXPECT_EQ(record->ends, 1);
    EXPECT_FALSE(record->outputAfterEnd);
    EXPECT_GE(record->pieceSizes.size(), 3u); // 605 bytes in pieces of at most 255
    for (int size : record->pieceSizes)
        EXPECT_LE(size, utConsolePipe::kPieceBytes);
    EXPECT_NE(record->thread, std::this_thread::get_id());
    EXPECT_EQ(pipe.ExitCode(), 0);
    EXPECT_FALSE(pipe.IsRunning());
    EXPECT_EQ(record->destroyed.load(), 0);
}

TEST(utConsolePipe, WithoutKeepTheObjectDeletesItselfWhenItsOutputEnds)
{
    auto record = std::make_shared<Record>();
    // Nothing here deletes the pipe, and after a successful Start the pointer must not be used
    // again: the object may already be gone. The test looks only at the record.
    auto* pipe = new RecordingPipe(0, record);
    ASSERT_EQ(pipe->Start(Printf(QStringLiteral("bye"))), utConsolePipe::kStarted);
    ASSERT_TRUE(record->WaitForEnd());
    QElapsedTimer timer;
    timer.start();
    // The destructor runs after the end call, so WaitForEnd alone does not show that the object is
    // gone.
    while (record->destroyed.load() == 0 && timer.elapsed() < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(record->destroyed.load(), 1);
    EXPECT_EQ(record->output, QStringLiteral("bye"));
}

TEST(utConsolePipe, StartAnswersForEmptyMissingAndBusyCommands)
{
    auto record = std::make_shared<Record>();
    RecordingPipe pipe(utConsolePipe::kKeepObject, record);
    EXPECT_EQ(pipe.Start({}), utConsolePipe::kNotStarted);
    EXPECT_EQ(pipe.Start({QString()}), utConsolePipe::kNotStarted);
    EXPECT_EQ(pipe.Start({QStringLiteral("/nonexistent/program")}), utConsolePipe::kNotStarted);
    // A failed start makes no end call, so a caller must go by the returned value instead of
    // waiting.
    EXPECT_EQ(record->ends, 0);
    // A running pipe without a kept console takes no second command.
    ASSERT_EQ(pipe.Start({QStringLiteral("sleep"), QStringLiteral("5")}), utConsolePipe::kStarted);
    EXPECT_EQ(pipe.Start(Printf(QStringLiteral("x"))), utConsolePipe::kBusy);
    // Stop ends it at once, the child killed, without the end call.
    QElapsedTimer timer;
    timer.start();
    pipe.Stop();
    // The child would sleep for 5 seconds, so less than 3 shows that Stop did not wait for it to
    // finish.
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_FALSE(pipe.IsRunning());
    // A child killed by Stop leaves -1 instead of an exit code of its own.
    EXPECT_EQ(pipe.ExitCode(), -1);
    EXPECT_EQ(record->ends, 0);
    // The object can run again afterwards; a failing child's exit code is kept.
    ASSERT_EQ(pipe.Start({QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("exit 3")}),
              utConsolePipe::kStarted);
    // The stopped run added no end to this record, so this wait really is for the second child.
    ASSERT_TRUE(record->WaitForEnd());
    pipe.Stop();
    EXPECT_EQ(pipe.ExitCode(), 3);
}

TEST(utConsolePipe, ArgumentsReachTheChildAsTheyAreWithoutAShell)
{
    auto record = std::make_shared<Record>();
    RecordingPipe pipe(utConsolePipe::kKeepObject, record);
    // A shell would change this word by running the substitution, removing quotes, splitting at
    // the semicolon and expanding the star.
    const QString word = QStringLiteral("$(echo no) 'a' \"b\" ; *");
    ASSERT_EQ(pipe.Start(Printf(word)), utConsolePipe::kStarted);
    ASSERT_TRUE(record->WaitForEnd());
    EXPECT_EQ(record->output, word);
}

TEST(utConsolePipe, AKeptConsoleRunsFurtherCommandsAndInputReachesTheChild)
{
    auto record = std::make_shared<Record>();
    RecordingPipe pipe(utConsolePipe::kKeepObject | utConsolePipe::kKeepConsole, record);
    // The first command and a second one, quoted for the shell so that its words stay whole.
    ASSERT_EQ(pipe.Start(Printf(QStringLiteral("one it's\n"))), utConsolePipe::kStarted);
    // Accepted even if the first command is still running, where a pipe without kKeepConsole
    // answers kBusy.
    EXPECT_EQ(pipe.Start(Printf(QStringLiteral("two $HOME\n"))), utConsolePipe::kStarted);
    // This goes to the shell's input as a command line, so what comes back is its output, "three",
    // not the text written.
    ASSERT_TRUE(pipe.Write(QStringLiteral("printf three\n")));
    pipe.CloseInput(); // the shell ends at the end of its input
    ASSERT_TRUE(record->WaitForEnd());
    EXPECT_EQ(record->output, QStringLiteral("one it's\ntwo $HOME\nthree"));

    // Text written to a plain child's input: cat gives it back.
    auto catRecord = std::make_shared<Record>();
    // A fresh record is needed, as the first one has already counted an end and would not wait.
    RecordingPipe cat(utConsolePipe::kKeepObject, catRecord);
    ASSERT_EQ(cat.Start({QStringLiteral("cat")}), utConsolePipe::kStarted);
    cat.Write(QStringLiteral("abc"));
    cat.Write(QStringLiteral("déf\n"));
    cat.CloseInput();
    EXPECT_FALSE(cat.Write(QStringLiteral("late")));
    ASSERT_TRUE(catRecord->WaitForEnd());
    EXPECT_EQ(catRecord->output, QStringLiteral("abcdéf\n"));
}

TEST(utConsolePipe, TheEchoWindowPrefixesLinesAndDropsItsFrontNearItsLimit)
{
    struct Case
    {
        unsigned flags;
        QString printed;
        bool prefixed;
    };
    const std::vector<Case> cases = {
        {0, QStringLiteral("a\nb\n"), false},
        {utConsolePipe::kPrefixLines, QStringLiteral("a\nb\n"), true},
        {utConsolePipe::kPrefixLines, QStringLiteral("a\nb"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printed.toStdString());
        auto record = std::make_shared<Record>();
        // The limit is far above the text, so nothing is dropped. The echo is declared before the
        // pipe and so outlives it.
        utConsoleEcho echo(100000);
        RecordingPipe pipe(utConsolePipe::kKeepObject | c.flags, record, &echo);
        ASSERT_EQ(pipe.Start(Printf(c.printed)), utConsolePipe::kStarted);
        ASSERT_TRUE(record->WaitForEnd());
        const QString p = pipe.LinePrefix();
        EXPECT_TRUE(p.startsWith(QStringLiteral("PIPE ")) && p.endsWith(QStringLiteral(": ")));
        // mid(2) skips "a\n". For "a\nb" this gives prefix, "a\n", prefix, "b": an unfinished last
        // line is prefixed too, while a final newline brings no prefix after it.
        const QString expected = c.prefixed ? p + QStringLiteral("a\n") + p + c.printed.mid(2) : c.printed;
        EXPECT_EQ(echo.Text(), expected);
    }
    // 1000 characters into a window of 600: its front goes 255 characters at a time.
    auto record = std::make_shared<Record>();
    utConsoleEcho echo(600);
    RecordingPipe pipe(utConsolePipe::kKeepObject, record, &echo);
    QString digits;
    for (int i = 0; i < 1000; ++i)
        digits += QChar(u'0' + i % 10);
    ASSERT_EQ(pipe.Start(Printf(digits)), utConsolePipe::kStarted);
    ASSERT_TRUE(record->WaitForEnd());
    // The window may exceed its limit by up to one piece, 600 + 255 = 855 characters, still fewer
    // than the 1000 printed.
    EXPECT_LE(echo.Text().size(), 600 + utConsolePipe::kPieceBytes);
    EXPECT_TRUE(digits.endsWith(echo.Text()));
    EXPECT_LT(echo.Text().size(), digits.size());
}

TEST(utConsolePipe, Latin1TextPassesAsLatin1)
{
    auto record = std::make_shared<Record>();
    RecordingPipe pipe(utConsolePipe::kKeepObject | utConsolePipe::kLatin1Text, record);
    // od prints the bytes it receives in hex, which shows how the pipe encoded the input.
    ASSERT_EQ(pipe.Start({QStringLiteral("od"), QStringLiteral("-An"), QStringLiteral("-tx1")}),
              utConsolePipe::kStarted);
    pipe.Write(QStringLiteral("é"));
    pipe.CloseInput();
    ASSERT_TRUE(record->WaitForEnd());
    EXPECT_EQ(record->output.trimmed(), QStringLiteral("e9")); // one byte, not UTF-8's c3 a9
    // A UTF-8 character cut between two pieces is read whole.
    auto utf8 = std::make_shared<Record>();
    RecordingPipe plain(utConsolePipe::kKeepObject, utf8);
    // 254 letters and the two bytes of "é" make 256, so a full first piece of 255 bytes ends in
    // the middle of the character.
    const QString text = QString(254, QLatin1Char('a')) + QStringLiteral("é");
    ASSERT_EQ(plain.Start(Printf(text)), utConsolePipe::kStarted);
    ASSERT_TRUE(utf8->WaitForEnd());
    EXPECT_EQ(utf8->output, text);
}

} // namespace
