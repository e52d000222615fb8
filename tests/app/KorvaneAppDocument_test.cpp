// The job document in the running program: File New through its command makes a job with its 2D view in a
// window of the main frame, contours added through the document are drawn into the view and undone and redone
// through the commands with the menu texts of the moment, the status bar reads the selection, and closing asks
// the save question and goes back to the start-up panel.

#include "app/KorvaneAppDefaults.h"
#include "app/KorvaneCadDoc.h"
#include "app/KorvaneProgramIdentity.h"
#include "app/KorvaneSubsystemHooks.h"
#include "app/ui/ChildFrame.h"
#include "app/ui/KorvaneApp.h"
#include "app/ui/KorvaneAppDocFrame.h"
#include "app/ui/KorvaneAppToolbox.h"
#include "app/ui/MainFrame.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcCadSheet.h"
#include "drawing/vcCadSheetManager.h"
#include "drawing/vcSelectionList.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcMaterialBlock.h"
#include "util/ui/utTaskPanelDlg.h"
#include "util/utInstallFolder.h"
#include "util/utMessageSink.h"
#include "util/utProfile.h"
#include "view2d/vcCadTool.h"
#include "view2d/vcCadViewWidget.h"
#include "view2d/vcSnap.h"

#include "KorvaneDocTestSupport.h"

#include "tests/app/KorvaneAppTestFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Squares of side 400 with their lower-left corners along the job's diagonal from (100, 100).
vdContourGroup* Squares(int count)
{
    auto* group = new vdContourGroup(true);
    for (int i = 0; i < count; ++i) {
        vdContourFixture::ContourList list =
            vdContourFixture::Read(SquareFixture(100.0 + 50.0 * i, 100.0 + 50.0 * i, 400.0).toStdString());
        group->AddTail(list.front().release());
    }
    return group;
}

class AppDocument : public KorvaneAppFixture<>
{
protected:
    void Started() override
    {
        frame->resize(1100, 800);
    }

    void NewJob()
    {
        Post(KorvaneApp::kFileNewCommand);
        ASSERT_NE(app.GetCadDoc(), nullptr);
        ASSERT_NE(app.GetCadViewWidget(), nullptr);
        AcceptNewJobSetup();
    }

    // The menu entry of the command as the menu bar shows it when its menu opens.
    // (`open` false: as an assistive tool reads it, without opening the menu.)
    QAction* MenuEntry(unsigned id, bool open = true)
    {
        for (QMenu* menu : frame->menuBar()->findChildren<QMenu*>())
            for (QAction* action : menu->actions())
                if (action->data().isValid() && action->data().toUInt() == id && !action->menu()) {
                    if (open)
                        emit menu->aboutToShow();
                    return action;
                }
        return nullptr;
    }
    std::pair<QString, bool> Menu(unsigned id)
    {
        QAction* action = MenuEntry(id);
        return action ? std::make_pair(action->text(), action->isEnabled()) : std::make_pair(QString("none"), false);
    }

    // The 2D view painted as the window would paint it, and its frame's colour at a world point.
    QRgb PixelAt(double x, double y)
    {
        vcCadViewWidget* view = app.GetCadViewWidget();
        view->PaintPending();
        const QPoint pixel = view->Frame().WorldToScreen(gePoint2(x, y));
        return view->Frame().Frame().pixel(pixel) & 0xffffff;
    }
    int ObjectCount() { return app.GetCadDoc()->GetLayerManager()->GetActiveLayer()->GetObjects().GetCount(); }
    int SubWindowCount() const { return int(frame->GetMdiArea()->subWindowList().size()); }

};

