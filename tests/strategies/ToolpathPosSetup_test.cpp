// The process-wide material setup: its life, its units, its repair with messages, the "Material" settings and the
// job's "ToolpathPosData" stream.

#include "strategies/ToolpathPosSetup.h"

#include "machining/mcMaterialBlock.h"
#include "machining/mcToolpathPosData.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "util/utMessageBox.h"
#include "util/utProfile.h"
#include "util/utUnits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace {

// Drives the process-wide setup record through creation, unit conversion, repair, the profile
// section and the archive stream. SetJob fixes the units and the block first, because a new record
// takes its defaults from the job units and the repair reads thickness and Z origin. Store and
// Load pass the record through memory files, and StreamBytes builds the same layout by hand for
// comparison. The fixture drops the record around each test and records messages, which MessageIds
// turns back into numbers.
const QString kSection = QString::fromLatin1(kToolpathPosSection);

// A job of those units; a block of that thickness and Z origin (no size for a thickness of 0).
void SetJob(bool inMM, double thickness, mcMBZOrigin zOrigin)
{
    // The block is replaced as a whole first, so no size or origin from an earlier case remains.
    mcMaterialBlock& block = mcGetMaterialBlock();
    block = mcMaterialBlock();
    block.SetUnits(inMM, false);
    if (thickness > 0.0)
        ASSERT_TRUE(block.SetBlock(inMM, 100.0, 50.0, thickness, BLC, gePoint2(0.0, 0.0), zOrigin));
    else
        block.SetZOrigin(zOrigin);
    ASSERT_EQ(InMM(), inMM);
}

class ToolpathPosSetup : public ::testing::Test
{
protected:
    void SetUp() override { DeleteToolpathPosData(); }
    void TearDown() override
    {
        DeleteToolpathPosData();
        // Runs after the record is gone, so the next record is made in millimetres with no block.
        SetJob(true, 0.0, Z_TOP);
    }

    // Recognises a message by comparing its text with that of the two known ids. A text that
    // matches neither gives 0, which makes the comparison with the expected list fail.
    std::vector<unsigned> MessageIds() const
    {
        std::vector<unsigned> ids;
        for (const auto& m : sink.messages) {
            unsigned id = 0;
            for (unsigned candidate : {149u, 159u})
                if (m.text == kfxMessageText(candidate))
                    id = candidate;
            ids.push_back(id);
            EXPECT_EQ(m.flags, unsigned(MB_USERICON));
        }
        return ids;
    }

    // Raises the message into a sink of its own and takes the text from there. MessageIds calls
    // this while looping over the fixture's sink, so the probe must not add entries to that list.
    static QString kfxMessageText(unsigned id)
    {
        utRecordingMessageSink probe;
        utScopedMessageSink scope(&probe);
        utMessageBoxId(id, MB_USERICON);
        return probe.messages.at(0).text;
    }

    utRecordingMessageSink sink;
    utScopedMessageSink scope{&sink};
};

std::vector<uint8_t> Store()
{
    fwMemFile file;
    {
        // The inner block closes and destroys the archive before the bytes are taken from the
        // file.
        fwArchive ar(&file, fwArchive::store);
        SerializeToolpathPosData(ar);
        ar.Close();
    }
    return file.Data();
}

void Load(const std::vector<uint8_t>& bytes)
{
    fwMemFile file(bytes);
    fwArchive ar(&file, fwArchive::load);
    SerializeToolpathPosData(ar);
}

// Appends the value's bytes in the machine's own order and without padding, so the expected
// streams hold for a little-endian machine.
template <class T> void Put(std::vector<uint8_t>& out, T value)
{
    uint8_t b[sizeof(T)];
    std::memcpy(b, &value, sizeof(T));
    out.insert(out.end(), b, b + sizeof(T));
}

