// The pocket and drilling forms offscreen: their commands, captions and pictures by mode, the shared name counter,
// the combo box from the string table, the enable rules driven through the controls, the labels the accessibility
// bridge reports, the settings read by a new form, and "Calcular" recalculating in place (pocket) or adding
// (drilling).

#include "strategies/ui/uiDrillForm.h"
#include "strategies/ui/uiPocketMachineForm.h"

#include "machining/mcTool.h"
#include "resources/kfxStringTable.h"
#include "strategies/DrillingToolpath.h"
#include "strategies/PocketToolpath.h"
#include "strategies/ToolpathDefaultName.h"
#include "strategies/ui/uiToolpathFormEditors.h"
#include "strategies/ui/uiToolpathFormRegistry.h"
#include "tests/strategies_pocket/PocketTestJob.h"
#include "util/ui/utTaskPanelDlgImage.h"
#include "util/utInstallFolder.h"
#include "util/utProfile.h"
#include "util/utUuid.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives the name Qt's accessibility layer reports for the widget. With no interface for the widget
// the result is an empty string, so a comparison with a caption fails instead of dereferencing
// null.
QString AccessibleName(QWidget* w)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QString();
}

// False for an enabled widget and also for one without an interface, so a true result proves both
// that the bridge sees the widget and that it reports it disabled.
bool AccessibleDisabled(QWidget* w)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a && a->state().disabled;
}

// Fixture that gives each test its own temporary install folder, a test job and a main window to
// create forms on. Forms are locals of the test bodies, so they are destroyed before the window
// and the job they work with.
class StrategyForms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs against a
        // folder that could not be prepared.
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Defaults")));
        utSetInstallFolder(dir.path());
        // The counters outlive a single test. Starting each at 1 keeps expected names such as
        // "Broca 1" independent of the tests run earlier in the same process.
        for (int c = 0; c < ToolpathNameCounterCount; ++c)
            ToolpathNameCounterValue(ToolpathNameCounter(c)) = 1;
        // The job's document calls this to supply the vectors to machine. A test may replace it
        // between two calculations to change the outcome of the second.
        job.document.make = [](vdContourGroup& g) { g.AddTail(PocketTestRectangle(10, 10, 50, 50)); };
        main.resize(400, 800);
    }
    // Runs before the fixture's members are destroyed, so the install folder setting is dropped
    // while the temporary folder still exists and no later test inherits a path to a deleted one.
    void TearDown() override { utSetInstallFolder(QString()); }
    // ASSERT_TRUE needs a void function and returns from this helper alone: after a failed Create
    // the calling test is marked failed but carries on.
    template <class Form> void Open(Form& form) { ASSERT_TRUE(form.Create(0, &main)); }
    // Puts a toolpath in the manager for the sake of its name, without calculating anything. The
    // tool is released from its unique_ptr because the constructor takes a raw pointer.
    static void AddNamed(const QString& name)
    {
        auto* t = new mcToolpath(name, PocketTestEndMill(6).release(), mcToolpathPosData(), nullptr);
        mcGetToolpathManager().AddToolpath(t);
    }

    QTemporaryDir dir;
    PocketTestJob job;
    QMainWindow main;
};

// Looks up each form factory by command number and runs it, comparing the ids returned beside the
// form. Inlay mode is checked through the constructor instead, since neither command tried here
// opens it.
TEST_F(StrategyForms, TheCommandsShowTheirFormsWithTheirIds)
{
    struct Case
    {
        unsigned command;
        int templateId, captionId, iconId;
    };
    for (const Case c : {Case{33029, 277, 352, 277}, Case{33067, 278, 355, 278}}) {
        SCOPED_TRACE(c.command);
        const uiToolpathFormFactory* factory = FindToolpathFormCommand(c.command);
        ASSERT_NE(factory, nullptr);
        uiToolpathFormShow show = (*factory)();
        // The factory hands back a raw pointer. Owning it at once means that a failing assertion,
        // which leaves the test early, does not leak the form.
        std::unique_ptr<utTaskPanelDlg> form(show.form);
        ASSERT_TRUE(form);
        EXPECT_TRUE(form->IsFullPanel());
        EXPECT_EQ(show.templateId, c.templateId);
        EXPECT_EQ(show.captionId, c.captionId);
        EXPECT_EQ(show.iconId, c.iconId);
    }
    // The mode passed to the constructor selects caption 691 and picture 577, where the normal
    // pocket command gives 352 and 277.
    uiPocketMachineForm inlay(POCKET_INLAY);
    EXPECT_EQ(inlay.GetCaptionId(), 691);
    EXPECT_EQ(inlay.GetHeaderBitmapId(), 577);
    EXPECT_EQ(inlay.GetData().PocketMode, POCKET_INLAY);
}

