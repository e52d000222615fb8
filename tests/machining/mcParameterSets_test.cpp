// The toolpath parameter sets: their keys as stored in job files, writing and reading back, the units
// conversion of the lengths a stored version holds, missing keys added to the source, and refused lists.

#include "machining/mcBevelCarveParameterData.h"
#include "machining/mcDefaultTolerance.h"
#include "machining/mcDrillParameterData.h"
#include "machining/mcFlutingParameterData.h"
#include "machining/mcKerfixParameterData.h"
#include "machining/mcPocketParameterData.h"
#include "machining/mcProfileParameterData.h"
#include "machining/mcRoughMachineData.h"
#include "machining/mcTextureParameterData.h"
#include "util/utParameterObject.h"
#include "util/utUnits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// One inch over 25.4, rounded to ten significant digits: 25.4 times this gives 0.999999999996,
// which is 4e-12 short of 1. The checks within 1e-12 below therefore expect this very factor, and
// an exact division by 25.4 would miss them for lengths such as 25.4 and 50.8.
constexpr double kMMToInch = 0.03937007874;

// Keeps the order of the parameter list, so comparing the result with a vector checks order,
// spelling and count in one go.
std::vector<std::string> Names(const utParameterObject& o)
{
    std::vector<std::string> out;
    for (const utParameter* p : o.GetParameterList())
        out.push_back(p->GetName().toStdString());
    return out;
}

// The unit setting is global, and a set takes its defaults from it when it is constructed. Both
// hooks restore millimetres, so a test that switches to inches and stops at a failed ASSERT does
// not pass inches on to the next one.
class ParameterSets : public ::testing::Test
{
protected:
    void SetUp() override { utSetInMM(true); }
    void TearDown() override { utSetInMM(true); }
};

TEST_F(ParameterSets, KeysAreWrittenInTableOrderWithTheirStoredSpellings)
{
    utParameterObject owner;
    mcProfileParameterData profile;
    ASSERT_TRUE(profile.WriteParameters(&owner));
    // These keys are the storage format, odd spellings such as "_ppdKeepStatrPoints" included. A
    // tidied spelling would be a different key, and values stored under the old one would no
    // longer be found.
    const std::vector<std::string> profileKeys = {"_ppdVersion",
                                                  "_ppdInMM",
                                                  "_ppdToolpathName",
                                                  "_ppdStartDepth",
                                                  "_ppdCutDepth",
                                                  "_ppdCutDirection",
                                                  "_ppdProfileType",
                                                  "_ppdAllowance",
                                                  "_ppdTolerance",
                                                  "_ppdPreserveArcs",
                                                  "_ppdKeepStatrPoints",
                                                  "_ppdSquareCorners",
                                                  "_ppdCornerSharpen",
                                                  "_ppdUseTabs",
                                                  "_ppdTabLength",
                                                  "_ppdTabThickness",
                                                  "_ppd3dTabs",
                                                  "_ppdDoEngraving",
                                                  "_ppdEngravingStepover",
                                                  "_ppdUseNoseCone",
                                                  "_ppdNumNoseConePasses",
                                                  "_ppdNoseConeDepth",
                                                  "_ppdProjectToolpath",
                                                  "_ppdDoFluting",
                                                  "_ppdProfileMode",
                                                  "_ppdInlayStepDepth",
                                                  "_ppdInlayStepWidth"};
    EXPECT_EQ(Names(owner), profileKeys);

    utParameterObject texture;
    mcTextureParameterData t;
    ASSERT_TRUE(t.WriteParameters(&texture));
    const std::vector<std::string> got = Names(texture);
    // Only the presence of these texture keys is checked, not their order. "_tpdDepthlider" and
    // "_tpdStepoverlider" are the spellings to keep.
    for (const char* key : {"_tpdDepthlider", "_tpdStepoverlider", "_tpdLength_Value", "_tpdLength_MinRatio",
                            "_tpdAngle_MaxRatio", "_tpdSelectionIsPattern"})
        EXPECT_NE(std::find(got.begin(), got.end(), key), got.end()) << key;

    utParameterObject vbit;
    mcKerfixParameterData k;
    ASSERT_TRUE(k.WriteParameters(&vbit));
    // ParameterExists also takes the type, so a key stored under this name as another type would
    // not satisfy the check.
    EXPECT_TRUE(vbit.ParameterExists(QStringLiteral("_vcpdUseAreClearTool"), UTP_BOOL));
    EXPECT_EQ(vbit.GetInt(QStringLiteral("_vcpdVersion"), 0, false), 2);
    // The sets differ in the second argument behind their default tolerance: 2 here, 1 for the
    // pocket set and 0 for the roughing set.
    EXPECT_DOUBLE_EQ(k.Tolerance, GetDefaultTolerance(true, 2));

    utParameterObject pocket;
    mcPocketParameterData p;
    ASSERT_TRUE(p.WriteParameters(&pocket));
    EXPECT_EQ(Names(pocket).size(), 28u);
    // The second simulation colour closes the list of 28 keys; a key appended after it changes
    // both this check and the count above.
    EXPECT_EQ(Names(pocket).back(), "_pkpd2ndSimColour");
    EXPECT_DOUBLE_EQ(p.m_tolerance, GetDefaultTolerance(true, 1));
    // The default ramp distance depends on the job units: 25 in millimetres here, 1 in an inch
    // job.
    EXPECT_DOUBLE_EQ(p.RampDistance, 25.0);
}

