// The material block drawables drawn into a recording view, and kfxtool material-drawable.

#include "../support/kfxToolRun.h"
#include "machining/mcDrawableMaterialBlock.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcRecordingDrawView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <tuple>

namespace {

using Call = mcRecordingDrawView::Call;

// Returns the block by value. The drawables are given its address, so a test has to keep it in a
// local variable that outlives them. The check is an EXPECT because the ASSERT macros return
// without a value and can't be used in a function that returns one.
mcMaterialBlock Block(double w, double h, double t, mcMBXYOrigin xy, mcMBZOrigin z)
{
    mcMaterialBlock b;
    EXPECT_TRUE(b.SetBlock(true, w, h, t, xy, gePoint2(0, 0), z));
    return b;
}

// Expects four calls in a fixed order: the pen, the depth test on, one strip and the depth test
// off again, so that the setting doesn't leak into whatever is drawn next.
TEST(MaterialDrawable, FlatBlockDrawsItsTwelveEdgesWithTheDepthTestOn)
{
    mcMaterialBlock block = Block(100, 50, 20, CENTRE, Z_TOP);
    mcDrawableMaterialBlock d(&block);
    EXPECT_EQ(d.GetColour(), RGB(0, 0, 80));
    mcRecordingDrawView view;
    ASSERT_TRUE(d.Draw(&view));
    const auto& calls = view.GetCalls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].kind, Call::pen);
    EXPECT_EQ(calls[0].colour, RGB(0, 0, 80));
    EXPECT_EQ(calls[1].kind, Call::depthTest);
    EXPECT_TRUE(calls[1].on);
    EXPECT_EQ(calls[2].kind, Call::strip);
    EXPECT_EQ(calls[3].kind, Call::depthTest);
    EXPECT_FALSE(calls[3].on);
    // The strip walks every one of the twelve edges of (-50, -25, -20) .. (50, 25, 0) and nothing else.
    const std::vector<gePoint3>& p = calls[2].points;
    // Three edges meet at each of the eight corners, so one unbroken strip can't cover the box
    // without repeats. It has to walk three edges twice: 12 + 3 = 15 segments, which takes 16
    // points.
    ASSERT_EQ(p.size(), 16u);
    // Holds each edge with its smaller end first, so an edge walked again, in either direction, is
    // counted once.
    std::set<std::tuple<double, double, double, double, double, double>> edges;
    for (size_t i = 1; i < p.size(); ++i) {
        const gePoint3 a = p[i - 1];
        const gePoint3 b = p[i];
        for (double v : {a.x, b.x})
            EXPECT_TRUE(v == -50 || v == 50);
        for (double v : {a.y, b.y})
            EXPECT_TRUE(v == -25 || v == 25);
        for (double v : {a.z, b.z})
            EXPECT_TRUE(v == -20 || v == 0);
        // Exactly one coordinate may change between neighbouring points. Two or three would be a
        // diagonal, and none would be a segment of length zero.
        EXPECT_EQ(int(a.x != b.x) + int(a.y != b.y) + int(a.z != b.z), 1) << "not an edge at " << i;
        edges.insert(
            std::min(std::make_tuple(a.x, a.y, a.z, b.x, b.y, b.z), std::make_tuple(b.x, b.y, b.z, a.x, a.y, a.z)));
    }
    EXPECT_EQ(edges.size(), 12u);
    EXPECT_EQ(d.GetBoundingBox().MinX(), -50);
    EXPECT_EQ(d.GetBoundingBox().MaxZ(), 0);
    // The job setup changes the block: the next drawing measures it again.
    ASSERT_TRUE(block.SetThickness(30));
    // The box is measured by Draw and kept until the next one, so after the thickness change it
    // still ends at -20. Code that needs the current box has to draw first.
    EXPECT_EQ(d.GetBoundingBox().MinZ(), -20);
    mcRecordingDrawView again;
    ASSERT_TRUE(d.Draw(&again));
    EXPECT_EQ(d.GetBoundingBox().MinZ(), -30);
}

// Separates two cases: without a view Draw reports failure, while a block that was not set counts
// as success and simply records no calls.
TEST(MaterialDrawable, WithoutAViewOrABlockNothingIsDrawn)
{
    mcMaterialBlock unset;
    mcDrawableMaterialBlock flat(&unset);
    mcDrawableWrappedMaterialBlock wrapped(&unset, 1);
    EXPECT_FALSE(flat.Draw(nullptr));
    EXPECT_FALSE(wrapped.Draw(nullptr));
    mcRecordingDrawView view;
    EXPECT_TRUE(flat.Draw(&view));
    EXPECT_TRUE(wrapped.Draw(&view));
    EXPECT_TRUE(view.GetCalls().empty());
    // The boxes are invalid, not boxes of size zero at the origin, so a caller can tell that there
    // is nothing to include in the extents.
    EXPECT_TRUE(flat.GetBoundingBox().IsInvalid());
    EXPECT_TRUE(wrapped.GetBoundingBox().IsInvalid());
    EXPECT_EQ(wrapped.GetDiameter(), 0.0);
}

