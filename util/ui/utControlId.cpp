/*
 * Keeps a number on a widget as a dynamic property, so no special widget class is needed, and
 * searches a widget tree by it.
 */
#include "util/ui/utControlId.h"

#include <QVariant>
#include <QWidget>

namespace {
const char* const kControlIdProperty = "kfxControlId";
} // namespace

void utSetControlId(QWidget* control, int id)
{
    if (control)
        control->setProperty(kControlIdProperty, id);
}

int utGetControlId(const QWidget* control)
{
    if (!control)
        return -1;
    const QVariant v = control->property(kControlIdProperty);
    bool ok = false;
    const int id = v.toInt(&ok);
    return v.isValid() && ok ? id : -1;
}

QWidget* utFindControl(const QWidget* root, int id)
{
    if (!root)
        return nullptr;
    const QList<QWidget*> all = root->findChildren<QWidget*>();
    // The root itself is not tested, and an id of -1 matches the first unnumbered descendant.
    for (QWidget* w : all)
        if (utGetControlId(w) == id)
            return w;
    return nullptr;
}
