// The application's commands in the running program (offscreen): the toolpath command pattern with recorded
// beeps and a registered stand-in form, the machining commands and their menu rules, recalculate all with its
// messages, the import dispatch by the extension found first in the upper-cased path, the gadgets and machines
// menus, scripts left on the clipboard, help and web pages, demo files, the strategies' window host and the form
// keys of every tool-box form.

#include "app/KorvaneAppDefaults.h"
#include "app/KorvaneCadDoc.h"
#include "app/KorvaneProgramIdentity.h"
#include "app/KorvaneStrategyHost.h"
#include "app/KorvaneSubsystemHooks.h"
#include "app/ui/KorvaneApp.h"
#include "app/ui/KorvaneAppToolbox.h"
#include "app/ui/KorvaneHelpWindow.h"
#include "app/ui/MainFrame.h"
#include "machining/mcMachineList.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "machining/mcToolpathMonitor.h"
#include "scripting/luaScriptList.h"
#include "strategies/SimulationSettings.h"
#include "strategies/StrategyHost.h"
#include "strategies/ToolpathPosSetup.h"
#include "strategies/ui/ToolpathPosForm.h"
#include "strategies/ui/uiToolpathFormEditors.h"
#include "strategies/ui/uiToolpathFormRegistry.h"
#include "util/ui/utHyperLink.h"
#include "util/ui/utTaskPanelDlg.h"
#include "util/utInstallFolder.h"
#include "util/utMessageSink.h"
#include "util/utProfile.h"
#include "util/utSoundSink.h"
#include "util/utWorkingFlag.h"

// The fixture finds the built resource pack below KFX_BINARY_DIR.
#include "../app/KorvaneAppTestFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <vector>

namespace {

// The open-file dialog answered by the test.
class CommandsApp : public KorvaneApp
{
public:
    QString answer;

protected:
    QString AskOpenFilePath(const QString&, unsigned) override { return answer; }
};

// A form that a strategy would register for its command.
class StandInForm : public utTaskPanelDlg
{
public:
    explicit StandInForm(bool fullPanel) { SetFullPanel(fullPanel); }
};

// A form that follows the toolpath list, counting what it is told.
class ListForm : public utTaskPanelDlg, public mcToolpathMonitor
{
public:
    explicit ListForm(int* told) : mcToolpathMonitor(&mcGetToolpathManager()), m_told(told) {}
    void OnToolpathListChanged() override { ++*m_told; }

private:
    int* m_told;
};

void WriteFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

class AppCommands : public KorvaneAppFixture<CommandsApp>
{
protected:
    void SetUp() override
    {
        KorvaneAppFixture<CommandsApp>::SetUp();
        messages.messages.clear();
    }
    void TearDown() override
    {
        mcGetToolpathManager().DeleteAllToolpaths();
        utHyperLink::SetUrlOpener({});
        luaGetScriptList().Clear();
        KorvaneAppFixture<CommandsApp>::TearDown();
    }
    // File New with its setup accepted, then a 300 x 200 x 18 millimetre block.
    void NewJob()
    {
        KorvaneAppFixture<CommandsApp>::NewJob();
        ASSERT_FALSE(frame->IsStartupMode());
        mcGetMaterialBlock().SetBlock(true, 300, 200, 18, BLC, gePoint2(0, 0), Z_TOP);
        messages.messages.clear();
    }
    // The state of the command's menu entry as its menu shows it; null when no menu has it.
    QAction* MenuAction(unsigned id)
    {
        for (QMenu* menu : frame->menuBar()->findChildren<QMenu*>())
            for (QAction* action : menu->actions())
                if (action->data().isValid() && action->data().toUInt() == id && !action->menu()) {
                    emit menu->aboutToShow();
                    return action;
                }
        return nullptr;
    }
    KorvaneAppToolbox& ToolpathBox() { return frame->GetToolpathToolbox(); }
    // A 300 x 200 millimetre block without thickness.
    static void SetFlatBlock()
    {
        const QString section = QStringLiteral("FlatBlock");
        utWriteProfileBool(section, QStringLiteral("InMM"), true);
        for (const char* key : {"MinX", "MinY", "MinZ", "MaxZ"})
            utWriteProfileDouble(section, QString::fromLatin1(key), 0.0);
        utWriteProfileDouble(section, QStringLiteral("MaxX"), 300.0);
        utWriteProfileDouble(section, QStringLiteral("MaxY"), 200.0);
        mcGetMaterialBlock().ReadFromRegistry(section);
    }

