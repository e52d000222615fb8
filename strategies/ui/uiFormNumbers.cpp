/*
 * Checks a typed number before a form calculates with it, and narrows number edits while letting
 * their labels wrap.
 */
#include "strategies/ui/uiFormNumbers.h"

#include "util/utMessageBox.h"

#include <QLabel>
#include <QLocale>
#include <QLineEdit>

#include <cmath>

namespace {

// The width of the number edits, so that the labels before them keep their text in the narrow panel.
constexpr int kNumberEditWidth = 60;

} // namespace

bool uiReadCheckedNumber(QLineEdit* edit, const QString& field, double limit, double& value)
{
    if (!edit)
        return false;
    const QString text = edit->text().trimmed();
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    if (ok && std::isfinite(v) && std::fabs(v) <= limit) {
        value = v;
        return true;
    }
    utMessageBox(QStringLiteral("O valor \"%1\" de \"%2\" não é válido.\n\nEscreva um número entre %3 e %4.")
                     .arg(text, field, QString::number(-limit, 'g', 10), QString::number(limit, 'g', 10)),
                 MB_USERICON);
    edit->setFocus();
    edit->selectAll();
    return false;
}

void uiNarrowNumberEdit(QLineEdit* edit)
{
    if (!edit)
        return;
    edit->setMaximumWidth(kNumberEditWidth);
    // The label is found through its buddy, so setBuddy has to come before this call.
    for (QLabel* label : edit->parentWidget()->findChildren<QLabel*>())
        if (label->buddy() == edit)
            label->setWordWrap(true);
}
