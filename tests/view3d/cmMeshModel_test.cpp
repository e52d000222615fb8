/*
 * Checks a height grid kept in square tiles of 16 x 16 cells, where a tile holds one constant
 * until a cell differs and then gets an array. Small models are built with SetHeight, Fill or a
 * ramp, then queried, combined, cropped or drawn, and the results are compared with values worked
 * out by hand. For the stored form, the model is written to bytes, fields are read or overwritten
 * at fixed offsets, and the bytes are loaded into another model. A subclass that counts
 * notifications shows when changes are announced and when the cached height range is dropped.
 */
#include "view3d/cmMeshModel.h"

#include "geometry/geBox2.h"
#include "geometry/geVector3.h"
#include "platform/fw/fwException.h"
#include "tests/support/kfxArchiveBytes.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using Bytes = kfxArchiveBytes::Bytes;

// NaN compares unequal even to itself, so the tests plant this value and then look for
// kUnsetHeight in its place, never for the NaN.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Returns the archive bytes: a 4-byte length L, then the L bytes of the block, so a field at block
// offset n is found at 4 + n. The model is taken by non-const reference because writing can change
// it: NaN heights are replaced in the model itself.
Bytes StoreModel(cmMeshModel& m)
{
    return kfxArchiveBytes::Store([&](fwArchive& ar) { m.WriteToArchive(ar); });
}

// Reads `bytes` into `m`; the exception text, or empty when the read succeeded.
std::string LoadModel(const Bytes& bytes, cmMeshModel& m)
{
    // Just fwTextException is turned into text. An exception of another type leaves the helper and
    // fails the test, so a refusal by another route is not mistaken for the expected read error.
    try {
        kfxArchiveBytes::Load(bytes, [&](fwArchive& ar) { m.ReadFromArchive(ar); });
    } catch (const fwTextException& e) {
        return e.what();
    }
    return {};
}

uint32_t U32At(const Bytes& b, size_t off)
{
    // Copied with memcpy because the offset may be unaligned: constant records are 5 bytes long,
    // so their floats start at odd places such as 4 + 72 + 1 = 77. The offset is not checked, so
    // the caller makes sure that 4 bytes follow it.
    uint32_t v;
    std::memcpy(&v, b.data() + off, 4);
    return v;
}
float F32At(const Bytes& b, size_t off)
{
    float v;
    std::memcpy(&v, b.data() + off, 4);
    return v;
}
void PutU32(Bytes& b, size_t off, uint32_t v)
{
    // Overwrites 4 bytes in place and never grows the buffer. A test that adds or drops bytes must
    // do that itself and adjust the length word to match.
    std::memcpy(b.data() + off, &v, 4);
}
void PutF32(Bytes& b, size_t off, float v)
{
    std::memcpy(b.data() + off, &v, 4);
}

// A model whose cell (ix, iy) holds ix + 100 * iy.
void FillRamp(cmMeshModel& m)
{
    // The values stay distinct as long as there are at most 100 columns, so a misplaced cell shows
    // up at once: cell (5, 7) holds 705 and no other cell does.
    for (int iy = 0; iy < m.GetCellsY(); ++iy)
        for (int ix = 0; ix < m.GetCellsX(); ++ix)
            m.SetHeight(ix, iy, float(ix + 100 * iy));
}

// Counts the calls of the change notification and of the range invalidation, as the relief drawable sees them.
class RecordingModel : public cmMeshModel
{
public:
    using cmMeshModel::cmMeshModel;
    // Clone and ExtractCells are expected to return a model of the caller's own class, which this
    // override provides. It gives null instead of a model without tiles, so callers need to test
    // just the pointer.
    std::unique_ptr<cmMeshModel> CreateModel(int cx, int cy, double sx, double sy) const override
    {
        auto m = std::make_unique<RecordingModel>(cx, cy, sx, sy);
        if (!m->HasTiles())
            return nullptr;
        return m;
    }
    // The conditional picks one of the two counters as an lvalue and the increment then applies to
    // it. Without the parentheses the ++ would bind to `changes` alone.
    void OnChanged(bool gridChanged) override { (gridChanged ? gridChanges : changes)++; }
    void InvalidateZRange() const override
    {
        // The counter is mutable because this override is const. The call must still go on to the
        // base class, or the cached range would outlive the heights it was computed from.
        ++invalidations;
        cmMeshModel::InvalidateZRange();
    }
    int changes = 0;
    int gridChanges = 0;
    mutable int invalidations = 0;
};

TEST(cmMeshModelTest, TileCountsAlwaysHoldOneSpareTileAtMultiplesOf16)
{
    // The counts follow cells / 16 + 1 in integer division: 15 gives 1, 16 gives 2 and 32 gives 3.
    // At an exact multiple the last tile therefore holds no cell of the grid.
    struct Case
    {
        int cells;
        int tiles;
    };
    for (const Case c : {Case{1, 1}, Case{15, 1}, Case{16, 2}, Case{17, 2}, Case{31, 2}, Case{32, 3}}) {
        cmMeshModel m(c.cells, 3, 0.0, 0.0);
        EXPECT_EQ(m.GetTilesX(), c.tiles) << c.cells;
        EXPECT_EQ(m.GetTilesY(), 1);
    }
    cmMeshModel m(16, 16, 0.0, 0.0);
    EXPECT_EQ(m.GetTilesX(), 2);
    EXPECT_EQ(m.GetTilesY(), 2);
    // A size <= 0 gives one unit a cell.
    EXPECT_FLOAT_EQ(m.GetCellSizeX(), 1.0f);
    EXPECT_FLOAT_EQ(m.GetSizeY(), 16.0f);
}

