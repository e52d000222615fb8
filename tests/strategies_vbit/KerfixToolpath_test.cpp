// The V-bit carving calculator over small shapes: the depth passes with the 1% step rule, the carving alone for a
// shallow shape, the two parts of a flat bottom in one association (area part first) and their recalculation in
// place, conventional cutting reversing the carving and flat rings, the messages of an area part that comes out
// empty (270, 272), of a cut through the material (127) and of no toolpath (285), the defaults written only after
// an interactive success, the previews, text characters carved one diagram each, and the cut widths of a preview.

#include "tests/strategies_vbit/KerfixTestJob.h"

#include "geometry/vdSpan.h"
#include "machining/mcCompositeToolpath.h"
#include "resources/kfxStringTable.h"
#include "strategies/DefaultToolsFile.h"
#include "strategies/KerfixToolpath.h"
#include "engines/vdProgress.h"
#include "util/utInstallFolder.h"
#include "util/utProgressBar.h"
#include "util/utParameterList.h"
#include "util/utProfile.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace {

struct Records
{
    mcKerfixParameterData carving;
    mcPocketParameterData flat;
    Records()
    {
        carving.Name = QStringLiteral("Entalhe 7");
        utUuidCreate(&carving.AssociationUUID);
        flat.AssociationUUID = carving.AssociationUUID;
    }
};

// The depths of the level feed moves (both ends at one Z below the surface), in millimetres rounded to 0.001.
std::set<double> LevelDepths(const mcToolpath* toolpath)
{
    std::set<double> depths;
    for (const KerfixTestMove& m : KerfixTestMoves(toolpath))
        if (m.type == QLatin1String("FEED") && std::fabs(m.z0 - m.z1) < 1e-6 && m.z1 < -1e-3 &&
            std::hypot(m.x1 - m.x0, m.y1 - m.y0) > 0.5)
            depths.insert(std::round(-m.z1 * 1000.0) / 1000.0);
    return depths;
}

double LowestZ(const mcToolpath* toolpath)
{
    double z = 0.0;
    for (const KerfixTestMove& m : KerfixTestMoves(toolpath))
        if (m.type != QLatin1String("RAPID"))
            z = std::min(z, m.z1);
    return z;
}

mcToolpath* Calculate(KerfixTestJob& job, Records& r, const mcTool* carvingTool, const mcTool* clearingTool,
                      bool interactive = false, bool makePreview = true)
{
    const mcTool* clearing = PrepareKerfixCalculation(r.carving, r.flat, job.setup, carvingTool, clearingTool);
    return CalculateKerfixToolpath(interactive, r.carving, r.flat, job.setup, carvingTool, clearing, nullptr,
                                   makePreview, 0);
}

QString Param(mcToolpath* t, const char* key)
{
    return t->GetString(QString::fromLatin1(key), QStringLiteral("<none>"), false);
}

TEST(KerfixCalculator, FlatBottomPassesFollowTheStepdownAndItsOnePercentRule)
{
    struct Case
    {
        double stepdown;
        std::set<double> depths;
    };
    // 5 - 2 x 2.49 = 0.02 is below 1% of 2.49: the second pass goes straight to 5.
    const Case cases[] = {{2.0, {2.0, 4.0, 5.0}}, {2.49, {2.49, 5.0}}, {5.0, {5.0}}};
    for (const Case& c : cases) {
        KerfixTestJob job;
        job.Select(KerfixTestRectangle(0, 0, 60, 40));
        Records r;
        r.carving.DoFlatBottom = true;
        r.carving.FlatDepth = 5.0;
        auto vbit = KerfixTestVBit(90.0, 30.0, c.stepdown);
        mcToolpath* result = Calculate(job, r, vbit.get(), nullptr);
        ASSERT_TRUE(result) << c.stepdown;
        EXPECT_EQ(LevelDepths(result), c.depths) << c.stepdown;
        EXPECT_NEAR(LowestZ(result), -5.0, 1e-6) << c.stepdown;
    }
}

