// The quick-engrave form: its command's registration, the enable rules and pictures of outline and fill, the
// pass count's spin, the defaults written before every calculation, the identifier kept (and dropped by a new
// name, so that the next calculation adds a toolpath), the views after a calculation, saving only its own
// toolpath (message 498), and the 3D view's move display switched off while it exists.

#include "machining/mcToolpathSaver.h"
#include "resources/kfxStringTable.h"
#include "strategies/QuickEngrave.h"
#include "strategies/ui/ToolpathSaveFormControls.h"
#include "strategies/ui/uiQuickEngraveDialog.h"
#include "strategies/ui/uiToolpathFormEditors.h"
#include "strategies/ui/uiToolpathFormRegistry.h"
#include "tests/strategies_save/SaveFormTestSupport.h"
#include "util/utMessageBox.h"
#include "util/utProfile.h"
#include "view3d/y3dViewSettings.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Operates the quick-engrave form as a user would and checks what it leaves in the toolpath
// manager, the stored settings, the 3D view settings and the output folder. SetUp fills these
// shared places with known values, Open creates the form over them, and the tests click its
// controls and read the results back. The document and host doubles supply the contour to engrave
// and record previews, simulations and redraws. As the manager, the post-processor list and the
// view settings are global, TearDown must put them back, and it does so after the form is gone.
const QString kSection = QStringLiteral("uiQuickEngraveDialog");

// A form whose save dialog answers with a file of the test.
class TestQuickEngrave : public uiQuickEngraveDialog
{
public:
    // Takes the place of the file dialog, which would wait for a user. An empty chosen path acts
    // as a cancelled dialog.
    bool ChooseOutputFile(const QString&, const QString&, const QString&, QString& path) override
    {
        path = chosen;
        return !chosen.isEmpty();
    }
    // Set by a test before it clicks save; the same path then tells whether a file was written.
    QString chosen;
};

// The form is a raw pointer because TearDown has to end it at a definite moment, ahead of the
// global state it touches.
class QuickEngraveFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        SetTestJob(true, 100, 100, 20);
        // The manager outlives a test, and the tests count toolpaths and fetch them by index, so
        // it must start empty.
        mcGetToolpathManager().DeleteAllToolpaths();
        // Written before the form is opened so that it starts as an outline without a nose cone;
        // the enable rules below rely on that start.
        utWriteProfileDouble(kSection, QStringLiteral("Depth"), 0.3);
        utWriteProfileBool(kSection, QStringLiteral("DoOutline"), true);
        utWriteProfileBool(kSection, QStringLiteral("UseNoseCone"), false);
        // Supplies the one rectangle to engrave. A test that wants nothing to engrave sets make to
        // null.
        doc.make = [](vdContourGroup& g) { g.AddTail(TestRectangle(10, 10, 50, 40)); };
        QFile pp(folder.filePath(QStringLiteral("a.pp")));
        ASSERT_TRUE(pp.open(QIODevice::WriteOnly));
        pp.write("POST_NAME = \"Engraver (*.nc)\"\nFILE_EXTENSION = \"nc\"\nUNITS = MM\n"
                 "VAR Z_POSITION = [Z|A| Z|1.3]\nbegin FEED_MOVE\n\"G1[Z]\"\nbegin FOOTER\n\"M30\"\n");
        // Closed before the list is loaded, so that the loader finds the complete text on disk.
        pp.close();
        // The list is static, so entries of earlier tests go first. The folder holds a.pp alone,
        // which makes index 0 that post-processor.
        mcToolpathSaver::ClearPostProcessorList();
        mcToolpathSaver::LoadPostProcessorList(folder.path(), {});
        mcToolpathSaver::SetSelectedIndex(0);
        // A copy by value, taken before a form exists, since the form's constructor changes these
        // settings.
        view = y3dGetViewSettings();
    }
    void TearDown() override
    {
        // The test that builds its own form leaves this pointer null.
        if (form)
            utTaskPanelDlg::DeleteForm(form);
        // Qt keeps deferred deletions until the event loop handles them, and no loop runs here.
        // Sending them now makes a form deleted that way go in this test and not in a later one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mcGetToolpathManager().DeleteAllToolpaths();
        mcToolpathSaver::ClearPostProcessorList();
        // Last, because the form's destructor writes to the same settings and would otherwise have
        // the final word.
        y3dGetViewSettings() = view;
    }
    // A failed ASSERT in here returns to the test and does not end it.
    void Open(bool withTool = true)
    {
        form = new TestQuickEngrave();
        // The tool is given before the window is created, so the form opens ready to calculate.
        // Opening without one shows the disabled state.
        if (withTool)
            form->SetTool(uiToolpathForm::kMainTool, MakeTestTool(TestTool{1, 1.0, 1000, 300, MM_MIN, "Engraver"}));
        ASSERT_TRUE(form->Create(uiQuickEngraveDialog::IDD, &parent));
        parent.show();
    }
    // False for a missing control as well as for a disabled one, so the tests that expect false
    // also check the same controls, or their neighbours, in an enabled state.
    bool Enabled(int id) const { return form->GetDlgItem(id) && form->GetDlgItem(id)->isEnabled(); }
    // Gives false for a picture the form does not have, not just for a hidden one.
    bool Shown(int picture) const
    {
        const utTaskPanelDlgImage* image = form->FindImage(unsigned(picture));
        return image && image->IsVisible();
    }
    QPushButton* Calculate() const { return form->Button(uiToolpathForm::kCalculateButton); }

    QTemporaryDir folder;
    // Declared before the scope that holds its address. Members are destroyed in reverse order, so
    // the sink outlives its registration.
    utRecordingMessageSink messages;
    utScopedMessageSink scope{&messages};
    // Comes before the host for the same reason: the host keeps a pointer to it.
    SaveTestDocument doc;
    SaveTestHost host{&doc};
    QWidget parent;
    TestQuickEngrave* form = nullptr;
    y3dViewSettings view;
};

