/*
 * Gathers the settings of a profile cut, in normal form or as one of three inlay parts, and has
 * the toolpath calculated from them. The profile, tab, ramping and lead data are the working
 * state; the controls are filled from it and read back into it, and the option pages edit the same
 * objects. A new form takes its data from the stored settings or from a handed-over dialog state,
 * an edited one from its toolpath, and the pages are built only after that. Editing tabs packs the
 * state and the tool into a dialog state and gives the panel to the tab form.
 */
#include "strategies/ui/uiProfileMachineForm.h"

#include "drawing/vcCadContour.h"
#include "engines/vdProgress.h"
#include "machining/mcParameterSetEnums.h"
#include "machining/mcTool.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "resources/kfxStringTable.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/ProfileToolpath.h"
#include "strategies/StrategyHost.h"
#include "strategies/ToolpathDefaultName.h"
#include "strategies/ToolpathPosSetup.h"
#include "strategies/ui/uiProfileAdvancedTabs.h"
#include "strategies/ui/uiTabForm.h"
#include "strategies/ui/uiToolpathDialogData.h"
#include "strategies/ui/uiToolpathFormEditors.h"
#include "strategies/ui/uiToolpathFormRegistry.h"
#include "util/ui/utFormFit.h"
#include "util/ui/utWindowHelpers.h"
#include "util/utMessageBox.h"
#include "util/utProfile.h"
#include "util/utUnits.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <cmath>

namespace {

// Stepped inlay values that cannot be machined.
constexpr unsigned kStepTooDeepMessage = 699;
constexpr unsigned kNoStepWidthMessage = 700;
constexpr unsigned kNoStepDepthMessage = 701;
constexpr unsigned kUnitsMM = 125;
constexpr unsigned kUnitsInch = 126;
// The reciprocal of the 25.4 used in the other direction, rounded, so converting there and back
// can differ in the last digits.
constexpr double kInchPerMM = 0.03937007874;

// The profile mode is the index into this table, so the rows must stay in the order of the mode
// values. A last value of -1 leaves the side to the user; any other value fixes it.
const uiProfileMachineForm::ModeInfo kModes[] = {
    {276, 348, 276, 354, -1},              // profile
    {276, 688, 578, 694, PROFILE_OUTSIDE}, // male inlay plug
    {563, 698, 578, 697, PROFILE_OUTSIDE}, // stepped male inlay plug
    {276, 689, 579, 695, PROFILE_INSIDE},  // female inlay opening
};

// The keys of the form's settings section and of its saved state.
const QString kCutDepthKey = QStringLiteral("CutDepth");
// Goes only into the saved state: ReadSettings and WriteSettings leave the start depth out.
const QString kStartDepthKey = QStringLiteral("StartDepth");
const QString kAllowanceKey = QStringLiteral("Allowance");
const QString kToleranceKey = QStringLiteral("Tolerance");
const QString kCutDirectionKey = QStringLiteral("CutDirection");
// Holds the side of the line that is cut, not the profile mode.
const QString kProfileTypeKey = QStringLiteral("ProfileType");
const QString kKeepStartPointsKey = QStringLiteral("KeepStartPoints");
const QString kSquareCornersKey = QStringLiteral("SquareCorners");
const QString kCornerSharpenKey = QStringLiteral("CornerSharpen");
const QString kUseTabsKey = QStringLiteral("UseTabs");
const QString kTabLengthKey = QStringLiteral("TabLength");
const QString kTabThicknessKey = QStringLiteral("TabThickness");
const QString k3dTabsKey = QStringLiteral("3dTabs");
const QString kInMMKey = QStringLiteral("InMM");
const QString kProjectToolpathKey = QStringLiteral("ProjectToolpath");
const QString kFlutingKey = QStringLiteral("DioFluting");
const QString kInlayStepDepthKey = QStringLiteral("InlayStepDepth");
const QString kInlayStepWidthKey = QStringLiteral("InlayStepWidth");
const QString kEditingDialogKey = QStringLiteral("EditingDialog");

void Redraw()
{
    // Without an open document there is nothing to redraw, so the destructor and OnClose can call
    // this with the job already gone.
    if (CalculatorDocument* doc = GetStrategyHost().GetDocument())
        doc->RedrawView(false);
}

uiToolpathFormShow ShowIds(uiProfileMachineForm* form)
{
    return uiToolpathFormShow{form, form->GetDialogId(), form->GetCaptionId(), form->GetHeaderBitmapId()};
}

// Runs during static initialisation and only stores the factory; the form is made when the command
// asks for it. The null state makes OnInitDialog start from the stored settings.
uiToolpathFormRegistration registration(uiProfileMachineForm::kCommand,
                                        [] { return ShowIds(new uiProfileMachineForm(nullptr, PROFILE_NORMAL)); });

// A profile toolpath edited in its form (shown in the toolpath's own mode); Recalculate All goes through the
// strategy's own recalculation (ToolpathRecalculation.h).
uiToolpathEditorRegistration editor(uiProfileMachineForm::kFormClass, [](mcToolpath* toolpath) {
    // The normal mode is only a starting point, since loading replaces it with the toolpath's own.
    // The ids for the host therefore have to be taken after the load. If the load fails the form
    // is deleted here and an empty result goes back.
    auto* form = new uiProfileMachineForm(nullptr, PROFILE_NORMAL);
    if (!form->LoadFromToolpath(toolpath)) {
        delete form;
        return uiToolpathFormShow{};
    }
    return ShowIds(form);
});

} // namespace

