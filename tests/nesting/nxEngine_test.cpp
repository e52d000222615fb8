// The nesting engine and its call table on small cases that show each rule: part in part, mirroring,
// rotation, spacing and border gap, outline sheets with islands, several sheets, cancel and bad input.

#include "platform/nesting/nxEngine.h"
#include "platform/nesting/nxNestLib.h"
#include "tests/nesting/nxTestPolygons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using nxTest::Rect;

// Common settings that keep each run within about half a second. The result is a value, so a test
// can change its own copy, for instance to set the spacing, without touching the others.
nxSettings Quick()
{
    nxSettings s;
    s.resolution = 0.1;
    s.seconds = 0.5;
    s.quietSeconds = 0.2;
    return s;
}

// A plain rectangle. `outline` stays empty, and ExpectSound takes that as the sign that width and
// height are the border to check.
nxSheet Sheet(double w, double h, int count = 1)
{
    nxSheet s;
    s.width = w;
    s.height = h;
    s.count = count;
    return s;
}

// Every pair of copies on one sheet at least `spacing` apart (our own polygon test) and every copy inside the
// sheet's rectangle minus the gap.
void ExpectSound(const std::vector<nxPart>& parts, const nxSheet& sheet, const nxLayout& layout, double spacing)
{
    std::vector<std::vector<nxLoop>> placed;
    for (const nxPlacement& p : layout.placed) {
        // Stored before the border test can skip the rest, so that `placed[i]` always belongs to
        // `layout.placed[i]`; the pair loop below relies on equal indexes.
        placed.push_back(nxTest::PlacedPart(parts[size_t(p.part)], p));
        // An outline sheet has no rectangle to compare with. Tests that use one check the border
        // themselves.
        if (!sheet.outline.empty())
            continue;
        // Loop 0 is the outer outline. Holes lie within it, so its points are enough. With a gap
        // of 3 on a sheet 100 wide, x must stay between 3 and 97.
        for (const nxPoint& q : placed.back()[0]) {
            EXPECT_GE(q.x, sheet.gap - 1e-9);
            EXPECT_GE(q.y, sheet.gap - 1e-9);
            EXPECT_LE(q.x, sheet.width - sheet.gap + 1e-9);
            EXPECT_LE(q.y, sheet.height - sheet.gap + 1e-9);
        }
    }
    for (size_t i = 0; i < placed.size(); ++i)
        for (size_t j = i + 1; j < placed.size(); ++j) {
            // Each sheet has its own coordinates, so copies on different sheets may share the same
            // position.
            if (layout.placed[i].sheet != layout.placed[j].sheet)
                continue;
            EXPECT_FALSE(nxTest::Overlap(placed[i], placed[j], 1e-6)) << i << " " << j;
            // Without a spacing, copies may touch, and the overlap test alone decides.
            if (spacing > 0.0) {
                EXPECT_GE(nxTest::Gap(placed[i], placed[j]), spacing - 1e-6) << i << " " << j;
            }
        }
}

TEST(NestingEngine, PartInPartUsesTheHoleOfAFrame)
{
    // A 100 x 100 frame with an 80 x 80 hole and a 60 x 60 block on a 101 x 101 sheet: only part in part
    // puts both on one sheet.
    nxPart frame;
    // The first loop is the outside and the second the hole. The opening is 80 wide, so the 60
    // wide block goes in with 20 to spare.
    frame.loops = {Rect(0, 0, 100, 100), Rect(10, 10, 90, 90)};
    nxPart block;
    block.loops = {Rect(0, 0, 60, 60)};
    const std::vector<nxPart> parts = {frame, block};
    for (bool inPart : {true, false}) {
        nxSettings s = Quick();
        s.partInPart = inPart;
        const nxRunResult run = nxNest(parts, {Sheet(101, 101, 5)}, s, nullptr);
        ASSERT_EQ(run.status, nxRunResult::Status::kDone) << run.problem;
        // The frame leaves only 101 - 100 = 1 beside it. With part in part switched off, the block
        // therefore needs a second sheet, and five are on offer.
        EXPECT_EQ(run.layout.SheetCount(), inPart ? 1 : 2);
        ExpectSound(parts, Sheet(101, 101), run.layout, 0.0);
    }
}

