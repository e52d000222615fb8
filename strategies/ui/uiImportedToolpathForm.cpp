/*
 * Lets the user change the start depth, tool and name of a toolpath that is not recalculated. The
 * toolpath is loaded into m_edit before the controls exist; the form fills them from there, and
 * typing goes straight back into m_edit so that the "Aplicar" button can follow its state. The
 * typed text is checked strictly when the user applies. Apply then hands the changes over, and the
 * host swaps this form for the preview form; cancelling goes back to the toolpath tab without
 * calling Apply.
 */
#include "strategies/ui/uiImportedToolpathForm.h"

#include "machining/mcMaterialBlock.h"
#include "machining/mcTool.h"
#include "machining/mcToolpathHost.h"
#include "resources/kfxStringTable.h"
#include "strategies/StrategyHost.h"
#include "strategies/ui/uiFormNumbers.h"
#include "strategies/ui/uiToolpathForm.h"
#include "strategies/ui/uiToolpathFormEditors.h"
#include "util/ui/utWindowHelpers.h"
#include "util/utMessageBox.h"
#include "util/utUuid.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <cmath>

namespace {

constexpr int kImportedTemplate = 345;
constexpr int kImportedCaption = 379;
constexpr int kImportedBitmap = 345;
// Stands in the tool label while m_edit holds no tool.
constexpr unsigned kNoToolString = 258;
// The largest start depth the edit takes, in the job's units.
constexpr double kLengthLimit = 100000.0;

// Editing an imported toolpath: the form loaded from it. There is no recalculation (the toolpath manager refuses
// it with message 670).
const uiToolpathEditorRegistration s_importedEditor(kImportedToolpathEditingDialog, [](mcToolpath* toolpath) {
    // Loading needs a form, since the edit object is a member of it. If loading fails the form is
    // still owned here and is deleted, and the empty result carries no form; otherwise the pointer
    // leaves in the returned structure.
    auto* form = new uiImportedToolpathForm;
    if (!form->LoadFromToolpath(toolpath)) {
        delete form;
        return uiToolpathFormShow{};
    }
    return uiToolpathFormShow{form, kImportedTemplate, kImportedCaption, kImportedBitmap};
});

} // namespace

uiImportedToolpathForm::uiImportedToolpathForm()
{
    SetFullPanel(true);
    uiAddFormAccelerators(*this);
}

uiImportedToolpathForm::~uiImportedToolpathForm() = default;

bool uiImportedToolpathForm::LoadFromToolpath(mcToolpath* toolpath)
{
    return m_edit.Load(toolpath);
}

QLineEdit* uiImportedToolpathForm::Edit(int id) const
{
    // Gives null both for a missing control and for one of another type, so callers test the
    // result before using it.
    return qobject_cast<QLineEdit*>(GetDlgItem(id));
}

QLabel* uiImportedToolpathForm::Label(int id) const
{
    return qobject_cast<QLabel*>(GetDlgItem(id));
}

bool uiImportedToolpathForm::InMM() const
{
    // Asked of the material block at every call instead of being stored, so the form keeps no copy
    // of the unit that could go stale.
    return mcGetMaterialBlock().IsInMM();
}