// The thickness of 20 is used as the radius, which gives a diameter of 40. Mode 1 lays the axis
// along y with the block's 50 as its length, and mode 2 along x with 100.
TEST(MaterialDrawable, WrappedBlockIsACylinderOfRadiusThickness)
{
    mcMaterialBlock block = Block(100, 50, 20, BLC, Z_BOTTOM); // (0, 0, 0) .. (100, 50, 20)
    struct Case
    {
        int mode;
        bool valid;
        double diameter;
        double box[6];
    };
    // The round part of the box runs from -20 to 20 about an axis through zero, although the block
    // itself lies between 0 and 20 in z. Modes 0 and 3 bound the valid range from both sides.
    const Case cases[] = {
        {1, true, 40, {-20, 0, -20, 20, 50, 20}},
        {2, true, 40, {0, -20, -20, 100, 20, 20}},
        {0, false, 0, {}},
        {3, false, 0, {}},
    };
    for (const Case& c : cases) {
        mcDrawableWrappedMaterialBlock d(&block, c.mode);
        d.SetColour(RGB(200, 200, 200));
        EXPECT_EQ(d.IsValid(), c.valid) << c.mode;
        EXPECT_EQ(d.GetDiameter(), c.diameter) << c.mode;
        mcRecordingDrawView view;
        EXPECT_TRUE(d.Draw(&view));
        const geBox3& box = d.GetBoundingBox();
        // An invalid mode is no drawing error: Draw has returned true above, but it leaves no
        // calls and no box, so the strip checks below don't apply.
        if (!c.valid) {
            EXPECT_TRUE(view.GetCalls().empty()) << c.mode;
            EXPECT_TRUE(box.IsInvalid()) << c.mode;
            continue;
        }
        // Holds the measured box in the order of the case table, whose values are the ones to
        // match.
        const double expected[6] = {box.MinX(), box.MinY(), box.MinZ(), box.MaxX(), box.MaxY(), box.MaxZ()};
        for (int i = 0; i < 6; ++i)
            EXPECT_DOUBLE_EQ(expected[i], c.box[i]) << c.mode << " " << i;
        const auto& calls = view.GetCalls();
        // One pen, then 49 six-point strips; the depth test is left alone.
        ASSERT_EQ(calls.size(), 50u) << c.mode;
        EXPECT_EQ(calls[0].kind, Call::pen);
        EXPECT_EQ(calls[0].colour, RGB(200, 200, 200));
        // A full turn in 49 equal steps, about 7.35 degrees each.
        const double step = 2 * std::numbers::pi / 49;
        // Call 0 is the pen, so strip s belongs to step s - 1.
        for (size_t s = 1; s < calls.size(); ++s) {
            ASSERT_EQ(calls[s].kind, Call::strip);
            const auto& p = calls[s].points;
            ASSERT_EQ(p.size(), 6u);
            // The spoke at the start of the step lies at angle (s - 1) * step from angle 0 on the radius.
            const double a = double(s - 1) * step;
            // p[0] lies on the axis and p[1] on the rim at the same end, so their difference is
            // the spoke itself, free of the position along the axis.
            const geVector3 r = p[1] - p[0];
            // The two modes start their circle differently: at angle 0 the spoke points along x in
            // mode 1 and along z in mode 2, where sine and cosine change places.
            if (c.mode == 1) {
                EXPECT_NEAR(r.x, 20 * std::cos(a), 1e-9);
                EXPECT_NEAR(r.z, 20 * std::sin(a), 1e-9);
                EXPECT_EQ(p[0].y, 0);
                EXPECT_EQ(p[5].y, 50);
            } else {
                EXPECT_NEAR(r.y, 20 * std::sin(a), 1e-9);
                EXPECT_NEAR(r.z, 20 * std::cos(a), 1e-9);
                EXPECT_EQ(p[0].x, 0);
                EXPECT_EQ(p[5].x, 100);
            }
            // Axis start, the two spokes, along the side, the other end's spokes, axis end.
            EXPECT_NEAR((p[3] - p[2]).Length(), c.mode == 1 ? 50 : 100, 1e-9);
            EXPECT_NEAR((p[4] - p[5]).Length(), 20, 1e-9);
        }
        // The last step closes the circle at angle 0 again.
        const auto& last = calls.back().points;
        // last[2] is the rim point at the end of step 49, which must meet the rim point where step
        // 1 began.
        EXPECT_NEAR((last[2] - last[0]).Length(), 20, 1e-9);
        EXPECT_NEAR((last[2] - calls[1].points[1]).Length(), 0, 1e-9);
    }
}

// The drawable starts out with a mode that draws nothing. Setting a valid one must be enough for
// the next Draw to give the pen and 49 strips, with a diameter of 2 x 2 = 4.
TEST(MaterialDrawable, AnInvalidModeMadeValidLaterDrawsAgain)
{
    mcMaterialBlock block = Block(10, 10, 2, BLC, Z_TOP);
    mcDrawableWrappedMaterialBlock d(&block, 0);
    d.SetWrapMode(2);
    mcRecordingDrawView view;
    EXPECT_TRUE(d.Draw(&view));
    EXPECT_EQ(view.GetCalls().size(), 50u);
    EXPECT_EQ(d.GetDiameter(), 4.0);
}

