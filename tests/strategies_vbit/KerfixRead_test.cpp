// A V-bit carving read back for editing and recalculation: both records, the identifiers, the tools and the
// colours from the two parts a calculation stored, the source vectors selected again, the name without the suffix
// the calculator added, the refusals, and the plain keys of older files in the units they were stored in.

#include "tests/strategies_vbit/KerfixTestJob.h"

#include "strategies/KerfixToolpath.h"
#include "strategies/ToolpathParameterStore.h"
#include "util/utParameterList.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A part as a calculation stores it: the records, the type, the association, a tool.
mcToolpath* AddPart(const QString& name, const char* type, const UUID& association, const mcTool* tool,
                    mcKerfixParameterData& carving, mcPocketParameterData& flat)
{
    // The part gets its own copy of the tool, so the caller's smart pointer keeps the original and
    // the same bit can serve several parts. With no tool given, the part is built without one,
    // which the refusal cases need.
    auto* part = new mcToolpath(name, tool ? tool->Clone(true) : nullptr, mcToolpathPosData(), new veEntityGroup);
    // A null type skips the store altogether, so such a part has neither the type nor the two
    // records.
    if (type)
        StoreKerfixParameters(QString::fromLatin1(type), carving, flat, part);
    part->SetAssociationUUID(association);
    // Parts live in the global manager, which KerfixTestJob empties when it is built and again
    // when it goes. A job must therefore exist before this is called, and the returned pointer
    // must not be used after that job ends.
    mcGetToolpathManager().AddToolpath(part);
    return part;
}

// Runs the whole round trip: fill the records, prepare, calculate, then read from each of the two
// resulting parts. Either part alone must give back the complete job, so the same expectations run
// for both indices.
TEST(KerfixRead, BothPartsOfACalculationComeBackWithTheirToolsColoursAndIdentifiers)
{
    // The job comes first because its constructor sets millimetres, the block, the material setup
    // and the host that the later calls work with.
    KerfixTestJob job;
    job.Select(KerfixTestRectangle(0, 0, 60, 40));
    mcKerfixParameterData carving;
    mcPocketParameterData flat;
    carving.Name = QStringLiteral("Sign");
    utUuidCreate(&carving.AssociationUUID);
    carving.DoFlatBottom = true;
    carving.FlatDepth = 3.0;
    carving.UseAreaClearTool = true;
    carving.StartDepth = 0.5;
    carving.Tolerance = 0.02;
    // The values from here on are picked to be recognisable, and the two colour modes and colours
    // differ from each other, so a reader that swaps the first and second colour fails.
    flat.m_cutDirection = 1;
    flat.DoRasterClearance = true;
    flat.RasterAngle = 30.0;
    flat.DoRamping = true;
    flat.RampDistance = 7.0;
    flat.ToolpathNotes = QStringLiteral("clear it");
    flat.m_simColourMode = 1;
    flat.m_simColour = 0x00112233;
    flat.SecondSimColourMode = 2;
    flat.SecondSimColour = 0x00445566;
    auto vbit = KerfixTestVBit(90.0, 30.0, 2.0);
    auto mill = KerfixTestEndMill(6.0);
    // Preparation takes both records before the calculation does and returns the clearing tool to
    // pass on. The calculation gets that pointer instead of the end mill itself.
    const mcTool* clearing = PrepareKerfixCalculation(carving, flat, job.setup, vbit.get(), mill.get());
    mcToolpath* result = CalculateKerfixToolpath(false, carving, flat, job.setup, vbit.get(), clearing, nullptr,
                                                 false, 0);
    ASSERT_TRUE(result);
    ASSERT_EQ(mcGetToolpathManager().GetCount(), 2);

    for (int index : {0, 1}) {
        mcToolpath* part = mcGetToolpathManager().GetToolpath(index);
        mcKerfixParameterData c;
        mcPocketParameterData f;
        mcTool* carvingTool = nullptr;
        mcTool* clearingTool = nullptr;
        ASSERT_TRUE(ReadKerfixParameters(part, c, f, &carvingTool, &clearingTool)) << index;
        // Ownership is taken right after the read, so the tools are freed even when a later
        // assertion leaves the test early.
        std::unique_ptr<mcTool> t1(carvingTool), t2(clearingTool);
        EXPECT_EQ(c.Name, QStringLiteral("Sign")) << index;
        // The toolpath identifier is that of the part being read and so changes with the index,
        // while the association identifier is shared by both parts.
        EXPECT_TRUE(c.ToolpathUUID == part->GetUUID());
        EXPECT_TRUE(c.AssociationUUID == carving.AssociationUUID);
        EXPECT_TRUE(c.DoFlatBottom);
        EXPECT_EQ(c.FlatDepth, 3.0);
        EXPECT_TRUE(c.UseAreaClearTool);
        EXPECT_EQ(c.StartDepth, 0.5);
        EXPECT_EQ(c.Tolerance, 0.02);
        EXPECT_FALSE(c.PreserveArcs); // two tools: the form's preparation turned it off
        EXPECT_EQ(f.m_cutDirection, 1);
        EXPECT_TRUE(f.DoRasterClearance);
        EXPECT_EQ(f.RasterAngle, 30.0);
        EXPECT_TRUE(f.DoRamping);
        EXPECT_EQ(f.RampDistance, 7.0);
        // The test never sets m_cutDepth; the 3.0 expected here is the FlatDepth given above.
        EXPECT_EQ(f.m_cutDepth, 3.0);
        EXPECT_EQ(f.ToolpathNotes, QStringLiteral("clear it"));
        EXPECT_EQ(f.m_simColourMode, 1);
        EXPECT_EQ(f.m_simColour, 0x00112233);
        EXPECT_EQ(f.SecondSimColourMode, 2);
        EXPECT_EQ(f.SecondSimColour, 0x00445566);
        // Both pointers are checked before they are dereferenced below. The V-bit must come first
        // and the end mill second, whichever part was read.
        ASSERT_TRUE(t1 && t2);
        EXPECT_TRUE(t1->IsEqual(vbit.get()));
        EXPECT_TRUE(t2->IsEqual(mill.get()));
        // The tool handed out must be a copy: the caller deletes it, and the part still needs its
        // own.
        EXPECT_NE(t1.get(), part->GetTool());
    }
}

