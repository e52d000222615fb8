// Input handling of the Voronoi kit: crossing input found, reported and repaired through restarts (or refused),
// duplicate and zero-length input, bad input, and the error, restart and progress hooks.
#include "platform/voronoi/vkAbort.h"
#include "platform/voronoi/vkDiagram.h"
#include "platform/voronoi/vkHooks.h"

#include "vkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace vktest;

namespace {

// Shared record between the hooks and the tests. The error and restart hooks take no user pointer,
// so what they see has to go through a global.
struct HookLog
{
    int errors = 0;
    int lastError = 0;
    QString lastText;
    int restarts = 0;
    int progress = 0;
    // Number of progress calls answered with "go on" before the hook asks to stop; a negative
    // value never stops. With 3, calls 1 to 3 return 1 and call 4 returns 0.
    int cancelAfter = -1;
    bool abortOnRestart = false;
};
HookLog g_log;

void RecordError(int code, const QString& text)
{
    ++g_log.errors;
    g_log.lastError = code;
    g_log.lastText = text;
}

// An error hook in the manner of the program's driver: it ends the computation with the abort code.
void ThrowingErrorHook(int code, const QString& text)
{
    RecordError(code, text);
    throw vkAbort(vkAbort::kAbortCode, text);
}

// Counts before it may throw, so a test that ends the computation here still finds the restart in
// the log.
void RecordRestart()
{
    ++g_log.restarts;
    if (g_log.abortOnRestart)
        throw vkAbort(vkAbort::kAbortCode, QStringLiteral("time limit"));
}

int CountProgress(void*, int value)
{
    EXPECT_EQ(value, -1);
    ++g_log.progress;
    return g_log.cancelAfter >= 0 && g_log.progress > g_log.cancelAfter ? 0 : 1;
}

// The hooks are set through free functions and belong to no diagram, so a hook left in place would
// go on writing to g_log in later tests. SetUp gives each test a cleared log and recording hooks,
// and TearDown takes the hooks out again.
class vkDiagramInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_log = HookLog();
        vkSetErrorHook(RecordError);
        vkSetRestartHook(RecordRestart);
        vkSetProgressHook(nullptr, nullptr, 300, 0);
    }
    void TearDown() override
    {
        vkSetErrorHook(nullptr);
        vkSetRestartHook(nullptr);
        vkSetProgressHook(nullptr, nullptr, 300, 0);
    }
};

Chain Open(std::initializer_list<Pt> pts)
{
    Chain c;
    c.pts = pts;
    c.closed = false;
    return c;
}

} // namespace

