// kfxtool calc pocket and calc drill: the toolpaths of a job as the forms calculate them, their JSON, their
// parameter errors and answered questions, and LinuxCNC's interpreter reading their machine files (written by
// pp-run) without an error at the depths and places the toolpaths hold.

#include "tests/support/kfxToolRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// A 40 x 40 square from (10, 10) and a circle of radius 10 about (80, 70).
constexpr const char* kShapes = "contour closed\n p 10 10 0\n l 50 10 0\n l 50 50 0\n l 10 50 0\nend\n"
                                "contour closed\n p 70 70 0\n a 90 70 0 1\n a 70 70 0 1\nend\n";

// Each test drives the tool by its command line alone and judges it by its exit status, its JSON
// and, where the interpreter is installed, the machine file. All files lie in a temporary folder
// that disappears with the fixture.
class KfxCalcPocketDrill : public ::testing::Test
{
protected:
    // The folder is checked first, since the shapes file and every later output are written into
    // it.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        fixture = Write(QStringLiteral("shapes.txt"), kShapes);
    }
    // The file is closed when the function returns, so its content is complete on disk before
    // another program opens the returned path. Writing the same name again replaces the content.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Checks the exit status with the tool's error output as explanation. Output that is not JSON
    // yields an empty object, so a broken run shows up as failed comparisons in the caller and not
    // as a crash.
    QJsonObject Calc(const QStringList& args, int status = 0)
    {
        const kfxToolRun r = kfxRunTool(QStringList{QStringLiteral("calc")} + args);
        EXPECT_EQ(r.status, status) << r.err.constData();
        return QJsonDocument::fromJson(r.out).object();
    }

    // The feed moves (STRAIGHT_FEED and ARC_FEED end points) of the machine file of a toolpath archive, as
    // LinuxCNC's standalone interpreter reads it; `text` gets its whole output.
    std::vector<std::array<double, 3>> Interpret(const QString& toolpath, QString& text)
    {
        const QString job =
            Write(QStringLiteral("job.json"),
                  QJsonDocument(QJsonObject{{QStringLiteral("units"), QStringLiteral("MM")},
                                            {QStringLiteral("toolpaths"),
                                             QJsonArray{QJsonObject{{QStringLiteral("archive"), toolpath}}}}})
                      .toJson());
        const QString ngc = dir.filePath(QStringLiteral("out.ngc"));
        // The time is passed in so that the machine file does not depend on the clock.
        const kfxToolRun r =
            kfxRunTool({QStringLiteral("pp-run"), QStringLiteral("--pp"),
                        QStringLiteral(KFX_SOURCE_DIR "/data/PostP/LinuxCNC_mm.pp"), QStringLiteral("--toolpath"), job,
                        QStringLiteral("--out"), ngc, QStringLiteral("--time"), QStringLiteral("2026-01-01 00:00")});
        EXPECT_EQ(r.status, 0) << r.err.constData();
        // Tool 1 has no length offset, so the heights read back are those written in the machine
        // file.
        const QString table = Write(QStringLiteral("tools.tbl"), "T1 P1 D6 Z0\n");
        QProcess p;
        // With both channels merged, messages from the error channel are also part of the text
        // searched for "error" below.
        p.setProcessChannelMode(QProcess::MergedChannels);
        // The interpreter keeps its parameter file in its working folder: each run its own.
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral("/usr/bin/rs274"), {QStringLiteral("-t"), table, QStringLiteral("-g"), ngc});
        // Closes the input, so that an interpreter waiting for an answer gets an end of file and
        // does not hang until the time limit.
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(30000));
        text = QString::fromUtf8(p.readAll());
        // Matches a running number, the N word, the call's name and its arguments. A line such as
        // "5 N10 STRAIGHT_FEED(13, 13, -5, 0, 0, 0)" gives the name and the argument list; rapid
        // moves do not match and are left out.
        const QRegularExpression feed(QStringLiteral(R"(^\s*\d+\s+N\S*\s+(STRAIGHT_FEED|ARC_FEED)\(([^)]*)\))"));
        std::vector<std::array<double, 3>> points;
        for (const QString& line : text.split(u'\n')) {
            const QRegularExpressionMatch m = feed.match(line);
            if (!m.hasMatch())
                continue;
            const QStringList v = m.captured(2).split(u',');
            // The two calls order their arguments differently. A straight feed starts with X, Y
            // and Z, while an arc in the XY plane gives its end point, its centre and its rotation
            // before the end height, which is therefore at index 5.
            if (m.captured(1) == QLatin1String("ARC_FEED"))
                points.push_back({v[0].toDouble(), v[1].toDouble(), v[5].toDouble()});
            else
                points.push_back({v[0].toDouble(), v[1].toDouble(), v[2].toDouble()});
        }
        EXPECT_FALSE(text.contains(QStringLiteral("error"), Qt::CaseInsensitive)) << text.toStdString();
        // The absence of errors alone would also hold for a run that stopped early; reaching the
        // program's end shows that the whole file was read.
        EXPECT_TRUE(text.contains(QStringLiteral("PROGRAM_END()")));
        return points;
    }
    // An empty list gives 1e9, so callers check first that there are points.
    static double LowestZ(const std::vector<std::array<double, 3>>& points)
    {
        double z = 1e9;
        for (const auto& p : points)
            z = std::min(z, p[2]);
        return z;
    }
    // The interpreter is an optional program. Tests ask this after their JSON checks, so those
    // count on every machine and only the machine file part is skipped.
    static bool HasRs274() { return QFile::exists(QStringLiteral("/usr/bin/rs274")); }

    QTemporaryDir dir;
    QString fixture;
};

