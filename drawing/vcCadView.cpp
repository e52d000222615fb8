/*
 * Keeps the current pen and maps between world points and client pixels; world y runs upwards,
 * pixel y downwards.
 */
#include "drawing/vcCadView.h"

#include <cmath>

vcCadView::~vcCadView() = default;

void vcCadView::SetPen(COLORREF colour, bool dotted, bool force)
{
    // m_hasPen lets the first call through even when it asks for the initial colour 0, solid.
    if (!force && m_hasPen && colour == m_penColour && dotted == m_penDotted)
        return;
    m_penColour = colour;
    m_penDotted = dotted;
    m_hasPen = true;
    SelectPen(colour, dotted);
}

// With scale 10, origin 0 and height 400, world (1.26, 2) gives pixel (13, 380).
QPoint vcCadView::WorldToScreen(const gePoint2& world) const
{
    const double x = std::lround((world.x - m_origin.x) * m_scale);
    const double y = std::lround((world.y - m_origin.y) * m_scale);
    return QPoint(int(x), m_clientHeight - int(y));
}

gePoint2 vcCadView::ScreenToWorld(const QPoint& pixel) const
{
    return gePoint2(m_origin.x + pixel.x() / m_scale, m_origin.y + (m_clientHeight - pixel.y()) / m_scale);
}

void vcCadView::DrawImage(const QImage&, const geBox2&, COLORREF) {}

void vcCadView::DrawLines(const gePoint2* ends, int lines, bool xorMode)
{
    for (int i = 0; i < lines; ++i)
        DrawPolyline(ends + 2 * i, 2, xorMode);
}
