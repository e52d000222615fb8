// The plate production data: splitting lines into fields, records and field names, the registry values and
// document parameters with their unit records, and the archives.

#include "io/plPlateLayoutData.h"
#include "io/plTextData.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "util/utParameterObject.h"
#include "util/utProfile.h"
#include "util/utUnits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Puts plate text and plate layouts through the stores that keep them and compares what comes
// back: document parameters and the registry for both, archives for the text alone. The first
// tests cover the splitting and the record numbering that the later ones build on. Whether the job
// is in millimetres is a process-wide setting that reading and writing depend on, so JobUnit
// remembers it and puts it back when a test leaves its scope, also after a failed assertion.
struct JobUnit
{
    // Read when the object is made, so a JobUnit must be declared before the test's first
    // utSetInMM.
    bool kept = InMM();
    ~JobUnit() { utSetInMM(kept); }
};

TEST(plTextLine, SplitsAtTheSeparatorOfItsKind)
{
    struct Case
    {
        const char* text;
        int kind;
        int custom;
        QStringList fields;
    };
    // Kinds 0 to 3 split at comma, tab, semicolon and space; with the other kinds used here, 7 and
    // 9, the custom character counts. A separator ends a field and does not open another: "a,,b,"
    // gives three fields, "," gives one empty field and an empty line gives none.
    const Case cases[] = {
        {"a,,b,", 0, '|', {"a", "", "b"}},
        {"a;b", 0, '|', {"a;b"}},
        {"a;b;", 2, '|', {"a", "b"}},
        {"a\tb", 1, '|', {"a", "b"}},
        {"a b  c", 3, '|', {"a", "b", "", "c"}},
        {"x|y", 9, '|', {"x", "y"}},
        {"x#y", 7, '#', {"x", "y"}},
        {",", 0, '|', {""}},
        {"", 0, '|', {}},
    };
    for (const Case& c : cases) {
        const plTextLine line(QString::fromUtf8(c.text), c.kind, c.custom);
        EXPECT_EQ(line.GetFields(), c.fields) << c.text;
    }
    const plTextLine line(QStringLiteral("a,b"), 0, '|');
    EXPECT_EQ(line.GetField(-1), QString());
    // Two fields have the indexes 0 and 1; an index outside them gives an empty string, not an
    // error.
    EXPECT_EQ(line.GetField(2), QString());
}

TEST(plTextData, RecordsSkipTheHeadingsLineAndFieldNamesFallBackToTheNumberedName)
{
    plTextData data;
    // An empty line is refused and not stored, so it does not count as a record below.
    EXPECT_FALSE(data.AddLine(QString()));
    EXPECT_TRUE(data.AddLine(QStringLiteral(" Name ,   ,Age")));
    EXPECT_TRUE(data.AddLine(QStringLiteral("Ann,x,30")));
    EXPECT_TRUE(data.AddLine(QStringLiteral("Bob,y")));
    EXPECT_EQ(data.GetRecordCount(), 3);
    EXPECT_EQ(data.GetFieldName(0, 450), QStringLiteral("Campo 0"));
    data.SetFirstLineIsHeadings(true);
    // The first line is now the headings, so record 0 is the second line.
    EXPECT_EQ(data.GetRecordCount(), 2);
    EXPECT_EQ(data.GetRecordField(0, 0), QStringLiteral("Ann"));
    // Bob's line has only two fields, and a missing field reads as empty. The next check does the
    // same for a record past the end.
    EXPECT_EQ(data.GetRecordField(1, 2), QString());
    EXPECT_EQ(data.GetRecordField(2, 0), QString());
    // The heading is stored as " Name " and trimmed for the name. Heading 1 is blank once trimmed
    // and heading 3 does not exist, so both get the numbered name.
    EXPECT_EQ(data.GetFieldName(0, 450), QStringLiteral("Name"));
    EXPECT_EQ(data.GetFieldName(1, 450), QStringLiteral("Campo 1"));
    EXPECT_EQ(data.GetFieldName(3, 450), QStringLiteral("Campo 3"));
    int most = -1, least = -1;
    data.GetFieldCountRange(&most, &least);
    EXPECT_EQ(most, 3);
    // The range covers the headings line as well: 3, 3 and 2 fields.
    EXPECT_EQ(least, 2);
    // A new separator splits every line again.
    EXPECT_TRUE(data.SetSeparator(3, '|'));
    // Kind 3 splits at spaces and this line has none, so the whole text becomes field 0.
    EXPECT_EQ(data.GetRecordField(0, 0), QStringLiteral("Ann,x,30"));
    // The text is put together from the lines as they were added, blanks included, and not from
    // their fields.
    EXPECT_EQ(data.GetText(), QStringLiteral(" Name ,   ,Age\r\nAnn,x,30\r\nBob,y\r\n"));
    data.RemoveAll();
    data.GetFieldCountRange(&most, &least);
    EXPECT_EQ(most + least, 0);
    EXPECT_EQ(data.GetRecordCount(), 0);
}