    utRecordingSoundSink sounds;
    utScopedSoundSink soundScope{&sounds};
};

} // namespace

TEST_F(AppCommands, ToolpathCommandsFollowTheCommonPattern)
{
    // Two commands get stand-in forms: one alone in the tool box, one below the toolpath list. Prism carving
    // (33241) has none here: it does its common steps and nothing more.
    int built = 0;
    RegisterToolpathFormCommand(33243, [&] {
        ++built;
        return uiToolpathFormShow{new StandInForm(true), 565, 707, 565};
    });
    RegisterToolpathFormCommand(33059, [&] {
        ++built;
        return uiToolpathFormShow{new StandInForm(false), 274, 333, 274};
    });

    // No job: a beep of 3000 Hz for 250 ms and nothing else.
    Post(33243);
    ASSERT_EQ(sounds.sounds.size(), 1u);
    EXPECT_TRUE(sounds.sounds[0].tone);
    EXPECT_EQ(sounds.sounds[0].value, 3000u);
    EXPECT_EQ(sounds.sounds[0].durationMs, 250u);
    EXPECT_EQ(built, 0);

    NewJob();
    sounds.sounds.clear();
    {
        // Working: nothing at all.
        bool busy = false;
        utWorkingFlag working(&busy);
        Post(33243);
        Post(33241);
        EXPECT_TRUE(sounds.sounds.empty());
        EXPECT_EQ(built, 0);
        EXPECT_FALSE(ToolpathBox().HasDialog());
    }

    // Set up: the form alone (the tool box emptied, no list group) ...
    Post(33243);
    EXPECT_EQ(built, 1);
    ASSERT_NE(dynamic_cast<StandInForm*>(ToolpathBox().GetDialog()), nullptr);
    EXPECT_EQ(ToolpathBox().GetGroupCount(), 0);
    EXPECT_EQ(ToolpathBox().GetDialogGroup()->GetCaption(), QStringLiteral("Percurso Fluting"));
    // ... or below the toolpath list, replacing the form shown before.
    QPointer<utTaskPanelDlg> first = ToolpathBox().GetDialog();
    Post(33059);
    Settle();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(built, 2);
    EXPECT_NE(ToolpathBox().FindGroup(134), nullptr);
    EXPECT_NE(ToolpathBox().GetDialog(), nullptr);

    // A command whose form is not registered: neither a beep nor a form.
    QPointer<utTaskPanelDlg> shown = ToolpathBox().GetDialog();
    Post(33241);
    EXPECT_TRUE(sounds.sounds.empty());
    EXPECT_EQ(ToolpathBox().GetDialog(), shown.data());
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(AppCommands, WithoutThicknessTheMaterialSetupComesFirstAndOkRunsTheCommandAgain)
{
    int built = 0;
    RegisterToolpathFormCommand(33243, [&] {
        ++built;
        return uiToolpathFormShow{new StandInForm(true), 565, 707, 565};
    });
    NewJob();
    SetFlatBlock();
    ASSERT_FALSE(IsMaterialSetUp());
    Post(33243);
    EXPECT_EQ(built, 0);
    auto* form = dynamic_cast<ToolpathPosForm*>(ToolpathBox().GetDialog());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->GetPendingCommand(), 33243u);
    EXPECT_EQ(ToolpathBox().GetDialogGroup()->GetCaption(), QStringLiteral("Definições do Material"));
    EXPECT_EQ(ToolpathBox().GetGroupCount(), 0); // alone

    // The user types a thickness and accepts: the command runs again and shows its form.
    auto* thickness = qobject_cast<QLineEdit*>(form->GetDlgItem(ToolpathPosForm::kThicknessEdit));
    ASSERT_NE(thickness, nullptr);
    thickness->setFocus();
    thickness->selectAll();
    QTest::keyClicks(thickness, QStringLiteral("12"));
    auto* ok = qobject_cast<QPushButton*>(form->GetDlgItem(ToolpathPosForm::kOkButton));
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    Settle();
    for (const auto& m : messages.messages)
        ADD_FAILURE() << m.text.toStdString();
    EXPECT_TRUE(IsMaterialSetUp());
    EXPECT_EQ(built, 1);
    EXPECT_NE(dynamic_cast<StandInForm*>(ToolpathBox().GetDialog()), nullptr);
}