TEST_F(KfxCalcPocketDrill, APocketOfTheVectorsAsTheFormCalculatesIt)
{
    const QString out = dir.filePath(QStringLiteral("pocket.tp"));
    // Both shapes go into one calculation and give one toolpath, not one per contour.
    const QJsonObject json =
        Calc({QStringLiteral("pocket"), fixture, QStringLiteral("--size"), QStringLiteral("100,100,20"),
              QStringLiteral("--tool"), QStringLiteral("endmill:diameter=6,stepdown=2"), QStringLiteral("--param"),
              QStringLiteral("CutDepth=5"), QStringLiteral("--out"), out});
    const QJsonArray toolpaths = json.value(QLatin1String("toolpaths")).toArray();
    ASSERT_EQ(toolpaths.size(), 1);
    const QJsonObject t = toolpaths[0].toObject();
    EXPECT_EQ(t.value(QLatin1String("type")).toString(), QStringLiteral("Pocket"));
    EXPECT_EQ(t.value(QLatin1String("editingDialog")).toString(), QStringLiteral("uiPocketMachineForm"));
    EXPECT_EQ(t.value(QLatin1String("name")).toString(), QStringLiteral("Preenchimento 1"));
    // A pocket made with a single tool has an association too, unlike a drilling toolpath.
    EXPECT_FALSE(t.value(QLatin1String("association")).isNull());
    // The result names the toolpath by its identifier, so it has to match the one listed.
    EXPECT_EQ(json.value(QLatin1String("result")).toString(), t.value(QLatin1String("uuid")).toString());
    const QJsonObject preview = json.value(QLatin1String("preview")).toObject();
    EXPECT_EQ(preview.value(QLatin1String("kind")).toInt(), 0);
    // An end mill is equally wide at each depth, so the preview has its diameter.
    EXPECT_DOUBLE_EQ(preview.value(QLatin1String("width")).toDouble(), 6.0);
    EXPECT_TRUE(json.value(QLatin1String("messages")).toArray().isEmpty());

    if (!HasRs274())
        GTEST_SKIP() << "LinuxCNC's standalone interpreter /usr/bin/rs274 is not installed";
    QString text;
    const auto points = Interpret(out, text);
    ASSERT_FALSE(points.empty());
    // The depth 5 is no multiple of the stepdown 2, so the last pass must stop at 5 and not go on
    // to 6.
    EXPECT_NEAR(LowestZ(points), -5.0, 1e-4);
    // Every cut stays a tool radius inside the square or the circle.
    for (const auto& p : points) {
        // Feeds at or above the surface cut nothing and may lie outside the shapes.
        if (p[2] >= 0.0)
            continue;
        // With the tool radius 3 the square from 10 to 50 leaves 13 to 47 for the tool centre, and
        // the circle of radius 10 leaves a radius of 7. The 1e-3 allows for rounding in the
        // machine file.
        const bool inSquare = p[0] >= 13.0 - 1e-3 && p[0] <= 47.0 + 1e-3 && p[1] >= 13.0 - 1e-3 && p[1] <= 47.0 + 1e-3;
        const bool inCircle = std::hypot(p[0] - 80.0, p[1] - 70.0) <= 7.0 + 1e-3;
        EXPECT_TRUE(inSquare || inCircle) << p[0] << " " << p[1];
    }
}

