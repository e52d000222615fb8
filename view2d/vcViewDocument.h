#pragma once
// What the 2D view, its tools, snapping and the transform forms need of the job document. The job document of
// the program implements it over its own members; vcStandInDocument implements it for tests and developer tools.
// Operations with a body here are the behaviour the view expects when a document has nothing more to add.

#include "drawing/vcCadDocument.h"
#include "geometry/geBox2.h"
#include "geometry/gePoint2.h"
#include "platform/fw/fwGuid.h"

#include <QString>

class umUndoRedoState;
class vcCadToolManager;
class vcCadViewFrame;
class vcGuideLine;
class vcGuideLineManager;
class vcSnapGrid;
class vcCadObject;
class vcCadObjectList;
class vdContourGroup;
class veEntityGroup;
struct vcMachineLook;

class vcViewDocument : public vcCadDocument
{
public:
    ~vcViewDocument() override;

    virtual vcGuideLineManager* GetGuideManager() = 0;
    virtual vcSnapGrid* GetSnapGrid() = 0;
    virtual vcCadToolManager* GetToolManager() = 0;
    // The material block's box (the job area); invalid without one.
    virtual geBox2 GetJobBounds() = 0;
    // The machine table and how the background shows it.
    virtual vcMachineLook GetMachineLook();
    virtual bool InMM() const;
    // Records the state (taking ownership); false when it was refused.
    virtual bool AddUndoState(umUndoRedoState* state) = 0;
    // The selection copied to the program's clipboard, and the clipboard pasted in place (mode 1) with the
    // pasted objects selected.
    virtual bool CopySelectedVectors();
    virtual bool DoEditPaste(int mode);
    // The one object copied to the program's clipboard (the object stays where it is).
    virtual bool CopyObjectToClipboard(vcCadObject* object);
    // The identifier of the newest undo state (false and the nil identifier without one), and Edit Undo as the
    // menu runs it (the selection kept). Without a history there is nothing to undo.
    virtual bool GetLastUndoStateId(UUID* id) const;
    virtual void OnEditUndo();
    // Forgets every undone step, so that Redo cannot bring back one that was taken back as broken.
    virtual void DropRedoStates();
    // Drops the selected objects that cannot be transformed by the kind (2 rotate); the number dropped.
    virtual int FilterSelection(int kind);
    // A message box of the string table (type 128).
    virtual void ShowMessage(int id, const QString& text);
    // A long operation runs (nothing may start), and whether the document can be edited now.
    virtual bool IsWorking() const;
    virtual bool CanEditDocument() const;
    // Model rebuilds held back while the selection changes (nested; the last release rebuilds once).
    virtual void LockModelUpdates(bool lock);
    virtual bool GroupSelected();
    virtual bool UngroupSelected(bool all);
    // A command for the main window (the context menu's selection, clipboard and undo items), and whether the
    // main window greys it whatever the selection (a command whose work is still to come).
    virtual void PostCommand(int command);
    virtual bool IsCommandGreyed(int command);
    virtual bool ConvertSelectedTextToCurves();
    virtual bool ConvertTextBlockToLines();
    virtual bool JoinSelectedContours(int mode);
    virtual bool CloseSelectedContour(int mode);
    // Whether the selection holds a text block (only: nothing else); multiLine: one of several lines.
    virtual bool SelectionHasText(bool only, bool* multiLine);
    // The modal dialogs the selection tool opens: a guide's properties, a new layer (true on OK, the new layer
    // active), an object's properties; and the form of a toolpath preview's toolpath (false when unknown).
    virtual void EditGuideProperties(vcGuideLine* guide);
    virtual bool RunNewLayerDialog();
    virtual void ShowObjectProperties(class vcCadObject* obj);
    virtual bool EditToolpathOfPreview(class vcCadToolpathPreview* preview);
    // The contour exchange of the forms that rebuild vectors: the selected objects' contours (null for none; the
    // caller owns them), the contours turned into objects on the active layer (the group is always taken), the
    // objects of an id set selected, and the selection deleted as one undo state (the box of what went).
    // Without a job behind the view there is nothing to gather or add.
    virtual vdContourGroup* GetSelectedContours(bool* allHaveFlag20);
    // The contours of the id set's objects in the set's order (null for none; the caller owns them); with
    // reportEmpty message 102 when nothing was gathered.
    virtual vdContourGroup* GetEntityGroupContours(veEntityGroup* group, bool* allHaveFlag20, bool reportEmpty);
    virtual vcCadObject* AddContours(vdContourGroup* contours, bool grouped, bool recordUndo, int undoTextId,
                                     bool asToolpathOutline, vcCadObjectList* collector, int sheet);
    virtual bool SelectEntityGroup(veEntityGroup* group);
    virtual geBox2& DeleteSelection(geBox2& deletedBounds);
    // The selection cleared with its observers told.
    void ClearSelection();

    // The document's 2D view (null while it has none).
    void SetView(vcCadViewFrame* view) { m_view = view; }
    vcCadViewFrame* GetView() const { return m_view; }
    // Tools by name: the selection tool in selection (0) or transform (1) mode, sticky or not; the node editing
    // tool; whether the named tool is current.
    virtual void ActivateSelectTool(int mode, bool sticky);
    virtual void ActivateNodeEditTool();
    bool IsCurrentTool(const QString& name);


    // Guides of the document: a guide under the point (only while guides are shown), creation and deletion.
    vcGuideLine* FindGuideAt(vcCadViewFrame* view, const gePoint2& p);
    vcGuideLine* CreateVerticalGuide(vcCadViewFrame* view, const gePoint2& p);
    vcGuideLine* CreateHorizontalGuide(vcCadViewFrame* view, const gePoint2& p);
    bool DeleteGuide(vcCadViewFrame* view, vcGuideLine* guide, bool redraw);
    bool DeleteGuideAt(vcCadViewFrame* view, const gePoint2& p);

    // The document's paint into the view: the grid, the current tool's feedback before the objects (it
    // forgets), the layers (unselected, then selected), the feedback after them (drawn again), the guides.
    virtual void Draw(vcCadViewFrame* view);

protected:
    // One pass over the visible layers' objects of the active sheet that reach into the painted rectangle: the
    // unselected objects and the bitmaps, or the selected objects.
    void DrawObjects(vcCadViewFrame* view, bool selectedPass);

private:
    vcCadViewFrame* m_view = nullptr;
};
