// The job document without a window: its lifetime in order, the new-job flow, closing, undo and its menu texts,
// the tools, the drawing order, the contour exchange and the toolpath previews and outlines.

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocFrame.h"
#include "app/KorvaneDocScript.h"
#include "app/KorvaneNewDocumentRequest.h"
#include "drawing/txtBlock.h"
#include "drawing/txtTtfFont.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcCadToolpathOutline.h"
#include "drawing/vcCadToolpathPreview.h"
#include "drawing/veEntityGroup.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolpathManager.h"
#include "tests/app/KorvaneDocTestSupport.h"
#include "util/utMessageSink.h"
#include "util/utWorkingFlag.h"
#include "view2d/vcCadPolylineTool.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcGuideLine.h"
#include "view2d/vcSelectTool.h"
#include "view2d/vcSnap.h"
#include "view2d/vcZoomTool.h"
#include "view3d/cmMeshModel.h"

#include <gtest/gtest.h>

namespace {

// Square i has its lower left corner at (10 * i, 0) and a side of 5, so Squares(2) covers x from 0
// to 15 with a gap between 5 and 10. The caller owns the returned group until it hands it on, as
// the tests do with AddContours and SetToolpathPreview.
vdContourGroup* Squares(int count)
{
    auto* group = new vdContourGroup(true);
    for (int i = 0; i < count; ++i) {
        vdContourFixture::ContourList list = vdContourFixture::Read(SquareFixture(10.0 * i, 0.0, 5.0).toStdString());
        // Only the first contour read from the fixture is kept. The release passes it from the
        // list's smart pointer to the group.
        group->AddTail(list.front().release());
    }
    return group;
}

// Gives the position of the first entry equal to the whole line, or -1 when there is none. A check
// against 0 therefore asks whether a line was logged at all. In a comparison of two positions a
// missing line counts as the earliest, so its presence has to be asserted separately.
int Index(const QStringList& log, const QString& line)
{
    return int(log.indexOf(line));
}

// Common ground for the job tests: a recording frame, a recording message sink and a view without
// a window. The members are destroyed after the test body, so a document made inside a test is
// gone before the frame, the view and the log it works with.
class DocTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The toolpath manager and the material block are process-wide, so toolpaths or a block
        // left by an earlier test would otherwise show up in this one. The manager is emptied
        // again in TearDown.
        mcGetToolpathManager().DeleteAllToolpaths();
        mcGetMaterialBlock().SetBlock(true, 100.0, 100.0, 10.0, BLC, gePoint2(0.0, 0.0), Z_TOP);
        frame.sharedLog = &log;
    }
    void TearDown() override { mcGetToolpathManager().DeleteAllToolpaths(); }

    // A new job through a request, with the stand-in view.
    std::unique_ptr<KorvaneCadDoc> NewJob()
    {
        auto doc = std::make_unique<KorvaneCadDoc>(&frame);
        // OnNewDocument picks up the pending request, which is pending only while this object
        // lives, so the request has to stay in scope until that call returns. It carries a copy of
        // the current block, which keeps the 100 x 100 x 10 millimetre job from SetUp.
        KorvaneNewDocumentRequest request(QString(), new mcMaterialBlock(mcGetMaterialBlock()));
        // Several operations do nothing without a view: DeleteSelection refuses, and RedrawView
        // and ZoomToJob leave the frame alone. Tests that need this state make the document
        // themselves or remove the view again.
        doc->AddView(&view);
        doc->OnNewDocument();
        return doc;
    }

    // The frame holds the address of this list, so the list is declared first and is destroyed
    // after the frame.
    QStringList log;
    KorvaneRecordingDocFrame frame;
    utRecordingMessageSink messages;
    // Declared after the sink it points to, so the sink is unhooked before it is destroyed.
    utScopedMessageSink scopedSink{&messages};
    KorvaneDocStandInView view;
};

TEST_F(DocTest, ToolsAreTheViewsInTheirOrderAndTheSelectToolStarts)
{
    {
        KorvaneCadDoc doc(&frame);
        // The order matters as well as the names, because the loop below compares by index. There
        // are 19 tools, a number the destruction test relies on when it expects 20 with its own
        // tool added.
        const QStringList expected = {"vcSelectTool",        "vcHandleEditTool",
                                      "vcDrawRectangleTool", "vcDrawEllipseTool",
                                      "vcDrawCircleTool",    "vcDrawPolygonTool",
                                      "vcDrawStarTool",      "vcTxtEntryTool",
                                      "vcTextEditTool",      "vcToolpathTabTool",
                                      "vcZoomTool",          "vcPanTool",
                                      "vcDrawPolylineTool",  "vcDrawSmoothPolylineTool",
                                      "vcBitmapSelectTool",  "vcMeasureTool",
                                      "vcFilletTool",        "vcNestTool",
                                      "vcTrimTool"};
        vcCadToolManager* tools = doc.GetToolManager();
        ASSERT_EQ(tools->GetCount(), expected.size());
        for (int i = 0; i < tools->GetCount(); ++i) {
            EXPECT_EQ(tools->GetAt(i)->GetName(), expected[i]);
            EXPECT_EQ(tools->GetAt(i)->GetDocument(), &doc) << i;
        }
        // The view's own classes, made for this document.
        EXPECT_TRUE(dynamic_cast<vcSelectTool*>(tools->GetAt(0)));
        EXPECT_TRUE(dynamic_cast<vcZoomTool*>(tools->FindTool("vcZoomTool")));
        // The smooth polyline has its own name in the list but is still a vcDrawPolylineTool, so
        // the lookup goes by name and not by class.
        EXPECT_TRUE(dynamic_cast<vcDrawPolylineTool*>(tools->FindTool("vcDrawSmoothPolylineTool")));
        EXPECT_TRUE(dynamic_cast<vcBitmapSelectTool*>(tools->FindTool("vcBitmapSelectTool")));
        ASSERT_TRUE(doc.GetCurrentTool());
        EXPECT_EQ(doc.GetCurrentTool()->GetName(), "vcSelectTool");
        EXPECT_TRUE(doc.GetCurrentTool()->IsSnapping());
        // Starts as the opposite of the expected answer, so the check fails if the call never
        // writes to it.
        bool transformMode = true;
        EXPECT_TRUE(doc.IsSelectToolActive(&transformMode));
        EXPECT_FALSE(transformMode);
        EXPECT_EQ(doc.GetUndoText(2), "Desfazer %s");
        EXPECT_EQ(doc.GetUndoText(3), "Refazer %s");
        // Its guides and grid, and the snap manager works on it while it lives.
        EXPECT_NE(doc.GetGuideManager(), nullptr);
        EXPECT_NE(doc.GetSnapGrid(), nullptr);
        EXPECT_EQ(vcSnapManager::Instance().GetDocument(), &doc);
        EXPECT_EQ(vcSnapManager::Instance().GetGuideManager(), doc.GetGuideManager());
    }
    // The inner block has destroyed the document by now. The snap manager is a single instance
    // that outlives it, so it must have let go of the pointer.
    EXPECT_EQ(vcSnapManager::Instance().GetDocument(), nullptr);
}

