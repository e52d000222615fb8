// Parameter lists: typed, case-blind lookup, the Set/Get rules of the wide and narrow interfaces, copy and
// merge, the archive records byte for byte, refusal of malformed archives, and directive files.
#include "util/utParameterList.h"
#include "util/utParameterObject.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "util/utMessageSink.h"
#include "util/utUuid.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Runs the given writer on a storing archive over a memory file and returns the bytes it produced.
Bytes Store(const std::function<void(fwArchive&)>& write)
{
    fwMemFile file;
    {
        // The inner block ends the archive before the file's bytes are taken, so that nothing is
        // still held back in the archive.
        fwArchive ar(&file, fwArchive::store);
        write(ar);
        ar.Close();
    }
    return file.Data();
}

// Runs the reader on a loading archive over these bytes. Exceptions pass through, which lets tests
// check for them around the call; the archive exists only during the call, so checks on it belong
// inside the callback.
void Load(const Bytes& bytes, const std::function<void(fwArchive&)>& read)
{
    fwMemFile file(bytes);
    fwArchive ar(&file, fwArchive::load);
    read(ar);
}

// Serialize both loads and stores and so is not const; the archive here is a storing one, which is
// why the cast is enough.
Bytes StoreList(const utParameterList& list)
{
    return Store([&](fwArchive& ar) { const_cast<utParameterList&>(list).Serialize(ar); });
}

void Append(Bytes& out, std::initializer_list<uint8_t> bytes)
{
    out.insert(out.end(), bytes);
}

// Copies the number in the machine's byte order, which equals the little-endian order of the
// records on a little-endian machine: 2 becomes 02 00 00 00.
void AppendInt(Bytes& out, int32_t v)
{
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    out.insert(out.end(), b, b + 4);
}

// Builds the wide text form: the marker FF FE FF, the length in characters, then two bytes for
// each character. "Odd" becomes FF FE FF 03 4F 00 64 00 64 00. One length byte holds fewer than
// 255 characters, and plain ASCII needs no more than a zero as its second byte.
void AppendText(Bytes& out, const char* ascii)
{
    const size_t n = std::strlen(ascii);
    Append(out, {0xFF, 0xFE, 0xFF, uint8_t(n)});
    for (size_t i = 0; i < n; ++i)
        Append(out, {uint8_t(ascii[i]), 0x00});
}

// Introduces a class before its first object: the tag FF FF, then after another word the name's
// length, 11, and the name in single bytes. Later objects of the class use the short reference 01
// 80 instead.
void AppendNewClass(Bytes& out)
{
    Append(out, {0xFF, 0xFF, 0x01, 0x00, 0x0B, 0x00});
    for (const char c : std::string("utParameter"))
        out.push_back(uint8_t(c));
}

// Gives the names in list order and in their stored spelling, so one comparison checks content,
// order and letter case.
std::vector<QString> Names(const utParameterList& list)
{
    std::vector<QString> names;
    for (const utParameter* p : list)
        names.push_back(p->GetName());
    return names;
}

// All sixteen bytes differ, so a swapped or misplaced byte shows up in a comparison.
UUID SampleUuid()
{
    UUID id;
    EXPECT_TRUE(utUuidFromString("00112233-4455-6677-8899-aabbccddeeff", &id));
    return id;
}

// --- Lookup and Set/Get ---

TEST(ParameterList, NamesAreCaseBlindAndTypesSeparate)
{
    utParameterList list;
    list.SetDouble(QStringLiteral("Depth"), 1.0);
    // The type is part of the key: this adds a second entry beside the double, although the two
    // names differ only in case.
    list.SetInt(QStringLiteral("depth"), 2);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetDouble(QStringLiteral("DEPTH"), 0.0, false), 1.0);
    EXPECT_EQ(list.GetInt(QStringLiteral("Depth"), 0, false), 2);
    EXPECT_TRUE(list.ParameterExists(QStringLiteral("dEpTh"), UTP_DOUBLE));
    EXPECT_FALSE(list.ParameterExists(QStringLiteral("Depth"), UTP_BOOL));
    // Non-ASCII names fold too.
    list.SetString(QString::fromUtf8("Ação"), QStringLiteral("x"));
    EXPECT_TRUE(list.ParameterExists(QString::fromUtf8("AÇÃO"), UTP_STRING));
}

TEST(ParameterList, SetReplacesInPlace)
{
    utParameterList list;
    list.SetDouble(QStringLiteral("A"), 1.0);
    list.SetDouble(QStringLiteral("B"), 2.0);
    list.SetDouble(QStringLiteral("C"), 3.0);
    // Finds "A" despite the case and overwrites its value. The entry keeps both its place and its
    // first spelling, as the names below show.
    list.SetDouble(QStringLiteral("a"), 10.0);
    EXPECT_EQ(Names(list), (std::vector<QString>{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(list.GetDouble(QStringLiteral("A"), 0.0, false), 10.0);
    list.SetString(QStringLiteral("S"), QStringLiteral("one"));
    list.SetString(QStringLiteral("s"), QStringLiteral("two"));
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.GetString(QStringLiteral("S"), QString(), false), QStringLiteral("two"));
}

TEST(ParameterList, WideGettersAddOnlyWhenAsked)
{
    utParameterList list;
    // With the last argument false, a miss returns the default and leaves the list untouched.
    EXPECT_EQ(list.GetDouble(QStringLiteral("W"), 5.0, false), 5.0);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetDouble(QStringLiteral("W"), 5.0, true), 5.0);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ((*list.begin())->GetType(), UTP_DOUBLE);
    EXPECT_EQ((*list.begin())->GetDouble(), 5.0);
    // The entry exists by now, so the default 7 is neither returned nor stored, whatever the last
    // argument says.
    EXPECT_EQ(list.GetDouble(QStringLiteral("w"), 7.0, true), 5.0);
    EXPECT_EQ(list.GetCount(), 1);

    EXPECT_EQ(list.GetInt(QStringLiteral("I"), -3, true), -3);
    EXPECT_TRUE(list.GetBool(QStringLiteral("B"), true, true));
    EXPECT_EQ(list.GetString(QStringLiteral("S"), QStringLiteral("text"), true), QStringLiteral("text"));
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.GetInt(QStringLiteral("i"), 0, false), -3);
    EXPECT_TRUE(list.GetBool(QStringLiteral("b"), false, false));
    EXPECT_EQ(list.GetString(QStringLiteral("s"), QString(), false), QStringLiteral("text"));
}

