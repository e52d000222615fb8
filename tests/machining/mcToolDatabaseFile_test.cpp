/*
 * Writes tool databases to temporary folders through mcToolDatabaseFile and reads them back,
 * checking the resulting tools, bytes and messages. FiveTools supplies a mixed list and Pointers
 * lends it to Save, while Database builds raw bytes whose version and count need not fit the
 * objects, so that Load meets input a normal save would not give. The calls ending in AndReport
 * speak through a shared message sink, so a RecordingSink has to be installed by a SinkScope
 * before they run. The last test reads the database in the source tree's data folder instead.
 */
#include "machining/mcBallNoseTool.h"
#include "machining/mcDrillTool.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcEngravingTool.h"
#include "machining/mcMachineList.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolDatabaseFile.h"
#include "machining/mcVBitTool.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "resources/kfxStringTable.h"
#include "util/utMessageBox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Collects message texts in the order they arrive, so a test can check how many there were and
// what they said. A box that expects an answer gets IDOK at once, so no test waits for a user.
class RecordingSink : public utMessageSink
{
public:
    int Show(const QString& text, unsigned, const QString&) override
    {
        texts.push_back(text);
        return IDOK;
    }
    void ShowPlain(const QString& text) override { texts.push_back(text); }
    std::vector<QString> texts;
};

// Installs a sink for the length of a block. The sink is held by raw pointer, so declare it before
// the scope: it is then destroyed after the pointer has been cleared. The destructor sets null and
// not the previous sink, so these scopes must follow one another and not nest.
class SinkScope
{
public:
    explicit SinkScope(utMessageSink* sink) { utSetMessageSink(sink); }
    ~SinkScope() { utSetMessageSink(nullptr); }
};

// Derives the cutting values from the diameter, so tools of different sizes differ in more than
// one field: diameter 6 gives stepdown 3, stepover 1.5 and clear stepover 2. Callers dereference
// the returned temporary inside a constructor call, where it lives until that full expression
// ends.
std::unique_ptr<mcToolData> Data(bool inMM, double diameter, int number)
{
    auto data = std::make_unique<mcToolData>();
    mcToolData& d = *data;
    d.m_inMM = inMM;
    d.m_diameter = diameter;
    d.m_stepdown = diameter / 2;
    d.m_stepover = diameter / 4;
    d.m_clearStepover = diameter / 3;
    d.m_feedRate = 1000;
    d.m_plungeRate = 300;
    d.m_rateUnits = inMM ? MM_MIN : INCHES_MIN;
    d.m_spindleSpeed = 18000;
    d.m_toolNumber = number;
    return data;
}

// Mixes kinds and units, and numbers the tools 1 to 5 in list order, which lets a test recognise a
// tool that was lost or moved. No names are set here.
std::vector<std::unique_ptr<mcTool>> FiveTools()
{
    std::vector<std::unique_ptr<mcTool>> tools;
    tools.push_back(std::make_unique<mcEndMillTool>(*Data(true, 6, 1), 0.0, false));
    tools.push_back(std::make_unique<mcBallNoseTool>(*Data(true, 3, 2)));
    tools.push_back(std::make_unique<mcVBitTool>(90.0, *Data(false, 0.5, 3)));
    tools.push_back(std::make_unique<mcEndMillTool>(*Data(false, 0.25, 4), 0.0, false));
    tools.push_back(std::make_unique<mcDrillTool>(*Data(true, 5, 5), 118.0));
    return tools;
}

// The pointers are borrowed, so the owning vector has to outlive the result.
std::vector<const mcTool*> Pointers(const std::vector<std::unique_ptr<mcTool>>& tools)
{
    std::vector<const mcTool*> out;
    for (const auto& t : tools)
        out.push_back(t.get());
    return out;
}