TEST_F(QuickEngraveFormTest, IsTheFormOfItsCommand)
{
    // 427 is also the template id that the edit form has to report in the next test.
    ExpectRegisteredForm<uiQuickEngraveDialog>(33137, 427, 497, 427, true);
}

// Makes a toolpath with one form and opens it in a second one built by the registered factory, so
// the values must travel through the toolpath.
TEST_F(QuickEngraveFormTest, EditsAToolpathItMade)
{
    Open();
    // Fill and a depth of 0.25 both differ from the stored outline and 0.3, so neither can be
    // mistaken for a default.
    form->Radio(uiQuickEngraveDialog::kFillRadio)->click();
    form->Edit(uiQuickEngraveDialog::kDepthEdit)->setText(QStringLiteral("0.25"));
    QTest::mouseClick(Calculate(), Qt::LeftButton);
    ASSERT_EQ(mcGetToolpathManager().GetCount(), 1);
    mcToolpath* made = mcGetToolpathManager().GetToolpath(0);
    // The settings say otherwise now: editing reads the toolpath, not the settings.
    utWriteProfileDouble(kSection, QStringLiteral("Depth"), 0.9);
    utWriteProfileBool(kSection, QStringLiteral("DoOutline"), true);
    const uiToolpathEditFormFactory* edit = FindToolpathEditForm(QStringLiteral("uiQuickEngraveDialog"));
    ASSERT_NE(edit, nullptr);
    // The factory builds the form object without a window, so its data can be checked before
    // Create fills the controls.
    const uiToolpathFormShow shown = (*edit)(made);
    // Takes ownership at once, so a failed ASSERT below does not leak the form. TearDown knows
    // nothing of this second form.
    std::unique_ptr<utTaskPanelDlg> owned(shown.form);
    auto* editing = dynamic_cast<uiQuickEngraveDialog*>(owned.get());
    ASSERT_NE(editing, nullptr);
    EXPECT_EQ(shown.templateId, 427);
    // The form holds the toolpath's own identifier, which is what makes a calculation replace that
    // toolpath instead of adding one.
    EXPECT_EQ(editing->GetToolpathId(), made->GetUUID());
    EXPECT_FALSE(editing->GetDoOutline());
    EXPECT_DOUBLE_EQ(editing->GetData().m_cutDepth, 0.25);
    ASSERT_NE(editing->GetTool(uiToolpathForm::kMainTool), nullptr);
    ASSERT_TRUE(editing->Create(uiQuickEngraveDialog::IDD, &parent));
    EXPECT_TRUE(editing->Radio(uiQuickEngraveDialog::kFillRadio)->isChecked());
    EXPECT_EQ(editing->Edit(uiQuickEngraveDialog::kDepthEdit)->text(), QStringLiteral("0.25"));
    EXPECT_NE(FindToolpathRecalculator(QStringLiteral("uiQuickEngraveDialog")), nullptr);
    // Ends the window first; owned deletes the form object when the test returns.
    editing->DestroyWindow();
}

