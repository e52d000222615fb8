// The fluting, prism carving and imported-toolpath forms offscreen: their commands and editors, the enable rules
// and labels driven through the controls, the spin of the ramp share, the checks before "Calcular" (bad numbers,
// 706, 704), every calculation adding a toolpath, the full-prism depth button, and the imported form's "Aplicar"
// that only a change enables.

#include "strategies/ui/uiBevelCarveForm.h"
#include "strategies/ui/uiFlutingForm.h"
#include "strategies/ui/uiImportedToolpathForm.h"

#include "drawing/vcCadContour.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcAreaClearance.h"
#include "machining/mcContourGroupToolpath.h"
#include "machining/mcRampingData.h"
#include "machining/mcTool.h"
#include "resources/kfxStringTable.h"
#include "strategies/PrismCarvingToolpath.h"
#include "strategies/ToolpathDefaultName.h"
#include "strategies/ui/uiToolpathFormEditors.h"
#include "strategies/ui/uiToolpathFormRegistry.h"
#include "tests/strategies_pocket/PocketTestJob.h"
#include "util/utInstallFolder.h"
#include "util/utParameterList.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Reads the name through Qt's accessibility layer, as a screen reader would, rather than from a
// label. A widget without an interface gives an empty string, so the comparison fails instead of
// dereferencing null.
QString AccessibleName(QWidget* w)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QString();
}

// Sends real key events instead of calling setText, so the edit behaves as it does under a user's
// hands. Selecting the old text first makes the first key replace it; without that, typing 5 over
// 1.0 would not leave just 5.
void Type(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Holds what the forms reach through globals: an install folder, the job with its document and
// message sink, and the tool picker. The tests then drive real forms and read the results from the
// toolpath manager, the sink and the controls.
class FlutePrismForms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Defaults")));
        // The install folder points into a temporary directory with its own Defaults folder, so
        // files looked up or written there stay apart from a real installation.
        utSetInstallFolder(dir.path());
        // The name counters outlive a test. Setting them back to 1 is what lets the tests expect
        // "Fluting 1" and "Entalhe Prismático 1" in whatever order they run.
        for (int c = 0; c < ToolpathNameCounterCount; ++c)
            ToolpathNameCounterValue(ToolpathNameCounter(c)) = 1;
        // The job's default outline is a circle of radius 10 centred on (50, 50). The full-prism
        // test depends on that radius; a test that needs another shape assigns its own maker.
        job.document.make = [](vdContourGroup& g) {
            g.AddTail(vdContour::CreateCircle(50, 50, 10, 0.01, 0.0));
        };
        main.resize(400, 900);
        // Stands in for the modal tool dialog. It records the options it was opened with and
        // returns a copy of picked, so one tool can serve several openings; with picked null it
        // returns null, which the form takes as a cancelled dialog.
        uiToolpathForm::SetToolPicker([this](const mcToolDbEditor::Options& options, QWidget*) {
            pickerOptions.push_back(options);
            return picked ? std::unique_ptr<mcTool>(picked->Clone(true)) : nullptr;
        });
    }
    void TearDown() override
    {
        // The picker captures this fixture, so it has to be taken out before the fixture is
        // destroyed.
        uiToolpathForm::SetToolPicker({});
        utSetInstallFolder(QString());
    }
    void Click(QAbstractButton* button)
    {
        // A failed assertion leaves only this helper, not the calling test. It keeps a null button
        // away from mouseClick, and the test then goes on to its next line.
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QTemporaryDir dir;
    PocketTestJob job{40.0};
    QMainWindow main;
    std::vector<mcToolDbEditor::Options> pickerOptions;
    // What the next tool dialog returns. A test sets it just before it clicks a button that opens
    // the dialog.
    std::unique_ptr<mcTool> picked;
};

