#include "util/utColour.h"

#include <gtest/gtest.h>

TEST(ScaleColour, Table)
{
    struct Case
    {
        COLORREF colour;
        double factor;
        bool keepHue;
        COLORREF expected;
    };
    const Case cases[] = {
        {RGB(100, 50, 25), 2.0, false, RGB(200, 100, 50)},
        {RGB(255, 128, 64), 2.0, false, RGB(255, 255, 128)},
        {RGB(255, 128, 64), 2.0, true, RGB(255, 128, 64)},
        // Darkening never clamps; the products are cut, not rounded.
        {RGB(255, 101, 3), 0.5, false, RGB(127, 50, 1)},
        {RGB(255, 101, 3), 0.5, true, RGB(127, 50, 1)},
        // Keeping the hue: the brightest becomes 255, the others keep their share (cut).
        {RGB(200, 100, 10), 1.5, true, RGB(255, 127, 12)},
        {RGB(200, 100, 10), 1.5, false, RGB(255, 150, 15)},
        {RGB(0, 0, 0), 10.0, true, RGB(0, 0, 0)},
        {RGB(10, 20, 30), 0.0, false, RGB(0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.colour << " x " << c.factor << " " << c.keepHue);
        EXPECT_EQ(utScaleColour(c.colour, c.factor, c.keepHue), c.expected);
    }
}

TEST(ScaleColour, ComponentsStayInTheirBytes)
{
    EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
    EXPECT_EQ(GetRValue(RGB(1, 2, 3)), 1);
    EXPECT_EQ(GetGValue(RGB(1, 2, 3)), 2);
    EXPECT_EQ(GetBValue(RGB(1, 2, 3)), 3);
    // Out-of-range factors are held to 0..255 instead of spilling into the next component.
    EXPECT_EQ(utScaleColour(RGB(10, 20, 30), -1.0, false), RGB(0, 0, 0));
    EXPECT_EQ(utScaleColour(RGB(10, 20, 30), 1e300, false), RGB(255, 255, 255));
    EXPECT_EQ(utScaleColour(RGB(10, 20, 30), 1e300, true), RGB(255, 255, 255));
}
