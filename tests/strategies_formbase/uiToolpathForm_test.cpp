// The strategy form base driven through a small strategy form of its own: the tool buttons through the tool
// dialog, the enable rules of the tool controls, the validation of "Calcular" with the angle warning, the
// calculation with its progress bar and what success and failure do to the job, the views and the form, the
// defaults of a new form and the form keys.

#include "strategies/ui/uiToolpathForm.h"

#include "../util/utFakeMainFrame.h"
#include "drawing/veEntityGroup.h"
#include "engines/vdProgress.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpath.h"
#include "machining/mcVBitTool.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/DefaultToolsFile.h"
#include "strategies/StrategyHost.h"
#include "strategies/ToolpathPosSetup.h"
#include "util/utInstallFolder.h"
#include "util/utMessageBox.h"
#include "util/utProfile.h"
#include "util/utUuid.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Cutting data that passes the tool's validation, so a test that wants a bad tool spoils one field
// itself. Both stepovers are 40 % of the diameter: a 6 mm tool gets 2.4.
void CuttingData(mcToolData& data, double diameter)
{
    data.m_inMM = true;
    data.m_diameter = diameter;
    data.m_stepdown = 1.0;
    data.m_stepover = diameter * 0.4;
    data.m_clearStepover = diameter * 0.4;
    data.m_feedRate = 1000;
    data.m_plungeRate = 300;
    data.m_spindleSpeed = 18000;
    data.m_toolNumber = 1;
}

std::unique_ptr<mcTool> EndMill(double diameter, const QString& name)
{
    mcToolData data;
    CuttingData(data, diameter);
    auto tool = std::make_unique<mcEndMillTool>(data, 0.0, false);
    tool->SetName(name);
    return tool;
}

// The diameter is fixed at 12, so two V-bits made here differ only in angle and name. A warning in
// the validation test can then come only from the angles.
std::unique_ptr<mcTool> VBit(double angle, const QString& name)
{
    mcToolData data;
    CuttingData(data, 12.0);
    auto tool = std::make_unique<mcVBitTool>(angle, data);
    tool->SetName(name);
    return tool;
}

// The job and the windows as the form sees them.
class RecordingDocument : public CalculatorDocument
{
public:
    std::unique_ptr<veEntityGroup> GetSelectionGroup() override { return nullptr; }
    std::unique_ptr<vdContourGroup> GetEntityGroupContours(veEntityGroup*, bool*, bool) override { return nullptr; }
    // Keeps the id and the redraw flag instead of acting on them, so a test can tell which preview
    // a failed calculation dropped and whether the view was to be redrawn.
    bool RemoveToolpathPreview(const UUID& id, bool redraw) override
    {
        removed.push_back(id);
        removedWithRedraw = redraw;
        return true;
    }
    bool HasSimulation() override { return simulation; }
    // Running a simulation also makes HasSimulation true from then on, as in a real job. A form
    // that asks first will therefore not simulate the same job twice.
    void SimulateToolpath() override
    {
        ++simulations;
        simulation = true;
    }

    // The host and its document live as long as the fixture, so a test with several cases calls
    // this between them; otherwise counts from one case would leak into the next.
    void Reset(bool hadSimulation)
    {
        simulation = hadSimulation;
        simulations = 0;
        removed.clear();
        removedWithRedraw = false;
    }

    bool simulation = false;
    int simulations = 0;
    std::vector<UUID> removed;
    bool removedWithRedraw = false;
};

// Logs the view changes as short words in one list, so a test can compare both which views were
// opened and in what order.
class RecordingHost : public StrategyHost
{
public:
    CalculatorDocument* GetDocument() override { return withDocument ? &document : nullptr; }
    bool GetCreate2dToolpathPreviews() override { return previews; }
    bool GetSwapTo3dWhenCalcToolpath() override { return swap; }
    void Show3dView() override { calls.push_back("3d"); }
    void ShowToolpathPreviewForm() override { calls.push_back("preview"); }
    void ShowToolpathTab() override { calls.push_back("tab"); }

    RecordingDocument document;
    bool withDocument = true;
    bool previews = true;
    bool swap = false;
    std::vector<std::string> calls;
};

