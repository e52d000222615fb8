/*
 * Exercises mcToolData through copying between inches and millimetres, validation, the registry
 * and the archive record. Fill supplies the valid inch tool that many of the tests start from;
 * Store and Load pass a tool through an archive in memory, while Record writes the same layout
 * field by field so that older and damaged records can be read too. Messages go to one global
 * sink, which SinkScope points at a RecordingSink for as long as a validation case lasts. The byte
 * offsets and the Portuguese texts are compared exactly, so a change to the format or the wording
 * must be made here as well.
 */
#include "machining/mcToolData.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "util/utMessageBox.h"
#include "util/utParameter.h"
#include "util/utProfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Keeps messages in memory instead of showing them, and answers IDOK as though the user had
// confirmed. ShowPlain adds a text but no flags, so the two lists match index for index only while
// Show alone is called.
class RecordingSink : public utMessageSink
{
public:
    int Show(const QString& text, unsigned flags, const QString&) override
    {
        texts.push_back(text);
        this->flags.push_back(flags);
        return IDOK;
    }
    void ShowPlain(const QString& text) override { texts.push_back(text); }
    std::vector<QString> texts;
    std::vector<unsigned> flags;
};

// The destructor sets the sink to null and does not bring back an earlier one, so scopes must not
// be nested. Declare it after the sink it installs: it is then destroyed first, and the global
// pointer never outlives the sink, even when an ASSERT leaves the test early.
class SinkScope
{
public:
    explicit SinkScope(utMessageSink* sink) { utSetMessageSink(sink); }
    ~SinkScope() { utSetMessageSink(nullptr); }
};

// The numbers all differ, so two swapped fields would show. Both stepovers are below the diameter
// of 0.25, which keeps the tool valid. Name and parameters are left for each test to set.
void Fill(mcToolData& d)
{
    d.m_inMM = false;
    d.m_diameter = 0.25;
    d.m_stepdown = 0.1;
    d.m_stepover = 0.125;
    d.m_clearStepover = 0.2;
    d.m_feedRate = 40.0;
    d.m_plungeRate = 20.0;
    d.m_rateUnits = INCHES_MIN;
    d.m_spindleSpeed = 18000;
    d.m_toolNumber = 7;
}

// The tool is not const because the same Serialize both writes and reads, depending on the
// archive's mode. The archive is closed and gone before the bytes are taken.
std::vector<uint8_t> Store(mcToolData& d)
{
    fwMemFile file;
    {
        fwArchive ar(&file, fwArchive::store);
        d.Serialize(ar);
        ar.Close();
    }
    return file.Data();
}

// Exceptions from Serialize pass straight through; the test of damaged records relies on that.
void Load(mcToolData& d, const std::vector<uint8_t>& bytes)
{
    fwMemFile file(bytes);
    fwArchive ar(&file, fwArchive::load);
    d.Serialize(ar);
}

// A record written field by field, as older versions of the program wrote it.
std::vector<uint8_t> Record(int32_t version, int32_t nameLength, const std::string& nameBytes,
                            const std::function<void(fwArchive&)>& tail)
{
    fwMemFile file;
    {
        fwArchive ar(&file, fwArchive::store);
        // The order is the file format: version, units flag, diameter, stepdown, stepover, feed
        // rate, plunge rate. The types of the literals set the widths, so 6.0 must stay a double
        // and true a bool of one byte.
        ar << version << true << 6.0 << 1.5 << 2.5 << 1000.0 << 300.0;
        ar << int32_t(MM_MIN) << int32_t(12000) << int32_t(3);
        // The length is passed apart from the bytes so that a test can make the two disagree, such
        // as 1000000 with only "abc" behind it.
        ar << nameLength;
        ar.Write(nameBytes.data(), nameBytes.size());
        // Adds the fields that follow the name from version 2 on. An empty function would throw
        // when called, so null means that nothing is added.
        if (tail)
            tail(ar);
        ar.Close();
    }
    return file.Data();
}

