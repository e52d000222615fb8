// The notes dialog and the options dialog offscreen: notes closed without typing keep the rectangle but not the
// modified flag; the property grid's items, the "ItemsInMRUList" cap, the factory reset and the setters' limits.

#include "app/KorvaneAppDefaults.h"
#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocFrame.h"
#include "app/ui/KorvaneOptions.h"
#include "forms/ui/uiNotesDialog.h"
#include "forms/ui/uiOptionsDialog.h"
#include "forms/ui/uiPropertyGrid.h"
#include "machining/mcToolpathManager.h"
#include "tests/forms_layers/uiDialogTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Checks what the notes and options dialogs write back when they close, and what they leave alone.
// The notes tests open the dialog through the document, with an answer queued beforehand because
// OnNotes does not return until the dialog closes. The options tests need no modal loop: they
// build the dialog, change the grid's editors and call the handlers directly. Application defaults
// are shared by the whole process, so the test that changes them saves and restores them.
class Notes : public ::testing::Test
{
protected:
    void SetUp() override { doc = std::make_unique<KorvaneCadDoc>(&frame); }
    void TearDown() override
    {
        doc.reset();
        mcGetToolpathManager().DeleteAllToolpaths();
    }
    KorvaneRecordingDocFrame frame;
    std::unique_ptr<KorvaneCadDoc> doc;
};

TEST_F(Notes, OkWithoutTypingKeepsTheRectangleButNotTheFlag)
{
    doc->SetString(QStringLiteral("Notes"), QStringLiteral(".remember"));
    doc->SetModifiedFlag(false);
    OnNextDialog([](QDialog* d) {
        auto* dialog = dynamic_cast<uiNotesDialog*>(d);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->Edit()->toPlainText(), QStringLiteral(".remember"));
        EXPECT_FALSE(dialog->IsEdited());
        // Moves the dialog without touching the text, which separates storing the rectangle from
        // setting the modified flag.
        dialog->setGeometry(30, 40, 300, 200);
        dialog->OkButton()->click();
    });
    doc->OnNotes();
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetNoteDialogRect(0), 30);
    // The rectangle is kept as edges: entry 2 is the right edge, 30 + 300 = 330, not the width.
    EXPECT_EQ(doc->GetNoteDialogRect(2), 330);
    // Typing sets the flag and stores the text; the stored rectangle places the next dialog.
    OnNextDialog([](QDialog* d) {
        auto* dialog = dynamic_cast<uiNotesDialog*>(d);
        ASSERT_TRUE(dialog);
        // The stored edges must turn back into the same position and size.
        EXPECT_EQ(dialog->geometry(), QRect(30, 40, 300, 200));
        QTest::keyClicks(dialog->Edit(), QStringLiteral("!"));
        dialog->OkButton()->click();
    });
    doc->OnNotes();
    EXPECT_TRUE(doc->IsModified());
    // Tests for the typed character only, since its place depends on where the cursor stood.
    EXPECT_TRUE(doc->GetString(QStringLiteral("Notes"), QString(), false).contains(QLatin1Char('!')));
    // Esc changes nothing.
    doc->SetModifiedFlag(false);
    OnNextDialog([](QDialog* d) {
        QTest::keyClicks(d->findChild<QPlainTextEdit*>(), QStringLiteral("lost"));
        d->reject();
    });
    doc->OnNotes();
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(doc->GetString(QStringLiteral("Notes"), QString(), false).contains(QStringLiteral("lost")));
}

TEST(NotesDialog, AnEmptyRectangleLeavesTheOwnSize)
{
    uiNotesDialog dialog(QStringLiteral("x"), QRect(-1, -1, 0, 0));
    // A rectangle of zero width and height is not applied, so the dialog keeps its default size.
    EXPECT_EQ(dialog.size(), QSize(420, 300));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Notes"));
}

// A grid with the one item the base watches.
class RecentFilesOptions : public uiOptionsDialog
{
public:
    // InitGrid is called here and not in the base constructor, because a virtual call made there
    // would not reach this FillGrid. By now count also has its value of 4.
    RecentFilesOptions() : uiOptionsDialog(602) { InitGrid(); }
    int count = 4;

protected:
    void FillGrid(uiPropertyGrid* grid) override
    {
        // The grid keeps the address of count and writes to it as the user types, so count must
        // live as long as the grid.
        grid->AddInteger(grid->AddCategory(QStringLiteral("General")), QStringLiteral("ItemsInMRUList"), QString(),
                         &count);
    }
};

