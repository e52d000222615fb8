// Class data: its archive record byte for byte, the round trip through the object archive, refused versions and
// counts, entries without a list, and a list named twice in one archive.
#include "util/utClassData.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "util/utParameterList.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Returns the bytes that `write` produces. The callback decides the form: calling Serialize gives
// the bare record, WriteObject puts the class and object reference around it. The archive is
// closed and destroyed before the bytes are taken.
Bytes Store(const std::function<void(fwArchive&)>& write)
{
    fwMemFile file;
    {
        fwArchive ar(&file, fwArchive::store);
        write(ar);
        ar.Close();
    }
    return file.Data();
}

void Append(Bytes& out, std::initializer_list<uint8_t> bytes)
{
    out.insert(out.end(), bytes);
}

// Copies the number in the host's byte order, so the expected bytes are right on little-endian
// machines.
void AppendInt(Bytes& out, int32_t v)
{
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
}

// A text is a three-byte mark, one length byte and two bytes per character, so "A" is FF FE FF 01
// 41 00. The single length byte limits this helper to short texts, and the zero high byte to
// ASCII.
void AppendText(Bytes& out, const char* ascii)
{
    const size_t n = std::strlen(ascii);
    Append(out, {0xFF, 0xFE, 0xFF, uint8_t(n)});
    for (size_t i = 0; i < n; ++i)
        Append(out, {uint8_t(ascii[i]), 0x00});
}

// The name carries its length in two bytes and has no terminator: "utParameterList" is preceded by
// 0F 00.
void AppendNewClass(Bytes& out, const char* name)
{
    Append(out, {0xFF, 0xFF, 0x01, 0x00, uint8_t(std::strlen(name)), 0x00});
    for (const char* c = name; *c; ++c)
        out.push_back(uint8_t(*c));
}

// Reads the bytes as one class-data record.
void LoadRecord(const Bytes& bytes, utClassData& data)
{
    // Each call opens a fresh archive, so object numbers start anew. An exception passes through
    // to the caller, who can then look at what `data` holds.
    fwMemFile file(bytes);
    fwArchive ar(&file, fwArchive::load);
    data.Serialize(ar);
}

std::unique_ptr<utParameterList> List(double depth, const char* name)
{
    auto list = std::make_unique<utParameterList>();
    list->SetDouble(QStringLiteral("Depth"), depth);
    list->SetString(QStringLiteral("Name"), QString::fromUtf8(name));
    return list;
}

TEST(ClassData, RecordBytes)
{
    utClassData data;
    data.Add(QStringLiteral("A"), std::make_unique<utParameterList>());
    // Serialize is called directly, so no class record for utClassData comes before the version.
    const Bytes bytes = Store([&](fwArchive& ar) { data.Serialize(ar); });

    Bytes expected;
    AppendInt(expected, 1); // version
    AppendInt(expected, 1); // entries
    AppendText(expected, "A");
    AppendNewClass(expected, "utParameterList");
    AppendInt(expected, 1); // the list's version
    AppendInt(expected, 0); // and its entries
    EXPECT_EQ(bytes, expected);
}

TEST(ClassData, RoundTripThroughTheObjectArchive)
{
    utClassData data;
    data.Add(QStringLiteral("Relief"), List(1.5, "first"));
    data.Add(QString::fromUtf8("Ação"), List(-2.0, "segundo"));
    // An entry may have no list; its name must still survive storing and loading.
    data.Add(QStringLiteral("Nothing"), nullptr);
    const Bytes bytes = Store([&](fwArchive& ar) { ar.WriteObject(&data); });

    fwMemFile file(bytes);
    fwArchive ar(&file, fwArchive::load);
    std::unique_ptr<utClassData> back(ar.ReadObjectOf<utClassData>());
    ASSERT_TRUE(back);
    EXPECT_STREQ(back->GetRuntimeClass()->m_name, "utClassData");
    EXPECT_EQ(back->GetRuntimeClass()->m_schema, 1);
    ASSERT_EQ(back->GetCount(), 3);
    EXPECT_EQ(back->GetAt(0).name, QStringLiteral("Relief"));
    EXPECT_EQ(back->GetAt(1).name, QString::fromUtf8("Ação"));
    EXPECT_EQ(back->GetAt(2).name, QStringLiteral("Nothing"));
    EXPECT_EQ(back->GetAt(2).list, nullptr);
    // The lookup ignores case beyond ASCII as well, and the parameter name below is also given in
    // another case. The default of 0.0 differs from -2.0, so a parameter not found would be
    // noticed.
    ASSERT_NE(back->Find(QString::fromUtf8("AÇÃO")), nullptr);
    EXPECT_EQ(back->Find(QString::fromUtf8("AÇÃO"))->GetDouble(QStringLiteral("depth"), 0.0, false), -2.0);
    EXPECT_EQ(back->Find(QStringLiteral("relief"))->GetString(QStringLiteral("Name"), QString(), false),
              QStringLiteral("first"));
    EXPECT_EQ(back->Find(QStringLiteral("missing")), nullptr);

    // Written again, the same bytes.
    EXPECT_EQ(Store([&](fwArchive& out) { out.WriteObject(back.get()); }), bytes);

    QJsonObject dump;
    back->Dump(dump);
    ASSERT_EQ(dump.value(QStringLiteral("entries")).toArray().size(), 3);
    EXPECT_EQ(dump.value(QStringLiteral("entries")).toArray()[0].toObject().value(QStringLiteral("name")).toString(),
              QStringLiteral("Relief"));
}

