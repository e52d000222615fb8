// The drill-point marker of toolpath previews: its spans in order, every end at the hole's diameter, and the
// refused input.

#include "drawing/vcDrillMarker.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdSpan.h"
#include "util/utUnits.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <vector>

namespace {

// Builds the marker in millimetres and walks its spans against a table in drawing order, then
// repeats the tolerance check in inches. The unit setting outlives each call, so it is set before
// a marker is built and put back to millimetres afterwards.
TEST(DrillMarker, ACircleWithACrossThroughItAtTheDiameter)
{
    utSetInMM(true);
    std::unique_ptr<vdContour> m(MakeDrillMarkerContour(gePoint2(10, 5), 4.0));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->GetTag(), -1);
    EXPECT_DOUBLE_EQ(m->GetTolerance(), 0.001);
    struct Span
    {
        int type;
        double x, y; // end point
    };
    // Centre (10, 5) and diameter 4 give radius 2: start at the top (10, 7), four clockwise
    // quarter arcs back to it, down to (10, 3), back to the centre, then right and left.
    const std::vector<Span> expected = {{NormalLine, 10, 7}, {Arc, 12, 5},        {Arc, 10, 3},
                                        {Arc, 8, 5},         {Arc, 10, 7},        {NormalLine, 10, 3},
                                        {NormalLine, 10, 5}, {NormalLine, 12, 5}, {NormalLine, 8, 5}};
    ASSERT_EQ(m->Count(), int(expected.size()));
    int i = 0;
    for (POSITION pos = m->GetHeadPosition(); pos; ++i) {
        const vdSpan* s = vdContour::GetNext(pos);
        EXPECT_EQ(s->Type(), expected[size_t(i)].type) << i;
        EXPECT_NEAR(s->EndPoint3D().x, expected[size_t(i)].x, 1e-9) << i;
        EXPECT_NEAR(s->EndPoint3D().y, expected[size_t(i)].y, 1e-9) << i;
        EXPECT_DOUBLE_EQ(s->EndPoint3D().z, 4.0) << i;
        if (s->IsArcType()) {
            // A quarter arc has bulge tan(90/4 degrees) = 0.41421; the minus sign means clockwise.
            EXPECT_DOUBLE_EQ(static_cast<const vdArcSpan*>(s)->Bulge(), -0.41421356237309515) << i;
        }
    }
    utSetInMM(false);
    std::unique_ptr<vdContour> inch(MakeDrillMarkerContour(gePoint2(0, 0), 0.25));
    ASSERT_TRUE(inch);
    // 0.001 mm is about 0.00004 inch.
    EXPECT_DOUBLE_EQ(inch->GetTolerance(), 0.00004);
    utSetInMM(true);

    EXPECT_EQ(MakeDrillMarkerContour(gePoint2(0, 0), 0.0), nullptr);
    EXPECT_EQ(MakeDrillMarkerContour(gePoint2(0, 0), -1.0), nullptr);
    EXPECT_EQ(MakeDrillMarkerContour(gePoint2(DBL_MAX, DBL_MAX), 3.0), nullptr);
}

} // namespace