TEST_F(AppCommands, MachiningCommandsBeepWithoutAJobAndShowTheirRegisteredForms)
{
    int built = 0;
    RegisterToolpathFormCommand(32957, [&] {
        ++built;
        return uiToolpathFormShow{new StandInForm(true), 231, 182, 231};
    });
    for (const unsigned id : {32900u, 33064u, 32898u, 32902u, 32957u}) {
        SCOPED_TRACE(id);
        sounds.sounds.clear();
        Post(id);
        ASSERT_EQ(sounds.sounds.size(), 1u);
        EXPECT_EQ(sounds.sounds[0].value, 3000u);
    }
    EXPECT_EQ(built, 0);
    // The tab form (33063) and the material form (32904) without a job: no beep.
    sounds.sounds.clear();
    Post(33063);
    EXPECT_TRUE(sounds.sounds.empty());

    NewJob();
    Post(32957);
    EXPECT_EQ(built, 1);
    EXPECT_NE(dynamic_cast<StandInForm*>(ToolpathBox().GetDialog()), nullptr);
    // The material setup without a pending command.
    Post(KorvaneApp::kMaterialSetupCommand);
    auto* form = dynamic_cast<ToolpathPosForm*>(ToolpathBox().GetDialog());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->GetPendingCommand(), 0u);

    // Copy and delete work on the current toolpath.
    mcToolpathManager& manager = mcGetToolpathManager();
    ASSERT_TRUE(manager.AddToolpath(new mcToolpath(QStringLiteral("P1"), nullptr, mcToolpathPosData(), nullptr)));
    Post(33064);
    EXPECT_EQ(manager.GetCount(), 2);
    Post(32898);
    Post(32898);
    EXPECT_EQ(manager.GetCount(), 0);
    EXPECT_TRUE(app.GetCadDoc()->IsModified());
}

TEST_F(AppCommands, SwitchesAndQualityRunWhileWorkingAndShowTheirStateInTheMenus)
{
    NewJob();
    QAction* swap = MenuAction(33163);
    ASSERT_NE(swap, nullptr);
    ASSERT_NE(MenuAction(33000), nullptr);
    EXPECT_FALSE(app.IsTimingInfoShown());
    const bool swapBefore = GetSwapTo3dWhenCalcToolpath();
    EXPECT_EQ(swap->isChecked(), swapBefore);
    {
        bool busy = false;
        utWorkingFlag working(&busy);
        Post(KorvaneApp::kTimingInfoCommand);
        Post(33163);
        Post(33001);
    }
    EXPECT_TRUE(app.IsTimingInfoShown());
    EXPECT_TRUE(GetStrategyHost().IsTimingInfoShown());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("Displaying timing info"));
    EXPECT_TRUE(messages.messages[0].plain);
    EXPECT_EQ(GetSwapTo3dWhenCalcToolpath(), !swapBefore);
    EXPECT_EQ(MenuAction(33163)->isChecked(), !swapBefore);
    EXPECT_EQ(GetShadingSettings().quality, 2);
    EXPECT_EQ(utGetProfileInt(QStringLiteral("Shading"), QStringLiteral("SimulationQuality"), -1), 2);
    EXPECT_TRUE(MenuAction(33001)->isChecked());
    EXPECT_FALSE(MenuAction(32999)->isChecked());
    Post(KorvaneApp::kTimingInfoCommand);
    EXPECT_EQ(messages.messages.back().text, QStringLiteral("Not displaying timing info"));
    EXPECT_FALSE(app.IsTimingInfoShown());
    Post(32999);
    EXPECT_EQ(GetShadingSettings().quality, 0);
    EXPECT_TRUE(MenuAction(32999)->isChecked());
    // Other commands still wait while the program works.
    {
        bool busy = false;
        utWorkingFlag working(&busy);
        Post(KorvaneApp::kMaterialSetupCommand);
        EXPECT_FALSE(ToolpathBox().HasDialog());
    }
}