TEST(cmMeshModelTest, FreshModelWritesConstantRecordsOfTheUnsetHeight)
{
    cmMeshModel m(16, 16, 32.0, 16.0);
    const Bytes b = StoreModel(m);
    // 16 x 16 cells make 2 x 2 tiles. A constant tile takes 5 bytes, one for the code and four for
    // the float, so the size is 4 + 72 + 20 = 96. L does not count its own four bytes and is 92.
    ASSERT_EQ(b.size(), 4u + 72u + 5u * 4u);
    EXPECT_EQ(U32At(b, 0), 72u + 5u * 4u); // L
    EXPECT_EQ(U32At(b, 4), 1u);
    EXPECT_EQ(U32At(b, 8), 1u);
    EXPECT_EQ(U32At(b, 12), 16u); // cellsX
    EXPECT_EQ(U32At(b, 20), 2u);  // tilesX
    EXPECT_FLOAT_EQ(F32At(b, 4 + 24), 32.0f);
    EXPECT_FLOAT_EQ(F32At(b, 4 + 32), 2.0f); // cellSizeX
    EXPECT_FLOAT_EQ(F32At(b, 4 + 56), kUnsetHeight);
    // Edge, shift and mask describe the same tile size and must agree: 1 << 4 is 16, and 16 - 1 is
    // 15.
    EXPECT_EQ(U32At(b, 4 + 60), 16u);
    EXPECT_EQ(U32At(b, 4 + 64), 4u);
    EXPECT_EQ(U32At(b, 4 + 68), 15u);
    for (size_t r = 0; r < 4; ++r) {
        EXPECT_EQ(b[4 + 72 + 5 * r], 1);
        // The number is written out here instead of kUnsetHeight, so a change of the constant,
        // which would alter the stored format, makes this test fail.
        EXPECT_EQ(F32At(b, 4 + 72 + 5 * r + 1), 9999999.0f);
    }
}

TEST(cmMeshModelTest, TilesStayConstantUntilACellDiffersAndEqualArraysStoreAsConstants)
{
    cmMeshModel m(20, 20, 0.0, 0.0);
    m.SetHeight(3, 4, kUnsetHeight); // the tile's constant: no array
    EXPECT_EQ(m.GetTile(0, 0).values, nullptr);
    m.Fill(2.0f, true);
    m.SetHeight(3, 4, 2.0f);
    EXPECT_EQ(m.GetTile(0, 0).values, nullptr);
    // The first differing value gives this tile an array, and the other cells must start from the
    // old constant 2. The neighbouring tile keeps its constant.
    m.SetHeight(3, 4, 5.0f);
    ASSERT_NE(m.GetTile(0, 0).values, nullptr);
    EXPECT_EQ(m.GetHeight(3, 4), 5.0f);
    EXPECT_EQ(m.GetHeight(4, 4), 2.0f);
    EXPECT_EQ(m.GetTile(1, 0).values, nullptr);

    // Writing the old value back does not free the array. The equality is found when storing,
    // which writes a 5-byte constant record, so the model read back has no array for this tile.
    m.SetHeight(3, 4, 2.0f); // 256 equal values in an array again
    ASSERT_NE(m.GetTile(0, 0).values, nullptr);
    const Bytes b = StoreModel(m);
    EXPECT_EQ(b.size(), 4u + 72u + 5u * 4u);
    cmMeshModel back;
    ASSERT_EQ(LoadModel(b, back), "");
    EXPECT_EQ(back.GetTile(0, 0).values, nullptr);
    EXPECT_EQ(back.GetHeight(3, 4), 2.0f);

    // Fill without compact keeps arrays; compact frees them.
    m.SetHeight(0, 0, 7.0f);
    m.Fill(1.0f, false);
    ASSERT_NE(m.GetTile(0, 0).values, nullptr);
    EXPECT_EQ(m.GetHeight(0, 0), 1.0f);
    m.Fill(1.0f, true);
    EXPECT_EQ(m.GetTile(0, 0).values, nullptr);
}

TEST(cmMeshModelTest, BlockRoundTripKeepsEveryFieldAndCell)
{
    cmMeshModel m(33, 18, 66.0, 9.0);
    m.SetOffset(-5.5, 12.25, 3.0);
    FillRamp(m);
    m.SetHeight(32, 17, kUnsetHeight);
    float lo, hi;
    // Must come after the last SetHeight, because a write forgets the cached range. Asked for
    // earlier, the block would carry unset limits and the cache comparison below would show
    // nothing.
    ASSERT_TRUE(m.GetZRange(lo, hi)); // cached, and stored
    const Bytes b = StoreModel(m);
    // 33 x 18 cells give 3 x 2 tiles, and an array record takes 1 + 256 * 4 = 1025 bytes. The
    // third tile column has just one real column, ix = 32; its other cells are unset and are
    // stored all the same.
    EXPECT_EQ(U32At(b, 0), 72u + 6u * 1025u); // every tile holds cells that differ
    cmMeshModel back;
    ASSERT_EQ(LoadModel(b, back), "");
    EXPECT_EQ(back.GetCellsX(), 33);
    EXPECT_EQ(back.GetTilesX(), 3);
    EXPECT_EQ(back.GetTilesY(), 2);
    EXPECT_FLOAT_EQ(back.GetCellSizeX(), 2.0f);
    EXPECT_FLOAT_EQ(back.GetCellSizeY(), 0.5f);
    EXPECT_FLOAT_EQ(back.GetOriginX(), -5.5f);
    EXPECT_FLOAT_EQ(back.GetOriginY(), 12.25f);
    EXPECT_FLOAT_EQ(back.GetBaseZ(), 3.0f);
    EXPECT_EQ(back.GetCachedMinZ(), lo);
    EXPECT_EQ(back.GetCachedMaxZ(), hi);
    for (int iy = 0; iy < 18; ++iy)
        for (int ix = 0; ix < 33; ++ix)
            ASSERT_EQ(back.GetHeight(ix, iy), m.GetHeight(ix, iy)) << ix << "," << iy;
    // Storing the loaded model must give identical bytes, which also covers header fields that
    // have no check of their own above.
    EXPECT_EQ(StoreModel(back), b);

    // Reading into a model of the same cell counts reuses its grid.
    cmMeshModel same(33, 18, 1.0, 1.0);
    ASSERT_EQ(LoadModel(b, same), "");
    EXPECT_EQ(same.GetHeight(5, 7), 705.0f);
}

