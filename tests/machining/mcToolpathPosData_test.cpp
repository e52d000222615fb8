/*
 * Checks the position, depth and parameter data of toolpaths against worked numbers: defaults,
 * unit conversion, archive layout, registry storage and the limits that tie the gaps and home Z to
 * the material surface. Units come from one shared material block, so a test that depends on them
 * calls SetJobUnits before it constructs an object, whose defaults follow the units then in force.
 * Record turns a writing function into raw bytes and Load feeds bytes to an object's Serialize,
 * which lets a test write old or damaged layouts field by field. Exceptions from Serialize pass
 * through Load to the test.
 */
#include "machining/mcDefaultTolerance.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolpathDepths.h"
#include "machining/mcToolpathParameterData.h"
#include "machining/mcToolpathPosData.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "util/utParameter.h"
#include "util/utProfile.h"
#include "util/utUnits.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Sets the job's units through the application's block.
void SetJobUnits(bool inMM)
{
    mcGetMaterialBlock().SetUnits(inMM, false);
    // A fatal assertion returns only from this helper, so the calling test still runs on after a
    // mismatch.
    ASSERT_EQ(InMM(), inMM);
}

std::vector<uint8_t> Record(const std::function<void(fwArchive&)>& write)
{
    fwMemFile file;
    {
        // The inner scope closes and destroys the archive before the file's bytes are taken, so
        // nothing it might still hold back is missing from the result.
        fwArchive ar(&file, fwArchive::store);
        write(ar);
        ar.Close();
    }
    return file.Data();
}

// Works for both serialized classes here because it needs nothing but a Serialize that reads when
// the archive is a loading one.
template <class T> void Load(T& object, const std::vector<uint8_t>& bytes)
{
    fwMemFile file(bytes);
    fwArchive ar(&file, fwArchive::load);
    object.Serialize(ar);
}

TEST(mcToolpathPosData, DefaultsFollowTheJobUnits)
{
    SetJobUnits(true);
    const mcToolpathPosData mm;
    EXPECT_TRUE(mm.m_inMM);
    EXPECT_EQ(mm.m_safeZGap, 6.0);
    EXPECT_EQ(mm.m_startZGap, 6.0);
    // The gaps are doubles and the home coordinates floats, so the literals differ in type: the
    // inch home Z equals 0.8f, which is not the same number as the double 0.8.
    EXPECT_EQ(mm.m_homeX, 0.0f);
    EXPECT_EQ(mm.m_homeY, 0.0f);
    EXPECT_EQ(mm.m_homeZ, 20.0f);
    EXPECT_EQ(mm.m_homeA, 0.0f);
    SetJobUnits(false);
    const mcToolpathPosData inch;
    EXPECT_FALSE(inch.m_inMM);
    EXPECT_EQ(inch.m_safeZGap, 0.2);
    EXPECT_EQ(inch.m_startZGap, 0.2);
    EXPECT_EQ(inch.m_homeZ, 0.8f);
}

TEST(mcToolpathPosData, MillimetreSetupReadIntoInchJob)
{
    SetJobUnits(true);
    mcToolpathPosData mm;
    mm.m_safeZGap = 12.7;
    mm.m_startZGap = 2.54;
    mm.m_homeX = 25.4f;
    mm.m_homeY = -50.8f;
    mm.m_homeZ = 30.0f;
    mm.m_homeA = 90.0f;
    const std::vector<uint8_t> bytes = Record([&](fwArchive& ar) { mm.Serialize(ar); });
    // Four bytes of version, one of unit flag, two doubles for the gaps, then four floats for home
    // X, Y, Z and A: 37 bytes in all.
    ASSERT_EQ(bytes.size(), 4u + 1 + 16 + 16);

    // The reading object belongs to an inch job while the record carries the millimetre flag, so
    // loading has to convert the values.
    SetJobUnits(false);
    mcToolpathPosData r;
    Load(r, bytes);
    // The factor is single precision and is widened for the gaps, so 12.7 gives a value near 0.5
    // but not exactly 0.5. Dividing by 25.4 instead would fail the exact comparisons.
    const float f = 0.03937007874f;
    EXPECT_FALSE(r.m_inMM);
    EXPECT_EQ(r.m_safeZGap, 12.7 * double(f));
    EXPECT_EQ(r.m_startZGap, 2.54 * double(f));
    EXPECT_EQ(r.m_homeX, 25.4f * f);
    EXPECT_EQ(r.m_homeY, -50.8f * f);
    EXPECT_EQ(r.m_homeZ, 30.0f * f);
    EXPECT_NEAR(r.m_safeZGap, 0.5, 1e-7);
    // Home A is not scaled with the lengths: 90 stays 90.
    EXPECT_EQ(r.m_homeA, 90.0f);

    // Back to millimetres by the single-precision 25.4.
    r.SetUnits(true);
    EXPECT_EQ(r.m_safeZGap, 12.7 * double(f) * double(25.4f));
    EXPECT_NEAR(r.m_homeX, 25.4f, 1e-4);
    const double gap = r.m_safeZGap;
    // Asking for the units already in force must change nothing; a second multiplication would
    // make the gap about 25 times too large.
    r.SetUnits(true);
    EXPECT_EQ(r.m_safeZGap, gap);
}

