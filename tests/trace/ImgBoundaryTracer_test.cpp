// Boundary tracing of indexed pictures and the curve stages of traced boundaries.

#include "geometry/vdContour.h"
#include "io/ImgBoundaryTracer.h"
#include "io/imgIndexedImage.h"
#include "io/imgTraceCurve.h"
#include "util/utProgressBar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

namespace {

// A picture of index 0 with the given pixels set to the index.
std::unique_ptr<imgIndexedImage> Picture(int w, int h, std::initializer_list<std::pair<int, int>> pixels,
                                         uint8_t index = 5)
{
    auto image = std::make_unique<imgIndexedImage>(w, h);
    for (auto [x, y] : pixels)
        image->SetPixel(x, y, index);
    return image;
}

// Both corners are inclusive, so (1, 1) to (3, 3) writes 3 x 3 = 9 pixels. Later boxes overwrite
// earlier ones, which is how index 0 cuts a hole into a filled box.
void FillBox(imgIndexedImage& image, int x0, int y0, int x1, int y1, uint8_t index)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            image.SetPixel(x, y, index);
}

// The corner limit and the pixel tolerance are state shared by the whole process. An instance
// reads both when it is built and puts them back in its destructor, so later tests see the old
// values even when an ASSERT leaves the test early. It has to be declared before the first Set
// call.
struct TraceSettings
{
    double corner = GetTraceCornerLimit();
    double tolerance = GetTracePixelTolerance();
    ~TraceSettings()
    {
        SetTraceCornerLimit(corner);
        SetTracePixelTolerance(tolerance);
    }
};

// A progress bar that lets the given number of Step calls pass and then reports a cancel. With 0
// the first Step brings m_left to -1 and returns false; with 5 the fifth Step leaves 0 and still
// passes, and the sixth cancels. SetProgress and IsCancelled read the count without using it up.
class StopAfter : public utProgressBar
{
public:
    explicit StopAfter(int steps) : m_left(steps) {}
    bool SetProgress(int) override { return m_left >= 0; }
    bool Step() override { return --m_left >= 0; }
    bool IsCancelled() override { return m_left < 0; }
    bool SetText(const QString&, bool) override { return true; }
    int m_left;
};

TEST(ImgBoundaryTracer, ASquareGivesTwelveCornersClockwiseFromItsTopLeftAndAnAreaOfNine)
{
    auto image = Picture(6, 6, {});
    FillBox(*image, 1, 1, 3, 3, 5);
    // The second argument is false while a unique_ptr in the test keeps the picture. The tests
    // that hand over a new or released pointer pass true.
    ImgBoundaryTracer tracer(image.get(), false, false);
    std::unique_ptr<ImageBoundaryList> list(tracer.TraceColour(5, 0.0, nullptr));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1);
    const imgBoundary& b = *list->front();
    EXPECT_EQ(b.IsHole(), 0);
    // Points are corners of pixels, not their centres: pixels 1 to 3 cover the coordinates 1 to 4.
    // Each side is walked in three unit steps, so four sides give 12 points, and the first point
    // is not repeated at the end.
    const std::vector<imgBoundaryPoint> expected = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {4, 3},
                                                    {4, 4}, {3, 4}, {2, 4}, {1, 4}, {1, 3}, {1, 2}};
    EXPECT_EQ(b.GetPoints(), expected);
    EXPECT_DOUBLE_EQ(b.Area(), 9.0);
    // the visited marks are gone again
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(image->GetPixel(x, y), (x >= 1 && x <= 3 && y >= 1 && y <= 3) ? 5 : 0);
}

TEST(ImgBoundaryTracer, ARingGivesAnOuterAndAHoleBoundary)
{
    auto image = Picture(9, 9, {});
    FillBox(*image, 1, 1, 7, 7, 5);
    // Clearing the inner 3 x 3 box of the 7 x 7 box leaves 49 - 9 = 40 pixels of index 5. The
    // hole's own area is reported as a positive 9, so a caller has to subtract it by looking at
    // IsHole.
    FillBox(*image, 3, 3, 5, 5, 0);
    ImgBoundaryTracer tracer(image.get(), false, false);
    std::unique_ptr<ImageBoundaryList> list(tracer.TraceColour(5, 0.0, nullptr));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2);
    EXPECT_EQ(list->at(0)->IsHole(), 0);
    EXPECT_DOUBLE_EQ(list->at(0)->Area(), 49.0);
    EXPECT_EQ(list->at(1)->IsHole(), 1);
    EXPECT_DOUBLE_EQ(list->at(1)->Area(), 9.0);
    // the hole runs the other way round
    auto signedArea = [](const imgBoundary& b) {
        // This is the shoelace sum, with j one point behind i and starting at the last point, so
        // the closing edge is included. The result is twice the area; it is not halved because the
        // caller uses just its sign.
        double s = 0;
        const auto& p = b.GetPoints();
        for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
            s += double(p[j].x) * p[i].y - double(p[i].x) * p[j].y;
        return s;
    };
    // The product is negative only when the two signs differ and neither area is zero.
    EXPECT_LT(signedArea(*list->at(0)) * signedArea(*list->at(1)), 0.0);
}