TEST(cmMeshModelTest, DamagedBlocksAreRefusedWithTheReadError)
{
    cmMeshModel m(20, 17, 0.0, 0.0);
    m.SetHeight(1, 1, 4.0f); // one array record
    const Bytes good = StoreModel(m);
    const size_t L = U32At(good, 0);
    // The grid has 2 x 2 tiles. The write to (1, 1) turns the first into an array record of 1025
    // bytes and the other three stay at 5, so L is 1112.
    ASSERT_EQ(L, 72u + 1025u + 3u * 5u);

    struct Case
    {
        const char* what;
        // Lambdas without captures convert to this plain function pointer. Each damage is applied
        // to a fresh copy of the good bytes, so the cases do not add up.
        void (*damage)(Bytes&);
    };
    const Case cases[] = {
        {"length 72", [](Bytes& b) { PutU32(b, 0, 72); }},
        {"negative length", [](Bytes& b) { PutU32(b, 0, 0xFFFFFFF0u); }},
        {"length past the data", [](Bytes& b) { PutU32(b, 0, U32At(b, 0) + 1); }},
        {"first word", [](Bytes& b) { PutU32(b, 4, 2); }},
        {"second word", [](Bytes& b) { PutU32(b, 8, 0); }},
        {"tile edge", [](Bytes& b) { PutU32(b, 4 + 60, 32); }},
        {"tile shift", [](Bytes& b) { PutU32(b, 4 + 64, 5); }},
        {"tile mask", [](Bytes& b) { PutU32(b, 4 + 68, 31); }},
        {"record code", [](Bytes& b) { b[4 + 72] = 3; }},
        {"records past L",
         [](Bytes& b) {
             // The length word and the data shrink together, so the archive itself still holds the
             // L bytes announced. What fails is the last record, which now needs one byte more
             // than the block has.
             PutU32(b, 0, U32At(b, 0) - 1);
             b.pop_back();
         }},
        {"no cells", [](Bytes& b) { PutU32(b, 4 + 8, 0); }},
        {"negative cells", [](Bytes& b) { PutU32(b, 4 + 12, 0xFFFFFFFFu); }},
        {"tile counts that do not cover the cells", [](Bytes& b) { PutU32(b, 4 + 8, 40); }},
        {"tile counts too small", [](Bytes& b) { PutU32(b, 4 + 16, 1); }},
        {"more records than L can hold",
         [](Bytes& b) {
             // The two counts agree with each other, as 2000 / 16 + 1 = 126, so that check alone
             // would pass them. With two tile rows there would be 252 records of at least 5 bytes,
             // 1260 in all, but L leaves 1040 after the header.
             PutU32(b, 4 + 8, 2000);
             PutU32(b, 4 + 16, 126);
         }},
        {"size not finite", [](Bytes& b) { PutF32(b, 4 + 24, std::numeric_limits<float>::infinity()); }},
        {"cell size NaN", [](Bytes& b) { PutF32(b, 4 + 36, kNaN); }},
    };
    for (const Case& c : cases) {
        Bytes b = good;
        c.damage(b);
        cmMeshModel back;
        EXPECT_EQ(LoadModel(b, back), "cmMeshModel::ReadFromArchive - insufficient memory") << c.what;
    }
    // Truncated anywhere, even inside the length.
    for (size_t cut : {size_t(0), size_t(2), size_t(40), good.size() - 1}) {
        // The cuts fall before the length, inside it, inside the header and inside the last
        // record. Each must end in the same error text as a damaged field.
        Bytes b(good.begin(), good.begin() + long(cut));
        cmMeshModel back;
        EXPECT_EQ(LoadModel(b, back), "cmMeshModel::ReadFromArchive - insufficient memory") << cut;
    }
    // A grid of other cell counts than the model's own.
    cmMeshModel other(21, 17, 0.0, 0.0);
    // A default-constructed model takes over the counts of the block, but one that already has a
    // grid accepts just its own counts. 21 x 17 cells also make 2 x 2 tiles, so comparing tile
    // counts would not be enough.
    EXPECT_EQ(LoadModel(good, other), "cmMeshModel::ReadFromArchive - insufficient memory");
}

TEST(cmMeshModelTest, BlocksReadInPlaceInsideALongerArchive)
{
    cmMeshModel m(17, 3, 0.0, 0.0);
    m.SetHeight(16, 2, 8.0f);
    Bytes b = StoreModel(m);
    // Three spare bytes at the end of the block, then a value the caller reads after the block.
    b.insert(b.end(), {0xAA, 0xBB, 0xCC});
    // The length is raised before the marker is appended, so the spare bytes belong to the block
    // and the marker does not. The reader must move on by L bytes, not by the bytes it decoded, or
    // `after` would pick up the spare ones.
    PutU32(b, 0, U32At(b, 0) + 3);
    const int32_t marker = 0x12345678;
    b.insert(b.end(), reinterpret_cast<const uint8_t*>(&marker), reinterpret_cast<const uint8_t*>(&marker) + 4);
    cmMeshModel back;
    int32_t after = 0;
    kfxArchiveBytes::Load(b, [&](fwArchive& ar) {
        back.ReadFromArchive(ar);
        ar >> after;
    });
    EXPECT_EQ(after, marker);
    EXPECT_EQ(back.GetHeight(16, 2), 8.0f);
    // The in-memory block decodes the same way.
    uint32_t length = 0;
    // MakeBlock returns the block without the length word and reports its size in `length`. This
    // is why the comparison starts at b.begin() + 4 and ends before the three spare bytes.
    std::unique_ptr<uint8_t[]> block = m.MakeBlock(length);
    ASSERT_TRUE(block);
    EXPECT_EQ(Bytes(block.get(), block.get() + length), Bytes(b.begin() + 4, b.begin() + 4 + length));
    cmMeshModel again;
    ASSERT_TRUE(again.DecodeBlock(block.get(), length));
    EXPECT_EQ(again.GetHeight(16, 2), 8.0f);
    // 72 bytes are the header alone, with no room for a tile record, so decoding must report
    // failure.
    EXPECT_FALSE(again.DecodeBlock(block.get(), 72));
}

