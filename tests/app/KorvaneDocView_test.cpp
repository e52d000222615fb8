// The 2D view's window offscreen over the job document itself: the view paints the job through the document,
// the document's selection tool selects with a click and moves with a drag as one undo step, and the document's
// undo and redo take the move back and forth with the selection kept and the view painted again.

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocFrame.h"
#include "app/KorvaneNewDocumentRequest.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcCadToolpathPreview.h"
#include "drawing/vcSelectionList.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolpathManager.h"
#include "tests/app/KorvaneDocTestSupport.h"
#include "util/utUuid.h"
#include "view2d/vcCadViewWidget.h"
#include "view2d/vcGuideLine.h"
#include "view2d/vcSelectTool.h"
#include "view2d/vcSnap.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class DocView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vcSnapGrid::ResetStatics();
        vcSnapManager::Instance().ResetDefaults();
        vcSnapManager::Instance().snapGeometry = false; // the square's own points would pull the drag
        mcGetToolpathManager().DeleteAllToolpaths();
        mcGetMaterialBlock().SetBlock(true, 100.0, 50.0, 10.0, BLC, gePoint2(0.0, 0.0), Z_TOP);
        doc = std::make_unique<KorvaneCadDoc>(&frame);
        {
            KorvaneNewDocumentRequest request(QString(), new mcMaterialBlock(mcGetMaterialBlock()));
            ASSERT_TRUE(doc->OnNewDocument());
        }
        // As the program shows a job: the window's view is the document's view and its first registered one.
        view = std::make_unique<vcCadViewWidget>();
        view->resize(600, 400);
        view->SetDocument(doc.get());
        doc->AddView(&view->Frame());
        view->show();
        QApplication::processEvents();
        // 5 pixels a unit, the world origin 10 units inside the bottom-left corner.
        vcCadViewFrame& f = view->Frame();
        f.Mapping().SetScale(5.0);
        f.Mapping().SetOrigin(gePoint2(-10, -10));
        f.MappingChanged();
        Paint();
    }
    void TearDown() override
    {
        if (doc)
            doc->RemoveView(&view->Frame());
        view.reset();
        doc.reset();
        vcSnapManager::Instance().ResetDefaults();
        vcSnapGrid::ResetStatics();
        mcGetToolpathManager().DeleteAllToolpaths();
    }

    // The contours of a square, added to the job as the calculators add theirs.
    vcCadObject* AddSquare(double x, double y, double size)
    {
        auto* group = new vdContourGroup(true);
        group->AddTail(vdContourFixture::Read(SquareFixture(x, y, size).toStdString()).front().release());
        vcCadObject* obj = doc->AddContours(group, false, true, KorvaneCadDoc::kCreateVectorsString, false, nullptr, -1);
        doc->RedrawViews(false);
        Paint();
        return obj;
    }
    void Paint()
    {
        view->PaintPending();
        view->Frame().Paint();
    }
    QWidget* Port() { return view->viewport(); }
    QPoint Px(double x, double y) { return view->Frame().WorldToScreen(gePoint2(x, y)); }
    QRgb Pixel(double x, double y) { return view->Frame().Frame().pixel(Px(x, y)) & 0xFFFFFF; }
    void Move(QPoint p)
    {
        QMouseEvent e(QEvent::MouseMove, p, Port()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Port(), &e);
    }
    QString UndoText()
    {
        QString text;
        doc->GetUndoMenuItem(&text);
        return text;
    }

    KorvaneRecordingDocFrame frame;
    std::unique_ptr<KorvaneCadDoc> doc;
    std::unique_ptr<vcCadViewWidget> view;
};

