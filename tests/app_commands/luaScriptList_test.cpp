// The gadget list: the folders and files of "Gadgets" as menu entries (cleaned folder names, "_" as blanks,
// "-wait" cut), the program flags only when programs are included, the command ids over the gadget entries and
// the menu built from them.

#include "scripting/luaScriptList.h"

#include "util/utCommandBar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

void Touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// A menu as text: "[caption" opens a popup, "]" closes it, "id caption" is a command.
class RecordingBar : public utCommandBar
{
public:
    explicit RecordingBar(std::vector<std::string>* log, int controls = 0) : m_log(log), m_controls(controls) {}
    int GetControlCount() const override { return m_controls; }
    utCommandBar* InsertPopup(int position, const QString& caption) override
    {
        std::string entry = caption.toStdString();
        entry.insert(entry.begin(), '[');
        entry.append(" @").append(std::to_string(position));
        m_log->push_back(entry);
        ++m_controls;
        m_popups.push_back(std::make_unique<RecordingBar>(m_log));
        return m_popups.back().get();
    }
    void AddCommand(int commandId, const QString& caption) override
    {
        m_log->push_back(std::to_string(commandId) + " " + caption.toStdString());
        ++m_controls;
    }

private:
    std::vector<std::string>* m_log;
    int m_controls;
    std::vector<std::unique_ptr<RecordingBar>> m_popups;
};

std::vector<std::string> Entries(const luaScriptList& list)
{
    std::vector<std::string> out;
    for (const auto& e : list.GetEntries()) {
        std::string flags = e->folder ? "F" : "";
        flags += e->program ? "P" : "";
        flags += e->batchFile ? "B" : "";
        flags += e->wait ? "W" : "";
        out.push_back(e->menuText.toStdString() + (flags.empty() ? "" : "/" + flags));
    }
    return out;
}

class GadgetList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        base = dir.path() + u'/';
        for (const char* file :
             {"Gadgets/Zeta.lua", "Gadgets/alpha_one.KorvaneGadget", "Gadgets/05_My Tools/Create_Border-wait.lua",
              "Gadgets/05_My Tools/Setup-WAIT.exe", "Gadgets/05_My Tools/Clean.bat", "Gadgets/05_My Tools/readme.txt",
              "Gadgets/3D Tools/Lift.lua", "Gadgets/12_/Blank.lua", "Gadgets/Empty/notes.txt",
              "Gadgets/a/My_Tools/Deep.lua", "Gadgets/b/My_Tools/Deep.lua"})
            Touch(base + QString::fromUtf8(file));
    }
    QTemporaryDir dir;
    QString base;
    luaScriptList list;
};

} // namespace

TEST_F(GadgetList, FoldersAndFilesBecomeEntriesInPathOrder)
{
    ASSERT_TRUE(list.Scan(QStringLiteral("Gadgets"), base, QString(), true));
    // The root's files first (no folder entry for the root), then each folder with files after its parent;
    // a folder without recognised files has no entry; folder names lose their leading digits and "_".
    const std::vector<std::string> expected = {
        "alpha one", "Zeta",      "My Tools/F", "Clean/PB",   "Create Border", "Setup/PW",   "/F",
        "Blank",     "D Tools/F", "Lift",       "My Tools/F", "Deep",          "My Tools/F", "Deep",
    };
    EXPECT_EQ(Entries(list), expected);
    // The gadget command range: every entry, folders included.
    EXPECT_EQ(luaGetScriptCount(), 14);

    // Folder entries do not count for the commands.
    EXPECT_EQ(list.GetScriptForCommand(32000, 32000)->menuText, QStringLiteral("alpha one"));
    EXPECT_EQ(list.GetScriptForCommand(32000, 32002)->menuText, QStringLiteral("Clean"));
    EXPECT_EQ(list.GetScriptForCommand(32000, 32004)->path,
              base + QStringLiteral("Gadgets/05_My Tools/Setup-WAIT.exe"));
    EXPECT_EQ(list.GetScriptForCommand(32000, 32009), nullptr);
    EXPECT_EQ(list.GetScriptForCommand(32000, 31999), nullptr);
}

TEST_F(GadgetList, ProgramsOnlyWhenIncluded)
{
    ASSERT_TRUE(list.Scan(QStringLiteral("Gadgets"), base, QString(), false));
    for (const auto& e : list.GetEntries()) {
        EXPECT_FALSE(e->program);
        EXPECT_FALSE(e->wait);
        EXPECT_FALSE(e->path.endsWith(QStringLiteral(".exe")) || e->path.endsWith(QStringLiteral(".bat")));
    }
    EXPECT_EQ(list.GetCount(), 12);
}

TEST_F(GadgetList, ScanNeedsItsNamesAndASecondBaseAddsItsEntries)
{
    EXPECT_FALSE(list.Scan(QString(), base, QString(), true));
    EXPECT_FALSE(list.Scan(QStringLiteral("Gadgets"), QString(), QString(), true));
    // A missing folder gives an empty list.
    EXPECT_TRUE(list.Scan(QStringLiteral("Missing"), base, QString(), true));
    EXPECT_EQ(list.GetCount(), 0);

    QTemporaryDir second;
    Touch(second.path() + QStringLiteral("/Gadgets/Extra.lua"));
    ASSERT_TRUE(list.Scan(QStringLiteral("Gadgets"), base, second.path() + u'/', true));
    EXPECT_EQ(list.GetEntries().back()->menuText, QStringLiteral("Extra"));
    EXPECT_EQ(list.GetCount(), 15);
    // A new scan starts afresh.
    ASSERT_TRUE(list.Scan(QStringLiteral("Gadgets"), base, QString(), true));
    EXPECT_EQ(list.GetCount(), 14);
}

TEST_F(GadgetList, MenuTextsOfPaths)
{
    const struct
    {
        const char* path;
        const char* text;
    } cases[] = {
        {"/g/Create_Border-wait.lua", "Create Border"},
        {"/g/Setup-WAIT.exe", "Setup"},
        {"/g/-wait.lua", "-wait"},
        {"/g/my.folder", "my"},
        {"/g/No_Extension", "No Extension"},
        {"/g/x-waiting-room.lua", "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(luaScriptInfo::MakeMenuText(QString::fromUtf8(c.path)), QString::fromUtf8(c.text)) << c.path;
}

TEST_F(GadgetList, TheMenuPutsFolderPopupsAtTheTopLevelWithConsecutiveIds)
{
    ASSERT_TRUE(list.Scan(QStringLiteral("Gadgets"), base, QString(), true));
    std::vector<std::string> log;
    RecordingBar bar(&log, 3);
    EXPECT_TRUE(list.BuildMenu(&bar, 32000, 520));
    const std::vector<std::string> expected = {
        "[Gadgets @2",         "32000 alpha one", "32001 Zeta", "[My Tools @2", "32002 Clean",
        "32003 Create Border", "32004 Setup",     "[ @3",       "32005 Blank",  "[D Tools @4",
        "32006 Lift",          "[My Tools @5",    "32007 Deep", "[My Tools @6", "32008 Deep",
    };
    EXPECT_EQ(log, expected);
}
