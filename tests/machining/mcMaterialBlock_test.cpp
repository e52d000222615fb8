/*
 * Checks the block of material that a job is cut from: its box, the XY and Z origins that place
 * the box, its units, and how it is stored in archives and in the registry. Most tests start from
 * a known block, change one property and compare all six box coordinates. The archive tests
 * compose records field by field, so that older and damaged layouts can be read too. Each block
 * has its own units flag, but the one returned by mcGetMaterialBlock also sets the units of the
 * job, which is global state.
 */
#include "machining/mcMaterialBlock.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "util/utProfile.h"
#include "util/utUnits.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Takes the low corner and then the high corner. A failure is reported at a line in here, so
// callers that loop over cases add a SCOPED_TRACE to tell them apart.
void ExpectBox(const mcMaterialBlock& b, double x0, double y0, double z0, double x1, double y1, double z1)
{
    const geBox3& box = b.GetBox();
    EXPECT_DOUBLE_EQ(box.MinX(), x0);
    EXPECT_DOUBLE_EQ(box.MinY(), y0);
    EXPECT_DOUBLE_EQ(box.MinZ(), z0);
    EXPECT_DOUBLE_EQ(box.MaxX(), x1);
    EXPECT_DOUBLE_EQ(box.MaxY(), y1);
    EXPECT_DOUBLE_EQ(box.MaxZ(), z1);
}

// The origin in the middle of the top face gives X -50 to 50, Y -25 to 25 and Z -20 to 0. EXPECT
// is used because an ASSERT cannot stand in a function that returns a value.
mcMaterialBlock CentredBlock()
{
    mcMaterialBlock b;
    EXPECT_TRUE(b.SetBlock(true, 100, 50, 20, CENTRE, gePoint2(0, 0), Z_TOP));
    return b;
}

// The block is not const because the same Serialize serves storing and loading. The inner block
// finishes the archive before the bytes are taken.
std::vector<uint8_t> Store(mcMaterialBlock& b)
{
    fwMemFile file;
    {
        fwArchive ar(&file, fwArchive::store);
        b.Serialize(ar);
        ar.Close();
    }
    return file.Data();
}

// Lets a test write the fields of a record one by one, including layouts that the class itself no
// longer writes. The C++ type of each value decides how many bytes it takes.
std::vector<uint8_t> Record(const std::function<void(fwArchive&)>& write)
{
    fwMemFile file;
    {
        fwArchive ar(&file, fwArchive::store);
        write(ar);
        ar.Close();
    }
    return file.Data();
}

// Leaves exceptions from Serialize to the caller, which is how damaged records are tested.
void Load(mcMaterialBlock& b, const std::vector<uint8_t>& bytes)
{
    fwMemFile file(bytes);
    fwArchive ar(&file, fwArchive::load);
    b.Serialize(ar);
}

// A record of an older version: units, Z-on-surface byte, the box 0..10, 0..5, -2..0, then the tail.
std::vector<uint8_t> OldRecord(int32_t version, bool onSurface, const std::function<void(fwArchive&)>& tail)
{
    return Record([&](fwArchive& ar) {
        // The box is written as the low corner and then the high corner, each as x, y, z. What
        // follows depends on the version and comes from tail; a null tail adds nothing.
        ar << version << true << onSurface << 0.0 << 0.0 << -2.0 << 10.0 << 5.0 << 0.0;
        if (tail)
            tail(ar);
    });
}

