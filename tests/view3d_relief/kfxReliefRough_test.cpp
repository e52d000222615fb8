// kfxtool relief-rough: the manager's run over a height-model file as the command prints it, the machine file of
// its toolpath read back by LinuxCNC's interpreter, tabs, Cancel and the refusal of bad arguments.

#include "tests/support/kfxArchiveBytes.h"
#include "tests/support/kfxRs274.h"
#include "tests/support/kfxToolRun.h"
#include "view3d/cmMeshModel.h"
#include "view3d/triModel.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// A dome of radius 30 cut off 12 above the floor at -20, on 100 x 100 cells of 1 mm; the peak is at -2.
double Dome(double x, double y)
{
    // The height is worked out from the squared distance to the centre at (50, 50). At the centre
    // it is -20 + (30 - 12) = -2.
    const double d2 = (x - 50.0) * (x - 50.0) + (y - 50.0) * (y - 50.0);
    // The inner max keeps the root's argument from going negative beyond radius 30. The outer one
    // flattens the surface to the floor where the sphere rises less than 12, which is from about
    // 27.5 out (the root of 900 - 144).
    return -20.0 + std::max(0.0, std::sqrt(std::max(0.0, 900.0 - d2)) - 12.0);
}

// Each test gets its own temporary folder holding a model file and a boundary file. It runs the
// command on them through Run and reads the printed result through Json.
class ReliefRoughTool : public ::testing::Test
{
protected:
    // Writes the two input files. A fatal failure here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        cmMeshModel model(100, 100, 100.0, 100.0);
        // The model stores heights above its base, so the base goes to -20 and the loop adds 20 to
        // the absolute dome height: the peak is stored as 18 and the floor as 0.
        model.SetOffset(0, 0, -20.0);
        for (int iy = 0; iy < 100; ++iy)
            for (int ix = 0; ix < 100; ++ix)
                model.SetHeight(ix, iy, float(Dome(ix, iy) + 20.0));
        uint32_t length = 0;
        const std::unique_ptr<uint8_t[]> block = model.MakeBlock(length);
        ASSERT_TRUE(block);
        // The model file is the block with its length in front, as four bytes in the machine's own
        // byte order.
        QByteArray bytes(reinterpret_cast<const char*>(&length), 4);
        bytes.append(reinterpret_cast<const char*>(block.get()), qsizetype(length));
        Write(modelPath, bytes);
        // The boundary ends at 99, not 100, because the last cell's height is sampled at 99.
        Write(boundaryPath, "contour closed\n  p 0 0 0\n  l 99 0 0\n  l 99 99 0\n  l 0 99 0\nend\n");
    }

    // Returns void because the ASSERT macros need that. A failed open leaves this helper and marks
    // the test as failed.
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // The arguments in extra follow the model, box and tool given here. A case that has to leave
    // out or replace one of these calls kfxRunTool itself.
    kfxToolRun Run(QStringList extra) const
    {
        QStringList args{QStringLiteral("relief-rough"), modelPath,
                         QStringLiteral("--box"),        QStringLiteral("0,0,-20,100,100,0"),
                         QStringLiteral("--tool"),       QStringLiteral("endmill:diameter=6,stepdown=3,stepover=2.4")};
        return kfxRunTool(args + extra);
    }

    // Output that is not a JSON object gives an empty object, so the checks for a true or false
    // result fail instead of crashing.
    static QJsonObject Json(const kfxToolRun& run) { return QJsonDocument::fromJson(run.out).object(); }

    // Must stay declared before the two paths: members are initialised in this order and both
    // paths are built from it.
    QTemporaryDir dir;
    const QString modelPath = dir.filePath(QStringLiteral("dome.model"));
    const QString boundaryPath = dir.filePath(QStringLiteral("boundary.txt"));
};