// Runs the command and parses its output. Output that is not JSON gives an empty object, so a
// failed run shows up as wrong values in the caller and not as a crash.
QJsonObject Tool(const QStringList& args)
{
    const kfxToolRun r = kfxRunTool(QStringList{QStringLiteral("material-drawable")} + args);
    EXPECT_EQ(r.status, 0) << r.err.constData();
    return QJsonDocument::fromJson(r.out).object();
}

TEST(MaterialDrawableTool, PrintsTheCallsAndTheBox)
{
    // Defaults: 100 x 100 x 10 mm at the bottom-left corner, Z zero on top.
    QJsonObject flat = Tool({QStringLiteral("--flat"), QStringLiteral("--pen"), QStringLiteral("1,2,3")});
    EXPECT_TRUE(flat[QStringLiteral("draw")].toBool());
    EXPECT_EQ(flat[QStringLiteral("box")].toArray(), (QJsonArray{0, 0, -10, 100, 100, 0}));
    const QJsonArray calls = flat[QStringLiteral("calls")].toArray();
    ASSERT_EQ(calls.size(), 4);
    EXPECT_EQ(calls[0].toObject()[QStringLiteral("colour")].toArray(), (QJsonArray{1, 2, 3}));
    EXPECT_EQ(calls[1].toObject()[QStringLiteral("op")].toString(), QStringLiteral("depthTest"));
    EXPECT_EQ(calls[2].toObject()[QStringLiteral("points")].toArray().size(), 16);

    // The size is in inches and the output keeps that unit: a thickness of 0.5 gives a diameter of
    // 1.0. The XY origin 4 centres the length of 4 on zero, hence x from -2 to 2.
    QJsonObject wrap = Tool({QStringLiteral("--wrap"), QStringLiteral("2"), QStringLiteral("--size"),
                             QStringLiteral("4,2,0.5"), QStringLiteral("--inch"), QStringLiteral("--xy-origin"),
                             QStringLiteral("4"), QStringLiteral("--z-origin"), QStringLiteral("1")});
    EXPECT_TRUE(wrap[QStringLiteral("valid")].toBool());
    EXPECT_EQ(wrap[QStringLiteral("diameter")].toDouble(), 1.0);
    EXPECT_EQ(wrap[QStringLiteral("box")].toArray(), (QJsonArray{-2, -0.5, -0.5, 2, 0.5, 0.5}));
    EXPECT_EQ(wrap[QStringLiteral("calls")].toArray().size(), 50);
    // No pen was given here, so the colour is the default black.
    EXPECT_EQ(wrap[QStringLiteral("calls")].toArray()[0].toObject()[QStringLiteral("colour")].toArray(),
              (QJsonArray{0, 0, 0}));

    // Two ways to have nothing to draw, a mode without a wrap and a block that is not set. Both
    // still exit with status 0 and print a null box, unlike the malformed input in the next test.
    for (const QStringList& args : {QStringList{QStringLiteral("--wrap"), QStringLiteral("0")},
                                    QStringList{QStringLiteral("--flat"), QStringLiteral("--unset")}}) {
        QJsonObject none = Tool(args);
        EXPECT_TRUE(none[QStringLiteral("box")].isNull()) << args.join(' ').toStdString();
        EXPECT_TRUE(none[QStringLiteral("calls")].toArray().isEmpty());
        EXPECT_EQ(none[QStringLiteral("diameter")].toDouble(), 0.0);
    }
}

TEST(MaterialDrawableTool, RefusesBadInput)
{
    // Each row is refused for its own reason: no shape or both shapes chosen, values that are not
    // finite, a zero height, text for numbers, an origin or colour just outside its range. Status
    // 2 has to come with nothing on standard output, so that a reader never gets half a result.
    const QStringList bad[] = {
        {},
        {QStringLiteral("--flat"), QStringLiteral("--wrap"), QStringLiteral("1")},
        {QStringLiteral("--flat"), QStringLiteral("--size"), QStringLiteral("1e308,1,nan")},
        {QStringLiteral("--flat"), QStringLiteral("--size"), QStringLiteral("10,0,1")},
        {QStringLiteral("--flat"), QStringLiteral("--size"), QStringLiteral("abc")},
        {QStringLiteral("--flat"), QStringLiteral("--origin"), QStringLiteral("inf,0")},
        {QStringLiteral("--flat"), QStringLiteral("--xy-origin"), QStringLiteral("5")},
        {QStringLiteral("--flat"), QStringLiteral("--z-origin"), QStringLiteral("-1")},
        {QStringLiteral("--flat"), QStringLiteral("--pen"), QStringLiteral("256,0,0")},
        {QStringLiteral("--wrap"), QStringLiteral("x")},
    };
    for (const QStringList& args : bad) {
        const kfxToolRun r = kfxRunTool(QStringList{QStringLiteral("material-drawable")} + args);
        EXPECT_EQ(r.status, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

} // namespace