TEST(cmMeshModelTest, ReadingRepairsNaNRangesAndHeights)
{
    cmMeshModel m(4, 4, 0.0, 0.0);
    m.Fill(1.0f, true);
    Bytes b = StoreModel(m);
    // One NaN limit makes the pair useless, so both limits go back to unset although the other, 3,
    // is a normal number.
    PutF32(b, 4 + 52, kNaN); // cached minimum
    PutF32(b, 4 + 56, 3.0f);
    PutF32(b, 4 + 72 + 1, kNaN); // the one tile holding cells: every cell NaN
    cmMeshModel back;
    ASSERT_EQ(LoadModel(b, back), "");
    EXPECT_EQ(back.GetCachedMinZ(), kUnsetHeight);
    EXPECT_EQ(back.GetCachedMaxZ(), kUnsetHeight);
    EXPECT_TRUE(back.IsEmpty()); // the NaN cells became unset
    EXPECT_TRUE(back.CheckValid());
}

TEST(cmMeshModelTest, CheckValidReplacesNaNBeforeWriting)
{
    cmMeshModel m(3, 3, 0.0, 0.0);
    m.Fill(2.0f, false);
    float lo, hi;
    ASSERT_TRUE(m.GetZRange(lo, hi));
    EXPECT_TRUE(m.CheckValid());
    EXPECT_EQ(m.GetCachedMaxZ(), 2.0f); // left alone when nothing was fixed
    m.SetHeight(1, 2, kNaN);
    ASSERT_TRUE(m.GetZRange(lo, hi));
    // Writing replaces the NaN in the model as well as in the bytes. The next CheckValid therefore
    // finds nothing to do and returns true; it returns false when it had to replace something
    // itself.
    const Bytes b = StoreModel(m);
    EXPECT_EQ(m.GetHeight(1, 2), kUnsetHeight);
    EXPECT_TRUE(m.CheckValid()); // fixed already by the write
    cmMeshModel back;
    ASSERT_EQ(LoadModel(b, back), "");
    EXPECT_EQ(back.GetHeight(1, 2), kUnsetHeight);
    m.SetHeight(0, 0, kNaN);
    EXPECT_FALSE(m.CheckValid());
    EXPECT_EQ(m.GetHeight(0, 0), kUnsetHeight);
}

