/*
 * Gives drawing forms a shared life cycle and helpers that build their rows of controls. The
 * constructor starts watching the selection if asked, and OnInitDialog makes the form the shown
 * one and activates its tool. Leaving the tool box or being destroyed ends in ReleaseDocument,
 * which undoes this and clears m_doc, so code that runs later has to test that pointer. The Add
 * helpers append to one grid and depend on the order in which they are called.
 */
#include "forms/ui/uiDrawingFormBase.h"

#include "drawing/vcSelectionList.h"
#include "forms/ui/CFontCtrl.h"
#include "util/ui/utFormFit.h"
#include "util/ui/utNumberField.h"
#include "util/ui/utWindowHelpers.h"
#include "util/utNumberScan.h"
#include "view2d/vcCadTool.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcViewDocument.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace {

// Creates the grid on first use, so any of the Add helpers may come first. A new QGridLayout
// already reports one row, so the first control added goes into row 1.
QGridLayout* Grid(QWidget* w)
{
    if (auto* g = qobject_cast<QGridLayout*>(w->layout()))
        return g;
    return new QGridLayout(w);
}

} // namespace

// An observing form switches to the select tool here; its own tool follows in OnInitDialog. The
// monitor added here is taken off again in ReleaseDocument.
uiDrawingFormBase::uiDrawingFormBase(vcViewDocument* doc, const QString& toolName, bool observeSelection)
    : m_doc(doc), m_toolName(toolName), m_observing(observeSelection)
{
    if (m_doc && m_observing) {
        m_doc->ActivateSelectTool(1, false);
        if (vcSelectionList* sel = m_doc->GetSelection())
            sel->AddMonitor(this);
    }
}

uiDrawingFormBase::~uiDrawingFormBase()
{
    // Named with its class because a destructor cannot reach a derived override anyway. After an
    // earlier release m_doc is null and this does nothing.
    uiDrawingFormBase::ReleaseDocument();
    if (Shown() == this)
        SetShown(nullptr);
}

void uiDrawingFormBase::ReleaseDocument()
{
    if (!m_doc)
        return;
    // The select tool is restored only if this form's tool is still current, so a tool chosen in
    // the meantime is not displaced.
    if (m_doc->IsCurrentTool(m_toolName))
        m_doc->ActivateSelectTool(0, false);
    if (m_observing)
        if (vcSelectionList* sel = m_doc->GetSelection())
            sel->RemoveMonitor(this);
    m_doc = nullptr;
}

// Releases only after the form has really been hosted; a call without an item before that changes
// nothing. Resetting m_hosted keeps a repeated call from releasing again.
void uiDrawingFormBase::OnTaskPanelItemSet()
{
    utTaskPanelDlg::OnTaskPanelItemSet();
    if (GetTaskPanelItem()) {
        m_hosted = true;
    } else if (m_hosted) {
        m_hosted = false;
        if (Shown() == this)
            SetShown(nullptr);
        ReleaseDocument();
    }
}

bool uiDrawingFormBase::OnInitDialog()
{
    const bool ok = utTaskPanelDlg::OnInitDialog();
    SetShown(this);
    // Every text shows whole at the tool box's width.
    utFitFormToParent(this);
    if (!m_doc)
        return ok;
    if (vcCadToolManager* tools = m_doc->GetToolManager())
        tools->SetCurrentTool(m_toolName, m_doc->GetView());
    vcSelectionList* sel = m_doc->GetSelection();
    // A selection that already exists sends no change, so an observing form is told of it by hand.
    // Other forms start with nothing selected.
    if (sel && !sel->IsEmpty()) {
        if (m_observing)
            SelectionChanged();
        else
            m_doc->ClearSelection();
    }
    Redraw();
    return ok;
}

void uiDrawingFormBase::RemoveFromToolbox()
{
    if (Shown() == this)
        SetShown(nullptr);
    if (closeRequested)
        closeRequested();
}

// closeRequested can take the form out of the tool box and so clear m_doc through
// OnTaskPanelItemSet, which is why m_doc is tested only afterwards. The form itself must still
// exist when the handler returns.
void uiDrawingFormBase::Close()
{
    RemoveFromToolbox();
    if (m_doc)
        m_doc->ActivateSelectTool(0, false);
}

QLineEdit* uiDrawingFormBase::Edit(int id) const
{
    return qobject_cast<QLineEdit*>(GetDlgItem(id));
}

