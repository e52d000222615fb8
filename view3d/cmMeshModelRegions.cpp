// The border fill and the packed 16-bit heights of the sibling products' files.

#include "view3d/cmMeshModel.h"

#include <zlib.h>

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

// Sets z in the unset or near-level cells that are connected to the border; such cells enclosed by
// other heights keep theirs. In the mask 0 is a barrier, 1 a candidate and 2 a candidate reached
// from the border. Heights are written only after the whole flood has succeeded, so a failed
// allocation returns false with the model unchanged.
bool cmMeshModel::FillBorderRegion(float level, float z, float tolerance)
{
    if (!m_tiles || m_cellsX < 1 || m_cellsY < 1)
        return false;
    const int64_t cells = int64_t(m_cellsX) * int64_t(m_cellsY);
    std::vector<uint8_t> mask;
    std::vector<int32_t> stack;
    try {
        mask.resize(size_t(cells));
        stack.reserve(size_t(2 * (m_cellsX + m_cellsY)));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int iy = 0; iy < m_cellsY; ++iy)
        for (int ix = 0; ix < m_cellsX; ++ix) {
            const float h = GetHeight(ix, iy);
            // The comparison is strict: with level 5 and tolerance 0.5 a height of 5.25 is marked
            // and 5.5 is not. A tolerance of 0 leaves only the unset cells.
            mask[size_t(int64_t(iy) * m_cellsX + ix)] = (h == kUnsetHeight || std::fabs(h - level) < tolerance) ? 1 : 0;
        }
    // Flood from every marked border cell (4-connected) with 2.
    const auto fill = [&](int sx, int sy) -> bool {
        const int64_t start = int64_t(sy) * m_cellsX + sx;
        if (mask[size_t(start)] != 1)
            return true;
        mask[size_t(start)] = 2;
        try {
            stack.push_back(int32_t(start));
            while (!stack.empty()) {
                const int64_t at = stack.back();
                stack.pop_back();
                const int x = int(at % m_cellsX);
                const int y = int(at / m_cellsX);
                // -1 stands for a neighbour outside the grid. Without the x tests the last cell of
                // a row would leak into the first cell of the next. In a grid 5 wide and 3 high,
                // cell 7 is x = 2, y = 1 and its neighbours are 6, 8, 2 and 12.
                const int64_t next[4] = {x > 0 ? at - 1 : -1, x + 1 < m_cellsX ? at + 1 : -1,
                                         y > 0 ? at - m_cellsX : -1, y + 1 < m_cellsY ? at + m_cellsX : -1};
                for (int64_t n : next)
                    if (n >= 0 && mask[size_t(n)] == 1) {
                        // Marking before the push lets a cell enter the stack only once.
                        mask[size_t(n)] = 2;
                        stack.push_back(int32_t(n));
                    }
            }
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    };
    bool ok = true;
    for (int ix = 0; ok && ix < m_cellsX; ++ix)
        ok = fill(ix, 0);
    for (int ix = 0; ok && ix < m_cellsX; ++ix)
        ok = fill(ix, m_cellsY - 1);
    // The two row passes have already covered the corners, so the side columns need only the rows
    // between them.
    if (m_cellsY >= 3) {
        for (int iy = 1; ok && iy <= m_cellsY - 2; ++iy)
            ok = fill(0, iy);
        for (int iy = 1; ok && iy <= m_cellsY - 2; ++iy)
            ok = fill(m_cellsX - 1, iy);
    }
    if (!ok)
        return false;
    for (int iy = 0; iy < m_cellsY; ++iy)
        for (int ix = 0; ix < m_cellsX; ++ix)
            if (mask[size_t(int64_t(iy) * m_cellsX + ix)] == 2)
                SetHeight(ix, iy, z);
    OnChanged(false);
    return true;
}

// Inflates a zlib stream of two floats, base and range, followed by one 16-bit value per cell, row
// by row. The size must match the grid exactly: 3 x 2 cells need 8 + 12 = 20 bytes. No height is
// written before all checks have passed.
bool cmMeshModel::ReadPacked16(const uint8_t* data, unsigned long length)
{
    if (!m_tiles || !data || m_cellsX < 1 || m_cellsY < 1)
        return false;
    const uint64_t expected = 8 + 2 * uint64_t(m_cellsX) * uint64_t(m_cellsY);
    // zlib's stream header and check take 6 bytes; the rest inflates by at most its ratio.
    constexpr uint64_t kStreamOverhead = 6;
    // The fewest payload bytes that can inflate to the expected size.
    const uint64_t fewest =
        expected <= kMaxInflateRatio ? 0 : (expected - kMaxInflateRatio + kMaxInflateRatio - 1) / kMaxInflateRatio;
    // Tested before the buffer is made, so that a short input cannot cause a large allocation.
    if (expected > uint64_t(uLongf(-1)) || length <= kStreamOverhead || uint64_t(length) - kStreamOverhead < fewest)
        return false;
    std::vector<uint8_t> plain;
    try {
        // One byte more than expected, so that a stream that inflates longer is seen as such.
        plain.resize(size_t(expected + 1));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The conversion keeps the extra byte: expected is even and the largest uLongf is odd, so
    // expected + 1 still fits.
    uLongf got = uLongf(plain.size());
    const int result = uncompress(plain.data(), &got, data, uLong(length));
    // A longer stream fills the buffer and reports that it needed more room.
    if (result != Z_OK || uint64_t(got) != expected)
        return false;
    float base = 0.0f;
    float range = 0.0f;
    std::memcpy(&base, plain.data(), 4);
    std::memcpy(&range, plain.data() + 4, 4);
    const uint8_t* cell = plain.data() + 8;
    for (int iy = 0; iy < m_cellsY; ++iy)
        for (int ix = 0; ix < m_cellsX; ++ix, cell += 2) {
            const uint16_t v = uint16_t(cell[0] | (cell[1] << 8));
            // 0 means unset, 1 gives base and 65001 gives base + range. With base 10 and range 5,
            // v = 32501 gives 10 + 5 * 0.5 = 12.5.
            SetHeight(ix, iy, v == 0 ? kUnsetHeight : base + range * (float(v - 1) / 65000.0f));
        }
    OnChanged(false);
    return true;
}
