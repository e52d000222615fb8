// The random value and the 15-bit generator behind it: the generator's sequence and range, the spread between
// the ratios, and the three places the value persists (settings, parameter lists, archives).
#include "util/utRandomValue.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "util/utParameterObject.h"
#include "util/utProfile.h"
#include "util/utRand.h"

#include <gtest/gtest.h>

#include <QJsonObject>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

TEST(Rand, FollowsTheFifteenBitGeneratorSequence)
{
    // The sequence of the generator next = next x 214013 + 2531011, (next >> 16) & 0x7FFF, from seed 1.
    utSRand(1);
    // The first number by hand: 1 x 214013 + 2531011 = 2745024, and 2745024 >> 16 is 41.
    const std::vector<int> expected{41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    std::vector<int> got;
    for (size_t i = 0; i < expected.size(); ++i)
        got.push_back(utRand());
    EXPECT_EQ(got, expected);

    // The same seed gives the same numbers again; another seed others.
    utSRand(12345);
    // The two declarators are initialised from left to right, so a is the first number after the
    // seed and b the second.
    const int a = utRand(), b = utRand();
    utSRand(12345);
    EXPECT_EQ(utRand(), a);
    EXPECT_EQ(utRand(), b);
    utSRand(0);
    // With seed 0 only the added constant is left: 2531011 >> 16 is 38.
    EXPECT_EQ(utRand(), 38);
}

TEST(Rand, StaysWithinFifteenBitsAndCoversThem)
{
    utSRand(7);
    // Each extreme starts at the opposite end of the range, so the first draw already replaces it
    // or equals it.
    int lowest = kUtRandMax, highest = 0, belowHalf = 0;
    for (int i = 0; i < 200000; ++i) {
        const int r = utRand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, kUtRandMax);
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
        // The comparison adds 1 or 0. 0x4000 is 16384, half of the 32768 possible numbers, so
        // about half of the draws should count.
        belowHalf += r < 0x4000;
    }
    // 200000 draws give each of the 32768 numbers about six chances, and the fixed seed makes the
    // outcome the same on every run.
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, 32767);
    EXPECT_NEAR(belowHalf / 200000.0, 0.5, 0.01);
}

TEST(RandomValue, DefaultsAndRatios)
{
    utRandomValue v;
    EXPECT_EQ(v.GetValue(), 0.0);
    EXPECT_EQ(v.GetMinRatio(), 1.0);
    EXPECT_EQ(v.GetMaxRatio(), 1.0);
    EXPECT_STREQ(v.GetRuntimeClass()->m_name, "utRandomValue");

    // A minimum above the maximum becomes the maximum.
    v.Set(10.0, 2.0, 1.0);
    EXPECT_EQ(v.GetMinRatio(), 1.0);
    EXPECT_EQ(v.GetMaxRatio(), 1.0);
    // Both ratios are now 1.0, so the range runs from 10 to 10 and the number drawn has no
    // influence.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(v.GetRandomValue(), 10.0);

    v.SetRatios(0.5, 1.5);
    EXPECT_EQ(v.GetMinRatio(), 0.5);
    EXPECT_EQ(v.GetMaxRatio(), 1.5);
    // SetValue must leave the ratios alone; the copy below still has the minimum 0.5 set before
    // it.
    v.SetValue(4.0);
    EXPECT_EQ(v.GetValue(), 4.0);

    const utRandomValue copy(v);
    EXPECT_EQ(copy.GetValue(), 4.0);
    EXPECT_EQ(copy.GetMinRatio(), 0.5);
}

TEST(RandomValue, SpreadsBetweenTheRatios)
{
    utRandomValue v;
    v.Set(10.0, 0.5, 1.5);
    utSRand(3);
    double lowest = 1e9, highest = -1e9;
    for (int i = 0; i < 20000; ++i) {
        const double r = v.GetRandomValue();
        // The bounds are 10 x 0.5 = 5 and 10 x 1.5 = 15, both included.
        ASSERT_GE(r, 5.0);
        ASSERT_LE(r, 15.0);
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
    }
    // The range is 10 wide, so a result below 5.01 needs one of the 33 numbers 0 to 32. In 20000
    // draws about 20 such hits are expected.
    EXPECT_LT(lowest, 5.01);
    EXPECT_GT(highest, 14.99);

    // The draw is the generator's number over 32767.
    utSRand(1);
    // 41 is the first number after seed 1, as the generator test shows, which gives about 5.0125.
    EXPECT_DOUBLE_EQ(v.GetRandomValue(), 5.0 + 41.0 / 32767.0 * 10.0);

    v.Set(0.0, 0.5, 1.5);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(v.GetRandomValue(), 0.0);
    // With a negative value the range runs backwards: the low end, value x MinRatio, is the answer.
    v.Set(-10.0, 0.5, 1.5);
    // The ends are -5 and -15, so the upper end lies below the lower one.
    EXPECT_EQ(v.GetRandomValue(), -5.0);
}