// Both toolpaths are calculated directly, without a form, and then found again through the two
// registries keyed by dialog name: one yields an edit form, the other a recalculator.
TEST_F(StrategyForms, EditingAndRecalculatingFindTheFormsByTheirToolpaths)
{
    std::unique_ptr<mcTool> tool = PocketTestEndMill(6.0);
    mcPocketParameterData inlay;
    // Inlay and normal pockets share the dialog name "uiPocketMachineForm", so the edit form has
    // to take the mode from the toolpath. Caption 691 below, rather than 352, proves that it did.
    inlay.PocketMode = POCKET_INLAY;
    inlay.m_cutDepth = 2.0;
    inlay.m_allowance = 0.5;
    mcToolpath* pocket = CalculatePocketToolpath(false, inlay, job.setup, tool.get(), nullptr, nullptr, true);
    mcDrillParameterData holes;
    holes.CutDepth = 3.0;
    mcToolpath* drilling = CalculateDrillingToolpath(false, holes, job.setup, tool.get(), true);
    ASSERT_TRUE(pocket && drilling);

    struct Case
    {
        const char* editingDialog;
        mcToolpath* toolpath;
        int templateId, captionId, iconId;
    };
    for (const Case c :
         {Case{"uiPocketMachineForm", pocket, 277, 691, 577}, Case{"uiDrillForm", drilling, 278, 355, 278}}) {
        SCOPED_TRACE(c.editingDialog);
        const uiToolpathEditFormFactory* edit = FindToolpathEditForm(QString::fromLatin1(c.editingDialog));
        ASSERT_NE(edit, nullptr);
        uiToolpathFormShow show = (*edit)(c.toolpath);
        std::unique_ptr<utTaskPanelDlg> form(show.form);
        ASSERT_TRUE(form);
        EXPECT_EQ(show.templateId, c.templateId);
        EXPECT_EQ(show.captionId, c.captionId);
        EXPECT_EQ(show.iconId, c.iconId);
        // The registry returns the general panel type. The static_cast is unchecked and relies on
        // both edit forms deriving from uiToolpathForm.
        EXPECT_EQ(static_cast<uiToolpathForm*>(form.get())->GetToolpathId(), c.toolpath->GetUUID());

        const uiToolpathRecalculator* recalculate = FindToolpathRecalculator(QString::fromLatin1(c.editingDialog));
        ASSERT_NE(recalculate, nullptr);
        // The id and index are saved before recalculating, and the toolpath is then looked up by
        // id, so the check does not depend on the old pointer staying valid.
        const UUID id = c.toolpath->GetUUID();
        const int index = mcGetToolpathManager().FindToolpathIndex(id);
        EXPECT_TRUE((*recalculate)(c.toolpath, job.setup, nullptr));
        EXPECT_EQ(mcGetToolpathManager().FindToolpathIndex(id), index);
        // Both toolpaths were made before the loop, so 2 is right in either round. A count of 3
        // would mean the recalculator added a toolpath, and 1 that it lost one.
        EXPECT_EQ(mcGetToolpathManager().GetCount(), 2);
        // The edit form of a toolpath it cannot read is none.
        EXPECT_EQ((*edit)(nullptr).form, nullptr);
    }
}

