/*
 * Puts the pocketing form on screen and turns its entries into a toolpath. Two static
 * registrations lead to it, one for the command with a new pocket and one for an existing
 * toolpath. The parameters live in m_data: DoDataExchange moves them between controls and record,
 * and the control handlers bring the record up to date before UpdateControls enables fields and
 * picks the illustration from it. m_exchanging keeps those handlers quiet while the record is
 * written into the controls. PrepareCalculation has to run before Calculate, because it sets the
 * clearing tool that Calculate passes on.
 */
#include "strategies/ui/uiPocketMachineForm.h"

#include "engines/vdProgress.h"
#include "machining/mcTool.h"
#include "resources/kfxStringTable.h"
#include "strategies/PocketToolpath.h"
#include "strategies/ToolpathDefaultName.h"
#include "strategies/ui/uiFormNumbers.h"
#include "strategies/ui/uiToolpathFormEditors.h"
#include "strategies/ui/uiToolpathFormRegistry.h"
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

constexpr int kPocketCommand = 33029;
// Both modes use this template; an inlay pocket differs only in its caption, 691 instead of 352,
// and its header picture, 577 instead of 277.
constexpr int kPocketTemplate = 277;
constexpr unsigned kNormalCaption = 352;
constexpr unsigned kInlayCaption = 691;
constexpr int kNormalBitmap = 277;
constexpr int kInlayBitmap = 577;
// The order matters: the combo index is stored unchanged as ProfilePassType, so string 490 stands
// for value 0, 491 for 1 and 492 for 2.
constexpr unsigned kProfileItemStrings[3] = {490, 491, 492};

const uiToolpathFormRegistration s_pocketCommand(kPocketCommand, [] {
    auto* form = new uiPocketMachineForm(POCKET_NORMAL);
    return uiToolpathFormShow{form, kPocketTemplate, form->GetCaptionId(), form->GetHeaderBitmapId()};
});

// Editing a pocket toolpath: a form of mode 0 loaded from it (which takes the toolpath's mode, so the caption and
// picture are asked afterwards); Recalculate All through its Read function and calculator.
const uiToolpathEditorRegistration s_pocketEditor(
    kPocketFormSection,
    [](mcToolpath* toolpath) {
        auto* form = new uiPocketMachineForm(POCKET_NORMAL);
        if (!form->LoadFromToolpath(toolpath)) {
            // The form has not been handed over yet, so a failed load has to delete it here and
            // return a default result instead of the dead pointer.
            delete form;
            return uiToolpathFormShow{};
        }
        return uiToolpathFormShow{form, kPocketTemplate, form->GetCaptionId(), form->GetHeaderBitmapId()};
    },
    [](mcToolpath* toolpath, const mcToolpathPosData& setup, utProgressBar* progress) {
        // The cast gives null when progress is null or of another type, and the calculator then
        // receives that null.
        return RecalculatePocketToolpath(toolpath, setup, dynamic_cast<vdProgress*>(progress));
    });

} // namespace

uiPocketMachineForm::uiPocketMachineForm(int mode) : uiToolpathForm(QString::fromLatin1(kPocketFormSection))
{
    // Every mode other than POCKET_INLAY becomes a normal pocket. The mode is settled first
    // because the default name's format depends on it.
    m_data.PocketMode = mode == POCKET_INLAY ? POCKET_INLAY : POCKET_NORMAL;
    const QString name = MakeDefaultToolpathName(
        m_data.PocketMode == POCKET_INLAY ? kPocketInlayNameFormat : kPocketNameFormat, PocketNameCounter);
    if (!name.isEmpty())
        m_data.SetName(name);
}

uiPocketMachineForm::~uiPocketMachineForm() = default;

int uiPocketMachineForm::GetCaptionId() const
{
    return int(m_data.PocketMode == POCKET_INLAY ? kInlayCaption : kNormalCaption);
}

int uiPocketMachineForm::GetHeaderBitmapId() const
{
    return m_data.PocketMode == POCKET_INLAY ? kInlayBitmap : kNormalBitmap;
}

