/*
 * Runs the panel that gathers the settings of a texture toolpath and turns them into one. The
 * settings live in m_data: DoDataExchange copies them to and from the controls, while the sliders
 * and the pattern check also write there the moment they change. What may be pressed is decided in
 * UpdateControls from the texts as typed, not from m_data. Calcular runs in the base class, which
 * calls ValidateInput, PrepareCalculation and Calculate in that order and then one of the two
 * outcome methods. Two static registrations make the form reachable from its command and from an
 * existing toolpath.
 */
#include "strategies/ui/uiTextureForm.h"

#include "engines/vdProgress.h"
#include "machining/mcTool.h"
#include "resources/kfxStringTable.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/StrategyHost.h"
#include "strategies/TextureFile.h"
#include "strategies/ToolpathDefaultName.h"
#include "strategies/ui/uiToolpathFormEditors.h"
#include "strategies/ui/uiToolpathFormRegistry.h"
#include "util/ui/utFormFit.h"
#include "util/ui/utNiceSlider.h"
#include "util/ui/utWindowHelpers.h"
#include "util/utFormat.h"
#include "util/utInstallFolder.h"
#include "util/utMessageBox.h"
#include "util/utUuid.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace {

constexpr int kTextureCommand = 33059;
constexpr int kTextureTemplate = 274;
constexpr int kTextureCaption = 333;
constexpr int kTextureBitmap = 274;
// Slider positions run from 0 to this value; the overlap read-out prints its position directly as
// a percentage.
constexpr int kSliderMaximum = 100;
// The width of the number edits, so that the labels before them keep their text in the narrow panel.
constexpr int kNumberEditWidth = 60;

// Constructing this object at program start registers the command; the form itself is made only
// when the lambda is called.
const uiToolpathFormRegistration s_textureCommand(kTextureCommand, [] {
    return uiToolpathFormShow{new uiTextureForm, kTextureTemplate, kTextureCaption, kTextureBitmap};
});

// Editing a texture toolpath: a form loaded from it; Recalculate All through its Read function and calculator.
const uiToolpathEditorRegistration s_textureEditor(
    kTextureEditingDialog,
    [](mcToolpath* toolpath) {
        auto* form = new uiTextureForm;
        // Until it is returned in a uiToolpathFormShow the form belongs to this lambda, so a
        // failed load has to delete it here. The empty result then stands for no form.
        if (!form->LoadFromToolpath(toolpath)) {
            delete form;
            return uiToolpathFormShow{};
        }
        return uiToolpathFormShow{form, kTextureTemplate, kTextureCaption, kTextureBitmap};
    },
    [](mcToolpath* toolpath, const mcToolpathPosData& setup, utProgressBar*) {
        // Recalculating needs no form: the toolpath and the given setup are enough, and the
        // progress bar passed in is not used.
        return RecalculateTextureToolpath(toolpath, setup);
    });

uiTextureForm::FilePicker& Picker()
{
    // A local static is initialised at its first use, so it does not depend on the order in which
    // other static objects are built. It is returned by reference so that SetFilePicker can
    // replace it.
    static uiTextureForm::FilePicker picker = &uiTextureForm::RunFileDialog;
    return picker;
}

// The edits and sliders that pattern mode disables, with the labels in front of them.
constexpr int kPatternDisabled[] = {
    uiTextureForm::kLengthEdit,         uiTextureForm::kLengthSlider,        uiTextureForm::kLengthSliderLabel,
    uiTextureForm::kLengthReadout,      uiTextureForm::kOverlapEdit,         uiTextureForm::kOverlapSlider,
    uiTextureForm::kOverlapSliderLabel, uiTextureForm::kOverlapReadout,      uiTextureForm::kStepoverEdit,
    uiTextureForm::kStepoverSlider,     uiTextureForm::kStepoverSliderLabel, uiTextureForm::kStepoverReadout,
    uiTextureForm::kAngleEdit,          uiTextureForm::kAngleUnit,
};

} // namespace