TEST_F(AppCommands, MenuRulesFollowTheJobAndTheWorkingState)
{
    struct Rule
    {
        unsigned id;
        bool withoutJob;
        bool withJob;
        bool withJobWorking;
    };
    const Rule rules[] = {
        {33129, true, true, false},  // recalculate all
        {32937, true, true, false},  // job setup
        {33151, true, true, false},  // snap options (a beep without a job)
        {57603, false, true, false}, // save: a job, not working
        {32999, true, true, true},   // the simulation quality: always
        {33031, true, true, false},  // tool database
    };
    auto check = [&](int column) {
        for (const Rule& r : rules) {
            QAction* action = MenuAction(r.id);
            SCOPED_TRACE(r.id);
            // The start-up menu holds no machining entries.
            if (column == 0 && !action)
                continue;
            ASSERT_NE(action, nullptr);
            const bool expected = column == 0 ? r.withoutJob : column == 1 ? r.withJob : r.withJobWorking;
            EXPECT_EQ(action->isEnabled(), expected);
        }
    };
    check(0);
    NewJob();
    check(1);
    bool busy = false;
    utWorkingFlag working(&busy);
    check(2);
}

TEST_F(AppCommands, RecalculateAllReportsEachOutcome)
{
    // Without a job nothing happens.
    Post(KorvaneApp::kRecalculateAllCommand);
    EXPECT_TRUE(messages.messages.empty());

    NewJob();
    Post(KorvaneApp::kRecalculateAllCommand);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].text.contains(QStringLiteral("Nenhuns percursos para recalcular")));

    // Two toolpaths of a form whose recalculation the test decides.
    bool succeed = true;
    int runs = 0;
    RegisterToolpathEditor(QStringLiteral("uiDrillForm"), {},
                           [&](mcToolpath*, const mcToolpathPosData&, utProgressBar*) {
                               ++runs;
                               return succeed;
                           });
    mcToolpathManager& manager = mcGetToolpathManager();
    for (const char* name : {"Broca 1", "Broca 2"}) {
        auto* t = new mcToolpath(QString::fromLatin1(name), nullptr, mcToolpathPosData(), nullptr);
        t->SetString(QStringLiteral("EditingDialog"), QStringLiteral("uiDrillForm"));
        ASSERT_TRUE(manager.AddToolpath(t));
    }
    messages.messages.clear();
    Post(KorvaneApp::kRecalculateAllCommand);
    EXPECT_EQ(runs, 2);
    ASSERT_FALSE(messages.messages.empty());
    EXPECT_EQ(messages.messages.back().text, QStringLiteral("Todos os percursos recalculados OK"));

    succeed = false;
    messages.messages.clear();
    Post(KorvaneApp::kRecalculateAllCommand);
    ASSERT_FALSE(messages.messages.empty());
    const QString failed = messages.messages.back().text;
    EXPECT_TRUE(failed.startsWith(QStringLiteral("Ocorreram um ou  mais erros"))) << failed.toStdString();
    EXPECT_TRUE(failed.contains(QStringLiteral("Broca 1\nBroca 2"))) << failed.toStdString();

    // Without the material set up: the material form with the command pending.
    SetFlatBlock();
    runs = 0;
    Post(KorvaneApp::kRecalculateAllCommand);
    EXPECT_EQ(runs, 0);
    auto* form = dynamic_cast<ToolpathPosForm*>(ToolpathBox().GetDialog());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->GetPendingCommand(), unsigned(KorvaneApp::kRecalculateAllCommand));
}