// Builds the grid from top to bottom. Several places take rowCount() - 1 as the row just added, so
// a control inserted between an Add call and such a line would shift the widget into the wrong
// row. The signals are connected last, when all the controls the handlers read exist.
bool uiPocketMachineForm::CreateControls(unsigned /*templateId*/)
{
    AddHeading(kDepthsHeading, QStringLiteral("Profundidades"));
    AddEdit(kStartDepthEdit, QStringLiteral("Cota Inicial (D)"), 0, kStartDepthUnit);
    AddEdit(kCutDepthEdit, QStringLiteral("Profundidade (C)"), 0, kCutDepthUnit);
    SetFieldRule(kStartDepthEdit, utValueRules::kDepth);
    SetFieldRule(kCutDepthEdit, utValueRules::kCutDepth);
    AddToolControls(kMainTool);
    QCheckBox* useClear = AddCheck(kUseAreaClearCheck, QStringLiteral("Usar Ferramenta Maior para Desbaste"), true);
    AddToolControls(kAreaClearTool);

    AddHeading(kClearHeading, QStringLiteral("Limpar Área ..."));
    QRadioButton* offset = AddRadio(kOffsetRadio, QStringLiteral("Paralelo"), 0, true);
    QRadioButton* raster = AddRadio(kRasterRadio, QStringLiteral("Varrimento"), 1, true);
    Grid()->addWidget(raster, Grid()->rowCount() - 1, 1, 1, 2);
    // Each pair of radio buttons needs its own group; with one parent and no groups, Qt would
    // treat all four as a single exclusive set. The ids are what DoDataExchange tests: 1 is
    // raster, 0 is offset.
    m_clearing = new QButtonGroup(this);
    m_clearing->addButton(offset, 0);
    m_clearing->addButton(raster, 1);

    QGridLayout* grid = Grid();
    int row = grid->rowCount();
    auto* direction = new QLabel(QStringLiteral("Direcção"), this);
    SetControlId(direction, kDirectionLabel);
    grid->addWidget(direction, row, 0, 1, 3);
    QRadioButton* climb = AddRadio(kClimbRadio, QStringLiteral("Subida"), 0);
    QRadioButton* conventional = AddRadio(kConventionalRadio, QStringLiteral("Convencional"), 1);
    grid->addWidget(conventional, grid->rowCount() - 1, 1, 1, 2);
    m_direction = new QButtonGroup(this);
    // The ids equal the values of m_cutDirection, 0 for climb and 1 for conventional, so the
    // handler below can store the id as it is.
    m_direction->addButton(climb, 0);
    m_direction->addButton(conventional, 1);

    AddEdit(kAngleEdit, QStringLiteral("Ângulo"), kAngleLabel);
    row = grid->rowCount() - 1;
    auto* degrees = new QLabel(QStringLiteral("graus"), this);
    SetControlId(degrees, kDegreesLabel);
    grid->addWidget(degrees, row, 2);

    row = grid->rowCount();
    auto* profileLabel = new QLabel(QStringLiteral("Limpeza"), this);
    SetControlId(profileLabel, kProfileLabel);
    m_profile = new QComboBox(this);
    SetControlId(m_profile, kProfileCombo);
    profileLabel->setBuddy(m_profile);
    m_profile->setAccessibleName(QStringLiteral("Limpeza"));
    grid->addWidget(profileLabel, row, 0);
    grid->addWidget(m_profile, row, 1, 1, 2);
    // The clearing pictures share one place below the choices they show.
    row = grid->rowCount();
    for (int id : {kOffsetClimbPicture, kOffsetConventionalPicture, kRasterPicture, kRasterUnusedPicture1,
                   kRasterUnusedPicture2, kRasterConventionalProfilePicture, kRasterClimbProfilePicture})
        grid->addWidget(AddPictureControl(id, QRect(0, 0, 64, 48), false), row, 0, 1, 3, Qt::AlignHCenter);

    AddEdit(kAllowanceEdit, QStringLiteral("Folga do desbaste"), kAllowanceLabel, kAllowanceUnit);
    QCheckBox* ramp = AddCheck(kRampCheck, QStringLiteral("Ataque rampeado"));
    AddEdit(kRampEdit, QStringLiteral("Distância"), kRampLabel, kRampUnit);
    AddMaterialLabels();
    QCheckBox* project = AddCheck(kProjectCheck, QStringLiteral("Projectar percurso 3D no modelo"));
    // Hidden but still needed: DoDataExchange carries ProjectToolpath through this check box and
    // returns false if it is missing.
    project->hide();
    AddNameEdit();
    AddCalculateButtons();

    for (int id : {int(kStartDepthEdit), int(kCutDepthEdit), int(kAngleEdit), int(kAllowanceEdit), int(kRampEdit)})
        uiNarrowNumberEdit(Edit(id));

    connect(useClear, &QCheckBox::toggled, this, [this](bool on) {
        if (m_exchanging)
            return;
        // Stored before the refresh because IsToolUsed answers for the clearing slot from this
        // field.
        m_data.UseAreaClearTool = on;
        UpdateControls();
    });
    // Toggled rather than clicked: the accessibility bridge's toggle action and the arrow keys choose too.
    connect(m_direction, &QButtonGroup::idToggled, this, [this](int index, bool checked) {
        // One change of choice emits the signal twice, for the button that goes off and for the
        // one that comes on. Going from climb to conventional gives (0, false) and (1, true), and
        // only the second may set the direction.
        if (!checked || m_exchanging)
            return;
        m_data.m_cutDirection = index;
        UpdateControls();
    });
    connect(m_clearing, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            OnControlChanged();
    });
    connect(ramp, &QCheckBox::toggled, this, [this](bool) { OnControlChanged(); });
    connect(m_profile, &QComboBox::currentIndexChanged, this, [this](int) { OnControlChanged(); });
    // textEdited reports typing but not setText, so filling the edit from code does not come back
    // here.
    connect(Edit(kAllowanceEdit), &QLineEdit::textEdited, this, [this](const QString&) { OnControlChanged(); });
    return true;
}