TEST(ParameterList, UuidGetterPointsIntoTheEntryOrAtTheDefault)
{
    utParameterList list;
    const UUID def = SampleUuid();
    // Compares addresses, not contents: on a miss the caller gets its own pointer back.
    EXPECT_EQ(list.GetUUID(QStringLiteral("Id"), &def, false), &def);
    EXPECT_TRUE(list.IsEmpty());
    // Stored on request, but the caller's pointer comes back.
    EXPECT_EQ(list.GetUUID(QStringLiteral("Id"), &def, true), &def);
    ASSERT_EQ(list.GetCount(), 1);
    // A later lookup points to the copy inside the entry, which has the same content as the
    // default but another address.
    const UUID* stored = list.GetUUID(QStringLiteral("ID"), nullptr, false);
    ASSERT_NE(stored, nullptr);
    EXPECT_NE(stored, &def);
    EXPECT_TRUE(*stored == def);
    EXPECT_EQ(stored, (*list.begin())->GetUUID());
    // A null default cannot be stored.
    EXPECT_EQ(list.GetUUID(QStringLiteral("Other"), nullptr, true), nullptr);
    EXPECT_EQ(list.GetCount(), 1);
    UUID other;
    utUuidCreate(&other);
    list.SetUUID(QStringLiteral("id"), other);
    // Looks the entry up again after the replacement rather than using the pointer obtained
    // earlier.
    EXPECT_TRUE(*list.GetUUID(QStringLiteral("Id"), nullptr, false) == other);
    EXPECT_EQ(list.GetCount(), 1);
}

TEST(ParameterList, NarrowGettersAddOnlyBooleans)
{
    utParameterList list;
    // The narrow getters take no argument about adding. These three leave the list empty after a
    // miss, but GetBool stores its default, which is why the second GetBool below still gives
    // true.
    EXPECT_EQ(list.GetDouble("D", 1.5), 1.5);
    EXPECT_EQ(list.GetInt("I", 4), 4);
    EXPECT_EQ(list.GetString("S", "fallback"), "fallback");
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_TRUE(list.GetBool("B", true));
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_TRUE(list.ParameterExists("b", UTP_BOOL));
    EXPECT_TRUE(list.GetBool("B", false)); // now stored

    // A null default gives an empty text, never null.
    EXPECT_EQ(list.GetString("Missing", nullptr), "");
    // Narrow text is UTF-8: the two escaped bytes become the single character that the wide getter
    // returns.
    list.SetString("Name", "Router \xC3\x82");
    EXPECT_EQ(list.GetString("name", nullptr), "Router \xC3\x82");
    EXPECT_EQ(list.GetString(QStringLiteral("NAME"), QString(), false), QString::fromUtf8("Router Â"));

    list.SetDouble("Width", 12.5);
    list.SetInt("Count", 3);
    list.SetBool("Metric", false);
    EXPECT_EQ(list.GetDouble("WIDTH", 0.0), 12.5);
    EXPECT_EQ(list.GetInt("count", 0), 3);
    EXPECT_FALSE(list.GetBool("metric", true));
    EXPECT_TRUE(list.DeleteParameter("width", UTP_DOUBLE));
    EXPECT_FALSE(list.ParameterExists("Width", UTP_DOUBLE));
    // The return value tells whether an entry was removed, so a second deletion gives false.
    EXPECT_FALSE(list.DeleteParameter("Width", UTP_DOUBLE));
}

TEST(ParameterList, EmptyNamesNeverMatch)
{
    utParameterList list;
    // Set normally replaces a match, but a nameless entry matches nothing, so each of these four
    // calls appends and the count reaches 4.
    list.SetInt(QString(), 1);
    list.SetInt(QStringLiteral(""), 2);
    list.SetInt("", 3);
    // The cast picks the narrow overload and shows that a null name is accepted there like an
    // empty one.
    list.SetInt(static_cast<const char*>(nullptr), 4);
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_FALSE(list.ParameterExists(QString(), UTP_INT));
    EXPECT_FALSE(list.ParameterExists(static_cast<const char*>(nullptr), UTP_INT));
    EXPECT_FALSE(list.ParameterExists("", UTP_INT));
    EXPECT_EQ(list.FindParameter(QString(), UTP_INT), nullptr);
    EXPECT_EQ(list.GetInt(QString(), 9, false), 9);
    EXPECT_FALSE(list.DeleteParameter(QString(), UTP_INT));
}

TEST(ParameterList, DeleteTakesTheFirstMatchOnly)
{
    // Entries of one name and type can meet through directive files and archives, which append without looking.
    utParameterList list;
    Bytes bytes;
    // The list record starts with version 1 and the count 3, followed by the entries.
    AppendInt(bytes, 1);
    AppendInt(bytes, 3);
    AppendNewClass(bytes);
    const struct
    {
        const char* name;
        int value;
    } entries[] = {{"N", 1}, {"N", 2}, {"M", 3}};
    bool first = true;
    for (const auto& e : entries) {
        // The class name has been written before the first entry; the others refer back to it with
        // 01 80. A full class header in front of each entry would not match what the list itself
        // writes.
        if (!first)
            Append(bytes, {0x01, 0x80});
        first = false;
        // Each entry holds its own version 2, the name, the type and then the value.
        AppendInt(bytes, 2);
        AppendText(bytes, e.name);
        AppendInt(bytes, UTP_INT);
        AppendInt(bytes, e.value);
    }
    Load(bytes, [&](fwArchive& ar) { list.Serialize(ar); });
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetInt(QStringLiteral("N"), 0, false), 1);
    EXPECT_TRUE(list.DeleteParameter(QStringLiteral("n"), UTP_INT));
    EXPECT_EQ(list.GetCount(), 2);
    // With the first "N" gone, the lookup reaches the second one, which was hidden behind it.
    EXPECT_EQ(list.GetInt(QStringLiteral("N"), 0, false), 2);
    list.DeleteAll();
    EXPECT_TRUE(list.IsEmpty());
}

