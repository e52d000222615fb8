/*
 * Drives a real MainFrame through its start-up and job modes and checks panes, menus, keys, status
 * texts and the command numbers it sends out. The Frame fixture installs the services and hooks,
 * shows the window and collects the numbers from commandPosted in a list. Commands are delivered
 * through the event loop, so a test triggers something, calls RunPosted and then reads the list.
 * Recent files and the pane layout are kept in the profile, outside the frame, and the fixture
 * blanks them after a test.
 */
#include "app/KorvaneAppDefaults.h"
#include "app/KorvaneAppServices.h"
#include "app/KorvaneSubsystemHooks.h"
#include "app/ui/KorvaneAppToolbox.h"
#include "app/ui/KorvaneFrameMenus.h"
#include "app/ui/KorvaneTaskPanelPaintManager.h"
#include "app/ui/MainFrame.h"
#include "geometry/gePoint2.h"
#include "platform/widgets/fwCommandRegistry.h"
#include "platform/widgets/fwDockingPanes.h"
#include "util/ui/utTaskPanelDlg.h"
#include "util/utCommandBar.h"
#include "util/utMessageSink.h"
#include "util/utProfile.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

namespace {

// Stands in for the document side of the program. A test sets the number of open documents to
// choose how the frame behaves, and the paths the frame asks to open are logged and reported as
// opened.
struct Hooks : KorvaneSubsystemHooks
{
    int GetDocumentCount() const override { return documents; }
    bool OpenDocumentFile(const QString& path) override
    {
        opened.append(path);
        return true;
    }
    int documents = 0;
    QStringList opened;
};

// The services, with the product name, and the hooks are in place before the frame is made,
// because the menus it starts with already carry that name.
struct Frame : ::testing::Test
{
    Frame()
    {
        utSetAppServices(&services);
        services.SetProductName(QStringLiteral("Kerfix Pro"));
        KorvaneSetSubsystemHooks(&hooks);
        frame = std::make_unique<MainFrame>();
        utSetMainFrameServices(frame.get());
        QObject::connect(frame.get(), &MainFrame::commandPosted, [this](unsigned id) { heard.push_back(id); });
        frame->show();
        QApplication::processEvents();
        // Showing the frame also sizes it, and a resize posts a command. What arrived so far is
        // dropped so that a test starts with an empty list.
        heard.clear();
    }
    ~Frame() override
    {
        // The frame goes first, while the hooks and services it was made with are still installed.
        frame.reset();
        KorvaneSetSubsystemHooks(nullptr);
        utSetAppServices(nullptr);
        // A blank entry counts as no recent file. Without this, the paths one test writes would
        // appear in the next test's start-up panel, which expects none.
        for (int i = 1; i <= 4; ++i)
            utWriteProfileString(QStringLiteral("RecentFiles"), QStringLiteral("File%1").arg(i), QString());
        utWriteProfileString(QStringLiteral("DockingPaneLayouts"), QStringLiteral("AppPaneLayout"), QString());
    }
    fwPaneState State(int pane) const { return frame->GetPanes().GetState(pane); }
    // Separators are left out, so a position in this list is not always the position in the menu's
    // own actions.
    QStringList MenuTexts(QMenu* menu) const
    {
        QStringList texts;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                texts.append(action->text());
        return texts;
    }
    // The index must exist, since the result is used unchecked. Positions depend on the menu
    // shown: Help is 1 in the start-up menu, 3 in the job menu and 4 once the Gadgets popup is
    // there.
    QMenu* Popup(int index) const { return frame->menuBar()->actions().value(index)->menu(); }
    QStringList Items(KorvaneAppToolbox& box, int groupId) const
    {
        QStringList items;
        KorvaneAppToolboxGroup* record = box.FindGroup(groupId);
        // The record is tested in the loop condition, so an unknown group gives an empty list.
        for (int i = 0; record && i < record->group->GetItemCount(); ++i) {
            fwTaskPanelItem* item = record->group->GetItem(i);
            // Caption and tooltip go in with one arg call. Two separate calls would let a %3
            // inside a caption be taken for the tooltip's place.
            items.append(QStringLiteral("%1 %2 | %3").arg(item->GetId()).arg(item->GetCaption(), item->GetTooltip()));
        }
        return items;
    }
    void RunPosted()
    {
        // The second round takes up what handlers posted during the first, such as the zoom
        // command that follows an arranging command.
        QApplication::processEvents();
        QApplication::processEvents();
    }

