/*
 * Supplies what the toolpath forms share: tools held by slot, the position setup, defaults, the
 * control builders and the sequence behind Calcular. A derived form builds its controls with the
 * Add helpers and fills in the virtual steps. Opening loads defaults for a new toolpath, lets the
 * dialog fill its controls and reads them back; choosing a tool replaces the slot's tool and
 * refreshes the controls; calculating validates, prepares, calculates and ends in a success or a
 * failure step. Controls are looked up by id, and one that a form did not create is skipped.
 */
#include "strategies/ui/uiToolpathForm.h"

#include "engines/vdProgress.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcTool.h"
#include "machining/mcToolpath.h"
#include "machining/ui/mcToolDatabaseDialog.h"
#include "resources/kfxStringTable.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/DefaultToolsFile.h"
#include "strategies/FormDefaults.h"
#include "strategies/StrategyHost.h"
#include "strategies/ToolpathPosSetup.h"
#include "util/ui/utFormFit.h"
#include "util/ui/utNumberField.h"
#include "util/ui/utWindowHelpers.h"
#include "util/utMessageBox.h"
#include "util/utUuid.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Virtual-key codes of the form keys.
constexpr unsigned kKeyPageUp = 33;
constexpr unsigned kKeyPageDown = 34;
constexpr unsigned kKeyF2 = 113;
constexpr unsigned kKeyF3 = 114;
constexpr unsigned kKeyF4 = 115;
constexpr unsigned kKeyF6 = 117;
constexpr unsigned kKeyF8 = 119;
constexpr unsigned kKeyF9 = 120;
constexpr unsigned kKeyF11 = 122;
constexpr unsigned kKeyF12 = 123;

// A key with the state of Ctrl and Shift, and the command it sends.
struct FormKey
{
    unsigned key;
    bool ctrl;
    bool shift;
    unsigned command;
};

// F6 is entered twice, plain and with Shift, because both are to send command 33047.
constexpr FormKey kFormKeys[] = {
    {'Z', true, false, 57643},                                          // undo
    {'Y', true, false, 57644},                                          // redo
    {kKeyPageDown, false, false, 57651},                                // tile windows
    {kKeyPageUp, false, false, 57652},                                  // tile windows
    {kKeyF2, false, false, 32918},                                      // 2D view
    {kKeyF3, false, false, 32917},                                      // 3D view
    {kKeyF4, false, false, 33151},                                      // snap options
    {kKeyF6, false, false, 33047},                                      // zoom to the work area
    {kKeyF6, false, true, 33047},        {kKeyF8, false, false, 33189}, // component manager
    {kKeyF9, false, false, 32938},                                      // centre the selection on the material
    {kKeyF11, false, false, 32974},                                     // drawing tab
    {kKeyF12, false, false, 32915},                                     // toolpath tab
    {'L', true, false, 33259},                                          // layer panel
};

// One picker serves all forms built on this class, so replacing it changes both the selecting and
// the editing of tools in each of them.
uiToolpathForm::ToolPicker& Picker()
{
    static uiToolpathForm::ToolPicker picker = &uiToolpathForm::RunToolDatabaseDialog;
    return picker;
}

// One decimal, so 30 becomes "30.0".
QString Angle(double degrees)
{
    return QString::asprintf("%.1f", degrees);
}

} // namespace

// Takes the general panel type, so a panel that is not a toolpath form can have the same keys.
void uiAddFormAccelerators(utTaskPanelDlg& form)
{
    for (const FormKey& k : kFormKeys)
        form.AddAccelerator(k.key, k.ctrl, k.shift, k.command);
}

// --- the tool dialog ----------------------------------------------------------------------------------------

void uiToolpathForm::SetToolPicker(ToolPicker picker)
{
    // An empty function restores the tool database dialog, so the picker can be called without a
    // test.
    Picker() = picker ? std::move(picker) : ToolPicker(&uiToolpathForm::RunToolDatabaseDialog);
}

const uiToolpathForm::ToolPicker& uiToolpathForm::GetToolPicker()
{
    return Picker();
}

