#include "app/KorvaneAppServices.h"
#include "app/ui/MainFrame.h"
#include "util/utMessageSink.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>

TEST(MainFrame, TitleIsTheProductName)
{
    KorvaneAppServices services;
    utSetAppServices(&services);
    {
        MainFrame frame;
        frame.show();
        QApplication::processEvents();
        EXPECT_EQ(frame.windowTitle(), QStringLiteral("Kerfix Pro"));
        EXPECT_TRUE(frame.isVisible());
        EXPECT_TRUE(frame.close());
    }
    services.SetProductName(QStringLiteral("Other Name"));
    MainFrame renamed;
    EXPECT_EQ(renamed.windowTitle(), QStringLiteral("Other Name"));
    utSetAppServices(nullptr);
}

TEST(KorvaneAppServices, WorkingCountDisablesAndEnablesToolWindows)
{
    KorvaneAppServices services;
    utRecordingMessageSink sink;
    utScopedMessageSink scope(&sink);
    std::vector<bool> calls;
    services.SetEnableToolWindows([&](bool enable) { calls.push_back(enable); });

    services.ChangeWorkingCount(true);
    services.ChangeWorkingCount(true);
    EXPECT_TRUE(services.IsWorking());
    services.ChangeWorkingCount(false);
    services.ChangeWorkingCount(false);
    EXPECT_FALSE(services.IsWorking());
    EXPECT_EQ(calls, (std::vector<bool>{false, true}));
    EXPECT_TRUE(sink.messages.empty());

    services.ChangeWorkingCount(false); // below zero: reported and reset
    EXPECT_EQ(services.GetWorkingCount(), 0);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_TRUE(sink.messages[0].plain);
    EXPECT_EQ(sink.messages[0].text, QStringLiteral("Internal Error: Working count went negative"));
    EXPECT_EQ(calls.size(), 2u);
}
