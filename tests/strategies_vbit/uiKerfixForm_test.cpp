// The V-bit carving form driven offscreen (check boxes and radio buttons clicked as a user's click does, push
// buttons through the mouse): what a new form shows (the flat depth "Nenhuma", the labels the
// accessibility checks read), the flat bottom and area-clear switches with their enable rules, the tools each slot
// offers, message 262, the calculation from "Calcular" (start depth made absolute, a flat-area depth of 0 without
// a flat bottom, the toolpath recalculated in place), reading a toolpath back, and command 32894's registration.

#include "strategies/ui/uiKerfixForm.h"

#include "tests/strategies_vbit/KerfixTestJob.h"

#include "machining/mcToolDbEditor.h"
#include "strategies/KerfixToolpath.h"
#include "strategies/ui/uiToolpathFormEditors.h"
#include "strategies/ui/uiToolpathFormRegistry.h"
#include "util/utInstallFolder.h"
#include "util/utProfile.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Runs the form under an offscreen main window, acts on its widgets and compares the outcome in
// the form's own data, the controls' text and enabled state, and the toolpath manager; the last
// two tests reach the form through its registries instead. The fixture replaces the tool dialog
// with a callback: Pick parks a tool in nextTool, the button click makes the form call back, and
// the callback logs the offered types and hands the tool over. Callback and install folder are
// process-wide, so SetUp installs them and TearDown resets them around each test. Profile values
// or a loaded toolpath have to be in place before Open.
class KerfixForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion here ends SetUp and keeps the test body from running, so no test goes
        // on without the folder.
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("Defaults")));
        utSetInstallFolder(m_dir.path());
        // Removes all keys from the profile file, so values that one test writes do not become the
        // defaults another test sees.
        QSettings(utProfileFileName(), QSettings::IniFormat).clear();
        // Stands in for the modal tool dialog. Each call appends one entry to offered, and the
        // move leaves nextTool null, so a second pick without a newly parked tool returns no tool.
        uiToolpathForm::SetToolPicker([this](const mcToolDbEditor::Options& options, QWidget*) {
            offered.push_back(options.allowedTypes);
            return std::move(nextTool);
        });
        main.resize(320, 700);
    }
    void TearDown() override
    {
        // The callback captures this fixture, which gtest destroys after the test; left installed,
        // it would point at a dead object.
        uiToolpathForm::SetToolPicker(nullptr);
        utSetInstallFolder(QString());
    }
    // The assertion returns from this helper only: if Create fails, the failure is recorded but
    // the calling test carries on.
    void Open(uiKerfixForm& form) { ASSERT_TRUE(form.Create(uiKerfixForm::kTemplate, &main)); }
    // The tool is parked before the click because the click is delivered synchronously and the
    // callback has run by the time it returns. A disabled button ignores the click, and the tool
    // then stays in nextTool.
    void Pick(uiKerfixForm& form, int button, std::unique_ptr<mcTool> tool)
    {
        nextTool = std::move(tool);
        QTest::mouseClick(form.Button(button), Qt::LeftButton);
    }
    // isEnabled reports the effective state: a control inside a disabled parent counts as disabled
    // too.
    static bool Enabled(uiKerfixForm& form, int id) { return form.GetDlgItem(id)->isEnabled(); }

    // Declared first and so destroyed last: the folder is removed from disk only after the other
    // members are gone.
    QTemporaryDir m_dir;
    KerfixTestJob job;
    QMainWindow main;
    std::unique_ptr<mcTool> nextTool;
    // One list of allowed tool types per opening of the picker, in order; tests read the latest
    // with back().
    std::vector<std::vector<int>> offered;
};