TEST_F(DocTest, SwitchingTools)
{
    // Declared before the document because the logging tool also writes a line when it is deleted,
    // which happens while the document is being destroyed. In the other order the tool would write
    // to a list that no longer exists.
    QStringList tools;
    KorvaneCadDoc doc(&frame);
    doc.AddView(&view);
    doc.GetToolManager()->AddTool(new LoggingViewTool("vcLoggingTool", &doc, &tools));
    // The tool already current: nothing changes and the answer is true.
    EXPECT_TRUE(doc.SetCurrentTool("vcSelectTool"));
    // The result says whether the tool was already current, not whether the switch worked. A
    // successful switch answers false, and so does an unknown name further down, so a caller who
    // needs to know must ask IsCurrentTool afterwards.
    EXPECT_FALSE(doc.SetCurrentTool("vcLoggingTool"));
    EXPECT_TRUE(doc.SetCurrentTool("vcLoggingTool"));
    EXPECT_EQ(tools, (QStringList{"activate vcLoggingTool"}));
    EXPECT_FALSE(doc.SetCurrentTool("vcZoomTool"));
    // Leaving a tool deactivates it exactly once, and the refused repeat above added no second
    // activation.
    EXPECT_EQ(tools, (QStringList{"activate vcLoggingTool", "deactivate vcLoggingTool"}));
    EXPECT_TRUE(doc.IsCurrentTool("vcZoomTool"));
    EXPECT_FALSE(doc.IsSelectToolActive(nullptr));
    doc.ActivateNodeEditTool();
    EXPECT_TRUE(doc.IsNodeEditToolActive());
    // An unknown name leaves the current tool.
    EXPECT_FALSE(doc.SetCurrentTool("vcNoSuchTool"));
    EXPECT_TRUE(doc.IsNodeEditToolActive());
    // Back to the select tool in transform mode: the mode changes and the view is redrawn; the same mode again
    // changes nothing.
    const int before = frame.invalidations;
    // The first argument picks the mode, with 1 reported as transform mode and 0 as not. The
    // second sets whether the tool is sticky.
    doc.ActivateSelectTool(1, true);
    bool mode = false;
    EXPECT_TRUE(doc.IsSelectToolActive(&mode));
    EXPECT_TRUE(mode);
    EXPECT_TRUE(dynamic_cast<vcSelectTool*>(doc.GetCurrentTool())->IsSticky());
    EXPECT_EQ(frame.invalidations, before + 1);
    doc.ActivateSelectTool(1, true);
    EXPECT_EQ(frame.invalidations, before + 1);
    // Only a real change of mode costs a redraw: from 0 to 1 gives before + 1, 1 again adds
    // nothing, and back to 0 gives before + 2.
    doc.ActivateSelectTool(0, false);
    EXPECT_TRUE(doc.IsSelectToolActive(&mode));
    EXPECT_FALSE(mode);
    EXPECT_EQ(frame.invalidations, before + 2);
}

// What the selection tool's menu asks about selected text: a text block in the selection (only: nothing else) and
// whether one of them has several lines.
TEST_F(DocTest, SelectionHasTextLooksAtEveryTextBlock)
{
    txtLogFont face;
    face.lfFaceName = QStringLiteral("DejaVu Sans");
    txtTtfFont font(face);
    // Stops the test when the font can't be loaded, before any text block is built with it.
    ASSERT_FALSE(font.IsInvalid());
    // The font is declared ahead of the job, so it outlives the text blocks that were given its
    // address.
    font.SetHeight(5.0);
    auto doc = NewJob();
    vcCadLayer* layer = doc->GetLayerManager()->GetActiveLayer();
    auto* one = new txtBlock(QStringLiteral("ab"), &font, 0.0, 0.0, geVector2(1.0, 0.0), false);
    auto* two = new txtBlock(QStringLiteral("ab\ncd"), &font, 0.0, 20.0, geVector2(1.0, 0.0), false);
    // The line break in the text must really give two lines, otherwise the multi column of the
    // table would prove nothing.
    ASSERT_EQ(two->GetLineCount(), 2);
    layer->AddObject(one, true);
    layer->AddObject(two, true);
    vcCadObject* square = doc->AddContours(Squares(1), false, false, 0, false, nullptr, -1);
    struct Case
    {
        // One row of the table: the objects to select, the value passed as the "only" argument,
        // then the expected answer and the expected several-lines output.
        std::vector<vcCadObject*> selected;
        bool only;
        bool has;
        bool multi;
    };
    // The two results are independent. With the square and the two-line block selected and only =
    // true, the answer is false because of the square, yet multi is still true. The whole
    // selection is therefore looked at, and a caller must not read a false answer as "no
    // multi-line text".
    const Case cases[] = {{{}, false, false, false},          {{square}, false, false, false},
                          {{one}, true, true, false},         {{two}, true, true, true},
                          {{one, square}, false, true, false}, {{one, square}, true, false, false},
                          {{square, two}, true, false, true}, {{one, two}, true, true, true}};
    for (const Case& c : cases) {
        doc->GetSelection()->Clear();
        for (vcCadObject* obj : c.selected)
            doc->GetSelection()->Add(obj, true, false);
        // Seeded with the wrong value in each case, so an output left unwritten is caught even
        // where false is expected.
        bool multi = !c.multi;
        EXPECT_EQ(doc->SelectionHasText(c.only, &multi), c.has) << c.selected.size() << c.only;
        EXPECT_EQ(multi, c.multi) << c.selected.size() << c.only;
    }
    EXPECT_TRUE(doc->SelectionHasText(true, nullptr)); // the last case, without asking for the lines
}

