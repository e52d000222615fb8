/*
 * Reduces the colours of bitmaps to a small palette with an octree. ProcessImage checks a packed
 * bitmap and feeds its pixels to AddPixel, which sorts each into a leaf by the bits of its colour
 * and calls Reduce while there are too many leaves. GetColorTable then averages each leaf into one
 * entry. The tree is not cleared between images, so several can contribute to one palette.
 */
#include "util/utCQuantizer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
constexpr unsigned kMinLeafLimit = 16;
constexpr int kMaxColourBits = 8;

uint16_t ReadU16(const uint8_t* p)
{
    // Assembling the bytes by hand gives little-endian values on every host and needs no
    // alignment.
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// The palette index of pixel x of a row at 1, 4 or 8 bits.
unsigned PaletteIndex(const uint8_t* row, uint64_t x, unsigned bitCount)
{
    switch (bitCount) {
    case 8:
        return row[x];
    case 4: {
        // The left pixel of a pair is in the high half: x = 5 reads the low half of byte 2.
        const uint8_t byte = row[x * 4 / 8];
        return (x % 2 == 0) ? (byte >> 4) : (byte & 0x0F);
    }
    default: // 1
        // The leftmost pixel is the top bit: x = 10 reads bit 5 of byte 1.
        return (row[x / 8] >> (7 - x % 8)) & 1;
    }
}
} // namespace

// Sums are kept in 64 bits: a large image of one colour would overflow 32.
struct utCQuantizer::Node
{
    // The sums and the count stay zero until the node is a leaf, either created as one or turned
    // into one by Reduce.
    bool leaf;
    uint64_t pixelCount;
    uint64_t redSum;
    uint64_t greenSum;
    uint64_t blueSum;
    uint64_t alphaSum;
    Node* child[8];
    Node* next; // the next reducible node of the same level
};

// The tree keeps room for at least 16 leaves even if fewer colours are requested; GetColorTable
// does the remaining merging.
utCQuantizer::utCQuantizer(unsigned maxColours, unsigned colourBits)
    : m_leafLimit(std::max(maxColours, kMinLeafLimit)), m_requested(maxColours),
      m_colourBits(colourBits > 7 ? kMaxColourBits : int(colourBits))
{
}

utCQuantizer::~utCQuantizer()
{
    DeleteNode(m_root);
}

utCQuantizer::Node* utCQuantizer::NewNode()
{
    Node* node = new Node;
    std::memset(node, 0, sizeof *node);
    return node;
}

void utCQuantizer::DeleteNode(Node* node)
{
    if (!node)
        return;
    for (Node* child : node->child)
        DeleteNode(child);
    delete node;
}

void utCQuantizer::AddPixel(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    Node** slot = &m_root;
    for (int level = 0;; ++level) {
        if (!*slot) {
            Node* node = NewNode();
            // Leaves lie at depth m_colourBits, and nodes above them join their level's list so
            // that Reduce can find them. With zero colour bits the root itself is a leaf.
            if (level == m_colourBits) {
                node->leaf = true;
                ++m_leafCount;
            } else {
                node->next = m_reducible[level];
                m_reducible[level] = node;
            }
            *slot = node;
        }
        Node* node = *slot;
        // Reduce may have made a leaf higher up, in which case the pixel stops there and no new
        // nodes grow below it.
        if (node->leaf) {
            ++node->pixelCount;
            node->redSum += red;
            node->greenSum += green;
            node->blueSum += blue;
            node->alphaSum += alpha;
            break;
        }
        const int shift = 7 - level;
        // One bit each of red, green and blue, from the top down, picks the child. Red 200, green
        // 100, blue 50 gives bits 1, 0, 0 and child 4 at level 0, then 1, 1, 0 and child 6 at
        // level 1.
        const int index = (((red >> shift) & 1) << 2) | (((green >> shift) & 1) << 1) | ((blue >> shift) & 1);
        slot = &node->child[index];
    }
    while (m_leafCount > m_leafLimit) {
        if (!Reduce())
            break; // nothing left to merge
    }
}

bool utCQuantizer::Reduce()
{
    // Starting at the deepest level with a listed node ensures that the children of the chosen
    // node are all leaves, so their sums are complete.
    int level = std::max(m_colourBits - 1, 0);
    while (level > 0 && !m_reducible[level])
        --level;
    Node* node = m_reducible[level];
    if (!node)
        return false;
    m_reducible[level] = node->next;

    unsigned merged = 0;
    for (Node*& child : node->child) {
        if (!child)
            continue;
        node->pixelCount += child->pixelCount;
        node->redSum += child->redSum;
        node->greenSum += child->greenSum;
        node->blueSum += child->blueSum;
        node->alphaSum += child->alphaSum;
        DeleteNode(child);
        // The slot must be cleared, since DeleteNode visits the children of leaves too and would
        // free this one twice.
        child = nullptr;
        ++merged;
    }
    node->leaf = true;
    // Merging three children lowers the count by two; merging a single child leaves it unchanged,
    // which is why AddPixel calls this in a loop.
    m_leafCount = m_leafCount + 1 - merged;
    return true;
}