TEST(cmMeshModelTest, FixedPointFloorRoundsToSixteenBitFractions)
{
    // The cases match rounding to the nearest 1/65536 before taking the floor. 2 - 1/262144 is
    // 131071.75 of these steps and rounds to 131072, which is 2; 2 - 1/65536 is exactly 131071
    // steps and gives 1.
    struct Case
    {
        double value;
        int index;
    };
    const Case cases[] = {
        {0.0, 0},
        {2.5, 2},
        {-0.5, -1},
        {-1.0, -1},
        {2.0 - 1.0 / 262144.0, 2}, // less than 1/131072 below: rounds up to the integer
        {2.0 - 1.0 / 65536.0, 1},
        {32767.9, 32767},
        {-32768.0, -32768},
        {32768.0, -32768}, // the integer part has 16 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(cmFastFloor(c.value), c.index) << c.value;
}

TEST(cmMeshModelTest, BilinearHeightAtCornersEdgesAndUnsetNeighbours)
{
    cmMeshModel m(4, 3, 8.0, 3.0); // cells 2 x 1
    m.SetOffset(10.0, 20.0, 0.0);
    FillRamp(m);
    EXPECT_FLOAT_EQ(m.GetHeightAt(10.0, 20.0), 0.0f);
    // The position is (0.5, 0.5) in cell units, so the corners 0, 1, 100 and 101 weigh the same
    // and give 50.5.
    EXPECT_FLOAT_EQ(m.GetHeightAt(11.0, 20.5), 0.5f * 1.0f + 0.5f * 100.0f);
    EXPECT_FLOAT_EQ(m.GetHeightAt(16.0, 22.0), 203.0f); // the last cell's corner
    EXPECT_FLOAT_EQ(m.GetHeightAt(17.0, 22.5), 203.0f); // the last cell is its own neighbour
    EXPECT_EQ(m.GetHeightAt(18.0, 21.0), kUnsetHeight); // originX + cellsX * cellSizeX
    EXPECT_EQ(m.GetHeightAt(9.99, 21.0), kUnsetHeight);
    EXPECT_EQ(m.GetHeightAt(12.0, 23.0), kUnsetHeight);

    // One row: a quarter of the way to an unset right neighbour.
    cmMeshModel row(3, 1, 3.0, 1.0);
    row.SetHeight(0, 0, 2.0f);
    // The unset neighbour counts as 0 here: 0.75 * 2 + 0.25 * 0 = 1.5. Next to a height below 0 it
    // has no pull, so -2 stays -2 and does not rise towards 0.
    EXPECT_FLOAT_EQ(row.GetHeightAt(0.25, 0.0), 1.5f);
    row.SetHeight(0, 0, -2.0f);
    EXPECT_FLOAT_EQ(row.GetHeightAt(0.25, 0.0), -2.0f);
    // From an unset cell to a set one: pulled up from 0, or unset when that one is below 0.
    row.SetHeight(1, 0, kUnsetHeight);
    row.SetHeight(2, 0, 4.0f);
    EXPECT_FLOAT_EQ(row.GetHeightAt(1.5, 0.0), 2.0f);
    row.SetHeight(2, 0, -4.0f);
    EXPECT_EQ(row.GetHeightAt(1.5, 0.0), kUnsetHeight);
}

TEST(cmMeshModelTest, RangesCacheRaiseThePositiveMinimumToZeroAndSkipUnsetCells)
{
    cmMeshModel m(20, 20, 0.0, 0.0);
    float lo = 0, hi = 0;
    EXPECT_FALSE(m.GetZRange(lo, hi));
    EXPECT_EQ(lo, kUnsetHeight);
    EXPECT_EQ(m.GetCachedMinZ(), kUnsetHeight); // nothing cached
    m.SetHeight(2, 2, 3.0f);
    m.SetHeight(18, 19, 5.0f);
    m.SetHeight(5, 5, 4.0f);
    ASSERT_TRUE(m.GetZRange(lo, hi));
    // The lowest set height is 3, but a positive minimum is reported as 0. A negative one is kept,
    // as the -1 below shows.
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(hi, 5.0f);
    EXPECT_EQ(m.GetCachedMaxZ(), 5.0f);
    m.SetHeight(2, 2, -1.0f); // a write forgets the cache
    EXPECT_EQ(m.GetCachedMaxZ(), kUnsetHeight);
    ASSERT_TRUE(m.GetModelZRange(lo, hi));
    EXPECT_EQ(lo, -1.0f);

    struct Case
    {
        // The limits are inclusive cell indexes, so 19 is the last valid one here and a rectangle
        // with equal limits is a single cell. A rectangle that leaves the grid is refused, not
        // clipped.
        cmCellRect r;
        bool ok;
        float lo, hi;
    };
    const Case cases[] = {
        {{0, 0, 19, 19}, true, -1.0f, 5.0f},
        {{3, 3, 10, 10}, true, 0.0f, 4.0f},
        {{6, 6, 10, 10}, false, kUnsetHeight, kUnsetHeight}, // no set cell
        {{-1, 0, 5, 5}, false, kUnsetHeight, kUnsetHeight},
        {{0, 0, 20, 5}, false, kUnsetHeight, kUnsetHeight},
        {{0, 0, 5, 20}, false, kUnsetHeight, kUnsetHeight},
        {{5, 0, 4, 5}, false, kUnsetHeight, kUnsetHeight},
        {{0, 5, 5, 4}, false, kUnsetHeight, kUnsetHeight},
        {{18, 19, 18, 19}, true, 0.0f, 5.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m.GetZRangeInCells(lo, hi, c.r), c.ok) << c.r.left << " " << c.r.bottom;
        if (c.ok) {
            EXPECT_EQ(lo, c.lo);
            EXPECT_EQ(hi, c.hi);
        }
    }
    // The cache was emptied by the last SetHeight, and neither GetModelZRange nor GetZRangeInCells
    // has filled it since. A range over part of the grid must not be taken for that of the model.
    EXPECT_EQ(m.GetCachedMinZ(), kUnsetHeight);
    // Cells beyond the grid inside the edge tiles never count.
    cmMeshModel edge(17, 17, 0.0, 0.0);
    edge.Fill(1.0f, false);
    edge.SetHeight(0, 0, 2.0f);
    EXPECT_TRUE(edge.GetZRange(lo, hi));
    EXPECT_EQ(hi, 2.0f);
}

TEST(cmMeshModelTest, CombineModesWithBaseHeightsAndUnsetCells)
{
    const float U = kUnsetHeight;
    struct Case
    {
        int mode;
        float m, v, expected; // heights before the base heights (this 1, other 2) are added
    };
    // Modes work on height plus base height, and this model's base is then taken off again: mode 2
    // with 3 and 4 compares 4 with 6 and stores 6 - 1 = 5. An unset own cell counts as 0 in modes
    // 0 and 1, takes the other's height in modes 2 and 3, and stays unset in mode 4. Mode 5 copies
    // even an unset cell, and the unknown mode 9 changes nothing.
    const Case cases[] = {
        {0, 3, 4, 3 + 1 + 4 + 2 - 1},
        {0, U, 4, 4 + 2 - 1},
        {0, 3, U, 3},
        {0, U, U, U},
        {1, 3, 4, 3 + 1 - 6 - 1},
        {1, U, 4, -6 - 1},
        {1, 3, U, 3},
        {1, U, U, U},
        {2, 3, 4, 6 - 1},
        {2, 9, 4, 9},
        {2, U, 4, 5},
        {2, 3, U, 3},
        {3, 3, 4, 3},
        {3, 9, 4, 5},
        {3, U, 4, 5},
        {4, 3, 4, 4 * 6 - 1},
        {4, U, 4, U},
        {4, 3, U, 3},
        {5, 3, U, U},
        {5, 3, 4, 5},
        {9, 3, 4, 3},
    };
    for (const Case& c : cases) {
        cmMeshModel a(2, 2, 0.0, 0.0);
        cmMeshModel b(2, 2, 0.0, 0.0);
        a.SetOffset(0, 0, 1.0);
        b.SetOffset(50, 50, 2.0); // origins do not matter
        a.SetHeight(1, 1, c.m);
        b.SetHeight(1, 1, c.v);
        ASSERT_TRUE(a.Combine(&b, c.mode));
        EXPECT_EQ(a.GetHeight(1, 1), c.expected) << "mode " << c.mode << " m " << c.m << " v " << c.v;
    }
    // The edge case as stated: this unset, the other 2, both base heights 0.
    cmMeshModel a(3, 3, 0.0, 0.0);
    cmMeshModel b(3, 3, 0.0, 0.0);
    b.Fill(2.0f, true);
    ASSERT_TRUE(a.Combine(&b, cmMeshModel::combineSubtract));
    EXPECT_EQ(a.GetHeight(0, 0), -2.0f);
    // Different counts: false, nothing changed.
    cmMeshModel c(3, 4, 0.0, 0.0);
    EXPECT_FALSE(a.Combine(&c, 0));
    EXPECT_FALSE(a.Combine(nullptr, 0));
    EXPECT_EQ(a.GetHeight(0, 0), -2.0f);
    EXPECT_TRUE(a.HasSameGrid(&b));
    EXPECT_FALSE(a.HasSameGrid(&c));

    RecordingModel r(3, 3, 0.0, 0.0);
    ASSERT_TRUE(r.Combine(&b, 2));
    // One notification for the whole operation, not one for each cell, and without the flag for a
    // changed grid.
    EXPECT_EQ(r.changes, 1);
}

TEST(cmMeshModelTest, NormalsAtInnerCellsWithUnsetNeighbours)
{
    cmMeshModel m(5, 5, 10.0, 5.0); // cells 2 x 1
    for (int iy = 0; iy < 5; ++iy)
        for (int ix = 0; ix < 5; ++ix)
            m.SetHeight(ix, iy, float(ix) * 2.0f + float(iy)); // dz/dx = 1, dz/dy = 1
    geVector3 n;
    ASSERT_TRUE(m.GetNormalAt(2, 2, n, false));
    // tangents (4, 0, 4) and (0, 2, 2): cross (-8, -8, 8)
    EXPECT_DOUBLE_EQ(n.x, -8.0);
    EXPECT_DOUBLE_EQ(n.y, -8.0);
    EXPECT_DOUBLE_EQ(n.z, 8.0);
    ASSERT_TRUE(m.GetNormalAt(2, 2, n, true));
    EXPECT_NEAR(n.Length(), 1.0, 1e-12);
    // Border cells lack a neighbour on one side, so no normal is given there.
    for (auto [ix, iy] : {std::pair{0, 2}, std::pair{4, 2}, std::pair{2, 0}, std::pair{2, 4}})
        EXPECT_FALSE(m.GetNormalAt(ix, iy, n, false));

    // Without a cached minimum an unset neighbour takes the centre height over a shorter run.
    m.SetHeight(3, 2, kUnsetHeight); // right of (2,2): centre 6, left 4
    ASSERT_TRUE(m.GetNormalAt(2, 2, n, false));
    // tangent X (2, 0, 2), tangent Y (0, 2, 2): cross (-4, -4, 4)
    EXPECT_DOUBLE_EQ(n.x, -4.0);
    EXPECT_DOUBLE_EQ(n.z, 4.0);
    // With a cached minimum (0 after the positive-minimum rule) it takes that.
    float lo, hi;
    // Called here to fill the cache. The heights are the same as before, yet the normal changes,
    // because the unset neighbour is now replaced by the cached minimum.
    ASSERT_TRUE(m.GetZRange(lo, hi));
    ASSERT_TRUE(m.GetNormalAt(2, 2, n, false));
    // tangent X (4, 0, 0 - 4), tangent Y (0, 2, 2): cross (0*2 - (-4)*2, -(4*2), 8) = (8, -8, 8)
    EXPECT_DOUBLE_EQ(n.x, 8.0);
    EXPECT_DOUBLE_EQ(n.y, -8.0);
    EXPECT_DOUBLE_EQ(n.z, 8.0);
    m.SetHeight(2, 2, kUnsetHeight);
    EXPECT_FALSE(m.GetNormalAt(2, 2, n, false));
    // A flat spot gives the plain axes: (0, 0, 1).
    cmMeshModel flat(3, 3, 0.0, 0.0);
    flat.Fill(1.0f, true);
    ASSERT_TRUE(flat.GetNormalAt(1, 1, n, true));
    EXPECT_DOUBLE_EQ(n.z, 1.0);
}

TEST(cmMeshModelTest, ExtractAndCropKeepThePlacementOfTheBlock)
{
    RecordingModel m(40, 30, 80.0, 30.0); // cells 2 x 1
    m.SetOffset(100.0, 200.0, 5.0);
    FillRamp(m);

    struct Bounds
    {
        // Inclusive limits. Extracting needs at least two cells in both directions, while cropping
        // also accepts a single cell or row, so the two expected results differ for (3, 4, 3, 4)
        // and (2, 2, 3, 2).
        int x0, y0, x1, y1;
        bool extract, crop;
    };
    const Bounds cases[] = {
        {0, 0, 39, 29, true, true},  {3, 4, 3, 4, false, true},   {3, 4, 4, 5, true, true},
        {-1, 0, 5, 5, false, false}, {0, 0, 40, 5, false, false}, {0, 0, 5, 30, false, false},
        {5, 0, 4, 5, false, false},  {2, 2, 3, 2, false, true},
    };
    for (const Bounds& c : cases) {
        EXPECT_EQ(m.ExtractCells(c.x0, c.y0, c.x1, c.y1) != nullptr, c.extract) << c.x0 << " " << c.x1;
        // A new model for each case, since a successful crop changes the grid that later limits
        // refer to.
        RecordingModel copy(40, 30, 0.0, 0.0);
        EXPECT_EQ(copy.CropToCells(c.x0, c.y0, c.x1, c.y1), c.crop) << c.x0 << " " << c.x1;
    }

    // Columns 10 to 29 are 20 cells. The origin moves by 10 * 2 to 120 and by 5 * 1 to 205, so a
    // world position keeps its height: x = 121 lies halfway between cells 10 and 11 in both
    // models.
    std::unique_ptr<cmMeshModel> block = m.ExtractCells(10, 5, 29, 24);
    ASSERT_TRUE(block);
    EXPECT_NE(dynamic_cast<RecordingModel*>(block.get()), nullptr); // of the model's own class
    EXPECT_EQ(block->GetCellsX(), 20);
    EXPECT_EQ(block->GetTilesX(), 2);
    EXPECT_FLOAT_EQ(block->GetSizeX(), 40.0f);
    EXPECT_FLOAT_EQ(block->GetCellSizeY(), 1.0f);
    EXPECT_FLOAT_EQ(block->GetOriginX(), 120.0f);
    EXPECT_FLOAT_EQ(block->GetOriginY(), 205.0f);
    EXPECT_FLOAT_EQ(block->GetBaseZ(), 5.0f);
    EXPECT_EQ(block->GetHeight(0, 0), 10.0f + 500.0f);
    EXPECT_EQ(block->GetHeight(19, 19), 29.0f + 2400.0f);
    EXPECT_FLOAT_EQ(block->GetHeightAt(121.0, 205.0), m.GetHeightAt(121.0, 205.0));

    ASSERT_TRUE(m.CropToCells(10, 5, 10, 5)); // one cell
    EXPECT_EQ(m.GetCellsX(), 1);
    EXPECT_EQ(m.GetTilesY(), 1);
    EXPECT_FLOAT_EQ(m.GetOriginX(), 120.0f);
    EXPECT_FLOAT_EQ(m.GetSizeY(), 1.0f);
    EXPECT_EQ(m.GetHeight(0, 0), 510.0f);
    EXPECT_EQ(m.gridChanges, 1);
}

TEST(cmMeshModelTest, CloneSwapAndUnitConversion)
{
    RecordingModel m(18, 5, 36.0, 5.0);
    m.SetOffset(1.0, 2.0, 3.0);
    FillRamp(m);
    std::unique_ptr<cmMeshModel> same = m.Clone(true);
    ASSERT_TRUE(same);
    auto* rec = dynamic_cast<RecordingModel*>(same.get());
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->changes, 1);
    EXPECT_FLOAT_EQ(same->GetOriginY(), 2.0f);
    EXPECT_FLOAT_EQ(same->GetBaseZ(), 3.0f);
    EXPECT_FLOAT_EQ(same->GetCellSizeX(), 2.0f);
    EXPECT_EQ(same->GetHeight(17, 4), 417.0f);
    // The spare cells of the edge tiles stay unset in the copy.
    EXPECT_EQ(same->GetTile(1, 0).values[0 * 16 + 2], kUnsetHeight);
    std::unique_ptr<cmMeshModel> blank = m.Clone(false);
    EXPECT_TRUE(blank->IsEmpty());

    cmMeshModel other(2, 2, 0.0, 0.0);
    other.Fill(9.0f, true);
    EXPECT_FALSE(m.Swap(nullptr));
    // The swap exchanges grid, heights and placement between models of different sizes and
    // classes; the objects themselves stay where they are.
    ASSERT_TRUE(m.Swap(&other));
    EXPECT_EQ(m.GetCellsX(), 2);
    EXPECT_EQ(m.GetHeight(1, 1), 9.0f);
    EXPECT_EQ(other.GetHeight(17, 4), 417.0f);
    EXPECT_FLOAT_EQ(other.GetBaseZ(), 3.0f);

    float lo, hi;
    ASSERT_TRUE(other.GetZRange(lo, hi));
    other.SetHeight(0, 0, kUnsetHeight);
    // false multiplies sizes, origin and heights by 0.03937008 and true reverses it. Unset cells
    // must be left out, or scaling would turn the marker into an ordinary height. The way back is
    // compared with a tolerance because the float steps round.
    other.ConvertUnits(false);
    EXPECT_FLOAT_EQ(other.GetSizeX(), 36.0f * 0.03937008f);
    EXPECT_FLOAT_EQ(other.GetCellSizeX(), 2.0f * 0.03937008f);
    EXPECT_FLOAT_EQ(other.GetOriginX(), 0.03937008f);
    EXPECT_FLOAT_EQ(other.GetHeight(17, 4), 417.0f * 0.03937008f);
    EXPECT_EQ(other.GetHeight(0, 0), kUnsetHeight);
    other.ConvertUnits(true);
    EXPECT_NEAR(other.GetHeight(17, 4), 417.0f, 1e-3);

    geBox2 box;
    other.GetBoundingBox2D(box);
    EXPECT_NEAR(box.MinX(), 1.0, 1e-5);
    EXPECT_NEAR(box.MaxY(), 7.0, 1e-5);
}

