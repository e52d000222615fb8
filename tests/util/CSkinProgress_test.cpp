/*
 * Checks CSkinProgress, which shows a caption, a percentage, a bar and an optional Cancel button
 * in the main window's status bar. StatusBarTest gives it a real window behind a fake main frame
 * and records sounds, and the tests read the result from the status bar's message and from the
 * bar's widgets. Another test runs the same calls with no status bar to draw in. AnimationTest
 * replaces the clock with g_ticks, so time moves only when a test adds to it. The last tests call
 * the static text and geometry functions, which need no window.
 */
#include "util/ui/CSkinProgress.h"

#include "resources/kfxStringTable.h"
#include "tests/util/utFakeMainFrame.h"
#include "util/ui/uiCancelButton.h"
#include "util/utSoundSink.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QStatusBar>
#include <QTest>

namespace {
// Takes the prompt from string 57345 and falls back to a fixed word if the table lacks it, so the
// expectation holds in both cases.
QString IdlePrompt()
{
    bool found = false;
    const QString text = kfxLoadString(57345, &found);
    return found ? text : QStringLiteral("Ready");
}

// With no event loop running, processEvents alone may leave deleteLater requests waiting, so they
// are sent explicitly. Checks that a widget is gone must come after this.
void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A main window with a status bar that has a permanent pane, like the program's.
class StatusBarTest : public testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(640, 300);
        window.statusBar()->addPermanentWidget(new QLabel(QStringLiteral("X:123.456  Y:123.456")));
        window.show();
        QCoreApplication::processEvents();
    }
    QString Pane() const { return window.statusBar()->currentMessage(); }

    // The order matters: frame points to window and soundScope to sounds. The objects pointed to
    // are built first and destroyed last.
    QMainWindow window;
    utFakeMainFrame frame{&window};
    utRecordingSoundSink sounds;
    utScopedSoundSink soundScope{&sounds};
};

// A global, so that the tick function can read it without capturing anything.
std::uint32_t g_ticks = 0;
} // namespace

TEST_F(StatusBarTest, PercentagesAreClampedAndShownAfterTheCaption)
{
    // The caption is a single blank, so the pane shows the percentage alone, without a blank in
    // front.
    CSkinProgress bar(QStringLiteral(" "), 100, 1, 0, 0, false);
    ASSERT_TRUE(bar.HasWindow());
    struct Case
    {
        int percent;
        const char* pane;
    };
    const Case cases[] = {{37, "(37%)"}, {150, "(100%)"}, {-5, "(0%)"}, {0, "(0%)"}, {100, "(100%)"}};
    for (const Case& c : cases) {
        EXPECT_TRUE(bar.SetProgress(c.percent));
        EXPECT_EQ(Pane(), QString::fromLatin1(c.pane)) << c.percent;
    }
    // The trailing dots are dropped before the percentage is added.
    EXPECT_TRUE(bar.SetText(QStringLiteral("Saving..."), true));
    bar.SetProgress(37);
    EXPECT_EQ(Pane(), QStringLiteral("Saving (37%)"));
}