std::unique_ptr<mcTool> uiToolpathForm::RunToolDatabaseDialog(const mcToolDbEditor::Options& options, QWidget* owner)
{
    mcToolDatabaseDialog dialog(options, owner);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    // The result is wrapped at once, so the caller owns the tool; anything but acceptance gives
    // null.
    return std::unique_ptr<mcTool>(dialog.GetSelectedTool());
}

// --- construction ---------------------------------------------------------------------------------------------

uiToolpathForm::uiToolpathForm(const QString& formClass)
    : m_formClass(formClass), m_toolsFormat(FindDefaultToolsFormat(formClass))
{
    // The shared position setup is validated before it is copied, so the form's own copy starts
    // from the validated values.
    ValidateToolpathPosData();
    GetToolpathPosData(&m_posData);
    // A nil identifier marks the form as making a new toolpath until one is set.
    utUuidCreateNil(&m_toolpathId);
    SetFullPanel(true);
    uiAddFormAccelerators(*this);
}

uiToolpathForm::~uiToolpathForm() = default;

// The form keeps ownership. A slot out of range gives null, just like an empty one.
mcTool* uiToolpathForm::GetTool(int slot) const
{
    return slot >= 0 && slot < kToolSlots ? m_tools[size_t(slot)].get() : nullptr;
}

// Ownership passes to the form in every case: for a slot out of range the tool is deleted, so the
// caller never has to clean up. Null empties the slot. The pointer must not be the one the slot
// already holds, because reset deletes the former tool after storing the new one.
void uiToolpathForm::SetTool(int slot, mcTool* tool)
{
    if (slot < 0 || slot >= kToolSlots) {
        delete tool;
        return;
    }
    m_tools[size_t(slot)].reset(tool);
}

// The slot is empty afterwards and the caller owns the tool.
std::unique_ptr<mcTool> uiToolpathForm::DetachTool(int slot)
{
    if (slot < 0 || slot >= kToolSlots)
        return nullptr;
    return std::move(m_tools[size_t(slot)]);
}

bool uiToolpathForm::OnSelectTool(int slot)
{
    const std::vector<int> types = GetAllowedToolTypes(slot);
    // An empty list means the slot takes no tool, so no dialog is opened.
    if (types.empty())
        return false;
    mcToolDbEditor::Options options;
    options.allowedTypes = types;
    // Only lent to the picker. The current tool must live until the picker returns, which is why
    // SetTool, which deletes it, comes after.
    options.currentTool = GetTool(slot);
    std::unique_ptr<mcTool> chosen = Picker()(options, this);
    // Null means cancelled: the old tool stays and the controls are not refreshed.
    if (!chosen)
        return false;
    SetTool(slot, std::move(chosen));
    UpdateControls();
    return true;
}

// Works like selecting, but hands the picker the tool to edit and needs one to be there. The
// edited tool comes back as a separate object and takes the old one's place, so pointers obtained
// earlier from GetTool are no longer valid.
bool uiToolpathForm::OnEditTool(int slot)
{
    mcTool* tool = GetTool(slot);
    if (!tool)
        return false;
    mcToolDbEditor::Options options;
    options.toolToEdit = tool;
    options.allowedTypes = GetAllowedToolTypes(slot);
    std::unique_ptr<mcTool> edited = Picker()(options, this);
    if (!edited)
        return false;
    SetTool(slot, std::move(edited));
    UpdateControls();
    return true;
}

bool uiToolpathForm::IsNewToolpath() const
{
    // Goes through the virtual getter because a derived form may keep the identifier elsewhere, as
    // uiTextureForm does in its settings.
    const UUID id = GetToolpathId();
    return utUuidIsNil(&id);
}

// --- defaults -------------------------------------------------------------------------------------------------