    KorvaneAppServices services;
    Hooks hooks;
    utRecordingMessageSink messages;
    // The scope keeps the address of the sink above it, so the sink has to be declared first.
    utScopedMessageSink scope{&messages};
    std::unique_ptr<MainFrame> frame;
    // Declared after the frame, so it would be destroyed before it. The frame.reset() in the
    // destructor body keeps the connected lambda from writing into a dead vector.
    std::vector<unsigned> heard;
};

} // namespace

TEST_F(Frame, StartsInStartupModeWithOnlyTheStartupPane)
{
    EXPECT_TRUE(frame->IsStartupMode());
    EXPECT_EQ(State(MainFrame::kStartupPane), fwPaneState::Open);
    EXPECT_EQ(State(MainFrame::kDrawingPane), fwPaneState::Closed);
    EXPECT_EQ(State(MainFrame::kToolpathPane), fwPaneState::Closed);
    EXPECT_FALSE(frame->statusBar()->isVisible());
    EXPECT_FALSE(frame->IsJobMenuShown());
    // The tool boxes of panes that never opened were not made.
    EXPECT_TRUE(frame->GetStartupToolbox().IsCreated());
    EXPECT_FALSE(frame->GetDrawingToolbox().IsCreated());
    EXPECT_FALSE(frame->GetToolpathToolbox().IsCreated());
    // String 406 as shipped (240) keeps 245.
    EXPECT_EQ(MainFrame::GetToolboxWidth(), 245);
    fwDockingPane* startup = frame->GetPanes().FindPane(MainFrame::kStartupPane);
    EXPECT_EQ(startup->width(), 245);
    // The mask picks out the two features that must be off; the pane's other features are left
    // open.
    EXPECT_EQ(startup->features() & (QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetFloatable), 0);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(startup);
    EXPECT_EQ(face->role(), QAccessible::Window);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Inicialização"));
    // Only direct children are searched, which leaves out the buttons of the tool box inside the
    // pane.
    for (QAbstractButton* button : startup->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
        EXPECT_FALSE(button->isVisible()) << "caption button of a pane without caption";
    EXPECT_TRUE(messages.messages.empty());

    // The start-up panel: New and Open, and no recent files.
    KorvaneAppToolbox& box = frame->GetStartupToolbox();
    EXPECT_FALSE(box.IsIconsOnly());
    EXPECT_EQ(Items(box, 153),
              (QStringList{"57600 Cria um trabalho novo | Novo", "57601 Abre um trabalho existente | Abrir"}));
    KorvaneAppToolboxGroup* recent = box.FindGroup(155);
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->group->GetCaption(), QStringLiteral("Ficheiros abertos recentemente ..."));
    ASSERT_EQ(recent->group->GetItemCount(), 1);
    // The notice is a text item, not a link, so the group is never blank and there is nothing to
    // click.
    EXPECT_EQ(recent->group->GetItem(0)->GetKind(), fwTaskPanelItem::Kind::Text);
    EXPECT_EQ(recent->group->GetItem(0)->GetCaption(), QStringLiteral("Nenhuns ficheiros abertos recentemente"));
    // The top margin of 132 belongs to the start-up panel; the panel set up for a new job's form
    // asks for 10 instead.
    EXPECT_EQ(box.GetTaskPanel()->GetMargins(), QMargins(10, 132, 10, 20));
    EXPECT_EQ(box.GetTaskPanel()->GetGroupSpacing(), 10);
    EXPECT_TRUE(box.GetTaskPanel()->HasImage(57616));
}

