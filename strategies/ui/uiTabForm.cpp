/*
 * Runs the form that adds tabs to the selected vectors, by a fixed count or by a distance with a
 * least and a greatest count. Settings come from the registry, then from the dialog state if there
 * is one, and live in m_tabs, which DoDataExchange keeps in step with the controls. OnAddTabs
 * stores them and hands limited values to the document. OnCancel restores the selection tool and
 * then shows either the toolpath tab or a profile form that takes over the state. Three flags keep
 * closing and tool restoring from happening twice.
 */
#include "strategies/ui/uiTabForm.h"

#include "resources/kfxStringTable.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/StrategyHost.h"
#include "strategies/ui/uiProfileMachineForm.h"
#include "strategies/ui/uiProfilePage.h"
#include "strategies/ui/uiToolpathDialogData.h"
#include "strategies/ui/uiToolpathFormRegistry.h"
#include "util/ui/utFormFit.h"
#include "util/ui/utWindowHelpers.h"
#include "util/utUnits.h"

#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <functional>

namespace {

constexpr unsigned kUnitsMM = 125;
constexpr unsigned kUnitsInch = 126;

// The arrows beside a count: each step is handed to the form, which decides the new count.
class uiTabSpin : public QAbstractSpinBox
{
public:
    // Too narrow for a number on purpose: the count is shown and typed in the edit beside it, and
    // this widget only supplies the arrows.
    explicit uiTabSpin(QWidget* parent) : QAbstractSpinBox(parent)
    {
        setFixedWidth(20);
        lineEdit()->setReadOnly(true);
    }
    std::function<void(int)> stepped;
    // Holds no value of its own and only passes the step on; nothing happens until countRow has
    // set the callback.
    void stepBy(int steps) override
    {
        if (stepped)
            stepped(steps);
    }

protected:
    // Both arrows stay enabled at the limits, because OnSpin is what keeps the counts in range.
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
};

// Opened by the command, the form has no dialog state, so OnCancel ends at the toolpath tab
// instead of a profile form.
uiToolpathFormRegistration registration(uiTabForm::kCommand, [] {
    return uiToolpathFormShow{new uiTabForm(nullptr), int(uiTabForm::kTemplate), int(uiTabForm::kCaption),
                              int(uiTabForm::kTemplate)};
});

} // namespace

uiTabForm::uiTabForm(uiToolpathDialogData* state, QWidget* parent) : utTaskPanelDlg(parent), m_state(state)
{
    SetFullPanel(true);
    setAccessibleName(kfxLoadString(kCaption));
}

uiTabForm::~uiTabForm()
{
    // Raised first, so an OnCancel that arrives during destruction returns at once. A form deleted
    // without OnCancel still gives the selection tool back here, unless another tool's choice
    // closed it.
    m_closing = true;
    if (!m_closedByToolSwitch && !m_selectToolRestored)
        if (CalculatorDocument* doc = GetStrategyHost().GetDocument())
            doc->ActivateSelectTool();
    // Clears the registration only if it is still this form's, so a form registered since then is
    // left in place.
    if (vcToolpathTabTool::GetOpenForm() == this)
        vcToolpathTabTool::SetOpenForm(nullptr);
}