bool uiImportedToolpathForm::CreateControls(unsigned /*templateId*/)
{
    // Without a toolpath there is no form: the window is not made at all.
    const UUID id = m_edit.GetToolpathId();
    if (utUuidIsNil(&id)) {
        utMessageBox(QStringLiteral("uiImportedToolpathForm::OnInitDialog - no toolpath selected!"));
        return false;
    }
    auto* grid = new QGridLayout(this);
    auto addEdit = [this, grid](int id, int unitId, const QString& label) {
        const int row = grid->rowCount();
        auto* name = new QLabel(label, this);
        auto* edit = new QLineEdit(this);
        SetControlId(edit, id);
        name->setBuddy(edit);
        auto* unit = new QLabel(this);
        SetControlId(unit, unitId);
        grid->addWidget(name, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(unit, row, 2);
        // Comes after setBuddy above, because the label that may wrap is looked up by its buddy.
        uiNarrowNumberEdit(edit);
        return edit;
    };
    QLineEdit* start = addEdit(kStartDepthEdit, kStartDepthUnit, QStringLiteral("Cota Inicial (D)"));
    QLineEdit* cut = addEdit(kCutDepthEdit, kCutDepthUnit, QStringLiteral("Profundidade (C)"));
    // The cut depth is for reading: DoDataExchange fills this edit but takes nothing back from it.
    cut->setReadOnly(true);

    auto* tool = new QLabel(kfxLoadString(kNoToolString), this);
    tool->setWordWrap(true);
    tool->setAccessibleName(QStringLiteral("Ferramenta"));
    SetControlId(tool, kToolNameLabel);
    grid->addWidget(tool, grid->rowCount(), 0, 1, 3);
    int row = grid->rowCount();
    auto* select = new QPushButton(QStringLiteral("Seleccionar ..."), this);
    SetControlId(select, kSelectToolButton);
    // The select button keeps its control id but stays hidden and has no click handler; the tool
    // is changed through the edit button.
    select->hide();
    auto* edit = new QPushButton(QStringLiteral("Editar ..."), this);
    SetControlId(edit, kEditToolButton);
    grid->addWidget(select, row, 0);
    grid->addWidget(edit, row, 1);

    auto addReadout = [this, grid](int id, const QString& label) {
        const int r = grid->rowCount();
        auto* name = new QLabel(label, this);
        auto* value = new QLabel(this);
        SetControlId(value, id);
        value->setAccessibleName(label);
        grid->addWidget(name, r, 0);
        grid->addWidget(value, r, 1, 1, 2);
    };
    addReadout(kSafeZLabel, QStringLiteral("Z Segurança"));
    addReadout(kHomeLabel, QStringLiteral("Origem"));

    row = grid->rowCount();
    auto* nameLabel = new QLabel(QStringLiteral("Nome:"), this);
    auto* name = new QLineEdit(this);
    SetControlId(name, kNameEdit);
    nameLabel->setBuddy(name);
    grid->addWidget(nameLabel, row, 0);
    grid->addWidget(name, row, 1, 1, 2);

    auto* note = new QLabel(QStringLiteral("O percurso seleccionado foi criado noutro programa.\n\nApenas as "
                                           "velocidades e cota inicial podem ser alteradas aqui"),
                            this);
    note->setWordWrap(true);
    grid->addWidget(note, grid->rowCount(), 0, 1, 3);

    row = grid->rowCount();
    auto* apply = new QPushButton(QStringLiteral("Aplicar"), this);
    SetControlId(apply, kApplyButton);
    apply->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    SetControlId(cancel, kCancelButton);
    grid->addWidget(apply, row, 0);
    grid->addWidget(cancel, row, 1);

    // textEdited reports typing but not setText, so filling the form does not come through here.
    // Half-typed text such as "-" or an empty edit hands the current depth back, which keeps NaN
    // and infinity out of m_edit without a message at every key. The limit is not tested until the
    // form is applied.
    connect(start, &QLineEdit::textEdited, this, [this](const QString& text) {
        bool ok = false;
        const double v = QLocale::c().toDouble(text.trimmed(), &ok);
        m_edit.SetStartDepth(ok && std::isfinite(v) ? v : m_edit.GetStartDepth());
        UpdateControls();
    });
    connect(name, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_edit.SetName(text);
        UpdateControls();
    });
    connect(edit, &QPushButton::clicked, this, [this] { OnEditTool(); });
    connect(apply, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(cancel, &QPushButton::clicked, this, [] { GetStrategyHost().ShowToolpathTab(); });
    return true;
}

bool uiImportedToolpathForm::OnInitDialog()
{
    const bool ok = utTaskPanelDlg::OnInitDialog();
    // String 125 is the unit of a job in mm and 126 that of any other; the safe Z readout picks
    // from the same pair.
    const QString unit = kfxLoadString(InMM() ? 125 : 126);
    for (int unitId : {int(kStartDepthUnit), int(kCutDepthUnit)})
        if (QLabel* label = Label(unitId))
            label->setText(unit);
    UpdateControls();
    return ok;
}

bool uiImportedToolpathForm::DoDataExchange(bool save)
{
    QLineEdit* start = Edit(kStartDepthEdit);
    QLineEdit* cut = Edit(kCutDepthEdit);
    QLineEdit* name = Edit(kNameEdit);
    if (!start || !cut || !name)
        return false;
    const bool inMM = InMM();
    if (save) {
        // An untouched start depth must not be read back, because the edit shows it without its
        // sign: a stored -2.5 appears as 2.5, and saving that text would turn the depth around.
        // Once changed, the text has to pass the check, and a refusal stops the whole save.
        if (m_edit.IsStartDepthChanged()) {
            double depth = 0.0;
            if (!uiReadCheckedNumber(start, QStringLiteral("Cota Inicial (D)"), kLengthLimit, depth))
                return false;
            m_edit.SetStartDepth(depth);
        }
        // The name reaches m_edit untrimmed while it is typed; the spaces around it come off here.
        if (m_edit.IsNameChanged())
            m_edit.SetName(name->text().trimmed());
        return true;
    }
    utSetWindowDouble(start, std::fabs(m_edit.GetStartDepth()), inMM, -1);
    utSetWindowDouble(cut, m_edit.GetCutDepth(), inMM, -1);
    name->setText(m_edit.GetName());
    const mcToolpathPosData& setup = m_edit.GetSetup();
    // Three decimals in mm and four otherwise, so 5 reads "5.000" in a metric job and 0.25 reads
    // "0.2500" in the other. The home position below keeps two decimals in both.
    if (QLabel* safe = Label(kSafeZLabel))
        safe->setText(QString::number(setup.GetSafeZ(), 'f', inMM ? 3 : 4) + u' ' + kfxLoadString(inMM ? 125 : 126));
    if (QLabel* home = Label(kHomeLabel))
        home->setText(QString::asprintf("X:%4.2f Y:%4.2f Z:%4.2f", double(setup.m_homeX), double(setup.m_homeY),
                                        double(setup.m_homeZ)));
    return true;
}

bool uiImportedToolpathForm::UpdateControls()
{
    // Run after every edit and tool change, since the button states are derived from m_edit and
    // not from the controls. The return value tells whether a tool is set, not whether applying is
    // possible.
    const mcTool* tool = m_edit.GetTool();
    if (QLabel* name = Label(kToolNameLabel))
        name->setText(tool ? tool->GetName() : kfxLoadString(kNoToolString));
    if (QWidget* edit = GetDlgItem(kEditToolButton))
        edit->setEnabled(tool != nullptr);
    if (QWidget* apply = GetDlgItem(kApplyButton))
        apply->setEnabled(m_edit.CanApply());
    return tool != nullptr;
}

void uiImportedToolpathForm::OnEditTool()
{
    const mcTool* tool = m_edit.GetTool();
    if (!tool)
        return;
    mcToolDbEditor::Options options;
    options.allowedTypes = {END_MILL, RADIUSED_END_MILL, VBIT, BALL_NOSE, ENGRAVING, RADIUSED_ENGRAVING, FORM_TOOL};
    // The two options steer the dialog differently: currentTool marks the tool to start from when
    // selecting, toolToEdit opens it for editing. One of them is set, never both.
    if (mcHostIsShiftAndControlDown())
        options.currentTool = tool;
    else
        options.toolToEdit = tool;
    // Uses the picker shared with the other toolpath forms, here limited to the types listed
    // above. A null result leaves the form's tool as it was.
    std::unique_ptr<mcTool> chosen = uiToolpathForm::GetToolPicker()(options, this);
    if (!chosen)
        return;
    // Ownership of the new tool passes to m_edit. The pointer fetched at the top may no longer be
    // valid after this and must not be used again.
    m_edit.SetTool(std::move(chosen));
    UpdateControls();
}

void uiImportedToolpathForm::OnApply()
{
    // Reads the controls through DoDataExchange; a start depth that is refused has already shown
    // its message, so nothing more is said here.
    if (!UpdateData(true))
        return;
    // Showing the preview form has to stay the last step, because it takes the place of this form
    // and no member should be touched afterwards. If Apply returns false the form stays open with
    // its input.
    if (m_edit.Apply())
        GetStrategyHost().ShowToolpathPreviewForm();
}
