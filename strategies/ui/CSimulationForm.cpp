/*
 * Drives the simulation panel around one shared settings object, the shading settings, which the
 * controls are copied to and from. A user action normally reads the controls into those settings,
 * refreshes which controls are enabled, then repaints the simulation texture or toolpath cells,
 * redraws the view and marks the job modified. Notifications from the toolpath manager go the
 * other way and push the current toolpath's colour into the settings and the picker. Opening the
 * form creates the simulation model and texture if they are absent, and simulating needs both a 3D
 * view and that model.
 */
#include "strategies/ui/CSimulationForm.h"

#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "machining/ui/mcSimulationViewDisplay.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/SimulationModel.h"
#include "strategies/SimulationSettings.h"
#include "strategies/SimulationTexture.h"
#include "strategies/StrategyHost.h"
#include "strategies/ToolpathPosSetup.h"
#include "strategies/ui/ToolpathListDialog.h"
#include "strategies/ui/uiToolpathFormRegistry.h"
#include "util/ui/utBitmapResource.h"
#include "util/ui/utFormFit.h"
#include "util/ui/utQColor.h"
#include "util/utProfile.h"
#include "util/utSoundSink.h"
#include "view3d/rlfDrawableRelief.h"
#include "view3d/y3dDrawableList.h"
#include "view3d/y3dViewCore.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

// Set at the end of OnInitDialog and cleared by the destructor, so a form that was constructed but
// never initialised does not count as open.
bool g_formOpen = false;

// The constructor of this namespace-scope object does the registering during static
// initialisation. It is given a factory rather than a form, so each call of the lambda makes a new
// one.
const uiToolpathFormRegistration s_registration(CSimulationForm::kCommandId, [] {
    return uiToolpathFormShow{new CSimulationForm(), CSimulationForm::kTemplateId, CSimulationForm::kCaptionString,
                              CSimulationForm::kIconId};
});

// An icon id of 0, or a bitmap that cannot be loaded, leaves a button with text only.
QPushButton* Button(QWidget* parent, const char* text, int id, unsigned iconId = 0)
{
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    utTaskPanelDlg::SetControlId(b, id);
    if (iconId) {
        const QImage icon = utLoadBitmapResource(iconId);
        if (!icon.isNull())
            b->setIcon(QIcon(QPixmap::fromImage(icon)));
    }
    return b;
}

QLabel* Label(QWidget* parent, const char* text, int id, bool bold = false)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    utTaskPanelDlg::SetControlId(l, id);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// A picture that shows one of two resources; the one shown is kept as the property "pictureId".
QLabel* Picture(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// The id is recorded before the bitmap is loaded, so the property tells which picture was asked
// for even when loading fails and the label is hidden.
void ShowPicture(QLabel* label, int id)
{
    if (!label)
        return;
    label->setProperty("pictureId", id);
    const QImage image = utLoadBitmapResource(unsigned(id));
    label->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    label->setVisible(!image.isNull());
}

CalculatorDocument* Document()
{
    return GetStrategyHost().GetDocument();
}

} // namespace

// --- the colour picker --------------------------------------------------------------------------------------------

CSimulationColourPicker::CSimulationColourPicker(QWidget* parent, bool offerNoColour) : QToolButton(parent)
{
    setText(QString::fromUtf8("Cor do Entalhe ..."));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(this);
    if (offerNoColour)
        connect(menu->addAction(QString::fromUtf8("Sem cor")), &QAction::triggered, this, [this] { ChooseNoColour(); });
    // Shared by the menu entry and a click on the button itself. Cancelling the colour dialog
    // returns an invalid colour, which leaves the current colour alone and emits nothing.
    auto more = [this] {
        const QColor c = QColorDialog::getColor(utToQColor(m_colour), this, text());
        if (c.isValid())
            Choose(utFromQColor(c));
    };
    connect(menu->addAction(QString::fromUtf8("Mais cores...")), &QAction::triggered, this, more);
    setMenu(menu);
    connect(this, &QToolButton::clicked, this, more);
}