TEST(ImgBoundaryTracer, SmallRegionsSinglePixelsAndBadIndexesGiveNoBoundary)
{
    {
        auto image = Picture(6, 6, {});
        FillBox(*image, 1, 1, 3, 3, 5);
        ImgBoundaryTracer tracer(image.get(), false, false);
        // The square's area of 9 is below the minimum of 10. With nothing to report the result is
        // null, not an empty list, so callers must test the pointer before using it.
        EXPECT_EQ(tracer.TraceColour(5, 10.0, nullptr), nullptr);
        // Pixels are stored as uint8_t, so 256 and -1 lie just outside the range 0 to 255 that an
        // index can have.
        EXPECT_EQ(tracer.TraceColour(256, 0.0, nullptr), nullptr);
        EXPECT_EQ(tracer.TraceColour(-1, 0.0, nullptr), nullptr);
    }
    {
        // a lone pixel is a dead end of the walk; a region of two is kept
        auto image = Picture(6, 6, {{1, 1}, {3, 3}, {4, 3}});
        ImgBoundaryTracer tracer(image.get(), false, false);
        std::unique_ptr<ImageBoundaryList> list(tracer.TraceColour(5, 0.0, nullptr));
        ASSERT_TRUE(list);
        ASSERT_EQ(list->size(), 1);
        // The pixels (3, 3) and (4, 3) form a region of 2 x 1. It is the one boundary in the list,
        // since the pixel at (1, 1) adds none.
        EXPECT_DOUBLE_EQ(list->front()->Area(), 2.0);
    }
    {
        // Index 0 is a valid index, so the null result here comes from the picture having no
        // pixels.
        ImgBoundaryTracer tracer(new imgIndexedImage(0, 0), true, false);
        EXPECT_EQ(tracer.TraceColour(0, 0.0, nullptr), nullptr);
    }
    {
        // A palette of 257 entries is one more than an 8-bit index can address. The constructor
        // has no return value, so the refusal shows as a picture without pixels.
        std::vector<utRGBQuad> palette(257, utRGBQuad{1, 2, 3, 0});
        imgIndexedImage image(4, 4, palette.data(), 257);
        EXPECT_FALSE(image.HasPixels());
    }
}

TEST(ImgBoundaryTracer, ACancelEndsTheTraceWithTheVisitedMarksLeft)
{
    // Two separate squares are needed so that a cancel can fall between them, with one already
    // walked and the other untouched.
    auto image = Picture(12, 6, {});
    FillBox(*image, 1, 1, 3, 3, 5);
    FillBox(*image, 6, 1, 8, 3, 5);
    ImgBoundaryTracer tracer(image.get(), false, false);
    StopAfter stop(0);
    EXPECT_EQ(tracer.TraceColour(5, 0.0, &stop), nullptr);
    // 255 is the mark the walk writes over pixels it has visited. The first square still carries
    // it after the cancel, while the second keeps its index 5.
    EXPECT_EQ(image->GetPixel(1, 1), 255);
    EXPECT_EQ(image->GetPixel(6, 1), 5);
    // The first bar is used up and would cancel again, so the second call gets a fresh one with
    // steps to spare.
    StopAfter enough(5);
    std::unique_ptr<ImageBoundaryList> list(tracer.TraceColour(5, 0.0, &enough));
    // the first square is visited marks now, which start no boundary; the marks are gone after a trace
    ASSERT_TRUE(list);
    EXPECT_EQ(list->size(), 1);
    EXPECT_EQ(list->front()->GetPoints().front(), (imgBoundaryPoint{6, 1}));
    // A completed trace turns marks back into the traced index, here also those that the cancelled
    // call had left behind.
    EXPECT_EQ(image->GetPixel(1, 1), 5);
}

