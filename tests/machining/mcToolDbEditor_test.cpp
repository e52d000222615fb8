// The tool database dialog's rules without widgets: copy names, percentages, angle steps, rate conversion,
// apply's checks, the item-changing question and the database written on OK.

#include "machining/mcEndMillTool.h"
#include "machining/mcTool.h"
#include "machining/mcToolDatabaseFile.h"
#include "machining/mcToolDbEditor.h"
#include "machining/mcVBitTool.h"
#include "util/utMessageBox.h"
#include "util/utProfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Fills the caller's data in place and leaves the name and the rate units as they were. A test
// that depends on the rate unit has to set it itself.
void Data(mcToolData& d, double diameter)
{
    d.m_inMM = true;
    d.m_diameter = diameter;
    d.m_stepdown = 1;
    d.m_stepover = diameter / 4;
    d.m_clearStepover = diameter / 4;
    d.m_feedRate = 20;
    d.m_plungeRate = 10;
    d.m_spindleSpeed = 18000;
    d.m_toolNumber = 1;
}

std::unique_ptr<mcTool> EndMill(const char* name, double diameter)
{
    mcToolData d;
    Data(d, diameter);
    d.SetName(name);
    return std::make_unique<mcEndMillTool>(d, 0.0, false);
}

// The diameter is fixed at 12 mm, so the angle alone decides how deep the bit can cut: at 90
// degrees that is 6 / tan 45 = 6 mm.
std::unique_ptr<mcTool> VBit(const char* name, double angle)
{
    mcToolData d;
    Data(d, 12);
    d.SetName(name);
    return std::make_unique<mcVBitTool>(angle, d);
}

// Gives every test its own folder, database path and message recorder. The member order matters:
// scope takes the address of sink, so sink is declared first and destroyed last.
class EditorTest : public ::testing::Test
{
protected:
    // Sets the path without creating a file, so a test that skips WriteDatabase opens the editor
    // on an empty list.
    void SetUp() override { path = dir.filePath(QStringLiteral("tools.tool_db")); }
    // Takes the tools by value and saves them in argument order, which becomes the list order in
    // the editor. The tools are destroyed when the call ends, so what the editor shows comes from
    // the file.
    template <class... T> void WriteDatabase(T... tools)
    {
        std::vector<const mcTool*> raw{tools.get()...};
        ASSERT_TRUE(mcToolDatabaseFile::Save(path, raw, nullptr));
    }
    // Opens the editor on the fixture's path, with no machine list to choose another. The default
    // types leave out the value 7; a test passes a shorter list to make some tools unacceptable.
    std::unique_ptr<mcToolDbEditor> Open(std::vector<int> types = {0, 1, 2, 3, 4, 5, 6, 8, 9})
    {
        mcToolDbEditor::Options o;
        o.allowedTypes = std::move(types);
        o.databasePath = path;
        o.useMachineList = false;
        o.useJobUnits = false;
        auto e = std::make_unique<mcToolDbEditor>(o);
        // The callback reads shiftCtrl when it is called, so a test can press and release the keys
        // while the editor is open. It captures the fixture, which must therefore outlive the
        // editor.
        e->isShiftAndControlDown = [this] { return shiftCtrl; };
        e->OnInitDialog();
        return e;
    }
    QTemporaryDir dir;
    QString path;
    bool shiftCtrl = false;
    utRecordingMessageSink sink;
    utScopedMessageSink scope{&sink};
};

// The search starts one above the number in the name and goes up until a name is free, ignoring
// case. "Cutter (3)" tries 4, which is taken, then 5; plain "Cutter" tries 1, taken by "cutter
// (1)", then 2. "(6 mm)" is no number and "(3)" has no text before it, so both get a new suffix.
TEST(EditorRules, CopyNames)
{
    const QStringList names{QStringLiteral("Cutter (4)"), QStringLiteral("cutter (1)")};
    struct Case
    {
        const char* name;
        const char* copy;
    } cases[] = {{"End Mill (6 mm)", "End Mill (6 mm) (1)"},
                 {"Cutter (3)", "Cutter (5)"},
                 {"Cutter", "Cutter (2)"},
                 {"  Bit (9) ", "Bit (10)"},
                 {"(3)", "(3) (1)"}};
    for (const Case& c : cases)
        EXPECT_EQ(mcToolDbEditor::MakeCopyName(QString::fromUtf8(c.name), names), QString::fromUtf8(c.copy)) << c.name;
    EXPECT_EQ(mcToolDbEditor::MakeCopyName(QStringLiteral("Cutter (3)"), {}), QStringLiteral("Cutter (4)"));
}