TEST_F(ParameterSets, APocketSetRoundTripsWithBothSimulationColourPairs)
{
    mcPocketParameterData a;
    a.SetName(QStringLiteral("Pocket 1"));
    a.m_startDepth = 1.5;
    a.m_cutDepth = 7.0;
    a.m_cutDirection = CONVENTIONAL_DIRECTION;
    a.DoRasterClearance = true;
    a.RasterAngle = 30.0;
    a.ProfilePassType = mcPocketParameterData::PROFILE_FIRST;
    a.m_useNoseCone = 1;
    a.m_numNoseConePasses = 4;
    // The two colour pairs get different modes (2 and 3) and different colours, so a read that
    // mixed up the first and second pair would show.
    a.m_simColourMode = 2;
    a.m_simColour = 0x123456;
    a.SecondSimColourMode = 3;
    a.SecondSimColour = 0x654321;
    a.PocketMode = POCKET_INLAY;
    utParameterObject owner;
    ASSERT_TRUE(a.WriteParameters(&owner));

    mcPocketParameterData b;
    ASSERT_TRUE(b.ReadParameters(&owner));
    // The new set has no name of its own, so it takes the one from the list.
    EXPECT_EQ(b.GetName(), QStringLiteral("Pocket 1"));
    EXPECT_DOUBLE_EQ(b.m_startDepth, 1.5);
    EXPECT_DOUBLE_EQ(b.m_cutDepth, 7.0);
    EXPECT_EQ(b.m_cutDirection, CONVENTIONAL_DIRECTION);
    EXPECT_TRUE(b.DoRasterClearance);
    EXPECT_DOUBLE_EQ(b.RasterAngle, 30.0);
    EXPECT_EQ(b.ProfilePassType, mcPocketParameterData::PROFILE_FIRST);
    EXPECT_EQ(b.m_useNoseCone, 1);
    EXPECT_EQ(b.m_numNoseConePasses, 4);
    EXPECT_EQ(b.m_simColourMode, 2);
    EXPECT_EQ(b.m_simColour, 0x123456);
    EXPECT_EQ(b.SecondSimColourMode, 3);
    EXPECT_EQ(b.SecondSimColour, 0x654321);
    EXPECT_EQ(b.PocketMode, POCKET_INLAY);
}

