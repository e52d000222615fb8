// The machine menu of the main frame, built into a real menu bar through the desktop command bar.
#include "machining/mcMachineList.h"

#include "platform/widgets/fwMenuCommandBar.h"
#include "util/utMessageBox.h"
#include "util/utProfile.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include <vector>

namespace {

// Discards messages and answers IDOK, so a load cannot stop at a message box.
class QuietSink : public utMessageSink
{
public:
    int Show(const QString&, unsigned, const QString&) override { return IDOK; }
    void ShowPlain(const QString&) override {}
};

// An installation with the machines "Router" and "Laser" (each with its database).
class MachineMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        utSetMessageSink(&sink);
        utWriteProfileString(QStringLiteral("Machines"), QStringLiteral("SelectedMachine"), QString());
        for (const char* name : {"Router", "Laser"}) {
            const QString m = QString::fromLatin1(name);
            const QString path = dir.path() + QStringLiteral("/Machines/") + m + u'/' + m + QStringLiteral(".tool_db");
            QDir().mkpath(QFileInfo(path).path());
            // Opening for writing is enough to create the file; the database may be empty, since
            // only its presence is needed here.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    // Runs even when an ASSERT in SetUp failed, and before the member sink is destroyed, so the
    // global pointer does not outlive its target.
    void TearDown() override { utSetMessageSink(nullptr); }

    // Takes a QWidget so that it serves both the menu bar and a popup, each of which lists its
    // entries as actions.
    static QStringList Captions(const QWidget* widget)
    {
        QStringList captions;
        for (const QAction* action : widget->actions())
            captions << action->text();
        return captions;
    }

    QTemporaryDir dir;
    QuietSink sink;
};

// Runs the whole path from building the popup to a triggered entry and back to the machine it
// stands for.
TEST_F(MachineMenu, PopupOfMachinesAtPositionsCountedFromTheEnd)
{
    mcMachineList list;
    ASSERT_TRUE(list.Load(QString(), 1, dir.path(), QString(), QString()));

    struct Case
    {
        int position;
        QStringList expected;
    };
    // Three menus are present before the insertion. A negative position counts back from that
    // number: -1 gives 3 - 1 = 2, in front of Help, and -3 gives 0. The sum for -10 is -7, which
    // becomes 0.
    const std::vector<Case> cases = {
        {-1, {"&File", "&Edit", "&Máquinas", "&Help"}}, // before the last control, as the main frame asks
        {0, {"&Máquinas", "&File", "&Edit", "&Help"}},
        {3, {"&File", "&Edit", "&Help", "&Máquinas"}},
        {-3, {"&Máquinas", "&File", "&Edit", "&Help"}},
        {-10, {"&Máquinas", "&File", "&Edit", "&Help"}}, // clamped to the front
    };
    for (const Case& c : cases) {
        // A fresh bar in each round, as the popup inserted by the previous one would shift the
        // positions.
        QMenuBar bar;
        for (const char* title : {"&File", "&Edit", "&Help"})
            bar.addMenu(QString::fromLatin1(title));
        std::vector<int> chosen;
        // Collects the command ids that triggered entries send.
        fwMenuCommandBar commandBar(&bar, [&chosen](int id) { chosen.push_back(id); });
        ASSERT_TRUE(list.BuildMachineMenu(&commandBar, 32100, 527, c.position)) << c.position;
        EXPECT_EQ(Captions(&bar), c.expected) << c.position;

        QMenu* machines = nullptr;
        for (QAction* action : bar.actions())
            if (action->text() == QStringLiteral("&Máquinas"))
                machines = action->menu();
        ASSERT_NE(machines, nullptr);
        // Sorted machine names, ids from the first command id.
        ASSERT_EQ(Captions(machines), (QStringList{"Laser", "Router"}));
        EXPECT_EQ(fwMenuCommandBar::CommandIdOf(machines->actions()[0]), 32100);
        EXPECT_EQ(fwMenuCommandBar::CommandIdOf(machines->actions()[1]), 32101);
        machines->actions()[1]->trigger();
        EXPECT_EQ(chosen, std::vector<int>{32101});
        // Turns the id back into a machine with the same first id that built the menu: 32101 -
        // 32100 = 1, which is Router in the sorted list.
        EXPECT_EQ(list.GetMachineForCommand(32100, chosen[0])->GetName(), QStringLiteral("Router"));
    }
}

// Without names the bar must be left as it was, with no empty popup in it. A null command bar
// likewise gives false.
TEST_F(MachineMenu, NothingWithoutMachineNames)
{
    mcMachineList list; // never loaded: no machine names
    QMenuBar bar;
    bar.addMenu(QStringLiteral("&File"));
    fwMenuCommandBar commandBar(&bar);
    EXPECT_FALSE(list.BuildMachineMenu(&commandBar, 32100, 527, -1));
    EXPECT_EQ(Captions(&bar), QStringList{"&File"});
    EXPECT_FALSE(list.BuildMachineMenu(nullptr, 32100, 527, -1));
}

// The command bar does not own its menu. Once the menu is deleted it must count no controls,
// return null for a new popup and ignore new commands.
TEST_F(MachineMenu, CommandBarOutlivedByItsMenu)
{
    auto* menu = new QMenu;
    fwMenuCommandBar commandBar(menu);
    commandBar.AddCommand(7, QStringLiteral("Seven"));
    EXPECT_EQ(commandBar.GetControlCount(), 1);
    delete menu;
    EXPECT_EQ(commandBar.GetControlCount(), 0);
    EXPECT_EQ(commandBar.InsertPopup(0, QStringLiteral("x")), nullptr);
    commandBar.AddCommand(8, QStringLiteral("Eight")); // nothing to add to, and no crash
}

} // namespace