TEST(mcToolData, ConstructionAndCopyAcrossUnits)
{
    const mcToolData empty;
    EXPECT_FALSE(empty.m_inMM);
    EXPECT_EQ(empty.m_diameter, 0.0);
    EXPECT_EQ(empty.GetName(), nullptr);
    EXPECT_EQ(empty.GetParameterList().GetCount(), 0);

    mcToolData inch;
    Fill(inch);
    inch.SetName("Fresa 1/4");
    inch.SetString(QStringLiteral("ToolNotes"), QStringLiteral("afiar"));
    mcToolData mm;
    mm.SetName("old");
    // The second argument names the units of the copy, not of the source: true gives millimetres,
    // so 0.25 becomes 0.25 x 25.4 = 6.35. The name set above must be replaced.
    mm.CopyFrom(inch, true);
    EXPECT_TRUE(mm.m_inMM);
    EXPECT_DOUBLE_EQ(mm.m_diameter, 6.35);
    EXPECT_DOUBLE_EQ(mm.m_stepdown, 0.1 * 25.4);
    EXPECT_DOUBLE_EQ(mm.m_stepover, 0.125 * 25.4);
    EXPECT_DOUBLE_EQ(mm.m_clearStepover, 0.2 * 25.4);
    // Rates, their units, speed and number are never converted.
    EXPECT_EQ(mm.m_feedRate, 40.0);
    EXPECT_EQ(mm.m_plungeRate, 20.0);
    EXPECT_EQ(mm.m_rateUnits, INCHES_MIN);
    EXPECT_EQ(mm.m_spindleSpeed, 18000);
    EXPECT_EQ(mm.m_toolNumber, 7);
    ASSERT_NE(mm.GetName(), nullptr);
    EXPECT_STREQ(mm.GetName(), "Fresa 1/4");
    EXPECT_EQ(mm.GetString(QStringLiteral("ToolNotes"), QString(), false), QStringLiteral("afiar"));

    // Back to inches by 0.03937007874, not by dividing.
    mcToolData back;
    // 6.35 x 0.03937007874 is about 0.249999999999, not 0.25, so converting there and back is not
    // exact. The gap is wider than EXPECT_DOUBLE_EQ allows, so a division by 25.4 would fail here.
    back.CopyFrom(mm, false);
    EXPECT_DOUBLE_EQ(back.m_diameter, 6.35 * 0.03937007874);

    // A source without a name leaves the copy without one.
    mcToolData nameless;
    // mm still holds a name and a parameter from the first copy, so this shows that CopyFrom
    // clears what the source lacks and does not merge.
    mm.CopyFrom(nameless, true);
    EXPECT_EQ(mm.GetName(), nullptr);
    EXPECT_EQ(mm.GetParameterList().GetCount(), 0);
}

// The lock is kept as a boolean entry in the parameter list and not as a field, so it is saved and
// loaded along with the parameters.
TEST(mcToolData, LockedParameter)
{
    mcToolData d;
    EXPECT_FALSE(d.IsLocked());
    d.SetLocked(true);
    EXPECT_TRUE(d.IsLocked());
    EXPECT_TRUE(d.ParameterExists(QStringLiteral("toolislocked"), UTP_BOOL));
    d.SetLocked(false);
    EXPECT_FALSE(d.IsLocked());
}

// The archive stores these units as plain integers, so the numbering here must not change or saved
// tools would take on other units. Values outside 0 to 5 give "?".
TEST(mcToolData, RateUnitsTexts)
{
    const struct
    {
        int units;
        const char* text;
    } cases[] = {{0, "mm/seg"},  {1, "mm/min"},  {2, "m/min"}, {3, "pol/seg"},
                 {4, "pol/min"}, {5, "pés/min"}, {6, "?"},     {-1, "?"}};
    for (const auto& c : cases) {
        mcToolData d;
        d.m_rateUnits = mcFeedRateUnits(c.units);
        EXPECT_EQ(d.GetRateUnitsText(), QString::fromUtf8(c.text)) << c.units;
    }
}

