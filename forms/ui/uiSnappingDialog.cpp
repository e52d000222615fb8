/*
 * Shows the snap settings and changes them in place: each click on a box and each finished field
 * goes straight into the shared vcSnapManager, the snap grid and the document's guides.
 * WriteControls copies the live state into the controls, ReadControls copies it back and redraws
 * the views if something visible changed, and UpdateControls then enables what applies. OK reads
 * once more and saves. Closing the dialog in another way does not undo what was already applied.
 * Without a document the guide and grid settings are left alone.
 */
#include "forms/ui/uiSnappingDialog.h"

#include "util/ui/utDialogHelp.h"
#include "util/ui/utTaskPanelDlg.h"
#include "util/ui/utWindowHelpers.h"
#include "view2d/vcGuideLine.h"
#include "view2d/vcSnap.h"
#include "view2d/vcViewDocument.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The controls' numbers.
constexpr int kCursorText = 1000, kGuides = 1547, kGeometry = 1564, kCentres = 1548, kEnds = 1549, kMidPoints = 1550,
              kArcCentres = 1551, kGrid = 1554, kConstraints = 1565, kVertHoriz = 1558, kAngular = 1559,
              kLengths = 1563;

// Turns the third state off again, so that a click switches only between on and off after the box
// has been indeterminate.
void SetBox(QCheckBox* box, bool on)
{
    box->setTristate(false);
    box->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void SetIndeterminate(QCheckBox* box)
{
    box->setTristate(true);
    box->setCheckState(Qt::PartiallyChecked);
}

// An indeterminate box counts as off.
bool IsOn(const QCheckBox* box)
{
    return box->checkState() == Qt::Checked;
}

// A number typed into a field: the whole trimmed text in the C locale, finite.
bool ReadNumber(const QLineEdit* edit, double* value)
{
    bool ok = false;
    // The C locale makes the decimal sign a point whatever the system's language. An empty text
    // fails, and "inf" or "nan" may parse but fails the finite test. On failure the caller's value
    // stays untouched.
    const double v = QLocale::c().toDouble(edit->text().trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

} // namespace

// The order of the steps counts: boxes are made before the loops that connect them, and all the
// controls exist before the first WriteControls, which looks them up by number.
uiSnappingDialog::uiSnappingDialog(vcViewDocument* doc, bool inMM, QWidget* parent)
    : QDialog(parent), m_doc(doc), m_inMM(inMM),
      m_spacingLabel(new QLabel(QString::fromUtf8("Espaçamento da Grelha"), this)), m_spacing(new QLineEdit(this)),
      m_spacingUnit(new QLabel(inMM ? QStringLiteral("mm") : QStringLiteral("polegadas"), this)),
      m_angleLabel(new QLabel(QString::fromUtf8("Passo de Ângulos"), this)), m_angle(new QLineEdit(this)),
      m_angleUnit(new QLabel(QStringLiteral("graus"), this)), m_ok(new QPushButton(QStringLiteral("OK"), this))
{
    setWindowTitle(QString::fromUtf8("Definições de Snap"));
    setAccessibleName(windowTitle());
    utTaskPanelDlg::SetControlId(this, kTemplate);
    auto* grid = new QGridLayout;
    int row = 0;
    // Columns 0 to 2 hold the boxes and column 3 the units. Indent 0 spans columns 0 to 2, indent
    // 1 starts at column 1 and spans 2, so both end at the same edge.
    auto line = [&](int id, const char* text, bool bold, int indent) {
        grid->addWidget(AddBox(id, QString::fromUtf8(text), bold), row++, indent, 1, 3 - indent);
    };
    line(kCursorText, "Exibir Texto no Cursor", true, 0);
    line(kGuides, "Snap ás Guias", true, 0);
    line(kGeometry, "Snap de Geometria", true, 0);
    line(kCentres, "Centro de Objectos", false, 1);
    line(kEnds, "Extremidades", false, 1);
    line(kMidPoints, "Pontos Médios", false, 1);
    line(kArcCentres, "Centro de Arcos", false, 1);
    line(kGrid, "Snap á Grelha", true, 0);
    grid->addWidget(m_spacingLabel, row, 1);
    grid->addWidget(m_spacing, row, 2);
    // Only the last of the three widgets advances the row, which keeps label, field and unit on
    // one line.
    grid->addWidget(m_spacingUnit, row++, 3);
    line(kConstraints, "Snap de Direcção e Distância", true, 0);
    line(kVertHoriz, "Snap Vertical e Horizontal", false, 1);
    line(kAngular, "Snap Incremento de Ângulos", false, 1);
    grid->addWidget(m_angleLabel, row, 1);
    grid->addWidget(m_angle, row, 2);
    grid->addWidget(m_angleUnit, row++, 3);
    line(kLengths, "Snap Distâncias", false, 1);
    m_spacingLabel->setBuddy(m_spacing);
    m_angleLabel->setBuddy(m_angle);
    m_spacing->setAccessibleName(m_spacingLabel->text());
    m_angle->setAccessibleName(m_angleLabel->text());
    m_spacingUnit->setAccessibleName(QStringLiteral("Unidade do Espaçamento"));
    m_angleUnit->setAccessibleName(m_angleUnit->text());
    m_ok->setAccessibleName(m_ok->text());
    m_ok->setDefault(true);
    utTaskPanelDlg::SetControlId(m_spacingLabel, 1555);
    utTaskPanelDlg::SetControlId(m_spacing, 1556);
    utTaskPanelDlg::SetControlId(m_spacingUnit, 1061);
    utTaskPanelDlg::SetControlId(m_angleLabel, 1560);
    utTaskPanelDlg::SetControlId(m_angle, 1561);
    utTaskPanelDlg::SetControlId(m_angleUnit, 1562);
    utTaskPanelDlg::SetControlId(m_ok, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    utDialogHelp::AddButton(buttons, this, kTemplate);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // Tab in reading order, row by row, then OK: the fields and OK were made before the boxes above them.
    QWidget* previous = nullptr;
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c) {
            // A box that spans several columns is returned for each of them, so a bold one turns
            // up three times in its row. Comparing with the previous widget drops the repeats, and
            // the focus test drops the labels.
            QLayoutItem* item = grid->itemAtPosition(r, c);
            QWidget* w = item ? item->widget() : nullptr;
            if (!w || w == previous || !(w->focusPolicy() & Qt::TabFocus))
                continue;
            if (previous)
                setTabOrder(previous, w);
            previous = w;
        }
    if (previous)
        setTabOrder(previous, m_ok);
    // clicked comes from the user only, not from setCheckState, so WriteControls can fill the
    // boxes without starting a read of half-written controls.
    for (QCheckBox* box : m_boxes)
        connect(box, &QCheckBox::clicked, this, [this] {
            ReadControls();
            UpdateControls();
        });
    // Enter in a field confirms what was typed there without closing.
    for (QLineEdit* edit : {m_spacing, m_angle})
        connect(edit, &QLineEdit::editingFinished, this, [this] {
            ReadControls();
            UpdateControls();
        });
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });

    // Writing has to come first: ReadControls on fresh, unchecked boxes would switch the live
    // settings off. UpdateControls comes last because it looks at the live settings, not at the
    // boxes.
    WriteControls();
    ReadControls();
    UpdateControls();
}

