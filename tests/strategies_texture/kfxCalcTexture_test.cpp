// kfxtool calc texture, ytexture-write and ytexture-read: the texture toolpath of a job as the form calculates it,
// the same first texture in every fresh process and a different one for the next calculation, LinuxCNC's
// interpreter reading its machine file with the lowest feed at the deepest stroke, and texture definitions written
// and read back with another cutter and under a decimal-comma locale.

#include "tests/support/kfxRs274.h"
#include "tests/support/kfxToolRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A 40 x 30 rectangle from (10, 10).
constexpr const char* kRectangle = "contour closed\n p 10 10 0\n l 50 10 0\n l 50 40 0\n l 10 40 0\nend\n";
const QString kTool = QStringLiteral("endmill:diameter=6");

class KfxTexture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        fixture = dir.filePath(QStringLiteral("rectangle.txt"));
        QFile f(fixture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kRectangle);
    }
    QJsonObject Run(const QStringList& args, int status = 0, const char* locale = nullptr)
    {
        const kfxToolRun r = kfxRunTool(args, locale);
        EXPECT_EQ(r.status, status) << r.err.constData();
        return QJsonDocument::fromJson(r.out).object();
    }
    QJsonObject Calc(const QStringList& extra, int status = 0)
    {
        return Run(QStringList{QStringLiteral("calc"), QStringLiteral("texture"), fixture, QStringLiteral("--size"),
                               QStringLiteral("60,50,20"), QStringLiteral("--tool"), kTool} +
                       extra,
                   status);
    }
    std::vector<std::array<double, 3>> Feeds(const QStringList& extra)
    {
        const QString out = dir.filePath(QStringLiteral("texture.tp"));
        QFile::remove(out);
        const QJsonObject r = Calc(extra + QStringList{QStringLiteral("--out"), out});
        EXPECT_FALSE(r[QStringLiteral("result")].isNull());
        const kfxRs274Run run = kfxInterpretToolpath(dir, out);
        EXPECT_EQ(run.ppStatus, 0) << run.ppError.toStdString();
        EXPECT_TRUE(run.finished);
        EXPECT_FALSE(run.text.contains(QStringLiteral("error"), Qt::CaseInsensitive)) << run.text.toStdString();
        return run.feeds;
    }

    QTemporaryDir dir;
    QString fixture;
};

} // namespace

TEST_F(KfxTexture, CalculatesAsTheFormDoes)
{
    // Three calculations by three new forms: three toolpaths with their own names, the last one the result.
    const QJsonObject r = Calc({QStringLiteral("--runs"), QStringLiteral("3")});
    const QJsonArray list = r[QStringLiteral("toolpaths")].toArray();
    ASSERT_EQ(list.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QJsonObject toolpath = list[i].toObject();
        EXPECT_EQ(toolpath[QStringLiteral("name")].toString(), QStringLiteral("Textura %1").arg(i + 1));
        EXPECT_EQ(toolpath[QStringLiteral("editingDialog")].toString(), QStringLiteral("TextureForm"));
        EXPECT_TRUE(toolpath[QStringLiteral("type")].isNull());
    }
    EXPECT_EQ(r[QStringLiteral("result")], list[2].toObject()[QStringLiteral("uuid")]);
    EXPECT_TRUE(r[QStringLiteral("preview")].isNull());
    EXPECT_TRUE(r[QStringLiteral("messages")].toArray().isEmpty());

    struct Case
    {
        const char* text;
        QStringList args;
        int status;
        int toolpaths;
    } cases[] = {
        {"overlap 0 makes no strokes", {QStringLiteral("--param"), QStringLiteral("Overlap=0")}, 0, 0},
        {"length 0 fails the form's check", {QStringLiteral("--param"), QStringLiteral("Length=0")}, 0, 0},
        {"pattern mode over the closed rectangle", {QStringLiteral("--param"), QStringLiteral("SelectionIsPattern=1")},
         0, 1},
        {"an unknown parameter", {QStringLiteral("--param"), QStringLiteral("Spacing=2")}, 2, -1},
        {"no runs", {QStringLiteral("--runs"), QStringLiteral("0")}, 2, -1},
    };
    for (const Case& c : cases) {
        const QJsonObject out = Calc(c.args, c.status);
        if (c.toolpaths >= 0) {
            EXPECT_EQ(out[QStringLiteral("toolpaths")].toArray().size(), c.toolpaths) << c.text;
        }
    }
}

