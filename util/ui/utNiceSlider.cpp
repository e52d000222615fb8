/*
 * Mouse handling for a slider whose left button bypasses QSlider's own press and drag code. Press,
 * move and release each pass the mouse point to PositionAtMouse, which measures it against the
 * groove, converts it with PositionAt and sets the value. A move is reported through Post, which
 * queues the signal, while m_dragging and m_moved carry the state of the drag from press to
 * release.
 */
#include "util/ui/utNiceSlider.h"

#include "util/ui/utControlId.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>

utNiceSlider::utNiceSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

utNiceSlider::utNiceSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {}

int utNiceSlider::PositionAt(int offset, int channelLength, int minimum, int maximum)
{
    // The 10 pixels are 5 at each end, matching the 5 that PositionAtMouse takes off. The + 1
    // gives each position an equal share: length 110, range 0 to 9 and offset 50 give 50 / 100 *
    // 10 = 5, while offset 100 gives 10, which setValue brings back to 9.
    const double usable = channelLength - 10;
    const double position = offset / usable * (static_cast<double>(maximum) - minimum + 1) + minimum;
    // Written as a negated comparison so that NaN (0 / 0 at length 10) also ends at the minimum;
    // converting a double outside int's range is undefined.
    if (!(position > -2147483648.0))
        return minimum;
    if (position >= 2147483647.0)
        return maximum;
    return static_cast<int>(position);
}

QRect utNiceSlider::ChannelRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
}

bool utNiceSlider::PositionAtMouse(const QPoint& point)
{
    const QRect channel = ChannelRect();
    const bool vertical = orientation() == Qt::Vertical;
    const int length = vertical ? channel.height() : channel.width();
    if (length <= 10)
        return false;
    const int offset = (vertical ? point.y() - channel.top() : point.x() - channel.left()) - 5;
    const int position = PositionAt(offset, length, minimum(), maximum());
    if (position == value())
        return false;
    setValue(position); // kept within the range by the slider
    return true;
}

void utNiceSlider::Post(int code)
{
    // The value is read now, not when the timer fires, so later moves don't alter it. With this as
    // context the call is dropped if the slider is destroyed first.
    const int position = value();
    QTimer::singleShot(0, this, [this, code, position] { emit scrollNotify(code, position); });
}

void utNiceSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QSlider::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_moved = false;
    setSliderDown(false);
    setFocus(Qt::MouseFocusReason);
    if (PositionAtMouse(event->position().toPoint())) {
        m_moved = true;
        Post(kThumbTrack);
    }
    event->accept();
}

void utNiceSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        QSlider::mouseMoveEvent(event);
        return;
    }
    if (PositionAtMouse(event->position().toPoint())) {
        m_moved = true;
        Post(kThumbTrack);
    }
    event->accept();
}

void utNiceSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        QSlider::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    if (PositionAtMouse(event->position().toPoint())) {
        m_moved = true;
        Post(kThumbTrack);
    }
    // A press that made the thumb jump counts as a move too, so a plain click can end in
    // kThumbPosition.
    if (m_moved) {
        Post(kThumbPosition);
        m_moved = false;
    }
    event->accept();
    // Emitted directly, so it reaches the owner before the scroll notifications queued above.
    emit notify(kReleasedCapture, utGetControlId(this));
}