void uiToolpathForm::LoadDefaults(bool withTools)
{
    ReadSettings(GetRegistrySection());
    // Without a default tools format there are no tools to load; the position setup is taken from
    // the shared one and its home height is made safe.
    if (!m_toolsFormat) {
        GetToolpathPosData(&m_posData);
        m_posData.EnsureHomeZIsSafe();
        return;
    }
    DefaultTools tools;
    // With a null pointer no tools are asked for, `tools` stays empty and both slots keep what
    // they hold.
    LoadFormDefaults(*m_toolsFormat, m_posData, withTools ? &tools : nullptr);
    // Only a tool that was found replaces the slot's; a missing one does not clear it.
    if (tools.tool)
        SetTool(kMainTool, std::move(tools.tool));
    if (tools.secondTool)
        SetTool(kAreaClearTool, std::move(tools.secondTool));
}

void uiToolpathForm::SaveDefaults()
{
    WriteSettings(GetRegistrySection());
    if (!m_toolsFormat) {
        m_posData.WriteToRegistry(QString::fromLatin1(kToolpathPosSection));
        return;
    }
    // The second tool is passed only when the format has room for more than one.
    SaveFormDefaults(*m_toolsFormat, m_posData, DefaultToolsTool(kMainTool),
                     m_toolsFormat->count > 1 ? DefaultToolsTool(kAreaClearTool) : nullptr);
}

bool uiToolpathForm::LoadFromToolpath(mcToolpath* toolpath)
{
    if (!toolpath)
        return false;
    // The defaults come first so that the toolpath's own values, read afterwards, win over them.
    // Tools are left out of this pass.
    if (LoadsDefaultsBeforeRead())
        LoadDefaults(false);
    return ReadFromToolpath(toolpath);
}

// A form that does not override this cannot have a tool chosen, since OnSelectTool gives up on an
// empty list.
std::vector<int> uiToolpathForm::GetAllowedToolTypes(int /*slot*/) const
{
    return {};
}

QString uiToolpathForm::GetUnusedToolText(int slot) const
{
    return slot == kAreaClearTool ? kfxLoadString(kNoAreaClearToolString) : kfxLoadString(kNoToolString);
}

void uiToolpathForm::ReadSettings(const QString& /*section*/) {}

void uiToolpathForm::WriteSettings(const QString& /*section*/) const {}

// Returning false here makes LoadFromToolpath fail for a form that does not support editing.
bool uiToolpathForm::ReadFromToolpath(mcToolpath* /*toolpath*/)
{
    return false;
}

// --- the dialog -----------------------------------------------------------------------------------------------

bool uiToolpathForm::OnInitDialog()
{
    // Only a new toolpath gets the defaults. A form that edits one was already filled by
    // LoadFromToolpath, and loading here would overwrite those settings.
    if (IsNewToolpath()) {
        LoadDefaults(true);
        OnNewToolpath();
    }
    const bool ok = utTaskPanelDlg::OnInitDialog();
    OnControlsFilled();
    // Reads the controls back once they are filled, so the members hold the values as the controls
    // show them before the labels and buttons are set.
    UpdateData(true);
    WriteUnitLabels();
    UpdateControls();
    // Every text shows whole at the tool box's width.
    utFitFormToParent(this);
    return ok;
}

void uiToolpathForm::WriteUnitLabels()
{
    const QString unit = UnitText();
    // The ids were collected by AddEdit; rewriting them here brings the labels in line with the
    // job's present unit.
    for (int id : m_unitLabels)
        if (QLabel* label = Label(id))
            label->setText(unit);
    WriteMaterialLabels();
}

// Derived forms such as uiTextureForm run this first and then set the Calculate button by their
// own, stricter checks.
bool uiToolpathForm::UpdateControls()
{
    UpdateToolControls();
    return true;
}

// A slot that is not required may be empty without holding up the calculation.
bool uiToolpathForm::AreRequiredToolsSet() const
{
    for (int slot = 0; slot < kToolSlots; ++slot)
        if (IsToolRequired(slot) && !GetTool(slot))
            return false;
    return true;
}

