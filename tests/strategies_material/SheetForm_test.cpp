// The job setup form offscreen, driven through its controls with a timer the test fires: units switched with
// and without converting, the drawing scaled and centred live with exactly one transform on it, Cancel
// restoring block and drawing, the datum offset, OK and Cancel in new-job and edit mode, a pending live update
// run by OK; the accessible names of its fields.

#include "tests/strategies_material/MaterialFormsFixture.h"

#include "resources/kfxStringTable.h"
#include "util/utProfile.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace {

// The matrix as "a b c / d e f" rounded to 1e-9, for readable comparisons.
void ExpectMatrix(const geMatrix3& m, double a, double b, double c, double d, double e, double f)
{
    const double want[6] = {a, b, c, d, e, f};
    const double got[6] = {m[0].x, m[0].y, m[0].z, m[1].x, m[1].y, m[1].z};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-9) << "element " << i;
    EXPECT_NEAR(m[2].x, 0.0, 1e-12);
    EXPECT_NEAR(m[2].y, 0.0, 1e-12);
    EXPECT_NEAR(m[2].z, 1.0, 1e-12);
}

class SheetFormTest : public MaterialFormsTest
{
protected:
    void SetUp() override
    {
        MaterialFormsTest::SetUp();
        SetSheetFormTimerFactory([this] {
            auto timer = std::make_unique<ManualTimer>(&starts);
            timers.push_back(timer.get());
            return timer;
        });
    }
    SheetForm* Form() const { return qobject_cast<SheetForm*>(host.form.data()); }
    ManualTimer* Timer() const { return timers.empty() ? nullptr : timers.back(); }
    // Fires the timer when it runs; false when it does not.
    bool Tick() { return Timer() && Timer()->Fire(); }

    std::vector<int> starts;
    std::vector<ManualTimer*> timers;
};

TEST_F(SheetFormTest, TheJobSetupCommandShowsTheFormInTheDrawingTab)
{
    SetJob(true, 300.0, 200.0, 18.0);
    EXPECT_FALSE(IsJobSetupFormOpen());
    ASSERT_TRUE(ShowJobSetupForm());
    SheetForm* form = Form();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(host.shown, QStringLiteral("setup 208 158 208 0"));
    EXPECT_TRUE(form->IsFullPanel());
    EXPECT_TRUE(IsJobSetupFormOpen());
    EXPECT_FALSE(IsNewJobSetupFormOpen());
    EXPECT_EQ(kfxLoadString(SheetForm::kCaptionString), QString::fromUtf8("Definições do Trabalho"));
    EXPECT_EQ(form->Edit(SheetForm::kWidthEdit)->text(), QStringLiteral("300.0"));
    EXPECT_EQ(form->Edit(SheetForm::kHeightEdit)->text(), QStringLiteral("200.0"));
    EXPECT_EQ(form->Edit(SheetForm::kThicknessEdit)->text(), QStringLiteral("18.0"));
    EXPECT_TRUE(form->Radio(SheetForm::kMillimetresRadio)->isChecked());
    EXPECT_TRUE(form->Radio(SheetForm::kDatumFirstRadio)->isChecked());
    EXPECT_TRUE(form->Button(SheetForm::kCancelButton)->isEnabled());
    EXPECT_TRUE(form->Check(SheetForm::kScaleDataCheck)->isEnabled());
    EXPECT_TRUE(job.log.contains(QStringLiteral("clear selection")));
    // The first live update a second after opening.
    EXPECT_EQ(starts, std::vector<int>{SheetForm::kOpeningDelay});
    // A second command while it is open does nothing.
    EXPECT_FALSE(ShowJobSetupForm());
    EXPECT_EQ(Form(), form);
    host.Drop();
    EXPECT_FALSE(IsJobSetupFormOpen());
}

