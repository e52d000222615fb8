// kfxtool calc finish, calc rough and recalc over a job whose composite model is a pyramid standing in the
// material: the toolpaths as the recalculation makes them (material rectangle or the selection, offset by the
// boundary offset), LinuxCNC's interpreter reading their machine files (written by pp-run) down to their lowest
// feed, the simulation of them never cutting below the composite (the finishing within the tolerance, the roughing
// leaving its allowance), the roughing's questions, and Recalculate All making them again in place.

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
#include <vector>

namespace {

// A 100 x 80 mm model of 1 mm cells: a floor at -10 with a pyramid on it, its apex (50, 40) at 0, in a job of
// 100 x 80 x 20 with Z zero on top.
constexpr const char* kPyramid = "grid 100 80 100 80\nfill -10\n"
                                 "drape 0 0 -10 100 0 -10 50 40 0 higher\n"
                                 "drape 100 0 -10 100 80 -10 50 40 0 higher\n"
                                 "drape 100 80 -10 0 80 -10 50 40 0 higher\n"
                                 "drape 0 80 -10 0 0 -10 50 40 0 higher\n";
// A rectangle 30..70 x 25..55.
constexpr const char* kRectangle = "contour closed\n p 30 25 0\n l 70 25 0\n l 70 55 0\n l 30 55 0\n l 30 25 0\nend\n";
const QString kBallNose = QStringLiteral("ballnose:diameter=6,stepover=1");
// The 3D default tolerance of a millimetre job, and what the simulation's cells add to it.
constexpr double kTolerance = 0.01;
constexpr double kCellSlack = 0.002;

struct Grid
{
    int cellsX = 0, cellsY = 0;
    double originX = 0, originY = 0, sizeX = 0, sizeY = 0, baseZ = 0;
    std::vector<double> heights; // NaN where unset
    double At(int i, int j) const { return heights[size_t(j) * size_t(cellsX) + size_t(i)]; }
};

class Kfx3d : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Write("pyramid.txt", kPyramid);
        rectangle = Write("rectangle.txt", kRectangle);
        ASSERT_EQ(
            kfxRunTool({"heightmodel", "build", dir.filePath("pyramid.txt"), "--write", dir.filePath("p.blk")}).status,
            0);
        Write("job.txt", "component p.blk mode=0 name=P\ncomposite composite.blk\nsave job.krf\n");
        const kfxToolRun r = kfxRunTool({"doc-script", dir.filePath("job.txt"), "--size", "100,80,20"});
        ASSERT_EQ(r.status, 0) << r.err.constData();
        job = dir.filePath("job.krf");
    }
    QString Write(const char* name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QJsonObject Run(const QStringList& args, int status = 0)
    {
        const kfxToolRun r = kfxRunTool(args);
        EXPECT_EQ(r.status, status) << r.err.constData();
        return QJsonDocument::fromJson(r.out).object();
    }
    static QStringList Texts(const QJsonObject& o)
    {
        QStringList texts;
        for (const QJsonValue& m : o["messages"].toArray())
            texts << m.toObject()["text"].toString();
        return texts;
    }
    Grid Read(const QString& file)
    {
        const kfxToolRun r = kfxRunTool({"heightmodel", "dump", file, "--cells"});
        EXPECT_EQ(r.status, 0) << r.err.constData();
        const QJsonObject o = QJsonDocument::fromJson(r.out).object();
        Grid g;
        g.cellsX = o["cellsX"].toInt();
        g.cellsY = o["cellsY"].toInt();
        g.originX = o["origin"].toArray()[0].toDouble();
        g.originY = o["origin"].toArray()[1].toDouble();
        g.sizeX = o["cellSize"].toArray()[0].toDouble();
        g.sizeY = o["cellSize"].toArray()[1].toDouble();
        g.baseZ = o["baseZ"].toDouble();
        for (const QJsonValue& row : o["heights"].toArray())
            for (const QJsonValue& v : row.toArray())
                g.heights.push_back(v.isDouble() && std::fabs(v.toDouble()) < 1e6 ? v.toDouble() + g.baseZ : NAN);
        return g;
    }
    // Material at the surface (Z 0) over the composite's grid, cut by the toolpath archive.
    Grid Simulate(const QString& archive, const Grid& composite)
    {
        Write("stock.txt", QStringLiteral("grid %1 %2 %3 %4\noffset %5 %6 0\nfill 0\n")
                               .arg(composite.cellsX)
                               .arg(composite.cellsY)
                               .arg(composite.cellsX * composite.sizeX, 0, 'g', 17)
                               .arg(composite.cellsY * composite.sizeY, 0, 'g', 17)
                               .arg(composite.originX, 0, 'g', 17)
                               .arg(composite.originY, 0, 'g', 17)
                               .toUtf8());
        EXPECT_EQ(kfxRunTool({"heightmodel", "build", dir.filePath("stock.txt"), "--write", dir.filePath("stock.blk")})
                      .status,
                  0);
        const kfxToolRun r = kfxRunTool({"simulate", archive, dir.filePath("stock.blk"), dir.filePath("cut.blk")});
        EXPECT_EQ(r.status, 0) << r.err.constData();
        return Read(dir.filePath("cut.blk"));
    }

    QTemporaryDir dir;
    QString rectangle;
    QString job;
};