bool uiToolpathForm::UpdateToolControls()
{
    struct SlotIds
    {
        int name, select, edit;
    };
    // The rows are indexed by slot number, so their order must follow that of the slots.
    static constexpr SlotIds ids[kToolSlots] = {
        {kToolNameLabel, kSelectToolButton, kEditToolButton},
        {kAreaClearToolNameLabel, kSelectAreaClearToolButton, kEditAreaClearToolButton},
    };
    for (int slot = 0; slot < kToolSlots; ++slot) {
        const bool used = IsToolUsed(slot);
        const mcTool* tool = GetTool(slot);
        if (QLabel* name = Label(ids[slot].name)) {
            // An unused slot shows its own text and has both buttons disabled. A used but empty
            // slot shows the no-tool text and offers only the selection; with a tool in it, the
            // name is shown and editing is possible too.
            if (!used)
                name->setText(GetUnusedToolText(slot));
            else if (tool)
                name->setText(tool->GetName());
            else
                name->setText(kfxLoadString(kNoToolString));
            name->setEnabled(used && tool);
        }
        if (QWidget* select = GetDlgItem(ids[slot].select))
            select->setEnabled(used);
        if (QWidget* edit = GetDlgItem(ids[slot].edit))
            edit->setEnabled(used && tool);
    }
    const bool ready = AreRequiredToolsSet();
    if (QWidget* calculate = GetDlgItem(kCalculateButton))
        calculate->setEnabled(ready);
    return ready;
}

// --- calculation ----------------------------------------------------------------------------------------------

bool uiToolpathForm::ValidateTool(int slot) const
{
    // An empty slot fails just as a tool with invalid data does.
    const mcTool* tool = GetTool(slot);
    return tool && tool->GetToolData().Validate(true, true, false, nullptr);
}

void uiToolpathForm::WarnAreaClearAngle() const
{
    const mcTool* main = GetTool(kMainTool);
    const mcTool* clear = GetTool(kAreaClearTool);
    if (!main || !clear)
        return;
    const double mainAngle = main->GetAngle();
    const double clearAngle = clear->GetAngle();
    // Warns only when the main tool has an angle and the area clearing tool's is larger: 90
    // against 60 warns, while 60 against 60 or a main angle of 0 does not. The angles are passed
    // as text, so the placeholders in the string resource must be for strings, with the area
    // clearing angle first.
    if (mainAngle > 0.0 && clearAngle > mainAngle)
        utMessageBox(QString::asprintf(qUtf8Printable(kfxLoadString(kAreaClearAngleWarning)),
                                       qUtf8Printable(Angle(clearAngle)), qUtf8Printable(Angle(mainAngle))),
                     MB_USERICON);
}

void uiToolpathForm::SetFieldRule(int id, const utValueRule& rule)
{
    utSetFieldRule(Edit(id), rule);
}

utValueLimits uiToolpathForm::GetValueLimits()
{
    return GetJobValueLimits();
}

bool uiToolpathForm::CheckValueFields()
{
    return utCheckNumberFields(this, GetValueLimits());
}

bool uiToolpathForm::ValidateInput()
{
    // The fields are checked before UpdateData, so a refused value does not reach the members.
    if (!CheckValueFields())
        return false;
    if (!UpdateData(true))
        return false;
    if (!ValidateTool(kMainTool))
        return false;
    if (IsToolUsed(kAreaClearTool) && !ValidateTool(kAreaClearTool))
        return false;
    // Comes after the exchange and the tool checks, so a derived form's test can rely on current
    // members and a valid main tool.
    if (!ValidateStrategy())
        return false;
    // Asked last, so the warning appears only when everything else has passed; it does not stop
    // the calculation.
    if (IsToolUsed(kAreaClearTool))
        WarnAreaClearAngle();
    return true;
}

void uiToolpathForm::OnCalculate()
{
    if (!ValidateInput())
        return;
    const bool makePreview = GetStrategyHost().GetCreate2dToolpathPreviews();
    std::unique_ptr<vdProgress> progress;
    // Stays null for a form that shows its own progress, so Calculate must accept null.
    if (UsesProgress())
        progress = std::make_unique<vdProgress>(kfxLoadString(kCalculatingString));
    // Runs only on validated input and before Calculate, which gives a derived form the place to
    // work out final values.
    PrepareCalculation();
    mcToolpath* toolpath = Calculate(progress.get(), makePreview);
    // The progress window is closed before either outcome is handled, since success may switch
    // views and replace the form.
    progress.reset();
    if (toolpath)
        OnCalculationSucceeded(toolpath);
    else
        OnCalculationFailed();
}

