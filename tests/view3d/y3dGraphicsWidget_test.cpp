// The OpenGL view on a real X server (Xvfb with Mesa): a toolpath and the origin axes appear in a render, the
// wheel zooms, the saved image is the frame as shown.

#include "resources/kfxStringTable.h"
#include "tests/machining/mcToolpathTestSupport.h"
#include "util/utMessageSink.h"
#include "view3d/rlfDrawableRelief.h"
#include "view3d/ui/y3dGraphicsWidget.h"
#include "view3d/y3dDrawableList.h"
#include "view3d/y3dViewSettings.h"

#include <QAccessible>
#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

class SavingWidget : public y3dGraphicsWidget
{
public:
    using y3dGraphicsWidget::y3dGraphicsWidget;
    QString answer;

protected:
    QString AskSavePath(const QString&, const QString&, int& index) override
    {
        index = 1;
        return answer;
    }
};

// A relief that counts its full renders.
class CountingRelief : public rlfDrawableRelief
{
public:
    using rlfDrawableRelief::rlfDrawableRelief;
    bool Draw(y3dGraphicsView* view) override
    {
        ++renders;
        return rlfDrawableRelief::Draw(view);
    }
    int renders = 0;
};

int CountNear(const QImage& img, QColor c, int tolerance)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor p = img.pixelColor(x, y);
            if (std::abs(p.red() - c.red()) <= tolerance && std::abs(p.green() - c.green()) <= tolerance &&
                std::abs(p.blue() - c.blue()) <= tolerance)
                ++n;
        }
    return n;
}

// The height of the rows holding pixels of the colour.
int SpanNear(const QImage& img, QColor c, int tolerance)
{
    int lo = img.height();
    int hi = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor p = img.pixelColor(x, y);
            if (std::abs(p.red() - c.red()) <= tolerance && std::abs(p.green() - c.green()) <= tolerance &&
                std::abs(p.blue() - c.blue()) <= tolerance) {
                lo = std::min(lo, y);
                hi = std::max(hi, y);
            }
        }
    return hi - lo;
}

class GLViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!y3dGraphicsWidget::CanCreateContext())
            GTEST_SKIP() << "no OpenGL context here";
        y3dGetViewSettings().Reset();
        SetMillimetreJob();
    }
    void TearDown() override { y3dGetViewSettings().Reset(); }
    y3dDrawableList list;
};

TEST_F(GLViewTest, RenderShowsToolpathAndOriginAxes)
{
    auto toolpath = MakeSquareToolpath(QStringLiteral("Square"));
    list.AddDrawable(toolpath.get(), false, false);
    y3dGetViewSettings().drawOrigin = true;
    SavingWidget view(&list);
    view.resize(320, 240);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QImage frame = view.GrabFrame();
    ASSERT_EQ(frame.size(), QSize(320, 240));
    EXPECT_GT(CountNear(frame, QColor(0, 0, 180), 10), 20);       // the feed moves
    EXPECT_GT(CountNear(frame, QColor(200, 0, 0), 10), 3);        // the X axis of the origin
    EXPECT_GT(CountNear(frame, QColor(180, 180, 255), 4), 20000); // the shaded background

    // The wheel zooms by a fifth; the toolpath grows on screen.
    const double w = view.GetCamera().visibleWidth;
    QWheelEvent wheel(QPointF(160, 120), view.mapToGlobal(QPointF(160, 120)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &wheel);
    EXPECT_NEAR(view.GetCamera().visibleWidth, 0.8 * w, 1e-9 * w);
    const int before = SpanNear(frame, QColor(0, 0, 180), 10);
    frame = view.GrabFrame();
    EXPECT_GT(SpanNear(frame, QColor(0, 0, 180), 10), before + before / 10);

    // A right drag upwards zooms in, downwards out.
    const double beforeDrag = view.GetCamera().visibleWidth;
    QTest::mousePress(&view, Qt::RightButton, Qt::NoModifier, QPoint(160, 120));
    QMouseEvent up(QEvent::MouseMove, QPointF(160, 100), view.mapToGlobal(QPointF(160, 100)), Qt::NoButton,
                   Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &up);
    QTest::mouseRelease(&view, Qt::RightButton, Qt::NoModifier, QPoint(160, 100));
    EXPECT_LT(view.GetCamera().visibleWidth, beforeDrag);
    const double zoomedIn = view.GetCamera().visibleWidth;
    QTest::mousePress(&view, Qt::RightButton, Qt::NoModifier, QPoint(160, 100));
    QMouseEvent down(QEvent::MouseMove, QPointF(160, 130), view.mapToGlobal(QPointF(160, 130)), Qt::NoButton,
                     Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &down);
    QTest::mouseRelease(&view, Qt::RightButton, Qt::NoModifier, QPoint(160, 130));
    EXPECT_GT(view.GetCamera().visibleWidth, zoomedIn);

    // A click on the strip never rotates.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(320 - 5 - 10, 15));
    EXPECT_FALSE(view.IsLeftDown());

    // Shaded off: white and orthographic.
    view.OnCommand(y3dViewCore::cmdShadedView);
    frame = view.GrabFrame();
    EXPECT_GT(CountNear(frame, QColor(255, 255, 255), 0), 20000);
    EXPECT_TRUE(view.IsOrthographic());
    view.OnCommand(y3dViewCore::cmdShadedView);
    EXPECT_FALSE(view.IsOrthographic());

    // Saved images: the frame as shown, checked by ImageMagick.
    QTemporaryDir dir;
    for (const char* name : {"view.bmp", "view.jpg", "view.gif"}) {
        view.answer = dir.filePath(QString::fromLatin1(name));
        view.OnCommand(y3dViewCore::cmdSaveShadedImage);
        view.GrabFrame();
        ASSERT_TRUE(QFile::exists(view.answer)) << name;
        QProcess identify;
        identify.start(QStringLiteral("identify"),
                       {QStringLiteral("-format"), QStringLiteral("%w %h %z %k\n"), view.answer});
        ASSERT_TRUE(identify.waitForFinished(30000));
        const QStringList f = QString::fromLatin1(identify.readAllStandardOutput()).split(u' ');
        ASSERT_GE(f.size(), 4) << name;
        EXPECT_EQ(f[0], QStringLiteral("320"));
        EXPECT_EQ(f[1], QStringLiteral("240"));
        EXPECT_EQ(f[2], QStringLiteral("8"));
        if (QByteArray(name).endsWith("gif"))
            EXPECT_LE(f[3].trimmed().toInt(), 256);
        const QImage saved(view.answer);
        const int tolerance = QByteArray(name).endsWith("bmp") ? 0 : 12;
        EXPECT_GT(CountNear(saved, QColor(180, 180, 255), tolerance), 15000) << name;
        EXPECT_GT(CountNear(saved, QColor(0, 0, 180), tolerance + 30), 5) << name;
    }

    // Any other extension is refused with its message and stores nothing.
    utRecordingMessageSink sink;
    utScopedMessageSink installed(&sink);
    view.answer = dir.filePath(QStringLiteral("view.png"));
    view.OnCommand(y3dViewCore::cmdSaveShadedImage);
    view.GrabFrame();
    EXPECT_FALSE(QFile::exists(view.answer));
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text, kfxLoadString(224));
}

