// kfxtool nest and nest-esicup: the nesting run as the form runs it, its placements checked by shapely on
// the parts' true outlines (curves included), and the ESICUP form of a strip instance.

#include "tests/support/kfxToolRun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The macro is a string literal joined to the rest at compile time, so the fixtures are found
// whatever folder the tests are started from.
const QString kFixtures = QStringLiteral(KFX_SOURCE_DIR "/tests/nesting/fixtures");

// Runs one job through the tool and then through the Python check, which reads the job and the
// saved result from files. Returns the tool's JSON; the verdict of the check goes to `check`,
// which must not be null.
QJsonObject RunJob(const QTemporaryDir& dir, const QByteArray& job, const QStringList& extra, QString* check)
{
    // Jobs name their outlines by bare file name, so the fixtures are copied into the folder that
    // holds job.json.
    for (const char* name : {"ell.txt", "washer.txt", "plug.txt", "board.txt"})
        QFile::copy(kFixtures + QLatin1Char('/') + QLatin1String(name), dir.filePath(QLatin1String(name)));
    QFile jobFile(dir.filePath(QStringLiteral("job.json")));
    // EXPECT and not ASSERT: the fatal macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_TRUE(jobFile.open(QIODevice::WriteOnly));
    jobFile.write(job);
    jobFile.close();
    const kfxToolRun run = kfxRunTool(QStringList{QStringLiteral("nest"), jobFile.fileName()} + extra);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    QFile out(dir.filePath(QStringLiteral("result.json")));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    // The raw output is saved, not the parsed object, so the check sees exactly what the tool
    // printed. The file is closed before Python opens it.
    out.write(run.out);
    out.close();
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(KFX_SOURCE_DIR "/tests/nesting/nest_check.py"), jobFile.fileName(), out.fileName()});
    // Waits at most 60 seconds. If Python cannot be started its output is empty, and the caller's
    // test for a leading "ok" fails.
    python.waitForFinished(60000);
    *check = QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError()).trimmed();
    return QJsonDocument::fromJson(run.out).object();
}

TEST(KfxNest, PlacementsHoldOnRectangleAndOutlineSheets)
{
    struct Case
    {
        const char* what;
        QByteArray job;
        // The total over all parts of the job, not per part: 4 + 2 + 3 = 9 in the first case and 5
        // + 6 = 11 in the second.
        int copies;
    };
    const Case cases[] = {
        {"rectangle, tool and clearance, gap, mirror, part in part",
         R"({"parts":[{"fixture":"ell.txt","copies":4,"mirror":true},{"fixture":"washer.txt","copies":2},
             {"fixture":"plug.txt","copies":3,"rotationStep":90}],
             "sheet":{"width":120,"height":90},"gap":3,"toolDiameter":2,"clearance":0.5,"corner":2,"direction":1})",
         9},
        {"outline with an island",
         R"({"parts":[{"fixture":"ell.txt","copies":5},{"fixture":"plug.txt","copies":6}],
             "sheet":{"outline":"board.txt"},"gap":2,"toolDiameter":1})",
         11},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        QString check;
        const QJsonObject out = RunJob(dir, c.job, {QStringLiteral("--seconds"), QStringLiteral("1")}, &check);
        EXPECT_TRUE(out.value(QStringLiteral("valid")).toBool()) << c.what;
        // All copies must be placed. The check of the placements alone would not notice a copy
        // that was left out.
        EXPECT_EQ(out.value(QStringLiteral("placed")).toArray().size(), c.copies) << c.what;
        EXPECT_TRUE(check.startsWith(QStringLiteral("ok"))) << c.what << ": " << check.toStdString();
        EXPECT_GT(out.value(QStringLiteral("density")).toDouble(), 0.0) << c.what;
        EXPECT_GT(out.value(QStringLiteral("usedLength")).toDouble(), 0.0) << c.what;
        for (const QJsonValue& v : out.value(QStringLiteral("placed")).toArray()) {
            const QJsonObject p = v.toObject();
            const QJsonArray m = p.value(QStringLiteral("matrix")).toArray();
            // The matrix is stored row by row with three columns, so elements 2 and 5 are the
            // shift in x and y. They must equal the separate fields exactly, because a reader may
            // use either form.
            EXPECT_EQ(m[2].toDouble(), p.value(QStringLiteral("x")).toDouble());
            EXPECT_EQ(m[5].toDouble(), p.value(QStringLiteral("y")).toDouble());
            // Sheets are numbered from 1 in the output, so a 0 would be an index that was not
            // converted.
            EXPECT_GE(p.value(QStringLiteral("sheet")).toInt(), 1);
        }
    }
}

