/*
 * Exercises loading and choosing machines and their materials, a few string and folder helpers,
 * and the table box and archive format of the machine properties. The list tests build a real
 * folder tree under a temporary directory, call Load in one of the modes 0, 1 or 2, and then query
 * the list. Two pieces of state are shared beyond the objects under test: the profile entry for
 * the selected machine, which Load both reads and writes, and the installed message sink, which
 * collects what would otherwise be shown. The fixture therefore clears the entry and installs its
 * own sink before each test that uses it.
 */
#include "machining/mcMachineList.h"
#include "machining/mcMachineProperties.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "util/utMessageBox.h"
#include "util/utProfile.h"
#include "util/utUnits.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

namespace {

// Answers IDOK at once, so no test waits for a user. Show adds to both vectors but ShowPlain only
// to texts, so texts[i] and flags[i] belong together only as long as ShowPlain has not been
// called.
class RecordingSink : public utMessageSink
{
public:
    int Show(const QString& text, unsigned flags, const QString&) override
    {
        texts.push_back(text);
        // The parameter hides the member of the same name, hence this->.
        this->flags.push_back(flags);
        return IDOK;
    }
    void ShowPlain(const QString& text) override { texts.push_back(text); }
    std::vector<QString> texts;
    std::vector<unsigned> flags;
};

// Keeps the sink installed for the lifetime of the scope. The sink is not owned and must outlive
// it. The destructor installs nullptr and not the sink that was there before, so scopes cannot be
// nested.
class SinkScope
{
public:
    explicit SinkScope(utMessageSink* sink) { utSetMessageSink(sink); }
    ~SinkScope() { utSetMessageSink(nullptr); }
};

// Creates the parent folders first, because QFile does not create them, and replaces the content
// of an existing file. The ASSERT leaves only this function, so the calling test carries on after
// a failure. The file is flushed and closed when f goes out of scope.
void Touch(const QString& path, const QByteArray& text = QByteArray())
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// An installation with the machine folders b, A and a (each with its database) and "empty" without one.
class MachineTree : public ::testing::Test
{
protected:
    // The folders are made in the order b, A, a, so a sorted result cannot come from creation
    // order. A and a are two machines only on a file system that distinguishes case.
    void SetUp() override
    {
        root = dir.path();
        for (const char* name : {"b", "A", "a"}) {
            const QString m = QString::fromLatin1(name);
            Touch(root + QStringLiteral("/Machines/") + m + u'/' + m + QStringLiteral(".tool_db"));
        }
        QDir().mkpath(root + QStringLiteral("/Machines/empty"));
        // A plain file among the machine folders is no machine.
        Touch(root + QStringLiteral("/Machines/readme.tool_db"));
        // Load writes its selection to the profile, so without this reset the machine chosen by an
        // earlier test would be selected here.
        utWriteProfileString(QStringLiteral("Machines"), QStringLiteral("SelectedMachine"), QString());
    }
    QTemporaryDir dir;
    QString root;
    RecordingSink sink;
    // Declared after sink, so it is destroyed first and the global pointer is reset while the sink
    // still exists.
    SinkScope scope{&sink};
};

// In mode 0 the path is the installation folder, then "/ToolDatabase/", then the file name. No
// machine or material takes part, so the selection getters give null or -1 even after a successful
// load.
TEST(mcMachineList, SingleDatabaseMode)
{
    mcMachineList list;
    EXPECT_EQ(list.GetMode(), 0);
    EXPECT_EQ(list.GetSelectedMachineIndex(), -1);
    EXPECT_EQ(list.GetSelectedMaterialIndex(), -1);
    EXPECT_TRUE(list.GetToolDatabasePath().isEmpty());

    // Differs from the next call only in the null installation folder, which is what makes Load
    // fail.
    EXPECT_FALSE(list.Load(QStringLiteral("tools.tool_db"), 0, QString(), QString(), QString()));
    ASSERT_TRUE(list.Load(QStringLiteral("tools.tool_db"), 0, QStringLiteral("/opt/kerfix"), QString(), QString()));
    EXPECT_EQ(list.GetToolDatabasePath(), QStringLiteral("/opt/kerfix/ToolDatabase/tools.tool_db"));
    EXPECT_EQ(list.GetSelectedMachine(), nullptr);
    EXPECT_TRUE(list.GetSelectedMachineName().isNull());
    EXPECT_TRUE(list.GetSelectedMaterialName().isNull());
    EXPECT_TRUE(list.CanEditToolDatabase());
    EXPECT_EQ(mcGetNumMachines(), 0);
    // A null file name stands for "tools.tool_db".
    ASSERT_TRUE(list.Load(QString(), 0, QStringLiteral("/opt/kerfix"), QString(), QString()));
    EXPECT_EQ(list.GetToolDatabasePath(), QStringLiteral("/opt/kerfix/ToolDatabase/tools.tool_db"));
}

TEST(mcMachineList, NoMachinesFolderFallsBackToSingleDatabase)
{
    QTemporaryDir dir;
    RecordingSink sink;
    SinkScope scope(&sink);
    mcMachineList list;
    // Load returns false, yet the list stays usable: the mode drops from 1 to 0 and the path
    // points at the single database.
    EXPECT_FALSE(list.Load(QString(), 1, dir.path(), QString(), QString()));
    EXPECT_EQ(list.GetMode(), 0);
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_EQ(sink.texts[0], QStringLiteral("No valid machine tool databases found!"));
    EXPECT_EQ(sink.flags[0], 128u);
    EXPECT_EQ(list.GetToolDatabasePath(), dir.path() + QStringLiteral("/ToolDatabase/tools.tool_db"));
}

// Follows one list through loading, selecting and reloading. The order matters, since the second
// load depends on the selection that the first half left in the profile.
TEST_F(MachineTree, MachinesSortedAndUnusableOnesDropped)
{
    mcMachineList list;
    ASSERT_TRUE(list.Load(QString(), 1, root, QString(), QString()));
    EXPECT_EQ(list.GetMachineNames(), (QStringList{QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("b")}));
    // Exactly one message: the folder "empty" is reported, while the plain file readme.tool_db is
    // passed over silently.
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_EQ(sink.texts[0], QStringLiteral("Machine:empty does not contain a tool database file\n") + root +
                                 QStringLiteral("/Machines/empty/empty.tool_db"));
    EXPECT_EQ(sink.flags[0], 128u);
    EXPECT_EQ(list.GetMachineCount(), 3);
    EXPECT_EQ(mcGetNumMachines(), 3);
    // Nothing remembered: the first machine, and it is remembered now.
    EXPECT_EQ(list.GetSelectedMachineIndex(), 0);
    EXPECT_EQ(list.GetSelectedMachineName(), QStringLiteral("A"));
    EXPECT_EQ(utGetProfileString(QStringLiteral("Machines"), QStringLiteral("SelectedMachine"), QString()),
              QStringLiteral("A"));
    EXPECT_EQ(list.GetToolDatabasePath(), root + QStringLiteral("/Machines/A/A.tool_db"));
    ASSERT_NE(list.GetSelectedMachine(), nullptr);
    EXPECT_EQ(list.GetSelectedMachine()->GetFolderPath(), root + QStringLiteral("/Machines/A/"));

    // Menu commands and choosing a machine.
    EXPECT_EQ(list.GetMachineForCommand(32100, 32099), nullptr);
    // The index is the command id minus the first id. With three machines 32099 gives -1 and 32103
    // gives 3, both outside 0 to 2, while 32102 gives 2, the machine b.
    EXPECT_EQ(list.GetMachineForCommand(32100, 32103), nullptr);
    mcMachineData* b = list.GetMachineForCommand(32100, 32102);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetName(), QStringLiteral("b"));
    list.SetSelectedMachine(b);
    EXPECT_EQ(list.GetSelectedMachineIndex(), 2);
    EXPECT_EQ(utGetProfileString(QStringLiteral("Machines"), QStringLiteral("SelectedMachine"), QString()),
              QStringLiteral("b"));
    EXPECT_EQ(list.GetToolDatabasePath(), root + QStringLiteral("/Machines/b/b.tool_db"));
    // Has the name and folder of a listed machine but is not an element of the list. Neither it
    // nor null may disturb the selection, so the index stays 2.
    const mcMachineData stranger(QStringLiteral("b"), root + QStringLiteral("/Machines"));
    list.SetSelectedMachine(&stranger);
    list.SetSelectedMachine(nullptr);
    EXPECT_EQ(list.GetSelectedMachineIndex(), 2);

