/*
 * Flattens a curve or contour into points and draws them as a line picture fitted to the button.
 * The two setters replace m_points and m_extents together, and painting works from these alone, so
 * the source shape is not needed afterwards. DrawItem picks one scale and position for the whole
 * picture, and DrawPolyline maps the points to pixels, once more with x negated for the mirrored
 * half.
 */
#include "machining/ui/mcDrawVectorButton.h"

#include "geometry/geProfileCurve.h"
#include "geometry/vdContour.h"
#include "machining/mcMaterialBlock.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

mcDrawVectorButton::mcDrawVectorButton(QWidget* parent) : QAbstractButton(parent)
{
    setAccessibleName(QStringLiteral("Exibir Forma"));
}

mcDrawVectorButton::~mcDrawVectorButton() = default;

double mcDrawVectorButton::Tolerance() const
{
    return mcGetMaterialBlock().IsInMM() ? 0.01 : 0.00039370078740000005;
}

void mcDrawVectorButton::ClearProfile()
{
    m_points.clear();
    m_extents = geBox2();
}

void mcDrawVectorButton::SetProfileFromCurve(const geProfileCurve* curve)
{
    ClearProfile();
    if (!curve || !curve->GetPolygonPoints(m_points, Tolerance())) {
        m_points.clear();
        return;
    }
    for (const gePoint2& p : m_points)
        m_extents.Merge(p.x, p.y);
}

void mcDrawVectorButton::SetProfileFromContour(const vdContour* contour)
{
    ClearProfile();
    if (!contour)
        return;
    const int n = contour->GetPolygonPoints(m_points, Tolerance());
    // The returned count decides how many points are kept; a negative one leaves the profile
    // empty.
    m_points.resize(size_t(std::max(0, n)));
    for (const gePoint2& p : m_points)
        m_extents.Merge(p.x, p.y);
}

QSize mcDrawVectorButton::sizeHint() const
{
    return QSize(80, 80);
}

void mcDrawVectorButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawItem(painter, rect());
}

void mcDrawVectorButton::DrawItem(QPainter& painter, const QRect& itemRect) const
{
    if (m_points.empty())
        return;
    const QRect r = itemRect.adjusted(1, 1, -1, -1);
    const int w = r.width(), h = r.height();
    double bw = m_extents.IsInvalid() ? 0.0 : m_extents.XLength();
    if (m_mirrored)
        bw *= 2.0;
    const double bh = m_extents.YLength();
    // One scale for both axes keeps the proportions, and 1e300 stands for "no limit" from an axis
    // without length. A mirrored profile 5 wide and 26 high in an 80 x 80 button has 78 x 78
    // pixels to fill: min(78 / 26, 78 / 10) = 3.
    const double scale = std::min(bh > 0.0 ? h / bh : 1e300, bw > 0.0 ? w / bw : 1e300);
    if (!std::isfinite(scale) || scale >= 1e300)
        return;
    const double left = m_mirrored ? (r.left() + r.right() + 1) / 2.0 - r.left() : 0.0;
    const double offset = m_centred ? (h - bh * scale) / 2.0 : 0.0;
    // The shadow goes first so that the profile covers it; it lies one pixel right and one pixel
    // up.
    if (m_shadow)
        DrawPolyline(painter, left + 1, offset + 1, scale, h, false, m_shadowColour, r.topLeft());
    DrawPolyline(painter, left, offset, scale, h, false, m_pen, r.topLeft());
    if (m_mirrored)
        DrawPolyline(painter, left, offset, scale, h, true, m_pen, r.topLeft());
}

void mcDrawVectorButton::DrawPolyline(QPainter& painter, double left, double offset, double scale, int h, bool mirrored,
                                      const QColor& colour, const QPoint& origin) const
{
    if (m_points.size() < 2)
        return;
    painter.save();
    painter.setPen(QPen(colour, 1));
    auto map = [&](const gePoint2& p) {
        const double x = mirrored ? -p.x : p.x;
        // Profile y grows upwards and widget y downwards, hence the subtraction from h; the final
        // 1 puts height 0 on the last pixel row.
        return QPoint(origin.x() + int(std::floor(left + scale * x + 0.5)),
                      origin.y() + h - int(std::floor(offset + scale * p.y + 0.5)) - 1);
    };
    QPoint previous = map(m_points.front());
    for (size_t i = 1; i < m_points.size(); ++i) {
        const QPoint next = map(m_points[i]);
        painter.drawLine(previous, next);
        previous = next;
    }
    painter.restore();
}