void uiPocketMachineForm::OnControlChanged()
{
    // Controls set while the data is written into them say nothing new.
    if (m_exchanging)
        return;
    UpdateData(true);
    UpdateControls();
}

// Saving reads the controls into m_data, otherwise m_data is written into the controls. A missing
// control among those tested ends the exchange with false before either side has changed.
bool uiPocketMachineForm::DoDataExchange(bool save)
{
    QCheckBox* useClear = Check(kUseAreaClearCheck);
    QCheckBox* ramp = Check(kRampCheck);
    QCheckBox* project = Check(kProjectCheck);
    QLineEdit* name = Edit(kNameEdit);
    QLineEdit* angle = Edit(kAngleEdit);
    if (!useClear || !ramp || !project || !name || !angle || !m_profile)
        return false;
    if (save) {
        // Depths are kept as positive numbers: an entry of -5 is stored as 5. The allowance and
        // the ramp distance below keep their sign.
        m_data.m_startDepth = std::fabs(ReadLength(kStartDepthEdit));
        m_data.m_cutDepth = std::fabs(ReadLength(kCutDepthEdit));
        m_data.UseAreaClearTool = useClear->isChecked();
        m_data.DoRasterClearance = m_clearing->checkedId() == 1;
        m_data.m_cutDirection = m_direction->checkedId() == 1 ? 1 : 0;
        bool ok = false;
        const double a = angle->text().trimmed().toDouble(&ok);
        if (ok && std::isfinite(a))
            m_data.RasterAngle = a;
        // The index is -1 while the combo is empty, and the record then keeps its value.
        if (m_profile->currentIndex() >= 0)
            m_data.ProfilePassType = m_profile->currentIndex();
        m_data.m_allowance = ReadLength(kAllowanceEdit);
        m_data.DoRamping = ramp->isChecked();
        m_data.RampDistance = ReadLength(kRampEdit);
        m_data.ProjectToolpath = project->isChecked();
        m_data.SetName(name->text());
    } else {
        // setChecked and setCurrentIndex emit the connected signals. Without this flag a handler
        // would read half-filled controls back into m_data and overwrite values not yet shown. The
        // earlier flag value returns when the block is left.
        const QScopedValueRollback<bool> exchanging(m_exchanging, true);
        WriteLength(kStartDepthEdit, m_data.m_startDepth);
        WriteLength(kCutDepthEdit, m_data.m_cutDepth);
        useClear->setChecked(m_data.UseAreaClearTool);
        m_clearing->button(m_data.DoRasterClearance ? 1 : 0)->setChecked(true);
        m_direction->button(m_data.m_cutDirection == 1 ? 1 : 0)->setChecked(true);
        angle->setText(QString::number(m_data.RasterAngle, 'f', 1));
        // A value outside the list, or a list not filled yet, leaves the selection alone;
        // FillProfileCombo selects the item itself once it has added the strings.
        if (m_data.ProfilePassType >= 0 && m_data.ProfilePassType < m_profile->count())
            m_profile->setCurrentIndex(m_data.ProfilePassType);
        WriteLength(kAllowanceEdit, m_data.m_allowance);
        ramp->setChecked(m_data.DoRamping);
        WriteLength(kRampEdit, m_data.RampDistance);
        project->setChecked(m_data.ProjectToolpath);
        name->setText(m_data.GetName());
    }
    return true;
}

void uiPocketMachineForm::FillProfileCombo()
{
    if (!m_profile)
        return;
    // clear() and the first addItem both change the current index. Unblocked, a stored
    // ProfilePassType of 2 would be replaced by 0 through OnControlChanged before it could be
    // selected below.
    const QSignalBlocker block(m_profile);
    m_profile->clear();
    for (unsigned id : kProfileItemStrings)
        m_profile->addItem(kfxLoadString(id));
    if (m_data.ProfilePassType >= 0 && m_data.ProfilePassType < m_profile->count())
        m_profile->setCurrentIndex(m_data.ProfilePassType);
}

