// The model commands on a job without a window (clearing the working model inside and outside vectors, the
// messages that send the user to the component manager, F8 reaching the attached panel) and the component
// manager's pages: the tree and list follow the job's tree and selection, check boxes show and hide components,
// and the list page's tilt and fade summary.

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneComponentSelection.h"
#include "app/KorvaneDocCommands.h"
#include "app/KorvaneDocFrame.h"
#include "app/KorvaneDocScript.h"
#include "app/KorvaneModelManager.h"
#include "app/KorvaneNewDocumentRequest.h"
#include "app/ui/ComponentManager.h"
#include "drawing/vcCadModelPreview.h"
#include "drawing/veEntityGroup.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolpathManager.h"
#include "resources/kfxStringTable.h"
#include "tests/app/KorvaneDocTestSupport.h"
#include "util/utMessageSink.h"
#include "view3d/cmModelNode.h"
#include "view3d/cmObjectNode.h"
#include "view3d/rlfDrawableRelief.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

constexpr float kUnset = kComponentUnsetHeight;

class ModelCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mcGetToolpathManager().DeleteAllToolpaths();
        mcGetMaterialBlock().SetBlock(true, 100.0, 100.0, 10.0, BLC, gePoint2(0.0, 0.0), Z_TOP);
        doc = std::make_unique<KorvaneCadDoc>(&frame);
        KorvaneNewDocumentRequest request(QString(), new mcMaterialBlock(mcGetMaterialBlock()));
        doc->AddView(&view);
        doc->OnNewDocument();
        models = doc->GetModelManager();
        ASSERT_NE(models, nullptr);
    }
    void TearDown() override
    {
        doc->RemoveView(&view);
        doc.reset();
        mcGetToolpathManager().DeleteAllToolpaths();
    }
    // A component of a 20 x 20 model raised 2 at (x, y).
    cmObjectNode* AddComponent(const QString& name, double x, double y)
    {
        cmMeshModel model(20, 20, 20.0, 20.0);
        model.Fill(2.0f, false);
        model.SetOffset(x, y, 0.0);
        return models->AddComponent(&model, 0, true, name, 0);
    }
    void AddVectors(const QString& fixture)
    {
        auto* group = new vdContourGroup(true);
        for (auto& contour : vdContourFixture::Read(fixture.toStdString()))
            group->AddTail(contour.release());
        doc->AddContours(group, false, false, 0, false, nullptr, -1);
    }
    bool Ran(const QString& text) const
    {
        for (const auto& m : messages.messages)
            if (m.text == text)
                return true;
        return false;
    }
    float WorkingAt(double x, double y) const
    {
        const cmMeshModel* w = models->PeekWorkingModel();
        return w->GetHeight(w->GetCellX(x), w->GetCellY(y));
    }

    KorvaneRecordingDocFrame frame;
    utRecordingMessageSink messages;
    utScopedMessageSink scopedSink{&messages};
    KorvaneDocStandInView view;
    std::unique_ptr<KorvaneCadDoc> doc;
    KorvaneModelManager* models = nullptr;
};

