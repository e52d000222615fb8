/*
 * Collects the settings of a V-carving toolpath whose groove may have a flat bottom, optionally
 * cleared by a second tool. Two parameter sets are kept in step: m_carving holds the carving
 * choices, m_flat the clearing ones, and saving copies the shared depths from the first to the
 * second. Control changes go into the data first, and UpdateControls then derives enabled states
 * and pictures from the data. Validation reads the controls before testing them, and
 * PrepareCalculation must run before Calculate, because it chooses the clearing tool that
 * Calculate passes on.
 */
#include "strategies/ui/uiKerfixForm.h"

#include "machining/mcTool.h"
#include "resources/kfxStringTable.h"
#include "strategies/KerfixToolpath.h"
#include "strategies/ToolpathDefaultName.h"
#include "strategies/ui/uiToolpathFormRegistry.h"
#include "util/ui/utFormFit.h"
#include "util/utMessageBox.h"
#include "util/utUuid.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopedValueRollback>

#include <cmath>

namespace {

// Makes the form anew for every run of the command; editing an existing toolpath fills it through
// ReadFromToolpath instead.
const uiToolpathFormRegistration s_kerfixCommand(uiKerfixForm::kCommand, [] {
    return uiToolpathFormShow{new uiKerfixForm(0), uiKerfixForm::kTemplate, uiKerfixForm::kCaption,
                              uiKerfixForm::kHeaderBitmap};
});

// The clearing controls, enabled together with a flat bottom cleared by a chosen area-clear tool.
constexpr int kClearingControls[] = {
    uiKerfixForm::kClearHeading, uiKerfixForm::kOffsetRadio,  uiKerfixForm::kRasterRadio,
    uiKerfixForm::kDirectionLabel, uiKerfixForm::kClimbRadio, uiKerfixForm::kConventionalRadio,
    uiKerfixForm::kAngleLabel,   uiKerfixForm::kAngleEdit,    uiKerfixForm::kDegreesLabel,
    uiKerfixForm::kRampCheck,    uiKerfixForm::kRampLabel,    uiKerfixForm::kRampEdit,
    uiKerfixForm::kRampUnit,
};

} // namespace

uiKerfixForm::uiKerfixForm(int /*mode*/) : uiToolpathForm(QString::fromLatin1(kKerfixFormSection))
{
    // An empty result leaves the name that m_carving already has, so a failed default does not
    // blank it.
    const QString name = MakeDefaultToolpathName(kKerfixNameFormat, KerfixNameCounter);
    if (!name.isEmpty())
        m_carving.Name = name;
}

uiKerfixForm::~uiKerfixForm() = default;

