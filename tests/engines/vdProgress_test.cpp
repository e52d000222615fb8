/*
 * Pins down how a geometry run shows its progress, locks the tool windows and learns of a cancel,
 * with fakes in place of the bar and the main frame. The fixture installs both fakes as global
 * services before a test and takes them out afterwards. Creating a vdProgress makes the factory
 * build a FakeBar, and the ticks of the calculation reach that bar through the hook's callback.
 * Steps, positions and the cancel flag live in the fixture, so a test can read them and change the
 * bar's answer while a run is open.
 */
#include "engines/vdProgress.h"

#include "util/utMainFrameServices.h"

#include <gtest/gtest.h>

namespace {
// A bar that records what it was told and cancels when asked to.
struct FakeBar : utProgressBar
{
    // The bar is owned by whoever called the factory and may die before the checks, so it writes
    // through pointers into the fixture instead of keeping its own counts.
    int* steps;
    std::vector<int>* positions;
    bool* cancelled;
    FakeBar(int* s, std::vector<int>* p, bool* c) : steps(s), positions(p), cancelled(c) {}
    bool SetProgress(int percent) override
    {
        positions->push_back(percent);
        return !*cancelled;
    }
    bool Step() override
    {
        ++*steps;
        return !*cancelled;
    }
    bool IsCancelled() override { return *cancelled; }
    bool SetText(const QString&, bool) override { return true; }
};

struct Frame : utMainFrameServices
{
    // Keeps the calls in order, so a test sees repeated locks as well as the final unlock.
    std::vector<bool> enables;
    QObject* GetMainWindow() const override { return nullptr; }
    void EnableToolWindows(bool enable) override { enables.push_back(enable); }
    bool PostCommand(unsigned) override { return false; }
};

class GeometryProgress : public testing::Test
{
protected:
    void SetUp() override
    {
        utSetMainFrameServices(&frame);
        utSetIndeterminateProgressFactory([this](const QString& caption, bool cancel, bool bounce, unsigned sweep) {
            made.push_back({caption, cancel, bounce, sweep});
            return std::unique_ptr<utProgressBar>(new FakeBar(&steps, &positions, &cancelled));
        });
    }
    void TearDown() override
    {
        // The factory lambda captures this fixture and the frame is one of its members, so both
        // must be unregistered before the fixture is destroyed. The suppressed flag is static and
        // would leak into the next test.
        utSetIndeterminateProgressFactory(nullptr);
        utSetMainFrameServices(nullptr);
        vdProgress::SetSuppressed(false);
    }

    struct Made
    {
        QString caption;
        bool cancel, bounce;
        unsigned sweep;
    };
    Frame frame;
    std::vector<Made> made;
    int steps = 0;
    std::vector<int> positions;
    bool cancelled = false;
};
} // namespace

TEST_F(GeometryProgress, ShowsAnAnimatedBarWithCancelAndLocksTheToolWindows)
{
    EXPECT_FALSE(vdProgress::IsCancelledNow());
    {
        vdProgress progress(QStringLiteral("A calcular"));
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0].caption, QStringLiteral("A calcular"));
        EXPECT_TRUE(made[0].cancel);
        EXPECT_TRUE(made[0].bounce);
        EXPECT_EQ(made[0].sweep, 2000u);
        EXPECT_EQ(frame.enables, std::vector<bool>{false});
        EXPECT_EQ(vdProgress::GetNestingCount(), 1);
        const vdGeometryProgressHook& hook = vdGetGeometryProgressHook();
        EXPECT_EQ(hook.callback, &vdGeometryProgressCallback);
        EXPECT_EQ(hook.interval, 300);
        EXPECT_EQ(hook.counter, 0);
        // The hook's argument is the address of a bar pointer, not the bar itself, hence the extra
        // level of indirection.
        EXPECT_EQ(*static_cast<utProgressBar**>(hook.argument), vdProgress::GetCurrentBar());
        EXPECT_TRUE(progress.SetProgress(40));
        EXPECT_TRUE(progress.Step());
        EXPECT_EQ(positions, std::vector<int>{40});
        EXPECT_EQ(steps, 1);
        // FakeBar::SetText would answer true, so the false shows that vdProgress does not hand the
        // text on.
        EXPECT_FALSE(progress.SetText(QStringLiteral("other"), true));
        EXPECT_FALSE(progress.IsCancelled());
    }
    EXPECT_EQ(frame.enables, (std::vector<bool>{false, true}));
    EXPECT_EQ(vdProgress::GetNestingCount(), 0);
    EXPECT_EQ(vdGetGeometryProgressHook().callback, nullptr);
    EXPECT_EQ(vdProgress::GetCurrentBar(), nullptr);
}

// The kit's counter starts at 0, so the first unit already reports; then every 301st does.
TEST_F(GeometryProgress, KitReportsEvery301Units)
{
    vdProgress progress(QStringLiteral("A calcular"));
    std::vector<int> reportedAt;
    for (int unit = 1; unit <= 1000; ++unit) {
        // A change in steps across one tick marks a report: the first tick finds the counter at 0,
        // then 300 ticks pass silently, so the next report is unit 1 + 301 = 302.
        const int before = steps;
        EXPECT_EQ(vdGeometryProgressTick(), 1);
        if (steps != before)
            reportedAt.push_back(unit);
    }
    EXPECT_EQ(reportedAt, (std::vector<int>{1, 302, 603, 904}));
}

