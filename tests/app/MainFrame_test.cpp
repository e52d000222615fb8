/*
 * Checks the main window and the application services object. The window title comes from the
 * installed services, a nested working count switches the tool windows off and on, and the machine
 * menu is built from the loaded machine databases. The two window tests go through state that
 * outlives a single test: the services pointer, the install folder and the shared machine list.
 * They set it before building a frame and put it back at the end, so the order of those calls
 * matters.
 */
#include "app/KorvaneAppServices.h"
#include "app/ui/MainFrame.h"
#include "machining/mcMachineList.h"
#include "util/utInstallFolder.h"
#include "util/utMessageSink.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include <vector>

TEST(MainFrame, TitleIsTheProductName)
{
    KorvaneAppServices services;
    utSetAppServices(&services);
    {
        MainFrame frame;
        frame.show();
        QApplication::processEvents();
        EXPECT_EQ(frame.windowTitle(), QStringLiteral("Kerfix Pro"));
        EXPECT_TRUE(frame.isVisible());
        EXPECT_TRUE(frame.close());
    }
    services.SetProductName(QStringLiteral("Other Name"));
    MainFrame renamed;
    EXPECT_EQ(renamed.windowTitle(), QStringLiteral("Other Name"));
    // The pointer must not outlive the local services object. The second frame is still alive
    // here, so it is destroyed with no services set.
    utSetAppServices(nullptr);
}

TEST(KorvaneAppServices, WorkingCountDisablesAndEnablesToolWindows)
{
    KorvaneAppServices services;
    utRecordingMessageSink sink;
    utScopedMessageSink scope(&sink);
    std::vector<bool> calls;
    services.SetEnableToolWindows([&](bool enable) { calls.push_back(enable); });

    // The count runs 1, 2, 1, 0. Only leaving zero (false) and returning to it (true) reach the
    // callback, so four calls leave two entries.
    services.ChangeWorkingCount(true);
    services.ChangeWorkingCount(true);
    EXPECT_TRUE(services.IsWorking());
    services.ChangeWorkingCount(false);
    services.ChangeWorkingCount(false);
    EXPECT_FALSE(services.IsWorking());
    EXPECT_EQ(calls, (std::vector<bool>{false, true}));
    EXPECT_TRUE(sink.messages.empty());

    services.ChangeWorkingCount(false); // below zero: reported and reset
    EXPECT_EQ(services.GetWorkingCount(), 0);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_TRUE(sink.messages[0].plain);
    EXPECT_EQ(sink.messages[0].text, QStringLiteral("Internal Error: Working count went negative"));
    EXPECT_EQ(calls.size(), 2u);
}

TEST(MainFrame, MachineMenuOnlyForSeveralMachines)
{
    QTemporaryDir dir;
    for (const char* name : {"Router", "Laser"}) {
        const QString m = QString::fromLatin1(name);
        const QString path = dir.path() + QStringLiteral("/Machines/") + m + u'/' + m + QStringLiteral(".tool_db");
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        // An empty file is enough for a database here. QFile closes it when the loop body ends,
        // before the list is loaded.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    utSetInstallFolder(dir.path());
    EXPECT_EQ(GetInstallFolder(), dir.path() + u'/');
    mcMachineList& machines = mcGetMachineList();

    // Start-up: the single database, no machine names, no menu.
    ASSERT_TRUE(machines.Load(QStringLiteral("tools.tool_db"), 0, GetInstallFolder(), QString(), QString()));
    {
        MainFrame frame;
        EXPECT_FALSE(frame.BuildMachineMenu());
    }

    ASSERT_TRUE(machines.Load(QString(), 1, GetInstallFolder(), QStringLiteral("Laser"), QString()));
    // The frame puts the machine menu before the last menu of menu 128, once.
    MainFrame frame;
    // False here means the menu is already in place; in the block above it meant there were no
    // machines to list.
    EXPECT_FALSE(frame.BuildMachineMenu());
    const QList<QAction*> menus = frame.menuBar()->actions();
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus[0]->text(), QStringLiteral("&Ficheiro"));
    EXPECT_EQ(menus[1]->text(), QStringLiteral("&Máquinas"));
    EXPECT_EQ(menus[2]->text(), QStringLiteral("&Ajuda"));
    ASSERT_NE(menus[1]->menu(), nullptr);
    const QList<QAction*> entries = menus[1]->menu()->actions();
    ASSERT_EQ(entries.size(), 2);
    // Router was created first but is listed second, so its index is 1 and its command 32100 + 1 =
    // 32101.
    EXPECT_EQ(entries[1]->text(), QStringLiteral("Router"));
    EXPECT_EQ(machines.GetSelectedMachineName(), QStringLiteral("Laser"));
    // Choosing an entry posts its command (32100 + the machine's index), which the application carries out.
    std::vector<unsigned> posted;
    QObject::connect(&frame, &MainFrame::commandPosted, [&](unsigned id) { posted.push_back(id); });
    entries[1]->trigger();
    // The command arrives through the event loop. The limit of five rounds makes a lost command
    // fail the check below instead of hanging the test.
    for (int i = 0; i < 5 && posted.empty(); ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(posted, std::vector<unsigned>{32101});
    EXPECT_EQ(machines.GetSelectedMachineName(), QStringLiteral("Laser"));
    // A job's menu keeps it.
    frame.ShowJobMenu(true);
    EXPECT_EQ(frame.menuBar()->actions().size(), 5);
    EXPECT_EQ(frame.menuBar()->actions()[3]->text(), QStringLiteral("&Máquinas"));
    // Returns the shared list to its single-database state while the temporary folder still
    // exists.
    ASSERT_TRUE(machines.Load(QStringLiteral("tools.tool_db"), 0, GetInstallFolder(), QString(), QString()));
    utSetInstallFolder(QString());
}
