#pragma once
// The drawing operations of the 3D view that the geometry core uses. The view keeps the current line colour
// itself; a view implementation supplies the pen selection and the line strip.

#include "geometry/gePoint2.h"
#include "util/utColour.h"

#include <vector>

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

protected:
    // Selects a one-pixel solid pen of the colour for the following lines.
    virtual void SelectPen(COLORREF colour) = 0;
    // Draws n >= 2 points as one opaque line strip at height z in the colour.
    virtual void DrawLineStrip(const gePoint2* points, int n, double z, COLORREF colour) = 0;

private:
    COLORREF m_lineColour = 0;
    bool m_hasLineColour = false;
};