TEST_F(StatusBarTest, BarStartsAfterTheTextAndLongCaptionsAreCut)
{
    CSkinProgress bar(QStringLiteral("Calculating"), 100, 1, 0, 0, true);
    bar.SetProgress(50);
    EXPECT_EQ(Pane(), QStringLiteral("Calculating (50%)"));
    const QFontMetrics fm(window.statusBar()->font());
    QWidget* barWindow = bar.GetBarWindow();
    ASSERT_NE(barWindow, nullptr);
    // The bar lies right of the text (two blanks after it), the Cancel button right of the bar, both left of the
    // permanent pane.
    EXPECT_TRUE(barWindow->isVisible());
    // Six pixels of margin, the text and two blanks. With a blank of 4 and a text of 100 pixels
    // the bar starts at 6 + 8 + 100 = 114.
    EXPECT_EQ(barWindow->x(), 6 + 2 * fm.horizontalAdvance(u' ') + fm.horizontalAdvance(Pane()));
    ASSERT_NE(bar.GetCancelButton(), nullptr);
    // The 20 on both sides cancels out: the button starts exactly where the bar ends.
    EXPECT_EQ(barWindow->x() + barWindow->width() + 20, bar.GetCancelButton()->x() + 20);
    EXPECT_EQ(bar.GetCancelButton()->size(), QSize(15, 15));
    const QLabel* permanent = window.statusBar()->findChild<QLabel*>();
    ASSERT_NE(permanent, nullptr);
    EXPECT_LE(bar.GetCancelButton()->x() + 20, permanent->x());

    const QString caption = QStringLiteral("Calculating the offsets of a great many vectors ").repeated(8);
    bar.SetText(caption, true);
    const QString pane = Pane();
    EXPECT_TRUE(pane.endsWith(QStringLiteral("... (50%)"))) << pane.toStdString();
    // The tail "... (50%)" is 9 characters long; what stands before it must be the unchanged
    // beginning of the caption.
    EXPECT_TRUE(caption.startsWith(pane.left(pane.size() - 9)));
    EXPECT_LE(fm.horizontalAdvance(pane), permanent->x());
    // No room is left for the bar: it does not cover the text.
    EXPECT_FALSE(barWindow->isVisible());
    // The bar was only hidden, and returns as soon as a shorter text leaves room.
    bar.SetText(QStringLiteral("Short"), true);
    EXPECT_TRUE(barWindow->isVisible());
}

TEST_F(StatusBarTest, CancelBeepsOnceAndStaysCancelled)
{
    CSkinProgress bar(QStringLiteral(" "), 100, 1, 0, 0, true);
    EXPECT_TRUE(bar.SetProgress(10));
    EXPECT_FALSE(bar.IsCancelled());
    ASSERT_NE(bar.GetCancelButton(), nullptr);
    // The click alone must beep, with a tone of 3000 for 250 ms, before the loop asks anything.
    QTest::mouseClick(bar.GetCancelButton(), Qt::LeftButton);
    ASSERT_EQ(sounds.sounds.size(), 1u);
    EXPECT_TRUE(sounds.sounds[0].tone);
    EXPECT_EQ(sounds.sounds[0].value, 3000u);
    EXPECT_EQ(sounds.sounds[0].durationMs, 250u);
    // Asking again must neither beep again nor clear the cancelled state. A false from SetProgress
    // or Step is what tells a working loop to stop.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(bar.IsCancelled());
        EXPECT_FALSE(bar.SetProgress(20 + i));
        EXPECT_FALSE(bar.Step());
    }
    EXPECT_EQ(sounds.sounds.size(), 1u);
}

TEST_F(StatusBarTest, WithoutCancelButtonNothingCancels)
{
    CSkinProgress bar(QStringLiteral(" "), 100, 1, 0, 0, false);
    EXPECT_EQ(bar.GetCancelButton(), nullptr);
    EXPECT_TRUE(bar.Step());
    EXPECT_FALSE(bar.IsCancelled());
    // StepIt and SetPos return the position before the call. Step moved it from 0 to 1, so StepIt
    // returns 1 and leaves 2; SetPos(500) returns 2 and is held at the upper limit of 100.
    EXPECT_EQ(bar.StepIt(false), 1);
    EXPECT_EQ(bar.GetPos(), 2);
    EXPECT_EQ(bar.SetPos(500, false), 2);
    EXPECT_EQ(bar.GetPos(), 100);
}

TEST_F(StatusBarTest, DestroyingLeavesTheIdlePromptAndNoWindows)
{
    // This message must not come back: the destructor writes the idle prompt and doesn't restore
    // the earlier text.
    window.statusBar()->showMessage(QStringLiteral("before"));
    // A QPointer becomes null when its widget is deleted, so it can be checked after the bar has
    // gone.
    QPointer<QWidget> barWindow;
    QPointer<QWidget> button;
    {
        CSkinProgress bar(QStringLiteral("Working"), 100, 1, 0, 0, true);
        barWindow = bar.GetBarWindow();
        button = bar.GetCancelButton();
        ASSERT_TRUE(barWindow && button);
        bar.SetProgress(40);
        EXPECT_EQ(Pane(), QStringLiteral("Working (40%)"));
    }
    EXPECT_EQ(Pane(), IdlePrompt());
    FlushDeletes();
    EXPECT_TRUE(barWindow.isNull());
    EXPECT_TRUE(button.isNull());
    EXPECT_TRUE(window.statusBar()->findChildren<uiCancelButton*>().isEmpty());
}

