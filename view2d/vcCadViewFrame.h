#pragma once
// The 2D view's drawing surface: the mapping (vcViewMapping) and one persistent frame image of the client size
// into which everything is painted. The window only copies the frame to the screen; tools draw their feedback
// into it with bitwise XOR (drawing the same thing twice gives back the same bytes) or over rectangles of it
// saved before. Without a window (tests, developer tools, the benchmark) the frame is the whole view.
//
// The window side is reached through vcViewHost: repaint requests, the cursor, the mouse capture, modifier keys
// and the window scroll of a small pan. A frame without a host draws and forgets.

#include "drawing/vcCadView.h"
#include "view2d/vcViewMapping.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

class umUndoRedoState;
class vcViewDocument;
struct vcContextMenu;

// The window of a frame view.
class vcViewHost
{
public:
    virtual ~vcViewHost();
    // The frame changed inside the rectangle (client pixels); the window copies it when it next paints.
    virtual void FrameChanged(const QRect& rect) = 0;
    // The whole view is to be painted again (the document's paint into the frame, then a copy).
    virtual void RepaintAll() = 0;
    // Only the rectangle is to be painted again.
    virtual void RepaintRect(const QRect& rect);
    // Shifts the window's contents by a pixel offset (the frame is already shifted).
    virtual void ScrollContents(int dx, int dy);
    // The cursor by its resource number or system name (vcCursorShape).
    virtual void SetCursor(int cursor);
    virtual void CaptureMouse();
    virtual void ReleaseMouse();
    // Qt::KeyboardModifiers of the moment.
    virtual int Modifiers() const;
    // The scroll bars and the rulers follow the mapping.
    virtual void MappingChanged();
    // Shows the menu at the client pixel and returns the command chosen, 0 for none.
    virtual int ShowMenu(const vcContextMenu& menu, const QPoint& pixel);
};

// Cursors that are not resources of the program.
enum vcCursorShape
{
    kCursorArrow = -1,
    kCursorSizeAll = -2,
    kCursorSizeWE = -3,
    kCursorSizeNS = -4,
    kCursorSizeNESW = -5,
    kCursorSizeNWSE = -6
};

// The machine properties the background needs.
struct vcMachineLook
{
    geBox2 tableBox;
    COLORREF tableColour = RGB(200, 200, 200);
    bool showTable = false;
    bool shadow = true;
};

class vcCadViewFrame : public vcCadView
{
public:
    static constexpr COLORREF kOutsideColour = RGB(220, 220, 220);
    static constexpr COLORREF kAxisColour = RGB(200, 200, 200);
    static constexpr int kMaxTipLines = 20;

    vcCadViewFrame();
    ~vcCadViewFrame() override;

    void SetHost(vcViewHost* host) { m_host = host; }
    vcViewHost* GetHost() const { return m_host; }
    void SetDocument(vcViewDocument* doc) { m_doc = doc; }
    vcViewDocument* GetDocument() const { return m_doc; }

    // The mapping; call MappingChanged after changing it directly, so that the drawing model sees it.
    vcViewMapping& Mapping() { return m_mapping; }
    const vcViewMapping& Mapping() const { return m_mapping; }
    void MappingChanged();
    const geBox2& GetVisibleBox() const { return m_mapping.GetVisibleBox(); }
    int GetClientWidth() const { return m_mapping.GetClientWidth(); }

    // Stores the size, makes a frame of it (white) and recomputes the visible box.
    void SetClientSize(int width, int height);
    QImage& Frame() { return m_frame; }
    const QImage& Frame() const { return m_frame; }

    // --- the mapping operations of the view, each followed by the repaint it needs ---------------------------
    void ZoomAtPoint(int px, int py, int steps);
    bool ZoomToBox(const geBox2& box, double margin);
    // The job box, or with sheets the sheet layout when objects lie on other sheets.
    bool ZoomExtents(bool sheets, double margin);
    // Small pans shift the frame and repaint only the strips they uncover.
    bool PanBy(const gePoint2& from, const gePoint2& to);
    bool Scroll(bool horizontal, int code, int position);
    // The strips of the last pan that were painted again, for tests; empty after a full repaint.
    const QRect& LastStripX() const { return m_stripX; }
    const QRect& LastStripY() const { return m_stripY; }