// A strategy form with one main tool (end mills and V-bits) and an area-clear tool switched by a check box.
class FakeStrategyForm : public uiToolpathForm
{
public:
    // The default class name has a default tools file behind it, which the tests on defaults need.
    // Passing another name, such as uiFakeForm, gives a form without one.
    explicit FakeStrategyForm(const QString& formClass = QStringLiteral("uiPocketMachineForm"))
        : uiToolpathForm(formClass)
    {
    }

    // What the form was asked, in order.
    std::vector<std::string> calls;
    // The calculator's answer.
    std::unique_ptr<mcToolpath> result;
    bool useAreaClear = false;
    bool strategyValid = true;
    bool progress = true;
    // This and the flags after it are the policies that the overrides below report to the base
    // class. A test sets them after Open and before OnCalculate.
    bool savesDefaults = true;
    bool keepsId = true;
    bool shows3d = true;
    SimulationRule rule = SimulateAlways;
    // -1 means that Calculate has not run, which keeps that case apart from a run without a
    // progress bar, where the count is 0.
    int nestingDuringCalculation = -1;
    bool previewFlag = false;
    double depth = 0.0;
    UUID association{};

protected:
    bool CreateControls(unsigned) override
    {
        AddEdit(1183, QStringLiteral("Profundidade (C)"), 0, 1184);
        AddToolControls(kMainTool);
        AddCheck(1001, QStringLiteral("Usar Ferramenta Maior para Desbaste"), true);
        AddToolControls(kAreaClearTool);
        AddMaterialLabels();
        AddNameEdit();
        AddCalculateButtons();
        // Changing the check box changes which slots are in use, so the enable rules must run
        // again at once. The base class asks IsToolUsed, which reads the flag, so it is set before
        // UpdateControls.
        connect(Check(1001), &QCheckBox::toggled, this, [this](bool on) {
            useAreaClear = on;
            UpdateControls();
        });
        return true;
    }
    // Moves values between members and controls in one place: save true reads the form into the
    // members, false fills the form from them. OnCalculate relies on the first direction to pick
    // up typed values.
    bool DoDataExchange(bool save) override
    {
        if (save) {
            depth = ReadLength(1183);
            useAreaClear = Check(1001)->isChecked();
        } else {
            WriteLength(1183, depth);
            Check(1001)->setChecked(useAreaClear);
        }
        return true;
    }
    std::vector<int> GetAllowedToolTypes(int slot) const override
    {
        return slot == kMainTool ? std::vector<int>{END_MILL, VBIT} : std::vector<int>{END_MILL};
    }
    // The main slot counts as used in any case, the area-clear slot only while its box is checked.
    // This decides whether an empty slot blocks "Calcular" or merely shows that no such tool is in
    // use.
    bool IsToolUsed(int slot) const override { return slot == kMainTool || useAreaClear; }
    void ReadSettings(const QString& section) override
    {
        calls.push_back("read " + section.toStdString());
        // 3.0 applies when the section holds no depth yet.
        depth = utGetProfileDouble(section, QStringLiteral("CutDepth"), 3.0);
    }
    // Being const, this cannot add to the call log. Tests see the write through the profile value
    // instead, and the expected call lists do not mention it.
    void WriteSettings(const QString& section) const override
    {
        utWriteProfileDouble(section, QStringLiteral("CutDepth"), depth);
    }
    bool ReadFromToolpath(mcToolpath* toolpath) override
    {
        calls.push_back("toolpath");
        // Taking over the id is what turns the form from one for a new toolpath into one that
        // edits this toolpath.
        SetToolpathId(toolpath->GetUUID());
        return true;
    }
    void OnNewToolpath() override
    {
        calls.push_back("new");
        // A nil association would mean that this hook never ran, which is how the test on new
        // forms checks it.
        utUuidCreate(&association);
    }
    void OnControlsFilled() override { calls.push_back("filled"); }
    bool ValidateStrategy() override
    {
        calls.push_back("strategy");
        return strategyValid;
    }
    bool UsesProgress() const override { return progress; }
    void PrepareCalculation() override { calls.push_back("prepare"); }
    mcToolpath* Calculate(vdProgress* bar, bool makePreview) override
    {
        calls.push_back("calculate");
        // The nesting count is sampled here because the progress bar exists only around this call;
        // after OnCalculate it is back to 0.
        nestingDuringCalculation = vdProgress::GetNestingCount();
        // A bar must be passed exactly when UsesProgress asked for one. The check sits in the
        // fake, so it holds for the calculations of the other tests too.
        EXPECT_EQ(bar != nullptr, progress);
        previewFlag = makePreview;
        return result.get();
    }
    bool SavesDefaultsOnSuccess() const override { return savesDefaults; }
    SimulationRule GetSimulationRule() const override { return rule; }
    bool Shows3dViewOnSwap() const override { return shows3d; }
    bool KeepsToolpathId() const override { return keepsId; }
};