TEST_F(vkDiagramInput, CrossingInputIsReportedAndRepairedThroughRestarts)
{
    // One flaw per shape, so that exactly one restart is due. The expected place is in the
    // coordinates the shape is given in.
    struct Case
    {
        const char* name;
        Shape shape;
        int kind;
        Pt at;
    };
    // The first side lies on y = x and the third on x + y = 10, so they cross at (5, 5).
    Chain bowTie;
    bowTie.pts = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    // For overlaps the expected place is one end of the shared stretch: x = 2 for the stretch from
    // 2 to 8, and x = 4 where the second leg runs back from 10 to 4.
    const Case cases[] = {
        {"crossing", {bowTie}, vkCROSSING, {5, 5}},
        {"end inside a segment", {Rect(0, 0, 10, 10), Open({{5, 5}, {5, 0}})}, vkTOUCHING, {5, 0}},
        {"overlap along a side", {Rect(0, 0, 10, 10), Open({{2, 0}, {8, 0}})}, vkOVERLAPPING, {2, 0}},
        {"fold back", {Open({{0, 0}, {10, 0}, {4, 0}})}, vkOVERLAPPING, {4, 0}},
        {"point on a side", {Rect(0, 0, 10, 10), Chain{{{5, 10}}, false}}, vkPOINT_ON_SEGMENT, {5, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once per test, not per case; without this the restart counts would add up
        // over the cases.
        g_log = HookLog();
        vkDiagram d;
        d.SetQuiet(true);
        Feed(d, c.shape);
        // A single ComputeVD call stops after the repair and returns without a diagram. The
        // restart flag tells the caller to call again.
        d.ComputeVD();
        EXPECT_FALSE(d.IsVDComputed());
        EXPECT_TRUE(d.IsRestartSet());
        EXPECT_EQ(d.GetRestartCount(), 1);
        EXPECT_EQ(g_log.restarts, 1);
        // Fatal, because front() on an empty list is undefined.
        ASSERT_EQ(d.GetCrossings().size(), 1u);
        const vkCrossing& f = d.GetCrossings().front();
        EXPECT_EQ(f.kind, c.kind);
        EXPECT_NEAR(f.x, c.at.x, 1e-9);
        EXPECT_NEAR(f.y, c.at.y, 1e-9);
        // The repaired input computes on the next call.
        d.ComputeVD();
        EXPECT_FALSE(d.IsRestartSet());
        ASSERT_TRUE(d.IsVDComputed());
        EXPECT_EQ(d.GetRestartCount(), 1);
        EXPECT_EQ(g_log.errors, 0);
        d.InitializeEdgeData(true, true);
        // The model is compared with the shape as it was fed, so the repair may split the input
        // but not move it.
        CheckModel(d, c.shape);
    }
}

TEST_F(vkDiagramInput, EveryRepairCountsOneRestart)
{
    // Seven open segments across the bottom side of a square.
    Shape shape = {Rect(0, 0, 10, 10)};
    // Segment i rises from (i, -1) to (i + 0.25, 1) and meets the bottom side at x = i + 0.125.
    // The seven meeting points, 1.125 to 7.125, are all distinct, and no segment reaches another
    // side or its neighbour.
    for (int i = 1; i <= 7; ++i)
        shape.push_back(Open({{double(i), -1.0}, {double(i) + 0.25, 1.0}}));
    vkDiagram d;
    d.SetQuiet(true);
    Feed(d, shape);
    // Unlike ComputeVD, this call repeats the computation itself until no restart is pending, so
    // one call covers all seven repairs.
    d.ComputeVDWithRestarts();
    EXPECT_TRUE(d.IsVDComputed());
    EXPECT_EQ(d.GetRestartCount(), 7);
    EXPECT_EQ(g_log.restarts, 7);
    // Findings are kept across restarts: the list holds those of all the passes, not just the
    // last.
    EXPECT_EQ(d.GetCrossings().size(), 7u);
    d.InitializeEdgeData(true, true);
    CheckModel(d, shape);
    d.ResetRestart();
    EXPECT_EQ(d.GetRestartCount(), 0);
}

TEST_F(vkDiagramInput, CrossingInputIsRefusedWhenRepairsAreOff)
{
    Chain bowTie;
    bowTie.pts = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    vkDiagram d;
    d.SetQuiet(true);
    d.SetRepairInput(false);
    Feed(d, {bowTie});
    try {
        d.ComputeVD();
        // Without this line a call that returns normally would skip the catch block and its check.
        FAIL() << "no abort";
    } catch (const vkAbort& a) {
        // RecordError returns, so the kit goes on to throw its own abort, which carries the
        // specific error code.
        EXPECT_EQ(a.ErrorCode(), vkDiagram::vkErrCrossingInput);
    }
    EXPECT_EQ(g_log.errors, 1);
    EXPECT_EQ(g_log.lastError, vkDiagram::vkErrCrossingInput);
    EXPECT_TRUE(g_log.lastText.contains(QStringLiteral("5, 5"))) << g_log.lastText.toStdString();
    EXPECT_EQ(d.GetErrorCode(), vkDiagram::vkErrCrossingInput);
    // The crossing is listed even though it is not repaired.
    EXPECT_EQ(d.GetCrossings().size(), 1u);
    EXPECT_FALSE(d.IsVDComputed());
}

TEST_F(vkDiagramInput, TheErrorHookEndsTheComputationWithItsOwnAbort)
{
    // Replaces the recorder that SetUp installed; TearDown removes this hook too.
    vkSetErrorHook(ThrowingErrorHook);
    vkDiagram d;
    d.SetQuiet(true);
    // The bad coordinate is accepted here and reported only by ComputeVD.
    d.AddPoint(std::nan(""), 0.0);
    try {
        d.ComputeVD();
        FAIL() << "no abort";
    } catch (const vkAbort& a) {
        // The hook throws first, so its code reaches the caller, while the log below still holds
        // the cause that was reported.
        EXPECT_EQ(a.ErrorCode(), vkAbort::kAbortCode);
    }
    EXPECT_EQ(g_log.lastError, vkDiagram::vkErrInvalidInput);
}

TEST_F(vkDiagramInput, RestartHookCanEndTheComputation)
{
    g_log.abortOnRestart = true;
    Chain bowTie;
    bowTie.pts = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    vkDiagram d;
    d.SetQuiet(true);
    Feed(d, {bowTie});
    // The hook throws at the first repair, and the exception has to pass through the restart loop
    // instead of being taken for one more restart.
    EXPECT_THROW(d.ComputeVDWithRestarts(), vkAbort);
    EXPECT_EQ(g_log.restarts, 1);
    EXPECT_FALSE(d.IsVDComputed());
}

TEST_F(vkDiagramInput, RepairsGiveUpAfterTheRestartLimit)
{
    Shape shape = {Rect(0, 0, 1000, 10)};
    // The bound is inclusive, so there is one crossing more than the limit allows. Segment i meets
    // the bottom side at x = 1.25 + 1.9 * i. The side is 1000 long, which leaves room for a limit
    // of up to 525, where the last segment ends at x = 999.
    for (int i = 0; i <= vkDiagram::kMaxRestarts; ++i)
        shape.push_back(Open({{1.0 + 1.9 * i, -1.0}, {1.5 + 1.9 * i, 1.0}}));
    vkDiagram d;
    d.SetQuiet(true);
    Feed(d, shape);
    try {
        d.ComputeVDWithRestarts();
        FAIL() << "no abort";
    } catch (const vkAbort& a) {
        EXPECT_EQ(a.ErrorCode(), vkDiagram::vkErrTooManyRestarts);
    }
    // The repair that exceeds the limit is refused before the restart hook is called, so the hook
    // sees exactly the allowed number.
    EXPECT_EQ(g_log.restarts, vkDiagram::kMaxRestarts);
    EXPECT_EQ(g_log.lastError, vkDiagram::vkErrTooManyRestarts);
}

TEST_F(vkDiagramInput, DuplicateAndZeroLengthInputDoesNotBreakTheBuild)
{
    struct Case
    {
        const char* name;
        Shape shape;
        // Radius of the widest circle inside the shape, 5 for a square of side 10. A negative
        // value skips the check, as lone points enclose nothing.
        double maxClearance;
    };
    Chain repeated;
    repeated.pts = {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 10}};
    Chain nearly;
    nearly.pts = {{0, 0}, {1e-13, 1e-13}, {10, 0}, {10, 10}, {0, 10}};
    const Case cases[] = {
        {"repeated vertices", {repeated}, 5.0},
        {"points closer than the grid", {nearly}, 5.0},
        {"the same square twice", {Rect(0, 0, 10, 10), Rect(0, 0, 10, 10)}, 5.0},
        {"the square and its reverse", {Rect(0, 0, 10, 10), Rect(0, 0, 10, 10, false)}, 5.0},
        {"lone points on the corners", {Rect(0, 0, 10, 10), Chain{{{0, 0}}, false}, Chain{{{10, 10}}, false}}, 5.0},
        {"a lone point twice", {Chain{{{3, 3}}, false}, Chain{{{3, 3}}, false}, Chain{{{7, 3}}, false}}, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vkDiagram d;
        d.SetQuiet(true);
        Feed(d, c.shape);
        d.ComputeVD();
        ASSERT_TRUE(d.IsVDComputed());
        // Duplicates are merged within the first pass: they count neither as crossings nor as
        // restarts.
        EXPECT_EQ(d.GetRestartCount(), 0);
        EXPECT_TRUE(d.GetCrossings().empty());
        d.InitializeEdgeData(false, true);
        if (c.maxClearance > 0.0) {
            EXPECT_NEAR(MaxClearance(d), c.maxClearance, 1e-9);
        }
        // A merge leaves a trace, either a segment marked as dropped or a point whose alias is not
        // negative. Asking for at least one shows that the case really met its duplicate.
        int dropped = 0, aliases = 0;
        for (const vkSegment& s : d.Segs())
            dropped += s.dropped;
        for (const vkPoint& p : d.Pnts())
            aliases += p.alias >= 0;
        EXPECT_GT(dropped + aliases, 0);
        CheckModel(d, c.shape);
    }
}

TEST_F(vkDiagramInput, BadInputIsRefusedWithAClearError)
{
    struct Case
    {
        const char* name;
        // End point of the arc and the x of its centre; the centre's y is 0 in all cases.
        double x, y, cx;
    };
    // 1e300 is a finite number, so that case needs a limit on size and not just a test for finite
    // values.
    const Case cases[] = {
        {"not a number", std::nan(""), 0.0, 0.0},
        {"infinite", INFINITY, 0.0, 0.0},
        {"beyond the bound", 1e300, 0.0, 0.0},
        {"arc centre not finite", 5.0, 5.0, std::nan("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_log = HookLog();
        vkDiagram d;
        d.SetQuiet(true);
        int cur = d.AddPoint(0, 0);
        d.AddSegmentToNewPoint(cur, 10, 0);
        d.AddArcToNewPoint(cur, c.x, c.y, c.cx, 0.0, 1);
        try {
            d.ComputeVD();
            FAIL() << "no abort";
        } catch (const vkAbort& a) {
            EXPECT_EQ(a.ErrorCode(), vkDiagram::vkErrInvalidInput);
            EXPECT_FALSE(a.Text().isEmpty());
        }
        EXPECT_EQ(g_log.errors, 1);
    }

    // Wrong indices and settings are refused at once by a standard exception from the call itself,
    // whereas bad coordinates wait for ComputeVD and its abort.
    vkDiagram d;
    d.SetQuiet(true);
    int cur = d.AddPoint(0, 0);
    EXPECT_THROW(d.AddSegment(cur, 42), std::invalid_argument);
    EXPECT_THROW(d.AddSegment(0, cur), std::invalid_argument); // an auxiliary point
    EXPECT_THROW(d.AddArc(cur, cur, 1, 1, 0), std::invalid_argument);
    int bad = -3;
    EXPECT_THROW(d.AddSegmentToNewPoint(bad, 1, 1), std::invalid_argument);
    EXPECT_THROW(d.SetChordTolerance(0.0), std::invalid_argument);
    EXPECT_THROW(d.SetPrecision(-1.0), std::invalid_argument);
    // The refused calls leave the diagram usable: a valid segment can still be added and computed.
    // After that the input is closed, and adding a point throws.
    d.AddSegmentToNewPoint(cur, 1, 1);
    d.ComputeVD();
    EXPECT_THROW(d.AddPoint(2, 2), std::logic_error);
}

TEST_F(vkDiagramInput, ProgressHookTicksAndCancels)
{
    std::mt19937 rng(5);
    // The size 400 sets the lower bound for the ticks below: 400 / 11 is 36 in integer division,
    // so at least 37 calls are expected.
    const Shape shape = {Star(rng, 0, 0, 5, 10, 400)};
    {
        vkSetProgressHook(CountProgress, nullptr, 10, 0);
        vkDiagram d;
        d.SetQuiet(true);
        Feed(d, shape);
        d.ComputeVD();
        EXPECT_TRUE(d.IsVDComputed());
        // The counter starts at 0: the first unit of work already calls back; then every eleventh.
        EXPECT_GT(g_log.progress, 400 / 11);
        EXPECT_EQ(g_log.errors, 0);
    }
    g_log = HookLog();
    g_log.cancelAfter = 3;
    vkSetProgressHook(CountProgress, nullptr, 10, 0);
    vkDiagram d;
    d.SetQuiet(true);
    Feed(d, shape);
    try {
        d.ComputeVD();
        FAIL() << "no abort";
    } catch (const vkAbort& a) {
        EXPECT_EQ(a.ErrorCode(), vkDiagram::vkErrAborted);
    }
    // Three calls go on and the fourth cancels; no further call may follow it.
    EXPECT_EQ(g_log.progress, 4);
    EXPECT_TRUE(d.IsAborted());
    EXPECT_TRUE(d.IsRestartSet());
    // Compared with the number itself, so a renumbered constant fails here.
    EXPECT_EQ(d.GetErrorCode(), 9999);
    EXPECT_EQ(g_log.lastError, 9999);
    EXPECT_FALSE(d.IsVDComputed());
    // The abort flag stays set until the restart state is reset.
    vkSetProgressHook(nullptr, nullptr, 300, 0);
    EXPECT_THROW(d.ComputeVD(), vkAbort);
    d.ResetRestart();
    EXPECT_FALSE(d.IsAborted());
    // The input survives the abort and the reset, so the same diagram computes without being fed
    // again.
    d.ComputeVD();
    EXPECT_TRUE(d.IsVDComputed());
}

TEST_F(vkDiagramInput, AbortSetsTheFlagsThatOffsettingChecks)
{
    vkDiagram d;
    // Abort only sets flags and the error code; it does not throw, and it works on an empty
    // diagram.
    d.Abort();
    EXPECT_TRUE(d.IsAborted());
    EXPECT_TRUE(d.IsRestartSet());
    EXPECT_EQ(d.GetErrorCode(), vkDiagram::vkErrAborted);
    d.ResetAll();
    EXPECT_FALSE(d.IsAborted());
    EXPECT_FALSE(d.IsRestartSet());
    EXPECT_EQ(d.GetErrorCode(), vkDiagram::vkNoError);
}