    // A second load starts afresh and finds the remembered machine.
    ASSERT_TRUE(list.Load(QString(), 1, root, QString(), QString()));
    // Still three and not six, because Load empties the list before filling it.
    EXPECT_EQ(list.GetMachineCount(), 3);
    EXPECT_EQ(list.GetSelectedMachineName(), QStringLiteral("b"));
}

// Checks how the remembered name and the machine argument compete, and that the outcome is written
// back to the profile.
TEST_F(MachineTree, RememberedAndRequestedMachine)
{
    struct Case
    {
        const char* remembered;
        const char* argument;
        const char* selected;
    };
    // The sorted list is A, a, b, so a case-blind search for "a" stops at A. The length of the
    // argument counts before trimming: " A " has three characters and is used, while "a" has one
    // and leaves the remembered b in force.
    const Case cases[] = {
        {"a", "", "A"},                       // case-blind, first match
        {"A ", "", "A"},                      // trimmed
        {" b", "", "b"},   {"gone", "", "A"}, // no longer there: the first machine
        {"b", "a", "b"},                      // an argument of one character is ignored
        {"b", " A ", "A"},                    // a longer argument wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remembered);
        SCOPED_TRACE(c.argument);
        // Has to be written in each round, because the Load of the round before replaced it with
        // its own selection.
        utWriteProfileString(QStringLiteral("Machines"), QStringLiteral("SelectedMachine"),
                             QString::fromLatin1(c.remembered));
        mcMachineList list;
        ASSERT_TRUE(list.Load(QString(), 1, root, QString::fromLatin1(c.argument), QString()));
        EXPECT_EQ(list.GetSelectedMachineName(), QString::fromLatin1(c.selected));
        // Also holds where the remembered name was not found: "gone" has been replaced by "A" in
        // the profile.
        EXPECT_EQ(utGetProfileString(QStringLiteral("Machines"), QStringLiteral("SelectedMachine"), QString()),
                  QString::fromLatin1(c.selected));
    }
}