TEST_F(Frame, RecentFilesAreLinksNumberedByTheirEntry)
{
    utWriteProfileString(QStringLiteral("RecentFiles"), QStringLiteral("File1"), QStringLiteral("/jobs/Placa.krf"));
    utWriteProfileString(QStringLiteral("RecentFiles"), QStringLiteral("File2"), QString());
    utWriteProfileString(QStringLiteral("RecentFiles"), QStringLiteral("File3"), QStringLiteral("/x/y/Sinal.krf"));
    // The entries were written behind the frame's back, so the panel has to be built again to show
    // them.
    ASSERT_TRUE(frame->BuildStartupPanel());
    // The number is 57616 plus the entry's position less one: File1 gives 57616 and File3 gives
    // 57618. The caption is the bare file name, the tooltip the whole path.
    EXPECT_EQ(Items(frame->GetStartupToolbox(), 155),
              (QStringList{"57616 Placa.krf | /jobs/Placa.krf", "57618 Sinal.krf | /x/y/Sinal.krf"}));
    // The second entry is empty: its number is not used; a click opens recent file 3. A menu choice made after
    // the click runs after it.
    KorvaneAppToolboxGroup* record = frame->GetStartupToolbox().FindGroup(155);
    // Index 1 counts the items made, not the profile entries. The blank File2 made no item, so
    // this is the link for File3.
    qobject_cast<QAbstractButton*>(record->group->GetItem(1)->GetWidget())->click();
    Popup(1)->actions().last()->trigger();
    RunPosted();
    EXPECT_EQ(heard, (std::vector<unsigned>{57618, 57664}));
    // The file menu lists them as well.
    QMenu* file = Popup(0);
    // The recent files are put in when the menu is about to open. Sending the signal by hand does
    // that without a popup on the screen.
    emit file->aboutToShow();
    const QStringList texts = MenuTexts(file);
    EXPECT_TRUE(texts.contains(QStringLiteral("&1 /jobs/Placa.krf")));
    EXPECT_TRUE(texts.contains(QStringLiteral("&3 /x/y/Sinal.krf")));
}

TEST_F(Frame, JobModeShowsTheDrawingPaneAndCollapsesTheToolpathPane)
{
    ASSERT_TRUE(frame->SetStartupMode(false));
    EXPECT_EQ(State(MainFrame::kDrawingPane), fwPaneState::Open);
    EXPECT_EQ(State(MainFrame::kToolpathPane), fwPaneState::Hidden);
    EXPECT_EQ(State(MainFrame::kStartupPane), fwPaneState::Closed);
    EXPECT_TRUE(frame->statusBar()->isVisible());
    EXPECT_TRUE(frame->IsJobMenuShown());
    EXPECT_TRUE(frame->GetDrawingToolbox().IsCreated());
    EXPECT_TRUE(frame->GetDrawingToolbox().IsIconsOnly());
    // 245 here and 260 below are the widths at 96 dots per inch. On a screen with another
    // resolution the panes are scaled.
    EXPECT_EQ(frame->GetPanes().FindPane(MainFrame::kDrawingPane)->width(), 245);
    EXPECT_EQ(frame->GetPanes().FindPane(MainFrame::kToolpathPane)->GetFixedWidth(), 260);
    EXPECT_EQ(frame->GetDrawingToolbox().GetTheme(), KorvaneAppToolbox::kCustomTheme);
    fwDockingPane* drawing = frame->GetPanes().FindPane(MainFrame::kDrawingPane);
    EXPECT_FALSE(drawing->features() & QDockWidget::DockWidgetClosable);
    EXPECT_EQ(drawing->windowTitle(), QStringLiteral("Desenhar"));
    // The collapsed toolpath pane leaves a button named by its title at the right edge; the closed start-up pane
    // leaves none.
    QToolBar* right = frame->GetPanes().GetEdgeBar(Qt::RightDockWidgetArea);
    QToolBar* left = frame->GetPanes().GetEdgeBar(Qt::LeftDockWidgetArea);
    EXPECT_TRUE(right->isVisible());
    EXPECT_FALSE(left->isVisible());
    // The button is looked for by its accessible name, and the pointer stays null when none
    // matches.
    QAbstractButton* edge = nullptr;
    for (QAbstractButton* button : right->findChildren<QAbstractButton*>())
        if (QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name) == QStringLiteral("Percursos"))
            edge = button;
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(edge)->role(), QAccessible::Button);
    // Clicking the edge button opens the pane fully, and its tool box is there afterwards.
    edge->click();
    EXPECT_EQ(State(MainFrame::kToolpathPane), fwPaneState::Open);
    EXPECT_TRUE(frame->GetToolpathToolbox().IsCreated());
    // The result tells whether the call changed anything: it is false for a pane that is already
    // open and for an unknown number.
    EXPECT_FALSE(frame->ActivatePane(MainFrame::kToolpathPane)); // open already
    EXPECT_FALSE(frame->ActivatePane(1234));

    // Busy: the menu bar and the two command tool boxes are disabled, the start-up tool box is not.
    frame->EnableToolWindows(false);
    EXPECT_FALSE(frame->menuBar()->isEnabled());
    EXPECT_FALSE(frame->GetDrawingToolbox().isEnabled());
    EXPECT_FALSE(frame->GetToolpathToolbox().isEnabled());
    EXPECT_TRUE(frame->GetStartupToolbox().isEnabled());
    frame->EnableToolWindows(true);
    EXPECT_TRUE(frame->menuBar()->isEnabled());

    // Going back closes the toolpath pane although it was opened by hand, and it leaves no edge
    // button behind, so the right bar goes too.
    ASSERT_TRUE(frame->SetStartupMode(true));
    EXPECT_EQ(State(MainFrame::kDrawingPane), fwPaneState::Closed);
    EXPECT_EQ(State(MainFrame::kToolpathPane), fwPaneState::Closed);
    EXPECT_EQ(State(MainFrame::kStartupPane), fwPaneState::Open);
    EXPECT_FALSE(right->isVisible());
}

