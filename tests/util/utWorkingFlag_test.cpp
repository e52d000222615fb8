// The busy guard: the caller's flag, the disabled window, the working count through the application's services
// (or the count kept in the library), nesting, early Cancel, corrupted flags and exceptions.
#include "util/utWorkingFlag.h"

#include "util/utAppServices.h"
#include "util/utMessageSink.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QWidget>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// The shell's side as the shell implements it: the count, and the tool windows it switches.
class RecordingServices : public utAppServices
{
public:
    QString GetProductName() const override { return QStringLiteral("Kerfix Pro"); }
    void HideSplashScreen() override {}
    QString GetJobUnitsName() const override { return QStringLiteral("mm"); }
    // Tool windows switch only at the edges: two nested guards take the count through 1, 2, 1, 0,
    // disabling at the first step and enabling at the last. A decrease at 0 is recorded but
    // changes nothing.
    void ChangeWorkingCount(bool increase) override
    {
        calls.push_back(increase);
        if (increase) {
            if (++count == 1)
                toolWindowsEnabled = false;
        } else if (count > 0 && --count == 0) {
            toolWindowsEnabled = true;
        }
    }

    int count = 0;
    bool toolWindowsEnabled = true;
    // One entry for each call in order, true for an increase, so a test can also see a surplus
    // call that the count would hide.
    std::vector<bool> calls;
};

class WorkingFlag : public ::testing::Test
{
protected:
    void SetUp() override { utSetAppServices(&services); }
    // The services are registered by address, so they are withdrawn before the fixture that holds
    // them is destroyed.
    void TearDown() override { utSetAppServices(nullptr); }

    RecordingServices services;
    utRecordingMessageSink sink;
    // Declared after the sink because it takes its address. Members are destroyed in reverse
    // order, so the redirection ends while the sink still exists.
    utScopedMessageSink scopedSink{&sink};
};

const char* const kCorruptText =
    "Internal Error: (utWorkingFlag::Cancel) Please Save your Work and restart the program!";