TEST_F(MachineTree, ConfigurationFiles)
{
    // The file mixes the forms the reader must accept: a comment after a semicolon, a leading tab,
    // a blank line, both line endings, and a type letter in either case.
    Touch(root + QStringLiteral("/Machines/A/A.cfg"), "; the shop's router\r\n"
                                                      "\tB|CanEditToolDatabase=false\r\n"
                                                      "\r\n"
                                                      "b|SupportsRotary=true\n"
                                                      "S|PrinterDriverName=Raw Queue\n"
                                                      "D|TableWidth=2440.5\n");
    Touch(root + QStringLiteral("/Machines/b/b.cfg"), "B|WrapYAxis=0\nthis is no directive\nB|SupportsRotary=1\n");
    mcMachineList list;
    // The trailing blank makes the argument two characters long, so it is not ignored, and
    // trimming turns it into A.
    ASSERT_TRUE(list.Load(QString(), 1, root, QStringLiteral("A "), QString()));
    mcMachineData* a = list.GetSelectedMachine();
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->CanEditToolDatabase());
    EXPECT_FALSE(list.CanEditToolDatabase());
    EXPECT_TRUE(a->SupportsRotary());
    // A.cfg does not mention this setting, so true is the default. That makes the false found for
    // b below proof that its first line was applied.
    EXPECT_TRUE(a->WrapYAxis());
    EXPECT_EQ(a->GetPrinterDriverName(), QStringLiteral("Raw Queue"));

    // The machine without a configuration file has the defaults.
    mcMachineData* lower = list.GetMachineForCommand(0, 1);
    ASSERT_NE(lower, nullptr);
    EXPECT_TRUE(lower->CanEditToolDatabase());
    EXPECT_FALSE(lower->SupportsRotary());
    EXPECT_TRUE(lower->GetPrinterDriverName().isEmpty());
    list.SetSelectedMachine(lower);
    EXPECT_TRUE(list.CanEditToolDatabase());

    // A bad line keeps the lines before it and is reported.
    mcMachineData* b = list.GetMachineForCommand(0, 2);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->WrapYAxis());
    EXPECT_FALSE(b->SupportsRotary());
    ASSERT_FALSE(sink.texts.empty());
    // Looks at the last message, because the load has reported the folder "empty" as well.
    EXPECT_EQ(sink.texts.back(), QStringLiteral("Invalid machine directive on line 2 of file\n") + root +
                                     QStringLiteral("/Machines/b/b.cfg"));
}