TEST(ClassData, OnlyVersionOneIsRead)
{
    for (int32_t version : {0, 2, -1}) {
        Bytes bytes;
        AppendInt(bytes, version);
        AppendInt(bytes, 0);
        utClassData data;
        // Written out instead of EXPECT_THROW because the text is checked too: a complaint about
        // something else in the record would not do.
        try {
            LoadRecord(bytes, data);
            ADD_FAILURE() << "version " << version << " was read";
        } catch (const fwTextException& e) {
            EXPECT_STREQ(e.what(), "utClassData::Serialize - wrong version");
        }
    }
    Bytes empty;
    AppendInt(empty, 1);
    AppendInt(empty, 0);
    utClassData data;
    LoadRecord(empty, data);
    EXPECT_EQ(data.GetCount(), 0);
}

TEST(ClassData, CountsTheBytesCannotHoldAreRefusedBeforeReading)
{
    Bytes negative;
    AppendInt(negative, 1);
    AppendInt(negative, -5);
    utClassData a;
    EXPECT_THROW(LoadRecord(negative, a), fwTextException);

    Bytes huge;
    AppendInt(huge, 1);
    // Only the six bytes of "A" follow, far too few for this count. The entry must not be added
    // even though its name could be read.
    AppendInt(huge, 0x7FFFFFFF);
    AppendText(huge, "A");
    utClassData b;
    EXPECT_THROW(LoadRecord(huge, b), fwArchiveException);
    EXPECT_EQ(b.GetCount(), 0);

    // Truncated inside the second entry: the first entry read stays.
    Bytes truncated;
    AppendInt(truncated, 1);
    AppendInt(truncated, 2);
    AppendText(truncated, "A");
    Append(truncated, {0x00, 0x00}); // a null list
    AppendText(truncated, "B");
    AppendNewClass(truncated, "utParameterList");
    // The list's version is there but its number of entries is not, so reading fails inside B's
    // list and B is not added.
    AppendInt(truncated, 1);
    utClassData c;
    EXPECT_THROW(LoadRecord(truncated, c), fwArchiveException);
    ASSERT_EQ(c.GetCount(), 1);
    EXPECT_EQ(c.GetAt(0).name, QStringLiteral("A"));
}

TEST(ClassData, ListNamedTwiceGivesEachEntryItsOwnList)
{
    Bytes bytes;
    AppendInt(bytes, 1);
    AppendInt(bytes, 2);
    AppendText(bytes, "A");
    AppendNewClass(bytes, "utParameterList"); // class number 1
    AppendInt(bytes, 1);                      // the list, object number 2
    AppendInt(bytes, 0);
    AppendText(bytes, "B");
    // Classes and objects share one numbering. The utClassData record itself takes no number here,
    // because it is read without WriteObject's wrapping.
    Append(bytes, {0x02, 0x00}); // object 2 again
    utClassData data;
    LoadRecord(bytes, data);
    ASSERT_EQ(data.GetCount(), 2);
    ASSERT_NE(data.GetAt(0).list, nullptr);
    ASSERT_NE(data.GetAt(1).list, nullptr);
    EXPECT_NE(data.GetAt(0).list.get(), data.GetAt(1).list.get());
    // Different pointers alone would not prove separate contents, so B's list is changed and A's
    // must stay empty.
    data.GetAt(1).list->SetInt(QStringLiteral("X"), 1);
    EXPECT_EQ(data.GetAt(0).list->GetCount(), 0);
}

TEST(ClassData, AnotherClassWhereAListBelongsIsRefused)
{
    Bytes bytes;
    AppendInt(bytes, 1);
    AppendInt(bytes, 1);
    AppendText(bytes, "A");
    // A complete record of a class other than the one expected. The name "A" has been read by
    // then, but the entry is not kept.
    AppendNewClass(bytes, "utParameter");
    AppendInt(bytes, 2);
    AppendText(bytes, "p");
    AppendInt(bytes, -1);
    utClassData data;
    EXPECT_THROW(LoadRecord(bytes, data), fwArchiveException);
    EXPECT_EQ(data.GetCount(), 0);
}

} // namespace