TEST_F(Frame, MenusCarryTheirTextsAndTheProductName)
{
    // Text after a tab is only shown in the key column. If the same key were also set as a
    // shortcut here, Qt would find it ambiguous with the accelerator's and trigger neither.
    EXPECT_EQ(MenuTexts(Popup(0)), (QStringList{"&Novo\tCtrl+N", "A&brir...\tCtrl+O", "Importar ...",
                                                "Ficheiros Recentes", "&Fechar", "Sai&r"}));
    EXPECT_EQ(MenuTexts(Popup(1)).last(), QStringLiteral("&Acerca do Kerfix Pro ..."));
    // The menu entries take no keys of their own: the keys are the accelerator table's.
    for (QAction* action : Popup(0)->actions())
        EXPECT_TRUE(action->shortcut().isEmpty());
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(frame->menuBar());
    ASSERT_GE(bar->childCount(), 2);
    // The accessible name is the caption without the ampersand that marks its access key.
    EXPECT_EQ(bar->child(0)->text(QAccessible::Name), QStringLiteral("Ficheiro"));
    // New and Open show toolbar 128's icons: grey as normal, coloured when hot.
    const QIcon icon = Popup(0)->actions()[0]->icon();
    ASSERT_FALSE(icon.isNull());
    const QImage normal = icon.pixmap(16, 15, QIcon::Normal).toImage();
    const QImage hot = icon.pixmap(16, 15, QIcon::Active).toImage();
    // Equal red, green and blue make a grey. QIcon::Active is the mode for an icon under the
    // pointer.
    const QRgb grey = normal.pixel(8, 2);
    EXPECT_EQ(qRed(grey), qGreen(grey));
    EXPECT_EQ(qGreen(grey), qBlue(grey));
    EXPECT_NE(normal, hot);

    // Another product name in every caption, popups included; "Kerfix pro" is not the product's spelling.
    services.SetProductName(QStringLiteral("Router Studio"));
    // The menu is shown again after the name changed, so that its captions are made with the new
    // one.
    frame->ShowJobMenu(false);
    EXPECT_EQ(MenuTexts(Popup(1)),
              (QStringList{"Tópicos de Ajuda", "Baixar Materiais de Suporte ...",
                           "Ver o FAQ Online do Router Studio ...", "Visitar o Forum de Utilizadores do Kerfix pro ...",
                           "O que há de novo", "&Acerca do Router Studio ..."}));
    frame->ShowJobMenu(true);
    QStringList popups;
    for (QAction* action : frame->menuBar()->actions())
        popups.append(action->text());
    EXPECT_EQ(popups, (QStringList{"&Ficheiro", "&Editar", "&Ver", "&Ajuda"}));
    EXPECT_EQ(MenuTexts(Popup(3)).last(), QStringLiteral("&Acerca do Router Studio ..."));
    // The alignment popup is found as an entry of the Edit menu that has a menu of its own. If
    // there were several the last would be kept, and the title check below settles which one it
    // is.
    QMenu* align = nullptr;
    for (QAction* action : Popup(1)->actions())
        if (action->menu())
            align = action->menu();
    ASSERT_NE(align, nullptr);
    EXPECT_EQ(align->title(), QStringLiteral("Alinhar Objectos Seleccionados"));
    EXPECT_EQ(MenuTexts(align).size(), 10);
    // A chosen entry posts its command.
    Popup(3)->actions().last()->trigger();
    RunPosted();
    EXPECT_EQ(heard, (std::vector<unsigned>{57664}));
}