// A material is a subfolder of the machine's Materials folder and holds a database of the same
// name. Oak is created without one, so it is reported and left out of the names.
TEST_F(MachineTree, MaterialsOfAMachine)
{
    const QString materials = root + QStringLiteral("/Machines/A/Materials/");
    Touch(materials + QStringLiteral("Pine/Pine.tool_db"));
    Touch(materials + QStringLiteral("MDF/MDF.tool_db"));
    QDir().mkpath(materials + QStringLiteral("Oak"));

    mcMachineList list;
    // An argument of one character is ignored in mode 1. Here A is also the first machine and
    // nothing is remembered, so A is selected whichever rule applies. "pine" finds Pine regardless
    // of case.
    ASSERT_TRUE(list.Load(QString(), 2, root, QStringLiteral("A"), QStringLiteral("pine")));
    // Mode 2 keeps machines without a database of their own.
    EXPECT_EQ(list.GetMachineCount(), 4);
    EXPECT_EQ(list.GetSelectedMachineName(), QStringLiteral("A"));
    EXPECT_EQ(list.GetMaterialNames(), (QStringList{QStringLiteral("MDF"), QStringLiteral("Pine")}));
    // Only Oak is reported: in mode 2 a machine without its own database, such as "empty", causes
    // no message.
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_EQ(sink.texts[0], QStringLiteral("Machine:A does not contain a tool database file for material Oak\n") +
                                 materials + QStringLiteral("Oak/Oak.tool_db"));
    EXPECT_EQ(list.GetSelectedMaterialName(), QStringLiteral("Pine"));
    EXPECT_EQ(list.GetToolDatabasePath(), materials + QStringLiteral("Pine/Pine.tool_db"));

    // An unknown material selects the first; a machine without materials uses the single database.
    ASSERT_TRUE(list.Load(QString(), 2, root, QStringLiteral("A"), QStringLiteral("Teak")));
    EXPECT_EQ(list.GetSelectedMaterialName(), QStringLiteral("MDF"));
    ASSERT_TRUE(list.Load(QString(), 2, root, QStringLiteral("empty"), QString()));
    EXPECT_TRUE(list.GetMaterialNames().isEmpty());
    EXPECT_TRUE(list.GetSelectedMaterialName().isNull());
    EXPECT_EQ(list.GetToolDatabasePath(), root + QStringLiteral("/ToolDatabase/tools.tool_db"));

    // Materials exist only in mode 2.
    ASSERT_TRUE(list.Load(QString(), 1, root, QStringLiteral("A"), QStringLiteral("Pine")));
    EXPECT_FALSE(list.LoadMaterials());
    EXPECT_TRUE(list.GetSelectedMaterialName().isNull());
}