// Recalculating one part must renew the pair in place: still two toolpaths, in the same order,
// with the same names and the same identifier for the part it was started from.
TEST(KerfixRead, RecalculationCarvesTheSourcesAgainInPlaceWithTheStoredDepths)
{
    KerfixTestJob job;
    job.Select(KerfixTestRectangle(0, 0, 60, 40));
    mcKerfixParameterData carving;
    mcPocketParameterData flat;
    carving.Name = QStringLiteral("Sign");
    utUuidCreate(&carving.AssociationUUID);
    carving.DoFlatBottom = true;
    carving.FlatDepth = 2.5;
    carving.UseAreaClearTool = true;
    auto vbit = KerfixTestVBit(90.0, 30.0, 2.0);
    auto mill = KerfixTestEndMill(6.0);
    const mcTool* clearing = PrepareKerfixCalculation(carving, flat, job.setup, vbit.get(), mill.get());
    ASSERT_TRUE(CalculateKerfixToolpath(false, carving, flat, job.setup, vbit.get(), clearing, nullptr, false, 0));
    mcToolpathManager& manager = mcGetToolpathManager();
    ASSERT_EQ(manager.GetCount(), 2);
    // The identifier and names are saved by value, and the parts are fetched from the manager
    // again afterwards, so nothing here relies on a toolpath pointer staying valid through the
    // recalculation.
    const UUID carvingId = manager.GetToolpath(1)->GetUUID();
    const QStringList names = {manager.GetToolpath(0)->GetName(), manager.GetToolpath(1)->GetName()};

    ASSERT_TRUE(RecalculateKerfixToolpath(manager.GetToolpath(1), job.setup, nullptr));
    ASSERT_EQ(manager.GetCount(), 2);
    EXPECT_TRUE(manager.GetToolpath(1)->GetUUID() == carvingId);
    EXPECT_EQ((QStringList{manager.GetToolpath(0)->GetName(), manager.GetToolpath(1)->GetName()}), names);
    // Starting at zero means that a toolpath without moves leaves 0.0 and fails the check below.
    // Both ends of each move count, and the deepest must reach the FlatDepth of 2.5 under the
    // surface, where the job puts Z zero.
    double lowest = 0.0;
    for (const KerfixTestMove& m : KerfixTestMoves(manager.GetToolpath(0)))
        lowest = std::min({lowest, m.z0, m.z1});
    EXPECT_NEAR(lowest, -2.5, 1e-6);
    // A toolpath that is not a carving is not recalculated as one.
    mcToolpath* plain = new mcToolpath(QStringLiteral("plain"), KerfixTestEndMill(6.0).release(), mcToolpathPosData(),
                                       new veEntityGroup);
    manager.AddToolpath(plain);
    EXPECT_FALSE(RecalculateKerfixToolpath(plain, job.setup, nullptr));
}