// --- Copy and Merge ---

TEST(ParameterList, CopyClonesAndDropsUnsetEntries)
{
    // An unset entry can only come from an archive (a parameter of type -1).
    Bytes bytes;
    AppendInt(bytes, 1);
    AppendInt(bytes, 2);
    AppendNewClass(bytes);
    AppendInt(bytes, 2);
    AppendText(bytes, "Unset");
    // An unset entry has no value bytes, so the tag of the next entry follows at once.
    AppendInt(bytes, -1);
    Append(bytes, {0x01, 0x80});
    AppendInt(bytes, 2);
    AppendText(bytes, "Kept");
    AppendInt(bytes, UTP_BOOL);
    Append(bytes, {0x01});
    utParameterList source;
    Load(bytes, [&](fwArchive& ar) { source.Serialize(ar); });
    ASSERT_EQ(source.GetCount(), 2);
    // Loading keeps the unset entry; it is Copy below that leaves it out.
    EXPECT_EQ((*source.begin())->GetType(), kUtParameterUnset);

    utParameterList copy;
    copy.SetDouble(QStringLiteral("Old"), 1.0);
    copy.Copy(&source);
    // "Old" is gone as well: Copy replaces the target's content instead of adding to it.
    ASSERT_EQ(copy.GetCount(), 1);
    EXPECT_TRUE(copy.GetBool(QStringLiteral("Kept"), false, false));
    // The second source entry is the one that was kept, and the copy holds its own clone of it,
    // not the same object.
    EXPECT_NE(*copy.begin(), *std::next(source.begin()));

    // A null source empties the list, in contrast to Merge, where it changes nothing.
    copy.Copy(nullptr);
    EXPECT_TRUE(copy.IsEmpty());
}

TEST(ParameterList, CopiesAreIndependent)
{
    utParameterList a;
    a.SetDouble(QStringLiteral("X"), 1.0);
    a.SetString(QStringLiteral("T"), QStringLiteral("t"));
    utParameterList b(&a);
    utParameterList c(a);
    utParameterList d;
    d = a;
    // Changed after the three copies were made by pointer, by reference and by assignment; each
    // must still give 1.0.
    a.SetDouble(QStringLiteral("X"), 2.0);
    for (utParameterList* l : {&b, &c, &d}) {
        EXPECT_EQ(l->GetCount(), 2);
        EXPECT_EQ(l->GetDouble(QStringLiteral("X"), 0.0, false), 1.0);
    }
    // Copying a list into itself keeps it.
    a.Copy(&a);
    EXPECT_EQ(a.GetCount(), 2);
    utParameterList moved(std::move(a));
    EXPECT_EQ(moved.GetCount(), 2);
}

TEST(ParameterList, MergeRules)
{
    utParameterList target;
    target.SetDouble(QStringLiteral("Depth"), 1.0);
    target.SetInt(QStringLiteral("Count"), 7);

    utParameterList source;
    // This entry is carried over when the third argument of Merge is true and left out when it is
    // false.
    source.SetDouble(QStringLiteral("_dpdCutDepth"), 3.0);
    source.SetDouble(QStringLiteral("DEPTH"), 2.0);
    source.SetString(QStringLiteral("Name"), QStringLiteral("n"));
    source.SetInt(QString(), 5);

    utParameterList keep(&target);
    // Without replacing, "DEPTH" meets the target's "Depth" and is dropped. The unmatched entries
    // go to the end in the source's order.
    keep.Merge(&source, false, false);
    EXPECT_EQ(Names(keep), (std::vector<QString>{QStringLiteral("Depth"), QStringLiteral("Count"),
                                                 QStringLiteral("Name"), QString()}));
    EXPECT_EQ(keep.GetDouble(QStringLiteral("Depth"), 0.0, false), 1.0);

    utParameterList replace(&target);
    // With replacing, the source's value and also its spelling "DEPTH" take over.
    replace.Merge(&source, true, false);
    // The replaced entry moves to the end, in the source's order.
    EXPECT_EQ(Names(replace), (std::vector<QString>{QStringLiteral("Count"), QStringLiteral("DEPTH"),
                                                    QStringLiteral("Name"), QString()}));
    EXPECT_EQ(replace.GetDouble(QStringLiteral("Depth"), 0.0, false), 2.0);
    EXPECT_FALSE(replace.ParameterExists(QStringLiteral("_dpdCutDepth"), UTP_DOUBLE));

    utParameterList withPrivate(&target);
    withPrivate.Merge(&source, false, true);
    EXPECT_EQ(withPrivate.GetDouble(QStringLiteral("_dpdCutDepth"), 0.0, false), 3.0);

    // Nameless entries are appended every time; a null or empty source changes nothing.
    keep.Merge(&source, false, false);
    // The second merge finds Depth and Name already there, so the nameless entry alone is added
    // and 4 becomes 5.
    EXPECT_EQ(keep.GetCount(), 5);
    utParameterList empty;
    keep.Merge(&empty, true, true);
    keep.Merge(nullptr, true, true);
    EXPECT_EQ(keep.GetCount(), 5);
    // Merging a list into itself changes nothing.
    keep.Merge(&keep, true, true);
    EXPECT_EQ(keep.GetCount(), 5);
}

// --- Archive records ---