TEST(mcMachineList, StringHelpers)
{
    QStringList names{QStringLiteral("b"), QStringLiteral("A"),  QStringLiteral("a"),
                      QStringLiteral("Z"), QStringLiteral("_x"), QStringLiteral("\u00c1")};
    // The order follows the character codes and not a dictionary: A is 65, Z is 90, the underscore
    // 95, a is 97, b is 98 and the accented capital 193.
    SortStringList(names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("A"), QStringLiteral("Z"), QStringLiteral("_x"), QStringLiteral("a"),
                                  QStringLiteral("b"), QStringLiteral("\u00c1")}));

    // Blanks are trimmed on both sides of the comparison and the first match wins: "ROUTER" gives
    // 0 although entry 1 matches too. A name of blanks only finds nothing.
    const QStringList list{QStringLiteral(" Router "), QStringLiteral("router"), QStringLiteral("Laser")};
    struct Case
    {
        QString name;
        int index;
    };
    const Case cases[] = {
        {QString(), -1},
        {QStringLiteral(""), -1},
        {QStringLiteral("ROUTER"), 0},
        {QStringLiteral("  laser\t"), 2},
        {QStringLiteral("Plasma"), -1},
        {QStringLiteral("   "), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(FindStringNoCase(c.name, list), c.index);
    }

    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("One")));
    QDir().mkpath(dir.filePath(QStringLiteral("two")));
    Touch(dir.filePath(QStringLiteral("three")));
    // The entry already in the list must survive, since ListSubFolders appends. The plain file
    // "three" must not appear.
    QStringList folders{QStringLiteral("kept")};
    ListSubFolders(dir.path() + QStringLiteral("/*"), folders);
    // Sorted here so that the test does not depend on the order in which the file system lists
    // folders. Upper case comes first, hence One before kept.
    folders.sort();
    EXPECT_EQ(folders, (QStringList{QStringLiteral("One"), QStringLiteral("kept"), QStringLiteral("two")}));
    QStringList matched;
    // The pattern is case-blind: "o*" finds One.
    ListSubFolders(dir.path() + QStringLiteral("/o*"), matched);
    EXPECT_EQ(matched, QStringList{QStringLiteral("One")});
    QStringList none;
    ListSubFolders(dir.path() + QStringLiteral("/missing/*"), none);
    EXPECT_TRUE(none.isEmpty());
}

// The box runs from minus the offset to the size minus the offset, converted from the machine's
// units to those of the job.
TEST(mcMachineProperties, TableBoxInTheJobUnits)
{
    struct Case
    {
        bool machineInMM;
        bool jobInMM;
        double width, height, offsetX, offsetY;
        double x0, y0, x1, y1;
    };
    // In the first row an inch table is 100 wide with an offset of 10, so X runs from -10 to 90,
    // which times 25.4 gives -254 to 2286. The last row goes the other way: 254 - 25.4 = 228.6 mm,
    // times 0.03937007874.
    const Case cases[] = {
        {false, true, 100, 50, 10, 5, -254, -127, 2286, 1143},
        {false, false, 100, 50, 10, 5, -10, -5, 90, 45},
        {true, true, 2500, 1200, 0, 0, 0, 0, 2500, 1200},
        {true, false, 254, 127, 25.4, 0, -25.4 * 0.03937007874, 0, 228.6 * 0.03937007874, 127 * 0.03937007874},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // The job's units are global, whereas the machine carries its own flag, so the two are set
        // separately.
        utSetInMM(c.jobInMM);
        mcMachineProperties m(QStringLiteral("Router"), c.width, c.height, c.machineInMM, 0xFF);
        m.m_originOffsetX = c.offsetX;
        m.m_originOffsetY = c.offsetY;
        const geBox2 box = m.GetTableBox();
        EXPECT_DOUBLE_EQ(box.MinX(), c.x0);
        EXPECT_DOUBLE_EQ(box.MinY(), c.y0);
        EXPECT_DOUBLE_EQ(box.MaxX(), c.x1);
        EXPECT_DOUBLE_EQ(box.MaxY(), c.y1);
    }
    // Puts the global units back to millimetres, or later tests would run in the inches of the
    // last row.
    utSetInMM(true);
}