TEST_F(KfxCalcPocketDrill, ATwoToolPocketMakesItsClearingPartFirst)
{
    const QJsonObject json =
        Calc({QStringLiteral("pocket"), fixture, QStringLiteral("--size"), QStringLiteral("100,100,20"),
              QStringLiteral("--tool"), QStringLiteral("endmill:diameter=3,stepdown=2"), QStringLiteral("--clear-tool"),
              QStringLiteral("endmill:diameter=12,stepdown=2"), QStringLiteral("--param"), QStringLiteral("CutDepth=4"),
              QStringLiteral("--param"), QStringLiteral("UseAreaClearTool=1"), QStringLiteral("--out-manager"),
              dir.filePath(QStringLiteral("manager.bin"))});
    const QJsonArray toolpaths = json.value(QLatin1String("toolpaths")).toArray();
    ASSERT_EQ(toolpaths.size(), 2);
    QStringList types, names;
    for (const QJsonValue& v : toolpaths) {
        const QJsonObject t = v.toObject();
        types << t.value(QLatin1String("type")).toString();
        names << t.value(QLatin1String("name")).toString();
        EXPECT_EQ(t.value(QLatin1String("editingDialog")).toString(), QStringLiteral("uiPocketMachineForm"));
        // Each association is compared with the first one, so both parts must belong to the same
        // pocket.
        EXPECT_EQ(t.value(QLatin1String("association")), toolpaths[0].toObject().value(QLatin1String("association")));
    }
    // The order matters and not just the presence of both: the large tool has to rough before the
    // small one finishes.
    EXPECT_EQ(types, (QStringList{QStringLiteral("AreaClearToolpath"), QStringLiteral("Pocket")}));
    EXPECT_EQ(names, (QStringList{QStringLiteral("Preenchimento 1 [Clear]"), QStringLiteral("Preenchimento 1")}));
}

TEST_F(KfxCalcPocketDrill, HolesAtTheCentresAtTheirDepth)
{
    const QString out = dir.filePath(QStringLiteral("drill.tp"));
    const QJsonObject json =
        Calc({QStringLiteral("drill"), fixture, QStringLiteral("--size"), QStringLiteral("100,100,20"),
              QStringLiteral("--tool"), QStringLiteral("drill:diameter=3,stepdown=2"), QStringLiteral("--param"),
              QStringLiteral("StartDepth=1"), QStringLiteral("--param"), QStringLiteral("CutDepth=5"),
              QStringLiteral("--param"), QStringLiteral("PeckDrill=1"), QStringLiteral("--param"),
              QStringLiteral("RetractGap=1"), QStringLiteral("--out"), out});
    const QJsonArray toolpaths = json.value(QLatin1String("toolpaths")).toArray();
    // Two shapes give two holes, but they are drilled by one toolpath.
    ASSERT_EQ(toolpaths.size(), 1);
    EXPECT_EQ(toolpaths[0].toObject().value(QLatin1String("type")).toString(), QStringLiteral("Drill"));
    EXPECT_EQ(toolpaths[0].toObject().value(QLatin1String("name")).toString(), QStringLiteral("Broca 1"));
    // Drilling consists of a single part, so there is no group to belong to.
    EXPECT_TRUE(toolpaths[0].toObject().value(QLatin1String("association")).isNull());
    EXPECT_EQ(json.value(QLatin1String("preview")).toObject().value(QLatin1String("kind")).toInt(), 2);

    if (!HasRs274())
        GTEST_SKIP() << "LinuxCNC's standalone interpreter /usr/bin/rs274 is not installed";
    QString text;
    const auto points = Interpret(out, text);
    ASSERT_FALSE(points.empty());
    // The cut depth counts from the start depth: 1 + 5 = 6 below the surface.
    EXPECT_NEAR(LowestZ(points), -6.0, 1e-4);
    // Pecks of at most the stepdown 2 from the start at -1: every feed ends at the square's or the circle's centre;
    // the hole of 5 takes three equal pecks, the deepest at -6.
    std::vector<double> depths;
    // Both centres are accepted, (30, 30) for the square and (80, 70) for the circle, but depths
    // are collected for one hole only, which is enough to see the pecks.
    for (const auto& p : points) {
        const bool atSquare = std::hypot(p[0] - 30.0, p[1] - 30.0) < 1e-3;
        const bool atCircle = std::hypot(p[0] - 80.0, p[1] - 70.0) < 1e-3;
        EXPECT_TRUE(atSquare || atCircle) << p[0] << " " << p[1];
        if (atSquare)
            depths.push_back(p[2]);
    }
    // Sorting comes first because std::unique only merges neighbours. It also puts the deepest
    // peck at the front, and the tolerance joins equal depths that differ by rounding.
    std::sort(depths.begin(), depths.end());
    depths.erase(std::unique(depths.begin(), depths.end(), [](double a, double b) { return std::fabs(a - b) < 1e-4; }),
                 depths.end());
    ASSERT_EQ(depths.size(), 3u) << text.toStdString();
    // 5 / 2 rounds up to three pecks of 5/3 each, ending at about -2.667, -4.333 and -6. Two full
    // pecks and a shorter one would give -3, -5 and -6 and fail here.
    EXPECT_NEAR(depths[0], -6.0, 1e-4);
    EXPECT_NEAR(depths[1], -6.0 + 5.0 / 3.0, 1e-4);
    EXPECT_NEAR(depths[2], -6.0 + 10.0 / 3.0, 1e-4);
}

