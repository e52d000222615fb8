// kfxtool job-transform run as a user runs it: the drawing's transform between two job blocks, and its refusals.

#include "tests/support/kfxToolRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Each case runs the command and checks the first two rows of the printed matrix by hand-worked
// numbers. With ratios 400/200 = 2 and 300/100 = 3 the scale is 2, and the offset 10 - 2*10 = -10,
// 20 - 2*20 = -20 keeps the point (10, 20) in place. Centring takes the middle of the box
// 20,30,60,70, which is (40, 50), to (80 + 130, 100 + 70) = (210, 170), the middle of a 400 x 300
// block starting at (10, 20).
TEST(kfxJobTransformCommand, TheDrawingsTransformBetweenTwoBlocks)
{
    struct Case
    {
        const char* what;
        QStringList args;
        double m[6]; // m00 m01 m02 / m10 m11 m12
        bool identity;
    };
    const Case cases[] = {
        {"inches to millimetres, converted",
         {"--from", "inch,10,10", "--to", "mm,254,254", "--convert"},
         {25.4, 0, 0, 0, 25.4, 0},
         false},
        {"inches to millimetres, relabelled", {"--from", "inch,10,10", "--to", "mm,10,10"}, {1, 0, 0, 0, 1, 0}, true},
        {"scaled by the smaller ratio about the datum",
         {"--from", "mm,200,100,0,10,20", "--to", "mm,400,300,0,10,20", "--scale"},
         {2, 0, -10, 0, 2, -20},
         false},
        {"scaled and centred",
         {"--from", "mm,200,100,0,10,20", "--to", "mm,400,300,0,10,20", "--scale", "--centre", "20,30,60,70"},
         {2, 0, 130, 0, 2, 70},
         false},
        {"centred on a block whose centre is its datum",
         {"--from", "mm,100,100,4,0,0", "--to", "mm,100,100,4,0,0", "--centre", "10,10,30,50"},
         {1, 0, -20, 0, 1, -30},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const kfxToolRun r = kfxRunTool(QStringList{QStringLiteral("job-transform")} + c.args);
        ASSERT_EQ(r.status, 0) << r.err.constData();
        const QJsonObject out = QJsonDocument::fromJson(r.out).object();
        const QJsonArray rows = out.value(QStringLiteral("matrix")).toArray();
        ASSERT_EQ(rows.size(), 3);
        // The expected values lie row by row, so i = 5 is row 1, column 2, the y offset.
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(rows[i / 3].toArray()[i % 3].toDouble(), c.m[i], 1e-9) << i;
        EXPECT_EQ(rows[2].toArray(), (QJsonArray{0, 0, 1}));
        EXPECT_EQ(out.value(QStringLiteral("identity")).toBool(), c.identity);
    }
}

TEST(kfxJobTransformCommand, RefusesBadBlocks)
{
    // In order: a zero width, a unit other than mm or inch, a fourth field of 5 where 4 is
    // accepted above, no target block, and a box whose second corner lies below its first.
    const QStringList bad[] = {
        {"--from", "mm,0,10", "--to", "mm,10,10"},
        {"--from", "cm,10,10", "--to", "mm,10,10"},
        {"--from", "mm,10,10,5,0,0", "--to", "mm,10,10"},
        {"--from", "mm,10,10"},
        {"--from", "mm,10,10", "--to", "mm,10,10", "--centre", "5,5,1,1"},
    };
    for (const QStringList& args : bad) {
        const kfxToolRun r = kfxRunTool(QStringList{QStringLiteral("job-transform")} + args);
        EXPECT_EQ(r.status, 2) << args.join(u' ').toStdString();
        // A refusal must leave standard output empty, so that a caller reading JSON never gets
        // half a result.
        EXPECT_TRUE(r.out.isEmpty());
    }
}

} // namespace