TEST_F(AppCommands, TheEditCommandOpensTheRegisteredFormOfTheToolpath)
{
    QString loadedName;
    RegisterToolpathEditor(QStringLiteral("uiDrillForm"),
                           [&](mcToolpath* toolpath) {
                               loadedName = toolpath->GetName();
                               return uiToolpathFormShow{new StandInForm(true), 1, 1, 1};
                           },
                           {});
    NewJob();
    auto* t = new mcToolpath(QStringLiteral("Broca 7"), nullptr, mcToolpathPosData(), nullptr);
    t->SetString(QStringLiteral("EditingDialog"), QStringLiteral("uiDrillForm"));
    ASSERT_TRUE(mcGetToolpathManager().AddToolpath(t));
    Post(32900);
    EXPECT_EQ(loadedName, QStringLiteral("Broca 7"));
    ASSERT_NE(dynamic_cast<StandInForm*>(ToolpathBox().GetDialog()), nullptr);
    // The manager's ids for the drilling form: template 278, caption 355.
    EXPECT_EQ(ToolpathBox().GetDialogGroup()->GetCaption(), QStringLiteral("Percurso de Furação"));
}

TEST_F(AppCommands, ImportSearchesTheUpperCasedPathInTheListsOrder)
{
    NewJob();
    struct Case
    {
        const char* name;
        const char* message; // the start of the one message shown, or null for none
    };
    // The 3D model and machining readers fail on these files: 376 names the path. PostScript goes first, then
    // the drawings, ".MGX", ".Y3D" and ".Y3M", wherever in the path they stand.
    const Case cases[] = {
        {"a.y3d", "<h2><font color='maroon'>Falhou ao importar os percursos"},
        {"b.Y3M", "<h2><font color='maroon'>Falhou ao importar os percursos"},
        {"x.eps/c.y3d", "Falhou a abertura do ficheiro EPS/AI/PDF\nCódigo do Erro 3"}, // the converter cannot read it
        {"x.y3d/d.mgx", nullptr},
        {"x.mgx/e.y3d", nullptr},
        {"f.TXT", "Format Not Implemented"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        WriteFile(path, "not a file of its kind");
        app.answer = path;
        messages.messages.clear();
        Post(KorvaneApp::kImportCommand);
        std::vector<QString> texts;
        for (const auto& m : messages.messages)
            if (!m.text.contains(QStringLiteral("AVISO")))
                texts.push_back(m.text);
        // The 3D project reader's own message comes first: the file is no project file it can read.
        if (!texts.empty() && texts[0].startsWith(QStringLiteral("Falha de leitura ao abrir ficheiro"))) {
            EXPECT_TRUE(path.endsWith(QLatin1String(".y3d"))) << texts[0].toStdString();
            texts.erase(texts.begin());
        }
        if (!c.message) {
            EXPECT_TRUE(texts.empty()) << (texts.empty() ? "" : texts[0].toStdString());
            continue;
        }
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_TRUE(texts[0].startsWith(QString::fromUtf8(c.message))) << texts[0].toStdString();
        if (texts[0].contains(QStringLiteral("Falhou ao importar os percursos"))) {
            EXPECT_TRUE(texts[0].contains(path)) << texts[0].toStdString();
        }
    }
}

TEST_F(AppCommands, GadgetsRunByTheirCommandAndMissingOnesSaySo)
{
    const QString base = dir.path() + u'/';
    // A script in the root, a folder "05_My Tools" with a script and a waited program, an unrunnable program.
    WriteFile(base + "Gadgets/Hello_World.lua",
              "function main(folder) MessageBox('hello from ' .. 'gadget') return true end\n");
    WriteFile(base + "Gadgets/05_My Tools/Create_Border-wait.lua",
              "function main() MessageBox('border') return true end\n");
    WriteFile(base + "Gadgets/05_My Tools/Setup-WAIT.exe", "#!/bin/sh\nexit 0\n", true);
    WriteFile(base + "Gadgets/05_My Tools/Broken.exe", "not a program", false);
    luaScriptList& list = luaGetScriptList();
    ASSERT_TRUE(list.Scan(QStringLiteral("Gadgets"), base, QString(), true));

    struct Entry
    {
        const char* text;
        bool folder, program, wait;
    };
    const Entry expected[] = {
        {"Hello World", false, false, false},   {"My Tools", true, false, false}, {"Broken", false, true, false},
        {"Create Border", false, false, false}, {"Setup", false, true, true},
    };
    ASSERT_EQ(list.GetCount(), int(std::size(expected)));
    for (int i = 0; i < list.GetCount(); ++i) {
        SCOPED_TRACE(i);
        const luaScriptInfo& e = *list.GetEntries()[size_t(i)];
        EXPECT_EQ(e.menuText, QString::fromUtf8(expected[i].text));
        EXPECT_EQ(e.folder, expected[i].folder);
        EXPECT_EQ(e.program, expected[i].program);
        EXPECT_EQ(e.wait, expected[i].wait);
    }
    // Folders do not count: 32000 is the root script, 32003 the waited program, 32004 none.
    EXPECT_EQ(list.GetScriptForCommand(32000, 32000)->menuText, QStringLiteral("Hello World"));
    EXPECT_EQ(list.GetScriptForCommand(32000, 32003)->menuText, QStringLiteral("Setup"));
    EXPECT_EQ(list.GetScriptForCommand(32000, 32004), nullptr);

    Post(32000);
    ASSERT_EQ(messages.messages.size(), 1u) << messages.messages.back().text.toStdString();
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("hello from gadget"));

    messages.messages.clear();
    Post(32004);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("Script not found!"));
    EXPECT_EQ(messages.messages[0].flags & MB_USERICON, unsigned(MB_USERICON));

    messages.messages.clear();
    Post(32001);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("Failed to execute program\n\n") + base +
                                             QStringLiteral("Gadgets/05_My Tools/Broken.exe\n"));

    // The waited program ends; a script it left on the clipboard runs afterwards.
    messages.messages.clear();
    QGuiApplication::clipboard()->setText(
        QStringLiteral("-- KORVANE LUA SCRIPT\nfunction main(d) MessageBox(d) return true end\n"));
    Post(32003);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("CLIPBOARD_DATA"));
}

