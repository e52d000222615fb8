/*
 * Collects the depths, the peck drilling choice and the tool of a drilling toolpath and passes
 * them to the drilling calculator. m_data is the state in the middle: settings, a toolpath being
 * read and the controls fill it, and the calculator is given it. The peck check writes its state
 * there first and then calls UpdateControls, which decides from m_data, not from the check, which
 * peck controls are enabled, and also refreshes the stepdown label.
 */
#include "strategies/ui/uiDrillForm.h"

#include "machining/mcTool.h"
#include "strategies/DrillingToolpath.h"
#include "strategies/ToolpathDefaultName.h"
#include "strategies/ui/uiFormNumbers.h"
#include "strategies/ui/uiToolpathFormEditors.h"
#include "strategies/ui/uiToolpathFormRegistry.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

namespace {

constexpr int kDrillCommand = 33067;
constexpr int kDrillTemplate = 278;
constexpr int kDrillCaption = 355;
constexpr int kDrillBitmap = 278;

// The lambda delays creating the form, since a widget can't be made during static initialisation,
// before the QApplication.
const uiToolpathFormRegistration s_drillCommand(kDrillCommand, [] {
    return uiToolpathFormShow{new uiDrillForm, kDrillTemplate, kDrillCaption, kDrillBitmap};
});

// Editing a drilling toolpath: a form loaded from it; Recalculate All through its Read function and calculator.
const uiToolpathEditorRegistration s_drillEditor(
    kDrillFormSection,
    [](mcToolpath* toolpath) {
        // The form is handed out after a successful load; on failure it is deleted here and the
        // empty result tells the caller that there is nothing to show.
        auto* form = new uiDrillForm;
        if (!form->LoadFromToolpath(toolpath)) {
            delete form;
            return uiToolpathFormShow{};
        }
        return uiToolpathFormShow{form, kDrillTemplate, kDrillCaption, kDrillBitmap};
    },
    [](mcToolpath* toolpath, const mcToolpathPosData& setup, utProgressBar*) {
        return RecalculateDrillingToolpath(toolpath, setup);
    });

} // namespace

uiDrillForm::uiDrillForm() : uiToolpathForm(QString::fromLatin1(kDrillFormSection))
{
    // An empty result leaves the name that m_data was constructed with.
    const QString name = MakeDefaultToolpathName(kDrillNameFormat, DrillNameCounter);
    if (!name.isEmpty())
        m_data.Name = name;
}

uiDrillForm::~uiDrillForm() = default;

bool uiDrillForm::CreateControls(unsigned /*templateId*/)
{
    AddHeading(kDepthsHeading, QStringLiteral("Profundidades de Corte"));
    AddEdit(kStartDepthEdit, QStringLiteral("Cota Inicial (D)"), 0, kStartDepthUnit);
    AddEdit(kCutDepthEdit, QStringLiteral("Profundidade (C)"), 0, kCutDepthUnit);
    // The rules are attached by control id, so they come after the AddEdit calls that create those
    // edits.
    SetFieldRule(kStartDepthEdit, utValueRules::kDepth);
    SetFieldRule(kCutDepthEdit, utValueRules::kCutDepth);
    AddToolControls(kMainTool);
    QCheckBox* peck = AddCheck(kPeckCheck, QStringLiteral("Furação Faseada"), true);
    AddEdit(kRetractEdit, QStringLiteral("Folga de Retracção"), kRetractLabel, kRetractUnit);
    QGridLayout* grid = Grid();
    // rowCount() grows once stepName is placed, so the row is taken beforehand and used for both
    // labels. The value spans two columns because its text already includes the unit.
    const int row = grid->rowCount();
    auto* stepName = new QLabel(QStringLiteral("Cada passo"), this);
    SetControlId(stepName, kStepLabel);
    auto* step = new QLabel(QStringLiteral(" "), this);
    SetControlId(step, kStepValue);
    step->setAccessibleName(QStringLiteral("Cada passo"));
    grid->addWidget(stepName, row, 0);
    grid->addWidget(step, row, 1, 1, 2);
    QLabel* note = AddLabel(
        kPeckNote,
        QStringLiteral("Nota: a Furação Faseada é controlada pela \"Profundidade da Passagem\" da ferramenta"));
    // Room for the wrapped note: the panel lays its rows out before the text is wrapped to its width.
    note->setMinimumHeight(4 * note->fontMetrics().lineSpacing());
    // The minimum height can exceed the text, and a QLabel centres its text vertically by default;
    // this keeps the note directly under the stepdown row.
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    AddMaterialLabels();
    // Hidden but still needed: DoDataExchange gives up without this check, and it carries
    // ProjectToolpath from the data to the controls and back.
    QCheckBox* project = AddCheck(kProjectCheck, QStringLiteral("Projectar percurso no modelo 3D"), true);
    project->hide();
    AddNameEdit();
    AddCalculateButtons();
    for (int id : {int(kStartDepthEdit), int(kCutDepthEdit), int(kRetractEdit)})
        uiNarrowNumberEdit(Edit(id));
    // The data is written before UpdateControls because that method reads DoPeckDrill from m_data.
    // The other order would enable the peck controls by the previous choice.
    connect(peck, &QCheckBox::toggled, this, [this](bool on) {
        m_data.DoPeckDrill = on;
        UpdateControls();
    });
    return true;
}