void uiToolpathForm::OnCalculationSucceeded(mcToolpath* toolpath)
{
    StrategyHost& host = GetStrategyHost();
    // Saved early because the swap below may put another form in this one's place.
    if (SavesDefaultsOnSuccess())
        SaveDefaults();
    const bool swap = host.GetSwapTo3dWhenCalcToolpath();
    const SimulationRule rule = GetSimulationRule();
    // A form either always simulates or does so only when the 3D view is about to be shown. A
    // simulation that already exists is kept.
    if (rule == SimulateAlways || (rule == SimulateBeforeSwap && swap))
        if (CalculatorDocument* doc = host.GetDocument())
            if (!doc->HasSimulation())
                doc->SimulateToolpath();
    if (swap) {
        if (Shows3dViewOnSwap())
            host.Show3dView();
        // The preview form takes this form's place: nothing of the form is touched afterwards.
        host.ShowToolpathPreviewForm();
        return;
    }
    // Reached only when this form stays open. A new toolpath's identifier is taken over so that
    // the next calculation refers to it; one that was already being edited keeps its own.
    if (KeepsToolpathId() && IsNewToolpath())
        SetToolpathId(toolpath->GetUUID());
}

void uiToolpathForm::OnCalculationFailed()
{
    // A new toolpath has no earlier preview to remove and no identifier to forget.
    if (IsNewToolpath())
        return;
    // Copied before the identifier is set to nil below, because removing the preview needs the old
    // value.
    const UUID id = GetToolpathId();
    if (CalculatorDocument* doc = GetStrategyHost().GetDocument())
        doc->RemoveToolpathPreview(id, true);
    UUID nil;
    utUuidCreateNil(&nil);
    SetToolpathId(nil);
}

void uiToolpathForm::OnClose()
{
    GetStrategyHost().ShowToolpathTab();
}

// --- control helpers ------------------------------------------------------------------------------------------

QGridLayout* uiToolpathForm::Grid()
{
    // Found or made at the first call and kept, so the Add helpers append to the same grid whether
    // or not the dialog already had one.
    if (!m_grid) {
        m_grid = qobject_cast<QGridLayout*>(layout());
        if (!m_grid)
            m_grid = new QGridLayout(this);
    }
    return m_grid;
}

namespace {

// Returns the widget so that the call can wrap a `new`. The font is copied, changed and set again
// because the widget only gives it out for reading.
template <class W> W* Bold(W* widget, bool bold)
{
    if (bold) {
        QFont f = widget->font();
        f.setBold(true);
        widget->setFont(f);
    }
    return widget;
}

} // namespace

QLabel* uiToolpathForm::AddHeading(int id, const QString& text)
{
    QGridLayout* grid = Grid();
    auto* label = Bold(new QLabel(text, this), true);
    SetControlId(label, id);
    // Row rowCount() is the next free one; the label spans all three columns, which hold name,
    // control and unit on the other rows.
    grid->addWidget(label, grid->rowCount(), 0, 1, 3);
    return label;
}

QLabel* uiToolpathForm::AddLabel(int id, const QString& text)
{
    QGridLayout* grid = Grid();
    auto* label = new QLabel(text, this);
    label->setWordWrap(true);
    SetControlId(label, id);
    grid->addWidget(label, grid->rowCount(), 0, 1, 3);
    return label;
}