TEST_F(DocView, TheViewWorksOnTheDocumentsOwnParts)
{
    EXPECT_EQ(view->GetDocument(), doc.get());
    EXPECT_EQ(doc->GetView(), &view->Frame());
    EXPECT_EQ(doc->GetCadView(), &view->Frame());
    EXPECT_EQ(vcSnapManager::Instance().GetDocument(), doc.get());
    // The job area comes from the document's material block.
    EXPECT_EQ(view->Frame().Mapping().GetJobBox().MaxX(), 100.0);
    EXPECT_EQ(view->Frame().Mapping().GetJobBox().MaxY(), 50.0);
    // The document's tool switches are the view's: the view hands its input to the document's current tool.
    doc->SetCurrentTool(QStringLiteral("vcZoomTool"));
    EXPECT_TRUE(doc->GetToolManager()->GetCurrentTool()->IsNamed(QStringLiteral("vcZoomTool")));
    doc->ActivateSelectTool(1, false);
    auto* select = dynamic_cast<vcSelectTool*>(doc->GetToolManager()->GetCurrentTool());
    ASSERT_TRUE(select);
    EXPECT_TRUE(select->IsTransformMode());
    doc->ActivateSelectTool(0, false);
    EXPECT_FALSE(select->IsTransformMode());
}

// A window that shows the job without being registered with it is still the job's 2D view: redraws and the zoom to
// the job reach it.
TEST_F(DocView, TheViewShowingTheJobIsItsViewUnregisteredToo)
{
    doc->RemoveView(&view->Frame());
    EXPECT_EQ(doc->GetCadView(), &view->Frame());
    const int before = frame.invalidations;
    doc->RedrawViews(false);
    EXPECT_EQ(frame.invalidations, before + 1);
    doc->ZoomToJob(0.0);
    const geBox2& visible = view->Frame().GetVisibleBox();
    EXPECT_LE(visible.MinX(), 0.0);
    EXPECT_LE(visible.MinY(), 0.0);
    EXPECT_GE(visible.MaxX(), 100.0);
    EXPECT_GE(visible.MaxY(), 50.0);
    EXPECT_LT(visible.XLength(), 120.0);
    // Registered once more, it is redrawn once.
    doc->AddView(&view->Frame());
    doc->RedrawViews(false);
    EXPECT_EQ(frame.invalidations, before + 2);
}

TEST_F(DocView, AClickSelectsADragMovesAsOneStepAndTheDocumentUndoesIt)
{
    vcCadObject* square = AddSquare(20.0, 10.0, 10.0);
    ASSERT_TRUE(square);
    const QRgb white = 0xFFFFFF;
    // The view paints the job's objects through the document.
    EXPECT_NE(Pixel(20.0, 15.0), white);
    EXPECT_EQ(Pixel(25.0, 15.0), white);
    const int undoBefore = doc->GetUndoManager().GetUndoCount();
    doc->SetModifiedFlag(false);

    // A click on the square's left edge selects it, and the status bar hears of it.
    frame.log.clear();
    QTest::mouseClick(Port(), Qt::LeftButton, {}, Px(20.0, 12.0));
    ASSERT_EQ(doc->GetSelection()->GetCount(), 1);
    EXPECT_EQ(doc->GetSelection()->GetHead(), square);
    EXPECT_TRUE(frame.log.contains(QStringLiteral("UpdateStatusBar")));
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), undoBefore);

    // A second click on it shows its transform handles; a drag from the edge then moves it 10 units right and 5 up:
    // one undo state in the document.
    QTest::mouseClick(Port(), Qt::LeftButton, {}, Px(20.0, 12.0));
    bool transformMode = false;
    EXPECT_TRUE(doc->IsSelectToolActive(&transformMode));
    EXPECT_TRUE(transformMode);
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), undoBefore);
    const QPoint from = Px(20.0, 12.0);
    const QPoint to = Px(30.0, 17.0);
    QTest::mousePress(Port(), Qt::LeftButton, {}, from);
    Move(from + (to - from) / 2);
    Move(to);
    Move(to);
    QTest::mouseRelease(Port(), Qt::LeftButton, {}, to);
    Paint();
    EXPECT_NEAR(square->GetBoundingBox().MinX(), 30.0, 1e-9);
    EXPECT_NEAR(square->GetBoundingBox().MinY(), 15.0, 1e-9);
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), undoBefore + 1);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(UndoText(), QStringLiteral("Desfazer Mover"));
    EXPECT_EQ(Pixel(20.0, 15.0), white);
    EXPECT_NE(Pixel(30.0, 23.0), white);

    // Undo through the document: back in place, still selected, painted there again.
    doc->OnEditUndo();
    Paint();
    EXPECT_NEAR(square->GetBoundingBox().MinX(), 20.0, 1e-9);
    EXPECT_NEAR(square->GetBoundingBox().MinY(), 10.0, 1e-9);
    EXPECT_EQ(doc->GetSelection()->GetCount(), 1);
    EXPECT_TRUE(square->IsSelected());
    EXPECT_NE(Pixel(20.0, 15.0), white);
    EXPECT_EQ(Pixel(30.0, 23.0), white);
    QString redo;
    EXPECT_TRUE(doc->GetRedoMenuItem(&redo));
    EXPECT_EQ(redo, QStringLiteral("Refazer Mover"));

    doc->OnEditRedo();
    EXPECT_NEAR(square->GetBoundingBox().MinX(), 30.0, 1e-9);
    EXPECT_TRUE(square->IsSelected());
    // Undone twice, the square goes with its creation.
    doc->OnEditUndo();
    doc->OnEditUndo();
    EXPECT_EQ(doc->GetLayerManager()->GetActiveLayer()->GetCount(), 0);
    EXPECT_EQ(doc->GetSelection()->GetCount(), 0);
}

