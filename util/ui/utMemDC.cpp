#include "util/ui/utMemDC.h"

#include <QPaintDevice>
#include <QPixmap>
#include <QWidget>

namespace {
QImage::Format FormatFor(int bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 16:
        return QImage::Format_RGB16;
    case 24:
        return QImage::Format_RGB888;
    case 32:
        return QImage::Format_ARGB32_Premultiplied;
    default:
        return QImage::Format_ARGB32_Premultiplied;
    }
}
} // namespace

utMemDC::utMemDC(QPainter* target, int bitsPerPixel) : m_target(target)
{
    if (!target || !target->isActive() || !target->device())
        return;
    QPaintDevice* device = target->device();
    const QRect deviceRect(0, 0, device->width(), device->height());
    // 1. The clip box, in device coordinates.
    m_rect = target->hasClipping()
                 ? target->worldTransform().mapRect(target->clipBoundingRect()).toAlignedRect() & deviceRect
                 : deviceRect;
    m_valid = true;

    // 2. A printer: paint on it directly, over its background colour.
    if (device->devType() == QInternal::Printer) {
        m_memory = false;
        target->save();
        target->resetTransform();
        target->fillRect(m_rect, target->background());
        target->restore();
        return;
    }

    // 3. The picture of the rectangle's size.
    m_memory = true;
    const qreal ratio = device->devicePixelRatioF();
    m_bitmap = QImage((QSizeF(m_rect.size()) * ratio).toSize().expandedTo(QSize(1, 1)), FormatFor(bitsPerPixel));
    m_bitmap.setDevicePixelRatio(ratio);

    // 5. It starts as the target's current content where that can be read.
    const QRect source((QPointF(m_rect.topLeft()) * ratio).toPoint(), m_bitmap.size());
    QImage current;
    if (device->devType() == QInternal::Image)
        current = static_cast<QImage*>(device)->copy(source);
    else if (device->devType() == QInternal::Pixmap)
        current = static_cast<QPixmap*>(device)->toImage().copy(source);
    if (!current.isNull()) {
        QPainter copy(&m_bitmap);
        copy.setCompositionMode(QPainter::CompositionMode_Source);
        copy.drawImage(QRectF(QPointF(0, 0), QSizeF(m_rect.size())), current);
    } else if (device->devType() == QInternal::Widget) {
        // A widget's pixels cannot be read while it paints: start from its background.
        m_bitmap.fill(static_cast<QWidget*>(device)->palette().color(QPalette::Window));
    } else {
        m_bitmap.fill(Qt::transparent);
    }

    // 4. The target's tools, modes and transformation; the rectangle's corner is the picture's origin.
    m_painter = std::make_unique<QPainter>(&m_bitmap);
    m_painter->setFont(target->font());
    m_painter->setBrush(target->brush());
    m_painter->setPen(target->pen());
    m_painter->setBackground(target->background());
    m_painter->setBackgroundMode(target->backgroundMode());
    m_painter->setRenderHints(target->renderHints());
    m_painter->setBrushOrigin(target->brushOrigin());
    m_painter->setWorldTransform(target->worldTransform() * QTransform::fromTranslate(-m_rect.x(), -m_rect.y()));
}

utMemDC::~utMemDC()
{
    if (!m_valid)
        return;
    if (m_memory) {
        m_painter->end();
        m_target->save();
        m_target->resetTransform();
        m_target->setCompositionMode(QPainter::CompositionMode_Source);
        m_target->drawImage(m_rect.topLeft(), m_bitmap);
        m_target->restore();
    }
}