// A failed ASSERT_TRUE leaves this helper but not the test that called it. The file is closed when
// f goes out of scope, so the bytes can be read as soon as the call returns.
void WriteBytes(const QString& path, const std::vector<uint8_t>& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A database record of the given version holding the tools.
std::vector<uint8_t> Database(int32_t version, int32_t count, const std::vector<const fwObject*>& objects)
{
    // The count is written as given and not taken from the number of objects, so the two can
    // disagree on purpose.
    fwMemFile file;
    {
        // The inner block ends the archive's life before TakeData empties the memory file.
        fwArchive ar(&file, fwArchive::store);
        ar << version << count;
        for (const fwObject* o : objects)
            ar.WriteObject(o);
        ar.Close();
    }
    return file.TakeData();
}

// A tool whose archive fails half way, as a full disk would.
class FailingTool : public mcEndMillTool
{
public:
    FailingTool() : mcEndMillTool(*Data(true, 6, 9), 0.0, false) {}
    void Serialize(fwArchive& ar) override
    {
        // The complete end mill record goes out before the exception, so the save fails with data
        // already written.
        mcEndMillTool::Serialize(ar);
        throw fwFileException("disk full");
    }
};

TEST(mcToolDatabaseFile, SaveAndLoadKeepTheList)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tools.tool_db"));
    const auto tools = FiveTools();
    QString message;
    ASSERT_TRUE(mcToolDatabaseFile::Save(path, Pointers(tools), &message));
    const QByteArray bytes = ReadBytes(path);
    ASSERT_GE(bytes.size(), 8);
    // The file starts with two int32 values, version and count, lowest byte first. Byte 0 is
    // therefore the 2 of the version and byte 4 the 5 of the count; the size check above keeps
    // both indexes in range.
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[4], 5);

    std::vector<std::unique_ptr<mcTool>> read;
    ASSERT_EQ(mcToolDatabaseFile::Load(path, read, &message), mcToolDatabaseFile::LOAD_OK);
    ASSERT_EQ(read.size(), tools.size());
    for (size_t i = 0; i < tools.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i]->GetRuntimeClass(), tools[i]->GetRuntimeClass());
        EXPECT_EQ(read[i]->GetName(), tools[i]->GetName());
        EXPECT_TRUE(read[i]->IsEqual(tools[i].get()));
        // The numbers were given out as 1 to 5, so index i must hold number i + 1.
        EXPECT_EQ(read[i]->GetToolData().m_toolNumber, int(i + 1));
    }
    // Writing what was read gives the same bytes.
    EXPECT_EQ(mcToolDatabaseFile::Write(Pointers(read)), mcToolDatabaseFile::Write(Pointers(tools)));

    // Loading appends to the list.
    ASSERT_EQ(mcToolDatabaseFile::Load(path, read, &message), mcToolDatabaseFile::LOAD_OK);
    // The five tools of the first load are still in the vector, and five more follow them.
    EXPECT_EQ(read.size(), 10u);
}

TEST(mcToolDatabaseFile, VersionsBelowThreeAreRead)
{
    QTemporaryDir dir;
    const auto tools = FiveTools();
    for (int32_t version : {0, 1, 2}) {
        SCOPED_TRACE(version);
        const QString path = dir.filePath(QStringLiteral("v%1.tool_db").arg(version));
        // Tools 0 and 2 are chosen, so the second one read must be the V-bit.
        WriteBytes(path, Database(version, 2, {tools[0].get(), tools[2].get()}));
        std::vector<std::unique_ptr<mcTool>> read;
        ASSERT_EQ(mcToolDatabaseFile::Load(path, read, nullptr), mcToolDatabaseFile::LOAD_OK);
        ASSERT_EQ(read.size(), 2u);
        EXPECT_EQ(read[1]->GetType(), VBIT);
    }
}

TEST(mcToolDatabaseFile, RefusedAndDamagedFiles)
{
    QTemporaryDir dir;
    const auto tools = FiveTools();
    const std::vector<const fwObject*> all = {tools[0].get(), tools[1].get(), tools[2].get(), tools[3].get(),
                                              tools[4].get()};
    const std::vector<uint8_t> full = Database(2, 5, all);
    // The file cut in the middle of the third tool.
    const std::vector<uint8_t> firstTwo = Database(2, 5, {tools[0].get(), tools[1].get()});
    // Twenty bytes past that offset lies inside the third record, so two whole tools come before
    // the break.
    std::vector<uint8_t> cut(full.begin(), full.begin() + ptrdiff_t(firstTwo.size() + 20));
    mcMaterialBlock block;

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        mcToolDatabaseFile::LoadResult result;
        // Tools read before the damage stay in the list: the cut file keeps two, and a list whose
        // second object is a material block keeps one.
        size_t toolsKept;
    };
    const Case cases[] = {
        {"later", Database(3, 5, all), mcToolDatabaseFile::LOAD_LATER_VERSION, 0},
        {"cut", cut, mcToolDatabaseFile::LOAD_DAMAGED, 2},
        {"countOnly", Database(2, 100000000, {}), mcToolDatabaseFile::LOAD_DAMAGED, 0},
        {"negative", Database(2, -1, {}), mcToolDatabaseFile::LOAD_DAMAGED, 0},
        {"notATool", Database(2, 2, {tools[0].get(), &block}), mcToolDatabaseFile::LOAD_DAMAGED, 1},
        {"sameToolTwice", Database(2, 2, {tools[0].get(), tools[0].get()}), mcToolDatabaseFile::LOAD_DAMAGED, 1},
        {"null", Database(2, 1, {nullptr}), mcToolDatabaseFile::LOAD_DAMAGED, 0},
        {"noCount", std::vector<uint8_t>{2, 0, 0, 0}, mcToolDatabaseFile::LOAD_DAMAGED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".tool_db"));
        WriteBytes(path, c.bytes);
        // A new sink for each case makes the expected number of messages exactly one, whatever
        // earlier cases reported.
        RecordingSink sink;
        SinkScope scope(&sink);
        std::vector<std::unique_ptr<mcTool>> read;
        EXPECT_EQ(mcToolDatabaseFile::LoadAndReport(path, read), c.result);
        EXPECT_EQ(read.size(), c.toolsKept);
        ASSERT_EQ(sink.texts.size(), 1u);
        // A later version has a fixed text without the path, while damage uses string 255 with the
        // path put in place of %s.
        if (c.result == mcToolDatabaseFile::LOAD_LATER_VERSION)
            EXPECT_EQ(sink.texts[0], QStringLiteral("ERROR: Tooldatabase written by later version of program"));
        else
            EXPECT_EQ(sink.texts[0], kfxLoadString(255).replace(QStringLiteral("%s"), path));
    }

    // A file that does not exist reads nothing and says nothing.
    RecordingSink sink;
    SinkScope scope(&sink);
    std::vector<std::unique_ptr<mcTool>> read;
    EXPECT_EQ(mcToolDatabaseFile::LoadAndReport(dir.filePath(QStringLiteral("none.tool_db")), read),
              mcToolDatabaseFile::LOAD_NOT_OPENED);
    EXPECT_TRUE(read.empty());
    EXPECT_TRUE(sink.texts.empty());
}