TEST(mcToolpathPosData, ArchiveVersions)
{
    SetJobUnits(true);
    // Version 1 has no home A: it becomes 0.
    mcToolpathPosData v1;
    // Starts at 45 so that the 0 expected below proves that loading sets the value rather than
    // leaving it.
    v1.m_homeA = 45.0f;
    Load(v1, Record([](fwArchive& ar) { ar << int32_t(1) << true << 3.0 << 1.0 << 1.0f << 2.0f << 15.0f; }));
    EXPECT_EQ(v1.m_safeZGap, 3.0);
    EXPECT_EQ(v1.m_startZGap, 1.0);
    EXPECT_EQ(v1.m_homeZ, 15.0f);
    EXPECT_EQ(v1.m_homeA, 0.0f);

    // The first record is complete but has an unknown version; the second has a valid version and
    // ends after home X. The index tells the handlers below which exception belongs to which
    // record.
    const std::vector<std::vector<uint8_t>> bad = {
        Record([](fwArchive& ar) { ar << int32_t(3) << true << 3.0 << 1.0 << 1.0f << 2.0f << 15.0f << 0.0f; }),
        Record([](fwArchive& ar) { ar << int32_t(2) << true << 3.0 << 1.0 << 1.0f; }),
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        mcToolpathPosData p;
        try {
            Load(p, bad[i]);
            ADD_FAILURE() << "no exception";
        } catch (const fwTextException& e) {
            EXPECT_EQ(i, 0u);
            EXPECT_STREQ(e.what(), "mcToolpathPosData::Serialize - wrong version");
        } catch (const fwArchiveException&) {
            EXPECT_EQ(i, 1u);
        }
        // The short record does yield a safe gap of 3 and a home X of 1 before it runs out, so the
        // defaults survive only if Serialize assigns nothing until all values have been read.
        EXPECT_EQ(p.m_safeZGap, 6.0);
        EXPECT_EQ(p.m_homeX, 0.0f);
        EXPECT_EQ(p.m_homeZ, 20.0f);
    }
}

TEST(mcToolpathPosData, EnsureHomeZIsSafe)
{
    SetJobUnits(true);
    mcMaterialBlock& block = mcGetMaterialBlock();
    // With Z zero at the bottom of a block 18 thick, the surface lies at Z 18.
    ASSERT_TRUE(block.SetBlock(true, 100, 100, 18, BLC, gePoint2(0, 0), Z_BOTTOM));

    // A safe gap of -1: the gap becomes 5, a start gap of 6 comes down to it, home Z is left alone.
    mcToolpathPosData p;
    p.m_safeZGap = -1;
    p.m_startZGap = 6;
    p.m_homeZ = 1.0f;
    // Repairing the gap and raising home Z take separate calls: this one leaves home Z at 1, and
    // only the next, which finds a usable gap, lifts it.
    p.EnsureHomeZIsSafe();
    EXPECT_EQ(p.m_safeZGap, 5.0);
    EXPECT_EQ(p.m_startZGap, 5.0);
    EXPECT_EQ(p.m_homeZ, 1.0f);

    // Home Z below surface (18) + gap (5) is raised to 23; above it stays.
    p.EnsureHomeZIsSafe();
    EXPECT_EQ(p.m_homeZ, 23.0f);
    p.m_homeZ = 40.0f;
    p.EnsureHomeZIsSafe();
    EXPECT_EQ(p.m_homeZ, 40.0f);

    // Inch job: 0.2; a smaller start gap is kept.
    SetJobUnits(false);
    mcToolpathPosData inch;
    // Zero counts as unusable just as -1 does, and the replacement follows the job's units.
    inch.m_safeZGap = 0;
    inch.m_startZGap = 0.1;
    inch.EnsureHomeZIsSafe();
    EXPECT_EQ(inch.m_safeZGap, 0.2);
    EXPECT_EQ(inch.m_startZGap, 0.1);
}

