#pragma once
// Colours as the program stores them: a 32-bit value with red in the lowest byte, then green, then blue
// (0x00BBGGRR), and the arithmetic on them that the panels use for their shades.

#include <cstdint>

using COLORREF = std::uint32_t;

constexpr COLORREF RGB(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c)
{
    return static_cast<int>(c & 0xFF);
}
constexpr int GetGValue(COLORREF c)
{
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int GetBValue(COLORREF c)
{
    return static_cast<int>((c >> 16) & 0xFF);
}

// "No colour" where a colour is optional.
constexpr COLORREF kNoColour = 0xFFFFFFFFu;

// Brightens (factor above 1) or darkens (below 1) a colour: each component is multiplied and cut to an integer.
// A component above 255 is clamped to 255; with `keepHue` all three are instead scaled down together so that the
// brightest becomes 255 and their proportions stay.
COLORREF utScaleColour(COLORREF colour, double factor, bool keepHue);
