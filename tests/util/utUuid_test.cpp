// UUID helpers: the text form checked against Python's uuid module, parsing, ordering and creation.
#include "util/utUuid.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// An independent implementation serves as the reference. The tests that use it need the
// interpreter at exactly this path.
const char* const kPython = "/usr/bin/python3";

// Builds a UUID from its bytes in memory order. Bytes left out at the end are 0, so {0x01} sets
// just the first one; the list may hold 16 at most.
UUID FromBytes(std::initializer_list<uint8_t> bytes)
{
    uint8_t b[16] = {};
    size_t i = 0;
    for (uint8_t v : bytes)
        b[i++] = v;
    return fwGuidFromBytes(b);
}

// The reverse of FromBytes as hex digits, still in memory order. This is the form that Python's
// bytes_le argument expects.
QString Hex(const UUID& id)
{
    uint8_t b[16];
    fwGuidToBytes(id, b);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(b), 16).toHex());
}

// Runs the Python snippet with the arguments and returns its output lines.
QStringList RunPython(const QString& script, const QStringList& args)
{
    QProcess python;
    python.start(QString::fromLatin1(kPython), QStringList{QStringLiteral("-c"), script} + args);
    // A missing interpreter, a run over 30 seconds or a non-zero exit code all end here. The empty
    // list then fails the caller's size check, so no line is read that is not there.
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        ADD_FAILURE() << "python failed: " << python.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// The samples are chosen so that a swapped or dropped byte shows up in the text: rising and
// falling bytes, nearly empty values and a random one.
std::vector<UUID> Patterns()
{
    std::vector<UUID> ids;
    ids.push_back(FromBytes({}));
    ids.push_back(
        FromBytes({0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F}));
    ids.push_back(
        FromBytes({0xFF, 0xFE, 0xFD, 0xFC, 0xFB, 0xFA, 0xF9, 0xF8, 0xF7, 0xF6, 0xF5, 0xF4, 0xF3, 0xF2, 0xF1, 0xF0}));
    // Gives 00000001 as the first group, which checks the leading zeros.
    ids.push_back(FromBytes({0x01}));
    // The first three fields are stored with the low byte first, the rest in reading order: 78 56
    // 34 12, BC 9A, F0 DE, A0 B1 and so on read as 12345678-9abc-def0-a0b1-c2d3e4f50617.
    ids.push_back(
        FromBytes({0x78, 0x56, 0x34, 0x12, 0xBC, 0x9A, 0xF0, 0xDE, 0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5, 0x06, 0x17}));
    UUID made;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(utUuidCreate(&made), UT_UUID_OK);
    ids.push_back(made);
    return ids;
}

TEST(Uuid, TextAgreesWithPython)
{
    const std::vector<UUID> ids = Patterns();
    QStringList hexes;
    for (const UUID& id : ids)
        hexes << Hex(id);
    // bytes_le makes Python swap the first three fields in the same way, so both sides start from
    // identical memory bytes. One process handles all samples and prints one line for each.
    const QStringList expected = RunPython(
        QStringLiteral("import sys, uuid\nfor h in sys.argv[1:]: print(uuid.UUID(bytes_le=bytes.fromhex(h)))"), hexes);
    // Must stop the test on a mismatch, because the loop indexes both lists with the same number.
    ASSERT_EQ(expected.size(), qsizetype(ids.size()));
    for (size_t i = 0; i < ids.size(); ++i) {
        const QString text = utUuidToString(&ids[i]);
        EXPECT_EQ(text, expected[qsizetype(i)]) << hexes[qsizetype(i)].toStdString();
        EXPECT_EQ(text.size(), 36);
        EXPECT_EQ(text, text.toLower());

        // And back: the text gives the same 16 bytes, in lower and in upper case.
        UUID back;
        // out parameter and input are compared as whole UUIDs, so the byte swapping must be undone
        // exactly on the way back.
        ASSERT_TRUE(utUuidFromString(text.toLatin1().constData(), &back));
        EXPECT_TRUE(utUuidEqual(&back, &ids[i]));
        ASSERT_TRUE(utUuidFromString(text.toUpper().toLatin1().constData(), &back));
        EXPECT_TRUE(utUuidEqual(&back, &ids[i]));
    }
}

TEST(Uuid, CreatedUuidsAreRandomVersion4)
{
    // A set drops duplicates, so a size of 50 at the end means that all 50 texts differ.
    std::set<std::string> seen;
    QStringList hexes;
    for (int i = 0; i < 50; ++i) {
        UUID id;
        ASSERT_EQ(utUuidCreate(&id), UT_UUID_OK);
        EXPECT_FALSE(utUuidIsNil(&id));
        seen.insert(utUuidToString(&id).toStdString());
        // Five samples are enough for the version and variant bits, which are fixed in each UUID
        // of this kind.
        if (i < 5)
            hexes << Hex(id);
    }
    EXPECT_EQ(seen.size(), size_t(50));
    const QStringList answers =
        RunPython(QStringLiteral("import sys, uuid\nfor h in sys.argv[1:]:\n u = uuid.UUID(bytes_le=bytes.fromhex(h))\n"
                                 " print(u.version, u.variant == uuid.RFC_4122)"),
                  hexes);
    ASSERT_EQ(answers.size(), 5);
    for (const QString& a : answers)
        EXPECT_EQ(a, QStringLiteral("4 True"));
    EXPECT_EQ(utUuidCreate(nullptr), UT_UUID_INVALID_ARGUMENT);
}

TEST(Uuid, FromStringRefusesBadTexts)
{
    // Not nil, so that a parser that clears or partly fills its output before it fails is noticed.
    const UUID marker = FromBytes({0xAA, 0xBB});
    // Four of these texts have the right length of 36, so a length check alone would let them
    // pass: the underscore, the letter g, the misplaced hyphen and the leading space. Braces are
    // refused too.
    const char* const bad[] = {
        nullptr,
        "",
        "123456789",                             // 9 characters
        "12345678-1234",                         // short
        "12345678-1234-1234-1234-1234567890ab0", // one too many
        "{12345678-1234-1234-1234-1234567890ab}",
        "12345678-1234-1234-1234_1234567890ab",
        "1234567g-1234-1234-1234-1234567890ab",
        "12345678-1234-1234-12341-234567890ab",
        " 2345678-1234-1234-1234-1234567890ab",
    };
    for (const char* text : bad) {
        // Set afresh for each text, so one failure cannot hide or cause another.
        UUID out = marker;
        EXPECT_FALSE(utUuidFromString(text, &out)) << (text ? text : "(null)");
        EXPECT_TRUE(out == marker) << "the UUID must stay as it was";
    }
    // A valid text with nowhere to store the result is refused as well.
    EXPECT_FALSE(utUuidFromString("12345678-1234-1234-1234-1234567890ab", nullptr));

    UUID out;
    // Mixed upper and lower case in one text is accepted.
    ASSERT_TRUE(utUuidFromString("12345678-9abc-DEF0-a0b1-c2d3e4f50617", &out));
    EXPECT_EQ(out.Data1, 0x12345678u);
    EXPECT_EQ(out.Data2, 0x9ABC);
    EXPECT_EQ(out.Data3, 0xDEF0);
    // The last two groups keep the order of the text; only the first three fields are numbers with
    // a byte order of their own.
    const uint8_t tail[8] = {0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5, 0x06, 0x17};
    EXPECT_EQ(std::memcmp(out.Data4, tail, 8), 0);
}

TEST(Uuid, CompareOrdersByLittleEndianWords)
{
    // Read with the low byte first, 01 00 00 00 is 1 and 00 01 00 00 is 256.
    const UUID firstByte = FromBytes({0x01});
    const UUID secondByte = FromBytes({0x00, 0x01});
    // Words 1 and 256: the first sorts first although its bytes sort the other way.
    EXPECT_EQ(utUuidCompare(&firstByte, &secondByte), -1);
    EXPECT_EQ(utUuidCompare(&secondByte, &firstByte), 1);
    // Shows that a plain memcmp gives the opposite order, so it cannot replace utUuidCompare.
    EXPECT_GT(std::memcmp(&firstByte, &secondByte, sizeof(UUID)), 0);
    // In the last eight bytes the text shows the bytes in order, so there the text sorts the other way too.
    const UUID ninthByte = FromBytes({0, 0, 0, 0, 0, 0, 0, 0, 0x01});
    const UUID tenthByte = FromBytes({0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x01});
    EXPECT_EQ(utUuidCompare(&ninthByte, &tenthByte), -1);
    EXPECT_GT(utUuidToString(&ninthByte), utUuidToString(&tenthByte));

    // The later words decide only when the earlier ones are equal; each word is unsigned.
    const UUID a = FromBytes({5, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    const UUID b = FromBytes({5, 0, 0, 0, 0, 0, 0, 0, 1});
    EXPECT_EQ(utUuidCompare(&a, &b), 1);
    // Low byte first, c begins with 0x80000000 and d with 0x7FFFFFFF. Compared as signed 32-bit
    // numbers, c would be negative and come out smaller.
    const UUID c = FromBytes({0, 0, 0, 0x80});
    const UUID d = FromBytes({0xFF, 0xFF, 0xFF, 0x7F});
    EXPECT_EQ(utUuidCompare(&c, &d), 1);
    // These two differ in the last byte only, so the comparison has to reach the very end.
    const UUID e = FromBytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    const UUID f = FromBytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17});
    EXPECT_EQ(utUuidCompare(&e, &f), -1);
    EXPECT_EQ(utUuidCompare(&e, &e), 0);
    EXPECT_TRUE(utUuidEqual(&e, &e));
    EXPECT_FALSE(utUuidEqual(&e, &f));
}

TEST(Uuid, NilAndNullPointers)
{
    // Starts with a value that is not nil, so that utUuidCreateNil has something to clear.
    UUID id = FromBytes({9, 9, 9});
    EXPECT_FALSE(utUuidIsNil(&id));
    utUuidCreateNil(&id);
    EXPECT_TRUE(utUuidIsNil(&id));
    // Must simply return; there is nothing to check afterwards.
    utUuidCreateNil(nullptr);
    // A null pointer reads as the nil UUID.
    EXPECT_TRUE(utUuidIsNil(nullptr));
    EXPECT_TRUE(utUuidEqual(nullptr, &id));
    const UUID one = FromBytes({1});
    // Null counts as nil, which is smaller than a UUID whose first word is 1.
    EXPECT_EQ(utUuidCompare(nullptr, &one), -1);
    EXPECT_EQ(utUuidToString(nullptr), QStringLiteral("00000000-0000-0000-0000-000000000000"));
}

} // namespace
