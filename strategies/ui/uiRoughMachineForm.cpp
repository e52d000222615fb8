/*
 * Shows the settings of a roughing toolpath in a form and keeps controls, data and strategy
 * picture in step. The editor registration makes the form and loads it from the toolpath;
 * ReadFromToolpath fills m_data and the tool slot. DoDataExchange moves m_data to and from the
 * controls, and UpdateControls works from m_data alone, so the data must be current before it
 * runs. While code writes into the controls m_exchanging is set, which stops their signals from
 * being taken for user input.
 */
#include "strategies/ui/uiRoughMachineForm.h"

#include "machining/mcTool.h"
#include "strategies/RoughToolpath.h"
#include "strategies/ToolpathDefaultName.h"
#include "strategies/ui/uiFormNumbers.h"
#include "strategies/ui/uiToolpathFormEditors.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopedValueRollback>

namespace {

constexpr int kRoughTemplate = 531;
constexpr int kRoughCaption = 575;
constexpr int kRoughBitmap = 531;
// The largest length the edits show as typed.
constexpr double kValueLimit = 100000.0;
// A raster angle above this runs along Y.
constexpr double kAlongYAbove = 45.0;
// The angle stored when the Y direction is chosen. A loaded angle of 60 is above 45, shows as Y
// and is read back as 90; one of 30 shows as X and is read back as 0.
constexpr double kAlongYAngle = 90.0;
// Z-level clearing by offsets: only stored settings give it.
constexpr int kOffsetClearing = 2;
// Every value GetStrategyPicture can return has to be listed here, because UpdateControls hides
// and shows only the pictures in this list.
constexpr int kStrategyPictures[] = {
    uiRoughMachineForm::kRasterAlongXPicture, uiRoughMachineForm::kRasterAlongYPicture,
    uiRoughMachineForm::kZLevelAlongXPicture, uiRoughMachineForm::kZLevelOffsetPicture,
    uiRoughMachineForm::kZLevelAlongYPicture,
};

// Editing a roughing toolpath: a form loaded from it. Recalculate All goes through the strategy's own
// recalculation (ToolpathRecalculation.h).
const uiToolpathEditorRegistration s_roughEditor(kRoughEditingDialog, [](mcToolpath* toolpath) {
    // The form belongs to this function until it is returned: a failed load deletes it and gives
    // an empty result, a good one passes the bare pointer on.
    auto* form = new uiRoughMachineForm;
    if (!form->LoadFromToolpath(toolpath)) {
        delete form;
        return uiToolpathFormShow{};
    }
    return uiToolpathFormShow{form, kRoughTemplate, kRoughCaption, kRoughBitmap};
});

// Appends a combo box as a new last row of the grid. With a label the combo takes columns 1 and 2
// beside it, without one it spans all three. The order of the items matters, since DoDataExchange
// stores or compares their indexes.
QComboBox* AddCombo(QWidget* parent, QGridLayout* grid, int id, const QString& accessibleName,
                    std::initializer_list<const char*> items, QLabel* label)
{
    auto* combo = new QComboBox(parent);
    utTaskPanelDlg::SetControlId(combo, id);
    for (const char* item : items)
        combo->addItem(QString::fromUtf8(item));
    combo->setAccessibleName(accessibleName);
    // rowCount is one past the last row in use, so it is read once, before the label or the combo
    // adds a row.
    const int row = grid->rowCount();
    if (label) {
        label->setBuddy(combo);
        grid->addWidget(label, row, 0);
        grid->addWidget(combo, row, 1, 1, 2);
    } else {
        grid->addWidget(combo, row, 0, 1, 3);
    }
    return combo;
}

} // namespace

uiRoughMachineForm::uiRoughMachineForm() : uiStoredToolpathForm(QString::fromLatin1(kRoughFormSection))
{
    // An empty default name is not applied, which leaves the name the data was constructed with.
    const QString name = MakeDefaultToolpathName(kRoughNameFormat, RoughNameCounter);
    if (!name.isEmpty())
        m_data.SetName(name);
}

uiRoughMachineForm::~uiRoughMachineForm() = default;