TEST(KerfixRead, TheNameLosesWhatTheCalculatorAddedAndTheSourcesAreSelected)
{
    struct Case
    {
        const char* name;
        // When null, the parameter is not written at all, which differs from an empty base name.
        const char* baseName; // "mcBaseToolpathName", or null
        const char* read;
    };
    // The rows fix the precedence. A suffix in square or round brackets is cut off together with
    // the blanks around the name, and the result wins over the stored base name: "Other [Pocket]"
    // with "Base" gives "Other". Without a suffix the base name is used, so "Renamed" gives
    // "Base". The suffix counts only at the very end, so "Sign (Pocket)x" stays whole.
    const Case cases[] = {{"  Sign [Pocket] ", nullptr, "Sign"},
                          {"Other [Pocket]", "Base", "Other"},
                          {"Renamed", "Base", "Base"},
                          {"Sign(Pocket)", nullptr, "Sign"},
                          {"Sign (Pocket)x", nullptr, "Sign (Pocket)x"}};
    for (const Case& c : cases) {
        // A new job for each row starts with an empty manager and a selection counter of zero,
        // which the count of one below depends on.
        KerfixTestJob job;
        mcKerfixParameterData carving;
        mcPocketParameterData flat;
        UUID association{};
        utUuidCreate(&association);
        auto vbit = KerfixTestVBit(90.0, 30.0, 2.0);
        mcToolpath* part =
            AddPart(QString::fromUtf8(c.name), kKerfixToolpathType, association, vbit.get(), carving, flat);
        if (c.baseName)
            part->GetParameterList().SetString(QStringLiteral("mcBaseToolpathName"), QString::fromUtf8(c.baseName));
        mcKerfixParameterData read;
        mcPocketParameterData readFlat;
        mcTool* t1 = nullptr;
        mcTool* t2 = nullptr;
        ASSERT_TRUE(ReadKerfixParameters(part, read, readFlat, &t1, &t2)) << c.name;
        // The caller owns both tools. Deleting is fine even where no second tool came back, since
        // deleting null does nothing.
        delete t1;
        delete t2;
        EXPECT_EQ(read.Name, QString::fromUtf8(c.read)) << c.name;
        EXPECT_EQ(job.host.document.selected, 1) << c.name;
        // Without a job nothing can be selected: the toolpath cannot be edited.
        SetStrategyHost(nullptr);
        EXPECT_FALSE(ReadKerfixParameters(part, read, readFlat, &t1, &t2)) << c.name;
        // The pointer still held the address deleted above, so null here shows that the refused
        // read cleared it.
        EXPECT_EQ(t1, nullptr);
    }
}

