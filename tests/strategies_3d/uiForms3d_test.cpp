// The 3D finishing and roughing forms offscreen, opened on their toolpaths through the editors: every control shown
// with its label and accessible name, the strategy pictures and enable rules following the choices, "Calcular"
// changing nothing, "Fechar" returning to the toolpath tab, and the recalculations found for both form names.

#include "strategies/ui/uiFinishMachineForm.h"
#include "strategies/ui/uiRoughMachineForm.h"

#include "machining/mcAreaClearance.h"
#include "machining/mcContourGroupToolpath.h"
#include "machining/mcRampingData.h"
#include "machining/mcTool.h"
#include "strategies/FinishToolpath.h"
#include "strategies/RoughToolpath.h"
#include "strategies/ui/uiToolpathFormEditors.h"
#include "tests/strategies_pocket/PocketTestJob.h"
#include "util/utInstallFolder.h"
#include "util/utParameterList.h"

#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Qt returns no interface for a null or unsupported widget. The helper then gives an empty string,
// so the name comparison fails with a readable message instead of a crash.
QString AccessibleName(QWidget* w)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QString();
}

// A fatal assertion in a void helper returns only from the helper. A missing button is recorded as
// a failure and not clicked, but the calling test carries on with its next line.
void Click(QAbstractButton* button)
{
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Counts the requests for the toolpath tab, so a test can tell one request from none and from a
// repeated one.
class CloseRecordingHost : public PocketTestHost
{
public:
    void ShowToolpathTab() override { ++tabShown; }
    int tabShown = 0;
};

// The strategy host and the install folder are global settings that point at members of this
// fixture: SetUp installs them and TearDown takes them back before the members are destroyed. Each
// form under test is owned by its test body, so it is gone before TearDown runs.
class Forms3d : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The forms' settings folder is a fresh temporary one with an empty Defaults subfolder, so
        // no stored settings from the machine can change the expected values. If it cannot be
        // made, the test body is skipped.
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Defaults")));
        utSetInstallFolder(dir.path());
        host.document = &job.document;
        SetStrategyHost(&host);
        main.resize(400, 900);
    }
    void TearDown() override
    {
        // The host is a member of the fixture, so the global pointer has to be cleared here or it
        // would dangle once the fixture is destroyed.
        SetStrategyHost(nullptr);
        utSetInstallFolder(QString());
    }
    // A toolpath of the manager carrying the record of the form.
    mcToolpath* MakeToolpath(const std::function<void(mcToolpath*)>& store)
    {
        vdContourGroup square(true);
        square.AddTail(PocketTestRectangle(10, 10, 30, 30));
        mcContourGroupToolpath* toolpath = MakeContourGroupToolpath(
            &square, QStringLiteral("3D"), tool.get(), 0.0, mcRampingData(), job.setup, nullptr, nullptr, false);
        // The record is written before the toolpath enters the manager, so whatever is found there
        // already has its parameters. The returned pointer is the one the manager hands back from
        // GetToolpath, and the tests do not delete it.
        store(toolpath);
        mcGetToolpathManager().AddToolpath(toolpath);
        return toolpath;
    }
    // Follows the route of an edit command: the form's name finds a factory, and the factory
    // builds the form from the toolpath. The result owns the form; the form argument is only a
    // typed view of it, valid while the result lives. The function returns a value, so it can use
    // only EXPECT checks, and callers must assert that form is not null.
    template <class Form> std::unique_ptr<utTaskPanelDlg> Open(const char* name, mcToolpath* toolpath, Form*& form)
    {
        const uiToolpathEditFormFactory* edit = FindToolpathEditForm(QString::fromLatin1(name));
        EXPECT_NE(edit, nullptr);
        uiToolpathFormShow show = (*edit)(toolpath);
        // Ownership is taken before the cast, so a form of an unexpected type is still deleted
        // when the cast yields null.
        std::unique_ptr<utTaskPanelDlg> owned(show.form);
        form = dynamic_cast<Form*>(owned.get());
        EXPECT_NE(form, nullptr);
        // Kept for the template and caption ids. Its form pointer is not an owner and dangles once
        // the returned pointer is destroyed.
        shown = show;
        return owned;
    }

    QTemporaryDir dir;
    PocketTestJob job{20.0};
    CloseRecordingHost host;
    QMainWindow main;
    std::unique_ptr<mcTool> tool = PocketTestEndMill(6.0, 2.0);
    uiToolpathFormShow shown;
};