TEST_F(ReliefRoughTool, ZLevelPrintsItsLevelsAndTheInterpreterFindsNoCutBelowTheAllowance)
{
    const QString out = dir.filePath(QStringLiteral("rough.tp"));
    const kfxToolRun run = Run({QStringLiteral("--boundary"), boundaryPath, QStringLiteral("--zlevel"),
                                QStringLiteral("--allowance"), QStringLiteral("0.5"), QStringLiteral("--out"), out});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QJsonObject root = Json(run);
    EXPECT_EQ(root.value("result"), QJsonValue(true));
    // Z-level widens the boundary by the cutter's radius, 6 / 2.
    EXPECT_EQ(root.value("widening").toDouble(), 3.0);
    EXPECT_EQ(root.value("top").toDouble(), 6.0);
    EXPECT_EQ(root.value("cancelled"), QJsonValue(false));
    EXPECT_TRUE(root.value("messages").toArray().isEmpty());
    const QJsonObject toolpath = root.value("toolpath").toObject();
    EXPECT_EQ(toolpath.value("name").toString(), QStringLiteral("Percurso de Desbaste - Topo"));
    EXPECT_EQ(toolpath.value("class").toString(), QStringLiteral("mcCompositeToolpath"));
    // The levels go down from the top at 0 in steps of 3. The allowance lifts the floor to -19.5,
    // so -18 still has cells below it, while -21 would be under the box.
    EXPECT_EQ(toolpath.value("levels").toArray(), (QJsonArray{-3, -6, -9, -12, -15, -18}));

    // The skip ends the test, so it comes after the checks on the printed result, which need no
    // interpreter.
    if (!kfxHasRs274())
        GTEST_SKIP() << "LinuxCNC's standalone interpreter /usr/bin/rs274 is not installed";
    const kfxRs274Run nc = kfxInterpretToolpath(dir, out);
    ASSERT_EQ(nc.ppStatus, 0) << nc.ppError.toStdString();
    ASSERT_TRUE(nc.finished);
    ASSERT_FALSE(nc.feeds.empty()) << nc.text.toStdString();
    double lowest = 1e30;
    double worst = -1e30;
    for (const auto& p : nc.feeds) {
        lowest = std::min(lowest, p[2]);
        // Every cell under the cutter (radius 3, less the raster walk's chords of 0.1 and the section's
        // tolerance) lies 0.5 or more below the tip.
        for (int iy = int(p[1]) - 3; iy <= int(p[1]) + 4; ++iy)
            for (int ix = int(p[0]) - 3; ix <= int(p[0]) + 4; ++ix)
                if (ix >= 0 && iy >= 0 && ix < 100 && iy < 100 && std::hypot(ix - p[0], iy - p[1]) <= 2.88)
                    worst = std::max(worst, Dome(ix, iy) + 0.5 - p[2]);
    }
    // The deepest level has to turn up in the machine file too, not just in the printed list.
    EXPECT_NEAR(lowest, -18.0, 1e-3);
    // A positive value is a cut into the allowance. Over the floor at the last level it is -20 +
    // 0.5 + 18 = -1.5, well clear.
    EXPECT_LT(worst, 2e-3);
}