TEST_F(SheetFormTest, EditsRestartTheTimerAndSizesNotAboveZeroWait)
{
    SetJob(true, 300.0, 200.0, 18.0);
    ASSERT_TRUE(ShowJobSetupForm());
    SheetForm* form = Form();
    ASSERT_NE(form, nullptr);
    Type(form->Edit(SheetForm::kWidthEdit), QStringLiteral("400"));
    // Every key restarts the 500 ms wait; the block follows only at the tick.
    EXPECT_EQ(starts, (std::vector<int>{1000, 500, 500, 500}));
    EXPECT_DOUBLE_EQ(mcGetMaterialBlock().GetWidth(), 300.0);
    ASSERT_TRUE(Tick());
    EXPECT_DOUBLE_EQ(mcGetMaterialBlock().GetWidth(), 400.0);
    EXPECT_EQ(job.zooms, 1);
    // The first tick put the keyboard focus into the width.
    EXPECT_TRUE(form->Edit(SheetForm::kWidthEdit)->hasFocus() || !QApplication::focusWindow());

    Type(form->Edit(SheetForm::kHeightEdit), QStringLiteral("0"));
    // OK stays live: pressed, it says what is wrong (SizesTheBlockCannotTakeGetTheirMessage).
    EXPECT_TRUE(form->Button(SheetForm::kOkButton)->isEnabled());
    ASSERT_TRUE(Tick());
    EXPECT_DOUBLE_EQ(mcGetMaterialBlock().GetHeight(), 200.0);
    EXPECT_EQ(job.zooms, 1);
    Type(form->Edit(SheetForm::kHeightEdit), QStringLiteral("250"));
    EXPECT_TRUE(form->Button(SheetForm::kOkButton)->isEnabled());
    // Text set by an assistive tool counts as typed.
    starts.clear();
    form->Edit(SheetForm::kWidthEdit)->setText(QStringLiteral("450"));
    EXPECT_EQ(starts, std::vector<int>{SheetForm::kEditDelay});
    ASSERT_TRUE(Tick());
    EXPECT_DOUBLE_EQ(mcGetMaterialBlock().GetWidth(), 450.0);
    EXPECT_DOUBLE_EQ(mcGetMaterialBlock().GetHeight(), 250.0);
    // A thickness of 0 makes the block refuse the whole entry: it keeps what it had.
    Type(form->Edit(SheetForm::kThicknessEdit), QStringLiteral("0"));
    Type(form->Edit(SheetForm::kWidthEdit), QStringLiteral("460"));
    ASSERT_TRUE(Tick());
    EXPECT_DOUBLE_EQ(mcGetMaterialBlock().GetWidth(), 450.0);
    EXPECT_DOUBLE_EQ(mcGetMaterialBlock().GetThickness(), 18.0);
}

// An inch job of 10 x 10 switched to millimetres: converted (and the drawing scaled 100 ms later) from the job
// setup command, relabelled on a new job's setup.
TEST_F(SheetFormTest, UnitsSwitchConvertsFromTheCommandAndRelabelsANewJob)
{
    for (bool newJob : {false, true}) {
        SCOPED_TRACE(newJob ? "new job" : "job setup command");
        SetJob(false, 10.0, 10.0, 1.0);
        job = SetupFormJob();
        starts.clear();
        ASSERT_TRUE(newJob ? ShowNewJobSetupForm() : ShowJobSetupForm());
        SheetForm* form = Form();
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(form->Radio(SheetForm::kInchesRadio)->isChecked());
        Click(form->Radio(SheetForm::kMillimetresRadio));
        const QString size = newJob ? QStringLiteral("10.0") : QStringLiteral("254.0");
        EXPECT_EQ(form->Edit(SheetForm::kWidthEdit)->text(), size);
        EXPECT_EQ(form->Edit(SheetForm::kHeightEdit)->text(), size);
        EXPECT_EQ(qobject_cast<QLabel*>(form->GetDlgItem(SheetForm::kWidthUnits))->text(), QStringLiteral("mm"));
        EXPECT_TRUE(form->GetWorkingBlock().IsInMM());
        if (!newJob) {
            EXPECT_EQ(starts.back(), SheetForm::kUnitsDelay);
            EXPECT_DOUBLE_EQ(form->GetWorkingBlock().GetWidth(), 254.0);
            ASSERT_TRUE(Tick());
            ExpectMatrix(job.drawing, 25.4, 0, 0, 0, 25.4, 0);
            EXPECT_DOUBLE_EQ(mcGetMaterialBlock().GetWidth(), 254.0);
            EXPECT_TRUE(InMM());
        } else {
            EXPECT_NE(starts.back(), SheetForm::kUnitsDelay);
            EXPECT_DOUBLE_EQ(form->GetWorkingBlock().GetWidth(), 10.0);
            Tick();
            EXPECT_EQ(job.transforms, 0);
        }
        host.Drop();
    }
}

