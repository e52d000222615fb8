#pragma once
// The palette arithmetic of bitmap objects: the faded palette shown while a bitmap is not selected, the
// two-level threshold palette and the reduction of a palette to fewer colours. Every operation starts from the
// saved palette (the image's own colours) and leaves it unchanged.

#include "util/utCQuantizer.h"

#include <array>

class vcCadBitmapImage;

class vcCadBitmapPalette
{
public:
    using Palette = std::array<utRGBQuad, 256>;

    // Components below 230 become min(230, c + brightness) (brightness clamped to 0..255); 230 and above stay.
    static Palette Faded(const Palette& saved, int brightness);
    // Entries whose luminance (601 green + 117 blue + 306 red) / 1024 exceeds int(level x 256) become white, the
    // others (grey, grey, grey).
    static Palette Threshold(const Palette& saved, double level, int grey);
    // Puts the saved palette on the image, quantizes the image to n colours (n clamped to 2..256) and maps every
    // saved colour to the nearest reduced one, which becomes the image's palette. Returns the number of colours
    // used; 1 for 256, when only the saved palette is put back.
    static int Reduce(const Palette& saved, vcCadBitmapImage& image, int n);
};