TEST_F(ReliefRoughTool, ProjectedRasterIsTheDefaultAndHintFourIsTaken)
{
    kfxToolRun run = Run({QStringLiteral("--boundary"), boundaryPath, QStringLiteral("--hint"), QStringLiteral("4=0")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    QJsonObject root = Json(run);
    EXPECT_EQ(root.value("result"), QJsonValue(true));
    EXPECT_EQ(root.value("widening").toDouble(), 0.0);
    const QJsonObject toolpath = root.value("toolpath").toObject();
    EXPECT_EQ(toolpath.value("class").toString(), QStringLiteral("mcContourGroupToolpath"));
    // This toolpath has no child per level, so the list has one entry: the floor at -20, with no
    // allowance added.
    EXPECT_EQ(toolpath.value("levels").toArray(), QJsonArray{-20});

    // A V-bit cannot be enlarged by the allowance: no toolpath, still exit 0.
    run = kfxRunTool({QStringLiteral("relief-rough"), modelPath, QStringLiteral("--box"),
                      QStringLiteral("0,0,-20,100,100,0"), QStringLiteral("--tool"),
                      QStringLiteral("vbit:diameter=6,angle=60")});
    // Status 0 means the command did its work even though the manager made nothing; refused
    // arguments give 2.
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    root = Json(run);
    EXPECT_EQ(root.value("result"), QJsonValue(false));
    // isNull is false for a key that is absent, so the key has to be printed with an explicit
    // null.
    EXPECT_TRUE(root.value("toolpath").isNull());
}

TEST_F(ReliefRoughTool, TabsKeepTheirMaterialAndCancelEndsTheRun)
{
    // One tab triangle at -10 over the floor beside the dome.
    triModelTabList tabs;
    tabs.tabs.push_back(std::make_unique<triModelTab>());
    tabs.tabs[0]->model = std::make_unique<triModel>();
    auto mesh = std::make_unique<triIndexedTriMesh>();
    mesh->vertexArray = std::make_unique<triVertexArray>();
    // The corners give a right triangle whose sloping edge rises 28 over 35, or 0.8 per mm. It
    // stays more than 43 from the dome's centre, so the model under it is flat floor, which the
    // levels -12, -15 and -18 would otherwise clear.
    mesh->vertexArray->AddVertex(60, 2, -10);
    mesh->vertexArray->AddVertex(95, 2, -10);
    mesh->vertexArray->AddVertex(95, 30, -10);
    mesh->triangles.push_back(triTriangle{{0, 1, 2}, {0, 0, 1}});
    tabs.tabs[0]->model->AddMesh(std::move(mesh));
    const QString tabsPath = dir.filePath(QStringLiteral("tabs.bin"));
    // The tabs file is the bare archive of the list, without the length that precedes the model's
    // block.
    const kfxArchiveBytes::Bytes bytes = kfxArchiveBytes::Store([&](fwArchive& ar) { ar.WriteObject(&tabs); });
    Write(tabsPath, QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));

    const QString out = dir.filePath(QStringLiteral("tabs.tp"));
    kfxToolRun run = Run({QStringLiteral("--boundary"), boundaryPath, QStringLiteral("--zlevel"),
                          QStringLiteral("--tabs"), tabsPath, QStringLiteral("--out"), out});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(Json(run).value("result"), QJsonValue(true));
    // An if rather than a skip, so that the Cancel run below is still made where the interpreter
    // is not installed.
    if (kfxHasRs274()) {
        const kfxRs274Run nc = kfxInterpretToolpath(dir, out);
        ASSERT_TRUE(nc.finished);
        ASSERT_FALSE(nc.feeds.empty());
        // No cut below the tab's top with the cutter's centre over the tab (less half a cell at its edges).
        for (const auto& p : nc.feeds)
            if (p[2] < -10.001) {
                // The three tests describe the triangle drawn in by half a cell: 0.65 measured
                // along Y is about 0.5 square to the sloping edge. At x = 80 the limit is 2 + 16 -
                // 0.65 = 17.35, so a feed at (80, 10, -12) would fail.
                EXPECT_FALSE(p[1] > 2.5 && p[0] < 94.5 && p[1] < 2.0 + 0.8 * (p[0] - 60.0) - 0.65)
                    << p[0] << "," << p[1] << "," << p[2];
            }
    }

    run = Run({QStringLiteral("--boundary"), boundaryPath, QStringLiteral("--zlevel"), QStringLiteral("--cancel-at"),
               QStringLiteral("60")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QJsonObject root = Json(run);
    EXPECT_EQ(root.value("result"), QJsonValue(false));
    // This flag tells a cancelled run from one the manager declined, as both give a false result
    // and a null toolpath.
    EXPECT_EQ(root.value("cancelled"), QJsonValue(true));
    EXPECT_TRUE(root.value("toolpath").isNull());
}

TEST_F(ReliefRoughTool, BadArgumentsAreRefusedWithAMessage)
{
    const QString box = QStringLiteral("0,0,-20,100,100,0");
    const QString tool = QStringLiteral("endmill:diameter=6");
    const QString missing = dir.filePath(QStringLiteral("missing.model"));
    // Each row is meant to break one thing, such as a missing box or tool, a box with its bottom
    // above its top, a hint without the value that "4=0" carries, or a home point of two numbers.
    const QStringList cases[] = {
        {modelPath, QStringLiteral("--tool"), tool},
        {modelPath, QStringLiteral("--box"), box},
        {modelPath, QStringLiteral("--box"), QStringLiteral("0,0,0,100,100,-20"), QStringLiteral("--tool"), tool},
        {modelPath, QStringLiteral("--box"), QStringLiteral("0,0,-30,100,100,-10"), QStringLiteral("--tool"), tool},
        {modelPath, QStringLiteral("--box"), QStringLiteral("0,0,nan,100,100,0"), QStringLiteral("--tool"), tool},
        {modelPath, QStringLiteral("--box"), box, QStringLiteral("--tool"), tool, QStringLiteral("--allowance"),
         QStringLiteral("abc")},
        {modelPath, QStringLiteral("--box"), box, QStringLiteral("--tool"), tool, QStringLiteral("--tolerance"),
         QStringLiteral("0")},
        {modelPath, QStringLiteral("--box"), box, QStringLiteral("--tool"), tool, QStringLiteral("--clearing"),
         QStringLiteral("3")},
        {modelPath, QStringLiteral("--box"), box, QStringLiteral("--tool"), tool, QStringLiteral("--hint"),
         QStringLiteral("4")},
        {modelPath, QStringLiteral("--box"), box, QStringLiteral("--tool"), tool, QStringLiteral("--home"),
         QStringLiteral("1,2")},
        {modelPath, QStringLiteral("--box"), box, QStringLiteral("--tool"), QStringLiteral("drill")},
        {missing, QStringLiteral("--box"), box, QStringLiteral("--tool"), tool},
        {modelPath, QStringLiteral("--box"), box, QStringLiteral("--tool"), tool, QStringLiteral("--tabs"), missing},
    };
    for (const QStringList& c : cases) {
        // All rows share the same checks, so the trace names the arguments of the one that failed.
        SCOPED_TRACE(c.join(u' ').toStdString());
        // Run is bypassed because it would supply the box and tool that some rows leave out.
        const kfxToolRun run = kfxRunTool(QStringList{QStringLiteral("relief-rough")} + c);
        EXPECT_EQ(run.status, 2);
        EXPECT_FALSE(run.err.trimmed().isEmpty());
        // The message goes to the error stream and nothing is printed as output, so a reader of
        // the JSON never gets half a result.
        EXPECT_TRUE(run.out.isEmpty());
    }
    // A negative allowance or a safe gap of 0 is the manager's refusal: no toolpath.
    for (const QStringList& extra : {QStringList{QStringLiteral("--allowance"), QStringLiteral("-1")},
                                     QStringList{QStringLiteral("--safe-gap"), QStringLiteral("0")},
                                     QStringList{QStringLiteral("--safe-gap"), QStringLiteral("1e308")}}) {
        // These values are well formed, 1e308 included, since it is still a finite number. They
        // get past the command's own checks, and the run ends with status 0 instead of 2.
        const kfxToolRun run = Run(QStringList{QStringLiteral("--boundary"), boundaryPath} + extra);
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(Json(run).value("result"), QJsonValue(false));
        EXPECT_TRUE(Json(run).value("toolpath").isNull());
    }
}

} // namespace
