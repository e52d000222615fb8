/*
 * Starts and ends the program against a temporary installation folder, then checks the About box,
 * message boxes, the stored window placement and the recent file list. The start-up tests swap the
 * subsystems for hooks that log their calls, so the order of steps is compared as a list of
 * strings, and messages go to a recording sink. Settings pass through a profile file that outlives
 * a single test, so the fixtures delete it first; the recent file test blanks its own four entries
 * instead. A start that follows a successful one in the same test comes after ExitInstance() and
 * UnloadResourceLibrary().
 */
#include "app/KorvaneAppDefaults.h"
#include "app/KorvaneAppServices.h"
#include "app/KorvaneProgramIdentity.h"
#include "app/KorvaneSubsystemHooks.h"
#include "app/ui/CAboutDlg.h"
#include "app/ui/CMySplashWnd.h"
#include "app/ui/KorvaneApp.h"
#include "app/ui/MainFrame.h"
#include "app/ui/utMainWndPlacement.h"
#include "machining/mcMachineProperties.h"
#include "util/ui/utControlId.h"
#include "util/ui/utQtMessageSink.h"
#include "util/utInstallFolder.h"
#include "util/utMessageBox.h"
#include "util/utMessageSink.h"
#include "util/utProfile.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

namespace {

const QString kBuiltPack = QStringLiteral(KFX_BINARY_DIR "/install/Common/KerfixProRes.rcc");

// The steps of the subsystems that start-up and exit call, in the order they came.
struct RecordingHooks : KorvaneSubsystemHooks
{
    void ResetWindowLayouts() override { log << "layouts"; }
    void Set3dViewStartupValues(int overlay, bool plain) override
    {
        log << QStringLiteral("3d %1 %2").arg(overlay).arg(plain);
    }
    void SetReliefModelCentredLighting(bool on) override { log << QStringLiteral("lighting %1").arg(on); }
    void ScanGadgets(const QString& folder) override { log << "gadgets " + folder; }
    // A query, not a step, so it is left out of the log, which some tests compare whole.
    int UnconvertedPostScriptFontShare() const override { return fontShare; }
    void ConvertPostScriptFonts() override { log << "convert fonts"; }
    void FreeFontConverterConsole() override { log << "free console"; }
    void LoadPostProcessorList(const QString& folder) override { log << "pp " + folder; }
    void LoadSimulationTextures() override { log << "textures"; }
    void FreeSimulationTextures() override { log << "free textures"; }
    void DeleteToolpathPosData() override { log << "delete setup"; }
    void LoadSnapSettings() override
    {
        log << "snap";
        // The recording sink answers at once, so the look at the windows comes straight after the
        // message and before start-up goes on to end the splash itself. That tells a splash closed
        // by the message from one closed later.
        if (messageDuringStart) {
            utMessageBox(QStringLiteral("A message while the program starts"), MB_OK);
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<CMySplashWnd*>(w) && w->isVisible())
                    splashVisibleAfterMessage = true;
        }
    }
    void LoadSingleLineFonts(const QString& folder) override
    {
        log << "fonts " + folder;
        // This is the last step in the log of a plain start, so a splash still showing here has
        // stayed through the steps before it.
        splashDuringFonts = IsSplashShowing();
    }
    bool CreateDocumentTemplates() override
    {
        log << "templates";
        return templatesOk;
    }
    void DeleteDocumentTemplates() override { log << "delete templates"; }
    bool OpenDocumentFile(const QString& path) override
    {
        log << "open " + path;
        return openOk;
    }

    QStringList log;
    int fontShare = 0;
    bool templatesOk = true;
    bool openOk = true;
    bool splashDuringFonts = false;
    bool messageDuringStart = false;
    bool splashVisibleAfterMessage = false;
};