TEST_F(DocTest, NewJobWithoutRequestShowsTheJobSetupForm)
{
    KorvaneCadDoc doc(&frame);
    // Set beforehand so that the check after OnNewDocument shows the flag being cleared and not
    // just never set.
    doc.SetModifiedFlag(true);
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetTitle(), "Novo");
    vcCadLayerManager* layers = doc.GetLayerManager();
    // One ordinary layer and the toolpath preview layer.
    ASSERT_EQ(layers->GetLayerCount(), 2);
    POSITION pos = layers->GetHeadPosition();
    QStringList names;
    while (pos)
        names << vcCadLayerManager::GetNext(pos)->GetName();
    EXPECT_TRUE(names.contains("Camada 1"));
    EXPECT_TRUE(layers->GetToolpathPreviewLayer(false));
    EXPECT_EQ(layers->GetToolpathPreviewLayer(false)->GetName(), "Previsão de percursos");
    EXPECT_GE(Index(frame.log, "ShowNewJobSetupForm"), 0);
    // Without a pending request the set-up form takes over, so the toolpath positions are not
    // loaded and the startup mode is not changed. The test with a request expects the reverse of
    // all three.
    EXPECT_LT(Index(frame.log, "LoadToolpathPosData"), 0);
    EXPECT_LT(Index(frame.log, "SetStartupMode 0"), 0);
    EXPECT_EQ(frame.posted, (std::vector<unsigned>{32917, 32922, 32918, 33047}));
    // The posted commands have to come after the simulation call, and the shared log is what makes
    // the two comparable.
    EXPECT_LT(Index(frame.log, "SimulateToolpath"), Index(frame.log, "post 32917"));
}

TEST_F(DocTest, NewJobThroughRequestTakesBlockAndTitle)
{
    struct Case
    {
        QString title;
        QString expected;
    };
    // An empty title falls back to the default one, so both ways of naming the job pass through
    // the same checks.
    for (const Case& c : {Case{"Placa", "Placa"}, Case{QString(), "Novo"}}) {
        // The frame outlives each pass of the loop, so lines from the previous document would
        // otherwise be found by the searches below.
        frame.log.clear();
        frame.posted.clear();
        auto* block = new mcMaterialBlock;
        // An inch block of 24 x 12 x 0.75, chosen to differ from the millimetre block of SetUp.
        // The unit, width and thickness checks can then pass only if the request's block has
        // replaced the process-wide one.
        block->SetBlock(false, 24.0, 12.0, 0.75, BLC, gePoint2(0.0, 0.0), Z_TOP);
        KorvaneCadDoc doc(&frame);
        {
            KorvaneNewDocumentRequest request(c.title, block);
            // Constructing the request is enough to make it pending, and leaving the inner block
            // ends that. No separate call registers or removes it.
            EXPECT_EQ(KorvaneNewDocumentRequest::GetPending(), &request);
            ASSERT_TRUE(doc.OnNewDocument());
        }
        EXPECT_EQ(KorvaneNewDocumentRequest::GetPending(), nullptr);
        EXPECT_EQ(doc.GetTitle(), c.expected);
        EXPECT_FALSE(mcGetMaterialBlock().IsInMM());
        EXPECT_DOUBLE_EQ(mcGetMaterialBlock().GetWidth(), 24.0);
        EXPECT_DOUBLE_EQ(mcGetMaterialBlock().GetThickness(), 0.75);
        EXPECT_LT(Index(frame.log, "ShowNewJobSetupForm"), 0);
        EXPECT_GE(Index(frame.log, "LoadToolpathPosData"), 0);
        const QStringList tail = {"post 32917",       "post 32922",       "post 32918",
                                  "SetStartupMode 0", "ShowDrawingTab 1", "post 33047"};
        // Only the last six lines are compared, so earlier logging may change freely. The order
        // within them is fixed: the drawing tab is shown before the last command is posted.
        EXPECT_EQ(frame.log.mid(frame.log.size() - tail.size()), tail);
    }
}

// The document is watched from inside its own destruction through two frame hooks, one when the
// modeless panels go and one when the toolbox is emptied. The shared log then gives the order of
// the steps, including the deletion of a tool.
TEST_F(DocTest, DestructionRunsInItsOrder)
{
    QStringList shared;
    frame.sharedLog = &shared;
    // These values all start as the opposite of what is expected, or as -1, so a hook that never
    // runs fails the test.
    bool closingSeen = false;
    bool partsAtPanels = false;
    bool snapDocumentAtPanels = true;
    int layersLeft = -1;
    bool partsAtToolbox = true;
    int layersAtToolbox = -1;
    int toolsAtToolbox = -1;
    mcToolpathManager& manager = mcGetToolpathManager();
    // Counted relative to the start, because other monitors may already be registered. Each
    // document adds one and must take it away again.
    const int monitors = manager.GetMonitorCount();
    {
        auto doc = NewJob();
        EXPECT_EQ(manager.GetMonitorCount(), monitors + 1);
        // The hooks run while doc.reset() is deleting the document, and by then the unique_ptr is
        // already null. They need a plain pointer taken beforehand.
        KorvaneCadDoc* raw = doc.get();
        raw->GetToolManager()->AddTool(new LoggingViewTool("vcLoggingTool", raw, &shared));
        frame.onDeleteModelessPanels = [&, raw] {
            // At this first step the document already reports that it is closing, yet its guides,
            // grid and both layers still exist. Only the snap manager has been detached.
            closingSeen = raw->IsClosing();
            layersLeft = raw->GetLayerManager()->GetLayerCount();
            partsAtPanels = raw->GetGuideManager() && raw->GetSnapGrid();
            snapDocumentAtPanels = vcSnapManager::Instance().GetDocument() != nullptr;
        };
        frame.onRecord = [&, raw](const QString& line) {
            if (line != "EmptyDrawingToolbox")
                return;
            // Here "or" is used where the panel hook uses "and": one surviving part is enough to
            // fail, while the panel hook needs both to be present.
            partsAtToolbox = raw->GetGuideManager() || raw->GetSnapGrid();
            layersAtToolbox = raw->GetLayerManager()->GetLayerCount();
            toolsAtToolbox = raw->GetToolManager()->GetCount();
        };
        mcToolpath* toolpath = MakeSquareToolpath("T").release();
        ASSERT_TRUE(manager.AddToolpath(toolpath));
        const UUID id = toolpath->GetUUID();
        // Gives the destruction a toolpath and a preview to clear, so the empty manager checked
        // below is a result of it.
        doc->SetToolpathPreview(Squares(1), &id, 0, 6.0, true, false);
        // Drops the lines from setting up, so the positions found below belong to the destruction
        // alone.
        shared.clear();
        doc.reset();
    }
    // The hook keeps the pointer to the document that has just been deleted, so it is taken off
    // before the frame records anything more.
    frame.onRecord = nullptr;
    EXPECT_TRUE(closingSeen);
    EXPECT_EQ(layersLeft, 2);
    EXPECT_TRUE(partsAtPanels);
    EXPECT_FALSE(snapDocumentAtPanels);
    // Guides, grid and layers are gone before the application's clean-up; the tools go with the members.
    EXPECT_FALSE(partsAtToolbox);
    EXPECT_EQ(layersAtToolbox, 0);
    // The 19 standard tools and the logging one. They are all still there at this step.
    EXPECT_EQ(toolsAtToolbox, 20);
    EXPECT_EQ(manager.GetCount(), 0);
    EXPECT_EQ(manager.GetMonitorCount(), monitors);
    const int panels = Index(shared, "DeleteModelessPanels");
    const int toolbox = Index(shared, "EmptyDrawingToolbox");
    const int startup = Index(shared, "SetFrameStartupMode 1");
    const int tool = Index(shared, "delete vcLoggingTool");
    ASSERT_GE(panels, 0);
    EXPECT_LT(panels, toolbox);
    EXPECT_LT(toolbox, startup);
    // The tool manager is destroyed as a member, after the destructor's body has finished, so a
    // tool may not rely on guides, grid or layers when it is deleted.
    EXPECT_LT(startup, tool);
}