TEST_F(SheetFormTest, ScaleDataScalesByTheSmallerRatioAboutTheInitialDatum)
{
    SetJob(true, 200.0, 100.0, 18.0, Z_TOP, gePoint2(10.0, 20.0));
    job.bounds = geBox2(gePoint2(20.0, 30.0), gePoint2(60.0, 70.0));
    ASSERT_TRUE(ShowJobSetupForm());
    SheetForm* form = Form();
    ASSERT_NE(form, nullptr);
    Type(form->Edit(SheetForm::kWidthEdit), QStringLiteral("400"));
    Type(form->Edit(SheetForm::kHeightEdit), QStringLiteral("300"));
    Click(form->Check(SheetForm::kScaleDataCheck));
    // Scaled by 2 (not 3) about (10, 20) at once.
    ExpectMatrix(job.drawing, 2, 0, -10, 0, 2, -20);
    ASSERT_TRUE(Tick());
    ExpectMatrix(job.drawing, 2, 0, -10, 0, 2, -20);

    // Centre data too: the centre (40, 50) of the opening bounds, scaled to (70, 80), lands on the block's
    // centre (210, 170).
    Click(form->Check(SheetForm::kCentreDataCheck));
    ExpectMatrix(job.drawing, 2, 0, 130, 0, 2, 70);
    const gePoint2 centre = job.drawing * gePoint2(40.0, 50.0);
    EXPECT_NEAR(centre.x, 210.0, 1e-9);
    EXPECT_NEAR(centre.y, 170.0, 1e-9);
}

TEST_F(SheetFormTest, ChangingTheWidthTwiceThenCancelLeavesTheDrawingAsItWas)
{
    SetJob(true, 200.0, 100.0, 18.0, Z_TOP, gePoint2(3.0, 4.0));
    const mcMaterialBlock opening = mcGetMaterialBlock();
    job.bounds = geBox2(gePoint2(10.0, 10.0), gePoint2(50.0, 30.0));
    ASSERT_TRUE(ShowJobSetupForm());
    SheetForm* form = Form();
    ASSERT_NE(form, nullptr);
    Click(form->Check(SheetForm::kCentreDataCheck));
    Click(form->Check(SheetForm::kScaleDataCheck));
    Type(form->Edit(SheetForm::kWidthEdit), QStringLiteral("300"));
    ASSERT_TRUE(Tick());
    const geMatrix3 first = job.drawing;
    Type(form->Edit(SheetForm::kWidthEdit), QStringLiteral("500"));
    Type(form->Edit(SheetForm::kHeightEdit), QStringLiteral("150"));
    ASSERT_TRUE(Tick());
    // The drawing carries the newest transform alone, not the first one on top of it.
    ExpectMatrix(job.drawing, form->GetAppliedTransform()[0].x, 0, form->GetAppliedTransform()[0].z, 0,
                 form->GetAppliedTransform()[1].y, form->GetAppliedTransform()[1].z);
    EXPECT_NEAR(job.drawing[0].x, 1.5, 1e-12);
    EXPECT_NE(first[0].x, job.drawing[0].x);

    Click(form->Button(SheetForm::kCancelButton));
    ExpectMatrix(job.drawing, 1, 0, 0, 0, 1, 0);
    EXPECT_EQ(mcGetMaterialBlock().GetBox().MinX(), opening.GetBox().MinX());
    EXPECT_EQ(mcGetMaterialBlock().GetWidth(), opening.GetWidth());
    EXPECT_EQ(mcGetMaterialBlock().GetHeight(), opening.GetHeight());
    EXPECT_TRUE(host.log.contains(QStringLiteral("remove drawing")));
    EXPECT_FALSE(host.log.join(u' ').contains(QStringLiteral("post")));
}