TEST(mcToolDatabaseFile, FailedSaveKeepsTheOldDatabase)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tools.tool_db"));
    const auto tools = FiveTools();
    ASSERT_TRUE(mcToolDatabaseFile::Save(path, Pointers(tools), nullptr));
    // These bytes are the reference for the rest of the test: they must survive both failed saves
    // and end up in the backup.
    const QByteArray good = ReadBytes(path);

    RecordingSink sink;
    SinkScope scope(&sink);
    FailingTool failing;
    std::vector<const mcTool*> list = Pointers(tools);
    // The failing tool comes last, so five good records precede the failure.
    list.push_back(&failing);
    EXPECT_FALSE(mcToolDatabaseFile::SaveAndReport(path, list));
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_EQ(sink.texts[0], kfxLoadString(254).replace(QStringLiteral("%s"), path));
    EXPECT_EQ(ReadBytes(path), good);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("tools.tool_db")});

    // A folder that does not exist.
    const QString nowhere = dir.filePath(QStringLiteral("missing/tools.tool_db"));
    EXPECT_FALSE(mcToolDatabaseFile::SaveAndReport(nowhere, Pointers(tools)));
    // The sink has been in place since the first failed save, so this message is the second one.
    ASSERT_EQ(sink.texts.size(), 2u);
    EXPECT_EQ(sink.texts[1], kfxLoadString(254).replace(QStringLiteral("%s"), nowhere));

    // A good save keeps the previous file as the backup.
    std::vector<const mcTool*> two = {tools[0].get(), tools[1].get()};
    // Only now does a .bak file appear: the directory listing above showed none after the first
    // save and the failed one.
    ASSERT_TRUE(mcToolDatabaseFile::Save(path, two, nullptr));
    EXPECT_EQ(ReadBytes(path + QStringLiteral(".bak")), good);
    std::vector<std::unique_ptr<mcTool>> read;
    ASSERT_EQ(mcToolDatabaseFile::Load(path, read, nullptr), mcToolDatabaseFile::LOAD_OK);
    EXPECT_EQ(read.size(), 2u);
}

TEST(mcToolDatabaseFile, InstalledDefaultDatabase)
{
    // The data folder is laid out as the installation: the machine list in single-database mode finds the file.
    mcMachineList machines;
    // KFX_SOURCE_DIR must be a string literal, because it is joined to the text beside it at
    // compile time.
    ASSERT_TRUE(machines.Load(QStringLiteral("tools.tool_db"), 0, QStringLiteral(KFX_SOURCE_DIR "/data"), QString(),
                              QString()));
    const QString path = machines.GetToolDatabasePath();
    EXPECT_EQ(path, QStringLiteral(KFX_SOURCE_DIR "/data/ToolDatabase/tools.tool_db"));
    std::vector<std::unique_ptr<mcTool>> tools;
    ASSERT_EQ(mcToolDatabaseFile::Load(path, tools, nullptr), mcToolDatabaseFile::LOAD_OK);
    // Each set (metric, then inch): 2 end mills, 2 ball noses, V-bits of 60, 90 and 120 degrees, an engraving
    // bit and a drill.
    const mcToolType kinds[] = {END_MILL, END_MILL, BALL_NOSE, BALL_NOSE, VBIT, VBIT, VBIT, ENGRAVING, THROUGH_DRILL};
    // Nine kinds in two unit sets make 18 tools.
    ASSERT_EQ(tools.size(), 2 * std::size(kinds));
    for (size_t i = 0; i < tools.size(); ++i) {
        SCOPED_TRACE(i);
        // The position within a set: tool 13 gives 13 % 9 = 4, the inch V-bit of 60 degrees.
        const size_t k = i % std::size(kinds);
        EXPECT_EQ(tools[i]->GetType(), kinds[k]);
        EXPECT_EQ(tools[i]->GetToolData().m_inMM, i < std::size(kinds));
        EXPECT_FALSE(tools[i]->GetName().isEmpty());
        EXPECT_GT(tools[i]->GetToolData().m_diameter, 0.0);
        // Positions 4, 5 and 6 are the V-bits, and 60 + 30 * (k - 4) gives their 60, 90 and 120
        // degrees.
        if (k >= 4 && k <= 6) {
            EXPECT_DOUBLE_EQ(tools[i]->GetAngle(), 60.0 + 30.0 * double(k - 4));
        }
    }
}

} // namespace