TEST(ParameterArchive, WorkedExampleBytes)
{
    utParameterList list;
    list.SetDouble(QStringLiteral("Depth"), 1.0);
    list.SetInt(QStringLiteral("Count"), 3);
    // Written out by hand and used in both directions, so a mistake made alike in storing and
    // loading cannot cancel itself out. The double 1.0 appears with its low byte first, ending in
    // F0 3F.
    const Bytes expected = {
        0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, // list v1, count 2
        0xFF, 0xFF, 0x01, 0x00, 0x0B, 0x00, 'u',  't',  'P',  'a',  'r',  'a',  'm', 'e', 't', 'e', 'r', // new class
        0x02, 0x00, 0x00, 0x00, 0xFF, 0xFE, 0xFF, 0x05, 'D',  0,    'e',  0,    'p', 0,   't', 0,   'h',
        0,                                                                      // v2, "Depth"
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F, // UTP_DOUBLE, 1.0
        0x01, 0x80,                                                             // class reference
        0x02, 0x00, 0x00, 0x00, 0xFF, 0xFE, 0xFF, 0x05, 'C',  0,    'o',  0,    'u', 0,   'n', 0,   't',
        0,                                              // v2, "Count"
        0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, // UTP_INT, 3
    };
    EXPECT_EQ(StoreList(list), expected);

    utParameterList back;
    Load(expected, [&](fwArchive& ar) { back.Serialize(ar); });
    EXPECT_EQ(Names(back), (std::vector<QString>{QStringLiteral("Depth"), QStringLiteral("Count")}));
    EXPECT_EQ(back.GetDouble(QStringLiteral("Depth"), 0.0, false), 1.0);
    EXPECT_EQ(back.GetInt(QStringLiteral("Count"), 0, false), 3);
}

TEST(ParameterArchive, RecordOfEachType)
{
    const UUID id = SampleUuid();
    // Pairs a parameter with the bytes expected from its type onward; the version and name before
    // them are the same for the cases and are added in the loop.
    struct Case
    {
        utParameter parameter;
        Bytes value;
    };
    std::vector<Case> cases;
    // 2.5 is 4004000000000000 in hexadecimal, stored with the low byte first, so it ends in 04 40.
    cases.push_back({utParameter(QStringLiteral("P"), 2.5), {0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x04, 0x40}});
    cases.push_back({utParameter(QStringLiteral("P"), -2), {0x01, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}});
    cases.push_back({utParameter(QStringLiteral("P"), true), {0x02, 0, 0, 0, 0x01}});
    cases.push_back({utParameter(QStringLiteral("P"), false), {0x02, 0, 0, 0, 0x00}});
    cases.push_back({utParameter(QStringLiteral("P"), QStringLiteral("ab")),
                     {0x03, 0, 0, 0, 0xFF, 0xFE, 0xFF, 0x02, 'a', 0, 'b', 0}});
    // Narrow text must become a string parameter, type 3, although C++ would also convert such a
    // pointer to bool. The two UTF-8 bytes turn into one character, E9 00.
    cases.push_back({utParameter(QStringLiteral("P"), "\xC3\xA9"), {0x03, 0, 0, 0, 0xFF, 0xFE, 0xFF, 0x01, 0xE9, 0}});
    // The first three groups of the id are stored with their low byte first, so 00112233 becomes
    // 33 22 11 00; the last eight bytes keep their written order.
    cases.push_back(
        {utParameter(QStringLiteral("P"), id), {0x04, 0,    0,    0,    0x33, 0x22, 0x11, 0x00, 0x55, 0x44,
                                                0x77, 0x66, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}});
    cases.push_back({utParameter(), {0xFF, 0xFF, 0xFF, 0xFF}});
    for (Case& c : cases) {
        Bytes expected;
        AppendInt(expected, 2);
        AppendText(expected, "P");
        expected.insert(expected.end(), c.value.begin(), c.value.end());
        // A default-built parameter has no name, so the expected record is built again with a text
        // of length 0 in place of "P".
        if (c.parameter.GetType() == kUtParameterUnset) {
            expected.clear();
            AppendInt(expected, 2);
            Append(expected, {0xFF, 0xFE, 0xFF, 0x00});
            expected.insert(expected.end(), c.value.begin(), c.value.end());
        }
        const Bytes stored = Store([&](fwArchive& ar) { c.parameter.Serialize(ar); });
        EXPECT_EQ(stored, expected) << "type " << c.parameter.GetType();

        utParameter back;
        Load(stored, [&](fwArchive& ar) { back.Serialize(ar); });
        EXPECT_EQ(back.GetName(), c.parameter.GetName());
        EXPECT_EQ(back.GetType(), c.parameter.GetType());
        // Compared for all cases, so the switch below needs no branch for strings.
        EXPECT_EQ(back.GetStringValue(), c.parameter.GetStringValue());
        // The value is read with the getter that belongs to the type; an unset parameter has none
        // to compare.
        switch (back.GetType()) {
        case UTP_DOUBLE:
            EXPECT_EQ(back.GetDouble(), c.parameter.GetDouble());
            break;
        case UTP_INT:
            EXPECT_EQ(back.GetInt(), c.parameter.GetInt());
            break;
        case UTP_BOOL:
            EXPECT_EQ(back.GetBool(), c.parameter.GetBool());
            break;
        case UTP_UUID:
            EXPECT_TRUE(*back.GetUUID() == id);
            break;
        default:
            break;
        }
    }
}

TEST(ParameterArchive, TextLengthPrefixes)
{
    // Below 255 characters one length byte; then 0xFF and a word below 0xFFFE; then 0xFF 0xFFFF and a dword.
    const struct
    {
        // The lengths sit on both sides of each limit. 255 no longer fits the single byte, whose
        // top value FF announces a word; 65534 no longer fits the word and moves to four bytes.
        // 70000 is 11170 in hexadecimal, hence 70 11 01 00.
        int length;
        Bytes prefix;
    } cases[] = {{254, {0xFF, 0xFE, 0xFF, 0xFE}},
                 {255, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}},
                 {65533, {0xFF, 0xFE, 0xFF, 0xFF, 0xFD, 0xFF}},
                 {65534, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
                 {70000, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}}};
    for (const auto& c : cases) {
        utParameter p(QStringLiteral("T"), QString(c.length, u'x'));
        const Bytes stored = Store([&](fwArchive& ar) { p.Serialize(ar); });
        // version, "T", type, then the value text.
        const size_t at = 4 + 6 + 4;
        // The offset is 14: four bytes of version, six for "T" (marker, length and one character)
        // and four for the type. The size is checked first, so the iterators below stay inside the
        // data.
        ASSERT_GE(stored.size(), at + c.prefix.size());
        EXPECT_EQ(Bytes(stored.begin() + at, stored.begin() + long(at + c.prefix.size())), c.prefix) << c.length;
        // Two bytes for each character: 254 characters give 14 + 4 + 508 = 526 bytes.
        EXPECT_EQ(stored.size(), at + c.prefix.size() + size_t(c.length) * 2);
        utParameter back;
        Load(stored, [&](fwArchive& ar) { back.Serialize(ar); });
        EXPECT_EQ(back.GetStringValue(), p.GetStringValue());
    }
}

