/*
 * Runs the quick-engrave form from its controls to a calculated toolpath and on to a machine file.
 * m_data and m_doOutline hold the settings; DoDataExchange moves them to and from the controls,
 * and UpdateControls reads the controls before it works out enabling and pictures. m_exchanging is
 * raised while controls are being filled, so that their signals do not read half-filled values
 * back. The toolpath id in m_data links the steps: a successful calculation sets it, a failure or
 * a typed name clears it, and saving to a file depends on it.
 */
#include "strategies/ui/uiQuickEngraveDialog.h"

#include "engines/vdProgress.h"
#include "machining/mcTool.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "resources/kfxStringTable.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/QuickEngrave.h"
#include "strategies/StrategyHost.h"
#include "strategies/ToolpathDefaultName.h"
#include "strategies/ui/ToolpathSaveFormControls.h"
#include "strategies/ui/uiFormNumbers.h"
#include "strategies/ui/uiRotaryMcDialog.h"
#include "strategies/ui/uiToolpathFormEditors.h"
#include "strategies/ui/uiToolpathFormRegistry.h"
#include "util/ui/utFormFit.h"
#include "util/ui/utWindowHelpers.h"
#include "util/utMessageBox.h"
#include "util/utUuid.h"
#include "view3d/y3dViewSettings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kQuickEngraveCommand = 33137;
// Upper limit for the arrow buttons; DoDataExchange applies only the lower limit of 1.
constexpr int kMaxPasses = 100;

// The registration object is built during static initialization, but the form only when the lambda
// runs, since a Qt widget cannot be created before the application object exists.
const uiToolpathFormRegistration s_command(kQuickEngraveCommand, [] {
    return uiToolpathFormShow{new uiQuickEngraveDialog, uiQuickEngraveDialog::IDD, int(kQuickEngraveCaption),
                              uiQuickEngraveDialog::IDD};
});

// The widgets side by side in a row of their own (a radio group, a pair of buttons).
QWidget* Row(QWidget* parent, std::initializer_list<QWidget*> widgets)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets) {
        // Qt treats radio buttons under one parent as one exclusive group. The row as parent keeps
        // each pair separate, so choosing Fill does not clear Parallel or Raster.
        w->setParent(row);
        layout->addWidget(w);
    }
    return row;
}

// The edit command opens the form on the toolpath; Recalculate All recalculates it from what it keeps.
const uiToolpathEditorRegistration s_editor(
    kQuickEngraveEditingDialog,
    [](mcToolpath* toolpath) {
        auto* form = new uiQuickEngraveDialog;
        // A form that cannot read the toolpath is not handed over, so it is deleted here and an
        // empty result is returned.
        if (!form->LoadFromToolpath(toolpath)) {
            delete form;
            return uiToolpathFormShow{};
        }
        return uiToolpathFormShow{form, uiQuickEngraveDialog::IDD, int(kQuickEngraveCaption),
                                  uiQuickEngraveDialog::IDD};
    },
    [](mcToolpath* toolpath, const mcToolpathPosData& setup, utProgressBar* progress) {
        // The cast yields null when the progress bar is not a vdProgress, so the recalculation
        // then runs without one.
        return RecalculateQuickEngraveToolpath(toolpath, setup, dynamic_cast<vdProgress*>(progress));
    });

} // namespace

uiQuickEngraveDialog::uiQuickEngraveDialog()
    : uiToolpathForm(QString::fromLatin1(kQuickEngraveEditingDialog)), mcToolpathSaver(SaverDocumentParameters())
{
    SetDocumentPath(SaverDocumentPath());
    SetQuickEngraveDefaults(m_data);
    m_data.SetName(MakeDefaultToolpathName(kQuickEngraveNameFormat, QuickEngraveNameCounter));
    y3dViewSettings& view = y3dGetViewSettings();
    // These view settings are shared with the rest of the program, so the values are kept before
    // they are switched off; the destructor puts them back.
    m_savedRapid = view.showRapidMoves;
    m_savedPlunge = view.showPlungeMoves;
    m_savedRetract = view.showRetractMoves;
    view.showRapidMoves = false;
    view.showPlungeMoves = false;
    view.showRetractMoves = false;
    // A replaceable member, so another function can answer the request without a dialog. window()
    // is looked up at the time of the call, when the form may have a different top-level window
    // than at construction.
    wrapDialog = [this](WrapDialogRequest& request) { return uiRotaryMcDialog::Ask(request, window()); };
}