const uiProfileMachineForm::ModeInfo& uiProfileMachineForm::GetModeInfo(int mode)
{
    // A mode outside 0 to 3 falls back to the normal profile's row, so the reference is valid for
    // any input.
    return kModes[mode >= 0 && mode <= 3 ? mode : 0];
}

int uiProfileMachineForm::SidePicture(int side, int direction)
{
    // The row is the side and the column the direction, 0 for climb and 1 for conventional, so
    // side 1 cut conventionally gives 297. Out-of-range values give 0, which matches none of the
    // six pictures and leaves all of them hidden.
    static constexpr int pictures[3][2] = {{296, 295}, {298, 297}, {294, 293}};
    if (side < 0 || side > 2 || direction < 0 || direction > 1)
        return 0;
    return pictures[side][direction];
}

uiProfileMachineForm::uiProfileMachineForm(uiToolpathDialogData* state, int mode)
    : uiToolpathForm(QString::fromLatin1(kFormClass)), m_state(state)
{
    // The mode comes first because the fixed side, the default name and the caption all depend on
    // it. An unknown mode becomes the normal one.
    m_profile.ProfileMode = mode >= PROFILE_NORMAL && mode <= PROFILE_FEMALE_INLAY ? mode : PROFILE_NORMAL;
    ApplyModeOverrides();
    m_profile.SetName(MakeDefaultToolpathName(GetModeInfo(GetMode()).nameFormat, ProfileNameCounter));
    setAccessibleName(kfxLoadString(unsigned(GetCaptionId())));
}

uiProfileMachineForm::~uiProfileMachineForm()
{
    // A form handed over to the tab form cleared the switches then; the tab tool owns them since.
    if (m_handedOver)
        return;
    // These switches are static and shared by all contours. Left on, they would keep the marks in
    // the drawing after the form has gone.
    vcCadContour::SetTabDisplay(false);
    vcCadContour::SetStartPointDisplay(false);
    Redraw();
}

int uiProfileMachineForm::GetDialogId() const
{
    return GetModeInfo(GetMode()).templateId;
}

int uiProfileMachineForm::GetCaptionId() const
{
    return GetModeInfo(GetMode()).captionId;
}

int uiProfileMachineForm::GetHeaderBitmapId() const
{
    return GetModeInfo(GetMode()).bitmapId;
}

// Forces the side of an inlay mode and turns both corner options off. The corners page exists only
// for normal profiles, so a flag left on from the settings could not be switched off by the user.
// It has to run after whatever fills those fields.
void uiProfileMachineForm::ApplyModeOverrides()
{
    const int side = GetModeInfo(GetMode()).fixedSide;
    if (side < 0)
        return;
    SetSide(side);
    m_profile.CreateSquareCorners = false;
    m_profile.CornerSharpen = false;
}

// The side is kept twice: in the profile data for the calculation and as the index from which the
// data exchange picks the radio. Writing the data field alone would let the next fill check the
// old radio, and the next read would then bring the old side back.
void uiProfileMachineForm::SetSide(int side)
{
    m_profile.m_profileSide = side;
    m_sideIndex = side;
}

void uiProfileMachineForm::SetDirection(int direction)
{
    m_profile.m_cutDirection = direction;
    m_directionIndex = direction;
}

// --- controls -------------------------------------------------------------------------------------------------