TEST(KerfixCalculator, AShallowShapeGetsTheCarvingAloneADeepOnePassesAtTheStepdown)
{
    // A 6 wide strip: a 90-degree V-bit reaches its centre at depth 3, within the stepdown of 4: one pass, the
    // V along the centre line at 3. A 10 wide strip is 5 deep: passes at 2 and 4 clear flat where the V goes
    // deeper, and the V itself at 5 on the last pass.
    struct Case
    {
        double height;
        double stepdown;
        std::set<double> depths;
    };
    const Case cases[] = {{6.0, 4.0, {3.0}}, {10.0, 2.0, {2.0, 4.0, 5.0}}};
    for (const Case& c : cases) {
        KerfixTestJob job;
        job.Select(KerfixTestRectangle(0, 0, 60, c.height));
        Records r;
        auto vbit = KerfixTestVBit(90.0, 30.0, c.stepdown);
        mcToolpath* result = Calculate(job, r, vbit.get(), nullptr);
        ASSERT_TRUE(result) << c.height;
        EXPECT_EQ(LevelDepths(result), c.depths) << c.height;
        EXPECT_NEAR(LowestZ(result), -c.height / 2.0, 1e-3) << c.height;
        EXPECT_EQ(mcGetToolpathManager().GetCount(), 1);
    }
}

TEST(KerfixCalculator, AFlatBottomWithAClearingToolListsTheAreaPartFirstInOneAssociationAndRecalculatesInPlace)
{
    KerfixTestJob job;
    job.Select(KerfixTestRectangle(0, 0, 60, 40));
    Records r;
    r.carving.DoFlatBottom = true;
    r.carving.FlatDepth = 3.0;
    r.carving.UseAreaClearTool = true;
    r.carving.Tolerance = 0.02;
    r.flat.ToolpathNotes = QStringLiteral("flat notes");
    auto vbit = KerfixTestVBit(90.0, 30.0, 2.0);
    auto mill = KerfixTestEndMill(6.0);
    mcToolpath* result = Calculate(job, r, vbit.get(), mill.get());
    ASSERT_TRUE(result);

    const mcToolpathManager& manager = mcGetToolpathManager();
    ASSERT_EQ(manager.GetCount(), 2);
    mcToolpath* area = manager.GetToolpath(0);
    mcToolpath* carving = manager.GetToolpath(1);
    EXPECT_EQ(carving, result);
    EXPECT_EQ(area->GetName(), QStringLiteral("Entalhe 7 [Pocket]"));
    EXPECT_EQ(carving->GetName(), QStringLiteral("Entalhe 7"));
    EXPECT_EQ(Param(area, "ToolpathType"), QStringLiteral("AreaClearToolpath"));
    EXPECT_EQ(Param(carving, "ToolpathType"), QStringLiteral("KerfixToolpath"));
    for (mcToolpath* part : {area, carving}) {
        EXPECT_EQ(Param(part, "EditingDialog"), QStringLiteral("KerfixFlatToolpathDialog"));
        EXPECT_TRUE(part->GetAssociationUUID() == r.carving.AssociationUUID);
        EXPECT_TRUE(part->GetParameterList().GetBool(QStringLiteral("InMM"), false, false));
        EXPECT_TRUE(mcKerfixParameterData::HasParameters(part));
        EXPECT_TRUE(mcPocketParameterData::HasParameters(part));
    }
    EXPECT_EQ(Param(area, "mcBaseToolpathName"), QStringLiteral("Entalhe 7"));
    EXPECT_EQ(Param(area, "ToolpathNotes"), QStringLiteral("flat notes"));
    EXPECT_DOUBLE_EQ(area->GetParameterList().GetDouble(QStringLiteral("_2dToolpathTolerance"), 0, false), 0.02);
    EXPECT_DOUBLE_EQ(carving->GetParameterList().GetDouble(QStringLiteral("_KerfixToolpathTolerance"), 0, false),
                     0.02);
    EXPECT_TRUE(area->GetTool()->IsEqual(mill.get()));
    EXPECT_TRUE(carving->GetTool()->IsEqual(vbit.get()));
    // The clearing tool cuts the flat bottom at the flat depth, the carving part goes no deeper.
    EXPECT_NEAR(LowestZ(area), -3.0, 1e-6);
    EXPECT_NEAR(LowestZ(carving), -3.0, 1e-6);

    // The previews: the carving's by cut radius (kind 1, width 0), the area's at the clearing tool's width.
    const KerfixTestDocument::Preview* carvingPreview = job.host.document.FindPreview(carving->GetUUID());
    const KerfixTestDocument::Preview* areaPreview = job.host.document.FindPreview(area->GetUUID());
    ASSERT_TRUE(carvingPreview && areaPreview);
    EXPECT_EQ(carvingPreview->kind, 1);
    EXPECT_EQ(carvingPreview->width, 0.0);
    EXPECT_EQ(areaPreview->kind, 0);
    EXPECT_DOUBLE_EQ(areaPreview->width, 6.0);

    // Calculating again with the carving's identifier replaces both parts where they stand.
    const UUID carvingId = carving->GetUUID();
    const UUID oldAreaId = area->GetUUID();
    r.carving.ToolpathUUID = carvingId;
    r.carving.FlatDepth = 2.0;
    mcToolpath* again = Calculate(job, r, vbit.get(), mill.get());
    ASSERT_TRUE(again);
    ASSERT_EQ(manager.GetCount(), 2);
    EXPECT_TRUE(manager.GetToolpath(1)->GetUUID() == carvingId);
    EXPECT_EQ(manager.GetToolpath(1), again);
    EXPECT_FALSE(manager.GetToolpath(0)->GetUUID() == oldAreaId);
    EXPECT_EQ(Param(manager.GetToolpath(0), "ToolpathType"), QStringLiteral("AreaClearToolpath"));
    EXPECT_NEAR(LowestZ(again), -2.0, 1e-6);
}