// An empty function brings the real dialog back, so the stored picker can be called without a
// test.
void uiTextureForm::SetFilePicker(FilePicker picker)
{
    Picker() = picker ? std::move(picker) : FilePicker(&uiTextureForm::RunFileDialog);
}

QString uiTextureForm::RunFileDialog(bool save, const QString& initialFile, QWidget* owner)
{
    // String 335 is "Texturas Vectoriais (*.ytexture)|*.ytexture||".
    const QStringList parts = kfxLoadString(kTextureFileFilter).split(u'|');
    QFileDialog dialog(owner);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The suffix is added to a name typed without one, so "oak" is saved with the texture
    // extension.
    dialog.setDefaultSuffix(QString::fromLatin1(kTextureFileExtension));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setSizeGripEnabled(true);
    // Only the part before the first bar is a filter in Qt's form, a description with its pattern
    // in parentheses; the remaining parts are not used.
    if (!parts.isEmpty())
        dialog.setNameFilter(parts[0]);
    if (!initialFile.isEmpty()) {
        dialog.setDirectory(QFileInfo(initialFile).absolutePath());
        dialog.selectFile(initialFile);
    }
    // Cancel gives an empty path, which the button handlers take as nothing to do.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().front();
}

uiTextureForm::uiTextureForm() : uiToolpathForm(QString::fromLatin1(kTextureFormSection))
{
    const QString name = MakeDefaultToolpathName(kTextureNameFormat, TextureNameCounter);
    // An empty result leaves the name that m_data was built with.
    if (!name.isEmpty())
        m_data.Name = name;
}

uiTextureForm::~uiTextureForm() = default;

// Puts a label, a slider and its read-out on one new grid row. The id decides which member of
// m_data the slider writes, so a new slider also needs a case in the switch below, an entry in
// both arrays of DoDataExchange and a line in UpdateReadouts.
void uiTextureForm::AddSlider(int id, int labelId, const QString& label, const QString& accessibleName, int readoutId)
{
    QGridLayout* grid = Grid();
    // Taken once before anything is added, because rowCount grows with the first widget and the
    // other two would land on later rows.
    const int row = grid->rowCount();
    auto* name = new QLabel(label, this);
    SetControlId(name, labelId);
    name->setWordWrap(true);
    auto* slider = new utNiceSlider(Qt::Horizontal, this);
    SetControlId(slider, id);
    slider->setRange(0, kSliderMaximum);
    slider->setAccessibleName(accessibleName);
    // As narrow as the edits, so that the labels in front keep their room in the narrow panel.
    slider->setMaximumWidth(kNumberEditWidth);
    auto* readout = new QLabel(QStringLiteral(" "), this);
    SetControlId(readout, readoutId);
    readout->setWordWrap(true);
    grid->addWidget(name, row, 0);
    grid->addWidget(slider, row, 1);
    grid->addWidget(readout, row, 2);
    // A drag, a key or the accessibility bridge's value: the position is the setting, the read-out follows.
    connect(slider, &QSlider::valueChanged, this, [this, id](int position) {
        switch (id) {
        case kLengthSlider:
            m_data.LengthSlider = position;
            break;
        case kDepthSlider:
            m_data.DepthSlider = position;
            break;
        case kStepoverSlider:
            m_data.StepoverSlider = position;
            break;
        case kOverlapSlider:
            m_data.OverlapSlider = position;
            break;
        default:
            break;
        }
        UpdateReadouts();
    });
}