TEST_F(QuickEngraveFormTest, EnableRulesAndPictures)
{
    Open(false);
    // No tool: "Calcular" and "Editar ..." off, the name says so.
    EXPECT_FALSE(Enabled(uiToolpathForm::kCalculateButton));
    EXPECT_FALSE(Enabled(uiQuickEngraveDialog::kToolEdit));
    // Selecting must stay possible without a tool, as it is the way out of this state.
    EXPECT_TRUE(Enabled(uiQuickEngraveDialog::kToolSelect));
    EXPECT_EQ(form->Label(uiQuickEngraveDialog::kToolName)->text(), kfxLoadString(258));
    // The tool is set from code after the window exists, so UpdateControls is called to apply the
    // enable rules and fill in the name.
    form->SetTool(uiToolpathForm::kMainTool, MakeTestTool(TestTool{1, 1.0, 1000, 300, MM_MIN, "Engraver"}));
    EXPECT_TRUE(form->UpdateControls());
    EXPECT_TRUE(Enabled(uiToolpathForm::kCalculateButton));
    EXPECT_EQ(form->Label(uiQuickEngraveDialog::kToolName)->text(), QStringLiteral("Engraver"));

    // The outline: no fill controls.
    EXPECT_TRUE(form->Radio(uiQuickEngraveDialog::kOutlineRadio)->isChecked());
    // The last three controls belong to the nose cone and not to the fill; they are off because
    // SetUp stored UseNoseCone as false.
    for (int id :
         {uiQuickEngraveDialog::kStepoverEdit, uiQuickEngraveDialog::kParallelRadio, uiQuickEngraveDialog::kRasterRadio,
          uiQuickEngraveDialog::kAngleEdit, uiQuickEngraveDialog::kCrossHatchCheck,
          uiQuickEngraveDialog::kNoseDepthEdit, uiQuickEngraveDialog::kPassesEdit, uiQuickEngraveDialog::kPassesSpin})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Shown(uiQuickEngraveDialog::kOutlinePicture));
    // The fill: the stepover and the kinds; the angle and cross hatch with the raster only.
    QTest::mouseClick(form->Radio(uiQuickEngraveDialog::kFillRadio), Qt::LeftButton);
    EXPECT_FALSE(form->GetDoOutline());
    EXPECT_TRUE(Enabled(uiQuickEngraveDialog::kStepoverEdit));
    EXPECT_TRUE(Enabled(uiQuickEngraveDialog::kParallelRadio));
    // The fill starts with the parallel kind, so the angle has no use yet and the offset picture
    // is shown.
    EXPECT_FALSE(Enabled(uiQuickEngraveDialog::kAngleEdit));
    EXPECT_TRUE(Shown(uiQuickEngraveDialog::kOffsetFillPicture));
    EXPECT_FALSE(Shown(uiQuickEngraveDialog::kOutlinePicture));
    QTest::mouseClick(form->Radio(uiQuickEngraveDialog::kRasterRadio), Qt::LeftButton);
    EXPECT_TRUE(Enabled(uiQuickEngraveDialog::kAngleEdit));
    EXPECT_TRUE(Enabled(uiQuickEngraveDialog::kCrossHatchCheck));
    EXPECT_TRUE(Shown(uiQuickEngraveDialog::kRasterPicture));
    // Cross hatch replaces the raster picture, so the two must not be visible together.
    form->Check(uiQuickEngraveDialog::kCrossHatchCheck)->click();
    EXPECT_TRUE(Shown(uiQuickEngraveDialog::kCrossHatchPicture));
    EXPECT_FALSE(Shown(uiQuickEngraveDialog::kRasterPicture));
    // The nose cone: its depth and passes.
    form->Check(uiQuickEngraveDialog::kNoseConeCheck)->click();
    EXPECT_TRUE(Enabled(uiQuickEngraveDialog::kNoseDepthEdit));
    EXPECT_TRUE(Enabled(uiQuickEngraveDialog::kPassesSpin));
    // The test sets no depth for the nose cone, so 0.5 is the form's own starting value.
    EXPECT_EQ(form->Edit(uiQuickEngraveDialog::kNoseDepthEdit)->text(), QStringLiteral("0.5"));
}

