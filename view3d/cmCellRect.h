#pragma once
// A block of grid cells: columns left..right and rows bottom..top, all inclusive. `top` is the higher row
// index, because rows grow in +Y.

struct cmCellRect
{
    int left = 0;
    int bottom = 0;
    int right = 0;
    int top = 0;
};