TEST(ParameterArchive, OlderParameterVersionsReadAlike)
{
    // The three versions share one layout, so the same bytes after the version number must load
    // alike.
    for (int32_t version : {0, 1, 2}) {
        Bytes bytes;
        AppendInt(bytes, version);
        AppendText(bytes, "Count");
        AppendInt(bytes, UTP_INT);
        AppendInt(bytes, 42);
        utParameter p;
        Load(bytes, [&](fwArchive& ar) { p.Serialize(ar); });
        EXPECT_EQ(p.GetName(), QStringLiteral("Count"));
        EXPECT_EQ(p.GetInt(), 42);
    }
    // An 8-bit name (the older text form) reads too.
    Bytes bytes;
    AppendInt(bytes, 2);
    // Without the marker the first byte is the length, 3, and each character takes one byte; E7 is
    // "ç".
    Append(bytes, {0x03, 'A', 'b', 0xE7});
    AppendInt(bytes, UTP_BOOL);
    Append(bytes, {0x07}); // any non-zero byte is true
    utParameter p;
    Load(bytes, [&](fwArchive& ar) { p.Serialize(ar); });
    EXPECT_EQ(p.GetName(), QString::fromUtf8("Abç"));
    EXPECT_TRUE(p.GetBool());
}

TEST(ParameterArchive, UnknownTypeReadsNoValue)
{
    Bytes bytes;
    AppendInt(bytes, 2);
    AppendText(bytes, "Odd");
    AppendInt(bytes, 9);
    utParameter p;
    // The end-of-data check must stand inside the callback, where the archive still exists. It
    // shows that nothing is read after an unknown type.
    Load(bytes, [&](fwArchive& ar) {
        p.Serialize(ar);
        EXPECT_TRUE(ar.AtEnd());
    });
    EXPECT_EQ(p.GetType(), 9);
    // There is no way to clone a type the class does not know, so callers of Clone must be ready
    // for null.
    EXPECT_EQ(p.Clone(), nullptr);
}

TEST(ParameterArchive, WrongVersions)
{
    // Each case starts with an unsupported version, above or below the accepted range, and names
    // the exact text of the exception.
    const struct
    {
        const char* what;
        std::function<void(fwArchive&)> read;
        int32_t version;
        const char* text;
    } cases[] = {
        {"parameter 3", [](fwArchive& ar) { utParameter().Serialize(ar); }, 3,
         "utParameter::Serialize - wrong version"},
        {"parameter -1", [](fwArchive& ar) { utParameter().Serialize(ar); }, -1,
         "utParameter::Serialize - wrong version"},
        {"list 2", [](fwArchive& ar) { utParameterList().Serialize(ar); }, 2,
         "utParameterList::Serialize - wrong version"},
        {"list -1", [](fwArchive& ar) { utParameterList().Serialize(ar); }, -1,
         "utParameterList::Serialize - wrong version"},
        {"object 2", [](fwArchive& ar) { utParameterObject().ParametersSerialize(ar); }, 2,
         "utParameterObject::ParametersSerialize - wrong version"},
    };
    for (const auto& c : cases) {
        Bytes bytes;
        AppendInt(bytes, c.version);
        // These zeros leave data after the version, so that the read is refused for its version
        // and not because the bytes ran out.
        AppendInt(bytes, 0);
        AppendInt(bytes, 0);
        // Written as try and catch because the message text is compared too, not just the
        // exception's type.
        try {
            Load(bytes, c.read);
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const fwTextException& e) {
            EXPECT_STREQ(e.what(), c.text) << c.what;
        }
    }
}

TEST(ParameterArchive, LoadingAppendsAndKeepsEntriesReadBeforeAFailure)
{
    utParameterList stored;
    stored.SetDouble(QStringLiteral("A"), 1.0);
    stored.SetString(QStringLiteral("B"), QStringLiteral("bee"));
    const Bytes bytes = StoreList(stored);

    utParameterList list;
    // An entry present before loading stays in front of the loaded ones, because Serialize does
    // not clear the list.
    list.SetInt(QStringLiteral("Existing"), 1);
    Load(bytes, [&](fwArchive& ar) { list.Serialize(ar); });
    EXPECT_EQ(Names(list),
              (std::vector<QString>{QStringLiteral("Existing"), QStringLiteral("A"), QStringLiteral("B")}));

    // Cut inside the second entry's text: the first entry stays, the failure is an archive exception.
    Bytes cut(bytes.begin(), bytes.end() - 3);
    // "bee" takes six bytes, so removing three ends the data halfway through its second character.
    utParameterList partial;
    EXPECT_THROW(Load(cut, [&](fwArchive& ar) { partial.Serialize(ar); }), fwArchiveException);
    EXPECT_EQ(Names(partial), (std::vector<QString>{QStringLiteral("A")}));
}