bool uiKerfixForm::CreateControls(unsigned /*templateId*/)
{
    AddHeading(kDepthsHeading, QStringLiteral("Profundidades"));
    AddEdit(kStartDepthEdit, QStringLiteral("Cota Inicial (D)"), 0, kStartDepthUnit);
    SetFieldRule(kStartDepthEdit, utValueRules::kDepth);

    // The flat depth is labelled by the check box before it.
    QGridLayout* grid = Grid();
    // The row is built by hand because the check box takes the place of the label that AddEdit
    // would make. The accessible name set below makes up for the missing label.
    int row = grid->rowCount();
    auto* flatBottom = new QCheckBox(QStringLiteral(" Profundidade (F)"), this);
    SetControlId(flatBottom, kFlatBottomCheck);
    auto* flatDepth = new QLineEdit(this);
    SetControlId(flatDepth, kFlatDepthEdit);
    SetFieldRule(kFlatDepthEdit, utValueRules::kDepth);
    flatDepth->setAccessibleName(flatBottom->text().trimmed());
    auto* flatUnit = new QLabel(UnitText(), this);
    SetControlId(flatUnit, kFlatDepthUnit);
    grid->addWidget(flatBottom, row, 0);
    grid->addWidget(flatDepth, row, 1);
    grid->addWidget(flatUnit, row, 2);
    // The groove's picture, pointed or flat-bottomed, below the flat depth.
    row = grid->rowCount();
    // Both pictures sit in the same grid cell; ShowPictures picks between them from DoFlatBottom,
    // so they take the room of one.
    for (int id : {kNoFlatPicture, kFlatPicture})
        grid->addWidget(AddPictureControl(id, QRect(0, 0, 64, 48), false), row, 0, 1, 3, Qt::AlignHCenter);
    auto* flatLabel = new QLabel(QStringLiteral("Profundidade Plana"), this);
    SetControlId(flatLabel, kFlatDepthLabel);
    flatLabel->hide();

    AddHeading(kToolHeading, QStringLiteral("V Tool"));
    AddToolControls(kMainTool, false);
    QCheckBox* useClear = AddCheck(kUseAreaClearCheck, QStringLiteral("Usar Ferramenta de Limpeza de Área"), true);
    AddToolControls(kAreaClearTool);

    AddHeading(kClearHeading, QStringLiteral("Limpeza de Área"));
    QRadioButton* offset = AddRadio(kOffsetRadio, QStringLiteral("Offset"), 0, true);
    QRadioButton* raster = AddRadio(kRasterRadio, QStringLiteral("Raster"), 1, true);
    // The ids carry meaning: DoDataExchange treats id 1 as raster and 0 as offset. Renumbering the
    // buttons means changing both directions of the exchange.
    m_clearing = new QButtonGroup(this);
    m_clearing->addButton(offset, 0);
    m_clearing->addButton(raster, 1);

    row = grid->rowCount();
    auto* direction = new QLabel(QStringLiteral("Direcção"), this);
    SetControlId(direction, kDirectionLabel);
    grid->addWidget(direction, row, 0, 1, 3);
    QRadioButton* climb = AddRadio(kClimbRadio, QStringLiteral("Subida"), 0);
    QRadioButton* conventional = AddRadio(kConventionalRadio, QStringLiteral("Convencional"), 1);
    // Here id 0 is climb and 1 conventional, the same values that m_cutDirection stores.
    m_direction = new QButtonGroup(this);
    m_direction->addButton(climb, 0);
    m_direction->addButton(conventional, 1);

    AddEdit(kAngleEdit, QStringLiteral("Ângulo de varrimento"), kAngleLabel);
    // AddEdit has just opened a new row for the angle, so the unit label belongs to the last
    // existing row, one less than the row count.
    row = grid->rowCount() - 1;
    auto* degrees = new QLabel(QStringLiteral("graus"), this);
    SetControlId(degrees, kDegreesLabel);
    grid->addWidget(degrees, row, 2);
    // The clearing pictures share one place below the choices they show.
    row = grid->rowCount();
    // Seven pictures are stacked in one cell. At most one may be visible at a time or they would
    // cover one another, which the conditions in ShowPictures take care of.
    for (int id : {kOffsetClimbPicture, kOffsetConventionalPicture, kRasterPicture, kRasterUnusedPicture1,
                   kRasterUnusedPicture2, kRasterConventionalProfilePicture, kRasterClimbProfilePicture})
        grid->addWidget(AddPictureControl(id, QRect(0, 0, 64, 48), false), row, 0, 1, 3, Qt::AlignHCenter);

    QCheckBox* ramp = AddCheck(kRampCheck, QStringLiteral("Ataque Rampeado"));
    AddEdit(kRampEdit, QStringLiteral("Distância"), kRampLabel, kRampUnit);

    // The template's profile pass and allowance controls take no part in this form.
    auto* profileLabel = new QLabel(QStringLiteral("Limpeza"), this);
    SetControlId(profileLabel, kProfileLabel);
    auto* profile = new QComboBox(this);
    SetControlId(profile, kProfileCombo);
    auto* allowanceLabel = new QLabel(QStringLiteral("Folga"), this);
    SetControlId(allowanceLabel, kAllowanceLabel);
    auto* allowance = new QLineEdit(this);
    SetControlId(allowance, kAllowanceEdit);
    auto* allowanceUnit = new QLabel(this);
    SetControlId(allowanceUnit, kAllowanceUnit);
    for (QWidget* hidden : std::initializer_list<QWidget*>{profileLabel, profile, allowanceLabel, allowance,
                                                            allowanceUnit})
        hidden->hide();

    AddMaterialLabels();
    // Hidden but still required: DoDataExchange fails without this check box, and its state
    // carries ProjectToolpath through the form unchanged.
    QCheckBox* project = AddCheck(kProjectCheck, QStringLiteral("Projectar percurso no modelo 3D"), true);
    project->hide();
    AddNameEdit();
    AddCalculateButtons();

    // The check boxes and radio buttons follow their state, however it changes (a click, the keyboard, an
    // accessibility action), not only the mouse's click.
    connect(flatBottom, &QCheckBox::toggled, this, [this](bool on) {
        if (on != m_carving.DoFlatBottom)
            OnFlatBottomClicked();
    });
    connect(useClear, &QCheckBox::toggled, this, [this](bool on) {
        m_carving.UseAreaClearTool = on;
        UpdateControls();
    });
    // Switching an exclusive group signals twice, once for the button going off and once for the
    // one coming on. Acting on the second avoids handling the change twice.
    connect(m_direction, &QButtonGroup::idToggled, this, [this](int index, bool on) {
        if (!on)
            return;
        m_flat.m_cutDirection = index == 1 ? 1 : 0;
        UpdateControls();
    });
    // The same filter as for the direction, but this one reads the whole form back through
    // OnControlChanged.
    connect(m_clearing, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            OnControlChanged();
    });
    connect(ramp, &QCheckBox::toggled, this, [this](bool) { OnControlChanged(); });
    connect(profile, &QComboBox::currentIndexChanged, this, [this](int) { OnControlChanged(); });
    connect(allowance, &QLineEdit::textEdited, this, [this](const QString&) { OnControlChanged(); });
    return true;
}

