// kfxtool calc fluting and calc prism, prism-depth and imported-edit: the JSON of the toolpaths as the forms make
// them, their parameter errors and answered questions, and LinuxCNC's interpreter reading the machine files
// (written by pp-run) of a stacked flute and of a prism without an error at the toolpaths' depths.

#include "tests/support/kfxRs274.h"
#include "tests/support/kfxToolRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Two straight vectors of 100 along y = 20 and y = 60, and a circle of radius 10 about (50, 120).
constexpr const char* kLines = "contour open\n p 10 20 0\n l 110 20 0\nend\n"
                               "contour open\n p 10 60 0\n l 110 60 0\nend\n";
// Two half-turn arcs, from x = 40 to x = 60 and back, because one arc cannot start and end at the
// same point. The full prism depth is the radius over the tangent of half the bit angle, 10 /
// tan(45) = 10, and the prism tests below rest on that number.
constexpr const char* kCircle = "contour closed\n p 40 120 0\n a 60 120 0 1\n a 40 120 0 1\nend\n";
// The stepdown sets the number of passes: a cut of 10 at 3 per pass rounds 3.33 up to 4 equal
// passes of 2.5.
const QString kEndMill = QStringLiteral("endmill:diameter=6,stepdown=3");
// With a radius of 20 the cone is wider than the circle's 10, so the bit can reach the circle's
// middle from its outline. A change of angle moves the full prism depth and so the limits in the
// tests below.
const QString kVBit = QStringLiteral("vbit:diameter=40,angle=90,stepdown=4");

// Works on the tool from outside: each test writes or reuses input files, runs the program with
// arguments and judges the JSON, the exit status and the files it leaves for a later run of the
// same test.
class KfxFlutePrism : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no test goes on without its
    // directory.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        lines = Write(QStringLiteral("lines.txt"), kLines);
        circle = Write(QStringLiteral("circle.txt"), kCircle);
    }
    // Returns the path even when opening fails, since a fatal assertion is not possible in a
    // function that returns a value; the failure is still recorded. The file is closed on return,
    // so the bytes are on disk before the tool reads them.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // A calculation that is refused or cancelled still exits with 0 and says so in the JSON, which
    // is why the default status fits those cases too. Output that is not JSON gives an empty
    // object. Tests of argument errors need the error stream and call kfxRunTool directly.
    QJsonObject Run(const QStringList& args, int status = 0)
    {
        const kfxToolRun r = kfxRunTool(args);
        EXPECT_EQ(r.status, status) << r.err.constData();
        return QJsonDocument::fromJson(r.out).object();
    }
    // Keeps the order in which the messages were given. An object without "messages" gives an
    // empty list.
    static QStringList Texts(const QJsonObject& o)
    {
        QStringList texts;
        for (const QJsonValue& m : o[QStringLiteral("messages")].toArray())
            texts << m.toObject()[QStringLiteral("text")].toString();
        return texts;
    }

    // Googletest builds a new fixture for each test, so each one has its own directory, and it is
    // deleted with the fixture.
    QTemporaryDir dir;
    QString lines;
    QString circle;
};

