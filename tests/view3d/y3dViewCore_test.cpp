/*
 * Drives the 3D view core without a real window. TestView replaces the window operations, KeyHost
 * supplies modifier keys and records posted commands, and RecordingSink collects message texts.
 * Tests put drawables in the fixture's list, build a view with MakeView, send it sizes, mouse
 * events, commands and paints, then read the camera, the image state or the recordings. View
 * settings, host and sink are shared by the whole program, so the fixture sets them up before each
 * test and resets them afterwards.
 */
#include "geometry/y3dDrawable.h"
#include "util/utMessageBox.h"
#include "util/utMessageSink.h"
#include "util/utProfile.h"
#include "view3d/y3dDrawableList.h"
#include "view3d/y3dImageBuffer.h"
#include "view3d/y3dViewCore.h"
#include "view3d/y3dViewHost.h"
#include "view3d/y3dViewSettings.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Half the opening angle of the perspective view: at distance d the visible width is 2 * d *
// kTanG, divided by the scale.
constexpr double kTanG = 0.2679491924311227; // tan 15 degrees

// A drawable with a fixed box that counts its Draw calls. With the background flag set it belongs
// to the saved image, so its count shows how often that image was rendered anew; without it, it is
// drawn on each paint.
class BoxDrawable : public y3dDrawable
{
public:
    explicit BoxDrawable(const geBox3& b, bool bg = false) : fixed(b), background(bg) {}
    bool DrawsBackground() const override { return background; }
    bool Draw(y3dGraphicsView* view) override
    {
        ++draws;
        if (background) {
            y3dImageBuffer* buffer = view->GetImageBuffer();
            if (!buffer)
                return false;
            // The far corner names the last pixel, hence the - 1: a 400 x 300 window ends at 399,
            // 299.
            view->RestoreImageRect({0, 0, view->GetWidth() - 1, view->GetHeight() - 1});
        }
        return true;
    }
    void ComputeBoundingBox() override { m_box = fixed; }
    geBox3 fixed;
    bool background;
    int draws = 0;
};

// The modifier keys come from a plain field, so a test can hold Ctrl without a keyboard.
// PostCommand only records the id and does not run it, so clicking a strip button leaves the
// camera as it was.
class KeyHost : public y3dViewHost
{
public:
    void SetStatus3dPosition(bool, double, double, double, bool) override {}
    int GetModifierKeys() const override { return keys; }
    void ShowMessage(const QString&) override {}
    bool PostCommand(unsigned id) override
    {
        posted.push_back(id);
        return true;
    }
    bool SetWrapMode(int) override { return false; }
    int GetWrapMode() const override { return 0; }
    double GetWrapCircumference() const override { return 0; }
    int keys = 0;
    std::vector<unsigned> posted;
};

// Answers IDOK at once, so no message box can hold up a test. Both kinds of message go into one
// list, in the order they were shown.
struct RecordingSink : utMessageSink
{
    std::vector<QString> texts;
    int Show(const QString& text, unsigned, const QString&) override
    {
        texts.push_back(text);
        return IDOK;
    }
    void ShowPlain(const QString& text) override { texts.push_back(text); }
};

// A view whose window operations are recorded; the save dialog answers `answer`, the back buffer `pixels`.
class TestView : public y3dViewCore
{
public:
    using y3dViewCore::y3dViewCore;
    QString answer;
    // The file type index that the dialog hands back through its reference argument.
    int answerIndex = 1;
    std::vector<uint8_t> pixels;
    bool readable = true;
    // Counts captures taken; releases are not counted.
    int captures = 0;

protected:
    void SetMouseCapture(bool c) override { captures += c ? 1 : 0; }
    QString AskSavePath(const QString&, const QString&, int& index) override
    {
        index = answerIndex;
        return answer;
    }
    // The pixels are handed over even when the read is reported as failed, so the view has to go
    // by the return value.
    bool ReadBackBuffer(std::vector<uint8_t>& rgb) override
    {
        rgb = pixels;
        return readable;
    }
};