TEST_F(Kfx3d, FinishingOverTheMaterialFollowsTheCompositeInTheMachineFileAndTheSimulation)
{
    const QString archive = dir.filePath("finish.tp");
    // At a cut depth of 3 the clearance keeps the ball's whole radius inside the boundary.
    const QJsonObject o = Run({"calc", "finish", "-", "--job", job, "--tool", kBallNose, "--param", "DoRaster=1",
                               "--param", "CutDepth=3", "--out", archive});
    ASSERT_FALSE(o["result"].isNull());
    EXPECT_TRUE(Texts(o).isEmpty()) << Texts(o).join('|').toStdString();
    const QJsonArray list = o["toolpaths"].toArray();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].toObject()["name"].toString(), "Acabamento 3D 1");
    EXPECT_EQ(list[0].toObject()["type"].toString(), "FinishMachine");
    EXPECT_EQ(list[0].toObject()["editingDialog"].toString(), "uiFinishMachineForm");
    EXPECT_FALSE(o["preview"].isNull());

    if (kfxHasRs274()) {
        const kfxRs274Run run = kfxInterpretToolpath(dir, archive);
        ASSERT_EQ(run.ppStatus, 0) << run.ppError.toStdString();
        ASSERT_TRUE(run.finished);
        EXPECT_FALSE(run.text.contains("error", Qt::CaseInsensitive)) << run.text.toStdString();
        ASSERT_FALSE(run.feeds.empty());
        double lowest = 1e9, highest = -1e9, minX = 1e9, maxX = -1e9;
        for (const auto& p : run.feeds) {
            lowest = std::min(lowest, p[2]);
            highest = std::max(highest, p[2]);
            minX = std::min(minX, p[0]);
            maxX = std::max(maxX, p[0]);
        }
        // The machine file goes as deep as the toolpath, never below the model's floor, and up to the apex; the
        // material rectangle less the tool's radius is cleared.
        const kfxToolRun dump = kfxRunTool({"toolpath-dump", archive});
        ASSERT_EQ(dump.status, 0) << dump.err.constData();
        const double lowestZ =
            QJsonDocument::fromJson(dump.out).object()["statistics"].toObject()["lowestZ"].toDouble();
        EXPECT_NEAR(lowest, lowestZ, 1e-3);
        EXPECT_GE(lowest, -10.0 - kTolerance);
        EXPECT_LT(lowest, -9.0);
        EXPECT_LE(highest, 0.0 + kTolerance);
        EXPECT_GE(highest, -0.5);
        EXPECT_NEAR(minX, 3.0, 0.05);
        EXPECT_NEAR(maxX, 97.0, 0.05);
    }

    // The simulated material never lies below the composite, and where the raster ran it stands within the
    // scallop of a 1 mm stepover with a 3 mm ball (0.042) and the tolerance of the surface.
    const Grid composite = Read(dir.filePath("composite.blk"));
    const Grid cut = Simulate(archive, composite);
    ASSERT_EQ(cut.cellsX, composite.cellsX);
    ASSERT_EQ(cut.cellsY, composite.cellsY);
    std::vector<double> gaps;
    double deepest = 1e9;
    for (int j = 0; j < composite.cellsY; ++j) {
        for (int i = 0; i < composite.cellsX; ++i) {
            const double model = composite.At(i, j);
            const double left = cut.At(i, j);
            if (std::isnan(model) || std::isnan(left))
                continue;
            deepest = std::min(deepest, left - model);
            const double x = composite.originX + i * composite.sizeX;
            const double y = composite.originY + j * composite.sizeY;
            if (x > 3.0 && x < 97.0 && y > 3.0 && y < 77.0)
                gaps.push_back(left - model);
        }
    }
    EXPECT_GE(deepest, -(kTolerance + kCellSlack));
    ASSERT_FALSE(gaps.empty());
    std::sort(gaps.begin(), gaps.end());
    EXPECT_LE(gaps[gaps.size() * 99 / 100], 0.042 + kTolerance + kCellSlack);
    EXPECT_LT(gaps.back(), 0.25); // the creases at the pyramid's foot, where the ball cannot reach
}

