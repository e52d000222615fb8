/*
 * Shows the settings of a finishing toolpath and keeps the enabled controls and the strategy
 * picture in step with them. The radio and check handlers store a choice in m_data and then call
 * UpdateControls, which works out both from m_data. In the other direction, DoDataExchange raises
 * m_exchanging while it writes the data into the controls, and the handlers return at once as long
 * as it is set. The single registration here is for editing, so the form it makes is filled from
 * an existing toolpath before it is shown.
 */
#include "strategies/ui/uiFinishMachineForm.h"

#include "machining/mcTool.h"
#include "strategies/FinishToolpath.h"
#include "strategies/ToolpathDefaultName.h"
#include "strategies/ui/uiFormNumbers.h"
#include "strategies/ui/uiToolpathFormEditors.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopedValueRollback>

#include <cmath>

namespace {

constexpr int kFinishTemplate = 530;
constexpr int kFinishCaption = 572;
constexpr int kFinishBitmap = 530;
// The largest length or angle the edits show as typed.
constexpr double kValueLimit = 100000.0;
constexpr int kStrategyPictures[] = {
    uiFinishMachineForm::kParallelConventionalPicture,
    uiFinishMachineForm::kParallelClimbPicture,
    uiFinishMachineForm::kRasterPicture,
    uiFinishMachineForm::kRasterProfileConventionalPicture,
    uiFinishMachineForm::kRasterProfileClimbPicture,
    uiFinishMachineForm::kRasterAllowanceConventionalPicture,
    uiFinishMachineForm::kRasterAllowanceClimbPicture,
};

// Editing a finishing toolpath: a form loaded from it. Recalculate All goes through the strategy's own
// recalculation (ToolpathRecalculation.h).
const uiToolpathEditorRegistration s_finishEditor(kFinishEditingDialog, [](mcToolpath* toolpath) {
    // A form that could not be loaded is deleted here, as no one else holds it yet, and the empty
    // result stands for no form.
    auto* form = new uiFinishMachineForm;
    if (!form->LoadFromToolpath(toolpath)) {
        delete form;
        return uiToolpathFormShow{};
    }
    return uiToolpathFormShow{form, kFinishTemplate, kFinishCaption, kFinishBitmap};
});

} // namespace

uiFinishMachineForm::uiFinishMachineForm() : uiStoredToolpathForm(QString::fromLatin1(kFinishFormSection))
{
    m_data.m_preserveArcs = false;
    // The default name replaces the one in m_data when it isn't empty. A successful load
    // afterwards works on the same m_data.
    const QString name = MakeDefaultToolpathName(kFinishNameFormat, FinishNameCounter);
    if (!name.isEmpty())
        m_data.SetName(name);
}

uiFinishMachineForm::~uiFinishMachineForm() = default;