bool uiProfileMachineForm::CreateControls(unsigned templateId)
{
    const bool stepped = templateId == 563;
    AddEdit(kStartDepth, QStringLiteral("Cota Inicial (D)"), 0, kStartDepthUnits);
    QLineEdit* cut = AddEdit(kCutDepth, QStringLiteral("Profundidade (C)"), 0, kCutDepthUnits);
    SetFieldRule(kStartDepth, utValueRules::kDepth);
    SetFieldRule(kCutDepth, utValueRules::kCutDepth);
    if (stepped) {
        AddEdit(kInlayStepDepth, QStringLiteral("Passagem (d)"));
        SetFieldRule(kInlayStepDepth, utValueRules::kDepth);
        AddEdit(kInlayStepWidth, QStringLiteral("Avanço (w)"));
    }
    for (int id : {int(kStartDepth), int(kCutDepth), int(kInlayStepDepth), int(kInlayStepWidth)})
        if (QLineEdit* edit = Edit(id))
            edit->setMaximumWidth(80);
    AddToolControls(kMainTool);

    m_sideHeading = AddHeading(0, QStringLiteral("Lado"));
    m_sides = new QButtonGroup(this);
    // The button ids are the side values themselves, so a checked id can go straight to SetSide.
    // The direction group below does the same with the 0 and 1 that SidePicture takes as its
    // column.
    m_sides->addButton(AddRadio(kSideOutside, QStringLiteral("Fora / Direita")), PROFILE_OUTSIDE);
    m_sides->addButton(AddRadio(kSideInside, QStringLiteral("Dentro / Esquerda")), PROFILE_INSIDE);
    m_sides->addButton(AddRadio(kSideOn, stepped ? QStringLiteral("Ao longo") : QStringLiteral("Coincidente")),
                       PROFILE_ON);
    AddHeading(0, QStringLiteral("Direcção"));
    m_directions = new QButtonGroup(this);
    m_directions->addButton(AddRadio(kClimb, QStringLiteral("Subida")), 0);
    m_directions->addButton(AddRadio(kConventional, QStringLiteral("Convencional")), 1);
    // The radios take the whole row.
    QGridLayout* radios = Grid();
    for (QAbstractButton* radio : m_sides->buttons() + m_directions->buttons()) {
        int row = 0, column = 0, rows = 0, columns = 0;
        radios->getItemPosition(radios->indexOf(radio), &row, &column, &rows, &columns);
        radios->removeWidget(radio);
        radios->addWidget(radio, row, 0, 1, 3);
    }
    // The side and direction pictures share one place at the right of the side radios.
    int sideRow = 0, column = 0, rows = 0, columns = 0;
    radios->getItemPosition(radios->indexOf(m_sideHeading), &sideRow, &column, &rows, &columns);
    for (int picture : {293, 294, 295, 296, 297, 298})
        radios->addWidget(AddPictureControl(picture, QRect(0, 0, 64, 48), false), sideRow, 1, 4, 2,
                          Qt::AlignRight | Qt::AlignTop);

    AddEdit(kAllowance, QStringLiteral("Compensação"), kAllowanceLabel, kAllowanceUnits);
    Edit(kAllowance)->setMaximumWidth(80);
    AddCheck(kKeepStartPoints, QStringLiteral("Usar pontos iniciais (não optimizar)"));

    // The page row's place, its tabs and below them its pages; the row and the pages are the form's last
    // children, so that the form's own controls are found before the pages' controls of the same numbers (1000,
    // 1001, 1003, 1005, 1006).
    QGridLayout* grid = Grid();
    // The row count is the first free row. Setting a height on this row and the next makes the
    // grid count both, so controls appended afterwards land below the space kept for the bar and
    // its pages.
    m_pageRow = grid->rowCount();
    grid->setRowMinimumHeight(m_pageRow, 0);
    grid->setRowMinimumHeight(m_pageRow + 1, 0);

    AddMaterialLabels();
    QCheckBox* project = AddCheck(kProjectToolpath, stepped ? QStringLiteral("Projectar o percurso 3D no modelo")
                                                            : QStringLiteral("Projectar percurso no modelo 3D"));
    // The check is never shown, and UpdateControls hides it again on every refresh. It still takes
    // part in the data exchange, which carries the projection flag through it.
    project->hide();
    AddNameEdit();
    AddCalculateButtons();
    // The bar starts empty. Its pages follow in OnInitDialog, when the mode and the data they show
    // are settled.
    m_pages = new uiProfileAdvancedTabs;
    SetControlId(m_pages, kPageRow);
    m_pages->setAccessibleName(QStringLiteral("Opções"));
    grid->addWidget(m_pages, m_pageRow, 0, 1, 3);

    // The radios and the check answer a change of their state (a click, the keyboard or the accessibility
    // bridge's toggle); the data exchange writes them silently.
    connect(m_sides, &QButtonGroup::idToggled, this, [this](int side, bool checked) {
        // A change of radio is reported twice, once for the button released and once for the one
        // pressed. Only the pressed one carries the new side.
        if (!checked)
            return;
        SetSide(side);
        UpdateControls();
    });
    connect(m_directions, &QButtonGroup::idToggled, this, [this](int direction, bool checked) {
        if (!checked)
            return;
        SetDirection(direction);
        UpdateControls();
    });
    // The depth is stored while it is being typed because the corners page derives its allowance
    // from it. This signal comes only from the user's typing, so filling the field from the data
    // does not come back here.
    connect(cut, &QLineEdit::textEdited, this, [this] {
        m_profile.m_cutDepth = GetTypedCutDepth();
        UpdateControls();
    });
    connect(Check(kKeepStartPoints), &QCheckBox::toggled, this, [this](bool checked) {
        m_profile.KeepStartPoints = checked;
        UpdateControls();
        vcCadContour::SetStartPointDisplay(m_profile.KeepStartPoints);
        RedrawDrawing();
    });
    return true;
}

