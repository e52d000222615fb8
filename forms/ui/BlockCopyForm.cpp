/*
 * Builds the controls of the array copy panel and moves values between them and the one logic
 * object that runs the copies. Opening the form writes the logic's values into the controls; after
 * that a user change travels the other way through Changed, which reads the controls and works out
 * again what is enabled. The copy button makes a last, stricter read before the run and refreshes
 * the size read-outs after it. m_initialised blocks reads until the first fill is done, and the
 * counter m_updating mutes change signals while the form writes its own edits. Unreadable input
 * stays in the members as 0 for a count and NaN for a length or angle, which keeps the button
 * disabled.
 */
#include "forms/ui/BlockCopyForm.h"

#include "forms/ui/CFontCtrl.h"
#include "forms/ui/uiUpDown.h"
#include "util/ui/utNumberField.h"
#include "util/ui/utWindowHelpers.h"
#include "util/utFormat.h"
#include "util/utNumberScan.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcCadViewWidget.h"
#include "view2d/vcViewDocument.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cmath>

BlockCopyForm::BlockCopyForm(vcViewDocument* doc)
    : uiDrawingFormBase(doc, QStringLiteral("vcSelectTool"), true), m_logic(doc)
{
    SetFullPanel(true);
}

BlockCopyForm::~BlockCopyForm() = default;

QCheckBox* BlockCopyForm::RotateBox() const
{
    return qobject_cast<QCheckBox*>(GetDlgItem(kRotateBox));
}