// A fixture installation (with the built resource pack unless told otherwise) and a fresh program.
class Startup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir(dir.path()).mkpath("Exec");
        QDir(dir.path()).mkpath("Common");
        // The settings of an earlier test would steer the start, so the file goes first and then
        // the defaults already held in memory.
        QFile::remove(utProfileFileName());
        ForgetAppDefaults();
        KorvaneSetSubsystemHooks(&hooks);
        app.SetModulePath(dir.filePath("Exec/kerfix"));
        app.SetSplashWait(0);
    }
    void TearDown() override
    {
        // Also runs after tests that have called ExitInstance() themselves or whose start failed,
        // so a repeated call must do no harm. The hooks are taken away after it because the exit
        // steps go through them.
        app.ExitInstance();
        KorvaneSetSubsystemHooks(nullptr);
        UnloadResourceLibrary();
        utSetInstallFolder(QString());
        QCoreApplication::setApplicationName(QString());
    }

    // An ASSERT in a helper leaves just the helper: after a failed copy the test goes on and fails
    // at InitInstance(). QFile::copy() does not overwrite, so a second call in one test would
    // fail.
    void InstallPack() { ASSERT_TRUE(QFile::copy(kBuiltPack, dir.filePath("Common/KerfixProRes.rcc"))); }
    QString Folder() const { return dir.path() + u'/'; }

    // Declared first and so destroyed last, after the program that has used the folder. The sink's
    // scope likewise outlives app, so a message from its destructor would still be recorded.
    QTemporaryDir dir;
    RecordingHooks hooks;
    utRecordingMessageSink messages;
    utScopedMessageSink scope{&messages};
    KorvaneApp app;
};

TEST_F(Startup, APlainStartRunsTheStepsInOrderAndOpensNoJob)
{
    InstallPack();
    ASSERT_TRUE(app.InitInstance());
    EXPECT_TRUE(messages.messages.empty());
    MainFrame* frame = app.GetMainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Kerfix Pro"));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(frame);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Window);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Kerfix Pro"));
    for (QWidget* part : {static_cast<QWidget*>(frame->menuBar()), static_cast<QWidget*>(frame->statusBar())})
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(part)->text(QAccessible::Name).isEmpty());
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Kerfix Pro"));
    EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("Korvane"));
    EXPECT_EQ(GetInstallFolder(), Folder());
    EXPECT_EQ(app.GetMillimetreUnitName(), QStringLiteral("mm"));
    EXPECT_EQ(app.GetInchUnitName(), QStringLiteral("polegadas"));
    ASSERT_NE(app.GetMachineProperties(), nullptr);
    EXPECT_EQ(app.GetMachineProperties()->m_name, QStringLiteral("Router 4x8"));
    EXPECT_FALSE(app.GetMachineProperties()->m_tableShown);
    EXPECT_FALSE(app.HasCadDoc());
    EXPECT_TRUE(app.WasSplashShown());
    EXPECT_EQ(app.GetSplashPictureId(), 260u);
    EXPECT_TRUE(hooks.splashDuringFonts);
    QApplication::processEvents();
    EXPECT_FALSE(IsSplashShowing());
    // Flags are logged as numbers: "3d 2 0" is overlay 2 with plain off, "lighting 1" is lighting
    // on. No "open" step appears, as no command line was set.
    EXPECT_EQ(hooks.log, (QStringList{"layouts", "3d 2 0", "gadgets " + Folder() + "Gadgets", "lighting 1", "templates",
                                      "pp " + Folder() + "PostP", "textures", "snap", "fonts " + Folder() + "Fonts"}));
    // The settings the start writes: the application defaults' write-backs only, until the window goes.
    EXPECT_EQ(utGetProfileInt("AppDefaults", "UseTabletDriver", -1), 1);
    EXPECT_FALSE(utProfileStringExists("Settings", "MainWndPos"));

    hooks.log.clear();
    app.ExitInstance();
    EXPECT_EQ(hooks.log, (QStringList{"delete templates", "free console", "free textures", "delete setup"}));
    EXPECT_EQ(app.GetMainFrame(), nullptr);
    EXPECT_EQ(app.GetMachineProperties(), nullptr);
    // The window wrote its placement as it went: a plain start shows it normal.
    EXPECT_TRUE(utGetProfileString("Settings", "MainWndPos", QString()).startsWith(QStringLiteral("0,1,-1,-1,-1,-1,")));
}