TEST_F(AppCommands, ClipboardScriptsBeginWithTheExactMarker)
{
    const struct
    {
        const char* text;
        bool script;
    } cases[] = {
        {"-- KORVANE LUA SCRIPT\nfunction main() end", true},
        {"-- KORVANE LUA SCRIPT", true},
        {"-- korvane lua script\n", false},
        {" -- KORVANE LUA SCRIPT\n", false},
        {"-- KORVANE LUA", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QGuiApplication::clipboard()->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(app.HasClipboardScript(), c.script);
        EXPECT_EQ(app.RunClipboardScript(), c.script);
    }
}

TEST_F(AppCommands, MachinesMenuSelectsAndUnwrapsAJobForANonRotaryMachine)
{
    const QString root = dir.path();
    WriteFile(root + "/Machines/A/A.tool_db", "");
    WriteFile(root + "/Machines/A/A.cfg", "B|SupportsRotary=1\n");
    WriteFile(root + "/Machines/B/B.tool_db", "");
    WriteFile(root + "/Machines/C/C.tool_db", "");
    mcMachineList& machines = mcGetMachineList();
    ASSERT_TRUE(machines.Load(QString(), 1, root, QStringLiteral("A"), QString()));
    ASSERT_EQ(machines.GetMachineCount(), 3);
    messages.messages.clear();

    NewJob();
    KorvaneCadDoc* doc = app.GetCadDoc();
    doc->SetInt(QStringLiteral("WrapAxis"), 1);
    EXPECT_TRUE(GetStrategyHost().IsRotaryMachineSelected());
    // Rotary A to plain B with a wrapped job: 529 and the wrap cleared.
    Post(32101);
    EXPECT_EQ(machines.GetSelectedMachineName(), QStringLiteral("B"));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].text.startsWith(QStringLiteral("O modelo foi restaurado")));
    EXPECT_EQ(doc->GetInt(QStringLiteral("WrapAxis"), -1, false), 0);
    EXPECT_FALSE(GetStrategyHost().IsRotaryMachineSelected());
    // Between two machines of the same rotary support nothing else happens.
    doc->SetInt(QStringLiteral("WrapAxis"), 2);
    messages.messages.clear();
    Post(32102);
    EXPECT_EQ(machines.GetSelectedMachineName(), QStringLiteral("C"));
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(doc->GetInt(QStringLiteral("WrapAxis"), -1, false), 2);
    // The machines menu's entries run the same command.
    frame->ShowJobMenu(true);
    QAction* entryA = nullptr;
    for (QMenu* menu : frame->menuBar()->findChildren<QMenu*>())
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("A") && !action->menu())
                entryA = action;
    ASSERT_NE(entryA, nullptr);
    entryA->trigger();
    Settle();
    EXPECT_EQ(machines.GetSelectedMachineName(), QStringLiteral("A"));
    // An id without a machine.
    messages.messages.clear();
    app.OnMachineCommand(32103);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("Machine not found!"));
    machines.Load(QString(), 0, root, QString(), QString());
}