// A block without a size answers its getters with zeros, and with DBL_MAX for the origin point, as
// there is no box to derive one from.
TEST(mcMaterialBlock, NewBlockIsUnset)
{
    const mcMaterialBlock b;
    EXPECT_TRUE(b.IsUnset());
    EXPECT_FALSE(b.IsInMM());
    EXPECT_EQ(b.GetXYOrigin(), BLC);
    EXPECT_EQ(b.GetZOrigin(), Z_TOP);
    EXPECT_EQ(b.GetWidth(), 0.0);
    EXPECT_EQ(b.GetHeight(), 0.0);
    EXPECT_EQ(b.GetThickness(), 0.0);
    EXPECT_EQ(b.GetMaterialSurfaceZ(), 0.0);
    EXPECT_EQ(b.CalcAbsoluteZ(3.25), 3.25);
    const gePoint2 o = b.GetActualXYOrigin();
    EXPECT_EQ(o.x, DBL_MAX);
    EXPECT_EQ(o.y, DBL_MAX);

    // An unset block writes no keys at all, so a later read from that section would find the
    // defaults and not an empty box.
    b.WriteToRegistry(QStringLiteral("UnsetBlock"));
    EXPECT_FALSE(utProfileIntExists(QStringLiteral("UnsetBlock"), QStringLiteral("InMM")));
    EXPECT_FALSE(utProfileDoubleExists(QStringLiteral("UnsetBlock"), QStringLiteral("MaxX")));

    mcMaterialBlock copy;
    // Neither thickness nor origin can be changed before SetBlock has given the block a size; both
    // calls fail and leave it unset.
    EXPECT_FALSE(copy.SetThickness(5));
    EXPECT_FALSE(copy.SetXYOrigin(CENTRE, gePoint2(1, 1)));
    EXPECT_TRUE(copy.IsUnset());
}

TEST(mcMaterialBlock, CentredBlockAndDepths)
{
    mcMaterialBlock b = CentredBlock();
    ExpectBox(b, -50, -25, -20, 50, 25, 0);
    EXPECT_TRUE(b.IsInMM());
    const gePoint2 o = b.GetActualXYOrigin();
    EXPECT_EQ(o.x, 0.0);
    EXPECT_EQ(o.y, 0.0);
    // Depth is measured downwards from the surface. With Z_TOP the surface is at 0, so depth 5
    // lies at -5, and the next line reverses this.
    EXPECT_EQ(b.CalcAbsoluteZFromDepth(5), -5.0);
    EXPECT_EQ(b.CalcDepthFromAbsoluteZ(-5), 5.0);
}

// The expected values for a block 20 thick: its Z range, the height of its surface, the absolute Z
// at depth 5, and the depth of absolute Z 0.
struct ZOriginCase
{
    mcMBZOrigin origin;
    double low, high, surface, absFromDepth5, depthOfAbs0;
};

TEST(mcMaterialBlock, ZOriginRule)
{
    // For Z_CENTRE the range is -10 to 10 and the surface is at 10, so depth 5 lies at 10 - 5 = 5
    // and absolute 0 is 10 deep. The thickness stays 20 whichever origin is chosen.
    const ZOriginCase cases[] = {
        {Z_TOP, -20, 0, 0, -5, 0},
        {Z_CENTRE, -10, 10, 10, 5, 10},
        {Z_BOTTOM, 0, 20, 20, 15, 20},
    };
    for (const ZOriginCase& c : cases) {
        SCOPED_TRACE(int(c.origin));
        mcMaterialBlock b = CentredBlock();
        // Setting the current origin again does nothing, so the Z_TOP case would test nothing
        // without a detour through another value.
        b.SetZOrigin(Z_CENTRE == c.origin ? Z_BOTTOM : Z_CENTRE); // through another origin first
        b.SetZOrigin(c.origin);
        ExpectBox(b, -50, -25, c.low, 50, 25, c.high);
        EXPECT_EQ(b.GetMaterialSurfaceZ(), c.surface);
        EXPECT_EQ(b.CalcAbsoluteZFromDepth(5), c.absFromDepth5);
        EXPECT_EQ(b.CalcDepthFromAbsoluteZ(0), c.depthOfAbs0);
        EXPECT_EQ(b.GetThickness(), 20.0);
    }

    // A value outside the names: range 0 .. 0, surface 0, and absolute Z always 0.
    mcMaterialBlock odd = CentredBlock();
    odd.SetZOrigin(mcMBZOrigin(7));
    ExpectBox(odd, -50, -25, 0, 50, 25, 0);
    EXPECT_EQ(odd.GetMaterialSurfaceZ(), 0.0);
    EXPECT_EQ(odd.CalcAbsoluteZ(4), 0.0);
    // The surface is 0, so the depth is 0 - 3.
    EXPECT_EQ(odd.CalcDepthFromAbsoluteZ(3), -3.0);
}