TEST_F(ModelCommandsTest, ClearingInsideVectorsKeepsTheIslandAndAClearThatChangesNothingPointsToTheManager)
{
    ASSERT_TRUE(models->CreateWorkingModel(60000, false, false));
    models->PeekWorkingModel()->Fill(1.0f, false);
    // A square with a square island.
    AddVectors(SquareFixture(20, 20, 60) + SquareFixture(40, 40, 20));
    doc->SelectAllOnSheet(true, true, true);
    EXPECT_TRUE(KorvaneClearModelByVectors(*doc, false, true));
    EXPECT_EQ(WorkingAt(30, 30), kUnset);
    EXPECT_EQ(WorkingAt(50, 50), 1.0f); // the island
    EXPECT_EQ(WorkingAt(10, 10), 1.0f);
    EXPECT_EQ(doc->GetUndoText(0).isEmpty(), false);

    // Outside: the surround and the island go; a clear outside that finds only empty cells changes nothing and,
    // with components, says so.
    EXPECT_TRUE(KorvaneClearModelByVectors(*doc, true, true));
    EXPECT_EQ(WorkingAt(10, 10), kUnset);
    EXPECT_EQ(WorkingAt(50, 50), kUnset);
    doc->ClearSelection();
    ASSERT_NE(AddComponent(QStringLiteral("A"), 0, 0), nullptr);
    doc->ClearSelection();
    AddVectors(SquareFixture(20, 20, 60));
    doc->SelectAllOnSheet(true, true, true);
    messages.messages.clear();
    EXPECT_FALSE(KorvaneClearModelByVectors(*doc, true, true));
    EXPECT_TRUE(Ran(kfxLoadString(570)));
    // Without a selection: message 631.
    doc->ClearSelection();
    messages.messages.clear();
    EXPECT_FALSE(KorvaneClearModelByVectors(*doc, false, true));
    EXPECT_TRUE(Ran(kfxLoadString(631)));
}

TEST_F(ModelCommandsTest, ResettingAnEmptyWorkingModelUnderComponentsSendsTheUserToF8)
{
    ASSERT_NE(AddComponent(QStringLiteral("A"), 10, 10), nullptr);
    ASSERT_NE(models->GetWorkingModel(), nullptr);
    bool ran = false;
    KorvaneExecuteDocCommand(*doc, 33195, {}, &ran);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(Ran(kfxLoadString(569)));
    // F8 without a window: enabled, nothing to show.
    EXPECT_TRUE(KorvaneExecuteDocCommand(*doc, 33189, {}, &ran).enabled);
    EXPECT_TRUE(ran);
    // The preview switch shows its state and flips it.
    EXPECT_TRUE(KorvaneExecuteDocCommand(*doc, 33219, {}, nullptr).checked);
    EXPECT_FALSE(KorvaneExecuteDocCommand(*doc, 33219, {}, nullptr).checked);
    EXPECT_TRUE(KorvaneModelManager::IsWorkingPreviewShown());
    // Without a simulation the simulation component is greyed.
    EXPECT_FALSE(KorvaneFindDocCommand(33247)->rule(*doc).enabled);
    EXPECT_FALSE(KorvaneIsUnbuiltCommand(33189));
}

TEST(KorvaneComponentSelection, TiltStartsWithinTheToleranceAreCommonAndFurtherApartMixed)
{
    struct Case
    {
        double shift;
        bool common;
    };
    for (const Case c : {Case{0.000005, true}, Case{0.0001, false}}) {
        cmObjectNode a(0, QStringLiteral("a"));
        cmObjectNode b(0, QStringLiteral("b"));
        ASSERT_TRUE(a.SetTilt(gePoint2(0, 0), gePoint2(10, 0), 0.0));
        ASSERT_TRUE(b.SetTilt(gePoint2(c.shift, 0), gePoint2(10, 0), 12.5));
        b.SetTiltEnabled(true);
        KorvaneComponentSlope tilt;
        ASSERT_TRUE(KorvaneComponentSelection::GatherTilt({&a, &b}, tilt));
        EXPECT_EQ(!tilt.start.IsInvalid(), c.common) << c.shift;
        EXPECT_EQ(tilt.value, 12.5); // the first angle that is not 0
        EXPECT_TRUE(tilt.enabled);
    }
    KorvaneComponentSlope none;
    EXPECT_FALSE(KorvaneComponentSelection::GatherFade({}, none));
    EXPECT_EQ(none.value, 0.0);
    EXPECT_FALSE(none.enabled);
}

