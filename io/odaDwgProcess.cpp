/*
 * Runs a script under Node.js on a DWG file and parses the JSON it prints into a drawing. Read
 * first checks that node, the script and its package files exist, then starts the process and
 * gathers both output channels while watching a time limit and an output cap. Only a normal exit
 * with status 0 leads to parsing. Read clears m_error at its start, and each failure return leaves
 * its text there.
 */
#include "io/odaDwgProcess.h"

#include "platform/dwg/odaDwgJson.h"
#include "util/utInstallFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

namespace {

QString& ScriptOverride()
{
    static QString path;
    return path;
}

} // namespace

bool odaDwgProcess::LooksLikeDwg(const QByteArray& bytes)
{
    // The length test comes first because digit reads up to byte 5 unchecked. For example,
    // "AC1015" passes as four digits, while "AC1.50" fails that test at the dot and is taken by
    // the second form.
    if (bytes.size() < 6 || !bytes.startsWith("AC"))
        return false;
    auto digit = [&](int i) { return bytes[i] >= '0' && bytes[i] <= '9'; };
    // "AC1001" to "AC1032" (and the other four-digit codes); before them "AC1.40", "AC1.50", "AC2.10", "AC2.21"
    // and "AC2.22"
    if (digit(2) && digit(3) && digit(4) && digit(5))
        return true;
    return digit(2) && bytes[3] == '.' && digit(4) && digit(5);
}

void odaDwgProcess::SetScriptPath(const QString& path)
{
    ScriptOverride() = path;
}

QString odaDwgProcess::ScriptPath()
{
    // An override is returned as it stands, even if no such file exists; the other places count
    // only when the file is there, the installation ahead of the build folder.
    if (!ScriptOverride().isEmpty())
        return ScriptOverride();
    QStringList candidates;
    const QString install = GetInstallFolder();
    if (!install.isEmpty())
        candidates << install + QStringLiteral("DWG/dwg-entities.mjs");
#ifdef KFX_DWG_BUILD_FOLDER
    candidates << QStringLiteral(KFX_DWG_BUILD_FOLDER "/dwg-entities.mjs");
#endif
    for (const QString& c : candidates)
        if (QFileInfo::exists(c))
            return QFileInfo(c).absoluteFilePath();
    return QString();
}

bool odaDwgProcess::Read(const QString& path, odaDrawing& drawing, odaReaderHost& host,
                         std::pmr::memory_resource* resource)
{
    m_error.clear();
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty()) {
        m_error = QStringLiteral("Reading DWG files needs Node.js (the program \"node\"), which was not found.");
        return false;
    }
    const QString script = ScriptPath();
    if (script.isEmpty()) {
        m_error = QStringLiteral("Reading DWG files needs the script DWG/dwg-entities.mjs of the installation, "
                                 "which was not found.");
        return false;
    }
    const QDir folder = QFileInfo(script).absoluteDir();
    if (!QFileInfo::exists(folder.filePath(QStringLiteral("dist/libredwg-web.js"))) ||
        !QFileInfo::exists(folder.filePath(QStringLiteral("wasm/libredwg-web.wasm")))) {
        m_error = QStringLiteral("Reading DWG files needs the package @mlightcad/libredwg-web (dist/ and wasm/) "
                                 "beside %1, which was not found.")
                      .arg(script);
        return false;
    }

    QProcess process;
    process.setProgram(node);
    process.setArguments({QStringLiteral("--no-warnings"), script, QFileInfo(path).absoluteFilePath()});
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(10000)) {
        m_error = QStringLiteral("Node.js could not be started: %1").arg(process.errorString());
        return false;
    }
    QByteArray out, err;
    QDeadlineTimer deadline(timeLimitMs);
    bool finished = false;
    // Slices of at most 200 ms let the loop check its limits between reads. The state test ends it
    // when the process is already gone, where waitForFinished returns false. Both channels are
    // read after the wait, so the final pass still collects the last output.
    while (!finished) {
        if (deadline.hasExpired()) {
            process.kill();
            process.waitForFinished(5000);
            m_error = QStringLiteral("Reading the DWG file took longer than %1 s and was stopped.").arg(timeLimitMs / 1000);
            return false;
        }
        const int slice = int(std::min<qint64>(200, std::max<qint64>(1, deadline.remainingTime())));
        finished = process.waitForFinished(slice) || process.state() == QProcess::NotRunning;
        out += process.readAllStandardOutput();
        const QByteArray e = process.readAllStandardError();
        // Only the first 4096 bytes of error text are kept; the rest is read and dropped.
        if (err.size() < 4096)
            err += e.left(4096 - err.size());
        // The size is tested after appending, so the last batch may pass the cap before the
        // process is killed. The shift by 20 turns bytes into MB: 536870912 gives 512.
        if (out.size() > outputCap) {
            process.kill();
            process.waitForFinished(5000);
            m_error = QStringLiteral("The DWG file gave more than %1 MB of data and was not read.").arg(outputCap >> 20);
            return false;
        }
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString why = QString::fromUtf8(err).trimmed().section(QLatin1Char('\n'), 0, 0);
        m_error = why.isEmpty() ? QStringLiteral("The DWG reader ended with status %1.").arg(process.exitCode())
                                : why;
        return false;
    }
    std::string error;
    if (!odaReadDwgJson(std::string_view(out.constData(), size_t(out.size())), drawing, host, &error, resource)) {
        m_error = QString::fromStdString(error);
        return false;
    }
    return true;
}