TEST(mcMaterialBlock, SetZOriginWithCurrentValueChangesNothing)
{
    // A block read from an archive whose range does not follow Z_TOP.
    mcMaterialBlock b;
    // An archive's box is accepted as stored. This is how the test gets a Z range of 1 to 3 under
    // Z_TOP, which SetBlock would not produce.
    Load(b, Record([](fwArchive& ar) {
             ar << int32_t(5) << true << true << 0.0 << 0.0 << 1.0 << 10.0 << 5.0 << 3.0 << int32_t(BLC)
                << int32_t(Z_TOP);
         }));
    ExpectBox(b, 0, 0, 1, 10, 5, 3);
    // Rebuilding the range by the Z_TOP rule would move it to -2 to 0. It has to stay, because the
    // value is already the current one.
    b.SetZOrigin(Z_TOP);
    ExpectBox(b, 0, 0, 1, 10, 5, 3);
}

struct XYOriginCase
{
    mcMBXYOrigin mode;
    double x0, y0; // the corner of a 100 x 50 block whose origin point is (0, 0)
};

TEST(mcMaterialBlock, XYOriginModes)
{
    // The low corner is the origin point minus that point's place in the block: for TRC it is (0 -
    // 100, 0 - 50), for CENTRE (0 - 50, 0 - 25). The unnamed value 9 behaves like BLC.
    const XYOriginCase cases[] = {
        {BLC, 0, 0}, {BRC, -100, 0}, {TRC, -100, -50}, {TLC, 0, -50}, {CENTRE, -50, -25}, {mcMBXYOrigin(9), 0, 0},
    };
    for (const XYOriginCase& c : cases) {
        SCOPED_TRACE(int(c.mode));
        mcMaterialBlock b = CentredBlock();
        ASSERT_TRUE(b.SetXYOrigin(c.mode, gePoint2(0, 0)));
        ExpectBox(b, c.x0, c.y0, -20, c.x0 + 100, c.y0 + 50, 0);
        const gePoint2 o = b.GetActualXYOrigin();
        EXPECT_DOUBLE_EQ(o.x, 0.0);
        EXPECT_DOUBLE_EQ(o.y, 0.0);
        // Uses the block's current mode but the size given here. For TRC the point (7, 3) gives
        // (-93, -47), and the reverse call below returns (7, 3).
        const gePoint2 blc = b.CalcBlcFromXYOrigin(100, 50, gePoint2(7, 3));
        EXPECT_DOUBLE_EQ(blc.x, c.x0 + 7);
        EXPECT_DOUBLE_EQ(blc.y, c.y0 + 3);
        const gePoint2 back = b.CalcXYOriginFromBlc(100, 50, blc);
        EXPECT_DOUBLE_EQ(back.x, 7);
        EXPECT_DOUBLE_EQ(back.y, 3);
    }
}

// In each rejected SetBlock the units, origins and point differ from the block's own, so a partial
// assignment before the size check would show up below.
TEST(mcMaterialBlock, RejectedSizesChangeNothing)
{
    mcMaterialBlock b = CentredBlock();
    EXPECT_FALSE(b.SetThickness(0));
    EXPECT_FALSE(b.SetThickness(-1));
    EXPECT_FALSE(b.SetBlock(false, 10, 0, 1, BLC, gePoint2(1, 1), Z_BOTTOM));
    EXPECT_FALSE(b.SetBlock(false, -10, 5, 1, BLC, gePoint2(1, 1), Z_BOTTOM));
    EXPECT_FALSE(b.SetBlock(false, 10, 5, 0, BLC, gePoint2(1, 1), Z_BOTTOM));
    ExpectBox(b, -50, -25, -20, 50, 25, 0);
    EXPECT_TRUE(b.IsInMM());
    EXPECT_EQ(b.GetXYOrigin(), CENTRE);
    EXPECT_EQ(b.GetZOrigin(), Z_TOP);
    EXPECT_TRUE(b.SetThickness(4));
    // Under Z_TOP the surface stays at 0 and only the bottom moves, here from -20 to -4.
    ExpectBox(b, -50, -25, -4, 50, 25, 0);
}