// The signed areas of the closed level rings of a toolpath's feed moves, with their depths (Z).
std::vector<std::pair<double, double>> RingAreasWithDepths(const mcToolpath* toolpath)
{
    std::vector<std::pair<double, double>> areas;
    std::vector<KerfixTestMove> ring;
    auto close = [&] {
        if (ring.size() >= 3 && std::hypot(ring.front().x0 - ring.back().x1, ring.front().y0 - ring.back().y1) < 1e-3) {
            double a = 0.0;
            for (const KerfixTestMove& m : ring)
                a += m.x0 * m.y1 - m.x1 * m.y0;
            areas.emplace_back(std::round(a / 2.0 * 100.0) / 100.0, ring.back().z1);
        }
        ring.clear();
    };
    for (const KerfixTestMove& m : KerfixTestMoves(toolpath)) {
        // Arcs count by their chords: enough for the sense of a ring.
        const bool level = (m.type == QLatin1String("FEED") || m.type == QLatin1String("ARC")) &&
                           std::fabs(m.z0 - m.z1) < 1e-6 && m.z1 < -1e-3;
        if (!level || (!ring.empty() && std::fabs(ring.back().z1 - m.z1) > 1e-6))
            close();
        if (level)
            ring.push_back(m);
    }
    close();
    return areas;
}

std::vector<double> RingAreas(const mcToolpath* toolpath)
{
    std::vector<double> areas;
    for (const auto& ring : RingAreasWithDepths(toolpath))
        areas.push_back(ring.first);
    return areas;
}

TEST(KerfixCalculator, ConventionalCuttingReversesTheCarvingAndFlatRings)
{
    std::vector<double> areas[2];
    for (int direction : {0, 1}) {
        KerfixTestJob job;
        job.Select(KerfixTestRectangle(0, 0, 60, 40));
        Records r;
        r.carving.DoFlatBottom = true;
        r.carving.FlatDepth = 5.0;
        r.flat.m_cutDirection = direction;
        auto vbit = KerfixTestVBit(90.0, 30.0, 2.0);
        areas[direction] = RingAreas(Calculate(job, r, vbit.get(), nullptr));
    }
    ASSERT_FALSE(areas[0].empty());
    ASSERT_EQ(areas[0].size(), areas[1].size());
    for (size_t i = 0; i < areas[0].size(); ++i) {
        EXPECT_NE(areas[0][i], 0.0) << i;
        EXPECT_DOUBLE_EQ(areas[0][i], -areas[1][i]) << i;
    }
}

