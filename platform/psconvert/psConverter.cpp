#include "platform/psconvert/psConverter.h"

#include "platform/psconvert/psFlatPostScript.h"
#include "util/utConsolePipe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace {

std::atomic<int> s_timeLimitSeconds{psConverter::kDefaultTimeLimitSeconds};

// The most of a program's output kept for the note.
constexpr qsizetype kKeptOutput = 4096;

// One program's run: its output kept (the end of it), the end waited for.
class ProgramRun : public utConsolePipe
{
public:
    ProgramRun() : utConsolePipe(kKeepObject) {}
    ~ProgramRun() override { Stop(); }

    void OnOutput(const QString* text) override
    {
        std::lock_guard lock(m_mutex);
        if (!text) {
            m_ended = true;
            m_condition.notify_all();
            return;
        }
        m_output += *text;
        if (m_output.size() > 2 * kKeptOutput)
            m_output.remove(0, m_output.size() - kKeptOutput);
    }

    // True when the program ended by itself within the limit with exit code 0; a program still running at the
    // limit is killed.
    bool Run(const QStringList& command, QString& note)
    {
        if (Start(command) != kStarted) {
            note = QStringLiteral("%1 did not start").arg(command.front());
            return false;
        }
        bool ended = false;
        {
            std::unique_lock lock(m_mutex);
            ended = m_condition.wait_for(lock, std::chrono::seconds(psConverter::TimeLimit()),
                                         [this] { return m_ended; });
        }
        if (!ended) {
            Stop();
            note = QStringLiteral("%1 did not end within %2 s and was stopped")
                       .arg(QFileInfo(command.front()).fileName())
                       .arg(psConverter::TimeLimit());
            return false;
        }
        Stop(); // the reader thread is on its way out
        const int code = ExitCode();
        std::lock_guard lock(m_mutex);
        note = QStringLiteral("%1 ended with %2\n%3").arg(QFileInfo(command.front()).fileName()).arg(code)
                   .arg(m_output.right(kKeptOutput));
        return code == 0;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    QString m_output;
    bool m_ended = false;
};

QString Program(const char* name)
{
    const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
    return found.isEmpty() ? QString::fromLatin1(name) : found;
}

void Note(char* messages, int size, const QString& note)
{
    if (!messages || size <= 0)
        return;
    const QByteArray text = note.toUtf8();
    const int n = std::min<int>(int(text.size()), size - 1);
    std::memcpy(messages, text.constData(), size_t(n));
    messages[n] = '\0';
}

} // namespace

void psConverter::SetTimeLimit(int seconds)
{
    s_timeLimitSeconds = std::max(1, seconds);
}

int psConverter::TimeLimit()
{
    return s_timeLimitSeconds.load();
}

bool psConverter::ParseCommand(const char* command, int length, QString& output, QString& input)
{
    if (!command || length <= 0)
        return false;
    const QByteArray text(command, length);
    // the library's path, then the parts in angle brackets
    QList<QByteArray> parts;
    qsizetype i = text.indexOf('<');
    while (i >= 0) {
        const qsizetype end = text.indexOf('>', i + 1);
        if (end < 0)
            return false;
        parts << text.mid(i + 1, end - i - 1);
        i = text.indexOf('<', end + 1);
    }
    const qsizetype o = parts.indexOf(QByteArray("-o"));
    if (o < 0 || o + 2 >= parts.size() || parts[o + 1].isEmpty() || parts[o + 2].isEmpty())
        return false;
    output = QString::fromLocal8Bit(parts[o + 1]);
    input = QString::fromLocal8Bit(parts[o + 2]);
    return true;
}

int psRunConverter(const char* command, int length, char* messages, int size)
{
    QString output;
    QString input;
    if (!psConverter::ParseCommand(command, length, output, input)) {
        Note(messages, size, QStringLiteral("the command names no output and input"));
        return psConverter::kBadCommand;
    }
    // Under -dSAFER ghostscript still lets a file write anywhere in the temporary folder. Each program gets a
    // temporary folder of its own, beside (not above) the files it reads and writes, so that the file can neither
    // touch ghostscript's output nor leave anything for pstoedit; all of it goes when the run ends.
    QTemporaryDir work(QDir(QDir::tempPath()).filePath(QStringLiteral("YPSgs-XXXXXX")));
    if (!work.isValid() || !QDir(work.path()).mkdir(QStringLiteral("gs")) ||
        !QDir(work.path()).mkdir(QStringLiteral("pstoedit"))) {
        Note(messages, size, QStringLiteral("no temporary folder in %1").arg(QDir::tempPath()));
        return psConverter::kNoTemporaryFile;
    }
    const QString plain = work.filePath(QStringLiteral("plain.ps"));
    const QString flat = work.filePath(QStringLiteral("flat.ps"));
    auto environment = [&work](const char* scratch) {
        QStringList entries;
        for (const QString& entry : QProcessEnvironment::systemEnvironment().toStringList())
            if (!entry.startsWith(QLatin1String("TMPDIR=")) && !entry.startsWith(QLatin1String("TEMP=")) &&
                !entry.startsWith(QLatin1String("TMP=")))
                entries << entry;
        for (const char* name : {"TMPDIR=", "TEMP=", "TMP="})
            entries << QLatin1String(name) + work.filePath(QString::fromLatin1(scratch));
        return entries;
    };

    QString note;
    // ghostscript takes "%" in the output's name as a page-number field
    QString outputOption = plain;
    outputOption.replace(QLatin1Char('%'), QLatin1String("%%"));
    // An EPS gets its bounding box as its page (-dEPSCrop): on the default page ps2write would drop every path
    // outside it. The shift this brings is undone when the contours are moved onto the page box.
    // An absolute path never reads as an option.
    const QString source = QFileInfo(input).absoluteFilePath();
    {
        ProgramRun gs;
        gs.SetEnvironment(environment("gs"));
        if (!gs.Run({Program("gs"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
                     QStringLiteral("-q"), QStringLiteral("-dEPSCrop"), QStringLiteral("-sDEVICE=ps2write"),
                     QStringLiteral("-sOutputFile=") + outputOption, source},
                    note)) {
            Note(messages, size, note);
            return psConverter::kInterpreterFailed;
        }
    }
    {
        ProgramRun pstoedit;
        pstoedit.SetEnvironment(environment("pstoedit"));
        if (!pstoedit.Run({Program("pstoedit"), QStringLiteral("-f"), QStringLiteral("ps"), QStringLiteral("-dt"),
                           plain, flat},
                          note)) {
            Note(messages, size, note);
            return psConverter::kFlattenerFailed;
        }
    }
    QFile in(flat);
    QSaveFile out(output);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly) || !psWriteDescription(in, out) ||
        !out.commit()) {
        Note(messages, size, QStringLiteral("the description %1 could not be written").arg(output));
        return psConverter::kDescriptionFailed;
    }
    Note(messages, size, note);
    return psConverter::kConverted;
}
