/*
 * Draws a button as a flat swatch of its stored colour with a one-pixel frame; setting the colour
 * stores it and schedules a repaint, which reads it back.
 */
#include "util/ui/utColourButton.h"

#include "util/ui/utQColor.h"

#include <QPainter>

utColourButton::utColourButton(QWidget* parent) : QAbstractButton(parent) {}

void utColourButton::SetColour(COLORREF colour)
{
    m_colour = colour;
    update();
}

QSize utColourButton::sizeHint() const
{
    return QSize(24, 16);
}

void utColourButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, utToQColor(m_colour));
    if (r.width() < 1 || r.height() < 1)
        return;
    const QColor topLeft(50, 50, 50);
    const QColor bottomRight(0, 0, 0);
    // The top and left edges stop one pixel short, leaving the shared corners to the black edges.
    p.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), topLeft);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), topLeft);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
}