// The signed area enclosed by each machining segment's cutting moves (arcs by their chords), in stream order.
std::vector<double> SegmentAreas(const mcToolpath* toolpath)
{
    std::vector<double> areas;
    double a = 0.0;
    bool open = false;
    auto close = [&] {
        if (open && std::fabs(a) > 0.01)
            areas.push_back(std::round(a / 2.0 * 100.0) / 100.0);
        a = 0.0;
        open = false;
    };
    for (const KerfixTestMove& m : KerfixTestMoves(toolpath)) {
        if (m.type == QLatin1String("FEED") || m.type == QLatin1String("ARC")) {
            a += m.x0 * m.y1 - m.x1 * m.y0;
            open = true;
        } else if (m.type != QLatin1String("PLUNGE")) {
            close();
        }
    }
    close();
    return areas;
}

TEST(KerfixCalculator, ConventionalCuttingKeepsTheBandContoursDirection)
{
    // The last pass at the flat depth 3 with a 6 mm clearing tool: the carving ring 3 inside the outline (with the
    // V up into each corner), and band contours in the four corners, where the clearing tool does not reach.
    std::vector<double> areas[2];
    for (int direction : {0, 1}) {
        KerfixTestJob job;
        job.Select(KerfixTestRectangle(0, 0, 60, 40));
        Records r;
        r.carving.DoFlatBottom = true;
        r.carving.FlatDepth = 3.0;
        r.carving.UseAreaClearTool = true;
        r.flat.m_cutDirection = direction;
        mcVBitTool vbit(90.0, KerfixTestCutting(30.0, 3.0, 1.0));
        auto mill = KerfixTestEndMill(6.0);
        ASSERT_TRUE(Calculate(job, r, &vbit, mill.get()));
        areas[direction] = SegmentAreas(mcGetToolpathManager().GetToolpath(1));
    }
    ASSERT_EQ(areas[0].size(), 5u);
    ASSERT_EQ(areas[1].size(), 5u);
    std::multiset<double> bands[2];
    for (int direction : {0, 1}) {
        int carving = 0;
        for (double a : areas[direction]) {
            if (std::fabs(std::fabs(a) - 54.0 * 34.0) < 0.5) {
                ++carving;
                // Climb cutting inside a shape (a clockwise spindle) runs anticlockwise, conventional clockwise.
                EXPECT_EQ(a > 0.0, direction == 0) << a;
            } else {
                bands[direction].insert(a);
            }
        }
        EXPECT_EQ(carving, 1) << direction;
    }
    EXPECT_EQ(bands[0], bands[1]);
}

TEST(KerfixCalculator, AnAreaPartThatComesOutEmptyIsDroppedWithItsMessageAlsoWhenNotInteractive)
{
    struct Case
    {
        const char* what;
        double height;
        double flatDepth;
        double millDiameter;
        unsigned message;
        QString values; // the formatted depths of 270
    };
    const Case cases[] = {
        // A 6 wide strip: the V reaches 3, never the flat depth of 5.
        {"flat depth not reached", 6.0, 5.0, 2.0, kKerfixFlatNotReached, QStringLiteral("5.000 mm")},
        // The flat bottom is reached, but a 60 mm end mill fits nowhere in it.
        {"clearing tool too large", 40.0, 3.0, 60.0, kKerfixAreaTooSmall, QString()},
    };
    for (const Case& c : cases) {
        KerfixTestJob job;
        job.Select(KerfixTestRectangle(0, 0, 60, c.height));
        Records r;
        r.carving.DoFlatBottom = true;
        r.carving.FlatDepth = c.flatDepth;
        r.carving.UseAreaClearTool = true;
        auto vbit = KerfixTestVBit(90.0, 30.0, 2.0);
        auto mill = KerfixTestEndMill(c.millDiameter);
        mcToolpath* result = Calculate(job, r, vbit.get(), mill.get());
        ASSERT_TRUE(result) << c.what;
        EXPECT_EQ(mcGetToolpathManager().GetCount(), 1) << c.what;
        EXPECT_EQ(Param(result, "ToolpathType"), QStringLiteral("KerfixToolpath")) << c.what;
        ASSERT_EQ(job.messages.messages.size(), 1u) << c.what;
        const QString& text = job.messages.messages[0].text;
        const QString format = kfxLoadString(c.message);
        EXPECT_TRUE(text.startsWith(format.left(40))) << c.what << " " << text.toStdString();
        if (!c.values.isEmpty()) {
            EXPECT_TRUE(text.contains(QStringLiteral("A espessura é de 5.000 mm, a ferramenta chegou a 3.000 mm")))
                << text.toStdString();
        }
    }
}