// Host and sink are members registered through global pointers. TearDown must unregister them
// before the fixture is destroyed, or the pointers would dangle into the next test.
class ViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        y3dGetViewSettings().Reset();
        y3dSetViewHost(&host);
        utSetMessageSink(&sink);
    }
    void TearDown() override
    {
        y3dSetViewHost(nullptr);
        utSetMessageSink(nullptr);
        y3dGetViewSettings().Reset();
    }
    std::unique_ptr<TestView> MakeView(bool ortho, int w = 400, int h = 300)
    {
        // The projection is passed through the shared settings, so it is written before the view
        // is constructed and its first update runs. It stays set until the next MakeView or Reset.
        y3dGetViewSettings().orthographic = ortho;
        auto v = std::make_unique<TestView>(&list);
        v->InitialUpdate();
        v->OnSize(w, h);
        return v;
    }
    KeyHost host;
    RecordingSink sink;
    y3dDrawableList list;
};

// With an empty list the view fits a cube of side 100 around the origin. In a 4:3 window the
// height limits the scale: near is 5.598 and o is 4.098, so the scale is 1.2 * 0.03074 = 0.03688.
// The camera then stands at 1.844 + 5.598 + 4.098 = 11.540, which shows about 167.7 x 125.8 units.
TEST_F(ViewTest, NothingVisibleFitsTheDefaultCubePerspective)
{
    auto v = MakeView(false);
    const y3dViewCamera& c = v->GetCamera();
    const double near = 1.5 / kTanG;
    const double o = 3 / (1 - kTanG);
    const double a = 400.0 / 300.0;
    const double scale = 1.2 * std::min(o / 100, (o / a) / 100);
    const double dist = 100 * scale / 2 + near + o;
    EXPECT_NEAR(c.nearPlane, near, 1e-9);
    EXPECT_NEAR(c.scale, scale, 1e-9);
    EXPECT_NEAR(c.cameraDistance, dist, 1e-9);
    EXPECT_NEAR(c.farPlane, dist + o, 1e-9);
    EXPECT_NEAR(c.visibleWidth, 2 * dist * kTanG / scale, 1e-9);
    EXPECT_NEAR(c.visibleHeight, c.visibleWidth / a, 1e-9);
    // The centre of the cube projects to the middle of the window.
    int px[2];
    v->ProjectPoint(gePoint3(0, 0, 0), px);
    EXPECT_EQ(px[0], 200);
    EXPECT_NEAR(px[1], 149, 1);
    EXPECT_TRUE(v->IsInitialised());
}

TEST_F(ViewTest, OrthographicFitTightensToTheProjectedBox)
{
    BoxDrawable box(geBox3(gePoint3(0, 0, 0), gePoint3(100, 50, 10)));
    list.AddDrawable(&box, false, false);
    auto v = MakeView(true);
    y3dViewCamera& c = v->GetCamera();
    const double d = std::sqrt(100.0 * 100 + 50 * 50 + 10 * 10);
    // The first fit has no pixel mapping yet: the diagonal alone.
    EXPECT_NEAR(c.visibleHeight, 1.05 * d, 1e-9);
    EXPECT_NEAR(c.visibleWidth, 1.05 * d / 0.75, 1e-9);
    EXPECT_NEAR(c.farPlane, 2.1 * d + 1, 1e-9);
    EXPECT_NEAR(c.cameraDistance, (1 + 2.1 * d + 1) / 2, 1e-9);
    // The second uses the box's projection: 100 x 50 in a 4:3 window is bound by its width.
    v->ZoomToExtents();
    // The width needs 100 * 1.05 = 105, while the height would need only 52.5 / 0.75 = 70, so the
    // width decides and the height becomes 78.75. The tolerance leaves room for whole pixels, each
    // about 0.39 units wide after the first fit.
    EXPECT_NEAR(c.visibleWidth, 105, 1.5);
    EXPECT_NEAR(c.visibleHeight, c.visibleWidth * 0.75, 1e-9);
    EXPECT_EQ(c.panX, 0);

    // Plan: the unprojected pixel lies on the asked plane; the world point of the centre pixel is the box centre.
    const gePoint3 p = v->UnprojectPixel(200, 150, 3.0);
    EXPECT_NEAR(p.z, 3.0, 1e-9);
    EXPECT_NEAR(p.x, 50, 0.5);
    EXPECT_NEAR(p.y, 25, 0.5);
    gePoint3 q;
    v->PixelToWorld(200, 150, q);
    EXPECT_NEAR(q.x, 50, 0.5);

    // Looking along X the view direction is within 0.999 of the axis: the near point, whatever the plane.
    v->OnCommand(y3dViewCore::cmdViewAlongX);
    EXPECT_GT(std::fabs(v->GetViewDirection().x), 0.999);
    // A horizontal plane runs along this line of sight and gives no usable intersection. The plane
    // height is therefore ignored, and heights 0 and 50 must give exactly the same point.
    const gePoint3 a = v->UnprojectPixel(100, 100, 0);
    const gePoint3 b = v->UnprojectPixel(100, 100, 50);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
}