TEST_F(ParameterSets, MillimetreListsReadIntoAnInchJobConvertOnlyTheLengthsTheStoredVersionHolds)
{
    mcPocketParameterData a;
    // The first four lengths differ, so that a value landing in the wrong field is noticed. They
    // should come out near 1, 2, 0.1 and 0.01 inch.
    a.m_startDepth = 25.4;
    a.m_cutDepth = 50.8;
    a.m_allowance = 2.54;
    a.m_tolerance = 0.254;
    a.RasterAllowance = 25.4;
    a.RampDistance = 25.4;
    a.m_engravingStepover = 25.4;
    a.m_noseConeDepth = 25.4;
    utParameterObject v7, v1;
    ASSERT_TRUE(a.WriteParameters(&v7));
    ASSERT_TRUE(a.WriteParameters(&v1));
    // Only the version number is changed. The list still holds all the keys of the newer set, with
    // 25.4 for the ramp distance, so what is read from it depends on the version and not on which
    // keys happen to be there.
    v1.SetInt(QStringLiteral("_pkpdVersion"), 1);

    // The switch has to come after the lists are written and before the reading sets are made: the
    // lists are then marked as millimetres while the job is in inches, which is what calls for the
    // conversion.
    utSetInMM(false);
    mcPocketParameterData b;
    ASSERT_TRUE(b.ReadParameters(&v7));
    EXPECT_NEAR(b.m_startDepth, 25.4 * kMMToInch, 1e-12);
    EXPECT_NEAR(b.m_cutDepth, 50.8 * kMMToInch, 1e-12);
    EXPECT_NEAR(b.m_allowance, 2.54 * kMMToInch, 1e-12);
    EXPECT_NEAR(b.m_tolerance, 0.254 * kMMToInch, 1e-12);
    for (double v : {b.RasterAllowance, b.RampDistance, b.m_engravingStepover, b.m_noseConeDepth}) {
        EXPECT_NEAR(v, 25.4 * kMMToInch, 1e-12);
    }

    mcPocketParameterData c; // inch defaults: ramp distance 1
    ASSERT_TRUE(c.ReadParameters(&v1));
    EXPECT_NEAR(c.m_cutDepth, 50.8 * kMMToInch, 1e-12);
    EXPECT_DOUBLE_EQ(c.RampDistance, 1.0); // not in a version-1 set: neither read nor converted
    // The list holds 25.4 under this key as well, so the zero is the untouched default and not a
    // stored value.
    EXPECT_DOUBLE_EQ(c.m_noseConeDepth, 0.0);

    // The texture set converts only its start depth.
    utSetInMM(true);
    mcTextureParameterData tMM;
    tMM.StartDepth = 25.4;
    utParameterObject tex;
    ASSERT_TRUE(tMM.WriteParameters(&tex));
    utSetInMM(false);
    mcTextureParameterData tIn;
    ASSERT_TRUE(tIn.ReadParameters(&tex));
    // The tolerance is wider than above because the expected value is a plain 1.0, while the
    // rounded factor yields 0.999999999996.
    EXPECT_NEAR(tIn.StartDepth, 1.0, 1e-9);
    // These values come back as plain numbers in an inch job. Had the length been converted, 10
    // would have become about 0.39.
    EXPECT_DOUBLE_EQ(tIn.Length.GetValue(), 10.0);
    EXPECT_DOUBLE_EQ(tIn.Depth.GetValue(), 4.0);
    EXPECT_DOUBLE_EQ(tIn.Stepover.GetValue(), 3.0);
    EXPECT_DOUBLE_EQ(tIn.Stepover.GetMinRatio(), -0.4);
}

TEST_F(ParameterSets, AProfileSetReadsWithoutAVersionAndAddsEveryKey)
{
    utParameterObject empty;
    mcProfileParameterData p;
    // Set before reading so that the key added to the empty list can be traced to the set's
    // current value.
    p.TabLength = 7.0;
    ASSERT_TRUE(p.ReadParameters(&empty));
    // A profile set accepts a list without a version and enters 999 for it, where the other sets
    // refuse such a list.
    EXPECT_EQ(empty.GetInt(QStringLiteral("_ppdVersion"), 0, false), 999);
    EXPECT_DOUBLE_EQ(empty.GetDouble(QStringLiteral("_ppdTabLength"), 0.0, false), 7.0);
    EXPECT_TRUE(empty.ParameterExists(QStringLiteral("_ppdInlayStepWidth"), UTP_DOUBLE));
    EXPECT_TRUE(empty.ParameterExists(QStringLiteral("_ppdInMM"), UTP_BOOL));
    EXPECT_TRUE(empty.ParameterExists(QStringLiteral("_ppdKeepStatrPoints"), UTP_BOOL));
    // The count matches the 27 keys that writing produces, so reading from an empty list leaves it
    // as complete as a written one.
    EXPECT_EQ(Names(empty).size(), 27u);
}

TEST_F(ParameterSets, OtherSetsRefuseAListWithoutTheirVersionAndLeaveItAlone)
{
    utParameterObject owner;
    // One genuine drilling key without a drilling version: the list is not empty, yet the version
    // alone decides, so even the drilling set must refuse it.
    owner.SetDouble(QStringLiteral("_dpdCutDepth"), 4.0);
    mcDrillParameterData drill;
    mcBevelCarveParameterData bevel;
    mcFlutingParameterData fluting;
    mcTextureParameterData texture;
    mcKerfixParameterData vbit;
    mcPocketParameterData pocket;
    mcRoughMachineData rough;
    EXPECT_FALSE(drill.ReadParameters(&owner));
    EXPECT_FALSE(bevel.ReadParameters(&owner));
    EXPECT_FALSE(fluting.ReadParameters(&owner));
    EXPECT_FALSE(texture.ReadParameters(&owner));
    EXPECT_FALSE(vbit.ReadParameters(&owner));
    EXPECT_FALSE(pocket.ReadParameters(&owner));
    EXPECT_FALSE(rough.ReadParameters(&owner));
    EXPECT_FALSE(drill.ReadParameters(nullptr));
    EXPECT_FALSE(drill.WriteParameters(nullptr));
    EXPECT_FALSE(mcDrillParameterData::HasParameters(nullptr));
    // The depth of 4 in the list was not taken over, so a refused read leaves the set unchanged as
    // well.
    EXPECT_DOUBLE_EQ(drill.CutDepth, 0.0);
    // Seven refused reads added nothing. Entering missing keys before checking the version would
    // show up here as a higher count.
    EXPECT_EQ(owner.GetParameterList().GetCount(), 1);
}