TEST(mcToolData, ValidateReportsEachFailureInOrder)
{
    const QString diameter = QString::fromUtf8("O Diâmetro tem que ser maior do que 0.0\n");
    const QString stepdown = QString::fromUtf8("A profundidade das Passagens tem que ser maior do que 0.0\n");
    const QString stepover =
        QString::fromUtf8("O Avanço tem que ser maior do que zero e menor do que o diâmetro da ferramenta\n");
    const QString clear = QString::fromUtf8(
        "O avanço da área de limpeza tem que ser maior do que zero e menor do que o diâmetro da ferramenta\n");
    const QString feed = QString::fromUtf8("A velocidade de avanço tem que ser maior do que 0.0\n");
    const QString plunge = QString::fromUtf8("A velocidade de ataque tem maior do que 0.0\n");
    const QString speed = QString::fromUtf8("A velocidade de Rotação tem que ser maior do 0\n");

    // Each case alters a freshly filled tool. An empty `expected` means the tool must pass;
    // otherwise it holds the failure lines joined in the order in which they are checked.
    const struct
    {
        const char* what;
        std::function<void(mcToolData&)> change;
        bool checkStepover;
        bool checkClear;
        QString expected;
    } cases[] = {
        {"valid", [](mcToolData&) {}, true, true, QString()},
        {"diameter", [](mcToolData& d) { d.m_diameter = 0; }, false, false, diameter},
        {"stepdown", [](mcToolData& d) { d.m_stepdown = -1; }, false, false, stepdown},
        {"stepover unchecked", [](mcToolData& d) { d.m_stepover = 0; }, false, true, QString()},
        {"stepover", [](mcToolData& d) { d.m_stepover = 0; }, true, false, stepover},
        // A stepover above the diameter reports the stepover only, not the clear stepover.
        {"stepover above diameter",
         [](mcToolData& d) {
             d.m_stepover = 1;
             d.m_clearStepover = 0;
         },
         true, true, stepover},
        {"clear stepover unchecked", [](mcToolData& d) { d.m_clearStepover = 0; }, true, false, QString()},
        {"clear stepover", [](mcToolData& d) { d.m_clearStepover = 0.3; }, true, true, clear},
        {"rates and speed",
         [](mcToolData& d) {
             d.m_feedRate = 0;
             d.m_plungeRate = 0;
             d.m_spindleSpeed = 0;
         },
         false, false, feed + plunge + speed},
        {"everything",
         [](mcToolData& d) {
             // The stepover is left at 0.125 but is now above the zero diameter, so its line
             // appears too. That failure in turn keeps the clear stepover from being reported.
             d.m_diameter = 0;
             d.m_stepdown = 0;
             d.m_feedRate = 0;
             d.m_plungeRate = 0;
             d.m_spindleSpeed = -5;
         },
         true, true, diameter + stepdown + stepover + feed + plunge + speed},
    };
    for (const auto& c : cases) {
        mcToolData d;
        Fill(d);
        c.change(d);
        RecordingSink sink;
        SinkScope scope(&sink);
        // Text placed here beforehand shows that Validate appends to the string and does not
        // overwrite it.
        QString out = QStringLiteral("before\n");
        const bool ok = d.Validate(true, c.checkStepover, c.checkClear, &out);
        EXPECT_EQ(ok, c.expected.isEmpty()) << c.what;
        EXPECT_EQ(out, QStringLiteral("before\n") + c.expected) << c.what;
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(sink.texts.empty()) << c.what;
        } else {
            // However many checks fail, there is a single message with all their lines. The
            // assertion also guards the index 0 used below.
            ASSERT_EQ(sink.texts.size(), 1u) << c.what;
            EXPECT_TRUE(sink.texts[0].startsWith(QString::fromUtf8("Os parâmetros da ferramenta são inválidos ...")));
            EXPECT_TRUE(sink.texts[0].endsWith(c.expected)) << c.what;
            EXPECT_EQ(sink.flags[0], 128u);
        }
        // Without `show` nothing is shown, and a null out is allowed.
        sink.texts.clear();
        EXPECT_EQ(d.Validate(false, c.checkStepover, c.checkClear, nullptr), c.expected.isEmpty());
        EXPECT_TRUE(sink.texts.empty());
    }
}

