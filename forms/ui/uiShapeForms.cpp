/*
 * Builds the entry forms for rectangles, ellipses, circles, polygons and stars and moves values
 * between their fields and each form's m_model. CreateControls lays out the fields, connects the
 * handlers and ends with WriteControls, which fills the fields from the model and then lets
 * UpdateControls set button 1. The way back is ReadControls, run by the handlers and before the
 * model's Apply. A new selection that the model can load replaces the model's values and is
 * written out. While m_updating is above 0, radio handlers ignore the changes that WriteControls
 * itself makes.
 */
#include "forms/ui/uiShapeForms.h"

#include "drawing/vcCadContour.h"
#include "drawing/vcSelectionList.h"
#include "forms/PolygonForm.h"
#include "forms/ui/uiUpDown.h"
#include "util/ui/utWindowHelpers.h"
#include "view2d/vcViewDocument.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <climits>
#include <functional>

namespace {

// A count edit: 2 or less becomes 3 and is written back.
int ReadCount(QLineEdit* edit)
{
    // The corrected count goes back into the edit as well as to the caller, so field and model
    // agree: 1 gives 3 in both, 7 passes unchanged.
    int n = utGetWindowInt(edit);
    if (n < 3) {
        n = 3;
        utSetWindowInt(edit, n);
    }
    return n;
}

// The cast's result goes to the predicate without a null test here, so a predicate passed in has
// to accept a null pointer.
bool SelectedOneOf(vcViewDocument* doc, bool (*is)(const vcCadContour*))
{
    return is(fwDynamicCast<vcCadContour>(fmSingleSelected(doc)));
}

} // namespace

// --- rectangle and ellipse -----------------------------------------------------------------------------------

RectangleEllipseForm::RectangleEllipseForm(vcViewDocument* doc, bool rectangleMode)
    : uiDrawingFormBase(
          doc, rectangleMode ? QStringLiteral("vcDrawRectangleTool") : QStringLiteral("vcDrawEllipseTool"), true),
      m_model(rectangleMode)
{
}

// The rectangle and the ellipse share this layout. The handlers look controls up by number when
// they run, so they may name button 1 before AddButtons has made it.
bool RectangleEllipseForm::CreateControls(unsigned)
{
    AddHeading(QStringLiteral("Ponto de Inserção"), 1095);
    const char* names[5] = {"Topo esquerdo", "Topo direito", "Fundo direito", "Fundo esquerdo", "Centro"};
    for (int i = 0; i < 5; ++i) {
        QRadioButton* r = AddRadio(kAnchorIds[i], QString::fromUtf8(names[i]));
        // toggled also comes from the radio being switched off, which !on drops. m_updating drops
        // the one caused by setChecked in WriteControls.
        connect(r, &QRadioButton::toggled, this, [this, i](bool on) {
            if (!on || m_updating)
                return;
            // Typed values are taken over first, or WriteControls below would replace them with
            // the model's older ones. With an editable shape selected, its box then goes into the
            // model, which by now holds the new anchor.
            ReadControls();
            m_model.anchor = i;
            geBox2 box;
            double radius = 0.0;
            if (m_model.GetEditableSelection(m_doc, &box, &radius))
                m_model.SetRectangle(box, radius);
            WriteControls();
        });
    }
    AddEdit(1100, QStringLiteral("X:"), 1121, 0);
    AddEdit(1101, QStringLiteral("Y:"), 1122, 0);
    AddHeading(QStringLiteral("Tamanho"), 1120);
    AddEdit(1096, QStringLiteral("Largura (X)"), 1076, 1069);
    AddEdit(1097, QStringLiteral("Altura (Y)"), 1077, 1070);
    SetFieldRule(1096, utValueRules::kPositive);
    SetFieldRule(1097, utValueRules::kPositive);
    // Typing changes only the button's state. The model gets the sizes later, when ReadControls
    // runs.
    for (int id : {1096, 1097})
        connect(Edit(id), &QLineEdit::textEdited, this,
                [this] { Button(1)->setEnabled(ReadLength(1096) > 0.0 && ReadLength(1097) > 0.0); });
    // Controls 1450 to 1453 and the pictures exist in rectangle mode only. ReadControls,
    // WriteControls and UpdateControls test the same flag before they touch them.
    if (m_model.rectangleMode) {
        AddHeading(QStringLiteral("Tipo de Canto"), 1449);
        const char* corners[3] = {"Recto", "Redondo Externo", "Redondo Interno"};
        for (int i = 0; i < 3; ++i) {
            QRadioButton* r = AddRadio(1450 + i, QString::fromUtf8(corners[i]));
            // UpdateControls works from the model's cornerType, so the radios have to be read
            // first. The fields are not rewritten here and keep their text as typed.
            connect(r, &QRadioButton::toggled, this, [this](bool on) {
                if (!on || m_updating)
                    return;
                ReadControls();
                UpdateControls();
            });
        }
        AddEdit(1453, QStringLiteral("Raio"), 1011, 1061);
        SetFieldRule(1453, utValueRules::kNotNegative);
        // The three corner pictures share one place below the corner's settings; exactly one is shown.
        auto* grid = qobject_cast<QGridLayout*>(layout());
        // The row is taken once, before the first picture is added. Asking for rowCount inside the
        // loop would put each picture on a row of its own.
        const int row = grid ? grid->rowCount() : 0;
        for (int id : {436, 437, 435})
            AddPictureControl(id, QSize(48, 48), grid, row, 1);
    }
    connect(AddButtons(), &QPushButton::clicked, this, [this] { OnBnClickedOk(); });
    WriteControls();
    return true;
}