TEST(NestingEngine, MirrorAndRotationReachTheOnlyFit)
{
    // An L whose foot points right fits an L-shaped outline sheet whose foot points left only mirrored; a bar
    // standing upright fits a wide low sheet only turned.
    nxPart l;
    // The upright is 10 wide and 40 high, and the foot reaches x = 30. Mirrored about x = 0 it
    // covers -30 to 0, and the slot below is that shape with a margin of 2 on every side.
    l.loops = {{{0, 0}, {30, 0}, {30, 10}, {10, 10}, {10, 40}, {0, 40}}};
    nxSheet slot;
    slot.outline = {{{-32, -2}, {2, -2}, {2, 42}, {-12, 42}, {-12, 12}, {-32, 12}}};
    for (bool mirror : {false, true}) {
        l.mirror = mirror;
        const nxRunResult run = nxNest({l}, {slot}, Quick(), nullptr);
        if (!mirror) {
            EXPECT_EQ(run.status, nxRunResult::Status::kNothingFits);
            // A part that finds no place is reported by its index in the part list, here 0.
            EXPECT_EQ(run.layout.leftOut, std::vector<int>{0});
        } else {
            ASSERT_EQ(run.status, nxRunResult::Status::kDone) << run.problem;
            ASSERT_EQ(run.layout.placed.size(), 1u);
            EXPECT_TRUE(run.layout.placed[0].mirror);
        }
    }
    nxPart bar;
    bar.loops = {Rect(0, 0, 10, 100)};
    // A step of 360 allows only the drawn position, 100 high on a sheet of 30. A step of 90 lets
    // the bar lie down as 100 by 10, which fits 120 by 30.
    for (double step : {360.0, 90.0}) {
        bar.rotationStep = step;
        const nxRunResult run = nxNest({bar}, {Sheet(120, 30)}, Quick(), nullptr);
        EXPECT_EQ(run.layout.placed.size(), step == 90.0 ? 1u : 0u);
        if (!run.layout.placed.empty()) {
            // The bar lies flat at 90 and at 270 degrees alike; the remainder by 180 is 90 for
            // both, so either answer passes.
            EXPECT_NEAR(std::fmod(run.layout.placed[0].angle, 180.0), 90.0, 1e-9);
            ExpectSound({bar}, Sheet(120, 30), run.layout, 0.0);
        }
    }
}

TEST(NestingEngine, SpacingAndBorderGapHold)
{
    nxPart square;
    square.loops = {Rect(0, 0, 20, 20)};
    square.quantity = 6;
    nxPart triangle;
    triangle.loops = {{{0, 0}, {30, 0}, {0, 25}}};
    triangle.quantity = 4;
    triangle.rotationStep = 45;
    const std::vector<nxPart> parts = {square, triangle};
    nxSheet sheet = Sheet(100, 80, 3);
    sheet.gap = 3.0;
    // Goes through all four starting corners. The even ones also switch the filling direction, so
    // both values of `alongY` are covered without doubling the runs.
    for (int corner = 1; corner <= 4; ++corner) {
        sheet.corner = corner;
        sheet.alongY = corner % 2 == 0;
        nxSettings s = Quick();
        s.spacing = 2.5;
        const nxRunResult run = nxNest(parts, {sheet}, s, nullptr);
        ASSERT_EQ(run.status, nxRunResult::Status::kDone) << run.problem;
        // Six squares and four triangles. All must be placed, since a lost copy would make the
        // spacing check easier to pass.
        EXPECT_EQ(run.layout.placed.size(), 10u);
        ExpectSound(parts, sheet, run.layout, 2.5);
        // The first copy sits at the chosen corner.
        const nxLoop first = nxTest::PlacedPart(parts[size_t(run.layout.placed[0].part)], run.layout.placed[0])[0];
        // The box starts inside out, so the first point sets all four sides.
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (const nxPoint& q : first) {
            x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
        }
        // Corners count from the lower left: 1 is left and bottom, 2 right and bottom, 3 right and
        // top, 4 left and top.
        const bool left = corner == 1 || corner == 4, bottom = corner <= 2;
        // Measured from the chosen side, so the result should be the gap of 3 in each case. On the
        // right, a box ending at x = 97 gives 100 - 97 = 3. The tolerance is twice the resolution
        // of 0.1.
        EXPECT_NEAR(left ? x0 : 100 - x1, 3.0, 0.2) << corner;
        EXPECT_NEAR(bottom ? y0 : 80 - y1, 3.0, 0.2) << corner;
    }
}