// Each helper appends below what is already there, so the order of the calls is the order on the
// panel.
bool uiTextureForm::CreateControls(unsigned /*templateId*/)
{
    AddEdit(kStartDepthEdit, QStringLiteral("Cota Inicial (D)"), 0, kStartDepthUnit);
    QCheckBox* pattern = AddCheck(kPatternCheck, QStringLiteral("Usar vectores seleccionados como padrão"));
    AddEdit(kDepthEdit, QStringLiteral("Profundidade Max."), 0, kDepthUnit);
    AddSlider(kDepthSlider, kDepthSliderLabel, QStringLiteral("Profundidade Min."), QStringLiteral("Profundidade Min."),
              kDepthReadout);
    AddEdit(kLengthEdit, QStringLiteral("Comp. Max. de Corte"), 0, kLengthUnit);
    AddSlider(kLengthSlider, kLengthSliderLabel, QStringLiteral("Comprimento Min."), QStringLiteral("Comprimento Min."),
              kLengthReadout);
    AddEdit(kOverlapEdit, QStringLiteral("Sobreposição Max %"));
    AddSlider(kOverlapSlider, kOverlapSliderLabel, QStringLiteral("Variação"), QStringLiteral("Variação da Sobreposição"),
              kOverlapReadout);
    AddEdit(kStepoverEdit, QStringLiteral("Avanço"), 0, kStepoverUnit);
    AddSlider(kStepoverSlider, kStepoverSliderLabel, QStringLiteral("Variação"), QStringLiteral("Variação do Avanço"),
              kStepoverReadout);
    // No unit id is passed here: an id given to AddEdit is remembered, and WriteUnitLabels would
    // overwrite "graus" with the length unit. The label is therefore added by hand, on the row
    // AddEdit has just made, which is rowCount() - 1.
    AddEdit(kAngleEdit, QStringLiteral("Ângulo"));
    auto* degrees = new QLabel(QStringLiteral("graus"), this);
    SetControlId(degrees, kAngleUnit);
    Grid()->addWidget(degrees, Grid()->rowCount() - 1, 2);

    QGridLayout* grid = Grid();
    const int fileRow = grid->rowCount();
    auto* save = new QPushButton(QStringLiteral("Guardar ..."), this);
    SetControlId(save, kSaveButton);
    auto* load = new QPushButton(QStringLiteral("Carregar ..."), this);
    SetControlId(load, kLoadButton);
    grid->addWidget(save, fileRow, 0);
    grid->addWidget(load, fileRow, 1, 1, 2);
    connect(save, &QPushButton::clicked, this, [this] { OnSaveButton(); });
    connect(load, &QPushButton::clicked, this, [this] { OnLoadButton(); });

    AddToolControls(kMainTool);
    // The check box is never shown, but it has to exist: DoDataExchange refuses to run without it
    // and carries ProjectToolpath through it.
    QCheckBox* project = AddCheck(kProjectCheck, QStringLiteral("Projectar percurso no modelo 3D"));
    project->hide();
    AddMaterialLabels();
    AddNameEdit();
    AddCalculateButtons();

    for (int id : {int(kStartDepthEdit), int(kDepthEdit), int(kLengthEdit), int(kOverlapEdit), int(kStepoverEdit),
                   int(kAngleEdit)}) {
        QLineEdit* edit = Edit(id);
        edit->setMaximumWidth(kNumberEditWidth);
        // This also fires when DoDataExchange fills the edits one after the other. That does no
        // harm to the settings, since UpdateControls reads the controls and leaves m_data alone.
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
    }
    // Labels with a buddy are those AddEdit placed in front of an edit; the slider labels were
    // given word wrap when they were made.
    for (QLabel* label : findChildren<QLabel*>())
        if (label->buddy())
            label->setWordWrap(true);
    connect(pattern, &QCheckBox::toggled, this, [this](bool on) {
        m_data.SelectionIsPattern = on;
        UpdateControls();
    });
    return true;
}

bool uiTextureForm::OnInitDialog()
{
    const bool ok = uiToolpathForm::OnInitDialog();
    utFitFormToParent(this);
    return ok;
}

