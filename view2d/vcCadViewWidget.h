#pragma once
// The 2D view's window: a scroll area whose viewport shows the frame of a vcCadViewFrame, with the two rulers
// and their corner in 27-pixel margins at the top and the left and scroll bars of 0 to 1000 units. Painting
// only copies the frame; what must be painted again is painted into the frame first. Mouse and key messages go
// to the document's current tool, except the pans (middle button, or Ctrl and the right button) and the zoom
// drag (Shift and the right button), which the view runs itself.

#include "view2d/vcCadViewFrame.h"
#include "view2d/vcHookWnd.h"

#include <QAbstractScrollArea>
#include <QPointer>

#include <tuple>

class QMenu;
class vcCadTool;
class vcCadViewWidget;

// One ruler: ticks and labels in world units and an inverted one-pixel marker that follows the cursor.
class vcRulerBar : public QWidget
{
public:
    vcRulerBar(vcCadViewWidget* view, int orientation);
    int GetOrientation() const { return m_orientation; }
    // Moves the marker to the client position (pixels along the ruler); a position outside hides it.
    void UpdateMarker(int pos, int width);
    const QRect& GetMarker() const { return m_marker; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void DrawRuler(QPainter& p);
    vcCadViewWidget* m_view;
    int m_orientation; // 1 horizontal, 0 vertical
    QRect m_marker;
};

// The rulers' organizer: hooked on the viewport, it lays the rulers out and moves their markers.
class vcRulerBarOrganizer : public vcHookWnd
{
public:
    static constexpr int kRulerSize = 25;
    static constexpr int kMargin = 27;

    explicit vcRulerBarOrganizer(vcCadViewWidget* view);
    bool Attach(bool horizontal, bool vertical);
    void Detach();
    void Layout();
    void PaintRulers();
    void UpdateMarker(int pos, bool horizontal, int width);
    vcRulerBar* Horizontal() const { return m_horizontal; }
    vcRulerBar* Vertical() const { return m_vertical; }
    QWidget* Corner() const { return m_corner; }

protected:
    bool WindowProc(QObject* watched, QEvent* event) override;

private:
    vcCadViewWidget* m_view;
    bool m_showH = false;
    bool m_showV = false;
    QPointer<vcRulerBar> m_horizontal;
    QPointer<vcRulerBar> m_vertical;
    QPointer<QWidget> m_corner;
};

class vcCadViewWidget : public QAbstractScrollArea, public vcViewHost
{
public:
    explicit vcCadViewWidget(QWidget* parent = nullptr);
    ~vcCadViewWidget() override;

    void SetDocument(vcViewDocument* doc);
    vcViewDocument* GetDocument() const { return m_frame.GetDocument(); }
    vcCadViewFrame& Frame() { return m_frame; }
    vcRulerBarOrganizer& Rulers() { return m_rulers; }
    // The next size zooms to the job (set after the window layout is loaded).
    void SetFitOnNextSize(bool on) { m_fitOnNextSize = on; }

    // The margins the rulers take at the left and the top.
    void SetRulerMargins(int left, int top) { setViewportMargins(left, top, 0, 0); }

    // The view's commands.
    void OnSelectTool();
    void OnNodeEditTool();
    void OnToggleNodeEdit();
    void OnZoomExtents(bool sheets);
    void OnZoomTable();
    // Paints the view through the same paint as the window into a printer's (or any) paint device.
    void PrintTo(QPaintDevice* device);

    // --- vcViewHost ---------------------------------------------------------------------------------------
    void FrameChanged(const QRect& rect) override;
    void RepaintAll() override;
    void RepaintRect(const QRect& rect) override;
    void ScrollContents(int dx, int dy) override;
    void SetCursor(int cursor) override;
    void CaptureMouse() override;
    void ReleaseMouse() override;
    int Modifiers() const override;
    void MappingChanged() override;
    int ShowMenu(const vcContextMenu& menu, const QPoint& pixel) override;

    // The ruler parts hand their presses here (client coordinates of the viewport).
    void RulerPressed(int orientation, const QPoint& client);
    void RulerMoved(const QPoint& client, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void RulerReleased(const QPoint& client, Qt::KeyboardModifiers modifiers);
    void CornerPressed();
    void CornerReleased();

    // For tests: the state of pans and the zoom drag, the last cursor set.
    bool IsPanning() const { return m_panning; }
    bool IsZoomDragging() const { return m_zoomDrag; }
    int LastCursor() const { return m_cursor; }
    // Paints what is pending at once (the window does it before it copies the frame).
    void PaintPending();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    vcCadTool* Tool() const;
    unsigned Flags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) const;
    // The pixel, the world point and the message flags of a mouse event.
    std::tuple<QPoint, gePoint2, unsigned> Decode(const QMouseEvent* event) const;
    void SyncScrollBars();
    void OnScrollAction(bool horizontal, int action);

    vcCadViewFrame m_frame;
    vcRulerBarOrganizer m_rulers;
    bool m_cornerPressed = false;
    bool m_panning = false;
    bool m_panByRight = false;
    gePoint2 m_panAnchor;
    bool m_zoomDrag = false;
    QPoint m_zoomPixel;
    bool m_fitOnNextSize = false;
    bool m_syncingBars = false;
    bool m_paintAll = true;
    QRect m_dirty;
    int m_cursor = kCursorArrow;
    bool m_grabbed = false;
};