TEST_F(Frame, TheAcceleratorTablePostsItsCommands)
{
    // The table's size is fixed here, so adding or removing a key means changing this number too.
    EXPECT_EQ(KorvaneAcceleratorTable128().size(), 41u);
    frame->activateWindow();
    // Qt matches shortcuts against the active window and the focus. Without these steps the key
    // clicks below might not reach the accelerator actions.
    QApplication::setActiveWindow(frame.get());
    frame->setFocus();
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        unsigned command;
    } keys[] = {{Qt::Key_Q, Qt::ControlModifier, 33137},
                {Qt::Key_F9, Qt::NoModifier, 32938},
                {Qt::Key_F, Qt::NoModifier, 33047},
                {Qt::Key_F6, Qt::ShiftModifier, 33047},
                {Qt::Key_Backspace, Qt::AltModifier, 57643},
                {Qt::Key_Insert, Qt::ControlModifier, 57634},
                {Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, 32835},
                {Qt::Key_PageDown, Qt::NoModifier, 57651}};
    for (const auto& k : keys) {
        // Each row starts with an empty list, so a command sent twice or left over from the row
        // before would show.
        heard.clear();
        QTest::keyClick(frame.get(), k.key, k.modifiers);
        RunPosted();
        // Tiling is the frame's own command: it posts 33047 after arranging.
        const std::vector<unsigned> expected =
            k.command == 57651 ? std::vector<unsigned>{33047} : std::vector<unsigned>{k.command};
        EXPECT_EQ(heard, expected) << QKeySequence(QKeyCombination(k.modifiers, k.key)).toString().toStdString();
    }
    // One action for a command, with all its keys.
    QAction* zoom = frame->GetCommands().Action(33047);
    EXPECT_EQ(zoom->shortcuts().size(), 3);
}

TEST_F(Frame, ClosingIsRefusedWhileWorkingAndResizingZoomsTheDrawing)
{
    // No close query is set yet, so the refusal can only come from the work in progress. The call
    // with false takes it back.
    services.ChangeWorkingCount(true);
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    services.ChangeWorkingCount(false);
    bool asked = false;
    frame->SetCloseQuery([&] {
        asked = true;
        return false;
    });
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(asked);
    // The query refers to a local variable, while the frame lives on into the fixture's
    // destructor. Removing it also lets the close at the end of the test go through.
    frame->SetCloseQuery({});

    heard.clear();
    frame->resize(900, 700);
    QApplication::processEvents();
    RunPosted();
    ASSERT_FALSE(heard.empty());
    // A resize may send more than one command, so the last one is checked and not the whole list.
    EXPECT_EQ(heard.back(), 32800u);
    EXPECT_TRUE(frame->close());
}