TEST(mcMaterialBlock, UnitsSwitch)
{
    mcMaterialBlock b;
    ASSERT_TRUE(b.SetBlock(true, 254, 127, 25.4, BLC, gePoint2(0, 0), Z_TOP));
    b.SetUnits(false, true);
    EXPECT_FALSE(b.IsInMM());
    // The factor is rounded and not exactly 1 / 25.4, so 254 mm becomes 9.99999999996 and not 10.
    // Comparing exactly makes sure that this factor is used.
    EXPECT_EQ(b.GetWidth(), 254 * 0.03937007874);
    EXPECT_NE(b.GetWidth(), 10.0);
    EXPECT_NEAR(b.GetWidth(), 9.99999999996, 1e-12);
    EXPECT_EQ(b.GetHeight(), 127 * 0.03937007874);
    EXPECT_EQ(b.GetBox().MinZ(), -(25.4 * 0.03937007874));
    EXPECT_EQ(b.GetBox().MaxZ(), 0.0);

    const double w = b.GetWidth();
    b.SetUnits(false, true); // same units: nothing
    EXPECT_EQ(b.GetWidth(), w);
    b.SetUnits(true, true);
    EXPECT_TRUE(b.IsInMM());
    // Going back multiplies by 25.4, so the width ends slightly below the original 254: the two
    // factors are not exact inverses.
    EXPECT_EQ(b.GetWidth(), w * 25.4);

    // Without conversion only the flag flips.
    b.SetUnits(false, false);
    EXPECT_FALSE(b.IsInMM());
    EXPECT_EQ(b.GetWidth(), w * 25.4);

    // A centred block keeps its origin point at the scaled origin, its Z range rebuilt from the rule.
    mcMaterialBlock c;
    // In inches the block covers X -1 to 3, Y 0 to 2 and Z -0.5 to 0.5. The two switches without
    // conversion cancel out, and the third scales by 25.4, giving X -25.4 to 76.2 and Z -12.7 to
    // 12.7.
    ASSERT_TRUE(c.SetBlock(false, 4, 2, 1, CENTRE, gePoint2(1, 1), Z_CENTRE));
    c.SetUnits(true, false);
    c.SetUnits(false, false);
    c.SetUnits(true, true);
    ExpectBox(c, (1 - 2) * 25.4, 0, -12.7, (1 - 2) * 25.4 + 4 * 25.4, 2 * 25.4, 12.7);
    EXPECT_DOUBLE_EQ(c.GetActualXYOrigin().x, 25.4);
    EXPECT_DOUBLE_EQ(c.GetActualXYOrigin().y, 25.4);

    // An unset block only takes the flag.
    mcMaterialBlock u;
    u.SetUnits(true, true);
    EXPECT_TRUE(u.IsInMM());
    EXPECT_TRUE(u.IsUnset());
}

// Changing the units of the application's block, whether by SetUnits, SetBlock or assignment, has
// to change the job's units with them.
TEST(mcMaterialBlock, ApplicationBlockDrivesJobUnits)
{
    mcMaterialBlock& app = mcGetMaterialBlock();
    app.SetUnits(true, false);
    EXPECT_TRUE(InMM());
    app.SetUnits(false, false);
    EXPECT_FALSE(InMM());
    ASSERT_TRUE(app.SetBlock(true, 10, 10, 1, BLC, gePoint2(0, 0), Z_TOP));
    EXPECT_TRUE(InMM());
    mcMaterialBlock inch;
    inch.SetUnits(false, false);
    // The assignment has to pass on the units as well as copy the values: the job was in
    // millimetres until now and the source block is in inches.
    app = inch;
    EXPECT_FALSE(InMM());
    // A temporary block leaves the job's units alone.
    mcMaterialBlock temp;
    ASSERT_TRUE(temp.SetBlock(true, 1, 1, 1, BLC, gePoint2(0, 0), Z_TOP));
    EXPECT_FALSE(InMM());
}

