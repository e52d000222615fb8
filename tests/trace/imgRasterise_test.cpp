// Contours rasterised into one-bit masks.

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "io/imgRasterise.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The last LineTo returns to the first point, which closes the outline. The caller takes over the
// new contour, through a unique_ptr or by adding it to a group.
vdContour* Rectangle(double x0, double y0, double x1, double y1)
{
    auto* c = new vdContour(-1, 0.001);
    c->AppendPoint(x0, y0);
    c->LineTo(x1, y0);
    c->LineTo(x1, y1);
    c->LineTo(x0, y1);
    c->LineTo(x0, y0);
    return c;
}

// The loops stop at the mask's width, so the padding bits at the end of a row are not counted.
int Count(const imgMaskBitmap& mask)
{
    int n = 0;
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            n += mask.IsSet(x, y);
    return n;
}

TEST(imgMaskBitmap, RowsAreWholeEvenNumbersOfBytes)
{
    // Each row is rounded up to a multiple of 16 bits: 17 pixels need 3 bytes and take 4, 33 need
    // 5 and take 6, while 16 fit 2 exactly.
    const struct
    {
        int width, bytes;
    } cases[] = {{1, 2}, {8, 2}, {16, 2}, {17, 4}, {24, 4}, {25, 4}, {33, 6}};
    for (const auto& c : cases)
        EXPECT_EQ(imgMaskBitmap::BytesPerRow(c.width), c.bytes) << c.width;
    // A mask that cannot be made comes back with empty bits; that is the sign to check for.
    EXPECT_TRUE(imgMaskBitmap::Make(0, 4).bits.empty());
    EXPECT_TRUE(imgMaskBitmap::Make(4, 100000).bits.empty());
}

TEST(RasteriseContour, ASquareFillsItsPixelsAndItsOutline)
{
    imgMaskBitmap mask = imgMaskBitmap::Make(10, 10);
    std::unique_ptr<vdContour> square(Rectangle(2, 2, 6, 6));
    ASSERT_TRUE(RasteriseContour(mask, geBox2(gePoint2(0, 0), gePoint2(10, 10)), *square));
    // the corners 2 .. 6 with the outline on them: 5 x 5 pixels
    EXPECT_EQ(Count(mask), 25);
    EXPECT_TRUE(mask.IsSet(2, 2));
    EXPECT_TRUE(mask.IsSet(6, 6));
    EXPECT_FALSE(mask.IsSet(7, 6));
    EXPECT_FALSE(mask.IsSet(1, 2));
    // rows count from the box's lower edge: a box twice as wide halves the square's pixels across
    imgMaskBitmap wide = imgMaskBitmap::Make(10, 10);
    // The box now has 2 units to a pixel across, so x from 2 to 6 lands on columns 1 to 3. The
    // rows keep their scale.
    ASSERT_TRUE(RasteriseContour(wide, geBox2(gePoint2(0, 0), gePoint2(20, 10)), *square));
    EXPECT_TRUE(wide.IsSet(1, 2));
    EXPECT_TRUE(wide.IsSet(3, 6));
    EXPECT_FALSE(wide.IsSet(4, 6));
}

TEST(RasteriseContours, SeveralClosedContoursFillEvenOddAndOpenOnesDoNotCount)
{
    vdContourGroup group(true);
    group.AddTail(Rectangle(0, 0, 20, 20));
    group.AddTail(Rectangle(5, 5, 15, 15));
    auto* open = new vdContour(-1, 0.001);
    open->AppendPoint(0, 19);
    open->LineTo(19, 0);
    group.AddTail(open);
    imgMaskBitmap mask = imgMaskBitmap::Make(21, 21);
    ASSERT_TRUE(RasteriseContours(mask, geBox2(gePoint2(0, 0), gePoint2(21, 21)), group));
    // (2, 2) lies inside one rectangle and is set; (10, 10) lies inside both, an even number, and
    // is clear.
    EXPECT_TRUE(mask.IsSet(2, 2));
    EXPECT_TRUE(mask.IsSet(5, 10));   // the island's outline
    EXPECT_FALSE(mask.IsSet(10, 10)); // the island stays clear
    // The open line runs along x + y = 19, so it would pass through (8, 11), inside the clear
    // island, where a drawn line would show.
    EXPECT_FALSE(mask.IsSet(8, 11));  // the open line is not drawn
}

TEST(RasteriseContour, BadMasksBoxesAndContoursAreRefused)
{
    std::unique_ptr<vdContour> square(Rectangle(2, 2, 6, 6));
    const geBox2 box(gePoint2(0, 0), gePoint2(10, 10));
    imgMaskBitmap none;
    EXPECT_FALSE(RasteriseContour(none, box, *square));
    imgMaskBitmap mask = imgMaskBitmap::Make(10, 10);
    EXPECT_FALSE(RasteriseContour(mask, geBox2(), *square));
    // A box of height 0 gives no scale for the rows.
    EXPECT_FALSE(RasteriseContour(mask, geBox2(gePoint2(0, 0), gePoint2(10, 0)), *square));
    vdContour empty(-1, 0.001);
    EXPECT_FALSE(RasteriseContour(mask, box, empty));
    vdContour point(-1, 0.001);
    point.AppendPoint(3, 3);
    EXPECT_FALSE(RasteriseContour(mask, box, point));
    vdContourGroup openOnly(true);
    auto* open = new vdContour(-1, 0.001);
    open->AppendPoint(0, 0);
    open->LineTo(5, 5);
    openOnly.AddTail(open);
    EXPECT_FALSE(RasteriseContours(mask, box, openOnly));
    EXPECT_EQ(Count(mask), 0);
    // a contour far outside the box costs nothing and sets nothing
    std::unique_ptr<vdContour> far(Rectangle(-1e12, -1e12, 1e12, -1e11));
    // This rectangle spans the box in x but lies wholly below it. That is a success with nothing
    // to draw, unlike the refusals above, which return false.
    EXPECT_TRUE(RasteriseContour(mask, box, *far));
    EXPECT_EQ(Count(mask), 0);
}

} // namespace
