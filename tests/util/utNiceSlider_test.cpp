/*
 * Checks a slider that jumps to the place where the mouse is pressed, follows the drag and reports
 * through two signals. The position formula is tested alone first, then simulated mouse events
 * drive a shown widget while a Recorder collects what it signals. Scroll codes are posted, so a
 * test must run processEvents before it can see them, while the released-capture note arrives
 * during the release itself. Mouse points are worked out from the slider's own channel rectangle,
 * so the tests do not depend on how wide the style draws it.
 */
#include "util/ui/utNiceSlider.h"

#include "util/ui/utControlId.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {
// Keeps the two signals in separate lists, each in order of arrival. The lambdas capture this
// object's address, so it must stay in place while the slider can still signal.
struct Recorder
{
    std::vector<std::pair<int, int>> scrolls; // code, position
    std::vector<std::pair<int, int>> notes;   // code, control id
    explicit Recorder(utNiceSlider& s)
    {
        QObject::connect(&s, &utNiceSlider::scrollNotify, [this](int c, int p) { scrolls.emplace_back(c, p); });
        QObject::connect(&s, &utNiceSlider::notify, [this](int c, int id) { notes.emplace_back(c, id); });
    }
};
} // namespace

TEST(NiceSlider, PositionFormula)
{
    struct Case
    {
        int offset, length, min, max, expected;
    };
    // The expected values follow min + offset * (max - min + 1) / (length - 10), cut toward zero.
    // Offset 50 gives 50 * 101 / 100 = 50.5, so 50; offset 25 in the range 10 to 19 gives 10 + 25
    // * 10 / 50 = 15. The result is not clamped: offset 100 gives 101 and offset -5 gives -5.
    const Case cases[] = {
        {0, 110, 0, 100, 0},   {50, 110, 0, 100, 50},   {99, 110, 0, 100, 99}, {100, 110, 0, 100, 101},
        {-5, 110, 0, 100, -5}, {-20, 110, 0, 100, -20}, {25, 60, 10, 19, 15},  {49, 60, 10, 19, 19},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utNiceSlider::PositionAt(c.offset, c.length, c.min, c.max), c.expected) << c.offset;
}

TEST(NiceSlider, PressJumpsReleaseReports)
{
    QWidget top;
    utNiceSlider slider(&top);
    utSetControlId(&slider, 1207);
    slider.setRange(0, 100);
    slider.setGeometry(0, 0, 220, 30);
    top.show();
    Recorder rec(slider);
    const QRect channel = slider.ChannelRect();
    ASSERT_GT(channel.width(), 10);
    const QPoint centre(channel.x() + channel.width() / 2, slider.height() / 2);

    QTest::mousePress(&slider, Qt::LeftButton, {}, centre);
    EXPECT_TRUE(slider.IsDragging());
    // The offset counts from 5 pixels inside the channel, half of the 10 pixels that the formula
    // takes off the length.
    const int expected = utNiceSlider::PositionAt(channel.width() / 2 - 5, channel.width(), 0, 100);
    EXPECT_EQ(slider.value(), expected);
    // A check that does not use the formula: the middle of 0 to 100, give or take one.
    EXPECT_NEAR(slider.value(), 50, 1);
    EXPECT_TRUE(rec.scrolls.empty()); // posted: it arrives later
    QCoreApplication::processEvents();
    ASSERT_EQ(rec.scrolls.size(), 1u);
    EXPECT_EQ(rec.scrolls[0], std::make_pair(utNiceSlider::kThumbTrack, expected));

    QTest::mouseRelease(&slider, Qt::LeftButton, {}, centre);
    EXPECT_FALSE(slider.IsDragging());
    // The released capture is sent at once, the thumb position posted.
    ASSERT_EQ(rec.notes.size(), 1u);
    EXPECT_EQ(rec.notes[0], std::make_pair(utNiceSlider::kReleasedCapture, 1207));
    // Still the one entry from the press, because the final position is waiting in the event
    // queue.
    EXPECT_EQ(rec.scrolls.size(), 1u);
    QCoreApplication::processEvents();
    ASSERT_EQ(rec.scrolls.size(), 2u);
    EXPECT_EQ(rec.scrolls[1], std::make_pair(utNiceSlider::kThumbPosition, expected));
}

TEST(NiceSlider, PressOnTheCurrentPositionOnlyReleases)
{
    QWidget top;
    utNiceSlider slider(&top);
    slider.setRange(0, 100);
    slider.setGeometry(0, 0, 220, 30);
    top.show();
    const QRect channel = slider.ChannelRect();
    // Turns the formula round to find a pixel for position 30. With a channel of 210 pixels, 200 *
    // 30 / 101 is 59, which would still read as 29; the added pixel gives 60 * 101 / 200 = 30.3,
    // so 30.
    const QPoint at(channel.x() + 5 + (channel.width() - 10) * 30 / 101 + 1, slider.height() / 2);
    slider.setValue(utNiceSlider::PositionAt(at.x() - channel.x() - 5, channel.width(), 0, 100));
    Recorder rec(slider);
    QTest::mousePress(&slider, Qt::LeftButton, {}, at);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    // With the value unchanged by the press, neither a track nor a final position is sent, even
    // after the queue has run.
    EXPECT_TRUE(rec.scrolls.empty());
    ASSERT_EQ(rec.notes.size(), 1u);
    EXPECT_EQ(rec.notes[0].first, utNiceSlider::kReleasedCapture);
}

TEST(NiceSlider, DragFollowsTheMouse)
{
    QWidget top;
    utNiceSlider slider(&top);
    slider.setRange(0, 100);
    slider.setGeometry(0, 0, 220, 30);
    top.show();
    Recorder rec(slider);
    const QRect channel = slider.ChannelRect();
    const int y = slider.height() / 2;
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(channel.x() + 30, y));
    QTest::mouseMove(&slider, QPoint(channel.x() + 60, y));
    QTest::mouseMove(&slider, QPoint(channel.x() + 60, y)); // no change, no notification
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(channel.x() + 90, y));
    QCoreApplication::processEvents();
    // Press, first move and release each reach a new place and give one track code; the repeated
    // move gives none. The release then adds the final position, which makes four.
    ASSERT_EQ(rec.scrolls.size(), 4u);
    EXPECT_EQ(rec.scrolls[0].first, utNiceSlider::kThumbTrack);
    EXPECT_EQ(rec.scrolls[1].first, utNiceSlider::kThumbTrack);
    EXPECT_EQ(rec.scrolls[2].first, utNiceSlider::kThumbTrack);
    EXPECT_EQ(rec.scrolls[3], std::make_pair(utNiceSlider::kThumbPosition, slider.value()));
    EXPECT_LT(rec.scrolls[0].second, rec.scrolls[1].second);
    EXPECT_LT(rec.scrolls[1].second, rec.scrolls[2].second);
}