TEST(mcMaterialBlock, ArchiveRoundTrip)
{
    mcMaterialBlock b;
    ASSERT_TRUE(b.SetBlock(true, 100, 50, 20, TRC, gePoint2(3, 4), Z_CENTRE));
    const std::vector<uint8_t> bytes = Store(b);
    // Version 4 bytes, units and Z-on-surface 1 byte each, six doubles 48 bytes, XY and Z origin 4
    // bytes each: 62 in all.
    ASSERT_EQ(bytes.size(), 4u + 1 + 1 + 48 + 4 + 4);
    EXPECT_EQ(bytes[0], 5);
    EXPECT_EQ(bytes[4], 1);
    EXPECT_EQ(bytes[5], 0); // not Z_TOP
    mcMaterialBlock r;
    Load(r, bytes);
    EXPECT_TRUE(r.IsInMM());
    EXPECT_EQ(r.GetXYOrigin(), TRC);
    EXPECT_EQ(r.GetZOrigin(), Z_CENTRE);
    EXPECT_EQ(r.GetBox(), b.GetBox());

    // As an object of the archive, created by its class name.
    fwMemFile objectFile;
    {
        fwArchive ar(&objectFile, fwArchive::store);
        // Goes through the archive's object mechanism and not a direct Serialize call. The object
        // read back is newly created and belongs to the caller, hence the unique_ptr.
        ar.WriteObject(&b);
        ar.Close();
    }
    {
        fwMemFile in(objectFile.Data());
        fwArchive ar(&in, fwArchive::load);
        std::unique_ptr<mcMaterialBlock> read(ar.ReadObjectOf<mcMaterialBlock>());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetBox(), b.GetBox());
        EXPECT_EQ(read->GetXYOrigin(), TRC);
    }

    mcMaterialBlock unset;
    // Starts as a block with a size in millimetres, so the load has to clear both the size and the
    // units.
    mcMaterialBlock r2 = b;
    Load(r2, Store(unset));
    EXPECT_TRUE(r2.IsUnset());
    EXPECT_FALSE(r2.IsInMM());
}

// One record layout per version: what follows the box, and the origins expected after reading it.
struct OldVersionCase
{
    int32_t version;
    bool onSurface;
    std::function<void(fwArchive&)> tail;
    mcMBXYOrigin xy;
    mcMBZOrigin z;
};

// Versions 0 and 1 end after the box, and the Z-on-surface byte chooses Z_TOP or Z_BOTTOM.
// Versions 2 and 3 add a bool, true for BLC and false for CENTRE. Version 4 stores the XY origin
// as a number, and version 5 the Z origin too, which then overrides the byte: its row has false
// there and still expects Z_CENTRE.
TEST(mcMaterialBlock, OlderArchives)
{
    // The block being read starts at TLC, which version 0 and 1 records keep.
    const OldVersionCase cases[] = {
        {0, true, nullptr, TLC, Z_TOP},
        {1, false, nullptr, TLC, Z_BOTTOM},
        {2, true, [](fwArchive& ar) { ar << true; }, BLC, Z_TOP},
        {3, true, [](fwArchive& ar) { ar << false; }, CENTRE, Z_TOP},
        {4, false, [](fwArchive& ar) { ar << int32_t(BRC); }, BRC, Z_BOTTOM},
        {5, false, [](fwArchive& ar) { ar << int32_t(TRC) << int32_t(Z_CENTRE); }, TRC, Z_CENTRE},
    };
    for (const OldVersionCase& c : cases) {
        SCOPED_TRACE(c.version);
        mcMaterialBlock b;
        // Starts in inches with Z_CENTRE, so that millimetres and the Z origin of rows 0 to 4 can
        // only come from the record.
        ASSERT_TRUE(b.SetBlock(false, 1, 1, 1, TLC, gePoint2(0, 0), Z_CENTRE));
        Load(b, OldRecord(c.version, c.onSurface, c.tail));
        EXPECT_EQ(b.GetXYOrigin(), c.xy);
        EXPECT_EQ(b.GetZOrigin(), c.z);
        EXPECT_TRUE(b.IsInMM());
        // The stored box is taken as it stands.
        ExpectBox(b, 0, 0, -2, 10, 5, 0);
    }
}