TEST_F(KfxFlutePrism, StackedFluteReadByLinuxCncAtItsDepths)
{
    const QString archive = dir.filePath(QStringLiteral("flute.tp"));
    const QJsonObject o = Run({QStringLiteral("calc"), QStringLiteral("fluting"), lines, QStringLiteral("--tool"),
                               kEndMill, QStringLiteral("--param"), QStringLiteral("CutDepth=10"),
                               QStringLiteral("--param"), QStringLiteral("StartDepth=-1"), QStringLiteral("--out"),
                               archive});
    ASSERT_FALSE(o[QStringLiteral("result")].isNull());
    const QJsonArray list = o[QStringLiteral("toolpaths")].toArray();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].toObject()[QStringLiteral("name")].toString(), QStringLiteral("Fluting 1"));
    EXPECT_EQ(list[0].toObject()[QStringLiteral("type")].toString(), QStringLiteral("Fluting"));
    EXPECT_EQ(list[0].toObject()[QStringLiteral("editingDialog")].toString(), QStringLiteral("uiFlutingForm"));
    // One preview contour for each of the two vectors.
    EXPECT_EQ(o[QStringLiteral("preview")].toObject()[QStringLiteral("contours")].toArray().size(), 2);
    // The checks of the JSON come before this line so that they also run where the interpreter is
    // not installed.
    if (!kfxHasRs274())
        GTEST_SKIP() << "rs274 (linuxcnc-uspace) is not installed";
    const kfxRs274Run run = kfxInterpretToolpath(dir, archive);
    ASSERT_EQ(run.ppStatus, 0) << run.ppError.toStdString();
    ASSERT_TRUE(run.finished);
    EXPECT_FALSE(run.text.contains(QStringLiteral("error"), Qt::CaseInsensitive)) << run.text.toStdString();
    // The loop below checks point by point and would pass its depth limit with no points at all.
    ASSERT_FALSE(run.feeds.empty());
    // Cut depth 10 at 3 per pass: 4 passes; the start depth is taken as its size (1 below the surface).
    std::set<long> depthsAtEnds;
    double lowest = 0.0;
    for (const auto& p : run.feeds) {
        lowest = std::min(lowest, p[2]);
        // Either end counts, because a pass may finish at x = 10 or at x = 110. Depths are kept as
        // whole thousandths, so that -3.49999 and -3.5 become the same entry, -3500.
        if (std::fabs(p[0] - 110.0) < 1e-3 || std::fabs(p[0] - 10.0) < 1e-3)
            depthsAtEnds.insert(std::lround(p[2] * 1000.0));
        EXPECT_GE(p[2], -11.0 - 1e-3);
    }
    // The loop only shows that nothing goes below -11; this shows that the last pass gets there.
    EXPECT_NEAR(lowest, -11.0, 1e-3);
    // The passes reach -3.5, -6, -8.5 and -11 at the ends of the vectors (1 + 10 k / 4).
    for (long z : {-3500L, -6000L, -8500L, -11000L})
        EXPECT_TRUE(depthsAtEnds.count(z)) << z;
    // The link straight down at the vector's end: two feeds in a row at the same place, one deeper.
    bool link = false;
    // Neighbouring passes differ by 2.5, so a drop of more than 1 at an unchanged x and y, such as
    // -3.5 to -6, is the step from one pass to the next and not rounding.
    for (size_t i = 1; i < run.feeds.size(); ++i)
        link = link || (std::fabs(run.feeds[i][0] - run.feeds[i - 1][0]) < 1e-6 &&
                        std::fabs(run.feeds[i][1] - run.feeds[i - 1][1]) < 1e-6 &&
                        run.feeds[i][2] < run.feeds[i - 1][2] - 1.0);
    EXPECT_TRUE(link);
}

// Two kinds of refusal are kept apart: a value the calculation rejects gives a message, a null
// result and status 0, while unusable arguments give status 2.
TEST_F(KfxFlutePrism, FlutingChecksTheRampShareAndItsParameters)
{
    QJsonObject o = Run({QStringLiteral("calc"), QStringLiteral("fluting"), lines, QStringLiteral("--tool"), kEndMill,
                         QStringLiteral("--param"), QStringLiteral("FluteType=2"), QStringLiteral("--param"),
                         QStringLiteral("RampRatio=1.5")});
    EXPECT_TRUE(o[QStringLiteral("result")].isNull());
    EXPECT_TRUE(o[QStringLiteral("toolpaths")].toArray().isEmpty());
    // The message comes although --interactive is not given. Comparing the whole list also proves
    // that no second message follows.
    EXPECT_EQ(Texts(o), QStringList{QStringLiteral("A Rampa % é inválida ...")});
    const kfxToolRun unknown = kfxRunTool({QStringLiteral("calc"), QStringLiteral("fluting"), lines,
                                           QStringLiteral("--tool"), kEndMill, QStringLiteral("--param"),
                                           QStringLiteral("Spiral=1")});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(unknown.err.contains("unknown parameter Spiral of kind fluting")) << unknown.err.constData();
    // Common number parsers accept "nan" as a number, so this case differs from text that does not
    // parse at all.
    const kfxToolRun bad = kfxRunTool({QStringLiteral("calc"), QStringLiteral("fluting"), lines,
                                       QStringLiteral("--tool"), kEndMill, QStringLiteral("--param"),
                                       QStringLiteral("CutDepth=nan")});
    EXPECT_EQ(bad.status, 2);
    const kfxToolRun noTool = kfxRunTool({QStringLiteral("calc"), QStringLiteral("fluting"), lines});
    EXPECT_EQ(noTool.status, 2);
    // No vectors: 102 when interactive.
    o = Run({QStringLiteral("calc"), QStringLiteral("fluting"), QStringLiteral("-"), QStringLiteral("--tool"),
             kEndMill, QStringLiteral("--interactive")});
    EXPECT_TRUE(o[QStringLiteral("result")].isNull());
    // Fatal, because the next line reads the first message.
    ASSERT_EQ(Texts(o).size(), 1);
    EXPECT_TRUE(Texts(o)[0].contains(QStringLiteral("Nenhuns vectores seleccionados")));
}

