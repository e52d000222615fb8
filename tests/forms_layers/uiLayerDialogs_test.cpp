// The layer panel, the layer bar and the new and delete dialogs over a job document offscreen: the delete
// sequence and its undo, the all-visible rule, renaming, the new-layer checks and both windows following the
// layer manager's notifications.

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocFrame.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "forms/ui/CLayersCtrlEx.h"
#include "forms/ui/uiColourPicker.h"
#include "forms/ui/uiLayerActions.h"
#include "forms/ui/uiLayerDeleteDialog.h"
#include "forms/ui/uiLayerIcons.h"
#include "forms/ui/uiLayerManagementDialog.h"
#include "forms/ui/uiLayerNewDialog.h"
#include "forms/ui/uiLayerSelection.h"
#include "geometry/vdContour.h"
#include "machining/mcToolpathManager.h"
#include "resources/kfxStringTable.h"
#include "tests/forms_layers/uiDialogTestSupport.h"
#include "util/utMessageSink.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Exercises the layer actions, the panel, the bar and the dialogs against a real document whose
// frame and messages are recorded. Tests build their layers through the fixture, act on the
// controls or call the handlers, then compare the layer manager, the undo count and both windows.
// A modal dialog holds up the call that opens it, so its answer is queued with OnNextDialog before
// that call. The panel is one shared window that outlives a single call, so the fixture removes it
// after each test.
vcCadContour* Box(double x0, double y0, double x1, double y1)
{
    auto* c = new vdContour(-1, 0.001);
    c->AppendPoint(x0, y0);
    c->LineTo(x1, y0);
    c->LineTo(x1, y1);
    c->LineTo(x0, y1);
    c->LineTo(x0, y0);
    return new vcCadContour(c);
}

// Gives each test a fresh document. Members are destroyed in reverse order, so the frame and the
// message recorder, declared first, outlast the document and the scoped sink that point to them.
class LayerDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        doc = std::make_unique<KorvaneCadDoc>(&frame);
        layers = doc->GetLayerManager();
    }
    void TearDown() override
    {
        // The panel goes first because it was opened over this document. The toolpath manager is
        // global, so it is emptied to keep toolpaths from reaching the next test.
        uiLayerManagementDialog::DeletePanel();
        doc.reset();
        mcGetToolpathManager().DeleteAllToolpaths();
    }

    // Adds the layer first and hides it afterwards if asked. Object i is a unit square from x = i
    // to i + 1, so three objects stand side by side from 0 to 3. The layer belongs to the manager
    // from here on; callers must not delete it unless they have taken it out with RemoveLayer.
    vcCadLayer* AddLayer(const QString& name, bool visible = true, int objects = 0)
    {
        auto* layer = new vcCadLayer(name);
        layers->AddLayer(layer, -1);
        for (int i = 0; i < objects; ++i)
            layer->AddObject(Box(i, 0, i + 1, 1), false);
        if (!visible)
            layer->SetVisible(false);
        return layer;
    }

    // Shows the panel and returns the one instance, so a second call in a test gives the same
    // window, not a new one.
    uiLayerManagementDialog* Panel()
    {
        ShowLayerManagementDialog(doc.get(), true, nullptr, nullptr);
        return uiLayerManagementDialog::GetPanel();
    }

    int Undos() const { return doc->GetUndoManager().GetUndoCount(); }

    KorvaneRecordingDocFrame frame;
    utRecordingMessageSink messages;
    utScopedMessageSink scopedSink{&messages};
    std::unique_ptr<KorvaneCadDoc> doc;
    vcCadLayerManager* layers = nullptr;
};