TEST_F(KfxCalcPocketDrill, QuestionsAreAnsweredAndBadParametersRefused)
{
    // Through the 20 thick block, interactive, Cancel in the cut-through question: no toolpath and no 285.
    const QJsonObject json =
        Calc({QStringLiteral("pocket"), fixture, QStringLiteral("--size"), QStringLiteral("100,100,20"),
              QStringLiteral("--tool"), QStringLiteral("endmill:diameter=6,stepdown=5"), QStringLiteral("--param"),
              QStringLiteral("CutDepth=25"), QStringLiteral("--interactive"), QStringLiteral("--answers"),
              QStringLiteral("2")});
    // The answer 2 is IDCANCEL. Declining is not an error: the tool exits with 0 and reports a
    // null result and an empty list.
    EXPECT_TRUE(json.value(QLatin1String("result")).isNull());
    EXPECT_TRUE(json.value(QLatin1String("toolpaths")).toArray().isEmpty());
    const QJsonArray messages = json.value(QLatin1String("messages")).toArray();
    // Exactly one message, the question itself, shows that no second one followed the Cancel.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].toObject().value(QLatin1String("text")).toString().contains(QStringLiteral("FURAR")));

    // Each command line has one mistake: no tool, an unknown parameter name, a mode out of range,
    // and a flag that is neither on nor off.
    for (const QStringList& args :
         {QStringList{QStringLiteral("pocket"), fixture, QStringLiteral("--param"), QStringLiteral("CutDepth=2")},
          QStringList{QStringLiteral("drill"), fixture, QStringLiteral("--tool"), QStringLiteral("drill:diameter=3"),
                      QStringLiteral("--param"), QStringLiteral("Depth=2")},
          QStringList{QStringLiteral("pocket"), fixture, QStringLiteral("--tool"), QStringLiteral("endmill:diameter=6"),
                      QStringLiteral("--param"), QStringLiteral("PocketMode=3")},
          QStringList{QStringLiteral("drill"), fixture, QStringLiteral("--tool"), QStringLiteral("drill:diameter=3"),
                      QStringLiteral("--param"), QStringLiteral("PeckDrill=maybe")}}) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const kfxToolRun r = kfxRunTool(QStringList{QStringLiteral("calc")} + args);
        // Refused parameters have their own status, 2, and an explanation on the error channel,
        // which lets a script tell them from a cancelled calculation.
        EXPECT_EQ(r.status, 2);
        EXPECT_FALSE(r.err.isEmpty());
    }
}

} // namespace
