#pragma once
// The node-editing tool: one drawing object is picked with the selection tool's picking, its handles are
// shown, and they are selected (click, Shift-click, marquee), dragged, nudged, aligned, deleted, smoothed and
// edited by keys and context menus. A drag shows the edited outline in XOR over the view through the
// handles' working copy; the object itself changes once, at the release, with one undo state. A selection of
// several objects is cleared: the tool edits exactly one.

#include "drawing/vcHandleEditHost.h"
#include "view2d/vcSelectTool.h"

#include <functional>

class vcHandle;
class vcHandleList;
struct vCursorHitQuery;

class vcHandleEditTool : public vcSelectTool, public vcHandleEditHost
{
public:
    static constexpr int kDefaultCursor = 306;
    static constexpr int kHandleCursor = 313;
    static constexpr int kSpanCursor = 314;
    static constexpr COLORREF kMarqueeColour = COLORREF(0x787814);
    static constexpr COLORREF kOutlineColour = COLORREF(0x147878); // the edited outline while dragging
    static constexpr int kSelectToolCommand = 33049;
    static constexpr int kGrowPixels = 5;

    explicit vcHandleEditTool(vcViewDocument* doc);
    ~vcHandleEditTool() override;

    bool Activate(vcCadViewFrame* view) override;
    void Deactivate(vcCadViewFrame* view) override;
    void DrawFeedback(vcCadViewFrame* view, bool prePass) override;
    void OnUndoRedo(bool undo) override;
    void OnLButtonDown(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void OnLButtonUp(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void OnRButtonDown(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void OnRButtonUp(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void OnMouseMove(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void OnKeyDown(vcCadViewFrame* view, unsigned key, unsigned repeat, unsigned flags, QPoint pixel,
                   gePoint2 world) override;
    void OnLButtonDblClk(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    // 2 the span cursor, 22 the handle cursor, 25 and 26 the sizing cursors of guides, else the default.
    void SetHandleCursor(vcCadViewFrame* view, int code) override;

    // The handles made again for the one selected object (a selection of several, or of an object that
    // refuses node editing, is cleared).
    void RebuildHandles(vcCadViewFrame* view);
    void ResetDrag();
    // The nearest handle within tol; null for an unset point or without handles.
    vcHandle* FindHandle(const gePoint2& p, double tol) const;
    // The first selected handle at or after the index, round to the start; -1 when none.
    int FindSelectedHandleFrom(int index) const;
    // The arrow keys' move of the selected handles by v, committed with one undo state; false when no handle
    // is selected.
    bool NudgeSelected(vcCadViewFrame* view, const geVector2& v);
    bool DeleteSelectedNodes(vcCadViewFrame* view);
    bool SmoothSelectedNodes(vcCadViewFrame* view);

    // --- what the handles call ---------------------------------------------------------------------------------
    bool RecordUndo(umUndoRedoState* state) override;
    vcCadLayerManager* Layers() override;
    int RunMenu(const vcContextMenu& menu, const QPoint& pixel) override;
    bool CanCloseSelection() override;
    bool CloseSelection(int mode) override;
    void PostCommand(int command) override;
    bool EditNodePosition(double& x, double& y) override;
    void InvalidateWorldBox(const geBox2& box, int grow) override;

    // The node position dialog of the window (set by the program, and by tests and tools); without one the
    // dialog is never confirmed.
    static std::function<bool(double& x, double& y)>& NodeDialogRunner();

    // For tests and the developer tool.
    vcHandleList* GetHandles() const { return m_handles; }
    int GetCurrentHandle() const { return m_current; }
    bool IsXorPictureUp() const { return m_drag.xorDrawn; }
    bool IsMarqueeActive() const { return m_drag.marquee; }

private:
    struct DragState
    {
        gePoint2 origin = gePoint2().SetInvalid(); // the pressed handle's position; unset without a drag
        vcHandle* pressed = nullptr;
        bool marquee = false;         // the press started a handle marquee
        bool xorDrawn = false;        // the drag's XOR picture is up
        bool selectedByPress = false; // the press selected a handle that was not selected
    };

    vcCadObject* EditedObject() const;
    void DeleteHandles();
    // The edited object's outline through the handles and the handles, in XOR: drawing it twice erases it.
    void DrawDragPicture(vcCadViewFrame* view);
    // Records a state over the selection, writes the handles into the object and takes their positions as
    // the new start.
    void CommitHandles(vcCadViewFrame* view, int undoText);
    void InvalidateHandles(vcCadViewFrame* view, const geBox2& extra);
    // After a node or span operation changed the object: the handles made again.
    void HandlesChanged(vcCadViewFrame* view);
    // The span of the edited object under the point (the query holds the hit).
    bool HitSpan(vcCadViewFrame* view, const gePoint2& p, double tol, vCursorHitQuery& query) const;
    double PickDistance(const vcCadViewFrame* view) const;

    vcCadViewFrame* m_view = nullptr; // the view of the message being handled
    vcHandleList* m_handles = nullptr;
    DragState m_drag;
    vcRubberBand m_handleMarquee{true, kMarqueeColour};
    geBox2 m_handleBox;
    int m_current = -1;
};
