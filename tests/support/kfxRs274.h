#pragma once
// The machine file of a toolpath archive as LinuxCNC's standalone interpreter reads it: `kfxtool pp-run` with the
// LinuxCNC millimetre post-processor writes it into the test's folder, /usr/bin/rs274 interprets it there (each run
// in its own folder, which keeps the interpreter's parameter file), and the feed moves' end points come back.

#include "tests/support/kfxToolRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <array>
#include <vector>

inline bool kfxHasRs274()
{
    return QFile::exists(QStringLiteral("/usr/bin/rs274"));
}

struct kfxRs274Run
{
    int ppStatus = -1;     // pp-run's exit status
    QString ppError;       // its standard error
    bool finished = false; // the interpreter ended within 30 s
    QString text;          // the interpreter's whole output
    std::vector<std::array<double, 3>> feeds; // STRAIGHT_FEED and ARC_FEED end points in order
};

inline kfxRs274Run kfxInterpretToolpath(const QTemporaryDir& dir, const QString& archive)
{
    kfxRs274Run run;
    const QString job = dir.filePath(QStringLiteral("rs274-job.json"));
    QFile jobFile(job);
    if (jobFile.open(QIODevice::WriteOnly))
        jobFile.write(QJsonDocument(QJsonObject{{QStringLiteral("units"), QStringLiteral("MM")},
                                                {QStringLiteral("toolpaths"),
                                                 QJsonArray{QJsonObject{{QStringLiteral("archive"), archive}}}}})
                          .toJson());
    jobFile.close();
    const QString ngc = dir.filePath(QStringLiteral("rs274-out.ngc"));
    const kfxToolRun pp =
        kfxRunTool({QStringLiteral("pp-run"), QStringLiteral("--pp"),
                    QStringLiteral(KFX_SOURCE_DIR "/data/PostP/LinuxCNC_mm.pp"), QStringLiteral("--toolpath"), job,
                    QStringLiteral("--out"), ngc, QStringLiteral("--time"), QStringLiteral("2026-01-01 00:00")});
    run.ppStatus = pp.status;
    run.ppError = QString::fromUtf8(pp.err);
    const QString table = dir.filePath(QStringLiteral("rs274-tools.tbl"));
    QFile tableFile(table);
    if (tableFile.open(QIODevice::WriteOnly))
        tableFile.write("T1 P1 D6 Z0\n");
    tableFile.close();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral("/usr/bin/rs274"), {QStringLiteral("-t"), table, QStringLiteral("-g"), ngc});
    p.closeWriteChannel();
    run.finished = p.waitForFinished(30000);
    run.text = QString::fromUtf8(p.readAll());
    const QRegularExpression feed(QStringLiteral(R"(^\s*\d+\s+N\S*\s+(STRAIGHT_FEED|ARC_FEED)\(([^)]*)\))"));
    for (const QString& line : run.text.split(u'\n')) {
        const QRegularExpressionMatch m = feed.match(line);
        if (!m.hasMatch())
            continue;
        const QStringList v = m.captured(2).split(u',');
        if (m.captured(1) == QLatin1String("ARC_FEED") && v.size() >= 6)
            run.feeds.push_back({v[0].toDouble(), v[1].toDouble(), v[5].toDouble()});
        else if (v.size() >= 3)
            run.feeds.push_back({v[0].toDouble(), v[1].toDouble(), v[2].toDouble()});
    }
    return run;
}