TEST_F(Startup, WithoutItsResourcePackTheProgramEndsAndWritesNothing)
{
    // Two rounds: a null array stands for no file at all, the other for a file that begins like a
    // pack but holds 20 bytes in all. The length is given because the literal contains zero bytes,
    // at the first of which the constructor would otherwise stop.
    const QByteArray damaged[] = {QByteArray(), QByteArray("qres\0\0\0\1\0\0\0\0\0\0\0\0\0\0\0\0", 20)};
    for (const QByteArray& pack : damaged) {
        if (!pack.isNull()) {
            QFile f(dir.filePath("Common/KerfixProRes.rcc"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(pack);
        }
        messages.messages.clear();
        EXPECT_FALSE(app.InitInstance());
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_TRUE(messages.messages[0].plain);
        EXPECT_EQ(messages.messages[0].text, QStringLiteral("Error - Failed to load resource DLL \nKerfixProRes.rcc"));
        EXPECT_EQ(app.GetMainFrame(), nullptr);
        EXPECT_TRUE(hooks.log.isEmpty());
        // SetUp() removed the profile, so a file here would mean that the start wrote settings
        // before it had found its pack.
        EXPECT_FALSE(QFile::exists(utProfileFileName()));
    }
}

TEST_F(Startup, AnExecutableWithoutItsFoldersHasNoInstallation)
{
    // Drops the file name and the folder it stands in: "/opt/k/Exec/kerfix" leaves "/opt/k/".
    // "/kerfix" and "kerfix" have no such folder to drop, which gives an empty string and, at the
    // start below, the same message as a missing pack.
    EXPECT_EQ(KorvaneApp::InstallFolderOf(QStringLiteral("/opt/k/Exec/kerfix")), QStringLiteral("/opt/k/"));
    EXPECT_EQ(KorvaneApp::InstallFolderOf(QStringLiteral("/kerfix")), QString());
    EXPECT_EQ(KorvaneApp::InstallFolderOf(QStringLiteral("kerfix")), QString());
    app.SetModulePath(QStringLiteral("/kerfix"));
    EXPECT_FALSE(app.InitInstance());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("Error - Failed to load resource DLL \nKerfixProRes.rcc"));
}

TEST_F(Startup, TheSplashIsLeftOutWhenAskedTo)
{
    InstallPack();
    const struct
    {
        const char* what;
        std::function<void(const QString&)> prepare;
    } cases[] = {
        {"Settings/ShowSplashScreen 0", [](const QString&) { utWriteProfileInt("Settings", "ShowSplashScreen", 0); }},
        {"WindowShowSplashScreen off",
         [](const QString&) { utWriteProfileInt("AppDefaults", "WindowShowSplashScreen", 0); }},
        {"Exec/NoSplash.txt",
         [](const QString& folder) {
             QFile f(folder + "Exec/NoSplash.txt");
             f.open(QIODevice::WriteOnly);
         }},
    };
    for (const auto& c : cases) {
        // Undoes the other cases first, so that the splash is missing for one reason at a time.
        QFile::remove(utProfileFileName());
        QFile::remove(dir.filePath("Exec/NoSplash.txt"));
        ForgetAppDefaults();
        c.prepare(Folder());
        ASSERT_TRUE(app.InitInstance()) << c.what;
        EXPECT_FALSE(app.WasSplashShown()) << c.what;
        EXPECT_FALSE(hooks.splashDuringFonts) << c.what;
        app.ExitInstance();
        KorvaneApp fresh; // a second object does not become the application
        EXPECT_EQ(KorvaneApp::Get(), &app);
        UnloadResourceLibrary();
        // Rebuilds app in its own storage, which gives the next case an unused program at the same
        // address; the fixture destroys the new object as its member. The module path and the
        // splash wait set in SetUp() went with the old one.
        app.~KorvaneApp();
        new (&app) KorvaneApp;
        app.SetModulePath(dir.filePath("Exec/kerfix"));
        app.SetSplashWait(0);
    }
}

TEST_F(Startup, FontsToPrepareShowTheOtherPictureUnlessSkipped)
{
    InstallPack();
    hooks.fontShare = 51;
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.GetSplashPictureId(), 263u);
    EXPECT_TRUE(hooks.log.contains("convert fonts"));
    app.ExitInstance();
    UnloadResourceLibrary();

    hooks.log.clear();
    // The share is still 51, which brought picture 263 and the conversion above, so this setting
    // alone accounts for the return to picture 260.
    utWriteProfileInt("Settings", "SkipFontInit", 1);
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.GetSplashPictureId(), 260u);
    EXPECT_FALSE(hooks.log.contains("convert fonts"));
}

