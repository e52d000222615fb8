/*
 * Builds the controls of the four forms, keeps them in step with the document's selection and
 * hands the typed values to the vcTransform functions. The base attaches to the selection list,
 * and each notification runs UpdateControls and then RefreshReadOut, in that order because the
 * read-out may disable fields that UpdateControls has just enabled. Anchor, link and move mode
 * live in the shared vcTransformFormValues, so they outlast a form, while typed numbers stay in
 * the edits. Controls are found again by number, so an id set in CreateControls must match the
 * ones used in the other methods.
 */
#include "view2d/vcTransformFormWidgets.h"

#include "drawing/vcCadToolpathOutline.h"
#include "drawing/vcSelectionList.h"
#include "geometry/geFunctions.h"
#include "util/utFormat.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcTransformForms.h"
#include "view2d/vcViewDocument.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace {

const QString kMessage425 =
    QStringLiteral("<h2><font color='maroon'>As imagens não podem ser rodadas ...</font></h2><br><hr><br>\n"
                   "Apenas os vectores podem ser rodados. A imagem foi desseleccionada.\n");

// Creates the layout on first use, so the helpers below can be called in any order.
QGridLayout* Grid(QWidget* w)
{
    auto* grid = qobject_cast<QGridLayout*>(w->layout());
    if (!grid)
        grid = new QGridLayout(w);
    return grid;
}

// An empty field or text that is no number reads as 0. Only ok tells that from a typed 0, and it
// is left untouched when edit is null.
double Value(QLineEdit* edit, bool* ok = nullptr)
{
    return edit ? edit->text().trimmed().toDouble(ok) : 0.0;
}

QString Length(double v)
{
    return utFormatLength(v);
}

} // namespace

// --- base ---------------------------------------------------------------------------------------------------

vcTransformFormBase::vcTransformFormBase(vcViewDocument* doc, int selectMode) : m_doc(doc)
{
    // Without a document the form watches nothing, and HasSelection() stays false.
    if (doc) {
        Attach(doc->GetSelection());
        doc->ActivateSelectTool(selectMode, false);
    }
}

vcTransformFormBase::~vcTransformFormBase()
{
    // Named with its class because a destructor cannot reach a derived override. A form with
    // release work of its own must therefore do it in its own destructor, as MoveForm does.
    vcTransformFormBase::ReleaseDocument();
}

// Can run more than once: the null m_doc makes a later call, such as the one from the destructor,
// do nothing.
void vcTransformFormBase::ReleaseDocument()
{
    if (m_doc)
        Detach();
    m_doc = nullptr;
}

void vcTransformFormBase::OnTaskPanelItemSet()
{
    utTaskPanelDlg::OnTaskPanelItemSet();
    if (GetTaskPanelItem()) {
        // m_hosted tells a form taken out of its panel from one not yet put in. Both have no panel
        // item, but only the first must let go of the document.
        m_hosted = true;
    } else if (m_hosted) {
        m_hosted = false;
        ReleaseDocument();
    }
}

QLineEdit* vcTransformFormBase::Edit(int id) const
{
    return qobject_cast<QLineEdit*>(GetDlgItem(id));
}

QPushButton* vcTransformFormBase::Button(int id) const
{
    return qobject_cast<QPushButton*>(GetDlgItem(id));
}

bool vcTransformFormBase::HasSelection() const
{
    vcSelectionList* sel = m_doc ? m_doc->GetSelection() : nullptr;
    return sel && !sel->IsEmpty();
}

QString vcTransformFormBase::UnitText() const
{
    // Gives mm without a document too. AddEdit reads this once, when the label is made.
    return m_doc && !m_doc->InMM() ? QStringLiteral("polegadas") : QStringLiteral("mm");
}

// Adds a row below what the grid already holds, so the order of the calls is the order on the
// screen. A unitId of 0 leaves out the unit label, as for the rotation angle.
QLineEdit* vcTransformFormBase::AddEdit(int id, const QString& label, int labelId, int unitId)
{
    QGridLayout* grid = Grid(this);
    const int row = grid->rowCount();
    auto* name = new QLabel(label, this);
    SetControlId(name, labelId);
    auto* edit = new QLineEdit(this);
    SetControlId(edit, id);
    name->setBuddy(edit); // names the edit to assistive tools
    grid->addWidget(name, row, 0);
    grid->addWidget(edit, row, 1);
    if (unitId) {
        auto* unit = new QLabel(UnitText(), this);
        SetControlId(unit, unitId);
        grid->addWidget(unit, row, 2);
    }
    return edit;
}

