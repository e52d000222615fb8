// The snap options dialog offscreen: the angle step's range, the grid spacing's sign, the grid's one switch, the
// enabling of the dependent boxes, and OK storing what other closes keep in memory only.

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocFrame.h"
#include "forms/ui/uiSnappingDialog.h"
#include "machining/mcToolpathManager.h"
#include "util/utProfile.h"
#include "view2d/vcGuideLine.h"
#include "view2d/vcSnap.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Every process-wide snap setting comes back after a test.
struct KeptSnapSettings
{
    // A copy of the whole manager, not a reference, so changes made by a test do not reach it. The
    // grid's values are static and are not part of this copy, so they are kept one by one below.
    vcSnapManager manager = vcSnapManager::Instance();
    bool visible = vcSnapGrid::IsVisible();
    bool snap = vcSnapGrid::IsSnapOn();
    double spacing = vcSnapGrid::GetSpacing();
    ~KeptSnapSettings()
    {
        // Assigns into the one shared manager. The copy was taken before SetUp made the document.
        vcSnapManager::Instance() = manager;
        vcSnapGrid::SetVisible(visible);
        vcSnapGrid::SetSnapOn(snap);
        vcSnapGrid::SetSpacing(spacing);
    }
};

// Gives each test a document for the dialog. The kept settings are declared first, so they are
// read before anything else is built and written back after the document and frame are gone.
class SnapDialog : public ::testing::Test
{
protected:
    void SetUp() override { doc = std::make_unique<KorvaneCadDoc>(&frame); }
    void TearDown() override
    {
        // The shared manager outlives the test, so it must let go of the document before the
        // document is destroyed, or it could be left with a dangling pointer.
        vcSnapManager::Instance().SetDocument(nullptr);
        doc.reset();
        mcGetToolpathManager().DeleteAllToolpaths();
    }
    KeptSnapSettings kept;
    KorvaneRecordingDocFrame frame;
    std::unique_ptr<KorvaneCadDoc> doc;
};

TEST_F(SnapDialog, TheAngleStepIsTakenOnlyFrom0To90)
{
    vcSnapManager::Instance().angleStep = 15.0;
    uiSnappingDialog dialog(doc.get(), true);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Definições de Snap"));
    struct Case
    {
        const char* typed;
        double step;
        const char* shown;
    };
    // Both ends, 0 and 90, are accepted. Refused text is replaced by the stored step written out
    // as 15.0, while accepted text stays as typed, so 90 does not become 90.0. The refused rows
    // come first because they expect the starting 15.
    const Case cases[] = {{"120", 15, "15.0"}, {"-5", 15, "15.0"}, {"abc", 15, "15.0"},   {"nan", 15, "15.0"},
                          {"90", 90, "90"},    {"0", 0, "0"},      {"22.5", 22.5, "22.5"}};
    for (const Case& c : cases) {
        dialog.AngleEdit()->setText(QString::fromUtf8(c.typed));
        dialog.ReadControls();
        EXPECT_EQ(vcSnapManager::Instance().angleStep, c.step) << c.typed;
        EXPECT_EQ(dialog.AngleEdit()->text(), QString::fromUtf8(c.shown)) << c.typed;
    }
}

TEST_F(SnapDialog, TheGridHasOneSwitchAndANonNegativeSpacing)
{
    vcSnapGrid::SetVisible(false);
    // Snap on with the grid hidden is a state the dialog does not keep: opening it must switch the
    // snap off, before any box is clicked.
    vcSnapGrid::SetSnapOn(true);
    vcSnapGrid::SetSpacing(5.0);
    uiSnappingDialog dialog(doc.get(), true);
    // A hidden grid does not snap either.
    EXPECT_FALSE(vcSnapGrid::IsSnapOn());
    EXPECT_FALSE(dialog.SpacingEdit()->isEnabled());
    // One click sets both flags, shown and snapping, and frees the spacing field.
    dialog.Box(1554)->click();
    EXPECT_TRUE(vcSnapGrid::IsVisible());
    EXPECT_TRUE(vcSnapGrid::IsSnapOn());
    EXPECT_TRUE(dialog.SpacingEdit()->isEnabled());
    // A minus sign is dropped, not refused: -2.5 is stored as 2.5.
    dialog.SpacingEdit()->setText(QStringLiteral("-2.5"));
    dialog.ReadControls();
    EXPECT_EQ(vcSnapGrid::GetSpacing(), 2.5);
    // Too large a value is refused rather than cut to a limit: the stored 2.5 stays and is written
    // back into the field.
    dialog.SpacingEdit()->setText(QStringLiteral("1e308"));
    dialog.ReadControls();
    EXPECT_EQ(vcSnapGrid::GetSpacing(), 2.5);
    EXPECT_EQ(dialog.SpacingEdit()->text(), QStringLiteral("2.5"));
}

