// The machining-time summary form: the times and total it lists, the settings it shows with one decimal, the
// close button's rule, the refresh on every change and what closing stores.

#include "strategies/ToolpathTime.h"
#include "strategies/ui/ToolpathSummaryForm.h"
#include "strategies/ui/uiToolpathFormRegistry.h"
#include "tests/strategies_save/SaveFormTestSupport.h"
#include "util/utProfile.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Checks the summary form against toolpaths whose times can be worked out by hand. Store fills
// this profile section, AddTwo supplies the toolpaths and Open creates the form, which reads both,
// so a test makes its changes in that order. After that, edits in the form's fields change the
// shared time settings and the listed times at once, while the profile is checked after the close
// button is clicked.
const QString kSection = QStringLiteral("ToolpathSummaryForm");

class SummaryFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetTestJob(true, 2000, 2000, 10);
        mcGetToolpathManager().DeleteAllToolpaths();
        // Each test starts from 100 mm/s and scale 2, whatever an earlier one stored on closing.
        Store("100", 0, "2");
    }
    void TearDown() override
    {
        if (form)
            utTaskPanelDlg::DeleteForm(form);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mcGetToolpathManager().DeleteAllToolpaths();
    }
    // Rate and scale are passed as text so that a test decides exactly which digits are stored,
    // such as 123.456. Units is the index of the combo box entry.
    static void Store(const char* rapid, int units, const char* scale)
    {
        utWriteProfileString(kSection, QStringLiteral("RapidRate"), QString::fromLatin1(rapid));
        utWriteProfileInt(kSection, QStringLiteral("RapidUnits"), units);
        utWriteProfileString(kSection, QStringLiteral("ScaleFactor"), QString::fromLatin1(scale));
    }
    void Open()
    {
        form = new ToolpathSummaryForm();
        ASSERT_TRUE(form->Create(ToolpathSummaryForm::IDD, &parent));
    }
    // A: 1000 mm of feed at 1000 mm/min (60 s before scaling); B: 500 mm of rapid moves (5 s at 100 mm/s).
    void AddTwo()
    {
        // Both moves start at home (0, 0, 20) and stay at Z 20, so their lengths are exactly the X
        // distances.
        AddTestToolpath(MakeTestToolpath(QStringLiteral("A"), {{MT_FEED, 1000, 0, 20}}));
        AddTestToolpath(MakeTestToolpath(QStringLiteral("B"), {{MT_RAPID, 500, 0, 20}}));
    }

    SaveTestDocument doc;
    SaveTestHost host{&doc};
    QWidget parent;
    ToolpathSummaryForm* form = nullptr;
};

TEST_F(SummaryFormTest, ListsEveryToolpathAndTheTotal)
{
    AddTwo();
    Open();
    EXPECT_TRUE(form->IsFullPanel());
    // A takes 60 s * 2 = 120 s. B takes 500 / 100 = 5 s, as the scale does not touch rapid moves.
    EXPECT_EQ(form->GetTimesText(), QStringLiteral("A\r\n      00:02:00\r\nB\r\n      00:00:05\r\n"));
    EXPECT_EQ(form->TimesEdit()->toPlainText(), QStringLiteral("A\n      00:02:00\nB\n      00:00:05\n"));
    EXPECT_EQ(form->TotalLabel()->text(), QStringLiteral("00:02:05"));
    EXPECT_EQ(form->RapidRateEdit()->text(), QStringLiteral("100.0"));
    EXPECT_EQ(form->ScaleFactorEdit()->text(), QStringLiteral("2.0"));
    EXPECT_TRUE(form->CloseButton()->isEnabled());

    // Every change estimates again: scale 3 makes A 180 s; rapid 50 mm/s makes B 10 s and leaves A alone.
    form->ScaleFactorEdit()->selectAll();
    // Typing over the selection sends real key events, unlike setText below, so both ways of
    // changing a field are covered.
    QTest::keyClicks(form->ScaleFactorEdit(), QStringLiteral("3"));
    // A is now 60 * 3 = 180 s, and with B's 5 s the total is 185 s.
    EXPECT_EQ(form->TotalLabel()->text(), QStringLiteral("00:03:05"));
    form->RapidRateEdit()->setText(QStringLiteral("50"));
    EXPECT_EQ(form->GetTimesText(), QStringLiteral("A\r\n      00:03:00\r\nB\r\n      00:00:10\r\n"));
    // 6000 mm/min is 100 mm/s again.
    form->RapidRateEdit()->setText(QStringLiteral("6000"));
    form->RapidUnitsCombo()->setCurrentIndex(1);
    EXPECT_EQ(form->TotalLabel()->text(), QStringLiteral("00:03:05"));
}

