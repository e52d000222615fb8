#pragma once
// What the node handles need of the node-editing tool that drives them: the undo list, the layers, the
// selection's close command, the main window's commands, the context menu and the node position dialog of
// the window, repaints and the modifier keys. The tool of the 2D view implements it; the drawing model only
// calls it, so that handles stay below the view.

#include "geometry/geBox2.h"

#include <QPoint>

class umUndoRedoState;
class vcCadLayerManager;
struct vcContextMenu;

class vcHandleEditHost
{
public:
    virtual ~vcHandleEditHost();

    // Records the state (taking ownership) before the change it describes; false when it was refused.
    virtual bool RecordUndo(umUndoRedoState* state) = 0;
    virtual vcCadLayerManager* Layers() = 0;
    // The menu at the client pixel; the command chosen, 0 for none.
    virtual int RunMenu(const vcContextMenu& menu, const QPoint& pixel) = 0;
    // Whether the selection is one open contour that the close commands accept, and those commands
    // (0 with a line, 1 with a smooth curve, 2 moving the ends).
    virtual bool CanCloseSelection() = 0;
    virtual bool CloseSelection(int mode) = 0;
    // A command for the main window.
    virtual void PostCommand(int command) = 0;
    // The node position dialog on (x, y); true when it was confirmed with a change, the new position in x, y.
    virtual bool EditNodePosition(double& x, double& y) = 0;
    // Asks for a repaint of the world box grown by the pixels.
    virtual void InvalidateWorldBox(const geBox2& box, int grow) = 0;
};