TEST_F(KfxFlutePrism, PrismReadByLinuxCncOneLevelPerPass)
{
    const QString archive = dir.filePath(QStringLiteral("prism.tp"));
    const QJsonObject o =
        Run({QStringLiteral("calc"), QStringLiteral("prism"), circle, QStringLiteral("--tool"), kVBit,
             QStringLiteral("--param"), QStringLiteral("CutDepth=10"), QStringLiteral("--out"), archive});
    ASSERT_FALSE(o[QStringLiteral("result")].isNull());
    const QJsonObject toolpath = o[QStringLiteral("toolpaths")].toArray()[0].toObject();
    EXPECT_EQ(toolpath[QStringLiteral("type")].toString(), QStringLiteral("BevelCarving"));
    EXPECT_EQ(toolpath[QStringLiteral("editingDialog")].toString(), QStringLiteral("uiBevelCarveForm"));
    EXPECT_EQ(toolpath[QStringLiteral("name")].toString(), QStringLiteral("Entalhe Prismático 1"));
    EXPECT_FALSE(o[QStringLiteral("preview")].isNull());
    if (!kfxHasRs274())
        GTEST_SKIP() << "rs274 (linuxcnc-uspace) is not installed";
    const kfxRs274Run run = kfxInterpretToolpath(dir, archive);
    ASSERT_EQ(run.ppStatus, 0) << run.ppError.toStdString();
    ASSERT_TRUE(run.finished);
    EXPECT_FALSE(run.text.contains(QStringLiteral("error"), Qt::CaseInsensitive)) << run.text.toStdString();
    // 10 at 4 per pass: 3 passes of 10 / 3; every cutting move lies at one of their levels.
    std::set<long> levels;
    // Points at or above the surface are approach or exit moves and would add levels that are not
    // passes.
    for (const auto& p : run.feeds)
        if (p[2] < -1e-3)
            levels.insert(std::lround(p[2] * 1000.0));
    // Comparing whole sets catches an extra level as well as a missing one. The second pass ends
    // at 20 / 3 = 6.6667, stored as -6667.
    EXPECT_EQ(levels, (std::set<long>{-10000L, -6667L, -3333L}));
}