// The step depends on size and kind. V-bits move by 10 from 90 or 95, to the next multiple of 5
// from 46 or 50, and by 1 from 15, while an engraving angle of 10 moves by 0.5. At the limits the
// angle stays: 179 for a V-bit, 1 and 89 for engraving.
TEST(EditorRules, AngleAndPercentSteps)
{
    struct Case
    {
        double angle;
        int kind;
        bool up;
        double result;
    } cases[] = {{90, VBIT, true, 100},  {46, VBIT, true, 50},     {15, VBIT, true, 16},
                 {179, VBIT, true, 179}, {1, ENGRAVING, false, 1}, {10, ENGRAVING, true, 10.5},
                 {95, VBIT, false, 85},  {50, VBIT, false, 45},    {89, ENGRAVING, true, 89}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(mcToolDbEditor::StepAngle(c.angle, c.kind, c.up), c.result) << c.angle;
    EXPECT_EQ(mcToolDbEditor::StepPercent(9, true, false), 10);
    EXPECT_EQ(mcToolDbEditor::StepPercent(12, true, false), 14);
    // The third argument decides the top: 98 steps up to 99 without it and to 100 with it. At the
    // bottom, 0 stepped down gives 1.
    EXPECT_EQ(mcToolDbEditor::StepPercent(98, true, false), 99);
    EXPECT_EQ(mcToolDbEditor::StepPercent(98, true, true), 100);
    EXPECT_EQ(mcToolDbEditor::StepPercent(0, false, false), 1);
    // 2540 mm is 100 inches. Below, 1 metre a minute is 1000 mm in 60 seconds, about 16.67 mm a
    // second.
    EXPECT_NEAR(mcToolDbEditor::ConvertRate(2540, MM_MIN, INCHES_MIN), 100.0, 1e-6);
    EXPECT_NEAR(mcToolDbEditor::ConvertRate(1, METRES_MIN, MM_SEC), 1000.0 / 60.0, 1e-9);
    // With 6 as the source unit the rate comes back unchanged.
    EXPECT_EQ(mcToolDbEditor::ConvertRate(7, 6, 1), 7);
}

TEST_F(EditorTest, EmptyDatabaseNewVBitApplyThenOKWritesTheFile)
{
    auto e = Open();
    EXPECT_TRUE(e->GetListNames().isEmpty());
    EXPECT_FALSE(e->IsOKEnabled());
    EXPECT_FALSE(e->IsRowVisible(mcToolDbEditor::R_NAME));
    e->OnNewTool();
    EXPECT_TRUE(e->IsRowVisible(mcToolDbEditor::R_TYPE));
    // A new tool starts with no kind, so the name row stays hidden until OnTypeChange chooses one.
    EXPECT_FALSE(e->IsRowVisible(mcToolDbEditor::R_NAME));
    e->OnTypeChange(VBIT);
    EXPECT_TRUE(e->IsRowVisible(mcToolDbEditor::R_CLEAR));
    EXPECT_FALSE(e->IsRowVisible(mcToolDbEditor::R_TIP));
    EXPECT_EQ(e->GetAngleLabel(), QStringLiteral("Ângulo Incluído (A)"));
    EXPECT_FALSE(e->GetFieldText(mcToolDbEditor::F_NAME).isEmpty()); // automatic name
    EXPECT_TRUE(e->IsApplyEnabled());
    ASSERT_TRUE(e->Apply(false)) << (sink.messages.empty() ? "" : sink.messages.back().text.toStdString());
    EXPECT_EQ(e->GetListNames().size(), 1);
    EXPECT_EQ(e->GetListSelection(), 0);
    EXPECT_TRUE(e->IsOKEnabled());
    EXPECT_TRUE(e->OnOK());
    std::vector<std::unique_ptr<mcTool>> read;
    ASSERT_EQ(mcToolDatabaseFile::Load(path, read, nullptr), mcToolDatabaseFile::LOAD_OK);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]->GetType(), VBIT);
    // No angle was typed, so 90 is the value the editor offered for the new V-bit.
    EXPECT_DOUBLE_EQ(read[0]->GetAngle(), 90.0);
    // The V-bit's last geometry is remembered.
    EXPECT_DOUBLE_EQ(utGetProfileDouble(QStringLiteral("ToolDbDialog"), QStringLiteral("VBitToolAngle"), 0), 90.0);
}