// The base sets the form up first. The selection is tested afterwards with null outputs, as a
// plain yes or no, and UpdateControls comes last because the button's text depends on what is
// still selected.
bool RectangleEllipseForm::OnInitDialog()
{
    const bool ok = uiDrawingFormBase::OnInitDialog();
    vcSelectionList* sel = m_doc ? m_doc->GetSelection() : nullptr;
    if (sel && !sel->IsEmpty() && !m_model.GetEditableSelection(m_doc, nullptr, nullptr)) {
        m_doc->ClearSelection();
        Redraw();
    }
    UpdateControls();
    return ok;
}

// Does nothing until the fields exist, so the model keeps its values when this is called early.
void RectangleEllipseForm::ReadControls()
{
    if (!GetDlgItem(1100))
        return;
    // The numbers do not run in index order: index 2 is radio 1093 and index 3 is 1092. Going
    // through kAnchorIds keeps the two in step.
    for (int i = 0; i < 5; ++i)
        if (Radio(kAnchorIds[i])->isChecked())
            m_model.anchor = i;
    m_model.anchorX = ReadLength(1100);
    m_model.anchorY = ReadLength(1101);
    m_model.width = ReadLength(1096);
    m_model.height = ReadLength(1097);
    if (m_model.rectangleMode) {
        for (int i = 0; i < 3; ++i)
            if (Radio(1450 + i)->isChecked())
                m_model.cornerType = i;
        m_model.cornerRadius = ReadLength(1453);
    }
}

void RectangleEllipseForm::WriteControls()
{
    if (!GetDlgItem(1100))
        return;
    // setChecked emits toggled at once. Without the counter the handler would run ReadControls in
    // the middle of this write and overwrite the model with fields not yet filled.
    ++m_updating;
    // An anchor outside 0 to 4 leaves the radios as they are instead of indexing past kAnchorIds.
    if (m_model.anchor >= 0 && m_model.anchor < 5)
        Radio(kAnchorIds[m_model.anchor])->setChecked(true);
    WriteLength(1100, m_model.anchorX);
    WriteLength(1101, m_model.anchorY);
    WriteLength(1096, m_model.width);
    WriteLength(1097, m_model.height);
    if (m_model.rectangleMode) {
        // Radio numbers follow the corner type, so 2 gives 1452. The clamp keeps the lookup inside
        // the three radios: 5 also gives 1452 and -1 gives 1450. The model's own value is not
        // changed here.
        Radio(1450 + std::clamp(m_model.cornerType, 0, 2))->setChecked(true);
        WriteLength(1453, m_model.cornerRadius);
    }
    --m_updating;
    UpdateControls();
}