TEST_F(KerfixForm, ANewFormShowsNoFlatBottomAndLabelsItsControls)
{
    uiKerfixForm form;
    Open(form);
    // Only the prefix is fixed here; the next check ties the edit's text to whatever full name the
    // data holds.
    EXPECT_TRUE(form.GetCarvingData().Name.startsWith(QStringLiteral("Entalhe ")));
    EXPECT_EQ(form.Edit(uiKerfixForm::kNameEdit)->text(), form.GetCarvingData().Name);
    EXPECT_EQ(form.Edit(uiKerfixForm::kFlatDepthEdit)->text(), QStringLiteral("Nenhuma"));
    EXPECT_FALSE(Enabled(form, uiKerfixForm::kFlatDepthEdit));
    EXPECT_FALSE(Enabled(form, uiKerfixForm::kFlatDepthUnit));
    EXPECT_FALSE(Enabled(form, uiKerfixForm::kUseAreaClearCheck));
    EXPECT_EQ(form.Label(uiToolpathForm::kToolHeading)->text(), QStringLiteral("V Tool"));
    EXPECT_EQ(form.Label(uiToolpathForm::kToolNameLabel)->text(), QStringLiteral("Nenhuma ferramenta seleccionada"));
    EXPECT_EQ(form.Label(uiToolpathForm::kAreaClearToolNameLabel)->text(),
              QStringLiteral("Não está a usar uma ferramenta de limpeza de área"));
    // With no V tool chosen there is nothing to calculate with; picking one turns this button on
    // in the next test.
    EXPECT_FALSE(Enabled(form, uiToolpathForm::kCalculateButton));
    EXPECT_FALSE(Enabled(form, uiToolpathForm::kEditToolButton));
    EXPECT_FALSE(Enabled(form, uiToolpathForm::kSelectAreaClearToolButton));
    for (int id : {uiKerfixForm::kClearHeading, uiKerfixForm::kOffsetRadio, uiKerfixForm::kRasterRadio,
                   uiKerfixForm::kClimbRadio, uiKerfixForm::kAngleEdit, uiKerfixForm::kRampCheck,
                   uiKerfixForm::kRampEdit})
        EXPECT_FALSE(Enabled(form, id)) << id;
    // isHidden tells whether the widget itself was hidden, so it works although the main window is
    // not shown; isVisible would be false for all the controls here and prove nothing.
    EXPECT_TRUE(form.GetDlgItem(uiKerfixForm::kProjectCheck)->isHidden());
    for (int id : {uiKerfixForm::kProfileCombo, uiKerfixForm::kAllowanceEdit, uiKerfixForm::kFlatDepthLabel})
        EXPECT_TRUE(form.GetDlgItem(id)->isHidden()) << id;

    // The edits as a screen reader names them: by their labels, the flat depth by the check box before it.
    auto labelOf = [&form](int id) {
        for (QLabel* label : form.findChildren<QLabel*>())
            if (label->buddy() == form.GetDlgItem(id))
                return label->text();
        return QString();
    };
    EXPECT_EQ(labelOf(uiKerfixForm::kStartDepthEdit), QStringLiteral("Cota Inicial (D)"));
    EXPECT_EQ(labelOf(uiToolpathForm::kNameEdit), QStringLiteral("Nome:"));
    EXPECT_EQ(form.Edit(uiKerfixForm::kFlatDepthEdit)->accessibleName(), QStringLiteral("Profundidade (F)"));
    form.DestroyWindow();
}

