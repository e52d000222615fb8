#pragma once
// A command bar as the program's core code fills it: a row (a menu bar, a tool bar) or a column (a popup menu) of
// controls, each a command with an id and a caption, or a popup holding a command bar of its own. The desktop layer
// implements it over its menus; the core code and its tests see only this interface.

#include <QString>

class utCommandBar
{
public:
    virtual ~utCommandBar();

    // The number of controls on the bar.
    virtual int GetControlCount() const = 0;
    // Inserts a popup with the caption before the control at `position` (0 .. GetControlCount(); the count appends)
    // and returns its command bar, owned by this bar; null when the popup cannot be made.
    virtual utCommandBar* InsertPopup(int position, const QString& caption) = 0;
    // Appends a command with the id and caption.
    virtual void AddCommand(int commandId, const QString& caption) = 0;
};