bool uiKerfixForm::OnInitDialog()
{
    // The base class sets the dialog up first, so that the fit to the parent works on finished
    // controls.
    const bool ok = uiToolpathForm::OnInitDialog();
    utFitFormToParent(this);
    return ok;
}

void uiKerfixForm::ShowFlatDepth()
{
    // With the flat bottom off the edit holds a text from the string table instead of a number.
    // Code that reads the edit as a length must therefore test DoFlatBottom first.
    if (m_carving.DoFlatBottom)
        WriteLength(kFlatDepthEdit, m_carving.FlatDepth);
    else if (QLineEdit* edit = Edit(kFlatDepthEdit))
        edit->setText(kfxLoadString(kNoFlatDepthString));
}

void uiKerfixForm::OnFlatBottomClicked()
{
    // A depth typed while the flat bottom was on is kept for when it comes back.
    if (m_carving.DoFlatBottom)
        m_carving.FlatDepth = ReadLength(kFlatDepthEdit);
    m_carving.DoFlatBottom = !m_carving.DoFlatBottom;
    if (QCheckBox* check = Check(kFlatBottomCheck)) {
        // Keeps the box in step when the call did not come from it; blocking its signals prevents
        // this update from re-entering the toggled handler.
        const QSignalBlocker block(check);
        check->setChecked(m_carving.DoFlatBottom);
    }
    ShowFlatDepth();
    UpdateControls();
}

void uiKerfixForm::OnControlChanged()
{
    // Controls being filled from the data tell nothing new.
    if (m_filling)
        return;
    // The data is read before the update, since enabled states come from the members: with the old
    // DoRamping, a click on the ramp check box would leave its distance edit in the previous
    // state.
    UpdateData(true);
    UpdateControls();
}