bool BlockCopyForm::CreateControls(unsigned)
{
    auto* grid = new QGridLayout(this);
    AddHeading(QStringLiteral("Tamanho dos Objectos Seleccionados"), 1429);
    auto readout = [this](int id, const QString& label, const QString& name) {
        QLineEdit* edit = AddEdit(id, label, 0, 0);
        edit->setReadOnly(true);
        edit->setAccessibleName(name);
        utMarkTextField(edit);
    };
    readout(kWidthReadout, QStringLiteral("Largura:"), QStringLiteral("Largura"));
    readout(kHeightReadout, QStringLiteral("Altura:"), QStringLiteral("Altura"));
    auto radio = [this](int id, const QString& text, int column) {
        QRadioButton* r = AddRadio(id, text, column);
        r->setAccessibleName(text);
        return r;
    };
    // textChanged also fires when the program sets the text, not just on typing, so code that
    // writes these edits has to raise m_updating first or Changed will run in the middle of it.
    auto named = [this](int id, const QString& label, const QString& name, int unitId) {
        QLineEdit* edit = AddEdit(id, label, 0, unitId);
        edit->setAccessibleName(name);
        connect(edit, &QLineEdit::textChanged, this, [this] { Changed(); });
        return edit;
    };
    // rowCount() used as the row index appends a new row, and the text spans three columns.
    auto label = [this, grid](int id, const QString& text) {
        auto* l = new QLabel(text, this);
        SetControlId(l, id);
        grid->addWidget(l, grid->rowCount(), 0, 1, 3);
    };
    radio(kRectangularRadio, QString::fromUtf8("Multiplicação Rectângular"), 0);
    QLineEdit* rowsEdit = named(kRowsEdit, QStringLiteral("Linhas (Y)"), QStringLiteral("Linhas (Y)"), 0);
    // The label just added sits in column 0 of the last row. It gets an id of its own so that
    // EnableControls can grey it together with its edit, so this must run before another row is
    // added.
    if (QWidget* l = grid->itemAtPosition(grid->rowCount() - 1, 0)->widget())
        SetControlId(l, 1444);
    uiAddCountSpin(this, kRowsSpin, rowsEdit, 1, uiEditFormSupport::kLargestCount + 1, [this] {
        Changed();
    })->setAccessibleName(QStringLiteral("Linhas (Y)"));
    QLineEdit* columnsEdit = named(kColumnsEdit, QStringLiteral("Colunas (X)"), QStringLiteral("Colunas (X)"), 0);
    if (QWidget* l = grid->itemAtPosition(grid->rowCount() - 1, 0)->widget())
        SetControlId(l, 1445);
    uiAddCountSpin(this, kColumnsSpin, columnsEdit, 1, uiEditFormSupport::kLargestCount + 1, [this] {
        Changed();
    })->setAccessibleName(QStringLiteral("Colunas (X)"));
    label(1436, QString::fromUtf8("Espaçamento ..."));
    radio(kGapsRadio, QString::fromUtf8("Espaço"), 0);
    radio(kDistanceRadio, QString::fromUtf8("Distância"), 1);
    named(kXSpacingEdit, QStringLiteral("X:"), QString::fromUtf8("Espaçamento X"), 0);
    named(kYSpacingEdit, QStringLiteral("Y:"), QString::fromUtf8("Espaçamento Y"), 0);
    radio(kCircularRadio, QStringLiteral("Multiplicação Circular"), 0);
    label(1095, QString::fromUtf8("Centro de Rotação"));
    named(kCentreXEdit, QStringLiteral("X:"), QStringLiteral("Centro X"), 0);
    named(kCentreYEdit, QStringLiteral("Y:"), QStringLiteral("Centro Y"), 0);
    auto* rotate = new QCheckBox(QString::fromUtf8("Rodar Cópias"), this);
    SetControlId(rotate, kRotateBox);
    rotate->setAccessibleName(rotate->text());
    grid->addWidget(rotate, grid->rowCount(), 0, 1, 3);
    QLineEdit* items = named(kItemsEdit, QStringLiteral("Número de Items"), QStringLiteral("Número de Items"), 0);
    if (QWidget* l = grid->itemAtPosition(grid->rowCount() - 1, 0)->widget())
        SetControlId(l, 1443);
    // The spin gets 2 as its lowest count, while ReadMembers also accepts a typed 0 or 1.
    uiAddCountSpin(this, kItemsSpin, items, 2, uiEditFormSupport::kLargestCount + 1, [this] {
        Changed();
    })->setAccessibleName(QStringLiteral("Número de Items"));
    label(1153, QString::fromUtf8("Ângulo ..."));
    radio(kTotalAngleRadio, QString::fromUtf8("Ângulo Total"), 0);
    radio(kAngleStepRadio, QString::fromUtf8("Passo do Ângulo"), 1);
    named(kAngleEdit, QString(), QString::fromUtf8("Ângulo"), 0);
    // Each pair of radios is a group of its own.
    for (int first : {int(kRectangularRadio), int(kGapsRadio), int(kTotalAngleRadio)}) {
        // Without groups, Qt treats auto-exclusive radios of one parent as a single set, and
        // choosing a spacing option would clear the mode. The partner is found as the next id, for
        // example 1437 with 1438, so the ids of a pair must stay adjacent.
        auto* group = new QButtonGroup(this);
        group->addButton(Radio(first));
        group->addButton(Radio(first == kRectangularRadio ? kCircularRadio : first + 1));
    }
    for (int id : {int(kRectangularRadio), int(kCircularRadio), int(kGapsRadio), int(kDistanceRadio),
                   int(kTotalAngleRadio), int(kAngleStepRadio)})
        connect(Radio(id), &QRadioButton::toggled, this, [this](bool on) {
            // Switching a pair emits toggled twice, once for the radio going off and once for the
            // one going on. Reacting to the second alone gives one read per switch.
            if (on)
                Changed();
        });
    connect(rotate, &QCheckBox::toggled, this, [this] { Changed(); });
    AddRunButtons(
        QStringLiteral("Copiar"), [this] { OnCopy(); }, [this] { return m_logic.busy; });
    return true;
}

bool BlockCopyForm::OnInitDialog()
{
    const bool ok = uiDrawingFormBase::OnInitDialog();
    // The selection tool in transform mode, as the form's copies are moved selections.
    if (m_doc)
        m_doc->ActivateSelectTool(1, false);
    // Filled while m_initialised is still false, so signals raised on the way can't read a
    // half-filled form back into the members.
    DoDataExchange(false);
    SelectionChanged();
    m_initialised = true;
    // Repeated because SelectionChanged returns without touching the controls while a run is busy.
    EnableControls(m_logic.HasSelection());
    return ok;
}