bool utCQuantizer::ProcessImage(const void* packedBitmap, size_t size)
{
    if (!packedBitmap || size < kInfoHeaderSize)
        return false;
    const auto* dib = static_cast<const uint8_t*>(packedBitmap);
    const uint32_t headerSize = ReadU32(dib + kHeaderSizeOffset);
    const int32_t width = int32_t(ReadU32(dib + kWidthOffset));
    const int32_t height = int32_t(ReadU32(dib + kHeightOffset));
    const unsigned bitCount = ReadU16(dib + kBitCountOffset);
    const uint32_t compression = ReadU32(dib + kCompressionOffset);
    uint64_t paletteSize = ReadU32(dib + kColoursUsedOffset);

    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)
        return false;
    if (compression != 0 || headerSize < kInfoHeaderSize || headerSize > size || width < 0)
        return false;
    // A palette image that states no palette size has the full palette of its bit count.
    if (bitCount <= 8 && paletteSize == 0)
        paletteSize = uint64_t(1) << bitCount;

    // A negative height marks rows stored top-down. Widening before taking the absolute value
    // keeps the lowest 32-bit height from overflowing.
    const uint64_t rows = uint64_t(std::llabs(int64_t(height)));
    // Rows are padded to four bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4 words,
    // so 16 bytes.
    const uint64_t stride = (uint64_t(width) * bitCount + 31) / 32 * 4;
    const uint64_t paletteOffset = headerSize;
    // A palette size stated by a 24-bit image counts here too, so its unused palette is stepped
    // over.
    const uint64_t pixelOffset = paletteOffset + paletteSize * 4;
    // The first test keeps the unsigned subtraction from wrapping, and the check on rows prevents
    // a division by zero.
    if (pixelOffset > size || (rows > 0 && stride > (size - pixelOffset) / rows))
        return false;
    const uint8_t* palette = dib + paletteOffset;
    const uint8_t* pixels = dib + pixelOffset;

    if (bitCount == 24) {
        for (uint64_t y = 0; y < rows; ++y) {
            const uint8_t* p = pixels + y * stride;
            for (uint64_t x = 0; x < uint64_t(width); ++x, p += 3)
                AddPixel(p[2], p[1], p[0], 0);
            // The row's padding (stride - (width x 24 + 7) / 8 bytes) lies beyond the last pixel.
        }
        return true;
    }

    // Every index must name a palette entry before any pixel is taken.
    for (uint64_t y = 0; y < rows; ++y) {
        // This pass only reads, so a bad index leaves the tree as it was.
        const uint8_t* row = pixels + y * stride;
        for (uint64_t x = 0; x < uint64_t(width); ++x) {
            if (PaletteIndex(row, x, bitCount) >= paletteSize)
                return false;
        }
    }
    for (uint64_t y = 0; y < rows; ++y) {
        const uint8_t* row = pixels + y * stride;
        for (uint64_t x = 0; x < uint64_t(width); ++x) {
            const uint8_t* entry = palette + size_t(PaletteIndex(row, x, bitCount)) * 4;
            AddPixel(entry[2], entry[1], entry[0], entry[3]);
        }
    }
    return true;
}

// Children are visited in index order, which puts leaves of the same branch next to each other;
// the merging in GetColorTable relies on that.
void utCQuantizer::CollectLeaves(const Node* node, std::vector<utRGBQuad>& entries, std::vector<unsigned>& counts) const
{
    if (!node)
        return;
    if (node->leaf) {
        const uint64_t n = node->pixelCount ? node->pixelCount : 1;
        entries.push_back(utRGBQuad{uint8_t(node->blueSum / n), uint8_t(node->greenSum / n), uint8_t(node->redSum / n),
                                    uint8_t(node->alphaSum / n)});
        // The count is only a weight for merging, so it is capped at 32 bits rather than wrapped.
        counts.push_back(unsigned(std::min<uint64_t>(node->pixelCount, UINT32_MAX)));
        return;
    }
    for (const Node* child : node->child)
        CollectLeaves(child, entries, counts);
}

std::vector<utRGBQuad> utCQuantizer::GetColorTable() const
{
    std::vector<utRGBQuad> entries;
    std::vector<unsigned> counts;
    CollectLeaves(m_root, entries, counts);
    // From 16 colours up the leaf limit equals the request, so AddPixel has already done the
    // merging.
    if (m_requested >= kMinLeafLimit)
        return entries;

    const size_t leaves = entries.size();
    if (m_requested >= leaves)
        return entries;
    // Each output entry merges a run of neighbouring leaves, weighted by their pixel counts.
    std::vector<utRGBQuad> out;
    out.reserve(m_requested);
    for (size_t k = 0; k < m_requested; ++k) {
        // The runs cover all leaves without gaps or overlaps: 10 leaves for 4 colours give 0-2,
        // 2-5, 5-7 and 7-10, each end excluded. No run is empty, because there are more leaves
        // than colours here.
        const size_t from = k * leaves / m_requested;
        const size_t to = (k + 1) * leaves / m_requested;
        uint64_t total = 0, red = 0, green = 0, blue = 0, alpha = 0;
        for (size_t i = from; i < to; ++i) {
            total += counts[i];
            red += uint64_t(entries[i].red) * counts[i];
            green += uint64_t(entries[i].green) * counts[i];
            blue += uint64_t(entries[i].blue) * counts[i];
            alpha += uint64_t(entries[i].alpha) * counts[i];
        }
        if (total == 0)
            total = 1;
        out.push_back(
            utRGBQuad{uint8_t(blue / total), uint8_t(green / total), uint8_t(red / total), uint8_t(alpha / total)});
    }
    return out;
}