TEST_F(Forms3d, TheFinishingFormShowsItsToolpathAndAppliesNothing)
{
    // Each value reappears in a control: no raster clearance checks the parallel radio, cut
    // direction 1 checks the conventional one, the allowance 2.0 fills the boundary offset and the
    // angle 45.0 its own field.
    mcPocketParameterData data;
    data.SetName(QStringLiteral("Acabamento"));
    data.DoRasterClearance = false;
    data.m_cutDirection = 1;
    data.m_allowance = 2.0;
    data.RasterAngle = 45.0;
    mcToolpath* toolpath =
        MakeToolpath([&](mcToolpath* t) { StoreFinishParameters(QString::fromLatin1(kFinishToolpathType), t, data); });
    // Snapshot of the stored name, compared again after the click on "Calcular" to show that the
    // record was not rewritten.
    const QByteArray before =
        toolpath->GetParameterList().GetString(QStringLiteral("_pkpdToolpathName"), {}, false).toUtf8();

    uiFinishMachineForm* form = nullptr;
    std::unique_ptr<utTaskPanelDlg> owned = Open("uiFinishMachineForm", toolpath, form);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(shown.templateId, 530);
    EXPECT_EQ(shown.captionId, 572);
    ASSERT_TRUE(form->Create(0, &main));
    EXPECT_TRUE(form->IsFullPanel());
    // The field shows the toolpath's own name from MakeToolpath, not the "Acabamento" put into the
    // parameter data.
    EXPECT_EQ(form->Edit(uiToolpathForm::kNameEdit)->text(), QStringLiteral("3D"));
    EXPECT_EQ(form->Edit(uiFinishMachineForm::kBoundaryOffsetEdit)->text(), QStringLiteral("2.0"));
    EXPECT_EQ(form->Edit(uiFinishMachineForm::kAngleEdit)->text(), QStringLiteral("45.0"));
    EXPECT_TRUE(form->Radio(uiFinishMachineForm::kParallelRadio)->isChecked());
    EXPECT_TRUE(form->Radio(uiFinishMachineForm::kConventionalRadio)->isChecked());
    const struct
    {
        int id;
        const char* name;
    } names[] = {{uiFinishMachineForm::kBoundaryOffsetEdit, "Boundary Vector Offset"},
                 {uiFinishMachineForm::kAngleEdit, "Ângulo do Varrimento"},
                 {uiToolpathForm::kNameEdit, "Nome:"},
                 {uiFinishMachineForm::kParallelRadio, "Paralelo"},
                 {uiFinishMachineForm::kRasterRadio, "Varrimento"},
                 {uiFinishMachineForm::kClimbRadio, "Subida"},
                 {uiFinishMachineForm::kConventionalRadio, "Convencional"},
                 {uiStoredToolpathForm::kStoredSelectToolButton, "Seleccionar ..."},
                 {uiStoredToolpathForm::kStoredEditToolButton, "Editar ..."},
                 {uiToolpathForm::kCalculateButton, "Calcular"},
                 {uiToolpathForm::kCloseButton, "Fechar"}};
    for (const auto& n : names) {
        QWidget* w = form->GetDlgItem(n.id);
        ASSERT_NE(w, nullptr) << n.name;
        // The expected names are read as UTF-8 because of letters such as the one that starts
        // "Ângulo"; read as Latin-1 it would become two characters.
        EXPECT_EQ(AccessibleName(w), QString::fromUtf8(n.name));
    }
    // The test never shows the main window, so isVisible would be false for its other controls as
    // well. For a child widget isHidden reports that it was hidden itself.
    EXPECT_TRUE(form->GetDlgItem(uiFinishMachineForm::kRampCheck)->isHidden());
    EXPECT_EQ(form->Label(uiFinishMachineForm::kBoundaryOffsetUnit)->text(), QStringLiteral("mm"));
    EXPECT_EQ(form->Label(uiToolpathForm::kToolNameLabel)->text(), tool->GetName());
    EXPECT_TRUE(form->Button(uiStoredToolpathForm::kStoredEditToolButton)->isEnabled());
    EXPECT_TRUE(form->Button(uiToolpathForm::kCalculateButton)->isEnabled());

    // Pictures and enable rules: parallel conventional, then raster with its last pass (climb, no allowance),
    // then a climbing parallel cut.
    EXPECT_EQ(form->GetStrategyPicture(), uiFinishMachineForm::kParallelConventionalPicture);
    EXPECT_FALSE(form->Edit(uiFinishMachineForm::kAngleEdit)->isEnabled());
    Click(form->Radio(uiFinishMachineForm::kRasterRadio));
    EXPECT_TRUE(form->Edit(uiFinishMachineForm::kAngleEdit)->isEnabled());
    EXPECT_TRUE(form->Radio(uiFinishMachineForm::kClimbRadio)->isEnabled());
    // Direction 1 still stands from the record, and the profile pass is on although the test never
    // set it, so the picture is the conventional one with a last pass.
    EXPECT_EQ(form->GetStrategyPicture(), uiFinishMachineForm::kRasterProfileConventionalPicture);
    Click(form->Radio(uiFinishMachineForm::kClimbRadio));
    EXPECT_EQ(form->GetData().m_cutDirection, 0);
    EXPECT_EQ(form->GetStrategyPicture(), uiFinishMachineForm::kRasterProfileClimbPicture);
    // Writing to the data directly bypasses the controls, so UpdateControls has to follow before
    // the picture and the enabled states match the new values.
    form->GetData().RasterAllowance = 0.5;
    form->UpdateControls();
    EXPECT_EQ(form->GetStrategyPicture(), uiFinishMachineForm::kRasterAllowanceClimbPicture);
    form->GetData().ProfilePassType = mcPocketParameterData::PROFILE_NONE;
    form->UpdateControls();
    EXPECT_EQ(form->GetStrategyPicture(), uiFinishMachineForm::kRasterPicture);
    // Without a profile pass the raster picture has no climb or conventional variant, and the
    // direction choice is disabled.
    EXPECT_FALSE(form->Radio(uiFinishMachineForm::kClimbRadio)->isEnabled());
    Click(form->Radio(uiFinishMachineForm::kParallelRadio));
    // The direction 0 chosen during raster survives the switch back, so the parallel picture is
    // now the climb one, not the conventional one seen at the start.
    EXPECT_EQ(form->GetStrategyPicture(), uiFinishMachineForm::kParallelClimbPicture);

    // "Calcular" changes nothing; "Fechar" goes back to the toolpath tab.
    form->Edit(uiFinishMachineForm::kBoundaryOffsetEdit)->setText(QStringLiteral("abc"));
    // The offset field holds "abc" at this moment, so the checks below also show that text which
    // is not a number raises no message.
    Click(form->Button(uiToolpathForm::kCalculateButton));
    ASSERT_EQ(mcGetToolpathManager().GetCount(), 1);
    EXPECT_EQ(mcGetToolpathManager().GetToolpath(0), toolpath);
    EXPECT_EQ(toolpath->GetParameterList().GetString(QStringLiteral("_pkpdToolpathName"), {}, false).toUtf8(), before);
    // The default passed is true, the opposite of the stored value, so a lost entry would fail
    // here just as a changed one would.
    EXPECT_FALSE(toolpath->GetParameterList().GetBool(QStringLiteral("_pkpdDoRaster"), true, false));
    EXPECT_TRUE(job.Texts().empty());
    Click(form->Button(uiToolpathForm::kCloseButton));
    EXPECT_EQ(host.tabShown, 1);
    form->DestroyWindow();

    EXPECT_NE(FindToolpathRecalculator(QStringLiteral("uiFinishMachineForm")), nullptr);
}

