/*
 * Takes the flute type, its ramp and the depths, and makes a fluting toolpath from them. The
 * choices live in m_data: the group handlers store them there, and UpdateControls reads them to
 * decide which ramp fields can be used. The ramp share has two forms, a fraction in m_data and a
 * percentage in its edit, and DoDataExchange converts between them. The form also switches a
 * drawing-wide display of contour start points, on in OnInitDialog and off in the destructor, with
 * a redraw after each switch. The calculator reports just success or failure, so Calculate finds
 * the resulting toolpath in the manager.
 */
#include "strategies/ui/uiFlutingForm.h"

#include "drawing/vcCadContour.h"
#include "machining/mcTool.h"
#include "machining/mcToolpathManager.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/FlutingToolpath.h"
#include "strategies/StrategyHost.h"
#include "strategies/ToolpathDefaultName.h"
#include "strategies/ui/uiFormNumbers.h"
#include "strategies/ui/uiToolpathFormEditors.h"
#include "strategies/ui/uiToolpathFormRegistry.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFlutingCommand = 33243;
constexpr int kFlutingTemplate = 565;
constexpr int kFlutingCaption = 707;
constexpr int kFlutingBitmap = 565;
// The largest length the edits take, in the job's units, and the largest share typed in percent.
constexpr double kLengthLimit = 100000.0;
constexpr double kPercentLimit = 1000000.0;

// The form is created when the lambda is called; at static initialisation there is no QApplication
// yet and a widget can't be constructed.
const uiToolpathFormRegistration s_flutingCommand(kFlutingCommand, [] {
    return uiToolpathFormShow{new uiFlutingForm, kFlutingTemplate, kFlutingCaption, kFlutingBitmap};
});

// Editing a fluting toolpath: a form loaded from it; Recalculate All through its Read function and calculator.
const uiToolpathEditorRegistration s_flutingEditor(
    kFlutingFormSection,
    [](mcToolpath* toolpath) {
        // Ownership passes to the caller with the filled result. Before that a failed load has to
        // delete the form here.
        auto* form = new uiFlutingForm;
        if (!form->LoadFromToolpath(toolpath)) {
            delete form;
            return uiToolpathFormShow{};
        }
        return uiToolpathFormShow{form, kFlutingTemplate, kFlutingCaption, kFlutingBitmap};
    },
    [](mcToolpath* toolpath, const mcToolpathPosData& setup, utProgressBar*) {
        return RecalculateFlutingToolpath(toolpath, setup);
    });

// Does nothing when the host has no document, so the constructor's counterpart and OnInitDialog
// can call it without checking.
void RedrawDrawing()
{
    if (CalculatorDocument* doc = GetStrategyHost().GetDocument())
        doc->RedrawView(false);
}

// An id that has no button leaves the group's choice as it was: with flute types 0 to 2, a stored
// 7 checks nothing. Checking a button that was off also fires the group's idToggled handler.
void CheckButton(QButtonGroup* group, int id)
{
    if (!group)
        return;
    if (QAbstractButton* button = group->button(id))
        button->setChecked(true);
}

} // namespace

uiFlutingForm::uiFlutingForm() : uiToolpathForm(QString::fromLatin1(kFlutingFormSection))
{
    const QString name = MakeDefaultToolpathName(kFlutingNameFormat, FlutingNameCounter);
    if (!name.isEmpty())
        m_data.Name = name;
}

uiFlutingForm::~uiFlutingForm()
{
    // The switch is a static of vcCadContour and outlives the form, so it is turned off here, or
    // the start points would stay on after closing. The redraw comes second so that it paints the
    // new state.
    vcCadContour::SetStartPointDisplay(false);
    RedrawDrawing();
}