TEST(NestingEngine, OutlineIslandsAreKeptOut)
{
    nxSheet ring;
    ring.outline = {Rect(0, 0, 100, 100), Rect(30, 30, 70, 70)};
    ring.count = 1;
    nxPart square;
    square.loops = {Rect(0, 0, 25, 25)};
    square.quantity = 12; // the ring holds 12 at most (a 4 x 4 grid of 25 without its middle four)
    const nxRunResult run = nxNest({square}, {ring}, Quick(), nullptr);
    ASSERT_EQ(run.status, nxRunResult::Status::kDone) << run.problem;
    // The full 12 need a perfect grid, which a short search may miss, so 8 are enough. The run
    // counts as done even when some copies are left out.
    EXPECT_GE(run.layout.placed.size(), 8u);
    const std::vector<nxLoop> island = {Rect(30, 30, 70, 70)};
    for (const nxPlacement& p : run.layout.placed) {
        const std::vector<nxLoop> q = nxTest::PlacedPart(square, p);
        // The island is passed as a solid shape, so a copy lying wholly inside it counts as an
        // overlap too.
        EXPECT_FALSE(nxTest::Overlap(q, island, 1e-6));
        for (const nxPoint& v : q[0])
            EXPECT_TRUE(v.x >= -1e-9 && v.y >= -1e-9 && v.x <= 100 + 1e-9 && v.y <= 100 + 1e-9);
    }
    std::string problem;
    // The engine's own check must agree with the polygon tests above.
    EXPECT_TRUE(nxCheckLayout({square}, {ring}, run.layout, 0.0, 0.1, &problem)) << problem;
}

TEST(NestingEngine, CheckRefusesOverlapsAndCopiesOutside)
{
    nxPart square;
    square.loops = {Rect(0, 0, 10, 10)};
    nxLayout layout;
    layout.sheetSpec = {0};
    // Built by hand, so the check is tested apart from the search. The squares are 10 wide and the
    // second starts at 9.99, an overlap of 0.01. That must be refused although it is smaller than
    // the 0.1 handed to the check.
    layout.placed = {nxPlacement{0, 0, 0, 0}, nxPlacement{0, 0, 9.99, 0}};
    std::string problem;
    EXPECT_FALSE(nxCheckLayout({square}, {Sheet(50, 50)}, layout, 0.0, 0.1, &problem));
    EXPECT_NE(problem.find("too close"), std::string::npos);
    // Now 0.5 lies between the squares: enough when no spacing is asked for, too little for a
    // spacing of 1.
    layout.placed[1].x = 10.5;
    EXPECT_TRUE(nxCheckLayout({square}, {Sheet(50, 50)}, layout, 0.0, 0.1, &problem)) << problem;
    EXPECT_FALSE(nxCheckLayout({square}, {Sheet(50, 50)}, layout, 1.0, 0.1, &problem)); // spacing 1 > 0.5
    // The square would end at 45 + 10 = 55 on a sheet of 50. The distance to the other copy is
    // ample, so only the border can be the cause.
    layout.placed[1].x = 45;
    EXPECT_FALSE(nxCheckLayout({square}, {Sheet(50, 50)}, layout, 0.0, 0.1, &problem));
    EXPECT_NE(problem.find("not inside"), std::string::npos);
}