TEST_F(ParameterSets, ANamedSetKeepsItsNameAndMissingKeysAreAddedToTheSource)
{
    utParameterObject owner;
    mcDrillParameterData a;
    a.SetName("Holes");
    a.CutDepth = 12.0;
    a.ProjectToolpath = true;
    ASSERT_TRUE(a.WriteParameters(&owner));
    // Takes one key out of an otherwise complete version so that the read has a gap to fill.
    owner.GetParameterList().DeleteParameter(QStringLiteral("_dpdPeckDrill"), UTP_BOOL);

    mcDrillParameterData named;
    named.SetName("Mine");
    // An empty name is ignored. Had it cleared "Mine", the read below would have filled in "Holes"
    // from the list.
    named.SetName("");
    // The added key must carry this value; the check further down uses false as its fallback, so a
    // key that was not added would fail it.
    named.DoPeckDrill = true;
    ASSERT_TRUE(named.ReadParameters(&owner));
    EXPECT_EQ(named.GetName(), "Mine");
    EXPECT_DOUBLE_EQ(named.CutDepth, 12.0);
    EXPECT_TRUE(named.ProjectToolpath);
    EXPECT_TRUE(owner.GetBool(QStringLiteral("_dpdPeckDrill"), false, false));

    // Without a name of its own, a set takes the stored one.
    mcDrillParameterData fresh;
    ASSERT_TRUE(fresh.ReadParameters(&owner));
    EXPECT_EQ(fresh.GetName(), "Holes");

    // A version-1 drilling set has no projection flag: it is neither read nor added.
    utParameterObject old;
    old.SetInt(QStringLiteral("_dpdVersion"), 1);
    mcDrillParameterData d;
    // Set to true so that a read resetting the flag to false would be seen, while the list check
    // below catches one that adds the key.
    d.ProjectToolpath = true;
    ASSERT_TRUE(d.ReadParameters(&old));
    EXPECT_TRUE(d.ProjectToolpath);
    EXPECT_FALSE(old.ParameterExists(QStringLiteral("_dpdProjectToolpath"), UTP_BOOL));
    EXPECT_TRUE(old.ParameterExists(QStringLiteral("_dpdRetractGap"), UTP_DOUBLE));
}

TEST_F(ParameterSets, RoughingAndPocketSetsShareTheirPrefix)
{
    utParameterObject owner;
    mcRoughMachineData rough;
    rough.RoughingAllowance = 0.5;
    ASSERT_TRUE(rough.WriteParameters(&owner));
    // HasParameters cannot tell the two sets apart: a list written by the roughing set, with
    // version 1, also counts as a pocket list.
    EXPECT_TRUE(mcPocketParameterData::HasParameters(&owner));
    EXPECT_EQ(owner.GetInt(QStringLiteral("_pkpdVersion"), 0, false), 1);
    EXPECT_DOUBLE_EQ(rough.m_tolerance, GetDefaultTolerance(true, 0));
    mcRoughMachineData back;
    ASSERT_TRUE(back.ReadParameters(&owner));
    EXPECT_DOUBLE_EQ(back.RoughingAllowance, 0.5);
    EXPECT_TRUE(back.DoZLevelRoughing);
    EXPECT_EQ(back.ZLevelProfile, 1);
}

TEST_F(ParameterSets, WritingMergesTheSetsOwnListWithoutPrivateNames)
{
    mcFlutingParameterData a;
    // The set is a parameter object itself and may carry extra entries. Writing copies them into
    // the owner but drops the name with a leading underscore, the mark that the sets' own keys
    // bear too.
    a.SetString(QStringLiteral("Note"), QStringLiteral("kept"));
    a.SetString(QStringLiteral("_private"), QStringLiteral("left out"));
    utParameterObject owner;
    ASSERT_TRUE(a.WriteParameters(&owner));
    EXPECT_EQ(owner.GetString(QStringLiteral("Note"), QString(), false), QStringLiteral("kept"));
    EXPECT_FALSE(owner.ParameterExists(QStringLiteral("_private"), UTP_STRING));
    // The set's fields reach the owner by their own route, so these underscore keys are present
    // although the merge leaves such names out.
    EXPECT_TRUE(owner.GetBool(QStringLiteral("_mcfpdUseRampRatio"), false, false));
    EXPECT_DOUBLE_EQ(owner.GetDouble(QStringLiteral("_mcfpdRampRatio"), 0.0, false), 1.0);
}

} // namespace