TEST(KerfixCalculator, ACutThroughTheMaterialAsksAlsoWhenNotInteractiveAndCancelPublishesNothing)
{
    struct Case
    {
        int answer;
        bool made;
    };
    for (const Case& c : {Case{IDCANCEL, false}, Case{IDOK, true}}) {
        KerfixTestJob job(2.0);
        job.Select(KerfixTestRectangle(0, 0, 60, 10));
        job.messages.answers = {c.answer};
        Records r;
        auto vbit = KerfixTestVBit(90.0, 30.0, 10.0);
        mcToolpath* result = Calculate(job, r, vbit.get(), nullptr, false);
        EXPECT_EQ(result != nullptr, c.made);
        EXPECT_EQ(mcGetToolpathManager().GetCount(), c.made ? 1 : 0);
        ASSERT_EQ(job.messages.messages.size(), 1u);
        EXPECT_EQ(job.messages.messages[0].flags, unsigned(MB_OKCANCEL | MB_DEFBUTTON2));
        EXPECT_TRUE(job.messages.messages[0].text.contains(QStringLiteral("Espessura do Material = 2.000")));
        EXPECT_TRUE(job.messages.messages[0].text.contains(QStringLiteral("Profundidade máxima da ferramenta = 5.000")));
    }
}

TEST(KerfixCalculator, NoToolpathShowsMessage285OnlyWhenInteractiveAndKeepsTheEditedToolpath)
{
    for (bool interactive : {false, true}) {
        KerfixTestJob job;
        job.Select(KerfixTestRectangle(0, 0, 60, 10));
        Records r;
        auto good = KerfixTestVBit(90.0, 30.0, 2.0);
        ASSERT_TRUE(Calculate(job, r, good.get(), nullptr));
        job.messages.messages.clear();
        // A V-bit without a stepdown makes no pass plan: nothing is carved.
        r.carving.ToolpathUUID = mcGetToolpathManager().GetToolpath(0)->GetUUID();
        auto flat = KerfixTestVBit(90.0, 30.0, 0.0);
        EXPECT_FALSE(Calculate(job, r, flat.get(), nullptr, interactive));
        EXPECT_EQ(mcGetToolpathManager().GetCount(), 1) << interactive;
        ASSERT_EQ(job.messages.messages.size(), interactive ? 1u : 0u);
        if (interactive)
            EXPECT_TRUE(job.messages.messages[0].text.contains(QStringLiteral("Nenhum percurso gerado")));
    }
}

class KerfixDefaults : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("Defaults")));
        utSetInstallFolder(m_dir.path());
        QSettings(utProfileFileName(), QSettings::IniFormat).clear();
    }
    void TearDown() override { utSetInstallFolder(QString()); }
    QString ToolsFile() const { return m_dir.filePath(QStringLiteral("Defaults/Kerfix.default")); }
    QTemporaryDir m_dir;
};