TEST(OptionsDialog, TheRecentFilesItemIsCappedAt20WhileTyping)
{
    RecentFilesOptions dialog;
    auto* edit = qobject_cast<QLineEdit*>(dialog.Grid()->Editor(QStringLiteral("ItemsInMRUList")));
    ASSERT_TRUE(edit);
    // Typing "25" passes through 2 and then exceeds the limit, so both the field and count end at
    // 20; 20 itself is allowed.
    for (const char* typed : {"25", "20", "7"}) {
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(typed));
        const QString expected =
            QString::fromLatin1(typed) == QLatin1String("25") ? QStringLiteral("20") : QString::fromLatin1(typed);
        EXPECT_EQ(edit->text(), expected) << typed;
        EXPECT_EQ(dialog.count, expected.toInt()) << typed;
    }
}

// The application defaults come back after a test.
struct KeptDefaults
{
    // Read in the constructor and written back in the destructor, so the defaults return even when
    // a failed ASSERT leaves the test early.
    KorvaneOptions::Values values;
    KeptDefaults()
    {
        KorvaneOptions reader;
        values = reader.GetValues();
    }
    ~KeptDefaults()
    {
        KorvaneOptions writer;
        writer.GetValues() = values;
        writer.StoreValues();
    }
};

TEST(KorvaneOptionsDialog, ItemsResetAndTheSettersLimits)
{
    // Declared before the dialog, so it is destroyed after it and its restored values are the last
    // ones written.
    KeptDefaults kept;
    KorvaneOptions dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Program Options"));
    QTreeWidget* tree = dialog.Grid()->Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 4);
    // Items per category in tree order; the last category is present but empty.
    const int items[] = {4, 4, 7, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(tree->topLevelItem(i)->isExpanded());
        EXPECT_EQ(tree->topLevelItem(i)->childCount(), items[i]);
    }
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Window Layout"));
    // One editor per item, named by its caption: Yes/No combos, line edits, colour buttons.
    for (const uiPropertyGrid::Item& item : dialog.Grid()->Items())
        EXPECT_EQ(dialog.Grid()->Editor(item.caption)->accessibleName(), item.caption);
    auto* splash = qobject_cast<QComboBox*>(dialog.Grid()->Editor(QStringLiteral("Display Splash Screen")));
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->itemText(0), QStringLiteral("Yes"));
    EXPECT_EQ(splash->itemText(1), QStringLiteral("No"));
    auto* tolerance = qobject_cast<QLineEdit*>(dialog.Grid()->Editor(QStringLiteral("2D Toolpath Tolerance")));
    ASSERT_TRUE(tolerance);
    // Counts the digits after the point: a text such as "0.0010" gives 6 - 1 - 1 = 4.
    EXPECT_EQ(tolerance->text().size() - tolerance->text().indexOf(QLatin1Char('.')) - 1, 4);

    // A timeout typed as 5 shows 5 and is stored as 15 by the setter; Esc keeps the grid's changes.
    auto* timeout = qobject_cast<QLineEdit*>(dialog.Grid()->Editor(QStringLiteral("Toolpath Geometry Fixing Timeout")));
    ASSERT_TRUE(timeout);
    timeout->setText(QStringLiteral("5"));
    // Picks the opposite of the current setting (0 is Yes, 1 is No), so the check below cannot
    // pass without a change.
    splash->setCurrentIndex(GetWindowShowSplashScreen() ? 1 : 0);
    const bool splashWanted = splash->currentIndex() == 0;
    // Text that is not a number must not keep the other items from being stored.
    tolerance->setText(QStringLiteral("abc"));
    dialog.reject();
    dialog.StoreValues();
    EXPECT_EQ(timeout->text(), QStringLiteral("5"));
    // The setter raises 5 to its minimum of 15 without correcting the field, which still shows
    // what was typed.
    EXPECT_EQ(GetToolpathGeometryFixingTimeout(), 15);
    EXPECT_EQ(GetWindowShowSplashScreen(), splashWanted);

    // The reset shows the factory values at once.
    SetToolpathGeometryFixingTimeoutDefault(100);
    // The value was just set to 100, so the reset has something to change, and the open editor
    // must follow it.
    dialog.OnRestoreDefaults();
    EXPECT_EQ(timeout->text(), QString::number(GetToolpathGeometryFixingTimeout()));
    EXPECT_NE(GetToolpathGeometryFixingTimeout(), 100);
}

} // namespace