bool uiRoughMachineForm::CreateControls(unsigned /*templateId*/)
{
    QGridLayout* grid = Grid();
    AddEdit(kAllowanceEdit, QStringLiteral("Folga no Modelo"), kAllowanceLabel, kAllowanceUnit);

    AddHeading(kStrategyHeading, QStringLiteral("Estratégia"));
    QRadioButton* zLevel = AddRadio(kZLevelRadio, QStringLiteral("Nível Z"), 0, true);
    // The indexes 0 and 1 are the stored ZLevelStrategy values. The third value, kOffsetClearing,
    // has no item, so DoDataExchange shows it as no selection.
    m_zLevelStrategy = AddCombo(this, grid, kZLevelStrategyCombo, QStringLiteral("Limpeza do Nível Z"),
                                {"Varrimento X", "Varrimento Y"}, nullptr);
    auto* profileLabel = new QLabel(QStringLiteral("Perfil ..."), this);
    SetControlId(profileLabel, kZLevelProfileLabel);
    m_zLevelProfile = AddCombo(this, grid, kZLevelProfileCombo, QStringLiteral("Perfil ..."),
                               {"Primeiro", "Último", "Nenhum"}, profileLabel);
    QRadioButton* raster = AddRadio(kRasterRadio, QStringLiteral("Varrimento 3D"), 0, true);
    m_rasterDirection = AddCombo(this, grid, kRasterDirectionCombo, QStringLiteral("Direcção do Varrimento 3D"),
                                 {"Ao Longo de X", "Ao Longo de Y"}, nullptr);
    // The ids mirror DoZLevelRoughing, 1 for true and 0 for false; the exchange and the toggle
    // handler below both depend on this.
    m_strategy = new QButtonGroup(this);
    m_strategy->addButton(zLevel, 1);
    m_strategy->addButton(raster, 0);

    AddEdit(kBoundaryOffsetEdit, QStringLiteral("Boundary Vector Offset"), kBoundaryOffsetLabel, kBoundaryOffsetUnit);
    AddStoredToolControls();
    AddMaterialLabels();
    AddNameEdit();
    AddStoredFormButtons();
    for (int id : {int(kAllowanceEdit), int(kBoundaryOffsetEdit)})
        uiNarrowNumberEdit(Edit(id));
    for (int id : kStrategyPictures)
        AddPictureControl(id, QRect(0, 0, 1, 1), false);

    // Toggled rather than clicked: the accessibility bridge's toggle action and the arrow keys choose too.
    connect(m_strategy, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // A change of choice toggles two buttons, one off and one on; only the one switched on is
        // handled.
        if (!checked || m_exchanging)
            return;
        m_data.DoZLevelRoughing = id == 1;
        UpdateControls();
    });
    // currentIndexChanged is also sent when code sets the index, which is why OnControlChanged
    // checks m_exchanging.
    for (QComboBox* combo : {m_zLevelStrategy, m_zLevelProfile, m_rasterDirection})
        connect(combo, &QComboBox::currentIndexChanged, this, [this](int) { OnControlChanged(); });
    // Waits for the end of editing, so a half-typed allowance such as a lone minus sign is not
    // read or replaced.
    connect(Edit(kAllowanceEdit), &QLineEdit::editingFinished, this, [this] { OnControlChanged(); });
    return true;
}

void uiRoughMachineForm::OnControlChanged()
{
    // Controls set while the data is written into them say nothing new.
    if (m_exchanging)
        return;
    // The read comes first because UpdateControls takes the enabled states and the picture from
    // m_data, not from the controls.
    UpdateData(true);
    UpdateControls();
}