// Returns early while button 1 does not exist, as WriteControls may run before the form is
// complete.
bool RectangleEllipseForm::UpdateControls()
{
    if (!Button(1))
        return true;
    if (m_model.rectangleMode) {
        // Only the two round corners use a radius, so the edit and the controls 1011 and 1061
        // beside it are disabled for type 0.
        const bool round = m_model.cornerType == 1 || m_model.cornerType == 2;
        for (int id : {1453, 1011, 1061})
            if (QWidget* w = GetDlgItem(id))
                w->setEnabled(round);
        // Indexed by cornerType: 0 shows 436, 1 shows 437 and 2 shows 435.
        const int pictures[3] = {436, 437, 435};
        for (int i = 0; i < 3; ++i)
            ShowImage(pictures[i], i == m_model.cornerType, true);
    }
    Button(1)->setText(fmDefaultButtonText(m_model.GetEditableSelection(m_doc, nullptr, nullptr)));
    Button(1)->setEnabled(m_model.CanApply());
    return true;
}

// Without an editable shape the fields keep their values, ready for the next new shape, and only
// the button is brought up to date.
void RectangleEllipseForm::SelectionChanged()
{
    geBox2 box;
    double radius = 0.0;
    if (m_model.GetEditableSelection(m_doc, &box, &radius)) {
        m_model.SetRectangle(box, radius);
        WriteControls();
    }
    UpdateControls();
}

void RectangleEllipseForm::OnBnClickedOk()
{
    if (!CheckValueFields())
        return;
    // Written as negated comparisons so that a NaN is turned away too, which a test for 0 or less
    // would let through. The model has not been touched at this point.
    if (!(ReadLength(1096) > 0.0) || !(ReadLength(1097) > 0.0)) {
        Button(1)->setEnabled(false);
        return;
    }
    // The values are read and shown again before Apply. The selection may differ after Apply, so
    // the button is updated once more.
    ReadControls();
    WriteControls();
    m_model.Apply(Host());
    UpdateControls();
    Redraw();
}

// --- circle --------------------------------------------------------------------------------------------------

uiCircleForm::uiCircleForm(vcViewDocument* doc) : uiDrawingFormBase(doc, QStringLiteral("vcDrawCircleTool"), true) {}

// One size edit, 1008, serves both radius and diameter. The radios decide how its number is
// understood.
bool uiCircleForm::CreateControls(unsigned)
{
    AddHeading(QStringLiteral("Ponto central"), 1095);
    AddEdit(1006, QStringLiteral("X:"), 0, 0);
    AddEdit(1007, QStringLiteral("Y:"), 0, 0);
    QRadioButton* radius = AddRadio(1009, QStringLiteral("Raio"));
    QRadioButton* diameter = AddRadio(1010, QString::fromUtf8("Diâmetro"), 1);
    connect(radius, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !m_updating)
            SetUseDiameter(0);
    });
    connect(diameter, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !m_updating)
            SetUseDiameter(1);
    });
    AddEdit(1008, QStringLiteral("R:"), 1011, 1123);
    SetFieldRule(1008, utValueRules::kPositive);
    // The radius and diameter pictures in one place below the size.
    auto* grid = qobject_cast<QGridLayout*>(layout());
    const int row = grid ? grid->rowCount() : 0;
    for (int id : {172, 173})
        AddPictureControl(id, QSize(48, 48), grid, row, 1);
    // Unlike the centre, the size goes into the model with each typed change, so that CanApply
    // judges the current text.
    connect(Edit(1008), &QLineEdit::textEdited, this, [this] {
        m_model.SetSizeValue(ReadLength(1008));
        UpdateControls();
    });
    connect(AddButtons(), &QPushButton::clicked, this, [this] { Apply(false); });
    WriteControls();
    return true;
}

// The order matters: the typed number is read while the old meaning is still in force, then the
// meaning is switched, then the same circle is written out under the new one. Switching first
// would take a typed radius for a diameter. The choice is stored through the CircleModel class,
// not in this form's m_model.
void uiCircleForm::SetUseDiameter(int on)
{
    ReadControls();
    CircleModel::UseDiameter() = on;
    WriteControls();
}

void uiCircleForm::ReadControls()
{
    if (!Edit(1006))
        return;
    m_model.centreX = ReadLength(1006);
    m_model.centreY = ReadLength(1007);
    m_model.SetSizeValue(ReadLength(1008));
}

