/*
 * Runs the panel that copies an object, or circles, along selected vectors. The panel only holds
 * the controls; m_logic keeps the options, decides whether a copy is possible and makes it. Radio
 * buttons and check boxes reach m_logic as soon as they are toggled, while typed numbers are taken
 * only when DoDataExchange(true) runs at the start of a copy. UpdateControls then derives the
 * enabled state from m_logic, so it has to run after each change of the options or the selection.
 * Two guards are shared: m_updating while the form writes its own controls, and m_logic.busy while
 * a copy runs.
 */
#include "forms/ui/uiPasteAlongVectors.h"

#include "forms/ui/uiUpDown.h"
#include "util/ui/utWindowHelpers.h"
#include "view2d/vcViewDocument.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cmath>

uiPasteAlongVectors::uiPasteAlongVectors(vcViewDocument* doc)
    : uiDrawingFormBase(doc, QStringLiteral("vcSelectTool"), true), m_logic(doc)
{
    SetFullPanel(true);
}

uiPasteAlongVectors::~uiPasteAlongVectors() = default;

QCheckBox* uiPasteAlongVectors::Box(int id) const
{
    return qobject_cast<QCheckBox*>(GetDlgItem(id));
}

bool uiPasteAlongVectors::CreateControls(unsigned)
{
    auto* grid = new QGridLayout(this);
    auto radio = [this](int id, const QString& text) {
        QRadioButton* r = AddRadio(id, text);
        r->setAccessibleName(text);
        // Choosing one radio button toggles two, the one going off and the one coming on. Reacting
        // only to the latter handles each choice once.
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                OptionsChanged();
        });
        return r;
    };
    auto box = [this, grid](int id, const QString& text) {
        auto* b = new QCheckBox(text, this);
        SetControlId(b, id);
        b->setAccessibleName(text);
        // rowCount() is one past the last row, so each box lands below what was added before it.
        // The order of the calls below is therefore the order on the panel.
        grid->addWidget(b, grid->rowCount(), 0, 1, 3);
        connect(b, &QCheckBox::toggled, this, [this] { OptionsChanged(); });
        return b;
    };
    auto named = [this](int id, const QString& label, int labelId, int unitId, const QString& name) {
        QLineEdit* e = AddEdit(id, label, labelId, unitId);
        e->setAccessibleName(name);
        // An id of 0 means the field has no unit label, as with the number of copies, so there is
        // nothing to look up.
        if (unitId)
            GetDlgItem(unitId)->setAccessibleName(QStringLiteral("Unidade"));
        return e;
    };
    QRadioButton* object = radio(kCopyObjectRadio, QStringLiteral("Copiar objecto"));
    auto* hint = new QLabel(QStringLiteral("Seleccione o objecto a copiar e em seguida um ou mais vectores para "
                                           "copiar ao longo."),
                            this);
    hint->setWordWrap(true);
    SetControlId(hint, kHint);
    grid->addWidget(hint, grid->rowCount(), 0, 1, 3);
    QRadioButton* circles = radio(kCirclesRadio, QString::fromUtf8("Copiar Círculos"));
    named(kDiameterEdit, QString::fromUtf8("Diâmetro"), kDiameterLabel, kDiameterUnit, QString::fromUtf8("Diâmetro"));
    auto* specify = new QLabel(QStringLiteral("Especificar ..."), this);
    SetControlId(specify, kSpecifyLabel);
    grid->addWidget(specify, grid->rowCount(), 0, 1, 3);
    QRadioButton* byDistance = radio(kDistanceRadio, QString::fromUtf8("Distância entre cópias"));
    named(kDistanceEdit, QString(), 0, kDistanceUnit, QString::fromUtf8("Distância entre cópias"));
    box(kEvenBox, QString::fromUtf8("Forçar espaço igual"));
    QRadioButton* byCount = radio(kCountRadio, QString::fromUtf8("Número de cópias"));
    QLineEdit* count = named(kCountEdit, QString(), 0, 0, QString::fromUtf8("Número de cópias"));
    uiAddCountSpin(this, kCountSpin, count, 1, uiEditFormSupport::kLargestCount + 1, [] {
    })->setAccessibleName(QString::fromUtf8("Número de cópias"));
    box(kAlignBox, QStringLiteral("Alinhar vectores com a curva"));
    box(kNewLayerBox, QString::fromUtf8("Criar cópias numa nova camada"));
    // Qt treats ungrouped radio buttons of one parent as a single exclusive set. Without these two
    // groups, choosing the distance would clear the choice between object and circles.
    for (auto pair : {std::pair{object, circles}, std::pair{byDistance, byCount}}) {
        auto* group = new QButtonGroup(this);
        group->addButton(pair.first);
        group->addButton(pair.second);
    }
    AddRunButtons(
        QStringLiteral("Copiar"), [this] { OnCopy(); }, [this] { return m_logic.busy; });
    return true;
}

bool uiPasteAlongVectors::OnInitDialog()
{
    const bool ok = uiDrawingFormBase::OnInitDialog();
    if (m_doc)
        m_doc->ActivateSelectTool(0, false);
    // Writing the controls suppresses OptionsChanged, so the enabled state has to be brought up to
    // date by the call that follows.
    DoDataExchange(false);
    UpdateControls();
    return ok;
}