// Two separate questions are covered: the flat top, asked only in an interactive run, and the
// material thickness, asked in the last run without --interactive.
TEST_F(KfxFlutePrism, PrismAsksForTheFlatTopAndThroughTheMaterial)
{
    // 8 is short of the full prism (10): with --interactive 704 is asked; No (7) gives nothing and no 285.
    QJsonObject o = Run({QStringLiteral("calc"), QStringLiteral("prism"), circle, QStringLiteral("--tool"), kVBit,
                         QStringLiteral("--param"), QStringLiteral("CutDepth=8"), QStringLiteral("--interactive"),
                         QStringLiteral("--answers"), QStringLiteral("7")});
    EXPECT_TRUE(o[QStringLiteral("result")].isNull());
    // Exactly one message: the question itself, with nothing after the No.
    ASSERT_EQ(Texts(o).size(), 1);
    EXPECT_TRUE(Texts(o)[0].contains(QStringLiteral("mm"))) << Texts(o)[0].toStdString();
    // Not interactive: no question, a flat-top prism.
    o = Run({QStringLiteral("calc"), QStringLiteral("prism"), circle, QStringLiteral("--tool"), kVBit,
             QStringLiteral("--param"), QStringLiteral("CutDepth=8")});
    EXPECT_FALSE(o[QStringLiteral("result")].isNull());
    EXPECT_TRUE(Texts(o).isEmpty());
    // Through the 20 of material: 127 first; Cancel (2) calculates nothing.
    o = Run({QStringLiteral("calc"), QStringLiteral("prism"), circle, QStringLiteral("--tool"), kVBit,
             QStringLiteral("--param"), QStringLiteral("StartDepth=15"), QStringLiteral("--param"),
             QStringLiteral("CutDepth=10"), QStringLiteral("--answers"), QStringLiteral("2")});
    EXPECT_TRUE(o[QStringLiteral("result")].isNull());
    // 15 + 10 = 25 is below the 20 of material. The cut depth of 10 is the full prism, so no
    // flat-top question could account for this message.
    ASSERT_EQ(Texts(o).size(), 1);
    EXPECT_TRUE(Texts(o)[0].contains(QStringLiteral("FURAR")));
}

TEST_F(KfxFlutePrism, PrismDepthOfTheJobsVectors)
{
    QJsonObject o = Run({QStringLiteral("prism-depth"), circle, QStringLiteral("--tool"), kVBit});
    // The circle's radius of 10 over tan(45).
    EXPECT_NEAR(o[QStringLiteral("depth")].toDouble(), 10.0, 0.02);
    EXPECT_TRUE(o[QStringLiteral("messages")].toArray().isEmpty());
    // Open vectors only: 0, with 229 when interactive.
    o = Run({QStringLiteral("prism-depth"), lines, QStringLiteral("--tool"), kVBit, QStringLiteral("--interactive")});
    // An exact comparison is right here, as 0 is the answer for having no usable vector and not a
    // computed depth.
    EXPECT_EQ(o[QStringLiteral("depth")].toDouble(), 0.0);
    ASSERT_EQ(Texts(o).size(), 1);
    EXPECT_TRUE(Texts(o)[0].contains(QStringLiteral("2 vectores abertos")));
    // In an inch job the depth is in inches.
    const QString inchCircle = Write(QStringLiteral("inch.txt"),
                                     "contour closed\n p 1 2 0\n a 2 2 0 1\n a 1 2 0 1\nend\n");
    // The circle runs from x = 1 to x = 2, so its radius is 0.5 and the 90-degree bit of radius
    // 0.5 just reaches the middle: the depth is 0.5. A result in millimetres would be 12.7.
    o = Run({QStringLiteral("prism-depth"), inchCircle, QStringLiteral("--inch"), QStringLiteral("--size"),
             QStringLiteral("10,10,1"), QStringLiteral("--tool"),
             QStringLiteral("vbit:diameter=1,angle=90,stepdown=0.1")});
    EXPECT_NEAR(o[QStringLiteral("depth")].toDouble(), 0.5, 0.002);
    // Without a tool there is no cone to compute from, and the command ends as an argument error.
    EXPECT_EQ(kfxRunTool({QStringLiteral("prism-depth"), circle}).status, 2);
}

