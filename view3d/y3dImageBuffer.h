#pragma once
// The 3D view's background image: the processor-shaded rendering of the reliefs, rows from the bottom of the
// window upwards, four bytes a pixel (red, green, blue, alpha).

#include <cstdint>
#include <memory>

class y3dImageBuffer
{
public:
    // A buffer of width x height pixels, or null when the size is not positive or the pixels cannot be allocated.
    static std::unique_ptr<y3dImageBuffer> Create(int width, int height);
    virtual ~y3dImageBuffer();
    y3dImageBuffer(const y3dImageBuffer&) = delete;
    y3dImageBuffer& operator=(const y3dImageBuffer&) = delete;

    int GetWidth() const { return width; }
    int GetStride() const { return stride; }
    int GetHeight() const { return height; }
    uint8_t* GetData() { return data.get(); }
    const uint8_t* GetData() const { return data.get(); }
    // The four bytes of buffer row `row` (0 = the bottom row of the window), column x.
    uint8_t* PixelAt(int x, int row) { return data.get() + size_t(row) * size_t(stride) + size_t(x) * 4; }
    const uint8_t* PixelAt(int x, int row) const { return data.get() + size_t(row) * size_t(stride) + size_t(x) * 4; }

private:
    y3dImageBuffer(int w, int h, std::unique_ptr<uint8_t[]> pixels);

    int width;
    int stride;
    int height;
    std::unique_ptr<uint8_t[]> data;
};
