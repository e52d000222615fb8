// Fuzz target of the command files that post-processor definitions name for direct output and for programs run
// after writing: the input is written to a command file, read as the toolpath saver reads it (the program on
// line 1, the argument format on line 2), and the format is split into arguments and filled for both kinds of
// field ("%s", and "%1" with "%2"). A refusal is an answer; anything else going wrong is a fault.

#include "machining/mcToolpathSaver.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path = QDir::tempPath() + QStringLiteral("/fuzz_command_file_%1.txt").arg(getpid());
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    QString program, format;
    if (!mcToolpathSaver::ReadCommandFile(path, program, format))
        abort();
    if (program.size() > 254 * 4 || format.size() > 254 * 4)
        abort();
    QStringList arguments;
    const QStringList s{QStringLiteral("%s")};
    if (mcToolpathSaver::BuildArguments(format, s, {QStringLiteral("/tmp/a b.nc")}, s, arguments)) {
        int filled = 0;
        for (const QString& a : arguments)
            filled += a.count(QStringLiteral("/tmp/a b.nc"));
        if (filled < 1)
            abort();
    }
    const QStringList fields{QStringLiteral("%1"), QStringLiteral("%2")};
    mcToolpathSaver::BuildArguments(format, fields, {QStringLiteral("in"), QStringLiteral("out")},
                                    {QStringLiteral("%1")}, arguments);
    const QString definition = QDir::tempPath() + QStringLiteral("/fuzz_def/x.pp");
    const QString resolved = mcToolpathSaver::ResolveInDefinitionFolder(definition, program);
    if (!resolved.isEmpty() && !resolved.startsWith(QDir::tempPath() + QStringLiteral("/fuzz_def/")))
        abort();
    QFile::remove(path);
    return 0;
}