TEST_F(AppCommands, HelpWebAndDemoCommandsOpenTheirAddresses)
{
    std::vector<QString> opened;
    utHyperLink::SetUrlOpener([&](const QUrl& url) {
        opened.push_back(url.toString());
        return true;
    });
    // A desktop with a web browser takes the help pages.
    struct DesktopBrowser
    {
        DesktopBrowser()
        {
            KorvaneHelpWindow::SetBrowserQuery([] { return true; });
        }
        ~DesktopBrowser() { KorvaneHelpWindow::SetBrowserQuery({}); }
    } browser;
    const QString install = dir.path() + u'/';
    WriteFile(install + "Help/index.htm", "<html></html>");
    WriteFile(install + "Help/WhatsNew/WhatsNew.htm", "<html></html>");
    utWriteProfileString(QStringLiteral("WebPages"), QStringLiteral("ForumPage"),
                         QStringLiteral("https://forum.example/"));
    for (const unsigned id : {57670u, 57666u, 33042u, 33023u, 33022u})
        Post(id);
    ASSERT_EQ(opened.size(), 4u); // no FAQ address set: nothing opens
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(install + "Help/index.htm").toString());
    EXPECT_EQ(opened[1], opened[0]);
    EXPECT_EQ(opened[2], QUrl::fromLocalFile(install + "Help/WhatsNew/WhatsNew.htm").toString());
    EXPECT_EQ(opened[3], QStringLiteral("https://forum.example/"));

    // Demo 1 opens its job of "Sample Files"; 9 and 10 nothing.
    NewJob();
    const QString demo = install + QStringLiteral("Sample Files/Bulls_Head.krf");
    QDir().mkpath(QFileInfo(demo).path());
    ASSERT_TRUE(app.WriteDocumentFile(demo));
    Post(KorvaneApp::kFileCloseCommand);
    ASSERT_EQ(app.GetCadDoc(), nullptr);
    Post(33118);
    Post(33119);
    EXPECT_EQ(app.GetCadDoc(), nullptr);
    Post(33006);
    ASSERT_NE(app.GetCadDoc(), nullptr);
    EXPECT_EQ(app.GetCadDoc()->GetPathName(), QFileInfo(demo).absoluteFilePath());
}

TEST_F(AppCommands, TheStrategyHostShowsFormsInTheToolpathTabAndFollowsTheJob)
{
    StrategyHost& host = GetStrategyHost();
    EXPECT_EQ(host.GetDocument(), nullptr);
    NewJob();
    ASSERT_NE(host.GetDocument(), nullptr);

    auto* alone = new StandInForm(true);
    ASSERT_TRUE(host.ShowToolpathForm(alone, 250, 117, 250, false));
    EXPECT_EQ(host.GetToolpathForm(), alone);
    EXPECT_EQ(ToolpathBox().GetGroupCount(), 0);
    auto* below = new StandInForm(false);
    ASSERT_TRUE(host.ShowToolpathForm(below, 207, 142, 207, true));
    EXPECT_EQ(host.GetToolpathForm(), below);
    EXPECT_NE(ToolpathBox().FindGroup(134), nullptr);
    host.RemoveToolpathForm();
    Settle();
    EXPECT_EQ(host.GetToolpathForm(), nullptr);

    // The preview form is the simulation form's command, once registered.
    int previews = 0;
    RegisterToolpathFormCommand(KorvaneApp::kSimulationCommand, [&] {
        ++previews;
        return uiToolpathFormShow{new StandInForm(false), 185, 137, 185};
    });
    host.ShowToolpathPreviewForm();
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(ToolpathBox().GetDialogGroup()->GetCaption(), QStringLiteral("Previsão"));

    // Every form of a tool box takes the form keys.
    const std::vector<utAccelerator>& keys = host.GetToolpathForm()->GetAccelerators();
    EXPECT_EQ(keys.size(), 14u);
    const bool f6Shift = std::any_of(keys.begin(), keys.end(), [](const utAccelerator& a) {
        return a.key == 117 && a.shift && !a.ctrl && a.commandId == 33047;
    });
    EXPECT_TRUE(f6Shift);

    Post(KorvaneApp::kFileCloseCommand);
    EXPECT_EQ(app.GetCadDoc(), nullptr);
    // The host names no closed job, even before it is asked for the document again.
    auto* programHost = dynamic_cast<KorvaneStrategyHost*>(&host);
    ASSERT_NE(programHost, nullptr);
    EXPECT_EQ(programHost->GetCadDoc(), nullptr);
    EXPECT_EQ(host.GetDocument(), nullptr);
}

