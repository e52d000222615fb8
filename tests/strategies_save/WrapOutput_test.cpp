// Wrapped output: the checks against the drawn wrap, the defaults the rotary dialog opens with (from the job or
// from the material), the wrap Z offset for each place of Z zero, and the stored Z zero choice.

#include "machining/mcToolpathOutputHeader.h"
#include "resources/kfxStringTable.h"
#include "strategies/WrapOutput.h"
#include "tests/strategies_save/SaveTestSupport.h"
#include "util/utMessageBox.h"
#include "util/utProfile.h"

#include <gtest/gtest.h>

namespace {

const QString kSection = QStringLiteral("ToolpathSaveForm");
const QString kKey = QStringLiteral("WrappedZOriginOnSurface");

class WrapOutputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetTestJob(true, 400, 300, 20);
        utWriteProfileBool(kSection, kKey, false);
    }
    void TearDown() override { ResetRotaryWrap(); }
    // Runs the configuration; the dialog records its request and answers with the given values or cancels.
    bool Run(bool wrapX, bool accept = true, double diameter = 50.0, bool onSurface = false)
    {
        header = mcToolpathOutputHeader();
        return ConfigureWrappedOutput(wrapX, &header, [&](WrapDialogRequest& r) {
            asked.push_back(r);
            r.diameter = diameter;
            r.zOnSurface = onSurface;
            return accept;
        });
    }
    double Diameter() const { return header.m_reserved[0]; }
    double ZOffset() const { return header.m_reserved[1]; }

    utRecordingMessageSink messages;
    utScopedMessageSink scope{&messages};
    SaveTestDocument doc;
    SaveTestHost host{&doc};
    mcToolpathOutputHeader header;
    std::vector<WrapDialogRequest> asked;
};

TEST_F(WrapOutputTest, ZOffsetForEachPlaceOfZZero)
{
    struct Case
    {
        mcMBZOrigin origin;
        bool onSurface;
        double zOffset;
    } cases[] = {
        {Z_BOTTOM, false, 5.0},  // 50 / 2 - 20: Z zero on the table
        {Z_BOTTOM, true, -20.0}, // 0 - 20
        {Z_TOP, false, 25.0},    // the radius
        {Z_TOP, true, 0.0},
    };
    for (const Case& c : cases) {
        SetTestJob(true, 400, 300, 20, c.origin);
        EXPECT_TRUE(Run(true, true, 50.0, c.onSurface)) << c.origin;
        EXPECT_DOUBLE_EQ(Diameter(), 50.0);
        EXPECT_DOUBLE_EQ(ZOffset(), c.zOffset) << c.origin << " " << c.onSurface;
        // The choice is stored for the next output.
        EXPECT_EQ(utGetProfileBool(kSection, kKey, !c.onSurface), c.onSurface);
    }
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(WrapOutputTest, ZZeroAtTheMaterialCentreIsRefusedWithoutAMessage)
{
    SetTestJob(true, 400, 300, 20, Z_CENTRE);
    EXPECT_FALSE(Run(true, true, 50.0, true));
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_FALSE(utGetProfileBool(kSection, kKey, false));
}

TEST_F(WrapOutputTest, TheDialogOpensWithTheMaterialsDefaults)
{
    utWriteProfileBool(kSection, kKey, true);
    ASSERT_TRUE(Run(false));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0].wrapX);
    EXPECT_DOUBLE_EQ(asked[0].diameter, 40.0);       // twice the thickness
    EXPECT_DOUBLE_EQ(asked[0].wrappedLength, 300.0); // the job's height for Y
    EXPECT_TRUE(asked[0].zOnSurface);                // the stored choice
    EXPECT_TRUE(asked[0].inMM);
    ASSERT_TRUE(Run(true));
    EXPECT_DOUBLE_EQ(asked[1].wrappedLength, 400.0);
    // Cancelled: false, the choice kept.
    EXPECT_FALSE(Run(true, false, 50.0, false));
    EXPECT_FALSE(utGetProfileBool(kSection, kKey, true));
    // Accepted: the dialog's choice is stored.
    EXPECT_TRUE(Run(true, true, 50.0, true));
    EXPECT_EQ(asked.size(), 4u);
    EXPECT_TRUE(utGetProfileBool(kSection, kKey, false));
}

TEST_F(WrapOutputTest, AWrappedJobGivesItsOwnSettings)
{
    doc.wrapped = true;
    doc.wrapAlongX = true;
    doc.wrapDiameter = 60.0;
    doc.wrapZOnSurface = false;
    doc.wrapUserCanChange = false;
    // Not to be changed: no dialog, the job's diameter and Z zero.
    ASSERT_TRUE(Run(true, true, 10.0, true));
    EXPECT_TRUE(asked.empty());
    EXPECT_DOUBLE_EQ(Diameter(), 60.0);
    EXPECT_DOUBLE_EQ(ZOffset(), 30.0);
    // A job wrapped along X without a diameter: the job's width makes one turn.
    doc.wrapDiameter = 0.0;
    doc.wrapUserCanChange = true;
    doc.wrapZOnSurface = true;
    ASSERT_TRUE(Run(true, true, 20.0, true));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NEAR(asked[0].diameter, 400.0 / 3.141592653589793, 1e-12);
    EXPECT_TRUE(asked[0].zOnSurface);
    // Wrapped along the other axis: the material's diameter, but the job's Z zero.
    doc.wrapAlongX = false;
    doc.wrapDiameter = 60.0;
    doc.wrapZOnSurface = true;
    ASSERT_TRUE(Run(true));
    EXPECT_DOUBLE_EQ(asked[1].diameter, 40.0);
    EXPECT_TRUE(asked[1].zOnSurface);
}

TEST_F(WrapOutputTest, RefusesOutputAgainstTheDrawnWrap)
{
    struct Case
    {
        int drawnMode;
        bool wrapX;
        int message;
    } cases[] = {
        {RW_WRAP_X, false, 725},
        {RW_WRAP_Y, true, 726},
        {RW_WRAP_X, true, 0},
        {RW_WRAP_Y, false, 0},
    };
    for (const Case& c : cases) {
        messages.messages.clear();
        asked.clear();
        ASSERT_TRUE(SetRotaryWrap(c.drawnMode, &mcGetMaterialBlock(), 50.0));
        EXPECT_EQ(Run(c.wrapX), c.message == 0) << c.drawnMode << c.wrapX;
        if (c.message) {
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_EQ(messages.messages[0].text, kfxLoadString(c.message));
            EXPECT_EQ(messages.messages[0].flags, 128u);
            EXPECT_TRUE(asked.empty());
        } else {
            EXPECT_TRUE(messages.messages.empty());
            EXPECT_EQ(asked.size(), 1u);
        }
    }
}

TEST_F(WrapOutputTest, NothingWithoutAJob)
{
    host.document = nullptr;
    EXPECT_FALSE(Run(true));
    EXPECT_TRUE(asked.empty());
}

TEST(WrapAngleText, OneDecimalOfTheTurns)
{
    EXPECT_EQ(WrapAngleText(314.159, 100.0),
              QString::fromUtf8("O modelo está a envolver 360.0 graus á volta do cilindro"));
    EXPECT_EQ(WrapAngleText(314.159, 50.0),
              QString::fromUtf8("O modelo está a envolver 720.0 graus á volta do cilindro"));
    EXPECT_EQ(WrapAngleText(10.0, 100.0), QString::fromUtf8("O modelo está a envolver 11.5 graus á volta do cilindro"));
}

} // namespace