// The runs build on each other: the first writes the job, the second edits it into another file,
// and the later ones load that file. The toolpath is a calculated flute, so the edit command is
// not limited to imported ones.
TEST_F(KfxFlutePrism, ImportedEditAppliesOnlyChanges)
{
    const QString job = dir.filePath(QStringLiteral("job.krf"));
    Run({QStringLiteral("calc"), QStringLiteral("fluting"), lines, QStringLiteral("--tool"), kEndMill,
         QStringLiteral("--param"), QStringLiteral("CutDepth=5"), QStringLiteral("--out-job"), job});
    // Fatal, since the runs below read this file.
    ASSERT_TRUE(QFile::exists(job));
    // Nothing typed: "Aplicar" stays disabled.
    QJsonObject o = Run({QStringLiteral("imported-edit"), job, QStringLiteral("Fluting 1")});
    const QJsonObject loaded = o[QStringLiteral("loaded")].toObject();
    EXPECT_EQ(loaded[QStringLiteral("name")].toString(), QStringLiteral("Fluting 1"));
    EXPECT_DOUBLE_EQ(loaded[QStringLiteral("startDepth")].toDouble(), 0.0);
    EXPECT_NEAR(loaded[QStringLiteral("cutDepth")].toDouble(), 5.0, 1e-4);
    EXPECT_FALSE(loaded[QStringLiteral("setupChanged")].toBool());
    EXPECT_FALSE(o[QStringLiteral("applyEnabled")].toBool());
    EXPECT_FALSE(o[QStringLiteral("applied")].toBool());
    // The start depth 0 -> 2 and a new name: the whole cut moves 2 deeper, so the depth below the new start
    // stays 5.
    const QString edited = dir.filePath(QStringLiteral("edited.krf"));
    o = Run({QStringLiteral("imported-edit"), job, QStringLiteral("Fluting 1"), QStringLiteral("--start-depth"),
             QStringLiteral("2"), QStringLiteral("--name"), QStringLiteral("Canelura"), QStringLiteral("--out-job"),
             edited});
    EXPECT_TRUE(o[QStringLiteral("applyEnabled")].toBool());
    EXPECT_TRUE(o[QStringLiteral("applied")].toBool());
    // Loading the written job under its new name shows that both the name and the start depth were
    // saved, not just reported.
    o = Run({QStringLiteral("imported-edit"), edited, QStringLiteral("Canelura")});
    EXPECT_DOUBLE_EQ(o[QStringLiteral("loaded")].toObject()[QStringLiteral("startDepth")].toDouble(), 2.0);
    // The bottom moved from 5 to 7 below the surface, and 7 - 2 leaves 5. Had only the stored
    // start depth changed, this would read 3.
    EXPECT_NEAR(o[QStringLiteral("loaded")].toObject()[QStringLiteral("cutDepth")].toDouble(), 5.0, 1e-4);
    // A different material setup is noticed on loading and makes "Aplicar" meaningful by itself.
    o = Run({QStringLiteral("imported-edit"), edited, QStringLiteral("Canelura"), QStringLiteral("--setup"),
             QStringLiteral("12,3,0,0,40")});
    EXPECT_TRUE(o[QStringLiteral("loaded")].toObject()[QStringLiteral("setupChanged")].toBool());
    EXPECT_TRUE(o[QStringLiteral("applied")].toBool());
    // Through the material (20): 127, and Cancel applies nothing.
    o = Run({QStringLiteral("imported-edit"), edited, QStringLiteral("Canelura"), QStringLiteral("--start-depth"),
             QStringLiteral("18"), QStringLiteral("--answers"), QStringLiteral("2")});
    // The depth question belongs to applying, not to enabling: 18 + 5 = 23 is past the material,
    // yet the changed depth alone keeps the button enabled.
    EXPECT_TRUE(o[QStringLiteral("applyEnabled")].toBool());
    EXPECT_FALSE(o[QStringLiteral("applied")].toBool());
    ASSERT_EQ(Texts(o).size(), 1);
    EXPECT_TRUE(Texts(o)[0].contains(QStringLiteral("FURAR")));
    // Errors: no such toolpath, a depth that is not a number.
    EXPECT_EQ(kfxRunTool({QStringLiteral("imported-edit"), job, QStringLiteral("Nada")}).status, 2);
    // The first job still holds the toolpath under its old name, as the edit went to another file,
    // so the status 2 comes from "abc" and not from a name that is not found.
    EXPECT_EQ(kfxRunTool({QStringLiteral("imported-edit"), job, QStringLiteral("Fluting 1"),
                          QStringLiteral("--start-depth"), QStringLiteral("abc")})
                  .status,
              2);
}

} // namespace