TEST(mcMaterialBlock, BadArchivesChangeNothing)
{
    // The first record is complete and only its version is unknown. The other three end too early:
    // before the Z origin, inside the box, and within the version number itself.
    const std::vector<std::vector<uint8_t>> records = {
        OldRecord(6, true, [](fwArchive& ar) { ar << int32_t(0) << int32_t(0); }),
        OldRecord(5, true, [](fwArchive& ar) { ar << int32_t(0); }), // the Z origin is missing
        Record([](fwArchive& ar) { ar << int32_t(5) << true << false << 1.0; }),
        Record([](fwArchive& ar) { ar << int16_t(5); }),
    };
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        mcMaterialBlock b = CentredBlock();
        try {
            Load(b, records[i]);
            ADD_FAILURE() << "no exception";
        } catch (const fwTextException& e) {
            // Only the unknown version raises the text exception; records that end early raise the
            // archive's own exception.
            EXPECT_EQ(i, 0u);
            EXPECT_STREQ(e.what(), "mcMaterialBlock::Serialize - wrong version");
        } catch (const fwArchiveException&) {
            EXPECT_NE(i, 0u);
        }
        // Serialize must hold back every value until the record is complete, or the block would be
        // left half changed.
        ExpectBox(b, -50, -25, -20, 50, 25, 0);
        EXPECT_EQ(b.GetXYOrigin(), CENTRE);
        EXPECT_EQ(b.GetZOrigin(), Z_TOP);
        EXPECT_TRUE(b.IsInMM());
    }
}

// Compares the stored text and numbers first and then the block read back, so an error in writing
// is not hidden by a matching one in reading.
TEST(mcMaterialBlock, RegistryRoundTrip)
{
    const QString section = QStringLiteral("BlockRoundTrip");
    mcMaterialBlock b;
    ASSERT_TRUE(b.SetBlock(true, 123.456789, 50, 20, CENTRE, gePoint2(1.5, -2.25), Z_BOTTOM));
    b.WriteToRegistry(section);
    EXPECT_EQ(utGetProfileString(section, QStringLiteral("MaxZ"), QString()), QStringLiteral("20.0000000000"));
    EXPECT_EQ(utGetProfileInt(section, QStringLiteral("InMM"), -1), 1);
    EXPECT_EQ(utGetProfileInt(section, QStringLiteral("ZOrigin"), -1), int(Z_BOTTOM));
    EXPECT_EQ(utGetProfileInt(section, QStringLiteral("XYOrigin"), -1), int(CENTRE));
    mcMaterialBlock r;
    r.ReadFromRegistry(section);
    EXPECT_TRUE(r.IsInMM());
    EXPECT_EQ(r.GetZOrigin(), Z_BOTTOM);
    EXPECT_EQ(r.GetXYOrigin(), CENTRE);
    // Y is -2.25 - 25 = -27.25 to 22.75. The X limits have seven decimals, so the ten written to
    // the registry lose nothing that the comparison would notice.
    ExpectBox(r, 1.5 - 123.456789 / 2, -27.25, 0, 1.5 + 123.456789 / 2, 22.75, 20);
}