bool uiPasteAlongVectors::DoDataExchange(bool saveAndValidate)
{
    if (!Radio(kCopyObjectRadio))
        return false;
    uiPasteAlongVectorsLogic& v = m_logic;
    if (!saveAndValidate) {
        // setChecked emits toggled at once, and OptionsChanged would copy all the boxes back into
        // m_logic. Writing the first radio button would then overwrite evenSpacing with the old
        // state of a box not yet written.
        ++m_updating;
        Radio(v.copyObject ? kCopyObjectRadio : kCirclesRadio)->setChecked(true);
        Radio(v.useDistance ? kDistanceRadio : kCountRadio)->setChecked(true);
        WriteLength(kDiameterEdit, v.circleDiameter);
        WriteLength(kDistanceEdit, v.distance);
        utSetWindowInt(Edit(kCountEdit), v.numberOfCopies);
        Box(kEvenBox)->setChecked(v.evenSpacing);
        Box(kAlignBox)->setChecked(v.alignCopies);
        Box(kNewLayerBox)->setChecked(v.newLayer);
        --m_updating;
        return true;
    }
    // A field that fails the check stops the exchange before anything is stored, so m_logic keeps
    // its former values.
    if (!CheckValueFields())
        return false;
    v.copyObject = Radio(kCopyObjectRadio)->isChecked();
    v.useDistance = Radio(kDistanceRadio)->isChecked();
    v.evenSpacing = Box(kEvenBox)->isChecked();
    v.alignCopies = Box(kAlignBox)->isChecked();
    v.newLayer = Box(kNewLayerBox)->isChecked();
    // Lengths of 0 or less become the unit defaults, counts below 1 become 1; the edit shows what is used.
    auto length = [this](int id, double def, double& member) {
        const double typed = ReadLength(id);
        // A length above kLargestLength also falls back to the default, not to the limit. The
        // field is rewritten only when the value used differs from the typed one.
        member = typed > 0.0 && typed <= uiEditFormSupport::kLargestLength ? typed : def;
        if (member != typed)
            WriteLength(id, member);
    };
    length(kDiameterEdit, v.DefaultDiameter(), v.circleDiameter);
    length(kDistanceEdit, v.DefaultDistance(), v.distance);
    // The fraction is dropped before clamping: 3.7 gives 3, and 0.5 gives 0 and then 1. Unlike the
    // lengths, a count that is too large becomes the limit. Clamping first also keeps the
    // conversion to int in range.
    const double typed = std::trunc(ReadLength(kCountEdit));
    v.numberOfCopies = int(std::clamp(typed, 1.0, double(uiEditFormSupport::kLargestCount)));
    // The field is read again because typed has already lost its fraction. For 3.7 the comparison
    // is 3 against 3.7, so the field is corrected to 3.
    if (double(v.numberOfCopies) != ReadLength(kCountEdit))
        utSetWindowInt(Edit(kCountEdit), v.numberOfCopies);
    return true;
}

void uiPasteAlongVectors::OptionsChanged()
{
    // CreateControls makes the new-layer box last of those read here, so its presence shows that
    // the others exist too. Toggles that arrive earlier are ignored.
    if (m_updating || !Box(kNewLayerBox))
        return;
    m_logic.copyObject = Radio(kCopyObjectRadio)->isChecked();
    m_logic.useDistance = Radio(kDistanceRadio)->isChecked();
    m_logic.evenSpacing = Box(kEvenBox)->isChecked();
    m_logic.alignCopies = Box(kAlignBox)->isChecked();
    m_logic.newLayer = Box(kNewLayerBox)->isChecked();
    UpdateControls();
}

bool uiPasteAlongVectors::UpdateControls()
{
    // The button with id 1 is missing until the controls have been built; false tells the caller
    // that nothing was updated.
    if (!Button(1))
        return false;
    const bool object = m_logic.copyObject;
    GetDlgItem(kHint)->setEnabled(object);
    for (int id : {int(kDiameterEdit), int(kDiameterLabel), int(kDiameterUnit)})
        GetDlgItem(id)->setEnabled(!object);
    // CanPaste governs the spacing controls and the button, and useDistance then picks which of
    // the two value fields is open. The choice between object and circles is not disabled here, so
    // the user can still change it when no copy is possible.
    const bool can = m_logic.CanPaste();
    for (int id : {int(kSpecifyLabel), int(kDistanceRadio), int(kCountRadio)})
        GetDlgItem(id)->setEnabled(can);
    const bool byDistance = m_logic.useDistance;
    for (int id : {int(kDistanceEdit), int(kDistanceUnit), int(kEvenBox)})
        GetDlgItem(id)->setEnabled(can && byDistance);
    for (int id : {int(kCountEdit), int(kCountSpin)})
        GetDlgItem(id)->setEnabled(can && !byDistance);
    Button(1)->setEnabled(can);
    return true;
}

void uiPasteAlongVectors::SelectionChanged()
{
    // Selection changes that arrive during a copy are not passed on to m_logic; OnCopy refreshes
    // the controls once the copy is over.
    if (m_logic.busy)
        return;
    m_logic.SelectionChanged();
    UpdateControls();
}

void uiPasteAlongVectors::OnCopy()
{
    // The last result is cleared before the checks, so a refused start leaves an empty result and
    // not the previous one. A call during a running copy leaves it untouched.
    if (!m_logic.busy)
        m_lastRun = {};
    if (m_logic.busy || !DoDataExchange(true))
        return;
    // Asked only after the exchange, so that the answer rests on the options now shown in the
    // panel.
    if (!m_logic.CanPaste())
        return;
    m_lastRun = m_logic.Copy(m_progress);
    UpdateControls();
}
