/*
 * Edits one guide line and creates guides parallel to it. WriteControls copies the members into
 * the fields, ReadControls takes the fields back and refuses what is not a valid number, and
 * UpdateControls then enables what fits the mode. OnApply and OnCreate start by reading the
 * fields, then move the guide or hand new guides to the document through AddGuide. The count and
 * the offset are file-level variables shared by all instances, while the position and the mode
 * belong to one dialog. m_writing marks text written by the program, which the handler of the
 * new-position field must ignore.
 */
#include "forms/ui/uiGuidePropertiesDialog.h"

#include "forms/ui/uiFormLabels.h"
#include "forms/ui/uiUpDown.h"
#include "util/ui/utDialogHelp.h"
#include "util/ui/utTaskPanelDlg.h"
#include "util/ui/utWindowHelpers.h"
#include "util/utFormat.h"
#include "util/utMessageBox.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcGuideLine.h"
#include "view2d/vcViewDocument.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Each writer clamps the count to kMinCount .. kMaxCount, so the creation loop in OnCreate runs at
// least once.
int g_count = 1;
// The sign gives the side on which new guides appear; OnCreate refuses zero.
double g_offset = 1.0;

constexpr unsigned kMessageFlags = 0x80;

// A length typed into a field: a finite number (C locale, the whole trimmed text) within the dialog's limit.
bool ReadLength(const QLineEdit* edit, double* value)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(edit->text().trimmed(), &ok);
    // QLocale also accepts the words for infinity and NaN. NaN compares false with the limit, so
    // only the finite test stops it. The limit itself is accepted. On failure *value is left
    // alone, which lets callers keep their last good number.
    if (!ok || !std::isfinite(v) || std::abs(v) > uiGuidePropertiesDialog::kLimit)
        return false;
    *value = v;
    return true;
}

} // namespace

int uiGuidePropertiesDialog::GetCount()
{
    return g_count;
}

double uiGuidePropertiesDialog::GetOffset()
{
    return g_offset;
}

void uiGuidePropertiesDialog::SetCountAndOffset(int count, double offset)
{
    // Clamped like a typed count: 0 becomes 1 and 5000 becomes 999.
    g_count = std::clamp(count, kMinCount, kMaxCount);
    g_offset = offset;
}

double uiGuidePropertiesDialog::PositionOf(const vcGuideLine* guide)
{
    if (!guide)
        return 0.0;
    switch (guide->GetKind()) {
    case vcGuideLine::kVertical:
        return guide->GetPosition().x;
    case vcGuideLine::kHorizontal:
        return guide->GetPosition().y;
    default:
        return 0.0;
    }
}