TEST_F(Kfx3d, RoughingLeavesItsAllowanceOnTheCompositeInTheMachineFileAndTheSimulation)
{
    // Z-level roughing (levels 3 apart) and the 3D raster, both leaving 0.5 on the pyramid. With Z zero on top the
    // model lies below 0: the roughing must still cut it.
    const Grid composite = Read(dir.filePath("composite.blk"));
    const struct
    {
        const char* strategy;
        const char* kind;
    } cases[] = {{"DoZLevelRoughing=1", "mcCompositeToolpath"}, {"DoZLevelRoughing=0", "mcContourGroupToolpath"}};
    for (const auto& c : cases) {
        const QString archive = dir.filePath("rough.tp");
        const QJsonObject o =
            Run({"calc", "rough", "-", "--job", job, "--tool", "endmill:diameter=6,stepdown=3,stepover=2.4", "--param",
                 c.strategy, "--param", "RoughingAllowance=0.5", "--out", archive});
        ASSERT_FALSE(o["result"].isNull()) << c.strategy;
        EXPECT_TRUE(Texts(o).isEmpty()) << Texts(o).join('|').toStdString();
        const QJsonArray list = o["toolpaths"].toArray();
        ASSERT_EQ(list.size(), 1);
        EXPECT_EQ(list[0].toObject()["name"].toString(), "Desbaste 3D 1");
        EXPECT_EQ(list[0].toObject()["type"].toString(), "RoughMachine");
        EXPECT_EQ(list[0].toObject()["editingDialog"].toString(), "uiRoughMachineForm");
        const kfxToolRun dump = kfxRunTool({"toolpath-dump", archive});
        ASSERT_EQ(dump.status, 0) << dump.err.constData();
        const QJsonObject read = QJsonDocument::fromJson(dump.out).object();
        EXPECT_EQ(read["class"].toString(), c.kind);
        const double lowestZ = read["statistics"].toObject()["lowestZ"].toDouble();
        EXPECT_LT(lowestZ, -3.0) << c.strategy;

        if (kfxHasRs274()) {
            const kfxRs274Run run = kfxInterpretToolpath(dir, archive);
            ASSERT_EQ(run.ppStatus, 0) << run.ppError.toStdString();
            ASSERT_TRUE(run.finished);
            EXPECT_FALSE(run.text.contains("error", Qt::CaseInsensitive)) << run.text.toStdString();
            ASSERT_FALSE(run.feeds.empty());
            double lowest = 1e9;
            for (const auto& p : run.feeds)
                lowest = std::min(lowest, p[2]);
            EXPECT_NEAR(lowest, lowestZ, 1e-3) << c.strategy;
        }

        // Wherever the simulation cut, the allowance (less the tolerance) is left on the model.
        const Grid cut = Simulate(archive, composite);
        ASSERT_EQ(cut.cellsX, composite.cellsX);
        double leftOnCut = 1e9, deepest = 1e9;
        int cutCells = 0;
        for (int j = 0; j < composite.cellsY; ++j) {
            for (int i = 0; i < composite.cellsX; ++i) {
                const double model = composite.At(i, j);
                const double left = cut.At(i, j);
                if (std::isnan(model) || std::isnan(left))
                    continue;
                deepest = std::min(deepest, left - model);
                if (left < -1e-6) {
                    ++cutCells;
                    leftOnCut = std::min(leftOnCut, left - model);
                }
            }
        }
        EXPECT_GE(deepest, 0.0) << c.strategy;
        EXPECT_GT(cutCells, composite.cellsX * composite.cellsY / 2) << c.strategy;
        EXPECT_GE(leftOnCut, 0.5 - kTolerance - kCellSlack) << c.strategy;
    }
}