// The move drag snaps to the job's own guides and grid: a corner of the moved square comes to lie on them.
TEST_F(DocView, TheJobsGuidesAndGridPullTheDrag)
{
    vcCadObject* square = AddSquare(20.0, 10.0, 10.0);
    doc->GetSelection()->Add(square, true, false);
    doc->ActivateSelectTool(1, true);
    const auto drag = [&](gePoint2 to) {
        const QPoint from = Px(square->GetBoundingBox().MinX(), square->GetBoundingBox().MinY() + 2.0);
        QTest::mousePress(Port(), Qt::LeftButton, {}, from);
        Move(Px(to.x, to.y));
        Move(Px(to.x, to.y));
        QTest::mouseRelease(Port(), Qt::LeftButton, {}, Px(to.x, to.y));
    };
    // A guide at y = 33 made through the document: dragged up by 22.6 the bottom (32.6) comes onto it.
    doc->GetGuideManager()->SetShown(true);
    ASSERT_TRUE(doc->CreateHorizontalGuide(&view->Frame(), gePoint2(0.0, 33.0)));
    EXPECT_TRUE(doc->IsModified());
    drag(gePoint2(30.0, 12.0 + 22.6));
    EXPECT_NEAR(square->GetBoundingBox().MinY(), 33.0, 1e-9);
    EXPECT_NEAR(square->GetBoundingBox().MinX(), 30.0, 1e-9);

    // Without guides, the grid of 5 pulls the cursor from (40.5, 35.3) onto (40, 35): the square moves by 10.
    doc->GetGuideManager()->SetShown(false);
    vcSnapGrid::SetSpacing(5.0);
    vcSnapGrid::SetSnapOn(true);
    drag(gePoint2(40.5, 35.3));
    EXPECT_NEAR(square->GetBoundingBox().MinX(), 40.0, 1e-9);
    EXPECT_NEAR(square->GetBoundingBox().MinY(), 33.0, 1e-9);
    vcSnapGrid::SetSnapOn(false);
    EXPECT_EQ(doc->GetUndoManager().GetUndoCount(), 3);
}

// An object that counts the openings of its properties dialog.
class PropertiesContour : public vcCadContour
{
public:
    PropertiesContour(vdContour* contour, int* shown) : vcCadContour(contour), m_shown(shown) {}
    bool HasPropertiesDialog() const override { return true; }
    void ShowPropertiesDialog() override { ++*m_shown; }

private:
    int* m_shown;
};