TEST_F(ModelCommandsTest, ThePagesFollowTheTreeTheSelectionAndTheirCheckBoxes)
{
    ComponentManager window(nullptr);
    window.SetDocument(doc.get());
    KorvaneExecuteDocCommand(*doc, 33189, {}, nullptr);
    EXPECT_TRUE(window.isVisible());
    cmObjectNode* a = AddComponent(QStringLiteral("A"), 0, 0);
    cmObjectNode* b = AddComponent(QStringLiteral("B"), 40, 40);
    ASSERT_TRUE(a && b);
    QTreeWidget* tree = window.GetTreePage()->GetTree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("Componentes"));
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(1)->text(0), QStringLiteral("B"));
    EXPECT_EQ(root->child(1)->data(0, Qt::UserRole).toInt(), 2);

    // Unticking B hides it: the composite loses its heights there and the job is modified.
    doc->SetModifiedFlag(false);
    EXPECT_NE(models->GetCompositeModel()->GetHeightAt(50, 50), kUnset);
    root->child(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(b->IsVisible());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(models->GetCompositeModel()->GetHeightAt(50, 50), kUnset);
    // Space on the chosen node flips its box as a click does.
    tree->setCurrentItem(root->child(1));
    for (const bool shown : {true, false}) {
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(tree, &space);
        EXPECT_EQ(b->IsVisible(), shown);
        EXPECT_EQ(models->GetCompositeModel()->GetHeightAt(50, 50) != kUnset, shown);
    }

    // The list shows the selected component's preview selected, and its unticked box.
    QListWidget* list = window.GetListPage()->GetList();
    doc->ClearSelection();
    doc->GetSelection()->AddTail(models->FindPreviewOf(b->id));
    window.GetListPage()->Refresh();
    ASSERT_EQ(list->count(), 2);
    EXPECT_FALSE(list->item(0)->isSelected());
    EXPECT_TRUE(list->item(1)->isSelected());
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
    // With no tilt the summary shows 0 and a clear box.
    for (QLineEdit* edit : window.findChildren<QLineEdit*>())
        if (edit->accessibleName() == QString::fromUtf8("Ângulo de inclinação")) {
            EXPECT_EQ(edit->text().toDouble(), 0.0);
        }

    // Typed values are checked before they reach the selected component: bad text is refused with a message.
    QLineEdit* scale = nullptr;
    for (QLineEdit* edit : window.findChildren<QLineEdit*>())
        if (edit->accessibleName() == QStringLiteral("Escala da altura"))
            scale = edit;
    ASSERT_NE(scale, nullptr);
    for (const char* bad : {"abc", "nan", "1e308", "-2000"}) {
        messages.messages.clear();
        scale->setText(QString::fromLatin1(bad));
        scale->setModified(true);
        emit scale->editingFinished();
        EXPECT_EQ(messages.messages.size(), 1u) << bad;
        EXPECT_EQ(b->zScale, 1.0f) << bad;
    }
    scale->setText(QStringLiteral("2.5"));
    scale->setModified(true);
    emit scale->editingFinished();
    EXPECT_EQ(b->zScale, 2.5f);

    // Choosing A in the list selects its preview in the drawing.
    list->item(0)->setSelected(true);
    list->item(1)->setSelected(false);
    vcCadModelPreview* preview = nullptr;
    EXPECT_TRUE(KorvaneComponentSelection::IsComponentSelected(doc.get(), a->id, &preview));
    EXPECT_EQ(preview, models->FindPreviewOf(a->id));
    bool several = true;
    EXPECT_TRUE(KorvaneComponentSelection::GetSelectedComponentCount(doc.get(), &several));
    EXPECT_FALSE(several);

    // A deleted node: the tree is numbered again.
    doc->ClearSelection();
    delete models->DetachNode(a->id);
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->data(0, Qt::UserRole).toInt(), 1);

    // F8 again hides it.
    KorvaneExecuteDocCommand(*doc, 33189, {}, nullptr);
    EXPECT_FALSE(window.isVisible());
    window.SetDocument(nullptr);
}

} // namespace
