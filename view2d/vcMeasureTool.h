#pragma once
// The measure tool, current while the measure form is shown. In point mode two clicks (each taking the node of
// a vector under the cursor when there is one) give a distance, shown as a dotted XOR rubber line that follows
// the cursor after the first click; in contour mode a click on a span of a vector or of a text outline
// highlights the span (with a small cross at an arc's centre) and keeps a copy of it with its vector's area,
// length and span count. Every click and move is reported to the measure monitors.

#include "geometry/gePoint2.h"
#include "view2d/vcSelectTool.h"

#include <memory>

class vcMeasureTool;
class vdSpan;

// An observer of the measure tool. Every monitor of the process is on one list: a new one goes to its head,
// a destroyed one leaves it; the tool calls them in list order.
class vcMeasureToolMonitor
{
public:
    vcMeasureToolMonitor();
    virtual ~vcMeasureToolMonitor();
    vcMeasureToolMonitor(const vcMeasureToolMonitor&) = delete;
    vcMeasureToolMonitor& operator=(const vcMeasureToolMonitor&) = delete;

    virtual void MeasureChanged(vcMeasureTool* tool) = 0;

    static vcMeasureToolMonitor* Head();
    vcMeasureToolMonitor* Next() const { return m_next; }

private:
    vcMeasureToolMonitor* m_next = nullptr;
};

class vcMeasureTool : public vcSelectTool
{
public:
    static constexpr int kCursorContour = 306;
    static constexpr int kCursorHandle22 = 313;
    static constexpr int kCursorHandle2 = 314;
    static constexpr int kCursorPoint = 347;
    static constexpr int kCursorPointOnNode = 348;
    static constexpr COLORREF kLineColour = RGB(0, 200, 200);
    static constexpr COLORREF kSpanColour = RGB(200, 0, 0);

    // 0 idle or a measurement finished, 1 the first point placed, 2 contour mode.
    enum State : int
    {
        kIdle = 0,
        kFirstPlaced = 1,
        kContour = 2
    };

    explicit vcMeasureTool(vcViewDocument* doc);
    ~vcMeasureTool() override;

    bool Activate(vcCadViewFrame* view) override;
    void Deactivate(vcCadViewFrame* view) override;
    void DrawFeedback(vcCadViewFrame* view, bool prePass) override;
    void OnLButtonDown(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void OnLButtonUp(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void OnRButtonDown(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void OnMouseMove(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void OnKeyDown(vcCadViewFrame* view, unsigned key, unsigned repeat, unsigned flags, QPoint pixel,
                   gePoint2 world) override;
    // Code 2: cursor 314, 22: 313, else 306.
    void SetHandleCursor(vcCadViewFrame* view, int code) override;

    // The form's mode buttons: point mode (true) or contour mode.
    void SetMeasureMode(bool pointMode, vcCadViewFrame* view);
    void NotifyMonitors();
    // The length of a span: exact for lines and arcs, a Bezier's at the tolerance.
    static double SpanLength(const vdSpan* span, double tol);
    // The node of a visible vector within the tolerance of p, in out.
    bool SnapToNode(vcCadViewFrame* view, const gePoint2& p, double tolerance, gePoint2& out) const;

    int GetState() const { return m_state; }
    const gePoint2& GetFirstPoint() const { return m_first; }
    const gePoint2& GetSecondPoint() const { return m_second; }
    const gePoint2& GetCursorPoint() const { return m_cursorPoint; }
    // The copy of the clicked span (in drawing coordinates) and, for an arc, its centre.
    const vdSpan* GetSpan() const { return m_span.get(); }
    const gePoint2& GetArcCentre() const { return m_arcCentre; }
    bool HasContourData() const { return m_hasContourData; }
    bool IsContourOpen() const { return m_contourOpen; }
    double GetContourArea() const { return m_contourArea; }
    double GetContourLength() const { return m_contourLength; }
    int GetSpanCount() const { return m_spanCount; }
    bool IsDrawn() const { return m_drawn; }
    bool IsSnappingToObjects() const { return m_snapToObjects; }

private:
    void Reset();
    // Both XOR: a second call erases.
    void DrawRubberLine(vcCadViewFrame* view);
    void DrawSpanHighlight(vcCadViewFrame* view);
    // The feedback of the state erased when it is on the screen.
    void EraseFeedback(vcCadViewFrame* view);
    void PressPoint(vcCadViewFrame* view, const gePoint2& p);
    void PressContour(vcCadViewFrame* view, const gePoint2& p);
    void SetCursor(vcCadViewFrame* view, int cursor) const;

    gePoint2 m_first = gePoint2().SetInvalid();
    gePoint2 m_second = gePoint2().SetInvalid();
    gePoint2 m_cursorPoint = gePoint2().SetInvalid();
    std::unique_ptr<vdSpan> m_span;
    bool m_hasContourData = false;
    bool m_contourOpen = false;
    double m_contourArea = 0.0;
    double m_contourLength = 0.0;
    int m_spanCount = 0;
    gePoint2 m_arcCentre = gePoint2().SetInvalid();
    bool m_drawn = false;
    int m_state = kIdle;
    bool m_snapToObjects = true;
};