TEST_F(Startup, AMessageEndsTheSplashFirst)
{
    InstallPack();
    hooks.messageDuringStart = true;
    ASSERT_TRUE(app.InitInstance());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].caption, QStringLiteral("Kerfix Pro"));
    EXPECT_TRUE(app.WasSplashShown());
    EXPECT_FALSE(hooks.splashVisibleAfterMessage);
}

TEST_F(Startup, TheCommandLineOpensItsJobAndAFailureEndsTheStart)
{
    InstallPack();
    app.SetCommandLine({QStringLiteral("/jobs/sign.krf")});
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(hooks.log.last(), QStringLiteral("open /jobs/sign.krf"));
    app.ExitInstance();
    UnloadResourceLibrary();

    // The command line stays with app, so the second start asks for the same job and is refused.
    // The splash must go even so.
    hooks.openOk = false;
    EXPECT_FALSE(app.InitInstance());
    QApplication::processEvents();
    EXPECT_FALSE(IsSplashShowing());
}

TEST_F(Startup, AboutCommandOpensTheAboutBox)
{
    InstallPack();
    ASSERT_TRUE(app.InitInstance());
    MainFrame* frame = app.GetMainFrame();
    // The help menu reaches the command.
    QAction* about = nullptr;
    for (QAction* menu : frame->menuBar()->actions()) {
        if (menu->menu()) {
            for (QAction* a : menu->menu()->actions())
                if (a->data().toUInt() == KorvaneApp::kAboutCommand)
                    about = a;
        }
    }
    ASSERT_NE(about, nullptr);
    QString shownTitle;
    QTimer closer;
    // The box is modal and holds processEvents() below until it is closed. The timer fires inside
    // that inner loop, reads the title while the box is still there and accepts it; ticks with no
    // modal dialog do nothing.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            shownTitle = dialog->windowTitle();
            dialog->accept();
        }
    });
    closer.start(10);
    about->trigger();
    QApplication::processEvents(); // the posted command runs the box
    EXPECT_EQ(shownTitle, QStringLiteral("Acerca do Kerfix Pro"));
}

// --- the About box ---------------------------------------------------------------------------------------------

QString LabelText(const QWidget& root, int id)
{
    const auto* label = qobject_cast<const QLabel*>(utFindControl(&root, id));
    return label ? label->text() : QStringLiteral("<none>");
}

TEST(AboutBox, ShowsTheProductVersionDateAndAcknowledgements)
{
    KorvaneAppServices services;
    utSetAppServices(&services);
    services.SetProductName(QStringLiteral("Router Studio"));
    CAboutDlg dialog;
    // The name is changed and the services withdrawn once the dialog exists: the texts below must
    // come from what its constructor read.
    services.SetProductName(QStringLiteral("Kerfix Pro"));
    utSetAppServices(nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Acerca do Router Studio"));
    EXPECT_EQ(LabelText(dialog, CAboutDlg::kProductNameId), QStringLiteral("Router Studio"));
    EXPECT_TRUE(qobject_cast<QLabel*>(utFindControl(&dialog, CAboutDlg::kProductNameId))->font().bold());
    EXPECT_EQ(LabelText(dialog, CAboutDlg::kVersionId), QStringLiteral("5.504  ")); // no 3D view
    EXPECT_EQ(LabelText(dialog, CAboutDlg::kBuildDateId), QStringLiteral("Dec 15 2009"));
    auto* list = qobject_cast<QPlainTextEdit*>(utFindControl(&dialog, CAboutDlg::kListId));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isReadOnly());
    EXPECT_TRUE(list->toPlainText().endsWith(QStringLiteral("\n\nThanks All!")));

    // Accessibility: a dialog with its values in labels and the list a read-only text.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&dialog);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Dialog);
    EXPECT_EQ(face->text(QAccessible::Name), dialog.windowTitle());
    QAccessibleInterface* listFace = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(listFace, nullptr);
    EXPECT_EQ(listFace->role(), QAccessible::EditableText);
    EXPECT_TRUE(listFace->state().readOnly);
    EXPECT_FALSE(listFace->text(QAccessible::Name).isEmpty());
    QAccessibleInterface* version =
        QAccessible::queryAccessibleInterface(utFindControl(&dialog, CAboutDlg::kVersionId));
    EXPECT_EQ(version->role(), QAccessible::StaticText);
    auto* ok = qobject_cast<QPushButton*>(utFindControl(&dialog, 1));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(ok)->text(QAccessible::Name), QStringLiteral("OK"));
}

