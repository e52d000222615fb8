// The base curve and its walker: tables, moves with and without wrapping, the end rules, points and normals.

#include "drawing/txtBaseCurve.h"
#include "drawing/txtCurveWalker.h"
#include "geometry/vdContour.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "tests/support/kfxToolRun.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace {

// The closed square 10 x 10 walked anticlockwise from the origin: length 40.
std::unique_ptr<vdContour> Square()
{
    auto c = std::make_unique<vdContour>(-1, 0.001);
    c->AppendPoint(0.0, 0.0);
    c->LineTo(10.0, 0.0);
    c->LineTo(10.0, 10.0);
    c->LineTo(0.0, 10.0);
    // Returning to the first point closes the contour and gives the fourth segment. The segments
    // start at lengths 0, 10, 20 and 30, and the expected positions in the tests below rest on
    // these numbers.
    c->LineTo(0.0, 0.0);
    return c;
}

TEST(txtBaseCurve, TablesFromPointsAndContours)
{
    // The ends are 3 apart in x and 4 in y, so the length is 5, and the midpoint's x is (1 + 4) /
    // 2 = 2.5.
    txtBaseCurve line(gePoint2(1, 1), gePoint2(4, 5));
    ASSERT_EQ(line.GetSegmentCount(), 1);
    EXPECT_DOUBLE_EQ(line.GetLength(), 5.0);
    EXPECT_DOUBLE_EQ(line.GetMidPoint().x, 2.5);
    EXPECT_DOUBLE_EQ(line.GetEndPoint().y, 5.0);
    auto square = Square();
    txtBaseCurve curve(square.get());
    EXPECT_EQ(curve.GetSegmentCount(), 4);
    EXPECT_DOUBLE_EQ(curve.GetLength(), 40.0);
    std::unique_ptr<txtBaseCurve> copy(curve.Clone());
    EXPECT_DOUBLE_EQ(copy->GetLength(), 40.0);
    // A null contour is accepted and gives a curve with no segments, for which BuildTables returns
    // false.
    txtBaseCurve none(static_cast<const vdContour*>(nullptr));
    EXPECT_EQ(none.GetSegmentCount(), 0);
    EXPECT_FALSE(none.BuildTables());

    // The storing archive is closed and gone before the file is rewound, so that loading starts
    // from a complete stream.
    fwMemFile file;
    {
        fwArchive ar(&file, fwArchive::store);
        ar.WriteObject(&curve);
        ar.Close();
    }
    file.SeekToBegin();
    fwArchive ar(&file, fwArchive::load);
    std::unique_ptr<txtBaseCurve> back(ar.ReadObjectOf<txtBaseCurve>());
    ASSERT_TRUE(back);
    EXPECT_DOUBLE_EQ(back->GetLength(), 40.0); // the tables are rebuilt

    // The stream holds nothing but the version number 2, so Serialize has to refuse it on that
    // number alone. A return without an exception ends in FAIL().
    fwMemFile bad;
    const int32_t version = 2;
    bad.Write(&version, 4);
    bad.SeekToBegin();
    fwArchive badAr(&bad, fwArchive::load);
    txtBaseCurve target;
    try {
        target.Serialize(badAr);
        FAIL();
    } catch (const fwTextException& e) {
        EXPECT_STREQ(e.what(), "txtBaseCurve::Serialize - wrong version");
    }
}

TEST(txtCurveWalker, MovesWrappingAndEnds)
{
    auto square = Square();
    txtBaseCurve curve(square.get());
    struct Case
    {
        // The walker is first brought to `from`, then moved by `move`; the last three fields are
        // what it must report afterwards.
        double from;
        double move;
        bool wrap;
        bool result;
        double position;
        int segment;
    };
    // With wrapping, whole rounds of 40 drop out: 39 + 3 = 42 gives 2, 5 - 86 = -81 gives 39 after
    // three rounds, and 1e9 is exactly 25,000,000 rounds, which leaves 1.5. Without wrapping the
    // position is held within 0 to 40, and the result is false only if the move would go beyond an
    // end; landing exactly on 40 is still true.
    const Case cases[] = {
        {39, 3, true, true, 2, 0},    // past the end of a closed curve, wrapped
        {39, 3, false, false, 40, 3}, // stops at the end
        {39, 1, false, true, 40, 3},  // exactly to the end
        {15, 0, false, true, 15, 1},  // no move
        {15, 10, false, true, 25, 2}, // on to the start of the next segment's inside
        {20, 0.0001, false, true, 20.0001, 2},
        {10, 0, false, true, 10, 1}, // at a segment end: the next segment
        {15, -10, false, true, 5, 0},
        {5, -6, false, false, 0, 0}, // past the start
        {5, -6, true, true, 39, 3},  // wrapped backwards
        {5, -86, true, true, 39, 3}, // more than twice round
        {1, 1e9 + 0.5, true, true, 1.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " by " << c.move << (c.wrap ? " wrap" : ""));
        txtCurveWalker walker;
        ASSERT_TRUE(walker.Init(&curve, 0.0, txtCurveWalker::kStart));
        // Every `from` lies inside the curve, so this first move has to succeed without wrapping.
        ASSERT_TRUE(walker.Move(c.from, false));
        EXPECT_EQ(walker.Move(c.move, c.wrap), c.result);
        EXPECT_NEAR(walker.GetPosition(), c.position, 1e-9);
        EXPECT_EQ(walker.GetSegment(), c.segment);
        // The distance within the segment follows from the segment chosen: position 10 belongs to
        // segment 1 at distance 0, but 40 has no next segment and stays in segment 3 at distance
        // 10.
        EXPECT_NEAR(walker.GetWithin(), c.position - 10.0 * c.segment, 1e-9);
    }
}