TEST(LayerIcons, EachKindShowsAPictureOfItsOwn)
{
    using K = uiLayerIcons::Kind;
    const K kinds[] = {K::kVisible,      K::kHidden,   K::kLock,        K::kVisibleLocked,
                       K::kHiddenLocked, K::kNewLayer, K::kDeleteLayer, K::kPanel};
    std::vector<QImage> seen;
    for (const K kind : kinds) {
        // One common pixel format lets the alpha count and the image comparison below work on like
        // data.
        const QImage image = uiLayerIcons::Make(kind).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(image.size(), QSize(uiLayerIcons::kSize, uiLayerIcons::kSize)) << kind;
        int drawn = 0;
        // Counts pixels that are more than half opaque; a picture that was never drawn would stay
        // near zero.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                drawn += qAlpha(image.pixel(x, y)) > 128;
        EXPECT_GT(drawn, 20) << "kind " << kind << " has its picture, not a blank";
        // Each image is compared with all earlier ones, so every pair of kinds is checked once.
        for (const QImage& other : seen)
            EXPECT_NE(image, other) << "kind " << kind << " looks like another kind";
        seen.push_back(image);
    }
}

TEST_F(LayerDialogs, TheLastLayerIsNotDeletedAndASystemLayerCountsForTheCheck)
{
    vcCadLayer* only = AddLayer(QStringLiteral("A"), true, 1);
    // No dialog answer is queued here: the refusal has to come before the question, or the call
    // would wait on an open dialog.
    EXPECT_FALSE(uiLayerActions::DeleteLayer(doc.get(), only, nullptr));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, kfxLoadString(uiLayerActions::kLastLayerString));
    EXPECT_EQ(layers->GetLayerCount(), 1);

    // With the preview layer beside it the check passes; the combo offers nothing to move to, so only
    // "Apagar conteúdo" completes the dialog.
    layers->GetToolpathPreviewLayer(true);
    bool comboEmpty = false;
    bool stayedOpen = false;
    // The captured flags are read after DeleteLayer returns, which is after this callback has
    // closed the dialog.
    OnNextDialog([&](QDialog* d) {
        auto* dialog = dynamic_cast<uiLayerDeleteDialog*>(d);
        ASSERT_TRUE(dialog);
        comboEmpty = dialog->LayerCombo()->count() == 0;
        // The first OK still asks for a move but has no target, so the dialog must stay open.
        // Choosing deletion disables the combo, and the second OK then closes it.
        dialog->OkButton()->click();
        stayedOpen = dialog->isVisible();
        dialog->DeleteRadio()->click();
        EXPECT_FALSE(dialog->LayerCombo()->isEnabled());
        dialog->OkButton()->click();
    });
    EXPECT_TRUE(uiLayerActions::DeleteLayer(doc.get(), only, nullptr));
    EXPECT_TRUE(comboEmpty);
    EXPECT_TRUE(stayedOpen);
    // Two layers less the deleted one: the count includes system layers, and the preview layer is
    // the one left.
    EXPECT_EQ(layers->GetLayerCount(), 1);
    // The layers added by the fixture left no undo steps, so the count is that of the deletion
    // alone.
    EXPECT_EQ(Undos(), 1);
}

TEST_F(LayerDialogs, AnEmptyLayerGoesWithoutAQuestionAsOneUndoStep)
{
    AddLayer(QStringLiteral("A"), true, 1);
    vcCadLayer* empty = AddLayer(QStringLiteral("B"));
    // Cleared so that the modified flag seen below can only come from the deletion.
    doc->SetModifiedFlag(false);
    EXPECT_TRUE(uiLayerActions::DeleteLayer(doc.get(), empty, nullptr));
    // With no answer queued, a question would have blocked the call above; this also checks that
    // none was left open.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(Undos(), 1);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(layers->FindLayerWithName(QStringLiteral("B")));
    doc->OnEditUndo();
    EXPECT_TRUE(layers->FindLayerWithName(QStringLiteral("B")));
}