// Sets up the globals a strategy form reads: install folder, position record, material block,
// host, tool picker and message sink. Tests change the host's switches and the form's policies,
// then compare the recorded calls.
class ToolpathFormBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("Defaults")));
        utSetInstallFolder(m_dir.path());
        // The position record is shared by the whole process. It is dropped before and after a
        // test, so that a changed home height, for instance, cannot reach the next one.
        DeleteToolpathPosData();
        mcGetMaterialBlock() = mcMaterialBlock();
        mcGetMaterialBlock().SetUnits(true, false);
        // The block is 100 by 100 and 18 thick, in millimetres, with Z zero at the top. Assigning
        // a new block first clears whatever an earlier test left in it.
        ASSERT_TRUE(mcGetMaterialBlock().SetBlock(true, 100, 100, 18, BLC, gePoint2(0, 0), Z_TOP));
        SetStrategyHost(&host);
        uiToolpathForm::SetToolPicker([this](const mcToolDbEditor::Options& options, QWidget*) {
            pickerTypes.push_back(options.allowedTypes);
            pickerCurrent.push_back(options.currentTool);
            pickerEdited.push_back(options.toolToEdit);
            // The tool is moved out, so it serves one opening of the dialog. Unless a test loads
            // nextTool again, the next opening returns null, the same as Cancel.
            return std::move(nextTool);
        });
        main.resize(300, 200);
    }
    void TearDown() override
    {
        // The picker captures this fixture and the host is one of its members, so both must be
        // unhooked while the fixture still exists.
        uiToolpathForm::SetToolPicker(nullptr);
        SetStrategyHost(nullptr);
        utSetInstallFolder(QString());
        DeleteToolpathPosData();
        mcGetMaterialBlock() = mcMaterialBlock();
        mcGetMaterialBlock().SetUnits(true, false);
    }
    // A made form, its controls filled.
    void Open(FakeStrategyForm& form) { ASSERT_TRUE(form.Create(0, &main)); }
    std::unique_ptr<mcToolpath> Toolpath()
    {
        auto t = std::make_unique<mcToolpath>(QStringLiteral("T"), nullptr, mcToolpathPosData(), nullptr);
        // The toolpath gets an id of its own, because the tests compare ids to tell whether the
        // form kept or forgot it.
        UUID id;
        utUuidCreate(&id);
        t->SetUUID(id);
        return t;
    }
    static QLabel* Label(FakeStrategyForm& form, int id) { return qobject_cast<QLabel*>(form.GetDlgItem(id)); }
    static QPushButton* Button(FakeStrategyForm& form, int id)
    {
        return qobject_cast<QPushButton*>(form.GetDlgItem(id));
    }

    QTemporaryDir m_dir;
    utRecordingMessageSink sink;
    // Declared after sink, so it is destroyed first and never refers to a sink that is already
    // gone.
    utScopedMessageSink scope{&sink};
    RecordingHost host;
    QMainWindow main;
    std::unique_ptr<mcTool> nextTool;
    std::vector<std::vector<int>> pickerTypes;
    std::vector<const mcTool*> pickerCurrent;
    // These pointers serve only for comparing addresses. The form may have replaced the tool
    // since, so they must not be dereferenced.
    std::vector<const mcTool*> pickerEdited;
};

} // namespace

