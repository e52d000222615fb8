#pragma once
// Runs the built developer tool kfxtool from a test and collects its exit status and output.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

struct kfxToolRun
{
    int status = -1; // -1 when the tool did not end normally within a minute
    QByteArray out;
    QByteArray err;
};

// Runs `program` with `args` in `p`, whose environment the caller has set.
inline kfxToolRun kfxRunProgram(QProcess& p, const QString& program, const QStringList& args)
{
    p.start(program, args);
    kfxToolRun r;
    if (!p.waitForFinished(60000))
        return r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// `locale`, when given, becomes the tool's LC_ALL and LANG.
inline kfxToolRun kfxRunTool(const QStringList& args, const char* locale = nullptr)
{
    QProcess p;
    if (locale) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
        env.insert(QStringLiteral("LANG"), QString::fromLatin1(locale));
        p.setProcessEnvironment(env);
    }
    return kfxRunProgram(p, QStringLiteral(KFX_BINARY_DIR "/bin/kfxtool"), args);
}
