/*
 * Lets the user type exact X and Y coordinates and hands them back through the public fields X and
 * Y. The caller sets both, exec() writes them into the edits, and the first change the user makes
 * arms the Aplicar button. Aplicar parses both edits and closes the dialog only when both are
 * valid; Cancelar leaves X and Y as the caller set them. The flag m_writing separates the dialog's
 * own writing from the user's, since both arrive through the same textChanged signal.
 */
#include "forms/ui/uiNodePropertiesDialog.h"

#include "util/ui/utDialogHelp.h"
#include "util/ui/utTaskPanelDlg.h"
#include "util/ui/utWindowHelpers.h"
#include "util/utMessageBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

QLabel* BoldLabel(const QString& text, int id, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // QWidget::font() gives a read-only font, so a copy is changed and set back.
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setAccessibleName(text);
    utTaskPanelDlg::SetControlId(label, id);
    return label;
}

// A coordinate typed into a field: the whole text (trimmed) is a number in the C locale.
bool ReadCoordinate(const QLineEdit* edit, double& value)
{
    // " 12.5 " reads as 12.5 and "1e3" as 1000, whatever the system's decimal sign is.
    const QString text = edit->text().trimmed();
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    // The finite test is needed beside the range test, because a NaN compares false with kLimit
    // and would pass. The limits themselves are accepted: 1000000 passes, 1000000.5 does not.
    if (!ok || !std::isfinite(v) || std::abs(v) > uiNodePropertiesDialog::kLimit)
        return false;
    value = v;
    return true;
}

} // namespace

uiNodePropertiesDialog::uiNodePropertiesDialog(bool inMM, QWidget* parent)
    : QDialog(parent), m_inMM(inMM), m_x(new QLineEdit(this)), m_y(new QLineEdit(this)),
      m_xUnit(new QLabel(this)), m_yUnit(new QLabel(this)),
      m_apply(new QPushButton(QStringLiteral("Aplicar"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancelar"), this))
{
    setWindowTitle(QStringLiteral("Propriedades do Nó"));
    setAccessibleName(QStringLiteral("Propriedades do Nó"));
    utTaskPanelDlg::SetControlId(this, kTemplate);
    QLabel* xLabel = BoldLabel(QStringLiteral("X:"), 1055, this);
    QLabel* yLabel = BoldLabel(QStringLiteral("Y:"), 1056, this);
    xLabel->setBuddy(m_x);
    yLabel->setBuddy(m_y);
    m_x->setAccessibleName(QStringLiteral("X"));
    m_y->setAccessibleName(QStringLiteral("Y"));
    utTaskPanelDlg::SetControlId(m_x, 1511);
    utTaskPanelDlg::SetControlId(m_y, 1513);
    const QString unit = m_inMM ? QStringLiteral("mm") : QStringLiteral("polegadas");
    m_xUnit->setText(unit);
    m_yUnit->setText(unit);
    m_xUnit->setAccessibleName(QStringLiteral("Unidade de X"));
    m_yUnit->setAccessibleName(QStringLiteral("Unidade de Y"));
    utTaskPanelDlg::SetControlId(m_xUnit, 1512);
    utTaskPanelDlg::SetControlId(m_yUnit, 1514);
    m_apply->setAccessibleName(QStringLiteral("Aplicar"));
    m_cancel->setAccessibleName(QStringLiteral("Cancelar"));
    utTaskPanelDlg::SetControlId(m_apply, 1);
    utTaskPanelDlg::SetControlId(m_cancel, 2);
    // With nothing edited there is nothing to apply, so Return cancels the dialog. FieldEdited
    // turns this around. Without auto-default, Aplicar does not become the default button just by
    // getting the focus.
    m_apply->setEnabled(false);
    m_apply->setAutoDefault(false);
    m_cancel->setDefault(true);

    auto* grid = new QGridLayout;
    grid->addWidget(xLabel, 0, 0);
    grid->addWidget(m_x, 0, 1);
    grid->addWidget(m_xUnit, 0, 2);
    grid->addWidget(yLabel, 1, 0);
    grid->addWidget(m_y, 1, 1);
    grid->addWidget(m_yUnit, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_apply);
    buttons->addWidget(m_cancel);
    utDialogHelp::AddButton(buttons, this, kTemplate);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // Any change of the text but the dialog's own writing: typing, pasting, or an assistive tool setting it.
    connect(m_x, &QLineEdit::textChanged, this, [this] { FieldEdited(); });
    connect(m_y, &QLineEdit::textChanged, this, [this] { FieldEdited(); });
    connect(m_apply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void uiNodePropertiesDialog::WriteControls()
{
    // Setting a line edit's text emits textChanged at once, so the flag has to cover both writes.
    // Otherwise merely opening the dialog would count as an edit and enable Aplicar.
    m_writing = true;
    utSetWindowDouble(m_x, X, m_inMM, -1);
    utSetWindowDouble(m_y, Y, m_inMM, -1);
    m_writing = false;
}

bool uiNodePropertiesDialog::ReadControls()
{
    // Both values go into locals first, so a good X with a bad Y, such as "5" and "abc", does not
    // leave a half-changed position.
    double x = 0.0;
    double y = 0.0;
    if (!ReadCoordinate(m_x, x) || !ReadCoordinate(m_y, y))
        return false;
    X = x;
    Y = y;
    return true;
}

int uiNodePropertiesDialog::exec()
{
    // The fields are filled here and not in the constructor, because the caller sets X and Y after
    // construction.
    WriteControls();
    return QDialog::exec();
}

void uiNodePropertiesDialog::FieldEdited()
{
    if (m_writing)
        return;
    // The flag stays set when the user then cancels, so a caller has to look at the dialog's
    // result as well as at IsChanged().
    m_changed = true;
    if (!m_apply->isEnabled()) {
        m_apply->setEnabled(true);
        m_cancel->setDefault(false);
        m_apply->setDefault(true);
    }
}

void uiNodePropertiesDialog::Apply()
{
    if (!m_changed)
        return;
    if (!ReadControls()) {
        // The limits in this text are written out by hand and have to follow kLimit when that
        // changes.
        utMessageBox(QStringLiteral("<h2><font color='maroon'>Coordenada inválida ...</font></h2><br><hr><br>\n"
                                    "X e Y têm que ser números entre -1000000 e 1000000."),
                     MB_OK | MB_USERICON);
        return;
    }
    accept();
}