TEST_F(GeometryProgress, CancelIsTheCallbacksAnswer)
{
    // Allocated with new so that the test can end the run in mid-body and check the state
    // afterwards.
    auto* progress = new vdProgress(QStringLiteral("A calcular"));
    EXPECT_EQ(vdGeometryProgressTick(), 1);
    cancelled = true;
    EXPECT_TRUE(vdProgress::IsCancelledNow());
    EXPECT_TRUE(progress->IsCancelled());
    EXPECT_FALSE(progress->Step());
    EXPECT_FALSE(progress->SetProgress(50));
    // The tick above has just reported and restarted the count; setting the counter to 0 makes the
    // very next tick report instead of waiting 300 units.
    vdGetGeometryProgressHook().counter = 0;
    EXPECT_EQ(vdGeometryProgressTick(), 0);
    utProgressBar* none = nullptr;
    EXPECT_EQ(vdGeometryProgressCallback(&none, 10), 1); // no bar: go on
    EXPECT_EQ(vdGeometryProgressCallback(nullptr, 10), 1);
    delete progress;
    // The flag is still true here; the answer is false because no bar is left to ask.
    EXPECT_FALSE(vdProgress::IsCancelledNow());
}

TEST_F(GeometryProgress, SuppressedShowsNothingButStillLocks)
{
    vdProgress::SetSuppressed(true);
    {
        vdProgress progress(QStringLiteral("A calcular"));
        EXPECT_TRUE(made.empty());
        EXPECT_EQ(vdGetGeometryProgressHook().callback, nullptr);
        EXPECT_FALSE(vdProgress::IsCancelledNow());
        EXPECT_TRUE(progress.SetProgress(10));
        EXPECT_TRUE(progress.Step());
        EXPECT_EQ(vdGeometryProgressTick(), 1);
        EXPECT_EQ(frame.enables, std::vector<bool>{false});
    }
    EXPECT_EQ(frame.enables, (std::vector<bool>{false, true}));
    // While suppressed the callback does nothing, even with a bar up.
    vdProgress::SetSuppressed(false);
    // This run starts unsuppressed so that it gets a bar and a hook; suppression comes on only
    // afterwards.
    vdProgress progress(QStringLiteral("A calcular"));
    vdProgress::SetSuppressed(true);
    cancelled = true;
    EXPECT_EQ(vdGeometryProgressCallback(vdGetGeometryProgressHook().argument, -1), 1);
    EXPECT_EQ(steps, 0);
}

// A run inside another reports through the outer bar; the tool windows come back with the last one.
TEST_F(GeometryProgress, NestedRunsShareTheOuterBar)
{
    auto* outer = new vdProgress(QStringLiteral("outer"));
    utProgressBar* bar = vdProgress::GetCurrentBar();
    {
        vdProgress inner(QStringLiteral("inner"));
        EXPECT_EQ(made.size(), 1u);
        EXPECT_EQ(vdProgress::GetCurrentBar(), bar);
        EXPECT_EQ(vdProgress::GetNestingCount(), 2);
        EXPECT_TRUE(inner.Step());
        EXPECT_EQ(steps, 1);
    }
    EXPECT_EQ(vdProgress::GetCurrentBar(), bar);
    EXPECT_EQ(vdGetGeometryProgressHook().callback, &vdGeometryProgressCallback);
    // Each start of a run locks again, but the end of the inner run adds no unlock. Only deleting
    // the outer one appends true.
    EXPECT_EQ(frame.enables, (std::vector<bool>{false, false}));
    cancelled = true;
    EXPECT_TRUE(vdProgress::IsCancelledNow());
    delete outer;
    EXPECT_EQ(frame.enables, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(vdProgress::GetCurrentBar(), nullptr);
}

TEST_F(GeometryProgress, CloseRemovesTheBarBeforeTheObjectGoes)
{
    auto* progress = new vdProgress(QStringLiteral("A calcular"));
    progress->Close();
    EXPECT_EQ(vdProgress::GetCurrentBar(), nullptr);
    EXPECT_EQ(vdGetGeometryProgressHook().callback, nullptr);
    EXPECT_EQ(frame.enables, (std::vector<bool>{false, true}));
    // Close unlocks the windows and drops the bar, yet the object counts as a nesting level until
    // its destructor runs, which must not unlock a second time.
    EXPECT_EQ(vdProgress::GetNestingCount(), 1);
    EXPECT_TRUE(progress->Step());
    delete progress;
    EXPECT_EQ(frame.enables, (std::vector<bool>{false, true}));
    EXPECT_EQ(vdProgress::GetNestingCount(), 0);
}

TEST(GeometryProgressAlone, WithoutShellEverythingGoesOn)
{
    // No fixture is used here, so neither a frame nor a factory is registered during this run.
    utSetIndeterminateProgressFactory(nullptr);
    vdProgress progress(QStringLiteral("A calcular"));
    EXPECT_EQ(vdProgress::GetCurrentBar(), nullptr);
    EXPECT_TRUE(progress.SetProgress(10));
    EXPECT_TRUE(progress.Step());
    EXPECT_EQ(vdGeometryProgressTick(), 1);
    EXPECT_FALSE(vdProgress::IsCancelledNow());
}