TEST(mcToolData, RegistryRoundTripAndDefaults)
{
    mcToolData d;
    Fill(d);
    // Fill sets inches, which is also what a new tool holds, so the flag is turned round to prove
    // that it is really read back.
    d.m_inMM = true;
    d.WriteToRegistry(QStringLiteral("ToolDbVbit"));
    mcToolData r;
    r.ReadFromRegistry(QStringLiteral("ToolDbVbit"));
    EXPECT_TRUE(r.m_inMM);
    EXPECT_EQ(r.m_diameter, 0.25);
    EXPECT_EQ(r.m_stepdown, 0.1);
    EXPECT_EQ(r.m_stepover, 0.125);
    EXPECT_EQ(r.m_clearStepover, 0.2);
    EXPECT_EQ(r.m_feedRate, 40.0);
    EXPECT_EQ(r.m_plungeRate, 20.0);
    EXPECT_EQ(r.m_rateUnits, INCHES_MIN);
    EXPECT_EQ(r.m_spindleSpeed, 18000);
    EXPECT_EQ(r.m_toolNumber, 7);
    // Numbers are stored as text with ten decimals, so finer digits do not survive the registry.
    EXPECT_EQ(utGetProfileString(QStringLiteral("ToolDbVbit"), QStringLiteral("ToolDia"), QString()),
              QStringLiteral("0.2500000000"));

    // A section without "ClearStepover" gives the stepover read from it; other missing keys keep the value.
    utWriteProfileDouble(QStringLiteral("ToolDbPartial"), QStringLiteral("Stepover"), 3.5);
    // Filled first so that kept values can be told from read ones: the clear stepover held 0.2 and
    // must become 3.5, while the diameter stays 0.25.
    mcToolData p;
    Fill(p);
    p.ReadFromRegistry(QStringLiteral("ToolDbPartial"));
    EXPECT_EQ(p.m_stepover, 3.5);
    EXPECT_EQ(p.m_clearStepover, 3.5);
    EXPECT_EQ(p.m_diameter, 0.25);
    EXPECT_EQ(p.m_toolNumber, 7);
    EXPECT_EQ(p.m_rateUnits, INCHES_MIN);

    utWriteProfileDouble(QStringLiteral("ToolDbDialog"), QStringLiteral("LastAngle"), 60.0);
    EXPECT_EQ(mcGetToolDbDialogDouble(QStringLiteral("LastAngle"), 90.0), 60.0);
    EXPECT_EQ(mcGetToolDbDialogDouble(QStringLiteral("Missing"), 90.0), 90.0);

    mcToolDbControlVisibility vis;
    mcSetAllControlsVisible(vis, true);
    for (bool f : vis.m_flags)
        EXPECT_TRUE(f);
    mcSetAllControlsVisible(vis, false);
    for (bool f : vis.m_flags)
        EXPECT_FALSE(f);
}

TEST(mcToolData, ArchiveRoundTrip)
{
    mcToolData d;
    Fill(d);
    // The last letter takes two bytes in UTF-8. The length counts bytes, not letters: 11 + 2 and
    // the closing zero make 14.
    d.SetName("Fresa em V \xc3\xa7");
    d.SetLocked(true);
    d.SetString(QStringLiteral("ToolNotes"), QStringLiteral("nota"));
    const std::vector<uint8_t> bytes = Store(d);

    // Version, units byte, five doubles, three ints, the name with its zero, the clear stepover.
    ASSERT_GE(bytes.size(), 4u + 1 + 40 + 12 + 4);
    int32_t version = 0;
    // Copied out with memcpy because fields are packed without padding. The name length sits at 4
    // + 1 + 40 + 12 = 57, the name at 61, and with 14 bytes of name the clear stepover starts at
    // 75, where no double would be aligned.
    std::memcpy(&version, bytes.data(), 4);
    EXPECT_EQ(version, 3);
    EXPECT_EQ(bytes[4], 0);
    int32_t nameLength = 0;
    std::memcpy(&nameLength, bytes.data() + 4 + 1 + 40 + 12, 4);
    EXPECT_EQ(nameLength, int32_t(std::strlen(d.GetName()) + 1));
    EXPECT_EQ(bytes[size_t(4 + 1 + 40 + 12 + 4 + nameLength - 1)], 0);
    double clear = 0;
    std::memcpy(&clear, bytes.data() + 4 + 1 + 40 + 12 + 4 + nameLength, 8);
    EXPECT_EQ(clear, 0.2);

    mcToolData r;
    Load(r, bytes);
    EXPECT_FALSE(r.m_inMM);
    EXPECT_EQ(r.m_diameter, 0.25);
    EXPECT_EQ(r.m_stepdown, 0.1);
    EXPECT_EQ(r.m_stepover, 0.125);
    EXPECT_EQ(r.m_clearStepover, 0.2);
    EXPECT_EQ(r.m_feedRate, 40.0);
    EXPECT_EQ(r.m_plungeRate, 20.0);
    EXPECT_EQ(r.m_rateUnits, INCHES_MIN);
    EXPECT_EQ(r.m_spindleSpeed, 18000);
    EXPECT_EQ(r.m_toolNumber, 7);
    EXPECT_STREQ(r.GetName(), d.GetName());
    EXPECT_TRUE(r.IsLocked());
    EXPECT_EQ(r.GetString(QStringLiteral("ToolNotes"), QString(), false), QStringLiteral("nota"));

    // No name: length 0 and no bytes; reading gives no name.
    mcToolData nameless;
    Fill(nameless);
    mcToolData rn;
    // An old name is set so that the load has to remove it, not just leave an empty tool as it
    // was.
    rn.SetName("stale");
    Load(rn, Store(nameless));
    EXPECT_EQ(rn.GetName(), nullptr);
}