TEST_F(Frame, ArrangingTheViewsZoomsToTheJobAreaAfterwards)
{
    EXPECT_EQ(frame->GetActiveChildView(), nullptr);
    auto* view = new QLabel(QStringLiteral("2D"));
    QMdiSubWindow* child = frame->GetMdiArea()->addSubWindow(view);
    child->show();
    // The child is made active explicitly, so the test does not depend on how the window system
    // hands out activation.
    frame->GetMdiArea()->setActiveSubWindow(child);
    // The active view is the widget inside the MDI window, not the QMdiSubWindow around it.
    EXPECT_EQ(frame->GetActiveChildView(), view);
    // The arranging numbers are not heard themselves. The frame carries them out and then posts
    // 33047, so that is the whole list.
    for (unsigned command : {57649u, 57650u, 57651u, 57652u}) {
        heard.clear();
        ASSERT_TRUE(frame->PostCommand(command));
        RunPosted();
        EXPECT_EQ(heard, (std::vector<unsigned>{33047})) << command;
    }
}

TEST_F(Frame, DroppedMachiningModelsGoIntoAnOpenJob)
{
    QStringList imported;
    // The importer notes the path together with the drop point, which shows that the point is
    // passed on unchanged.
    frame->SetY3mImporter([&](const QString& path, const QPoint& at) {
        imported.append(QStringLiteral("%1 %2,%3").arg(path).arg(at.x()).arg(at.y()));
    });
    // No job: opened as documents.
    frame->DropFiles({QStringLiteral("/m/a.y3m")}, QPoint(5, 6));
    EXPECT_TRUE(imported.isEmpty());
    EXPECT_EQ(hooks.opened, QStringList{QStringLiteral("/m/a.y3m")});
    hooks.opened.clear();
    // One open document is what turns the same drop from opening a file into importing it.
    hooks.documents = 1;
    frame->DropFiles({QStringLiteral("/m/a.y3m"), QStringLiteral("/m/b.krf")}, QPoint(5, 6));
    // The extension is matched without regard to case.
    frame->DropFiles({QStringLiteral("/m/C.Y3M")}, QPoint(7, 8));
    EXPECT_EQ(imported, (QStringList{"/m/a.y3m 5,6", "/m/C.Y3M 7,8"}));
    EXPECT_TRUE(hooks.opened.isEmpty()); // the files after the first are ignored
    // The first file decides for the whole drop. b.krf is not a model, so both files are opened as
    // documents, a.y3m included, although a job is open.
    frame->DropFiles({QStringLiteral("/m/b.krf"), QStringLiteral("/m/a.y3m")}, QPoint());
    EXPECT_EQ(hooks.opened, (QStringList{"/m/b.krf", "/m/a.y3m"}));
}

TEST_F(Frame, ThePaneLayoutIsKeptAndABadOneLeavesTheDefault)
{
    // This setting is not part of the frame and would outlast it, so the test turns it off again
    // at the end.
    SetWindowPreserveTabLayout(true);
    frame->SetStartupMode(false);
    // Both panes are set opposite to what job mode gives by default, so a restored layout cannot
    // be mistaken for the default one.
    frame->GetPanes().ShowPane(MainFrame::kToolpathPane);
    frame->GetPanes().HidePane(MainFrame::kDrawingPane);
    frame->SavePaneLayout();
    EXPECT_FALSE(
        utGetProfileString(QStringLiteral("DockingPaneLayouts"), QStringLiteral("AppPaneLayout"), QString()).isEmpty());
    // Setting job mode again while already in it puts the default arrangement back, as the next
    // line confirms.
    frame->SetStartupMode(false);
    EXPECT_EQ(State(MainFrame::kToolpathPane), fwPaneState::Hidden);
    EXPECT_TRUE(frame->LoadPaneLayout());
    EXPECT_EQ(State(MainFrame::kToolpathPane), fwPaneState::Open);
    EXPECT_EQ(State(MainFrame::kDrawingPane), fwPaneState::Hidden);

    frame->SetStartupMode(false);
    // None of these strings gives a layout. LoadPaneLayout still returns true, and the panes stay
    // as job mode sets them.
    for (const char* bad : {"!!!", "AAAA", "S1BMMQAAAAM="}) {
        utWriteProfileString(QStringLiteral("DockingPaneLayouts"), QStringLiteral("AppPaneLayout"),
                             QString::fromLatin1(bad));
        EXPECT_TRUE(frame->LoadPaneLayout());
        EXPECT_EQ(State(MainFrame::kDrawingPane), fwPaneState::Open) << bad;
        EXPECT_EQ(State(MainFrame::kToolpathPane), fwPaneState::Hidden) << bad;
    }
    SetWindowPreserveTabLayout(false);
}