bool uiFlutingForm::CreateControls(unsigned /*templateId*/)
{
    AddHeading(kDepthsHeading, QStringLiteral("Profundidades de Corte"));
    AddEdit(kStartDepthEdit, QStringLiteral("Cota Inicial (D)"), 0, kStartDepthUnit);
    AddEdit(kCutDepthEdit, QStringLiteral("Profundidade"), 0, kCutDepthUnit);

    AddHeading(0, QStringLiteral("Tipo de Flauta"));
    // The ids 0, 1 and 2 are stored directly as FluteType, and UpdateControls relies on 1 and 2
    // being the types with a ramp length or share.
    m_fluteType = new QButtonGroup(this);
    m_fluteType->addButton(AddRadio(kRampWholeRadio, QStringLiteral("Rampear completamente")), 0);
    m_fluteType->addButton(AddRadio(kRampStartRadio, QStringLiteral("Rampear no Início")), 1);
    m_fluteType->addButton(AddRadio(kRampEndsRadio, QStringLiteral("Rampear nas Extremidades")), 2);

    m_rampKind = new QButtonGroup(this);
    QRadioButton* byLength = AddRadio(kRampLengthRadio, QStringLiteral("Comprimento"));
    QGridLayout* grid = Grid();
    {
        // The radio has just been added, so rowCount() - 1 is its row; the edit and the unit go
        // beside it in columns 1 and 2. Adding another control between the radio and this line
        // would put them in the wrong row.
        const int row = grid->rowCount() - 1;
        auto* length = new QLineEdit(this);
        SetControlId(length, kRampLengthEdit);
        length->setAccessibleName(QStringLiteral("Comprimento da Rampa"));
        auto* unit = new QLabel(UnitText(), this);
        SetControlId(unit, kRampLengthUnit);
        grid->addWidget(length, row, 1);
        grid->addWidget(unit, row, 2);
    }
    QRadioButton* byShare = AddRadio(kRampShareRadio, QStringLiteral("% Rampa"));
    {
        const int row = grid->rowCount() - 1;
        auto* share = new QLineEdit(this);
        SetControlId(share, kRampShareEdit);
        share->setAccessibleName(QStringLiteral("Rampa %"));
        // The two arrows share one parent with its own id, because disabling a parent widget
        // disables its children: UpdateControls needs a single call for both.
        auto* spin = new QWidget(this);
        SetControlId(spin, kRampShareSpin);
        auto* spinLayout = new QHBoxLayout(spin);
        spinLayout->setContentsMargins(0, 0, 0, 0);
        spinLayout->setSpacing(0);
        auto* up = new QToolButton(spin);
        up->setArrowType(Qt::UpArrow);
        up->setAccessibleName(QStringLiteral("Aumentar Rampa %"));
        auto* down = new QToolButton(spin);
        down->setArrowType(Qt::DownArrow);
        down->setAccessibleName(QStringLiteral("Diminuir Rampa %"));
        spinLayout->addWidget(up);
        spinLayout->addWidget(down);
        auto* percent = new QLabel(QStringLiteral("%"), this);
        SetControlId(percent, kRampShareLabel);
        // The edit and the arrows share grid column 1 through this inner layout, which leaves
        // column 2 for the percent sign, in line with the unit of the length above.
        auto* cell = new QHBoxLayout;
        cell->setContentsMargins(0, 0, 0, 0);
        cell->addWidget(share);
        cell->addWidget(spin);
        grid->addLayout(cell, row, 1);
        grid->addWidget(percent, row, 2);
        // The arrows change the text of the edit and not m_data; the new share reaches m_data at
        // the next save.
        connect(up, &QToolButton::clicked, this, [this] { StepRampShare(1); });
        connect(down, &QToolButton::clicked, this, [this] { StepRampShare(-1); });
    }
    // The id 1 means that the ramp is given as a share, which is how both the handler and
    // DoDataExchange derive UseRampRatio.
    m_rampKind->addButton(byLength, 0);
    m_rampKind->addButton(byShare, 1);

    AddHeading(0, QStringLiteral("Tipo de Rampa"));
    m_rampType = new QButtonGroup(this);
    m_rampType->addButton(AddRadio(kLinearRadio, QStringLiteral("Linear")), 0);
    m_rampType->addButton(AddRadio(kSmoothRadio, QStringLiteral("Suave"), 1), 1);

    AddToolControls(kMainTool);
    AddMaterialLabels();
    // Kept hidden but present, because DoDataExchange returns false without it and uses it to
    // carry ProjectToolpath.
    QCheckBox* project = AddCheck(kProjectCheck, QStringLiteral("Projectar percurso no modelo 3D"), true);
    project->hide();
    AddNameEdit();
    AddCalculateButtons();
    for (int id : {int(kStartDepthEdit), int(kCutDepthEdit), int(kRampLengthEdit), int(kRampShareEdit)})
        uiNarrowNumberEdit(Edit(id));

    // A change signals for the button going off as well as for the one going on, and the first is
    // ignored. The store comes before UpdateControls, which reads FluteType from m_data.
    connect(m_fluteType, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (!checked)
            return;
        m_data.FluteType = id;
        UpdateControls();
    });
    connect(m_rampKind, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (!checked)
            return;
        m_data.UseRampRatio = id == 1;
        UpdateControls();
    });
    // No UpdateControls here, since the ramp type has no part in which controls are enabled.
    connect(m_rampType, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            m_data.RampType = id;
    });
    return true;
}

