// The defaults every toolpath form shares: its material setup copy and its default tools file under the
// installation folder.

#include "strategies/FormDefaults.h"

#include "machining/mcEndMillTool.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathPosData.h"
#include "strategies/ToolpathPosSetup.h"
#include "util/utInstallFolder.h"
#include "util/utMessageBox.h"
#include "util/utProfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks how form defaults travel between a setup record, the profile settings and a default tools
// file. The fixture points the install folder at a temporary folder that holds an empty Defaults
// subfolder, and drops the process-wide record before and after each test. Saving and loading then
// run against that folder, while the recording sink catches messages. The folder, the record and
// the material block outlive a test, so TearDown puts them back.
class FormDefaults : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("Defaults")));
        utSetInstallFolder(m_dir.path());
        DeleteToolpathPosData();
    }
    void TearDown() override
    {
        utSetInstallFolder(QString());
        DeleteToolpathPosData();
        mcGetMaterialBlock() = mcMaterialBlock();
        mcGetMaterialBlock().SetUnits(true, false);
    }
    QTemporaryDir m_dir;
    utRecordingMessageSink sink;
    // Declared after sink because it takes its address: members are destroyed in reverse order, so
    // the scope ends while the sink still exists.
    utScopedMessageSink scope{&sink};
};

TEST_F(FormDefaults, TheSetupCopyIsInTheJobUnitsWithASafeHome)
{
    mcMaterialBlock& block = mcGetMaterialBlock();
    block.SetUnits(true, false);
    ASSERT_TRUE(block.SetBlock(true, 100, 100, 18, BLC, gePoint2(0, 0), Z_BOTTOM));
    mcToolpathPosData& record = ToolpathPosDataRecord();
    record.m_safeZGap = 5.0;
    record.m_homeZ = 10.0f;
    mcToolpathPosData setup;
    // Defaults holds no file here and the tools pointer is null, so this asks for the setup alone
    // and must stay silent.
    LoadFormDefaults(*FindDefaultToolsFormat(QStringLiteral("uiDrillForm")), setup, nullptr);
    // With Z zero at the bottom the lowest safe home is thickness plus clearance, 18 + 5 = 23, so
    // the stored 10 is raised in the copy.
    EXPECT_EQ(setup.m_homeZ, 23.0f);
    EXPECT_EQ(record.m_homeZ, 10.0f); // the process-wide record is not changed
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(FormDefaults, SavedDefaultsComeBack)
{
    const DefaultToolsFormat& pocket = *FindDefaultToolsFormat(QStringLiteral("uiPocketMachineForm"));
    mcToolData data;
    data.m_inMM = true;
    data.m_diameter = 6.0;
    data.m_toolNumber = 3;
    mcEndMillTool tool(data, 0.0, false);
    mcToolpathPosData setup;
    setup.SetSafeZGap(9.0);
    ASSERT_TRUE(SaveFormDefaults(pocket, setup, &tool, nullptr));
    EXPECT_TRUE(QFile::exists(m_dir.path() + QStringLiteral("/Defaults/PocketMachine.default")));
    EXPECT_EQ(utGetProfileString(QStringLiteral("Material"), QStringLiteral("SafeZGap"), QString()),
              QStringLiteral("9.0000000000"));

    // Drops the record in memory, so the 9.0 checked below has to come from the profile.
    DeleteToolpathPosData();
    LoadToolpathPosData();
    DefaultTools tools;
    mcToolpathPosData loaded;
    LoadFormDefaults(pocket, loaded, &tools);
    EXPECT_EQ(loaded.m_safeZGap, 9.0);
    ASSERT_TRUE(tools.tool);
    EXPECT_TRUE(tools.tool->IsEqual(&tool));
    EXPECT_EQ(tools.secondTool, nullptr);

    // A form that only reads its file still keeps its setup.
    setup.SetSafeZGap(4.0);
    EXPECT_TRUE(SaveFormDefaults(*FindDefaultToolsFormat(QStringLiteral("uiRoughMachineForm")), setup, &tool, nullptr));
    EXPECT_FALSE(QFile::exists(m_dir.path() + QStringLiteral("/Defaults/RoughMachine.default")));
    EXPECT_EQ(utGetProfileString(QStringLiteral("Material"), QStringLiteral("SafeZGap"), QString()),
              QStringLiteral("4.0000000000"));
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(FormDefaults, OnlyAnInteractiveSuccessSavesThem)
{
    mcToolpath made;
    // Both conditions must hold: an interactive run and a toolpath that was really made.
    EXPECT_TRUE(ShouldSaveDefaults(true, &made));
    EXPECT_FALSE(ShouldSaveDefaults(false, &made));
    EXPECT_FALSE(ShouldSaveDefaults(true, nullptr));
    EXPECT_FALSE(ShouldSaveDefaults(false, nullptr));
}

} // namespace
