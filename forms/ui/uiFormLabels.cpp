/*
 * Creates a bold heading by changing only the weight of the label's own font, so family and size
 * stay.
 */
#include "forms/ui/uiFormLabels.h"

#include "util/ui/utTaskPanelDlg.h"

#include <QLabel>

QLabel* uiBoldLabel(const QString& text, int controlId, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setAccessibleName(text);
    utTaskPanelDlg::SetControlId(label, controlId);
    return label;
}