// A double click on a toolpath preview brings the toolpath tab forward for the toolpath's form; on another object
// it opens the object's properties.
TEST_F(DocView, ADoubleClickOpensTheToolpathOfAPreviewOrTheObjectsProperties)
{
    mcToolpath* toolpath = MakeSquareToolpath("T").release();
    ASSERT_TRUE(mcGetToolpathManager().AddToolpath(toolpath));
    const UUID id = toolpath->GetUUID();
    auto* paths = new vdContourGroup(true);
    paths->AddTail(vdContourFixture::Read(SquareFixture(60.0, 10.0, 10.0).toStdString()).front().release());
    doc->SetToolpathPreview(paths, &id, 0, 0.0, true, false);
    vcCadToolpathPreview* preview = doc->FindToolpathPreview(id);
    ASSERT_TRUE(preview);
    Paint();
    frame.log.clear();
    QTest::mouseDClick(Port(), Qt::LeftButton, {}, Px(60.0, 15.0));
    EXPECT_EQ(frame.log.count(QStringLiteral("ViewToolpathTab")), 1);

    // A preview whose toolpath is not in the list opens nothing.
    UUID other{};
    utUuidCreate(&other);
    auto* more = new vdContourGroup(true);
    more->AddTail(vdContourFixture::Read(SquareFixture(80.0, 10.0, 10.0).toStdString()).front().release());
    doc->SetToolpathPreview(more, &other, 0, 0.0, true, false);
    ASSERT_TRUE(doc->FindToolpathPreview(other));
    EXPECT_FALSE(doc->EditToolpathOfPreview(doc->FindToolpathPreview(other)));
    EXPECT_FALSE(doc->EditToolpathOfPreview(nullptr));
    EXPECT_EQ(frame.log.count(QStringLiteral("ViewToolpathTab")), 1);

    int shown = 0;
    auto* contour = new PropertiesContour(
        vdContourFixture::Read(SquareFixture(20.0, 10.0, 10.0).toStdString()).front().release(), &shown);
    doc->GetLayerManager()->GetActiveLayer()->AddObject(contour, true);
    doc->RedrawViews(false);
    Paint();
    QTest::mouseDClick(Port(), Qt::LeftButton, {}, Px(20.0, 15.0));
    EXPECT_EQ(shown, 1);
}

TEST_F(DocView, ABusyProgramOrAnOpenSetupFormRefusesTheDrag)
{
    vcCadObject* square = AddSquare(20.0, 10.0, 10.0);
    doc->GetSelection()->Add(square, true, false);
    doc->ActivateSelectTool(1, true);
    frame.jobSetupFormOpen = true;
    EXPECT_FALSE(doc->CanEditDocument());
    const QPoint from = Px(20.0, 12.0);
    const QPoint to = Px(30.0, 17.0);
    const auto drag = [&] {
        QTest::mousePress(Port(), Qt::LeftButton, {}, from);
        Move(to);
        Move(to);
        QTest::mouseRelease(Port(), Qt::LeftButton, {}, to);
    };
    drag();
    EXPECT_NEAR(square->GetBoundingBox().MinX(), 20.0, 1e-9);
    EXPECT_EQ(UndoText(), QStringLiteral("Desfazer Criar Vector(es)"));
    frame.jobSetupFormOpen = false;
    EXPECT_TRUE(doc->CanEditDocument());

    // While the program works the press is not taken.
    frame.working = true;
    EXPECT_TRUE(doc->IsWorking());
    drag();
    EXPECT_NEAR(square->GetBoundingBox().MinX(), 20.0, 1e-9);
    frame.working = false;
    drag();
    EXPECT_NEAR(square->GetBoundingBox().MinX(), 30.0, 1e-9);
    EXPECT_EQ(UndoText(), QStringLiteral("Desfazer Mover"));
}

// The job closed while its window still stands: the view is left without a document, so that its paints, clicks
// and its own end no longer reach the closed job.
TEST_F(DocView, AViewOutlivingItsJobIsLeftWithoutIt)
{
    AddSquare(20.0, 10.0, 10.0);
    EXPECT_NE(Pixel(20.0, 15.0), 0xFFFFFFu);
    doc->RemoveView(&view->Frame());
    doc.reset();
    EXPECT_EQ(view->GetDocument(), nullptr);
    EXPECT_EQ(vcSnapManager::Instance().GetDocument(), nullptr);
    view->Frame().Invalidate();
    Paint();
    QTest::mouseClick(Port(), Qt::LeftButton, {}, Px(20.0, 12.0));
    view.reset();
}

} // namespace