TEST_F(Frame, TheFirstPaneKeepsOutOfSightWhileTheBarShowsAMessage)
{
    frame->SetStartupMode(false);
    QStatusBar* bar = frame->statusBar();
    QLabel* first = frame->GetStatusPane(0);
    EXPECT_TRUE(first->isVisible());
    bar->showMessage(QStringLiteral("Pronto"));
    EXPECT_FALSE(first->isVisible());
    // While the bar shows a message, the text of pane 0 is that message; after the message is
    // cleared it is the pane's own text, which is empty here.
    EXPECT_EQ(frame->GetStatusPaneText(0), QStringLiteral("Pronto"));
    // A show that arrives under the unchanged message (as one queued during a calculation does) is taken back.
    first->show();
    // Events are run before looking, so that a hide done from the event loop counts as well.
    QApplication::processEvents();
    EXPECT_FALSE(first->isVisible()) << "the bar and the pane would both draw the message";
    // Without a message the pane is back, across the bar's hiding for the start-up panel too.
    frame->SetStartupMode(true);
    frame->SetStartupMode(false);
    bar->clearMessage();
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(frame->GetStatusPaneText(0), QString());
}

TEST_F(Frame, StatusPanesShowPositionsAndTheSelection)
{
    frame->SetStartupMode(false);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(QAccessible::queryAccessibleInterface(frame->GetStatusPane(i))->role(), QAccessible::StaticText);
    // The pane must be wide enough for the longest text it is meant to hold, so that the text is
    // not cut off.
    EXPECT_GE(frame->GetStatusPane(2)->width(), frame->GetStatusPane(2)->fontMetrics().horizontalAdvance(QStringLiteral(
                                                    "W:123.4567   H:123.4567  L:HHHHHHHHHHHHHHHHHHHHHHHH")));
    frame->SetStatus2dPosition(true, 1.5, -2, 3, true);
    // A number takes eight columns after its colon, sign included: 1.5 is written as two spaces
    // and 1.5000, -2 as one space and -2.0000. The text therefore keeps its length when a sign
    // appears.
    EXPECT_EQ(frame->GetStatusPaneText(1), QStringLiteral("X:  1.5000 Y: -2.0000 Z:  3.0000 "));
    frame->SetStatus3dPosition(true, 1, 2, 3, true);
    // A 3D position blanks pane 1 and goes to pane 2, where X and Y are written and the Z of 3 is
    // not.
    EXPECT_EQ(frame->GetStatusPaneText(1), QStringLiteral(" "));
    EXPECT_EQ(frame->GetStatusPaneText(2), QStringLiteral("X:  1.0000 Y:  2.0000 "));

    KorvaneSelectionSummary selection;
    // The source is asked again at each update, so the changes made to the local summary below
    // show without setting it anew.
    frame->SetSelectionSource([&] { return selection; });
    frame->UpdateSelectionSizeText();
    EXPECT_EQ(frame->GetStatusPaneText(2), QString());
    selection.hasJob = true;
    selection.count = 1;
    selection.box = geBox2(gePoint2(0, 0), gePoint2(12, 5));
    selection.layerName = QStringLiteral("Camada 1");
    frame->UpdateSelectionSizeText();
    // The sizes are the box's extents, 12 - 0 and 5 - 0, with three decimals. A single object is
    // described by its layer.
    EXPECT_EQ(frame->GetStatusPaneText(2), QStringLiteral("W:12.000   H:5.000  L:Camada 1 "));
    selection.count = 3;
    frame->UpdateSelectionSizeText();
    // With several objects selected, their count takes the place of the layer name.
    EXPECT_EQ(frame->GetStatusPaneText(2), QStringLiteral("W:12.000   H:5.000  S:3 "));
}