// The ids run from kFirstAnchorId in index order, so index 4, the centre, is 1094. An anchor
// outside 0 to 4 leaves every radio off. The forms connect their handlers after this call, so
// setting the first choice here does not trigger them.
void vcTransformFormBase::AddAnchorGroup(int anchor)
{
    QGridLayout* grid = Grid(this);
    const int row = grid->rowCount();
    auto* label = new QLabel(QStringLiteral("Ponto de Inserção"), this);
    SetControlId(label, 1095);
    grid->addWidget(label, row, 0, 1, 3);
    auto* group = new QButtonGroup(this);
    // Laid out as the corners and the centre of a small box, named by their places, Tab going through them as
    // they are read: the top corners, the centre, the bottom corners.
    const QPoint cells[5] = {{0, 0}, {2, 0}, {0, 2}, {2, 2}, {1, 1}};
    const char* const names[5] = {"Topo esquerdo", "Topo direito", "Fundo esquerdo", "Fundo direito", "Centro"};
    auto* box = new QWidget(this);
    auto* boxGrid = new QGridLayout(box);
    QRadioButton* radios[5] = {};
    for (int i = 0; i < 5; ++i) {
        auto* radio = new QRadioButton(box);
        SetControlId(radio, kFirstAnchorId + i);
        radio->setAccessibleName(QString::fromUtf8(names[i]));
        group->addButton(radio, i);
        // Cells are held as column and row, while addWidget takes the row first: index 1 is {2, 0}
        // and lands in row 0, column 2.
        boxGrid->addWidget(radio, cells[i].y(), cells[i].x());
        radio->setChecked(i == anchor);
        radios[i] = radio;
    }
    // Indices 0 and 1 already follow each other by creation. These three calls bring the centre
    // forward, giving 0, 1, 4, 2, 3.
    QWidget::setTabOrder(radios[1], radios[4]);
    QWidget::setTabOrder(radios[4], radios[2]);
    QWidget::setTabOrder(radios[2], radios[3]);
    grid->addWidget(box, row + 1, 0, 1, 3);
}

// Gives the index that vcTransformFormValues stores, or -1 when no radio is on or the group does
// not exist.
int vcTransformFormBase::CheckedAnchor() const
{
    for (int i = 0; i < 5; ++i)
        if (auto* radio = qobject_cast<QRadioButton*>(GetDlgItem(kFirstAnchorId + i)); radio && radio->isChecked())
            return i;
    return -1;
}

// Without an apply button Button(1) is null, so a form that asks for none must not use it.
void vcTransformFormBase::AddButtons(bool withApply)
{
    QGridLayout* grid = Grid(this);
    const int row = grid->rowCount();
    if (withApply) {
        auto* apply = new QPushButton(QStringLiteral("Aplicar"), this);
        SetControlId(apply, 1);
        connect(apply, &QPushButton::clicked, this, [this] { OnApply(); });
        grid->addWidget(apply, row, 0);
    }
    auto* close = new QPushButton(QStringLiteral("Fechar"), this);
    SetControlId(close, 2);
    connect(close, &QPushButton::clicked, this, [this] { Close(); });
    grid->addWidget(close, row, 1);
}

// Only asks the owner to take the form away; nothing is closed or deleted here.
void vcTransformFormBase::Close()
{
    if (closeRequested)
        closeRequested();
}

void vcTransformFormBase::SelectionChanged()
{
    // Activating the select tool below may report a selection change in turn, and the counter
    // stops that from coming back in here.
    if (m_reentry)
        return;
    ++m_reentry;
    // A different current tool is left alone, and an empty selection does not switch the mode.
    if (m_doc && m_doc->IsCurrentTool(QStringLiteral("vcSelectTool")) && HasSelection())
        m_doc->ActivateSelectTool(1, false);
    UpdateControls();
    RefreshReadOut();
    --m_reentry;
}

// Leaves the tool as it is, since the same objects are still selected and only their geometry has
// changed.
void vcTransformFormBase::SelectionTransformed()
{
    UpdateControls();
    RefreshReadOut();
}

