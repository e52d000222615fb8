// The default tools files of the toolpath forms: each form's layout, its reader's rules for versions, counts and
// back references, the messages of a damaged file and of a failed write, and the old file kept by a failed write.

#include "strategies/DefaultToolsFile.h"

#include "machining/mcBallNoseTool.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcToolData.h"
#include "machining/mcVBitTool.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "util/utInstallFolder.h"
#include "util/utMessageBox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>

namespace {

void Fill(mcToolData& d, double diameter)
{
    d.m_inMM = true;
    d.m_diameter = diameter;
    d.m_stepdown = 1.0;
    // The stepovers follow the diameter, 2.4 for a 6 mm tool, so tools of different diameters
    // differ in more than one value.
    d.m_stepover = 0.4 * diameter;
    d.m_clearStepover = 0.4 * diameter;
    d.m_feedRate = 1000.0;
    d.m_plungeRate = 300.0;
    d.m_rateUnits = MM_MIN;
    d.m_spindleSpeed = 18000;
    d.m_toolNumber = 1;
}

template <class Tool, class... Shape> std::unique_ptr<Tool> Make(double diameter, Shape... shape)
{
    mcToolData data;
    Fill(data, diameter);
    // The end mill takes its data first, the other tools take their shape values before the data.
    // The choice must be made at compile time, as each tool has only one of these constructors to
    // offer. Make<mcVBitTool>(12.0, 60.0) passes 60.0 and then the data for diameter 12.
    if constexpr (std::is_same_v<Tool, mcEndMillTool>)
        return std::make_unique<Tool>(data, 0.0, false);
    else
        return std::make_unique<Tool>(shape..., data);
}

// A tool whose archive fails half-way, as a full disk would.
class FailingTool : public mcEndMillTool
{
public:
    FailingTool() = default;
    // The version and count go into the file before the tool, so this exception strikes when the
    // header has already been stored.
    void Serialize(fwArchive&) override { throw fwFileException("disk full"); }
};

std::vector<uint8_t> Archive(const std::function<void(fwArchive&)>& write)
{
    fwMemFile file;
    fwArchive ar(&file, fwArchive::store);
    write(ar);
    // Closed before the bytes are taken, so that the file holds everything that was written.
    ar.Close();
    return file.TakeData();
}

const DefaultToolsFormat& Form(const char* name)
{
    const DefaultToolsFormat* f = FindDefaultToolsFormat(QString::fromLatin1(name));
    EXPECT_NE(f, nullptr) << name;
    return *f;
}

class DefaultToolsFile : public ::testing::Test
{
protected:
    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    // Replaces what an earlier case left under the same name. The file is closed on return, so the
    // caller can read it at once.
    QString Put(const char* name, const std::vector<uint8_t>& bytes) const
    {
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
        return f.fileName();
    }
    static QByteArray Bytes(const QString& path)
    {
        QFile f(path);
        // A file that cannot be opened gives an empty array, so a comparison with the old contents
        // fails if the file has vanished.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    utRecordingMessageSink sink;
    utScopedMessageSink scope{&sink};
    // The tools differ in type and diameter, so a tool that lands in the wrong slot is noticed by
    // the comparisons.
    std::unique_ptr<mcEndMillTool> endMill = Make<mcEndMillTool>(6.0);
    std::unique_ptr<mcBallNoseTool> ballNose = Make<mcBallNoseTool>(3.0);
    std::unique_ptr<mcVBitTool> vbit = Make<mcVBitTool>(12.0, 60.0);
};

TEST_F(DefaultToolsFile, EveryFormHasItsFileUnderDefaults)
{
    struct Case
    {
        const char* form;
        const char* file;
        int32_t version, count;
        // False for forms that read their defaults file but do not save one.
        bool written;
    };
    const Case cases[] = {
        {"uiProfileMachineForm", "ProfileMachine.default", 1, 1, true},
        {"uiPocketMachineForm", "PocketMachine.default", 2, 2, true},
        {"uiKerfixForm", "Kerfix.default", 1, 2, true},
        {"uiDrillForm", "Drilling.default", 1, 1, true},
        {"uiQuickEngraveDialog", "QuickEngrave.default", 1, 1, true},
        {"uiTextureForm", "Texture.default", 1, 1, true},
        {"uiBevelCarveForm", "BevelCarving.default", 1, 1, true},
        {"uiFlutingForm", "Fluting.default", 1, 1, true},
        {"uiFinishMachineForm", "FinishMachine.default", 1, 1, false},
        {"uiRoughMachineForm", "RoughMachine.default", 1, 1, false},
    };
    // Fails when a form is added to or taken from the table without a matching row here.
    ASSERT_EQ(DefaultToolsFormats().size(), std::size(cases));
    // The install folder is a setting of the whole process, so it is cleared again after the loop.
    utSetInstallFolder(m_dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        const DefaultToolsFormat& f = Form(c.form);
        EXPECT_STREQ(f.fileName, c.file);
        EXPECT_EQ(f.version, c.version);
        EXPECT_EQ(f.count, c.count);
        EXPECT_EQ(f.written, c.written);
        EXPECT_EQ(DefaultToolsPath(f), m_dir.path() + QStringLiteral("/Defaults/") + QString::fromLatin1(c.file));
    }
    utSetInstallFolder(QString());
    // Form names are matched with their exact case.
    EXPECT_EQ(FindDefaultToolsFormat(QStringLiteral("uipocketmachineform")), nullptr);
}

// The expected bytes are built by the same archive calls in the wanted order, so a change in the
// header, the order or the empty slots shows up as a difference.
TEST_F(DefaultToolsFile, WrittenLayoutOfEachKindOfForm)
{
    // One tool: version 1, count 1, the tool.
    EXPECT_EQ(DefaultToolsBytes(Form("uiDrillForm"), endMill.get(), nullptr),
              Archive([&](fwArchive& ar) { ar << int32_t(1) << int32_t(1), ar.WriteObject(endMill.get()); }));
    // The pocket: version 2, count 2, both tools or a null second.
    EXPECT_EQ(DefaultToolsBytes(Form("uiPocketMachineForm"), endMill.get(), nullptr), Archive([&](fwArchive& ar) {
                  ar << int32_t(2) << int32_t(2);
                  ar.WriteObject(endMill.get());
                  // The null is written as an object of its own, so a file with count 2 has a
                  // second slot even without a second tool.
                  ar.WriteObject(nullptr);
              }));
    // The carving form writes a null second when its area-clear tool is the carving tool itself.
    EXPECT_EQ(DefaultToolsBytes(Form("uiKerfixForm"), vbit.get(), vbit.get()), Archive([&](fwArchive& ar) {
                  // The version is 1 here although there are two slots. Version and count are
                  // separate, and only the pocket form has reached version 2.
                  ar << int32_t(1) << int32_t(2);
                  ar.WriteObject(vbit.get());
                  ar.WriteObject(nullptr);
              }));
}

TEST_F(DefaultToolsFile, ReadersFollowEachFormsRules)
{
    struct Case
    {
        const char* what;
        const char* form;
        std::vector<uint8_t> bytes;
        bool accepted;
        const mcTool* first;  // the tool expected in the first slot (by equality), or null
        const mcTool* second; // the same for the second slot
    };
    // writeB is separate from b because a null tool can also be written as a slot. With false the
    // second slot is missing altogether. When a and b are the same tool, the archive stores the
    // second as a reference back to the first.
    auto file = [&](int32_t version, int32_t count, const mcTool* a, const mcTool* b, bool writeB) {
        return Archive([&](fwArchive& ar) {
            ar << version << count;
            ar.WriteObject(a);
            if (writeB)
                ar.WriteObject(b);
        });
    };
    // The pocket form accepts versions 1 and 2 but reads the second tool only with version 2 and
    // count 2. The one-tool forms check the version and ignore the count, so 7 is accepted. A back
    // reference in the carving file leaves the second slot null.
    const Case cases[] = {
        {"one tool", "uiProfileMachineForm", file(1, 1, endMill.get(), nullptr, false), true, endMill.get(), nullptr},
        {"one tool, the count ignored", "uiDrillForm", file(1, 7, ballNose.get(), nullptr, false), true, ballNose.get(),
         nullptr},
        {"a one-tool form reads version 1 only", "uiTextureForm", file(2, 1, endMill.get(), nullptr, false), false,
         nullptr, nullptr},
        {"pocket version 2 with both tools", "uiPocketMachineForm", file(2, 2, endMill.get(), ballNose.get(), true),
         true, endMill.get(), ballNose.get()},
        {"pocket version 1: the pocket tool only", "uiPocketMachineForm",
         file(1, 2, endMill.get(), ballNose.get(), true), true, endMill.get(), nullptr},
        {"pocket count 1: the pocket tool only", "uiPocketMachineForm", file(2, 1, endMill.get(), ballNose.get(), true),
         true, endMill.get(), nullptr},
        {"pocket version 3: nothing", "uiPocketMachineForm", file(3, 2, endMill.get(), ballNose.get(), true), false,
         nullptr, nullptr},
        {"carving with both tools", "uiKerfixForm", file(1, 2, vbit.get(), endMill.get(), true), true, vbit.get(),
         endMill.get()},
        {"carving whose second slot refers back to the first", "uiKerfixForm", file(1, 2, vbit.get(), vbit.get(), true),
         true, vbit.get(), nullptr},
        {"carving version 2: nothing", "uiKerfixForm", file(2, 2, vbit.get(), endMill.get(), true), false, nullptr,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.messages.clear();
        const DefaultTools t = ReadDefaultTools(Form(c.form), Put("case.default", c.bytes));
        EXPECT_TRUE(t.opened);
        EXPECT_FALSE(t.failed);
        // Refusing a version is not a failure: the file was opened and nothing is damaged, so
        // accepted is false while failed stays false.
        EXPECT_EQ(t.accepted, c.accepted);
        EXPECT_TRUE(sink.messages.empty()); // other versions are read silently
        for (auto [got, want] : {std::pair{t.tool.get(), c.first}, std::pair{t.secondTool.get(), c.second}}) {
            // Both must be null or both set. Stopping here on a mismatch keeps the comparison
            // below from using a null tool.
            ASSERT_EQ(got != nullptr, want != nullptr);
            if (want) {
                EXPECT_TRUE(got->IsEqual(want));
            }
        }
    }
}

TEST_F(DefaultToolsFile, DamagedFilesKeepTheToolsReadBeforeTheFault)
{
    const DefaultToolsFormat& pocket = Form("uiPocketMachineForm");
    const std::vector<uint8_t> good = DefaultToolsBytes(pocket, endMill.get(), ballNose.get());
    // The drill file is 8 bytes of version and count followed by the end mill, so its tail serves
    // below as a ready-made first tool.
    const std::vector<uint8_t> first = DefaultToolsBytes(Form("uiDrillForm"), endMill.get(), nullptr);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        bool firstKept;
    };
    std::vector<uint8_t> cutInSecond(good.begin(), good.end() - 10);
    // 20 bytes are the 8 of the header and 12 of the first tool, too few to complete it.
    std::vector<uint8_t> cutInFirst(good.begin(), good.begin() + 20);
    std::vector<uint8_t> notATool = Archive([&](fwArchive& ar) {
        ar << int32_t(2) << int32_t(2);
        ar.WriteObject(endMill.get());
        mcToolData data;
        // Tool data can be stored as an object but is not a tool, so reading the second slot must
        // fail on its type and not on missing bytes.
        ar.WriteObject(&data);
    });
    std::vector<uint8_t> badReference = Archive([&](fwArchive& ar) { ar << int32_t(2) << int32_t(2); });
    // Skips the two 4-byte numbers of the drill header, as the pocket header is already in place.
    badReference.insert(badReference.end(), first.begin() + 8, first.end());
    badReference.push_back(0x05); // an object index that was never written
    badReference.push_back(0x00);
    // The bytes 2, 0, 0, 0 are version 2 with the low byte first, followed by no count. An empty
    // file also counts as damaged, unlike a missing one.
    const Case cases[] = {
        {"cut in the second tool", cutInSecond, true},    {"cut in the first tool", cutInFirst, false},
        {"an object that is not a tool", notATool, true}, {"a reference to nothing", badReference, true},
        {"only a version", {2, 0, 0, 0}, false},          {"empty", {}, false},
    };
    const QString path = Path("damaged.default");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.messages.clear();
        const DefaultTools t = ReadDefaultTools(pocket, Put("damaged.default", c.bytes));
        EXPECT_TRUE(t.failed);
        // The first tool survives a fault in the second slot, so failed does not mean that there
        // is nothing to use.
        EXPECT_EQ(t.tool != nullptr, c.firstKept);
        if (t.tool) {
            EXPECT_TRUE(t.tool->IsEqual(endMill.get()));
        }
        EXPECT_EQ(t.secondTool, nullptr);
        // Each damaged file gives exactly one message, wherever the fault lies.
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].text, QStringLiteral("Error loading default tools\n") + path);
        EXPECT_EQ(sink.messages[0].flags, unsigned(MB_OK | MB_USERICON));
    }
    // A missing file reads nothing and says nothing.
    sink.messages.clear();
    const DefaultTools none = ReadDefaultTools(pocket, Path("missing.default"));
    // opened is what tells a missing file from one that was read but refused.
    EXPECT_FALSE(none.opened);
    EXPECT_EQ(none.tool, nullptr);
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(DefaultToolsFile, WritesReplaceTheOldFileOnlyWhenComplete)
{
    const DefaultToolsFormat& kerfix = Form("uiKerfixForm");
    const QString path = Path("Kerfix.default");
    ASSERT_TRUE(WriteDefaultTools(kerfix, path, vbit.get(), endMill.get()));
    // Taken before the failing write, to compare byte by byte afterwards.
    const QByteArray old = Bytes(path);
    EXPECT_TRUE(sink.messages.empty());
    const DefaultTools back = ReadDefaultTools(kerfix, path);
    // Both tools must be there before they are compared below.
    ASSERT_TRUE(back.tool && back.secondTool);
    EXPECT_TRUE(back.tool->IsEqual(vbit.get()));
    EXPECT_TRUE(back.secondTool->IsEqual(endMill.get()));

    // A write that fails half-way keeps the old file as it was, and leaves no temporary file beside it.
    FailingTool failing;
    EXPECT_FALSE(WriteDefaultTools(kerfix, path, &failing, nullptr));
    EXPECT_EQ(Bytes(path), old);
    // Lists every file in the folder, so a leftover temporary file would show up under whatever
    // name it has.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Kerfix.default")});
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, QStringLiteral("Error saving default tools\n") + path);
    EXPECT_EQ(sink.messages[0].flags, unsigned(MB_OK | MB_USERICON));

    // A folder that does not exist.
    sink.messages.clear();
    // The writer does not create the missing folder. It fails, and the message names the full
    // path.
    const QString nowhere = Path("NoFolder/Kerfix.default");
    EXPECT_FALSE(WriteDefaultTools(kerfix, nowhere, vbit.get(), nullptr));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, QStringLiteral("Error saving default tools\n") + nowhere);

    // Forms that only read their file write nothing and say nothing.
    sink.messages.clear();
    // For a form that does not save its file, false comes back without a message and without a
    // file, so a false result alone does not mean the user was told of an error.
    EXPECT_FALSE(WriteDefaultTools(Form("uiRoughMachineForm"), Path("Rough.default"), endMill.get(), nullptr));
    EXPECT_FALSE(QFile::exists(Path("Rough.default")));
    EXPECT_TRUE(sink.messages.empty());
}

} // namespace