// A form proposes the next free number when it is constructed. With 1 and 2 taken, the pocket
// forms propose 3, while drilling keeps a separate count and starts at 1.
TEST_F(StrategyForms, BothPocketModesCountOneName)
{
    AddNamed(QStringLiteral("preenchimento 1")); // names are counted case-blind
    AddNamed(QStringLiteral("Preenchimento 2"));
    uiPocketMachineForm normal(POCKET_NORMAL);
    EXPECT_EQ(normal.GetData().GetName(), QStringLiteral("Preenchimento 3"));
    // Still 3, because constructing a form reserves nothing: the number is used up once a toolpath
    // bears the name.
    uiPocketMachineForm again(POCKET_NORMAL);
    EXPECT_EQ(again.GetData().GetName(), QStringLiteral("Preenchimento 3"));
    // No toolpath has the inlay base name yet, but the number is 3 and not 1, since both pocket
    // modes look at the same count.
    uiPocketMachineForm inlay(POCKET_INLAY);
    EXPECT_EQ(inlay.GetData().GetName(), QStringLiteral("Caviadade de Entalhe 3"));
    uiDrillForm drill;
    EXPECT_EQ(drill.GetData().Name, QStringLiteral("Broca 1"));
}

// Drives the form by clicks and checks data, enabling and picture after each. Offset clearing uses
// the direction but neither angle nor boundary pass; raster uses angle and pass, and uses the
// direction if there is a pass.
TEST_F(StrategyForms, ThePocketFormsControlsFollowTheClearingChoice)
{
    uiPocketMachineForm form;
    Open(form);
    auto* combo = qobject_cast<QComboBox*>(form.GetDlgItem(uiPocketMachineForm::kProfileCombo));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 3);
    // The order of the entries matters as well as their text, because the selected index is
    // translated to a ProfilePassType: index 0 gives PROFILE_NONE, and PROFILE_FIRST is shown as
    // index 1.
    EXPECT_EQ(combo->itemText(0), kfxLoadString(490));
    EXPECT_EQ(combo->itemText(1), kfxLoadString(491));
    EXPECT_EQ(combo->itemText(2), kfxLoadString(492));
    EXPECT_EQ(combo->currentIndex(), 2); // the boundary pass last by default

    QRadioButton* offset = form.Radio(uiPocketMachineForm::kOffsetRadio);
    QRadioButton* raster = form.Radio(uiPocketMachineForm::kRasterRadio);
    QRadioButton* climb = form.Radio(uiPocketMachineForm::kClimbRadio);
    QRadioButton* conventional = form.Radio(uiPocketMachineForm::kConventionalRadio);
    ASSERT_TRUE(offset && raster && climb && conventional);
    EXPECT_TRUE(offset->isChecked());
    EXPECT_TRUE(climb->isChecked());
    // Angle and boundary pass belong to raster clearing, so both start disabled while offset is
    // the checked choice.
    EXPECT_FALSE(form.Edit(uiPocketMachineForm::kAngleEdit)->isEnabled());
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_TRUE(form.FindImage(uiPocketMachineForm::kOffsetClimbPicture)->IsVisible());

    // Raster with its boundary pass: the direction still counts.
    raster->click();
    EXPECT_TRUE(form.GetData().DoRasterClearance);
    EXPECT_TRUE(offset->isChecked() == false && raster->isChecked());
    EXPECT_TRUE(climb->isChecked()); // the two radio groups are separate
    EXPECT_TRUE(form.Edit(uiPocketMachineForm::kAngleEdit)->isEnabled());
    EXPECT_TRUE(combo->isEnabled());
    EXPECT_TRUE(climb->isEnabled());
    EXPECT_TRUE(form.FindImage(uiPocketMachineForm::kRasterClimbProfilePicture)->IsVisible());
    EXPECT_FALSE(form.FindImage(uiPocketMachineForm::kOffsetClimbPicture)->IsVisible());

    // Without a boundary pass the direction means nothing.
    combo->setCurrentIndex(0);
    EXPECT_EQ(form.GetData().ProfilePassType, mcPocketParameterData::PROFILE_NONE);
    EXPECT_FALSE(climb->isEnabled());
    EXPECT_FALSE(conventional->isEnabled());
    EXPECT_TRUE(AccessibleDisabled(climb));
    EXPECT_TRUE(form.FindImage(uiPocketMachineForm::kRasterPicture)->IsVisible());

    // Back to offsets: the direction is enabled again and conventional picks its picture.
    offset->click();
    // The combo box still stands at index 0 here, which shows that a missing boundary pass
    // disables the direction in raster clearing but not in offset clearing.
    EXPECT_TRUE(climb->isEnabled());
    conventional->click();
    // In the data, 1 stands for conventional cutting.
    EXPECT_EQ(form.GetData().m_cutDirection, 1);
    EXPECT_TRUE(form.FindImage(uiPocketMachineForm::kOffsetConventionalPicture)->IsVisible());
    EXPECT_FALSE(form.FindImage(uiPocketMachineForm::kRasterUnusedPicture1)->IsVisible());

    // Ramping enables its distance.
    QLineEdit* ramp = form.Edit(uiPocketMachineForm::kRampEdit);
    EXPECT_FALSE(ramp->isEnabled());
    form.Check(uiPocketMachineForm::kRampCheck)->click();
    EXPECT_TRUE(ramp->isEnabled());
    // The projection switch is never shown.
    EXPECT_TRUE(form.Check(uiPocketMachineForm::kProjectCheck)->isHidden());
}