uiQuickEngraveDialog::~uiQuickEngraveDialog()
{
    // The flags go back before the redraw, so the scene is drawn with the restored settings.
    y3dViewSettings& view = y3dGetViewSettings();
    view.showRapidMoves = m_savedRapid;
    view.showPlungeMoves = m_savedPlunge;
    view.showRetractMoves = m_savedRetract;
    if (CalculatorDocument* doc = GetStrategyHost().GetDocument())
        doc->Redraw3dScene();
    else
        GetStrategyHost().Refresh3dView();
}

bool uiQuickEngraveDialog::CreateControls(unsigned /*templateId*/)
{
    QGridLayout* grid = Grid();
    AddHeading(kToolHeading, QStringLiteral("Ferramenta"));
    QLabel* toolName = AddLabel(kToolName, kfxLoadString(kNoToolString));
    toolName->setWordWrap(true);
    toolName->setAccessibleName(QStringLiteral("Ferramenta"));
    int row = grid->rowCount();
    auto* select = new QPushButton(QStringLiteral("Seleccionar ..."), this);
    auto* edit = new QPushButton(QStringLiteral("Editar ..."), this);
    // UpdateControls later looks controls up by these ids, which is how it reaches the buttons
    // made here without keeping pointers to them.
    SetControlId(select, kToolSelect);
    SetControlId(edit, kToolEdit);
    grid->addWidget(Row(this, {select, edit}), row, 0, 1, 3);
    connect(select, &QPushButton::clicked, this, [this] { OnSelectTool(kMainTool); });
    connect(edit, &QPushButton::clicked, this, [this] { OnEditTool(kMainTool); });

    AddEdit(kDepthEdit, QString::fromUtf8("Profundidade / Pressão"), kDepthLabel, kDepthUnit);
    SetFieldRule(kDepthEdit, utValueRules::kCutDepth);
    auto* outline = new QRadioButton(QStringLiteral("Contorno"), this);
    auto* fill = new QRadioButton(QStringLiteral("Preenchimento"), this);
    for (QRadioButton* r : {outline, fill}) {
        QFont bold = r->font();
        bold.setBold(true);
        r->setFont(bold);
    }
    SetControlId(outline, kOutlineRadio);
    SetControlId(fill, kFillRadio);
    // Their own group: the fill kinds below are another choice.
    grid->addWidget(Row(this, {outline, fill}), grid->rowCount(), 0, 1, 3);
    AddEdit(kStepoverEdit, QStringLiteral("Avanço"), kStepoverLabel, kStepoverUnit);
    // The fill kinds are a group of their own beside the outline-or-fill choice.
    auto* parallel = new QRadioButton(QStringLiteral("Paralelo"), this);
    auto* raster = new QRadioButton(QStringLiteral("Varrimento"), this);
    SetControlId(parallel, kParallelRadio);
    SetControlId(raster, kRasterRadio);
    grid->addWidget(Row(this, {parallel, raster}), grid->rowCount(), 0, 1, 3);
    AddEdit(kAngleEdit, QString::fromUtf8("Ângulo de Varrimento"), kAngleLabel);
    // The last row is the one AddEdit has just filled, so the degrees label lands beside the angle
    // field. Adding a control between the two calls would move it to the wrong row.
    row = grid->rowCount() - 1;
    auto* degrees = new QLabel(QStringLiteral("graus"), this);
    SetControlId(degrees, kDegreesLabel);
    grid->addWidget(degrees, row, 2);
    QCheckBox* cross = AddCheck(kCrossHatchCheck, QStringLiteral("Cruzado"));
    // The outline or fill picture, below the choices it shows.
    row = grid->rowCount();
    // All four pictures share one grid cell, which works because UpdateControls shows just one of
    // them at a time.
    for (int id : {kOutlinePicture, kOffsetFillPicture, kRasterPicture, kCrossHatchPicture})
        grid->addWidget(AddPictureControl(id, QRect(0, 0, 64, 48), false), row, 0, 1, 3, Qt::AlignHCenter);

    QCheckBox* nose = AddCheck(kNoseConeCheck, QStringLiteral("Usar Nariz Regulador"), true);
    AddEdit(kNoseDepthEdit, QStringLiteral("Profundidade"), kNoseDepthLabel, kNoseDepthUnit);
    SetFieldRule(kNoseDepthEdit, utValueRules::kDepth);
    AddEdit(kPassesEdit, QStringLiteral("Nr. de Passagens"), kPassesLabel);
    // The same last-row step as for the angle: the arrow pair goes beside the passes field.
    row = grid->rowCount() - 1;
    auto* spin = new QWidget(this);
    SetControlId(spin, kPassesSpin);
    auto* spinLayout = new QHBoxLayout(spin);
    spinLayout->setContentsMargins(0, 0, 0, 0);
    spinLayout->setSpacing(0);
    auto* up = new QToolButton(spin);
    up->setArrowType(Qt::UpArrow);
    up->setAccessibleName(QStringLiteral("Mais passagens"));
    auto* down = new QToolButton(spin);
    down->setArrowType(Qt::DownArrow);
    down->setAccessibleName(QStringLiteral("Menos passagens"));
    spinLayout->addWidget(up);
    spinLayout->addWidget(down);
    grid->addWidget(spin, row, 2);

    AddMaterialLabels();
    QLineEdit* name = AddNameEdit();
    AddCalculateButtons();
    m_saverControls = new ToolpathSaverControls(this, this, grid, grid->rowCount(),
                                                {QString::fromUtf8("Pós Processador"),
                                                 QStringLiteral("Enviar directamente para a máquina"),
                                                 QStringLiteral("Guardar Percurso num Ficheiro")});
    m_saverControls->saveClicked = [this] { OnSaveToFile(); };
    for (int id : {int(kDepthEdit), int(kStepoverEdit), int(kAngleEdit), int(kNoseDepthEdit), int(kPassesEdit)})
        uiNarrowNumberEdit(Edit(id));

    // setChecked also emits toggled. Without the guard, filling the form would start
    // UpdateControls midway and save controls not yet filled over m_data.
    auto changed = [this](bool) {
        if (!m_exchanging)
            UpdateControls();
    };
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{outline, fill, parallel, raster, cross, nose})
        connect(b, &QAbstractButton::toggled, this, changed);
    connect(up, &QToolButton::clicked, this, [this] { StepPasses(1); });
    connect(down, &QToolButton::clicked, this, [this] { StepPasses(-1); });
    // A new name makes the next calculation add a toolpath instead of replacing this one.
    connect(name, &QLineEdit::textEdited, this, [this] {
        UUID nil;
        utUuidCreateNil(&nil);
        SetToolpathId(nil);
    });
    return true;
}