// Emits no signal, which lets DoDataExchange load the pickers without setting off the handlers
// that repaint and mark the job modified. Only the two Choose methods emit, and they store the
// colour first so that a slot calling GetColour sees the new value.
void CSimulationColourPicker::SetColour(COLORREF colour)
{
    m_colour = colour;
    QPixmap swatch(16, 16);
    if (colour == kNoToolpathColour) {
        // No colour is drawn as an outlined, transparent square with a diagonal, to tell it apart
        // from a swatch filled with a real colour.
        swatch.fill(Qt::transparent);
        QPainter p(&swatch);
        p.drawRect(0, 0, 15, 15);
        p.drawLine(0, 15, 15, 0);
    } else {
        swatch.fill(utToQColor(colour));
    }
    setIcon(QIcon(swatch));
}

void CSimulationColourPicker::Choose(COLORREF colour)
{
    SetColour(colour);
    emit colourChosen(colour);
}

void CSimulationColourPicker::ChooseNoColour()
{
    SetColour(kNoToolpathColour);
    emit noColourChosen();
}

// --- free functions ---------------------------------------------------------------------------------------------

bool IsSimulationFormOpen()
{
    return g_formOpen;
}

// The form belongs to this function until the host accepts it; on refusal it has to be deleted
// here. After success it must not be deleted by the caller, since rebuilding the tab does that.
bool ShowSimulationForm()
{
    if (!Document())
        return false;
    auto* form = new CSimulationForm();
    if (!GetStrategyHost().ShowToolpathForm(form, CSimulationForm::kTemplateId, CSimulationForm::kCaptionString,
                                            CSimulationForm::kIconId, true)) {
        delete form;
        return false;
    }
    return true;
}

// Without the first entry, combo row 0 holds texture 1, so such a caller must add 1 to get a
// texture index. The form itself passes true, which keeps row and materialIndex equal.
bool FillMaterialCombo(QComboBox* combo, bool withFirst, const QString& firstText)
{
    const SimulationShadingSettings& s = GetShadingSettings();
    for (int i = withFirst ? 0 : 1; i < s.textureNames.size(); ++i)
        combo->addItem(i == 0 && !firstText.isEmpty() ? firstText : s.textureNames[i]);
    return s.textureNames.size() > 1;
}

std::unique_ptr<mcToolpathOutput> CreateToolpathSimulationOutput(mcToolpath* toolpath, cmMeshModel* model,
                                                                 y3dGraphicsView* view, bool showTool,
                                                                 QStatusBar* statusBar,
                                                                 std::function<void(bool)> enableToolWindows)
{
    // The animation choice is copied from the settings at this moment, so the settings must
    // already hold what the check box shows.
    mcSimulationPostProcessor::Display display;
    display.animate = GetShadingSettings().animate;
    display.showTiming = GetStrategyHost().IsTimingInfoShown();
    return mcCreateViewSimulationOutput(toolpath, model, view, statusBar, std::move(enableToolWindows), showTool,
                                        display);
}

// --- the form ---------------------------------------------------------------------------------------------------

CSimulationForm::CSimulationForm(QWidget* parent) : utTaskPanelDlg(parent), mcToolpathMonitor(&mcGetToolpathManager())
{
    // Loaded before any control exists, because the controls are later filled from these shared
    // settings.
    LoadShadingSettings();
}

CSimulationForm::~CSimulationForm()
{
    SaveShadingSettings();
    // The model is hidden only while there is still a job with a composite model to show in its
    // place; the settings above are saved in either case.
    if (Document() && GetStrategyHost().GetCompositeModel())
        HideSimulationModel();
    g_formOpen = false;
}

// Gives null when the id belongs to no control or to one of another class.
CSimulationColourPicker* CSimulationForm::Picker(int id) const
{
    return qobject_cast<CSimulationColourPicker*>(GetDlgItem(id));
}