TEST(ParameterArchive, MalformedListsFailCleanly)
{
    // Starts a list record with the accepted version 1, so each case fails for the reason it names
    // and not for the version.
    const auto header = [](int32_t count) {
        Bytes b;
        AppendInt(b, 1);
        AppendInt(b, count);
        return b;
    };
    std::vector<std::pair<const char*, Bytes>> cases;
    // A count that the bytes left cannot hold (checked before any entry is read or allocated).
    cases.push_back({"huge count", header(0x7FFFFFFF)});
    {
        // Announces three entries but supplies one.
        Bytes b = header(3);
        AppendNewClass(b);
        AppendInt(b, 2);
        AppendText(b, "A");
        AppendInt(b, UTP_INT);
        AppendInt(b, 1);
        cases.push_back({"count above the entries", b});
    }
    cases.push_back({"negative count", header(-1)});
    {
        Bytes b = header(1);
        Append(b, {0x00, 0x00}); // a null object
        // The zeros keep the data from ending right after the null tag, so that the null entry
        // itself is what gets refused.
        AppendInt(b, 0);
        AppendInt(b, 0);
        AppendInt(b, 0);
        cases.push_back({"null entry", b});
    }
    {
        Bytes b = header(2);
        AppendNewClass(b);
        AppendInt(b, 2);
        AppendText(b, "A");
        AppendInt(b, UTP_INT);
        AppendInt(b, 1);
        // Classes and objects share one numbering: the class took 1 and the first entry took 2.
        // Accepting this reference would put the same object into the list twice.
        Append(b, {0x02, 0x00}); // the object read first, a second time
        AppendInt(b, 0);
        AppendInt(b, 0);
        AppendInt(b, 0);
        cases.push_back({"back reference", b});
    }
    {
        Bytes b = header(1);
        // The header is well formed, with 15 as the length of the name, and the class can be
        // loaded elsewhere as an object. It is refused because a list may hold parameters and
        // nothing else.
        Append(b, {0xFF, 0xFF, 0x01, 0x00, 0x0F, 0x00});
        for (const char c : std::string("utParameterList"))
            b.push_back(uint8_t(c));
        AppendInt(b, 1);
        AppendInt(b, 0);
        AppendInt(b, 0);
        cases.push_back({"entry of another class", b});
    }
    {
        Bytes b = header(1);
        AppendNewClass(b);
        AppendInt(b, 2);
        Append(b, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}); // a 2-gigacharacter name
        AppendInt(b, 0);
        AppendInt(b, 0);
        cases.push_back({"text longer than the data", b});
    }
    for (const auto& [what, bytes] : cases) {
        utParameterList list;
        // Each case gets a fresh list, and all of them must end in the archive's own exception
        // type rather than some other failure.
        EXPECT_THROW(Load(bytes, [&](fwArchive& ar) { list.Serialize(ar); }), fwArchiveException) << what;
    }
}

TEST(ParameterArchive, ParameterObjectRecord)
{
    utParameterObject object;
    object.SetInt(QStringLiteral("Count"), 3);
    const Bytes bytes = Store([&](fwArchive& ar) { object.ParametersSerialize(ar); });
    Bytes expected;
    AppendInt(expected, 1); // the object's own version
    AppendInt(expected, 1); // the list's version, without an object header
    AppendInt(expected, 1);
    AppendNewClass(expected);
    AppendInt(expected, 2);
    AppendText(expected, "Count");
    AppendInt(expected, UTP_INT);
    AppendInt(expected, 3);
    EXPECT_EQ(bytes, expected);

    utParameterObject back;
    Load(bytes, [&](fwArchive& ar) { back.ParametersSerialize(ar); });
    EXPECT_EQ(back.GetInt(QStringLiteral("count"), 0, false), 3);
}

TEST(ParameterArchive, ListAsAnObjectReadsBackByClassName)
{
    utParameterList list;
    list.SetBool(QStringLiteral("Flag"), true);
    // Written as an object, the list is preceded by its class name, which lets the reader create
    // the right type without being told.
    const Bytes bytes = Store([&](fwArchive& ar) { ar.WriteObject(&list); });
    Load(bytes, [&](fwArchive& ar) {
        // The reader creates the object and the caller owns it, hence the unique_ptr. The ASSERT
        // below leaves just the lambda, not the whole test.
        std::unique_ptr<utParameterList> back(ar.ReadObjectOf<utParameterList>());
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->GetBool(QStringLiteral("flag"), false, false));
    });
}

// --- Dump ---

TEST(ParameterList, DumpShowsEveryEntry)
{
    utParameterList list;
    list.SetDouble(QStringLiteral("D"), 2.5);
    list.SetInt(QStringLiteral("I"), 7);
    list.SetBool(QStringLiteral("B"), true);
    list.SetString(QStringLiteral("S"), QStringLiteral("text"));
    list.SetUUID(QStringLiteral("U"), SampleUuid());
    QJsonObject out;
    // The entries appear in list order, each with its name, its type as a number and as text, and
    // a value in the JSON form that suits the type.
    list.Dump(out);
    EXPECT_EQ(out.value(QStringLiteral("count")).toInt(), 5);
    const QJsonArray entries = out.value(QStringLiteral("entries")).toArray();
    ASSERT_EQ(entries.size(), 5);
    EXPECT_EQ(entries[0].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("D"));
    EXPECT_EQ(entries[0].toObject().value(QStringLiteral("type")).toInt(), UTP_DOUBLE);
    EXPECT_EQ(entries[0].toObject().value(QStringLiteral("value")).toDouble(), 2.5);
    EXPECT_EQ(entries[1].toObject().value(QStringLiteral("value")).toInt(), 7);
    EXPECT_EQ(entries[2].toObject().value(QStringLiteral("value")).toBool(), true);
    EXPECT_EQ(entries[3].toObject().value(QStringLiteral("value")).toString(), QStringLiteral("text"));
    // An id is shown as lower-case text with hyphens and no braces.
    EXPECT_EQ(entries[4].toObject().value(QStringLiteral("value")).toString(),
              QStringLiteral("00112233-4455-6677-8899-aabbccddeeff"));
    EXPECT_EQ(entries[4].toObject().value(QStringLiteral("typeName")).toString(), QStringLiteral("UTP_UUID"));
}

// --- Parameter object ---

class OwnedParameters : public utParameterObject
{
public:
    int copies = 0;
    // Counts the call and then lets the base class copy. The count shows whether a copy made
    // through a base reference reaches the derived class.
    void CopyParameters(const utParameterObject& source) override
    {
        ++copies;
        utParameterObject::CopyParameters(source);
    }
};