TEST_F(Forms3d, TheRoughingFormShowsItsToolpathAndAppliesNothing)
{
    // The negative boundary offset of -1.0 is legal and is shown as it stands, unlike the model
    // allowance, which is held at 0 or above. Profile 2 is shown as "Nenhum" and the angle 90 as
    // the direction along Y.
    mcRoughMachineData data;
    data.RoughingAllowance = 0.5;
    data.DoZLevelRoughing = true;
    data.ZLevelStrategy = 2; // offset clearing: only from stored settings
    data.ZLevelProfile = 2;
    data.RoughingRasterAngle = 90.0;
    data.m_allowance = -1.0;
    mcToolpath* toolpath =
        MakeToolpath([&](mcToolpath* t) { StoreRoughingParameters(QString::fromLatin1(kRoughToolpathType), t, data); });

    uiRoughMachineForm* form = nullptr;
    std::unique_ptr<utTaskPanelDlg> owned = Open("uiRoughMachineForm", toolpath, form);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(shown.templateId, 531);
    EXPECT_EQ(shown.captionId, 575);
    ASSERT_TRUE(form->Create(0, &main));
    EXPECT_EQ(form->Edit(uiRoughMachineForm::kAllowanceEdit)->text(), QStringLiteral("0.5"));
    EXPECT_EQ(form->Edit(uiRoughMachineForm::kBoundaryOffsetEdit)->text(), QStringLiteral("-1.0"));
    EXPECT_TRUE(form->Radio(uiRoughMachineForm::kZLevelRadio)->isChecked());
    auto* strategy = qobject_cast<QComboBox*>(form->GetDlgItem(uiRoughMachineForm::kZLevelStrategyCombo));
    auto* profile = qobject_cast<QComboBox*>(form->GetDlgItem(uiRoughMachineForm::kZLevelProfileCombo));
    auto* direction = qobject_cast<QComboBox*>(form->GetDlgItem(uiRoughMachineForm::kRasterDirectionCombo));
    // A control that is missing or is not a combo box casts to null, so this guards the uses of
    // all three below.
    ASSERT_TRUE(strategy && profile && direction);
    EXPECT_EQ(profile->currentText(), QStringLiteral("Nenhum"));
    EXPECT_EQ(direction->currentText(), QStringLiteral("Ao Longo de Y"));
    EXPECT_EQ(AccessibleName(form->Edit(uiRoughMachineForm::kAllowanceEdit)), QStringLiteral("Folga no Modelo"));
    // The buddy link is what lets Qt name the combo after its label for accessibility.
    EXPECT_EQ(form->Label(uiRoughMachineForm::kZLevelProfileLabel)->buddy(), profile);
    EXPECT_EQ(AccessibleName(form->Radio(uiRoughMachineForm::kRasterRadio)), QStringLiteral("Varrimento 3D"));
    EXPECT_EQ(form->Label(uiRoughMachineForm::kAllowanceUnit)->text(), QStringLiteral("mm"));
    // The stored offset clearing keeps its picture; the combos follow the strategy.
    EXPECT_EQ(form->GetStrategyPicture(), uiRoughMachineForm::kZLevelOffsetPicture);
    EXPECT_TRUE(strategy->isEnabled());
    EXPECT_FALSE(direction->isEnabled());
    // Changing the index from code emits the combo's change signal just as a user's choice does,
    // so the form reacts without a simulated click. Setting the index it already has would emit
    // nothing.
    strategy->setCurrentIndex(1);
    EXPECT_EQ(form->GetStrategyPicture(), uiRoughMachineForm::kZLevelAlongYPicture);
    strategy->setCurrentIndex(0);
    EXPECT_EQ(form->GetStrategyPicture(), uiRoughMachineForm::kZLevelAlongXPicture);
    Click(form->Radio(uiRoughMachineForm::kRasterRadio));
    EXPECT_FALSE(strategy->isEnabled());
    EXPECT_FALSE(profile->isEnabled());
    EXPECT_TRUE(direction->isEnabled());
    // The direction still comes from the stored angle of 90, so the first raster picture is the
    // one along Y, and index 0 below is a real change.
    EXPECT_EQ(form->GetStrategyPicture(), uiRoughMachineForm::kRasterAlongYPicture);
    direction->setCurrentIndex(0);
    EXPECT_EQ(form->GetStrategyPicture(), uiRoughMachineForm::kRasterAlongXPicture);
    // A negative allowance becomes 0 and is written back.
    QLineEdit* allowance = form->Edit(uiRoughMachineForm::kAllowanceEdit);
    allowance->setText(QStringLiteral("-3"));
    // Setting the text from code does not emit editingFinished, so the signal is raised by hand to
    // make the form take the value.
    emit allowance->editingFinished();
    EXPECT_EQ(form->GetData().RoughingAllowance, 0.0);
    EXPECT_EQ(allowance->text(), QStringLiteral("0.0"));

    // "Calcular" changes nothing; "Fechar" goes back to the toolpath tab.
    Click(form->Button(uiToolpathForm::kCalculateButton));
    ASSERT_EQ(mcGetToolpathManager().GetCount(), 1);
    EXPECT_EQ(mcGetToolpathManager().GetToolpath(0), toolpath);
    // By now the form is on raster with an allowance of 0.0, while the record still holds Z level
    // roughing and 0.5. Had the form written its data back, both checks would fail.
    EXPECT_TRUE(toolpath->GetParameterList().GetBool(QStringLiteral("_pkpdDoZLevelRoughing"), false, false));
    EXPECT_DOUBLE_EQ(toolpath->GetParameterList().GetDouble(QStringLiteral("_pkpdRoughingAllowance"), 0, false), 0.5);
    Click(form->Button(uiToolpathForm::kCloseButton));
    EXPECT_EQ(host.tabShown, 1);
    form->DestroyWindow();
    EXPECT_NE(FindToolpathRecalculator(QStringLiteral("uiRoughMachineForm")), nullptr);
}

// These forms are built directly, without a toolpath or an editor. The Defaults folder is empty,
// so the values checked are the ones used when no setting is stored.
TEST_F(Forms3d, NewFormsTakeTheirDefaultsFromTheirSettingsSections)
{
    uiFinishMachineForm finish;
    ASSERT_TRUE(finish.Create(0, &main));
    EXPECT_EQ(finish.GetData().GetName(), QStringLiteral("Acabamento 3D 1"));
    EXPECT_DOUBLE_EQ(finish.GetData().m_cutDepth, 1.0);
    EXPECT_FALSE(finish.GetData().m_preserveArcs);
    // The first window is closed before the second form is created, so only one of them is open in
    // the main window at a time.
    finish.DestroyWindow();
    uiRoughMachineForm rough;
    ASSERT_TRUE(rough.Create(0, &main));
    EXPECT_EQ(rough.GetData().GetName(), QStringLiteral("Desbaste 3D 1"));
    EXPECT_DOUBLE_EQ(rough.GetData().RoughingAllowance, 1.0); // none stored: 1 mm
    EXPECT_TRUE(rough.GetData().DoZLevelRoughing);
    EXPECT_EQ(rough.GetData().ZLevelProfile, 1);
    rough.DestroyWindow();
}

} // namespace