bool uiTextureForm::DoDataExchange(bool save)
{
    QCheckBox* pattern = Check(kPatternCheck);
    QCheckBox* project = Check(kProjectCheck);
    QLineEdit* name = Edit(kNameEdit);
    // Both arrays must keep the same order, because the loops below pair slider i with position i.
    QSlider* sliders[] = {Slider(kLengthSlider), Slider(kDepthSlider), Slider(kStepoverSlider),
                          Slider(kOverlapSlider)};
    int32_t* positions[] = {&m_data.LengthSlider, &m_data.DepthSlider, &m_data.StepoverSlider, &m_data.OverlapSlider};
    // All controls are checked before anything is copied, so a failed exchange leaves both the
    // settings and the controls as they were.
    if (!pattern || !project || !name)
        return false;
    for (QSlider* slider : sliders)
        if (!slider)
            return false;
    if (save) {
        // The sign is dropped: -2 typed as start depth is stored as 2.
        m_data.StartDepth = std::fabs(ReadLength(kStartDepthEdit));
        m_data.Depth.SetValue(ReadLength(kDepthEdit));
        m_data.Length.SetValue(ReadLength(kLengthEdit));
        // The edit shows a percentage and the settings hold a fraction, so 45 is stored as 0.45.
        // Typing 120 gives 1.2, which is cut to the maximum, and the edit is rewritten so that it
        // shows what was stored.
        double overlap = ReadLength(kOverlapEdit) / 100.0;
        if (overlap > kMaxTextureOverlap) {
            overlap = kMaxTextureOverlap;
            utSetWindowText(Edit(kOverlapEdit), QStringLiteral("99"));
        }
        m_data.Overlap.SetValue(overlap);
        m_data.Stepover.SetValue(ReadLength(kStepoverEdit));
        m_data.Angle.SetValue(ReadLength(kAngleEdit));
        for (int i = 0; i < 4; ++i)
            *positions[i] = sliders[i]->value();
        m_data.SelectionIsPattern = pattern->isChecked();
        m_data.ProjectToolpath = project->isChecked();
        m_data.Name = name->text();
    } else {
        WriteLength(kStartDepthEdit, m_data.StartDepth);
        WriteLength(kDepthEdit, m_data.Depth.GetValue());
        WriteLength(kLengthEdit, m_data.Length.GetValue());
        // The reverse of the reading branch: a stored 0.25 is shown as 25.
        WriteLength(kOverlapEdit, m_data.Overlap.GetValue() * 100.0);
        WriteLength(kStepoverEdit, m_data.Stepover.GetValue());
        WriteLength(kAngleEdit, m_data.Angle.GetValue());
        // Copies first: setting one slider reports its position into the settings at once.
        int32_t values[4];
        for (int i = 0; i < 4; ++i)
            values[i] = *positions[i];
        for (int i = 0; i < 4; ++i)
            sliders[i]->setValue(values[i]);
        pattern->setChecked(m_data.SelectionIsPattern);
        project->setChecked(m_data.ProjectToolpath);
        name->setText(m_data.Name);
    }
    return true;
}

// Slots other than the main one get an empty list, for which OnSelectTool opens no dialog.
std::vector<int> uiTextureForm::GetAllowedToolTypes(int slot) const
{
    if (slot != kMainTool)
        return {};
    return {END_MILL, RADIUSED_END_MILL, VBIT, BALL_NOSE, ENGRAVING, FORM_TOOL};
}

void uiTextureForm::ReadSettings(const QString& /*section*/)
{
    ReadTextureFormSettings(m_data);
}

void uiTextureForm::WriteSettings(const QString& /*section*/) const
{
    WriteTextureFormSettings(m_data);
}

bool uiTextureForm::ReadFromToolpath(mcToolpath* toolpath)
{
    mcTool* tool = nullptr;
    const bool ok = ReadTextureParameters(toolpath, m_data, &tool);
    // Done whether or not the read succeeded, so the form owns whatever tool came back; null
    // empties the slot.
    SetTool(kMainTool, tool);
    return ok;
}