TEST(ParameterObject, ForwardsToItsList)
{
    OwnedParameters a;
    a.SetDouble(QStringLiteral("Depth"), 1.0);
    // The narrow setter and the wide getter work on the same list, as the lookup of "width" below
    // shows.
    a.SetDouble("Width", 2.0);
    a.SetInt(QStringLiteral("Count"), 3);
    a.SetBool(QStringLiteral("Metric"), true);
    a.SetString(QStringLiteral("Name"), QStringLiteral("n"));
    a.GetParameterList().SetUUID(QStringLiteral("Id"), SampleUuid());
    EXPECT_TRUE(a.ParameterExists(QStringLiteral("depth"), UTP_DOUBLE));
    EXPECT_EQ(a.GetDouble(QStringLiteral("width"), 0.0, false), 2.0);
    EXPECT_EQ(a.GetInt(QStringLiteral("count"), 0, false), 3);
    EXPECT_TRUE(a.GetBool(QStringLiteral("metric"), false, false));
    EXPECT_EQ(a.GetString(QStringLiteral("name"), QString(), false), QStringLiteral("n"));
    EXPECT_EQ(a.GetInt(QStringLiteral("New"), 8, true), 8);
    // Six parameters were set, and the GetInt above added "New" as the seventh because it was
    // asked to store its default.
    EXPECT_EQ(a.GetParameterList().GetCount(), 7);

    OwnedParameters b;
    b.SetInt(QStringLiteral("Gone"), 1);
    // Called through the base type on purpose: without virtual dispatch the counter would stay at
    // 0.
    utParameterObject& base = b;
    base.CopyParameters(a); // through the virtual operation
    EXPECT_EQ(b.copies, 1);
    EXPECT_EQ(b.GetParameterList().GetCount(), 7);
    // Copying replaces the whole content, so an entry missing from the source disappears.
    EXPECT_FALSE(b.ParameterExists(QStringLiteral("Gone"), UTP_INT));

    utParameterObject c;
    c.SetDouble(QStringLiteral("Depth"), 9.0);
    c.SetDouble(QStringLiteral("_private"), 1.0);
    b.MergeParameters(c, false, false);
    // Depth exists in both, and without replacing the target keeps its own value; the second merge
    // below replaces it with 9.
    EXPECT_EQ(b.GetDouble(QStringLiteral("Depth"), 0.0, false), 1.0);
    b.MergeParameters(c.GetParameterList(), true, true);
    EXPECT_EQ(b.GetDouble(QStringLiteral("Depth"), 0.0, false), 9.0);
    EXPECT_TRUE(b.ParameterExists(QStringLiteral("_private"), UTP_DOUBLE));
}

// --- Directive files ---

class DirectiveFile : public ::testing::Test
{
protected:
    QString Write(const QByteArray& content)
    {
        // The counter gives each file its own name, so a test can write several without
        // overwriting one. The file closes on return, before the list reads it.
        const QString path = m_dir.filePath(QStringLiteral("machine%1.txt").arg(++m_count));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }

    QTemporaryDir m_dir;
    int m_count = 0;
    utRecordingMessageSink m_sink;
    // Must stay below m_sink: members are built in order and destroyed in reverse, so the sink
    // exists for the whole time it is installed.
    utScopedMessageSink m_scoped{&m_sink};
};

TEST_F(DirectiveFile, ExampleStopsAtTheFirstBadLine)
{
    const QString path =
        Write("; a comment\n\nD|Width = 12.5\nB|Metric=TRUE\nS|Name = \"Router A\"\nI|Count=\nD|Later=1\n");
    utParameterList list;
    EXPECT_FALSE(list.ReadDirectiveFile(path));
    // A failed read does not undo itself: the three entries before the bad line stay in the list.
    EXPECT_EQ(Names(list),
              (std::vector<QString>{QStringLiteral("Width"), QStringLiteral("Metric"), QStringLiteral("Name")}));
    EXPECT_EQ(list.GetDouble(QStringLiteral("Width"), 0.0, false), 12.5);
    EXPECT_TRUE(list.GetBool(QStringLiteral("Metric"), false, false));
    EXPECT_EQ(list.GetString(QStringLiteral("Name"), QString(), false), QStringLiteral("Router A"));
    ASSERT_EQ(m_sink.messages.size(), size_t(1));
    EXPECT_EQ(m_sink.messages[0].text, QStringLiteral("Invalid machine directive on line 6 of file\n") + path);
    EXPECT_EQ(m_sink.messages[0].flags, 0x80u);
    EXPECT_EQ(m_sink.messages[0].caption, QStringLiteral("Kerfix Pro"));
}

TEST_F(DirectiveFile, InvalidLines)
{
    // These cover unknown type letters, a missing bar, a missing equals sign, a word that is no
    // boolean, and empty values for numbers and booleans.
    const char* const bad[] = {"X|a=1", "Dx=1", "B|x=maybe", "I|Count=",   "D|W=",  "B|b=",
                               "D|=",   "D|",   "D|width",   "S|NoEquals", "Q|a=1", "|D|a=1"};
    for (const char* line : bad) {
        // One sink serves the whole loop, so its messages are cleared to count those of the
        // current line.
        m_sink.messages.clear();
        utParameterList list;
        // The bad line comes second, after a good one, to show that the reported number is right
        // and the earlier entry is kept. The lines end in CR LF, which must not become part of a
        // value.
        const QString path = Write(QByteArray("I|Before=1\r\n") + line + "\r\n");
        EXPECT_FALSE(list.ReadDirectiveFile(path)) << line;
        EXPECT_EQ(list.GetCount(), 1) << line;
        ASSERT_EQ(m_sink.messages.size(), size_t(1)) << line;
        EXPECT_TRUE(m_sink.messages[0].text.startsWith(QStringLiteral("Invalid machine directive on line 2 of")))
            << line;
    }
}