bool BlockCopyForm::DoDataExchange(bool saveAndValidate)
{
    // The first mode radio stands for the whole set: without it the controls don't exist yet and
    // nothing can be exchanged.
    if (!Radio(kRectangularRadio))
        return false;
    if (saveAndValidate) {
        // On a refused field the members keep what the last Changed read.
        if (!CheckValueFields())
            return false;
        ReadMembers(true);
        return true;
    }
    const BlockCopyFormLogic& v = m_logic;
    // Otherwise writing the rows would trigger a read while the columns edit is still empty, set
    // columns to 0, and that 0 would then be shown.
    ++m_updating;
    Radio(v.rectangular ? kRectangularRadio : kCircularRadio)->setChecked(true);
    Radio(v.spacingIsGaps ? kGapsRadio : kDistanceRadio)->setChecked(true);
    Radio(v.angleIsTotal ? kTotalAngleRadio : kAngleStepRadio)->setChecked(true);
    utSetWindowInt(Edit(kRowsEdit), v.rows);
    utSetWindowInt(Edit(kColumnsEdit), v.columns);
    utSetWindowInt(Edit(kItemsEdit), v.itemCount);
    WriteLength(kXSpacingEdit, v.xSpacing);
    WriteLength(kYSpacingEdit, v.ySpacing);
    WriteLength(kCentreXEdit, v.centreX);
    WriteLength(kCentreYEdit, v.centreY);
    Edit(kAngleEdit)->setText(utFormatDouble(v.angle, 0, 4, 1));
    RotateBox()->setChecked(v.rotateCopies);
    --m_updating;
    return true;
}

void BlockCopyForm::ReadMembers(bool rewrite)
{
    BlockCopyFormLogic& v = m_logic;
    v.rectangular = Radio(kRectangularRadio)->isChecked();
    v.spacingIsGaps = Radio(kGapsRadio)->isChecked();
    v.angleIsTotal = Radio(kTotalAngleRadio)->isChecked();
    v.rotateCopies = RotateBox()->isChecked();
    // Clamping is done in double before the cast, so a huge number can't overflow int. For rows,
    // 2.7 becomes 2 and 0 becomes 1; for items, whose lowest is 0, a typed 1 stays 1.
    auto count = [&](int id, int lowest, int& member) {
        double typed = 0.0;
        if (!ReadNumber(Edit(id), &typed)) {
            member = 0; // not a number: "Copiar" stays disabled
            return;
        }
        const int n = int(std::clamp(std::trunc(typed), double(lowest), double(uiEditFormSupport::kLargestCount)));
        member = n;
        // The edit is corrected just for the button press. While the user types, the text is left
        // alone so that the cursor and half-typed numbers aren't disturbed.
        if (rewrite && double(n) != typed) {
            ++m_updating;
            utSetWindowInt(Edit(id), n);
            --m_updating;
        }
    };
    count(kRowsEdit, 1, v.rows);
    count(kColumnsEdit, 1, v.columns);
    // An item count below 2 is kept: it only disables "Copiar".
    count(kItemsEdit, 0, v.itemCount);
    // Text that isn't a number, or a magnitude above the limit, becomes NaN instead of keeping the
    // old value, so a stale number can't be used for a copy. The angle goes through the same
    // limit.
    auto length = [&](int id, double& member) {
        double typed = 0.0;
        if (ReadNumber(Edit(id), &typed) && std::abs(typed) <= uiEditFormSupport::kLargestLength)
            member = typed;
        else
            member = std::nan("");
    };
    length(kXSpacingEdit, v.xSpacing);
    length(kYSpacingEdit, v.ySpacing);
    length(kCentreXEdit, v.centreX);
    length(kCentreYEdit, v.centreY);
    length(kAngleEdit, v.angle);
}