TEST(AboutBox, VersionNamesTheRenderer)
{
    EXPECT_EQ(CAboutDlg::VersionText(true, true), QStringLiteral("5.504   (Software OpenGL)"));
    EXPECT_EQ(CAboutDlg::VersionText(true, false), QStringLiteral("5.504   (OS OpenGL)"));
    for (const char* r : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Mesa X11 swrast"})
        EXPECT_TRUE(CAboutDlg::IsSoftwareRenderer(QLatin1String(r))) << r;
    EXPECT_FALSE(CAboutDlg::IsSoftwareRenderer(QStringLiteral("AMD Radeon RX 6600 (radeonsi)")));
}

TEST(AboutBox, TheListTakesEveryNameOnceInANewOrder)
{
    const QString a = CAboutDlg::BuildList(1);
    const QString b = CAboutDlg::BuildList(2);
    EXPECT_NE(a, b);
    for (const QString& text : {a, b}) {
        ASSERT_TRUE(text.endsWith(QStringLiteral("\r\n\r\nThanks All!")));
        QStringList lines = text.split(QStringLiteral("\r\n"));
        ASSERT_GE(lines.size(), 3);
        // The text ends in a blank line and the thanks, so the last two pieces of the split are an
        // empty one and "Thanks All!"; without them the names remain. The check for 3 pieces makes
        // sure that at least one does.
        lines.removeLast();
        lines.removeLast();
        EXPECT_LE(lines.size(), 19);
        // 19 names make 19 * 18 / 2 = 171 pairs, so two of the keys meet in roughly 171 / 32768,
        // or 0.5 %, of the lists. A lower bound of 17 leaves room for two names lost that way.
        EXPECT_GE(lines.size(), 17); // 19 keys of 32768 rarely meet
        for (const QString& line : lines)
            EXPECT_TRUE(CAboutDlg::Acknowledged().contains(line)) << line.toStdString();
        EXPECT_EQ(QSet<QString>(lines.begin(), lines.end()).size(), lines.size());
    }
    // The same seed gives the same order.
    EXPECT_EQ(CAboutDlg::BuildList(1), a);
}

// --- message boxes -----------------------------------------------------------------------------------------------

TEST(MessageBoxes, AreAlertsNamedByTheirTexts)
{
    QMessageBox box;
    utQtMessageSink::Configure(box, QStringLiteral("Texto"), MB_YESNOCANCEL, QStringLiteral("Kerfix Pro"));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&box);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::AlertMessage);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Kerfix Pro"));
    // Button texts may carry an & that marks the shortcut key, which the accessible name leaves
    // out. text() returns a copy, so remove() does not touch the button.
    for (QAbstractButton* b : box.buttons())
        EXPECT_EQ(QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name), b->text().remove(u'&'));
}

// --- the main window's placement ----------------------------------------------------------------------------

class Placement : public ::testing::Test
{
protected:
    void SetUp() override { QFile::remove(utProfileFileName()); }
    static QString Stored() { return utGetProfileString("Settings", "MainWndPos", QString()); }
    static void Store(const QString& text) { utWriteProfileString("Settings", "MainWndPos", text); }

