/*
 * Draws a push button from two pixmaps and latches a click in a flag that its owner can poll
 * through IsCancelled. The constructor installs the built-in faces, so the button can paint and
 * report a size before LoadBitmaps runs. Loading other faces only schedules a repaint;
 * SizeToContent must follow it if the up face changed size.
 */
#include "util/ui/uiCancelButton.h"

#include "util/ui/utBitmapResource.h"
#include "util/ui/utControlId.h"
#include "util/utSoundSink.h"

#include <QPainter>

uiCancelButton::uiCancelButton(QWidget* parent) : QAbstractButton(parent)
{
    setText(QStringLiteral("Cancel"));
    setToolTip(QStringLiteral("Cancel"));
    setFocusPolicy(Qt::NoFocus);
    utSetControlId(this, kControlId);
    m_up = BuiltInFace(false);
    m_down = BuiltInFace(true);
    connect(this, &QAbstractButton::clicked, this, &uiCancelButton::OnClicked);
}

void uiCancelButton::OnClicked()
{
    utBeep(3000, 250);
    m_cancelled = 1;
}

void uiCancelButton::LoadBitmaps(unsigned up, unsigned down)
{
    const QImage u = utLoadBitmapResource(up);
    const QImage d = utLoadBitmapResource(down);
    // Each face falls back on its own, so a loaded picture may be paired with a built-in one.
    m_up = u.isNull() ? BuiltInFace(false) : QPixmap::fromImage(u);
    m_down = d.isNull() ? BuiltInFace(true) : QPixmap::fromImage(d);
    update();
}

void uiCancelButton::SizeToContent()
{
    resize(m_up.size());
}

QSize uiCancelButton::sizeHint() const
{
    return m_up.size();
}

QPixmap uiCancelButton::BuiltInFace(bool down)
{
    QImage face(15, 15, QImage::Format_ARGB32_Premultiplied);
    face.fill(QColor(212, 208, 200));
    QPainter p(&face);
    const QColor light(255, 255, 255);
    const QColor dark(128, 128, 128);
    p.setPen(down ? dark : light);
    p.drawLine(0, 0, 14, 0);
    p.drawLine(0, 0, 0, 14);
    p.setPen(down ? light : dark);
    p.drawLine(14, 0, 14, 14);
    p.drawLine(0, 14, 14, 14);
    // The pressed cross shifts one pixel right and down: its first stroke runs from (5, 5) to (11,
    // 11) instead of (4, 4) to (10, 10).
    const int o = down ? 1 : 0;
    QPen cross(QColor(192, 0, 0));
    cross.setWidth(2);
    p.setPen(cross);
    p.drawLine(4 + o, 4 + o, 10 + o, 10 + o);
    p.drawLine(10 + o, 4 + o, 4 + o, 10 + o);
    p.end();
    return QPixmap::fromImage(face);
}

void uiCancelButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, isDown() ? m_down : m_up);
}