TEST(RandomValue, SettingsStoreUsesThreeKeysAndCurrentDefaults)
{
    utRandomValue v;
    v.Set(2.5, 0.75, 1.25);
    v.WriteToRegistry(QStringLiteral("Texture"), QStringLiteral("Length"));
    // The value is compared as text because its stored form, with ten decimals, is part of what is
    // checked.
    EXPECT_EQ(utGetProfileString(QStringLiteral("Texture"), QStringLiteral("Length_Value"), QString()),
              QStringLiteral("2.5000000000"));
    EXPECT_EQ(utGetProfileDouble(QStringLiteral("Texture"), QStringLiteral("Length_MinRatio"), 0.0), 0.75);
    EXPECT_EQ(utGetProfileDouble(QStringLiteral("Texture"), QStringLiteral("Length_MaxRatio"), 0.0), 1.25);

    utRandomValue back;
    // The lower-case names must find the keys written above with capitals, so the lookup ignores
    // case.
    back.ReadFromRegistry(QStringLiteral("texture"), QStringLiteral("length"));
    EXPECT_EQ(back.GetValue(), 2.5);
    EXPECT_EQ(back.GetMinRatio(), 0.75);
    EXPECT_EQ(back.GetMaxRatio(), 1.25);

    // Missing keys keep the current values (through the six-decimal default text).
    utRandomValue missing;
    missing.Set(1.0 / 3.0, 0.5, 2.0);
    missing.ReadFromRegistry(QStringLiteral("Texture"), QStringLiteral("Gap"));
    // One third goes through the text 0.333333 and comes back as exactly that, so the read does
    // change the value slightly. 0.5 and 2.0 survive the six decimals unchanged.
    EXPECT_EQ(missing.GetValue(), 0.333333);
    EXPECT_EQ(missing.GetMinRatio(), 0.5);
    EXPECT_EQ(missing.GetMaxRatio(), 2.0);

    // Without a section or prefix nothing is written or read.
    utRandomValue other;
    other.Set(9.0, 1.0, 1.0);
    other.WriteToRegistry(QString(), QStringLiteral("Nowhere"));
    other.WriteToRegistry(QStringLiteral("Texture"), QString());
    EXPECT_FALSE(utProfileDoubleExists(QString(), QStringLiteral("Nowhere_Value")));
    EXPECT_FALSE(utProfileDoubleExists(QStringLiteral("Texture"), QStringLiteral("_Value")));
    other.ReadFromRegistry(QStringLiteral("Texture"), QString());
    EXPECT_EQ(other.GetValue(), 9.0);
}

TEST(RandomValue, ParameterListsAddMissingValues)
{
    utParameterObject owner;
    utRandomValue v;
    v.Set(3.0, 0.8, 1.2);
    v.StoreParameters(&owner, QStringLiteral("Stroke"));
    // The default 0.0 differs from each stored number, so a missing entry cannot pass for a stored
    // one.
    EXPECT_EQ(owner.GetDouble(QStringLiteral("Stroke_Value"), 0.0, false), 3.0);
    EXPECT_EQ(owner.GetDouble(QStringLiteral("Stroke_MinRatio"), 0.0, false), 0.8);
    EXPECT_EQ(owner.GetDouble(QStringLiteral("Stroke_MaxRatio"), 0.0, false), 1.2);
    EXPECT_EQ(owner.GetParameterList().GetCount(), 3);

    utRandomValue back;
    back.LoadParameters(&owner, QStringLiteral("stroke"));
    EXPECT_EQ(back.GetValue(), 3.0);
    EXPECT_EQ(back.GetMinRatio(), 0.8);
    EXPECT_EQ(back.GetMaxRatio(), 1.2);

    utParameterObject empty;
    utRandomValue fresh;
    fresh.Set(7.0, 0.25, 4.0);
    // Loading also writes: each of the three entries that the list lacks is added with the
    // object's current number, so the empty list holds three afterwards.
    fresh.LoadParameters(&empty, QStringLiteral("Gap"));
    EXPECT_EQ(fresh.GetValue(), 7.0);
    EXPECT_EQ(empty.GetParameterList().GetCount(), 3);
    EXPECT_TRUE(empty.ParameterExists(QStringLiteral("Gap_MinRatio"), UTP_DOUBLE));
    EXPECT_EQ(empty.GetDouble(QStringLiteral("Gap_MaxRatio"), 0.0, false), 4.0);

    // A null owner and an empty name must both do nothing, for storing as well as for loading.
    fresh.StoreParameters(nullptr, QStringLiteral("Gap"));
    fresh.LoadParameters(nullptr, QStringLiteral("Gap"));
    utParameterObject untouched;
    fresh.StoreParameters(&untouched, QString());
    fresh.LoadParameters(&untouched, QString());
    EXPECT_EQ(untouched.GetParameterList().GetCount(), 0);
}