// Only the sign of the delta counts: 120 and 1 both shrink the visible width by 0.2, and -960
// widens it by the same step. Ctrl doubles the step, so the factor is 1 - 0.4 = 0.6. In
// perspective the scale is divided by the factor, so visible width times scale stays the same; in
// orthographic view the scale remains 1.
TEST_F(ViewTest, WheelZoomsByAFixedStepWhateverTheDelta)
{
    for (bool ortho : {false, true}) {
        auto v = MakeView(ortho);
        y3dViewCamera& c = v->GetCamera();
        struct Step
        {
            int delta;
            int keys;
            double factor;
        };
        const Step steps[] = {{120, 0, 0.8}, {1, 0, 0.8}, {-960, 0, 1.2}, {120, y3dViewHost::ctrlKey, 0.6}};
        for (const Step& s : steps) {
            const double w = c.visibleWidth;
            const double sc = c.scale;
            host.keys = s.keys;
            EXPECT_TRUE(v->OnMouseWheel(0, s.delta, 10, 10));
            EXPECT_NEAR(c.visibleWidth, w * s.factor, 1e-9 * w);
            if (!ortho)
                EXPECT_NEAR(c.scale, sc / s.factor, 1e-9 * sc);
            else
                EXPECT_EQ(c.scale, 1);
            // Each zoom must invalidate the saved image, or the next paint would show the
            // background at the old size.
            EXPECT_FALSE(v->IsImageValid());
        }
        host.keys = 0;
    }
}

// The threshold is a share of the window height: 5 of 300 pixels is too little, 6 of 300 is
// enough. Distances run from the last point that zoomed, so the ignored move to 105 does not shift
// the reference and 94 counts as 6 pixels, not 11. Zooming in and back out does not cancel: 0.9 *
// 1.1 = 0.99.
TEST_F(ViewTest, RightDragZoomsOnlyPastItsThreshold)
{
    auto v = MakeView(true);
    y3dViewCamera& c = v->GetCamera();
    const double w = c.visibleWidth;
    v->OnRButtonDown(y3dViewCore::mkRButton, 100, 100);
    v->OnMouseMove(y3dViewCore::mkRButton, 100, 105); // 5 pixels of 300: nothing
    EXPECT_EQ(c.visibleWidth, w);
    v->OnMouseMove(y3dViewCore::mkRButton, 100, 94); // 6 pixels up from the last zoom point: in by 10 %
    EXPECT_NEAR(c.visibleWidth, w * 0.9, 1e-9 * w);
    v->OnMouseMove(y3dViewCore::mkRButton, 100, 100); // 6 down: out by 10 %
    EXPECT_NEAR(c.visibleWidth, w * 0.9 * 1.1, 1e-9 * w);
    v->OnRButtonUp(0, 100, 100);

    // In a low window a few pixels are a tenth of its height.
    auto low = MakeView(true, 400, 20);
    const double lw = low->GetCamera().visibleWidth;
    low->OnRButtonDown(y3dViewCore::mkRButton, 10, 10);
    low->OnMouseMove(y3dViewCore::mkRButton, 10, 12);
    EXPECT_NEAR(low->GetCamera().visibleWidth, lw * 1.1, 1e-9 * lw);
}