TEST(NestingEngine, CancelAndBadInputGiveNoLayout)
{
    nxPart square;
    square.loops = {Rect(0, 0, 10, 10)};
    square.quantity = 5;
    int calls = 0;
    // The progress callback stops the run by returning false, here as soon as two copies are
    // placed.
    const nxRunResult cancelled = nxNest({square}, {Sheet(100, 100)}, Quick(), [&calls](int placed) {
        ++calls;
        return placed < 2;
    });
    EXPECT_EQ(cancelled.status, nxRunResult::Status::kCancelled);
    // The second call is the one that refuses, and the engine must not call again after it.
    EXPECT_EQ(calls, 2);
    // A cancelled run gives back no partial layout, so the caller cannot mistake one for a result.
    EXPECT_TRUE(cancelled.layout.placed.empty());

    nxPart broken = square;
    // One coordinate that is not a number is enough to refuse the whole job. Comparisons with it
    // are false, so it could slip through a plain range test.
    broken.loops[0][1].x = std::nan("");
    EXPECT_EQ(nxNest({broken}, {Sheet(100, 100)}, Quick(), nullptr).status, nxRunResult::Status::kBadInput);
    nxPart fine = square;
    // A step of 0.01 degrees would mean 360 / 0.01 = 36000 orientations for one part.
    fine.rotationStep = 0.01;
    EXPECT_EQ(nxNest({fine}, {Sheet(100, 100)}, Quick(), nullptr).status, nxRunResult::Status::kBadInput);
    nxSettings s = Quick();
    s.resolution = 0.0;
    EXPECT_EQ(nxNest({square}, {Sheet(100, 100)}, s, nullptr).status, nxRunResult::Status::kBadInput);
    // 1e308 is still a finite number, so a test for infinity would let it through; the size itself
    // has to be limited.
    EXPECT_EQ(nxNest({square}, {Sheet(1e308, 100)}, Quick(), nullptr).status, nxRunResult::Status::kBadInput);
}

// The call table as a client drives it: geometry answered from the callbacks, repeated sheets reported once.
struct Client
{
    // The table takes plain function pointers, which carry no object, so the callbacks leave their
    // findings in static members for the test to read afterwards.
    static inline int sheetResults = 0;
    static inline std::vector<int> counts;
    static inline int copies = 0;
    static inline std::vector<std::string> messages;

    static int OnMessage(int, int kind, int, const char* text)
    {
        // Puts the message kind in front of the text, so that one comparison covers both.
        messages.push_back(std::to_string(kind) + ":" + text);
        return 1;
    }
    static int OnProgress(int, const char*) { return 1; }
    static int OnPart(const char* handle)
    {
        // The geometry is requested by the handle given to NAddPartInfo. The sizes here must match
        // the ones stated there: 40 for "1 A" and 500 for the other part.
        const double size = std::string(handle) == "1 A" ? 40.0 : 500.0;
        // The calls nest: geometry, then profiles, then one closed profile, each ended in reverse
        // order. The four lines run end to end, and the last returns to the origin to close the
        // square.
        NDwgGeomStart();
        NDwgProfsStart(0);
        NDwgClosedProfStart(-1);
        NDwgAddLine(0, 0, size, 0);
        NDwgAddLine(size, 0, size, size);
        NDwgAddLine(size, size, 0, size);
        NDwgAddLine(0, size, 0, 0);
        NDwgClosedProfEnd();
        NDwgProfsEnd();
        NDwgGeomEnd();
        return 1;
    }
    // Draws nothing for the sheet, so it remains the rectangle given to NAddSheetInfo.
    static int OnSheet(const char*) { return 0; }
    // Called once for each different sheet layout, with the number of sheets that repeat it. The
    // results are read by inquiry calls from inside the callback, with null for each value that is
    // not wanted.
    static int OnResult(int count)
    {
        ++sheetResults;
        counts.push_back(count);
        int types = 0;
        char name[NNameBufferSize];
        NInqNestedParameters(nullptr, nullptr, nullptr, nullptr, nullptr);
        NInqNestedSheet(name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &types, nullptr, nullptr);
        // Part types are numbered from 1. The inquiry gives the copies on one sheet, so they are
        // multiplied by the sheet's count: 2 copies on 3 equal sheets make 6.
        for (int t = 1; t <= types; ++t) {
            int n = 0;
            NInqNestedPartType(t, name, &n);
            copies += n * count;
        }
        return 1;
    }
    static int OnOrder() { return 0; }
};