TEST_F(ToolpathFormBase, ToolButtonsGoThroughTheToolDialogAndTheControlsFollow)
{
    FakeStrategyForm form;
    Open(form);
    // No tool yet: string 258, "Editar ..." and "Calcular" disabled; the unused area-clear slot says 257.
    EXPECT_EQ(Label(form, 1188)->text(), QStringLiteral("Nenhuma ferramenta seleccionada"));
    EXPECT_FALSE(Button(form, 1178)->isEnabled());
    EXPECT_TRUE(Button(form, 1177)->isEnabled());
    EXPECT_FALSE(Button(form, 1)->isEnabled());
    EXPECT_EQ(Label(form, 1191)->text(), QStringLiteral("Não está a usar uma ferramenta de limpeza de área"));
    EXPECT_FALSE(Button(form, 1179)->isEnabled());

    // "Editar ..." without a tool does not open the dialog.
    EXPECT_FALSE(form.OnEditTool(uiToolpathForm::kMainTool));
    EXPECT_TRUE(pickerTypes.empty());

    // Cancel in the dialog keeps the slot empty.
    QTest::mouseClick(Button(form, 1177), Qt::LeftButton);
    ASSERT_EQ(pickerTypes.size(), 1u);
    EXPECT_EQ(pickerTypes[0], (std::vector<int>{END_MILL, VBIT}));
    EXPECT_EQ(form.GetTool(uiToolpathForm::kMainTool), nullptr);

    nextTool = EndMill(6, QStringLiteral("End Mill 6"));
    QTest::mouseClick(Button(form, 1177), Qt::LeftButton);
    ASSERT_NE(form.GetTool(uiToolpathForm::kMainTool), nullptr);
    EXPECT_EQ(Label(form, 1188)->text(), QStringLiteral("End Mill 6"));
    EXPECT_TRUE(Button(form, 1178)->isEnabled());
    EXPECT_TRUE(Button(form, 1)->isEnabled());

    // "Editar ..." opens the dialog on the tool; the edited tool replaces it.
    const mcTool* before = form.GetTool(uiToolpathForm::kMainTool);
    nextTool = EndMill(8, QStringLiteral("End Mill 8"));
    QTest::mouseClick(Button(form, 1178), Qt::LeftButton);
    ASSERT_EQ(pickerEdited.size(), 3u);
    // Index 2 is the third opening, after the cancelled one and the first choice. The dialog must
    // be given the slot's own tool, not a tool picked afresh.
    EXPECT_EQ(pickerEdited[2], before);
    EXPECT_EQ(Label(form, 1188)->text(), QStringLiteral("End Mill 8"));

    // The area-clear tool in use but not chosen: 258 and "Calcular" disabled until one is chosen; its own types.
    form.Check(1001)->setChecked(true);
    EXPECT_TRUE(Button(form, 1179)->isEnabled());
    EXPECT_FALSE(Button(form, 1180)->isEnabled());
    EXPECT_EQ(Label(form, 1191)->text(), QStringLiteral("Nenhuma ferramenta seleccionada"));
    EXPECT_FALSE(Button(form, 1)->isEnabled());
    nextTool = EndMill(20, QStringLiteral("Clear 20"));
    QTest::mouseClick(Button(form, 1179), Qt::LeftButton);
    EXPECT_EQ(pickerTypes.back(), (std::vector<int>{END_MILL}));
    // The area-clear slot was empty, so the dialog gets no current tool. The main tool must not be
    // offered in its place.
    EXPECT_EQ(pickerCurrent.back(), nullptr);
    EXPECT_EQ(Label(form, 1191)->text(), QStringLiteral("Clear 20"));
    EXPECT_TRUE(Button(form, 1)->isEnabled());
    form.DestroyWindow();
}