// One form is taken through a chain of states, and each step relies on the one before, so steps
// cannot be reordered or removed on their own.
TEST_F(KerfixForm, TheFlatBottomAndTheAreaClearToolSwitchTheirControls)
{
    uiKerfixForm form;
    Open(form);
    Pick(form, uiToolpathForm::kSelectToolButton, KerfixTestVBit(60.0, 12.7, 1.0));
    // The comparison covers the order of the types as well as the set.
    EXPECT_EQ(offered.back(), (std::vector<int>{VBIT, BALL_NOSE, ENGRAVING, RADIUSED_ENGRAVING}));
    EXPECT_TRUE(Enabled(form, uiToolpathForm::kCalculateButton));

    // The flat bottom on: its depth from the settings default (1.0), editable; off again: "Nenhuma", and the
    // depth typed meanwhile comes back when it is switched on once more.
    form.Check(uiKerfixForm::kFlatBottomCheck)->click();
    EXPECT_TRUE(form.GetCarvingData().DoFlatBottom);
    EXPECT_DOUBLE_EQ(form.Edit(uiKerfixForm::kFlatDepthEdit)->text().toDouble(), 1.0);
    EXPECT_TRUE(Enabled(form, uiKerfixForm::kFlatDepthEdit));
    EXPECT_TRUE(Enabled(form, uiKerfixForm::kUseAreaClearCheck));
    // setText emits textChanged but not textEdited, so the 2.5 that returns below also shows that
    // the form does not depend on textEdited to notice a new depth.
    form.Edit(uiKerfixForm::kFlatDepthEdit)->setText(QStringLiteral("2.5"));
    form.Check(uiKerfixForm::kFlatBottomCheck)->click();
    EXPECT_EQ(form.Edit(uiKerfixForm::kFlatDepthEdit)->text(), QStringLiteral("Nenhuma"));
    EXPECT_FALSE(Enabled(form, uiKerfixForm::kUseAreaClearCheck));
    form.Check(uiKerfixForm::kFlatBottomCheck)->click();
    // Compared as a number, so the way the form formats 2.5 does not matter.
    EXPECT_DOUBLE_EQ(form.Edit(uiKerfixForm::kFlatDepthEdit)->text().toDouble(), 2.5);

    // The area-clear tool in use: "Calcular" waits for it; once chosen the clearing controls come on.
    form.Check(uiKerfixForm::kUseAreaClearCheck)->click();
    EXPECT_EQ(form.Label(uiToolpathForm::kAreaClearToolNameLabel)->text(),
              QStringLiteral("Nenhuma ferramenta seleccionada"));
    // The V tool is still chosen; it is the missing second tool that turns the button off again.
    EXPECT_FALSE(Enabled(form, uiToolpathForm::kCalculateButton));
    EXPECT_FALSE(Enabled(form, uiKerfixForm::kOffsetRadio));
    auto mill = KerfixTestEndMill(6.0);
    // The name is set while the test still owns the tool; Pick takes ownership, and the label is
    // then checked against this text.
    mill->SetName(QStringLiteral("Fresa 6"));
    Pick(form, uiToolpathForm::kSelectAreaClearToolButton, std::move(mill));
    EXPECT_EQ(offered.back(), (std::vector<int>{END_MILL, ENGRAVING}));
    EXPECT_EQ(form.Label(uiToolpathForm::kAreaClearToolNameLabel)->text(), QStringLiteral("Fresa 6"));
    EXPECT_TRUE(Enabled(form, uiToolpathForm::kCalculateButton));
    EXPECT_TRUE(Enabled(form, uiKerfixForm::kOffsetRadio));
    EXPECT_TRUE(Enabled(form, uiKerfixForm::kClimbRadio));
    // The area-clear tool alone is not enough for these two: the angle also needs raster clearing
    // and the ramp distance needs the ramp check box, as the next clicks show.
    EXPECT_FALSE(Enabled(form, uiKerfixForm::kAngleEdit));
    EXPECT_FALSE(Enabled(form, uiKerfixForm::kRampEdit));

    form.Radio(uiKerfixForm::kRasterRadio)->click();
    EXPECT_TRUE(form.GetFlatData().DoRasterClearance);
    EXPECT_TRUE(Enabled(form, uiKerfixForm::kAngleEdit));
    form.Check(uiKerfixForm::kRampCheck)->click();
    EXPECT_TRUE(Enabled(form, uiKerfixForm::kRampEdit));
    form.Radio(uiKerfixForm::kConventionalRadio)->click();
    // The conventional direction is stored as 1.
    EXPECT_EQ(form.GetFlatData().m_cutDirection, 1);
    // Raster clearing without a boundary pass has no cut direction.
    form.GetFlatData().ProfilePassType = mcPocketParameterData::PROFILE_NONE;
    // The pass type was changed directly in the data, which sends no signal from a control, so the
    // enable rules have to be run by hand.
    form.UpdateControls();
    EXPECT_FALSE(Enabled(form, uiKerfixForm::kClimbRadio));
    // The angle depends on raster clearing, still selected, and not on the boundary pass.
    EXPECT_TRUE(Enabled(form, uiKerfixForm::kAngleEdit));

    // The flat bottom off: the clearing controls and the area-clear tool go out of use.
    form.Check(uiKerfixForm::kFlatBottomCheck)->click();
    // The area-clear check box was left on, so this shows that the flat bottom overrides it.
    EXPECT_FALSE(Enabled(form, uiKerfixForm::kOffsetRadio));
    EXPECT_FALSE(Enabled(form, uiToolpathForm::kSelectAreaClearToolButton));
    EXPECT_EQ(form.Label(uiToolpathForm::kAreaClearToolNameLabel)->text(),
              QStringLiteral("Não está a usar uma ferramenta de limpeza de área"));
    form.DestroyWindow();
}

