#pragma once
// The text spacing tool ("vcTextEditTool", command 33058): on the one selected text block a click between
// characters or lines changes the spacing there by one step (0.05, 0.2 with Ctrl, the other way with Shift),
// each click one undo step; a block on an arc shows the arc's seven handles, and dragging one edits the arc
// placement as one undo step that gives back the block as it was at the press. Arrow keys nudge the selection.
// Only text blocks can be selected with it.

#include "view2d/vcSelectTool.h"

#include <memory>

class txtBlock;

class vcTxtKernTool : public vcSelectTool
{
public:
    static constexpr int kDefaultCursor = 346;
    static constexpr int kSpacingUndoText = 381; // "Ajustar Texto"
    static constexpr int kArcUndoText = 380;     // "Editar Texto"
    static constexpr int kNudgeUndoText = 302;   // "Mover"
    static constexpr double kStep = 0.05;
    static constexpr double kCtrlStep = 0.2;
    static constexpr int kHandleHalfSize = 3;
    static constexpr int kInvalidateGrow = 5;

    explicit vcTxtKernTool(vcViewDocument* doc);
    ~vcTxtKernTool() override;

    bool Activate(vcCadViewFrame* view) override;
    void Deactivate(vcCadViewFrame* view) override;
    void DrawFeedback(vcCadViewFrame* view, bool prePass) override;
    void OnLButtonDown(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void OnLButtonUp(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void OnMouseMove(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void OnKeyDown(vcCadViewFrame* view, unsigned key, unsigned repeat, unsigned flags, QPoint pixel,
                   gePoint2 world) override;
    bool CanSelect(vcCadObject* obj) override;

    // The cursor over text by the hit kind (1 line gap, 2 space, 3 character), Shift giving the other one.
    virtual void SetSpacingCursor(vcCadViewFrame* view, bool shift, bool ctrl, int hitKind);
    // The cursor over an arc handle of the kind (0: none).
    virtual void SetArcHandleCursor(vcCadViewFrame* view, bool shift, bool ctrl, int handle);

    // A deep copy through an archive in memory; null when writing or reading it fails.
    static vcCadObject* CloneObject(vcCadObject* obj);
    // Records the handle drag as one undo step (moved, with a snapshot and one selected block only).
    bool EndArcDrag(vcCadViewFrame* view);

    int GetDraggedHandle() const { return m_handle; }

private:
    txtBlock* SelectedBlock() const;
    // A block neither on an arc nor along a curve gets an arc placement.
    static void EnsureArcText(txtBlock* block);
    void ResetKernDrag();
    void SetCursor(vcCadViewFrame* view, int cursor);
    double PickDistance(const vcCadViewFrame* view) const;

    int m_handle = 0;
    gePoint2 m_handlePoint;
    std::unique_ptr<vcCadObject> m_snapshot;
    bool m_moved = false;
};
