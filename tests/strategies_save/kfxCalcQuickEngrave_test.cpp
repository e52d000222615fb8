// kfxtool calc quick-engrave: outline and fill toolpaths as the form calculates them, the fill's preview switched
// to centre lines, the nose-cone passes; LinuxCNC's interpreter reads their machine files (written by pp-run)
// without an error at the depths the toolpaths hold.

#include "tests/support/kfxRs274.h"
#include "tests/support/kfxToolRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

// A 40 x 30 rectangle from (10, 10) and an open line.
constexpr const char* kShapes = "contour closed\n p 10 10 0\n l 50 10 0\n l 50 40 0\n l 10 40 0\nend\n"
                                "contour open\n p 60 10 0\n l 90 40 0\nend\n";

// Drives the command from end to end: Calc runs the tool on the shapes file and returns the JSON
// it prints, and CutDepths takes the toolpath file that run left behind and turns it into machine
// code and then into depths. The tests check the JSON first and the depths last, because the
// depths need an interpreter that may not be installed.
class KfxCalcQuickEngrave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tool is not run
        // without a directory to write in.
        ASSERT_TRUE(dir.isValid());
        fixture = Write(QStringLiteral("shapes.txt"), kShapes);
    }
    // Uses EXPECT because the ASSERT macros return without a value and do not compile in a
    // function that returns one. The file is closed when f goes out of scope, so the bytes are
    // written out before the caller uses the path.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // calc quick-engrave with a 1 mm end mill on a 100 x 100 x 20 job, the toolpath written to `out`.
    QJsonObject Calc(const QString& out, const QStringList& params)
    {
        // The options that stay the same for these tests; the parameters under test follow them.
        // The tool's stepdown of 1 mm is no smaller than the deepest cut asked for here, 1 mm.
        QStringList args{QStringLiteral("calc"),
                         QStringLiteral("quick-engrave"),
                         fixture,
                         QStringLiteral("--size"),
                         QStringLiteral("100,100,20"),
                         QStringLiteral("--tool"),
                         QStringLiteral("endmill:diameter=1,stepdown=1"),
                         QStringLiteral("--out"),
                         out};
        // Each entry is a whole name=value pair and gets a --param of its own.
        for (const QString& p : params)
            args << QStringLiteral("--param") << p;
        const kfxToolRun r = kfxRunTool(args);
        // A failed run does not stop the test here. Output that is not JSON parses to an empty
        // object, so the caller's own checks then fail as well.
        EXPECT_EQ(r.status, 0) << r.err.constData();
        return QJsonDocument::fromJson(r.out).object();
    }
    // The depths below the surface of the cutting moves of the toolpath's machine file, as LinuxCNC's standalone
    // interpreter reads it (in thousandths).
    std::set<long> CutDepths(const QString& toolpath)
    {
        // Takes the toolpath through the post-processor and the interpreter; the checks below
        // cover both stages before a depth is trusted.
        const kfxRs274Run run = kfxInterpretToolpath(dir, toolpath);
        EXPECT_EQ(run.ppStatus, 0) << run.ppError.toStdString();
        EXPECT_TRUE(run.finished);
        EXPECT_FALSE(run.text.contains(QStringLiteral("error"), Qt::CaseInsensitive)) << run.text.toStdString();
        // Without the program's end in the listing the moves could be the first part of a file
        // that was cut short, and the set would miss depths.
        EXPECT_TRUE(run.text.contains(QStringLiteral("PROGRAM_END()")));
        std::set<long> depths;
        // Feed moves that end at Z 0 or above are left out. The set keeps one entry for the many
        // moves of a pass, and rounding to thousandths removes floating-point noise: Z -0.1
        // becomes 100.
        for (const auto& p : run.feeds)
            if (p[2] < 0.0)
                depths.insert(std::lround(-p[2] * 1000.0));
        return depths;
    }

    QTemporaryDir dir;
    // Path of the shapes file, set in SetUp and passed by Calc as the command's input.
    QString fixture;
};

