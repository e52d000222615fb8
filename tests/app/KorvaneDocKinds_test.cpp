// The selection tool and the mirror form over both documents the 2D view knows: the stand-in of the tools and the
// job document itself. Ctrl-drag copies from 3 pixels on, the mirror form's copy mirrors the copy and leaves the
// original, G and U group and ungroup, and the context menu joins and closes; a copy that fails transforms nothing.

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocFrame.h"
#include "app/KorvaneNewDocumentRequest.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadObjectGroup.h"
#include "geometry/vdContourFixture.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolpathManager.h"
#include "tests/app/KorvaneDocTestSupport.h"
#include "util/utMessageSink.h"
#include "view2d/vcCadViewWidget.h"
#include "view2d/vcSelectTool.h"
#include "view2d/vcSnap.h"
#include "view2d/vcStandInDocument.h"
#include "view2d/vcTransformFormWidgets.h"
#include "view2d/vcTransformForms.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// One kind of document behind the view.
struct DocKind
{
    // Ends up in the test's full name, so it must be unique and hold just letters, digits and
    // underscores.
    const char* name;
    // True puts a KorvaneCadDoc behind the view, false a vcStandInDocument.
    bool job;
};

// Runs every TEST_P body once per kind of document. Exactly one of job and standIn is set, and doc
// points at that one, so a test works through doc and branches on job where the two kinds differ
// in what they can show.
class DocKinds : public ::testing::TestWithParam<DocKind>
{
protected:
    void SetUp() override
    {
        // Snap grid, snap manager, toolpaths and material block are shared by the whole process,
        // so they are brought to a known state before the document is made.
        vcSnapGrid::ResetStatics();
        vcSnapManager::Instance().ResetDefaults();
        vcSnapManager::Instance().snapGeometry = false; // points of the squares would pull the drags
        mcGetToolpathManager().DeleteAllToolpaths();
        if (GetParam().job) {
            mcGetMaterialBlock().SetBlock(true, 100.0, 50.0, 10.0, BLC, gePoint2(0.0, 0.0), Z_TOP);
            job = std::make_unique<KorvaneCadDoc>(&frame);
            // The request is not handed to OnNewDocument, so it has to be a named local that is
            // still alive during the call. It gets its own copy of the block set just above.
            KorvaneNewDocumentRequest request(QString(), new mcMaterialBlock(mcGetMaterialBlock()));
            ASSERT_TRUE(job->OnNewDocument());
            doc = job.get();
        } else {
            standIn = std::make_unique<vcStandInDocument>();
            // The same 100 by 50 area as the job's block, so both kinds work on equal bounds.
            standIn->SetJobBounds(geBox2(gePoint2(0, 0), gePoint2(100, 50)));
            doc = standIn.get();
        }
        vcSnapManager::Instance().SetDocument(doc);
        view = std::make_unique<vcCadViewWidget>();
        view->resize(600, 400);
        view->SetDocument(doc);
        // The job keeps its own record of views; TearDown takes this one out again while both
        // still exist.
        if (job)
            job->AddView(&view->Frame());
        view->show();
        // Lets the events caused by showing the widget run before the mapping is fixed below.
        QApplication::processEvents();
        vcCadViewFrame& f = view->Frame();
        // Five pixels per unit. The drag test relies on it: 2 pixels are 0.4 units and 3 pixels
        // are 0.6.
        f.Mapping().SetScale(5.0);
        f.Mapping().SetOrigin(gePoint2(-10, -10));
        f.MappingChanged();
        view->PaintPending();
        f.Paint();
    }
    void TearDown() override
    {
        if (job)
            job->RemoveView(&view->Frame());
        // The view holds a pointer to the document, so it goes before either document does.
        view.reset();
        job.reset();
        standIn.reset();
        vcSnapManager::Instance().SetDocument(nullptr);
        vcSnapManager::Instance().ResetDefaults();
        vcSnapGrid::ResetStatics();
        mcGetToolpathManager().DeleteAllToolpaths();
    }