TEST_F(SnapDialog, DependentBoxesFollowTheirSwitches)
{
    // A reference to the manager the dialog edits, so each click shows here at once, without OK.
    vcSnapManager& snap = vcSnapManager::Instance();
    snap.snapGeometry = true;
    snap.snapConstraints = true;
    snap.angular = true;
    // One point switch starts off, so that the checks below can tell boxes that keep their states
    // from boxes that are all cleared or all ticked.
    snap.geometry.ends = false;
    uiSnappingDialog dialog(doc.get(), true);
    dialog.Box(1564)->click();
    EXPECT_FALSE(snap.snapGeometry);
    // The point boxes keep their states but cannot be changed.
    EXPECT_FALSE(dialog.Box(1549)->isEnabled());
    EXPECT_FALSE(dialog.Box(1549)->isChecked());
    EXPECT_TRUE(dialog.Box(1548)->isChecked());
    // Turning this off greys the angle field but not box 1558, which depends on box 1565 instead.
    dialog.Box(1559)->click();
    EXPECT_FALSE(snap.angular);
    EXPECT_FALSE(dialog.AngleEdit()->isEnabled());
    EXPECT_TRUE(dialog.Box(1558)->isEnabled());
    dialog.Box(1565)->click();
    EXPECT_FALSE(dialog.Box(1558)->isEnabled());
    EXPECT_FALSE(dialog.Box(1563)->isEnabled());
    // The guides' box is the guide manager's shown flag.
    const bool shown = doc->GetGuideManager()->IsShown();
    // The flag was read beforehand, so the test holds whichever state the guides start in.
    dialog.Box(1547)->click();
    EXPECT_EQ(doc->GetGuideManager()->IsShown(), !shown);
}

TEST_F(SnapDialog, OkStoresTheSettingsAndOtherClosesDoNot)
{
    vcSnapManager& snap = vcSnapManager::Instance();
    snap.cursorText = true;
    // Puts a known value, true, in the stored settings, against which the rejected dialog is
    // checked.
    snap.SaveSettings();
    {
        uiSnappingDialog dialog(doc.get(), true);
        dialog.Box(1000)->click();
        dialog.reject();
    }
    EXPECT_FALSE(snap.cursorText);
    // A second manager object reads the stored settings, so the one in memory is not overwritten
    // by the check.
    vcSnapManager stored;
    stored.LoadSettings();
    EXPECT_TRUE(stored.cursorText);
    {
        uiSnappingDialog dialog(doc.get(), true);
        dialog.Box(1550)->setChecked(false);
        // OK stores everything in memory, not only what this dialog changed: the cursor text
        // switched off in the rejected dialog is written now as well.
        dialog.OnOK();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    stored.LoadSettings();
    EXPECT_FALSE(stored.cursorText);
    EXPECT_FALSE(stored.geometry.midPoints);
}

// Tab goes down the dialog as it reads: every box and field from the top, then OK.
TEST_F(SnapDialog, TabFollowsTheReadingOrder)
{
    uiSnappingDialog dialog(doc.get(), true);
    // The positions compared below need a finished layout, so the dialog is shown and its events
    // are handled first.
    dialog.show();
    QApplication::processEvents();
    std::vector<QWidget*> chain;
    // The focus chain is circular, so the walk ends when it comes back to the dialog. Only child
    // widgets that Tab can reach are kept.
    for (QWidget* w = dialog.nextInFocusChain(); w && w != &dialog; w = w->nextInFocusChain())
        if (dialog.isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
            chain.push_back(w);
    // With too few controls the order check would pass without proving anything, and an empty
    // chain has no last element to read.
    ASSERT_GE(chain.size(), 15u);
    // The chain is a ring: read it from the dialog's top control.
    const auto top = std::min_element(chain.begin(), chain.end(), [&dialog](QWidget* a, QWidget* b) {
        return a->mapTo(&dialog, QPoint(0, 0)).y() < b->mapTo(&dialog, QPoint(0, 0)).y();
    });
    // Turns the ring without changing its order: C, A, B with A on top becomes A, B, C.
    std::rotate(chain.begin(), top, chain.end());
    for (size_t i = 1; i < chain.size(); ++i) {
        const QPoint a = chain[i - 1]->mapTo(&dialog, QPoint(0, 0)), b = chain[i]->mapTo(&dialog, QPoint(0, 0));
        // Controls on one row may differ a little in height, so the next one may start higher by
        // less than half its own height. With a height of 20 after a control at y = 100, it must
        // lie below y = 90.
        EXPECT_LT(a.y(), b.y() + chain[i]->height() / 2) << chain[i - 1]->accessibleName().toStdString() << " before "
                                                          << chain[i]->accessibleName().toStdString();
    }
    EXPECT_EQ(chain.back()->accessibleName(), QStringLiteral("OK"));
    dialog.hide();
}

} // namespace