QLineEdit* uiToolpathForm::AddEdit(int id, const QString& label, int labelId, int unitId)
{
    QGridLayout* grid = Grid();
    // Fixed before the first widget is added, since rowCount grows with it and the edit would end
    // up below its label.
    const int row = grid->rowCount();
    auto* name = new QLabel(label, this);
    if (labelId)
        SetControlId(name, labelId);
    auto* edit = new QLineEdit(this);
    SetControlId(edit, id);
    // The buddy ties the label to the edit; derived forms can also use it to recognise labels made
    // here.
    name->setBuddy(edit);
    grid->addWidget(name, row, 0);
    grid->addWidget(edit, row, 1);
    if (unitId) {
        auto* unit = new QLabel(UnitText(), this);
        SetControlId(unit, unitId);
        grid->addWidget(unit, row, 2);
        // Remembered so that WriteUnitLabels can rewrite the text. Leave unitId at 0 for a value
        // that is not a length.
        m_unitLabels.push_back(unitId);
    }
    return edit;
}

QCheckBox* uiToolpathForm::AddCheck(int id, const QString& text, bool bold)
{
    QGridLayout* grid = Grid();
    auto* check = Bold(new QCheckBox(text, this), bold);
    SetControlId(check, id);
    grid->addWidget(check, grid->rowCount(), 0, 1, 3);
    return check;
}

QRadioButton* uiToolpathForm::AddRadio(int id, const QString& text, int column, bool bold)
{
    QGridLayout* grid = Grid();
    auto* radio = Bold(new QRadioButton(text, this), bold);
    SetControlId(radio, id);
    // Column 0 opens a new row and any other column joins the last one. With five rows the first
    // button goes on row 5, and its partner in column 1 on 6 - 1, row 5 again.
    const int row = column == 0 || grid->rowCount() == 0 ? grid->rowCount() : grid->rowCount() - 1;
    grid->addWidget(radio, row, column);
    return radio;
}

void uiToolpathForm::AddToolControls(int slot, bool withHeading)
{
    const bool main = slot == kMainTool;
    if (main && withHeading)
        AddHeading(kToolHeading, QStringLiteral("Ferramenta"));
    QGridLayout* grid = Grid();
    QLabel* name = AddLabel(main ? kToolNameLabel : kAreaClearToolNameLabel, kfxLoadString(kNoToolString));
    name->setWordWrap(true);
    // Read after the name label was added, so the two buttons sit below it.
    const int row = grid->rowCount();
    auto* select = new QPushButton(QStringLiteral("Seleccionar ..."), this);
    auto* edit = new QPushButton(QStringLiteral("Editar ..."), this);
    SetControlId(select, main ? kSelectToolButton : kSelectAreaClearToolButton);
    SetControlId(edit, main ? kEditToolButton : kEditAreaClearToolButton);
    grid->addWidget(select, row, 0);
    grid->addWidget(edit, row, 1);
    // The slot is captured by value, so one pair of handlers serves either tool.
    connect(select, &QPushButton::clicked, this, [this, slot] { OnSelectTool(slot); });
    connect(edit, &QPushButton::clicked, this, [this, slot] { OnEditTool(slot); });
}

// Creates the value labels empty; WriteMaterialLabels finds them by id and fills them. Each
// carries the caption as accessible name, because the number alone would not say what it is.
void uiToolpathForm::AddMaterialLabels()
{
    QGridLayout* grid = Grid();
    int row = grid->rowCount();
    auto* safeName = new QLabel(QStringLiteral("Z Seguro"), this);
    auto* safe = new QLabel(this);
    SetControlId(safe, kSafeZLabel);
    safe->setAccessibleName(QStringLiteral("Z Seguro"));
    grid->addWidget(safeName, row, 0);
    grid->addWidget(safe, row, 1, 1, 2);
    row = grid->rowCount();
    auto* homeName = new QLabel(QStringLiteral("Origem"), this);
    auto* home = new QLabel(this);
    SetControlId(home, kHomeLabel);
    home->setAccessibleName(QStringLiteral("Origem"));
    grid->addWidget(homeName, row, 0);
    grid->addWidget(home, row, 1, 1, 2);
}