TEST_F(KerfixDefaults, OnlyAnInteractiveSuccessWritesTheFormDefaults)
{
    struct Case
    {
        bool interactive;
        double stepdown; // 0: nothing is made
        bool written;
    };
    for (const Case& c : {Case{false, 2.0, false}, Case{true, 0.0, false}, Case{true, 2.0, true}}) {
        QFile::remove(ToolsFile());
        utWriteProfileDouble(QStringLiteral("Material"), QStringLiteral("SafeZGap"), 99.0);
        utWriteProfileDouble(QString::fromLatin1(kKerfixFormSection), QStringLiteral("FlatDepth"), 9.0);
        KerfixTestJob job;
        job.Select(KerfixTestRectangle(0, 0, 60, 10));
        Records r;
        r.carving.FlatDepth = 4.5;
        r.carving.UseAreaClearTool = true;
        auto vbit = KerfixTestVBit(90.0, 30.0, c.stepdown);
        auto mill = KerfixTestEndMill(6.0);
        Calculate(job, r, vbit.get(), mill.get(), c.interactive);
        EXPECT_EQ(QFile::exists(ToolsFile()), c.written) << c.interactive << c.stepdown;
        const double flatDepth =
            utGetProfileDouble(QString::fromLatin1(kKerfixFormSection), QStringLiteral("FlatDepth"), 0.0);
        EXPECT_EQ(flatDepth, c.written ? 4.5 : 9.0);
        EXPECT_EQ(utGetProfileDouble(QStringLiteral("Material"), QStringLiteral("SafeZGap"), 0.0) == 99.0, !c.written);
        if (c.written) {
            const DefaultTools tools =
                ReadDefaultTools(*FindDefaultToolsFormat(QString::fromLatin1(kKerfixFormSection)), ToolsFile());
            ASSERT_TRUE(tools.tool && tools.secondTool);
            EXPECT_TRUE(tools.tool->IsEqual(vbit.get()));
            EXPECT_TRUE(tools.secondTool->IsEqual(mill.get()));
        }
    }
}

TEST_F(KerfixDefaults, TheFormSettingsComeBackWithTheirDefaultsAndTheDirectionClamped)
{
    mcKerfixParameterData carving;
    mcPocketParameterData flat;
    ReadKerfixFormSettings(carving, flat);
    EXPECT_EQ(carving.FlatDepth, kKerfixDefaultFlatDepth);
    EXPECT_FALSE(carving.DoFlatBottom);
    EXPECT_FALSE(carving.UseAreaClearTool);

    carving.FlatDepth = 2.5;
    carving.DoFlatBottom = true;
    carving.UseAreaClearTool = true;
    carving.StartDepth = 7.0; // not kept
    flat.m_cutDirection = 1;
    flat.DoRasterClearance = true;
    flat.RasterAngle = 33.5;
    flat.DoRamping = true;
    flat.RampDistance = 12.0;
    WriteKerfixFormSettings(carving, flat);
    mcKerfixParameterData carving2;
    mcPocketParameterData flat2;
    ReadKerfixFormSettings(carving2, flat2);
    EXPECT_EQ(carving2.FlatDepth, 2.5);
    EXPECT_TRUE(carving2.DoFlatBottom);
    EXPECT_TRUE(carving2.UseAreaClearTool);
    EXPECT_EQ(carving2.StartDepth, 0.0);
    EXPECT_EQ(flat2.m_cutDirection, 1);
    EXPECT_TRUE(flat2.DoRasterClearance);
    EXPECT_EQ(flat2.RasterAngle, 33.5);
    EXPECT_TRUE(flat2.DoRamping);
    EXPECT_EQ(flat2.RampDistance, 12.0);

    utWriteProfileInt(QString::fromLatin1(kKerfixFormSection), QStringLiteral("CutDirection"), 5);
    ReadKerfixFormSettings(carving2, flat2);
    EXPECT_EQ(flat2.m_cutDirection, 1);
    utWriteProfileInt(QString::fromLatin1(kKerfixFormSection), QStringLiteral("CutDirection"), -3);
    ReadKerfixFormSettings(carving2, flat2);
    EXPECT_EQ(flat2.m_cutDirection, 0);
}