bool uiQuickEngraveDialog::OnInitDialog()
{
    // A counter and not a flag, because DoDataExchange raises and lowers it again inside this
    // span.
    ++m_exchanging;
    const bool ok = uiToolpathForm::OnInitDialog();
    // Both base classes have an OnInitDialog, so each one has to be called by its qualified name.
    mcToolpathSaver::OnInitDialog();
    m_saverControls->FillCombo();
    // Lowered before UpdateControls, which skips reading the controls while the counter is above
    // zero.
    --m_exchanging;
    UpdateControls();
    // The unqualified call above runs the form's own version; this one adds the saver's.
    mcToolpathSaver::UpdateControls();
    m_saverControls->Sync();
    // Every text shows whole at the tool box's width.
    utFitFormToParent(this);
    return ok;
}

bool uiQuickEngraveDialog::DoDataExchange(bool save)
{
    QLineEdit* name = Edit(kNameEdit);
    QRadioButton* outline = Radio(kOutlineRadio);
    QRadioButton* fill = Radio(kFillRadio);
    QRadioButton* parallel = Radio(kParallelRadio);
    QRadioButton* raster = Radio(kRasterRadio);
    QCheckBox* cross = Check(kCrossHatchCheck);
    QCheckBox* nose = Check(kNoseConeCheck);
    // A missing control ends the exchange before the counter is raised, so an early return cannot
    // leave it stuck above zero.
    if (!name || !outline || !fill || !parallel || !raster || !cross || !nose)
        return false;
    ++m_exchanging;
    if (save) {
        // The sign is dropped, so a typed -0.5 is kept as a depth of 0.5; stepover and nose cone
        // depth are treated alike, while the raster angle keeps its sign.
        m_data.m_cutDepth = std::fabs(ReadLength(kDepthEdit));
        m_doOutline = outline->isChecked();
        m_data.m_engravingStepover = std::fabs(ReadLength(kStepoverEdit));
        m_data.DoRasterClearance = raster->isChecked();
        m_data.RasterAngle = utGetWindowDouble(Edit(kAngleEdit));
        m_data.Do2ndRaster = cross->isChecked();
        m_data.m_useNoseCone = nose->isChecked() ? 1 : 0;
        m_data.m_noseConeDepth = std::fabs(ReadLength(kNoseDepthEdit));
        // At least one pass is stored: 0 or -3 becomes 1.
        m_data.m_numNoseConePasses = std::max(1, utGetWindowInt(Edit(kPassesEdit)));
        m_data.SetName(name->text());
    } else {
        WriteLength(kDepthEdit, m_data.m_cutDepth);
        outline->setChecked(m_doOutline);
        // Both radios of a pair are set explicitly from the one flag, so the pair is right
        // whatever was checked before.
        fill->setChecked(!m_doOutline);
        WriteLength(kStepoverEdit, m_data.m_engravingStepover);
        parallel->setChecked(!m_data.DoRasterClearance);
        raster->setChecked(m_data.DoRasterClearance);
        utSetWindowDouble(Edit(kAngleEdit), m_data.RasterAngle, InMM(), 1);
        cross->setChecked(m_data.Do2ndRaster);
        nose->setChecked(m_data.m_useNoseCone != 0);
        WriteLength(kNoseDepthEdit, m_data.m_noseConeDepth);
        utSetWindowInt(Edit(kPassesEdit), std::max(1, int(m_data.m_numNoseConePasses)));
        name->setText(m_data.GetName());
    }
    --m_exchanging;
    return true;
}

