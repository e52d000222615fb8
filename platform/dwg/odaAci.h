#pragma once
// The 256 indexed colours of drawing files.

struct odaRgb
{
    int red;
    int green;
    int blue;
};

// The colour of index 0..255 (0 and 256 stand for "by block" / "by layer" and give white here).
odaRgb odaAciToRgb(int index);
// The index 1..255 nearest to a colour (7 for white and black alike is left to the caller).
int odaRgbToAci(int red, int green, int blue);