TEST_F(Kfx3d, RoughingAsksOnlyWhenInteractive)
{
    // An allowance above 0.41 tool radii: 576 with OK and Cancel; Cancel makes nothing.
    QJsonObject o = Run({"calc", "rough", "-", "--job", job, "--tool", "endmill:diameter=6,stepdown=3", "--param",
                         "RoughingAllowance=2", "--interactive", "--answers", "2"});
    EXPECT_TRUE(o["result"].isNull());
    EXPECT_EQ(Texts(o), QStringList{"Grande folga de maquinação seleccionada ..."});
    // An empty composite: 669 only when interactive.
    o = Run({"calc", "rough", "-", "--size", "100,80,20", "--tool", "endmill:diameter=6,stepdown=3", "--interactive"});
    EXPECT_TRUE(o["result"].isNull());
    EXPECT_EQ(Texts(o), QStringList{"O modelo composto está vazio"});
    o = Run({"calc", "rough", "-", "--size", "100,80,20", "--tool", "endmill:diameter=6,stepdown=3"});
    EXPECT_TRUE(o["result"].isNull());
    EXPECT_TRUE(Texts(o).isEmpty());
    // A V-bit cannot be enlarged by the allowance for the raster: 644.
    o = Run({"calc", "rough", "-", "--job", job, "--tool", "vbit:diameter=6,angle=90,stepdown=3", "--param",
             "DoZLevelRoughing=0", "--interactive"});
    EXPECT_TRUE(o["result"].isNull());
    ASSERT_EQ(Texts(o).size(), 1);
    EXPECT_TRUE(Texts(o)[0].contains("varrimento 3D"));
    EXPECT_EQ(
        kfxRunTool({"calc", "rough", "-", "--job", job, "--tool", "endmill:diameter=6", "--param", "ZLevelStrategy=3"})
            .status,
        2);
}

TEST_F(Kfx3d, TheBoundaryOffsetWidensOrNarrowsTheSelection)
{
    if (!kfxHasRs274())
        GTEST_SKIP() << "rs274 (linuxcnc-uspace) is not installed";
    // The cleared area is the rectangle offset by the boundary offset, less the tool's radius (3).
    const struct
    {
        const char* offset;
        double minX, maxX, minY, maxY;
    } cases[] = {{"Allowance=0", 33, 67, 28, 52}, {"Allowance=2", 31, 69, 26, 54}, {"Allowance=-2", 35, 65, 30, 50}};
    for (const auto& c : cases) {
        const QString archive = dir.filePath("offset.tp");
        const QJsonObject o =
            Run({"calc", "finish", rectangle, "--job", job, "--tool", "ballnose:diameter=6,stepover=2", "--param",
                 c.offset, "--param", "CutDepth=3", "--out", archive});
        ASSERT_FALSE(o["result"].isNull()) << c.offset;
        const kfxRs274Run run = kfxInterpretToolpath(dir, archive);
        ASSERT_EQ(run.ppStatus, 0) << run.ppError.toStdString();
        ASSERT_FALSE(run.feeds.empty());
        double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
        for (const auto& p : run.feeds) {
            minX = std::min(minX, p[0]);
            maxX = std::max(maxX, p[0]);
            minY = std::min(minY, p[1]);
            maxY = std::max(maxY, p[1]);
        }
        EXPECT_NEAR(minX, c.minX, 0.05) << c.offset;
        EXPECT_NEAR(maxX, c.maxX, 0.05) << c.offset;
        EXPECT_NEAR(minY, c.minY, 0.05) << c.offset;
        EXPECT_NEAR(maxY, c.maxY, 0.05) << c.offset;
    }
}