// Adds the box to m_boxes, the list that Box searches and the constructor connects. A box made
// without this would be missed by both.
QCheckBox* uiSnappingDialog::AddBox(int id, const QString& text, bool bold)
{
    auto* box = new QCheckBox(text, this);
    if (bold) {
        QFont font = box->font();
        font.setBold(true);
        box->setFont(font);
    }
    box->setAccessibleName(text);
    utTaskPanelDlg::SetControlId(box, id);
    m_boxes.push_back(box);
    return box;
}

// Gives null for an unknown number. The callers use the result untested, so each number they ask
// for needs its line in the constructor.
QCheckBox* uiSnappingDialog::Box(int id) const
{
    for (QCheckBox* box : m_boxes)
        if (utTaskPanelDlg::GetControlId(box) == id)
            return box;
    return nullptr;
}

void uiSnappingDialog::WriteControls()
{
    vcSnapManager& snap = vcSnapManager::Instance();
    vcGuideLineManager* guides = m_doc ? m_doc->GetGuideManager() : nullptr;
    vcSnapGrid* grid = m_doc ? m_doc->GetSnapGrid() : nullptr;
    const vcGeomSnap* geometry = &snap.geometry;
    // 1.
    SetBox(Box(kCursorText), snap.cursorText);
    // Without a document or guide manager this box is simply off.
    SetBox(Box(kGuides), guides && guides->IsShown());
    SetBox(Box(kGeometry), snap.snapGeometry);
    // 2.
    if (geometry) {
        SetBox(Box(kCentres), geometry->centres);
        SetBox(Box(kEnds), geometry->ends);
        SetBox(Box(kMidPoints), geometry->midPoints);
        SetBox(Box(kArcCentres), geometry->arcCentres);
    } else {
        for (int id : {kCentres, kEnds, kMidPoints, kArcCentres})
            SetIndeterminate(Box(id));
    }
    // 3. The grid's snap follows its visibility: both hang on the one box.
    if (grid) {
        // This is more than a display step: it also sets the live snap state from the grid's
        // visibility.
        SetBox(Box(kGrid), vcSnapGrid::IsVisible());
        vcSnapGrid::SetSnapOn(vcSnapGrid::IsVisible());
        utSetWindowDouble(m_spacing, vcSnapGrid::GetSpacing(), m_inMM, -1);
    } else {
        SetIndeterminate(Box(kGrid));
        m_spacing->clear();
    }
    // 4.
    SetBox(Box(kConstraints), snap.snapConstraints);
    SetBox(Box(kVertHoriz), snap.vertHoriz);
    SetBox(Box(kAngular), snap.angular);
    utSetWindowDouble(m_angle, snap.angleStep, m_inMM, -1);
    SetBox(Box(kLengths), snap.roundLengths);
}