TEST_F(AppDocument, FileNewMakesAJobWithItsViewInAWindowOfTheFrame)
{
    EXPECT_TRUE(frame->IsStartupMode());
    EXPECT_EQ(app.GetCadDoc(), nullptr);
    EXPECT_EQ(Menu(KorvaneApp::kUndoCommand).first, QStringLiteral("none")); // menu 128 has no Edit menu

    // File New: the job and its view, the job setup form in the start-up pane, the frame still in start-up mode.
    Post(KorvaneApp::kFileNewCommand);
    ASSERT_NE(app.GetCadDoc(), nullptr);
    EXPECT_TRUE(frame->IsStartupMode());
    auto* setup = qobject_cast<SheetForm*>(frame->GetStartupToolbox().GetDialog());
    ASSERT_NE(setup, nullptr);
    EXPECT_TRUE(setup->IsNewDocumentMode());
    EXPECT_FALSE(app.GetCadDoc()->CanEditDocument());
    // Its OK leaves start-up mode.
    AcceptNewJobSetup();
    EXPECT_FALSE(IsJobSetupFormOpen());
    KorvaneCadDoc* doc = app.GetCadDoc();
    EXPECT_TRUE(app.HasCadDoc());
    EXPECT_FALSE(frame->IsStartupMode());
    EXPECT_TRUE(frame->IsJobMenuShown());
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("Novo"));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(doc->GetPathName().isEmpty());
    // The block the job setup form was given: millimetres, 1000 x 1000 x 20 at 0,0.
    geBox2 job;
    doc->GetJobBounds(job);
    EXPECT_DOUBLE_EQ(job.MinX(), 0.0);
    EXPECT_DOUBLE_EQ(job.MinY(), 0.0);
    EXPECT_DOUBLE_EQ(job.MaxX(), 1000.0);
    EXPECT_DOUBLE_EQ(job.MaxY(), 1000.0);
    EXPECT_DOUBLE_EQ(mcGetMaterialBlock().GetThickness(), 20.0);
    EXPECT_TRUE(app.IsInMM());
    EXPECT_TRUE(Menu(KorvaneApp::kFileCloseCommand).second);

    // The 2D view is the document's first view, in the one window of the frame's views, titled by the job.
    vcCadViewWidget* view = app.GetCadViewWidget();
    EXPECT_EQ(doc->GetCadView(), &view->Frame());
    EXPECT_EQ(view->GetDocument(), app.GetCadDoc());
    ASSERT_EQ(SubWindowCount(), 1);
    auto* child = qobject_cast<ChildFrame*>(frame->GetMdiArea()->subWindowList().front());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->widget(), view);
    EXPECT_EQ(child->windowTitle(), QStringLiteral("Novo"));
    EXPECT_TRUE(child->isMaximized());
    EXPECT_EQ(frame->GetActiveChildView(), view);
    // The posted zoom to the work area shows the whole job.
    const geBox2& visible = view->Frame().GetVisibleBox();
    EXPECT_LE(visible.MinX(), 0.0);
    EXPECT_LE(visible.MinY(), 0.0);
    EXPECT_GE(visible.MaxX(), 1000.0);
    EXPECT_GE(visible.MaxY(), 1000.0);

    // The view's tools snap to the open job.
    EXPECT_EQ(vcSnapManager::Instance().GetDocument(), app.GetCadDoc());

    // The document's tools and the view's go together: the select tool current in both, switches either way.
    vcCadToolManager* tools = app.GetCadDoc()->GetToolManager();
    EXPECT_EQ(tools->GetCount(), 19);
    EXPECT_TRUE(doc->IsCurrentTool(QStringLiteral("vcSelectTool")));
    EXPECT_TRUE(tools->GetCurrentTool()->IsNamed(QStringLiteral("vcSelectTool")));
    doc->ActivateNodeEditTool();
    EXPECT_TRUE(tools->GetCurrentTool()->IsNamed(QStringLiteral("vcHandleEditTool")));
    app.GetCadDoc()->ActivateSelectTool(0, false);
    EXPECT_TRUE(doc->IsCurrentTool(QStringLiteral("vcSelectTool")));
    EXPECT_TRUE(tools->GetCurrentTool()->IsNamed(QStringLiteral("vcSelectTool")));

    // The tool commands of the job and of its view, each leaving both lists on the same tool.
    const std::pair<unsigned, const char*> commands[] = {
        {32798, "vcZoomTool"},       {32795, "vcPanTool"},    {33049, "vcSelectTool"}, {33050, "vcHandleEditTool"},
        {33076, "vcSelectTool"},     {33050, "vcHandleEditTool"}, {33076, "vcSelectTool"}, {32923, "vcSelectTool"},
        {32924, "vcHandleEditTool"}, {33049, "vcSelectTool"}};
    for (const auto& [id, name] : commands) {
        Post(id);
        EXPECT_TRUE(tools->GetCurrentTool()->IsNamed(QString::fromLatin1(name))) << id;
        EXPECT_TRUE(doc->IsCurrentTool(QString::fromLatin1(name))) << id;
    }
    // The text-spacing tool's command makes it current.
    Post(33058);
    EXPECT_TRUE(doc->IsCurrentTool(QStringLiteral("vcTextEditTool")));
    Post(33049);
    EXPECT_TRUE(doc->IsCurrentTool(QStringLiteral("vcSelectTool")));

    // A second File New of an unchanged job replaces it without a question.
    doc->AddContours(Squares(1), false, false, 0, false, nullptr, -1);
    Post(KorvaneApp::kFileNewCommand);
    EXPECT_TRUE(messages.messages.empty());
    ASSERT_NE(app.GetCadDoc(), nullptr);
    EXPECT_EQ(ObjectCount(), 0);
    EXPECT_EQ(SubWindowCount(), 1);
}