TEST_F(DocTest, ClosingAFrameGoesThroughTheCloseCommand)
{
    struct Case
    {
        bool answer; // the save question: false for Cancel, true for No (or a saved Yes)
        bool modifiedAfter;
        bool closePosted;
    };
    for (const Case& c : {Case{false, true, false}, Case{true, false, true}}) {
        KorvaneCadDoc doc(&frame);
        frame.posted.clear();
        frame.closeAnswers = {c.answer};
        doc.SetModifiedFlag(true);
        // False in both cases: the frame is never closed directly. When the question is answered
        // with false the document stays modified and nothing is posted. When it is answered with
        // true the flag is cleared and the close is posted as a command.
        EXPECT_FALSE(doc.CanCloseFrame());
        EXPECT_EQ(doc.IsModified(), c.modifiedAfter);
        EXPECT_EQ(frame.posted == std::vector<unsigned>{57602}, c.closePosted);
        EXPECT_GE(Index(frame.log, "CloseDocument 0 -> " + QString::number(int(c.answer))), 0);
    }
}

TEST_F(DocTest, SerializeOnlyReports)
{
    KorvaneCadDoc doc(&frame);
    fwMemFile file;
    fwArchive ar(&file, fwArchive::store);
    doc.Serialize(ar);
    ASSERT_EQ(messages.messages.size(), 1u);
    // The leading space belongs to the text and is compared too.
    EXPECT_EQ(messages.messages[0].text, " KorvaneCadDoc::Serialize called!");
}

TEST_F(DocTest, UndoTextsFollowTheNewestStateAndTheBusyCount)
{
    auto doc = NewJob();
    QString text;
    EXPECT_FALSE(doc->GetUndoMenuItem(&text));
    // The bare word is written even when the answer is false, so a menu can show the text without
    // looking at the result.
    EXPECT_EQ(text, "Desfazer");
    EXPECT_FALSE(doc->AddUndoState(nullptr));
    EXPECT_FALSE(doc->IsModified());
    UUID id{};
    EXPECT_FALSE(doc->GetLastUndoStateId(&id));

    // The second argument asks for a group and the third for an undo state, the fifth for an
    // outline. The sixth collects the new objects and the last picks the sheet. The third is true
    // here, which is why an undo text appears next.
    doc->AddContours(Squares(2), false, true, 0, false, nullptr, -1);
    EXPECT_FALSE(doc->IsModified()); // AddContours leaves the flag to its callers
    EXPECT_TRUE(doc->GetUndoMenuItem(&text));
    EXPECT_EQ(text, "Desfazer Criar Vector(es)");
    UUID first{};
    EXPECT_TRUE(doc->GetLastUndoStateId(&first));

    vcCadLayer* layer = doc->GetLayerManager()->GetActiveLayer();
    doc->GetSelection()->Add(layer->GetObjects().GetHead(), true, false);
    geBox2 box;
    doc->DeleteSelection(box);
    // The box comes back valid, holding an area the caller can use after the objects have left the
    // layer.
    EXPECT_FALSE(box.IsInvalid());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(doc->GetUndoMenuItem(&text));
    EXPECT_EQ(text, "Desfazer Apagar Vectores");
    EXPECT_TRUE(doc->GetLastUndoStateId(&id));
    EXPECT_NE(id, first);

    {
        bool busy = false;
        // The document counts as busy while this object lives. Undo is then refused and its text
        // falls back to the bare word, although states are waiting. The layer therefore still
        // holds one square until the block ends.
        utWorkingFlag working(&busy);
        EXPECT_FALSE(doc->GetUndoMenuItem(&text));
        EXPECT_EQ(text, "Desfazer");
        doc->OnEditUndo(); // refused while busy
        EXPECT_EQ(layer->GetCount(), 1);
    }
    // With the busy state over, the same call brings the deleted square back, from one to two. The
    // deletion moves to the redo side, and the creation is the newest undo state again.
    doc->OnEditUndo();
    EXPECT_EQ(layer->GetCount(), 2);
    EXPECT_TRUE(doc->GetRedoMenuItem(&text));
    EXPECT_EQ(text, "Refazer Apagar Vectores");
    EXPECT_TRUE(doc->GetUndoMenuItem(&text));
    EXPECT_EQ(text, "Desfazer Criar Vector(es)");
}

