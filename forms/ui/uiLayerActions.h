#pragma once
// What the layer panel and the layer bar do to the layers, shared by both. Every action does nothing without a
// document, a layer manager or a layer; every change sets the document's modified flag. The switches (visible,
// locked, colour, name) are not undoable; creating and deleting layers are.

#include "util/utColour.h"

#include <QString>

class QWidget;
class vcCadLayer;
class vcViewDocument;

namespace uiLayerActions {
constexpr unsigned kLastLayerString = 456;
constexpr unsigned kDeleteUndoString = 458;

// Visible becomes not visible; a layer that became hidden takes its objects out of the selection (the status bar
// follows the selection); the view is redrawn.
void ToggleVisible(vcViewDocument* doc, vcCadLayer* layer);
// The locked state and the colour as given; the view is redrawn.
void SetLocked(vcViewDocument* doc, vcCadLayer* layer, bool locked);
void SetColour(vcViewDocument* doc, vcCadLayer* layer, COLORREF colour);
// Mostly visible (one layer: that one visible; else at least half, in integer division) hides every ordinary
// layer, else every ordinary layer is shown.
void ToggleAllVisible(vcViewDocument* doc);
// The all-visible switch's state: 0 none visible, 2 all visible, 1 otherwise (also with no ordinary layer: 0).
int AllVisibleState(vcViewDocument* doc);
// The rename rules: the trimmed text; empty or naming another layer: false (the caller shows the current name
// again); equal to the current name: true without a change; otherwise the layer is renamed and its change told to the
// monitors.
bool Rename(vcViewDocument* doc, vcCadLayer* layer, const QString& text);
// Whether the text (trimmed) could name a new layer: not empty and no layer has it.
bool IsFreeName(vcViewDocument* doc, const QString& text);
// The new-layer dialog, modal; the modified flag is set however it closes. True on OK.
bool RunNewLayerDialog(vcViewDocument* doc, QWidget* parent);
// The delete sequence: message 456 for the last layer; the contents' question for a layer with objects; then the
// deletion as one undo step (458), the layer removed and deleted. False when nothing was deleted.
bool DeleteLayer(vcViewDocument* doc, vcCadLayer* layer, QWidget* parent);
} // namespace uiLayerActions

namespace uiLayerActions {
// The keyboard focus goes to the document's 2D view window (nothing when it has none).
void FocusView(vcViewDocument* doc);
} // namespace uiLayerActions