// Builds the panel on a four-column grid. The pickers are not kept as members, so the control ids
// set here are the way Picker and Control find them again. A non-null m_material is what
// DoDataExchange and UpdateControls take as the sign that the controls exist.
bool CSimulationForm::CreateControls(unsigned)
{
    auto* grid = new QGridLayout(this);
    int row = 0;
    m_material = new QComboBox(this);
    SetControlId(m_material, kMaterialCombo);
    m_material->setAccessibleName(QString::fromUtf8("Material"));
    // The row counter is not advanced here, so the picture shares its row with the combo, which
    // takes the other three columns.
    grid->addWidget(Picture(this, "materialPicture"), row, 0);
    grid->addWidget(m_material, row++, 1, 1, 3);
    QLabel* materialLabel = Label(this, "Cor do Material", kMaterialColourLabel);
    auto* materialColour = new CSimulationColourPicker(this, false);
    SetControlId(materialColour, kMaterialColourPicker);
    materialColour->setAccessibleName(materialLabel->text());
    materialLabel->setBuddy(materialColour);
    grid->addWidget(materialLabel, row++, 0, 1, 4);
    grid->addWidget(materialColour, row++, 1, 1, 3);

    grid->addWidget(Label(this, "Cor da Área Maquinada", kCutColourHeading, true), row, 0, 1, 3);
    grid->addWidget(Picture(this, "fillPicture"), row++, 3, Qt::AlignRight);
    const char* fillTexts[] = {"Usar Cor do Material", "Usar Cor do Preenchimento", "Usar Cor do Percurso"};
    const int fillIds[] = {kFillMaterialRadio, kFillInlayRadio, kFillToolpathRadio};
    for (int i = 0; i < 3; ++i) {
        m_fill[i] = new QRadioButton(QString::fromUtf8(fillTexts[i]), this);
        SetControlId(m_fill[i], fillIds[i]);
        // The clicked signal comes from the user and not from setChecked, so loading the settings
        // into the radio buttons does not run this handler.
        connect(m_fill[i], &QRadioButton::clicked, this, [this] { OnFillModeClicked(); });
    }
    // Each fill colour under its radio button.
    grid->addWidget(m_fill[0], row++, 0, 1, 4);
    auto* inlayColour = new CSimulationColourPicker(this, false);
    SetControlId(inlayColour, kInlayColourPicker);
    inlayColour->setAccessibleName(m_fill[1]->text());
    grid->addWidget(m_fill[1], row++, 0, 1, 4);
    grid->addWidget(inlayColour, row++, 1, 1, 3);
    auto* toolpathColour = new CSimulationColourPicker(this, true);
    SetControlId(toolpathColour, kToolpathColourPicker);
    toolpathColour->setAccessibleName(m_fill[2]->text());
    grid->addWidget(m_fill[2], row++, 0, 1, 4);
    grid->addWidget(toolpathColour, row++, 1, 1, 3);
    // Tab goes down the rows: each colour right after its radio button.
    QWidget::setTabOrder(m_fill[0], m_fill[1]);
    QWidget::setTabOrder(m_fill[1], inlayColour);
    QWidget::setTabOrder(inlayColour, m_fill[2]);
    QWidget::setTabOrder(m_fill[2], toolpathColour);
    QPushButton* setAll = Button(this, "Definir Todas", kSetAllButton);
    grid->addWidget(setAll, row++, 1, 1, 3);

    m_animate = new QCheckBox(QString::fromUtf8("Animar Previsão"), this);
    SetControlId(m_animate, kAnimateCheck);
    m_drawTool = new QCheckBox(QString::fromUtf8("Exibir ferramenta"), this);
    SetControlId(m_drawTool, kDrawToolCheck);
    grid->addWidget(Picture(this, "animatePicture"), row, 0);
    grid->addWidget(m_animate, row++, 1, 1, 3);
    grid->addWidget(m_drawTool, row++, 1, 1, 3);

    // Each row ties a button's text, id and icon to the method it runs, and the order here is the
    // order on the panel. A new action needs only a row here and its handler.
    const struct
    {
        const char* text;
        int id;
        unsigned icon;
        void (CSimulationForm::*handler)();
    } buttons[] = {
        {"Simular Percurso", kSimulateButton, 251, &CSimulationForm::OnSimulate},
        {"Simular Todos os Percursos", kSimulateAllButton, 252, &CSimulationForm::OnSimulateAll},
        {"Apagar Material Restante", kRemoveOffcutsButton, 253, &CSimulationForm::OnRemoveOffcuts},
        {"Reiniciar Simulação", kResetButton, 254, &CSimulationForm::OnReset},
        {"Guardar Simulação", kSaveImageButton, 255, &CSimulationForm::OnSaveImage},
        {"Fechar", kCloseButton, 0, &CSimulationForm::OnClose},
    };
    for (const auto& b : buttons) {
        QPushButton* button = Button(this, b.text, b.id, b.icon);
        grid->addWidget(button, row++, 0, 1, 4);
        // The method pointer is captured by value because the table is a local array that is gone
        // by the time a button is clicked.
        connect(button, &QPushButton::clicked, this, [this, h = b.handler] { (this->*h)(); });
    }
    // The empty row after the last button takes the spare height, which keeps the controls packed
    // at the top.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);

    // The activated signal reports a user's choice and not setCurrentIndex, so OnMaterialChanged
    // can correct the selection without being called again.
    connect(m_material, &QComboBox::activated, this, [this] { OnMaterialChanged(); });
    connect(materialColour, &CSimulationColourPicker::colourChosen, this, [this] { OnMaterialColour(); });
    connect(inlayColour, &CSimulationColourPicker::colourChosen, this, [this] { OnInlayColour(); });
    connect(toolpathColour, &CSimulationColourPicker::colourChosen, this, [this] { OnToolpathColour(); });
    connect(toolpathColour, &CSimulationColourPicker::noColourChosen, this, [this] { OnToolpathColourNone(); });
    connect(setAll, &QPushButton::clicked, this, [this] { OnSetAll(); });
    connect(m_animate, &QCheckBox::clicked, this, [this] { OnCheckClicked(); });
    connect(m_drawTool, &QCheckBox::clicked, this, [this] { OnCheckClicked(); });
    return true;
}