double uiProfileMachineForm::GetTypedCutDepth() const
{
    const QLineEdit* cut = Edit(kCutDepth);
    // The sign is dropped, so -5 and 5 both mean a cut 5 deep. Without the field the stored depth
    // answers instead.
    return cut ? std::fabs(utGetWindowDouble(cut)) : std::fabs(m_profile.m_cutDepth);
}

bool uiProfileMachineForm::DoDataExchange(bool save)
{
    const bool stepped = GetTemplateId() == 563;
    if (save) {
        // Depths and steps are stored as magnitudes: -12 typed here is kept as 12. The allowance
        // further down keeps its sign.
        m_profile.m_startDepth = std::fabs(ReadLength(kStartDepth));
        m_profile.m_cutDepth = std::fabs(ReadLength(kCutDepth));
        if (stepped) {
            m_profile.InlayStepDepth = std::fabs(ReadLength(kInlayStepDepth));
            m_profile.InlayStepWidth = std::fabs(ReadLength(kInlayStepWidth));
        }
        // The id is -1 while no radio is checked; the side held so far then stays.
        if (m_sides && m_sides->checkedId() >= 0)
            SetSide(m_sides->checkedId());
        if (m_directions && m_directions->checkedId() >= 0)
            SetDirection(m_directions->checkedId());
        m_profile.m_allowance = ReadLength(kAllowance);
        if (QCheckBox* keep = Check(kKeepStartPoints))
            m_profile.KeepStartPoints = keep->isChecked();
        if (QCheckBox* project = Check(kProjectToolpath))
            m_profile.ProjectToolpath = project->isChecked();
        if (QLineEdit* name = Edit(kNameEdit))
            m_profile.SetName(name->text());
        // The form has no control for fluting, so each read of the controls clears the flag,
        // including one that came in with a saved state or a toolpath.
        m_profile.DoFluting = false;
    } else {
        WriteLength(kStartDepth, m_profile.m_startDepth);
        WriteLength(kCutDepth, m_profile.m_cutDepth);
        if (stepped) {
            WriteLength(kInlayStepDepth, m_profile.InlayStepDepth);
            WriteLength(kInlayStepWidth, m_profile.InlayStepWidth);
        }
        // Checking a radio makes its group report a change, and the handler would then run a
        // refresh while half of the controls are still unfilled. Blocking the groups is enough, as
        // the handlers hang on them and not on the buttons. A null group is accepted by the
        // blocker.
        const QSignalBlocker sides(m_sides);
        const QSignalBlocker directions(m_directions);
        if (m_sides)
            if (QAbstractButton* side = m_sides->button(m_sideIndex))
                side->setChecked(true);
        if (m_directions)
            if (QAbstractButton* direction = m_directions->button(m_directionIndex))
                direction->setChecked(true);
        WriteLength(kAllowance, m_profile.m_allowance);
        if (QCheckBox* keep = Check(kKeepStartPoints)) {
            const QSignalBlocker blocker(keep);
            keep->setChecked(m_profile.KeepStartPoints);
        }
        if (QCheckBox* project = Check(kProjectToolpath))
            project->setChecked(m_profile.ProjectToolpath);
        if (QLineEdit* name = Edit(kNameEdit))
            name->setText(m_profile.GetName());
        WriteMaterialLabels();
    }
    // The pages share the form's data and follow its direction of exchange. Before OnInitDialog
    // has added them the bar has none, and the call does nothing.
    if (m_pages)
        m_pages->ExchangeData(save);
    return true;
}

bool uiProfileMachineForm::UpdateControls()
{
    const int shown = SidePicture(m_profile.m_profileSide, m_profile.m_cutDirection);
    for (int picture : {293, 294, 295, 296, 297, 298})
        ShowImage(unsigned(picture), picture == shown, true);
    // The corners page tests the same two things, so its allowance and this one are not offered
    // together. The flag alone is not enough: with a tool that cannot sharpen, the form's
    // allowance stays usable.
    const bool sharpening = m_profile.CornerSharpen && IsCornerSharpeningTool(GetTool(kMainTool), m_profile);
    const bool allowance = m_profile.m_profileSide != PROFILE_ON && !sharpening;
    // Disabling only greys the field; the number in it is still read into the data.
    for (int id : {int(kAllowance), int(kAllowanceLabel), int(kAllowanceUnits)})
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(allowance);
    // The result rests on the base class alone. The pages are refreshed after it, and their answer
    // does not change it.
    const bool ready = uiToolpathForm::UpdateControls();
    if (m_pages)
        m_pages->UpdatePages();
    if (QWidget* project = GetDlgItem(kProjectToolpath))
        project->hide();
    return ready;
}