void uiPocketMachineForm::OnControlsFilled()
{
    FillProfileCombo();
}

std::vector<int> uiPocketMachineForm::GetAllowedToolTypes(int slot) const
{
    if (slot == kMainTool)
        return {END_MILL, RADIUSED_END_MILL, VBIT, BALL_NOSE, ENGRAVING, RADIUSED_ENGRAVING, FORM_TOOL};
    // Any slot but the main one gets this shorter list.
    return {END_MILL, ENGRAVING};
}

bool uiPocketMachineForm::IsToolUsed(int slot) const
{
    return slot == kMainTool || m_data.UseAreaClearTool;
}

bool uiPocketMachineForm::UpdateControls()
{
    uiToolpathForm::UpdateControls();
    const bool raster = m_data.DoRasterClearance;
    // The direction has no effect only when raster lines run without a profile pass. Offsets, or
    // raster with a profile pass, keep the direction controls enabled.
    const bool directionOn = !(raster && m_data.ProfilePassType == mcPocketParameterData::PROFILE_NONE);
    for (int id : {int(kDirectionLabel), int(kClimbRadio), int(kConventionalRadio)})
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(directionOn);
    for (int id : {int(kAngleLabel), int(kAngleEdit), int(kDegreesLabel), int(kProfileLabel), int(kProfileCombo)})
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(raster);
    for (int id : {int(kRampLabel), int(kRampEdit), int(kRampUnit)})
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(m_data.DoRamping);
    if (QWidget* project = GetDlgItem(kProjectCheck))
        project->hide();
    ShowPictures();
    return true;
}

// Exactly one of the first five conditions holds, so the pictures sharing the cell never overlap.
// Raster with a profile pass and direction 1 shows kRasterConventionalProfilePicture; raster
// without one ignores the direction.
void uiPocketMachineForm::ShowPictures()
{
    const bool raster = m_data.DoRasterClearance;
    const bool climb = m_data.m_cutDirection == 0;
    const bool profile = m_data.ProfilePassType != mcPocketParameterData::PROFILE_NONE;
    ShowImage(kOffsetClimbPicture, !raster && climb, true);
    ShowImage(kOffsetConventionalPicture, !raster && !climb, true);
    ShowImage(kRasterPicture, raster && !profile, true);
    ShowImage(kRasterClimbProfilePicture, raster && profile && climb, true);
    ShowImage(kRasterConventionalProfilePicture, raster && profile && !climb, true);
    ShowImage(kRasterUnusedPicture1, false, true);
    ShowImage(kRasterUnusedPicture2, false, true);
}

void uiPocketMachineForm::ReadSettings(const QString& /*section*/)
{
    ReadPocketFormSettings(m_data);
}

void uiPocketMachineForm::WriteSettings(const QString& /*section*/) const
{
    WritePocketFormSettings(m_data);
}

bool uiPocketMachineForm::ReadFromToolpath(mcToolpath* toolpath)
{
    mcTool* pocketTool = nullptr;
    mcTool* clearTool = nullptr;
    const bool ok = ReadPocketParameters(toolpath, m_data, &pocketTool, &clearTool);
    // Both slots are set even when the read fails; a tool that was not found arrives as null
    // because the pointers start that way.
    SetTool(kMainTool, pocketTool);
    SetTool(kAreaClearTool, clearTool);
    // The group exists only after CreateControls, so a load before that skips this step. Otherwise
    // the toggle handler just stores the same direction again.
    if (ok && m_direction && m_direction->button(m_data.m_cutDirection == 1 ? 1 : 0))
        m_direction->button(m_data.m_cutDirection == 1 ? 1 : 0)->setChecked(true);
    return ok;
}

void uiPocketMachineForm::OnNewToolpath()
{
    // An association already present is kept, so only a record without one gets a new identifier.
    if (utUuidIsNil(&m_data.AssociationUUID))
        utUuidCreate(&m_data.AssociationUUID);
}

void uiPocketMachineForm::PrepareCalculation()
{
    // The tool in the clearing slot is only an input here. The returned pointer is what Calculate
    // uses, so it must not read that slot again.
    m_calculationClearTool =
        PreparePocketCalculation(m_data, GetPosData(), GetTool(kMainTool), GetTool(kAreaClearTool));
}

mcToolpath* uiPocketMachineForm::Calculate(vdProgress* progress, bool makePreview)
{
    return CalculatePocketToolpath(true, m_data, GetPosData(), GetTool(kMainTool), m_calculationClearTool, progress,
                                   makePreview);
}