TEST_F(LayerDialogs, MovedContentsAndTheDeletionUndoAsOneStep)
{
    vcCadLayer* a = AddLayer(QStringLiteral("A"), true, 2);
    vcCadLayer* b = AddLayer(QStringLiteral("B"), true, 3);
    AddLayer(QStringLiteral("C"), true, 0);
    QString firstOffer;
    OnNextDialog([&](QDialog* d) {
        auto* dialog = dynamic_cast<uiLayerDeleteDialog*>(d);
        ASSERT_TRUE(dialog);
        // One listed layer (A) comes before B: entry k - 1 = 0 of the sorted combo.
        firstOffer = dialog->LayerCombo()->currentText();
        // Of the three layers the combo leaves out B itself, which cannot receive its own
        // contents.
        EXPECT_EQ(dialog->LayerCombo()->count(), 2);
        dialog->OkButton()->click();
    });
    EXPECT_TRUE(uiLayerActions::DeleteLayer(doc.get(), b, nullptr));
    EXPECT_EQ(firstOffer, QStringLiteral("A"));
    // A had 2 objects and takes the 3 of B.
    EXPECT_EQ(a->GetCount(), 5);
    EXPECT_FALSE(layers->FindLayerWithName(QStringLiteral("B")));
    EXPECT_EQ(Undos(), 1);
    doc->OnEditUndo();
    // Looked up by name again, so the test does not rely on the old pointer still standing for the
    // restored layer.
    vcCadLayer* back = layers->FindLayerWithName(QStringLiteral("B"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetCount(), 3);
    // A single undo brought back the layer and also returned its objects, so A is down from 5 to
    // 2.
    EXPECT_EQ(a->GetCount(), 2);
    // Cancelling the question deletes nothing.
    OnNextDialog([](QDialog* d) { d->reject(); });
    EXPECT_FALSE(uiLayerActions::DeleteLayer(doc.get(), back, nullptr));
    EXPECT_TRUE(layers->FindLayerWithName(QStringLiteral("B")));
}

TEST_F(LayerDialogs, DeletedContentsLeaveTheSelection)
{
    AddLayer(QStringLiteral("A"));
    vcCadLayer* b = AddLayer(QStringLiteral("B"), true, 2);
    // Selects one of the two objects about to be deleted; an entry left in the selection would
    // point at an object that is no longer in the drawing.
    doc->GetSelection()->Add(b->GetObjects().GetHead(), true, false);
    OnNextDialog([](QDialog* d) {
        auto* dialog = dynamic_cast<uiLayerDeleteDialog*>(d);
        ASSERT_TRUE(dialog);
        dialog->DeleteRadio()->click();
        dialog->OkButton()->click();
    });
    EXPECT_TRUE(uiLayerActions::DeleteLayer(doc.get(), b, nullptr));
    EXPECT_TRUE(doc->GetSelection()->IsEmpty());
    doc->OnEditUndo();
    ASSERT_TRUE(layers->FindLayerWithName(QStringLiteral("B")));
    // Undo restores the contents together with the layer, though they were deleted and not moved.
    EXPECT_EQ(layers->FindLayerWithName(QStringLiteral("B"))->GetCount(), 2);
}

TEST_F(LayerDialogs, TheAllVisibleSwitchFollowsTheMajority)
{
    struct Case
    {
        int layers;
        int visible;
        bool allVisibleAfter;
    };
    // The cases fit this rule: a click hides all layers if at least one is visible and the visible
    // ones reach half the total, rounded down; otherwise it shows all. So 1 of 3 hides them (3 / 2
    // gives 1), 1 of 4 shows them (4 / 2 gives 2), and 0 of 1 shows the layer.
    const Case cases[] = {{4, 2, false}, {4, 1, true}, {4, 0, true}, {1, 1, false}, {1, 0, true}, {3, 1, false}};
    for (const Case& c : cases) {
        layers->DeleteAllLayers();
        for (int i = 0; i < c.layers; ++i)
            AddLayer(QStringLiteral("L%1").arg(i), i < c.visible);
        uiLayerManagementDialog* panel = Panel();
        ASSERT_TRUE(panel);
        // The same panel serves all cases, so it is told to reread the layers before the click.
        panel->LayersChanged();
        panel->AllVisibleBox()->click();
        // State 2 means all visible and 0 none, in line with the box's Checked and Unchecked.
        EXPECT_EQ(uiLayerActions::AllVisibleState(doc.get()), c.allVisibleAfter ? 2 : 0)
            << c.layers << " " << c.visible;
        EXPECT_EQ(panel->AllVisibleBox()->checkState(), c.allVisibleAfter ? Qt::Checked : Qt::Unchecked);
    }
    // Some visible: the box shows the third state.
    layers->GetLayerAt(0)->SetVisible(true);
    // The last case left its three layers hidden, so one visible layer now makes a mixed state.
    layers->GetLayerAt(1)->SetVisible(false);
    EXPECT_EQ(Panel()->AllVisibleBox()->checkState(), Qt::PartiallyChecked);
}

TEST_F(LayerDialogs, HidingALayerDeselectsItsObjectsAndRefreshesTheStatusBar)
{
    vcCadLayer* a = AddLayer(QStringLiteral("A"), true, 1);
    AddLayer(QStringLiteral("B"), true, 1);
    doc->GetSelection()->Add(a->GetObjects().GetHead(), true, false);
    // Drops the entries logged while the layers and the selection were set up, so they cannot
    // satisfy the check for the status bar below.
    frame.log.clear();
    uiLayerManagementDialog* panel = Panel();
    layers->SetActiveLayer(a);
    // The panel's controls act on its selected layer, so the click below is only meaningful if
    // that is A.
    ASSERT_EQ(panel->GetSelectedLayer(), a);
    panel->VisibleBox()->click();
    EXPECT_FALSE(a->IsVisible());
    EXPECT_TRUE(doc->GetSelection()->IsEmpty());
    EXPECT_TRUE(frame.log.contains(QStringLiteral("UpdateStatusBar")));
    // The item's own check box toggles it back (once the list's notification has returned).
    CListCtrlEx* list = panel->List();
    const int item = list->GetNextItem(-1, LVNI_SELECTED);
    EXPECT_FALSE(list->GetCheck(item));
    list->SetCheck(item, true);
    // Runs the event loop for a moment, since the change is applied after the notification and not
    // within SetCheck.
    QTest::qWait(20);
    EXPECT_TRUE(a->IsVisible());
}

TEST_F(LayerDialogs, RenameRulesAndTheApplyButton)
{
    vcCadLayer* a = AddLayer(QStringLiteral("A"));
    AddLayer(QStringLiteral("B"));
    uiLayerManagementDialog* panel = Panel();
    layers->SetActiveLayer(a);
    QLineEdit* name = panel->NameEdit();
    struct Case
    {
        const char* typed;
        bool applyEnabled;
        const char* nameAfter;
    };
    // Blank text, another layer's name and the layer's own name are refused; surrounding blanks
    // are trimmed. The accepted name comes last because the earlier cases expect the layer to be
    // called A.
    const Case cases[] = {{"   ", false, "A"}, {"B", false, "A"}, {"A", false, "A"}, {"  Novo  ", true, "Novo"}};
    for (const Case& c : cases) {
        name->clear();
        // Real key events, so the button's state is updated as it would be for a user.
        QTest::keyClicks(name, QString::fromUtf8(c.typed));
        EXPECT_EQ(panel->ApplyButton()->isEnabled(), c.applyEnabled) << c.typed;
        // Called directly even where the button is disabled, which shows that the handler checks
        // the name itself.
        panel->OnApply();
        EXPECT_EQ(a->GetName(), QString::fromUtf8(c.nameAfter)) << c.typed;
        // After a refusal the field returns to the layer's current name; after "  Novo  " it shows
        // the trimmed one.
        EXPECT_EQ(name->text(), a->GetName()) << c.typed;
    }
}

TEST_F(LayerDialogs, NewLayerDefaultsChecksAndUndo)
{
    AddLayer(QStringLiteral("Camada 1"));
    AddLayer(QStringLiteral("Camada 3"));
    // The lowest free number is taken: 1 and 3 are in use, so the gap at 2 is filled before 4.
    EXPECT_EQ(uiLayerNewDialog::DefaultName(doc.get()), QStringLiteral("Camada 2"));
    EXPECT_EQ(uiLayerNewDialog::DefaultName(nullptr), QString());

    // The dialog is never run modally; OnOK is called directly and the outcome is read from
    // result().
    uiLayerNewDialog dialog(doc.get());
    EXPECT_EQ(dialog.NameEdit()->text(), QStringLiteral("Camada 2"));
    EXPECT_TRUE(dialog.VisibleBox()->isChecked());
    // Refusals keep the dialog open and the layers as they were.
    struct Refusal
    {
        const char* name;
        COLORREF colour;
        unsigned message;
    };
    // One refusal per rule. The second name has blanks around it, so it only clashes once trimmed;
    // the third is a free name, which leaves white as the sole reason.
    const Refusal refusals[] = {{"  ", 0, uiLayerNewDialog::kNoNameString},
                                {" Camada 1 ", 0, uiLayerNewDialog::kNameInUseString},
                                {"Nova", 0xFFFFFF, uiLayerNewDialog::kWhiteString}};
    for (const Refusal& r : refusals) {
        // Emptied for each case, so the count of one below means one message per refusal.
        messages.messages.clear();
        dialog.NameEdit()->setText(QString::fromUtf8(r.name));
        dialog.ColourPicker()->SetColour(r.colour);
        dialog.OnOK();
        ASSERT_EQ(messages.messages.size(), 1u) << r.name;
        EXPECT_EQ(messages.messages[0].text, kfxLoadString(r.message));
        EXPECT_EQ(messages.messages[0].flags, 0x80u);
        // A result of 0 means the dialog was not accepted.
        EXPECT_EQ(dialog.result(), 0);
        EXPECT_EQ(layers->GetLayerCount(), 2);
    }
    // The same dialog is used again after three refusals, so none of them may leave it unable to
    // finish.
    dialog.NameEdit()->setText(QStringLiteral("  Nova  "));
    dialog.ColourPicker()->SetColour(RGB(10, 20, 30));
    dialog.VisibleBox()->setChecked(false);
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    vcCadLayer* made = layers->FindLayerWithName(QStringLiteral("Nova"));
    ASSERT_TRUE(made);
    EXPECT_EQ(made, dialog.GetCreatedLayer());
    EXPECT_FALSE(made->IsVisible());
    EXPECT_EQ(made->GetColour(), RGB(10, 20, 30));
    EXPECT_EQ(Undos(), 1);
    doc->OnEditUndo();
    EXPECT_FALSE(layers->FindLayerWithName(QStringLiteral("Nova")));

    // All hundred default names in use: the field starts empty.
    for (int i = 1; i <= 100; ++i)
        if (!layers->FindLayerWithName(QStringLiteral("Camada %1").arg(i)))
            AddLayer(QStringLiteral("Camada %1").arg(i));
    EXPECT_EQ(uiLayerNewDialog(doc.get()).NameEdit()->text(), QString());
}

TEST_F(LayerDialogs, PanelAndBarFollowTheManagerAndEachOther)
{
    vcCadLayer* a = AddLayer(QStringLiteral("A"));
    vcCadLayer* b = AddLayer(QStringLiteral("B"));
    layers->GetToolpathPreviewLayer(true);
    uiLayerManagementDialog* panel = Panel();
    // A local object, so it is gone before TearDown destroys the document it was given.
    uiLayerSelection bar(doc.get(), 0);
    ASSERT_TRUE(bar.Create(uiLayerSelection::kTemplate, nullptr));
    // System layers are never listed.
    EXPECT_EQ(panel->List()->GetItemCount(), 2);
    EXPECT_EQ(bar.LayerCombo()->count(), 2);
    // The bar makes B active: the panel selects it.
    bar.OnLayerChosen(bar.LayerCombo()->findText(QStringLiteral("B")));
    EXPECT_EQ(layers->PeekActiveLayer(), b);
    EXPECT_EQ(panel->GetSelectedLayer(), b);
    // The panel locks it: the bar's switch follows.
    panel->LockedBox()->click();
    EXPECT_TRUE(b->IsLocked());
    EXPECT_TRUE(bar.LockedBox()->isChecked());
    // A colour accepted in the bar reaches the layer and the panel.
    uiColourPicker::SetChooser([](COLORREF, const QString&, COLORREF* chosen) {
        *chosen = RGB(1, 2, 3);
        // Returning true stands for an accepted choice, so no colour dialog opens.
        return true;
    });
    bar.ColourPicker()->Choose();
    // The chooser is static; left in place it would answer for other pickers and would serve later
    // tests too.
    uiColourPicker::SetChooser({});
    EXPECT_EQ(b->GetColour(), RGB(1, 2, 3));
    EXPECT_EQ(panel->ColourPicker()->GetColour(), RGB(1, 2, 3));
    // Undo of a creation made elsewhere removes the entry from both.
    auto* c = new vcCadLayer(QStringLiteral("C"));
    // Added straight through the manager, so the panel and the bar can only learn of it from the
    // manager's notification.
    layers->AddLayer(c, -1);
    EXPECT_EQ(panel->List()->GetItemCount(), 3);
    EXPECT_EQ(bar.LayerCombo()->count(), 3);
    // The new visible layer became active: both select it, the panel alone.
    EXPECT_EQ(panel->GetSelectedLayer(), c);
    EXPECT_EQ(panel->List()->GetSelectedCount(), 1);
    EXPECT_EQ(panel->NameEdit()->text(), QStringLiteral("C"));
    EXPECT_EQ(bar.GetChosenLayer(), c);
    // Removal comes before the delete: it makes both windows drop their entries while the layer
    // still exists, and it leaves the caller to free the layer.
    layers->RemoveLayer(c);
    delete c;
    EXPECT_EQ(panel->List()->GetItemCount(), 2);
    EXPECT_EQ(bar.LayerCombo()->count(), 2);
    // Sheets: one entry per sheet, choosing one makes it active.
    EXPECT_EQ(bar.SheetCombo()->count(), layers->GetSheetManager().GetSheetCount());
    // Accessible names of the bar's text-less controls are their tooltips.
    EXPECT_EQ(bar.VisibleBox()->accessibleName(), kfxLoadString(uiLayerSelection::kVisibleTip));
    EXPECT_EQ(bar.PanelButton()->accessibleName(), kfxLoadString(uiLayerSelection::kPanelTip));
    EXPECT_EQ(panel->AllVisibleBox()->accessibleName(), QStringLiteral("Todas as Camadas"));
    (void)a;
}

TEST_F(LayerDialogs, OnePanelThatTogglesAndKeepsItsMinimumSize)
{
    AddLayer(QStringLiteral("A"));
    ToggleLayerManagementDialog(doc.get(), nullptr);
    uiLayerManagementDialog* panel = uiLayerManagementDialog::GetPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Gestor de Camadas"));
    ToggleLayerManagementDialog(doc.get(), nullptr);
    EXPECT_FALSE(panel->isVisible());
    ToggleLayerManagementDialog(doc.get(), nullptr);
    // Toggling hides the window and shows it again without destroying it, so the earlier pointer
    // stays usable.
    EXPECT_EQ(uiLayerManagementDialog::GetPanel(), panel);
    EXPECT_EQ(panel->minimumSize(), QSize(180, 380));
    // The list grows with the window, the buttons below keep their distance to the bottom edge.
    const QRect list = panel->List()->geometry();
    // Measured before the resize, so the layout rule is tested as a change: 50 more in width and
    // 100 more in height go wholly to the list.
    const int deleteGap = panel->height() - panel->DeleteButton()->geometry().bottom();
    panel->resize(panel->width() + 50, panel->height() + 100);
    EXPECT_EQ(panel->List()->width(), list.width() + 50);
    EXPECT_EQ(panel->List()->height(), list.height() + 100);
    EXPECT_EQ(panel->height() - panel->DeleteButton()->geometry().bottom(), deleteGap);
    // Hide and Esc hide it.
    panel->HideButton()->click();
    EXPECT_FALSE(panel->isVisible());
    // A rectangle moves it.
    const QRect where(40, 50, 220, 420);
    ShowLayerManagementDialog(doc.get(), true, &where, nullptr);
    // Only the size is compared, not the position; 220 by 420 lies above the minimum of 180 by
    // 380, so it is not enlarged.
    EXPECT_EQ(panel->geometry().size(), where.size());
    // Without a document nothing happens.
    ToggleLayerManagementDialog(nullptr, nullptr);
    // The panel was visible before the call, so a toggle that ignored the missing document would
    // have hidden it.
    EXPECT_TRUE(panel->isVisible());
}

} // namespace