void uiProfileMachineForm::SetUnitLabels()
{
    const QString units = kfxLoadString(InMM() ? kUnitsMM : kUnitsInch);
    for (int id : {int(kStartDepthUnits), int(kCutDepthUnits), int(kAllowanceUnits)})
        if (QLabel* label = Label(id))
            label->setText(units);
}

void uiProfileMachineForm::WriteUnitLabels()
{
    uiToolpathForm::WriteUnitLabels();
    SetUnitLabels();
}

void uiProfileMachineForm::SetTaskPanelItem(fwTaskPanelGroupItem* item)
{
    uiToolpathForm::SetTaskPanelItem(item);
    if (m_pages)
        m_pages->SetTaskPanelItem(item);
}

void uiProfileMachineForm::RedrawDrawing()
{
    Redraw();
}

// --- the dialog -----------------------------------------------------------------------------------------------

bool uiProfileMachineForm::OnInitDialog()
{
    // An edited toolpath has already filled the data through ReadFromToolpath, and reading the
    // settings here would overwrite it.
    if (IsNewToolpath()) {
        const QString section = GetRegistrySection();
        m_tabs.ReadFromRegistry(QString::fromLatin1(kTabSection));
        m_ramping.ReadFromRegistry(section);
        m_leads.ReadFromRegistry(section);
        // A handed-over state wins over the settings read just above, which only serve for what it
        // does not hold. Its tool moves to the form, and the emptied state is dropped so that it
        // cannot be applied twice.
        if (m_state) {
            LoadFromDialogData(*m_state);
            m_tabs.ReadParameters(m_state.get());
            m_ramping.ReadParameters(m_state.get());
            m_leads.ReadParameters(m_state.get());
            m_state.reset();
        } else {
            LoadDefaults(true);
            // A new profile starts without ramps, leads and tabs, whatever the settings hold.
            m_ramping.DoRamping = false;
            m_leads.DoLeadIn = false;
            m_profile.UseTabs = false;
        }
    }
    const bool ok = utTaskPanelDlg::OnInitDialog();
    const int fixed = GetModeInfo(GetMode()).fixedSide;
    // The radio is checked even though it is hidden next, because the data exchange takes the side
    // from the checked button whether it is visible or not. Without this, the read that follows
    // could bring back a side the mode does not allow.
    if (fixed >= 0) {
        SetSide(fixed);
        const QSignalBlocker sides(m_sides);
        if (m_sides)
            if (QAbstractButton* side = m_sides->button(fixed))
                side->setChecked(true);
        for (int id : {int(kSideOutside), int(kSideInside), int(kSideOn), int(kProjectToolpath)})
            if (QWidget* w = GetDlgItem(id))
                w->hide();
        if (m_sideHeading)
            m_sideHeading->hide();
    }
    // This read happens while the bar is still empty, so it covers the form's own controls and
    // cannot overwrite the tab, lead or ramping data from pages not yet filled.
    UpdateData(true);
    WriteUnitLabels();
    const int mode = GetMode();
    // Tabs and ramping come with every mode, corners only with the normal profile, and leads with
    // all but the stepped plug. The pages read the data as soon as they are shown, so it must be
    // complete by now.
    m_pages->AddPages(this, this, Grid(), m_pageRow + 1, mode == PROFILE_NORMAL, true,
                      mode != PROFILE_STEPPED_MALE_INLAY, true);
    UpdateControls();
    // The pages were added last but sit above the projection check and the name: Tab reaches them first.
    QWidget* project = GetDlgItem(kProjectToolpath);
    QWidget* name = GetDlgItem(kNameEdit);
    QWidget* calculate = GetDlgItem(kCalculateButton);
    QWidget* close = GetDlgItem(kCloseButton);
    QWidget* lastPage = nullptr;
    // The focus chain is a ring that leads back to the form, which ends the walk. Each match
    // replaces the one before, so what remains is the last Tab stop apart from the four controls
    // named here. The projection check and the name are then linked in behind it.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w != project && w != name && w != calculate &&
            w != close)
            lastPage = w;
    if (lastPage && project && name) {
        QWidget::setTabOrder(lastPage, project);
        QWidget::setTabOrder(project, name);
    }
    PutButtonsLastInTabOrder();
    // Filling the check box is silent, so its handler has not run and the marks must be switched
    // on here.
    if (m_profile.KeepStartPoints) {
        vcCadContour::SetStartPointDisplay(true);
        RedrawDrawing();
    }
    // Every text shows whole at the tool box's width.
    utFitFormToParent(this);
    return ok;
}

// --- settings -------------------------------------------------------------------------------------------------

std::vector<int> uiProfileMachineForm::GetAllowedToolTypes(int slot) const
{
    if (slot != kMainTool)
        return {};
    // The inlay modes are limited to end mills. A slot other than the main one gets an empty list,
    // as this form uses a single tool.
    if (GetMode() != PROFILE_NORMAL)
        return {END_MILL};
    return {END_MILL, RADIUSED_END_MILL, VBIT, BALL_NOSE, ENGRAVING, RADIUSED_ENGRAVING, FORM_TOOL};
}