TEST(mcToolData, OlderVersions)
{
    // Version 1: no clear stepover (it becomes the stepover) and no parameters.
    mcToolData v1;
    v1.SetLocked(true);
    // The explicit size of 4 keeps the closing zero in the string, and the stored length counts
    // it.
    Load(v1, Record(1, 4, std::string("abc\0", 4), nullptr));
    EXPECT_TRUE(v1.m_inMM);
    EXPECT_EQ(v1.m_diameter, 6.0);
    EXPECT_EQ(v1.m_stepdown, 1.5);
    EXPECT_EQ(v1.m_stepover, 2.5);
    EXPECT_EQ(v1.m_clearStepover, 2.5);
    EXPECT_EQ(v1.m_feedRate, 1000.0);
    EXPECT_EQ(v1.m_plungeRate, 300.0);
    EXPECT_EQ(v1.m_rateUnits, MM_MIN);
    EXPECT_EQ(v1.m_spindleSpeed, 12000);
    EXPECT_EQ(v1.m_toolNumber, 3);
    EXPECT_STREQ(v1.GetName(), "abc");

    // Version 2: the clear stepover, no parameters.
    mcToolData v2;
    Load(v2, Record(2, 0, std::string(), [](fwArchive& ar) { ar << 1.25; }));
    EXPECT_EQ(v2.m_clearStepover, 1.25);
    EXPECT_EQ(v2.GetName(), nullptr);
    EXPECT_EQ(v2.GetParameterList().GetCount(), 0);
}

TEST(mcToolData, DamagedRecordsAreRefused)
{
    // Versions 1 to 3 are accepted, so 0 and 4 are tried on either side. The overlong names expect
    // the text of mcToolData and not the archive's exception, so the length must be checked
    // against the data left before the bytes are read. The last record is sound up to the missing
    // clear stepover, where the archive itself runs out.
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* text; // null: the archive's own exception
    } cases[] = {
        {"version 4", Record(4, 0, std::string(), nullptr), "mcToolData::Serialize - wrong version"},
        {"version 0", Record(0, 0, std::string(), nullptr), "mcToolData::Serialize - wrong version"},
        {"negative name length", Record(1, -1, std::string(), nullptr), "mcToolData::Serialize - invalid name length"},
        {"name beyond the data", Record(1, 1000000, "abc", nullptr), "mcToolData::Serialize - invalid name length"},
        {"huge name length", Record(1, INT32_MAX, std::string(), nullptr),
         "mcToolData::Serialize - invalid name length"},
        {"truncated clear stepover", Record(2, 0, std::string(), nullptr), nullptr},
    };
    for (const auto& c : cases) {
        mcToolData d;
        try {
            Load(d, c.bytes);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const fwTextException& e) {
            // A null text marks a case where the archive's own exception is due, so a text
            // exception there is wrong; the assertion also keeps null out of the string
            // comparison.
            ASSERT_NE(c.text, nullptr) << c.what << ": " << e.what();
            EXPECT_STREQ(e.what(), c.text) << c.what;
        } catch (const fwArchiveException& e) {
            EXPECT_EQ(c.text, nullptr) << c.what << ": " << e.what();
        }
    }
}

} // namespace
