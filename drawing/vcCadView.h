#pragma once
// What the drawing model needs of the 2D drawing view: its scale and pick radius, the selection's colour and
// line style, the current pen, the world-to-pixel mapping and a handful of drawing primitives. The view of the
// program derives from this class and supplies the primitives; tests record them.
//
// The pen is kept here: SetPen selects a new one through SelectPen only when the colour or the style changes
// (or when forced), so objects may set their pen for every span without cost.

#include "geometry/geBox2.h"
#include "geometry/gePoint2.h"
#include "util/utColour.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <vector>

class QImage;

class vcCadView
{
public:
    // The selection colour that stands for "the object's own colour" (the layer's with display flag 0x80).
    static constexpr COLORREF kSelectionOwnColour = COLORREF(-2);

    vcCadView() = default;
    virtual ~vcCadView();
    vcCadView(const vcCadView&) = delete;
    vcCadView& operator=(const vcCadView&) = delete;

    // Pixels per drawing unit (10 at construction) and the pick radius in pixels (4).
    double GetScale() const { return m_scale; }
    void SetScale(double scale) { m_scale = scale; }
    int GetPickRadius() const { return m_pickRadius; }
    void SetPickRadius(int pixels) { m_pickRadius = pixels; }
    // The world point at the left and bottom edge of the client area, and the client height in pixels.
    const gePoint2& GetOrigin() const { return m_origin; }
    void SetOrigin(const gePoint2& origin) { m_origin = origin; }
    int GetClientHeight() const { return m_clientHeight; }
    void SetClientHeight(int pixels) { m_clientHeight = pixels; }

    // The colour of selected objects (kSelectionOwnColour: their normal colour) and whether they are dotted.
    COLORREF GetSelectionColour() const { return m_selectionColour; }
    void SetSelectionColour(COLORREF colour) { m_selectionColour = colour; }
    bool IsSelectionDotted() const { return m_selectionDotted; }
    void SetSelectionDotted(bool dotted) { m_selectionDotted = dotted; }

    // Selects a one-pixel pen of the colour, dotted or solid; nothing when it is the current pen unless forced.
    void SetPen(COLORREF colour, bool dotted, bool force);
    COLORREF GetPenColour() const { return m_penColour; }
    bool IsPenDotted() const { return m_penDotted; }

    // Client pixel of a world point: x = round((wx - origin x) * scale), y flipped from the client height.
    virtual QPoint WorldToScreen(const gePoint2& world) const;
    virtual gePoint2 ScreenToWorld(const QPoint& pixel) const;

    // A reusable array for flattened contours, shared by everything drawn in this view.
    std::vector<gePoint2>& GetPointBuffer() { return m_points; }

    // A polyline through the world points in the current pen; XOR mode for drag images.
    virtual void DrawPolyline(const gePoint2* points, int count, bool xorMode) = 0;
    // Separate lines in the current pen, line i from ends[2i] to ends[2i + 1]: each drawn as a polyline of its
    // two points.
    virtual void DrawLines(const gePoint2* ends, int lines, bool xorMode);
    // Separate points (each a dot) in the current pen.
    virtual void DrawPointArray(const gePoint2* points, int count, bool xorMode) = 0;
    // A square marker of the half size in pixels around the world point.
    virtual void DrawHandleBox(const gePoint2& world, int halfSize, COLORREF outline, bool xorMode, bool fill,
                               COLORREF fillColour) = 0;
    // A tip text at client pixel (x, y): anchor 3 centres the text box on the point, a code outside 0 to 5 puts
    // its top-left corner there. The box drawn is returned through `box` when given; `savedBackground`, when
    // given, receives what the text covered (the view's own record).
    virtual void DrawTipText(const QString& text, int x, int y, QRect* box, void* savedBackground, bool transparent,
                             int anchor, COLORREF colour) = 0;
    // An image stretched over a world rectangle; pixels of the transparent colour are left out when asked
    // (kNoColour: none). Nothing by default.
    virtual void DrawImage(const QImage& image, const geBox2& world, COLORREF transparentColour);

protected:
    // Makes a one-pixel pen of the colour and style the pen of the following primitives.
    virtual void SelectPen(COLORREF colour, bool dotted) = 0;

private:
    double m_scale = 10.0;
    int m_pickRadius = 4;
    gePoint2 m_origin{0.0, 0.0};
    int m_clientHeight = 0;
    COLORREF m_selectionColour = RGB(255, 0, 255);
    bool m_selectionDotted = false;
    COLORREF m_penColour = 0;
    bool m_penDotted = false;
    bool m_hasPen = false;
    std::vector<gePoint2> m_points;
};