void uiQuickEngraveDialog::StepPasses(int delta)
{
    QLineEdit* passes = Edit(kPassesEdit);
    if (!passes)
        return;
    // The result stays within 1 to 100: a step down from 1 gives 0 and is brought back to 1, a
    // step up from 100 gives 101 and is brought back to 100.
    const int n = std::clamp(utGetWindowInt(passes) + delta, 1, kMaxPasses);
    utSetWindowInt(passes, n);
    // No handler listens to changes of the passes field, so the new value is stored here directly.
    m_data.m_numNoseConePasses = n;
}

bool uiQuickEngraveDialog::UpdateControls()
{
    // The name field stands for the whole set of controls: before it exists there is nothing to
    // read or enable.
    if (!Edit(kNameEdit))
        return false;
    // While controls are being filled, m_data is the source and must not be overwritten from them;
    // otherwise the controls are the source and are read first.
    if (!m_exchanging)
        UpdateData(true);
    const bool fill = !m_doOutline;
    // The raster choice counts only with fill. Under Outline, DoRasterClearance and Do2ndRaster
    // keep their values but neither enable a control nor choose a picture.
    const bool raster = fill && m_data.DoRasterClearance;
    const bool nose = m_data.m_useNoseCone != 0;
    for (int id : {int(kStepoverLabel), int(kStepoverEdit), int(kStepoverUnit), int(kParallelRadio), int(kRasterRadio)})
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(fill);
    for (int id : {int(kAngleLabel), int(kAngleEdit), int(kDegreesLabel), int(kCrossHatchCheck)})
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(raster);
    for (int id : {int(kNoseDepthLabel), int(kNoseDepthEdit), int(kNoseDepthUnit), int(kPassesLabel), int(kPassesEdit),
                   int(kPassesSpin)})
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(nose);
    // The four conditions exclude each other and one of them holds. With fill, raster and
    // Do2ndRaster all true, the first three give false and only kCrossHatchPicture is shown.
    ShowImage(kOutlinePicture, !fill, true);
    ShowImage(kOffsetFillPicture, fill && !raster, true);
    ShowImage(kRasterPicture, raster && !m_data.Do2ndRaster, true);
    ShowImage(kCrossHatchPicture, raster && m_data.Do2ndRaster, true);

    const mcTool* tool = GetTool(kMainTool);
    if (QLabel* name = Label(kToolName)) {
        name->setText(tool ? tool->GetName() : kfxLoadString(kNoToolString));
        name->setEnabled(tool != nullptr);
    }
    if (QWidget* editTool = GetDlgItem(kToolEdit))
        editTool->setEnabled(tool != nullptr);
    // Calculating needs a tool, so the button follows the tool selection just as the edit button
    // does.
    if (QWidget* calculate = GetDlgItem(kCalculateButton))
        calculate->setEnabled(tool != nullptr);
    return tool != nullptr;
}

std::vector<int> uiQuickEngraveDialog::GetAllowedToolTypes(int slot) const
{
    // The form has a single tool slot; any other gets an empty list.
    if (slot != kMainTool)
        return {};
    return {END_MILL, RADIUSED_END_MILL, VBIT, BALL_NOSE, ENGRAVING, RADIUSED_ENGRAVING, FORM_TOOL, DIAMOND_DRAG};
}

void uiQuickEngraveDialog::ReadSettings(const QString& /*section*/)
{
    // The section name is not used: the quick-engrave functions take just the settings and the
    // outline choice.
    ReadQuickEngraveSettings(m_data, m_doOutline);
}

void uiQuickEngraveDialog::WriteSettings(const QString& /*section*/) const
{
    WriteQuickEngraveSettings(m_data, m_doOutline);
}