// A stream as the job file holds it: version 1, the two unused values, then a millimetre record.
std::vector<uint8_t> StreamBytes(int32_t unused, double unusedValue, int32_t recordVersion, double safe, double start,
                                 std::initializer_list<float> home)
{
    std::vector<uint8_t> out;
    Put<int32_t>(out, 1);
    Put<int32_t>(out, unused);
    Put<double>(out, unusedValue);
    // The record version starts at byte 16, after 4 + 4 + 8 bytes, which is the offset the bad
    // stream cases patch.
    Put<int32_t>(out, recordVersion);
    // The unit flag takes one byte, with 1 for millimetres. The doubles after it start at byte 21
    // and are unaligned.
    out.push_back(1);
    Put<double>(out, safe);
    Put<double>(out, start);
    // The caller picks the number of home values: three for record version 1, four for version 2,
    // which adds home A.
    for (float f : home)
        Put<float>(out, f);
    return out;
}

TEST_F(ToolpathPosSetup, MadeOnFirstUseInTheJobUnitsAndForgottenAtExit)
{
    SetJob(false, 0.0, Z_TOP);
    EXPECT_FALSE(HasToolpathPosData());
    EnsureToolpathPosData();
    ASSERT_TRUE(HasToolpathPosData());
    EXPECT_FALSE(ToolpathPosDataRecord().m_inMM);
    // Inch defaults are values of their own: 0.2 here against 6.0 in a new millimetre record.
    EXPECT_EQ(ToolpathPosDataRecord().m_safeZGap, 0.2);
    EXPECT_EQ(ToolpathPosDataRecord().m_homeZ, 0.8f);
    // A second ensure keeps the record as it is.
    ToolpathPosDataRecord().m_safeZGap = 0.7;
    EnsureToolpathPosData();
    EXPECT_EQ(ToolpathPosDataRecord().m_safeZGap, 0.7);
    DeleteToolpathPosData();
    EXPECT_FALSE(HasToolpathPosData());
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(ToolpathPosSetup, ReadersGetTheRecordInTheJobUnitsByTheSinglePrecisionFactor)
{
    SetJob(false, 0.0, Z_TOP);
    mcToolpathPosData& record = ToolpathPosDataRecord();
    record.m_homeA = 0.5f;
    // The units change while the record exists, so it still holds inches when it is asked for
    // below.
    SetJob(true, 0.0, Z_TOP);
    mcToolpathPosData copy;
    // Starts the copy with the wrong unit flag, so the check below shows that the call sets it.
    copy.m_inMM = false;
    GetToolpathPosData(&copy);
    // The process-wide record itself is converted, not only the copy.
    for (const mcToolpathPosData* r : {&record, &copy}) {
        EXPECT_TRUE(r->m_inMM);
        // The factor is the float 25.4f widened to double, slightly below 25.4, so 0.2 gives
        // 5.0799999237 and not 5.08. A double factor would break the exact comparisons.
        EXPECT_EQ(r->m_safeZGap, 0.2 * double(25.4f));
        EXPECT_NEAR(r->m_safeZGap, 5.0799999237, 1e-9);
        EXPECT_NE(r->m_safeZGap, 5.08);
        EXPECT_EQ(r->m_homeZ, 0.8f * 25.4f);
        EXPECT_EQ(r->m_homeA, 0.5f); // the rotary axis is not a length
    }
    // Already in the job's units: nothing changes.
    GetToolpathPosData(&copy);
    EXPECT_EQ(record.m_safeZGap, 0.2 * double(25.4f));
}

TEST_F(ToolpathPosSetup, ValidateRepairsTheClearanceAndTheHomeZ)
{
    struct Case
    {
        const char* what;
        bool inMM;
        double thickness;
        mcMBZOrigin zOrigin;
        double safe, start;
        float homeZ;
        double wantSafe, wantStart;
        float wantHomeZ;
        std::vector<unsigned> messages;
    };
    // A clearance of 0 or less becomes 0.2 inch or 5 mm with message 159. A start gap above the
    // clearance is cut to it, so 0.3 becomes 0.2 while 0.1 stays. A home Z below the safe height
    // is raised to it with message 149. That height is the clearance, plus the thickness if Z zero
    // is on the table: 1.0 + 0.2 = 1.2. The repaired clearance is used for it, so 159 comes before
    // 149.
    const Case cases[] = {
        {"inch job, clearance 0 from the settings", false, 0.0, Z_TOP, 0.0, 0.3, 0.1f, 0.2, 0.2, 0.2f, {159, 149}},
        {"inch job, clearance 0, Z zero on the table",
         false,
         1.0,
         Z_BOTTOM,
         -1.0,
         0.1,
         0.5f,
         0.2,
         0.1,
         1.2f,
         {159, 149}},
        {"clearance 0 with the home high enough", true, 0.0, Z_TOP, 0.0, 2.0, 30.0f, 5.0, 2.0, 30.0f, {159}},
        {"home below the clearance, raised without 0.001", true, 18.0, Z_TOP, 5.0, 3.0, 3.0f, 5.0, 3.0, 5.0f, {149}},
        {"Z zero on the table adds the thickness", true, 18.0, Z_BOTTOM, 5.0, 3.0, 10.0f, 5.0, 3.0, 23.0f, {149}},
        {"Z zero in the centre adds nothing", true, 18.0, Z_CENTRE, 5.0, 3.0, 10.0f, 5.0, 3.0, 10.0f, {}},
        {"home exactly at the safe height", true, 18.0, Z_BOTTOM, 5.0, 5.0, 23.0f, 5.0, 5.0, 23.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.messages.clear();
        SetJob(c.inMM, c.thickness, c.zOrigin);
        // Comes after SetJob, so the record made on the next line starts in this case's units.
        DeleteToolpathPosData();
        mcToolpathPosData& r = ToolpathPosDataRecord();
        r.m_safeZGap = c.safe;
        r.m_startZGap = c.start;
        r.m_homeZ = c.homeZ;
        ValidateToolpathPosData();
        EXPECT_DOUBLE_EQ(r.m_safeZGap, c.wantSafe);
        EXPECT_DOUBLE_EQ(r.m_startZGap, c.wantStart);
        EXPECT_FLOAT_EQ(r.m_homeZ, c.wantHomeZ);
        EXPECT_EQ(MessageIds(), c.messages);
    }
}

TEST_F(ToolpathPosSetup, LoadReadsTheMaterialSectionIntoTheJobUnits)
{
    SetJob(false, 0.0, Z_TOP);
    mcToolpathPosData stored;
    stored.m_safeZGap = 0.2;
    stored.m_startZGap = 0.1;
    stored.m_homeX = 1.0f;
    stored.m_homeZ = 2.0f;
    stored.m_homeA = 45.0f;
    stored.WriteToRegistry(kSection);
    EXPECT_EQ(utGetProfileString(kSection, QStringLiteral("SafeZGap"), QString()), QStringLiteral("0.2000000000"));

    // The section was written under an inch job and is read under a millimetre one. Lengths are
    // multiplied by 25.4f, so home X 1.0 becomes 25.4, while the angle in home A stays 45.
    SetJob(true, 0.0, Z_TOP);
    LoadToolpathPosData();
    const mcToolpathPosData& r = ToolpathPosDataRecord();
    EXPECT_TRUE(r.m_inMM);
    EXPECT_EQ(r.m_safeZGap, 0.2 * double(25.4f));
    EXPECT_EQ(r.m_startZGap, 0.1 * double(25.4f));
    EXPECT_EQ(r.m_homeX, 25.4f);
    EXPECT_EQ(r.m_homeZ, 2.0f * 25.4f);
    EXPECT_EQ(r.m_homeA, 45.0f);
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(ToolpathPosSetup, StreamLayoutOfTheDefaultRecord)
{
    SetJob(true, 0.0, Z_TOP);
    // The unused values are written as zeros. The whole stream is 53 bytes: 16 of header, 21 up to
    // the start gap and 16 for the four home values.
    const std::vector<uint8_t> want = StreamBytes(0, 0.0, 2, 6.0, 6.0, {0.0f, 0.0f, 20.0f, 0.0f});
    EXPECT_EQ(Store(), want);
}

TEST_F(ToolpathPosSetup, StreamRoundTripConvertsToTheJobUnits)
{
    SetJob(false, 0.0, Z_TOP);
    ToolpathPosDataRecord().m_homeY = 3.0f;
    ToolpathPosDataRecord().m_homeA = 90.0f;
    const std::vector<uint8_t> inch = Store();

    SetJob(true, 0.0, Z_TOP);
    // Without this the inch record would still be there, and the check could pass on a converted
    // leftover.
    DeleteToolpathPosData();
    Load(inch);
    const mcToolpathPosData& r = ToolpathPosDataRecord();
    EXPECT_TRUE(r.m_inMM);
    EXPECT_EQ(r.m_safeZGap, 0.2 * double(25.4f));
    EXPECT_EQ(r.m_homeY, 3.0f * 25.4f);
    EXPECT_EQ(r.m_homeA, 90.0f);

    // A version 1 record (no home A) is read too.
    const std::vector<uint8_t> v1 = StreamBytes(7, 1.5, 1, 4.0, 2.0, {1.0f, 2.0f, 30.0f});
    // The reference r is used again after this, so loading has to fill the existing record and not
    // replace the object. The 7 and 1.5 in the unused places have no effect on the values checked.
    Load(v1);
    EXPECT_EQ(r.m_safeZGap, 4.0);
    EXPECT_EQ(r.m_startZGap, 2.0);
    EXPECT_EQ(r.m_homeZ, 30.0f);
}

TEST_F(ToolpathPosSetup, BadStreamsThrowAndKeepTheRecord)
{
    SetJob(true, 0.0, Z_TOP);
    const std::vector<uint8_t> good = Store();
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* text; // null: the archive's own error
    };
    std::vector<uint8_t> version2 = good;
    // Changes the lowest byte of the stream version, which is enough for a small little-endian
    // number.
    version2[0] = 2;
    std::vector<uint8_t> version0 = good;
    version0[0] = 0;
    std::vector<uint8_t> newerRecord = good;
    newerRecord[16] = 3;
    // Cuts into the last value, home A, so the failure comes after the other fields were read. The
    // record must still be unchanged then.
    std::vector<uint8_t> truncated(good.begin(), good.end() - 2);
    const Case cases[] = {
        {"stream version 2", version2, "ToolpathPosForm::Serialize - wrong version"},
        {"stream version 0", version0, "ToolpathPosForm::Serialize - wrong version"},
        {"record version 3", newerRecord, "mcToolpathPosData::Serialize - wrong version"},
        {"truncated record", truncated, nullptr},
        {"empty stream", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // These values differ from the 6.0 and 20.0 in the good stream, so a partial load would be
        // noticed.
        ToolpathPosDataRecord().m_safeZGap = 7.5;
        ToolpathPosDataRecord().m_homeZ = 44.0f;
        // A wrong version must give exactly the listed text. An archive error is accepted only in
        // the cases whose text is null.
        try {
            Load(c.bytes);
            ADD_FAILURE() << "no exception";
        } catch (const fwTextException& e) {
            ASSERT_NE(c.text, nullptr) << e.what();
            EXPECT_STREQ(e.what(), c.text);
        } catch (const fwException& e) {
            EXPECT_EQ(c.text, nullptr) << e.what();
        }
        EXPECT_EQ(ToolpathPosDataRecord().m_safeZGap, 7.5);
        EXPECT_EQ(ToolpathPosDataRecord().m_homeZ, 44.0f);
    }
}

TEST_F(ToolpathPosSetup, MaterialQueriesFollowTheBlock)
{
    SetJob(true, 0.0, Z_BOTTOM);
    EXPECT_EQ(GetMaterialThickness(), 0.0);
    // Choosing a Z origin does not count as setup; the block also needs a thickness.
    EXPECT_FALSE(IsMaterialSetUp());
    EXPECT_FALSE(IsMaterialZeroOnSurface());
    SetJob(true, 18.0, Z_TOP);
    EXPECT_EQ(GetMaterialThickness(), 18.0);
    EXPECT_TRUE(IsMaterialSetUp());
    EXPECT_TRUE(IsMaterialZeroOnSurface());
    SetJob(false, 0.75, Z_CENTRE);
    EXPECT_EQ(GetMaterialThickness(), 0.75);
    // Only Z zero on top counts as the surface, so the centre gives false just as the table does.
    EXPECT_FALSE(IsMaterialZeroOnSurface());
}

} // namespace
