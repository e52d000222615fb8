#pragma once
// The 3D view as its drawables see it: the line colour and line strips of the geometry core, and the services the
// background drawables (the reliefs) and the simulation use - the shaded mode, the image buffer that holds the
// processor-shaded background, the mapping between window pixels and world points, and the partial repaint.
// The 3D view implements it; the defaults below answer as a view without a window (no buffer, no mapping).

#include "geometry/geBox3.h"
#include "geometry/gePoint2.h"
#include "geometry/gePoint3.h"
#include "geometry/geVector3.h"
#include "geometry/y3dPixelRect.h"
#include "util/utColour.h"

#include <vector>

class y3dImageBuffer;

class y3dGraphicsView
{
public:
    y3dGraphicsView() = default;
    virtual ~y3dGraphicsView();
    y3dGraphicsView(const y3dGraphicsView&) = delete;
    y3dGraphicsView& operator=(const y3dGraphicsView&) = delete;

    // Makes the colour the line colour of the line drawing operations; nothing when it is already the current one.
    void SetPenColour(COLORREF colour);
    // The current line colour; false while none has been set.
    bool GetPenColour(COLORREF* colour) const;

    // Draws the first count points (all of them when count is 0 or less, at most all of them) as one connected line
    // strip at height z in the current line colour, fully opaque. Fewer than two points draw nothing. True.
    bool DrawPolyline2D(const std::vector<gePoint2>& points, double z, int count);

    // The coloured shaded mode.
    virtual bool IsShaded() const { return false; }
    // The background image buffer at the client size (created on demand), or null.
    virtual y3dImageBuffer* GetImageBuffer() { return nullptr; }
    // Shows the rectangle (client pixels, right and bottom inclusive) of the image buffer; the buffer then holds
    // the view's last background rendering.
    virtual void RestoreImageRect(const y3dPixelRect&) {}
    // Clamps the rectangle into the client area and orders its corners.
    virtual void ClipRectToClient(y3dPixelRect&) const {}
    // Raises x0 and y0 to 0, lowers x1 and y1 to the last column and row.
    virtual void ClampRect(int&, int&, int&, int&) const {}
    // The saved background is no longer valid; the window is repainted.
    virtual void InvalidateView(bool /*erase*/) {}
    // The window pixel of a world point.
    virtual void ProjectPoint(const gePoint3&, int out[2]) const { out[0] = out[1] = 0; }
    // The pixel rectangle of the box's projected corners; with `clip` false when it lies wholly outside the
    // client area, else clamped into it.
    virtual bool ProjectBox(const geBox3&, y3dPixelRect&, bool /*clip*/) const { return false; }
    // The world point of a pixel on the view's pixel plane.
    virtual void PixelToWorld(int, int, gePoint3& p) const { p = gePoint3(); }
    // The world point under the pixel (see the view).
    virtual gePoint3 UnprojectPixel(int, int, double) const { return gePoint3(); }
    // Eye coordinates to world coordinates.
    virtual gePoint3 EyeToWorld(const gePoint3& p) const { return p; }
    gePoint3 GetEyePosition() const { return EyeToWorld(gePoint3(0, 0, 0)); }
    // The unit viewing direction, from the viewer into the scene.
    virtual geVector3 GetViewDirection() const { return geVector3(0, 0, -1); }
    virtual bool IsOrthographic() const { return true; }
    // True while the left or the right mouse button drags the view.
    virtual bool IsDragging() const { return false; }
    // Client size in pixels (0 before the first size).
    virtual int GetWidth() const { return 0; }
    virtual int GetHeight() const { return 0; }
    // The current top and bottom background colours.
    virtual void GetBackgroundColours(COLORREF& top, COLORREF& bottom) const
    {
        top = RGB(180, 180, 255);
        bottom = RGB(226, 226, 255);
    }

protected:
    // Selects a one-pixel solid pen of the colour for the following lines.
    virtual void SelectPen(COLORREF colour) = 0;
    // Draws n >= 2 points as one opaque line strip at height z in the colour.
    virtual void DrawLineStrip(const gePoint2* points, int n, double z, COLORREF colour) = 0;

private:
    COLORREF m_lineColour = 0;
    bool m_hasLineColour = false;
};
