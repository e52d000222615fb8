// The names toolpath forms propose: the counter rule against the toolpaths of the job.

#include "strategies/ToolpathDefaultName.h"

#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"

#include <gtest/gtest.h>

namespace {

class ToolpathDefaultName : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mcGetToolpathManager().DeleteAllToolpaths();
        for (int c = 0; c < ToolpathNameCounterCount; ++c)
            ToolpathNameCounterValue(ToolpathNameCounter(c)) = 1;
    }
    void TearDown() override { mcGetToolpathManager().DeleteAllToolpaths(); }

    static void AddToolpath(const QString& name)
    {
        auto* toolpath = new mcToolpath();
        toolpath->SetName(name);
        ASSERT_TRUE(mcGetToolpathManager().AddToolpath(toolpath));
    }
};

TEST_F(ToolpathDefaultName, FormatsOfTheForms)
{
    EXPECT_EQ(FormatToolpathName(kPocketNameFormat, 3), QStringLiteral("Preenchimento 3"));
    EXPECT_EQ(FormatToolpathName(kPocketInlayNameFormat, 1), QStringLiteral("Caviadade de Entalhe 1"));
    EXPECT_EQ(FormatToolpathName(kKerfixNameFormat, 12), QStringLiteral("Entalhe 12"));
    EXPECT_EQ(FormatToolpathName(kDrillNameFormat, 99), QStringLiteral("Broca 99"));
}

TEST_F(ToolpathDefaultName, AFreeNameLeavesTheCounter)
{
    // Forms built one after another without a calculation propose the same name.
    EXPECT_EQ(MakeDefaultToolpathName(kPocketNameFormat, PocketNameCounter), QStringLiteral("Preenchimento 1"));
    EXPECT_EQ(MakeDefaultToolpathName(kPocketNameFormat, PocketNameCounter), QStringLiteral("Preenchimento 1"));
    EXPECT_EQ(ToolpathNameCounterValue(PocketNameCounter), 1);
    // Existing names, compared case-blind, raise the counter; the inlay mode continues the pocket's counter.
    AddToolpath(QStringLiteral("preenchimento 1"));
    AddToolpath(QStringLiteral("PREENCHIMENTO 2"));
    EXPECT_EQ(MakeDefaultToolpathName(kPocketNameFormat, PocketNameCounter), QStringLiteral("Preenchimento 3"));
    EXPECT_EQ(ToolpathNameCounterValue(PocketNameCounter), 3);
    EXPECT_EQ(MakeDefaultToolpathName(kPocketInlayNameFormat, PocketNameCounter),
              QStringLiteral("Caviadade de Entalhe 3"));
    // Each form type counts on its own.
    EXPECT_EQ(MakeDefaultToolpathName(kDrillNameFormat, DrillNameCounter), QStringLiteral("Broca 1"));
    EXPECT_EQ(ToolpathNameCounterValue(KerfixNameCounter), 1);
}

TEST_F(ToolpathDefaultName, TheCounterStopsAt99)
{
    for (int i = 1; i <= 98; ++i)
        AddToolpath(FormatToolpathName(kKerfixNameFormat, i));
    // Number 98 exists but stays, and the counter ends at 99.
    EXPECT_EQ(MakeDefaultToolpathName(kKerfixNameFormat, KerfixNameCounter), QStringLiteral("Entalhe 98"));
    EXPECT_EQ(ToolpathNameCounterValue(KerfixNameCounter), 99);
    // From then on no name at all, even when names are free again.
    mcGetToolpathManager().DeleteAllToolpaths();
    EXPECT_EQ(MakeDefaultToolpathName(kKerfixNameFormat, KerfixNameCounter), QString());
    EXPECT_EQ(ToolpathNameCounterValue(KerfixNameCounter), 99);
    // A counter started at 98 with that name taken.
    ToolpathNameCounterValue(DrillNameCounter) = 98;
    AddToolpath(QStringLiteral("Broca 98"));
    EXPECT_EQ(MakeDefaultToolpathName(kDrillNameFormat, DrillNameCounter), QStringLiteral("Broca 98"));
    EXPECT_EQ(ToolpathNameCounterValue(DrillNameCounter), 99);
}

} // namespace