TEST_F(AppDocument, CancelOfANewJobsSetupClosesTheJob)
{
    Post(KorvaneApp::kFileNewCommand);
    ASSERT_NE(app.GetCadDoc(), nullptr);
    auto* setup = qobject_cast<SheetForm*>(frame->GetStartupToolbox().GetDialog());
    ASSERT_NE(setup, nullptr);
    setup->Button(SheetForm::kCancelButton)->click();
    Settle();
    EXPECT_EQ(app.GetCadDoc(), nullptr);
    EXPECT_TRUE(frame->IsStartupMode());
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_FALSE(frame->GetStartupToolbox().HasDialog());
    EXPECT_TRUE(mcGetMaterialBlock().IsUnset());
}

TEST_F(AppDocument, ContoursAreDrawnUndoneAndRedoneThroughTheCommandsWithTheMenuTexts)
{
    NewJob();
    KorvaneCadDoc* doc = app.GetCadDoc();
    const QRgb white = 0xffffff;
    EXPECT_EQ(PixelAt(100.0, 300.0), white);
    EXPECT_EQ(Menu(KorvaneApp::kUndoCommand), std::make_pair(QStringLiteral("Desfazer\tCtrl+Z"), false));
    EXPECT_EQ(Menu(KorvaneApp::kRedoCommand), std::make_pair(QStringLiteral("Refazer\tCtrl+Y"), false));

    // As the calculators add their results: the contours, then a redraw of the views.
    doc->AddContours(Squares(2), false, true, KorvaneCadDoc::kCreateVectorsString, false, nullptr, -1);
    doc->RedrawViews(false);
    EXPECT_EQ(ObjectCount(), 2);
    EXPECT_NE(PixelAt(100.0, 300.0), white); // the first square's left side
    EXPECT_NE(PixelAt(150.0, 300.0), white); // the second's
    EXPECT_EQ(PixelAt(125.0, 300.0), white);
    EXPECT_EQ(Menu(KorvaneApp::kUndoCommand),
              std::make_pair(QStringLiteral("Desfazer Criar Vector(es)\tCtrl+Z"), true));
    EXPECT_EQ(Menu(KorvaneApp::kRedoCommand), std::make_pair(QStringLiteral("Refazer\tCtrl+Y"), false));

    Post(KorvaneApp::kUndoCommand);
    EXPECT_EQ(ObjectCount(), 0);
    EXPECT_EQ(PixelAt(100.0, 300.0), white);
    EXPECT_EQ(MenuEntry(KorvaneApp::kRedoCommand, false)->text(), QStringLiteral("Refazer Criar Vector(es)\tCtrl+Y"));
    EXPECT_EQ(Menu(KorvaneApp::kUndoCommand), std::make_pair(QStringLiteral("Desfazer\tCtrl+Z"), false));
    EXPECT_EQ(Menu(KorvaneApp::kRedoCommand),
              std::make_pair(QStringLiteral("Refazer Criar Vector(es)\tCtrl+Y"), true));
    // Undo with an empty list changes nothing.
    Post(KorvaneApp::kUndoCommand);
    EXPECT_EQ(ObjectCount(), 0);

    Post(KorvaneApp::kRedoCommand);
    EXPECT_EQ(ObjectCount(), 2);
    EXPECT_NE(PixelAt(100.0, 300.0), white);
    EXPECT_EQ(Menu(KorvaneApp::kUndoCommand),
              std::make_pair(QStringLiteral("Desfazer Criar Vector(es)\tCtrl+Z"), true));
    EXPECT_EQ(Menu(KorvaneApp::kRedoCommand), std::make_pair(QStringLiteral("Refazer\tCtrl+Y"), false));

    // While the program works both are refused and read their plain texts.
    ChangeWorkingCount(true);
    EXPECT_EQ(Menu(KorvaneApp::kUndoCommand), std::make_pair(QStringLiteral("Desfazer\tCtrl+Z"), false));
    EXPECT_FALSE(Menu(KorvaneApp::kFileNewCommand).second);
    EXPECT_FALSE(Menu(KorvaneApp::kFileCloseCommand).second);
    app.OnEditUndo();
    EXPECT_EQ(ObjectCount(), 2);
    ChangeWorkingCount(false);
}