// Reads the control rather than m_data, so the read-outs and the enabling follow each keystroke
// before any UpdateData.
double uiTextureForm::EditValue(int id) const
{
    const QWidget* edit = GetDlgItem(id);
    return edit ? utGetWindowDouble(edit) : 0.0;
}

QSlider* uiTextureForm::Slider(int id) const
{
    return qobject_cast<QSlider*>(GetDlgItem(id));
}

QString uiTextureForm::ReadoutLength(double value) const
{
    const bool inMM = InMM();
    const QString number = utFormatDouble(value, 0, inMM ? 3 : 4, 1);
    return inMM ? number + QStringLiteral(" mm") : number + QLatin1Char('"');
}

// Each variation is a percentage of the edit above its slider: with 50 in the length edit and a
// percentage of 40, the read-out shows 20. The stepover works the same way but is shown as a
// deviation to both sides, so 2 at 25 percent gives ±0.5. Missing controls count as 0 or are
// skipped.
void uiTextureForm::UpdateReadouts()
{
    auto position = [this](int id) {
        const QSlider* slider = Slider(id);
        return slider ? slider->value() : 0;
    };
    auto show = [this](int id, const QString& text) {
        if (QLabel* label = Label(id))
            label->setText(text);
    };
    show(kLengthReadout,
         ReadoutLength(EditValue(kLengthEdit) * TextureLengthPercent(position(kLengthSlider)) / 100.0));
    show(kDepthReadout, ReadoutLength(EditValue(kDepthEdit) * TextureLengthPercent(position(kDepthSlider)) / 100.0));
    show(kStepoverReadout,
         QStringLiteral("±") +
             ReadoutLength(EditValue(kStepoverEdit) * TextureStepoverPercent(position(kStepoverSlider)) / 100.0));
    show(kOverlapReadout, QString::asprintf("%d %%", position(kOverlapSlider)));
}

bool uiTextureForm::UpdateControls()
{
    // Must come first: the base enables Calculate when the required tools are set, and the
    // stricter test below then replaces that result.
    uiToolpathForm::UpdateControls();
    const bool hasTool = GetTool(kMainTool) != nullptr;
    // The isfinite test turns away infinities and NaN; zero fails too, since a length, depth or
    // stepover of 0 is not accepted.
    auto positive = [this](int id) {
        const double v = EditValue(id);
        return std::isfinite(v) && v > 0.0 && v <= kMaxTextureLength;
    };
    // Compares the magnitude, so -30 and 30 are treated alike.
    auto within = [this](int id, double limit) {
        const double v = EditValue(id);
        return std::isfinite(v) && std::fabs(v) <= limit;
    };
    // An overlap edit above 99 is refused here; the 0.99 cap applies where the edits are read otherwise.
    const double overlap = EditValue(kOverlapEdit);
    // The overlap is compared as the percentage typed: 99 passes and 99.5 does not.
    const bool valid = positive(kLengthEdit) && positive(kDepthEdit) && positive(kStepoverEdit) &&
                       std::isfinite(overlap) && overlap >= 0.0 && overlap <= 99.0 &&
                       within(kAngleEdit, kMaxTextureAngle) && within(kStartDepthEdit, kMaxTextureLength);
    const bool ready = hasTool && valid;
    for (int id : {int(kCalculateButton), int(kSaveButton)})
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(ready);
    // Loading needs only a tool, so settings that are not valid at the moment can still be
    // replaced from a file.
    if (QWidget* load = GetDlgItem(kLoadButton))
        load->setEnabled(hasTool);
    UpdateReadouts();
    const QCheckBox* pattern = Check(kPatternCheck);
    const bool patternMode = pattern && pattern->isChecked();
    // The depth edit and its slider are not in the list and stay usable in pattern mode.
    for (int id : kPatternDisabled)
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(!patternMode);
    if (QWidget* project = GetDlgItem(kProjectCheck))
        project->hide();
    return ready;
}