TEST(NestingCallTable, RepeatedSheetsComeOnceWithTheirCountAndUnfitPartsAreNamed)
{
    // Set before the library is opened, so the short search already applies to this run.
    nxSetSearchTime(0.5, 0.2);
    ASSERT_TRUE(NOpenNestLib("/tmp", 1, Client::OnMessage));
    EXPECT_FALSE(NOpenNestLib("/tmp", 1, Client::OnMessage)); // one run at a time
    // The `&&` chain keeps the order and stops at the first call that fails. The callbacks are
    // accepted between the start and the end call.
    ASSERT_TRUE(NStartSettingCallBacks() && NSetProgressFunctionCB(Client::OnProgress) &&
                NSetNewPartGeomHandleCB(Client::OnPart) && NSetNewSheetGeomHandleCB(Client::OnSheet) &&
                NSetNestedSheetResultCB(Client::OnResult) && NSetNestedOrderResultCB(Client::OnOrder) &&
                NEndSettingCallBacks());
    ASSERT_TRUE(NStartNewPartList());
    ASSERT_TRUE(NAddPartInfo("1 A", 6, 6, 0, 40, 40, 360, 'N', 1, 2, 0, 0));
    // At 500 by 500 this part cannot fit a 100 by 50 sheet; it is there to provoke the message
    // checked at the end.
    ASSERT_TRUE(NAddPartInfo("2 B", 1, 1, 0, 500, 500, 360, 'N', 1, 2, 0, 0));
    ASSERT_TRUE(NEndNewPartList());
    ASSERT_TRUE(NStartSetParams() && NSetResolution(0.5) && NSetPartDistType(0) && NSetCutterDiameter(2.0) &&
                NSetClearance(1.0) && NSetFitPartInPart(1, 1) && NEndSetParam());
    ASSERT_TRUE(NStartNestOrder());
    // 100 x 50 takes two 40 x 40 squares 5 apart (2 x 2 + 1), not three.
    ASSERT_TRUE(NAddSheetInfo("Sheet", 999, 1, 1, 100, 50, 0, 0, 0, 0, 0, 1, 'X', 'N', 1, 2.0, 0, 0));
    // Succeeds even though one part cannot be placed; that part is reported through the message
    // callback instead.
    EXPECT_TRUE(NNestOrder());
    EXPECT_TRUE(NCloseNestLib());
    // Two squares side by side need 40 + 5 + 40 = 85 of the 100, three would need 130, and the
    // height of 50 allows a single row. Six copies therefore fill three equal sheets, reported as
    // one result with count 3.
    EXPECT_EQ(Client::counts, std::vector<int>{3});
    EXPECT_EQ(Client::copies, 6);
    ASSERT_EQ(Client::messages.size(), 1u);
    // The only message names the part that did not fit, after its kind and a colon as OnMessage
    // stores it.
    EXPECT_NE(Client::messages[0].find("1:A peça \"2 B\""), std::string::npos) << Client::messages[0];
    // The times are not tied to one run, so the short ones are replaced for whatever runs later in
    // this process.
    nxSetSearchTime(10.0, 2.0);
}

} // namespace