// The inner scope closes and destroys the archive before the bytes are taken, so the record is
// complete when it is returned.
Bytes StoreValue(utRandomValue& v)
{
    fwMemFile file;
    {
        fwArchive ar(&file, fwArchive::store);
        v.Serialize(ar);
        ar.Close();
    }
    return file.Data();
}

// Builds the expected record by hand: 4 bytes of version, then three doubles at 4, 12 and 20, 28
// bytes in all without padding. A struct could get padding after the version, hence the separate
// copies.
Bytes Record(int32_t version, double value, double minRatio, double maxRatio)
{
    Bytes b(28);
    std::memcpy(&b[0], &version, 4);
    std::memcpy(&b[4], &value, 8);
    std::memcpy(&b[12], &minRatio, 8);
    std::memcpy(&b[20], &maxRatio, 8);
    return b;
}

// Exceptions from Serialize pass through to the caller, which the refusal and truncation checks
// depend on.
void LoadValue(const Bytes& bytes, utRandomValue& v)
{
    fwMemFile file(bytes);
    fwArchive ar(&file, fwArchive::load);
    v.Serialize(ar);
}

TEST(RandomValue, ArchiveRecord)
{
    utRandomValue v;
    v.Set(1.5, 0.5, 2.0);
    EXPECT_EQ(StoreValue(v), Record(1, 1.5, 0.5, 2.0));

    utRandomValue back;
    LoadValue(Record(1, 1.5, 0.5, 2.0), back);
    EXPECT_EQ(back.GetValue(), 1.5);
    EXPECT_EQ(back.GetMinRatio(), 0.5);
    EXPECT_EQ(back.GetMaxRatio(), 2.0);
    // Version 0 has the same layout.
    LoadValue(Record(0, 3.0, 1.0, 1.0), back);
    EXPECT_EQ(back.GetValue(), 3.0);

    // 2 and -1 lie just outside the accepted versions 0 and 1.
    for (int32_t version : {2, -1}) {
        utRandomValue refused;
        try {
            LoadValue(Record(version, 9.0, 9.0, 9.0), refused);
            // Reached only if nothing was thrown; without it an accepted version would not be
            // reported as such.
            ADD_FAILURE() << "version " << version << " was read";
        } catch (const fwTextException& e) {
            EXPECT_STREQ(e.what(), "utRandomValue::Serialize - wrong version");
        }
        // Still the default and not the record's 9.0, so the version has to be checked before
        // anything is assigned.
        EXPECT_EQ(refused.GetValue(), 0.0);
    }
    // Truncated: the archive's error, the value unchanged.
    Bytes shortRecord = Record(1, 5.0, 1.0, 1.0);
    // 20 bytes hold the version, the value and the minimum, but not the maximum. The value 5.0 can
    // be read and still must not show, so Serialize may assign only after all reads have
    // succeeded.
    shortRecord.resize(20);
    utRandomValue truncated;
    EXPECT_THROW(LoadValue(shortRecord, truncated), fwArchiveException);
    EXPECT_EQ(truncated.GetValue(), 0.0);

    // Through the object archive, with its class record.
    fwMemFile file;
    {
        fwArchive ar(&file, fwArchive::store);
        ar.WriteObject(&v);
        ar.Close();
    }
    // A second file over the same bytes lets the loading archive start at the beginning.
    fwMemFile in(file.Data());
    fwArchive ar(&in, fwArchive::load);
    // The caller owns the object that the archive creates, hence the unique_ptr.
    std::unique_ptr<utRandomValue> obj(ar.ReadObjectOf<utRandomValue>());
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj->GetMaxRatio(), 2.0);

    QJsonObject dump;
    v.Dump(dump);
    EXPECT_EQ(dump.value(QStringLiteral("value")).toDouble(), 1.5);
    EXPECT_EQ(dump.value(QStringLiteral("MinRatio")).toDouble(), 0.5);
    EXPECT_EQ(dump.value(QStringLiteral("MaxRatio")).toDouble(), 2.0);
}

} // namespace