TEST_F(DocTest, UndoReselectsTheSurvivorsAndTellsTheTool)
{
    // Outlives the job for the same reason as in SwitchingTools: the logging tool writes here when
    // the document deletes it.
    QStringList tools;
    auto doc = NewJob();
    doc->GetToolManager()->AddTool(new LoggingViewTool("vcLoggingTool", doc.get(), &tools));
    doc->SetCurrentTool("vcLoggingTool");
    doc->AddContours(Squares(3), false, true, 0, false, nullptr, -1);
    vcCadLayer* layer = doc->GetLayerManager()->GetActiveLayer();
    // The pointers are collected before anything is deleted. After the deletion only objs[2] is
    // used, since it never leaves the layer.
    std::vector<vcCadObject*> objs;
    for (POSITION pos = layer->GetObjects().GetHeadPosition(); pos;)
        objs.push_back(vcCadObjectList::GetNext(pos));
    ASSERT_EQ(objs.size(), 3u);

    // With an empty redo list, redo leaves the selection as it is.
    doc->GetSelection()->Add(objs[2], true, false);
    doc->OnEditRedo();
    EXPECT_TRUE(objs[2]->IsSelected());

    // Delete the first two, select the third, undo: the first two come back unselected, the third stays selected.
    doc->ClearSelection();
    doc->GetSelection()->Add(objs[0], true, false);
    doc->GetSelection()->Add(objs[1], true, false);
    geBox2 box;
    doc->DeleteSelection(box);
    doc->GetSelection()->Add(objs[2], true, false);
    // Cleared so that the undo and redo lines can come only from the two calls below.
    tools.clear();
    doc->OnEditUndo();
    EXPECT_EQ(layer->GetCount(), 3);
    EXPECT_EQ(doc->GetSelection()->GetCount(), 1);
    EXPECT_TRUE(objs[2]->IsSelected());
    EXPECT_TRUE(tools.contains("tool vcLoggingTool undo"));
    doc->OnEditRedo();
    EXPECT_TRUE(tools.contains("tool vcLoggingTool redo"));
    // Redo deletes the first two again, so the layer goes from three objects back to one.
    EXPECT_EQ(layer->GetCount(), 1);
}

// Writes its name and the phase to a list it doesn't own and gives a fixed answer. The answer is
// what the drawing test is about: once a callback says true, the ones after it are not asked.
class RecordingCallback : public vcdDrawDocEventCB
{
public:
    RecordingCallback(const QString& name, bool answer, QStringList* log) : m_name(name), m_answer(answer), m_log(log)
    {
    }
    bool OnDrawDocument(KorvaneCadDoc*, vcCadView*, bool before) override
    {
        *m_log << QStringLiteral("%1 %2").arg(m_name, before ? "before" : "after");
        return m_answer;
    }

private:
    QString m_name;
    bool m_answer;
    QStringList* m_log;
};

TEST_F(DocTest, DrawRunsItsPartsInOrder)
{
    QStringList shared;
    KorvaneCadDoc doc(&frame);
    doc.GetToolManager()->AddTool(new LoggingViewTool("vcLoggingTool", &doc, &shared));
    doc.SetCurrentTool("vcLoggingTool");
    RecordingCallback first("first", true, &shared);
    RecordingCallback second("second", false, &shared);
    doc.AddDrawCallback(&first);
    doc.AddDrawCallback(&second);
    // A horizontal guide through the middle of a 100 x 100 frame showing (0, 0) to (100, 100).
    vcCadViewFrame frameView;
    frameView.SetClientSize(100, 100);
    ASSERT_TRUE(frameView.ZoomToBox(geBox2(gePoint2(0, 0), gePoint2(100, 100)), 0.0));
    doc.GetGuideManager()->AddGuide(new vcGuideLine(0.0, 50.0, 0.0));
    // The pixel is found through the view's own mapping, so the check doesn't depend on how the
    // frame rounds or flips the y axis.
    const QPoint onGuide = frameView.WorldToScreen(gePoint2(30.0, 50.0));
    // The mask drops the alpha byte and leaves the colour. The pixel must be white before drawing,
    // or the later difference would not show that the guide was drawn.
    ASSERT_EQ(frameView.Frame().pixel(onGuide) & 0xffffff, 0xffffffu);
    shared.clear();
    doc.Draw(&frameView);
    // The second callback is missing in both phases because the first one answered true. The
    // tool's two calls are nested between the "before" and "after" of the callback.
    EXPECT_EQ(shared, (QStringList{"first before", "tool vcLoggingTool before", "tool vcLoggingTool after",
                                   "first after"}));
    EXPECT_NE(frameView.Frame().pixel(onGuide) & 0xffffff, 0xffffffu);
    // Without a view nothing is drawn.
    shared.clear();
    doc.Draw(nullptr);
    EXPECT_TRUE(shared.isEmpty());
}

TEST_F(DocTest, AddContoursModesAndSheets)
{
    auto doc = NewJob();
    vcCadLayerManager* layers = doc->GetLayerManager();
    ASSERT_TRUE(layers->SetupSheets(2, geBox2(gePoint2(0, 0), gePoint2(100, 100)), false));
    ASSERT_EQ(layers->GetSheetManager().GetSheetCount(), 2);
    vcCadLayer* layer = layers->GetActiveLayer();
    layer->SetVisible(false);

    // A sheet past the last becomes sheet 0; the hidden active layer is shown.
    vcCadObjectList collected(false);
    vcCadObject* first = doc->AddContours(Squares(2), false, false, 0, false, &collected, 7);
    ASSERT_TRUE(first);
    EXPECT_TRUE(layer->IsVisible());
    EXPECT_EQ(first->GetSheetIndex(), 0);
    // Ungrouped contours become one object each, while the return value is a single object. The
    // list is how a caller gets hold of both.
    EXPECT_EQ(collected.GetCount(), 2);
    // No undo state was asked for, so none is made even though the layer changed.
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 0);

    // Sheet 1 is kept; one contour grouped is still a group.
    auto* group = dynamic_cast<vcCadObjectGroup*>(doc->AddContours(Squares(1), true, true, 0, false, nullptr, 1));
    ASSERT_TRUE(group);
    EXPECT_FALSE(dynamic_cast<vcCadToolpathOutline*>(group));
    EXPECT_EQ(group->GetCount(), 1);
    EXPECT_EQ(group->GetSheetIndex(), 1);
    // The two single squares and the group, which counts as one object whatever it holds.
    EXPECT_EQ(layer->GetCount(), 3);

    // The outline argument is enough to put both contours into one object, although grouping isn't
    // asked for.
    auto* outline =
        dynamic_cast<vcCadToolpathOutline*>(doc->AddContours(Squares(2), false, false, 0, true, nullptr, -1));
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->GetCount(), 2);

    // Null and empty groups make nothing (the empty one is taken and deleted).
    EXPECT_EQ(doc->AddContours(nullptr, false, true, 0, false, nullptr, -1), nullptr);
    EXPECT_EQ(doc->AddContours(new vdContourGroup(true), true, true, 0, false, nullptr, -1), nullptr);
    // Three objects and the outline make four, and the null and empty calls add nothing.
    EXPECT_EQ(layer->GetCount(), 4);
}