TEST(cmMeshModelTest, WholeGridChangesKeepUnsetCells)
{
    RecordingModel m(4, 4, 0.0, 0.0);
    m.SetHeight(0, 0, 2.0f);
    m.SetHeight(1, 0, -3.0f);
    // Cleared so that the writes above do not count towards the two whole-grid changes that
    // follow.
    m.invalidations = 0;
    m.AddHeight(1.5f);
    m.ScaleHeights(2.0f);
    EXPECT_GE(m.invalidations, 2);
    // (2 + 1.5) * 2 = 7 and (-3 + 1.5) * 2 = -3: the order matters, as scaling first would give
    // 5.5.
    EXPECT_EQ(m.GetHeight(0, 0), 7.0f);
    EXPECT_EQ(m.GetHeight(1, 0), -3.0f);
    EXPECT_EQ(m.GetHeight(2, 0), kUnsetHeight);
    EXPECT_FALSE(m.IsEmpty());
    m.ReplaceUnset(0.5f);
    EXPECT_EQ(m.GetHeight(3, 3), 0.5f);
    EXPECT_EQ(m.GetHeight(0, 0), 7.0f);
    m.Fill(kUnsetHeight, true);
    EXPECT_TRUE(m.IsEmpty());
    cmMeshModel none;
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_FALSE(none.HasTiles());
}