void uiProfileMachineForm::ReadSettings(const QString& section)
{
    // A missing cut depth becomes 1 and missing inlay steps become 0, while most other missing
    // entries keep what the form already holds.
    m_profile.m_cutDepth = utGetProfileDouble(section, kCutDepthKey, 1.0);
    SetDirection(utGetProfileInt(section, kCutDirectionKey, 0));
    SetSide(utGetProfileInt(section, kProfileTypeKey, GetMode() == PROFILE_FEMALE_INLAY ? PROFILE_INSIDE : 0));
    m_profile.KeepStartPoints = utGetProfileBool(section, kKeepStartPointsKey, m_profile.KeepStartPoints);
    m_profile.CreateSquareCorners = utGetProfileBool(section, kSquareCornersKey, m_profile.CreateSquareCorners);
    m_profile.CornerSharpen = utGetProfileBool(section, kCornerSharpenKey, m_profile.CornerSharpen);
    m_profile.UseTabs = utGetProfileBool(section, kUseTabsKey, m_profile.UseTabs);
    m_profile.TabLength = utGetProfileDouble(section, kTabLengthKey, m_profile.TabLength);
    m_profile.TabThickness = utGetProfileDouble(section, kTabThicknessKey, m_profile.TabThickness);
    m_profile.Use3dTabs = utGetProfileBool(section, k3dTabsKey, m_profile.Use3dTabs);
    m_ramping.ReadFromRegistry(section);
    m_leads.ReadFromRegistry(section);
    m_profile.InlayStepDepth = utGetProfileDouble(section, kInlayStepDepthKey, 0.0);
    m_profile.InlayStepWidth = utGetProfileDouble(section, kInlayStepWidthKey, 0.0);
    // The allowance is written but never read: a form for a new toolpath starts without one.
    m_profile.m_allowance = 0.0;
    // Has to come last: the section may hold a side or corner flags that an inlay mode does not
    // allow, and the reads above have just put them into the data.
    ApplyModeOverrides();
}

void uiProfileMachineForm::WriteSettings(const QString& section) const
{
    const utProfileBatch batch; // one write of the settings file for all the keys
    utWriteProfileDouble(section, kCutDepthKey, m_profile.m_cutDepth);
    utWriteProfileDouble(section, kAllowanceKey, m_profile.m_allowance);
    utWriteProfileInt(section, kCutDirectionKey, m_profile.m_cutDirection);
    utWriteProfileInt(section, kProfileTypeKey, m_profile.m_profileSide);
    utWriteProfileBool(section, kKeepStartPointsKey, m_profile.KeepStartPoints);
    utWriteProfileBool(section, kSquareCornersKey, m_profile.CreateSquareCorners);
    utWriteProfileBool(section, kCornerSharpenKey, m_profile.CornerSharpen);
    utWriteProfileBool(section, kUseTabsKey, m_profile.UseTabs);
    utWriteProfileDouble(section, kTabLengthKey, m_profile.TabLength);
    utWriteProfileDouble(section, kTabThicknessKey, m_profile.TabThickness);
    utWriteProfileBool(section, k3dTabsKey, m_profile.Use3dTabs);
    // ValidateStrategy sets both steps to 0 in the other modes, so writing them there would store
    // zeros as the settings.
    if (GetMode() == PROFILE_STEPPED_MALE_INLAY) {
        utWriteProfileDouble(section, kInlayStepDepthKey, m_profile.InlayStepDepth);
        utWriteProfileDouble(section, kInlayStepWidthKey, m_profile.InlayStepWidth);
    }
    m_ramping.WriteToRegistry(section);
    m_leads.WriteToRegistry(section);
}

bool uiProfileMachineForm::ReadFromToolpath(mcToolpath* toolpath)
{
    ValidateToolpathPosData();
    GetToolpathPosData(&GetPosData());
    std::unique_ptr<mcTool> tool;
    // The tool is read into a local first, so a failed read leaves the form's own tool in place.
    // The data may already have been touched by then; the editor registration deletes the form in
    // that case.
    if (!ReadProfileParameters(toolpath, m_profile, m_tabs, m_ramping, m_leads, tool))
        return false;
    SetTool(kMainTool, std::move(tool));
    // Setting a value to itself is not idle here: the read filled only the profile data, and these
    // calls bring the radio indices in line with it.
    SetDirection(m_profile.m_cutDirection);
    SetSide(m_profile.m_profileSide);
    // The toolpath may have brought another mode than the one the form was built with, and the
    // caption depends on it.
    setAccessibleName(kfxLoadString(unsigned(GetCaptionId())));
    return true;
}

// --- the saved state ------------------------------------------------------------------------------------------