    // Puts the first contour of a fixture text on the active layer. release() gives up the contour
    // to the new object, and the returned pointer is just for looking at it; the tests never
    // delete it.
    vcCadContour* Add(const QString& fixture)
    {
        auto* obj = new vcCadContour(vdContourFixture::Read(fixture.toStdString()).front().release());
        doc->GetLayerManager()->GetActiveLayer()->AddObject(obj, true);
        return obj;
    }
    const vcCadObjectList& Objects() { return doc->GetLayerManager()->GetActiveLayer()->GetObjects(); }
    umUndoRedoManager& Undo() { return job ? job->GetUndoManager() : standIn->Undo(); }
    void UndoStep()
    {
        if (job)
            job->OnEditUndo();
        else
            standIn->UndoStep(true);
    }
    void SelectOnly(vcCadObject* obj)
    {
        doc->GetSelection()->Clear();
        doc->GetSelection()->Add(obj, true, false);
    }
    QWidget* vp() { return view->viewport(); }
    QPoint Px(double x, double y) { return view->Frame().WorldToScreen(gePoint2(x, y)); }
    // The cast is unchecked, so this is valid only while the select tool is the current one.
    vcSelectTool* Select() { return static_cast<vcSelectTool*>(doc->GetToolManager()->GetCurrentTool()); }
    // The event is built by hand because QTest::mouseMove takes neither held buttons nor
    // modifiers, and a drag needs both. For a move, the button that caused the event is NoButton
    // and the held ones go in buttons.
    void Move(QPoint p, Qt::MouseButtons buttons, Qt::KeyboardModifiers m)
    {
        QMouseEvent e(QEvent::MouseMove, p, vp()->mapToGlobal(p), Qt::NoButton, buttons, m);
        QApplication::sendEvent(vp(), &e);
    }
    // Both moves go to the same point, so the total offset is pixels and not twice that.
    void Drag(QPoint from, int pixels, Qt::KeyboardModifiers m)
    {
        QTest::mousePress(vp(), Qt::LeftButton, m, from);
        Move(from + QPoint(pixels, 0), Qt::LeftButton, m);
        Move(from + QPoint(pixels, 0), Qt::LeftButton, m);
        QTest::mouseRelease(vp(), Qt::LeftButton, m, from + QPoint(pixels, 0));
    }

    KorvaneRecordingDocFrame frame;
    utRecordingMessageSink messages;
    // Declared after messages, which it points to, so it is destroyed first.
    utScopedMessageSink sink{&messages};
    std::unique_ptr<KorvaneCadDoc> job;
    std::unique_ptr<vcStandInDocument> standIn;
    // Not owned; points into job or standIn.
    vcViewDocument* doc = nullptr;
    std::unique_ptr<vcCadViewWidget> view;
};

TEST_P(DocKinds, CtrlDragCopiesFromThreePixels)
{
    // The same square goes through both rounds: the 2 pixel drag takes it from 0 to 0.4, and the 3
    // pixel drag starts from there.
    vcCadContour* a = Add(SquareFixture(0, 0, 10));
    for (int pixels : {2, 3}) {
        SCOPED_TRACE(pixels);
        SelectOnly(a);
        Select()->SetTransformMode(true, true);
        const int before = Objects().GetCount();
        // The press point is worked out anew each round, because the left edge has moved after the
        // first.
        Drag(Px(a->GetBoundingBox().MinX(), 2), pixels, Qt::ControlModifier);
        if (pixels == 2) {
            EXPECT_EQ(Objects().GetCount(), before); // the object itself moved
            EXPECT_NEAR(a->GetBoundingBox().MinX(), 0.4, 1e-9);
        } else {
            EXPECT_EQ(Objects().GetCount(), before + 1); // a copy moved, the original stayed
            EXPECT_NEAR(a->GetBoundingBox().MinX(), 0.4, 1e-9);
            EXPECT_NE(doc->GetSelection()->GetHead(), a);
            // The copy starts at 0.4 and moves 3 / 5 = 0.6, which gives 1.0.
            EXPECT_NEAR(doc->GetSelection()->GetHead()->GetBoundingBox().MinX(), 1.0, 1e-9);
        }
    }
    // The copy and its move are one step.
    UndoStep();
    EXPECT_EQ(Objects().GetCount(), 1);
}

TEST_P(DocKinds, TheMirrorFormsCopyIsMirroredAndTheOriginalStays)
{
    vcCadContour* a = Add(SquareFixture(0, 0, 10));
    SelectOnly(a);
    MirrorForm mirror(doc);
    ASSERT_TRUE(mirror.Create(233, nullptr));
    // With this box ticked, the click below must leave two objects instead of moving the one.
    qobject_cast<QCheckBox*>(mirror.GetDlgItem(1113))->setChecked(true);
    qobject_cast<QPushButton*>(mirror.GetDlgItem(1111))->click(); // right
    ASSERT_EQ(Objects().GetCount(), 2);
    EXPECT_NEAR(a->GetBoundingBox().MinX(), 0.0, 1e-9);
    EXPECT_NEAR(a->GetBoundingBox().MaxX(), 10.0, 1e-9);
    // The original ends at 10 and the copy starts 0.002 beyond it. A square looks the same when
    // mirrored, so the position of the boxes carries the check.
    EXPECT_NEAR(doc->GetSelection()->GetHead()->GetBoundingBox().MinX(), 10.002, 1e-9);
    UndoStep();
    EXPECT_EQ(Objects().GetCount(), 1);
    EXPECT_NEAR(a->GetBoundingBox().MinX(), 0.0, 1e-9);
}

