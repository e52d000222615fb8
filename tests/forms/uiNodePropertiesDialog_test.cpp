// The node properties dialog offscreen: its enabling and default-button rules, units, accessible names and
// the checks of what is typed.

#include "forms/ui/uiNodePropertiesDialog.h"
#include "util/utMessageBox.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The test follows one dialog from untouched to accepted. Until an edit, Apply is disabled and
// Cancel is the default button; the first edit swaps the default and enables Apply.
TEST(NodePropertiesDialog, ApplyWaitsForAnEditAndThenBecomesTheDefault)
{
    uiNodePropertiesDialog dialog(true);
    dialog.X = 12.5;
    dialog.Y = -3;
    // X and Y are plain members, so the fields show them only after this call. A whole number gets
    // one decimal: -3 is shown as "-3.0".
    dialog.WriteControls();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Propriedades do Nó"));
    EXPECT_EQ(dialog.XEdit()->text(), QStringLiteral("12.5"));
    EXPECT_EQ(dialog.YEdit()->text(), QStringLiteral("-3.0"));
    EXPECT_FALSE(dialog.ApplyButton()->isEnabled());
    EXPECT_TRUE(dialog.CancelButton()->isDefault());
    EXPECT_FALSE(dialog.IsChanged());
    // Typing a value back to the old one still counts as a change.
    dialog.XEdit()->setFocus();
    // End puts the caret after the last digit, so Backspace turns "12.5" into "12." and the 5
    // restores it.
    QTest::keyClick(dialog.XEdit(), Qt::Key_End);
    QTest::keyClick(dialog.XEdit(), Qt::Key_Backspace);
    QTest::keyClick(dialog.XEdit(), Qt::Key_5);
    EXPECT_EQ(dialog.XEdit()->text(), QStringLiteral("12.5"));
    EXPECT_TRUE(dialog.IsChanged());
    EXPECT_TRUE(dialog.ApplyButton()->isEnabled());
    EXPECT_TRUE(dialog.ApplyButton()->isDefault());
    EXPECT_FALSE(dialog.CancelButton()->isDefault());
    dialog.ApplyButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(dialog.X, 12.5);
    EXPECT_DOUBLE_EQ(dialog.Y, -3.0);
    // A text set from outside (an assistive tool) counts as an edit too; the dialog's own writing does not.
    uiNodePropertiesDialog other(true);
    other.WriteControls();
    EXPECT_FALSE(other.IsChanged());
    other.YEdit()->setText(QStringLiteral("4"));
    EXPECT_TRUE(other.IsChanged() && other.ApplyButton()->isEnabled());
}

TEST(NodePropertiesDialog, FieldsUnitsAndAccessibleNames)
{
    for (const bool mm : {true, false}) {
        uiNodePropertiesDialog dialog(mm);
        const QString unit = mm ? QStringLiteral("mm") : QStringLiteral("polegadas");
        int labels = 0;
        // The search is recursive, so a widget added to the dialog without an accessible name
        // fails here, labels included.
        for (QWidget* w : dialog.findChildren<QWidget*>()) {
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->metaObject()->className();
            if (auto* label = qobject_cast<QLabel*>(w)) {
                if (label->text() == QStringLiteral("X:")) {
                    EXPECT_EQ(label->buddy(), dialog.XEdit());
                }
                if (label->text() == QStringLiteral("Y:")) {
                    EXPECT_EQ(label->buddy(), dialog.YEdit());
                }
                // Unit labels are counted by their text, so a wrong unit for this pass of the loop
                // leaves the total below two.
                labels += label->text() == unit ? 1 : 0;
            }
        }
        EXPECT_EQ(labels, 2) << unit.toStdString();
        EXPECT_EQ(dialog.XEdit()->accessibleName(), QStringLiteral("X"));
        EXPECT_EQ(dialog.YEdit()->accessibleName(), QStringLiteral("Y"));
    }
}

TEST(NodePropertiesDialog, TextThatIsNoCoordinateIsReportedAndKept)
{
    utRecordingMessageSink sink;
    utSetMessageSink(&sink);
    // "1e308" is a finite double and is still refused, so parsing alone is not enough; "2,5" shows
    // that a decimal comma is not accepted.
    for (const char* typed : {"abc", "nan", "1e308", "inf", "2,5", ""}) {
        uiNodePropertiesDialog dialog(true);
        dialog.X = 1;
        dialog.Y = 2;
        dialog.WriteControls();
        dialog.XEdit()->setFocus();
        dialog.XEdit()->selectAll();
        QTest::keyClicks(dialog.XEdit(), QString::fromLatin1(typed));
        // An empty string sends no keys, which would leave the selected "1.0" in place as a valid
        // value. Delete removes it.
        if (!*typed)
            QTest::keyClick(dialog.XEdit(), Qt::Key_Delete);
        // The sink is shared by all passes, so the one expected message is measured against the
        // count before the click.
        const size_t before = sink.messages.size();
        dialog.ApplyButton()->click();
        EXPECT_EQ(sink.messages.size(), before + 1) << typed;
        EXPECT_NE(dialog.result(), QDialog::Accepted) << typed;
        EXPECT_DOUBLE_EQ(dialog.X, 1.0) << typed;
        EXPECT_EQ(dialog.XEdit()->text(), QString::fromLatin1(typed)) << typed;
    }
    // The sink is a local object, so its pointer must be withdrawn before the test returns.
    utSetMessageSink(nullptr);
}

TEST(NodePropertiesDialog, CancelLeavesThePosition)
{
    uiNodePropertiesDialog dialog(false);
    dialog.X = 4;
    dialog.Y = 5;
    // exec() blocks in its own event loop, so the typing and the Cancel click are queued
    // beforehand and run inside it. Without them nothing here would end the dialog.
    QTimer::singleShot(0, &dialog, [&] {
        QTest::keyClicks(dialog.YEdit(), QStringLiteral("7"));
        dialog.CancelButton()->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    // The typed 7 stays in the field; the member keeps its 5.
    EXPECT_DOUBLE_EQ(dialog.Y, 5.0);
}

} // namespace