TEST_F(FlutePrismForms, CommandsAndEditorsFindTheForms)
{
    struct Case
    {
        unsigned command;
        int templateId, captionId;
    };
    for (const Case c : {Case{33243, 565, 707}, Case{33241, 564, 703}}) {
        const uiToolpathFormFactory* factory = FindToolpathFormCommand(c.command);
        ASSERT_NE(factory, nullptr) << c.command;
        uiToolpathFormShow show = (*factory)();
        // The factory hands back a raw pointer. The test takes ownership at once, so a failing
        // assertion further down does not leak the form.
        std::unique_ptr<utTaskPanelDlg> form(show.form);
        ASSERT_TRUE(form);
        EXPECT_TRUE(form->IsFullPanel());
        EXPECT_EQ(show.templateId, c.templateId);
        EXPECT_EQ(show.captionId, c.captionId);
        // The icon has no number of its own: both forms use the template number for it, 565 for
        // fluting and 564 for the prism.
        EXPECT_EQ(show.iconId, c.templateId);
    }
    EXPECT_EQ(kfxLoadString(707), QStringLiteral("Percurso Fluting"));
    for (const char* name : {"uiFlutingForm", "uiBevelCarveForm", "uiImportedToolpathForm"})
        EXPECT_NE(FindToolpathEditForm(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_NE(FindToolpathRecalculator(QStringLiteral("uiFlutingForm")), nullptr);
    EXPECT_NE(FindToolpathRecalculator(QStringLiteral("uiBevelCarveForm")), nullptr);
    // The imported form can be opened for editing but has no recalculator registered, unlike the
    // other two, so a lookup by its name has to cope with null.
    EXPECT_EQ(FindToolpathRecalculator(QStringLiteral("uiImportedToolpathForm")), nullptr);
}

TEST_F(FlutePrismForms, FlutingRampControlsFollowTheFluteTypeAndTheRampKind)
{
    uiFlutingForm form;
    ASSERT_TRUE(form.Create(0, &main));
    // Making the form has the side effect of switching on the display of the contours' start
    // points.
    EXPECT_TRUE(vcCadContour::GetStartPointDisplay());
    struct Expect
    {
        bool radios, length, share;
    };
    // Three flags cover seven controls, because they change in groups: the two radios that choose
    // length or share, the length edit with its unit, and the share edit with its label and spin.
    auto check = [&form](const Expect& e) {
        EXPECT_EQ(form.Radio(uiFlutingForm::kRampLengthRadio)->isEnabled(), e.radios);
        EXPECT_EQ(form.Radio(uiFlutingForm::kRampShareRadio)->isEnabled(), e.radios);
        EXPECT_EQ(form.Edit(uiFlutingForm::kRampLengthEdit)->isEnabled(), e.length);
        EXPECT_EQ(form.Label(uiFlutingForm::kRampLengthUnit)->isEnabled(), e.length);
        EXPECT_EQ(form.Edit(uiFlutingForm::kRampShareEdit)->isEnabled(), e.share);
        EXPECT_EQ(form.Label(uiFlutingForm::kRampShareLabel)->isEnabled(), e.share);
        EXPECT_EQ(form.GetDlgItem(uiFlutingForm::kRampShareSpin)->isEnabled(), e.share);
    };
    // A new form: the whole length, share 100 %, cut depth 1.
    EXPECT_TRUE(form.Radio(uiFlutingForm::kRampWholeRadio)->isChecked());
    EXPECT_EQ(form.Edit(uiFlutingForm::kRampShareEdit)->text(), QStringLiteral("100"));
    EXPECT_EQ(form.Edit(uiFlutingForm::kCutDepthEdit)->text(), QStringLiteral("1.0"));
    EXPECT_EQ(form.Edit(uiToolpathForm::kNameEdit)->text(), QStringLiteral("Fluting 1"));
    check({false, false, false});
    // Ramps at the start unlock the choice between length and share, and the share is the one
    // already chosen on a new form, so its group comes on and the length stays grey.
    Click(form.Radio(uiFlutingForm::kRampStartRadio));
    check({true, false, true});
    Click(form.Radio(uiFlutingForm::kRampLengthRadio));
    check({true, true, false});
    // Going from start to ends keeps the earlier choice of a length. The choice is reset by
    // neither radio, which is why the expected flags are the same as on the step before.
    Click(form.Radio(uiFlutingForm::kRampEndsRadio));
    check({true, true, false});
    // With the ramp over the whole length neither measure applies, so both groups go grey although
    // the length radio was chosen before.
    Click(form.Radio(uiFlutingForm::kRampWholeRadio));
    check({false, false, false});
    // isHidden reads the check box's own state, so the result does not depend on whether the form
    // itself is on screen.
    EXPECT_TRUE(form.Check(uiFlutingForm::kProjectCheck)->isHidden());
    // Calculate waits for a tool.
    EXPECT_FALSE(form.Button(uiToolpathForm::kCalculateButton)->isEnabled());
    // The names the accessibility bridge reports.
    EXPECT_EQ(AccessibleName(form.Edit(uiFlutingForm::kStartDepthEdit)), QStringLiteral("Cota Inicial (D)"));
    EXPECT_EQ(AccessibleName(form.Edit(uiFlutingForm::kCutDepthEdit)), QStringLiteral("Profundidade"));
    EXPECT_EQ(AccessibleName(form.Edit(uiFlutingForm::kRampLengthEdit)), QStringLiteral("Comprimento da Rampa"));
    EXPECT_EQ(AccessibleName(form.Edit(uiFlutingForm::kRampShareEdit)), QStringLiteral("Rampa %"));
    EXPECT_EQ(AccessibleName(form.Edit(uiToolpathForm::kNameEdit)), QStringLiteral("Nome:"));
    EXPECT_EQ(AccessibleName(form.Radio(uiFlutingForm::kSmoothRadio)), QStringLiteral("Suave"));
    form.DestroyWindow();
}

TEST_F(FlutePrismForms, TheSpinStepsTheShareWithinOneToAHundred)
{
    uiFlutingForm form;
    ASSERT_TRUE(form.Create(0, &main));
    // The spin is disabled while the ramp takes the whole length, so the test picks ramps at the
    // start before it touches the arrows.
    Click(form.Radio(uiFlutingForm::kRampStartRadio));
    QLineEdit* share = form.Edit(uiFlutingForm::kRampShareEdit);
    const QList<QToolButton*> arrows = form.GetDlgItem(uiFlutingForm::kRampShareSpin)->findChildren<QToolButton*>();
    // The order of the arrows matters below: index 0 steps up and index 1 steps down. Up from 100
    // stays at 100, down gives 99, and down from 1 stays at 1.
    ASSERT_EQ(arrows.size(), 2);
    Click(arrows[0]);
    EXPECT_EQ(share->text(), QStringLiteral("100"));
    Click(arrows[1]);
    EXPECT_EQ(share->text(), QStringLiteral("99"));
    Type(share, QStringLiteral("1"));
    Click(arrows[1]);
    EXPECT_EQ(share->text(), QStringLiteral("1"));
    // Text that is no number must not stop the spin or escape the range: one step up from "abc"
    // leaves the lower limit, 1.
    Type(share, QStringLiteral("abc"));
    Click(arrows[0]);
    EXPECT_EQ(share->text(), QStringLiteral("1"));
    form.DestroyWindow();
}

TEST_F(FlutePrismForms, FlutingCalculateChecksAndAddsAToolpathEachTime)
{
    // An open line from (10, 10) to (90, 10) replaces the default circle, giving the flute two
    // distinct ends for its ramp.
    job.document.make = [](vdContourGroup& g) {
        auto* c = new vdContour(0, 0.01);
        c->AppendPoint(10, 10);
        c->LineTo(90, 10);
        g.AddTail(c);
    };
    uiFlutingForm form;
    ASSERT_TRUE(form.Create(0, &main));
    form.SetTool(uiToolpathForm::kMainTool, PocketTestEndMill(6.0, 2.0));
    // SetTool bypasses the tool button, so the enable rules have to be run by hand; otherwise
    // "Calcular" would still be disabled and the clicks below would do nothing.
    form.UpdateControls();
    QPushButton* calculate = form.Button(uiToolpathForm::kCalculateButton);
    ASSERT_TRUE(calculate->isEnabled());
    // Values that are not numbers are refused before anything is calculated.
    for (const char* bad : {"abc", "nan", "1e308", ""}) {
        Type(form.Edit(uiFlutingForm::kCutDepthEdit), QString::fromLatin1(bad));
        Click(calculate);
        EXPECT_EQ(mcGetToolpathManager().GetCount(), 0) << bad;
    }
    // One message for each of the four refusals, which shows that the form reports the bad value
    // instead of ignoring the click.
    EXPECT_EQ(job.sink.messages.size(), 4u);
    Type(form.Edit(uiFlutingForm::kCutDepthEdit), QStringLiteral("5"));
    // A share above 100 % with ramps at the start: 706.
    Click(form.Radio(uiFlutingForm::kRampStartRadio));
    Type(form.Edit(uiFlutingForm::kRampShareEdit), QStringLiteral("150"));
    // The four earlier refusals are dropped so that the comparison below sees the messages of this
    // click alone.
    job.sink.messages.clear();
    Click(calculate);
    EXPECT_EQ(job.Texts(), std::vector<QString>{kfxLoadString(706)});
    EXPECT_EQ(mcGetToolpathManager().GetCount(), 0);
    // 30 %: two calculations, two toolpaths.
    Type(form.Edit(uiFlutingForm::kRampShareEdit), QStringLiteral("30"));
    Click(calculate);
    Click(calculate);
    ASSERT_EQ(mcGetToolpathManager().GetCount(), 2);
    // The edit holds a percentage and the data a ratio, so 30 in the form arrives as 30 / 100 =
    // 0.3.
    EXPECT_DOUBLE_EQ(form.GetData().RampRatio, 0.3);
    EXPECT_EQ(form.GetData().FluteType, 1);
    // Index 1 is the second toolpath. A cut depth of 5 shows up as a lowest Z of -5, so depths are
    // positive in the form and negative in the toolpath.
    EXPECT_NEAR(mcGetToolpathManager().GetToolpath(1)->GetBoundingBox().MinZ(), -5.0, 1e-4);
    form.DestroyWindow();
}

TEST_F(FlutePrismForms, PrismButtonSetsTheFullDepthAndCalculateAsksForTheFlatTop)
{
    uiBevelCarveForm form;
    ASSERT_TRUE(form.Create(0, &main));
    EXPECT_TRUE(form.Radio(uiBevelCarveForm::kClimbRadio)->isChecked());
    EXPECT_EQ(form.Edit(uiToolpathForm::kNameEdit)->text(), QStringLiteral("Entalhe Prismático 1"));
    // The tool dialog offers V-bits only.
    picked = PocketTestVBit(90.0, 40.0, 4.0);
    Click(form.Button(uiToolpathForm::kSelectToolButton));
    ASSERT_EQ(pickerOptions.size(), 1u);
    EXPECT_EQ(pickerOptions[0].allowedTypes, std::vector<int>{VBIT});
    ASSERT_NE(form.GetTool(uiToolpathForm::kMainTool), nullptr);
    Click(form.Button(uiBevelCarveForm::kFullPrismButton));
    // The walls of a 90 degree bit slope at 45 degrees, so they meet as deep as the outline's
    // inner radius: 10 / tan(45) = 10. The tolerance leaves room for rounding in the edit's text.
    EXPECT_NEAR(form.Edit(uiBevelCarveForm::kCutDepthEdit)->text().toDouble(), 10.0, 0.02);
    // Depth 8: the flat-top question; No makes nothing, Yes a toolpath; the next Calculate adds another.
    Type(form.Edit(uiBevelCarveForm::kCutDepthEdit), QStringLiteral("8"));
    // At depth 8 the 45 degree walls have moved in by 8 of the 10, which leaves a flat of radius 2
    // and so raises the question. The answer must be queued before the click, since the message
    // box replies from this list.
    job.sink.answers = {IDNO};
    Click(form.Button(uiToolpathForm::kCalculateButton));
    EXPECT_EQ(mcGetToolpathManager().GetCount(), 0);
    ASSERT_EQ(job.sink.messages.size(), 1u);
    job.sink.answers = {IDYES, IDYES};
    Click(form.Button(uiToolpathForm::kCalculateButton));
    Click(form.Button(uiToolpathForm::kCalculateButton));
    EXPECT_EQ(mcGetToolpathManager().GetCount(), 2);
    // One question from the declined run and two from the accepted ones: the answer is not
    // remembered, so a repeated calculation asks again.
    EXPECT_EQ(job.sink.messages.size(), 3u);
    // Bad numbers are refused.
    Type(form.Edit(uiBevelCarveForm::kStartDepthEdit), QStringLiteral("1e308"));
    Click(form.Button(uiToolpathForm::kCalculateButton));
    EXPECT_EQ(mcGetToolpathManager().GetCount(), 2);
    form.DestroyWindow();
}

TEST_F(FlutePrismForms, APrismFormOnItsToolpathKeepsItWhenTheFlatTopIsDeclined)
{
    auto tool = PocketTestVBit(90.0, 40.0, 4.0);
    mcBevelCarveParameterData data;
    data.CutDepth = 10.0;
    // The toolpath is made without the form, at the full depth of 10 where the walls meet. The
    // edit form then has something to open on.
    mcToolpath* made = CalculatePrismCarvingToolpath(false, &data, &job.setup, tool.get(), nullptr, true);
    ASSERT_NE(made, nullptr);
    // Copied now, because a later calculation may replace the object behind made. From here on the
    // id, not the pointer, identifies the toolpath.
    const UUID id = made->GetUUID();
    const uiToolpathEditFormFactory* edit = FindToolpathEditForm(QStringLiteral("uiBevelCarveForm"));
    ASSERT_NE(edit, nullptr);
    std::unique_ptr<utTaskPanelDlg> shown((*edit)(made).form);
    auto* form = dynamic_cast<uiBevelCarveForm*>(shown.get());
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->Create(0, &main));
    // The depth comes from the toolpath being edited, not from the form's defaults.
    EXPECT_EQ(form->Edit(uiBevelCarveForm::kCutDepthEdit)->text(), QStringLiteral("10.0"));
    // Depth 7 leaves a flat of radius 10 - 7 = 3, so the question comes up again, this time with
    // an existing toolpath at stake.
    Type(form->Edit(uiBevelCarveForm::kCutDepthEdit), QStringLiteral("7"));
    job.sink.answers = {IDNO};
    Click(form->Button(uiToolpathForm::kCalculateButton));
    ASSERT_EQ(mcGetToolpathManager().GetCount(), 1);
    EXPECT_EQ(mcGetToolpathManager().GetToolpath(0)->GetUUID(), id);
    EXPECT_EQ(form->GetToolpathId(), id);
    // Declining is not handled as a failed calculation, which would remove the preview and make
    // the form forget its toolpath.
    EXPECT_TRUE(job.document.removedPreviews.empty());
    // Yes: the toolpath is replaced in place.
    job.sink.answers = {IDYES};
    Click(form->Button(uiToolpathForm::kCalculateButton));
    ASSERT_EQ(mcGetToolpathManager().GetCount(), 1);
    // The count stays at 1 and the id is unchanged, so anything that refers to the toolpath by id
    // still finds it after the replacement.
    EXPECT_EQ(mcGetToolpathManager().GetToolpath(0)->GetUUID(), id);
    form->DestroyWindow();
}

TEST_F(FlutePrismForms, ImportedFormEnablesApplyOnlyAfterAChange)
{
    // Without a toolpath: the message, and no form.
    {
        uiImportedToolpathForm none;
        EXPECT_FALSE(none.Create(0, &main));
        EXPECT_EQ(job.Texts(), std::vector<QString>{QStringLiteral(
                                   "uiImportedToolpathForm::OnInitDialog - no toolpath selected!")});
    }
    vdContourGroup square(true);
    square.AddTail(PocketTestRectangle(10, 10, 30, 30));
    // The imported contours lie at Z -3. That height is the source of the 3.0 that the read-only
    // depth edit shows below.
    square.SetZHeight(-3.0);
    auto tool = PocketTestEndMill(6.0, 2.0);
    mcContourGroupToolpath* toolpath = MakeContourGroupToolpath(&square, QStringLiteral("Importado"), tool.get(),
                                                                0.0, mcRampingData(), job.setup, nullptr, nullptr,
                                                                false);
    toolpath->GetParameterList().SetString(QStringLiteral("EditingDialog"), QStringLiteral("uiImportedToolpathForm"));
    mcGetToolpathManager().AddToolpath(toolpath);
    // Taken before the form touches the toolpath, as the base line for the two depth checks at the
    // end.
    const double lowest = toolpath->GetBoundingBox().MinZ();

    std::unique_ptr<utTaskPanelDlg> shown((*FindToolpathEditForm(QStringLiteral("uiImportedToolpathForm")))(toolpath).form);
    auto* form = dynamic_cast<uiImportedToolpathForm*>(shown.get());
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->Create(0, &main));
    auto* apply = qobject_cast<QPushButton*>(form->GetDlgItem(uiImportedToolpathForm::kApplyButton));
    auto* start = qobject_cast<QLineEdit*>(form->GetDlgItem(uiImportedToolpathForm::kStartDepthEdit));
    auto* cut = qobject_cast<QLineEdit*>(form->GetDlgItem(uiImportedToolpathForm::kCutDepthEdit));
    auto* name = qobject_cast<QLineEdit*>(form->GetDlgItem(uiImportedToolpathForm::kNameEdit));
    // qobject_cast gives null for a missing control as well as for one of another type, so this
    // one check covers both before the pointers are used.
    ASSERT_TRUE(apply && start && cut && name);
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_TRUE(cut->isReadOnly());
    EXPECT_EQ(cut->text(), QStringLiteral("3.0"));
    EXPECT_EQ(AccessibleName(cut), QStringLiteral("Profundidade (C)"));
    EXPECT_EQ(AccessibleName(start), QStringLiteral("Cota Inicial (D)"));
    EXPECT_EQ(AccessibleName(name), QStringLiteral("Nome:"));
    EXPECT_TRUE(form->GetDlgItem(uiImportedToolpathForm::kSelectToolButton)->isHidden());
    EXPECT_EQ(qobject_cast<QLabel*>(form->GetDlgItem(uiImportedToolpathForm::kStartDepthUnit))->text(),
              QStringLiteral("mm"));
    // "Editar ..." replaces the tool from the dialog's OK, in edit mode.
    picked = PocketTestEndMill(3.0, 1.0);
    Click(qobject_cast<QPushButton*>(form->GetDlgItem(uiImportedToolpathForm::kEditToolButton)));
    ASSERT_EQ(pickerOptions.size(), 1u);
    // A non-null toolToEdit is what opens the dialog on an existing tool rather than for choosing
    // one.
    EXPECT_NE(pickerOptions[0].toolToEdit, nullptr);
    EXPECT_TRUE(apply->isEnabled());
    // A typed start depth that is not a number stops "Aplicar"; 2 moves the cut 2 deeper.
    Type(start, QStringLiteral("abc"));
    Click(apply);
    // "Aplicar" is enabled here by the tool change, so it is the check of the number that keeps
    // the toolpath where it was.
    EXPECT_NEAR(toolpath->GetBoundingBox().MinZ(), lowest, 1e-6);
    Type(start, QStringLiteral("2"));
    Click(apply);
    // The start depth shifts the whole cut: with the contours at -3, a start of 2 puts the lowest
    // point at -5.
    EXPECT_NEAR(toolpath->GetBoundingBox().MinZ(), lowest - 2.0, 1e-4);
    // The same click also puts the edited tool into the toolpath: diameter 3 gives radius 1.5 in
    // place of the former 3.
    EXPECT_NEAR(toolpath->GetTool()->GetRadius(true), 1.5, 1e-6);
    form->DestroyWindow();
}

} // namespace