// Saving reads the four numbers into locals and stops at the first one rejected, so m_data is
// either updated as a whole or left as it was.
bool uiFlutingForm::DoDataExchange(bool save)
{
    QCheckBox* project = Check(kProjectCheck);
    QLineEdit* name = Edit(kNameEdit);
    QLineEdit* share = Edit(kRampShareEdit);
    if (!project || !name || !share || !m_fluteType || !m_rampKind || !m_rampType)
        return false;
    if (save) {
        double start = 0.0, cut = 0.0, length = 0.0, percent = 0.0;
        if (!uiReadCheckedNumber(Edit(kStartDepthEdit), QStringLiteral("Cota Inicial (D)"), kLengthLimit, start) ||
            !uiReadCheckedNumber(Edit(kCutDepthEdit), QStringLiteral("Profundidade"), kLengthLimit, cut) ||
            !uiReadCheckedNumber(Edit(kRampLengthEdit), QStringLiteral("Comprimento da Rampa"), kLengthLimit,
                                 length) ||
            !uiReadCheckedNumber(share, QStringLiteral("Rampa %"), kPercentLimit, percent))
            return false;
        m_data.StartDepth = std::fabs(start);
        m_data.CutDepth = std::fabs(cut);
        // The length keeps its sign, unlike the two depths above. The share is turned from a
        // percentage into a fraction: 25 becomes 0.25.
        m_data.RampLength = length;
        m_data.RampRatio = percent / 100.0;
        // checkedId() is -1 when a group has no checked button; max turns that into 0, the first
        // choice.
        m_data.FluteType = std::max(0, m_fluteType->checkedId());
        m_data.UseRampRatio = m_rampKind->checkedId() == 1;
        m_data.RampType = std::max(0, m_rampType->checkedId());
        m_data.ProjectToolpath = project->isChecked();
        m_data.Name = name->text();
    } else {
        WriteLength(kStartDepthEdit, m_data.StartDepth);
        WriteLength(kCutDepthEdit, m_data.CutDepth);
        WriteLength(kRampLengthEdit, m_data.RampLength);
        // The fraction is shown as a whole percentage with the rest cut off, not rounded: 0.256
        // gives 25.6 and shows as 25.
        share->setText(QString::number(int(std::trunc(m_data.RampRatio * 100.0))));
        // These calls may run the handlers, and through them UpdateControls, before the name is
        // written. The handlers store the id that was just taken from m_data, so the data stays
        // the same.
        CheckButton(m_fluteType, m_data.FluteType);
        CheckButton(m_rampKind, m_data.UseRampRatio ? 1 : 0);
        CheckButton(m_rampType, m_data.RampType);
        project->setChecked(m_data.ProjectToolpath);
        name->setText(m_data.Name);
    }
    return true;
}

// The start points are switched on after the base has set up the dialog, whatever its result, and
// that result is returned unchanged.
bool uiFlutingForm::OnInitDialog()
{
    const bool ok = uiToolpathForm::OnInitDialog();
    vcCadContour::SetStartPointDisplay(true);
    RedrawDrawing();
    return ok;
}