TEST_F(KfxCalcQuickEngrave, OutlineWithNoseConePasses)
{
    const QString out = dir.filePath(QStringLiteral("outline.tp"));
    // The cut depth is smaller than the nose cone's depth here, so the passes share the whole cut:
    // 0.3 / 3 gives 0.1, 0.2 and 0.3.
    const QJsonObject json = Calc(out, {QStringLiteral("CutDepth=0.3"), QStringLiteral("UseNoseCone=1"),
                                        QStringLiteral("NoseConeDepth=0.5"), QStringLiteral("NumNoseConePasses=3")});
    const QJsonArray toolpaths = json.value(QLatin1String("toolpaths")).toArray();
    ASSERT_EQ(toolpaths.size(), 1);
    const QJsonObject t = toolpaths[0].toObject();
    EXPECT_EQ(t.value(QLatin1String("editingDialog")).toString(), QStringLiteral("uiQuickEngraveDialog"));
    EXPECT_EQ(t.value(QLatin1String("type")).toString(), QStringLiteral("Profile On"));
    EXPECT_EQ(t.value(QLatin1String("name")).toString(), QString::fromUtf8("Gravação Rápida 1"));
    const QJsonObject preview = json.value(QLatin1String("preview")).toObject();
    // Kind 3 is what the fill below reports; an outline must keep a different one.
    EXPECT_NE(preview.value(QLatin1String("kind")).toInt(), 3);
    // Both vectors, the open one on its line.
    EXPECT_EQ(preview.value(QLatin1String("contours")).toArray().size(), 2);
    // An outline accepts the open line silently, while the fill below reports it.
    EXPECT_TRUE(json.value(QLatin1String("messages")).toArray().isEmpty());
    // The skip leaves the test at this point, so the JSON checks above still count and just the
    // depths go unchecked.
    if (!kfxHasRs274())
        GTEST_SKIP() << "LinuxCNC's standalone interpreter /usr/bin/rs274 is not installed";
    // min(0.3, 0.5) / 3 per pass.
    EXPECT_EQ(CutDepths(out), (std::set<long>{100, 200, 300}));
}

TEST_F(KfxCalcQuickEngrave, FillWithCrossHatch)
{
    const QString out = dir.filePath(QStringLiteral("fill.tp"));
    // DoOutline=0 selects the fill. The nose cone is not asked for, so both raster directions are
    // expected at the one cut depth of 0.2.
    const QJsonObject json = Calc(out, {QStringLiteral("DoOutline=0"), QStringLiteral("CutDepth=0.2"),
                                        QStringLiteral("DoRaster=1"), QStringLiteral("Do2ndRaster=1"),
                                        QStringLiteral("RasterAngle=30"), QStringLiteral("EngravingStepover=0.5")});
    const QJsonArray toolpaths = json.value(QLatin1String("toolpaths")).toArray();
    ASSERT_EQ(toolpaths.size(), 1);
    EXPECT_EQ(toolpaths[0].toObject().value(QLatin1String("type")).toString(), QStringLiteral("Pocket"));
    EXPECT_EQ(toolpaths[0].toObject().value(QLatin1String("editingDialog")).toString(),
              QStringLiteral("uiQuickEngraveDialog"));
    const QJsonObject preview = json.value(QLatin1String("preview")).toObject();
    EXPECT_EQ(preview.value(QLatin1String("kind")).toInt(), 3);
    EXPECT_FALSE(preview.value(QLatin1String("startMarker")).toBool());
    // The open line is reported.
    ASSERT_EQ(json.value(QLatin1String("messages")).toArray().size(), 1);
    if (!kfxHasRs274())
        GTEST_SKIP() << "LinuxCNC's standalone interpreter /usr/bin/rs274 is not installed";
    EXPECT_EQ(CutDepths(out), (std::set<long>{200}));
}

TEST_F(KfxCalcQuickEngrave, FillWithNoseConeAndUnknownParameter)
{
    const QString out = dir.filePath(QStringLiteral("nose.tp"));
    // The returned JSON is not needed: Calc itself checks the exit status, and the toolpath file
    // is read at the end. Here the nose cone's depth is the smaller value, so the passes cover the
    // lowest 0.4 of the cut and start from 0.6.
    Calc(out, {QStringLiteral("DoOutline=0"), QStringLiteral("CutDepth=1"), QStringLiteral("UseNoseCone=1"),
               QStringLiteral("NoseConeDepth=0.4"), QStringLiteral("NumNoseConePasses=2"),
               QStringLiteral("EngravingStepover=0.5")});
    // Run directly and not through Calc, which expects status 0. The parameter is called CutDepth,
    // so Depth is an unknown name and must be refused, not ignored.
    const kfxToolRun bad =
        kfxRunTool({QStringLiteral("calc"), QStringLiteral("quick-engrave"), fixture, QStringLiteral("--tool"),
                    QStringLiteral("endmill:diameter=1"), QStringLiteral("--param"), QStringLiteral("Depth=1")});
    EXPECT_EQ(bad.status, 2);
    // The parameter is a valid one this time; what the command lacks is the tool.
    const kfxToolRun noTool = kfxRunTool({QStringLiteral("calc"), QStringLiteral("quick-engrave"), fixture,
                                          QStringLiteral("--param"), QStringLiteral("CutDepth=1")});
    EXPECT_EQ(noTool.status, 2);
    if (!kfxHasRs274())
        GTEST_SKIP() << "LinuxCNC's standalone interpreter /usr/bin/rs274 is not installed";
    // Two passes of min(1, 0.4) / 2, the last one at the cut depth: 0.8 and 1.
    EXPECT_EQ(CutDepths(out), (std::set<long>{800, 1000}));
}

} // namespace