// The two depths lose their sign on saving, so -5 becomes 5, while the retract gap is stored with
// the sign it was read with. On loading, peck->setChecked may run the toggled handler before the
// later fields are written; it stores the same value again.
bool uiDrillForm::DoDataExchange(bool save)
{
    QCheckBox* peck = Check(kPeckCheck);
    QCheckBox* project = Check(kProjectCheck);
    QLineEdit* name = Edit(kNameEdit);
    if (!peck || !project || !name)
        return false;
    if (save) {
        m_data.StartDepth = std::fabs(ReadLength(kStartDepthEdit));
        m_data.CutDepth = std::fabs(ReadLength(kCutDepthEdit));
        m_data.DoPeckDrill = peck->isChecked();
        m_data.PeckRetractGap = ReadLength(kRetractEdit);
        m_data.ProjectToolpath = project->isChecked();
        m_data.Name = name->text();
    } else {
        WriteLength(kStartDepthEdit, m_data.StartDepth);
        WriteLength(kCutDepthEdit, m_data.CutDepth);
        peck->setChecked(m_data.DoPeckDrill);
        WriteLength(kRetractEdit, m_data.PeckRetractGap);
        project->setChecked(m_data.ProjectToolpath);
        name->setText(m_data.Name);
    }
    return true;
}

// THROUGH_DRILL is accepted next to the milling and engraving types; a slot other than the main
// one gets an empty list.
std::vector<int> uiDrillForm::GetAllowedToolTypes(int slot) const
{
    if (slot != kMainTool)
        return {};
    return {END_MILL, RADIUSED_END_MILL, VBIT, BALL_NOSE, ENGRAVING, RADIUSED_ENGRAVING, FORM_TOOL, THROUGH_DRILL};
}

// The unit is asked once and used for both the stepdown and its decimals, so they agree: a
// stepdown of 3 in millimetres shows as 3.000 and one of 0.125 in inches as 0.1250, followed by
// the unit text.
void uiDrillForm::ShowStepdown()
{
    QLabel* step = Label(kStepValue);
    if (!step)
        return;
    const mcTool* tool = GetTool(kMainTool);
    if (!tool) {
        step->setText(QStringLiteral(" "));
        return;
    }
    const bool inMM = InMM();
    step->setText(
        QStringLiteral("%1 %2").arg(QString::number(double(tool->GetStepdown(inMM)), 'f', inMM ? 3 : 4), UnitText()));
}

// The base runs first, so the states set here are the last word for the peck controls. Ids without
// a widget are skipped, and the base's result is not passed on.
bool uiDrillForm::UpdateControls()
{
    uiToolpathForm::UpdateControls();
    for (int id :
         {int(kRetractLabel), int(kRetractEdit), int(kRetractUnit), int(kStepLabel), int(kStepValue), int(kPeckNote)})
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(m_data.DoPeckDrill);
    // Repeated after the base's pass, so the check stays out of sight whatever that pass did to
    // it.
    if (QWidget* project = GetDlgItem(kProjectCheck))
        project->hide();
    ShowStepdown();
    return true;
}

void uiDrillForm::ReadSettings(const QString& /*section*/)
{
    ReadDrillFormSettings(m_data);
}

void uiDrillForm::WriteSettings(const QString& /*section*/) const
{
    WriteDrillFormSettings(m_data);
}

// A null tool is passed to SetTool when the read supplies none, so the slot doesn't keep a tool
// from before.
bool uiDrillForm::ReadFromToolpath(mcToolpath* toolpath)
{
    mcTool* tool = nullptr;
    const bool ok = ReadDrillingParameters(toolpath, m_data, &tool);
    SetTool(kMainTool, tool);
    return ok;
}

mcToolpath* uiDrillForm::Calculate(vdProgress* /*progress*/, bool makePreview)
{
    return CalculateDrillingToolpath(true, m_data, GetPosData(), GetTool(kMainTool), makePreview);
}