TEST_F(DirectiveFile, Values)
{
    const QString path = Write("S|Note=\n"
                               "D|W=abc\n"
                               "d|lower = 2.5e1\n"
                               "D|Prefix=12.5mm\n"
                               "D|Signed=-.5\n"
                               "D|Exp=1e\n"
                               "D|Comma=1,5\n"
                               "I|N=-7x\n"
                               "i|Big=99999999999\n"
                               "I|Small=-99999999999\n"
                               "I|Frac=3.9\n"
                               "b|One=1\n"
                               "B|Zero=0\n"
                               "B|F=False\n"
                               "s|Quote=\"\n"
                               "S|Inner=a \"b\" c\n"
                               "S|Both=\"\"\n"
                               "  \tD|Spaced \t=\t 4 \t\n"
                               "D| = 5\n"
                               "D|Depth=1\n"
                               "D|DEPTH=2\n"
                               "S|Name=Caf\xE9\n"
                               "S|Utf=Caf\xC3\xA9\n");
    utParameterList list;
    ASSERT_TRUE(list.ReadDirectiveFile(path));
    EXPECT_TRUE(m_sink.messages.empty());
    EXPECT_TRUE(list.ParameterExists(QStringLiteral("Note"), UTP_STRING));
    // The default "x" does not come back, so an empty text is a stored value and not a missing
    // entry.
    EXPECT_EQ(list.GetString(QStringLiteral("Note"), QStringLiteral("x"), false), QString());
    // A value without a leading number is stored as 0, while an empty one, as in the InvalidLines
    // test, is refused.
    EXPECT_EQ(list.GetDouble(QStringLiteral("W"), 9.0, false), 0.0);
    EXPECT_EQ(list.GetDouble(QStringLiteral("lower"), 0.0, false), 25.0);
    EXPECT_EQ(list.GetDouble(QStringLiteral("Prefix"), 0.0, false), 12.5);
    EXPECT_EQ(list.GetDouble(QStringLiteral("Signed"), 0.0, false), -0.5);
    EXPECT_EQ(list.GetDouble(QStringLiteral("Exp"), 0.0, false), 1.0);
    // Numbers are read up to the first character that does not fit, here the comma, whatever the
    // locale.
    EXPECT_EQ(list.GetDouble(QStringLiteral("Comma"), 0.0, false), 1.0);
    EXPECT_EQ(list.GetInt(QStringLiteral("N"), 0, false), -7);
    // Out-of-range numbers are clamped to the 32-bit limits instead of wrapping round or being
    // refused.
    EXPECT_EQ(list.GetInt(QStringLiteral("Big"), 0, false), 2147483647);
    // The lowest int is written as a subtraction because 2147483648 alone does not fit an int.
    EXPECT_EQ(list.GetInt(QStringLiteral("Small"), 0, false), -2147483647 - 1);
    EXPECT_EQ(list.GetInt(QStringLiteral("Frac"), 0, false), 3);
    EXPECT_TRUE(list.GetBool(QStringLiteral("One"), false, false));
    EXPECT_FALSE(list.GetBool(QStringLiteral("Zero"), true, false));
    EXPECT_FALSE(list.GetBool(QStringLiteral("F"), true, false));
    // Quotes are removed as a pair around the whole value. A lone quote and quotes inside the text
    // stay.
    EXPECT_EQ(list.GetString(QStringLiteral("Quote"), QString(), false), QStringLiteral("\""));
    EXPECT_EQ(list.GetString(QStringLiteral("Inner"), QString(), false), QStringLiteral("a \"b\" c"));
    EXPECT_EQ(list.GetString(QStringLiteral("Both"), QStringLiteral("x"), false), QString());
    // Tabs anywhere are removed, blanks around name and value are trimmed.
    EXPECT_EQ(list.GetDouble(QStringLiteral("Spaced"), 0.0, false), 4.0);
    // The nameless entry is kept but no lookup finds it; duplicates are appended without looking.
    EXPECT_EQ(list.GetCount(), 23);
    // Both "Depth" and "DEPTH" are among the 23 entries, and the lookup gives the first.
    EXPECT_EQ(list.GetDouble(QStringLiteral("depth"), 0.0, false), 1.0);
    // The single byte E9 is not valid UTF-8 and is taken as Latin-1, while the next value is valid
    // UTF-8; both lines give the same text.
    EXPECT_EQ(list.GetString(QStringLiteral("Name"), QString(), false), QString::fromUtf8("Café"));
    EXPECT_EQ(list.GetString(QStringLiteral("Utf"), QString(), false), QString::fromUtf8("Café"));
}

TEST_F(DirectiveFile, LongLinesStayWhole)
{
    // A text value longer than the old 1022-byte reads, whose tail looks like a directive of its own.
    QByteArray value(3000, 'v');
    // "S|Long=" takes 7 characters, so replacing at 1015 in the value puts the fake directive at
    // offset 1022 of the line, exactly where a second read of 1022 bytes would begin.
    value.replace(1022 - 7, 9, "D|Evil=1");
    const QString path = Write("S|Long=" + value + "\nI|After=2\n");
    utParameterList list;
    ASSERT_TRUE(list.ReadDirectiveFile(path));
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetString(QStringLiteral("Long"), QString(), false), QString::fromLatin1(value));
    EXPECT_FALSE(list.ParameterExists(QStringLiteral("Evil"), UTP_DOUBLE));

    // Line numbers count physical lines however long they are.
    const QString bad = Write("S|Long=" + value + "\nS|Long2=" + value + "\nnonsense\n");
    // The two long values take one line each, so the bad line is the third.
    utParameterList list2;
    EXPECT_FALSE(list2.ReadDirectiveFile(bad));
    ASSERT_EQ(m_sink.messages.size(), size_t(1));
    EXPECT_TRUE(m_sink.messages[0].text.startsWith(QStringLiteral("Invalid machine directive on line 3 of file\n")));
}

TEST_F(DirectiveFile, MissingOrEmptyPath)
{
    utParameterList list;
    // A null path or a missing file gives false without a message; the message box is for bad
    // lines in a file that could be read.
    EXPECT_FALSE(list.ReadDirectiveFile(QString()));
    EXPECT_FALSE(list.ReadDirectiveFile(m_dir.filePath(QStringLiteral("absent.txt"))));
    EXPECT_TRUE(m_sink.messages.empty());
    // An empty file is a valid file without directives.
    EXPECT_TRUE(list.ReadDirectiveFile(Write("")));
    EXPECT_TRUE(list.IsEmpty());
}

} // namespace