// A null write leaves the section without keys. Each case has a section of its own, so keys
// written for one cannot reach another.
struct RegistryCase
{
    const char* section;
    std::function<void(const QString&)> write;
    bool startInMM;
    bool inMM;
    mcMBXYOrigin xy;
    mcMBZOrigin z;
    double maxX, maxY, thickness;
};

// Covers what a read does with missing keys: the origins stay as the block had them, and the size
// falls back to 10 x 10 x 0.5 in inches or 250 x 250 x 10 in millimetres. The older yes/no keys
// count only where the newer numeric ones are absent.
TEST(mcMaterialBlock, RegistryDefaultsAndOlderKeys)
{
    const RegistryCase cases[] = {
        // A first start: the size defaults follow the units just read.
        {"FirstStartInch", nullptr, false, false, TLC, Z_CENTRE, 10, 10, 0.5},
        {"FirstStartMM", nullptr, true, true, TLC, Z_CENTRE, 250, 250, 10},
        {"UnitsKeyOnly", [](const QString& s) { utWriteProfileBool(s, QStringLiteral("InMM"), true); }, false, true,
         TLC, Z_CENTRE, 250, 250, 10},
        {"OlderKeysFalse",
         [](const QString& s) {
             utWriteProfileBool(s, QStringLiteral("ZOriginOnSurface"), false);
             utWriteProfileBool(s, QStringLiteral("XYOriginInBlc"), false);
         },
         false, false, CENTRE, Z_BOTTOM, 10, 10, 0.5},
        {"OlderKeysTrue",
         [](const QString& s) {
             utWriteProfileBool(s, QStringLiteral("ZOriginOnSurface"), true);
             utWriteProfileBool(s, QStringLiteral("XYOriginInBlc"), true);
         },
         false, false, BLC, Z_TOP, 10, 10, 0.5},
        {"NewKeysWin",
         [](const QString& s) {
             utWriteProfileBool(s, QStringLiteral("ZOriginOnSurface"), false);
             utWriteProfileBool(s, QStringLiteral("XYOriginInBlc"), false);
             utWriteProfileInt(s, QStringLiteral("ZOrigin"), Z_TOP);
             utWriteProfileInt(s, QStringLiteral("XYOrigin"), TRC);
         },
         false, false, TRC, Z_TOP, 10, 10, 0.5},
    };
    for (const RegistryCase& c : cases) {
        SCOPED_TRACE(c.section);
        const QString section = QString::fromLatin1(c.section);
        if (c.write)
            c.write(section);
        mcMaterialBlock b;
        // TLC and Z_CENTRE cannot result from the older keys, which lead to BLC or CENTRE and to
        // Z_TOP or Z_BOTTOM. Finding them afterwards means that no key replaced them.
        ASSERT_TRUE(b.SetBlock(c.startInMM, 1, 1, 1, TLC, gePoint2(0, 0), Z_CENTRE));
        // The units have to be read before the size defaults are picked: UnitsKeyOnly starts in
        // inches, and its key turns the defaults into 250 and 10.
        b.ReadFromRegistry(section);
        EXPECT_EQ(b.IsInMM(), c.inMM);
        EXPECT_EQ(b.GetXYOrigin(), c.xy);
        EXPECT_EQ(b.GetZOrigin(), c.z);
        EXPECT_DOUBLE_EQ(b.GetWidth(), c.maxX);
        EXPECT_DOUBLE_EQ(b.GetHeight(), c.maxY);
        EXPECT_DOUBLE_EQ(b.GetThickness(), c.thickness);
        // The Z range read (0 .. t) is rebuilt to follow the Z origin, so the surface is the top of the box.
        EXPECT_DOUBLE_EQ(b.GetBox().MaxZ(), b.GetMaterialSurfaceZ());
        // With Z_CENTRE and thickness 10 the surface is at 5 and the bottom at 5 - 10 = -5.
        EXPECT_DOUBLE_EQ(b.GetBox().MinZ(), b.GetMaterialSurfaceZ() - c.thickness);
    }
}

} // namespace