TEST_F(EditorTest, TypeCheckOnOKOnlyAndUniqueNames)
{
    WriteDatabase(EndMill("End Mill 6", 6), VBit("V 90", 90));
    auto e = Open({END_MILL});
    ASSERT_EQ(e->GetListSelection(), 0);
    // Selecting a tool of a kind that is not allowed is accepted; the kind is checked in OnOK,
    // which then refuses to end the dialog. Apply on the same tool succeeds.
    ASSERT_TRUE(e->OnListClick(1));
    EXPECT_FALSE(e->OnOK());
    ASSERT_FALSE(sink.messages.empty());
    EXPECT_TRUE(sink.messages.back().text.contains(QStringLiteral("NÃO é válido")));
    EXPECT_TRUE(e->Apply(false)) << sink.messages.back().text.toStdString();
    // A name that differs from another tool's only by case.
    e->SetFieldText(mcToolDbEditor::F_NAME, QStringLiteral("end mill 6"));
    EXPECT_FALSE(e->Apply(false));
    EXPECT_TRUE(sink.messages.back().text.contains(QStringLiteral("nome único")));
}

// Length and percentage are two views of one value: 3 of 6 mm is 50 percent, and 9 percent of 6 mm
// is 0.54. A new diameter keeps the percentage and recalculates the length, so 10 percent of 12 mm
// gives 1.2.
TEST_F(EditorTest, PercentagesFollowTheDiameter)
{
    WriteDatabase(EndMill("E", 6));
    auto e = Open();
    e->SetFieldText(mcToolDbEditor::F_STEPOVER, QStringLiteral("3"));
    EXPECT_EQ(e->GetFieldText(mcToolDbEditor::F_STEPOVER_PERCENT), QStringLiteral("50.0"));
    e->SetFieldText(mcToolDbEditor::F_STEPOVER_PERCENT, QStringLiteral("9"));
    EXPECT_EQ(e->GetFieldText(mcToolDbEditor::F_STEPOVER), QStringLiteral("0.54"));
    e->OnPercentStep(false, true);
    EXPECT_EQ(e->GetFieldText(mcToolDbEditor::F_STEPOVER_PERCENT), QStringLiteral("10.0"));
    e->SetFieldText(mcToolDbEditor::F_DIAMETER, QStringLiteral("12"));
    EXPECT_EQ(e->GetFieldText(mcToolDbEditor::F_STEPOVER), QStringLiteral("1.2"));
    EXPECT_TRUE(e->IsModified());
}

TEST_F(EditorTest, RateUnitsConvertWhenTheOptionIsOn)
{
    WriteDatabase(EndMill("E", 6));
    utWriteProfileBool(QStringLiteral("AppDefaults"), QStringLiteral("RecalcFeedratesWhenChangeUnits"), true);
    auto e = Open();
    // Sets a known starting unit before the rate is typed, since the tool's data leaves the unit
    // at its default.
    e->OnRateUnitsChange(MM_MIN);
    e->SetFieldText(mcToolDbEditor::F_FEED, QStringLiteral("2540"));
    e->OnRateUnitsChange(INCHES_MIN);
    EXPECT_EQ(e->GetFieldText(mcToolDbEditor::F_FEED), QStringLiteral("100.00"));
    // The profile outlives the fixture, so the option is switched off again for later tests.
    // EXPECT does not leave the test, so this line also runs after a failed comparison.
    utWriteProfileBool(QStringLiteral("AppDefaults"), QStringLiteral("RecalcFeedratesWhenChangeUnits"), false);
}

TEST_F(EditorTest, VBitChangedToEngravingHalvesItsAngle)
{
    WriteDatabase(VBit("V 120", 120));
    auto e = Open();
    EXPECT_EQ(e->GetFieldText(mcToolDbEditor::F_ANGLE), QStringLiteral("120.0"));
    // The editor shows the included angle for a V-bit but half of it for an engraving tool, so 120
    // becomes 60.
    e->OnTypeChange(ENGRAVING);
    EXPECT_EQ(e->GetFieldText(mcToolDbEditor::F_ANGLE), QStringLiteral("60.0"));
}