// Steps from the text as it stands and keeps the result between 1 and 100: 25 up gives 26, 100 up
// stays 100, and 1 down stays 1. A fraction is cut off first, so 12.7 up gives 13. Empty or
// unreadable text counts as 0, which gives 1 in both directions.
void uiFlutingForm::StepRampShare(int step)
{
    QLineEdit* share = Edit(kRampShareEdit);
    if (!share)
        return;
    bool ok = false;
    const double typed = QLocale::c().toDouble(share->text().trimmed(), &ok);
    // The clamp comes before the conversion because turning a double outside the range of int into
    // an int is undefined; the finite check keeps out infinities and NaN, which a text can also
    // parse to.
    const int value = ok && std::isfinite(typed) ? int(std::clamp(std::trunc(typed), -1e6, 1e6)) : 0;
    share->setText(QString::number(std::clamp(value + step, 1, 100)));
}

// With flute type 2 and the share chosen, both radios and the share controls are enabled and the
// length controls are not. With flute type 0 there is nothing to set, so the radios and both sets
// of controls are disabled.
bool uiFlutingForm::UpdateControls()
{
    uiToolpathForm::UpdateControls();
    const bool ramps = m_data.FluteType == 1 || m_data.FluteType == 2;
    for (int id : {int(kRampLengthRadio), int(kRampShareRadio)})
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(ramps);
    for (int id : {int(kRampLengthEdit), int(kRampLengthUnit)})
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(ramps && !m_data.UseRampRatio);
    for (int id : {int(kRampShareEdit), int(kRampShareLabel), int(kRampShareSpin)})
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(ramps && m_data.UseRampRatio);
    // Hidden again after the base's pass, in case that pass showed it.
    if (QWidget* project = GetDlgItem(kProjectCheck))
        project->hide();
    return true;
}

// Slots other than the main one get an empty list.
std::vector<int> uiFlutingForm::GetAllowedToolTypes(int slot) const
{
    if (slot != kMainTool)
        return {};
    return {END_MILL, RADIUSED_END_MILL, VBIT, BALL_NOSE, ENGRAVING, RADIUSED_ENGRAVING, FORM_TOOL};
}

void uiFlutingForm::ReadSettings(const QString& /*section*/)
{
    ReadFlutingFormSettings(m_data);
}

void uiFlutingForm::WriteSettings(const QString& /*section*/) const
{
    WriteFlutingFormSettings(m_data);
}

// SetTool runs even after a failed read and then receives whatever tool the read left, null if
// none, so no earlier tool stays in the slot by accident.
bool uiFlutingForm::ReadFromToolpath(mcToolpath* toolpath)
{
    mcTool* tool = nullptr;
    const bool ok = ReadFlutingParameters(toolpath, m_data, &tool);
    SetTool(kMainTool, tool);
    return ok;
}

// Judges the values in m_data, not the text of the edits, so it depends on a save having gone
// before.
bool uiFlutingForm::ValidateStrategy()
{
    return CheckFlutingRampShare(m_data);
}

// The id and the count are taken before the calculation because they decide how its toolpath is
// found afterwards; m_data is passed by address, so its id is copied first.
mcToolpath* uiFlutingForm::Calculate(vdProgress* /*progress*/, bool makePreview)
{
    mcToolpathManager& manager = mcGetToolpathManager();
    const int before = manager.GetCount();
    const UUID edited = m_data.ToolpathUUID;
    if (!CalculateFlutingToolpath(true, &m_data, &GetPosData(), GetTool(kMainTool), nullptr, makePreview))
        return nullptr;
    // An edited toolpath is looked up by the id it had before the calculation, and the result is
    // null if the manager no longer finds it.
    if (edited != UUID())
        return manager.FindToolpath(edited);
    // A new toolpath is taken to be the last in the manager: if the count goes from 3 to 4, index
    // 3 is returned. A count that did not grow gives null even though the calculator reported
    // success.
    return manager.GetCount() > before ? manager.GetToolpath(manager.GetCount() - 1) : nullptr;
}