    // A window of that state closed: the stored text.
    static QString CloseWindowAfter(const std::function<void(QWidget&)>& change)
    {
        // On the heap so that the window can be destroyed here: its end is what stores the record.
        // The pass through the event loop lets a change such as showMaximized() take effect first.
        auto* w = new QWidget;
        new utMainWndPlacement(w, 1);
        change(*w);
        QApplication::processEvents();
        delete w;
        return Stored();
    }
};

TEST_F(Placement, FormatParseAndTheTenNumbers)
{
    // The ten numbers are the flags, the show command, two points left at -1, and the left, top,
    // right and bottom edges of the normal frame. Right and bottom lie one past the frame: 810 -
    // 10 = 800 wide and 620 - 20 = 600 high.
    const std::optional<utMainWndPlacement::Record> r = utMainWndPlacement::Parse("2,3,-1,-1,-1,-1,10,20,810,620");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->flags, 2u);
    EXPECT_EQ(r->showCommand, 3u);
    EXPECT_EQ(r->normal, QRect(10, 20, 800, 600));
    EXPECT_EQ(utMainWndPlacement::Format(*r), QStringLiteral("2,3,-1,-1,-1,-1,10,20,810,620"));
    // Refused are too few numbers, with nine as the nearest miss, a field that is not a number, a
    // right edge left of the left one (10 against 810), and negative flags.
    for (const char* bad : {"", "1,2,3", "0,1,-1,-1,-1,-1,10,20,810", "0,1,-1,-1,-1,-1,10,20,810,x",
                            "0,1,-1,-1,-1,-1,810,20,10,620", "-1,1,-1,-1,-1,-1,10,20,810,620"})
        EXPECT_FALSE(utMainWndPlacement::Parse(QLatin1String(bad))) << bad;
}

TEST_F(Placement, ANormalWindowComesBackWhereItWas)
{
    const QString text = CloseWindowAfter([](QWidget& w) {
        w.move(40, 50);
        w.resize(700, 500);
    });
    EXPECT_EQ(text, QStringLiteral("0,1,-1,-1,-1,-1,40,50,740,550"));

    QWidget w;
    utMainWndPlacement* p = new utMainWndPlacement(&w, 1);
    EXPECT_TRUE(p->IsRestored());
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.isMaximized());
    EXPECT_EQ(w.size(), QSize(700, 500));
    EXPECT_EQ(w.pos(), QPoint(40, 50));
}

TEST_F(Placement, StatesAsTheStartAndTheStoredRecordDecide)
{
    // show follows the Windows numbering: 1 normal, 2 minimised, 3 maximised, 5 show. With 1 a
    // record closed maximised decides, but a minimised one is not taken up; 2 and 3 win over the
    // record.
    const struct
    {
        const char* stored;
        int show;
        bool maximised;
        bool minimised;
    } cases[] = {
        {"2,3,-1,-1,-1,-1,10,20,810,620", 1, true, false},  // closed maximised starts maximised
        {"0,2,-1,-1,-1,-1,10,20,810,620", 1, false, false}, // closed minimised starts with the start's command
        {"0,1,-1,-1,-1,-1,10,20,810,620", 3, true, false},  // an explicit command overrides the stored one
        {"2,3,-1,-1,-1,-1,10,20,810,620", 2, false, true},  {"0,1,-1,-1,-1,-1,10,20,810,620", 5, false, false},
    };
    for (const auto& c : cases) {
        Store(QLatin1String(c.stored));
        QWidget w;
        new utMainWndPlacement(&w, c.show);
        QApplication::processEvents();
        EXPECT_EQ(w.isMaximized(), c.maximised) << c.stored << " " << c.show;
        EXPECT_EQ(w.isMinimized(), c.minimised) << c.stored << " " << c.show;
        EXPECT_EQ(w.normalGeometry().size(), QSize(800, 600)) << c.stored << " " << c.show;
    }
}