TEST_F(SheetFormTest, DatumOffsetPlacesTheChosenCornerAndClearingItResetsTheOffset)
{
    SetJob(true, 100.0, 50.0, 18.0);
    ASSERT_TRUE(ShowJobSetupForm());
    SheetForm* form = Form();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->Check(SheetForm::kUseOffsetCheck)->isChecked());
    EXPECT_FALSE(form->Edit(SheetForm::kOffsetXEdit)->isEnabled());
    Click(form->Check(SheetForm::kUseOffsetCheck));
    ASSERT_TRUE(form->Edit(SheetForm::kOffsetXEdit)->isEnabled());
    Type(form->Edit(SheetForm::kOffsetXEdit), QStringLiteral("5"));
    Type(form->Edit(SheetForm::kOffsetYEdit), QStringLiteral("5"));
    ASSERT_TRUE(Tick());
    EXPECT_DOUBLE_EQ(mcGetMaterialBlock().GetBox().MinX(), 5.0);
    EXPECT_DOUBLE_EQ(mcGetMaterialBlock().GetBox().MinY(), 5.0);
    // The centre as datum: the block's centre goes to the offset point.
    Click(form->Radio(SheetForm::kDatumFirstRadio + 4));
    EXPECT_DOUBLE_EQ(mcGetMaterialBlock().GetBox().MinX(), 5.0 - 50.0);
    EXPECT_EQ(mcGetMaterialBlock().GetXYOrigin(), CENTRE);
    Click(form->Check(SheetForm::kUseOffsetCheck));
    EXPECT_EQ(form->Edit(SheetForm::kOffsetXEdit)->text(), QStringLiteral("0.0"));
    EXPECT_EQ(form->Edit(SheetForm::kOffsetYEdit)->text(), QStringLiteral("0.0"));
    EXPECT_FALSE(form->Edit(SheetForm::kOffsetYEdit)->isEnabled());
    host.Drop();

    // A datum within 0.0001 of (0, 0) is no offset; beyond it is.
    for (double x : {0.00005, 0.5}) {
        SetJob(true, 100.0, 50.0, 18.0, Z_TOP, gePoint2(x, 0.0));
        ASSERT_TRUE(ShowJobSetupForm());
        ASSERT_NE(Form(), nullptr);
        EXPECT_EQ(Form()->Check(SheetForm::kUseOffsetCheck)->isChecked(), x > 0.0001) << x;
        host.Drop();
    }
}

TEST_F(SheetFormTest, ANewJobsSetupOkStoresTheBlockAndCancelClosesTheJob)
{
    // OK: the block goes to "NewFileMaterialBlock", the frame leaves start-up mode, the default layout is
    // asked for and the material setup read from "Material"; the pending command is not posted.
    utWriteProfileDouble(QStringLiteral("Material"), QStringLiteral("SafeZGap"), 7.5);
    utWriteProfileInt(QStringLiteral("Material"), QStringLiteral("InMM"), 1);
    mcGetMaterialBlock() = mcMaterialBlock();
    mcGetMaterialBlock().SetUnits(true, false);
    ASSERT_TRUE(ShowNewJobSetupForm());
    SheetForm* form = Form();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(host.shown, QStringLiteral("setup 208 158 208 1"));
    EXPECT_TRUE(IsNewJobSetupFormOpen());
    EXPECT_FALSE(form->Check(SheetForm::kScaleDataCheck)->isEnabled());
    // A new job has no size yet: OK says so instead of doing nothing.
    ASSERT_TRUE(form->Button(SheetForm::kOkButton)->isEnabled());
    Click(form->Button(SheetForm::kOkButton));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].text.startsWith(QStringLiteral("Largura (X):"))) << qPrintable(MessageTexts()[0]);
    EXPECT_TRUE(IsNewJobSetupFormOpen());
    messages.messages.clear();
    Type(form->Edit(SheetForm::kWidthEdit), QStringLiteral("600"));
    Type(form->Edit(SheetForm::kHeightEdit), QStringLiteral("400"));
    Type(form->Edit(SheetForm::kThicknessEdit), QStringLiteral("12"));
    Click(form->Radio(SheetForm::kZZeroBottomRadio));
    ASSERT_TRUE(form->Button(SheetForm::kOkButton)->isEnabled());
    Click(form->Button(SheetForm::kOkButton));
    EXPECT_DOUBLE_EQ(mcGetMaterialBlock().GetWidth(), 600.0);
    EXPECT_EQ(mcGetMaterialBlock().GetZOrigin(), Z_BOTTOM);
    EXPECT_DOUBLE_EQ(utGetProfileDouble(QStringLiteral("NewFileMaterialBlock"), QStringLiteral("MaxX"), -1.0), 600.0);
    EXPECT_DOUBLE_EQ(utGetProfileDouble(QStringLiteral("NewFileMaterialBlock"), QStringLiteral("MaxZ"), -1.0), 12.0);
    EXPECT_EQ(utGetProfileInt(QStringLiteral("uiSheetForm"), QStringLiteral("PlateOrCylinder"), -1), 0);
    EXPECT_DOUBLE_EQ(ToolpathPosDataRecord().m_safeZGap, 7.5);
    EXPECT_FALSE(job.modified); // a new job stays clean
    EXPECT_TRUE(job.log.contains(QStringLiteral("PlateOrCylinder=0")));
    const QStringList wantOk = {QStringLiteral("status bar"), QStringLiteral("remove startup"),
                                QStringLiteral("startup 0"), QStringLiteral("post 33250")};
    EXPECT_EQ(host.log, wantOk);
    host.Drop();

    // A new job without a size whose thickness is left at 0: OK says so and the form stays.
    host.log.clear();
    mcGetMaterialBlock() = mcMaterialBlock();
    mcGetMaterialBlock().SetUnits(true, false);
    ASSERT_TRUE(ShowNewJobSetupForm());
    ASSERT_NE(Form(), nullptr);
    Type(Form()->Edit(SheetForm::kWidthEdit), QStringLiteral("600"));
    Type(Form()->Edit(SheetForm::kHeightEdit), QStringLiteral("400"));
    messages.messages.clear();
    Click(Form()->Button(SheetForm::kOkButton));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, kfxLoadString(160));
    EXPECT_TRUE(host.log.isEmpty());
    EXPECT_TRUE(IsNewJobSetupFormOpen());
    host.Drop();

    // Cancel: the block loses its size, the job its modified and layout flags, and File Close is posted.
    host.log.clear();
    job.modified = true;
    ASSERT_TRUE(ShowNewJobSetupForm());
    ASSERT_NE(Form(), nullptr);
    Click(Form()->Button(SheetForm::kCancelButton));
    EXPECT_TRUE(mcGetMaterialBlock().IsUnset());
    EXPECT_TRUE(mcGetMaterialBlock().IsInMM());
    EXPECT_FALSE(job.modified);
    EXPECT_FALSE(job.paneLayout);
    const QStringList wantCancel = {QStringLiteral("remove startup"), QStringLiteral("startup 1"),
                                    QStringLiteral("post 57602")};
    EXPECT_EQ(host.log, wantCancel);
    EXPECT_FALSE(IsNewJobSetupFormOpen());
}