    // --- painting -------------------------------------------------------------------------------------------
    // The whole frame: background, axes, the document's paint (grid, tool feedback, layers, guides).
    void Paint();
    // The same inside a clip rectangle only.
    void PaintRect(const QRect& clip);
    // The world box of the rectangle being painted (the visible box outside a paint).
    geBox2 GetPaintBox() const;
    void DrawBackground(const vcMachineLook& look);
    bool DrawJobArea(const QRect& clip, COLORREF outside, const geBox2& job, COLORREF inside, bool shadow);

    // --- the drawing operations of tools and objects --------------------------------------------------------
    QPoint WorldToScreen(const gePoint2& world) const override;
    gePoint2 ScreenToWorld(const QPoint& pixel) const override;
    void DrawPolyline(const gePoint2* points, int count, bool xorMode) override;
    void DrawPointArray(const gePoint2* points, int count, bool xorMode) override;
    // The lines of a whole handle list in one painter state; a line whose ends fall on one pixel draws nothing,
    // as its polyline would not.
    void DrawLines(const gePoint2* ends, int lines, bool xorMode) override;
    void DrawPixelPolyline(const QPoint* points, int count, bool xorMode);
    void DrawXorRect(const QPoint& a, const QPoint& b, bool dotted, COLORREF colour);
    // Written into the frame's pixels: the pixels of FillRect over the 2h x 2h square from the top-left corner,
    // then those of the closed one-pixel polyline round the (2h + 1) x (2h + 1) square, without a painter call
    // for each of the thousands of handles a node edit draws.
    void DrawHandleBox(const gePoint2& world, int halfSize, COLORREF outline, bool xorMode, bool fill,
                       COLORREF fillColour) override;
    // `savedBackground` is a QImage* receiving the pixels the tip covers.
    void DrawTipText(const QString& text, int x, int y, QRect* box, void* savedBackground, bool transparent,
                     int anchor, COLORREF colour) override;
    bool DrawTip(const QString& text, int x, int y, QRect& box, QImage* saved, bool transparent, int anchor,
                 COLORREF colour);
    void DrawImage(const QImage& image, const geBox2& world, COLORREF transparentColour) override;
    void FillRect(const QRect& rect, COLORREF colour);
    // The frame's pixels of the rectangle (clipped to the frame), and back.
    QImage SaveBackground(const QRect& rect) const;
    void RestoreBackground(const QImage& saved, const QRect& rect);
    // Asks for a repaint of the box grown by `grow` pixels, clipped to the client area.
    void InvalidateWorldBox(const geBox2& box, int grow);
    // Asks the host for a repaint of everything (the frame is painted again at once without a host).
    void Invalidate();
    bool AddUndoState(umUndoRedoState* state);
    void ResetSelectionColour();

    // Keeps one painter open over the frame while a paint or a tool's mouse message draws, so that all of it
    // reaches the window in one copy (vcViewDrawingScope).
    void BeginDrawing();
    void EndDrawing();
    bool IsDrawing() const { return m_scopeDepth > 0; }

    // The tip font ("Times New Roman" -12 px; a metric twin stands in where the face is missing).
    const QFont& TipFont();

protected:
    void SelectPen(COLORREF colour, bool dotted) override;

private:
    QPainter& Painter();
    void Changed(const QRect& rect);
    QPen MakePen(COLORREF colour, bool dotted) const;
    // A black frame on the sides not cut by the clip, and the grey drop shadow when asked.
    void DrawFrameSides(const QRect& r, bool clampL, bool clampR, bool clampT, bool clampB, bool shadow);

    vcViewMapping m_mapping;
    QImage m_frame;
    vcViewHost* m_host = nullptr;
    vcViewDocument* m_doc = nullptr;
    std::unique_ptr<QPainter> m_painter;
    int m_scopeDepth = 0;
    QRect m_changed;
    QRect m_stripX;
    QRect m_stripY;
    QRect m_paintClip;
    std::vector<QPoint> m_pixels;
    std::unique_ptr<QFont> m_tipFont;
};

// Draws a mouse message's drawing into one painter and hands the changed rectangle to the window at the end.
class vcViewDrawingScope
{
public:
    explicit vcViewDrawingScope(vcCadViewFrame* view) : m_view(view)
    {
        if (m_view)
            m_view->BeginDrawing();
    }
    ~vcViewDrawingScope() { Release(); }
    vcViewDrawingScope(const vcViewDrawingScope&) = delete;
    vcViewDrawingScope& operator=(const vcViewDrawingScope&) = delete;
    void Release()
    {
        if (m_view && !m_released)
            m_view->EndDrawing();
        m_released = true;
    }

private:
    vcCadViewFrame* m_view;
    bool m_released = false;
};

QColor vcQColor(COLORREF c);