// Reads without rewriting the edits, then updates the enabling, so the button follows each
// keystroke.
void BlockCopyForm::Changed()
{
    if (!m_initialised || m_updating)
        return;
    ReadMembers(false);
    EnableControls(m_logic.HasSelection());
}

void BlockCopyForm::EnableControls(bool hasSelection)
{
    // Without a selection both flags are false, which greys the controls of both modes; with one,
    // exactly one mode's set is live.
    const bool rect = hasSelection && m_logic.rectangular;
    const bool circ = hasSelection && !m_logic.rectangular;
    Radio(kRectangularRadio)->setEnabled(hasSelection);
    Radio(kCircularRadio)->setEnabled(hasSelection);
    if (!hasSelection) {
        Edit(kWidthReadout)->clear();
        Edit(kHeightReadout)->clear();
    }
    for (int id : {1444, 1445, int(kRowsEdit), int(kRowsSpin), int(kColumnsEdit), int(kColumnsSpin), 1436,
                   int(kGapsRadio), int(kDistanceRadio), int(kXSpacingEdit), int(kYSpacingEdit)})
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(rect);
    for (int id : {1095, int(kCentreXEdit), int(kCentreYEdit), int(kRotateBox), 1443, int(kItemsEdit), int(kItemsSpin),
                   1153, int(kTotalAngleRadio), int(kAngleStepRadio), int(kAngleEdit)})
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(circ);
    // The labels of the spacing and centre edits follow their edits.
    for (int id : {int(kXSpacingEdit), int(kYSpacingEdit), int(kCentreXEdit), int(kCentreYEdit)})
        if (auto* grid = qobject_cast<QGridLayout*>(layout()))
            for (int r = 0; r < grid->rowCount(); ++r)
                if (QLayoutItem* item = grid->itemAtPosition(r, 1); item && item->widget() == GetDlgItem(id))
                    if (QLayoutItem* l = grid->itemAtPosition(r, 0))
                        l->widget()->setEnabled(GetDlgItem(id)->isEnabled());
    const double x = m_logic.xSpacing, y = m_logic.ySpacing, a = m_logic.angle;
    // These tests ignore the mode: an unreadable centre also disables the button for a rectangular
    // copy, and an unreadable row count does so for a circular one.
    const bool numbersRead = std::isfinite(x) && std::isfinite(y) && std::isfinite(a) &&
                             std::isfinite(m_logic.centreX) && std::isfinite(m_logic.centreY);
    Button(1)->setEnabled(numbersRead && m_logic.rows >= 1 && m_logic.columns >= 1 && m_logic.CanCopy());
}

// Notifications that arrive during a run are dropped; OnCopy calls this once more when the run has
// returned.
void BlockCopyForm::SelectionChanged()
{
    if (m_logic.busy || !Radio(kRectangularRadio))
        return;
    if (m_logic.HasSelection()) {
        EnableControls(true);
        const geBox2 box = m_logic.SelectionBox();
        Edit(kWidthReadout)->setText(utFormatLength(box.XLength()));
        Edit(kHeightReadout)->setText(utFormatLength(box.YLength()));
    } else {
        EnableControls(false);
    }
}

void BlockCopyForm::OnCopy()
{
    // A press refused further down leaves an empty result rather than that of the previous run,
    // while a press during a run leaves the result untouched.
    if (!m_logic.busy)
        m_lastRun = {};
    if (m_logic.busy || !DoDataExchange(true))
        return;
    // Asked again after the exchange, since that read may have changed the counts the button was
    // enabled for.
    if (!m_logic.CanCopy())
        return;
    m_lastRun = m_logic.Copy(m_progress);
    if (m_doc && m_doc->GetView()) {
        m_doc->GetView()->Invalidate();
        // The 2D view takes the keys again.
        for (QWidget* w : QApplication::allWidgets())
            if (auto* view = dynamic_cast<vcCadViewWidget*>(w); view && &view->Frame() == m_doc->GetView())
                view->setFocus();
    }
    // Brings the read-outs and the enabling up to date with the selection as the run left it.
    SelectionChanged();
}