// The strip holds five buttons of 25 pixels, 5 pixels from the right edge: 400 - 5 - 125 = 270, so
// x runs from 270 to 394 and y from 7 to 27. The cases probe both sides of these limits.
TEST_F(ViewTest, StripButtonsAndClicks)
{
    auto v = MakeView(false);
    struct Case
    {
        int x, y;
        unsigned command;
    };
    const Case cases[] = {
        {270, 7, y3dViewCore::cmdZoomToExtents},
        {294, 27, y3dViewCore::cmdZoomToExtents},
        {295, 10, y3dViewCore::cmdIsoView},
        {320, 10, y3dViewCore::cmdPlanView},
        {345, 10, y3dViewCore::cmdViewAlongX},
        {394, 10, y3dViewCore::cmdViewAlongY},
        {395, 10, 0},
        {269, 10, 0},
        {300, 6, 0},
        {300, 28, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(v->StripCommandAt(c.x, c.y), c.command) << c.x << "," << c.y;
    // (380 - 270) / 25 is 4.4, the fifth button. The press is used up by the strip: its command is
    // posted, and neither a rotation nor a mouse capture starts.
    v->OnLButtonDown(y3dViewCore::mkLButton, 380, 15);
    EXPECT_EQ(host.posted, (std::vector<unsigned>{y3dViewCore::cmdViewAlongY}));
    EXPECT_FALSE(v->IsLeftDown());
    EXPECT_FALSE(v->GetCamera().GetArcball().IsDragging());
    EXPECT_EQ(v->captures, 0);

    // Style 1 has three buttons, so the strip starts at 400 - 5 - 75 = 320 and plan view is the
    // last one. Style 3 answers no command where the full strip has a button.
    y3dGetViewSettings().stripStyle = 1;
    auto three = MakeView(false);
    EXPECT_EQ(three->StripCommandAt(400 - 5 - 75, 10), y3dViewCore::cmdZoomToExtents);
    EXPECT_EQ(three->StripCommandAt(400 - 5 - 25, 10), y3dViewCore::cmdPlanView);
    y3dGetViewSettings().stripStyle = 3;
    EXPECT_EQ(MakeView(false)->StripCommandAt(380, 15), 0u);
}

TEST_F(ViewTest, LeftDragRotatesAndPanRecentres)
{
    BoxDrawable box(geBox3(gePoint3(0, 0, 0), gePoint3(100, 100, 10)));
    list.AddDrawable(&box, false, false);
    auto v = MakeView(true);
    v->OnLButtonDown(y3dViewCore::mkLButton, 200, 150);
    EXPECT_TRUE(v->IsLeftDown());
    EXPECT_EQ(v->captures, 1);
    v->OnMouseMove(y3dViewCore::mkLButton, 230, 150);
    // An unrotated orientation has w = 1, so a smaller value shows that the drag turned the view.
    EXPECT_LT(v->GetCamera().GetArcball().GetOrientation().w, 1);
    v->OnLButtonUp(0, 230, 150);
    EXPECT_FALSE(v->IsLeftDown());

    // A plan pan of a few pixels keeps the middle of the window over the box: the centre moves there.
    v->OnCommand(y3dViewCore::cmdPlanView);
    v->OnLButtonDown(y3dViewCore::mkLButton, 200, 150);
    const gePoint3 before = v->GetCamera().GetCentre();
    v->OnMouseMove(y3dViewCore::mkLButton | y3dViewCore::mkControl, 210, 150);
    // The pan has been turned into a new centre and is back at 0. Dragging right pulls the scene
    // right, so the centre of the view moves to a smaller x.
    EXPECT_EQ(v->GetCamera().panX, 0);
    EXPECT_LT(v->GetCamera().GetCentre().x, before.x);
    v->OnLButtonUp(0, 210, 150);
}

TEST_F(ViewTest, CallbackListsRunInOrderUntilOneHandles)
{
    auto v = MakeView(false);
    // Static, so that the lambdas can reach it without a capture; a capturing lambda would not
    // convert to a plain function pointer. It outlives the test, hence the clear.
    static std::vector<int> calls;
    calls.clear();
    auto first = [](y3dViewCore*, unsigned, int, int, const y3dViewCore::MouseEvent* e, void* data) {
        calls.push_back(*static_cast<int*>(data) + e->wheelDelta);
        return false;
    };
    // Returns true as long as the event's field holds 1, which ends the run through the list.
    auto second = [](y3dViewCore*, unsigned, int, int, const y3dViewCore::MouseEvent* e, void* data) {
        calls.push_back(*static_cast<int*>(data) + e->wheelDelta);
        return e->one == 1.0f;
    };
    int one = 1;
    int two = 2;
    v->AddMouseCallback(y3dViewCore::leftDownList, first, &one);
    v->AddMouseCallback(y3dViewCore::leftDownList, second, &two);
    v->AddMouseCallback(y3dViewCore::leftDownList, first, &one);
    v->OnLButtonDown(y3dViewCore::mkLButton, 10, 100);
    // A button press carries a wheel delta of 0, so the entries are the bare data values. The
    // third callback never runs because the second one handled the press.
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_FALSE(v->IsLeftDown()); // consumed: no rotation

    calls.clear();
    v->AddMouseCallback(y3dViewCore::wheelList, second, &two);
    const double w = v->GetCamera().visibleWidth;
    v->OnMouseWheel(0, 120, 5, 5);
    // The entry is 2 + 120. Handling the wheel here also keeps the view from zooming, as the
    // unchanged width shows.
    EXPECT_EQ(calls, (std::vector<int>{122}));
    EXPECT_EQ(v->GetCamera().visibleWidth, w);
}

// The background drawable is rendered only when the saved image is invalid, the line on each
// paint: two paints give 1 and 2 draws, and a zoom before the third brings the relief to 2.
TEST_F(ViewTest, ShadedToggleAndImageValidity)
{
    BoxDrawable relief(geBox3(gePoint3(0, 0, 0), gePoint3(10, 10, 1)), true);
    BoxDrawable line(geBox3(gePoint3(0, 0, 0), gePoint3(10, 10, 1)));
    list.AddDrawable(&relief, false, false);
    list.AddDrawable(&line, false, false);
    auto v = MakeView(false);
    EXPECT_TRUE(v->Paint());
    EXPECT_EQ(relief.draws, 1);
    EXPECT_TRUE(v->IsImageValid());
    EXPECT_TRUE(v->Paint()); // no view change: the saved image, no new rendering
    EXPECT_EQ(relief.draws, 1);
    EXPECT_EQ(line.draws, 2);
    v->OnMouseWheel(0, 120, 0, 0);
    v->Paint();
    EXPECT_EQ(relief.draws, 2);

    // Leaving the shaded view also switches to orthographic projection and a white background;
    // returning restores perspective and the coloured one.
    v->OnCommand(y3dViewCore::cmdShadedView);
    EXPECT_FALSE(v->IsShaded());
    EXPECT_TRUE(v->IsOrthographic());
    EXPECT_EQ(v->GetClearColour(), RGB(255, 255, 255));
    v->OnCommand(y3dViewCore::cmdShadedView);
    EXPECT_TRUE(v->IsShaded());
    EXPECT_FALSE(v->IsOrthographic());
    EXPECT_EQ(v->GetClearColour(), RGB(180, 180, 255));

    // The shaded background toggle swaps the bottom colour between the saved pair and the top colour.
    y3dViewSettings& s = y3dGetViewSettings();
    // Reset leaves the shaded background on, so the first command turns it off and the second on
    // again.
    v->OnCommand(y3dViewCore::cmdShadedBackground);
    EXPECT_EQ(s.bottomColour, s.savedTopColour);
    EXPECT_FALSE(v->IsCommandChecked(y3dViewCore::cmdShadedBackground));
    v->OnCommand(y3dViewCore::cmdShadedBackground);
    EXPECT_EQ(s.bottomColour, s.savedBottomColour);
    EXPECT_TRUE(s.useShadedBackground);

    // Wrapping off while it is off does nothing; toggles of the move kinds flip their flags.
    EXPECT_TRUE(v->IsCommandChecked(y3dViewCore::cmdWrapOff));
    v->OnCommand(y3dViewCore::cmdShowRapidMoves);
    EXPECT_FALSE(s.showRapidMoves);
    // An unknown id is reported as not handled.
    EXPECT_FALSE(v->OnCommand(12345));
}

TEST_F(ViewTest, SizeChangesDropTheImageBuffer)
{
    auto v = MakeView(false);
    y3dImageBuffer* b = v->GetImageBuffer();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetWidth(), 400);
    // The next GetImageBuffer call supplies a buffer of the new size, so fetch it again after a
    // size change instead of keeping the old pointer. An empty window has none.
    v->OnSize(200, 100);
    EXPECT_EQ(v->GetImageBuffer()->GetWidth(), 200);
    v->OnSize(0, 0);
    EXPECT_EQ(v->GetImageBuffer(), nullptr);
}

TEST_F(ViewTest, SavingTheShadedImage)
{
    QTemporaryDir dir;
    auto v = MakeView(false, 16, 16);
    // A known starting value, so that the refused save below can be seen to leave the stored type
    // alone.
    utWriteProfileInt(QStringLiteral("SaveImage"), QStringLiteral("ImageType"), 1);

    v->answer = dir.filePath(QStringLiteral("shot.png"));
    v->answerIndex = 3;
    v->OnCommand(y3dViewCore::cmdSaveShadedImage);
    // The png name is refused as soon as the command runs, with one message and nothing left
    // pending for a paint.
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_EQ(sink.texts[0], QStringLiteral("Seleccionado tipo de imagem desconhecido"));
    EXPECT_FALSE(v->IsSavePending());
    EXPECT_EQ(utGetProfileInt(QStringLiteral("SaveImage"), QStringLiteral("ImageType"), 0), 1);

    // Rows come bottom first: the bottom row red, the top row blue.
    v->pixels.clear();
    // Buffer rows 0 to 7 are the lower half of the window. The writer has to turn the rows over,
    // because image files are read back with row 0 at the top.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            v->pixels.push_back(y < 8 ? 255 : 0);
            v->pixels.push_back(0);
            v->pixels.push_back(y < 8 ? 0 : 255);
        }
    // The type index is still 3, as in the refused case, so it is the extension that made the
    // difference; its letter case does not matter.
    for (const char* name : {"shot.BMP", "shot.gif", "shot.jpg"}) {
        v->answer = dir.filePath(QString::fromLatin1(name));
        v->OnCommand(y3dViewCore::cmdSaveShadedImage);
        // Saving takes two steps: the command only notes the request, and the next Paint reads the
        // back buffer and writes the file.
        EXPECT_TRUE(v->IsSavePending());
        v->Paint();
        EXPECT_FALSE(v->IsSavePending());
        QImage img(v->answer);
        ASSERT_FALSE(img.isNull()) << name;
        EXPECT_EQ(img.size(), QSize(16, 16));
        const QColor top = img.pixelColor(0, 0);
        const QColor bottom = img.pixelColor(0, 15);
        // Loose limits instead of exact colours, since JPEG is lossy and GIF works with a palette.
        EXPECT_GT(top.blue(), 200) << name;
        EXPECT_LT(top.red(), 50) << name;
        EXPECT_GT(bottom.red(), 200) << name;
    }
    EXPECT_EQ(utGetProfileInt(QStringLiteral("SaveImage"), QStringLiteral("ImageType"), 0), 3);
    EXPECT_EQ(sink.texts.size(), 1u);

    // A failed save says so, naming the file.
    v->readable = false;
    v->answer = dir.filePath(QStringLiteral("lost.bmp"));
    v->OnCommand(y3dViewCore::cmdSaveShadedImage);
    // The read fails during the paint, not at the command, so the message appears only now and no
    // file may be left behind.
    v->Paint();
    ASSERT_EQ(sink.texts.size(), 2u);
    EXPECT_TRUE(sink.texts[1].contains(QStringLiteral("lost.bmp")));
    EXPECT_FALSE(QFile::exists(v->answer));
}

} // namespace
