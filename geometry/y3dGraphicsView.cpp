/*
 * Remembers the current line colour so that the pen is selected only on a change, and passes
 * polylines to the derived view's drawing.
 */
#include "geometry/y3dGraphicsView.h"

y3dGraphicsView::~y3dGraphicsView() = default;

void y3dGraphicsView::SetPenColour(COLORREF colour)
{
    // The flag matters for the first call: m_lineColour starts at 0, so a first request for colour
    // 0 would otherwise select no pen.
    if (m_hasLineColour && colour == m_lineColour)
        return;
    m_lineColour = colour;
    m_hasLineColour = true;
    SelectPen(colour);
}

bool y3dGraphicsView::GetPenColour(COLORREF* colour) const
{
    if (colour && m_hasLineColour)
        *colour = m_lineColour;
    return m_hasLineColour;
}

bool y3dGraphicsView::DrawPolyline2D(const std::vector<gePoint2>& points, double z, int count)
{
    const int size = int(points.size());
    const int n = (count <= 0 || count > size) ? size : count;
    if (n < 2)
        return true;
    DrawLineStrip(points.data(), n, z, m_lineColour);
    return true;
}