bool uiTabForm::CreateControls(unsigned /*templateId*/)
{
    auto* grid = new QGridLayout(this);
    const auto label = [&](int id, const QString& text, bool bold = false) {
        uiAddRowLabel(grid, this, id, text, bold, 3);
    };
    // Adds one row of name, edit and arrows. The arrows know only their own id; OnSpin finds the
    // edit that belongs to it, so a new row needs a case there too.
    const auto countRow = [&](int editId, int spinId, const QString& text) {
        const int row = grid->rowCount();
        auto* name = new QLabel(text, this);
        auto* edit = new QLineEdit(this);
        SetControlId(edit, editId);
        name->setBuddy(edit);
        auto* spin = new uiTabSpin(this);
        SetControlId(spin, spinId);
        spin->setAccessibleName(text);
        // Captures the id by value, because the callback outlives this function while the
        // enclosing lambda holds references.
        spin->stepped = [this, spinId](int steps) { OnSpin(spinId, steps); };
        grid->addWidget(name, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(spin, row, 2);
    };

    label(1229, QStringLiteral("Adicionar Pontes Automaticamente"), true);
    m_kind = new QButtonGroup(this);
    auto* byNumber = new QRadioButton(QStringLiteral("Número Constante"), this);
    SetControlId(byNumber, kConstantNumber);
    // The button ids 0 and 1 are the values of AutoTabTypeIndex, 0 for a constant number and 1 for
    // a constant distance.
    m_kind->addButton(byNumber, 0);
    grid->addWidget(byNumber, grid->rowCount(), 0, 1, 3);
    countRow(kNumTabs, kNumTabsSpin, QStringLiteral("Número de pontes"));
    auto* byDistance = new QRadioButton(QStringLiteral("Distância constante entre pontes"), this);
    SetControlId(byDistance, kConstantDistance);
    m_kind->addButton(byDistance, 1);
    grid->addWidget(byDistance, grid->rowCount(), 0, 1, 3);
    {
        const int row = grid->rowCount();
        auto* name = new QLabel(QStringLiteral("Distância"), this);
        auto* edit = new QLineEdit(this);
        SetControlId(edit, kTabDistance);
        name->setBuddy(edit);
        auto* unit = new QLabel(kfxLoadString(InMM() ? kUnitsMM : kUnitsInch), this);
        SetControlId(unit, kDistanceUnits);
        grid->addWidget(name, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(unit, row, 2);
    }
    countRow(kMinNumTabs, kMinNumTabsSpin, QStringLiteral("Nr. Minimo"));
    countRow(kMaxNumTabs, kMaxNumTabsSpin, QStringLiteral("Nr. Máximo"));
    auto* atStart = new QCheckBox(QStringLiteral("Primeira ponte no ponto inicial"), this);
    SetControlId(atStart, kTabAtStart);
    grid->addWidget(atStart, grid->rowCount(), 0, 1, 3);
    auto* add = new QPushButton(QStringLiteral("Adicionar Pontes"), this);
    SetControlId(add, kAddTabs);
    grid->addWidget(add, grid->rowCount(), 0, 1, 2);

    label(1230, QStringLiteral("Introdução interactiva de pontes"), true);
    label(1224, QStringLiteral("Adicionar Ponte - Clique num vector seleccionado para inserir uma ponte na posição "
                               "do cursor"));
    label(1226, QStringLiteral("Apagar uma Ponte Existente - Clique na Ponte."));
    label(1227, QStringLiteral("Mover Ponte - Clique na ponte e arraste-a para a nova posição com o botão premido"));
    label(1228, QStringLiteral("Seleccionar e desseleccionar Vectores - Prima Shift enquanto clica no vector"));
    auto* deleteAll = new QPushButton(QStringLiteral("Apagar Todas as Pontes"), this);
    SetControlId(deleteAll, kDeleteAllTabs);
    grid->addWidget(deleteAll, grid->rowCount(), 0, 1, 2);
    auto* close = new QPushButton(QStringLiteral("Fechar"), this);
    SetControlId(close, kClose);
    grid->addWidget(close, grid->rowCount(), 0, 1, 2);

    connect(m_kind, &QButtonGroup::idToggled, this, [this](int kind, bool checked) {
        // Switching the choice sends one signal for each button; the one for the button going off
        // is ignored.
        if (!checked)
            return;
        m_tabs.AutoTabTypeIndex = kind;
        UpdateControls();
    });
    connect(add, &QPushButton::clicked, this, [this] { OnAddTabs(); });
    connect(deleteAll, &QPushButton::clicked, this, [this] { OnDeleteAllTabs(); });
    connect(close, &QPushButton::clicked, this, [this] { Close(); });
    return true;
}

bool uiTabForm::DoDataExchange(bool save)
{
    QLineEdit* num = qobject_cast<QLineEdit*>(GetDlgItem(kNumTabs));
    QLineEdit* distance = qobject_cast<QLineEdit*>(GetDlgItem(kTabDistance));
    QLineEdit* least = qobject_cast<QLineEdit*>(GetDlgItem(kMinNumTabs));
    QLineEdit* most = qobject_cast<QLineEdit*>(GetDlgItem(kMaxNumTabs));
    auto* atStart = qobject_cast<QCheckBox*>(GetDlgItem(kTabAtStart));
    // Refuses the exchange unless every control exists, so the data is never filled from only part
    // of the form.
    if (!num || !distance || !least || !most || !atStart || !m_kind)
        return false;
    if (save) {
        // checkedId is -1 while neither button is checked; the stored kind is kept then.
        if (m_kind->checkedId() >= 0)
            m_tabs.AutoTabTypeIndex = m_kind->checkedId();
        m_tabs.NumTabs = utGetWindowInt(num);
        m_tabs.TabDistance = utGetWindowDouble(distance);
        m_tabs.MinNumTabs = utGetWindowInt(least);
        m_tabs.MaxNumTabs = utGetWindowInt(most);
        m_tabs.TabAtStart = atStart->isChecked();
    } else {
        // Without the blocker, checking a button would run UpdateControls, whose UpdateData(true)
        // reads the edits before they are filled below and so overwrites the loaded counts with
        // the old text.
        const QSignalBlocker blocker(m_kind);
        if (QAbstractButton* kind = m_kind->button(m_tabs.AutoTabTypeIndex))
            kind->setChecked(true);
        utSetWindowInt(num, m_tabs.NumTabs);
        utSetWindowDouble(distance, m_tabs.TabDistance, InMM(), -1);
        utSetWindowInt(least, m_tabs.MinNumTabs);
        utSetWindowInt(most, m_tabs.MaxNumTabs);
        atStart->setChecked(m_tabs.TabAtStart);
    }
    return true;
}

bool uiTabForm::OnInitDialog()
{
    // The registry values are the starting point; the state is read after them, so what it
    // supplies replaces them. Both reads must come before the base call, which leads to the
    // controls being filled.
    m_tabs.ReadFromRegistry(QString::fromLatin1(kSection));
    if (m_state)
        m_tabs.ReadParameters(m_state.get());
    const bool ok = utTaskPanelDlg::OnInitDialog();
    UpdateData(true);
    if (auto* unit = qobject_cast<QLabel*>(GetDlgItem(kDistanceUnits)))
        unit->setText(kfxLoadString(InMM() ? kUnitsMM : kUnitsInch));
    UpdateControls();
    // Every text, the help text of the tool too, shows whole at the tool box's width.
    utFitFormToParent(this);
    // Registered before the tab tool becomes current, so GetOpenForm already returns this form
    // when the document switches tools.
    vcToolpathTabTool::SetOpenForm(this);
    StrategyHost& host = GetStrategyHost();
    if (CalculatorDocument* doc = host.GetDocument())
        doc->SetCurrentTool(QString::fromLatin1(kTabToolName));
    host.PostCommand(kShow2dViewCommand);
    return ok;
}

bool uiTabForm::UpdateControls()
{
    // Reads the controls first, so the rows follow the kind now checked.
    UpdateData(true);
    const bool job = GetStrategyHost().GetDocument() != nullptr;
    for (int id : {kAddTabs, kDeleteAllTabs})
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(job);
    // Without a document only the two action buttons are switched off; the count and distance rows
    // keep the state they had.
    if (!job)
        return false;
    const bool byNumber = m_tabs.AutoTabTypeIndex == 0;
    for (int id : {kNumTabs, kNumTabsSpin})
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(byNumber);
    for (int id : {kTabDistance, kDistanceUnits, kMinNumTabs, kMinNumTabsSpin, kMaxNumTabs, kMaxNumTabsSpin})
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(!byNumber);
    return true;
}

void uiTabForm::OnSpin(int spinId, int steps)
{
    // The platform's arrows propose a change whose sign is the opposite of the steps; one not above 0 is up.
    const int change = steps >= 0 ? 1 : -1;
    // Takes in a number typed but not yet read, so the step starts from what the edit shows. One
    // call changes the count by 1, however many steps it reports.
    UpdateData(true);
    int editId = 0;
    int value = 0;
    switch (spinId) {
    case kNumTabsSpin:
        editId = kNumTabs;
        // Stays within 1 to 100: stepping down from 1 leaves 1.
        value = std::clamp(m_tabs.NumTabs + change, 1, 100);
        m_tabs.NumTabs = value;
        break;
    case kMinNumTabsSpin:
        editId = kMinNumTabs;
        // The least count cannot pass the greatest: with both at 3, a step up gives 4 and is cut
        // back to 3.
        value = std::min(std::clamp(m_tabs.MinNumTabs + change, 0, 100), m_tabs.MaxNumTabs);
        m_tabs.MinNumTabs = value;
        break;
    case kMaxNumTabsSpin:
        editId = kMaxNumTabs;
        // The mirror of the case above: with both at 3, a step down gives 2 and is raised to 3
        // again.
        value = std::max(std::clamp(m_tabs.MaxNumTabs + change, 0, 100), m_tabs.MinNumTabs);
        m_tabs.MaxNumTabs = value;
        break;
    default:
        return;
    }
    // Only the edit that was stepped is rewritten; the other controls keep their text as typed.
    if (QWidget* edit = GetDlgItem(editId))
        utSetWindowInt(edit, value);
}

void uiTabForm::OnAddTabs()
{
    CalculatorDocument* doc = GetStrategyHost().GetDocument();
    if (!doc)
        return;
    UpdateData(true);
    // Saves the settings as read from the controls; the limits below act on local values and do
    // not reach the registry or the state.
    m_tabs.WriteToRegistry(QString::fromLatin1(kSection));
    if (m_state)
        m_tabs.WriteParameters(m_state.get());
    double distance = 0.0;
    int least = 0;
    int most = 0;
    // A distance of 0 or less, or NaN, cannot space tabs, so the constant number is used even in
    // distance mode. A count of 0 becomes 1 and 250 becomes 100, and the distance passed on stays
    // 0.
    if (m_tabs.AutoTabTypeIndex == 0 || !(m_tabs.TabDistance > 0.0)) {
        least = most = std::clamp(m_tabs.NumTabs, 1, 100);
    } else {
        // The greatest count is cut to 100, then raised to the least and to at least 1. A least of
        // 5 with a greatest of 3 gives 5 and 5; 0 with 0 gives 0 and 1.
        least = std::max(m_tabs.MinNumTabs, 0);
        most = std::max(std::max(std::min(m_tabs.MaxNumTabs, 100), least), 1);
        distance = m_tabs.TabDistance;
    }
    doc->AddTabsToSelection(distance, least, most, m_tabs.TabAtStart);
    doc->RedrawView(false);
}

void uiTabForm::OnDeleteAllTabs()
{
    CalculatorDocument* doc = GetStrategyHost().GetDocument();
    if (!doc)
        return;
    // Deleting uses the same call with both counts 0. OnAddTabs cannot produce that by accident,
    // as its greatest count is at least 1.
    doc->AddTabsToSelection(0.0, 0, 0, false);
    doc->RedrawView(false);
}

void uiTabForm::CloseForToolSwitch()
{
    // Set before OnCancel, so that neither it nor the destructor activates the selection tool over
    // the tool just chosen.
    m_closedByToolSwitch = true;
    OnCancel();
}

void uiTabForm::OnCancel()
{
    // A second call has nothing left to do: by then the state may have moved to the profile form.
    if (m_closing)
        return;
    m_closing = true;
    StrategyHost& host = GetStrategyHost();
    // The end of the form gives the selection tool back (not after another tool's choice, which stays) before the
    // next form opens: the form itself is deleted only after that.
    if (!m_closedByToolSwitch) {
        // Tells the destructor that the tool is already restored. It runs after the next form is
        // open, and a second activation would take the tool away from that form.
        m_selectToolRestored = true;
        if (CalculatorDocument* doc = host.GetDocument())
            doc->ActivateSelectTool();
    }
    if (!m_state) {
        host.ShowToolpathTab();
        return;
    }
    // The profile form takes the state and this form's place; the tool box deletes this form once the present
    // handler is over, so nothing of it is touched after the form is shown.
    const int mode = m_state->GetMode();
    // release empties m_state, so the mode was read beforehand; reading it among these arguments
    // would depend on their order of evaluation.
    auto* form = new uiProfileMachineForm(m_state.release(), mode);
    if (!host.ShowToolpathForm(form, form->GetDialogId(), form->GetCaptionId(), form->GetHeaderBitmapId(),
                               !form->IsFullPanel())) {
        // A form the host refuses is still owned here, so it is deleted, and the toolpath tab is
        // shown as when there is no state.
        delete form;
        host.ShowToolpathTab();
    }
}