TEST_P(DocKinds, GroupAndUngroupKeys)
{
    vcCadContour* a = Add(SquareFixture(0, 0, 10));
    vcCadContour* b = Add(SquareFixture(20, 0, 10));
    doc->GetSelection()->Add(a, true, false);
    doc->GetSelection()->Add(b, true, false);
    view->setFocus();
    QTest::keyClick(view.get(), Qt::Key_G);
    if (job) {
        ASSERT_EQ(Objects().GetCount(), 1);
        EXPECT_TRUE(fwDynamicCast<vcCadObjectGroup>(Objects().GetHead()));
    } else {
        EXPECT_EQ(standIn->GroupCalls(), 1);
    }
    QTest::keyClick(view.get(), Qt::Key_U, Qt::ShiftModifier);
    if (job) {
        EXPECT_EQ(Objects().GetCount(), 2);
        EXPECT_EQ(doc->GetSelection()->GetCount(), 2);
    } else {
        // Comparing the whole vector checks the number of calls as well as the value passed.
        EXPECT_EQ(standIn->UngroupCalls(), std::vector<bool>{true});
    }
}

TEST_P(DocKinds, TheContextMenuJoinsAndCloses)
{
    // Two open lines that share the end point (10, 0). Joined they run (0, 0), (10, 0), (10, 10)
    // and are still open, which leaves something for the close command to do.
    vcCadContour* a = Add(QStringLiteral("contour open\n  p 0 0 0\n  l 10 0 0\nend\n"));
    vcCadContour* b = Add(QStringLiteral("contour open\n  p 10 0 0\n  l 10 10 0\nend\n"));
    doc->GetSelection()->Add(a, true, false);
    doc->GetSelection()->Add(b, true, false);
    // The runner stands in for the popup menu and answers with a command number at once, so no
    // menu waits for input.
    vcSelectTool::MenuRunner() = [](const vcContextMenu&, QPoint) { return 33091; };
    QTest::mousePress(vp(), Qt::RightButton, {}, Px(40, 40));
    vcSelectTool::MenuRunner() = [](const vcContextMenu&, QPoint) { return 33096; };
    if (job) {
        ASSERT_EQ(Objects().GetCount(), 1);
        QTest::mousePress(vp(), Qt::RightButton, {}, Px(40, 40));
        ASSERT_EQ(Objects().GetCount(), 1);
        auto* closed = fwDynamicCast<vcCadContour>(Objects().GetHead());
        ASSERT_TRUE(closed);
        EXPECT_TRUE(closed->IsClosed());
    } else {
        EXPECT_EQ(Objects().GetCount(), 2); // the stand-in has no joins
    }
    // The runner is static and would otherwise stay in place for later tests.
    vcSelectTool::MenuRunner() = nullptr;
}

TEST(DocKindsCopy, AMirrorCopyThatFailsTransformsNothing)
{
    vcStandInDocument doc;
    auto* a = new vcCadContour(vdContourFixture::Read(SquareFixture(0, 0, 10).toStdString()).front().release());
    doc.GetLayerManager()->GetActiveLayer()->AddObject(a, true);
    doc.GetSelection()->Add(a, true, false);
    doc.SetCopyFails(true);
    // Had the mirror gone on without its copy, the original itself would have left 0.
    EXPECT_FALSE(MirrorSelection(&doc, nullptr, 1, doc.GetSelection(), true, false));
    EXPECT_NEAR(a->GetBoundingBox().MinX(), 0.0, 1e-9);
    EXPECT_EQ(doc.GetLayerManager()->GetActiveLayer()->GetCount(), 1);
}

// The lambda makes names such as Documents/DocKinds.GroupAndUngroupKeys/job.
INSTANTIATE_TEST_SUITE_P(Documents, DocKinds, ::testing::Values(DocKind{"standIn", false}, DocKind{"job", true}),
                         [](const ::testing::TestParamInfo<DocKind>& info) { return info.param.name; });

} // namespace