TEST(ImgBoundaryTracer, HalfResolutionTracesADoubledPictureInItsOwnPixels)
{
    auto image = Picture(6, 6, {});
    FillBox(*image, 1, 1, 3, 3, 5);
    auto doubled = std::make_unique<imgIndexedImage>(image->Doubled());
    ASSERT_EQ(doubled->GetWidth(), 12);
    // The release passes the doubled picture to the tracer, and the last argument switches on half
    // resolution. In the doubled picture the square is 6 x 6 pixels with its corner at (2, 2); the
    // results below are back in the original's units, a corner at (1, 1) and an area of 9 instead
    // of 36.
    ImgBoundaryTracer tracer(doubled.release(), true, true);
    std::unique_ptr<ImageBoundaryList> list(tracer.TraceColour(5, 0.0, nullptr));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1);
    EXPECT_EQ(list->front()->GetPoints().front(), (imgBoundaryPoint{1, 1}));
    EXPECT_DOUBLE_EQ(list->front()->Area(), 9.0);
}

TEST(ImgBoundaryTracer, OnRandomDiscsTheOuterAreasLessTheHolesCountThePixels)
{
    // discs and rings of indices 1 and 2 drawn over one another: every region's boundaries enclose its pixels
    auto image = std::make_unique<imgIndexedImage>(160, 120);
    // The fixed seed gives the same picture on each run with the same standard library, so a
    // failure can be repeated.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int i = 0; i < 40; ++i) {
        // Radii run from 4 to 18. About half of the shapes get an inner radius of half the outer
        // one and become rings, whose middle keeps whatever was drawn there before. That produces
        // holes, islands and shapes cut by others.
        const double cx = 160 * u(rng), cy = 120 * u(rng), r = 4 + 14 * u(rng), inner = u(rng) < 0.5 ? r * 0.5 : 0;
        const uint8_t index = uint8_t(1 + i % 2);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x) {
                // The distance is taken from the pixel's centre, hence the 0.5.
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                if (d <= r && d >= inner)
                    image->SetPixel(x, y, index);
            }
    }
    for (uint8_t index : {uint8_t(1), uint8_t(2)}) {
        long long pixels = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x)
                pixels += image->GetPixel(x, y) == index;
        ImgBoundaryTracer tracer(image.get(), false, false);
        std::unique_ptr<ImageBoundaryList> list(tracer.TraceColour(index, 0.0, nullptr));
        ASSERT_TRUE(list);
        // Holes count negative: a 7 x 7 region with a 3 x 3 hole gives 49 - 9 = 40, its number of
        // pixels. An island inside a hole adds its own area again.
        double enclosed = 0;
        for (const imgBoundary* b : *list)
            enclosed += b->IsHole() ? -b->Area() : b->Area();
        // lone pixels are dropped by the walk; nothing else is lost
        EXPECT_NEAR(enclosed, double(pixels), 0.02 * pixels) << int(index);
    }
}

// The corner limit is held within 0.1 to 5.0 and the tolerance within 0.01 to 3.0. The setters
// report nothing, so the getters are the way to learn which value is in force.
TEST(TraceSettings, TheCornerLimitAndTheToleranceAreClamped)
{
    TraceSettings kept;
    SetTraceCornerLimit(7.0);
    EXPECT_EQ(GetTraceCornerLimit(), 5.0);
    SetTraceCornerLimit(0.0);
    EXPECT_EQ(GetTraceCornerLimit(), 0.1);
    SetTracePixelTolerance(0.0);
    EXPECT_EQ(GetTracePixelTolerance(), 0.01);
    SetTracePixelTolerance(1e308);
    EXPECT_EQ(GetTracePixelTolerance(), 3.0);
    // The tolerance stands at 3.0 from the line before; a NaN must not get through to the getter,
    // where comparisons with it would fail.
    SetTracePixelTolerance(std::nan(""));
    EXPECT_EQ(GetTracePixelTolerance(), 3.0);
}

// The points are copied into a new boundary because the list, the tracer and the picture go out of
// scope on return.
std::unique_ptr<imgBoundary> SquareBoundary()
{
    auto image = Picture(6, 6, {});
    FillBox(*image, 1, 1, 3, 3, 5);
    ImgBoundaryTracer tracer(image.get(), false, false);
    std::unique_ptr<ImageBoundaryList> list(tracer.TraceColour(5, 0.0, nullptr));
    auto copy = std::make_unique<imgBoundary>(0);
    for (const imgBoundaryPoint& p : list->front()->GetPoints())
        copy->AddPoint(p.x, p.y);
    return copy;
}