TEST_F(DocTest, FilterSelectionDropsWhatRefuses)
{
    auto doc = NewJob();
    doc->AddContours(Squares(2), false, false, 0, false, nullptr, -1);
    vcCadLayer* layer = doc->GetLayerManager()->GetActiveLayer();
    for (POSITION pos = layer->GetObjects().GetHeadPosition(); pos;)
        doc->GetSelection()->Add(vcCadObjectList::GetNext(pos), true, false);
    // The result is the number of objects dropped from the selection, not the number that stay.
    EXPECT_EQ(doc->FilterSelection(vcCadObject::kTransformRescale), 0);
    EXPECT_EQ(doc->GetSelection()->GetCount(), 2);

    mcToolpath* toolpath = MakeSquareToolpath("T").release();
    ASSERT_TRUE(mcGetToolpathManager().AddToolpath(toolpath));
    const UUID id = toolpath->GetUUID();
    doc->SetToolpathPreview(Squares(1), &id, 0, 6.0, true, false);
    vcCadToolpathPreview* preview = doc->FindToolpathPreview(id);
    ASSERT_TRUE(preview);
    doc->GetSelection()->Add(preview, true, false);
    // The preview refuses rescaling and is dropped, so the selection goes from three back to the
    // two squares.
    EXPECT_EQ(doc->FilterSelection(vcCadObject::kTransformRescale), 1);
    EXPECT_EQ(doc->GetSelection()->GetCount(), 2);
    EXPECT_FALSE(preview->IsSelected());
}

TEST_F(DocTest, DeleteSelectionNeedsAView)
{
    KorvaneCadDoc doc(&frame);
    doc.OnNewDocument();
    doc.AddContours(Squares(1), false, false, 0, false, nullptr, -1);
    vcCadLayer* layer = doc.GetLayerManager()->GetActiveLayer();
    doc.GetSelection()->Add(layer->GetObjects().GetHead(), true, false);
    // Valid on purpose: the call must make the box invalid even when it refuses, so a caller can't
    // mistake an old area for a deleted one.
    geBox2 box(gePoint2(1, 1), gePoint2(2, 2));
    doc.DeleteSelection(box);
    EXPECT_TRUE(box.IsInvalid());
    EXPECT_EQ(layer->GetCount(), 1);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(DocTest, RemovedToolpathTakesItsPreviewsFromEveryLayer)
{
    auto doc = NewJob();
    mcToolpathManager& manager = mcGetToolpathManager();
    mcToolpath* toolpath = MakeSquareToolpath("T").release();
    ASSERT_TRUE(manager.AddToolpath(toolpath));
    const UUID id = toolpath->GetUUID();
    doc->SetToolpathPreview(Squares(1), &id, 1, 0.0, true, true);
    doc->SetToolpathPreview(Squares(2), &id, 1, 0.0, true, true);
    vcCadLayer* previews = doc->GetLayerManager()->GetToolpathPreviewLayer(false);
    // The second call replaces the first preview, because a toolpath has at most one on this
    // layer.
    ASSERT_EQ(previews->GetCount(), 1);
    vcCadToolpathPreview* preview = doc->FindToolpathPreview(id);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->GetStyle(), 1);
    EXPECT_TRUE(preview->HasStartMarkers());
    EXPECT_TRUE(doc->IsModified());

    // Moved to an ordinary layer and selected: not found there, but deleted with the toolpath.
    vcCadLayer* ordinary = doc->GetLayerManager()->FindLayerWithName("Camada 1");
    ASSERT_TRUE(previews->MoveObjectTo(preview->GetId(), ordinary));
    doc->GetSelection()->Add(preview, true, false);
    // The search looks only at the preview layer, so null doesn't mean that no preview exists
    // elsewhere.
    EXPECT_EQ(doc->FindToolpathPreview(id), nullptr);
    const int before = frame.invalidations;
    // The document is told as a monitor of the manager. It removes the preview from the ordinary
    // layer and from the selection too, so no deleted object stays selected, and then redraws.
    EXPECT_TRUE(manager.DeleteToolpath(id));
    EXPECT_EQ(ordinary->GetCount(), 0);
    EXPECT_TRUE(doc->GetSelection()->IsEmpty());
    EXPECT_GT(frame.invalidations, before);
    // Nothing is left to remove, which is reported as false.
    EXPECT_FALSE(doc->RemoveToolpathPreview(id, true));
}