std::unique_ptr<uiToolpathDialogData> uiProfileMachineForm::CreateDialogData()
{
    // The tool is moved out, not copied: from here on the form has none and the state owns it. A
    // caller that keeps the form alive must put the tool back, as OnEditTabs does when the
    // handover fails.
    auto state = std::make_unique<uiToolpathDialogData>(m_profile.m_toolpathId, m_profile.GetName(),
                                                        DetachTool(kMainTool).release(), GetMode());
    state->SetString(kEditingDialogKey, QString::fromLatin1(kFormClass));
    state->SetDouble(kStartDepthKey, m_profile.m_startDepth);
    state->SetDouble(kCutDepthKey, m_profile.m_cutDepth);
    state->SetDouble(kAllowanceKey, m_profile.m_allowance);
    state->SetDouble(kToleranceKey, m_profile.m_tolerance);
    state->SetBool(kKeepStartPointsKey, m_profile.KeepStartPoints);
    state->SetBool(kSquareCornersKey, m_profile.CreateSquareCorners);
    state->SetBool(kCornerSharpenKey, m_profile.CornerSharpen);
    state->SetBool(kUseTabsKey, m_profile.UseTabs);
    state->SetDouble(kTabLengthKey, m_profile.TabLength);
    state->SetDouble(kTabThicknessKey, m_profile.TabThickness);
    state->SetBool(k3dTabsKey, m_profile.Use3dTabs);
    // The lengths are stored as they stand, in the current units. This flag lets
    // LoadFromDialogData convert them if the units have changed in between.
    state->SetBool(kInMMKey, InMM());
    state->SetInt(kCutDirectionKey, m_profile.m_cutDirection);
    state->SetInt(kProfileTypeKey, m_profile.m_profileSide);
    state->SetBool(kProjectToolpathKey, m_profile.ProjectToolpath);
    state->SetBool(kFlutingKey, m_profile.DoFluting);
    state->SetDouble(kInlayStepDepthKey, m_profile.InlayStepDepth);
    state->SetDouble(kInlayStepWidthKey, m_profile.InlayStepWidth);
    // The tab data is not written here; OnEditTabs adds it to the state itself.
    m_ramping.WriteParameters(state.get());
    m_leads.WriteParameters(state.get());
    return state;
}

void uiProfileMachineForm::LoadFromDialogData(uiToolpathDialogData& state)
{
    // A state without a tool leaves the form's present one in place.
    if (state.GetTool())
        SetTool(kMainTool, state.DetachTool());
    m_tabs.ReadParameters(&state);
    m_ramping.ReadParameters(&state);
    m_leads.ReadParameters(&state);
    m_profile.m_toolpathId = state.GetToolpathId();
    m_profile.SetName(state.GetName());

    mcProfileParameterData& p = m_profile;
    // The current value is passed as the fallback, so an entry the state lacks leaves the field as
    // it was.
    p.m_startDepth = state.GetDouble(kStartDepthKey, p.m_startDepth, false);
    p.m_cutDepth = state.GetDouble(kCutDepthKey, p.m_cutDepth, false);
    p.m_allowance = state.GetDouble(kAllowanceKey, p.m_allowance, false);
    p.m_tolerance = state.GetDouble(kToleranceKey, p.m_tolerance, false);
    p.KeepStartPoints = state.GetBool(kKeepStartPointsKey, p.KeepStartPoints, false);
    p.CreateSquareCorners = state.GetBool(kSquareCornersKey, p.CreateSquareCorners, false);
    p.CornerSharpen = state.GetBool(kCornerSharpenKey, p.CornerSharpen, false);
    p.UseTabs = state.GetBool(kUseTabsKey, p.UseTabs, false);
    p.TabLength = state.GetDouble(kTabLengthKey, p.TabLength, false);
    p.TabThickness = state.GetDouble(kTabThicknessKey, p.TabThickness, false);
    p.Use3dTabs = state.GetBool(k3dTabsKey, p.Use3dTabs, false);
    p.ProjectToolpath = state.GetBool(kProjectToolpathKey, p.ProjectToolpath, false);
    p.DoFluting = state.GetBool(kFlutingKey, p.DoFluting, false);
    p.InlayStepDepth = state.GetDouble(kInlayStepDepthKey, p.InlayStepDepth, false);
    p.InlayStepWidth = state.GetDouble(kInlayStepWidthKey, p.InlayStepWidth, false);
    // A state without the flag counts as being in the present units. A cut depth of 12.7 stored in
    // millimetres becomes about 0.5 in an inch job, and 0.5 stored in inches becomes 12.7 in a
    // millimetre job.
    const bool storedInMM = state.GetBool(kInMMKey, InMM(), false);
    if (storedInMM != InMM()) {
        const double factor = storedInMM ? kInchPerMM : 25.4;
        for (double* length :
             {&p.m_startDepth, &p.m_cutDepth, &p.m_allowance, &p.m_tolerance, &p.InlayStepDepth, &p.InlayStepWidth})
            *length *= factor;
    }
    // Both go through the setters so that the radio indices follow, and the next fill checks the
    // matching buttons.
    SetDirection(state.GetInt(kCutDirectionKey, p.m_cutDirection, false));
    SetSide(state.GetInt(kProfileTypeKey, p.m_profileSide, false));
}