bool uiRoughMachineForm::DoDataExchange(bool save)
{
    QLineEdit* name = Edit(kNameEdit);
    if (!name || !m_strategy || !m_zLevelStrategy || !m_zLevelProfile || !m_rasterDirection)
        return false;
    if (save) {
        ReadShownLength(kAllowanceEdit, kValueLimit, m_data.RoughingAllowance);
        // A negative allowance becomes 0 in the data and in the edit: typing -2 shows 0. Text that
        // ReadShownLength refuses does not change the stored allowance.
        if (m_data.RoughingAllowance < 0.0) {
            m_data.RoughingAllowance = 0.0;
            const QScopedValueRollback<bool> exchanging(m_exchanging, true);
            WriteLength(kAllowanceEdit, 0.0);
        }
        m_data.DoZLevelRoughing = m_strategy->checkedId() == 1;
        // The index is -1 when the stored strategy has no item. A stored 2 is then kept, so offset
        // clearing survives a read of the controls, while a value outside 0 to 2, such as 7,
        // becomes 0.
        const int strategy = m_zLevelStrategy->currentIndex();
        if (strategy >= 0)
            m_data.ZLevelStrategy = strategy;
        else if (m_data.ZLevelStrategy < 0 || m_data.ZLevelStrategy > kOffsetClearing)
            m_data.ZLevelStrategy = 0;
        // With no item selected the profile falls back to 1, the same default the write branch
        // uses for a stored value out of range.
        const int profile = m_zLevelProfile->currentIndex();
        m_data.ZLevelProfile = profile >= 0 ? profile : 1;
        m_data.RoughingRasterAngle = m_rasterDirection->currentIndex() == 1 ? kAlongYAngle : 0.0;
        ReadShownLength(kBoundaryOffsetEdit, kValueLimit, m_data.m_allowance);
        m_data.SetName(name->text());
    } else {
        // The flag covers the whole write. Otherwise the first control set would call
        // UpdateData(true) and read the controls not yet written back over m_data.
        const QScopedValueRollback<bool> exchanging(m_exchanging, true);
        WriteLength(kAllowanceEdit, m_data.RoughingAllowance);
        m_strategy->button(m_data.DoZLevelRoughing ? 1 : 0)->setChecked(true);
        const int strategy = m_data.ZLevelStrategy;
        m_zLevelStrategy->setCurrentIndex(strategy >= 0 && strategy < m_zLevelStrategy->count() ? strategy : -1);
        const int profile = m_data.ZLevelProfile;
        m_zLevelProfile->setCurrentIndex(profile >= 0 && profile < m_zLevelProfile->count() ? profile : 1);
        m_rasterDirection->setCurrentIndex(m_data.RoughingRasterAngle > kAlongYAbove ? 1 : 0);
        WriteLength(kBoundaryOffsetEdit, m_data.m_allowance);
        name->setText(m_data.GetName());
    }
    return true;
}

int uiRoughMachineForm::GetStrategyPicture() const
{
    // The raster angle counts only when Z-level roughing is off; with it on, a strategy other than
    // 1 or 2 gets the along-X picture.
    if (!m_data.DoZLevelRoughing)
        return m_data.RoughingRasterAngle > kAlongYAbove ? kRasterAlongYPicture : kRasterAlongXPicture;
    switch (m_data.ZLevelStrategy) {
    case 1:
        return kZLevelAlongYPicture;
    case kOffsetClearing:
        return kZLevelOffsetPicture;
    default:
        return kZLevelAlongXPicture;
    }
}

bool uiRoughMachineForm::UpdateControls()
{
    uiStoredToolpathForm::UpdateControls();
    const bool zLevel = m_data.DoZLevelRoughing;
    for (int id : {int(kZLevelStrategyCombo), int(kZLevelProfileLabel), int(kZLevelProfileCombo)})
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(zLevel);
    if (QWidget* w = GetDlgItem(kRasterDirectionCombo))
        w->setEnabled(!zLevel);
    const int shown = GetStrategyPicture();
    // Exactly one picture is left showing, the one whose id matches.
    for (int id : kStrategyPictures)
        ShowImage(id, id == shown, true);
    return true;
}

std::vector<int> uiRoughMachineForm::GetAllowedToolTypes(int slot) const
{
    // Only the main slot takes a tool here; for any other slot the list is empty.
    if (slot != kMainTool)
        return {};
    return {END_MILL, RADIUSED_END_MILL, VBIT, BALL_NOSE, ENGRAVING, RADIUSED_ENGRAVING, FORM_TOOL};
}

void uiRoughMachineForm::ReadSettings(const QString& /*section*/)
{
    ReadRoughFormSettings(m_data);
}

bool uiRoughMachineForm::ReadFromToolpath(mcToolpath* toolpath)
{
    // Starts as null so that the slot gets a defined value even if the reader sets no tool; the
    // slot is written whether or not the read succeeds.
    mcTool* tool = nullptr;
    const bool ok = ReadRoughingParameters(toolpath, m_data, &tool);
    SetTool(kMainTool, tool);
    return ok;
}