TEST_F(KerfixForm, SettingsReachTheControlsIntactAndStateChangesOfAnyOriginCount)
{
    // Filling the controls from the settings must not read half-filled controls back into the data.
    const QString section = QString::fromLatin1(kKerfixFormSection);
    // Written before the form is constructed, so the values are there whenever the form reads its
    // settings.
    utWriteProfileBool(section, QStringLiteral("DoRaster"), true);
    utWriteProfileBool(section, QStringLiteral("DoRamping"), true);
    utWriteProfileDouble(section, QStringLiteral("RampDistance"), 12.0);
    utWriteProfileDouble(section, QStringLiteral("RasterAngle"), 45.0);
    utWriteProfileInt(section, QStringLiteral("CutDirection"), 1);
    uiKerfixForm form;
    Open(form);
    EXPECT_TRUE(form.GetFlatData().DoRasterClearance);
    EXPECT_TRUE(form.GetFlatData().DoRamping);
    // Exact comparison is sound here: 12.0 and 45.0 have exact binary representations.
    EXPECT_EQ(form.GetFlatData().RampDistance, 12.0);
    EXPECT_EQ(form.GetFlatData().RasterAngle, 45.0);
    EXPECT_EQ(form.GetFlatData().m_cutDirection, 1);
    EXPECT_DOUBLE_EQ(form.Edit(uiKerfixForm::kRampEdit)->text().toDouble(), 12.0);
    EXPECT_TRUE(form.Radio(uiKerfixForm::kRasterRadio)->isChecked());
    EXPECT_TRUE(form.Radio(uiKerfixForm::kConventionalRadio)->isChecked());

    // The flat bottom switched by the keyboard or an accessibility action (a toggle, no mouse click).
    form.Check(uiKerfixForm::kFlatBottomCheck)->toggle();
    EXPECT_TRUE(form.GetCarvingData().DoFlatBottom);
    EXPECT_TRUE(Enabled(form, uiKerfixForm::kFlatDepthEdit));
    form.Check(uiKerfixForm::kUseAreaClearCheck)->toggle();
    EXPECT_TRUE(form.GetCarvingData().UseAreaClearTool);
    form.Check(uiKerfixForm::kFlatBottomCheck)->toggle();
    EXPECT_FALSE(form.GetCarvingData().DoFlatBottom);
    EXPECT_EQ(form.Edit(uiKerfixForm::kFlatDepthEdit)->text(), QStringLiteral("Nenhuma"));
    form.DestroyWindow();
}

