// The engine on the ESICUP strip-packing instances: every layout valid by a polygon test of our own, and
// dense next to the best-known layouts; the layouts of the instances that need the overlap minimisation most
// checked by shapely as well.

#include "platform/nesting/nxEsicup.h"
#include "tests/nesting/nxTestPolygons.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>

namespace {

// Loads strip-packing instances from JSON, runs the nesting engine on each under a short time
// limit and judges the layouts from outside the engine. The parameterised test places every copy
// with nxTest::PlacedPart, compares the copies pairwise and then turns the used length into a
// density. A second test writes the placements to a temporary file and lets a Python script judge
// them, so that path shares no geometry code with the first. The last test feeds the reader broken
// texts, each of which must be refused with a message.
struct Case
{
    // Serves both as the base name of the JSON file and as the suffix of the test's name, so it
    // must suit both.
    const char* name;
    // A fraction of the strip's area, between 0 and 1, and not a percentage.
    double bestDensity;
};

// The checks here are EXPECT, since gtest's ASSERT needs a function returning void. After a failed
// read the test is marked as failed, but the caller still gets an instance and runs on with it.
nxEsicupInstance Load(const char* name)
{
    QFile file(QStringLiteral(KFX_TEST_DATA "/esicup/%1.json").arg(QLatin1String(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    nxEsicupInstance instance;
    QString error;
    EXPECT_TRUE(instance.Read(file.readAll(), &error)) << error.toStdString();
    return instance;
}

class EsicupInstances : public testing::TestWithParam<Case>
{
};

TEST_P(EsicupInstances, LayoutIsValidAndDense)
{
    const Case c = GetParam();
    const nxEsicupInstance instance = Load(c.name);
    const nxSheet sheet = instance.StripSheet();
    nxSettings settings;
    // The resolution follows the scale of the instance: a strip 4000 units high gives 1, a strip
    // 40 high gives 0.01.
    settings.resolution = instance.stripHeight / 4000.0;
    settings.seconds = 2.0;
    settings.quietSeconds = 1.0;
    const auto start = std::chrono::steady_clock::now();
    const nxRunResult run = nxNest(instance.parts, {sheet}, settings, nullptr);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Fatal, because everything below reads the layout of a finished run.
    ASSERT_EQ(run.status, nxRunResult::Status::kDone) << run.problem;
    // One part with quantity 3 must appear as three placements, so the quantities are summed and
    // not the parts counted.
    int copies = 0;
    for (const nxPart& p : instance.parts)
        copies += p.quantity;
    ASSERT_EQ(int(run.layout.placed.size()), copies);
    EXPECT_EQ(run.layout.SheetCount(), 1);
    // Our own polygon test: no two copies overlap, every copy inside the strip.
    const double eps = settings.resolution / 100.0;
    std::vector<std::vector<nxLoop>> placed;
    for (const nxPlacement& p : run.layout.placed) {
        // The vector keeps the order of the layout, so the indices in an overlap message are those
        // of the placements.
        placed.push_back(nxTest::PlacedPart(instance.parts[size_t(p.part)], p));
        // Loop 0 is held against the strip's two long edges and its start. There is no upper limit
        // on x, as the length used is what the density measures below.
        for (const nxPoint& q : placed.back()[0]) {
            EXPECT_GE(q.y, -eps);
            EXPECT_LE(q.y, instance.stripHeight + eps);
            EXPECT_GE(q.x, -eps);
        }
    }
    // Each unordered pair is tested once, which is enough because Overlap looks for deep vertices
    // in both directions. Copies that touch, or intrude by no more than eps, pass.
    for (size_t i = 0; i < placed.size(); ++i)
        for (size_t j = i + 1; j < placed.size(); ++j)
            EXPECT_FALSE(nxTest::Overlap(placed[i], placed[j], eps)) << c.name << ": copies " << i << " and " << j;
    const double length = nxUsedLength(instance.parts, sheet, run.layout, 0);
    // Parts of area 90 in a strip 10 high that use a length of 10 give 90 / 100 = 0.9.
    const double density = instance.PartsArea() / (length * instance.stripHeight);
    std::printf("%s: density %.4f (best known %.4f), length %.4f, %d passes, %.1f s\n", c.name, density, c.bestDensity,
                length, run.passes, seconds);
    // The bound leaves room for the short run: for albano it is 0.7 * 0.8982, about 0.629. The
    // elapsed time is printed but not checked.
    EXPECT_GT(density, 0.7 * c.bestDensity);
}

INSTANTIATE_TEST_SUITE_P(Instances, EsicupInstances,
                         testing::Values(Case{"albano", 0.8982}, Case{"dagli", 0.9017}, Case{"fu", 0.9240},
                                         Case{"jakobs1", 0.8925}, Case{"mao", 0.8687}, Case{"marques", 0.9201},
                                         Case{"shapes0", 0.6998}, Case{"shirts", 0.9092}, Case{"swim", 0.7983},
                                         Case{"trousers", 0.9261}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Shapely, apart from the engine and from our polygon test: every demand placed at an allowed angle, inside
// the strip, no two copies overlapping.
TEST(EsicupLayouts, HoldUnderShapely)
{
    for (const char* name : {"shapes0", "swim", "dagli"}) {
        const nxEsicupInstance instance = Load(name);
        nxSettings settings;
        settings.resolution = instance.stripHeight / 4000.0;
        settings.seconds = 3.0;
        settings.quietSeconds = 1.0;
        const nxRunResult run = nxNest(instance.parts, {instance.StripSheet()}, settings, nullptr);
        ASSERT_EQ(run.status, nxRunResult::Status::kDone) << name << ": " << run.problem;
        QJsonArray placed;
        for (const nxPlacement& p : run.layout.placed) {
            // The JSON below has no field for mirroring, so a mirrored copy would reach the script
            // as a different shape.
            EXPECT_FALSE(p.mirror);
            // The item is the index into instance.parts and the angle is in degrees, as in
            // nxPlacement.
            placed.append(QJsonObject{{QStringLiteral("item"), p.part},
                                      {QStringLiteral("angle"), p.angle},
                                      {QStringLiteral("x"), p.x},
                                      {QStringLiteral("y"), p.y}});
        }
        // Deletes the directory at the end of each pass, so the script has to be finished with the
        // layout by then.
        QTemporaryDir dir;
        QFile layout(dir.filePath(QStringLiteral("layout.json")));
        ASSERT_TRUE(layout.open(QIODevice::WriteOnly));
        layout.write(QJsonDocument(QJsonObject{{QStringLiteral("placed"), placed}}).toJson());
        // Closing flushes the buffered text; the script could otherwise read a truncated file.
        layout.close();
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(KFX_SOURCE_DIR "/tests/nesting/esicup_check.py"),
                      QStringLiteral(KFX_TEST_DATA "/esicup/%1.json").arg(QLatin1String(name)), layout.fileName()});
        // The limit is 60000 ms. The wait also returns false when the interpreter could not be
        // started.
        ASSERT_TRUE(python.waitForFinished(60000)) << name;
        // Standard output comes first, so a warning on the error stream cannot push the leading
        // "ok " away, while a traceback still shows up in the failure message.
        const QString said = QString::fromUtf8(python.readAllStandardOutput() + python.readAllStandardError());
        EXPECT_EQ(python.exitCode(), 0) << name << ": " << said.toStdString();
        EXPECT_TRUE(said.startsWith(QLatin1String("ok "))) << name << ": " << said.toStdString();
        std::printf("%s: %s", name, qPrintable(said));
    }
}

TEST(EsicupReader, RefusesMalformedInstances)
{
    // The longer texts are each well formed but for one thing: no strip height, a demand of 0, an
    // angle of 45, two points only, three points on one line, a letter as a coordinate, or a
    // height that fits a double but is far too large.
    const char* bad[] = {
        "",
        "[]",
        R"({"items":[],"strip_height":10})",
        R"({"items":[{"demand":1,"allowed_orientations":[0],"shape":{"type":"simple_polygon","data":[[0,0],[1,0],[1,1]]}}]})",
        R"({"items":[{"demand":0,"allowed_orientations":[0],"shape":{"type":"simple_polygon","data":[[0,0],[1,0],[1,1]]}}],"strip_height":10})",
        R"({"items":[{"demand":1,"allowed_orientations":[0,45],"shape":{"type":"simple_polygon","data":[[0,0],[1,0],[1,1]]}}],"strip_height":10})",
        R"({"items":[{"demand":1,"allowed_orientations":[0],"shape":{"type":"simple_polygon","data":[[0,0],[1,0]]}}],"strip_height":10})",
        R"({"items":[{"demand":1,"allowed_orientations":[0],"shape":{"type":"simple_polygon","data":[[0,0],[1,0],[2,0]]}}],"strip_height":10})",
        R"({"items":[{"demand":1,"allowed_orientations":[0],"shape":{"type":"simple_polygon","data":[[0,0],[1,"a"],[1,1]]}}],"strip_height":10})",
        R"({"items":[{"demand":1,"allowed_orientations":[0],"shape":{"type":"simple_polygon","data":[[0,0],[1,0],[1,1]]}}],"strip_height":1e308})",
    };
    for (const char* text : bad) {
        // A fresh instance and error for every text, so a message left by an earlier one cannot
        // satisfy the check on the next.
        nxEsicupInstance instance;
        QString error;
        EXPECT_FALSE(instance.Read(QByteArray(text), &error)) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
    }
}

} // namespace