TEST_F(SheetFormTest, OkInEditModeAfterOnlyTheZZeroRemakesTheSimulationAndWarns)
{
    SetJob(true, 100.0, 100.0, 18.0);
    ASSERT_TRUE(mcGetToolpathManager().AddToolpath(MovelessToolpath(QStringLiteral("Raso"))));
    job.simulation = true;
    ASSERT_TRUE(ShowJobSetupForm());
    SheetForm* form = Form();
    ASSERT_NE(form, nullptr);
    Click(form->Radio(SheetForm::kZZeroBottomRadio));
    job.log.clear();
    Click(form->Button(SheetForm::kOkButton));
    EXPECT_EQ(mcGetMaterialBlock().GetZOrigin(), Z_BOTTOM);
    EXPECT_EQ(job.log.mid(0, 3),
              (QStringList{QStringLiteral("delete simulation"), QStringLiteral("unwrap"), QStringLiteral("simulate")}));
    EXPECT_TRUE(job.modified);
    // The depths check was told the datum moved.
    EXPECT_TRUE(MessageTexts().contains(kfxLoadString(237)));
    const QStringList want = {QStringLiteral("status bar"), QStringLiteral("simulation model"),
                              QStringLiteral("remove drawing"), QStringLiteral("post 32800")};
    EXPECT_EQ(host.log, want);
    // Taken out of its tool box (deleted later), the form no longer holds the job setup command back.
    EXPECT_FALSE(host.form.isNull());
    EXPECT_FALSE(IsJobSetupFormOpen());
}

// OK within the wait after an edit runs the live update first, so the drawing follows the new size.
TEST_F(SheetFormTest, OkRunsAPendingLiveUpdateFirst)
{
    SetJob(true, 200.0, 100.0, 18.0);
    ASSERT_TRUE(ShowJobSetupForm());
    SheetForm* form = Form();
    ASSERT_NE(form, nullptr);
    Click(form->Check(SheetForm::kScaleDataCheck));
    Type(form->Edit(SheetForm::kWidthEdit), QStringLiteral("400"));
    Type(form->Edit(SheetForm::kHeightEdit), QStringLiteral("200"));
    ASSERT_TRUE(Timer()->IsActive());
    const int zooms = job.zooms;
    Click(form->Button(SheetForm::kOkButton));
    ExpectMatrix(job.drawing, 2, 0, 0, 0, 2, 0);
    EXPECT_EQ(job.zooms, zooms + 1);
    EXPECT_DOUBLE_EQ(mcGetMaterialBlock().GetWidth(), 400.0);
    EXPECT_FALSE(Timer()->IsActive());
}