// Each row spoils one condition of an otherwise readable part, so a refusal can be traced to that
// condition.
TEST(KerfixRead, PartsThatCannotBeEditedAreRefused)
{
    struct Case
    {
        const char* what;
        int parts;          // parts in the association
        const char* type;   // of the part read
        bool association;   // the part has one
        bool tool;          // the part has a tool
    };
    const Case cases[] = {
        {"no association", 1, kKerfixToolpathType, false, true},
        {"no type", 1, nullptr, true, true},
        {"another type", 1, "Pocket", true, true},
        {"no tool", 1, kKerfixToolpathType, true, false},
        {"three parts", 3, kKerfixToolpathType, true, true},
    };
    for (const Case& c : cases) {
        KerfixTestJob job;
        mcKerfixParameterData carving;
        mcPocketParameterData flat;
        // Stays all zero when the row asks for no association, and that is what the part then
        // carries.
        UUID association{};
        if (c.association)
            utUuidCreate(&association);
        auto vbit = KerfixTestVBit(90.0, 30.0, 2.0);
        mcToolpath* part = AddPart(QStringLiteral("A"), c.type, association, c.tool ? vbit.get() : nullptr, carving,
                                   flat);
        // Counting starts at one because the part under test is already the first. Three parts
        // thus means two more with the same association, one above the two that a calculation with
        // a clearing tool stores.
        for (int i = 1; i < c.parts; ++i)
            AddPart(QStringLiteral("B"), kAreaClearToolpathType, association, vbit.get(), carving, flat);
        mcKerfixParameterData read;
        mcPocketParameterData readFlat;
        // A non-null marker that is never dereferenced: only a read that resets its outputs on
        // refusal can turn it into null.
        mcTool* t1 = reinterpret_cast<mcTool*>(1);
        mcTool* t2 = reinterpret_cast<mcTool*>(1);
        EXPECT_FALSE(ReadKerfixParameters(part, read, readFlat, &t1, &t2)) << c.what;
        EXPECT_EQ(t1, nullptr) << c.what;
        EXPECT_EQ(t2, nullptr) << c.what;
    }
    mcKerfixParameterData read;
    mcPocketParameterData readFlat;
    // A null toolpath is refused too, here with no place given for either tool.
    EXPECT_FALSE(ReadKerfixParameters(nullptr, read, readFlat, nullptr, nullptr));
}

TEST(KerfixRead, OlderFilesPlainKeysAreConvertedFromTheUnitsTheyWereStoredIn)
{
    struct Case
    {
        bool storedInMM;
        // Millimetres per stored unit. The job runs in millimetres, so inch values grow by 25.4 (a
        // StartDepth of 0.1 becomes 2.54, a FlatDepth of 0.2 becomes 5.08) and millimetre values
        // stay as they are.
        double factor;
    };
    for (const Case& c : {Case{false, 25.4}, Case{true, 1.0}}) {
        KerfixTestJob job;
        auto vbit = KerfixTestVBit(90.0, 30.0, 2.0);
        auto* part = new mcToolpath(QStringLiteral("Old"), vbit->Clone(true), mcToolpathPosData(), nullptr);
        utParameterList& list = part->GetParameterList();
        // The keys are written one by one instead of through StoreKerfixParameters, so the reader
        // finds only the plain keys.
        list.SetString(QStringLiteral("ToolpathType"), QStringLiteral("KerfixToolpath"));
        list.SetDouble(QStringLiteral("StartDepth"), 0.1);
        list.SetDouble(QStringLiteral("FlatDepth"), 0.2);
        list.SetDouble(QStringLiteral("Tolerance"), 0.001);
        list.SetBool(QStringLiteral("DoFlatBottom"), true);
        list.SetBool(QStringLiteral("UseAreaClearTool"), true);
        list.SetBool(QStringLiteral("InMM"), c.storedInMM);
        UUID association{};
        utUuidCreate(&association);
        part->SetAssociationUUID(association);
        mcGetToolpathManager().AddToolpath(part);
        mcKerfixParameterData read;
        mcPocketParameterData readFlat;
        mcTool* t1 = nullptr;
        mcTool* t2 = nullptr;
        ASSERT_TRUE(ReadKerfixParameters(part, read, readFlat, &t1, &t2));
        delete t1;
        delete t2;
        EXPECT_NEAR(read.StartDepth, 0.1 * c.factor, 1e-12);
        EXPECT_NEAR(read.FlatDepth, 0.2 * c.factor, 1e-12);
        EXPECT_NEAR(read.Tolerance, 0.001 * c.factor, 1e-12);
        // The pocket record is filled from the same three keys, converted alike: StartDepth,
        // FlatDepth and Tolerance give its start depth, cut depth and tolerance.
        EXPECT_NEAR(readFlat.m_startDepth, 0.1 * c.factor, 1e-12);
        EXPECT_NEAR(readFlat.m_cutDepth, 0.2 * c.factor, 1e-12);
        EXPECT_NEAR(readFlat.m_tolerance, 0.001 * c.factor, 1e-12);
        EXPECT_TRUE(read.DoFlatBottom);
        // The flag comes back as stored even though this association has a single part.
        EXPECT_TRUE(read.UseAreaClearTool);
    }
}

} // namespace