TEST_F(DocTest, OutlineOfAToolpath)
{
    auto doc = NewJob();
    mcToolpathManager& manager = mcGetToolpathManager();
    mcToolpath* toolpath = MakeSquareToolpath("T").release();
    ASSERT_TRUE(manager.AddToolpath(toolpath));
    // Cleared so that the comparison with the whole log below can demand a single line.
    frame.log.clear();
    QImage* picture = new QImage(4, 4, QImage::Format_RGB32);
    picture->fill(Qt::gray);
    const gePoint2 corner(10.0, 10.0);
    // The picture is handed over and not deleted here. It is placed with its corner at (10, 10)
    // and a size of 10 x 10.
    doc->AddToolpathOutline(toolpath, picture, &corner, 10.0, 10.0);
    vcCadLayer* layer = doc->GetLayerManager()->GetActiveLayer();
    ASSERT_EQ(layer->GetCount(), 1);
    auto* outline = dynamic_cast<vcCadToolpathOutline*>(layer->GetObjects().GetHead());
    ASSERT_TRUE(outline);
    EXPECT_EQ(outline->GetCount(), 1);
    ASSERT_EQ(outline->GetToolpathIdCount(), 1);
    EXPECT_EQ(outline->GetToolpathId(0), toolpath->GetUUID());
    EXPECT_TRUE(outline->GetImage());
    // The link runs both ways: the outline holds the toolpath's UUID, and the toolpath's entity
    // group holds the outline's id. Both sides have to be kept in step.
    auto* group = dynamic_cast<veEntityGroup*>(toolpath->GetEntityGroup());
    ASSERT_TRUE(group);
    ASSERT_EQ(group->GetCount(), 1);
    EXPECT_EQ(group->GetIdAt(0), outline->GetId());
    // The rectangle round the cut: 10 .. 20 both ways.
    const geBox2& box = outline->GetChildren().front()->GetBoundingBox();
    EXPECT_NEAR(box.MinX(), 10.0, 1e-6);
    EXPECT_NEAR(box.MaxY(), 20.0, 1e-6);
    EXPECT_EQ(frame.log, QStringList{"Show3dView"});
    QString text;
    doc->GetUndoMenuItem(&text);
    EXPECT_EQ(text, "Desfazer Criar Vector(es)");
    doc->AddToolpathOutline(nullptr, nullptr, nullptr, 0.0, 0.0);
    EXPECT_EQ(layer->GetCount(), 1);
}

TEST_F(DocTest, GatheringReportsTheStateFlagOfEveryContributor)
{
    auto doc = NewJob();
    bool flag = false;
    EXPECT_EQ(doc->GetEntityGroupContours(nullptr, &flag, true), nullptr);
    veEntityGroup empty;
    EXPECT_EQ(doc->GetEntityGroupContours(&empty, &flag, true), nullptr);
    // A null or empty entity group gives null without a message, unlike a selection in which
    // nothing is suitable.
    EXPECT_TRUE(messages.messages.empty());

    auto* group = dynamic_cast<vcCadObjectGroup*>(doc->AddContours(Squares(2), true, false, 0, false, nullptr, -1));
    vcCadObject* plain = doc->AddContours(Squares(1), false, false, 0, false, nullptr, -1);
    ASSERT_TRUE(group && plain);
    veEntityGroup both;
    both.AddId(group->GetId());
    both.AddId(plain->GetId());
    // The caller owns the returned group.
    std::unique_ptr<vdContourGroup> contours(doc->GetEntityGroupContours(&both, &flag, true));
    ASSERT_TRUE(contours);
    // Two from the group's members and one from the plain vector.
    EXPECT_EQ(contours->GetCount(), 3);
    EXPECT_TRUE(flag);
    // Each contour carries the UUID of the object it came from: the group's members, then the plain vector.
    POSITION pos = contours->GetHeadPosition();
    EXPECT_EQ(vdContourGroup::GetNext(pos)->GetUUID(), group->GetChildren()[0]->GetId());
    EXPECT_EQ(vdContourGroup::GetNext(pos)->GetUUID(), group->GetChildren()[1]->GetId());
    EXPECT_EQ(vdContourGroup::GetNext(pos)->GetUUID(), plain->GetId());

    // The group hands the report to its members: one member without the flag clears it.
    group->GetChildren()[1]->SetFlag(vcCadObject::kStateFlag20, false);
    contours.reset(doc->GetEntityGroupContours(&both, &flag, true));
    EXPECT_FALSE(flag);
    // Only the group is selected now, so two contours come back. The flag is still false because
    // the member that lost it is among them.
    doc->GetSelection()->Add(group, true, false);
    contours.reset(doc->GetSelectedContours(&flag));
    ASSERT_TRUE(contours);
    EXPECT_EQ(contours->GetCount(), 2);
    EXPECT_FALSE(flag);

    // A selection of objects that add no contour (a preview): message 102 and null.
    doc->ClearSelection();
    mcToolpath* toolpath = MakeSquareToolpath("T").release();
    ASSERT_TRUE(mcGetToolpathManager().AddToolpath(toolpath));
    const UUID id = toolpath->GetUUID();
    doc->SetToolpathPreview(Squares(1), &id, 0, 6.0, true, false);
    doc->GetSelection()->Add(doc->FindToolpathPreview(id), true, false);
    messages.messages.clear();
    // Set to false first, because the call is expected to write true: nothing contributed a
    // contour, so nothing could clear the flag.
    flag = false;
    EXPECT_EQ(doc->GetSelectedContours(&flag), nullptr);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].text.contains("Nenhuns vectores adequados seleccionados."));
    EXPECT_TRUE(flag);
    doc->ClearSelection();
    EXPECT_EQ(doc->GetSelectedContours(&flag), nullptr);
    EXPECT_EQ(messages.messages.size(), 1u); // an empty selection says nothing
}

TEST_F(DocTest, TitleLayoutRecordsAndTransforms)
{
    auto doc = NewJob();
    doc->SetTitleFromPath(QStringLiteral("/home/ana/Trabalhos/Placa da porta.krf"));
    EXPECT_EQ(doc->GetTitle(), "Placa da porta");
    // An empty path leaves the title as it was and doesn't blank it.
    doc->SetTitleFromPath(QString());
    EXPECT_EQ(doc->GetTitle(), "Placa da porta");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(doc->GetNoteDialogRect(i), -1);
    EXPECT_TRUE(doc->GetPaneLayoutFlag());
    EXPECT_TRUE(doc->GetOutlineImageFlag());

    doc->AddContours(Squares(1), false, false, 0, false, nullptr, -1);
    doc->GetLayerManager()->GetActiveLayer()->SetVisible(false);
    // Shifts by 100 in x and 50 in y. The square's corner at (0, 0) lands on (100, 50), which also
    // shows that objects on a hidden layer are moved and measured.
    const geMatrix3 shift(geVector3(1.0, 0.0, 100.0), geVector3(0.0, 1.0, 50.0), geVector3(0.0, 0.0, 1.0));
    doc->TransformAllObjects(shift);
    geBox2 box;
    doc->GetDrawingBounds(box);
    EXPECT_DOUBLE_EQ(box.MinX(), 100.0);
    EXPECT_DOUBLE_EQ(box.MinY(), 50.0);

    // Without a view nothing needs one: no redraw, no zoom.
    doc->RemoveView(&view);
    EXPECT_EQ(doc->GetCadView(), nullptr);
    frame.log.clear();
    doc->RedrawView(true);
    doc->ZoomToJob(0.0);
    EXPECT_TRUE(frame.log.isEmpty());
}