TEST_F(KfxTexture, MachineFileReadsWithItsLowestFeedAtTheDeepestStroke)
{
    if (!kfxHasRs274())
        GTEST_SKIP() << "no LinuxCNC interpreter";
    // Depth 3 and length 10 at their full values every time (sliders at 0): the strokes that clipping left whole
    // dip to 3 below the start depth of 1.
    const QStringList settings = {QStringLiteral("--param"), QStringLiteral("Depth=3"),
                                  QStringLiteral("--param"), QStringLiteral("DepthSliderVal=0"),
                                  QStringLiteral("--param"), QStringLiteral("LengthSliderVal=0"),
                                  QStringLiteral("--param"), QStringLiteral("StartDepth=1")};
    const auto feeds = Feeds(settings);
    ASSERT_GT(feeds.size(), 100u);
    double lowest = 0.0;
    for (const auto& p : feeds) {
        lowest = std::min(lowest, p[2]);
        EXPECT_GE(p[0], 10.0 - 0.06);
        EXPECT_LE(p[0], 50.0 + 0.06);
        EXPECT_GE(p[1], 10.0 - 0.06);
        EXPECT_LE(p[1], 40.0 + 0.06);
    }
    EXPECT_NEAR(lowest, -4.0, 1e-3);

    // A fresh process's first texture is always the same; the second calculation of a process continues the
    // random sequence and differs.
    const auto again = Feeds(settings);
    const auto second = Feeds(settings + QStringList{QStringLiteral("--runs"), QStringLiteral("2")});
    EXPECT_EQ(feeds, again);
    EXPECT_NE(feeds, second);
}

TEST_F(KfxTexture, DefinitionsWrittenAndReadWithAnotherCutter)
{
    const QString path = dir.filePath(QStringLiteral("mine.ytexture"));
    // Written under a decimal-comma locale: the numbers keep their points.
    const QJsonObject written =
        Run({QStringLiteral("ytexture-write"), path, QStringLiteral("--tool"), kTool, QStringLiteral("--param"),
             QStringLiteral("Length=10.5"), QStringLiteral("--param"), QStringLiteral("Overlap=1.2"),
             QStringLiteral("--param"), QStringLiteral("OverlapSliderVal=20")},
            0, "pt_PT.UTF-8");
    EXPECT_TRUE(written[QStringLiteral("ok")].toBool());
    EXPECT_TRUE(written[QStringLiteral("messages")].toArray().isEmpty());
    EXPECT_EQ(written[QStringLiteral("settings")].toObject()[QStringLiteral("Overlap")].toDouble(), 0.99);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("ToolRadius: 3.00000\nLength: 10.50000 50\n")) << text.constData();
    EXPECT_TRUE(text.contains("Overlap: 0.99000 20\n")) << text.constData();

    const QJsonObject read = Run({QStringLiteral("ytexture-read"), path, QStringLiteral("--tool"),
                                  QStringLiteral("endmill:diameter=3")});
    EXPECT_TRUE(read[QStringLiteral("ok")].toBool());
    const QJsonObject settings = read[QStringLiteral("settings")].toObject();
    EXPECT_DOUBLE_EQ(settings[QStringLiteral("Length")].toDouble(), 5.25);
    EXPECT_DOUBLE_EQ(settings[QStringLiteral("Depth")].toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(settings[QStringLiteral("Stepover")].toDouble(), 1.5);
    EXPECT_EQ(settings[QStringLiteral("OverlapSliderVal")].toInt(), 20);

    // Without a tool Save says the settings are invalid and Load does nothing; a damaged file says why.
    const QJsonObject noTool = Run({QStringLiteral("ytexture-write"), path});
    EXPECT_FALSE(noTool[QStringLiteral("ok")].toBool());
    EXPECT_EQ(noTool[QStringLiteral("messages")].toArray()[0].toObject()[QStringLiteral("text")].toString(),
              QStringLiteral("Parâmetros inválidos"));
    QFile damaged(dir.filePath(QStringLiteral("bad.ytexture")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("Korvane Vector Texture Definition\nVersion: 1\nType: 1\nUnits: 3\n");
    damaged.close();
    const QJsonObject bad = Run({QStringLiteral("ytexture-read"), damaged.fileName(), QStringLiteral("--inch"),
                                 QStringLiteral("--tool"), QStringLiteral("endmill:diameter=0.25")});
    EXPECT_FALSE(bad[QStringLiteral("ok")].toBool());
    EXPECT_EQ(bad[QStringLiteral("messages")].toArray()[0].toObject()[QStringLiteral("text")].toString(),
              QStringLiteral("Invalid units specified in file"));
    // The new form's length, 10 mm in inches as the settings section gives a default: to six decimals.
    EXPECT_EQ(bad[QStringLiteral("settings")].toObject()[QStringLiteral("Length")].toDouble(), 0.393701);
}