TEST(TraceBoundaryCurve, WithoutTheCurveStagesEachSideOfThreeStepsBecomesTwoLines)
{
    std::unique_ptr<imgBoundary> square = SquareBoundary();
    std::unique_ptr<vdContour> raw(square->ToContour());
    ASSERT_TRUE(raw);
    // ToContour makes one span for each unit step, so this is the unmerged count to compare with
    // the 8 below.
    EXPECT_EQ(raw->Count(), 12);
    EXPECT_TRUE(raw->IsClosed());
    std::unique_ptr<vdContour> c(TraceBoundaryCurve(*square, false, false, false, false));
    ASSERT_TRUE(c);
    ASSERT_EQ(c->Count(), 8);
    // the first two steps of the top edge merged, the third kept; the corners stay
    const vdSpan* first = c->GetFirstSpan();
    EXPECT_EQ(first->StartPoint2D().x, 1.0);
    EXPECT_EQ(first->StartPoint2D().y, 1.0);
    EXPECT_EQ(first->EndPoint2D().x, 3.0);
    EXPECT_EQ(first->EndPoint2D().y, 1.0);
    // Merging steps along a straight side moves no corner, so the area stays exactly 9. The sign
    // depends on the direction of the walk and is dropped.
    EXPECT_DOUBLE_EQ(std::fabs(c->GetSignedArea()), 9.0);
}

TEST(TraceBoundaryCurve, TheCurveStagesRoundADiscAndKeepItsAreaAndDirection)
{
    TraceSettings kept;
    // Fixed settings keep the 3 % check below independent of what the process had set before.
    SetTraceCornerLimit(1.0);
    SetTracePixelTolerance(0.2);
    auto image = std::make_unique<imgIndexedImage>(64, 64);
    // The ring takes pixel centres more than 10 and at most 24 from (32, 32), so it stays 8 pixels
    // clear of the picture's edge and gives one outer boundary and one hole.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (std::hypot(x + 0.5 - 32, y + 0.5 - 32) <= 24 && std::hypot(x + 0.5 - 32, y + 0.5 - 32) > 10)
                image->SetPixel(x, y, 5);
    ImgBoundaryTracer tracer(image.get(), false, false);
    std::unique_ptr<ImageBoundaryList> list(tracer.TraceColour(5, 0.0, nullptr));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2);
    for (const imgBoundary* b : *list) {
        std::unique_ptr<vdContour> curve(TraceBoundaryCurve(*b, true, true, true, true));
        ASSERT_TRUE(curve);
        EXPECT_TRUE(curve->IsClosed());
        int beziers = 0;
        for (POSITION pos = curve->GetHeadPosition(); pos;)
            beziers += vdContour::GetNext(pos)->IsBezierType();
        // A round boundary should leave no corner, so each span has to be a Bezier; a single line
        // would make the counts differ.
        EXPECT_EQ(beziers, curve->Count());
        const double r = b->IsHole() ? 10.0 : 24.0;
        // For the outer circle the area is about 1810 with a margin of 54, for the hole about 314
        // with a margin of 9.
        EXPECT_NEAR(std::fabs(curve->GetSignedArea()), 3.14159265 * r * r, 0.03 * 3.14159265 * r * r);
        std::unique_ptr<vdContour> raw(b->ToContour());
        // The sign of the area carries the direction, which tells a hole from an outer boundary;
        // the curve has to keep the sign of the raw contour.
        EXPECT_EQ(curve->GetSignedArea() < 0, raw->GetSignedArea() < 0);
        // without smoothing every vertex is a corner: lines only
        std::unique_ptr<vdContour> corners(TraceBoundaryCurve(*b, true, true, false, false));
        ASSERT_TRUE(corners);
        for (POSITION pos = corners->GetHeadPosition(); pos;)
            EXPECT_TRUE(vdContour::GetNext(pos)->IsLineType());
    }
    // Two points enclose no area, so both conversions answer null and a caller has to check for
    // it.
    imgBoundary two(0);
    two.AddPoint(0, 0);
    two.AddPoint(1, 0);
    EXPECT_EQ(TraceBoundaryCurve(two, true, true, true, true), nullptr);
    EXPECT_EQ(two.ToContour(), nullptr);
}

} // namespace
