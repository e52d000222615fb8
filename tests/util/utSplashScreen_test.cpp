/*
 * Runs splash windows through utSplashScreen from Show to Hide and checks their look, their
 * lifetime and the return values. Show is given a window type whose constructor picks a picture by
 * number, and the fixture supplies that picture from memory. The source must therefore be in place
 * before Show, and it is removed after each test. Hide ends the run, and a further Hide returns
 * false.
 */
#include "util/ui/utSplashScreen.h"

#include "tests/util/utFakeMainFrame.h"
#include "util/ui/utBitmapResource.h"
#include "util/ui/utCSplashWnd.h"

#include <gtest/gtest.h>

#include <QBitmap>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QTest>

namespace {
constexpr unsigned kSplashPicture = 223;

// The application's splash: its picture from the resources, magenta see-through.
class ProductSplash : public utCSplashWnd
{
public:
    ProductSplash()
    {
        SetBitmap(kSplashPicture);
        // This turns the colour key on; without it the magenta pixels are painted like the rest,
        // as the Plain window below shows.
        SetLayered(true);
    }
};

class NoPictureSplash : public utCSplashWnd
{
public:
    // The fixture's source returns a null image for this number, which stands for a missing
    // picture.
    NoPictureSplash() { SetBitmap(9999); }
};

// Columns 0 to 9 are magenta and 10 to 39 are blue, so x = 5 tests the key and x = 25 or 30 the
// visible part.
QImage SplashPicture()
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(QColor(20, 60, 120));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 10; ++x)
            image.setPixelColor(x, y, QColor(255, 0, 255)); // the left quarter is the colour key
    return image;
}

class SplashTest : public testing::Test
{
protected:
    void SetUp() override
    {
        utSetBitmapResourceSource([](unsigned id) { return id == kSplashPicture ? SplashPicture() : QImage(); });
    }
    void TearDown() override { utSetBitmapResourceSource(nullptr); }
};
} // namespace

TEST_F(SplashTest, ShowsAndHides)
{
    QMainWindow main;
    utFakeMainFrame frame(&main);
    main.show();
    utSplashScreen splash;
    EXPECT_FALSE(splash.Hide(nullptr)); // nothing runs yet
    ASSERT_TRUE(splash.Show<ProductSplash>());
    // A QPointer turns null when its window is destroyed, so it can be kept past Hide and asked
    // whether the window is gone.
    QPointer<utCSplashWnd> window = splash.GetWindow();
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->size(), QSize(40, 20));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    // Qt's window types share bits, so the whole type field is compared instead of testing one
    // flag.
    EXPECT_EQ((window->windowFlags() & Qt::WindowType_Mask), Qt::SplashScreen);
    // Centred on the screen.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // One pixel of slack allows for integer rounding when the sizes are halved.
    EXPECT_LE(std::abs(window->geometry().center().x() - screen.center().x()), 1);
    // The colour key is see-through.
    const QRegion mask = window->mask();
    EXPECT_FALSE(mask.contains(QPoint(5, 10)));
    EXPECT_TRUE(mask.contains(QPoint(25, 10)));
    // It paints its picture.
    EXPECT_EQ(window->grab().toImage().pixelColor(30, 10), QColor(20, 60, 120));

    // A close request of its own (Alt+F4) is ignored.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());

    EXPECT_TRUE(splash.Hide(nullptr));
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(splash.IsRunning());
    // Hide leaves the window hidden but still allocated. No event loop runs here, so the pending
    // deletion is delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_FALSE(splash.Hide(nullptr)); // a second call has nothing to end
}

TEST_F(SplashTest, MissingPictureEndsAtOnce)
{
    utSplashScreen splash;
    QElapsedTimer clock;
    clock.start();
    // Show succeeds even though no window remains, and the run still counts until the first Hide,
    // which returns true.
    EXPECT_TRUE(splash.Show<NoPictureSplash>());
    EXPECT_EQ(splash.GetWindow(), nullptr);
    EXPECT_TRUE(splash.Hide(nullptr));
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_FALSE(splash.Hide(nullptr));
    // An empty factory can make no window, so Show refuses it.
    EXPECT_FALSE(splash.Show(utSplashScreen::WindowFactory()));
}

TEST_F(SplashTest, WithoutColourKeyEveryPixelShows)
{
    // Uses the same picture as ProductSplash but never calls SetLayered.
    struct Plain : utCSplashWnd
    {
        Plain() { SetBitmap(kSplashPicture); }
    };
    utSplashScreen splash;
    ASSERT_TRUE(splash.Show<Plain>());
    ASSERT_NE(splash.GetWindow(), nullptr);
    // In Qt an empty mask means that none is set, so the whole window shows, including the magenta
    // pixel at (5, 10).
    EXPECT_TRUE(splash.GetWindow()->mask().isEmpty());
    EXPECT_EQ(splash.GetWindow()->grab().toImage().pixelColor(5, 10), QColor(255, 0, 255));
    splash.Hide(nullptr);
}