// The members are initialised in the order of their declaration, so m_current is ready when m_new
// and m_absolutePosition copy it. A null guide gives position 0 and leaves Aplicar disabled. The
// child widgets belong to the dialog through their parent.
uiGuidePropertiesDialog::uiGuidePropertiesDialog(vcGuideLine* guide, vcCadViewFrame* view, vcViewDocument* doc,
                                                 bool inMM, QWidget* parent)
    : QDialog(parent), m_guide(guide), m_view(view), m_doc(doc), m_inMM(inMM), m_current(PositionOf(guide)),
      m_new(m_current), m_absolutePosition(m_current), m_currentLabel(new QLabel(this)), m_newEdit(new QLineEdit(this)),
      m_lock(new QCheckBox(QStringLiteral("Bloquear guia (previne arrastos)"), this)),
      m_delete(new QPushButton(QStringLiteral("Apagar Guia"), this)),
      m_apply(new QPushButton(QStringLiteral("Aplicar"), this)),
      m_absolute(new QRadioButton(QString::fromUtf8("Posição Absoluta"), this)),
      m_relative(new QRadioButton(QString::fromUtf8("Relativa à guia"), this)),
      m_countLabel(new QLabel(QString::fromUtf8("Número:"), this)), m_countEdit(new QLineEdit(this)),
      m_upDown(new uiUpDown(this)), m_valueEdit(new QLineEdit(this)),
      m_create(new QPushButton(QStringLiteral("Criar Guia(s) Nova(s)"), this)),
      m_close(new QPushButton(QStringLiteral("Fechar"), this))
{
    setWindowTitle(QStringLiteral("Propriedades da Guia"));
    setAccessibleName(windowTitle());
    utTaskPanelDlg::SetControlId(this, kTemplate);
    const QString unit = inMM ? QStringLiteral("mm") : QStringLiteral("polegadas");
    auto* currentHeading = new QLabel(QString::fromUtf8("Posição Actual"), this);
    auto* newLabel = new QLabel(QString::fromUtf8("Nova Posição"), this);
    auto* newUnit = new QLabel(unit, this);
    auto* valueLabel = new QLabel(QString::fromUtf8("Posição/Desvio"), this);
    auto* valueUnit = new QLabel(unit, this);
    newLabel->setBuddy(m_newEdit);
    valueLabel->setBuddy(m_valueEdit);
    m_countLabel->setBuddy(m_countEdit);
    m_currentLabel->setAccessibleName(currentHeading->text());
    m_newEdit->setAccessibleName(newLabel->text());
    m_countEdit->setAccessibleName(QString::fromUtf8("Número"));
    m_upDown->setAccessibleName(QString::fromUtf8("Número"));
    m_valueEdit->setAccessibleName(valueLabel->text());
    newUnit->setAccessibleName(QStringLiteral("Unidade da Nova Posição"));
    valueUnit->setAccessibleName(QStringLiteral("Unidade da Posição/Desvio"));
    // The casts give the list one element type, since check box, radio buttons and push buttons
    // share only this base.
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(m_lock), static_cast<QAbstractButton*>(m_delete),
                               static_cast<QAbstractButton*>(m_apply), static_cast<QAbstractButton*>(m_absolute),
                               static_cast<QAbstractButton*>(m_relative), static_cast<QAbstractButton*>(m_create),
                               static_cast<QAbstractButton*>(m_close)})
        b->setAccessibleName(b->text());
    utTaskPanelDlg::SetControlId(currentHeading, 1539);
    utTaskPanelDlg::SetControlId(m_currentLabel, 1543);
    utTaskPanelDlg::SetControlId(newLabel, 1542);
    utTaskPanelDlg::SetControlId(m_newEdit, 1531);
    utTaskPanelDlg::SetControlId(newUnit, 1540);
    utTaskPanelDlg::SetControlId(m_lock, 1000);
    utTaskPanelDlg::SetControlId(m_delete, 1532);
    utTaskPanelDlg::SetControlId(m_apply, 1139);
    utTaskPanelDlg::SetControlId(m_absolute, 1534);
    utTaskPanelDlg::SetControlId(m_relative, 1535);
    utTaskPanelDlg::SetControlId(m_countLabel, 1536);
    utTaskPanelDlg::SetControlId(m_countEdit, 1537);
    utTaskPanelDlg::SetControlId(m_upDown, 1538);
    utTaskPanelDlg::SetControlId(valueLabel, 1544);
    utTaskPanelDlg::SetControlId(m_valueEdit, 1005);
    utTaskPanelDlg::SetControlId(valueUnit, 1062);
    utTaskPanelDlg::SetControlId(m_create, 1026);
    utTaskPanelDlg::SetControlId(m_close, 2);
    m_apply->setDefault(true);
    // Push buttons in a dialog are auto-default, so a focused one would take Return. Switching
    // that off for these three keeps Return on Aplicar while they have the focus.
    for (QPushButton* b : {m_delete, m_create, m_close})
        b->setAutoDefault(false);

    auto* top = new QGridLayout;
    top->addWidget(uiBoldLabel(QStringLiteral("Guia Seleccionada"), 1541, this), 0, 0, 1, 3);
    top->addWidget(currentHeading, 1, 0);
    top->addWidget(m_currentLabel, 1, 1, 1, 2);
    top->addWidget(newLabel, 2, 0);
    top->addWidget(m_newEdit, 2, 1);
    top->addWidget(newUnit, 2, 2);
    top->addWidget(m_lock, 3, 0, 1, 3);
    auto* topButtons = new QHBoxLayout;
    topButtons->addWidget(m_delete);
    topButtons->addStretch();
    topButtons->addWidget(m_apply);
    auto* bottom = new QGridLayout;
    bottom->addWidget(uiBoldLabel(QStringLiteral("Criar Guia(s) Nova(s) Paralela(s)"), 1533, this), 0, 0, 1, 4);
    bottom->addWidget(m_absolute, 1, 0, 1, 2);
    bottom->addWidget(m_relative, 1, 2, 1, 2);
    bottom->addWidget(m_countLabel, 2, 0);
    bottom->addWidget(m_countEdit, 2, 1);
    bottom->addWidget(m_upDown, 2, 2);
    bottom->addWidget(valueLabel, 3, 0);
    bottom->addWidget(m_valueEdit, 3, 1);
    bottom->addWidget(valueUnit, 3, 2);
    auto* bottomButtons = new QHBoxLayout;
    bottomButtons->addWidget(m_create);
    bottomButtons->addStretch();
    bottomButtons->addWidget(m_close);
    utDialogHelp::AddButton(bottomButtons, this, kTemplate);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(topButtons);
    layout->addLayout(bottom);
    layout->addLayout(bottomButtons);

    // textChanged also fires for setText, hence the flag test. Each keystroke reads all the
    // fields, so Aplicar follows the typing at once.
    connect(m_newEdit, &QLineEdit::textChanged, this, [this] {
        if (m_writing)
            return;
        ReadControls();
        UpdateControls();
    });
    // Each mode remembers its own value, and the single value field shows the one in force.
    // Choosing a mode replaces the field's text with that mode's stored number, so an absolute
    // position is not taken for an offset.
    connect(m_absolute, &QRadioButton::clicked, this, [this] {
        m_writing = true;
        utSetWindowDouble(m_valueEdit, m_absolutePosition, m_inMM, -1);
        m_writing = false;
        m_absoluteMode = true;
        UpdateControls();
    });
    connect(m_relative, &QRadioButton::clicked, this, [this] {
        m_writing = true;
        utSetWindowDouble(m_valueEdit, g_offset, m_inMM, -1);
        m_writing = false;
        m_absoluteMode = false;
        UpdateControls();
    });
    // The lambda keeps a plain pointer to the dialog, which is fine because the up-down control is
    // the dialog's child and goes with it.
    m_upDown->stepped = [this](int delta) { OnStep(delta); };
    // The lock acts on the guide at once, without Aplicar. The clicked signal is not sent by
    // setChecked, so WriteControls can show the state without coming back here.
    connect(m_lock, &QCheckBox::clicked, this, [this] {
        if (m_guide)
            m_guide->SetLocked(m_lock->isChecked());
        ReadControls();
        UpdateControls();
    });
    connect(m_apply, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(m_create, &QPushButton::clicked, this, [this] { OnCreate(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    // The values pass once through their displayed precision.
    WriteControls();
    // m_new and the value of the current mode now hold what their fields show, while m_current
    // keeps the guide's exact position.
    ReadControls();
    UpdateControls();
}

void uiGuidePropertiesDialog::WriteControls()
{
    // Writing m_newEdit fires its handler. Without the flag ReadControls would run before the
    // radio buttons are set; during construction it would find the absolute one unchecked and
    // switch the mode to relative.
    m_writing = true;
    m_currentLabel->setText(utFormatLength(m_current));
    utSetWindowDouble(m_newEdit, m_new, m_inMM, -1);
    m_lock->setChecked(m_guide && m_guide->IsLocked());
    // The two buttons share a parent and exclude each other. Qt ignores unchecking the button that
    // is checked, so the mode changes by checking its partner; both calls are needed to cover both
    // directions.
    m_absolute->setChecked(m_absoluteMode);
    m_relative->setChecked(!m_absoluteMode);
    m_countEdit->setText(QString::number(g_count));
    utSetWindowDouble(m_valueEdit, m_absoluteMode ? m_absolutePosition : g_offset, m_inMM, -1);
    // The field has just been filled from m_new, which holds the last accepted number, so an
    // earlier bad entry no longer counts.
    m_newValid = true;
    m_writing = false;
}

void uiGuidePropertiesDialog::ReadControls()
{
    // A bad text keeps the last good m_new and is not overwritten, unlike the two fields below, so
    // the user can pass through half-typed states such as a lone minus sign.
    m_newValid = ReadLength(m_newEdit, &m_new);
    // The count: a whole number held within 1 .. 999, the held value written back.
    bool ok = false;
    const long long typed = m_countEdit->text().trimmed().toLongLong(&ok);
    // The clamp works on the wide type before the cast: 5000000000 becomes 999 instead of
    // wrapping. Text that is no whole number, such as "1.5" or an empty field, keeps the previous
    // count.
    const int count = ok ? int(std::clamp<long long>(typed, kMinCount, kMaxCount)) : g_count;
    if (!ok || count != typed) {
        m_writing = true;
        m_countEdit->setText(QString::number(count));
        m_writing = false;
    }
    g_count = count;
    // The mode must be known before the value is read, because it decides whether the number goes
    // to m_absolutePosition or to g_offset.
    m_absoluteMode = m_absolute->isChecked();
    double value = 0.0;
    if (ReadLength(m_valueEdit, &value)) {
        if (m_absoluteMode)
            m_absolutePosition = value;
        else
            g_offset = value;
    } else {
        // The refused text is replaced by the stored value of the current mode, so the field again
        // shows what an action will use.
        m_writing = true;
        utSetWindowDouble(m_valueEdit, m_absoluteMode ? m_absolutePosition : g_offset, m_inMM, -1);
        m_writing = false;
    }
}

void uiGuidePropertiesDialog::UpdateControls()
{
    // The count matters only for a row of guides; absolute mode creates a single one.
    const bool relative = !m_absoluteMode;
    m_countLabel->setEnabled(relative);
    m_countEdit->setEnabled(relative);
    m_upDown->setEnabled(relative);
    // With the guide at 10, a new position of 10.0005 leaves the button grey and 10.002 enables
    // it.
    m_apply->setEnabled(m_guide && m_newValid && std::abs(m_new - m_current) > kPositionTolerance);
}

void uiGuidePropertiesDialog::OnStep(int delta)
{
    // A negative or zero delta raises the count and a positive one lowers it. At the ends the
    // clamp holds it: 999 stays 999 and 1 stays 1.
    g_count = std::clamp(delta <= 0 ? g_count + 1 : g_count - 1, kMinCount, kMaxCount);
    m_writing = true;
    m_countEdit->setText(QString::number(g_count));
    m_writing = false;
}

void uiGuidePropertiesDialog::Invalidate()
{
    if (m_view)
        m_view->Invalidate();
}

// Takes ownership of the guide: it goes to the document's manager, or is deleted when there is
// none. Callers that add several pass redraw as false and invalidate once at the end.
void uiGuidePropertiesDialog::AddGuide(vcGuideLine* guide, bool redraw)
{
    vcGuideLineManager* guides = m_doc ? m_doc->GetGuideManager() : nullptr;
    if (!guides) {
        delete guide;
        return;
    }
    guides->AddGuide(guide);
    m_doc->SetModified();
    if (redraw)
        Invalidate();
}

void uiGuidePropertiesDialog::OnApply()
{
    // The count and value fields have no change handler, so they are read here before
    // WriteControls rewrites them.
    ReadControls();
    if (!m_guide || !m_newValid) {
        // Puts the last accepted position back in the field. After "12" and then "12x" the field
        // shows 12 again and the guide has not moved.
        WriteControls();
        UpdateControls();
        return;
    }
    // Only the coordinate across the line changes; the other one is carried over from the old
    // position.
    const gePoint2 p = m_guide->GetPosition();
    if (m_guide->GetKind() == vcGuideLine::kVertical)
        m_guide->SetPosition(gePoint2(m_new, p.y));
    else if (m_guide->GetKind() == vcGuideLine::kHorizontal)
        m_guide->SetPosition(gePoint2(p.x, m_new));
    // With m_current equal to m_new, the UpdateControls call below greys Aplicar until another
    // position is typed. The absolute value follows, so a new parallel guide starts from the moved
    // position.
    m_current = m_new;
    m_absolutePosition = m_new;
    m_guide->SetLocked(m_lock->isChecked());
    if (m_doc)
        m_doc->SetModified();
    Invalidate();
    WriteControls();
    UpdateControls();
}

void uiGuidePropertiesDialog::OnDelete()
{
    if (m_guide && m_doc)
        m_doc->DeleteGuide(m_view, m_guide, true);
    // Cleared before the dialog closes, so GetGuide gives the caller null and not the deleted
    // guide. The result code differs from Qt's accepted (1) and rejected (0).
    m_guide = nullptr;
    done(kDeletedResult);
}

void uiGuidePropertiesDialog::OnCreate()
{
    ReadControls();
    if (!m_guide)
        return;
    // New guides take over the lock state, the angle and the other coordinate of the edited guide.
    const bool locked = m_lock->isChecked();
    const gePoint2 at = m_guide->GetPosition();
    const int kind = m_guide->GetKind();
    const double angle = m_guide->GetAngle();
    if (m_absoluteMode) {
        // A guide on top of the edited one is not created: with the current position at 10,
        // 10.0004 does nothing. The user has to type another position first.
        if (std::abs(m_absolutePosition - m_current) < kPositionTolerance)
            return;
        const double x = kind == vcGuideLine::kVertical ? m_absolutePosition : at.x;
        const double y = kind == vcGuideLine::kHorizontal ? m_absolutePosition : at.y;
        auto* guide = new vcGuideLine(x, y, angle);
        guide->SetLocked(locked);
        AddGuide(guide, true);
        m_current = m_absolutePosition;
        m_guide = guide;
        WriteControls();
        UpdateControls();
        return;
    }
    // Every guide of the row would lie on the original one. Only an exact zero is refused, and a
    // negative offset is valid.
    if (g_offset == 0.0) {
        utMessageBoxId(kZeroOffsetString, kMessageFlags);
        return;
    }
    for (int i = 1; i <= g_count; ++i) {
        // Each position is computed from the original guide, so rounding does not add up along the
        // row. From 10 with offset 2.5 and count 3 the guides stand at 12.5, 15 and 17.5.
        const double p = m_current + i * g_offset;
        auto* guide =
            kind == vcGuideLine::kHorizontal ? new vcGuideLine(at.x, p, angle) : new vcGuideLine(p, at.y, angle);
        guide->SetLocked(locked);
        AddGuide(guide, false);
    }
    // One redraw serves the whole row. The dialog stays on the original guide, so pressing the
    // button again starts from the same position.
    Invalidate();
}