TEST_F(ToolpathFormBase, ValidationStopsOnAMissingOrBadToolAndWarnsAboutTheAreaClearAngle)
{
    struct Case
    {
        const char* what;
        // Tools are made by functions because a form takes ownership of its tool, while the case
        // table is const and cannot give one away.
        std::function<std::unique_ptr<mcTool>()> main;
        std::function<std::unique_ptr<mcTool>()> clear; // null: the area-clear tool not in use
        bool calculates;
        int messages;
        const char* warningAngles; // in the order of message 276
    };
    const std::vector<Case> cases = {
        {"no tool: silent", [] { return nullptr; }, nullptr, false, 0, nullptr},
        {"bad cutting data: the tool's message",
         [] {
             auto t = EndMill(6, QStringLiteral("E"));
             t->GetToolData().m_diameter = 0.0;
             return t;
         },
         nullptr, false, 1, nullptr},
        {"good tool", [] { return EndMill(6, QStringLiteral("E")); }, nullptr, true, 0, nullptr},
        {"area-clear tool in use but missing: silent", [] { return VBit(60, QStringLiteral("V")); },
         [] { return nullptr; }, false, 0, nullptr},
        {"wider area-clear angle: warning, goes on", [] { return VBit(60, QStringLiteral("V")); },
         [] { return VBit(90, QStringLiteral("W")); }, true, 1, "(90.0 graus)|(60.0 graus)"},
        {"narrower area-clear angle", [] { return VBit(90, QStringLiteral("V")); },
         [] { return VBit(60, QStringLiteral("W")); }, true, 0, nullptr},
        {"flat main tool: no warning", [] { return EndMill(6, QStringLiteral("E")); },
         [] { return VBit(90, QStringLiteral("W")); }, true, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.messages.clear();
        FakeStrategyForm form;
        Open(form);
        form.result = Toolpath();
        form.SetTool(uiToolpathForm::kMainTool, c.main());
        // An empty function and one that returns null mean different things: the first leaves the
        // area-clear slot unused, the second switches it on with no tool in it, which must stop
        // the calculation.
        if (c.clear) {
            form.Check(1001)->setChecked(true);
            form.SetTool(uiToolpathForm::kAreaClearTool, c.clear());
        }
        // Drops the calls logged while the form was made, so that only what OnCalculate triggers
        // is searched.
        form.calls.clear();
        // Called directly and not through the button, which is disabled when a tool is missing.
        // That way the validation itself is tested, not just the enable rule.
        form.OnCalculate();
        const bool calculated = std::find(form.calls.begin(), form.calls.end(), "calculate") != form.calls.end();
        EXPECT_EQ(calculated, c.calculates);
        // An assertion rather than an expectation, since the block below reads the first message
        // and needs it to exist.
        ASSERT_EQ(int(sink.messages.size()), c.messages);
        if (c.warningAngles) {
            const QString text = sink.messages[0].text;
            const QStringList angles = QString::fromLatin1(c.warningAngles).split(u'|');
            EXPECT_TRUE(text.contains(QStringLiteral("AVISO")));
            // The area-clear angle has to come before the main one: 90.0 ahead of 60.0 in the
            // warning case. If the second angle were absent, indexOf would give -1 and this would
            // fail.
            EXPECT_LT(text.indexOf(angles[0]), text.indexOf(angles[1])) << text.toStdString();
            // An absent first angle also gives -1, which would pass the order check above, so its
            // presence is tested separately.
            EXPECT_GE(text.indexOf(angles[0]), 0) << text.toStdString();
        }
        form.DestroyWindow();
    }
}

TEST_F(ToolpathFormBase, CalculationRunsInOrderUnderTheProgressBarWhenAsked)
{
    for (const bool progress : {true, false}) {
        SCOPED_TRACE(progress);
        FakeStrategyForm form;
        Open(form);
        form.progress = progress;
        form.result = Toolpath();
        form.SetTool(uiToolpathForm::kMainTool, EndMill(6, QStringLiteral("E")));
        // Previews are set opposite to progress, so a form that passed one flag in place of the
        // other would be caught in both rounds.
        host.previews = !progress; // the make-preview flag is the host's setting
        form.calls.clear();
        form.OnCalculate();
        // The whole list is compared, so a step that is repeated, left out or moved fails the
        // test. Preparation has to come after validation and before the calculation.
        EXPECT_EQ(form.calls, (std::vector<std::string>{"strategy", "prepare", "calculate"}));
        EXPECT_EQ(form.nestingDuringCalculation, progress ? 1 : 0);
        EXPECT_EQ(vdProgress::GetNestingCount(), 0);
        EXPECT_EQ(form.previewFlag, !progress);
        form.DestroyWindow();
    }
}

TEST_F(ToolpathFormBase, SuccessAndFailureFollowTheFormsPolicies)
{
    // The first fields are policies and job state, the last three what must follow. SimulateAlways
    // runs unless the job is simulated already, SimulateBeforeSwap only ahead of a swap,
    // SimulateNever not at all. A swap logs "3d" if the form shows it, then "preview".
    struct Case
    {
        const char* what;
        uiToolpathForm::SimulationRule rule;
        bool swap;
        bool shows3d;
        bool keepsId;
        bool hadSimulation;
        int simulations;
        std::vector<std::string> calls;
        // True only when the form keeps ids and no swap took place. The pocket form keeps its id
        // without a swap and loses it with one; drilling keeps it in neither case.
        bool idKept;
    };
    const std::vector<Case> cases = {
        {"pocket without swap", uiToolpathForm::SimulateAlways, false, true, true, false, 1, {}, true},
        {"pocket, job simulated already", uiToolpathForm::SimulateAlways, false, true, true, true, 0, {}, true},
        {"pocket with swap", uiToolpathForm::SimulateAlways, true, true, true, false, 1, {"3d", "preview"}, false},
        {"drilling without swap", uiToolpathForm::SimulateBeforeSwap, false, true, false, false, 0, {}, false},
        {"drilling with swap",
         uiToolpathForm::SimulateBeforeSwap,
         true,
         true,
         false,
         false,
         1,
         {"3d", "preview"},
         false},
        {"carving with swap", uiToolpathForm::SimulateNever, true, false, true, false, 0, {"preview"}, false},
        {"carving without swap", uiToolpathForm::SimulateNever, false, false, true, false, 0, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.calls.clear();
        host.swap = c.swap;
        host.document.Reset(c.hadSimulation);
        FakeStrategyForm form;
        Open(form);
        form.rule = c.rule;
        form.shows3d = c.shows3d;
        form.keepsId = c.keepsId;
        form.result = Toolpath();
        form.SetTool(uiToolpathForm::kMainTool, EndMill(6, QStringLiteral("E")));
        form.OnCalculate();
        EXPECT_EQ(host.document.simulations, c.simulations);
        EXPECT_EQ(host.calls, c.calls);
        const UUID id = form.GetToolpathId();
        // The form still owns the result, so its id can be read after the calculation.
        EXPECT_EQ(utUuidEqual(&id, &form.result->GetUUID()), c.idKept);
        form.DestroyWindow();
    }

    // Kept: the next "Calcular" edits that toolpath; a failure then removes its preview and forgets it.
    FakeStrategyForm form;
    Open(form);
    form.result = Toolpath();
    form.SetTool(uiToolpathForm::kMainTool, EndMill(6, QStringLiteral("E")));
    form.OnCalculate();
    // Copied before the reset below destroys the toolpath, so the removed id can still be
    // compared.
    const UUID made = form.result->GetUUID();
    // With no result left, Calculate returns null, which the base class treats as a failure.
    form.result.reset();
    host.document.Reset(false);
    form.OnCalculate();
    ASSERT_EQ(host.document.removed.size(), 1u);
    EXPECT_TRUE(utUuidEqual(&host.document.removed[0], &made));
    EXPECT_TRUE(host.document.removedWithRedraw);
    EXPECT_TRUE(form.IsNewToolpath());
    // A failure of a form for a new toolpath removes nothing.
    form.OnCalculate();
    // Still 1 from the failure before: the form had already forgotten its id, so there was no
    // preview left to remove.
    EXPECT_EQ(host.document.removed.size(), 1u);
    form.DestroyWindow();
}

TEST_F(ToolpathFormBase, SuccessWritesTheDefaultsOnlyWhenTheFormDoes)
{
    for (const bool saves : {true, false}) {
        SCOPED_TRACE(saves);
        // The second round would otherwise find the file written by the first and wrongly see it
        // as saved.
        QFile::remove(m_dir.path() + QStringLiteral("/Defaults/PocketMachine.default"));
        // Both rounds start from the known values 3.0 and 0.0, so an unchanged profile can be told
        // from a written one.
        utWriteProfileDouble(QStringLiteral("uiPocketMachineForm"), QStringLiteral("CutDepth"), 3.0);
        utWriteProfileDouble(QStringLiteral("Material"), QStringLiteral("SafeZGap"), 0.0);
        FakeStrategyForm form;
        Open(form);
        form.savesDefaults = saves;
        form.result = Toolpath();
        form.SetTool(uiToolpathForm::kMainTool, EndMill(6, QStringLiteral("E")));
        // The depth is changed in the control, not in the member. It reaches the profile only if
        // OnCalculate first reads the form and then writes the settings, 7.5 when it saves and the
        // old 3.0 when not.
        form.Edit(1183)->setText(QStringLiteral("7.5"));
        form.GetPosData().SetSafeZGap(11.0);
        form.OnCalculate();
        EXPECT_EQ(QFile::exists(m_dir.path() + QStringLiteral("/Defaults/PocketMachine.default")), saves);
        EXPECT_EQ(utGetProfileDouble(QStringLiteral("uiPocketMachineForm"), QStringLiteral("CutDepth"), 0),
                  saves ? 7.5 : 3.0);
        // The safe gap belongs to the shared Material section, not to the form's own, and yet
        // follows the same policy: 11 when the form saves defaults, 0 when it does not.
        EXPECT_EQ(utGetProfileDouble(QStringLiteral("Material"), QStringLiteral("SafeZGap"), 0) == 11.0, saves);
        form.DestroyWindow();
    }
}

TEST_F(ToolpathFormBase, ANewFormReadsItsDefaultsAndAnEditedOneItsToolpath)
{
    const DefaultToolsFormat& pocket = *FindDefaultToolsFormat(QStringLiteral("uiPocketMachineForm"));
    const auto tool = EndMill(6, QStringLiteral("Saved 6"));
    const auto clear = EndMill(20, QStringLiteral("Saved 20"));
    // Both slots get a saved tool, so the edited form further down has something it could wrongly
    // load.
    ASSERT_TRUE(WriteDefaultTools(pocket, DefaultToolsPath(pocket), tool.get(), clear.get()));
    utWriteProfileDouble(QStringLiteral("uiPocketMachineForm"), QStringLiteral("CutDepth"), 4.25);
    ToolpathPosDataRecord().m_homeZ = 1.0f; // below the safe height: the form repairs the record (message 149)

    FakeStrategyForm fresh;
    Open(fresh);
    // The order matters: defaults first, then the setup of a new toolpath, and only then the hook
    // for filled controls, which can count on both.
    EXPECT_EQ(fresh.calls, (std::vector<std::string>{"read uiPocketMachineForm", "new", "filled"}));
    ASSERT_NE(fresh.GetTool(uiToolpathForm::kMainTool), nullptr);
    EXPECT_EQ(fresh.GetTool(uiToolpathForm::kMainTool)->GetName(), QStringLiteral("Saved 6"));
    ASSERT_NE(fresh.GetTool(uiToolpathForm::kAreaClearTool), nullptr);
    EXPECT_EQ(fresh.Edit(1183)->text().toDouble(), 4.25);
    EXPECT_GT(ToolpathPosDataRecord().m_homeZ, 1.0f);
    // The repair must reach the shared record and the form's copy alike; otherwise a calculation
    // would use another home height than the one stored.
    EXPECT_EQ(fresh.GetPosData().m_homeZ, ToolpathPosDataRecord().m_homeZ);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_FALSE(utUuidIsNil(&fresh.association));
    fresh.DestroyWindow();

    // Edited: the defaults without tools, then the toolpath; OnInitDialog then reads no defaults.
    const auto toolpath = Toolpath();
    FakeStrategyForm edited;
    // A null toolpath is refused before any defaults are read, as the empty call log shows.
    EXPECT_FALSE(edited.LoadFromToolpath(nullptr));
    EXPECT_TRUE(edited.calls.empty());
    ASSERT_TRUE(edited.LoadFromToolpath(toolpath.get()));
    EXPECT_EQ(edited.calls, (std::vector<std::string>{"read uiPocketMachineForm", "toolpath"}));
    // The defaults file does hold two tools, but an edited form must not take them: they could
    // differ from the tool its toolpath was made with.
    EXPECT_EQ(edited.GetTool(uiToolpathForm::kMainTool), nullptr);
    Open(edited);
    // Create adds only "filled". A second read would overwrite the values from the toolpath, and
    // "new" would give it a fresh association.
    EXPECT_EQ(edited.calls, (std::vector<std::string>{"read uiPocketMachineForm", "toolpath", "filled"}));
    EXPECT_FALSE(edited.IsNewToolpath());
    edited.DestroyWindow();

    // A form class without a default tools file reads its section and nothing else.
    sink.messages.clear();
    FakeStrategyForm plain(QStringLiteral("uiFakeForm"));
    EXPECT_EQ(plain.GetDefaultToolsFormat(), nullptr);
    Open(plain);
    EXPECT_EQ(plain.GetTool(uiToolpathForm::kMainTool), nullptr);
    // No message either: a class without a tools file is an ordinary case, not an error to report.
    EXPECT_TRUE(sink.messages.empty());
    plain.DestroyWindow();
}

TEST_F(ToolpathFormBase, CloseRebuildsTheToolpathTabAndTheFormIsFullPanel)
{
    FakeStrategyForm form;
    EXPECT_TRUE(form.IsFullPanel());
    Open(form);
    // Button 2 is the form's close button. The log must hold "tab" alone, so closing neither
    // simulates nor switches a view.
    QTest::mouseClick(Button(form, 2), Qt::LeftButton);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"tab"}));
    form.DestroyWindow();
}

