/*
 * Takes the depths and cut direction of a prism carving, with its V-bit, and turns them into a
 * toolpath. Two static registrations lead in: one makes an empty form for the command, the other a
 * form loaded from an existing toolpath, and the second can also recalculate without a form. The
 * constructor, the stored settings, a toolpath being read and the controls write into m_data, and
 * validation and calculation take their values from there, so the controls have to be saved into
 * it first. The tool travels separately, in the base form's tool slot.
 */
#include "strategies/ui/uiBevelCarveForm.h"

#include "machining/mcTool.h"
#include "machining/mcToolpathManager.h"
#include "strategies/PrismCarvingToolpath.h"
#include "strategies/ToolpathDefaultName.h"
#include "strategies/ui/uiFormNumbers.h"
#include "strategies/ui/uiToolpathFormEditors.h"
#include "strategies/ui/uiToolpathFormRegistry.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace {

constexpr int kPrismCommand = 33241;
constexpr int kPrismTemplate = 564;
constexpr int kPrismCaption = 703;
constexpr int kPrismBitmap = 564;
// The largest depth the edits take, in the job's units.
constexpr double kLengthLimit = 100000.0;

// This object is constructed during static initialisation, before a QApplication can exist, so the
// widget is created inside the lambda and not here.
const uiToolpathFormRegistration s_prismCommand(kPrismCommand, [] {
    return uiToolpathFormShow{new uiBevelCarveForm, kPrismTemplate, kPrismCaption, kPrismBitmap};
});

// Editing a prism carving toolpath: a form loaded from it; Recalculate All through its Read function and calculator.
const uiToolpathEditorRegistration s_prismEditor(
    kBevelCarveFormSection,
    [](mcToolpath* toolpath) {
        // Until the load succeeds this lambda alone holds the form, so a failure deletes it here
        // and returns an empty result.
        auto* form = new uiBevelCarveForm;
        if (!form->LoadFromToolpath(toolpath)) {
            delete form;
            return uiToolpathFormShow{};
        }
        return uiToolpathFormShow{form, kPrismTemplate, kPrismCaption, kPrismBitmap};
    },
    [](mcToolpath* toolpath, const mcToolpathPosData& setup, utProgressBar*) {
        return RecalculatePrismCarvingToolpath(toolpath, setup);
    });

} // namespace

uiBevelCarveForm::uiBevelCarveForm() : uiToolpathForm(QString::fromLatin1(kBevelCarveFormSection))
{
    // A new form starts with climb cutting until its settings section says otherwise.
    m_data.CutDirection = 0;
    const QString name = MakeDefaultToolpathName(kBevelCarveNameFormat, BevelCarveNameCounter);
    if (!name.isEmpty())
        m_data.Name = name;
}

uiBevelCarveForm::~uiBevelCarveForm() = default;

// The full prism button takes grid->rowCount() as its row and so lands below the two depth edits;
// moving these calls changes the layout on screen.
bool uiBevelCarveForm::CreateControls(unsigned /*templateId*/)
{
    AddHeading(kDepthsHeading, QStringLiteral("Profundidades de Corte"));
    AddEdit(kStartDepthEdit, QStringLiteral("Cota Inicial (D)"), 0, kStartDepthUnit);
    AddEdit(kCutDepthEdit, QStringLiteral("Profundidade"), 0, kCutDepthUnit);
    QGridLayout* grid = Grid();
    auto* full = new QPushButton(QStringLiteral("Definir Profundidade para Prisma Total"), this);
    SetControlId(full, kFullPrismButton);
    grid->addWidget(full, grid->rowCount(), 0, 1, 3);
    connect(full, &QPushButton::clicked, this, [this] { OnFullPrismDepth(); });

    AddHeading(kDirectionHeading, QStringLiteral("Direcção"));
    // The button ids 0 and 1 are the CutDirection values themselves. A change of choice signals
    // twice, once for the button going off, so the handler stores the id when checked is true.
    m_direction = new QButtonGroup(this);
    m_direction->addButton(AddRadio(kClimbRadio, QStringLiteral("Subida"), 0), 0);
    m_direction->addButton(AddRadio(kConventionalRadio, QStringLiteral("Convencional"), 1), 1);
    connect(m_direction, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            m_data.CutDirection = id;
    });

    AddToolControls(kMainTool);
    AddMaterialLabels();
    AddNameEdit();
    AddCalculateButtons();
    for (int id : {int(kStartDepthEdit), int(kCutDepthEdit)})
        uiNarrowNumberEdit(Edit(id));
    return true;
}

