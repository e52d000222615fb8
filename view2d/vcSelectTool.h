#pragma once
// The selection and transform tool: objects are picked by clicking and by a marquee (left to right: wholly
// inside; right to left: crossing too); in the transform mode handles round the selection move, scale and
// rotate it by dragging, with Ctrl on a copy. Arrow keys nudge, keys run shortcuts, the right button opens the
// context menu, a double click opens properties, and guides are dragged out of the rulers or along the drawing.

#include "drawing/vcContextMenu.h"
#include "geometry/geBox2.h"
#include "geometry/geMatrix3.h"
#include "view2d/vcCadTool.h"
#include "view2d/vcGuideDrag.h"
#include "view2d/vcRubberBand.h"

#include <QImage>
#include <QString>

#include <functional>
#include <vector>

class fwRuntimeClass;
class vcCadLayer;
class vcCadObject;
class vcGuideLine;
class vcSelectionList;

class vcSelectTool : public vcCadTool
{
public:
    static constexpr COLORREF kMarqueeColour = RGB(0x14, 0x78, 0x78);
    static constexpr COLORREF kDragColour = RGB(0x78, 0x78, 0x14);
    static constexpr int kTransformCursor = 457;
    static constexpr int kRotateCursor = 316;
    static constexpr int kFirstLayerCommand = 437;

    vcSelectTool(const QString& name, vcViewDocument* doc, bool clickOnly, bool transformAllowed);
    ~vcSelectTool() override;

    bool Activate(vcCadViewFrame* view) override;
    void Deactivate(vcCadViewFrame* view) override;
    void DrawFeedback(vcCadViewFrame* view, bool prePass) override;
    void OnLButtonDown(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void OnLButtonUp(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void OnRButtonDown(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void OnMouseMove(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void OnKeyDown(vcCadViewFrame* view, unsigned key, unsigned repeat, unsigned flags, QPoint pixel,
                   gePoint2 world) override;
    void OnLButtonDblClk(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;

    virtual bool CanSelect(vcCadObject* obj);
    virtual void SetHandleCursor(vcCadViewFrame* view, int code);
    virtual int HitTestHandles(vcCadViewFrame* view, const gePoint2& p, double tol, gePoint2* hit);
    virtual bool CanTransform(int kinds);

    void SetTransformMode(bool on, bool sticky);
    bool IsTransformMode() const { return m_transformMode; }
    bool IsSticky() const { return m_sticky; }
    void ResetDragState();
    void BeginGuideDragFromRuler(vcCadViewFrame* view, QPoint pixel, gePoint2 world, bool vertical);
    void RotateSelection(vcCadViewFrame* view, double degrees);
    bool DeleteSelection(vcCadViewFrame* view);
    void MoveSelectionToLayer(vcCadViewFrame* view, vcCadLayer* target);
    void MoveSelectionToNewLayer(vcCadViewFrame* view);
    bool SelectionIsOfClass(const fwRuntimeClass* cls, bool only) const;
    // The document's join and close of contours, when the selection fits them; the guide's dialog.
    bool JoinSelected(vcCadViewFrame* view, int mode);
    bool CloseSelected(vcCadViewFrame* view, int mode);
    void EditGuideProperties(vcGuideLine* guide, vcCadViewFrame* view);
    // The tab tool's switches.
    void SetClickSwitches(bool clickOnNothingClears, bool clickNeedsShift, bool marqueeShown);

    // Hit by a click: whether something was hit and whether it was selected already.
    bool SelectAt(vcCadViewFrame* view, bool add, const gePoint2& p, double tol, bool* alreadySelected);
    bool MarqueeSelect(vcCadViewFrame* view, bool add, const geBox2& box, bool crossing);
    // The offset that snaps a move, or false (the cursor then shows the plain transform or arrow cursor).
    bool SnapMove(vcCadViewFrame* view, const gePoint2& c, const gePoint2& h, const geBox2& box, geVector2& offset);

    // The context menu at the point, with its greying, and the command chosen from it.
    vcContextMenu BuildContextMenu(vcCadViewFrame* view, const gePoint2& p);
    void RunMenuCommand(vcCadViewFrame* view, int command, const gePoint2& p, bool shift);
    // When set, answers for the window's menu (tests choose the command).
    static std::function<int(const vcContextMenu&, QPoint)>& MenuRunner();

    // For tests and the developer tool.
    int GetDragKind() const { return m_dragKind; }
    const geMatrix3& GetDragMatrix() const { return m_dragMatrix; }
    int GetUndoText() const { return m_undoText; }
    bool HasDragBackground() const { return !m_dragBackground.isNull(); }
    vcGuideDrag& GetGuideDrag() { return m_guideDrag; }
    const vcRubberBand& GetMarquee() const { return m_marquee; }
    int GetKinds() const { return m_kinds; }

protected:
    vcSelectionList* Selection() const;
    // Takes the kinds out of the cached mask of allowed transforms until the selection changes.
    void RefuseTransformUntilSelectionChanges(int kinds) { m_kinds &= ~kinds; }
    bool MarqueeInUse() const { return !m_clickOnly && m_marqueeShown; }
    void DrawHandles(vcCadViewFrame* view);
    // The transform of the drag to the cursor point (snapping the move when the tool snaps).
    void ComputeDragMatrix(vcCadViewFrame* view, const gePoint2& c, bool constrain, bool alternate);
    void TransformSelection(vcCadViewFrame* view, int undoText, const geMatrix3& m);
    void FinishDrag(vcCadViewFrame* view, unsigned flags, QPoint pixel);

private:
    bool m_clickOnly;
    bool m_transformAllowed;
    QPoint m_pressPixel;
    gePoint2 m_pressPoint;
    vcRubberBand m_marquee{true, kMarqueeColour};
    bool m_transformMode = false;
    bool m_sticky = false;
    geMatrix3 m_dragMatrix;
    int m_undoText = 301;
    int m_dragKind = 0;
    geBox2 m_startBox;
    gePoint2 m_hitPoint;
    bool m_moved = false;
    int m_kindsCounter = -1;
    int m_kinds = 0;
    bool m_clickOnNothingClears = true;
    bool m_clickNeedsShift = false;
    bool m_marqueeShown = true;
    bool m_nudging = false;
    vcGuideDrag m_guideDrag;
    QImage m_dragBackground;
};

// The bitmap selection tool: clicks only, no transforms; a single selected bitmap shows its display image.
class vcBitmapSelectTool : public vcSelectTool
{
public:
    explicit vcBitmapSelectTool(vcViewDocument* doc);
    bool Activate(vcCadViewFrame* view) override;
    void Deactivate(vcCadViewFrame* view) override;
    void OnLButtonDblClk(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
};

// Exactly two selected contours, both open.
bool IsTwoOpenContoursSelection(vcSelectionList* selection);
// Exactly one selected open contour that is not a single line span.
bool IsOneOpenContourSelection(vcSelectionList* selection);