void uiProfileMachineForm::OnEditTabs()
{
    // Brings in whatever was typed last, so that the state handed on matches the screen.
    UpdateData(true);
    std::unique_ptr<uiToolpathDialogData> state = CreateDialogData();
    if (!state) {
        UpdateControls();
        return;
    }
    m_tabs.WriteParameters(state.get());
    // The tab form takes the state over in the next line. This plain pointer is kept only to reach
    // the tool again if the tab form cannot be shown.
    uiToolpathDialogData* handed = state.get();
    auto* tabForm = new uiTabForm(state.release());
    // What the end of this form does to the drawing happens now, before the tab form's tool takes the view:
    // the form itself is deleted only after the tab form is open.
    m_handedOver = true;
    vcCadContour::SetTabDisplay(false);
    vcCadContour::SetStartPointDisplay(false);
    Redraw();
    // The host empties the toolpath tab, taking this form away (it is deleted once this click is over): from
    // here on only locals are used, unless the tab form could not be shown.
    StrategyHost& host = GetStrategyHost();
    if (host.ShowToolpathForm(tabForm, uiTabForm::kTemplate, uiTabForm::kCaption, uiTabForm::kTemplate,
                              !tabForm->IsFullPanel()))
        return;
    // No tool box to show it in: the form keeps its tool and stays as it was.
    m_handedOver = false;
    // The tool has to be fetched before the tab form is deleted, because the state that holds it
    // belongs to that form. The cleared flag above makes the destructor switch the marks off again
    // when this form ends.
    SetTool(kMainTool, handed->DetachTool());
    delete tabForm;
    UpdateControls();
}

void uiProfileMachineForm::OnClose()
{
    uiToolpathForm::OnClose();
    // After the base class has closed the form, only the static switch and the document are used,
    // none of the form's members.
    vcCadContour::SetStartPointDisplay(false);
    Redraw();
}

// --- calculation ----------------------------------------------------------------------------------------------

bool uiProfileMachineForm::ValidateStrategy()
{
    if (GetMode() != PROFILE_STEPPED_MALE_INLAY) {
        // Clears steps that may have come from the settings or a saved state, so that a
        // calculation in a mode without steps does not see them.
        m_profile.InlayStepDepth = 0.0;
        m_profile.InlayStepWidth = 0.0;
        return true;
    }
    // The step must be strictly shallower than the cut: a cut of 6 passes with a step of 2 and is
    // refused with a step of 6. A step of 0 gets past this test and is caught by the next one. The
    // negated comparisons also refuse values that are not numbers.
    if (!(m_profile.m_cutDepth > m_profile.InlayStepDepth)) {
        utMessageBoxId(kStepTooDeepMessage, MB_USERICON);
        return false;
    }
    if (!(m_profile.InlayStepDepth > 0.0)) {
        utMessageBoxId(kNoStepDepthMessage, MB_USERICON);
        return false;
    }
    if (!(m_profile.InlayStepWidth > 0.0)) {
        utMessageBoxId(kNoStepWidthMessage, MB_USERICON);
        return false;
    }
    return true;
}

mcToolpath* uiProfileMachineForm::Calculate(vdProgress* /*progress*/, bool makePreview)
{
    mcToolpath* toolpath = CalculateProfileToolpath(true, m_profile, m_tabs, m_ramping, m_leads, GetPosData(),
                                                    GetTool(kMainTool), nullptr, makePreview);
    // The job closed under the calculation: the toolpath has nowhere to stay.
    if (toolpath && !GetStrategyHost().GetDocument()) {
        // Deletion goes through the manager by identifier. The pointer is dead afterwards, so the
        // caller gets null in its place.
        mcGetToolpathManager().DeleteToolpath(toolpath->GetUUID());
        return nullptr;
    }
    return toolpath;
}

void uiProfileMachineForm::OnCalculationSucceeded(mcToolpath* toolpath)
{
    // Taken before the base class handles the result, so the choice rests on the setting as it
    // stood when the calculation ended. The start-point marks are switched off only if the view
    // was set to change to 3D.
    const bool swap = GetStrategyHost().GetSwapTo3dWhenCalcToolpath();
    uiToolpathForm::OnCalculationSucceeded(toolpath);
    if (swap)
        vcCadContour::SetStartPointDisplay(false);
}

void uiProfileMachineForm::OnCalculationFailed()
{
    uiToolpathForm::OnCalculationFailed();
    // Only the display switch is turned off. The check box and the stored option keep their state
    // for the next attempt.
    vcCadContour::SetStartPointDisplay(false);
}
