#pragma once
// What the drawing model needs of the job document: its layers, its selection and a redraw of its views. The job
// document implements it; tests and command-line tools use a plain one over their own layer manager and
// selection.

class vcCadLayerManager;
class vcSelectionList;

class vcCadDocument
{
public:
    virtual ~vcCadDocument();

    // The document's layers and drawing objects; null when it has none.
    virtual vcCadLayerManager* GetLayerManager() = 0;
    // The document's selection; null when it has none.
    virtual vcSelectionList* GetSelection() = 0;
    // Redraws the document's 2D views (erasing first when asked). Nothing by default.
    virtual void RedrawViews(bool erase);
    // Marks the document modified. Nothing by default.
    virtual void SetModified();
};