TEST_F(SummaryFormTest, ShowsTheSettingsWithOneDecimalAndTakesThem)
{
    Store("123.456", 5, "1.75");
    AddTwo();
    Open();
    EXPECT_EQ(form->RapidRateEdit()->text(), QStringLiteral("123.5"));
    EXPECT_EQ(form->ScaleFactorEdit()->text(), QStringLiteral("1.8"));
    EXPECT_EQ(form->RapidUnitsCombo()->currentText(), QString::fromUtf8("pés/min"));
    EXPECT_DOUBLE_EQ(GetToolpathTimeSettings().rapidRate, 123.5);
    EXPECT_DOUBLE_EQ(GetToolpathTimeSettings().scaleFactor, 1.8);
    QStringList units;
    for (int i = 0; i < form->RapidUnitsCombo()->count(); ++i)
        units << form->RapidUnitsCombo()->itemText(i);
    // The order is part of the contract, because the index of an entry is stored as the unit code:
    // 0 is mm/s and 5 is feet/min.
    EXPECT_EQ(units, (QStringList{QStringLiteral("mm/seg"), QStringLiteral("mm/min"), QStringLiteral("m/min"),
                                  QStringLiteral("polegadas/seg"), QStringLiteral("polegadas/min"),
                                  QString::fromUtf8("pés/min")}));
}

TEST_F(SummaryFormTest, CloseNeedsARapidRateAndAScaleOfAtLeastOne)
{
    // A rapid rate of 0 stays 0 (the estimate then uses 50 mm/s) and disables "Fechar".
    Store("0", 0, "2");
    AddTwo();
    Open();
    EXPECT_FALSE(form->CloseButton()->isEnabled());
    // B shows the substitute rate at work: 500 mm / 50 mm/s = 10 s. A does not depend on the rapid
    // rate.
    EXPECT_EQ(form->GetTimesText(), QStringLiteral("A\r\n      00:02:00\r\nB\r\n      00:00:10\r\n"));
    form->RapidRateEdit()->setText(QStringLiteral("20"));
    EXPECT_TRUE(form->CloseButton()->isEnabled());
    // Just under the limit of 1, which is itself accepted below.
    form->ScaleFactorEdit()->setText(QStringLiteral("0.9"));
    EXPECT_FALSE(form->CloseButton()->isEnabled());
    form->ScaleFactorEdit()->setText(QStringLiteral("1"));
    EXPECT_TRUE(form->CloseButton()->isEnabled());
}

// An empty manager gives a single space in both places, not a total of 00:00:00.
TEST_F(SummaryFormTest, WithoutToolpathsShowsBlanks)
{
    Open();
    EXPECT_EQ(form->TotalLabel()->text(), QStringLiteral(" "));
    EXPECT_EQ(form->GetTimesText(), QStringLiteral(" "));
}

// The three new values all differ from those SetUp stored and from the fallback of 0 used for
// reading, so each check proves that closing wrote its key.
TEST_F(SummaryFormTest, CloseStoresTheSettingsAndGivesTheTabBack)
{
    AddTwo();
    Open();
    form->RapidRateEdit()->setText(QStringLiteral("75"));
    form->ScaleFactorEdit()->setText(QStringLiteral("1.5"));
    form->RapidUnitsCombo()->setCurrentIndex(2);
    QTest::mouseClick(form->CloseButton(), Qt::LeftButton);
    // The tab is rebuilt after the click's handler, not inside it.
    EXPECT_EQ(host.tabShown, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(host.tabShown, 1);
    EXPECT_DOUBLE_EQ(utGetProfileDouble(kSection, QStringLiteral("RapidRate"), 0), 75.0);
    EXPECT_EQ(utGetProfileInt(kSection, QStringLiteral("RapidUnits"), 0), 2);
    EXPECT_DOUBLE_EQ(utGetProfileDouble(kSection, QStringLiteral("ScaleFactor"), 0), 1.5);
}

TEST_F(SummaryFormTest, IsTheFormOfItsCommandAndNamesItsFields)
{
    ExpectRegisteredForm<ToolpathSummaryForm>(32957, 231, 182, 231, true);

    Open();
    // Each comparison adds 0 or 1. The two edit fields get their names for screen readers from a
    // buddy label, one each; the combo box and the times list are checked for an accessible name
    // of their own instead.
    int buddies = 0;
    for (QLabel* label : form->findChildren<QLabel*>())
        buddies += label->buddy() == form->RapidRateEdit() || label->buddy() == form->ScaleFactorEdit();
    EXPECT_EQ(buddies, 2);
    EXPECT_FALSE(form->RapidUnitsCombo()->accessibleName().isEmpty());
    EXPECT_FALSE(form->TimesEdit()->accessibleName().isEmpty());
}

} // namespace