TEST(KerfixCalculator, TextCharactersAreCarvedOneDiagramEachAndSeparateShapesByGroup)
{
    struct Case
    {
        const char* what;
        int shapes;
        bool text;
        int children;
    };
    // Three characters: three diagrams; one character: one diagram of all the contours; two separate rectangles
    // (not text): one diagram per outer shape; a rectangle with its island: one shape.
    const Case cases[] = {{"three characters", 3, true, 3},
                          {"one character", 1, true, 1},
                          {"two rectangles", 2, false, 2},
                          {"a rectangle with an island", 0, false, 1}};
    for (const Case& c : cases) {
        KerfixTestJob job;
        if (c.shapes == 0) {
            job.Select(KerfixTestRectangle(0, 0, 60, 40));
            job.Select(KerfixTestRectangle(20, 10, 40, 30));
        }
        for (int i = 0; i < c.shapes; ++i) {
            vdContour* shape = KerfixTestRectangle(i * 20.0, 0, i * 20.0 + 10.0, 10);
            if (c.text) {
                auto character = std::make_unique<vdContourGroup>(true);
                character->AddTail(shape->Clone());
                job.host.document.textGroups.push_back(std::move(character));
            }
            job.Select(shape);
        }
        Records r;
        auto vbit = KerfixTestVBit(90.0, 30.0, 10.0);
        auto* result = dynamic_cast<mcCompositeToolpath*>(Calculate(job, r, vbit.get(), nullptr));
        ASSERT_TRUE(result) << c.what;
        EXPECT_EQ(result->GetCount(), c.children) << c.what;
    }
}

TEST(KerfixCalculator, TheCalculatorSwitchesTheViewsItselfAndTimesTheRunWhenAsked)
{
    struct Case
    {
        const char* what;
        int shapes;
        bool makePreview;
        bool voronoiTime; // a single diagram reports its own time first
        bool shows3d;
    };
    const Case cases[] = {{"one shape without preview", 1, false, true, true},
                          {"two shapes without preview", 2, false, false, true},
                          {"one shape with its preview", 1, true, true, false}};
    for (const Case& c : cases) {
        KerfixTestJob job;
        job.host.timing = true;
        for (int i = 0; i < c.shapes; ++i)
            job.Select(KerfixTestRectangle(i * 50.0, 0, i * 50.0 + 40.0, 20));
        Records r;
        auto vbit = KerfixTestVBit(90.0, 30.0, 10.0);
        ASSERT_TRUE(Calculate(job, r, vbit.get(), nullptr, false, c.makePreview)) << c.what;
        std::vector<QString> texts;
        for (const auto& m : job.messages.messages)
            texts.push_back(m.text);
        ASSERT_EQ(texts.size(), c.voronoiTime ? 2u : 1u) << c.what;
        if (c.voronoiTime)
            EXPECT_TRUE(texts.front().startsWith(QStringLiteral("VD Time taken = "))) << c.what;
        EXPECT_TRUE(texts.back().startsWith(QStringLiteral(" Time taken = "))) << c.what;
        EXPECT_TRUE(texts.back().endsWith(QStringLiteral(" seconds\n"))) << c.what;
        EXPECT_EQ(job.host.shown3d > 0, c.shows3d) << c.what;
        EXPECT_EQ(job.host.document.simulations, 1) << c.what;
        EXPECT_EQ(job.host.document.previews.size(), c.makePreview ? 1u : 0u) << c.what;
    }
}

// A bar whose Cancel is pressed once the run has made `cancelAfter` steps.
struct CancellingBar : utProgressBar
{
    int* steps;
    int cancelAfter;
    CancellingBar(int* s, int after) : steps(s), cancelAfter(after) {}
    bool SetProgress(int) override { return !IsCancelled(); }
    bool Step() override
    {
        ++*steps;
        return !IsCancelled();
    }
    bool IsCancelled() override { return *steps >= cancelAfter; }
    bool SetText(const QString&, bool) override { return true; }
};

// A polygon of many sides: work enough for the progress bar to be asked.
vdContour* Polygon(double cx, double cy, double r, int sides)
{
    auto* c = new vdContour(0, 0.01);
    c->AppendPoint(cx + r, cy);
    for (int i = 1; i <= sides; ++i)
        c->LineTo(cx + r * std::cos(2 * M_PI * i / sides), cy + r * std::sin(2 * M_PI * i / sides));
    return c;
}