void uiCircleForm::WriteControls()
{
    if (!Edit(1006))
        return;
    ++m_updating;
    WriteLength(1006, m_model.centreX);
    WriteLength(1007, m_model.centreY);
    // A negative radius stands for no size yet and shows as an empty edit, which Apply refuses.
    if (m_model.radius < 0.0)
        Edit(1008)->clear();
    else
        WriteLength(1008, m_model.SizeValue());
    // Radio, letter and picture all follow this one choice: diameter gives 1010, "D:" and picture
    // 172, radius gives 1009, "R:" and picture 173.
    const bool diameter = CircleModel::UseDiameter() != 0;
    Radio(diameter ? 1010 : 1009)->setChecked(true);
    if (auto* letter = qobject_cast<QLabel*>(GetDlgItem(1011)))
        letter->setText(diameter ? QStringLiteral("D:") : QStringLiteral("R:"));
    ShowImage(172, diameter, true);
    ShowImage(173, !diameter, true);
    --m_updating;
    UpdateControls();
}

bool uiCircleForm::UpdateControls()
{
    if (!Button(1))
        return true;
    Button(1)->setText(fmDefaultButtonText(m_model.GetSelectedCircleBox(m_doc, nullptr)));
    Button(1)->setEnabled(m_model.CanApply());
    return true;
}

// A selected circle's box sets the model and is written to the fields. For other selections the
// typed values stay.
void uiCircleForm::SelectionChanged()
{
    geBox2 box;
    if (m_model.GetSelectedCircleBox(m_doc, &box)) {
        m_model.SetFromBox(box);
        WriteControls();
    }
    UpdateControls();
}

void uiCircleForm::Apply(bool selectNew)
{
    // Empty edits are caught before anything is read, so the model is unchanged when this beeps.
    for (int id : {1006, 1007, 1008})
        if (Edit(id)->text().trimmed().isEmpty()) {
            QApplication::beep();
            return;
        }
    if (!CheckValueFields())
        return;
    ReadControls();
    // The size can be judged only after ReadControls has turned it into a radius, so a refusal
    // here leaves the new values in the model.
    if (!(m_model.radius > 0.0)) {
        QApplication::beep();
        return;
    }
    m_model.Apply(Host(), selectNew);
    UpdateControls();
    Redraw();
}

// --- polygon and star ----------------------------------------------------------------------------------------

uiPolygonForm::uiPolygonForm(vcViewDocument* doc) : uiDrawingFormBase(doc, QStringLiteral("vcDrawPolygonTool"), true) {}

bool uiPolygonForm::CreateControls(unsigned)
{
    AddHeading(QString::fromUtf8("Número de Lados"), 1570);
    AddEdit(1571, QString(), 0, 0);
    connect(Edit(1571), &QLineEdit::textEdited, this, [this] { m_model.sides = ReadCount(Edit(1571)); });
    // The spin buttons keep to the same lower limit of 3 as ReadCount. A step reads all the
    // fields, not just the count.
    uiAddCountSpin(this, 1572, Edit(1571), 3, INT_MAX, [this] { ReadControls(); });
    AddHeading(QStringLiteral("Ponto Central"), 1573);
    AddEdit(1100, QStringLiteral("X:"), 1121, 0);
    AddEdit(1101, QStringLiteral("Y:"), 1122, 0);
    AddHeading(QStringLiteral("Raio"), 1574);
    AddEdit(1453, QString(), 0, 1069);
    SetFieldRule(1453, utValueRules::kPositive);
    // Only the button follows the typing here; the radius reaches the model through ReadControls.
    connect(Edit(1453), &QLineEdit::textEdited, this, [this] { Button(1)->setEnabled(ReadLength(1453) > 0.0); });
    connect(AddButtons(), &QPushButton::clicked, this, [this] { OnOk(); });
    WriteControls();
    return true;
}

// Not a pure read: ReadCount may correct the text of the count edit.
void uiPolygonForm::ReadControls()
{
    if (!Edit(1571))
        return;
    m_model.sides = ReadCount(Edit(1571));
    m_model.centreX = ReadLength(1100);
    m_model.centreY = ReadLength(1101);
    m_model.radius = ReadLength(1453);
}

void uiPolygonForm::WriteControls()
{
    if (!Edit(1571))
        return;
    ++m_updating;
    utSetWindowInt(Edit(1571), m_model.sides);
    WriteLength(1100, m_model.centreX);
    WriteLength(1101, m_model.centreY);
    WriteLength(1453, m_model.radius);
    --m_updating;
    UpdateControls();
}