TEST(txtCurveWalker, ModesPointsAndLeftNormals)
{
    auto square = Square();
    txtBaseCurve curve(square.get());
    txtCurveWalker walker;
    // A mode outside the known ones makes Init return false.
    EXPECT_FALSE(walker.Init(&curve, 1.0, 3));
    ASSERT_TRUE(walker.Init(&curve, 1.0, txtCurveWalker::kMiddle));
    EXPECT_DOUBLE_EQ(walker.GetPosition(), 20.0);
    ASSERT_TRUE(walker.Init(&curve, 1.0, txtCurveWalker::kEnd));
    EXPECT_DOUBLE_EQ(walker.GetPosition(), 40.0);
    EXPECT_EQ(walker.GetSegment(), 3);
    // Reset takes a new position and mode but keeps the offset of 1 given to Init, which the
    // points below show.
    ASSERT_TRUE(walker.Reset(5.0, txtCurveWalker::kStart));
    gePoint2 p = walker.GetPoint(); // along +x: the offset goes up
    EXPECT_DOUBLE_EQ(p.x, 5.0);
    EXPECT_DOUBLE_EQ(p.y, 1.0);
    // From 5 the walker gets to 15, halfway up the right side at (10, 5); the offset of 1 along
    // the normal (-1, 0) gives (9, 5).
    ASSERT_TRUE(walker.Move(10.0, false)); // along +y: the left normal is -x
    const geVector2 n = walker.GetNormal();
    EXPECT_DOUBLE_EQ(n.x, -1.0);
    EXPECT_DOUBLE_EQ(n.y, 0.0);
    p = walker.GetPoint();
    EXPECT_DOUBLE_EQ(p.x, 9.0);
    EXPECT_DOUBLE_EQ(p.y, 5.0);

    // The directory is removed when this object goes out of scope, so it has to outlive the tool
    // run that reads the fixture.
    QTemporaryDir dir;
    const QString fixture = dir.filePath(QStringLiteral("line.fix"));
    QFile f(fixture);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Two lines of 10 at a right angle, left open, make a curve of length 20.
    f.write("contour open\n  p 0 0 0\n  l 10 0 0\n  l 10 10 0\nend\n");
    f.close();
    kfxToolRun run =
        kfxRunTool({QStringLiteral("curve-walk"), fixture, QStringLiteral("--offset"), QStringLiteral("2"),
                    QStringLiteral("--mode"), QStringLiteral("2"), QStringLiteral("--moves"), QStringLiteral("-5,30")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QJsonArray states = QJsonDocument::fromJson(run.out).array();
    // One state for the start, here the middle at 10, and one after each of the two moves.
    ASSERT_EQ(states.size(), 3);
    EXPECT_EQ(states[0].toObject().value(QStringLiteral("position")).toDouble(), 10.0);
    // 10 - 5 = 5 lies on the first line, and the offset of 2 lifts the point to (5, 2).
    const QJsonObject back = states[1].toObject();
    EXPECT_TRUE(back.value(QStringLiteral("result")).toBool());
    EXPECT_EQ(back.value(QStringLiteral("point")).toArray()[0].toDouble(), 5.0);
    EXPECT_EQ(back.value(QStringLiteral("point")).toArray()[1].toDouble(), 2.0);
    // The moves add up: 5 + 30 = 35 is past the end, so the walker stops at 20 with a false
    // result, and the normal is that of the second line, which runs along +y.
    const QJsonObject past = states[2].toObject();
    EXPECT_FALSE(past.value(QStringLiteral("result")).toBool());
    EXPECT_EQ(past.value(QStringLiteral("position")).toDouble(), 20.0);
    EXPECT_EQ(past.value(QStringLiteral("normal")).toArray()[0].toDouble(), -1.0);
}

} // namespace