// Creates the controls first and connects the handlers last, so that setting up the groups can't
// start UpdateControls on a half-built form.
bool uiFinishMachineForm::CreateControls(unsigned /*templateId*/)
{
    QGridLayout* grid = Grid();
    AddHeading(kStrategyHeading, QStringLiteral("Estratégia de Maquinação de Área"));
    QRadioButton* parallel = AddRadio(kParallelRadio, QStringLiteral("Paralelo"), 0, true);
    QRadioButton* raster = AddRadio(kRasterRadio, QStringLiteral("Varrimento"), 1, true);
    // rowCount() - 1 is the last row in the grid, the one holding the parallel radio, so the two
    // choices sit side by side with this one across columns 1 and 2.
    grid->addWidget(raster, grid->rowCount() - 1, 1, 1, 2);
    // The ids carry meaning: 1 stands for raster here and for conventional cutting in the
    // direction group. The handlers and DoDataExchange compare with these numbers, so they must
    // change together.
    m_clearing = new QButtonGroup(this);
    m_clearing->addButton(parallel, 0);
    m_clearing->addButton(raster, 1);

    AddHeading(kDirectionHeading, QStringLiteral("Direcção de Corte"));
    QRadioButton* climb = AddRadio(kClimbRadio, QStringLiteral("Subida"), 0);
    QRadioButton* conventional = AddRadio(kConventionalRadio, QStringLiteral("Convencional"), 1);
    grid->addWidget(conventional, grid->rowCount() - 1, 1, 1, 2);
    m_direction = new QButtonGroup(this);
    m_direction->addButton(climb, 0);
    m_direction->addButton(conventional, 1);

    AddEdit(kAngleEdit, QStringLiteral("Ângulo do Varrimento"), kAngleLabel);
    // The angle edit is added without a unit id, so its unit is placed by hand in column 2 of the
    // same row, under an id that lets UpdateControls disable it with the edit.
    auto* degrees = new QLabel(QStringLiteral("graus"), this);
    SetControlId(degrees, kDegreesLabel);
    grid->addWidget(degrees, grid->rowCount() - 1, 2);

    QCheckBox* ramp = AddCheck(kRampCheck, QStringLiteral("Ataque em Rampa"));
    AddEdit(kRampEdit, QStringLiteral("Distância"), kRampLabel, kRampUnit);
    // The template keeps the ramp controls hidden.
    for (int id : {int(kRampCheck), int(kRampLabel), int(kRampEdit), int(kRampUnit)})
        if (QWidget* w = GetDlgItem(id))
            w->hide();

    AddEdit(kBoundaryOffsetEdit, QStringLiteral("Boundary Vector Offset"), kBoundaryOffsetLabel, kBoundaryOffsetUnit);
    AddStoredToolControls();
    AddMaterialLabels();
    AddNameEdit();
    AddStoredFormButtons();
    for (int id : {int(kAngleEdit), int(kRampEdit), int(kBoundaryOffsetEdit)})
        uiNarrowNumberEdit(Edit(id));
    // Creates one control for each picture that GetStrategyPicture can return. UpdateControls goes
    // through the same seven ids, so a new picture has to be added to both loops and to that
    // method.
    for (int id :
         {kParallelConventionalPicture, kParallelClimbPicture, kRasterPicture, kRasterProfileConventionalPicture,
          kRasterProfileClimbPicture, kRasterAllowanceConventionalPicture, kRasterAllowanceClimbPicture})
        AddPictureControl(id, QRect(0, 0, 1, 1), false);

    // Toggled rather than clicked: the accessibility bridge's toggle action and the arrow keys choose too.
    connect(m_clearing, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // The button going off signals too, with checked false, and must not overwrite the choice.
        // During an exchange the value has just come from m_data, so there is nothing to store.
        if (!checked || m_exchanging)
            return;
        m_data.DoRasterClearance = id == 1;
        UpdateControls();
    });
    connect(m_direction, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (!checked || m_exchanging)
            return;
        m_data.m_cutDirection = id == 1 ? 1 : 0;
        UpdateControls();
    });
    // The check is hidden, but its state still goes through DoDataExchange in both directions, so
    // DoRamping survives a save.
    connect(ramp, &QCheckBox::toggled, this, [this](bool on) {
        if (m_exchanging)
            return;
        m_data.DoRamping = on;
        UpdateControls();
    });
    return true;
}

// Returns false before touching anything when a control it needs is absent, for instance because
// CreateControls has not run.
bool uiFinishMachineForm::DoDataExchange(bool save)
{
    QCheckBox* ramp = Check(kRampCheck);
    QLineEdit* name = Edit(kNameEdit);
    QLineEdit* angle = Edit(kAngleEdit);
    if (!ramp || !name || !angle || !m_clearing || !m_direction)
        return false;
    if (save) {
        m_data.DoRasterClearance = m_clearing->checkedId() == 1;
        m_data.m_cutDirection = m_direction->checkedId() == 1 ? 1 : 0;
        ReadShownLength(kAngleEdit, kValueLimit, m_data.RasterAngle);
        m_data.DoRamping = ramp->isChecked();
        ReadShownLength(kRampEdit, kValueLimit, m_data.RampDistance);
        ReadShownLength(kBoundaryOffsetEdit, kValueLimit, m_data.m_allowance);
        m_data.SetName(name->text());
    } else {
        // The rollback puts the flag back on leaving this block. Without it the first setChecked
        // could run UpdateControls while the angle, the offset and the name still show old values.
        const QScopedValueRollback<bool> exchanging(m_exchanging, true);
        // button() can be used unchecked here: CreateControls gave both groups exactly the ids 0
        // and 1, and these expressions yield no other. A cut direction other than 1 shows as
        // climb.
        m_clearing->button(m_data.DoRasterClearance ? 1 : 0)->setChecked(true);
        m_direction->button(m_data.m_cutDirection == 1 ? 1 : 0)->setChecked(true);
        // The angle is shown with one decimal: 45 as 45.0, 12.34 as 12.3.
        angle->setText(QString::number(m_data.RasterAngle, 'f', 1));
        ramp->setChecked(m_data.DoRamping);
        WriteLength(kRampEdit, m_data.RampDistance);
        WriteLength(kBoundaryOffsetEdit, m_data.m_allowance);
        name->setText(m_data.GetName());
    }
    return true;
}

