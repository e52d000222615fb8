#include "forms/ui/uiLayerIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

void DrawEye(QPainter& p, bool open)
{
    QPainterPath eye;
    eye.moveTo(1, 8);
    eye.quadTo(8, 1, 15, 8);
    eye.quadTo(8, 15, 1, 8);
    p.setPen(QPen(QColor(30, 30, 30), 1.2));
    p.setBrush(open ? QColor(255, 255, 255) : QColor(200, 200, 200));
    p.drawPath(eye);
    p.setBrush(open ? QColor(40, 90, 200) : QColor(120, 120, 120));
    p.drawEllipse(QPointF(8, 8), 2.6, 2.6);
    if (!open) {
        p.setPen(QPen(QColor(200, 30, 30), 2));
        p.drawLine(QPointF(2, 14), QPointF(14, 2));
    }
}

void DrawLock(QPainter& p, double scale, QPointF at)
{
    p.save();
    p.translate(at);
    p.scale(scale, scale);
    p.setPen(QPen(QColor(60, 60, 60), 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(4, 1, 8, 9), 0, 180 * 16);
    p.drawLine(QPointF(4, 5.5), QPointF(4, 8));
    p.drawLine(QPointF(12, 5.5), QPointF(12, 8));
    p.setPen(QPen(QColor(120, 80, 0), 1));
    p.setBrush(QColor(230, 180, 40));
    p.drawRect(QRectF(2.5, 7.5, 11, 7.5));
    p.restore();
}

void DrawSheet(QPainter& p)
{
    p.setPen(QPen(QColor(40, 60, 120), 1));
    p.setBrush(QColor(180, 200, 240));
    p.drawRect(QRectF(1.5, 5.5, 10, 7));
    p.setBrush(QColor(220, 230, 250));
    p.drawRect(QRectF(3.5, 3.5, 10, 7));
}

} // namespace

QPixmap uiLayerIcons::Make(Kind kind)
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    case kVisible:
        DrawEye(p, true);
        break;
    case kHidden:
        DrawEye(p, false);
        break;
    case kLock:
        DrawLock(p, 1.0, QPointF(0, 0));
        break;
    case kVisibleLocked:
    case kHiddenLocked:
        DrawEye(p, kind == kVisibleLocked);
        DrawLock(p, 0.6, QPointF(7, 7));
        break;
    case kNewLayer:
        DrawSheet(p);
        p.setPen(QPen(QColor(0, 140, 0), 2.4));
        p.drawLine(QPointF(12, 9), QPointF(12, 15));
        p.drawLine(QPointF(9, 12), QPointF(15, 12));
        break;
    case kDeleteLayer:
        DrawSheet(p);
        p.setPen(QPen(QColor(200, 30, 30), 2.2));
        p.drawLine(QPointF(9, 9), QPointF(15, 15));
        p.drawLine(QPointF(15, 9), QPointF(9, 15));
        break;
    case kPanel:
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.setBrush(QColor(250, 250, 250));
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(QColor(60, 90, 180));
        p.drawRect(QRectF(1.5, 1.5, 13, 3));
        for (int row = 0; row < 3; ++row) {
            p.setBrush(QColor(40, 90, 200));
            p.drawRect(QRectF(3.5, 6.5 + row * 2.7, 2, 1.5));
            p.drawLine(QPointF(7, 7.2 + row * 2.7), QPointF(13, 7.2 + row * 2.7));
        }
        break;
    }
    return pixmap;
}
