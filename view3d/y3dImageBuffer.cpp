/*
 * Builds zero-filled pixel buffers through Create, which alone here calls the private constructor.
 */
#include "view3d/y3dImageBuffer.h"

#include <new>

y3dImageBuffer::y3dImageBuffer(int w, int h, std::unique_ptr<uint8_t[]> pixels)
    : width(w), stride(w * 4), height(h), data(std::move(pixels))
{
}

y3dImageBuffer::~y3dImageBuffer() = default;

std::unique_ptr<y3dImageBuffer> y3dImageBuffer::Create(int width, int height)
{
    // The upper limit keeps the stride within int: 1048576 pixels make 4194304 bytes a row.
    if (width <= 0 || height <= 0 || width > (1 << 20) || height > (1 << 20))
        return nullptr;
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[size_t(width) * size_t(height) * 4]());
    if (!pixels)
        return nullptr;
    return std::unique_ptr<y3dImageBuffer>(new y3dImageBuffer(width, height, std::move(pixels)));
}