// Narrows the choice in steps, and the order matters: parallel clearing ignores the profile pass
// and the allowance, and a raster without a profile pass ignores the direction. For example, a
// raster with a profile pass, an allowance of 0.5 and cut direction 1 gives
// kRasterAllowanceConventionalPicture.
int uiFinishMachineForm::GetStrategyPicture() const
{
    const bool climb = m_data.m_cutDirection == 0;
    if (!m_data.DoRasterClearance)
        return climb ? kParallelClimbPicture : kParallelConventionalPicture;
    if (m_data.ProfilePassType == mcPocketParameterData::PROFILE_NONE)
        return kRasterPicture;
    // An exact comparison: an allowance that differs from zero at all, even a negative one,
    // selects the allowance pictures.
    if (m_data.RasterAllowance == 0.0)
        return climb ? kRasterProfileClimbPicture : kRasterProfileConventionalPicture;
    return climb ? kRasterAllowanceClimbPicture : kRasterAllowanceConventionalPicture;
}

bool uiFinishMachineForm::UpdateControls()
{
    uiStoredToolpathForm::UpdateControls();
    const bool raster = m_data.DoRasterClearance;
    // The direction is switched off in the one case where GetStrategyPicture ignores it, a raster
    // without a profile pass. The two conditions should be kept alike, or the form would offer a
    // choice that the picture doesn't follow.
    const bool directionOn = !raster || m_data.ProfilePassType != mcPocketParameterData::PROFILE_NONE;
    for (int id : {int(kDirectionHeading), int(kClimbRadio), int(kConventionalRadio)})
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(directionOn);
    for (int id : {int(kAngleLabel), int(kAngleEdit), int(kDegreesLabel)})
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(raster);
    for (int id : {int(kRampLabel), int(kRampEdit), int(kRampUnit)})
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(m_data.DoRamping);
    // GetStrategyPicture returns one of the ids listed below, so exactly one comparison is true
    // and the other six pictures are turned off in the same pass.
    const int shown = GetStrategyPicture();
    for (int id :
         {kParallelConventionalPicture, kParallelClimbPicture, kRasterPicture, kRasterProfileConventionalPicture,
          kRasterProfileClimbPicture, kRasterAllowanceConventionalPicture, kRasterAllowanceClimbPicture})
        ShowImage(id, id == shown, true);
    return true;
}

// Slots other than the main one get an empty list.
std::vector<int> uiFinishMachineForm::GetAllowedToolTypes(int slot) const
{
    if (slot != kMainTool)
        return {};
    return {END_MILL, RADIUSED_END_MILL, VBIT, BALL_NOSE, ENGRAVING, RADIUSED_ENGRAVING, FORM_TOOL};
}

void uiFinishMachineForm::ReadSettings(const QString& /*section*/)
{
    ReadFinishFormSettings(m_data);
}

// The tool pointer starts as null, so a read that supplies no tool clears the slot; the slot is
// set before the result is returned, whether the read worked or not.
bool uiFinishMachineForm::ReadFromToolpath(mcToolpath* toolpath)
{
    mcTool* tool = nullptr;
    const bool ok = ReadFinishParameters(toolpath, m_data, &tool);
    SetTool(kMainTool, tool);
    return ok;
}