TEST_F(Placement, MaximisedAndMinimisedWindowsAreStoredSo)
{
    EXPECT_TRUE(CloseWindowAfter([](QWidget& w) {
                    w.resize(640, 480);
                    w.showMaximized();
                }).startsWith(QStringLiteral("2,3,-1,-1,-1,-1,")));
    // The record of the maximised window would otherwise be restored by the next placement, which
    // starts with command 1.
    QFile::remove(utProfileFileName());
    const QString minimised = CloseWindowAfter([](QWidget& w) { w.showMinimized(); });
    EXPECT_TRUE(minimised.startsWith(QStringLiteral("0,2,"))) << minimised.toStdString();
}

TEST_F(Placement, AMalformedRecordRestoresNothing)
{
    Store(QStringLiteral("0,1,-1,-1,-1,-1,10,20"));
    QWidget w;
    w.resize(333, 222);
    new utMainWndPlacement(&w, 1);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.size(), QSize(333, 222));
}

TEST_F(Placement, AFrameOnNoScreenMovesOntoThePrimaryScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Starts 5000 pixels beyond the bottom right corner of the primary area. It must come back
    // inside whole, so the area has to be at least 400 by 300 for this test.
    const QRect lost(area.right() + 5000, area.bottom() + 5000, 400, 300);
    const QRect moved = utMainWndPlacement::OntoScreen(lost);
    EXPECT_EQ(moved.size(), lost.size());
    EXPECT_TRUE(area.contains(moved)) << moved.x() << "," << moved.y();
    const QRect visible(area.left() + 10, area.top() + 10, 400, 300);
    EXPECT_EQ(utMainWndPlacement::OntoScreen(visible), visible);

    Store(utMainWndPlacement::Format({0, 1, -1, -1, -1, -1, lost}));
    QWidget w;
    new utMainWndPlacement(&w, 1);
    EXPECT_TRUE(area.intersects(w.frameGeometry()));
    EXPECT_EQ(w.size(), QSize(400, 300));
}

TEST_F(Placement, WithoutAShowCommandTheFirstPaintRestores)
{
    Store(QStringLiteral("0,1,-1,-1,-1,-1,30,40,530,440"));
    QWidget w;
    // With -1 the constructor leaves the window alone and the restore waits for a paint.
    auto* p = new utMainWndPlacement(&w, -1);
    EXPECT_FALSE(p->IsRestored());
    w.show();
    QElapsedTimer timer;
    timer.start();
    // The paint comes through the window system at its own time. The limit of 2 seconds turns a
    // paint that never comes into a failed check rather than an endless loop.
    while (!p->IsRestored() && timer.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(p->IsRestored());
    QApplication::processEvents();
    EXPECT_EQ(w.size(), QSize(500, 400));
}

} // namespace

TEST(RecentFiles, ANewFileGoesOnTopOnceAndTheOldestFalls)
{
    KorvaneApp app;
    // Entries left by an earlier run would mix in, so the four are blanked; File2 alone is then
    // filled, to show that gaps are kept in their places.
    for (int i = 1; i <= 4; ++i)
        utWriteProfileString("RecentFiles", QStringLiteral("File%1").arg(i), QString());
    utWriteProfileString("RecentFiles", "File2", "/j/b.krf");
    EXPECT_EQ(KorvaneApp::ReadRecentFiles(), (QStringList{"", "/j/b.krf", "", ""}));
    // After e the list is e, b, d, c: b was moved up, not added twice. "/j/B.krf" then counts as
    // another file, because the case differs, and pushes c out of the four places.
    for (const char* file : {"/j/a.krf", "/j/c.krf", "/j/d.krf", "/j/b.krf", "/j/e.krf", "/j/B.krf"})
        app.AddToRecentFileList(QString::fromLatin1(file));
    EXPECT_EQ(KorvaneApp::ReadRecentFiles(), (QStringList{"/j/B.krf", "/j/e.krf", "/j/b.krf", "/j/d.krf"}));
    EXPECT_EQ(app.GetRecentFiles(), KorvaneApp::ReadRecentFiles());
    for (int i = 1; i <= 4; ++i)
        utWriteProfileString("RecentFiles", QStringLiteral("File%1").arg(i), QString());
}