TEST_F(SheetFormTest, AnOpenedFileHasNoCancelAndBusyButtonsDoNothing)
{
    SetJob(true, 100.0, 100.0, 18.0);
    ASSERT_TRUE(ShowOpenedFileJobSetupForm(true));
    SheetForm* form = Form();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(host.shown, QStringLiteral("setup 208 158 208 0"));
    EXPECT_FALSE(form->Button(SheetForm::kCancelButton)->isEnabled());
    EXPECT_TRUE(form->Check(SheetForm::kCentreDataCheck)->isEnabled());
    host.Drop();
    ASSERT_TRUE(ShowOpenedFileJobSetupForm(false));
    ASSERT_NE(Form(), nullptr);
    EXPECT_FALSE(Form()->Check(SheetForm::kCentreDataCheck)->isEnabled());
    // The job setup command waits while the program works.
    host.Drop();
    host.working = true;
    EXPECT_FALSE(ShowJobSetupForm());
}

TEST_F(SheetFormTest, EveryFieldHasItsAccessibleName)
{
    SetJob(true, 100.0, 100.0, 18.0);
    ASSERT_TRUE(ShowJobSetupForm());
    SheetForm* form = Form();
    ASSERT_NE(form, nullptr);
    ExpectAccessibleNames(form, {
                                    {SheetForm::kWidthEdit, "Largura (X):"},
                                    {SheetForm::kHeightEdit, "Altura (Y):"},
                                    {SheetForm::kThicknessEdit, "Espessura (Z):"},
                                    {SheetForm::kZZeroTopRadio, "Z zero no topo do material"},
                                    {SheetForm::kZZeroBottomRadio, "Z zero na base do material"},
                                    {SheetForm::kDatumFirstRadio, "Canto inferior esquerdo"},
                                    {SheetForm::kDatumFirstRadio + 1, "Canto inferior direito"},
                                    {SheetForm::kDatumFirstRadio + 2, "Canto superior direito"},
                                    {SheetForm::kDatumFirstRadio + 3, "Canto superior esquerdo"},
                                    {SheetForm::kDatumFirstRadio + 4, "Centro"},
                                    {SheetForm::kUseOffsetCheck, "Usar desfasamento da origem"},
                                    {SheetForm::kOffsetXEdit, "X:"},
                                    {SheetForm::kOffsetYEdit, "Y:"},
                                    {SheetForm::kCentreDataCheck, "Centrar dados no trabalho"},
                                    {SheetForm::kScaleDataCheck, "Escalar dados com o trabalho"},
                                    {SheetForm::kInchesRadio, "polegadas"},
                                    {SheetForm::kMillimetresRadio, "mm"},
                                    {SheetForm::kOkButton, "OK"},
                                    {SheetForm::kCancelButton, "Cancelar"},
                                });
}

TEST(JobDataTransformTest, UnitsThenScaleThenCentre)
{
    mcMaterialBlock inch;
    ASSERT_TRUE(inch.SetBlock(false, 10.0, 10.0, 1.0, BLC, gePoint2(0.0, 0.0), Z_TOP));
    mcMaterialBlock mm;
    ASSERT_TRUE(mm.SetBlock(true, 254.0, 254.0, 25.4, BLC, gePoint2(0.0, 0.0), Z_TOP));
    const geBox2 none;
    // Converting: scaled by 25.4 about (0, 0); the scale option adds nothing for the same size in other units.
    ExpectMatrix(ComputeJobDataTransform(inch, mm, true, true, false, none), 25.4, 0, 0, 0, 25.4, 0);
    // Not converting: nothing; back to inches: the small factor.
    ExpectMatrix(ComputeJobDataTransform(inch, mm, false, false, false, none), 1, 0, 0, 0, 1, 0);
    ExpectMatrix(ComputeJobDataTransform(mm, inch, true, false, false, none), 0.03937007874, 0, 0, 0, 0.03937007874, 0);
    // An unsized block scales nothing.
    ExpectMatrix(ComputeJobDataTransform(mcMaterialBlock(), mm, false, true, false, none), 1, 0, 0, 0, 1, 0);
    // Centre data on an empty drawing moves nothing.
    ExpectMatrix(ComputeJobDataTransform(mm, mm, false, false, true, none), 1, 0, 0, 0, 1, 0);
}