bool uiKerfixForm::DoDataExchange(bool save)
{
    QCheckBox* flatBottom = Check(kFlatBottomCheck);
    QCheckBox* useClear = Check(kUseAreaClearCheck);
    QCheckBox* ramp = Check(kRampCheck);
    QCheckBox* project = Check(kProjectCheck);
    QLineEdit* name = Edit(kNameEdit);
    QLineEdit* angle = Edit(kAngleEdit);
    // Checked before either direction starts, so a form with a missing control changes neither
    // data nor display.
    if (!flatBottom || !useClear || !ramp || !project || !name || !angle || !m_clearing || !m_direction)
        return false;
    if (save) {
        // The sign is dropped, so -2 and 2 both give a start depth of 2.
        m_carving.StartDepth = std::fabs(ReadLength(kStartDepthEdit));
        m_carving.DoFlatBottom = flatBottom->isChecked();
        if (m_carving.DoFlatBottom)
            m_carving.FlatDepth = ReadLength(kFlatDepthEdit);
        // The clearing depth is zero without a flat bottom, while FlatDepth keeps its last value.
        // With FlatDepth 3, switching off gives a cut depth of 0 and leaves the 3 for later.
        m_flat.m_cutDepth = m_carving.DoFlatBottom ? m_carving.FlatDepth : 0.0;
        m_flat.m_startDepth = m_carving.StartDepth;
        m_carving.UseAreaClearTool = useClear->isChecked();
        m_flat.DoRasterClearance = m_clearing->checkedId() == 1;
        m_flat.m_cutDirection = m_direction->checkedId() == 1 ? 1 : 0;
        bool ok = false;
        const double a = angle->text().trimmed().toDouble(&ok);
        // Text that is no finite number leaves the previous angle in place and shows no message
        // here.
        if (ok && std::isfinite(a))
            m_flat.RasterAngle = a;
        m_flat.DoRamping = ramp->isChecked();
        m_flat.RampDistance = ReadLength(kRampEdit);
        m_carving.ProjectToolpath = project->isChecked();
        m_carving.Name = name->text();
    } else {
        // Without the flag, setting the raster button would make OnControlChanged read the
        // half-filled form and replace RasterAngle with the old text of the angle edit, which is
        // written further down. The rollback restores the flag however the block is left.
        const QScopedValueRollback<bool> filling(m_filling, true);
        WriteLength(kStartDepthEdit, m_carving.StartDepth);
        flatBottom->setChecked(m_carving.DoFlatBottom);
        ShowFlatDepth();
        useClear->setChecked(m_carving.UseAreaClearTool);
        // Checking one button of an exclusive group clears the other, so the opposite button needs
        // no call.
        m_clearing->button(m_flat.DoRasterClearance ? 1 : 0)->setChecked(true);
        m_direction->button(m_flat.m_cutDirection == 1 ? 1 : 0)->setChecked(true);
        angle->setText(QString::number(m_flat.RasterAngle, 'f', 1));
        ramp->setChecked(m_flat.DoRamping);
        WriteLength(kRampEdit, m_flat.RampDistance);
        project->setChecked(m_carving.ProjectToolpath);
        name->setText(m_carving.Name);
    }
    return true;
}

std::vector<int> uiKerfixForm::GetAllowedToolTypes(int slot) const
{
    // The carving slot takes tools with a pointed or round tip; every other slot gets the clearing
    // types. Engraving tools appear in both lists, so the same tool can be chosen twice, a case
    // DefaultToolsTool handles.
    if (slot == kMainTool)
        return {VBIT, BALL_NOSE, ENGRAVING, RADIUSED_ENGRAVING};
    return {END_MILL, ENGRAVING};
}

bool uiKerfixForm::IsToolUsed(int slot) const
{
    // The clearing tool counts when both check boxes are on. UseAreaClearTool may stay true while
    // the flat bottom is off, so testing it alone is not enough.
    return slot == kMainTool || (m_carving.DoFlatBottom && m_carving.UseAreaClearTool);
}

bool uiKerfixForm::UpdateControls()
{
    uiToolpathForm::UpdateControls();
    const bool flat = m_carving.DoFlatBottom;
    for (int id : {int(kFlatDepthEdit), int(kFlatDepthUnit)})
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(flat);
    if (QWidget* useClear = GetDlgItem(kUseAreaClearCheck))
        useClear->setEnabled(flat);

    // Without a chosen clearing tool the whole group stays disabled, even with both boxes checked.
    const bool clearing = flat && m_carving.UseAreaClearTool && GetTool(kAreaClearTool);
    const bool raster = m_flat.DoRasterClearance;
    // The direction is switched off in one case: raster clearing with no profile pass. Offset
    // clearing uses it whatever the pass type is.
    const bool directionOn = !(raster && m_flat.ProfilePassType == mcPocketParameterData::PROFILE_NONE);
    for (int id : kClearingControls) {
        QWidget* w = GetDlgItem(id);
        if (!w)
            continue;
        // Begins with the state of the whole group and can only narrow it. With clearing on,
        // offset chosen and ramping off, for example, the direction and the ramp check box are
        // enabled while the angle and the ramp distance are not.
        bool on = clearing;
        if (id == kDirectionLabel || id == kClimbRadio || id == kConventionalRadio)
            on = on && directionOn;
        else if (id == kAngleLabel || id == kAngleEdit || id == kDegreesLabel)
            on = on && raster;
        else if (id == kRampLabel || id == kRampEdit || id == kRampUnit)
            on = on && m_flat.DoRamping;
        w->setEnabled(on);
    }
    if (QWidget* project = GetDlgItem(kProjectCheck))
        project->hide();
    ShowPictures();
    return true;
}