TEST(KfxNest, TraceShowsTheCallsAndNothingFitsGivesNoPlacements)
{
    QTemporaryDir dir;
    QString check;
    // The washer finds no room on this sheet. That is an ordinary outcome and not an error: RunJob
    // still expects status 0, and the result carries one message in place of placements.
    const QJsonObject out =
        RunJob(dir, R"({"units":"inch","parts":[{"fixture":"washer.txt","rotationStep":0}],
                                             "sheet":{"width":20,"height":20},"toolDiameter":0.25})",
               {QStringLiteral("--seconds"), QStringLiteral("0.2"), QStringLiteral("--trace")}, &check);
    EXPECT_TRUE(out.value(QStringLiteral("placed")).toArray().isEmpty());
    EXPECT_FALSE(out.value(QStringLiteral("valid")).toBool());
    EXPECT_EQ(out.value(QStringLiteral("messages")).toArray().size(), 1);
    const QJsonArray calls = out.value(QStringLiteral("calls")).toArray();
    // Fatal, because the lines below index the first and the last call.
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls[0].toArray()[0].toString(), QStringLiteral("NOpenNestLib"));
    // The flags collect over the whole trace, so the test does not depend on where in the sequence
    // each call stands.
    bool sawRadius = false, sawStep = false, sawResolution = false;
    for (const QJsonValue& v : calls) {
        const QJsonArray call = v.toArray();
        const QString name = call[0].toString();
        // The call receives half of the job's toolDiameter, 0.25 / 2 = 0.125, whatever its name
        // says. Passing the full diameter would double the tool's share of the spacing.
        sawRadius = sawRadius || (name == QLatin1String("NSetCutterDiameter") && call[1].toDouble() == 0.125);
        // A rotationStep of 0 in the job is passed on as 360, a full turn, which leaves the part
        // in a single orientation. Element 0 is the call's name, so element 7 is the seventh
        // argument.
        sawStep = sawStep || (name == QLatin1String("NAddPartInfo") && call[7].toDouble() == 360.0);
        sawResolution =
            sawResolution || (name == QLatin1String("NSetResolution") && call[1].toDouble() == 0.01968503937);
    }
    EXPECT_TRUE(sawRadius);
    EXPECT_TRUE(sawStep);
    EXPECT_TRUE(sawResolution);
    // The library must be closed even when nothing was placed.
    EXPECT_EQ(calls.last().toArray()[0].toString(), QStringLiteral("NCloseNestLib"));
}

TEST(KfxNest, EsicupInstanceAndBadJobs)
{
    const kfxToolRun run = kfxRunTool({QStringLiteral("nest-esicup"), QStringLiteral(KFX_TEST_DATA "/esicup/fu.json"),
                                       QStringLiteral("--seconds"), QStringLiteral("1")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QJsonObject out = QJsonDocument::fromJson(run.out).object();
    EXPECT_TRUE(out.value(QStringLiteral("valid")).toBool());
    // The density has a floor, so a valid but loose layout fails too. The length is bounded from
    // below: a strip of 30.8 or shorter is taken as a wrong result, not as a better one.
    EXPECT_GT(out.value(QStringLiteral("density")).toDouble(), 0.7);
    EXPECT_GT(out.value(QStringLiteral("length")).toDouble(), 30.8);
    EXPECT_TRUE(out.contains(QStringLiteral("ms")));

    QTemporaryDir dir;
    // One job for each kind of refusal: no parts, an outline file that does not exist, a count
    // that is text, a width beyond the usable range with a negative gap, a sheet without size or
    // outline, an unknown unit, and text that is not JSON.
    const char* bad[] = {
        R"({"parts":[]})",
        R"({"parts":[{"fixture":"missing.txt"}],"sheet":{"width":10,"height":10}})",
        R"({"parts":[{"fixture":"plug.txt","copies":"abc"}],"sheet":{"width":10,"height":10}})",
        R"({"parts":[{"fixture":"plug.txt"}],"sheet":{"width":1e308,"height":10},"gap":-1})",
        R"({"parts":[{"fixture":"plug.txt"}],"sheet":{}})",
        R"({"units":"cm","parts":[{"fixture":"plug.txt"}],"sheet":{"width":10,"height":10}})",
        "not json",
    };
    // With plug.txt in place, the jobs that use it can fail only for their own mistake and not for
    // a missing file.
    QFile::copy(kFixtures + QStringLiteral("/plug.txt"), dir.filePath(QStringLiteral("plug.txt")));
    for (const char* job : bad) {
        QFile f(dir.filePath(QStringLiteral("bad.json")));
        // The same file is used for each job; truncating keeps the end of a longer job from
        // trailing behind a shorter one.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(job);
        f.close();
        const kfxToolRun r = kfxRunTool({QStringLiteral("nest"), f.fileName()});
        // Exactly 2, so that a crash or some other failure does not pass as a refusal. The message
        // must also reach the error stream.
        EXPECT_EQ(r.status, 2) << job;
        EXPECT_FALSE(r.err.isEmpty()) << job;
    }
}

} // namespace
