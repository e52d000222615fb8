// The archive form of points, boxes and matrices.
#include "geometry/geArchive.h"
#include "geometry/geBox2.h"
#include "geometry/geMatrix3.h"
#include "geometry/geMatrix4.h"
#include "geometry/gePoint2.h"
#include "geometry/gePoint3.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "tests/support/kfxArchiveBytes.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

namespace {

using kfxArchiveBytes::Bytes;

using kfxArchiveBytes::Load;
using kfxArchiveBytes::Store;

// Turns hex text into bytes, two digits at a time. Spaces may stand only between pairs: "00 F8"
// gives the bytes 0x00 and 0xF8.
Bytes Hex(const std::string& hex)
{
    Bytes out;
    for (size_t i = 0; i < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

// Little-endian bytes of doubles, for hand-made records.
Bytes Doubles(std::initializer_list<double> values)
{
    Bytes out;
    for (double v : values) {
        // Copies the double as the host holds it, so the result is little-endian on a
        // little-endian host, and values such as DBL_MAX come through bit for bit.
        uint8_t b[8];
        std::memcpy(b, &v, 8);
        out.insert(out.end(), b, b + 8);
    }
    return out;
}

// Each constant is one double with its lowest byte first: 1.0 is 0x3FF0000000000000, so its text
// ends in F03F.
const char* const kOne = "000000000000F03F";
const char* const kTwo = "0000000000000040";
const char* const kThree = "0000000000000840";
const char* const kFour = "0000000000001040";
const char* const kMax = "FFFFFFFFFFFFEF7F"; // DBL_MAX

// Pins the exact bytes of each type. A change of field order or width shows here even when writer
// and reader still agree with each other.
TEST(geArchive, GoldenBytes)
{
    gePoint2 p2(1.5, -2.0);
    EXPECT_EQ(Store([&](fwArchive& ar) { SerializePoint2(p2, ar); }), Hex("000000000000F83F 00000000000000C0"));

    gePoint3 p3(0.5, 3.0, -0.25);
    EXPECT_EQ(Store([&](fwArchive& ar) { SerializePoint3(p3, ar); }),
              Hex("000000000000E03F 0000000000000840 000000000000D0BF"));

    // Minimum point, then maximum point.
    geBox2 box(gePoint2(3, 4), gePoint2(1, 2));
    // The box was built from (3, 4) and (1, 2); its corners are sorted at construction, so the
    // record holds 1, 2, 3, 4.
    EXPECT_EQ(Store([&](fwArchive& ar) { SerializeBox2(box, ar); }), Hex(std::string(kOne) + kTwo + kThree + kFour));

    geBox2 empty;
    // An empty box has no flag of its own in the record; four DBL_MAX values stand for it.
    EXPECT_EQ(Store([&](fwArchive& ar) { SerializeBox2(empty, ar); }), Hex(std::string(kMax) + kMax + kMax + kMax));

    // Row by row: m01 follows m00.
    geMatrix3 m3(geVector3(1, 2, 3), geVector3(4, 5, 6), geVector3(7, 8, 9));
    EXPECT_EQ(Store([&](fwArchive& ar) { SerializeMatrix3(m3, ar); }),
              Hex("000000000000F03F 0000000000000040 0000000000000840 0000000000001040 0000000000001440 "
                  "0000000000001840 0000000000001C40 0000000000002040 0000000000002240"));

    // The elements run from 1 to 16, all different, so exchanging rows and columns would change
    // the bytes.
    double e[16];
    for (int i = 0; i < 16; ++i)
        e[i] = i + 1;
    geMatrix4 m4(e, false);
    EXPECT_EQ(Store([&](fwArchive& ar) { SerializeMatrix4(m4, ar); }),
              Hex("000000000000F03F 0000000000000040 0000000000000840 0000000000001040 0000000000001440 "
                  "0000000000001840 0000000000001C40 0000000000002040 0000000000002240 0000000000002440 "
                  "0000000000002640 0000000000002840 0000000000002A40 0000000000002C40 0000000000002E40 "
                  "0000000000003040"));
}

// Writes all five types between two int32_t markers. The six offsets give five differences, the
// record sizes: 2, 3, 4, 9 and 16 doubles of 8 bytes.
TEST(geArchive, SizesInsideARecord)
{
    gePoint2 p2(1, 2);
    gePoint3 p3(1, 2, 3);
    geBox2 b(gePoint2(0, 0), gePoint2(1, 1));
    geMatrix3 m3(geVector3(1, 0, 0), geVector3(0, 1, 0), geVector3(0, 0, 1));
    geMatrix4 m4;
    std::vector<uint64_t> offsets;
    const Bytes bytes = Store([&](fwArchive& ar) {
        ar << int32_t(7);
        offsets.push_back(ar.Offset());
        SerializePoint2(p2, ar);
        offsets.push_back(ar.Offset());
        SerializePoint3(p3, ar);
        offsets.push_back(ar.Offset());
        SerializeBox2(b, ar);
        offsets.push_back(ar.Offset());
        SerializeMatrix3(m3, ar);
        offsets.push_back(ar.Offset());
        SerializeMatrix4(m4, ar);
        offsets.push_back(ar.Offset());
        ar << int32_t(-1);
    });
    ASSERT_EQ(offsets.size(), 6u);
    const uint64_t sizes[] = {16, 24, 32, 72, 128};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(offsets[i + 1] - offsets[i], sizes[i]) << i;
    // The geometry takes 272 bytes and the two markers 8, so a total of 280 leaves no room for
    // tags or padding between the fields.
    EXPECT_EQ(bytes.size(), 4u + 16 + 24 + 32 + 72 + 128 + 4);

    // And they read back in place, the trailing value intact.
    gePoint2 q2;
    gePoint3 q3;
    geBox2 c;
    geMatrix3 n3;
    // Starts as the identity, so the DBL_MAX elements checked at the end can only have come from
    // the archive.
    geMatrix4 n4(geVector4(1, 0, 0, 0), geVector4(0, 1, 0, 0), geVector4(0, 0, 1, 0), geVector4(0, 0, 0, 1));
    int32_t head = 0, tail = 0;
    Load(bytes, [&](fwArchive& ar) {
        ar >> head;
        SerializePoint2(q2, ar);
        SerializePoint3(q3, ar);
        SerializeBox2(c, ar);
        SerializeMatrix3(n3, ar);
        SerializeMatrix4(n4, ar);
        ar >> tail;
        // Nothing may be left over: a reader that took too little or too much would also spoil the
        // tail marker.
        EXPECT_TRUE(ar.AtEnd());
    });
    EXPECT_EQ(head, 7);
    EXPECT_EQ(tail, -1);
    EXPECT_EQ(q2.y, 2.0);
    EXPECT_EQ(q3.z, 3.0);
    EXPECT_FALSE(b != c);
    EXPECT_TRUE(n3.IsIdentity(0.0));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(n4[i][j], DBL_MAX); // the invalid matrix survives as it is
}

TEST(geArchive, MatricesRoundTripExactly)
{
    // Values that a detour through float or rounded text could change: a negative zero, a
    // subnormal (-1e-310), both ends of the range and fractions without an exact binary form.
    const double awkward[9] = {0.1, -0.0, 1e-300, 1e300, -3.75, DBL_MAX, 2.0 / 3.0, -1e-310, 42};
    geMatrix3 m(geVector3(awkward[0], awkward[1], awkward[2]), geVector3(awkward[3], awkward[4], awkward[5]),
                geVector3(awkward[6], awkward[7], awkward[8]));
    const Bytes bytes = Store([&](fwArchive& ar) { SerializeMatrix3(m, ar); });
    geMatrix3 back;
    Load(bytes, [&](fwArchive& ar) { SerializeMatrix3(back, ar); });
    // Compares bytes, because -0.0 == 0.0 would hide a lost sign. Element [i][j] came from
    // awkward[3 * i + j], so [2][1] must match awkward[7], which is -1e-310.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(std::memcmp(&back[i][j], &awkward[3 * i + j], 8), 0) << i << "," << j;
}

// The cases expect a corner with DBL_MAX in either coordinate to be dropped whole, and the
// remaining corners to be merged into an empty box, which also sorts them. So {1, DBL_MAX, 3, 4}
// loses its minimum and becomes the point box 3, 4, 3, 4; with both corners dropped, the box is
// empty.
TEST(geArchive, BoxReadingRule)
{
    struct Case
    {
        const char* what;
        Bytes stored;
        bool invalid;
        double minX, minY, maxX, maxY;
    };
    const Case cases[] = {
        {"ordinary box", Doubles({1, 2, 3, 4}), false, 1, 2, 3, 4},
        {"empty box", Doubles({DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX}), true, DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX},
        {"swapped corners", Doubles({5, 6, 1, 2}), false, 1, 2, 5, 6},
        {"mixed corners", Doubles({5, 2, 1, 6}), false, 1, 2, 5, 6},
        {"unset minimum", Doubles({DBL_MAX, DBL_MAX, 3, 4}), false, 3, 4, 3, 4},
        {"unset maximum", Doubles({3, 4, DBL_MAX, DBL_MAX}), false, 3, 4, 3, 4},
        {"minimum with only y unset", Doubles({1, DBL_MAX, 3, 4}), false, 3, 4, 3, 4},
        {"maximum with only x unset", Doubles({1, 2, DBL_MAX, 4}), false, 1, 2, 1, 2},
        {"both corners half unset", Doubles({1, DBL_MAX, DBL_MAX, 4}), true, DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX},
        {"a point box", Doubles({-7, 8, -7, 8}), false, -7, 8, -7, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A reader that merged into the old contents would fail here: the ordinary box would come
        // out with a maximum of 200 instead of 3 and 4.
        geBox2 box(gePoint2(100, 100), gePoint2(200, 200)); // replaced by what is read
        Load(c.stored, [&](fwArchive& ar) { SerializeBox2(box, ar); });
        EXPECT_EQ(box.IsInvalid(), c.invalid);
        EXPECT_EQ(box.MinX(), c.minX);
        EXPECT_EQ(box.MinY(), c.minY);
        EXPECT_EQ(box.MaxX(), c.maxX);
        EXPECT_EQ(box.MaxY(), c.maxY);
    }

    // An empty box survives a write and a read as empty.
    geBox2 empty;
    const Bytes bytes = Store([&](fwArchive& ar) { SerializeBox2(empty, ar); });
    // Valid beforehand, so its being empty afterwards is the work of the read.
    geBox2 back(gePoint2(0, 0), gePoint2(1, 1));
    Load(bytes, [&](fwArchive& ar) { SerializeBox2(back, ar); });
    EXPECT_TRUE(back.IsInvalid());
    EXPECT_EQ(back.MaxY(), DBL_MAX);
}

// A failed read must leave its target as it was, so a reader has to have the whole record before
// it assigns anything. Otherwise a point with 8 of its 16 bytes would get a new x and then throw.
TEST(geArchive, TruncatedDataThrowsAndKeepsTheValue)
{
    struct Case
    {
        const char* what;
        size_t available;
        void (*read)(fwArchive&);
    };
    // Static, because the lambdas in the table are stored as plain function pointers and so can't
    // capture; they can use static locals without a capture.
    static gePoint2 p2;
    static gePoint3 p3;
    static geBox2 box;
    static geMatrix3 m3;
    static geMatrix4 m4;
    const Case cases[] = {
        {"point2, 8 of 16 bytes", 8, [](fwArchive& ar) { SerializePoint2(p2, ar); }},
        {"point2, 15 of 16 bytes", 15, [](fwArchive& ar) { SerializePoint2(p2, ar); }},
        {"point3, 16 of 24 bytes", 16, [](fwArchive& ar) { SerializePoint3(p3, ar); }},
        {"box2, 24 of 32 bytes", 24, [](fwArchive& ar) { SerializeBox2(box, ar); }},
        {"box2, 8 of 32 bytes", 8, [](fwArchive& ar) { SerializeBox2(box, ar); }},
        {"matrix3, 71 of 72 bytes", 71, [](fwArchive& ar) { SerializeMatrix3(m3, ar); }},
        {"matrix4, 127 of 128 bytes", 127, [](fwArchive& ar) { SerializeMatrix4(m4, ar); }},
        {"matrix4, nothing", 0, [](fwArchive& ar) { SerializeMatrix4(m4, ar); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The targets are shared by all the cases, so each round sets them afresh before it reads.
        p2.Set(9, 9);
        p3.Set(9, 9, 9);
        box = geBox2(gePoint2(9, 9), gePoint2(10, 10));
        m3 = geMatrix3(geVector3(9, 9, 9), geVector3(9, 9, 9), geVector3(9, 9, 9));
        m4 = geMatrix4(geVector4(9, 9, 9, 9), geVector4(9, 9, 9, 9), geVector4(9, 9, 9, 9), geVector4(9, 9, 9, 9));
        // Eight bytes of 0x11 don't make 9.0 or 10.0, so an overwritten element would show in the
        // checks below.
        const Bytes bytes(c.available, 0x11);
        EXPECT_THROW(Load(bytes, c.read), fwArchiveException);
        EXPECT_EQ(p2.x, 9.0);
        EXPECT_EQ(p2.y, 9.0);
        EXPECT_EQ(p3.x, 9.0);
        EXPECT_EQ(box.MinX(), 9.0);
        EXPECT_EQ(box.MaxY(), 10.0);
        // One element per row is enough. With 71 bytes there are 8 whole doubles, so a reader that
        // assigned as it went would already have replaced the first element of all three rows.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(m3[i][0], 9.0);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(m4[i][3], 9.0);
    }
}

} // namespace