TEST_F(Kfx3d, FinishingRefusesAnEmptyCompositeAndBadParameters)
{
    // A job without components: message 669 also when not interactive, and nothing made.
    QJsonObject o = Run({"calc", "finish", "-", "--size", "100,80,20", "--tool", kBallNose});
    EXPECT_TRUE(o["result"].isNull());
    EXPECT_TRUE(o["toolpaths"].toArray().isEmpty());
    EXPECT_EQ(Texts(o), QStringList{"O modelo composto está vazio"});

    for (const char* bad : {"Tolerance=nan", "Tolerance=0", "CutDirection=2", "ProfileType=7", "Spiral=1"}) {
        const kfxToolRun r = kfxRunTool({"calc", "finish", "-", "--job", job, "--tool", kBallNose, "--param", bad});
        EXPECT_EQ(r.status, 2) << bad;
    }
    EXPECT_EQ(kfxRunTool({"calc", "finish", "-", "--job", job}).status, 2); // no tool
}

TEST_F(Kfx3d, RecalculateAllMakesTheFinishingToolpathAgainInItsPlace)
{
    const QString made = dir.filePath("made.krf");
    const QJsonObject calc = Run({"calc", "finish", rectangle, "--job", job, "--tool", "ballnose:diameter=6,stepover=2",
                                  "--param", "Name=  Face  ", "--out-job", made});
    ASSERT_FALSE(calc["result"].isNull());
    const QString uuid = calc["result"].toString();

    const QString again = dir.filePath("again.krf");
    const QJsonObject o = Run({"recalc", made, "--out-job", again});
    EXPECT_EQ(o["succeeded"].toArray(), QJsonArray{"  Face  "});
    EXPECT_TRUE(o["failed"].toArray().isEmpty());
    EXPECT_TRUE(Texts(o).isEmpty()) << Texts(o).join('|').toStdString();
    const QJsonArray list = o["toolpaths"].toArray();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].toObject()["uuid"].toString(), uuid);
    EXPECT_EQ(list[0].toObject()["name"].toString(), "Face"); // the name read back trimmed
    EXPECT_EQ(list[0].toObject()["type"].toString(), "FinishMachine");
    EXPECT_EQ(list[0].toObject()["editingDialog"].toString(), "uiFinishMachineForm");

    // The written job holds the recalculated toolpath.
    const kfxToolRun dump = kfxRunTool({"job-dump", again});
    ASSERT_EQ(dump.status, 0) << dump.err.constData();
    const QJsonArray toolpaths = QJsonDocument::fromJson(dump.out).object()["toolpaths"].toArray();
    ASSERT_EQ(toolpaths.size(), 1);

    // A roughing beside it: both made again.
    const QString both = dir.filePath("both.krf");
    ASSERT_FALSE(Run({"calc", "rough", rectangle, "--job", again, "--tool", "endmill:diameter=6,stepdown=3", "--param",
                      "DoZLevelRoughing=0", "--out-job", both})["result"]
                     .isNull());
    const QJsonObject two = Run({"recalc", both});
    EXPECT_EQ(two["succeeded"].toArray(), (QJsonArray{"Face", "Desbaste 3D 1"}));
    EXPECT_TRUE(two["failed"].toArray().isEmpty());

    EXPECT_EQ(kfxRunTool({"recalc", dir.filePath("missing.krf")}).status, 1);
    EXPECT_EQ(kfxRunTool({"recalc"}).status, 2);
}

} // namespace