// Copies all the look settings in one direction: true reads the controls into the shared settings,
// false writes them back. Before the controls are built it does nothing and reports success.
bool CSimulationForm::DoDataExchange(bool saveAndValidate)
{
    if (!m_material)
        return true;
    SimulationShadingSettings& s = GetShadingSettings();
    if (saveAndValidate) {
        // An empty combo reports -1, which is stored as 0, the solid colour.
        s.materialIndex = std::max(0, m_material->currentIndex());
        // With no radio button checked, the previous fill mode stays.
        for (int i = 0; i < 3; ++i)
            if (m_fill[i]->isChecked())
                s.fillMode = i;
        s.materialColour = Picker(kMaterialColourPicker)->GetColour();
        s.inlayColour = Picker(kInlayColourPicker)->GetColour();
        s.toolpathColour = Picker(kToolpathColourPicker)->GetColour();
        s.animate = m_animate->isChecked();
        s.drawTool = m_drawTool->isChecked();
        return true;
    }
    m_material->setCurrentIndex(s.materialIndex);
    // A stored mode outside 0 to 2 checks no button instead of indexing past the array.
    if (s.fillMode >= 0 && s.fillMode < 3)
        m_fill[s.fillMode]->setChecked(true);
    Picker(kMaterialColourPicker)->SetColour(s.materialColour);
    Picker(kInlayColourPicker)->SetColour(s.inlayColour);
    Picker(kToolpathColourPicker)->SetColour(s.toolpathColour);
    m_animate->setChecked(s.animate);
    m_drawTool->setChecked(s.drawTool);
    return true;
}

bool CSimulationForm::OnInitDialog()
{
    // 1. The combo, the colours (DoDataExchange, run by the base).
    FillMaterialCombo(m_material, true);
    SimulationShadingSettings& s = GetShadingSettings();
    // 2. Animate and draw tool as the settings hold them now.
    s.animate = utGetProfileBool(kShadingSection, QStringLiteral("AnimateSimulation"), s.animate);
    s.drawTool = utGetProfileBool(kShadingSection, QStringLiteral("DrawTool"), s.drawTool);
    // The base call copies the settings into the controls, so the combo must have its entries and
    // the two flags their values before it runs.
    const bool ok = utTaskPanelDlg::OnInitDialog();
    UpdateControls();
    // Every text shows whole at the tool box's width.
    utFitFormToParent(this);
    // 3.
    m_initialised = true;
    // With the flag now set, this call replaces the stored toolpath colour by that of the current
    // toolpath, if there is one. Notifications arriving earlier only refreshed the controls.
    OnToolpathsChanged();
    // 4. The simulation model shown in the 3D view.
    if (!HasSimulation())
        CreateSimulationModel();
    // Model and texture are created only when absent, so opening the form again keeps what has
    // already been simulated.
    if (!GetSimulationTextureImage())
        CreateSimulationTexture();
    // The 3D view brought forward (made first when there is none).
    GetStrategyHost().Show3dView();
    ShowSimulationModel();
    GetStrategyHost().ShowSimulationModel();
    g_formOpen = true;
    return ok;
}