TEST_F(QuickEngraveFormTest, PassCountSpinsWithinOneToAHundred)
{
    Open();
    QLineEdit* passes = form->Edit(uiQuickEngraveDialog::kPassesEdit);
    EXPECT_EQ(passes->text(), QStringLiteral("1"));
    // The spin control is built from two tool buttons, which are reached as its children.
    const QList<QToolButton*> arrows =
        form->GetDlgItem(uiQuickEngraveDialog::kPassesSpin)->findChildren<QToolButton*>();
    ASSERT_EQ(arrows.size(), 2);
    // The arrow's direction decides which button is which, so the order of the children does not
    // matter.
    QToolButton* up = arrows[0]->arrowType() == Qt::UpArrow ? arrows[0] : arrows[1];
    QToolButton* down = up == arrows[0] ? arrows[1] : arrows[0];
    // The button shows an arrow and no text, so screen readers depend on this name.
    EXPECT_FALSE(up->accessibleName().isEmpty());
    // The spin is disabled without the nose cone, and click does nothing on a disabled button; the
    // limits would then seem to hold for the wrong reason.
    form->Check(uiQuickEngraveDialog::kNoseConeCheck)->click();
    // Already at the lower limit, so the count stays 1. The two clicks up then give 2 and 3.
    down->click();
    EXPECT_EQ(passes->text(), QStringLiteral("1"));
    up->click();
    up->click();
    EXPECT_EQ(passes->text(), QStringLiteral("3"));
    // Sets the upper limit directly; one more step up must leave it there.
    passes->setText(QStringLiteral("100"));
    up->click();
    EXPECT_EQ(passes->text(), QStringLiteral("100"));
    // A count below 1 is read as 1.
    passes->setText(QStringLiteral("0"));
    // Reads the edit into the form's data, where the limit is checked; the text in the edit is not
    // compared.
    form->UpdateControls();
    EXPECT_EQ(form->GetData().m_numNoseConePasses, 1);
}

TEST_F(QuickEngraveFormTest, DefaultsAreWrittenBeforeTheCalculation)
{
    // Nothing to engrave: the calculation fails, but the settings were stored first.
    doc.make = nullptr;
    Open();
    form->Edit(uiQuickEngraveDialog::kDepthEdit)->setText(QStringLiteral("0.7"));
    form->Radio(uiQuickEngraveDialog::kFillRadio)->click();
    QTest::mouseClick(Calculate(), Qt::LeftButton);
    EXPECT_EQ(mcGetToolpathManager().GetCount(), 0);
    // The failed calculation must not leave an identifier behind, or the next one would look for a
    // toolpath that was not made.
    EXPECT_TRUE(form->IsNewToolpath());
    // The fallbacks, 0 here and true below, differ from the expected values, so a setting that was
    // not written fails the check.
    EXPECT_DOUBLE_EQ(utGetProfileDouble(kSection, QStringLiteral("Depth"), 0), 0.7);
    EXPECT_FALSE(utGetProfileBool(kSection, QStringLiteral("DoOutline"), true));
}