TEST_F(AppDocument, TheKeysOfNewUndoAndRedoReachTheJob)
{
    frame->activateWindow();
    QApplication::setActiveWindow(frame);
    Settle();
    QTest::keyClick(frame, Qt::Key_N, Qt::ControlModifier);
    Settle();
    ASSERT_NE(app.GetCadDoc(), nullptr);
    app.GetCadDoc()->AddContours(Squares(1), false, true, KorvaneCadDoc::kCreateVectorsString, false, nullptr, -1);
    // With the focus in the view, as after File New.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(ObjectCount(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(ObjectCount(), 1);
}

TEST_F(AppDocument, TheStatusBarReadsTheSelectionOfTheJob)
{
    NewJob();
    KorvaneCadDoc* doc = app.GetCadDoc();
    doc->AddContours(Squares(2), false, false, 0, false, nullptr, -1);
    EXPECT_EQ(frame->GetStatusPaneText(2), QString());
    const vcCadObjectList& objects = doc->GetLayerManager()->GetActiveLayer()->GetObjects();
    vcSelectionList* selection = doc->GetSelection();
    // The selection's own changes refresh the pane.
    selection->Add(objects.GetHead(), true, false);
    EXPECT_EQ(frame->GetStatusPaneText(2), QStringLiteral("W:400.000   H:400.000  L:Camada 1 "));
    POSITION pos = objects.GetHeadPosition();
    vcCadObjectList::GetNext(pos);
    selection->Add(vcCadObjectList::GetNext(pos), true, false);
    EXPECT_EQ(frame->GetStatusPaneText(2), QStringLiteral("W:450.000   H:450.000  S:2 "));
    doc->ClearSelection();
    EXPECT_EQ(frame->GetStatusPaneText(2), QString());
}

TEST_F(AppDocument, TheViewsSelectionToolSelectsTheJobsObjects)
{
    NewJob();
    KorvaneCadDoc* doc = app.GetCadDoc();
    doc->AddContours(Squares(1), false, false, 0, false, nullptr, -1);
    doc->RedrawViews(false);
    vcCadViewWidget* view = app.GetCadViewWidget();
    view->PaintPending();
    // A marquee from beyond the square's lower-left corner to beyond its upper-right one.
    const QPoint from = view->Frame().WorldToScreen(gePoint2(50.0, 50.0));
    const QPoint to = view->Frame().WorldToScreen(gePoint2(550.0, 550.0));
    QWidget* port = view->viewport();
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(port, from + (to - from) * i / 4);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, to);
    Settle();
    EXPECT_EQ(doc->GetSelection()->GetCount(), 1);
    EXPECT_EQ(frame->GetStatusPaneText(2), QStringLiteral("W:400.000   H:400.000  L:Camada 1 "));
    // The cursor's world point in the status bar as the mouse moves over the view.
    const QPoint over = view->Frame().WorldToScreen(gePoint2(700.0, 250.0));
    QTest::mouseMove(port, over);
    Settle();
    const gePoint2 world = view->Frame().ScreenToWorld(over);
    EXPECT_EQ(frame->GetStatusPaneText(1), QString::asprintf("X:%8.4f Y:%8.4f ", world.x, world.y));
    // A click on nothing inside the job empties it again.
    const QPoint empty = view->Frame().WorldToScreen(gePoint2(800.0, 800.0));
    QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, empty);
    Settle();
    EXPECT_EQ(doc->GetSelection()->GetCount(), 0);
    EXPECT_EQ(frame->GetStatusPaneText(2), QString());
}

TEST_F(AppDocument, TheViewDrawsTheSheetsOfAJobWithSheets)
{
    NewJob();
    vcCadLayerManager* layers = app.GetCadDoc()->GetLayerManager();
    // The pixels of the sheets' outlines and crossings, RGB(200, 200, 200) (the axes' colour too).
    const auto sheetPixels = [this] {
        vcCadViewWidget* view = app.GetCadViewWidget();
        view->PaintPending();
        const QImage& image = view->Frame().Frame();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += (image.pixel(x, y) & 0xffffff) == 0xc8c8c8;
        return count;
    };
    const int without = sheetPixels();
    ASSERT_TRUE(layers->GetSheetManager().SetSheetCount(3));
    ASSERT_TRUE(layers->GetSheetManager().Layout(gePoint2(0.0, 0.0), 300.0, 300.0, 0.1));
    app.GetCadDoc()->RedrawViews(false);
    EXPECT_GT(sheetPixels(), without + 300);
}

