/*
 * Builds a menu's item list and looks items up by command number.
 */
#include "drawing/vcContextMenu.h"

const vcMenuItem* vcContextMenu::Find(int id) const
{
    // The pointer goes straight into the vector, so a later Add may leave it dangling.
    for (const vcMenuItem& item : items)
        if (item.id == id)
            return &item;
    return nullptr;
}

void vcContextMenu::Add(int id, const QString& text)
{
    vcMenuItem item;
    item.id = id;
    item.text = text;
    items.push_back(item);
}

void vcContextMenu::SetEnabled(int id, bool enabled)
{
    // Id 0 would grey the separators together.
    for (vcMenuItem& item : items)
        if (item.id == id)
            item.enabled = enabled;
}

void vcContextMenu::SetChecked(int id, bool checked)
{
    for (vcMenuItem& item : items)
        if (item.id == id)
            item.checked = checked;
}