// Works from the settings, not from the widgets, so a handler must read the controls first;
// ReadControls does both in that order.
bool CSimulationForm::UpdateControls()
{
    if (!m_material)
        return true;
    const SimulationShadingSettings& s = GetShadingSettings();
    Control(kInlayColourPicker)->setEnabled(s.fillMode == 1);
    Control(kToolpathColourPicker)->setEnabled(s.fillMode == 2);
    Control(kSetAllButton)->setEnabled(s.fillMode == 2);
    Control(kMaterialColourLabel)->setEnabled(s.materialIndex == 0);
    Control(kMaterialColourPicker)->setEnabled(s.materialIndex == 0);
    m_drawTool->setEnabled(s.animate);
    ShowPicture(findChild<QLabel*>(QStringLiteral("fillPicture")),
                s.fillMode == 0 ? kFillMaterialPicture : kFillOtherPicture);
    ShowPicture(findChild<QLabel*>(QStringLiteral("animatePicture")), s.animate ? kAnimatePicture : kNoAnimatePicture);
    ShowPicture(findChild<QLabel*>(QStringLiteral("materialPicture")),
                s.materialIndex != 0 ? kTexturePicture : kSolidPicture);
    update();
    return true;
}

void CSimulationForm::OnToolpathsChanged()
{
    if (m_initialised) {
        const mcToolpathManager& manager = mcGetToolpathManager();
        // With an empty list or no current toolpath, the colour last held in the settings stays in
        // the picker.
        if (const mcToolpath* t = manager.GetCount() > 0 ? manager.GetCurrentToolpath() : nullptr) {
            GetShadingSettings().toolpathColour = t->GetSimulationColour();
            // This writes every control from the settings, not just the picker, so a control
            // change not yet read into them would be lost.
            UpdateData(false);
        }
    }
    UpdateControls();
}

void CSimulationForm::OnCurrentToolpathChanged(mcToolpath*)
{
    OnToolpathsChanged();
}

void CSimulationForm::OnToolpathListChanged()
{
    OnToolpathsChanged();
}

void CSimulationForm::ReadControls()
{
    UpdateData(true);
    UpdateControls();
}

// The redraw happens even without a job; only the modified mark needs one.
void CSimulationForm::LookChanged()
{
    y3dGetDrawableList()->RedrawView();
    if (CalculatorDocument* doc = Document())
        doc->SetModifiedFlag(true);
}

void CSimulationForm::Simulate(bool all)
{
    // A missing view is requested once. If there is still none, the beep is the only feedback and
    // nothing has been changed.
    if (!y3dGetDrawableList()->GetView())
        GetStrategyHost().Show3dView();
    if (!y3dGetDrawableList()->GetView()) {
        utBeep(3000, 500);
        return;
    }
    if (!HasSimulation())
        return;
    mcToolpathManager& manager = mcGetToolpathManager();
    // Drawn toolpaths are hidden before any cutting starts, for a single run as well as for a full
    // one.
    manager.HideAllToolpaths();
    if (!all) {
        SimulateOneToolpath(manager.GetCurrentIndex());
        return;
    }
    // Runs in list order and stops at the first toolpath that reports failure, so those after it
    // are not simulated.
    for (int i = 0; i < manager.GetCount(); ++i)
        if (!SimulateOneToolpath(i))
            break;
}

void CSimulationForm::OnSimulate()
{
    Simulate(false);
}

void CSimulationForm::OnSimulateAll()
{
    Simulate(true);
}

// Finds the height that counts as cut through and lets the model drop everything but the enclosed
// pieces.
void CSimulationForm::OnRemoveOffcuts()
{
    if (!HasSimulation())
        return;
    const float t = float(GetMaterialThickness());
    const float surface = IsMaterialZeroOnSurface() ? 0.0f : t;
    // The level lies 0.1% of the thickness above the underside, so a cut need not reach the bottom
    // exactly. For material 20 thick it is -19.98 with Z zero on the surface and 0.02 with Z zero
    // at the bottom.
    const float level = surface - 0.999f * t;
    rlfDrawableRelief* model = GetSimulationModel();
    // Only the pieces cut free stay: the material joined to the border and every cut-through cell go.
    model->IsolateEnclosedRegions(level, kUnsetHeight);
    y3dGetDrawableList()->RedrawView();
}

void CSimulationForm::OnReset()
{
    RefreshSimulationDisplay();
}

void CSimulationForm::OnSaveImage()
{
    // The cast gives null both for no view and for a view of another class, and then nothing is
    // saved.
    if (auto* view = dynamic_cast<y3dViewCore*>(y3dGetDrawableList()->GetView()))
        view->OnSaveShadedImage();
}