TEST(JobSetupRecordTest, XYAndZChanges)
{
    const JobSetupRecord base{100, 50, true, 18, 0, false, 0, 0, false, true, false};
    struct Case
    {
        const char* name;
        JobSetupRecord other;
        bool xy, z;
    };
    JobSetupRecord offsetIgnored = base;
    offsetIgnored.offsetX = 5; // without the offset in use its numbers do not count
    JobSetupRecord offsetUsed = base;
    offsetUsed.useOffset = true;
    JobSetupRecord units = base;
    units.unitsInMM = false;
    JobSetupRecord thickness = base;
    thickness.thickness = 12;
    JobSetupRecord zero = base;
    zero.zOnSurface = false;
    const Case cases[] = {{"same", base, false, false},
                          {"offset unused", offsetIgnored, false, false},
                          {"offset used", offsetUsed, true, false},
                          {"units", units, true, false},
                          {"thickness", thickness, false, true},
                          {"z zero", zero, false, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(JobSetupXYChanged(base, c.other), c.xy) << c.name;
        EXPECT_EQ(JobSetupZChanged(base, c.other), c.z) << c.name;
    }
    JobSetupRecord a = offsetUsed, b = offsetUsed;
    b.offsetY = 1;
    EXPECT_TRUE(JobSetupXYChanged(a, b));
}

// A size the block cannot take: not followed live, and OK names the field in its message and keeps the job's
// size, with the form open and the field focused for the value to be typed again.
TEST_F(SheetFormTest, SizesTheBlockCannotTakeGetTheirMessage)
{
    struct Case
    {
        int field;
        const char* text;
        const char* named; // empty: the form's own thickness message, string 160
    };
    const Case cases[] = {
        {SheetForm::kWidthEdit, "1e308", "Largura (X):"},      {SheetForm::kWidthEdit, "0", "Largura (X):"},
        {SheetForm::kWidthEdit, "abc", "Largura (X):"},        {SheetForm::kHeightEdit, "nan", "Altura (Y):"},
        {SheetForm::kHeightEdit, "-20", "Altura (Y):"},        {SheetForm::kThicknessEdit, "-5", ""},
        {SheetForm::kThicknessEdit, "1e400", "Espessura"},     {SheetForm::kThicknessEdit, "0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetJob(true, 300.0, 200.0, 18.0);
        ASSERT_TRUE(ShowJobSetupForm());
        SheetForm* form = Form();
        ASSERT_NE(form, nullptr);
        messages.messages.clear();
        Type(form->Edit(c.field), QString::fromLatin1(c.text));
        Tick();
        EXPECT_DOUBLE_EQ(mcGetMaterialBlock().GetWidth(), 300.0);
        EXPECT_DOUBLE_EQ(mcGetMaterialBlock().GetHeight(), 200.0);
        EXPECT_DOUBLE_EQ(mcGetMaterialBlock().GetThickness(), 18.0);
        ASSERT_TRUE(form->Button(SheetForm::kOkButton)->isEnabled());
        Click(form->Button(SheetForm::kOkButton));
        ASSERT_EQ(messages.messages.size(), 1u);
        if (*c.named) {
            EXPECT_TRUE(messages.messages[0].text.startsWith(QString::fromUtf8(c.named))) << qPrintable(MessageTexts()[0]);
        } else {
            EXPECT_EQ(messages.messages[0].text, kfxLoadString(160));
        }
        EXPECT_TRUE(IsJobSetupFormOpen());
        EXPECT_EQ(Form(), form);
        EXPECT_TRUE(form->Edit(c.field)->hasFocus() || !QApplication::focusWindow());
        EXPECT_DOUBLE_EQ(mcGetMaterialBlock().GetWidth(), 300.0);
        EXPECT_DOUBLE_EQ(mcGetMaterialBlock().GetThickness(), 18.0);
        host.Drop();
    }
}

} // namespace