// Zero and a negative depth are tried, each on a new form, so that the limit itself is covered: 0
// is refused just like -2.
TEST_F(KerfixForm, AFlatDepthNotAboveZeroStopsCalcularWithMessage262)
{
    for (const char* depth : {"0", "-2"}) {
        uiKerfixForm form;
        Open(form);
        Pick(form, uiToolpathForm::kSelectToolButton, KerfixTestVBit(60.0, 12.7, 1.0));
        form.Check(uiKerfixForm::kFlatBottomCheck)->click();
        // With a tool picked and a shape selected, the flat depth is the input left to stop the
        // calculation.
        job.Select(KerfixTestRectangle(0, 0, 40, 20));
        form.Edit(uiKerfixForm::kFlatDepthEdit)->setText(QString::fromLatin1(depth));
        // Drops messages from setting up the form, so the count below covers the calculation
        // alone.
        job.messages.messages.clear();
        QTest::mouseClick(form.Button(uiToolpathForm::kCalculateButton), Qt::LeftButton);
        // Has to be fatal, because the next check indexes the first message.
        ASSERT_EQ(job.messages.messages.size(), 1u) << depth;
        EXPECT_EQ(job.messages.messages[0].text,
                  QStringLiteral("A Profundidade Plana tem que ser maior que zero quando se cria um fundo plano"));
        // The refusal must come before a toolpath is added to the manager.
        EXPECT_EQ(mcGetToolpathManager().GetCount(), 0) << depth;
        form.DestroyWindow();
    }
}

TEST_F(KerfixForm, CalcularCarvesRecalculatesInPlaceAndTheToolpathReadsBackIntoANewForm)
{
    job.Select(KerfixTestRectangle(0, 0, 40, 20));
    UUID made{};
    {
        uiKerfixForm form;
        Open(form);
        Pick(form, uiToolpathForm::kSelectToolButton, KerfixTestVBit(60.0, 12.7, 3.0));
        // The area-clear tool in use without a flat bottom: no tool is needed, none is cleared with.
        form.Check(uiKerfixForm::kFlatBottomCheck)->click();
        form.Check(uiKerfixForm::kUseAreaClearCheck)->click();
        form.Check(uiKerfixForm::kFlatBottomCheck)->click();
        EXPECT_TRUE(form.GetCarvingData().UseAreaClearTool);
        EXPECT_TRUE(Enabled(form, uiToolpathForm::kCalculateButton));
        // Typed as -0.5 and stored as 0.5 once calculated; the same 0.5 is what the reopened form
        // shows further down.
        form.Edit(uiKerfixForm::kStartDepthEdit)->setText(QStringLiteral("-0.5"));
        form.Edit(uiToolpathForm::kNameEdit)->setText(QStringLiteral("Placa"));
        QTest::mouseClick(form.Button(uiToolpathForm::kCalculateButton), Qt::LeftButton);
        ASSERT_EQ(mcGetToolpathManager().GetCount(), 1);
        mcToolpath* first = mcGetToolpathManager().GetToolpath(0);
        EXPECT_EQ(first->GetName(), QStringLiteral("Placa"));
        EXPECT_EQ(form.GetCarvingData().StartDepth, 0.5);
        EXPECT_EQ(form.GetFlatData().m_cutDepth, 0.0);
        // The id is copied out because recalculating may replace the toolpath object; from here on
        // the toolpath is fetched from the manager again and recognised by its id.
        made = first->GetUUID();
        EXPECT_TRUE(form.GetToolpathId() == made);

        // The form now holds the id of its toolpath, so a second calculation keeps the count at 1
        // and the id the same instead of adding another.
        QTest::mouseClick(form.Button(uiToolpathForm::kCalculateButton), Qt::LeftButton);
        ASSERT_EQ(mcGetToolpathManager().GetCount(), 1);
        EXPECT_TRUE(mcGetToolpathManager().GetToolpath(0)->GetUUID() == made);
        form.DestroyWindow();
    }

    uiKerfixForm edit;
    // Loading comes before Open, so the controls are created over the toolpath's values; the
    // checks below show that opening does not put a new form's defaults in their place.
    ASSERT_TRUE(edit.LoadFromToolpath(mcGetToolpathManager().GetToolpath(0)));
    Open(edit);
    EXPECT_TRUE(edit.GetToolpathId() == made);
    EXPECT_EQ(edit.Edit(uiToolpathForm::kNameEdit)->text(), QStringLiteral("Placa"));
    EXPECT_DOUBLE_EQ(edit.Edit(uiKerfixForm::kStartDepthEdit)->text().toDouble(), 0.5);
    EXPECT_EQ(edit.Edit(uiKerfixForm::kFlatDepthEdit)->text(), QStringLiteral("Nenhuma"));
    // Fatal, since the next line reads the tool's name through this pointer.
    ASSERT_NE(edit.GetTool(uiToolpathForm::kMainTool), nullptr);
    EXPECT_EQ(edit.Label(uiToolpathForm::kToolNameLabel)->text(), edit.GetTool(uiToolpathForm::kMainTool)->GetName());
    edit.DestroyWindow();
}

