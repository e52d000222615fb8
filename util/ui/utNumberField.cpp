/*
 * Validates line edits that hold numbers, one at a time or for a whole form. The form check
 * collects the edits in Tab order, skips those that don't count, and hands each remaining one with
 * its stored rule to the single-field check, which parses, tests and reports. Text marks and rules
 * are kept as dynamic properties on the edits themselves, so they need no table and go away with
 * the widget.
 */
#include "util/ui/utNumberField.h"

#include "util/utMessageBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QVariant>
#include <QWidget>

namespace {

constexpr const char* kTextFieldProperty = "kfxTextField";
constexpr const char* kRuleKindProperty = "kfxValueRuleKind";
constexpr const char* kRuleSignProperty = "kfxValueRuleSign";

QString CleanLabel(QString text)
{
    // "&Width : " becomes "Width": the second trim is needed for the blank that stood before the
    // colon.
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    while (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text.trimmed();
}

} // namespace

QString utFieldName(const QLineEdit* edit)
{
    if (!edit)
        return {};
    // The search covers the whole window, so a buddy label may lie outside the form being checked.
    // A label that cleans to nothing is passed over.
    if (const QWidget* top = edit->window())
        for (const QLabel* label : top->findChildren<QLabel*>())
            if (label->buddy() == edit) {
                const QString name = CleanLabel(label->text());
                if (!name.isEmpty())
                    return name;
            }
    return CleanLabel(edit->accessibleName());
}

bool utCheckNumberField(QLineEdit* edit, const utValueRule& rule, const utValueLimits& limits, double* value)
{
    if (!edit)
        return false;
    const std::optional<double> number = utParseFiniteNumber(edit->text());
    const utValueFault fault =
        number ? utCheckValue(*number, rule, limits) : utValueFault::NotANumber;
    if (fault == utValueFault::None) {
        if (value)
            *value = *number;
        return true;
    }
    // On a fault *value is left untouched. The focus is set only after the message call has
    // returned.
    utMessageBox(utValueFaultMessage(fault, utFieldName(edit), rule, limits), MB_OK | MB_ICONEXCLAMATION);
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    return false;
}

bool utCheckNumberFields(QWidget* form, const utValueLimits& limits)
{
    if (!form)
        return true;
    // The fields in the order the Tab key visits them, so that the first fault met is the one the user reads first.
    QList<QLineEdit*> fields;
    const QList<QLineEdit*> all = form->findChildren<QLineEdit*>();
    // The focus chain is a ring through the whole window, so the loop ends on coming back to the
    // form, and edits outside the form are filtered out.
    for (QWidget* w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain())
        if (auto* edit = qobject_cast<QLineEdit*>(w); edit && all.contains(edit) && !fields.contains(edit))
            fields.push_back(edit);
    // Edits the walk did not reach are still checked, after the others.
    for (QLineEdit* edit : all)
        if (!fields.contains(edit))
            fields.push_back(edit);
    for (QLineEdit* edit : fields) {
        // Visibility and enabling are taken relative to the form, so a form that is itself hidden
        // or disabled still has its fields checked.
        if (utIsTextField(edit) || edit->isReadOnly() || !edit->isEnabledTo(form) || !edit->isVisibleTo(form))
            continue;
        // An edit that belongs to a combo or spin box is that box's, not a field of its own.
        if (const QWidget* box = edit->parentWidget();
            box && (box->inherits("QComboBox") || box->inherits("QAbstractSpinBox")))
            continue;
        if (!utCheckNumberField(edit, utFieldRule(edit), limits))
            return false;
    }
    return true;
}

void utMarkTextField(QLineEdit* edit)
{
    if (edit)
        edit->setProperty(kTextFieldProperty, true);
}

bool utIsTextField(const QLineEdit* edit)
{
    return edit && edit->property(kTextFieldProperty).toBool();
}

void utSetFieldRule(QLineEdit* edit, const utValueRule& rule)
{
    if (!edit)
        return;
    edit->setProperty(kRuleKindProperty, int(rule.kind));
    edit->setProperty(kRuleSignProperty, int(rule.sign));
}

utValueRule utFieldRule(const QLineEdit* edit)
{
    utValueRule rule;
    if (!edit)
        return rule;
    const QVariant kind = edit->property(kRuleKindProperty);
    const QVariant sign = edit->property(kRuleSignProperty);
    // Each part is tested by itself: an unset property would convert to 0, overriding the default
    // that utValueRule gives.
    if (kind.isValid())
        rule.kind = utValueRule::Kind(kind.toInt());
    if (sign.isValid())
        rule.sign = utValueRule::Sign(sign.toInt());
    return rule;
}