TEST(KerfixCalculator, CancelDuringAMultiShapeRunLeavesTheListAsItWasWithoutMessage285)
{
    KerfixTestJob job;
    for (int i = 0; i < 12; ++i)
        job.Select(Polygon(20.0 + (i % 4) * 25.0, 20.0 + (i / 4) * 25.0, 10.0, 400));
    Records r;
    auto vbit = KerfixTestVBit(90.0, 30.0, 2.0);
    mcToolpath* edited = Calculate(job, r, vbit.get(), nullptr);
    ASSERT_TRUE(edited);
    const UUID editedId = edited->GetUUID();
    const std::vector<KerfixTestMove> before = KerfixTestMoves(edited);
    job.messages.messages.clear();

    int steps = 0;
    utSetIndeterminateProgressFactory([&steps](const QString&, bool, bool, unsigned) {
        return std::unique_ptr<utProgressBar>(new CancellingBar(&steps, 3));
    });
    mcToolpath* result = nullptr;
    {
        vdProgress progress(QStringLiteral("A calcular"));
        r.carving.ToolpathUUID = editedId;
        r.carving.FlatDepth = 1.0;
        r.carving.DoFlatBottom = true;
        const mcTool* clearing = PrepareKerfixCalculation(r.carving, r.flat, job.setup, vbit.get(), nullptr);
        result = CalculateKerfixToolpath(true, r.carving, r.flat, job.setup, vbit.get(), clearing, &progress, true, 0);
    }
    utSetIndeterminateProgressFactory(nullptr);
    EXPECT_GE(steps, 3);
    EXPECT_EQ(result, nullptr);
    ASSERT_EQ(mcGetToolpathManager().GetCount(), 1);
    mcToolpath* kept = mcGetToolpathManager().GetToolpath(0);
    EXPECT_TRUE(kept->GetUUID() == editedId);
    EXPECT_EQ(KerfixTestMoves(kept).size(), before.size());
    EXPECT_TRUE(job.messages.messages.empty());
}

TEST(KerfixPreviewWidths, PreviewZBecomesTheCutRadiusWithSpansSplitWhereTheWidthBends)
{
    // A 90-degree V-bit's radius equals the depth: a span below the surface is never split, one that comes out of
    // the material (-1 above it) is split where the width jumps, at most 5 times in a row. A ball nose of radius 3
    // bends: a span from the surface to its full depth is split in the middle until its halves are straight
    // enough.
    auto vbit = KerfixTestVBit(90.0, 30.0, 2.0);
    auto ball = std::make_unique<mcBallNoseTool>(KerfixTestCutting(6.0, 1.0, 1.0));
    struct Case
    {
        const mcTool* tool;
        double z0, z1;
        int minSpans, maxSpans;
        double r0, r1;
    };
    const Case cases[] = {
        {vbit.get(), 0.0, -4.0, 1, 1, 0.0, 4.0},
        {vbit.get(), 2.0, -4.0, 2, 6, -1.0, 4.0},
        {ball.get(), 0.0, -3.0, 3, 12, 0.0, 3.0},
    };
    for (const Case& c : cases) {
        vdContourGroup group(true);
        auto* contour = new vdContour(0, 0.01);
        contour->AppendPoint(gePoint3(0, 0, c.z0));
        contour->LineTo(gePoint3(10, 0, c.z1));
        group.AddTail(contour);
        SetPreviewCutWidths(&group, *c.tool);
        const int spans = contour->Count();
        EXPECT_GE(spans, c.minSpans);
        EXPECT_LE(spans, c.maxSpans);
        EXPECT_NEAR(contour->GetSpan(0)->StartPoint3D().z, c.r0, 1e-5);
        EXPECT_NEAR(contour->GetSpan(spans - 1)->EndPoint3D().z, c.r1, 1e-5);
        // Every point's radius is the tool's at that point's depth along the original line.
        for (int i = 0; i < spans; ++i) {
            const vdSpan* s = contour->GetSpan(i);
            for (const gePoint3& p : {s->StartPoint3D(), s->EndPoint3D()}) {
                const double z = c.z0 + (c.z1 - c.z0) * p.x / 10.0;
                const double want = z > 1e-6 ? -1.0 : c.tool->GetRadiusAtDepth(float(-z), true);
                EXPECT_NEAR(p.z, want, 1e-4) << i;
            }
        }
    }
}

} // namespace