// Follows the two conditions for calculating: a main tool is needed in every case, and an area
// clear tool as well once its check box is set.
TEST_F(StrategyForms, TheAreaClearToolGatesCalcular)
{
    uiPocketMachineForm form;
    Open(form);
    QPushButton* calculate = form.Button(uiToolpathForm::kCalculateButton);
    QLabel* clearName = form.Label(uiToolpathForm::kAreaClearToolNameLabel);
    ASSERT_TRUE(calculate && clearName);
    EXPECT_FALSE(calculate->isEnabled());
    form.SetTool(uiToolpathForm::kMainTool, PocketTestEndMill(3.0));
    // Called explicitly after SetTool, so the test does not depend on SetTool refreshing the
    // controls by itself.
    form.UpdateControls();
    EXPECT_TRUE(calculate->isEnabled());
    // The label has three states: string 257 while the area clear tool is not in use, string 258
    // when it is wanted but not chosen, and the tool's own name once it is set.
    EXPECT_EQ(clearName->text(), kfxLoadString(257));
    EXPECT_FALSE(clearName->isEnabled());
    EXPECT_FALSE(form.Button(uiToolpathForm::kSelectAreaClearToolButton)->isEnabled());

    form.Check(uiPocketMachineForm::kUseAreaClearCheck)->click();
    EXPECT_TRUE(form.GetData().UseAreaClearTool);
    // The main tool is still set, but asking for an area clear tool without choosing one closes
    // the gate again.
    EXPECT_FALSE(calculate->isEnabled());
    EXPECT_EQ(clearName->text(), kfxLoadString(258));
    EXPECT_TRUE(form.Button(uiToolpathForm::kSelectAreaClearToolButton)->isEnabled());
    form.SetTool(uiToolpathForm::kAreaClearTool, PocketTestEndMill(12.0));
    form.UpdateControls();
    EXPECT_TRUE(calculate->isEnabled());
    EXPECT_EQ(clearName->text(), form.GetTool(uiToolpathForm::kAreaClearTool)->GetName());
    EXPECT_EQ(AccessibleName(clearName), clearName->text());
}