TEST_F(AppCommands, TheJobSetupFormHoldsBackTheCommandsThatWaitForIt)
{
    NewJob();
    ASSERT_TRUE(MenuAction(KorvaneApp::kRecalculateAllCommand)->isEnabled());
    Post(KorvaneApp::kJobSetupCommand);
    utTaskPanelDlg* setup = frame->GetDrawingToolbox().GetDialog();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(frame->GetDrawingToolbox().GetDialogGroup()->GetCaption(), QStringLiteral("Definições do Trabalho"));
    // Open: a second job setup shows no second form; recalculate all and saving wait for it.
    Post(KorvaneApp::kJobSetupCommand);
    EXPECT_EQ(frame->GetDrawingToolbox().GetDialog(), setup);
    for (const unsigned id : {unsigned(KorvaneApp::kRecalculateAllCommand), 32937u, 57603u, 57604u, 32849u, 33031u}) {
        SCOPED_TRACE(id);
        QAction* action = MenuAction(id);
        ASSERT_NE(action, nullptr);
        EXPECT_FALSE(action->isEnabled());
    }
    messages.messages.clear();
    Post(KorvaneApp::kRecalculateAllCommand);
    EXPECT_TRUE(messages.messages.empty()); // not even 632
}

TEST_F(AppCommands, RecentFilesWaitWhileWorkingAndPrintSetupIsModal)
{
    NewJob();
    const QString path = dir.filePath(QStringLiteral("recent.krf"));
    ASSERT_TRUE(app.WriteDocumentFile(path));
    QAction* recent = nullptr;
    auto findRecent = [&] {
        recent = nullptr;
        for (QMenu* menu : frame->menuBar()->findChildren<QMenu*>()) {
            emit menu->aboutToShow();
            for (QAction* action : menu->actions())
                if (action->property("kfxRecentFile").toBool())
                    recent = action;
        }
    };
    findRecent();
    ASSERT_NE(recent, nullptr);
    EXPECT_TRUE(recent->isEnabled());
    {
        bool busy = false;
        utWorkingFlag working(&busy);
        findRecent();
        ASSERT_NE(recent, nullptr);
        EXPECT_FALSE(recent->isEnabled());
    }

    bool modal = false;
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            modal = true;
            closer.stop();
            static_cast<QDialog*>(dialog)->reject();
        }
    });
    closer.start();
    Post(57606);
    EXPECT_TRUE(modal);
}

TEST_F(AppCommands, AFormTakenOutOfItsToolBoxNoLongerFollowsTheToolpathList)
{
    NewJob();
    int told = 0;
    ASSERT_TRUE(app.ShowToolpathForm(new ListForm(&told), 185, 137, 185, true));
    const int shown = told;
    mcGetToolpathManager().NotifyToolpathListChanged();
    EXPECT_EQ(told, shown + 1);
    // Closed as a form's close does: out of the tool box, the tab rebuilt at once (which tells the monitors),
    // the form deleted later.
    app.ShowToolpathTab();
    mcGetToolpathManager().NotifyToolpathListChanged();
    EXPECT_EQ(told, shown + 1);
    Settle();
}
