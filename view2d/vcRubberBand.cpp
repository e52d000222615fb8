/*
 * Keeps the two points of a dragged box and draws its frame in XOR. Start sets the anchor, Update
 * replaces the current point and the shape flags, and Finish removes the frame. A frame is erased
 * by drawing it again, so the view overload of Update draws once before it stores the new values
 * and once after.
 */
#include "view2d/vcRubberBand.h"

#include "view2d/vcCadViewFrame.h"

#include <algorithm>
#include <cmath>

void vcRubberBand::Start(const QPoint& pixel, const gePoint2& world)
{
    m_anchorPixel = pixel;
    m_currentPixel = pixel;
    m_anchorWorld = world;
    // Until the first Update there is no current point, so GetBox fails and Draw shows nothing.
    m_currentWorld.SetInvalid();
}

void vcRubberBand::Update(const QPoint& pixel, const gePoint2& world, bool centred, bool square)
{
    m_currentPixel = pixel;
    m_currentWorld = world;
    m_centred = centred;
    m_square = square;
}

// With anchor (10, 10) and current (4, 13), vx is -6, vy is 3 and m is 6. Square gives the corners
// (10, 10) and (4, 16), keeping the drag's direction; centred and square gives (4, 4) to (16, 16).
bool vcRubberBand::GetBox(geBox2& box) const
{
    if (m_anchorWorld.IsInvalid() || m_currentWorld.IsInvalid())
        return false;
    const double vx = m_currentWorld.x - m_anchorWorld.x;
    const double vy = m_currentWorld.y - m_anchorWorld.y;
    const double m = std::max(std::abs(vx), std::abs(vy));
    const gePoint2& a = m_anchorWorld;
    if (m_centred && m_square)
        box = geBox2(gePoint2(a.x - m, a.y - m), gePoint2(a.x + m, a.y + m));
    else if (m_centred)
        box = geBox2(gePoint2(a.x - vx, a.y - vy), gePoint2(a.x + vx, a.y + vy));
    else if (m_square)
        box = geBox2(a, gePoint2(a.x + (vx < 0.0 ? -m : m), a.y + (vy < 0.0 ? -m : m)));
    else
        box = geBox2(a, m_currentWorld);
    return true;
}

bool vcRubberBand::IsReversed() const
{
    return !m_currentWorld.IsInvalid() && m_currentWorld.x < m_anchorWorld.x;
}

void vcRubberBand::Update(vcCadViewFrame* view, const QPoint& pixel, const gePoint2& world, bool centred, bool square,
                          bool draw)
{
    if (draw && HasCurrent())
        Draw(view);
    Update(pixel, world, centred, square);
    if (draw)
        Draw(view);
}

void vcRubberBand::Finish(vcCadViewFrame* view, bool draw)
{
    if (draw && HasCurrent())
        Draw(view);
}

void vcRubberBand::Draw(vcCadViewFrame* view) const
{
    geBox2 box;
    if (!view || !GetBox(box))
        return;
    view->DrawXorRect(view->WorldToScreen(box.BLC()), view->WorldToScreen(box.TRC()), m_dotted, m_colour);
}