TEST(mcToolpathPosData, SafeAndStartZThroughTheJobBlock)
{
    SetJobUnits(true);
    mcMaterialBlock& block = mcGetMaterialBlock();
    mcToolpathPosData p;
    p.SetSafeZGap(5);
    p.SetStartZGap(2);
    struct Case
    {
        mcMBZOrigin origin;
        double safeZ, startZ;
    };
    // The surface lies at 0, 9 and 18 for the three origins. Safe Z adds the gap of 5; start Z at
    // depth -3 adds 3 + 2, which is also 5, so the two columns agree.
    const Case cases[] = {{Z_TOP, 5, 5}, {Z_CENTRE, 14, 14}, {Z_BOTTOM, 23, 23}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.origin));
        ASSERT_TRUE(block.SetBlock(true, 100, 100, 18, BLC, gePoint2(0, 0), c.origin));
        EXPECT_EQ(p.GetSafeZ(), c.safeZ);
        // Depth -3 counts by its size: 3 + 2 above the surface.
        EXPECT_EQ(p.GetStartZ(-3), c.startZ);
        // At depth 0 only the start gap of 2 remains, giving 2, 11 and 20.
        EXPECT_EQ(p.GetStartZ(0), c.startZ - 3);
    }

    // The start gap never ends above the safe gap.
    p.SetStartZGap(9);
    EXPECT_EQ(p.GetStartZGap(), 5.0);
    // Both setters keep the limit: the 9 above was cut to 5, and lowering the safe gap to 1 now
    // pulls the start gap down with it.
    p.SetSafeZGap(1);
    EXPECT_EQ(p.GetSafeZGap(), 1.0);
    EXPECT_EQ(p.GetStartZGap(), 1.0);
}

TEST(mcToolpathPosData, IsEqual)
{
    SetJobUnits(true);
    mcToolpathPosData a;
    mcToolpathPosData b(a);
    EXPECT_TRUE(a.IsEqual(b, 0.001));
    b.m_homeX = 0.0005f;
    EXPECT_TRUE(a.IsEqual(b, 0.001));
    b.m_homeY = 0.0009f; // distance above the tolerance although each axis is within it
    // Home X still differs by 0.0005, so the distance is the root of 0.0005² + 0.0009², about
    // 0.00103.
    EXPECT_FALSE(a.IsEqual(b, 0.001));
    b = a;
    b.m_safeZGap += 0.002;
    EXPECT_FALSE(a.IsEqual(b, 0.001));
    EXPECT_TRUE(a.IsEqual(b, 0.003));
    b = a;
    b.m_homeA = 0.002f;
    // Home A does not use the length tolerance: a difference of 0.002 counts even when 100 is
    // allowed.
    EXPECT_FALSE(a.IsEqual(b, 100));
    // Units differ: never equal.
    b = a;
    b.m_inMM = false;
    EXPECT_FALSE(a.IsEqual(b, 1e9));
}

TEST(mcToolpathPosData, RegistryRoundTripAcrossUnits)
{
    SetJobUnits(true);
    const QString section = QStringLiteral("MaterialSetup");
    mcToolpathPosData p;
    p.SetSafeZGap(25.4);
    p.m_homeX = 50.8f;
    p.m_homeA = 30.0f;
    p.WriteToRegistry(section);
    EXPECT_EQ(utGetProfileInt(section, QStringLiteral("InMM"), -1), 1);
    EXPECT_EQ(utGetProfileString(section, QStringLiteral("SafeZGap"), QString()), QStringLiteral("25.4000000000"));

    mcToolpathPosData same;
    // A value other than the stored 0, so equality below shows that the read replaces it.
    same.m_homeY = 7.0f;
    same.ReadFromRegistry(section);
    EXPECT_TRUE(same.IsEqual(p, 1e-9));

    SetJobUnits(false);
    mcToolpathPosData inch;
    inch.ReadFromRegistry(section);
    EXPECT_FALSE(inch.m_inMM);
    // The stored unit flag drives the conversion on reading: 25.4 becomes about 1 and 50.8 about
    // 2, while home A stays 30.
    EXPECT_NEAR(inch.m_safeZGap, 1.0, 1e-7);
    EXPECT_NEAR(inch.m_homeX, 2.0f, 1e-6);
    EXPECT_EQ(inch.m_homeA, 30.0f);

    // Missing keys keep the current values exactly.
    mcToolpathPosData missing;
    missing.m_safeZGap = 0.1234567891;
    missing.ReadFromRegistry(QStringLiteral("NoSuchSetup"));
    EXPECT_EQ(missing.m_safeZGap, 0.1234567891);
}