TEST_F(QuickEngraveFormTest, CalculationsReplaceUntilRenamed)
{
    // Takes index 0 so that the form's toolpath lands at index 1. It also shows that a calculation
    // replaces by identifier and leaves other toolpaths in place.
    AddTestToolpath(MakeTestToolpath(QStringLiteral("Other"), {{MT_FEED, 10, 0, 20}}));
    Open();
    QTest::mouseClick(Calculate(), Qt::LeftButton);
    ASSERT_EQ(mcGetToolpathManager().GetCount(), 2);
    mcToolpath* made = mcGetToolpathManager().GetToolpath(1);
    EXPECT_EQ(form->GetToolpathId(), made->GetUUID());
    // Every other toolpath was hidden so that the new one is seen alone.
    EXPECT_FALSE(mcGetToolpathManager().GetToolpath(0)->IsVisible());
    EXPECT_TRUE(made->IsVisible());
    // With 2D previews the form stays and the views are left alone.
    EXPECT_EQ(host.shown3d, 0);
    EXPECT_FALSE(doc.simulated);
    // Again: replaced in place.
    QTest::mouseClick(Calculate(), Qt::LeftButton);
    EXPECT_EQ(mcGetToolpathManager().GetCount(), 2);
    // The position in the list and the form's identifier must both still lead to the same toolpath
    // after the replacement.
    EXPECT_EQ(mcGetToolpathManager().GetToolpath(1)->GetUUID(), form->GetToolpathId());
    // A new name: the next calculation keeps the old toolpath and adds one.
    const UUID old = form->GetToolpathId();
    QLineEdit* name = form->Edit(uiToolpathForm::kNameEdit);
    // The name is typed because QLineEdit emits textEdited for typed keys but not for setText.
    // With the text selected, the first key replaces the old name.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Second"));
    EXPECT_TRUE(form->IsNewToolpath());
    QTest::mouseClick(Calculate(), Qt::LeftButton);
    ASSERT_EQ(mcGetToolpathManager().GetCount(), 3);
    // Looked up by the identifier copied before the renaming, since the form has dropped it by
    // now.
    EXPECT_NE(mcGetToolpathManager().FindToolpath(old), nullptr);
    EXPECT_EQ(mcGetToolpathManager().GetToolpath(2)->GetName(), QStringLiteral("Second"));
}

TEST_F(QuickEngraveFormTest, WithoutPreviewsTheSimulationAndThe3dViewFollow)
{
    // Set before the form is opened, so that the form works without 2D previews from the start.
    host.previews2d = false;
    Open();
    QTest::mouseClick(Calculate(), Qt::LeftButton);
    ASSERT_EQ(mcGetToolpathManager().GetCount(), 1);
    EXPECT_TRUE(doc.simulated);
    EXPECT_EQ(host.shown3d, 1);
    // The simulation and the 3D view take the place of the previews, so none may be recorded.
    EXPECT_TRUE(doc.previews.empty());
}

TEST_F(QuickEngraveFormTest, SavesOnlyItsOwnToolpath)
{
    Open();
    // The form asks for a path through ChooseOutputFile, which answers with this one.
    form->chosen = folder.filePath(QStringLiteral("engrave.nc"));
    // Saving calculates first when there is no toolpath yet, then writes it.
    QTest::mouseClick(form->SaverControls()->SaveButton(), Qt::LeftButton);
    ASSERT_EQ(mcGetToolpathManager().GetCount(), 1);
    EXPECT_TRUE(QFile::exists(form->chosen));
    // Removed so that the check at the end can tell a refused save from the file left by the first
    // one.
    QFile::remove(form->chosen);
    // Another current toolpath: message 498 and nothing written.
    AddTestToolpath(MakeTestToolpath(QStringLiteral("Other"), {{MT_FEED, 10, 0, 20}}));
    // Messages of the first save must not count, as exactly one is expected from the second.
    messages.messages.clear();
    QTest::mouseClick(form->SaverControls()->SaveButton(), Qt::LeftButton);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, kfxLoadString(498));
    EXPECT_FALSE(QFile::exists(form->chosen));
}

TEST_F(QuickEngraveFormTest, The3dViewHidesLinkMovesWhileTheFormLives)
{
    // The three start with mixed values, so a destructor that simply switched them all on would
    // fail for the plunge moves.
    y3dGetViewSettings().showRapidMoves = true;
    y3dGetViewSettings().showPlungeMoves = false;
    y3dGetViewSettings().showRetractMoves = true;
    // The constructor alone changes the view; no window is created. This form is kept apart from
    // the fixture's pointer, so TearDown does not delete it again.
    auto* f = new uiQuickEngraveDialog();
    EXPECT_FALSE(y3dGetViewSettings().showRapidMoves);
    EXPECT_FALSE(y3dGetViewSettings().showPlungeMoves);
    EXPECT_FALSE(y3dGetViewSettings().showRetractMoves);
    EXPECT_TRUE(y3dGetViewSettings().showFeedMoves);
    // Read just before the deletion, so that the one redraw counted is the destructor's.
    const int redraws = doc.redraws3d;
    delete f;
    EXPECT_TRUE(y3dGetViewSettings().showRapidMoves);
    EXPECT_FALSE(y3dGetViewSettings().showPlungeMoves);
    EXPECT_TRUE(y3dGetViewSettings().showRetractMoves);
    EXPECT_EQ(doc.redraws3d, redraws + 1);
}

} // namespace