// --- MoveForm -----------------------------------------------------------------------------------------------

MoveForm::MoveForm(vcViewDocument* doc) : vcTransformFormBase(doc, 1) {}

MoveForm::~MoveForm()
{
    MoveForm::ReleaseDocument();
}

void MoveForm::ReleaseDocument()
{
    // Needs m_doc, so it comes before the base version, which sets it to null.
    if (m_doc)
        m_doc->ActivateSelectTool(0, false);
    vcTransformFormBase::ReleaseDocument();
}

// The stored choices are put into the radios before any signal is connected, so building the form
// does not write them back.
bool MoveForm::CreateControls(unsigned)
{
    vcTransformFormValues& values = vcTransformFormValues::Instance();
    QGridLayout* grid = Grid(this);
    auto* title = new QLabel(QStringLiteral("Tipo de Movimento"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    SetControlId(title, 1569);
    grid->addWidget(title, 0, 0, 1, 3);
    auto* absolute = new QRadioButton(QStringLiteral("Absoluto"), this);
    auto* relative = new QRadioButton(QStringLiteral("Relativo"), this);
    SetControlId(absolute, 1567);
    SetControlId(relative, 1568);
    auto* kinds = new QButtonGroup(this);
    kinds->addButton(absolute);
    kinds->addButton(relative);
    (values.absoluteMove ? absolute : relative)->setChecked(true);
    grid->addWidget(absolute, 1, 0);
    grid->addWidget(relative, 1, 1);
    AddEdit(1096, QStringLiteral("Posição X"), 1076, 1069);
    AddEdit(1097, QStringLiteral("Posição Y"), 1077, 1070);
    AddAnchorGroup(values.moveAnchor);
    AddButtons(true);
    // Connected to the absolute radio only. The two exclude each other, so choosing relative
    // toggles this one as well, and one connection catches both changes once.
    auto modeChanged = [this, absolute] {
        vcTransformFormValues::Instance().absoluteMove = absolute->isChecked();
        UpdateControls();
        RefreshReadOut();
    };
    connect(absolute, &QRadioButton::toggled, this, modeChanged);
    for (int i = 0; i < 5; ++i)
        connect(qobject_cast<QRadioButton*>(GetDlgItem(kFirstAnchorId + i)), &QRadioButton::toggled, this,
                [this](bool on) {
                    // A change of anchor toggles two radios, the old one off and the new one on.
                    // Only the second is acted on.
                    if (!on)
                        return;
                    vcTransformFormValues::Instance().moveAnchor = CheckedAnchor();
                    RefreshReadOut();
                });
    UpdateControls();
    RefreshReadOut();
    return true;
}

bool MoveForm::UpdateControls()
{
    // Also true when GetSelection() gives null. RefreshReadOut, run afterwards, still disables
    // both fields and the apply button if there is no box.
    const bool enabled = HasSelection() || !GetSelection();
    const bool absolute = vcTransformFormValues::Instance().absoluteMove;
    for (int id : {1567, 1568, 1096, 1097, 1, 1569})
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(enabled);
    for (int i = 0; i < 5; ++i)
        if (QWidget* w = GetDlgItem(kFirstAnchorId + i))
            w->setEnabled(enabled && absolute);
    return true;
}

void MoveForm::RefreshReadOut()
{
    vcSelectionList* sel = m_doc ? m_doc->GetSelection() : nullptr;
    const geBox2 box = sel && !sel->IsEmpty() ? sel->GetBoundingBox() : geBox2();
    QLineEdit* x = Edit(1096);
    QLineEdit* y = Edit(1097);
    if (!x || !y)
        return;
    // Nothing selected, or a selection without extent data, leaves no position to show. This runs
    // after UpdateControls and overrides what it enabled.
    if (box.IsInvalid()) {
        x->clear();
        y->clear();
        for (QWidget* w : {static_cast<QWidget*>(x), static_cast<QWidget*>(y), static_cast<QWidget*>(Button(1))})
            if (w)
                w->setEnabled(false);
        return;
    }
    const vcTransformFormValues& values = vcTransformFormValues::Instance();
    // Absolute mode shows where the chosen anchor is now, ready to be edited into a target.
    // Relative mode shows an offset, which starts at 0, 0.
    const gePoint2 a = values.absoluteMove ? vcTransform::AnchorPoint(box, values.moveAnchor) : gePoint2(0, 0);
    x->setText(Length(a.x));
    y->setText(Length(a.y));
}

void MoveForm::OnApply()
{
    vcSelectionList* sel = m_doc ? m_doc->GetSelection() : nullptr;
    if (!sel || sel->IsEmpty())
        return;
    const geBox2 box = sel->GetBoundingBox();
    const vcTransformFormValues& values = vcTransformFormValues::Instance();
    geMatrix3 m;
    // Fields that do not parse go in as 0. When no matrix results, the selection and the fields
    // stay as they are.
    if (!vcTransform::MoveMatrix(box, Value(Edit(1096)), Value(Edit(1097)), values.absoluteMove, values.moveAnchor, m))
        return;
    vcTransform::ApplyToSelection(m_doc, m_doc->GetView(), vcTransform::kUndoMoveVectors, m);
    // In relative mode this puts the offset back to 0, 0, so pressing apply again does not repeat
    // the move.
    RefreshReadOut();
}

// --- SizeForm -----------------------------------------------------------------------------------------------

SizeForm::SizeForm(vcViewDocument* doc) : vcTransformFormBase(doc, 1) {}

bool SizeForm::CreateControls(unsigned)
{
    vcTransformFormValues& values = vcTransformFormValues::Instance();
    QLineEdit* w = AddEdit(1096, QStringLiteral("Largura (X)"), 1076, 1069);
    QLineEdit* h = AddEdit(1097, QStringLiteral("Altura (Y)"), 1077, 1070);
    auto* link = new QCheckBox(QStringLiteral("Ligar XY"), this);
    SetControlId(link, 1000);
    link->setChecked(values.linkXY);
    Grid(this)->addWidget(link, Grid(this)->rowCount(), 0, 1, 3);
    AddAnchorGroup(values.sizeAnchor);
    AddButtons(true);
    // textEdited fires for typing only and not for setText, so filling the fields from code does
    // not count as an edit.
    connect(w, &QLineEdit::textEdited, this, [this] { WidthEdited(); });
    connect(h, &QLineEdit::textEdited, this, [this] { HeightEdited(); });
    connect(link, &QCheckBox::toggled, this, [this](bool on) {
        vcTransformFormValues::Instance().linkXY = on;
        // Recomputes from the field typed in last, so switching the link on adapts the other field
        // and keeps the user's number.
        if (m_widthLast)
            WidthEdited();
        else
            HeightEdited();
    });
    for (int i = 0; i < 5; ++i)
        connect(qobject_cast<QRadioButton*>(GetDlgItem(kFirstAnchorId + i)), &QRadioButton::toggled, this,
                [this](bool on) {
                    if (on)
                        vcTransformFormValues::Instance().sizeAnchor = CheckedAnchor();
                });
    UpdateControls();
    RefreshReadOut();
    return true;
}

void SizeForm::WidthEdited()
{
    Edited(true);
}

void SizeForm::HeightEdited()
{
    Edited(false);
}

// Handles typing in either field. m_width and m_height are the measured sizes from RefreshReadOut
// and not the typed ones, so they change only when the selection is read again.
void SizeForm::Edited(bool width)
{
    // The width edit is ignored while the height is 0, and the other way round.
    const double own = width ? m_width : m_height;
    const double other = width ? m_height : m_width;
    if (m_guard || other == 0.0)
        return;
    const double typed = Value(Edit(width ? 1096 : 1097));
    // A size of 50 cannot be set to 0 or less, so apply goes off until a positive number is typed.
    // If the measured size is itself 0, as the width of a vertical line, a typed 0 is accepted.
    if (typed <= 0.0 && own != 0.0) {
        Button(1)->setEnabled(false);
        return;
    }
    Button(1)->setEnabled(true);
    // Remembered for the link box and for SizeMatrix, which both need to know which field leads. A
    // rejected value does not change it.
    m_widthLast = width;
    if (vcTransformFormValues::Instance().linkXY) {
        m_guard = true;
        // The partner is worked out from the measured sizes at every keystroke and not from its
        // current text, so rounding in the shown numbers does not build up.
        if (width)
            Edit(1097)->setText(Length(vcTransform::LinkedHeight(typed, m_width, m_height)));
        else
            Edit(1096)->setText(Length(vcTransform::LinkedWidth(typed, m_width, m_height)));
        m_guard = false;
    }
}

bool SizeForm::UpdateControls()
{
    const bool enabled = HasSelection();
    for (int id : {1096, 1097, 1000, 1})
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(enabled);
    for (int i = 0; i < 5; ++i)
        if (QWidget* w = GetDlgItem(kFirstAnchorId + i))
            w->setEnabled(enabled);
    return true;
}

void SizeForm::RefreshReadOut()
{
    vcSelectionList* sel = m_doc ? m_doc->GetSelection() : nullptr;
    const geBox2 box = sel && !sel->IsEmpty() ? sel->GetBoundingBox() : geBox2();
    QLineEdit* w = Edit(1096);
    QLineEdit* h = Edit(1097);
    if (!w || !h)
        return;
    // Keeps Edited from treating the values filled in here as typed ones.
    m_guard = true;
    if (box.IsInvalid()) {
        w->clear();
        h->clear();
        w->setEnabled(false);
        h->setEnabled(false);
        Button(1)->setEnabled(false);
    } else {
        // These become the base for the linked field and for the scale in OnApply, so they must be
        // set together with the shown text.
        m_width = box.XLength();
        m_height = box.YLength();
        w->setText(Length(m_width));
        h->setText(Length(m_height));
    }
    m_guard = false;
}

void SizeForm::OnApply()
{
    vcSelectionList* sel = m_doc ? m_doc->GetSelection() : nullptr;
    if (!sel || sel->IsEmpty())
        return;
    const vcTransformFormValues& values = vcTransformFormValues::Instance();
    geMatrix3 m;
    // Takes the measured and the typed sizes together, since the scale depends on both. A false
    // result leaves the selection untouched.
    if (!vcTransform::SizeMatrix(sel->GetBoundingBox(), m_width, m_height, Value(Edit(1096)), Value(Edit(1097)),
                                 values.linkXY, m_widthLast, values.sizeAnchor, m))
        return;
    vcTransform::ApplyToSelection(m_doc, m_doc->GetView(), vcTransform::kUndoSize, m);
    // Reads the new size back, so the next edit starts from the result and not from the size
    // before it.
    RefreshReadOut();
}

// --- RotateForm ---------------------------------------------------------------------------------------------

RotateForm::RotateForm(vcViewDocument* doc) : vcTransformFormBase(doc, 1)
{
    // An invalid centre means none is fixed yet; OnApply then takes it from the selection's box.
    m_centre.SetInvalid();
}

bool RotateForm::CreateControls(unsigned)
{
    QLineEdit* angle = AddEdit(1107, QStringLiteral("Ângulo"), 1108, 0);
    angle->setText(QStringLiteral("0"));
    AddAnchorGroup(vcTransformFormValues::Instance().rotateAnchor);
    AddButtons(true);
    for (int i = 0; i < 5; ++i)
        connect(qobject_cast<QRadioButton*>(GetDlgItem(kFirstAnchorId + i)), &QRadioButton::toggled, this,
                [this](bool on) {
                    if (!on)
                        return;
                    vcTransformFormValues::Instance().rotateAnchor = CheckedAnchor();
                    // The remembered centre belongs to the old anchor, so the next apply has to
                    // work out a new one.
                    m_centre.SetInvalid();
                });
    UpdateControls();
    return true;
}

bool RotateForm::UpdateControls()
{
    const bool enabled = HasSelection();
    for (int id : {1107, 1})
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(enabled);
    for (int i = 0; i < 5; ++i)
        if (QWidget* w = GetDlgItem(kFirstAnchorId + i))
            w->setEnabled(enabled);
    return true;
}

// There is nothing to read from the selection. The angle stays as typed, so each further apply
// turns by the same amount again.
void RotateForm::RefreshReadOut() {}

// SelectionTransformed is not overridden, and that is what lets the centre outlive the form's own
// rotation.
void RotateForm::SelectionChanged()
{
    // A new selection turns about a new centre; a transformed one keeps it.
    m_centre.SetInvalid();
    vcTransformFormBase::SelectionChanged();
}

void RotateForm::OnApply()
{
    if (!m_doc)
        return;
    // Takes images out before the box is measured, so they do not shift the centre. This can empty
    // the selection, which is why the list is tested only afterwards.
    if (m_doc->FilterSelection(2) > 0) {
        m_doc->ShowMessage(425, kMessage425);
        if (m_doc->GetView())
            m_doc->GetView()->Invalidate();
    }
    vcSelectionList* sel = m_doc->GetSelection();
    if (!sel || sel->IsEmpty())
        return;
    const geBox2 box = sel->GetBoundingBox();
    if (box.IsInvalid())
        return;
    const double angle = Value(Edit(1107));
    // Fixed at the first real turn and kept for the next ones. Turning a 10 by 10 square by 45
    // degrees widens its box to about 14.14, so a corner taken afresh each time would wander. An
    // angle under 0.0001 fixes no centre.
    if (m_centre.IsInvalid() && std::abs(angle) >= 0.0001)
        m_centre = vcTransform::AnchorPoint(box, vcTransformFormValues::Instance().rotateAnchor);
    geMatrix3 m;
    if (!vcTransform::RotateMatrix(m_centre, angle, m))
        return;
    vcTransform::ApplyToSelection(m_doc, m_doc->GetView(), vcTransform::kUndoRotate, m);
}

// --- MirrorForm ---------------------------------------------------------------------------------------------

MirrorForm::MirrorForm(vcViewDocument* doc) : vcTransformFormBase(doc, 0) {}

bool MirrorForm::CreateControls(unsigned)
{
    QGridLayout* grid = Grid(this);
    // One row per button. kind goes to MirrorSelection unchanged, and copyBox says whether the
    // button obeys the copy check box; the two flips do not.
    const struct
    {
        int id;
        const char* text;
        int kind;
        bool copyBox;
    } buttons[] = {{1109, "Acima", 2, true},
                   {1110, "Esquerda", 0, true},
                   {1111, "Direita", 1, true},
                   {1112, "Abaixo", 3, true},
                   {1114, "Virar na Horizontal", 4, false},
                   {1116, "Virar na Vertical", 5, false}};
    int row = 0;
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.text), this);
        SetControlId(button, b.id);
        // Two buttons to a line: index 2 goes to row 1, column 0, and index 5 to row 2, column 1.
        grid->addWidget(button, row / 2, row % 2);
        ++row;
        // Copied out of the table, which is gone by the time a button is clicked, so the handler
        // must hold the values themselves.
        const int kind = b.kind;
        const bool copyBox = b.copyBox;
        connect(button, &QPushButton::clicked, this, [this, kind, copyBox] { Mirror(kind, copyBox); });
    }
    auto* copy = new QCheckBox(QStringLiteral("Criar uma cópia espelhada"), this);
    SetControlId(copy, 1113);
    grid->addWidget(copy, grid->rowCount(), 0, 1, 2);
    // No apply button, because each mirror button acts at once.
    AddButtons(false);
    UpdateControls();
    return true;
}

// Works without a document too, passing null for the view and the selection. The copy box counts
// only for buttons that allow it, so a flip makes no copy even while the box is checked.
void MirrorForm::Mirror(int kind, bool useCopyBox)
{
    auto* copy = qobject_cast<QCheckBox*>(GetDlgItem(1113));
    const bool wanted = useCopyBox && copy && copy->isChecked();
    MirrorSelection(m_doc, m_doc ? m_doc->GetView() : nullptr, kind, m_doc ? m_doc->GetSelection() : nullptr, wanted,
                    false);
    // The kinds of object in the selection decide whether copying is offered, so this is worked
    // out again after the change.
    UpdateControls();
}

bool MirrorForm::UpdateControls()
{
    const bool enabled = HasSelection();
    for (int id : {1109, 1110, 1111, 1112, 1114, 1116, 1113})
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(enabled);
    vcSelectionList* sel = m_doc ? m_doc->GetSelection() : nullptr;
    // A toolpath outline in the selection rules out the copy option. This has to follow the loop
    // above, which would otherwise enable the box again.
    if (QWidget* copy = GetDlgItem(1113); copy && sel && sel->ContainsKindOf(vcCadToolpathOutline::ThisClass(), false))
        copy->setEnabled(false);
    return true;
}