bool uiQuickEngraveDialog::ReadFromToolpath(mcToolpath* toolpath)
{
    // Starts as null so that SetTool gets a defined value even when reading fails before a tool is
    // found.
    mcTool* tool = nullptr;
    const bool ok = ReadQuickEngraveParameters(toolpath, &m_doOutline, m_data, &tool);
    SetTool(kMainTool, tool);
    return ok;
}

bool uiQuickEngraveDialog::ValidateInput()
{
    // The fields are checked before UpdateData, so text that breaks a field rule is not taken into
    // m_data by this call.
    if (!CheckValueFields())
        return false;
    if (!UpdateData(true))
        return false;
    const mcTool* tool = GetTool(kMainTool);
    // Without a tool the input counts as invalid, and the null pointer is not followed.
    return tool && tool->GetToolData().Validate(true, false, false, nullptr);
}

void uiQuickEngraveDialog::PrepareCalculation()
{
    // Read before SaveDefaults, so the defaults written are the values now on the form.
    UpdateData(true);
    SaveDefaults();
    mcGetToolpathManager().HideAllToolpaths();
}

mcToolpath* uiQuickEngraveDialog::Calculate(vdProgress* /*progress*/, bool makePreview)
{
    // The progress argument is not passed on, in keeping with UsesProgress returning false.
    return CalculateQuickEngraveToolpath(true, m_doOutline, m_data, GetPosData(), GetTool(kMainTool), nullptr,
                                         makePreview);
}

void uiQuickEngraveDialog::OnCalculationSucceeded(mcToolpath* toolpath)
{
    // Keeping the id makes the next calculation replace this toolpath, and lets OnSaveToFile
    // recognize it as the form's own.
    SetToolpathId(toolpath->GetUUID());
    StrategyHost& host = GetStrategyHost();
    CalculatorDocument* doc = host.GetDocument();
    if (doc)
        SaveDefaults();
    // With 2D previews on, the method ends here: no simulation is started and the 3D view is not
    // brought up.
    if (host.GetCreate2dToolpathPreviews())
        return;
    // An existing simulation is left as it is; one is started only when the document has none.
    if (doc && !doc->HasSimulation())
        doc->SimulateToolpath();
    host.Show3dView();
}

void uiQuickEngraveDialog::OnCalculationFailed()
{
    // With a nil id the form counts as having no toolpath, so OnSaveToFile stops after a failed
    // calculation instead of writing an earlier result.
    UUID nil;
    utUuidCreateNil(&nil);
    SetToolpathId(nil);
}

void uiQuickEngraveDialog::OnSaveToFile()
{
    // The outcome of OnCalculate is read from the id, not from a return value: if the toolpath
    // still counts as new afterwards, the calculation gave nothing and the save ends quietly.
    if (IsNewToolpath())
        OnCalculate();
    if (IsNewToolpath())
        return;
    mcToolpath* first = GetFirstToolpathToOutput(OutputVisibleToolpaths());
    // The saver goes by visible toolpaths, so another visible one may come first. Comparing ids
    // keeps the form from writing a toolpath that is not its own.
    if (!first || first->GetUUID() != GetToolpathId()) {
        utMessageBoxId(kNotQuickEngraveMessage, MB_USERICON);
        return;
    }
    if (CanSave()) {
        // The job of this moment (the form may have outlived the job it was opened on).
        m_documentParameters = SaverDocumentParameters();
        SetDocumentPath(SaverDocumentPath());
        OnSaveToolpaths();
    }
    UpdateControls();
}

bool uiQuickEngraveDialog::CanSave()
{
    return !IsNewToolpath();
}

bool uiQuickEngraveDialog::PrepareWrappedOutput(bool wrapX, mcToolpathOutputHeader* header)
{
    // The member function object is passed on, so whatever wrapDialog holds at this moment answers
    // the request.
    return ConfigureWrappedOutput(wrapX, header, wrapDialog);
}

bool uiQuickEngraveDialog::ChooseOutputFile(const QString& defaultExtension, const QString& fileName,
                                            const QString& filter, QString& path)
{
    return ChooseMachineFile(window(), defaultExtension, fileName, filter, path);
}

bool uiQuickEngraveDialog::ChoosePrinter(QString& deviceName, QString& driverName)
{
    return ChooseOutputPrinter(window(), deviceName, driverName);
}

void uiQuickEngraveDialog::UpdateFormControls()
{
    // The saver's request to refresh leads to the form's own UpdateControls, which also reads the
    // controls again.
    UpdateControls();
}