// Replaces the base's sequence altogether. The controls are read first because the check works on
// m_data.
bool uiTextureForm::ValidateInput()
{
    if (!UpdateData(true))
        return false;
    return ValidateTextureInput(m_data, GetTool(kMainTool));
}

// OnCalculate calls this after the input has passed and before Calculate, so the calculation
// starts from settings with the slider positions applied.
void uiTextureForm::PrepareCalculation()
{
    ApplyTextureSliders(m_data);
}

mcToolpath* uiTextureForm::Calculate(vdProgress* /*progress*/, bool /*makePreview*/)
{
    // UsesProgress is false here, so the base passes null; this local one has the texture caption
    // and closes when the method returns.
    vdProgress progress(kfxLoadString(kTextureCalculatingCaption));
    return CalculateTextureToolpath(true, m_data, GetPosData(), GetTool(kMainTool), &progress);
}

// Unlike the base, this does not ask whether to swap to the 3D view. Without a document it stops
// at once, and neither the defaults are saved nor the preview form is shown.
void uiTextureForm::OnCalculationSucceeded(mcToolpath* /*toolpath*/)
{
    StrategyHost& host = GetStrategyHost();
    CalculatorDocument* doc = host.GetDocument();
    if (!doc)
        return;
    // A simulation that is already there is kept; otherwise one is made before the 3D view comes
    // forward.
    if (!doc->HasSimulation())
        doc->SimulateToolpath();
    host.Show3dView();
    SaveDefaults();
    // The preview form takes this form's place: nothing of the form is touched afterwards.
    host.ShowToolpathPreviewForm();
}

// With a nil identifier the form counts as new again, so the next calculation no longer refers to
// the toolpath that was being edited.
void uiTextureForm::OnCalculationFailed()
{
    if (IsNewToolpath())
        return;
    UUID nil;
    utUuidCreateNil(&nil);
    SetToolpathId(nil);
}

QString uiTextureForm::InitialTextureFile() const
{
    if (!m_lastFile.isEmpty())
        return m_lastFile;
    return QDir(GetInstallFolder() + QString::fromLatin1(kVectorTexturesFolder))
        .filePath(kfxLoadString(kDefaultTextureName) + QLatin1Char('.') + QString::fromLatin1(kTextureFileExtension));
}

bool uiTextureForm::SaveTextureFile(const QString& path)
{
    if (!UpdateData(true)) {
        utMessageBoxId(kTextureInvalidSettings);
        return false;
    }
    // The leading :: selects the free function; inside the class the member of the same name would
    // hide it.
    if (!::SaveTextureFile(path, m_data, GetTool(kMainTool)))
        return false;
    // Remembered only after success, so a failed save does not change where the next dialog
    // starts.
    m_lastFile = path;
    return true;
}

bool uiTextureForm::LoadTextureFile(const QString& path)
{
    // What was typed stays where the file does not set it.
    UpdateData(true);
    if (!::LoadTextureFile(path, m_data, GetTool(kMainTool)))
        return false;
    // The loaded settings go to the controls before UpdateControls, which judges validity from the
    // controls' contents.
    UpdateData(false);
    UpdateControls();
    m_lastFile = path;
    return true;
}

void uiTextureForm::OnSaveButton()
{
    if (!GetTool(kMainTool))
        return;
    // Picker() returns the stored function and the second pair of parentheses runs it; true asks
    // for the save dialog.
    const QString path = Picker()(true, InitialTextureFile(), this);
    if (!path.isEmpty())
        SaveTextureFile(path);
}

void uiTextureForm::OnLoadButton()
{
    if (!GetTool(kMainTool))
        return;
    // Here false asks for the open dialog; the save and load dialogs start from the same
    // remembered file.
    const QString path = Picker()(false, InitialTextureFile(), this);
    if (!path.isEmpty())
        LoadTextureFile(path);
}
