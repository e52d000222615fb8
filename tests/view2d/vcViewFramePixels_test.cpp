// The view frame's handle boxes and line lists, which skip the painter's per-call work, against the painter's
// own drawing of the same shapes: every pixel the same, in XOR and plain, filled or not, clipped by the frame.

#include "drawing/vcHandle.h"
#include "view2d/vcCadViewFrame.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 30;

// A frame of the size with a pattern under the drawing, so that XOR shows against more than white; one world
// unit a pixel, world (0, 0) at the bottom-left pixel.
void Prepare(vcCadViewFrame& frame)
{
    frame.SetClientSize(kWidth, kHeight);
    frame.Mapping().SetScale(1.0);
    frame.Mapping().SetOrigin(gePoint2(0.0, 0.0));
    frame.MappingChanged();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            frame.Frame().setPixel(x, y, qRgb(x * 6, y * 8, (x * y) % 256));
}

QColor Colour(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The box as the painter draws it: the fill over 2h x 2h, then the closed polyline round the point.
void PainterBox(QImage& image, QPoint c, int h, COLORREF outline, bool xorMode, bool fill, COLORREF fillColour)
{
    QPainter p(&image);
    QPen pen(Colour(outline));
    pen.setWidth(1);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    if (fill)
        p.fillRect(QRect(c.x() - h, c.y() - h, 2 * h, 2 * h), Colour(fillColour));
    if (xorMode)
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QPoint pts[5] = {{c.x() - h, c.y() - h},
                           {c.x() + h, c.y() - h},
                           {c.x() + h, c.y() + h},
                           {c.x() - h, c.y() + h},
                           {c.x() - h, c.y() - h}};
    p.drawPolyline(pts, 5);
}

TEST(ViewFramePixels, HandleBoxesAreThePaintersBoxes)
{
    const COLORREF outline = vcHandleLook::kOutline;
    const COLORREF fillColour = vcHandleLook::kSelectedFill;
    int cases = 0;
    for (int h : {1, 3, 6})
        for (int mode = 0; mode < 4; ++mode) {
            const bool xorMode = mode & 1;
            const bool fill = mode & 2;
            // Inside, across every side and corner, and just outside the frame.
            for (double x : {-h - 1.5, -h + 0.0, -1.5, 0.0, 2.0, 17.0, kWidth - 2.0, kWidth - 1.0, kWidth + h - 1.0,
                             kWidth + h + 0.0})
                for (double y : {-h - 1.5, 0.0, 1.0, 13.0, kHeight - 1.0, kHeight + h - 1.0, kHeight + h + 0.0}) {
                    vcCadViewFrame fast;
                    Prepare(fast);
                    QImage expected = fast.Frame().copy();
                    const gePoint2 world(x, y);
                    {
                        vcViewDrawingScope scope(&fast);
                        fast.DrawHandleBox(world, h, outline, xorMode, fill, fillColour);
                    }
                    const QPoint c = fast.WorldToScreen(world);
                    PainterBox(expected, c, h, outline, xorMode, fill, fillColour);
                    ASSERT_EQ(fast.Frame(), expected)
                        << "h " << h << " mode " << mode << " at " << c.x() << ", " << c.y();
                    ++cases;
                }
        }
    EXPECT_EQ(cases, 3 * 4 * 10 * 7);
}

TEST(ViewFramePixels, ABoxDrawnTwiceInXorLeavesTheFrameAsItWas)
{
    vcCadViewFrame frame;
    Prepare(frame);
    const QImage before = frame.Frame().copy();
    for (int pass = 0; pass < 2; ++pass) {
        vcViewDrawingScope scope(&frame);
        for (double x : {0.0, 5.0, 6.0, 39.0})
            frame.DrawHandleBox(gePoint2(x, 4.0), 3, vcHandleLook::kOutline, true, false, 0);
    }
    EXPECT_EQ(frame.Frame(), before);
}

// Lines that overlap (XOR takes a pixel drawn twice away again), cross the frame's sides, and have no length, in
// solid and dotted pens.
TEST(ViewFramePixels, LineListsAreThePolylinesOfEachLine)
{
    const std::vector<gePoint2> ends = {{2, 2},   {12, 7},  {2, 2},   {12, 7},  {5, 5},   {5, 5},   {5, 5},
                                        {5.2, 5}, {-6, 10}, {8, 14},  {30, 3},  {45, 20}, {20, -4}, {22, 40},
                                        {3, 20},  {3, 28},  {10, 20}, {18, 20}, {14, 16}, {14, 24}, {35, 28},
                                        {39, 29}, {0, 0},   {39, 29}, {39, 0},  {0, 29},  {-5, -5}, {-1, -9}};
    const int lines = int(ends.size() / 2);
    enum class Way { List, EachLine, Generic };
    // The frame after the lines in the pen, drawn as a list, line by line, or by the view's generic list.
    auto draw = [&](Way way, bool dotted, bool xorMode) {
        vcCadViewFrame f;
        Prepare(f);
        vcViewDrawingScope scope(&f);
        f.SetPen(vcHandleLook::kOutline, dotted, false);
        if (way == Way::List)
            f.DrawLines(ends.data(), lines, xorMode);
        else if (way == Way::Generic)
            f.vcCadView::DrawLines(ends.data(), lines, xorMode);
        else
            for (int i = 0; i < lines; ++i)
                f.DrawPolyline(ends.data() + 2 * i, 2, xorMode);
        scope.Release();
        return f.Frame().copy();
    };
    for (bool xorMode : {false, true})
        for (bool dotted : {false, true}) {
            const QImage each = draw(Way::EachLine, dotted, xorMode);
            EXPECT_EQ(draw(Way::List, dotted, xorMode), each) << xorMode << dotted;
            EXPECT_EQ(draw(Way::Generic, dotted, xorMode), each) << xorMode << dotted;
        }
}

// Every short line and a ring of longer ones (drawn by the painter itself), from two starting pixels: the
// painter's polyline drawn after the frame's in XOR must take every pixel away again, and plain lines must
// give the painter's pixels.
TEST(ViewFramePixels, EveryShortLineHasThePaintersPixels)
{
    vcCadViewFrame frame;
    Prepare(frame);
    frame.SetClientSize(90, 90);
    frame.Mapping().SetScale(1.0);
    frame.Mapping().SetOrigin(gePoint2(0.0, 0.0));
    frame.MappingChanged();
    frame.Frame().fill(qRgb(200, 30, 90));
    const QImage blank = frame.Frame().copy();
    QPen pen(Colour(vcHandleLook::kOutline));
    pen.setWidth(1);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    int lines = 0;
    for (const QPoint from : {QPoint(45, 45), QPoint(44, 47)})
        for (int dx = -36; dx <= 36; ++dx)
            for (int dy = -36; dy <= 36; ++dy) {
                const QPoint to = from + QPoint(dx, dy);
                const gePoint2 ends[2] = {frame.ScreenToWorld(from), frame.ScreenToWorld(to)};
                for (bool xorMode : {true, false}) {
                    QImage expected = blank;
                    if (!xorMode) {
                        QPainter p(&expected);
                        p.setPen(pen);
                        const QPoint pts[2] = {from, to};
                        p.drawPolyline(pts, 2);
                    }
                    {
                        vcViewDrawingScope scope(&frame);
                        frame.SetPen(vcHandleLook::kOutline, false, false);
                        frame.DrawLines(ends, 1, xorMode);
                    }
                    if (xorMode) {
                        QPainter p(&frame.Frame());
                        p.setPen(pen);
                        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
                        const QPoint pts[2] = {from, to};
                        p.drawPolyline(pts, 2);
                    }
                    ASSERT_EQ(frame.Frame(), expected)
                        << from.x() << ", " << from.y() << " + " << dx << ", " << dy << (xorMode ? " XOR" : "");
                    frame.Frame() = blank.copy();
                    ++lines;
                }
            }
    EXPECT_EQ(lines, 2 * 73 * 73 * 2);
}

} // namespace