TEST_F(WorkingFlag, MarksTheWorkForItsLifetime)
{
    bool busy = false;
    QWidget form;
    {
        utWorkingFlag working(&busy, &form);
        EXPECT_TRUE(busy);
        EXPECT_FALSE(form.isEnabled());
        EXPECT_EQ(services.count, 1);
        EXPECT_FALSE(services.toolWindowsEnabled);
        EXPECT_TRUE(working.IsActive());
    }
    EXPECT_FALSE(busy);
    EXPECT_TRUE(form.isEnabled());
    EXPECT_EQ(services.count, 0);
    EXPECT_TRUE(services.toolWindowsEnabled);
    EXPECT_EQ(services.calls, (std::vector<bool>{true, false}));
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(WorkingFlag, NestedGuardsKeepToolWindowsDisabledUntilTheOuterEnds)
{
    bool outerBusy = false, innerBusy = false;
    QWidget outerForm, innerForm;
    // Held by pointer so that the test can end the outer guard at a chosen point and check the
    // state on both sides of it.
    auto outer = std::make_unique<utWorkingFlag>(&outerBusy, &outerForm);
    {
        utWorkingFlag inner(&innerBusy, &innerForm);
        EXPECT_EQ(services.count, 2);
        EXPECT_FALSE(services.toolWindowsEnabled);
    }
    EXPECT_FALSE(innerBusy);
    EXPECT_TRUE(innerForm.isEnabled());
    EXPECT_TRUE(outerBusy);
    EXPECT_FALSE(outerForm.isEnabled());
    EXPECT_EQ(services.count, 1);
    EXPECT_FALSE(services.toolWindowsEnabled);
    outer.reset();
    EXPECT_EQ(services.count, 0);
    EXPECT_TRUE(services.toolWindowsEnabled);
}

TEST_F(WorkingFlag, CancelEndsOnceAndTheDestructorDoesNotEndAgain)
{
    bool busy = false;
    QWidget form;
    {
        utWorkingFlag working(&busy, &form);
        working.Cancel();
        EXPECT_FALSE(busy);
        EXPECT_TRUE(form.isEnabled());
        EXPECT_EQ(services.count, 0);
        EXPECT_FALSE(working.IsActive());
        // A new busy state of the caller is not the guard's any more.
        busy = true;
        // Flag and window are set busy by hand. The second Cancel and then the destructor must
        // leave both alone, or a finished guard would undo someone else's busy state.
        form.setEnabled(false);
        working.Cancel();
        EXPECT_TRUE(busy);
    }
    EXPECT_TRUE(busy);
    EXPECT_FALSE(form.isEnabled());
    EXPECT_EQ(services.calls, (std::vector<bool>{true, false}));
}

TEST_F(WorkingFlag, FlagClearedByTheCallerEndsQuietly)
{
    bool busy = false;
    {
        utWorkingFlag working(&busy);
        // A flag already at 0 when the guard ends counts as cleared, not corrupted: no message
        // appears, and the working count still goes down.
        busy = false;
    }
    EXPECT_FALSE(busy);
    EXPECT_EQ(services.count, 0);
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(WorkingFlag, CorruptedFlagIsReportedAndTheWindowStillComesBack)
{
    // A byte is used because it can hold 2, a value that is neither busy nor idle and that a bool
    // cannot properly hold.
    unsigned char busy = 0;
    QPushButton button;
    {
        utWorkingFlag working(&busy, &button);
        EXPECT_EQ(busy, 1);
        busy = 2;
    }
    EXPECT_EQ(busy, 2); // left as it is
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(services.count, 0);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_TRUE(sink.messages[0].plain); // the framework's box, not the program's HTML box
    EXPECT_EQ(sink.messages[0].text.toStdString(), kCorruptText);
}

TEST_F(WorkingFlag, ExceptionLeavingTheScopeEndsTheGuard)
{
    bool busy = false;
    QWidget form;
    // Unwinding destroys the guard before the handler is entered, so the state is already restored
    // when the checks run.
    try {
        utWorkingFlag working(&busy, &form);
        throw std::runtime_error("calculation failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(busy);
    EXPECT_TRUE(form.isEnabled());
    EXPECT_EQ(services.count, 0);
    EXPECT_TRUE(services.toolWindowsEnabled);
}

TEST_F(WorkingFlag, WindowDestroyedDuringTheWorkIsNotTouched)
{
    bool busy = false;
    auto* form = new QWidget;
    {
        utWorkingFlag working(&busy, form);
        // The guard still has the window's address here, so it has to notice the deletion;
        // enabling the window at the end would touch freed memory. The flag and the count must be
        // ended all the same.
        delete form;
    }
    EXPECT_FALSE(busy);
    EXPECT_EQ(services.count, 0);
}

TEST(WorkingFlagWithoutServices, CountsInTheLibraryAndRefusesToGoNegative)
{
    utSetAppServices(nullptr);
    utRecordingMessageSink sink;
    utScopedMessageSink scoped(&sink);
    // The library's count is shared by the whole process. The numbers below are absolute, so a
    // count left over from another test has to stop this one.
    ASSERT_EQ(utGetLocalWorkingCount(), 0);
    bool a = false, b = false;
    {
        utWorkingFlag first(&a);
        utWorkingFlag second(&b);
        EXPECT_EQ(utGetLocalWorkingCount(), 2);
        // Cancel takes the count from 2 to 1. At the end of the scope only the first guard still
        // has something to give back.
        second.Cancel();
        EXPECT_EQ(utGetLocalWorkingCount(), 1);
    }
    EXPECT_EQ(utGetLocalWorkingCount(), 0);
    EXPECT_TRUE(sink.messages.empty());

    // A decrease with no guard active is refused: the count stays at 0 and one message is
    // reported.
    utChangeWorkingCount(false);
    EXPECT_EQ(utGetLocalWorkingCount(), 0);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].text.toStdString(), "Internal Error: Working count went negative");

    // A null flag only disables and counts.
    {
        // The guard accepts both bool and unsigned char flags, so the cast says which pointer type
        // the null has.
        utWorkingFlag noFlag(static_cast<bool*>(nullptr));
        EXPECT_EQ(utGetLocalWorkingCount(), 1);
    }
    EXPECT_EQ(utGetLocalWorkingCount(), 0);
}

} // namespace