TEST(mcToolpathDepths, DepthsAndArchive)
{
    mcToolpathDepths d;
    d.m_startDepth = 1.5;
    d.AddDepth(2);
    d.AddDepth(4);
    EXPECT_EQ(d.GetCount(), 2);
    // Entries are kept relative to the start depth, which GetDepth adds: 1.5 + 2 = 3.5 and 1.5 + 4
    // = 5.5.
    EXPECT_EQ(d.GetDepth(0), 3.5);
    EXPECT_EQ(d.GetDepth(1), 5.5);

    const std::vector<uint8_t> bytes = Record([&](fwArchive& ar) { d.Serialize(ar); });
    // Version, count, two doubles of entries and last the start depth, 32 bytes in all.
    ASSERT_EQ(bytes.size(), 4u + 4 + 16 + 8);
    // Reading appends.
    mcToolpathDepths r;
    r.AddDepth(9);
    Load(r, bytes);
    ASSERT_EQ(r.GetCount(), 3);
    EXPECT_EQ(r.m_depths[0], 9.0);
    // The appended entry 4 sits at index 2 and gives 4 + 1.5, because the start depth is replaced
    // while the entries are added to.
    EXPECT_EQ(r.GetDepth(2), 5.5);
    EXPECT_EQ(r.m_startDepth, 1.5);

    // Version 1 has no start depth.
    mcToolpathDepths v1;
    v1.m_startDepth = 0.25;
    Load(v1, Record([](fwArchive& ar) { ar << int32_t(1) << int32_t(1) << 3.0; }));
    // The object's own 0.25 is kept when the record has none, so 3 + 0.25. This differs from home
    // A, which an old record resets to 0.
    EXPECT_EQ(v1.GetDepth(0), 3.25);

    mcToolpathDepths copy;
    copy.CopyFrom(d);
    EXPECT_EQ(copy.m_depths, d.m_depths);
    EXPECT_EQ(copy.m_startDepth, 1.5);
}

TEST(mcToolpathDepths, BadArchivesThrowAndChangeNothing)
{
    struct Case
    {
        std::vector<uint8_t> bytes;
        const char* text; // null: a malformed-bytes error of the archive
    };
    // A count that is negative or far beyond the data must be refused as such, before reading
    // entries runs into the end of the bytes. The last record fails only after its entry has been
    // read, so entries may not be appended until the start depth is in.
    const Case cases[] = {
        {Record([](fwArchive& ar) { ar << int32_t(3) << int32_t(0) << 0.0; }),
         "mcToolpathDepths::Serialize - wrong version"},
        {Record([](fwArchive& ar) { ar << int32_t(2) << int32_t(0x7FFFFFFF) << 1.0; }),
         "mcToolpathDepths::Serialize - invalid count"},
        {Record([](fwArchive& ar) { ar << int32_t(2) << int32_t(-1) << 1.0; }),
         "mcToolpathDepths::Serialize - invalid count"},
        {Record([](fwArchive& ar) { ar << int32_t(2) << int32_t(1) << 1.0; }), nullptr}, // start depth missing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "truncated");
        mcToolpathDepths d;
        d.m_startDepth = 0.5;
        d.AddDepth(1);
        try {
            Load(d, c.bytes);
            ADD_FAILURE() << "no exception";
        } catch (const fwTextException& e) {
            ASSERT_NE(c.text, nullptr);
            EXPECT_STREQ(e.what(), c.text);
        } catch (const fwArchiveException&) {
            EXPECT_EQ(c.text, nullptr);
        }
        EXPECT_EQ(d.GetCount(), 1);
        EXPECT_EQ(d.m_startDepth, 0.5);
    }
}