TEST(plTextData, DocumentParametersMixTheirPrefixesAndReadOnlyLinesEndedByANewline)
{
    utParameterObject params;
    plTextData empty;
    // Parameters without the version are refused, and so is a null pointer.
    EXPECT_FALSE(empty.ReadFromParameters(&params));
    EXPECT_FALSE(empty.WriteToParameters(nullptr));

    plTextData data;
    data.SetSeparator(2, '#');
    data.SetFirstLineIsHeadings(true);
    data.AddLine(QStringLiteral("a;b"));
    data.AddLine(QStringLiteral("c;d"));
    ASSERT_TRUE(data.WriteToParameters(&params));
    EXPECT_EQ(params.GetInt(QStringLiteral("_pltdVersion"), 0, false), 1);
    EXPECT_TRUE(params.GetBool(QStringLiteral("_plpldFirstLineIsHeadings"), false, false));
    EXPECT_EQ(params.GetInt(QStringLiteral("_plpldSeparator"), 0, false), 2);
    EXPECT_EQ(params.GetInt(QStringLiteral("_plpldCustomSeparator"), 0, false), '#');
    // Lines end in a bare newline here, while GetText ends them with CR LF.
    EXPECT_EQ(params.GetString(QStringLiteral("_plpldData"), QString(), false), QStringLiteral("a;b\nc;d\n"));

    params.SetString(QStringLiteral("_plpldData"), QStringLiteral("a;b\n\nc;d\ntail;not read"));
    plTextData back;
    ASSERT_TRUE(back.ReadFromParameters(&params));
    // Of the four pieces, the empty one is dropped and the tail has no newline to end it, which
    // leaves "a;b" and "c;d". The first of them is the headings line, hence one record.
    EXPECT_EQ(back.GetLineCount(), 2);
    EXPECT_EQ(back.GetRecordCount(), 1);
    EXPECT_EQ(back.GetRecordField(0, 1), QStringLiteral("d"));
    int custom = 0;
    EXPECT_EQ(back.GetSeparator(&custom), 2);
    EXPECT_EQ(custom, '#');

    // Missing values take the values in force and are stored back.
    utParameterObject bare;
    // The version alone is enough for the read to succeed.
    bare.SetInt(QStringLiteral("_pltdVersion"), 1);
    ASSERT_TRUE(back.ReadFromParameters(&bare));
    // The object still holds kind 2 from the read before; the default of -1 would show that
    // nothing was stored back.
    EXPECT_EQ(bare.GetInt(QStringLiteral("_plpldSeparator"), -1, false), 2);
    EXPECT_TRUE(bare.ParameterExists(QStringLiteral("_plpldData"), UTP_STRING));
}

TEST(plTextData, RegistryKeepsTheSeparatorAndHeadingsButNoLines)
{
    const QString section = QStringLiteral("plTextDataTest");
    plTextData data;
    data.SetSeparator(5, ':');
    data.SetFirstLineIsHeadings(true);
    data.AddLine(QStringLiteral("a:b"));
    data.WriteToRegistry(section);
    EXPECT_EQ(utGetProfileInt(section, QStringLiteral("pltdVersion"), 0), 1);
    plTextData back;
    back.ReadFromRegistry(section);
    int custom = 0;
    EXPECT_EQ(back.GetSeparator(&custom), 5);
    EXPECT_EQ(custom, ':');
    EXPECT_TRUE(back.GetFirstLineIsHeadings());
    // A line was added before the writing, so the zero shows that lines do not go to the registry.
    EXPECT_EQ(back.GetLineCount(), 0);
}

TEST(plPlateLayoutData, UnitRecordsConvertSizesAndMarginsButNeverPlateCounts)
{
    JobUnit unit;
    utSetInMM(true);
    plPlateLayoutData layout;
    layout.sheetWidth = 254.0;
    layout.plateHeight = 25.4;
    layout.margins.left = 10.0;
    layout.margins.ySpacing = 2.54;
    layout.numPlatesX = 4;
    layout.numPlatesY = 7;
    utParameterObject params;
    ASSERT_TRUE(layout.WriteToParameters(&params));
    const QString section = QStringLiteral("plLayoutTest");
    layout.WriteToRegistry(section);

    // The switch comes between writing and reading, so the stored unit and the job's unit differ
    // and the reader has to convert: a sheet width of 254 mm comes back as about 10 inches.
    utSetInMM(false);
    for (int place = 0; place < 2; ++place) {
        // A new object for each place, parameters first and then the registry, so that the second
        // pass cannot succeed on values from the first.
        plPlateLayoutData back;
        if (place == 0)
            ASSERT_TRUE(back.ReadFromParameters(&params));
        else
            back.ReadFromRegistry(section);
        EXPECT_NEAR(back.sheetWidth, 254.0 * 0.03937007874, 1e-9) << place;
        EXPECT_NEAR(back.plateHeight, 25.4 * 0.03937007874, 1e-9) << place;
        EXPECT_NEAR(back.margins.left, 10.0 * 0.03937007874, 1e-9) << place;
        EXPECT_NEAR(back.margins.ySpacing, 2.54 * 0.03937007874, 1e-9) << place;
        EXPECT_EQ(back.numPlatesX, 4) << place;
        EXPECT_EQ(back.numPlatesY, 7) << place;
    }

    // Margins stored in inches convert by their own record, whatever the layout's record says.
    params.SetBool(QStringLiteral("_plmInMM"), false);
    params.SetBool(QStringLiteral("_plpldInMM"), true);
    utSetInMM(true);
    plPlateLayoutData mixed;
    ASSERT_TRUE(mixed.ReadFromParameters(&params));
    // The stored 10 is now taken as inches and becomes 254 mm, while the stored sheet width of 254
    // is already in millimetres and stays.
    EXPECT_NEAR(mixed.margins.left, 254.0, 1e-9);
    EXPECT_NEAR(mixed.sheetWidth, 254.0, 1e-9);
}