// On saving, both depths are read into locals before m_data is touched, so a good start depth next
// to a rejected cut depth leaves the old pair in place.
bool uiBevelCarveForm::DoDataExchange(bool save)
{
    QLineEdit* name = Edit(kNameEdit);
    if (!name || !m_direction)
        return false;
    if (save) {
        double start = 0.0, cut = 0.0;
        if (!uiReadCheckedNumber(Edit(kStartDepthEdit), QStringLiteral("Cota Inicial (D)"), kLengthLimit, start) ||
            !uiReadCheckedNumber(Edit(kCutDepthEdit), QStringLiteral("Profundidade"), kLengthLimit, cut))
            return false;
        // Depths are kept as magnitudes: -3 typed is stored as 3.
        m_data.StartDepth = std::fabs(start);
        m_data.CutDepth = std::fabs(cut);
        // checkedId() is -1 when no button is checked, which becomes 0, climb.
        m_data.CutDirection = m_direction->checkedId() == 1 ? 1 : 0;
        m_data.Name = name->text();
    } else {
        WriteLength(kStartDepthEdit, m_data.StartDepth);
        WriteLength(kCutDepthEdit, m_data.CutDepth);
        if (QAbstractButton* button = m_direction->button(m_data.CutDirection == 1 ? 1 : 0))
            button->setChecked(true);
        name->setText(m_data.Name);
    }
    return true;
}

// The result goes into both m_data and the edit, because the next save reads the edit again and
// would otherwise bring back the old depth. A depth of 0 or less changes neither.
void uiBevelCarveForm::OnFullPrismDepth()
{
    if (!UpdateData(true) || !ValidateTool(kMainTool))
        return;
    const double depth = ComputeMinimumBevelDepth(GetTool(kMainTool), true);
    if (depth > 0.0) {
        m_data.CutDepth = depth;
        WriteLength(kCutDepthEdit, depth);
    }
}

std::vector<int> uiBevelCarveForm::GetAllowedToolTypes(int slot) const
{
    if (slot != kMainTool)
        return {};
    return {VBIT};
}

void uiBevelCarveForm::ReadSettings(const QString& /*section*/)
{
    ReadBevelCarveFormSettings(m_data);
}

void uiBevelCarveForm::WriteSettings(const QString& /*section*/) const
{
    WriteBevelCarveFormSettings(m_data);
}

// The slot is set even when the read fails, with null if the read supplied no tool; the caller
// learns of the failure from the return value.
bool uiBevelCarveForm::ReadFromToolpath(mcToolpath* toolpath)
{
    mcTool* tool = nullptr;
    const bool ok = ReadPrismCarvingParameters(toolpath, m_data, &tool);
    SetTool(kMainTool, tool);
    return ok;
}

bool uiBevelCarveForm::ValidateStrategy()
{
    return ConfirmPrismMaterialDepth(m_data);
}

mcToolpath* uiBevelCarveForm::Calculate(vdProgress* /*progress*/, bool makePreview)
{
    return CalculatePrismCarvingToolpath(true, &m_data, &GetPosData(), GetTool(kMainTool), nullptr, makePreview);
}

// Two conditions must hold to skip the base handling: the form edits an existing toolpath, and the
// manager still finds that toolpath by its id.
void uiBevelCarveForm::OnCalculationFailed()
{
    // A toolpath the calculation left in place (the flat top declined) keeps its preview and stays edited.
    if (!IsNewToolpath() && mcGetToolpathManager().FindToolpath(GetToolpathId()))
        return;
    uiToolpathForm::OnCalculationFailed();
}