// Stores a machine with changed offsets, reads it back, and then feeds altered copies of the same
// bytes to fresh objects.
TEST(mcMachineProperties, ConstructionAndArchive)
{
    const mcMachineProperties d;
    EXPECT_EQ(d.m_name, QStringLiteral("Default"));
    EXPECT_TRUE(d.m_inMM);
    EXPECT_EQ(d.m_tableWidth, 0.0);
    EXPECT_EQ(d.m_colour, 0x00C8C8C8);
    EXPECT_TRUE(d.m_tableShown);
    EXPECT_TRUE(d.m_secondDrawingOption);

    const std::unique_ptr<mcMachineProperties> router = mcMachineProperties::CreateDefaultMachine();
    EXPECT_EQ(router->m_name, QStringLiteral("Router 4x8"));
    EXPECT_EQ(router->m_tableWidth, 2500.0);
    EXPECT_EQ(router->m_tableHeight, 1200.0);
    EXPECT_TRUE(router->m_inMM);
    EXPECT_FALSE(router->m_tableShown);
    mcMachineProperties& m = *router;
    m.m_originOffsetX = 12.5;
    m.m_originOffsetY = -3;
    fwMemFile file;
    {
        fwArchive ar(&file, fwArchive::store);
        m.Serialize(ar);
        ar.Close();
    }
    // Taken after the inner block, when the archive has been closed and all data has reached the
    // file.
    const std::vector<uint8_t> bytes = file.Data();
    mcMachineProperties r;
    {
        fwMemFile in(bytes);
        fwArchive ar(&in, fwArchive::load);
        r.Serialize(ar);
    }
    EXPECT_EQ(r.m_name, QStringLiteral("Router 4x8"));
    EXPECT_TRUE(r.m_inMM);
    EXPECT_EQ(r.m_tableWidth, 2500.0);
    EXPECT_EQ(r.m_tableHeight, 1200.0);
    EXPECT_EQ(r.m_colour, 0x00C8C8C8);
    EXPECT_FALSE(r.m_tableShown);
    EXPECT_TRUE(r.m_secondDrawingOption);
    EXPECT_EQ(r.m_originOffsetX, 12.5);
    EXPECT_EQ(r.m_originOffsetY, -3.0);

    for (int32_t version : {0, 2}) {
        std::vector<uint8_t> other = bytes;
        // The version is stored first with its low byte in front, so changing this one byte alters
        // the version and leaves the rest of the record valid.
        other[0] = uint8_t(version);
        mcMachineProperties p;
        fwMemFile in(other);
        fwArchive ar(&in, fwArchive::load);
        try {
            p.Serialize(ar);
            ADD_FAILURE() << "no exception";
        } catch (const fwTextException& e) {
            EXPECT_STREQ(e.what(), "mcMachineProperties::Serialize - wrong version");
        }
    }
    // Cut short: nothing changes.
    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 4);
    mcMachineProperties p;
    fwMemFile in(cut);
    fwArchive ar(&in, fwArchive::load);
    EXPECT_THROW(p.Serialize(ar), fwArchiveException);
    // Would show the stored name, and the next line the stored false, if Serialize assigned the
    // fields while reading. It has to read the whole record before it changes the object.
    EXPECT_EQ(p.m_name, QStringLiteral("Default"));
    EXPECT_TRUE(p.m_tableShown);
}

} // namespace