// The form is obtained from the registry by number alone, so this fails if the registration is
// lost even when the form itself works.
TEST_F(KerfixForm, Command32894ShowsTheFormWithTemplate250Caption117AndIcon250)
{
    const uiToolpathFormFactory* factory = FindToolpathFormCommand(32894);
    ASSERT_NE(factory, nullptr);
    const uiToolpathFormShow show = (*factory)();
    // The factory hands back a raw pointer; the test takes ownership so that the form is deleted
    // at the end.
    std::unique_ptr<utTaskPanelDlg> form(show.form);
    EXPECT_NE(dynamic_cast<uiKerfixForm*>(form.get()), nullptr);
    EXPECT_EQ(show.templateId, 250);
    EXPECT_EQ(show.captionId, 117);
    EXPECT_EQ(show.iconId, 250);
    EXPECT_TRUE(form->IsFullPanel());
}

TEST_F(KerfixForm, CarvingToolpathsOpenThisFormForEditingAndRecalculate)
{
    KerfixTestJob job;
    job.Select(KerfixTestRectangle(0, 0, 60, 40));
    mcKerfixParameterData carving;
    mcPocketParameterData flat;
    carving.Name = QStringLiteral("Placa");
    utUuidCreate(&carving.AssociationUUID);
    auto vbit = KerfixTestVBit(90.0, 30.0, 2.0);
    // Calculated without a form, from data and a tool the test keeps owning, so that the lookups
    // below start from a toolpath no form has been opened on.
    mcToolpath* made = CalculateKerfixToolpath(false, carving, flat, job.setup, vbit.get(), nullptr, nullptr, false, 0);
    ASSERT_NE(made, nullptr);

    // Editing and recalculating are looked up under the same text key, in two separate registries;
    // a change to the key has to reach both.
    const uiToolpathEditFormFactory* edit = FindToolpathEditForm(QStringLiteral("KerfixFlatToolpathDialog"));
    ASSERT_NE(edit, nullptr);
    const uiToolpathFormShow show = (*edit)(made);
    std::unique_ptr<utTaskPanelDlg> form(show.form);
    ASSERT_NE(dynamic_cast<uiKerfixForm*>(form.get()), nullptr);
    // Editing uses the same template and caption as creating through the command.
    EXPECT_EQ(show.templateId, 250);
    EXPECT_EQ(show.captionId, 117);

    const uiToolpathRecalculator* recalculate = FindToolpathRecalculator(QStringLiteral("KerfixFlatToolpathDialog"));
    ASSERT_NE(recalculate, nullptr);
    // Taken before recalculating, after which the old pointer is no longer used.
    const UUID id = made->GetUUID();
    EXPECT_TRUE((*recalculate)(made, job.setup, nullptr));
    // One toolpath with the old id means it was recalculated in place, neither duplicated nor
    // removed.
    ASSERT_EQ(mcGetToolpathManager().GetCount(), 1);
    EXPECT_TRUE(mcGetToolpathManager().GetToolpath(0)->GetUUID() == id);
}

} // namespace