TEST(cmMeshModelTest, MemorySizeCountsTileRecordsAndArrays)
{
    cmMeshModel m(32, 32, 0.0, 0.0); // 3 x 3 tiles
    double percent = 0.0;
    const int flat = m.GetMemorySize(&percent);
    EXPECT_EQ(flat, int(sizeof(cmMeshModel) + 9 * (4 + sizeof(cmMeshTile))));
    EXPECT_DOUBLE_EQ(percent, flat / (33.0 * 32.0 * 4.0 + sizeof(cmMeshModel)) * 100.0);
    m.SetHeight(0, 0, 1.0f);
    m.SetHeight(20, 20, 1.0f);
    // The two cells lie in different tiles, (0, 0) and (1, 1), and each tile gains an array of 256
    // floats, 1024 bytes.
    EXPECT_EQ(m.GetMemorySize(nullptr), flat + 2 * 1024);
}

TEST(cmMeshModelTest, FindUsedCellsBoundsTheHeightsThatDifferFromTheBackground)
{
    cmMeshModel m(40, 30, 0.0, 0.0);
    m.Fill(0.0f, true);
    int x0, y0, x1, y1, w, h;
    // When no cell differs, the result is false but the outputs are still set, to the whole grid,
    // and the margin of 2 has no effect.
    EXPECT_FALSE(m.FindUsedCells(0.0f, x0, y0, x1, y1, w, h, 2));
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(x1, 39);
    EXPECT_EQ(y1, 29);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);

    m.SetHeight(10, 20, 0.0000005f); // within the tolerance: not used
    m.SetHeight(12, 5, 1.0f);
    m.SetHeight(20, 8, -1.0f);
    ASSERT_TRUE(m.FindUsedCells(0.0f, x0, y0, x1, y1, w, h, 0));
    EXPECT_EQ(x0, 12);
    EXPECT_EQ(x1, 20);
    EXPECT_EQ(y0, 5);
    EXPECT_EQ(y1, 8);
    EXPECT_EQ(w, 9);
    EXPECT_EQ(h, 4);
    // The margin widens 12..20 to 6..26 and 5..8 to -1..14, and the -1 is then held at 0.
    ASSERT_TRUE(m.FindUsedCells(0.0f, x0, y0, x1, y1, w, h, 6));
    EXPECT_EQ(y0, 0); // clamped
    EXPECT_EQ(x0, 6);
    EXPECT_EQ(x1, 26);
    EXPECT_EQ(y1, 14);
    // With an unset background the set cells are the used ones; unset cells are used for any other background.
    cmMeshModel u(40, 30, 0.0, 0.0);
    u.SetHeight(33, 29, 1.0f);
    ASSERT_TRUE(u.FindUsedCells(kUnsetHeight, x0, y0, x1, y1, w, h, 0));
    EXPECT_EQ(x0, 33);
    EXPECT_EQ(y0, 29);
    EXPECT_FALSE(u.FindUsedCells(1.0f, x0, y0, x1, y1, w, h, 0));
    // The block found crops the surround away.
    ASSERT_TRUE(m.FindUsedCells(0.0f, x0, y0, x1, y1, w, h, 0));
    // The limits found are inclusive, as CropToCells expects, so they can be passed on unchanged.
    // Old cell (12, 5) becomes (0, 0).
    ASSERT_TRUE(m.CropToCells(x0, y0, x1, y1));
    EXPECT_EQ(m.GetCellsX(), 9);
    EXPECT_EQ(m.GetHeight(0, 0), 1.0f);
}