// Leaves *value alone on failure and accepts a null edit, so the result of Edit() can be passed
// straight in. Unlike a length read with ReadLength, a bad entry can be told from 0.
bool uiDrawingFormBase::ReadNumber(const QLineEdit* edit, double* value)
{
    double v = 0.0;
    if (!edit || !utScanDouble(QStringView(edit->text().trimmed()), v) || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

QPushButton* uiDrawingFormBase::Button(int id) const
{
    return qobject_cast<QPushButton*>(GetDlgItem(id));
}

QRadioButton* uiDrawingFormBase::Radio(int id) const
{
    return qobject_cast<QRadioButton*>(GetDlgItem(id));
}

QLabel* uiDrawingFormBase::AddHeading(const QString& text, int id)
{
    QGridLayout* grid = Grid(this);
    auto* label = new CBoldCtrl<QLabel>(text, this);
    SetControlId(label, id);
    grid->addWidget(label, grid->rowCount(), 0, 1, 3);
    return label;
}

// Passing 0 as labelId leaves the label without an id, and 0 as unitId leaves the unit out. The
// heading lookup expects the heading to have been added just before this row.
QLineEdit* uiDrawingFormBase::AddEdit(int id, const QString& label, int labelId, int unitId)
{
    QGridLayout* grid = Grid(this);
    const int row = grid->rowCount();
    auto* name = new QLabel(label, this);
    if (labelId)
        SetControlId(name, labelId);
    auto* edit = new QLineEdit(this);
    SetControlId(edit, id);
    // The edit is named by its row's label, or without one by the heading above it ("Raio", "Número de Lados").
    name->setBuddy(edit);
    QString accessible = label.trimmed();
    if (accessible.isEmpty() && row > 0)
        if (QLayoutItem* above = grid->itemAtPosition(row - 1, 0))
            if (auto* heading = qobject_cast<QLabel*>(above->widget()))
                accessible = heading->text().trimmed();
    edit->setAccessibleName(accessible);
    grid->addWidget(name, row, 0);
    grid->addWidget(edit, row, 1);
    if (unitId) {
        auto* unit = new QLabel(UnitText(), this);
        SetControlId(unit, unitId);
        grid->addWidget(unit, row, 2);
    }
    return edit;
}

// Column 0 starts a new row and any other column stays in the last one. A radio joins the current
// group only if the grid's last item is the previous radio: two radios, an edit and another radio
// make two groups.
QRadioButton* uiDrawingFormBase::AddRadio(int id, const QString& text, int column)
{
    QGridLayout* grid = Grid(this);
    const QLayoutItem* last = grid->count() > 0 ? grid->itemAt(grid->count() - 1) : nullptr;
    const bool follows = m_radioSet && m_lastRadio && last && last->widget() == m_lastRadio;
    auto* radio = new QRadioButton(text, this);
    SetControlId(radio, id);
    grid->addWidget(radio, column == 0 ? grid->rowCount() : grid->rowCount() - 1, column);
    if (!follows)
        m_radioSet = new QButtonGroup(this);
    m_radioSet->addButton(radio);
    m_lastRadio = radio;
    return radio;
}

// The button with id 1 is returned without a click handler, which the caller must connect. The one
// with id 2 already runs Close.
QPushButton* uiDrawingFormBase::AddButtons()
{
    QGridLayout* grid = Grid(this);
    const int row = grid->rowCount();
    auto* ok = new QPushButton(fmDefaultButtonText(false), this);
    SetControlId(ok, 1);
    ok->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Fechar"), this);
    SetControlId(close, 2);
    connect(close, &QPushButton::clicked, this, [this] { Close(); });
    grid->addWidget(ok, row, 0);
    grid->addWidget(close, row, 1);
    return ok;
}

QPushButton* uiDrawingFormBase::AddRunButtons(const QString& text, std::function<void()> run,
                                              std::function<bool()> busy)
{
    QPushButton* ok = AddButtons();
    ok->setText(text);
    ok->setAccessibleName(text);
    QPushButton* close = Button(2);
    close->setAccessibleName(close->text());
    // Drops the connection made in AddButtons. Left in place, it would close the form even while
    // busy() returns true. An empty busy means the form can always be closed.
    disconnect(close, nullptr, this, nullptr);
    connect(close, &QPushButton::clicked, this, [this, busy] {
        if (!busy || !busy())
            Close();
    });
    connect(ok, &QPushButton::clicked, this, [run] { run(); });
    return ok;
}

bool uiDrawingFormBase::InMM() const
{
    return !m_doc || m_doc->InMM();
}

QString uiDrawingFormBase::UnitText() const
{
    return InMM() ? QStringLiteral("mm") : QStringLiteral("polegadas");
}

// The callback holds its own copy of the document pointer, so a later ReleaseDocument does not
// change it. It uses the pointer untested, so a document must be set when Host is called.
fmShapeHost uiDrawingFormBase::Host() const
{
    vcViewDocument* doc = m_doc;
    fmShapeHost host;
    host.doc = doc;
    host.addUndo = [doc](umUndoRedoState* s) { return doc->AddUndoState(s); };
    return host;
}

void uiDrawingFormBase::WriteLength(int id, double value)
{
    if (QWidget* w = GetDlgItem(id))
        utSetWindowDouble(w, value, InMM(), -1);
}

// A missing control reads as 0.0, the same as a field that holds zero.
double uiDrawingFormBase::ReadLength(int id) const
{
    const QWidget* w = GetDlgItem(id);
    return w ? utGetWindowDouble(w) : 0.0;
}

void uiDrawingFormBase::SetFieldRule(int id, const utValueRule& rule)
{
    utSetFieldRule(Edit(id), rule);
}

// Without a document, or while the job bounds are invalid, the fields are checked against default
// limits instead of ones derived from the job's size.
bool uiDrawingFormBase::CheckValueFields()
{
    utValueLimits limits;
    if (m_doc) {
        const geBox2 job = m_doc->GetJobBounds();
        if (!job.IsInvalid())
            limits = utValueLimits::ForJob(job.MaxLength(), 0.0);
    }
    return utCheckNumberFields(this, limits);
}

void uiDrawingFormBase::Redraw()
{
    if (m_doc && m_doc->GetView())
        m_doc->GetView()->Invalidate();
}