bool uiPolygonForm::UpdateControls()
{
    if (!Button(1))
        return true;
    Button(1)->setText(fmDefaultButtonText(SelectedOneOf(m_doc, IsPolygonObject)));
    Button(1)->setEnabled(m_model.CanApply());
    return true;
}

// When LoadSelected fails, the fields are left alone, so values typed for a new polygon survive a
// change of selection.
void uiPolygonForm::SelectionChanged()
{
    if (m_model.LoadSelected(m_doc))
        WriteControls();
    UpdateControls();
}

// WriteControls comes after Apply, so the fields show the model as Apply left it, and the button
// is refreshed with them.
void uiPolygonForm::OnOk()
{
    if (!CheckValueFields())
        return;
    ReadControls();
    m_model.Apply(Host());
    WriteControls();
    Redraw();
}

uiStarForm::uiStarForm(vcViewDocument* doc) : uiDrawingFormBase(doc, QStringLiteral("vcDrawStarTool"), true) {}

// Uses the polygon form's control numbers for the shared fields and adds 1576 and 1577 for the
// percentage, whose spin runs from 1 to 100.
bool uiStarForm::CreateControls(unsigned)
{
    AddHeading(QStringLiteral("Nr. de Pontos"), 1570);
    AddEdit(1571, QString(), 0, 0);
    connect(Edit(1571), &QLineEdit::textEdited, this, [this] { m_model.points = ReadCount(Edit(1571)); });
    uiAddCountSpin(this, 1572, Edit(1571), 3, INT_MAX, [this] { ReadControls(); });
    AddHeading(QStringLiteral("Ponto Central"), 1573);
    AddEdit(1100, QStringLiteral("X:"), 1121, 0);
    AddEdit(1101, QStringLiteral("Y:"), 1122, 0);
    AddHeading(QStringLiteral("Raio Exterior"), 1574);
    AddEdit(1453, QString(), 0, 1069);
    SetFieldRule(1453, utValueRules::kPositive);
    connect(Edit(1453), &QLineEdit::textEdited, this, [this] { Button(1)->setEnabled(ReadLength(1453) > 0.0); });
    AddHeading(QStringLiteral("Percentagem do Raio Interior"), 1575);
    AddEdit(1576, QString(), 0, 0);
    // The percent edit has no typing handler of its own. Its text is taken when a spin step or
    // button 1 runs ReadControls.
    uiAddCountSpin(this, 1577, Edit(1576), 1, 100, [this] { ReadControls(); });
    connect(AddButtons(), &QPushButton::clicked, this, [this] { OnOk(); });
    WriteControls();
    return true;
}

void uiStarForm::ReadControls()
{
    if (!Edit(1571))
        return;
    m_model.points = ReadCount(Edit(1571));
    m_model.centreX = ReadLength(1100);
    m_model.centreY = ReadLength(1101);
    m_model.radius = ReadLength(1453);
    // The percentage is limited before it reaches the model. The edit is rewritten only if the
    // limit changed the number, so an accepted text is not disturbed.
    const int percent = StarForm::ClampPercent(utGetWindowInt(Edit(1576)));
    if (percent != utGetWindowInt(Edit(1576)))
        utSetWindowInt(Edit(1576), percent);
    m_model.percent = percent;
}

void uiStarForm::WriteControls()
{
    if (!Edit(1571))
        return;
    ++m_updating;
    utSetWindowInt(Edit(1571), m_model.points);
    WriteLength(1100, m_model.centreX);
    WriteLength(1101, m_model.centreY);
    WriteLength(1453, m_model.radius);
    utSetWindowInt(Edit(1576), m_model.percent);
    --m_updating;
    UpdateControls();
}

bool uiStarForm::UpdateControls()
{
    if (!Button(1))
        return true;
    // The button's text depends on whether the selection is a star, while its enabled state
    // depends on the model's values alone.
    Button(1)->setText(fmDefaultButtonText(SelectedOneOf(m_doc, IsStarObject)));
    Button(1)->setEnabled(m_model.CanApply());
    return true;
}

void uiStarForm::SelectionChanged()
{
    if (m_model.LoadSelected(m_doc))
        WriteControls();
    UpdateControls();
}

// A failed field check stops before the model is read. After that the order is read, apply, show,
// redraw.
void uiStarForm::OnOk()
{
    if (!CheckValueFields())
        return;
    ReadControls();
    m_model.Apply(Host());
    WriteControls();
    Redraw();
}
