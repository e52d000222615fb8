// The extents outline output: only the end points of cutting moves count, rapids alone give nothing, and a second
// output is refused while a result is held.

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdSpan.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcKerfixToContours.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcMoveStreamWriter.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathPosData.h"
#include "util/utUnits.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Builds a toolpath whose moves come from the callback, framed by start and end records at (0, 0,
// 20). The callback must return the new offset into the buffer, not the number of bytes it wrote.
std::unique_ptr<mcToolpath> Toolpath(const std::function<int(mcMovePoint&, uint8_t*, int)>& moves)
{
    mcToolData data;
    data.m_inMM = true;
    data.m_diameter = 6.0;
    auto t = std::make_unique<mcToolpath>(QStringLiteral("T"), new mcEndMillTool(data, 0.0, false), mcToolpathPosData(),
                                          nullptr);
    mcBuiltMoveStream built = mcMoveStreamBuild([&](uint8_t* buffer, int offset) {
        mcMovePoint current(0, 0, 20);
        offset += WritePointRecord(MT_START, current, buffer, offset);
        // Assigned and not added, since the callback's result already includes the offset it was
        // given.
        offset = moves(current, buffer, offset);
        offset += WritePointRecord(MT_END, mcMovePoint(0, 0, 20), buffer, offset);
        return offset;
    });
    t->SetMoves(built.data.release(), built.size);
    return t;
}

class ExtentsOutline : public ::testing::Test
{
protected:
    void SetUp() override
    {
        utSetInMM(true);
        // The material block is shared by the process, so it is replaced with a fresh one to drop
        // any size or origin set by another test.
        mcGetMaterialBlock() = mcMaterialBlock();
        mcGetMaterialBlock().SetUnits(true, false);
    }
};

TEST_F(ExtentsOutline, OnlyTheEndPointsOfCuttingMovesCount)
{
    auto t = Toolpath([](mcMovePoint& c, uint8_t* b, int o) {
        o += WriteMoveRecord(MT_RAPID, c, mcMovePoint(-50, -50, 6), b, o);
        o += WriteMoveRecord(MT_RAPID, mcMovePoint(-50, -50, 6), mcMovePoint(0, 0, 6), b, o);
        // Its end (10, 5) is the only point that counts. If the start at (0, 0) or the rapid to
        // (-50, -50) were included, MinX would be 0 or -50 instead of 10.
        o += WriteMoveRecord(MT_FEED, mcMovePoint(0, 0, 6), mcMovePoint(10, 5, -1), b, o);
        return o;
    });
    std::unique_ptr<vdContourGroup> outline(mcMakeToolpathExtentsOutline(t.get()));
    ASSERT_TRUE(outline);
    ASSERT_EQ(outline->Count(), 1);
    const vdContour* c = outline->GetHead();
    EXPECT_EQ(c->GetTag(), 0);
    EXPECT_DOUBLE_EQ(c->GetTolerance(), 0.01);
    const geBox2 box = c->BoundingBox2D();
    EXPECT_DOUBLE_EQ(box.MinX(), 10.0); // a degenerate rectangle: the feed's start does not count
    EXPECT_DOUBLE_EQ(box.MaxY(), 5.0);

    auto big = Toolpath([](mcMovePoint& c, uint8_t* b, int o) {
        // The plunge's end must count too: the feeds end at x = 30, so without (0, 0) the outline
        // would have no width. The corner (0, 20) is not visited; it comes from the extents, and
        // 30 x 20 gives the area of 600.
        o += WriteMoveRecord(MT_PLUNGE, c, mcMovePoint(0, 0, -1), b, o);
        o += WriteMoveRecord(MT_FEED, mcMovePoint(0, 0, -1), mcMovePoint(30, 0, -1), b, o);
        o += WriteMoveRecord(MT_FEED, mcMovePoint(30, 0, -1), mcMovePoint(30, 20, -1), b, o);
        o += WriteMoveRecord(MT_RETRACT, mcMovePoint(30, 20, -1), mcMovePoint(30, 20, 6), b, o);
        return o;
    });
    std::unique_ptr<vdContourGroup> rect(mcMakeToolpathExtentsOutline(big.get()));
    ASSERT_TRUE(rect);
    const vdContour* r = rect->GetHead();
    EXPECT_EQ(r->Count(), 4);
    EXPECT_EQ(r->GetFirstSpan()->Type(), NormalLine);
    EXPECT_TRUE(r->IsClosed());
    EXPECT_DOUBLE_EQ(r->BoundingBox2D().MaxX(), 30.0);
    EXPECT_DOUBLE_EQ(r->BoundingBox2D().MaxY(), 20.0);
    EXPECT_DOUBLE_EQ(r->GetSignedArea(), 600.0);
}

TEST_F(ExtentsOutline, RapidsAloneGiveNothingAndASecondOutputIsRefused)
{
    auto t = Toolpath([](mcMovePoint& c, uint8_t* b, int o) {
        return o + WriteMoveRecord(MT_RAPID, c, mcMovePoint(5, 5, 20), b, o);
    });
    EXPECT_EQ(mcMakeToolpathExtentsOutline(t.get()), nullptr);
    EXPECT_EQ(mcMakeToolpathExtentsOutline(nullptr), nullptr);

    // Drives the output class by hand to check its order of calls: BeginOutput, EndOutput, then
    // TakeResult before another BeginOutput.
    mcKerfixToContours out(t.get(), 0.0, 0.01, false, true);
    EXPECT_FALSE(out.HasToolError());
    EXPECT_FALSE(out.SupportsFeature(OF_ARCS));
    ASSERT_TRUE(out.BeginOutput(nullptr, t.get(), nullptr));
    EXPECT_FALSE(out.BeginOutput(nullptr, t.get(), nullptr));
    mcOutputMove arc;
    arc.m_kind = MK_CW_ARC;
    // Arcs are refused when sent, which agrees with OF_ARCS being reported as unsupported.
    EXPECT_FALSE(out.OutputMove(arc, false));
    EXPECT_TRUE(out.EndOutput());
    // The class hands out an empty group when no move was output, whereas
    // mcMakeToolpathExtentsOutline gives null for a path without cuts.
    std::unique_ptr<vdContourGroup> empty(out.TakeResult());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->IsEmpty());
    EXPECT_TRUE(out.BeginOutput(nullptr, t.get(), nullptr)); // taken: a new output may begin
    // A missing toolpath is reported through HasToolError, not by the constructor.
    mcKerfixToContours noTool(nullptr, 0.0, 0.01, false, true);
    EXPECT_TRUE(noTool.HasToolError());
}

} // namespace