// Supplies the two overrides with bodies that touch nothing, so the tests see the base class's own
// construction and copying.
class TestParameterData : public mcToolpathParameterData
{
public:
    bool ReadParameters(utParameterList&) override { return true; }
    bool WriteParameters(utParameterList&) override { return true; }
};

TEST(mcToolpathParameterData, ConstructionAndCopy)
{
    SetJobUnits(true);
    const TestParameterData mm;
    EXPECT_TRUE(mm.GetName().isEmpty());
    EXPECT_EQ(mm.m_toolpathId, UUID{});
    EXPECT_EQ(mm.m_startDepth, 0.0);
    EXPECT_EQ(mm.m_cutDepth, 0.0);
    EXPECT_EQ(mm.m_cutDirection, 0);
    EXPECT_EQ(mm.m_profileSide, 0);
    EXPECT_EQ(mm.m_allowance, 0.0);
    EXPECT_EQ(mm.m_tolerance, GetDefaultTolerance(true, 0));
    EXPECT_TRUE(mm.m_preserveArcs);
    EXPECT_FALSE(mm.m_doEngraving);
    EXPECT_EQ(mm.m_engravingStepover, 0.0);
    EXPECT_EQ(mm.m_useNoseCone, 0);
    EXPECT_EQ(mm.m_numNoseConePasses, 1);
    EXPECT_EQ(mm.m_noseConeDepth, 0.0);
    EXPECT_EQ(mm.m_simColourMode, 0);
    EXPECT_EQ(mm.m_simColour, 0x00020100);
    EXPECT_EQ(mm.m_extra, 0);
    SetJobUnits(false);
    const TestParameterData inch;
    EXPECT_EQ(inch.m_tolerance, GetDefaultTolerance(false, 0));

    // The fields get values unlike the constructor's, such as 3 passes against 1 and arcs off
    // against on, so a field left out of the copy shows up.
    TestParameterData src;
    src.SetName(QStringLiteral("Perfil 1"));
    src.m_toolpathId.Data1 = 77;
    src.m_cutDepth = 3.5;
    src.m_cutDirection = 1;
    src.m_profileSide = 2;
    src.m_tolerance = 0.05;
    src.m_preserveArcs = false;
    src.m_numNoseConePasses = 3;
    src.m_simColour = 0xFF;
    src.m_extra = 4;
    src.SetDouble(QStringLiteral("Public"), 1.0);
    src.SetDouble(QStringLiteral("_ppdPrivate"), 2.0);
    src.SetDouble(QStringLiteral("Shared"), 3.0);

    TestParameterData dst;
    dst.SetDouble(QStringLiteral("Shared"), 9.0);
    dst.SetDouble(QStringLiteral("Own"), 5.0);
    // Fields are overwritten but named parameters are merged: Shared goes from 9 to 3, Own stays 5
    // and Public arrives as 1.
    dst.CopyFrom(src);
    EXPECT_EQ(dst.GetName(), QStringLiteral("Perfil 1"));
    EXPECT_EQ(dst.m_toolpathId.Data1, 77u);
    EXPECT_EQ(dst.m_cutDepth, 3.5);
    EXPECT_EQ(dst.m_cutDirection, 1);
    EXPECT_EQ(dst.m_profileSide, 2);
    EXPECT_EQ(dst.m_tolerance, 0.05);
    EXPECT_FALSE(dst.m_preserveArcs);
    EXPECT_EQ(dst.m_numNoseConePasses, 3);
    EXPECT_EQ(dst.m_simColour, 0xFF);
    EXPECT_EQ(dst.m_extra, 4);
    // Merged with overwrite, private names left out, own entries kept.
    EXPECT_EQ(dst.GetDouble(QStringLiteral("Public"), 0, false), 1.0);
    EXPECT_EQ(dst.GetDouble(QStringLiteral("Shared"), 0, false), 3.0);
    EXPECT_EQ(dst.GetDouble(QStringLiteral("Own"), 0, false), 5.0);
    EXPECT_FALSE(dst.ParameterExists(QStringLiteral("_ppdPrivate"), UTP_DOUBLE));
}

} // namespace
