#pragma once
// A slider whose thumb jumps to the point where the mouse is pressed and follows the mouse while the button is
// held, instead of moving by pages. Its owner sees the usual scroll notifications: thumb-track (code 5) while the
// thumb moves and thumb-position (code 4) after a drag that moved it, both queued like posted messages and
// carrying the position at the time, and the released-capture notification (code -16) sent at once when the
// button is let go.

#include <QSlider>

class utNiceSlider : public QSlider
{
    Q_OBJECT
public:
    static constexpr int kThumbTrack = 5;
    static constexpr int kThumbPosition = 4;
    static constexpr int kReleasedCapture = -16;

    explicit utNiceSlider(QWidget* parent = nullptr);
    explicit utNiceSlider(Qt::Orientation orientation, QWidget* parent = nullptr);

    bool IsDragging() const { return m_dragging; }

    // The position for a mouse `offset` pixels past the channel's start + 5 on a channel `channelLength` pixels
    // long: offset / (length - 10) * (max - min + 1) + min, truncated towards zero.
    static int PositionAt(int offset, int channelLength, int minimum, int maximum);
    // The channel (the groove the thumb runs in) in the slider's coordinates.
    QRect ChannelRect() const;

signals:
    // A scroll notification (kThumbTrack or kThumbPosition) with the slider's position when it was posted.
    void scrollNotify(int code, int position);
    // The mouse was released (kReleasedCapture, the slider's control id).
    void notify(int code, int controlId);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Moves the thumb to the mouse; true when the position changed.
    bool PositionAtMouse(const QPoint& point);
    void Post(int code);

    bool m_dragging = false;
    bool m_moved = false;
};