// Closing is refused while the host is working. The delayed call uses the application as its
// context and captures nothing of the form, so it does not depend on the form still existing.
void CSimulationForm::OnClose()
{
    if (GetStrategyHost().IsWorking())
        return;
    // The tab is rebuilt once this handler has returned: the rebuild deletes the form.
    QTimer::singleShot(0, qApp, [] { GetStrategyHost().ShowToolpathTab(); });
}

void CSimulationForm::OnFillModeClicked()
{
    // The old mode has to be taken before ReadControls overwrites it. Clicking the button that is
    // already checked also emits clicked, and the comparison keeps that from repainting and
    // marking the job modified.
    const int before = GetShadingSettings().fillMode;
    ReadControls();
    const int now = GetShadingSettings().fillMode;
    if (now == before)
        return;
    if (now == 0)
        PaintSimulationTexture(false);
    else if (now == 1)
        PaintSimulationTexture(true);
    else
        PaintToolpathColours();
    LookChanged();
}

void CSimulationForm::OnMaterialChanged()
{
    ReadControls();
    SimulationShadingSettings& s = GetShadingSettings();
    int index = m_material->currentIndex();
    // An entry without a texture name cannot be used as a material, so the selection moves on by
    // one. In a list of 8, choosing such an entry at 3 gives 4, and at 7 it wraps to 0, the solid
    // colour.
    if (index != 0 && s.GetMaterialTextureName(index).isEmpty()) {
        ++index;
        if (index >= s.textureNames.size())
            index = 0;
        m_material->setCurrentIndex(index);
        // Changing the combo from code does not update the settings, so the index is stored by
        // hand before the controls are refreshed and the texture is painted from it.
        s.materialIndex = index;
        UpdateControls();
    }
    PaintSimulationTexture(s.fillMode == 2);
    update();
    ShowSimulationModel();
    LookChanged();
}

// The colour must be read into the settings before the texture is repainted.
void CSimulationForm::OnMaterialColour()
{
    ReadControls();
    PaintSimulationTexture(true);
    LookChanged();
}

void CSimulationForm::OnInlayColour()
{
    ReadControls();
    LookChanged();
}

// The colour is stored whatever the mode. The no-colour value gives mode 0 even when `none` is
// false, which is how OnSetAll can clear all toolpaths after "Sem cor" was chosen.
void CSimulationForm::ApplyToolpathColour(mcToolpath* toolpath, bool none)
{
    const COLORREF colour = GetShadingSettings().toolpathColour;
    toolpath->SetSimulationColour(colour);
    toolpath->SetSimulationColourMode(!none && colour != kNoToolpathColour ? 1 : 0);
}

void CSimulationForm::ColourCurrentToolpath(bool none)
{
    ReadControls();
    // Without a job the manager is not asked for a toolpath, which also means the document used
    // below is not null.
    mcToolpath* t = Document() ? mcGetToolpathManager().GetCurrentToolpath() : nullptr;
    if (t) {
        ApplyToolpathColour(t, none);
        // In the other fill modes the colour is only stored on the toolpath, and OnFillModeClicked
        // paints it once mode 2 is chosen. The scene is redrawn here only if painting the cells
        // returned true.
        if (GetShadingSettings().fillMode == 2 &&
            PaintToolpathCells(t->GetSimulationTextureSlot(), t->GetSimulationColour(), t->GetSimulationColourMode()))
            Document()->Redraw3dScene();
        RedrawToolpathList();
    }
    LookChanged();
}

void CSimulationForm::OnToolpathColour()
{
    ColourCurrentToolpath(false);
}

// The setting and the picker are both put to no colour first, because ColourCurrentToolpath begins
// by reading the picker back into the settings.
void CSimulationForm::OnToolpathColourNone()
{
    GetShadingSettings().toolpathColour = kNoToolpathColour;
    UpdateData(false);
    ColourCurrentToolpath(true);
}

// Overwrites the individual colours of all toolpaths with the picker's colour. The cells and the
// list are repainted once after the loop instead of once for each toolpath.
void CSimulationForm::OnSetAll()
{
    ReadControls();
    mcToolpathManager& manager = mcGetToolpathManager();
    for (int i = 0; i < manager.GetCount(); ++i)
        ApplyToolpathColour(manager.GetToolpath(i), false);
    PaintToolpathColours();
    RedrawToolpathList();
    LookChanged();
}

// These two options affect how a later simulation is played, not the present look, so the view is
// not redrawn and the job is not marked modified.
void CSimulationForm::OnCheckClicked()
{
    ReadControls();
    update();
}
