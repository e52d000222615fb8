// The keys a toolpath keeps of the form that made it.

#include "strategies/ToolpathParameterStore.h"

#include "machining/mcDrillParameterData.h"
#include "machining/mcKerfixParameterData.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcPocketParameterData.h"
#include "machining/mcToolpath.h"
#include "util/utParameterList.h"
#include "util/utUnits.h"

#include <gtest/gtest.h>

namespace {

QString Text(mcToolpath& t, const char* key)
{
    return t.GetParameterList().GetString(QString::fromLatin1(key), QStringLiteral("<none>"), false);
}

bool Has(mcToolpath& t, const char* key, utParameterType type)
{
    return t.GetParameterList().ParameterExists(QString::fromLatin1(key), type);
}

TEST(ToolpathParameterStore, EachFormsKeys)
{
    mcPocketParameterData pocket;
    pocket.m_tolerance = 0.025;
    pocket.m_cutDepth = 3.0;
    mcToolpath pocketPath;
    ASSERT_TRUE(StorePocketParameters(QString::fromLatin1(kAreaClearToolpathType), &pocketPath, pocket));
    EXPECT_EQ(Text(pocketPath, "EditingDialog"), QStringLiteral("uiPocketMachineForm"));
    EXPECT_EQ(Text(pocketPath, "ToolpathType"), QStringLiteral("AreaClearToolpath"));
    // The fallback of -1 cannot equal 0.025, so a missing key fails the check.
    EXPECT_EQ(pocketPath.GetParameterList().GetDouble(QStringLiteral("_2dToolpathTolerance"), -1, false), 0.025);
    EXPECT_FALSE(Has(pocketPath, "InMM", UTP_BOOL));
    // The record reads back from the toolpath.
    mcPocketParameterData back;
    ASSERT_TRUE(back.ReadParameters(&pocketPath));
    EXPECT_EQ(back.m_cutDepth, 3.0);

    // Runs the carving store under both job units, since InMM has to follow the job and not a
    // fixed value.
    for (bool inMM : {true, false}) {
        SCOPED_TRACE(inMM);
        mcGetMaterialBlock().SetUnits(inMM, false);
        mcKerfixParameterData carving;
        carving.FlatDepth = 2.0;
        mcPocketParameterData flat;
        mcToolpath carvingPath;
        ASSERT_TRUE(StoreKerfixParameters(QString::fromLatin1(kKerfixToolpathType), carving, flat, &carvingPath));
        EXPECT_EQ(Text(carvingPath, "EditingDialog"), QStringLiteral("KerfixFlatToolpathDialog"));
        EXPECT_EQ(Text(carvingPath, "ToolpathType"), QStringLiteral("KerfixToolpath"));
        // The fallback is the opposite of the expected value, so an absent InMM key cannot pass in
        // either round.
        EXPECT_EQ(carvingPath.GetParameterList().GetBool(QStringLiteral("InMM"), !inMM, false), inMM);
        EXPECT_TRUE(mcKerfixParameterData::HasParameters(&carvingPath));
        mcPocketParameterData flatBack;
        // A carving toolpath also carries the pocket record for its flat areas, readable by the
        // pocket's own reader.
        EXPECT_TRUE(flatBack.ReadParameters(&carvingPath));
    }
    // The loop ends in inches, so millimetres are set again for whatever runs next in this
    // process.
    mcGetMaterialBlock().SetUnits(true, false);

    mcDrillParameterData drilling;
    drilling.PeckRetractGap = 1.5;
    mcToolpath drillPath;
    ASSERT_TRUE(StoreDrillingParameters(QString::fromLatin1(kDrillToolpathType), &drillPath, drilling));
    EXPECT_EQ(Text(drillPath, "EditingDialog"), QStringLiteral("uiDrillForm"));
    EXPECT_EQ(Text(drillPath, "ToolpathType"), QStringLiteral("Drill"));
    EXPECT_FALSE(Has(drillPath, "_2dToolpathTolerance", UTP_DOUBLE));
    mcDrillParameterData drillBack;
    ASSERT_TRUE(drillBack.ReadParameters(&drillPath));
    EXPECT_EQ(drillBack.PeckRetractGap, 1.5);

    // A null toolpath is refused with false.
    EXPECT_FALSE(StoreDrillingParameters(QString::fromLatin1(kDrillToolpathType), nullptr, drilling));
}

} // namespace