TEST(plPlateLayoutData, ParametersWithoutTheLayoutVersionChangeNothing)
{
    utParameterObject params;
    params.SetDouble(QStringLiteral("_plpldSheetWidth"), 500.0);
    plMargins margins;
    // The margins write their records into the same parameters; these must not be enough for the
    // layout to accept them.
    margins.WriteToParameters(&params);
    plPlateLayoutData layout;
    layout.sheetWidth = 3.0;
    EXPECT_FALSE(layout.ReadFromParameters(&params));
    EXPECT_FALSE(layout.ReadFromParameters(nullptr));
    // Still the value set above and not the stored 500, so a refused read leaves the object as it
    // was.
    EXPECT_EQ(layout.sheetWidth, 3.0);
    EXPECT_EQ(layout.numPlatesX, 1);
    plMargins none;
    EXPECT_FALSE(none.ReadFromParameters(nullptr));
    utParameterObject empty;
    EXPECT_FALSE(none.ReadFromParameters(&empty));
}

// Writes one object to memory and returns the bytes. The archive is closed and gone before the
// bytes are taken, so nothing is left in its buffer.
std::vector<uint8_t> Store(const fwObject& obj)
{
    fwMemFile mem;
    {
        fwArchive ar(&mem, fwArchive::store);
        ar.WriteObject(&obj);
        ar.Close();
    }
    return mem.TakeData();
}

// Reads one object back and passes its ownership to the caller. An exception from ReadObject goes
// through to the caller, which the version checks rely on.
std::unique_ptr<fwObject> Load(const std::vector<uint8_t>& bytes)
{
    fwMemFile mem(bytes);
    fwArchive ar(&mem, fwArchive::load);
    std::unique_ptr<fwObject> obj(ar.ReadObject(fwObject::ThisClass()));
    ar.Abort();
    return obj;
}

TEST(plTextData, ArchivesKeepTheFieldsAsWrittenAndRefuseOtherVersions)
{
    plTextData data;
    data.SetSeparator(1, '|');
    data.SetFirstLineIsHeadings(true);
    data.AddLine(QStringLiteral("Nome\tIdade"));
    data.AddLine(QStringLiteral("Zé\t7\t"));
    const std::vector<uint8_t> bytes = Store(data);
    std::unique_ptr<fwObject> read = Load(bytes);
    // Only a view of the object; read keeps the ownership and has to outlive it.
    auto* back = fwDynamicCast<plTextData>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->GetFirstLineIsHeadings());
    ASSERT_EQ(back->GetLineCount(), 2);
    // The line keeps its trailing tab, although that tab adds no field.
    EXPECT_EQ(back->GetLine(1).GetText(), QStringLiteral("Zé\t7\t"));
    EXPECT_EQ(back->GetLine(1).GetFields(), (QStringList{"Zé", "7"}));
    EXPECT_EQ(Store(*back), bytes);

    // The class record carries schema 1 and the name; the plTextData version follows it, and the first line's
    // version comes after its own class record.
    auto wrong = [&](size_t at, const char* text) {
        // Works on a copy, so each call damages one place only.
        std::vector<uint8_t> damaged = bytes;
        damaged[at] = 2;
        try {
            Load(damaged);
            ADD_FAILURE() << "no error for " << text;
        } catch (const fwException& e) {
            EXPECT_STREQ(e.what(), text);
        }
    };
    // Two bytes each for the tag, the schema and the name's length, then ten letters: the version
    // starts at byte 16.
    const size_t dataVersion = 2 + 2 + 2 + std::strlen("plTextData");
    wrong(dataVersion, "plTextData::Serialize - wrong version");
    // After the 4 bytes of the version come 1 + 4 + 4 + 4 bytes of the data's own values, then the
    // line's class record of 6 + 10 bytes, which gives 16 + 17 + 16 = 49.
    const size_t lineVersion = dataVersion + 4 + 1 + 4 + 4 + 4 + 2 + 2 + 2 + std::strlen("plTextLine");
    wrong(lineVersion, "plTextLine::Serialize - wrong version");
}

} // namespace