void uiToolpathForm::WriteMaterialLabels()
{
    if (QLabel* safe = Label(kSafeZLabel)) {
        const double z = m_posData.GetSafeZ();
        // Three decimals in millimetres and four in inches: 5 is shown as 5.000, and 0.2 inches as
        // 0.2000.
        safe->setText(QString::number(z, 'f', InMM() ? 3 : 4) + u' ' + UnitText());
    }
    // The casts are needed because asprintf takes variable arguments and %f reads a double. The
    // origin has two decimals in either unit.
    if (QLabel* home = Label(kHomeLabel))
        home->setText(QString::asprintf("X:%4.2f Y:%4.2f Z:%4.2f", double(m_posData.m_homeX), double(m_posData.m_homeY),
                                        double(m_posData.m_homeZ)));
}

QLineEdit* uiToolpathForm::AddNameEdit()
{
    QLineEdit* name = AddEdit(kNameEdit, QStringLiteral("Nome:"));
    utMarkTextField(name);
    return name;
}

void uiToolpathForm::AddCalculateButtons(bool calculates)
{
    QGridLayout* grid = Grid();
    const int row = grid->rowCount();
    auto* calculate = new QPushButton(QStringLiteral("Calcular"), this);
    SetControlId(calculate, kCalculateButton);
    calculate->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Fechar"), this);
    SetControlId(close, kCloseButton);
    grid->addWidget(calculate, row, 0);
    grid->addWidget(close, row, 1);
    // With `calculates` false the button exists but does nothing by itself, so the form has to
    // connect it.
    if (calculates)
        connect(calculate, &QPushButton::clicked, this, [this] { OnCalculate(); });
    connect(close, &QPushButton::clicked, this, [this] { OnClose(); });
}

// Moves the two buttons to the end of the Tab order, for a form that adds controls after them:
// edit, Calculate, Close, check box becomes edit, check box, Calculate, Close.
void uiToolpathForm::PutButtonsLastInTabOrder()
{
    QWidget* calculate = GetDlgItem(kCalculateButton);
    QWidget* close = GetDlgItem(kCloseButton);
    if (!calculate || !close)
        return;
    QWidget* last = nullptr;
    // The focus chain is a ring, so the walk ends when it comes back to the form. Widgets outside
    // the form, the two buttons and those that Tab does not reach are passed over; the last one
    // left is the anchor.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w) && w != calculate && w != close && (w->focusPolicy() & Qt::TabFocus))
            last = w;
    if (!last)
        return;
    // The order of the two calls matters: Calculate is placed behind the anchor first, then Close
    // behind Calculate.
    QWidget::setTabOrder(last, calculate);
    QWidget::setTabOrder(calculate, close);
}

// Like the four lookups after it, gives null both for an id that does not exist and for a control
// of another type, so callers test the result.
QLineEdit* uiToolpathForm::Edit(int id) const
{
    return qobject_cast<QLineEdit*>(GetDlgItem(id));
}

QPushButton* uiToolpathForm::Button(int id) const
{
    return qobject_cast<QPushButton*>(GetDlgItem(id));
}

QCheckBox* uiToolpathForm::Check(int id) const
{
    return qobject_cast<QCheckBox*>(GetDlgItem(id));
}

QRadioButton* uiToolpathForm::Radio(int id) const
{
    return qobject_cast<QRadioButton*>(GetDlgItem(id));
}

QLabel* uiToolpathForm::Label(int id) const
{
    return qobject_cast<QLabel*>(GetDlgItem(id));
}

// Asked of the material block at each call rather than stored, so a changed job unit takes effect
// at the next write.
bool uiToolpathForm::InMM() const
{
    return mcGetMaterialBlock().IsInMM();
}

QString uiToolpathForm::UnitText() const
{
    return kfxLoadString(InMM() ? 125 : 126);
}

void uiToolpathForm::WriteLength(int id, double value)
{
    if (QWidget* w = GetDlgItem(id))
        utSetWindowDouble(w, value, InMM(), -1);
}

// A missing control reads as 0.0, which cannot be told apart from a typed zero. No unit is
// converted here, so derived forms also use it for angles and percentages.
double uiToolpathForm::ReadLength(int id) const
{
    const QWidget* w = GetDlgItem(id);
    return w ? utGetWindowDouble(w) : 0.0;
}