// Drawing only what changed gives the same picture as drawing everything.
TEST_F(StatusBarTest, PartialRepaintEqualsFullRepaint)
{
    QImage partial;
    QImage full;
    {
        CSkinProgress bar(QStringLiteral(" "), 100, 1, 0, 0, false);
        // Draw 70 first and then go back to 30: the stretch between them has to be cleared by the
        // partial repaint, or it would differ from a bar that only ever showed 30.
        bar.SetProgress(70);
        QCoreApplication::processEvents();
        (void)bar.GetBarWindow()->grab();
        bar.SetProgress(30);
        QCoreApplication::processEvents();
        partial = bar.GetBarWindow()->grab().toImage();
    }
    // Removes the first bar's widgets before the second bar is set up in the same status bar.
    FlushDeletes();
    {
        CSkinProgress bar(QStringLiteral(" "), 100, 1, 0, 0, false);
        bar.SetProgress(30);
        QCoreApplication::processEvents();
        full = bar.GetBarWindow()->grab().toImage();
    }
    // Two null images compare as equal, so the comparison below proves something only if this
    // holds.
    ASSERT_FALSE(full.isNull());
    EXPECT_EQ(partial.size(), full.size());
    EXPECT_TRUE(partial == full);
}

TEST(SkinProgressWithoutStatusBar, LoopsRunToTheEnd)
{
    struct Case
    {
        const char* name;
        bool window;
    };
    for (const Case c : {Case{"no main window", false}, Case{"main window without status bar", true}}) {
        SCOPED_TRACE(c.name);
        QWidget plain;
        utFakeMainFrame frame(c.window ? &plain : nullptr);
        CSkinProgress bar(QStringLiteral(" "), 100, 1, 0, 0, true);
        EXPECT_FALSE(bar.HasWindow());
        EXPECT_EQ(bar.GetCancelButton(), nullptr);
        // Runs past the maximum of 100; the calls must go on returning true so that a working loop
        // isn't stopped by the lack of a window.
        for (int i = 0; i < 120; ++i) {
            EXPECT_TRUE(bar.SetProgress(i));
            EXPECT_TRUE(bar.Step());
        }
        EXPECT_FALSE(bar.IsCancelled());
        // Without a window no position is kept: even after SetPos(50) StepIt returns 0.
        EXPECT_EQ(bar.SetPos(50, true), 0);
        EXPECT_EQ(bar.StepIt(true), 0);
    }
}

class AnimationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_ticks = 1000;
        CSkinProgress::SetTickSource([] { return g_ticks; });
    }
    // The tick source is static and would stay in force for later tests.
    void TearDown() override { CSkinProgress::SetTickSource(nullptr); }
};

TEST_F(AnimationTest, AtMostOneStepPerPeriodAndTwentyAfterAPause)
{
    // 2000 ms for 100 steps. Unlike the plain bar, StepIt here returns the position after the
    // step.
    CSkinProgress bar(QStringLiteral("Calculating"), true, true, 2000); // a step every 20 ms
    EXPECT_TRUE(bar.IsIndeterminate());
    EXPECT_EQ(bar.StepIt(true), 0); // at the tick of construction
    g_ticks += 5;
    EXPECT_EQ(bar.StepIt(true), 1); // at least one step once the time has come
    g_ticks += 15;
    EXPECT_EQ(bar.StepIt(true), 1); // within the period of that step
    EXPECT_EQ(bar.StepIt(true), 1);
    // The last step was at tick 1005 and the next is due at 1025; the clock is now at 1026.
    g_ticks += 6;
    EXPECT_EQ(bar.StepIt(true), 2);
    g_ticks += 100000;
    EXPECT_EQ(bar.StepIt(true), 22); // a long pause: 20 steps at most
    g_ticks += 50;
    EXPECT_EQ(bar.StepIt(true), 24); // 50 ms: two periods
}