TEST_F(EditorTest, ShiftControlApplyLocksAndCopyUnlocks)
{
    WriteDatabase(EndMill("E", 6));
    auto e = Open();
    e->SetFieldText(mcToolDbEditor::F_NUMBER, QStringLiteral("3"));
    shiftCtrl = true;
    ASSERT_TRUE(e->Apply(false));
    // The keys must be released before the copy, because OnCopyTool with them held deletes the
    // selected tool.
    shiftCtrl = false;
    EXPECT_TRUE(e->GetTools()[0]->IsLocked());
    EXPECT_FALSE(e->AreEditsEnabled());
    EXPECT_FALSE(e->IsDeleteEnabled());
    e->OnCopyTool();
    ASSERT_EQ(e->GetListNames(), QStringList({QStringLiteral("E"), QStringLiteral("E (1)")}));
    EXPECT_FALSE(e->GetTools()[1]->IsLocked());
    EXPECT_TRUE(e->AreEditsEnabled());
    // Shift and Control with copy delete the selected tool instead.
    shiftCtrl = true;
    // The selected tool is the copy just made, so "E (1)" goes and the locked original stays.
    e->OnCopyTool();
    EXPECT_EQ(e->GetListNames(), QStringList({QStringLiteral("E")}));
}

TEST_F(EditorTest, LeavingAChangedToolAsksQuestion256)
{
    WriteDatabase(EndMill("A", 6), EndMill("B", 8));
    auto e = Open();
    e->SetFieldText(mcToolDbEditor::F_NUMBER, QStringLiteral("7"));
    // Cancel keeps the selection and the edit. No, tried next, drops the edit and moves on, so
    // tool A keeps number 1; Yes applies the edit before moving, so tool B gets number 9.
    sink.answers = {IDCANCEL};
    EXPECT_FALSE(e->OnListClick(1));
    EXPECT_TRUE(sink.messages.back().text.contains(QStringLiteral("Deseja guardar")));
    sink.answers = {IDNO};
    EXPECT_TRUE(e->OnListClick(1));
    EXPECT_EQ(e->GetTools()[0]->GetToolData().m_toolNumber, 1);
    e->SetFieldText(mcToolDbEditor::F_NUMBER, QStringLiteral("9"));
    sink.answers = {IDYES};
    EXPECT_TRUE(e->OnListClick(0));
    EXPECT_EQ(e->GetTools()[1]->GetToolData().m_toolNumber, 9);
    // A new tool in the editor keeps the list where it is.
    e->OnNewTool();
    e->OnTypeChange(END_MILL);
    EXPECT_FALSE(e->OnListClick(1));
}

TEST_F(EditorTest, StepdownBeyondTheToolsDepthIsRefusedWith269)
{
    WriteDatabase(VBit("V", 90));
    auto e = Open();
    // This 12 mm bit of 90 degrees reaches 6 mm at its full radius, so a pass of 50 cannot be cut.
    e->SetFieldText(mcToolDbEditor::F_PASS_DEPTH, QStringLiteral("50"));
    EXPECT_FALSE(e->Apply(false));
    ASSERT_FALSE(sink.messages.empty());
    EXPECT_TRUE(sink.messages.back().text.contains(QStringLiteral("profundidade máxima")))
        << sink.messages.back().text.toStdString();
}

TEST_F(EditorTest, EditModeNeverTouchesTheFile)
{
    auto tool = EndMill("Mine", 6);
    mcToolDbEditor::Options o;
    // The editor is given a plain pointer, so the tool is declared first and outlives it.
    o.toolToEdit = tool.get();
    o.allowedTypes = {END_MILL};
    o.databasePath = path;
    o.useMachineList = false;
    mcToolDbEditor e(o);
    e.OnInitDialog();
    EXPECT_TRUE(e.IsEditMode());
    EXPECT_EQ(e.GetCaption(), QStringLiteral("Editar Ferramenta"));
    EXPECT_FALSE(e.IsRowVisible(mcToolDbEditor::R_APPLY));
    e.SetFieldText(mcToolDbEditor::F_DIAMETER, QStringLiteral("10"));
    EXPECT_TRUE(e.OnOK());
    EXPECT_FALSE(QFile::exists(path));
    // The caller owns the returned tool. It is a separate object from the one passed in, as both
    // are deleted at the end of this test.
    std::unique_ptr<mcTool> chosen(e.GetSelectedTool());
    ASSERT_TRUE(chosen);
    EXPECT_DOUBLE_EQ(chosen->GetToolData().m_diameter, 10.0);
}

TEST_F(EditorTest, FailedDatabaseWriteIsReportedAndOKStillEnds)
{
    WriteDatabase(EndMill("E", 6));
    auto e = Open();
    // The file has to go first, since a folder cannot be created under a name already in use.
    QFile::remove(path);
    QDir(dir.path()).mkdir(QStringLiteral("tools.tool_db")); // a folder in the file's place
    EXPECT_TRUE(e->OnOK());
    ASSERT_FALSE(sink.messages.empty());
    EXPECT_TRUE(sink.messages.back().text.startsWith(QStringLiteral("Falha ao guardar")))
        << sink.messages.back().text.toStdString();
}

} // namespace