TEST_F(Frame, PaneWidthsFollowTheScreenResolution)
{
    // 245 and 245 + 15 pixels at 96 dots per inch, scaled by the screen's and truncated.
    const double dpi = frame->screen()->logicalDotsPerInchX();
    // At 120 dots per inch this would be 245 * 120 / 96 = 306.25, cut to 306.
    EXPECT_EQ(frame->GetScaledToolboxWidth(), int(245 * dpi / 96));
    frame->SetStartupMode(false);
    EXPECT_EQ(frame->GetPanes().FindPane(MainFrame::kDrawingPane)->GetFixedWidth(), int(245 * dpi / 96));
    // The extra 15 is added before scaling. At 120 dots per inch the width is 325, not 306 + 15 =
    // 321.
    EXPECT_EQ(frame->GetPanes().FindPane(MainFrame::kToolpathPane)->GetFixedWidth(), int(260 * dpi / 96));
}

TEST_F(Frame, TheGadgetsPopupFollowsTheMenus)
{
    // The builder runs when the job menu is made. It receives the bar, the first command number it
    // may give out and the number of the title string.
    frame->SetGadgetsMenuBuilder([](utCommandBar& bar, int first, unsigned title) {
        EXPECT_EQ(title, 520u);
        // Inserting at the count less one puts the popup before the last one, Help.
        utCommandBar* popup = bar.InsertPopup(bar.GetControlCount() - 1, QStringLiteral("Gadgets"));
        // The first number is 32000 here, as the second entry is heard as 32001 below. The caption
        // names the product, and the frame replaces that name in added menus too.
        popup->AddCommand(first, QStringLiteral("Moldura do Kerfix Pro"));
        popup->AddCommand(first + 1, QStringLiteral("Grelha"));
        return true;
    });
    services.SetProductName(QStringLiteral("Router Studio"));
    frame->ShowJobMenu(true);
    QStringList popups;
    for (QAction* action : frame->menuBar()->actions())
        popups.append(action->text());
    EXPECT_EQ(popups, (QStringList{"&Ficheiro", "&Editar", "&Ver", "Gadgets", "&Ajuda"}));
    QMenu* gadgets = Popup(3);
    EXPECT_EQ(MenuTexts(gadgets), (QStringList{"Moldura do Router Studio", "Grelha"}));
    gadgets->actions()[1]->trigger();
    RunPosted();
    EXPECT_EQ(heard, (std::vector<unsigned>{32001}));
}

TEST_F(Frame, ANewJobsSetupFormStandsInTheStartupPanel)
{
    // False asks for the panel without its start-up content, and 10 becomes the top margin.
    frame->SetupStartupPanel(false, 10);
    KorvaneAppToolbox& box = frame->GetStartupToolbox();
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_EQ(box.GetTaskPanel()->GetMargins(), QMargins(10, 10, 10, 20));
    const auto* painter = dynamic_cast<const StartupTaskPanelPaintManager*>(&box.GetTaskPanel()->GetPainter());
    ASSERT_NE(painter, nullptr);
    EXPECT_FALSE(painter->IsStartupMode());
    // This switch is also kept outside the frame. It is set back to true below, before the
    // start-up panel is built again.
    KorvaneSetNoNewJobSetupForm(false);
    auto* form = new utTaskPanelDlg;
    fwTaskPanelGroup* group = box.ShowDialog(form, 208, 0, 208);
    ASSERT_NE(group, nullptr);
    // The group starts right at the top margin given to SetupStartupPanel.
    EXPECT_EQ(group->geometry().top(), 10);
    EXPECT_EQ(group->height() - form->height(), 25); // the start-up painter's form header
    // grab draws the panel into a pixmap, so the painter's code runs with a form in place.
    QImage drawn = box.GetTaskPanel()->grab().toImage();
    EXPECT_FALSE(drawn.isNull());
    box.RemoveDialog();
    KorvaneSetNoNewJobSetupForm(true);
    ASSERT_TRUE(frame->BuildStartupPanel());
    // The same painter type is still in use, now in start-up mode again. The cast to a reference
    // throws if the type is another, which fails the test.
    EXPECT_TRUE(dynamic_cast<const StartupTaskPanelPaintManager&>(box.GetTaskPanel()->GetPainter()).IsStartupMode());
}