TEST_F(AnimationTest, BouncingAndWrappingSequences)
{
    for (const bool bounce : {true, false}) {
        SCOPED_TRACE(bounce ? "bounce" : "wrap");
        CSkinProgress bar(QStringLiteral("Calculating"), true, bounce, 1000); // 10 ms
        std::vector<int> expected;
        int p = 0;
        bool up = true;
        // A small model of the movement. 260 steps cover a full bounce of 200 steps, or two wraps
        // of 100, and part of the next round.
        for (int i = 0; i < 260; ++i) {
            p += up ? 1 : -1;
            if (p < 0) {
                up = true;
                p = 0;
            } else if (p >= 100) {
                // The position never shows 100. Bouncing turns to 99, so 99 appears twice, just as
                // 0 does at the lower end; wrapping goes from 99 straight to 0.
                if (bounce) {
                    up = false;
                    p = 99;
                } else {
                    p = 0;
                }
            }
            expected.push_back(p);
        }
        std::vector<int> seen;
        for (int i = 0; i < 260; ++i) {
            // 11 ms is more than one period of 10 and less than two, so each call makes exactly
            // one step.
            g_ticks += 11;
            seen.push_back(bar.StepIt(false));
        }
        EXPECT_EQ(seen, expected);
        // The sequences the bar is known by.
        EXPECT_EQ(seen[98], 99);
        EXPECT_EQ(seen[99], bounce ? 99 : 0);
        EXPECT_EQ(seen[100], bounce ? 98 : 1);
    }
}

TEST(SkinProgressText, CompactText)
{
    // One pixel per character keeps the cases readable.
    const auto width = [](const QString& s) { return static_cast<int>(s.size()); };
    struct Case
    {
        const char* text;
        int available;
        int reserve;
        const char* expected;
    };
    // "Toolong" with 6: the reserve becomes 0 + 3 / 2 = 1, which leaves 5 characters and then the
    // dots. The text can thus come out wider than the space given.
    const Case cases[] = {
        {"Saving...", 100, 0, "Saving"}, // the dots always go
        {"", 10, 50, ""},                // empty stays empty
        {"Fits", 10, 6, "Fits"},         // fits exactly
        {"Toolong", 6, 0, "Toolo..."},   // cut: the reserve grows by half the dots (1)
        {"Abcd", 2, 0, "Abcd"},          // not wider than the dots and one character
        {"Abc   defgh", 5, 0, "Abc..."}, // trailing blanks of the cut go too
        {"Abcdefgh", 1, 0, "A..."},      // one character is left at least
        {"Abcdefgh...", 8, 0, "Abcdefgh"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSkinProgress::CompactText(QString::fromLatin1(c.text), c.available, c.reserve, width),
                  QString::fromLatin1(c.expected))
            << c.text;
}

TEST(SkinProgressText, PixelGeometry)
{
    struct Case
    {
        int W, w, pos, start;
        int E, s, e;
    };
    // The last row: the start is 50 * 190 / 100 = 95 and the end 10 + 60 * 190 / 100 = 124, where
    // 190 is the end limit of 200 less 10. In the second row the start would be 9, but the end is
    // 10, so it is held at 0.
    const Case cases[] = {
        {210, 10, 0, 0, 200, 0, 10},     // empty
        {210, 10, 0, 5, 200, 0, 10},     // a start value beyond the position: start at most end - w
        {210, 10, 50, 0, 200, 0, 105},   // half: w + 50 * 190 / 100 (truncated)
        {210, 10, 100, 0, 200, 0, 200},  // full: end at the end limit
        {210, 10, 33, 0, 200, 0, 72},    // 10 + 6270 / 100
        {210, 10, 60, 50, 200, 95, 124}, // start value 50
    };
    for (const Case& c : cases) {
        const auto g = CSkinProgress::ComputeGeometry(c.W, c.w, c.pos, 0, 100, c.start);
        EXPECT_EQ(g.endLimit, c.E);
        EXPECT_EQ(g.start, c.s) << c.pos;
        EXPECT_EQ(g.end, c.e) << c.pos;
    }
}