void uiKerfixForm::ShowPictures()
{
    ShowImage(kNoFlatPicture, !m_carving.DoFlatBottom, true);
    ShowImage(kFlatPicture, m_carving.DoFlatBottom, true);
    // The five conditions that follow exclude one another and cover every combination, so exactly
    // one holds. Raster without a profile pass gives kRasterPicture for either direction; offset
    // ignores the pass type and goes by direction alone.
    const bool raster = m_flat.DoRasterClearance;
    const bool climb = m_flat.m_cutDirection == 0;
    const bool profile = m_flat.ProfilePassType != mcPocketParameterData::PROFILE_NONE;
    ShowImage(kOffsetClimbPicture, !raster && climb, true);
    ShowImage(kOffsetConventionalPicture, !raster && !climb, true);
    ShowImage(kRasterPicture, raster && !profile, true);
    ShowImage(kRasterClimbProfilePicture, raster && profile && climb, true);
    ShowImage(kRasterConventionalProfilePicture, raster && profile && !climb, true);
    ShowImage(kRasterUnusedPicture1, false, true);
    ShowImage(kRasterUnusedPicture2, false, true);
}

void uiKerfixForm::ReadSettings(const QString& /*section*/)
{
    // The section is not used, because the settings functions of this toolpath handle both
    // parameter sets together.
    ReadKerfixFormSettings(m_carving, m_flat);
}

void uiKerfixForm::WriteSettings(const QString& /*section*/) const
{
    WriteKerfixFormSettings(m_carving, m_flat);
}

bool uiKerfixForm::ReadFromToolpath(mcToolpath* toolpath)
{
    // Both pointers begin as null, and both slots are set even when reading fails, so a tool left
    // from an earlier state cannot remain beside the new parameters.
    mcTool* carvingTool = nullptr;
    mcTool* clearTool = nullptr;
    const bool ok = ReadKerfixParameters(toolpath, m_carving, m_flat, &carvingTool, &clearTool);
    SetTool(kMainTool, carvingTool);
    SetTool(kAreaClearTool, clearTool);
    return ok;
}

void uiKerfixForm::OnNewToolpath()
{
    // An id that exists already is kept, so the association survives further calculations of the
    // same form. Copying it to m_flat gives both parameter sets the same id.
    if (utUuidIsNil(&m_carving.AssociationUUID))
        utUuidCreate(&m_carving.AssociationUUID);
    m_flat.AssociationUUID = m_carving.AssociationUUID;
}

bool uiKerfixForm::ValidateInput()
{
    if (!CheckValueFields())
        return false;
    // Has to precede the tests below, which look at m_carving and not at the controls.
    if (!UpdateData(true))
        return false;
    if (!ValidateTool(kMainTool))
        return false;
    // Written as a negated comparison so that NaN is refused along with zero and negative depths.
    // A groove without a flat bottom skips the test, whatever FlatDepth still holds.
    if (m_carving.DoFlatBottom && !(m_carving.FlatDepth > 0.0)) {
        utMessageBoxId(kKerfixFlatDepthNotPositive);
        return false;
    }
    // A missing or unsuitable clearing tool matters only when it will be used. The angle warning
    // does not change the result: validation still succeeds after it.
    if (m_carving.DoFlatBottom && m_carving.UseAreaClearTool) {
        if (!ValidateTool(kAreaClearTool))
            return false;
        WarnAreaClearAngle();
    }
    return true;
}

void uiKerfixForm::PrepareCalculation()
{
    // The result is kept for Calculate, which uses it in place of the tool in the slot. Calling
    // Calculate without this step would pass on the clearing tool of an earlier preparation.
    m_calculationClearTool =
        PrepareKerfixCalculation(m_carving, m_flat, GetPosData(), GetTool(kMainTool), GetTool(kAreaClearTool));
}

mcToolpath* uiKerfixForm::Calculate(vdProgress* progress, bool makePreview)
{
    return CalculateKerfixToolpath(true, m_carving, m_flat, GetPosData(), GetTool(kMainTool),
                                   m_calculationClearTool, progress, makePreview, 0);
}

const mcTool* uiKerfixForm::DefaultToolsTool(int slot) const
{
    // The clearing slot yields null when its tool is switched off or is the same object as the
    // carving tool, so one tool is not reported under two slots.
    if (slot == kAreaClearTool)
        return m_carving.UseAreaClearTool && GetTool(kAreaClearTool) != GetTool(kMainTool) ? GetTool(kAreaClearTool)
                                                                                           : nullptr;
    return GetTool(slot);
}