TEST(cmMeshModelTest, RenderToImageMapsTheRangeOntoPaletteIndexes)
{
    cmMeshModel m(4, 2, 0.0, 0.0);
    m.SetHeight(0, 0, 0.0f);
    m.SetHeight(1, 0, 5.0f);
    m.SetHeight(2, 0, 10.0f);
    m.SetHeight(3, 1, 2.5f);
    QImage wrongSize(4, 3, QImage::Format_Indexed8);
    QImage wrongDepth(4, 2, QImage::Format_RGB32);
    EXPECT_FALSE(m.RenderToImage(&wrongSize, 1, 255, RGB(255, 0, 0), RGB(1, 2, 3)));
    EXPECT_FALSE(m.RenderToImage(&wrongDepth, 1, 255, RGB(255, 0, 0), RGB(1, 2, 3)));
    EXPECT_FALSE(m.RenderToImage(nullptr, 1, 255, RGB(255, 0, 0), RGB(1, 2, 3)));

    QImage image(4, 2, QImage::Format_Indexed8);
    // The index is 1 + height * (11 - 1) / 10 with the fraction dropped, so 2.5 gives 3.5 and then
    // 3. Index 0 stays free for unset cells and has a fully transparent colour.
    ASSERT_TRUE(m.RenderToImage(&image, 1, 11, RGB(255, 128, 0), RGB(10, 20, 30)));
    // Range 0..10 over indexes 1..11: a step of 1 per unit. Cell row 0 is the bottom row of the image.
    EXPECT_EQ(image.pixelIndex(0, 1), 1);
    EXPECT_EQ(image.pixelIndex(1, 1), 6);
    EXPECT_EQ(image.pixelIndex(2, 1), 11);
    EXPECT_EQ(image.pixelIndex(3, 1), 0); // unset
    EXPECT_EQ(image.pixelIndex(3, 0), 3);
    ASSERT_EQ(image.colorCount(), 256);
    EXPECT_EQ(image.color(0), qRgba(10, 20, 30, 0));
    EXPECT_EQ(image.color(255), qRgba(255, 128, 0, 255));
    EXPECT_EQ(image.color(51), qRgba(51, 128 * 51 / 255, 0, 255));
    // Beyond the last index it stops at 255.
    ASSERT_TRUE(m.RenderToImage(&image, 200, 210, RGB(255, 255, 255), 0));
    EXPECT_EQ(image.pixelIndex(2, 1), 210);
    // Height 10 would map to 260, which does not fit an 8-bit index, so it must stop at 255 and
    // not wrap round to a low colour.
    ASSERT_TRUE(m.RenderToImage(&image, 250, 260, RGB(255, 255, 255), 0));
    EXPECT_EQ(image.pixelIndex(2, 1), 255);
    // A flat model takes the range 0..1.
    cmMeshModel flat(4, 2, 0.0, 0.0);
    // The lowest and highest heights are both 0 here, a span that cannot be divided by. With 0..1
    // in its place, the height maps to the first index.
    flat.Fill(0.0f, true);
    ASSERT_TRUE(flat.RenderToImage(&image, 1, 101, RGB(255, 255, 255), 0));
    EXPECT_EQ(image.pixelIndex(0, 0), 1);
}

TEST(cmMeshModelTest, FailedAllocationsLeaveAModelWithoutTiles)
{
    // A negative count does not throw; it leaves a model without tiles. Callers check HasTiles,
    // and the queries below must answer with false, null or the unset height.
    cmMeshModel negative(-5, 3, 0.0, 0.0);
    EXPECT_FALSE(negative.HasTiles());
    EXPECT_EQ(negative.Clone(true), nullptr);
    EXPECT_EQ(negative.CreateModel(-1, -1, 1, 1), nullptr);
    float lo, hi;
    EXPECT_FALSE(negative.GetZRange(lo, hi));
    EXPECT_EQ(negative.GetHeightAt(0.0, 0.0), kUnsetHeight);
    EXPECT_FALSE(negative.CropToCells(0, 0, 0, 0));
}

} // namespace