TEST_F(ToolpathFormBase, FormKeysPostTheirCommandsWithTheExactModifiers)
{
    main.show();
    // Takes the place of the real main frame and records the posted command numbers, so no command
    // is carried out.
    utFakeMainFrame frame(&main);
    FakeStrategyForm form;
    Open(form);
    form.show();
    struct Press
    {
        int key;
        Qt::KeyboardModifiers modifiers;
        int posted; // 0: nothing
    };
    // Modifiers have to match exactly: Ctrl+Z posts, Ctrl+Shift+Z does not. F6 is accepted with
    // and without Shift for the same command, but not with Ctrl, and L needs Ctrl so that plain
    // typing still reaches an edit.
    const Press presses[] = {
        {Qt::Key_Z, Qt::ControlModifier, 57643}, {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, 0},
        {Qt::Key_Y, Qt::ControlModifier, 57644}, {Qt::Key_PageDown, Qt::NoModifier, 57651},
        {Qt::Key_PageUp, Qt::NoModifier, 57652}, {Qt::Key_F2, Qt::NoModifier, 32918},
        {Qt::Key_F3, Qt::NoModifier, 32917},     {Qt::Key_F4, Qt::NoModifier, 33151},
        {Qt::Key_F6, Qt::NoModifier, 33047},     {Qt::Key_F6, Qt::ShiftModifier, 33047},
        {Qt::Key_F6, Qt::ControlModifier, 0},    {Qt::Key_F8, Qt::NoModifier, 33189},
        {Qt::Key_F9, Qt::NoModifier, 32938},     {Qt::Key_F9, Qt::ShiftModifier, 0},
        {Qt::Key_F11, Qt::NoModifier, 32974},    {Qt::Key_F12, Qt::NoModifier, 32915},
        {Qt::Key_L, Qt::ControlModifier, 33259}, {Qt::Key_L, Qt::NoModifier, 0},
    };
    for (const Press& p : presses) {
        frame.posted.clear();
        // The event goes straight to the form's key filter, so the result does not depend on which
        // control has the focus.
        QKeyEvent event(QEvent::KeyPress, p.key, p.modifiers);
        const bool handled = form.PreTranslateMessage(&event);
        // The return value must agree with the posting: a key without a command is reported as not
        // handled, which leaves it to the focused control.
        EXPECT_EQ(handled, p.posted != 0) << p.key;
        EXPECT_EQ(frame.posted, p.posted ? std::vector<unsigned>{unsigned(p.posted)} : std::vector<unsigned>{})
            << p.key;
    }
    form.DestroyWindow();
}