TEST_F(DocTest, BoundsAndZoom)
{
    auto doc = NewJob();
    geBox2 box;
    doc->GetDrawingBounds(box);
    EXPECT_TRUE(box.IsInvalid());
    doc->AddContours(Squares(2), false, false, 0, false, nullptr, -1);
    doc->GetLayerManager()->GetActiveLayer()->SetVisible(false);
    doc->GetDrawingBounds(box);
    // The second square starts at 10 and is 5 wide. Hiding the layer doesn't take it out of the
    // drawing bounds.
    EXPECT_DOUBLE_EQ(box.MaxX(), 15.0);
    mcGetMaterialBlock().SetBlock(true, 50.0, 40.0, 10.0, BLC, gePoint2(5.0, 5.0), Z_TOP);
    doc->GetJobBounds(box);
    // The job bounds are those of the block alone, which starts at 5. The squares starting at 0
    // don't widen them.
    EXPECT_DOUBLE_EQ(box.MinX(), 5.0);
    frame.log.clear();
    doc->ZoomToJob(0.1);
    // The zoom covers the block and the drawing together. The squares give the minimum of 0 and 0,
    // and the block gives 5 + 50 = 55 and 5 + 40 = 45. The 0.1 is passed on unchanged.
    EXPECT_EQ(frame.log, QStringList{"ZoomToBox 0 0 55 45 0.1"});
    int min = -1, max = -1;
    doc->GetFadeRange(&min, &max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 230);
    EXPECT_EQ(doc->GetDefaultFade(), 120);
}

} // namespace

namespace {

TEST(DocReliefImages, PreviewPictureOfAHeightModel)
{
    EXPECT_EQ(KorvaneCadDoc::CreateReliefPreviewImage(nullptr), nullptr);
    // Equal heights: every valid cell black, unset cells green; rows upwards, so cell (0, 0) is the last line.
    cmMeshModel flat(3, 2, 3.0, 2.0);
    // Every cell but (2, 0) gets the same height, so there is one unset cell to find and no height
    // range to scale by.
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y)
            if (x != 2 || y != 0)
                flat.SetHeight(x, y, 1.5f);
    std::unique_ptr<QImage> picture(KorvaneCadDoc::CreateReliefPreviewImage(&flat));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), QSize(3, 2));
    EXPECT_EQ(picture->pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(picture->pixel(2, 1), qRgb(0, 255, 0));
    EXPECT_EQ(picture->pixel(2, 0), qRgb(0, 0, 0));

    // The heights are spread over the greys 0 to 245 from lowest to highest. The middle one is
    // halfway, 0.5 * 245 = 122.5, hence the tolerance of 1. The last height is 0, which counts as
    // a height and not as an unset cell.
    cmMeshModel ramp(3, 1, 3.0, 1.0);
    ramp.SetHeight(0, 0, -2.0f);
    ramp.SetHeight(1, 0, -1.0f);
    ramp.SetHeight(2, 0, 0.0f);
    picture.reset(KorvaneCadDoc::CreateReliefPreviewImage(&ramp));
    ASSERT_TRUE(picture);
    EXPECT_EQ(qRed(picture->pixel(0, 0)), 0);
    EXPECT_NEAR(qRed(picture->pixel(1, 0)), 122, 1);
    EXPECT_NEAR(qRed(picture->pixel(2, 0)), 245, 1);
}

TEST(DocReliefImages, MaskGreysThePictureWhereTheModelHasHeight)
{
    utRecordingMessageSink messages;
    utScopedMessageSink scoped(&messages);
    // Cell (1, 1) is left without a height, for the green pixel expected at the end.
    cmMeshModel model(2, 2, 2.0, 2.0);
    model.SetHeight(0, 0, 1.0f);
    model.SetHeight(1, 0, 1.0f);
    model.SetHeight(0, 1, 1.0f);

    QImage narrow(1, 2, QImage::Format_RGB888);
    narrow.fill(Qt::red);
    // A copy of a QImage keeps its own pixels once the other is written to, so it shows whether
    // the refused call touched the picture.
    const QImage before = narrow;
    EXPECT_FALSE(KorvaneCadDoc::MaskImageWithRelief(&narrow, &model));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Image and mask relief are different sizes!");
    EXPECT_EQ(messages.messages[0].flags, 0x80u);
    EXPECT_EQ(narrow, before);
    EXPECT_FALSE(KorvaneCadDoc::MaskImageWithRelief(nullptr, &model));

    QImage picture(2, 2, QImage::Format_ARGB32);
    picture.setPixel(0, 1, qRgb(255, 255, 255)); // cell (0, 0)
    picture.setPixel(1, 1, qRgb(0, 0, 0));       // cell (1, 0)
    picture.setPixel(0, 0, qRgb(255, 0, 0));     // cell (0, 1)
    picture.setPixel(1, 0, qRgb(9, 9, 9));       // cell (1, 1): no height
    ASSERT_TRUE(KorvaneCadDoc::MaskImageWithRelief(&picture, &model));
    // The picture is converted in place, so the caller's format changes along with its pixels.
    EXPECT_EQ(picture.format(), QImage::Format_RGB888);
    // Grey values are squeezed into 5 to 250: white gives 245 + 5 = 250 and black gives 5.
    EXPECT_EQ(picture.pixel(0, 1), qRgb(250, 250, 250));
    EXPECT_EQ(picture.pixel(1, 1), qRgb(5, 5, 5));
    // Red counts for 0.3 of the brightness, and 0.3 * 245 + 5 = 78.5 is cut down to 78.
    EXPECT_EQ(qRed(picture.pixel(0, 0)), int(0.3 * 245.0 + 5.0));
    // Without a height the old colour is lost and the pixel turns green, the colour the preview
    // picture also uses for unset cells.
    EXPECT_EQ(picture.pixel(1, 0), qRgb(0, 255, 0));
}

} // namespace
