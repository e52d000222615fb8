#pragma once
// The polyline tool of the 2D view: a polyline drawn point by point with the mouse or typed into the polyline
// form, in straight lines ("vcDrawPolylineTool") or as a smooth curve ("vcDrawSmoothPolylineTool"). A click near
// the first point closes and finishes it; Space finishes it and stays in the tool, Escape and the right button
// finish it and leave. While the cursor moves, an XOR rubber line runs from the last point with a tip of its
// length and angle. The polyline belongs to the tool until it is finished into the active layer as one undo
// step.

#include "forms/fmPolylineBuilder.h"
#include "view2d/vcCadTool.h"

#include <QImage>
#include <QRect>

#include <memory>

class vcCadPolyline;

class vcDrawPolylineTool : public vcCadTool
{
public:
    static constexpr unsigned kVkSpace = 0x20;

    vcDrawPolylineTool(const QString& name, vcViewDocument* doc, int cursorId, int closeCursorId, int mode);

    bool Activate(vcCadViewFrame* view) override;
    void DrawFeedback(vcCadViewFrame* view, bool prePass) override;
    void OnLButtonDown(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void OnLButtonUp(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void OnRButtonUp(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void OnMouseMove(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void OnKeyDown(vcCadViewFrame* view, unsigned key, unsigned repeat, unsigned flags, QPoint pixel,
                   gePoint2 world) override;
    bool SnapToStartPointY(vcCadViewFrame* view, const gePoint2& raw, gePoint2& snapped) override;
    bool SnapToStartPointX(vcCadViewFrame* view, const gePoint2& raw, gePoint2& snapped) override;
    // The start point (with the close cursor) when the point would close the polyline, else the tool's snaps.
    virtual bool SnapPointWithClose(vcCadViewFrame* view, const gePoint2& raw, gePoint2& snapped, int* cursor,
                                    const gePoint2* reference);

    // The step of every click and of the form's Add.
    void AddPoint(vcCadViewFrame* view, const gePoint2& p);
    // The form's Undo.
    void UndoLastPoint(vcCadViewFrame* view);
    // Ends the polyline: two points or more go to the active layer (made visible) with undo text 360; with
    // leaveTool the polyline form closes (or the selection tool becomes current).
    bool FinishPolyline(vcCadViewFrame* view, bool leaveTool);
    // Erases the rubber line and forgets the cursor point (before a typed point).
    void EraseFeedback(vcCadViewFrame* view);

    vcCadPolyline* GetPolyline() const { return m_builder.GetPolyline(); }
    fmPolylineBuilder& Builder() { return m_builder; }
    const gePoint2& GetCursorPoint() const { return m_cursorPoint; }
    int GetMode() const { return m_builder.GetMode(); }
    // The last tip text shown (empty when none).
    const QString& GetTipText() const { return m_tipText; }

private:
    gePoint2 Snap(vcCadViewFrame* view, const gePoint2& p);
    void SetPick(vcCadViewFrame* view);
    // The rubber line and the polyline so far in XOR; Erase draws exactly what is on screen again.
    void DrawFeedbackLines(vcCadViewFrame* view);
    void EraseFeedbackLines(vcCadViewFrame* view);
    void DrawRubberLine(vcCadViewFrame* view, const gePoint2& a, const gePoint2& b);
    void HideTip(vcCadViewFrame* view);
    void ShowTip(vcCadViewFrame* view, QPoint pixel, const gePoint2& p);
    bool AddToDrawing(vcCadViewFrame* view, std::unique_ptr<vcCadPolyline> done);
    void LeaveTool(vcCadViewFrame* view, bool closeForm);

    int m_cursor;
    int m_closeCursor;
    fmPolylineBuilder m_builder;
    gePoint2 m_cursorPoint;
    QPoint m_lastPixel{-1000000, -1000000};
    bool m_rubberDrawn = false;
    // What the XOR feedback has on screen now.
    gePoint2 m_drawnFrom, m_drawnTo;
    bool m_polylineDrawn = false;
    std::unique_ptr<QImage> m_tipBackground;
    QRect m_tipBox;
    QString m_tipText;
};