TEST_F(GLViewTest, SavedBackgroundIsNotShadedAgain)
{
    CountingRelief relief(50, 50, 50, 50);
    relief.Fill(0, true);
    list.AddDrawable(&relief, false, false);
    y3dGraphicsWidget view(&list);
    view.resize(200, 150);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QImage frame = view.GrabFrame();
    const int first = relief.renders;
    EXPECT_GE(first, 1);
    // The shaded relief fills the middle of the window with its own colours.
    EXPECT_LT(CountNear(frame, QColor(180, 180, 255), 4), 200 * 150 / 2);
    view.update();
    frame = view.GrabFrame();
    EXPECT_EQ(relief.renders, first); // drawn from the saved image
    view.OnMouseWheel(0, 120, 100, 75);
    view.GrabFrame();
    EXPECT_EQ(relief.renders, first + 1);

    // The simulation's partial repaint: cells cut away are shaded again in their rectangle alone and reach the
    // window without a full render.
    int px[2];
    view.ProjectPoint(gePoint3(25, 25, 0), px);
    frame = view.GrabFrame();
    const QColor before = frame.pixelColor(px[0], px[1]);
    EXPECT_GT(before.red(), before.blue());
    for (int j = 20; j < 30; ++j)
        for (int i = 20; i < 30; ++i)
            relief.SetHeight(i, j, kUnsetHeight);
    y3dPixelRect r;
    ASSERT_TRUE(relief.RedrawBox(geBox3(gePoint3(20, 20, -1), gePoint3(30, 30, 1)), &view, r));
    frame = view.GrabFrame();
    const QColor after = frame.pixelColor(px[0], px[1]);
    EXPECT_GT(after.blue(), after.red());
    EXPECT_EQ(relief.renders, first + 1);
    // Outside the rectangle the saved image stays as it was.
    EXPECT_EQ(frame.pixelColor(r.left - 3, px[1]).red(), before.red());
    list.RemoveDrawable(&relief, false);
}

// The strip's buttons are named push buttons to assistive tools, where they are drawn, and their press action
// does what a click does.
TEST_F(GLViewTest, StripButtonsAreNamedPushButtons)
{
    SavingWidget view(&list);
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&view);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Vista 3D"));
    ASSERT_EQ(a->childCount(), 5);
    const QString names[5] = {QStringLiteral("Zoom de tudo"), QString::fromUtf8("Vista Isométrica"),
                              QStringLiteral("Vista Plana"), QStringLiteral("Vista ao longo de X"),
                              QStringLiteral("Vista ao longo de Y")};
    const QRect shown(view.mapToGlobal(QPoint(0, 0)), view.size());
    for (int i = 0; i < 5; ++i) {
        QAccessibleInterface* b = a->child(i);
        ASSERT_TRUE(b && b->isValid()) << i;
        EXPECT_EQ(b->text(QAccessible::Name), names[i]);
        EXPECT_EQ(b->role(), QAccessible::Button);
        EXPECT_EQ(b->parent(), a);
        EXPECT_EQ(a->indexOfChild(b), i);
        EXPECT_TRUE(shown.contains(b->rect())) << i;
        EXPECT_EQ(a->childAt(b->rect().center().x(), b->rect().center().y()), b);
        // The drawn button under the rectangle's centre is this one's command.
        const QPoint centre = view.mapFromGlobal(b->rect().center());
        EXPECT_EQ(view.StripCommandAt(centre.x(), centre.y()), view.GetStripCommand(i));
        ASSERT_TRUE(b->actionInterface());
        EXPECT_EQ(b->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    }
    // Pressed: the side view looks along X, like a click on that button.
    a->child(3)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_GT(std::fabs(view.GetViewDirection().x), 0.999);
    a->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_GT(std::fabs(view.GetViewDirection().z), 0.999);
    // A hidden strip has no buttons.
    view.SetStripShown(false);
    EXPECT_EQ(a->childCount(), 0);
}

} // namespace