// Fields of disabled groups are read as well, so the choices under a switched-off heading are kept
// for when it is switched on again.
void uiSnappingDialog::ReadControls()
{
    vcSnapManager& snap = vcSnapManager::Instance();
    vcGuideLineManager* guides = m_doc ? m_doc->GetGuideManager() : nullptr;
    vcSnapGrid* grid = m_doc ? m_doc->GetSnapGrid() : nullptr;
    vcGeomSnap* geometry = &snap.geometry;
    // Collects the visible changes so that the views are redrawn once at the end, and not at all
    // when only snap options changed.
    bool redraw = false;
    // 1.
    snap.cursorText = IsOn(Box(kCursorText));
    if (guides && guides->IsShown() != IsOn(Box(kGuides))) {
        guides->SetShown(IsOn(Box(kGuides)));
        redraw = true;
    }
    snap.snapGeometry = IsOn(Box(kGeometry));
    if (geometry) {
        geometry->centres = IsOn(Box(kCentres));
        geometry->ends = IsOn(Box(kEnds));
        geometry->midPoints = IsOn(Box(kMidPoints));
        geometry->arcCentres = IsOn(Box(kArcCentres));
    }
    // 2. A spacing that is not a number (or beyond any job) keeps the one in force, which the field shows again.
    if (grid) {
        const bool on = IsOn(Box(kGrid));
        // Has to be compared before SetVisible below, after which the old state is gone.
        if (on != vcSnapGrid::IsVisible())
            redraw = true;
        vcSnapGrid::SetVisible(on);
        vcSnapGrid::SetSnapOn(on);
        double spacing = 0.0;
        // The sign is dropped, so -5 is taken as 5. Zero is accepted too.
        if (ReadNumber(m_spacing, &spacing) && std::abs(spacing) <= kMaxSpacing) {
            spacing = std::abs(spacing);
            // The threshold depends on the unit. A smaller difference is still stored but does not
            // cause a redraw.
            const double moved = m_inMM ? kSpacingChangeMM : kSpacingChangeInch;
            if (std::abs(spacing - vcSnapGrid::GetSpacing()) > moved)
                redraw = true;
            vcSnapGrid::SetSpacing(spacing);
        }
        // Runs whether or not the text was taken, so a refused entry is replaced by the spacing in
        // force.
        utSetWindowDouble(m_spacing, vcSnapGrid::GetSpacing(), m_inMM, -1);
    }
    // 3.
    snap.snapConstraints = IsOn(Box(kConstraints));
    snap.vertHoriz = IsOn(Box(kVertHoriz));
    snap.angular = IsOn(Box(kAngular));
    // 4. Only a step from 0 to 90 degrees is taken.
    double step = 0.0;
    // An accepted step leaves the text as typed. A refused one, such as 120, keeps the old step
    // and puts it back into the field.
    if (ReadNumber(m_angle, &step) && step >= 0.0 && step <= kMaxAngleStep)
        snap.angleStep = step;
    else
        utSetWindowDouble(m_angle, snap.angleStep, m_inMM, -1);
    // 5.
    snap.roundLengths = IsOn(Box(kLengths));
    // 6.
    if (redraw && m_doc)
        m_doc->RedrawViews(true);
}

// Only enables and disables; check marks and texts are not changed. It relies on ReadControls
// having run, since it looks at the stored settings.
void uiSnappingDialog::UpdateControls()
{
    const vcSnapManager& snap = vcSnapManager::Instance();
    for (int id : {kCentres, kEnds, kMidPoints, kArcCentres})
        Box(id)->setEnabled(snap.snapGeometry);
    // ReadControls sets visibility and snap together, so the second half matters only when they
    // were set apart elsewhere. In that case a hidden grid counts only with a spacing above 0.
    const bool grid = m_doc && m_doc->GetSnapGrid() &&
                      (vcSnapGrid::IsVisible() || (vcSnapGrid::IsSnapOn() && vcSnapGrid::GetSpacing() > 0.0));
    for (QWidget* w : {static_cast<QWidget*>(m_spacingLabel), static_cast<QWidget*>(m_spacing),
                       static_cast<QWidget*>(m_spacingUnit)})
        w->setEnabled(grid);
    for (int id : {kVertHoriz, kAngular, kLengths})
        Box(id)->setEnabled(snap.snapConstraints);
    // The angle field needs both its own box and the heading above it.
    const bool angles = snap.snapConstraints && snap.angular;
    for (QWidget* w :
         {static_cast<QWidget*>(m_angleLabel), static_cast<QWidget*>(m_angle), static_cast<QWidget*>(m_angleUnit)})
        w->setEnabled(angles);
}

// Reads first, so that the latest field texts are part of what is saved. Geometry and manager
// settings are saved even without a document, grid and guides only when the document has them. The
// dialog closes last.
void uiSnappingDialog::OnOK()
{
    ReadControls();
    vcSnapManager& snap = vcSnapManager::Instance();
    snap.geometry.SaveSettings();
    if (vcSnapGrid* grid = m_doc ? m_doc->GetSnapGrid() : nullptr)
        grid->SaveSettings();
    if (vcGuideLineManager* guides = m_doc ? m_doc->GetGuideManager() : nullptr)
        guides->SaveSettings();
    snap.SaveSettings();
    accept();
}