// The save question of a changed job, answered in turn: Cancel keeps the job, No lets it go (Yes saves it first:
// the file commands' test).
TEST_F(AppDocument, ClosingAChangedJobAsksAndCancelKeepsIt)
{
    NewJob();
    KorvaneCadDoc* doc = app.GetCadDoc();
    doc->AddContours(Squares(1), false, true, KorvaneCadDoc::kCreateVectorsString, false, nullptr, -1);
    doc->SetModifiedFlag(true);
    const struct
    {
        int answer;
        bool open;
    } cases[] = {{IDCANCEL, true}, {IDNO, false}};
    for (const auto& c : cases) {
        messages.messages.clear();
        messages.answers = {c.answer};
        Post(KorvaneApp::kFileCloseCommand);
        ASSERT_EQ(messages.messages.size(), 1u) << c.answer;
        EXPECT_TRUE(messages.messages[0].text.contains(QStringLiteral("Quer fazer alterações a 'Novo'")));
        EXPECT_FALSE(messages.messages[0].text.contains(QStringLiteral("%s")));
        EXPECT_EQ(messages.messages[0].flags, unsigned(MB_YESNOCANCEL | MB_USERICON));
        EXPECT_EQ(app.GetCadDoc() != nullptr, c.open) << c.answer;
        EXPECT_EQ(frame->IsStartupMode(), !c.open);
        EXPECT_EQ(SubWindowCount(), c.open ? 1 : 0);
    }
    EXPECT_EQ(app.GetCadViewWidget(), nullptr);
    EXPECT_EQ(vcSnapManager::Instance().GetDocument(), nullptr);
    EXPECT_FALSE(frame->IsJobMenuShown());
    ASSERT_NE(MenuEntry(KorvaneApp::kFileCloseCommand, false), nullptr);
    EXPECT_FALSE(MenuEntry(KorvaneApp::kFileCloseCommand, false)->isEnabled());
    EXPECT_FALSE(Menu(KorvaneApp::kFileCloseCommand).second);
    EXPECT_TRUE(Menu(KorvaneApp::kFileNewCommand).second);
    EXPECT_EQ(frame->GetStatusPaneText(2), QString());
    // Closing without a job does nothing and asks nothing.
    messages.messages.clear();
    Post(KorvaneApp::kFileCloseCommand);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_TRUE(frame->IsStartupMode());
}

// A form of the drawing tool box goes first, then File Close comes again and closes the job.
TEST_F(AppDocument, FileCloseRemovesTheDrawingFormFirst)
{
    NewJob();
    KorvaneAppToolbox& box = frame->GetDrawingToolbox();
    QPointer<utTaskPanelDlg> form = new utTaskPanelDlg(&box);
    ASSERT_NE(box.ShowDialog(form, 250, 0, 250), nullptr);
    ASSERT_TRUE(box.HasDialog());
    EXPECT_FALSE(app.CloseDrawingFormAndRepost(KorvaneApp::kFileCloseCommand));
    EXPECT_FALSE(box.HasDialog());
    Settle();
    EXPECT_EQ(app.GetCadDoc(), nullptr);
    EXPECT_TRUE(frame->IsStartupMode());
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(app.CloseDrawingFormAndRepost(KorvaneApp::kFileCloseCommand));
}

TEST_F(AppDocument, TheJobWindowAndTheMainWindowCloseThroughTheJob)
{
    // The window's own close button: the job posts File Close, which closes an unchanged job.
    NewJob();
    QMdiSubWindow* window = frame->GetMdiArea()->subWindowList().front();
    EXPECT_FALSE(window->close());
    Settle();
    EXPECT_EQ(app.GetCadDoc(), nullptr);
    EXPECT_TRUE(frame->IsStartupMode());
    EXPECT_EQ(SubWindowCount(), 0);

    // The main window asks about a changed job: Cancel keeps both, No closes the job and the window.
    NewJob();
    app.GetCadDoc()->SetModifiedFlag(true);
    messages.answers = {IDCANCEL};
    EXPECT_FALSE(frame->close());
    EXPECT_NE(app.GetCadDoc(), nullptr);
    EXPECT_TRUE(frame->isVisible());
    messages.answers = {IDNO};
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(app.GetCadDoc(), nullptr);
    EXPECT_EQ(messages.messages.size(), 2u);
}

} // namespace