// Compares the name a screen reader would get for each edit with its visible caption. The expected
// texts go through fromUtf8 because several contain accented letters.
TEST_F(StrategyForms, EditsAreLabelledForTheAccessibilityBridge)
{
    uiPocketMachineForm pocket;
    Open(pocket);
    struct Case
    {
        int id;
        const char* name;
    };
    for (const Case c :
         {Case{uiPocketMachineForm::kStartDepthEdit, "Cota Inicial (D)"},
          Case{uiPocketMachineForm::kCutDepthEdit, "Profundidade (C)"}, Case{uiPocketMachineForm::kAngleEdit, "Ângulo"},
          Case{uiPocketMachineForm::kAllowanceEdit, "Folga do desbaste"},
          Case{uiPocketMachineForm::kRampEdit, "Distância"}, Case{uiToolpathForm::kNameEdit, "Nome:"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AccessibleName(pocket.GetDlgItem(c.id)), QString::fromUtf8(c.name));
    }
    // The combo box is named by its label (the bridge reads a combo box's current item as its name).
    EXPECT_EQ(pocket.Label(uiPocketMachineForm::kProfileLabel)->buddy(),
              pocket.GetDlgItem(uiPocketMachineForm::kProfileCombo));
    EXPECT_EQ(pocket.GetDlgItem(uiPocketMachineForm::kProfileCombo)->accessibleName(), QStringLiteral("Limpeza"));

    uiDrillForm drill;
    Open(drill);
    for (const Case c :
         {Case{uiDrillForm::kStartDepthEdit, "Cota Inicial (D)"}, Case{uiDrillForm::kCutDepthEdit, "Profundidade (C)"},
          Case{uiDrillForm::kRetractEdit, "Folga de Retracção"}, Case{uiToolpathForm::kNameEdit, "Nome:"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AccessibleName(drill.GetDlgItem(c.id)), QString::fromUtf8(c.name));
    }
}

// The settings are written before the forms are constructed, so the values can reach both the data
// and the controls filled when the form is opened.
TEST_F(StrategyForms, ANewFormReadsItsSettingsSection)
{
    utWriteProfileDouble(QStringLiteral("uiPocketMachineForm"), QStringLiteral("CutDepth"), 7.5);
    utWriteProfileBool(QStringLiteral("uiPocketMachineForm"), QStringLiteral("DoRaster"), true);
    utWriteProfileDouble(QStringLiteral("uiDrillForm"), QStringLiteral("CutDepth"), 4.25);
    utWriteProfileBool(QStringLiteral("uiDrillForm"), QStringLiteral("PeckDrill"), true);
    uiPocketMachineForm pocket;
    Open(pocket);
    EXPECT_DOUBLE_EQ(pocket.GetData().m_cutDepth, 7.5);
    EXPECT_EQ(pocket.Edit(uiPocketMachineForm::kCutDepthEdit)->text(), QStringLiteral("7.5"));
    EXPECT_TRUE(pocket.Radio(uiPocketMachineForm::kRasterRadio)->isChecked());
    // A new form already carries an association id, before any toolpath has been calculated.
    EXPECT_FALSE(utUuidIsNil(&pocket.GetData().AssociationUUID));
    uiDrillForm drill;
    Open(drill);
    EXPECT_DOUBLE_EQ(drill.GetData().CutDepth, 4.25);
    EXPECT_TRUE(drill.Check(uiDrillForm::kPeckCheck)->isChecked());
    // Puts the switches back to false, since other tests expect a new form to start with offset
    // clearing and without peck drilling.
    utWriteProfileBool(QStringLiteral("uiPocketMachineForm"), QStringLiteral("DoRaster"), false);
    utWriteProfileBool(QStringLiteral("uiDrillForm"), QStringLiteral("PeckDrill"), false);
}

// The choices stored here differ from those of a new form (raster, conventional, boundary pass
// first, ramping on), so a control left at its default would show up as a failure.
TEST_F(StrategyForms, AFormOpenedOnAPocketShowsWhatItKeeps)
{
    mcPocketParameterData data;
    data.SetName(QStringLiteral("Caixa"));
    data.m_cutDepth = 2.5;
    data.DoRamping = true;
    data.RampDistance = 12.0;
    data.DoRasterClearance = true;
    data.RasterAngle = 30.0;
    data.m_cutDirection = 1;
    data.ProfilePassType = mcPocketParameterData::PROFILE_FIRST;
    std::unique_ptr<mcTool> tool = PocketTestEndMill(6.0);
    mcToolpath* toolpath = CalculatePocketToolpath(false, data, job.setup, tool.get(), nullptr, nullptr, false);
    ASSERT_NE(toolpath, nullptr);

    uiPocketMachineForm form;
    // Loading comes before Open: the data must be in place when the controls are created and
    // filled from it.
    ASSERT_TRUE(form.LoadFromToolpath(toolpath));
    Open(form);
    // Filling the controls (the ramp check box among the first) must not read the half-filled controls back.
    EXPECT_DOUBLE_EQ(form.GetData().RampDistance, 12.0);
    EXPECT_EQ(form.GetData().GetName(), QStringLiteral("Caixa"));
    EXPECT_EQ(form.Edit(uiPocketMachineForm::kRampEdit)->text(), QStringLiteral("12.0"));
    EXPECT_TRUE(form.Edit(uiPocketMachineForm::kRampEdit)->isEnabled());
    EXPECT_EQ(form.Edit(uiToolpathForm::kNameEdit)->text(), QStringLiteral("Caixa"));
    EXPECT_EQ(form.Edit(uiPocketMachineForm::kAngleEdit)->text(), QStringLiteral("30.0"));
    EXPECT_TRUE(form.Radio(uiPocketMachineForm::kRasterRadio)->isChecked());
    EXPECT_TRUE(form.Radio(uiPocketMachineForm::kConventionalRadio)->isChecked());
    auto* combo = qobject_cast<QComboBox*>(form.GetDlgItem(uiPocketMachineForm::kProfileCombo));
    EXPECT_EQ(combo->currentIndex(), 1);
    // The form remembers which toolpath it was opened on, and this id is what ties a later
    // calculation to that toolpath.
    EXPECT_EQ(form.GetToolpathId(), toolpath->GetUUID());
    ASSERT_NE(form.GetTool(uiToolpathForm::kMainTool), nullptr);
    // Compared by content rather than by pointer, so the form may hold a tool object of its own.
    EXPECT_TRUE(form.GetTool(uiToolpathForm::kMainTool)->IsEqual(tool.get()));
    // Enabled without any SetTool call, because the main tool came with the toolpath.
    EXPECT_TRUE(form.Button(uiToolpathForm::kCalculateButton)->isEnabled());
}

// The first click adds a toolpath and the form keeps its id; the second finds that id and replaces
// the result; the third fails and clears it.
TEST_F(StrategyForms, CalcularTwiceInAPocketFormRecalculatesInPlace)
{
    uiPocketMachineForm form;
    Open(form);
    form.SetTool(uiToolpathForm::kMainTool, PocketTestEndMill(6.0));
    form.Edit(uiPocketMachineForm::kCutDepthEdit)->setText(QStringLiteral("3"));
    // Needed before the first click: Qt ignores click() on a disabled button, and the button is
    // disabled until the form has taken note of its tool.
    form.UpdateControls();
    QPushButton* calculate = form.Button(uiToolpathForm::kCalculateButton);
    calculate->click();
    mcToolpathManager& manager = mcGetToolpathManager();
    ASSERT_EQ(manager.GetCount(), 1);
    const UUID id = manager.GetToolpath(0)->GetUUID();
    EXPECT_EQ(form.GetToolpathId(), id);
    form.Edit(uiPocketMachineForm::kCutDepthEdit)->setText(QStringLiteral("4"));
    calculate->click();
    ASSERT_EQ(manager.GetCount(), 1);
    EXPECT_EQ(manager.GetToolpath(0)->GetUUID(), id);
    // A depth of 4 from a start at 0 puts the lowest point at Z -4. No UpdateControls call follows
    // the edit, so the click itself must have read the new text.
    EXPECT_NEAR(manager.GetToolpath(0)->GetBoundingBox().MinZ(), -4.0, 1e-6);
    // The success wrote the form's settings.
    EXPECT_DOUBLE_EQ(utGetProfileDouble(QStringLiteral("uiPocketMachineForm"), QStringLiteral("CutDepth"), 0), 4.0);

    // A failed recalculation deletes the toolpath, removes its preview and forgets it.
    job.document.make = [](vdContourGroup& g) { g.AddTail(PocketTestRectangle(10, 10, 13, 13)); };
    // The vectors are fetched anew for each calculation, so this click sees the small rectangle,
    // in which the 6 mm tool finds nothing to clear.
    calculate->click();
    EXPECT_EQ(manager.GetCount(), 0);
    EXPECT_TRUE(job.Said(kfxLoadString(285)));
    // Exactly one id is listed, so the successful recalculation before it removed no preview
    // through the document.
    EXPECT_EQ(job.document.removedPreviews, std::vector<UUID>{id});
    EXPECT_TRUE(utUuidIsNil(&form.GetData().m_toolpathId));
}

// Cancelling is neither success nor failure: the earlier toolpath stays as it was and no failure
// message appears, unlike a calculation that finds nothing to cut.
TEST_F(StrategyForms, CancelInTheCutThroughQuestionKeepsTheToolpath)
{
    uiPocketMachineForm form;
    Open(form);
    form.SetTool(uiToolpathForm::kMainTool, PocketTestEndMill(6.0, 10.0));
    form.Edit(uiPocketMachineForm::kCutDepthEdit)->setText(QStringLiteral("3"));
    form.UpdateControls();
    QPushButton* calculate = form.Button(uiToolpathForm::kCalculateButton);
    calculate->click();
    ASSERT_EQ(mcGetToolpathManager().GetCount(), 1);
    mcToolpath* made = mcGetToolpathManager().GetToolpath(0);
    form.Edit(uiPocketMachineForm::kCutDepthEdit)->setText(QStringLiteral("25"));
    // Emptied so that the single message counted below belongs to the second click. The answer
    // must be queued before that click, because the question is answered while it is being
    // handled.
    job.sink.messages.clear();
    job.sink.answers = {IDCANCEL};
    calculate->click();
    ASSERT_EQ(mcGetToolpathManager().GetCount(), 1);
    // Comparing pointers is stricter than comparing ids: it shows that the same object survived,
    // not a rebuilt one with the same id.
    EXPECT_EQ(mcGetToolpathManager().GetToolpath(0), made);
    ASSERT_EQ(job.sink.messages.size(), 1u);
    EXPECT_FALSE(job.Said(kfxLoadString(285)));
}

// In contrast to the pocket form, a new drilling form does not keep the id of what it made, so
// each click adds. A form loaded from a toolpath does keep it and recalculates in place.
TEST_F(StrategyForms, CalcularTwiceInADrillingFormAddsTwoToolpaths)
{
    uiDrillForm form;
    Open(form);
    QLabel* step = form.Label(uiDrillForm::kStepValue);
    ASSERT_NE(step, nullptr);
    // Without a tool there is no step to show, and the label holds a single blank.
    EXPECT_EQ(step->text(), QStringLiteral(" "));
    form.SetTool(uiToolpathForm::kMainTool, PocketTestEndMill(3.0, 2.0));
    form.UpdateControls();
    // The text comes from the tool's step of 2.0, printed with three decimals. It is filled in
    // even while the label is disabled because pecking is off.
    EXPECT_EQ(step->text(), QStringLiteral("2.000 mm"));
    // Peck drilling enables its controls.
    QLineEdit* retract = form.Edit(uiDrillForm::kRetractEdit);
    EXPECT_FALSE(retract->isEnabled());
    EXPECT_FALSE(step->isEnabled());
    form.Check(uiDrillForm::kPeckCheck)->click();
    EXPECT_TRUE(retract->isEnabled());
    EXPECT_TRUE(form.Label(uiDrillForm::kPeckNote)->isEnabled());

    QPushButton* calculate = form.Button(uiToolpathForm::kCalculateButton);
    calculate->click();
    calculate->click();
    mcToolpathManager& manager = mcGetToolpathManager();
    ASSERT_EQ(manager.GetCount(), 2);
    EXPECT_NE(manager.GetToolpath(0)->GetUUID(), manager.GetToolpath(1)->GetUUID());
    // The id is still nil after two successes, which is why the second click could not find the
    // first toolpath and added another.
    EXPECT_TRUE(utUuidIsNil(&form.GetData().ToolpathUUID));
    EXPECT_TRUE(utGetProfileBool(QStringLiteral("uiDrillForm"), QStringLiteral("PeckDrill"), false));
    // Besides restoring the start state, this makes the setting disagree with the toolpath, so the
    // peck flag read below can only have come from the toolpath.
    utWriteProfileBool(QStringLiteral("uiDrillForm"), QStringLiteral("PeckDrill"), false);

    // A form opened on a drilling toolpath reads it without settings first and recalculates it in place.
    mcToolpath* first = manager.GetToolpath(0);
    // Renamed after the calculation, so the form must pick up the toolpath's present name and not
    // the one it was calculated under.
    first->SetName(QStringLiteral("Furos"));
    uiDrillForm edit;
    ASSERT_TRUE(edit.LoadFromToolpath(first));
    EXPECT_EQ(edit.GetData().Name, QStringLiteral("Furos"));
    EXPECT_TRUE(edit.GetData().DoPeckDrill);
    Open(edit);
    edit.Button(uiToolpathForm::kCalculateButton)->click();
    // Still 2, where another click in the first form would have made 3. The renamed toolpath also
    // keeps its place at index 0.
    EXPECT_EQ(manager.GetCount(), 2);
    EXPECT_EQ(manager.GetToolpath(0)->GetName(), QStringLiteral("Furos"));
}

} // namespace
