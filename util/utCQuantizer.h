#pragma once
// Reduces the colours of a bitmap to a palette of at most a requested number of colours with an octree: imported
// bitmaps become 8-bit images, the bitmap tracing reduces an image to the colours the user asked for, and the 3D
// view stores its shaded image as an 8-bit bitmap. Callers build a quantizer, feed it one image, read the palette
// and delete it.
//
// The image is a packed device-independent bitmap in memory: a BITMAPINFOHEADER (width, height, bit count,
// compression and palette size at their usual offsets), the palette (blue, green, red, reserved bytes per entry)
// and the pixel rows, bottom-up, each padded to a multiple of 4 bytes. Images of 1, 4 and 8 bits take each
// pixel's palette entry, 24-bit images the pixel's blue, green and red bytes (alpha 0). A QImage is handed over
// with utCQuantizerImage.h.

#include <cstddef>
#include <cstdint>
#include <vector>

// One palette entry, in the byte order of a bitmap's palette.
struct utRGBQuad
{
    uint8_t blue;
    uint8_t green;
    uint8_t red;
    uint8_t alpha;

    bool operator==(const utRGBQuad&) const = default;
};

class utCQuantizer
{
public:
    // The tree depth is `colourBits`, at most 8 (anything above 7 counts as 8); the tree keeps at most
    // `maxColours` leaves, but never fewer than 16.
    utCQuantizer(unsigned maxColours, unsigned colourBits);
    virtual ~utCQuantizer();
    utCQuantizer(const utCQuantizer&) = delete;
    utCQuantizer& operator=(const utCQuantizer&) = delete;

    // Adds every pixel of the packed bitmap of `size` bytes. Other bit counts (16, 32, ...), compressed bitmaps,
    // a header or pixel data that does not fit in `size`, and palette indexes beyond the palette give false and
    // leave the tree unchanged.
    bool ProcessImage(const void* packedBitmap, size_t size);

    // Adds one colour (the tree is reduced afterwards while it holds too many leaves).
    void AddPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);

    // The palette: one entry per leaf when at least 16 colours were requested; else at most the requested count,
    // each the pixel-weighted mean of a run of neighbouring leaves.
    std::vector<utRGBQuad> GetColorTable() const;

    // The number of leaves: the palette entries the tree holds.
    unsigned GetColorCount() const { return m_leafCount; }

    // The offsets of the header fields read.
    static constexpr size_t kHeaderSizeOffset = 0;
    static constexpr size_t kWidthOffset = 4;
    static constexpr size_t kHeightOffset = 8;
    static constexpr size_t kBitCountOffset = 14;
    static constexpr size_t kCompressionOffset = 16;
    static constexpr size_t kColoursUsedOffset = 32;
    static constexpr size_t kInfoHeaderSize = 40;

private:
    struct Node;
    static Node* NewNode();
    static void DeleteNode(Node* node);
    // Merges the children of the first node of the deepest reducible level into it; false when none is left.
    bool Reduce();
    void CollectLeaves(const Node* node, std::vector<utRGBQuad>& entries, std::vector<unsigned>& counts) const;

    Node* m_root = nullptr;
    unsigned m_leafCount = 0;
    Node* m_reducible[9] = {};
    unsigned m_leafLimit;
    unsigned m_requested;
    int m_colourBits;
};
