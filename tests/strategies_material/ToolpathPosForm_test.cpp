// The material setup form offscreen, driven through its controls: the checks of OK, the live thickness and Z
// zero on the job's block, Cancel putting the block back, the pending command and what OK does to the job's
// toolpaths and simulation; the accessible names of its fields.

#include "tests/strategies_material/MaterialFormsFixture.h"

#include "resources/kfxStringTable.h"
#include "strategies/ui/ToolpathPosForm.h"
#include "util/utProfile.h"

#include <QLabel>
#include <QRadioButton>

namespace {

class ToolpathPosFormTest : public MaterialFormsTest
{
protected:
    // Opens the form as a toolpath command does, on a record with the given gaps and home Z.
    ToolpathPosForm* Open(unsigned pending = 0, double clearance = 6.0, double plunge = 6.0, double homeZ = 20.0)
    {
        mcToolpathPosData& record = ToolpathPosDataRecord();
        record.m_inMM = InMM();
        record.m_safeZGap = clearance;
        record.m_startZGap = plunge;
        record.m_homeZ = float(homeZ);
        EXPECT_TRUE(ShowToolpathPosForm(pending));
        auto* form = qobject_cast<ToolpathPosForm*>(host.form.data());
        EXPECT_NE(form, nullptr);
        return form;
    }
};

TEST_F(ToolpathPosFormTest, ShownAloneInTheToolpathTabWithItsCommandPending)
{
    SetJob(true, 100.0, 100.0, 18.0);
    ToolpathPosForm* form = Open(32894);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(host.shown, QStringLiteral("toolpath 205 123 205 0"));
    EXPECT_TRUE(form->IsFullPanel());
    EXPECT_EQ(form->GetPendingCommand(), 32894u);
    EXPECT_EQ(kfxLoadString(ToolpathPosForm::kCaptionString), QString::fromUtf8("Definições do Material"));
    // The job's values in the job's units.
    EXPECT_EQ(form->Edit(ToolpathPosForm::kThicknessEdit)->text(), QStringLiteral("18.0"));
    EXPECT_EQ(form->Edit(ToolpathPosForm::kClearanceEdit)->text(), QStringLiteral("6.0"));
    EXPECT_EQ(form->Edit(ToolpathPosForm::kHomeZEdit)->text(), QStringLiteral("20.0"));
    EXPECT_TRUE(form->Radio(ToolpathPosForm::kZZeroSurfaceRadio)->isChecked());
    for (int id : {ToolpathPosForm::kThicknessUnits, ToolpathPosForm::kClearanceUnits, ToolpathPosForm::kPlungeUnits})
        EXPECT_EQ(qobject_cast<QLabel*>(form->GetDlgItem(id))->text(), QStringLiteral("mm"));

    // Without a tool box the form is not kept.
    host.Drop();
    host.canShow = false;
    EXPECT_FALSE(ShowToolpathPosForm(0));
    EXPECT_TRUE(host.form.isNull());
}

TEST_F(ToolpathPosFormTest, AnInchRecordOpensConvertedByTheSinglePrecisionFactor)
{
    SetJob(true, 100.0, 100.0, 18.0);
    mcToolpathPosData& record = ToolpathPosDataRecord();
    record.m_inMM = false;
    record.m_safeZGap = 0.2;
    record.m_startZGap = 0.2;
    record.m_homeZ = 1.0f;
    record.m_homeA = 3.0f;
    ASSERT_TRUE(ShowToolpathPosForm(0));
    auto* form = qobject_cast<ToolpathPosForm*>(host.form.data());
    ASSERT_NE(form, nullptr);
    // Opening converts the process-wide record itself; the form's copy then holds what its fields show.
    EXPECT_TRUE(ToolpathPosDataRecord().m_inMM);
    EXPECT_EQ(ToolpathPosDataRecord().m_safeZGap, 0.2 * double(25.4f));
    EXPECT_NE(ToolpathPosDataRecord().m_safeZGap, 5.08);
    EXPECT_EQ(ToolpathPosDataRecord().m_homeA, 3.0f);
    EXPECT_TRUE(form->GetRecordCopy().m_inMM);
    EXPECT_EQ(form->GetRecordCopy().m_homeA, 3.0f);
    EXPECT_EQ(form->Edit(ToolpathPosForm::kClearanceEdit)->text(), QStringLiteral("5.08"));
}

// The checks of OK, typed into the form: what is stored, which message shows and whether the form goes.
TEST_F(ToolpathPosFormTest, OkChecksTheEntriesAndRaisesAHomeZBelowTheSafeHeight)
{
    struct Case
    {
        const char* name;
        bool onTable;
        const char* thickness;
        const char* clearance;
        const char* plunge;
        const char* homeZ;
        unsigned message; // 0: none
        bool closes;
        double storedClearance, storedPlunge;
        float storedHomeZ;
    };
    const Case cases[] = {
        {"home below clearance", false, "18", "5", "5", "3", 149, true, 5.0, 5.0, float(5.0 + 0.001)},
        {"home below clearance on the table", true, "18", "5", "5", "3", 149, true, 5.0, 5.0, float(23.0 + 0.001)},
        {"plunge above clearance", false, "18", "5", "10", "30", 0, true, 5.0, 5.0, 30.0f},
        {"negative clearance", false, "18", "-4", "2", "30", 0, true, 4.0, 2.0, 30.0f},
        {"thickness of 0", false, "0", "5", "5", "30", 160, false, 6.0, 6.0, 20.0f},
        {"clearance of 0", false, "18", "0", "0", "30", 159, false, 6.0, 6.0, 20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetJob(true, 100.0, 100.0, 10.0);
        messages.messages.clear();
        host.log.clear();
        ToolpathPosForm* form = Open(0);
        ASSERT_NE(form, nullptr);
        if (c.onTable)
            Click(form->Radio(ToolpathPosForm::kZZeroTableRadio));
        Type(form->Edit(ToolpathPosForm::kThicknessEdit), QString::fromLatin1(c.thickness));
        Type(form->Edit(ToolpathPosForm::kClearanceEdit), QString::fromLatin1(c.clearance));
        Type(form->Edit(ToolpathPosForm::kPlungeEdit), QString::fromLatin1(c.plunge));
        Type(form->Edit(ToolpathPosForm::kHomeZEdit), QString::fromLatin1(c.homeZ));
        Click(form->Button(ToolpathPosForm::kOkButton));

        if (c.message) {
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_EQ(messages.messages[0].text, kfxLoadString(c.message));
            EXPECT_EQ(messages.messages[0].flags, unsigned(MB_USERICON));
        } else {
            EXPECT_TRUE(messages.messages.empty());
        }
        EXPECT_EQ(host.removed, c.closes);
        const mcToolpathPosData& record = ToolpathPosDataRecord();
        EXPECT_DOUBLE_EQ(record.m_safeZGap, c.storedClearance);
        EXPECT_DOUBLE_EQ(record.m_startZGap, c.storedPlunge);
        EXPECT_EQ(record.m_homeZ, c.storedHomeZ);
        if (c.closes) {
            // The registry section holds what was stored, and the block the form's thickness and Z zero.
            EXPECT_DOUBLE_EQ(utGetProfileDouble(QStringLiteral("Material"), QStringLiteral("SafeZGap"), -1.0),
                             c.storedClearance);
            EXPECT_DOUBLE_EQ(mcGetMaterialBlock().GetThickness(), 18.0);
            EXPECT_EQ(mcGetMaterialBlock().GetZOrigin(), c.onTable ? Z_BOTTOM : Z_TOP);
        }
        host.Drop();
    }
}

TEST_F(ToolpathPosFormTest, ThicknessAppliesAsItIsTypedAndItsBlanksAreTrimmed)
{
    SetJob(true, 100.0, 100.0, 18.0);
    job.simulation = true;
    ToolpathPosForm* form = Open();
    ASSERT_NE(form, nullptr);
    QLineEdit* thickness = form->Edit(ToolpathPosForm::kThicknessEdit);
    // A blank, then 12: the block takes 12 at once and the blank leaves the edit, the caret at the end.
    Type(thickness, QStringLiteral(" 12"));
    EXPECT_DOUBLE_EQ(mcGetMaterialBlock().GetThickness(), 12.0);
    EXPECT_EQ(thickness->text(), QStringLiteral("12"));
    EXPECT_EQ(thickness->cursorPosition(), 2);
    EXPECT_TRUE(job.log.contains(QStringLiteral("delete simulation")));
    // A trailing blank goes the same way.
    QTest::keyClicks(thickness, QStringLiteral(" "));
    EXPECT_EQ(thickness->text(), QStringLiteral("12"));
    // A value of 0 or below changes nothing.
    Type(thickness, QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(mcGetMaterialBlock().GetThickness(), 12.0);
    // Z zero on the table moves the block's Z range at once.
    Click(form->Radio(ToolpathPosForm::kZZeroTableRadio));
    EXPECT_EQ(mcGetMaterialBlock().GetZOrigin(), Z_BOTTOM);
    EXPECT_DOUBLE_EQ(mcGetMaterialBlock().GetBox().MinZ(), 0.0);
    // Leaving the field with a value within 0.001 of the block's applies nothing more.
    Type(thickness, QStringLiteral("12.0004"));
    const int redraws = host.drawingTabRedraws;
    mcGetMaterialBlock().SetThickness(12.0);
    form->Edit(ToolpathPosForm::kClearanceEdit)->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(host.drawingTabRedraws, redraws);
    EXPECT_DOUBLE_EQ(mcGetMaterialBlock().GetThickness(), 12.0);
    // Beyond it, leaving applies the field's value.
    thickness->setFocus();
    mcGetMaterialBlock().SetThickness(11.0);
    form->Edit(ToolpathPosForm::kClearanceEdit)->setFocus();
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(mcGetMaterialBlock().GetThickness(), 12.0004);
}

TEST_F(ToolpathPosFormTest, CancelPutsTheBlockBackAndStoresNothing)
{
    SetJob(true, 100.0, 100.0, 18.0);
    utWriteProfileDouble(QStringLiteral("Material"), QStringLiteral("SafeZGap"), 9.0);
    job.simulation = true;
    ToolpathPosForm* form = Open(32894);
    ASSERT_NE(form, nullptr);
    Type(form->Edit(ToolpathPosForm::kThicknessEdit), QStringLiteral("25"));
    Click(form->Radio(ToolpathPosForm::kZZeroTableRadio));
    Type(form->Edit(ToolpathPosForm::kClearanceEdit), QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(mcGetMaterialBlock().GetThickness(), 25.0);
    Click(form->Button(ToolpathPosForm::kCancelButton));

    EXPECT_DOUBLE_EQ(mcGetMaterialBlock().GetThickness(), 18.0);
    EXPECT_EQ(mcGetMaterialBlock().GetZOrigin(), Z_TOP);
    EXPECT_DOUBLE_EQ(mcGetMaterialBlock().GetBox().MaxZ(), 0.0);
    EXPECT_DOUBLE_EQ(ToolpathPosDataRecord().m_safeZGap, 6.0);
    EXPECT_DOUBLE_EQ(utGetProfileDouble(QStringLiteral("Material"), QStringLiteral("SafeZGap"), -1.0), 9.0);
    // The simulation the live change deleted stays deleted; no command is posted.
    EXPECT_FALSE(job.simulation);
    EXPECT_FALSE(job.log.contains(QStringLiteral("simulate")));
    EXPECT_EQ(host.log, QStringList{QStringLiteral("toolpath tab")});
}

// OK in order: the pending command is posted before the tab is rebuilt, the simulation of a changed material is
// made again, and the existing toolpaths are warned about when the datum or a position moved.
TEST_F(ToolpathPosFormTest, OkPostsThePendingCommandAndChecksTheToolpaths)
{
    struct Case
    {
        const char* name;
        bool table;            // click Z zero on the table
        const char* thickness; // typed, or null
        const char* homeX;     // typed, or null
        bool warned;           // message 237 about the toolpaths
        bool simulatedAgain;
    };
    const Case cases[] = {
        {"nothing changed", false, nullptr, nullptr, false, false},
        {"datum moved", true, nullptr, nullptr, true, true},
        {"thickness on the surface", false, "12", nullptr, false, true},
        {"home moved", false, nullptr, "7", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetJob(true, 100.0, 100.0, 18.0);
        mcGetToolpathManager().DeleteAllToolpaths();
        ASSERT_TRUE(mcGetToolpathManager().AddToolpath(MovelessToolpath(QStringLiteral("Raso"))));
        job = SetupFormJob();
        job.simulation = true;
        messages.messages.clear();
        host.log.clear();
        ToolpathPosForm* form = Open(33129);
        ASSERT_NE(form, nullptr);
        if (c.table)
            Click(form->Radio(ToolpathPosForm::kZZeroTableRadio));
        if (c.thickness)
            Type(form->Edit(ToolpathPosForm::kThicknessEdit), QString::fromLatin1(c.thickness));
        if (c.homeX)
            Type(form->Edit(ToolpathPosForm::kHomeXEdit), QString::fromLatin1(c.homeX));
        // A live change already deleted the simulation: OK finds none to make again.
        job.simulation = true;
        job.log.clear();
        Click(form->Button(ToolpathPosForm::kOkButton));

        EXPECT_EQ(MessageTexts().contains(kfxLoadString(237)), c.warned);
        EXPECT_EQ(job.log.contains(QStringLiteral("simulate")), c.simulatedAgain);
        EXPECT_TRUE(job.modified);
        ASSERT_GE(host.log.size(), 3);
        EXPECT_EQ(host.log[0], QStringLiteral("post 33129"));
        EXPECT_EQ(host.log[1], QStringLiteral("toolpath tab"));
        EXPECT_EQ(host.log.back(), QStringLiteral("refresh 3d"));
        host.Drop();
    }
}

TEST_F(ToolpathPosFormTest, NothingWhileWorking)
{
    SetJob(true, 100.0, 100.0, 18.0);
    ToolpathPosForm* form = Open(32894);
    ASSERT_NE(form, nullptr);
    Type(form->Edit(ToolpathPosForm::kClearanceEdit), QStringLiteral("3"));
    host.working = true;
    form->OnBnClickedOk();
    form->OnBnClickedCancel();
    EXPECT_TRUE(host.log.isEmpty());
    EXPECT_DOUBLE_EQ(ToolpathPosDataRecord().m_safeZGap, 6.0);
}

TEST_F(ToolpathPosFormTest, ShowsTheBlockAndOriginWhileOpenAndHidesThemAgain)
{
    SetJob(true, 100.0, 100.0, 18.0);
    job.blockShown = false;
    ToolpathPosForm* form = Open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(job.log, (QStringList{QStringLiteral("block 1"), QStringLiteral("redraw 3d")}));
    job.log.clear();
    Click(form->Button(ToolpathPosForm::kOkButton));
    EXPECT_EQ(job.log, (QStringList{QStringLiteral("block 0"), QStringLiteral("redraw 3d")}));
    EXPECT_TRUE(job.originShown);
}

TEST_F(ToolpathPosFormTest, EveryFieldHasItsAccessibleName)
{
    SetJob(true, 100.0, 100.0, 18.0);
    ToolpathPosForm* form = Open();
    ASSERT_NE(form, nullptr);
    ExpectAccessibleNames(form, {
                                    {ToolpathPosForm::kThicknessEdit, "Espessura"},
                                    {ToolpathPosForm::kClearanceEdit, "Clearance (Z1)"},
                                    {ToolpathPosForm::kPlungeEdit, "Plunge (Z2)"},
                                    {ToolpathPosForm::kHomeXEdit, "X:"},
                                    {ToolpathPosForm::kHomeYEdit, "Y:"},
                                    {ToolpathPosForm::kHomeZEdit, "Z:"},
                                    {ToolpathPosForm::kZZeroSurfaceRadio, "Z zero na superfície do material"},
                                    {ToolpathPosForm::kZZeroTableRadio, "Z zero na mesa da máquina"},
                                    {ToolpathPosForm::kOkButton, "OK"},
                                    {ToolpathPosForm::kCancelButton, "Cancelar"},
                                });
}

// The comparison and the checks of OK on their own.
TEST(ToolpathPosSettingsTest, DatumPositionAndMaterialChanges)
{
    const ToolpathPosSettings opening{true, 18.0, 6.0, 0.0, 0.0, 20.0};
    struct Case
    {
        const char* name;
        ToolpathPosSettings now;
        bool datum, position, material;
    };
    const Case cases[] = {
        {"same", opening, false, false, false},
        {"thickness on the surface", {true, 12.0, 6.0, 0.0, 0.0, 20.0}, false, false, true},
        {"to the table", {false, 18.0, 6.0, 0.0, 0.0, 20.0}, true, false, true},
        {"safe Z", {true, 18.0, 7.0, 0.0, 0.0, 20.0}, false, true, false},
        {"home Y", {true, 18.0, 6.0, 0.0, 1.0, 20.0}, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolpathPosChanges changes = CompareToolpathPosSettings(opening, c.now);
        EXPECT_EQ(changes.datumMoved, c.datum);
        EXPECT_EQ(changes.positionChanged, c.position);
        EXPECT_EQ(changes.materialChanged, c.material);
    }
    // The thickness under a Z zero on the table moves the datum.
    const ToolpathPosSettings onTable{false, 18.0, 24.0, 0.0, 0.0, 30.0};
    ToolpathPosSettings thicker = onTable;
    thicker.thickness = 19.0;
    EXPECT_TRUE(CompareToolpathPosSettings(onTable, thicker).datumMoved);
}

// What no entry can be ("1e308", "nan", "abc", ...): the field's message, the form stays open with the focus
// on the field, and the material keeps its thickness, also while typing.
TEST_F(ToolpathPosFormTest, ValuesThatAreNoEntryGetTheFieldsMessage)
{
    struct Case
    {
        int field;
        const char* text;
        const char* named;
    };
    const Case cases[] = {
        {ToolpathPosForm::kThicknessEdit, "1e308", "Espessura:"}, {ToolpathPosForm::kThicknessEdit, "1e400", "Espessura:"},
        {ToolpathPosForm::kThicknessEdit, "abc", "Espessura:"},   {ToolpathPosForm::kClearanceEdit, "nan", "Clearance (Z1):"},
        {ToolpathPosForm::kPlungeEdit, "inf", "Plunge (Z2):"},    {ToolpathPosForm::kHomeZEdit, "-1e308", "Z:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetJob(true, 100.0, 100.0, 10.0);
        messages.messages.clear();
        host.log.clear();
        ToolpathPosForm* form = Open(0);
        ASSERT_NE(form, nullptr);
        // Set at once (an assistive tool, a paste): typed, each number on the way would be followed live.
        form->Edit(c.field)->setText(QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(mcGetMaterialBlock().GetThickness(), 10.0);
        Click(form->Button(ToolpathPosForm::kOkButton));
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_TRUE(messages.messages[0].text.startsWith(QString::fromLatin1(c.named))) << qPrintable(MessageTexts()[0]);
        EXPECT_FALSE(host.removed);
        EXPECT_DOUBLE_EQ(mcGetMaterialBlock().GetThickness(), 10.0);
        EXPECT_TRUE(form->Edit(c.field)->hasFocus() || !QApplication::focusWindow());
        host.Drop();
    }
}

} // namespace

