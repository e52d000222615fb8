// The profile form in its four modes, its option pages and their rules, the hand-over to the tab-editing form
// and back, the tab form's counts, automatic tabs and its close against the tab tool, and the drawing's switches.

#include "tests/strategies_profileforms/ProfileFormsFixture.h"

#include "util/utInstallFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
using namespace profileforms_test;

// --- the four modes -----------------------------------------------------------------------------------------

TEST_F(ProfileFormsTest, EachModeHasItsTemplateCaptionPictureNameSideAndPages)
{
    // One row per mode. A side of -1 doubles as the mark of the normal mode: wherever the loop
    // tests c.side < 0, it separates the mode that follows the stored settings from the three
    // inlay modes that overrule them.
    struct Case
    {
        int mode, templateId, captionId, bitmapId;
        unsigned nameFormat;
        int side; // -1: radios shown, side from the settings
        std::vector<unsigned> pages;
        std::vector<int> toolTypes;
    };
    const std::vector<int> all = {END_MILL,  RADIUSED_END_MILL,  VBIT,     BALL_NOSE,
                                  ENGRAVING, RADIUSED_ENGRAVING, FORM_TOOL};
    // The page ids are listed in the order the form must show them, since the captions are
    // compared as whole vectors. Each inlay mode drops page 437, and the stepped one drops 439 as
    // well and is the only one built from template 563.
    const Case cases[] = {
        {PROFILE_NORMAL, 276, 348, 276, 354, -1, {436, 437, 439, 438}, all},
        {PROFILE_MALE_INLAY, 276, 688, 578, 694, PROFILE_OUTSIDE, {436, 439, 438}, {END_MILL}},
        {PROFILE_STEPPED_MALE_INLAY, 563, 698, 578, 697, PROFILE_OUTSIDE, {436, 438}, {END_MILL}},
        {PROFILE_FEMALE_INLAY, 276, 689, 579, 695, PROFILE_INSIDE, {436, 439, 438}, {END_MILL}},
    };
    // The settings ask for square and sharpened corners and the inside: the inlay modes keep neither and fix
    // their own side.
    const QString section = QStringLiteral("uiProfileMachineForm");
    // These are stored before the first form is made, in the one section that all four modes read.
    // The stored side equals the female inlay's own side, so it is the two male rows, which expect
    // the outside, that show the settings being overruled.
    utWriteProfileBool(section, QStringLiteral("SquareCorners"), true);
    utWriteProfileBool(section, QStringLiteral("CornerSharpen"), true);
    utWriteProfileInt(section, QStringLiteral("ProfileType"), PROFILE_INSIDE);
    for (const Case& c : cases) {
        // Adds the mode to each failure message of this pass, since the checks below are the same
        // lines for all rows.
        SCOPED_TRACE(c.mode);
        uiProfileMachineForm* form = ShowProfile(c.mode);
        EXPECT_EQ(form->GetDialogId(), c.templateId);
        EXPECT_EQ(form->GetCaptionId(), c.captionId);
        EXPECT_EQ(form->GetHeaderBitmapId(), c.bitmapId);
        // The host keeps a record of each form it was asked to show, and the last entry must agree
        // with what the form says of itself.
        EXPECT_EQ(host.shown.back().templateId, c.templateId);
        EXPECT_EQ(form->accessibleName(), kfxLoadString(unsigned(c.captionId)));
        EXPECT_TRUE(form->IsFullPanel());
        // One counter for the four modes: nothing exists, so every mode proposes number 1 of its own format.
        EXPECT_EQ(Control<QLineEdit>(form, uiToolpathForm::kNameEdit)->text(), FormatToolpathName(c.nameFormat, 1));
        const mcProfileParameterData& data = form->GetProfileData();
        EXPECT_EQ(data.ProfileMode, c.mode);
        // isVisibleTo asks whether the radio would show if the form did, so the answer does not
        // depend on a window being on the screen.
        for (int id :
             {uiProfileMachineForm::kSideOutside, uiProfileMachineForm::kSideInside, uiProfileMachineForm::kSideOn})
            EXPECT_EQ(Control<QRadioButton>(form, id)->isVisibleTo(form), c.side < 0);
        // For the normal row this expects the stored inside; for the others, the side of the row.
        // The two corner options follow the same split: true as stored in the normal mode, false
        // in the inlays.
        EXPECT_EQ(data.m_profileSide, c.side < 0 ? PROFILE_INSIDE : c.side);
        EXPECT_EQ(data.CreateSquareCorners, c.side < 0);
        EXPECT_EQ(data.CornerSharpen, c.side < 0);
        EXPECT_FALSE(Control<QCheckBox>(form, uiProfileMachineForm::kProjectToolpath)->isVisibleTo(form));
        // The step edits are the form's own (the ramping page has controls of the same numbers).
        QLineEdit* step = Control<QLineEdit>(form, uiProfileMachineForm::kInlayStepDepth);
        // A control that is not found gives false, and so does one that sits on a page; both are
        // right for the three modes without a step. In the stepped mode the edit has to be a
        // direct child of the form.
        EXPECT_EQ(step && step->parentWidget() == form, c.mode == PROFILE_STEPPED_MALE_INLAY);
        EXPECT_EQ(Control<QCheckBox>(form, uiProfileMachineForm::kProjectToolpath)->parentWidget(), form);
        std::vector<QString> expected;
        for (unsigned id : c.pages)
            expected.push_back(kfxLoadString(id));
        EXPECT_EQ(PageCaptions(form), expected);
        for (int i = 0; i < form->GetPages()->GetPageCount(); ++i)
            EXPECT_EQ(form->GetPages()->GetPage(i)->accessibleName(), expected[size_t(i)]);
        // The text of this radio tells the two templates apart: the stepped inlay's 563 says "Ao
        // longo", the shared 276 says "Coincidente".
        EXPECT_EQ(Control<QRadioButton>(form, uiProfileMachineForm::kSideOn)->text(),
                  c.mode == PROFILE_STEPPED_MALE_INLAY ? QStringLiteral("Ao longo") : QStringLiteral("Coincidente"));
        // The tool dialog offers the mode's tool types.
        std::vector<int> offered;
        mcToolDbEditor::Options seen;
        // The picker takes the place of the tool dialog: it notes the options the form passes and
        // returns an empty pointer, so the click comes back at once without a choice by a user.
        uiToolpathForm::SetToolPicker([&](const mcToolDbEditor::Options& o, QWidget*) {
            seen = o;
            return std::unique_ptr<mcTool>();
        });
        Click(Control<QPushButton>(form, uiToolpathForm::kSelectToolButton));
        // The picker is set on the class and outlives this form, while its lambda refers to a
        // local of this pass. Left in place, the next click on the button, here or in a later
        // test, would write to a variable that is gone.
        uiToolpathForm::SetToolPicker(nullptr);
        EXPECT_EQ(seen.allowedTypes, c.toolTypes);
        // Each mode starts with an empty host, so that neither the form nor the record of the pass
        // before can satisfy the next checks.
        host.Clear();
    }
}

TEST_F(ProfileFormsTest, ANewFormStartsWithoutRampsLeadsTabsAndAllowance)
{
    // The section is filled with everything a new form must switch off, mixed with values it must
    // keep, so that the test can tell a selective reset from a form that reads nothing at all.
    const QString section = QStringLiteral("uiProfileMachineForm");
    mcRampingData ramping;
    ramping.DoRamping = true;
    ramping.WriteToRegistry(section);
    mcLeadInOutData leads;
    leads.DoLeadIn = true;
    leads.LeadLength = 7.0;
    leads.WriteToRegistry(section);
    utWriteProfileBool(section, QStringLiteral("UseTabs"), true);
    utWriteProfileDouble(section, QStringLiteral("CutDepth"), 4.5);
    utWriteProfileDouble(section, QStringLiteral("Allowance"), 0.75);
    utWriteProfileInt(section, QStringLiteral("CutDirection"), 1);

    // All settings are written by now; the form takes them while it is being made and shown.
    uiProfileMachineForm* form = ShowProfile(PROFILE_NORMAL);
    EXPECT_FALSE(form->GetRampingData().DoRamping);
    EXPECT_FALSE(form->GetLeadData().DoLeadIn);
    EXPECT_EQ(form->GetLeadData().LeadLength, 7.0); // the rest of the settings stays
    EXPECT_FALSE(form->GetProfileData().UseTabs);
    EXPECT_EQ(form->GetProfileData().m_cutDepth, 4.5);
    // The stored 0.75 is dropped although the depth of 4.5, written next to it, comes through.
    EXPECT_EQ(form->GetProfileData().m_allowance, 0.0);
    EXPECT_EQ(form->GetDirectionIndex(), 1);
    EXPECT_TRUE(Control<QRadioButton>(form, uiProfileMachineForm::kConventional)->isChecked());
    // The check on the page is read as well as the data, because the page keeps its own control
    // that has to agree with the cleared flag.
    EXPECT_FALSE(
        Control<QCheckBox>(form->GetPages()->FindPage(uiProfileTabsPage::kTemplate), uiProfileTabsPage::kUseTabs)
            ->isChecked());
}

TEST_F(ProfileFormsTest, TheDefaultsKeepTheStepOnlyForTheSteppedInlay)
{
    const QString section = QStringLiteral("uiProfileMachineForm");
    // The directory and what is in it are removed when this object goes out of scope at the end of
    // the test, so the install folder may point to it only until then.
    QTemporaryDir install;
    // The tools file looked for below lies in this subfolder, so it is created before the form
    // saves anything.
    ASSERT_TRUE(QDir(install.path()).mkpath(QStringLiteral("Defaults")));
    const QString previous = GetInstallFolder();
    utSetInstallFolder(install.path() + u'/');
    for (int mode : {PROFILE_NORMAL, PROFILE_STEPPED_MALE_INLAY}) {
        SCOPED_TRACE(mode);
        // Each pass begins with an empty settings file, so the checks for the step keys see only
        // what this pass has saved. The temporary QSettings writes the change out when it is
        // destroyed at the end of the statement.
        QSettings(utProfileFileName(), QSettings::IniFormat).clear();
        uiProfileMachineForm* form = ShowProfile(mode);
        form->SetTool(uiToolpathForm::kMainTool, MakeTool(false, QStringLiteral("Fresa 6")));
        // The values go straight into the form's data, past the controls. The reference points
        // into this form and is good only as long as the form exists; the later checks read from
        // the next form instead.
        mcProfileParameterData& p = form->GetProfileData();
        p.m_cutDepth = 6.0;
        p.m_allowance = -0.3;
        p.InlayStepDepth = 2.0;
        p.InlayStepWidth = 0.4;
        p.m_profileSide = PROFILE_ON;
        form->GetRampingData().DoRamping = true;
        form->SaveDefaults();
        // The fallback values differ from the saved ones, 0 against 6.0 and -0.3, and -1 against a
        // side, so a key that was not written fails the check instead of passing by its default.
        EXPECT_EQ(utGetProfileDouble(section, QStringLiteral("CutDepth"), 0), 6.0);
        EXPECT_EQ(utGetProfileDouble(section, QStringLiteral("Allowance"), 0), -0.3);
        EXPECT_EQ(utGetProfileInt(section, QStringLiteral("ProfileType"), -1), PROFILE_ON);
        // For the step only the presence of the keys matters: the normal mode has 2.0 and 0.4 in
        // its data too, but must not leave them in the section that it shares with the stepped
        // inlay.
        EXPECT_EQ(utProfileDoubleExists(section, QStringLiteral("InlayStepDepth")), mode == PROFILE_STEPPED_MALE_INLAY);
        EXPECT_EQ(utProfileDoubleExists(section, QStringLiteral("InlayStepWidth")), mode == PROFILE_STEPPED_MALE_INLAY);
        // The ramp is saved switched on, as the form had it. Starting without ramps is the work of
        // the new form when it reads the settings, not of the saving.
        mcRampingData ramping;
        ramping.ReadFromRegistry(section);
        EXPECT_TRUE(ramping.DoRamping);
        // The tool goes into the form's default tools file, which the next new form reads.
        EXPECT_TRUE(QFile::exists(install.path() + QStringLiteral("/Defaults/ProfileMachine.default")));
        // The first form goes before the next is made, so the tool found in the next one has to
        // come from the file.
        host.Clear();
        uiProfileMachineForm* next = ShowProfile(mode);
        ASSERT_NE(next->GetTool(uiToolpathForm::kMainTool), nullptr);
        EXPECT_EQ(next->GetTool(uiToolpathForm::kMainTool)->GetName(), QStringLiteral("Fresa 6"));
        // Two values saved together part ways here: the allowance of -0.3 starts again at 0, the
        // depth of 6.0 returns.
        EXPECT_EQ(next->GetProfileData().m_allowance, 0.0);
        EXPECT_EQ(next->GetProfileData().m_cutDepth, 6.0);
        host.Clear();
    }
    // The install folder is set outside the fixture and would otherwise still name the temporary
    // directory when the following tests run.
    utSetInstallFolder(previous);
}

TEST_F(ProfileFormsTest, DepthsAreStoredPositiveAndTheAllowanceSigned)
{
    // The test runs the data exchange itself, which is why it makes this derived form and hands it
    // to the host directly, with the same three ids that the normal mode has in the table of
    // modes.
    auto* form = new ExchangingProfileForm(nullptr, PROFILE_NORMAL);
    host.ShowToolpathForm(form, 276, 348, 276, false);
    Type(Control<QLineEdit>(form, uiProfileMachineForm::kStartDepth), QStringLiteral("-1.5"));
    Type(Control<QLineEdit>(form, uiProfileMachineForm::kCutDepth), QStringLiteral("-6"));
    Type(Control<QLineEdit>(form, uiProfileMachineForm::kAllowance), QStringLiteral("-0.25"));
    // "Calcular" without a tool is disabled; the data exchange is what it runs first.
    form->UpdateData(true);
    // Both depths lose their sign, -1.5 becoming 1.5 and -6 becoming 6. The allowance must not
    // pass through the same conversion, because a negative allowance means something different
    // from a positive one.
    EXPECT_EQ(form->GetProfileData().m_startDepth, 1.5);
    EXPECT_EQ(form->GetProfileData().m_cutDepth, 6.0);
    EXPECT_EQ(form->GetProfileData().m_allowance, -0.25);
    // So far no tool has been set: neither calculating nor editing the tool is possible, and the
    // label shows a text from the resources in place of a name.
    EXPECT_FALSE(Control<QPushButton>(form, uiToolpathForm::kCalculateButton)->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(form, uiToolpathForm::kEditToolButton)->isEnabled());
    EXPECT_EQ(Control<QLabel>(form, uiToolpathForm::kToolNameLabel)->text(), kfxLoadString(258));
    form->SetTool(uiToolpathForm::kMainTool, MakeTool(false, QStringLiteral("Fresa 6")));
    form->UpdateControls();
    EXPECT_TRUE(Control<QPushButton>(form, uiToolpathForm::kCalculateButton)->isEnabled());
    EXPECT_EQ(Control<QLabel>(form, uiToolpathForm::kToolNameLabel)->text(), QStringLiteral("Fresa 6"));
}

TEST_F(ProfileFormsTest, TheAllowanceAndCornerOptionsFollowSideAndSharpeningTool)
{
    uiProfileMachineForm* form = ShowProfile(PROFILE_NORMAL);
    // The V-bit and a cut depth above 0 are both needed for sharpening to be offered; the depth is
    // varied further down to show the second condition.
    form->SetTool(uiToolpathForm::kMainTool, MakeTool(true, QStringLiteral("V 90")));
    Type(Control<QLineEdit>(form, uiProfileMachineForm::kCutDepth), QStringLiteral("2"));
    QLineEdit* allowance = Control<QLineEdit>(form, uiProfileMachineForm::kAllowance);
    uiProfilePage* corners = form->GetPages()->FindPage(uiProfileCornersPage::kTemplate);
    uiProfilePage* tabs = form->GetPages()->FindPage(uiProfileTabsPage::kTemplate);
    // The corners page is brought to the front first, because the checks below ask which of its
    // pictures is visible.
    form->GetPages()->ShowPage(corners);
    QCheckBox* sharpen = Control<QCheckBox>(corners, uiProfileCornersPage::kCornerSharpen);
    QCheckBox* square = Control<QCheckBox>(corners, uiProfileCornersPage::kSquareCorners);
    QLineEdit* toolAllowance = Control<QLineEdit>(corners, uiProfileCornersPage::kToolAllowance);
    // The starting state: the normal mode on a side of the line, with neither corner option
    // chosen, so the allowance is free and the tool's own allowance is not.
    EXPECT_TRUE(allowance->isEnabled());
    EXPECT_TRUE(sharpen->isEnabled());
    EXPECT_FALSE(toolAllowance->isEnabled());
    EXPECT_TRUE(Visible(corners, uiProfileCornersPage::kPictureNeither));

    // A V-bit with sharpening: no allowance, no tabs, the tool's allowance at the typed depth (90 degrees:
    // the radius equals the depth, no flat).
    form->GetProfileData().UseTabs = true;
    Click(sharpen);
    EXPECT_TRUE(form->GetProfileData().CornerSharpen);
    EXPECT_FALSE(allowance->isEnabled());
    EXPECT_TRUE(toolAllowance->isEnabled());
    // For a 90 degree V-bit the half angle is 45 degrees, and 2 times tan 45 is 2, shown with one
    // decimal as "2.0".
    EXPECT_EQ(toolAllowance->text(), QStringLiteral("2.0"));
    EXPECT_TRUE(Visible(corners, uiProfileCornersPage::kPictureSharpen));
    EXPECT_FALSE(Control<QCheckBox>(tabs, uiProfileTabsPage::kUseTabs)->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(tabs, uiProfileTabsPage::kEditTabs)->isEnabled());
    // UseTabs was set to true before the click, so the display goes off because of the sharpening
    // and not because tabs are unused.
    EXPECT_FALSE(vcCadContour::GetTabDisplay());
    Click(square);
    EXPECT_TRUE(Visible(corners, uiProfileCornersPage::kPictureBoth));
    // Every edit of the cut depth refreshes the pages.
    Type(Control<QLineEdit>(form, uiProfileMachineForm::kCutDepth), QStringLiteral("3"));
    EXPECT_EQ(toolAllowance->text(), QStringLiteral("3.0"));
    // The sharpening check has not been clicked again. A depth of 0 alone makes sharpening
    // unavailable, and then it no longer holds back the tabs: their check is enabled again and, as
    // UseTabs is still true, they are drawn again.
    Type(Control<QLineEdit>(form, uiProfileMachineForm::kCutDepth), QStringLiteral("0"));
    EXPECT_FALSE(toolAllowance->isEnabled());
    EXPECT_FALSE(sharpen->isEnabled());
    EXPECT_TRUE(Control<QCheckBox>(tabs, uiProfileTabsPage::kUseTabs)->isEnabled());
    EXPECT_TRUE(vcCadContour::GetTabDisplay());

    // On the line: no allowance and no square corners, the stored value kept.
    Type(Control<QLineEdit>(form, uiProfileMachineForm::kCutDepth), QStringLiteral("2"));
    // The depth was first put back to 2, so that the sharpening check is disabled below by the
    // side alone and not by a depth of 0.
    Click(Control<QRadioButton>(form, uiProfileMachineForm::kSideOn));
    EXPECT_EQ(form->GetProfileData().m_profileSide, PROFILE_ON);
    EXPECT_FALSE(allowance->isEnabled());
    EXPECT_FALSE(square->isEnabled());
    EXPECT_FALSE(sharpen->isEnabled());
    // The option was ticked earlier and only its control is disabled now. Clearing the value as
    // well would lose the user's choice on moving back to a side.
    EXPECT_TRUE(form->GetProfileData().CreateSquareCorners);
    EXPECT_TRUE(form->FindImage(uiProfileMachineForm::SidePicture(PROFILE_ON, 0))->IsVisible());
    Click(Control<QRadioButton>(form, uiProfileMachineForm::kConventional));
    // On the line, direction 0 has picture 294 and direction 1 has 293. After the change of
    // direction only the second may remain visible, or the two would lie over each other.
    EXPECT_TRUE(form->FindImage(293)->IsVisible());
    EXPECT_FALSE(form->FindImage(294)->IsVisible());
}

TEST_F(ProfileFormsTest, SidePicturesByDirection)
{
    // Rows are the side, columns the direction. In each row the second direction has the number
    // one below the first, but the rows themselves are not in rising order, so the picture depends
    // on the exact value of the side.
    const int table[3][2] = {{296, 295}, {298, 297}, {294, 293}};
    for (int side = 0; side < 3; ++side)
        for (int direction = 0; direction < 2; ++direction)
            EXPECT_EQ(uiProfileMachineForm::SidePicture(side, direction), table[side][direction]);
}

TEST_F(ProfileFormsTest, SteppedInlayValuesAreCheckedBeforeTheCalculation)
{
    // Messages are collected here instead of being shown. The scoped object refers to the sink and
    // is declared after it, so it is destroyed first.
    utRecordingMessageSink messages;
    utScopedMessageSink scoped(&messages);
    // The values are text because they are typed into the edits, the way a user would enter them.
    struct Case
    {
        const char *cut, *stepDepth, *stepWidth;
        unsigned message;
    };
    // Each row breaks one rule and keeps the others, so the message does not depend on the order
    // of the checks. In the first row 3 is not below the cut of 3; in the second, 0 is below the
    // cut but is no step; in the third, a depth of 1 is fine and only the width is 0.
    const Case cases[] = {
        {"3", "3", "1", 699}, // the step as deep as the cut
        {"3", "0", "1", 701}, // no step depth
        {"3", "1", "0", 700}, // no step width
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The sink lives through all rows, so it is emptied to let the count below speak for this
        // row alone.
        messages.messages.clear();
        uiProfileMachineForm* form = ShowProfile(PROFILE_STEPPED_MALE_INLAY);
        form->SetTool(uiToolpathForm::kMainTool, MakeTool(false, QStringLiteral("Fresa")));
        form->UpdateControls();
        Type(Control<QLineEdit>(form, uiProfileMachineForm::kCutDepth), QString::fromLatin1(c.cut));
        Type(Control<QLineEdit>(form, uiProfileMachineForm::kInlayStepDepth), QString::fromLatin1(c.stepDepth));
        Type(Control<QLineEdit>(form, uiProfileMachineForm::kInlayStepWidth), QString::fromLatin1(c.stepWidth));
        Click(Control<QPushButton>(form, uiToolpathForm::kCalculateButton));
        // Exactly one message is expected: after the failed check nothing else may report. Being
        // an ASSERT, it also guards the access to the first element in the next line.
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text, kfxLoadString(c.message));
        host.Clear();
    }
}

// --- the option pages ----------------------------------------------------------------------------------------

TEST_F(ProfileFormsTest, LeadInTurnsASpiralRampIntoAZigZag)
{
    uiProfileMachineForm* form = ShowProfile(PROFILE_NORMAL);
    uiProfilePage* ramping = form->GetPages()->FindPage(uiProfileRampingPage::kTemplate);
    uiProfilePage* leads = form->GetPages()->FindPage(uiProfileLeadsPage::kTemplate);
    // The test moves between the two pages by ShowPage, as a user would, because each page's
    // choices limit what the other one offers.
    form->GetPages()->ShowPage(ramping);
    Click(Control<QCheckBox>(ramping, uiProfileRampingPage::kDoRamping));
    Click(Control<QRadioButton>(ramping, uiProfileRampingPage::kSpiral));
    EXPECT_EQ(form->GetRampingData().RampType, RAMP_SPIRAL);
    // A spiral takes neither a distance nor an angle as its constraint, so the choice between them
    // is disabled together with its label.
    EXPECT_FALSE(Control<QRadioButton>(ramping, uiProfileRampingPage::kByDistance)->isEnabled());
    EXPECT_FALSE(Control<QLabel>(ramping, uiProfileRampingPage::kConstraintLabel)->isEnabled());
    EXPECT_TRUE(Visible(ramping, uiProfileRampingPage::kPictureSpiral));
    EXPECT_FALSE(Visible(ramping, uiProfileRampingPage::kPictureNone));

    form->GetPages()->ShowPage(leads);
    Click(Control<QCheckBox>(leads, uiProfileLeadsPage::kDoLeadIn));
    EXPECT_TRUE(form->GetLeadData().DoLeadIn);
    // The lead-in was ticked on the other page, so the ramping page is shown again before its data
    // and radios are read.
    form->GetPages()->ShowPage(ramping);
    // The spiral chosen earlier is replaced in the data itself and not merely disabled, since a
    // ramp type that cannot go with a lead-in must not reach the calculation.
    EXPECT_EQ(form->GetRampingData().RampType, RAMP_ZIG_ZAG);
    EXPECT_TRUE(Control<QRadioButton>(ramping, uiProfileRampingPage::kZigZag)->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(ramping, uiProfileRampingPage::kSpiral)->isEnabled());
    // Ramping on the lead-in takes over the constraint.
    QCheckBox* onLead = Control<QCheckBox>(ramping, uiProfileRampingPage::kRampOnLeadIn);
    // This works only with the lead-in on; the end of the test shows the check disabled again
    // without it.
    Click(onLead);
    EXPECT_TRUE(form->GetRampingData().RampOnLeadIn);
    EXPECT_FALSE(Control<QRadioButton>(ramping, uiProfileRampingPage::kByDistance)->isEnabled());
    EXPECT_FALSE(Control<QLineEdit>(ramping, uiProfileRampingPage::kRampDistance)->isEnabled());
    EXPECT_TRUE(Visible(ramping, uiProfileRampingPage::kPictureOnLeadZigZag));
    // Lead-in off again: the ramp no longer runs on the lead.
    form->GetPages()->ShowPage(leads);
    // A second click on the same check turns the lead-in off again.
    Click(Control<QCheckBox>(leads, uiProfileLeadsPage::kDoLeadIn));
    form->GetPages()->ShowPage(ramping);
    // The flag is cleared and not just its check disabled; left set, it would ask for a ramp on a
    // lead that is no longer there.
    EXPECT_FALSE(form->GetRampingData().RampOnLeadIn);
    EXPECT_FALSE(onLead->isEnabled());
    EXPECT_TRUE(Control<QRadioButton>(ramping, uiProfileRampingPage::kSpiral)->isEnabled());
}

TEST_F(ProfileFormsTest, RampingControlsAndPicturesBySettings)
{
    // The first five fields are the settings put into the form, the rest is what the page must
    // show: the full set of visible pictures and which of the three edits are enabled.
    struct Case
    {
        bool ramping;
        mcRampType type;
        mcRampConstraint constraint;
        bool leadIn, onLead;
        std::vector<int> pictures;
        bool distance, angle, maxDistance;
    };
    using P = uiProfileRampingPage;
    // A straight or zigzag ramp shows its own picture plus one for its constraint, so linear by
    // distance gives the smooth picture and the smooth distance one. On the lead-in, the second
    // picture is the one for the lead and all three edits are off. A spiral has a single picture.
    // Only a zigzag by angle enables two edits, the angle and the maximum distance.
    const Case cases[] = {
        {false, RAMP_LINEAR, CONSTRAIN_DISTANCE, false, false, {P::kPictureNone}, false, false, false},
        {true,
         RAMP_LINEAR,
         CONSTRAIN_DISTANCE,
         false,
         false,
         {P::kPictureSmooth, P::kPictureSmoothDistance},
         true,
         false,
         false},
        {true,
         RAMP_LINEAR,
         CONSTRAIN_ANGLE,
         false,
         false,
         {P::kPictureSmooth, P::kPictureSmoothAngle},
         false,
         true,
         false},
        {true,
         RAMP_ZIG_ZAG,
         CONSTRAIN_DISTANCE,
         false,
         false,
         {P::kPictureZigZag, P::kPictureZigZagDistance},
         true,
         false,
         false},
        {true,
         RAMP_ZIG_ZAG,
         CONSTRAIN_ANGLE,
         false,
         false,
         {P::kPictureZigZag, P::kPictureZigZagAngle},
         false,
         true,
         true},
        {true, RAMP_SPIRAL, CONSTRAIN_ANGLE, false, false, {P::kPictureSpiral}, false, false, false},
        {true,
         RAMP_LINEAR,
         CONSTRAIN_DISTANCE,
         true,
         true,
         {P::kPictureSmooth, P::kPictureOnLeadSmooth},
         false,
         false,
         false},
        {true,
         RAMP_ZIG_ZAG,
         CONSTRAIN_ANGLE,
         true,
         true,
         {P::kPictureZigZag, P::kPictureOnLeadZigZag},
         false,
         false,
         false},
    };
    // One form serves all rows. That works because every row sets each of the five settings it is
    // judged by, so nothing is carried over from the row before.
    uiProfileMachineForm* form = ShowProfile(PROFILE_NORMAL);
    uiProfilePage* page = form->GetPages()->FindPage(P::kTemplate);
    form->GetPages()->ShowPage(page);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ramping << c.type << c.constraint << c.leadIn);
        // A reference into the form's data, not a copy: the page sees the changes made through it.
        mcRampingData& r = form->GetRampingData();
        r.DoRamping = c.ramping;
        r.RampType = c.type;
        r.RampConstraint = c.constraint;
        r.RampOnLeadIn = c.onLead;
        form->GetLeadData().DoLeadIn = c.leadIn;
        // With false the exchange carries the data into the controls, the opposite of the
        // UpdateData(true) used elsewhere in these tests. It comes before UpdateControls, so that
        // enabling and pictures are worked out with the controls already holding this row's
        // values.
        page->ExchangeData(false);
        page->UpdateControls();
        // The choice of pictures is checked on its own first, order included; the loop below then
        // checks that the page really shows that set.
        EXPECT_EQ(P::PicturesFor(r, form->GetLeadData()), c.pictures);
        // All ten pictures are asked for, not only the expected ones, so that a picture left over
        // from the row before is caught as well.
        for (int id : {P::kPictureNone, P::kPictureSmooth, P::kPictureZigZag, P::kPictureSpiral,
                       P::kPictureSmoothDistance, P::kPictureSmoothAngle, P::kPictureZigZagDistance,
                       P::kPictureZigZagAngle, P::kPictureOnLeadSmooth, P::kPictureOnLeadZigZag})
            EXPECT_EQ(Visible(page, id), std::find(c.pictures.begin(), c.pictures.end(), id) != c.pictures.end()) << id;
        EXPECT_EQ(Control<QLineEdit>(page, P::kRampDistance)->isEnabled(), c.distance);
        EXPECT_EQ(Control<QLineEdit>(page, P::kRampAngle)->isEnabled(), c.angle);
        EXPECT_EQ(Control<QLineEdit>(page, P::kRampMaxAngleDist)->isEnabled(), c.maxDistance);
    }
}

TEST_F(ProfileFormsTest, LeadControlsAndPictures)
{
    using P = uiProfileLeadsPage;
    // A picture of 0 means that none is to be shown.
    struct Case
    {
        bool on;
        int type;
        double length, overcut;
        bool out;
        int picture;
    };
    // The first eight rows are the combinations of line or arc, with or without overcut, with or
    // without lead-out, each having its own picture. The last two have none: a lead of length 0
    // has nothing to draw even when it is on, and a lead that is off ignores its other values.
    const Case cases[] = {
        {true, LINEAR_LEAD, 5, 0, true, P::kPictureLineOut},
        {true, LINEAR_LEAD, 5, 0, false, P::kPictureLine},
        {true, LINEAR_LEAD, 5, 2, true, P::kPictureLineOvercutOut},
        {true, LINEAR_LEAD, 5, 2, false, P::kPictureLineOvercut},
        {true, CIRCULAR_LEAD, 5, 2, false, P::kPictureArcOvercut},
        {true, CIRCULAR_LEAD, 5, 2, true, P::kPictureArcOvercutOut},
        {true, CIRCULAR_LEAD, 5, 0, false, P::kPictureArc},
        {true, CIRCULAR_LEAD, 5, 0, true, P::kPictureArcOut},
        {true, LINEAR_LEAD, 0, 0, true, 0},
        {false, CIRCULAR_LEAD, 5, 2, true, 0},
    };
    uiProfileMachineForm* form = ShowProfile(PROFILE_NORMAL);
    uiProfilePage* page = form->GetPages()->FindPage(P::kTemplate);
    form->GetPages()->ShowPage(page);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        // The choice is checked first as a plain function of the five values, then through the
        // page, so a failure tells a wrong choice from a page that was not brought up to date.
        EXPECT_EQ(P::PictureFor(c.on, c.type, c.length, c.overcut, c.out), c.picture);
        mcLeadInOutData& leads = form->GetLeadData();
        leads.DoLeadIn = c.on;
        leads.LeadType = mcLeadType(c.type);
        leads.LeadLength = c.length;
        leads.OvercutDistance = c.overcut;
        leads.DoLeadOut = c.out;
        page->ExchangeData(false);
        page->UpdateControls();
        // When the expected picture is 0, no id in the list equals it, so the same comparison
        // requires all eight to be hidden.
        for (int id : {P::kPictureArc, P::kPictureLineOvercutOut, P::kPictureLineOvercut, P::kPictureLineOut,
                       P::kPictureLine, P::kPictureArcOvercutOut, P::kPictureArcOvercut, P::kPictureArcOut})
            EXPECT_EQ(Visible(page, id), id == c.picture) << id;
        // The angle belongs to a straight lead and the radius to an arc, so at most one of the two
        // is enabled. The length plays no part: the row with length 0 still expects the angle to
        // be open.
        EXPECT_EQ(Control<QLineEdit>(page, P::kLeadAngle)->isEnabled(), c.on && c.type == LINEAR_LEAD);
        EXPECT_EQ(Control<QLineEdit>(page, P::kLeadRadius)->isEnabled(), c.on && c.type == CIRCULAR_LEAD);
        EXPECT_EQ(Control<QCheckBox>(page, P::kDoLeadOut)->isEnabled(), c.on);
    }
    // The user's clicks and typing reach the data at once.
    Click(Control<QCheckBox>(page, P::kDoLeadIn));
    // The last row left the lead-in off and the type circular, so the click on the check and the
    // one on the radio below both have something to change.
    EXPECT_TRUE(form->GetLeadData().DoLeadIn);
    Click(Control<QRadioButton>(page, P::kLinearLead));
    EXPECT_EQ(form->GetLeadData().LeadType, LINEAR_LEAD);
    Type(Control<QLineEdit>(page, P::kLeadLength), QStringLiteral("12.5"));
    EXPECT_EQ(form->GetLeadData().LeadLength, 12.5);
}

// --- the tab-editing form and the hand-over ----------------------------------------------------------------

TEST_F(ProfileFormsTest, EditTabsHandsTheWholeStateOverAndBack)
{
    // The stepped inlay is used because it has the most to lose on the way: the mode, a template
    // of its own and the two step values.
    uiProfileMachineForm* form = ShowProfile(PROFILE_STEPPED_MALE_INLAY);
    UUID edited;
    utUuidCreate(&edited);
    form->SetToolpathId(edited);
    form->SetTool(uiToolpathForm::kMainTool, MakeTool(false, QStringLiteral("Fresa 6")));
    // The address is kept to show that the same tool object travels from form to state and back,
    // without being copied. The pointer does not own the tool, and the test must not delete it.
    const mcTool* tool = form->GetTool(uiToolpathForm::kMainTool);
    Type(Control<QLineEdit>(form, uiToolpathForm::kNameEdit), QStringLiteral("Macho da placa"));
    Type(Control<QLineEdit>(form, uiProfileMachineForm::kCutDepth), QStringLiteral("4"));
    Type(Control<QLineEdit>(form, uiProfileMachineForm::kInlayStepDepth), QStringLiteral("1.5"));
    Type(Control<QLineEdit>(form, uiProfileMachineForm::kInlayStepWidth), QStringLiteral("0.5"));
    Type(Control<QLineEdit>(form, uiProfileMachineForm::kAllowance), QStringLiteral("-0.2"));
    uiProfilePage* ramping = form->GetPages()->FindPage(uiProfileRampingPage::kTemplate);
    form->GetPages()->ShowPage(ramping);
    Click(Control<QCheckBox>(ramping, uiProfileRampingPage::kDoRamping));
    // This setting belongs to the tab form. It is put directly into the profile form's data to see
    // that it is carried along with the rest.
    form->GetTabData().NumTabs = 4;
    uiProfilePage* tabs = form->GetPages()->FindPage(uiProfileTabsPage::kTemplate);
    Click(Control<QCheckBox>(tabs, uiProfileTabsPage::kUseTabs));
    Type(Control<QLineEdit>(tabs, uiProfileTabsPage::kTabLength), QStringLiteral("9"));

    // A QPointer turns null when its object is destroyed, which lets the test see when the
    // deletion happens and not only that a new form has appeared.
    QPointer<uiProfileMachineForm> old(form);
    Click(Control<QPushButton>(tabs, uiProfileTabsPage::kEditTabs));
    // The tab form takes the tab alone; the profile form goes once the click is over, not inside it.
    ASSERT_EQ(host.shown.size(), 2u);
    EXPECT_EQ(host.shown[1].templateId, 275);
    EXPECT_EQ(host.shown[1].captionId, 347);
    EXPECT_EQ(host.shown[1].iconId, 275);
    EXPECT_FALSE(host.shown[1].belowList);
    // The clicked button is a descendant of this form. Deleting the form at once would destroy the
    // button while its own click is still being handled.
    EXPECT_FALSE(old.isNull());
    // Carries out the pending deletion. From here on form, ramping and tabs point to destroyed
    // objects; only the tool lives on, now held by the tab form's state.
    DeleteLater();
    EXPECT_TRUE(old.isNull());
    auto* tabForm = qobject_cast<uiTabForm*>(host.current.data());
    ASSERT_NE(tabForm, nullptr);
    ASSERT_NE(tabForm->GetState(), nullptr);
    EXPECT_EQ(tabForm->GetState()->GetTool(), tool);
    // The 4 put into the profile form's data has arrived as the tab form's own setting.
    EXPECT_EQ(tabForm->GetTabData().NumTabs, 4);
    EXPECT_EQ(host.document.tools.back(), "vcToolpathTabTool");
    // The whole list is compared, so opening the tab form may post this one command and nothing
    // else.
    EXPECT_EQ(host.posted, std::vector<unsigned>{uiTabForm::kShow2dViewCommand});
    EXPECT_EQ(vcToolpathTabTool::GetOpenForm(), tabForm);
    EXPECT_TRUE(vcCadContour::GetTabDisplay());

    QPointer<uiTabForm> closing(tabForm);
    Click(Control<QPushButton>(tabForm, uiTabForm::kClose));
    // The third entry is the profile form coming back, with the same three ids it has in the
    // stepped mode's row of the table of modes.
    ASSERT_EQ(host.shown.size(), 3u);
    EXPECT_EQ(host.shown[2].templateId, 563);
    EXPECT_EQ(host.shown[2].captionId, 698);
    EXPECT_EQ(host.shown[2].iconId, 578);
    EXPECT_FALSE(closing.isNull());
    DeleteLater();
    EXPECT_TRUE(closing.isNull());
    // The tab form's end gave the selection tool back, once, before the profile form's tabs page showed the
    // tabs again (tabs are in use).
    EXPECT_EQ(std::count(host.document.tools.begin(), host.document.tools.end(), "select"), 1);
    EXPECT_TRUE(vcCadContour::GetTabDisplay());
    // The way back replaces the tab form by the profile form directly. A rebuild of the tab
    // belongs to the case without a saved state, which another test covers.
    EXPECT_EQ(host.tabRebuilds, 0);

    auto* back = qobject_cast<uiProfileMachineForm*>(host.current.data());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetMode(), PROFILE_STEPPED_MALE_INLAY);
    EXPECT_EQ(back->GetToolpathId(), edited);
    EXPECT_EQ(back->GetTool(uiToolpathForm::kMainTool), tool);
    // The state has been used up once its values are in the form; the form does not go on holding
    // it.
    EXPECT_FALSE(back->HasSavedState());
    EXPECT_EQ(Control<QLineEdit>(back, uiToolpathForm::kNameEdit)->text(), QStringLiteral("Macho da placa"));
    EXPECT_EQ(Control<QLabel>(back, uiToolpathForm::kToolNameLabel)->text(), QStringLiteral("Fresa 6"));
    // These are the values typed into the first form. That form no longer exists, so they can only
    // have come by way of the state.
    const mcProfileParameterData& p = back->GetProfileData();
    EXPECT_EQ(p.m_cutDepth, 4.0);
    EXPECT_EQ(p.InlayStepDepth, 1.5);
    EXPECT_EQ(p.InlayStepWidth, 0.5);
    EXPECT_EQ(p.m_allowance, -0.2);
    EXPECT_TRUE(p.UseTabs);
    EXPECT_EQ(p.TabLength, 9.0);
    EXPECT_TRUE(back->GetRampingData().DoRamping);
    EXPECT_EQ(back->GetTabData().NumTabs, 4);
    EXPECT_EQ(PageCaptions(back), (std::vector<QString>{kfxLoadString(436), kfxLoadString(438)}));
}

TEST_F(ProfileFormsTest, TheSavedStateIsReadInTheJobsUnits)
{
    UUID id;
    utUuidCreate(&id);
    // release() gives the tool up to the state as a plain pointer, and the state in turn goes to
    // the form below. The test keeps neither of them.
    auto* state =
        new uiToolpathDialogData(id, QStringLiteral("Recorte antigo"), MakeTool(false, "F").release(), PROFILE_NORMAL);
    state->SetBool(QStringLiteral("InMM"), false); // stored in inches, the job in millimetres
    state->SetDouble(QStringLiteral("CutDepth"), 0.5);
    state->SetDouble(QStringLiteral("StartDepth"), 0.1);
    state->SetDouble(QStringLiteral("Allowance"), -0.01);
    state->SetDouble(QStringLiteral("TabLength"), 0.5);
    state->SetInt(QStringLiteral("ProfileType"), PROFILE_ON);
    state->SetInt(QStringLiteral("CutDirection"), 1);
    uiProfileMachineForm* form = ShowProfile(PROFILE_NORMAL, state);
    const mcProfileParameterData& p = form->GetProfileData();
    // One inch is 25.4 mm, so 0.5 becomes 12.7, 0.1 becomes 2.54 and -0.01 becomes -0.254 with its
    // sign kept. The comparison allows for the last digits lost in the multiplication.
    EXPECT_DOUBLE_EQ(p.m_cutDepth, 12.7);
    EXPECT_DOUBLE_EQ(p.m_startDepth, 2.54);
    EXPECT_DOUBLE_EQ(p.m_allowance, -0.254);
    EXPECT_DOUBLE_EQ(p.TabLength, 0.5); // taken as it is
    EXPECT_EQ(p.m_profileSide, PROFILE_ON);
    EXPECT_TRUE(Control<QRadioButton>(form, uiProfileMachineForm::kSideOn)->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(form, uiProfileMachineForm::kConventional)->isChecked());
    EXPECT_EQ(form->GetToolpathId(), id);
    EXPECT_EQ(Control<QLineEdit>(form, uiToolpathForm::kNameEdit)->text(), QStringLiteral("Recorte antigo"));
}

TEST_F(ProfileFormsTest, ATabToolSwitchClosesTheTabFormOnceAndKeepsTheNewTool)
{
    // With a saved state: the tool switch builds the profile form once, and the tab form's end leaves the tool
    // the user chose current.
    uiProfileMachineForm* form = ShowProfile(PROFILE_NORMAL);
    // The flag is set in the data, past the check on the page, so UpdateControls has to follow to
    // bring the controls into line before the next click.
    form->GetProfileData().UseTabs = true;
    form->UpdateControls();
    uiProfilePage* tabs = form->GetPages()->FindPage(uiProfileTabsPage::kTemplate);
    Click(Control<QPushButton>(tabs, uiProfileTabsPage::kEditTabs));
    DeleteLater();
    ASSERT_NE(qobject_cast<uiTabForm*>(host.current.data()), nullptr);
    // Emptied here so that the list shows only which tools are asked for while the tab form
    // closes.
    host.document.tools.clear();
    // The tab tool is told directly that it has lost the view, which is what sets off the closing
    // without any click in the form.
    host.document.tabTool.Deactivate(nullptr); // another tool took the view
    EXPECT_FALSE(vcCadContour::GetTabDisplay());
    // The three are the first profile form, the tab form and the profile form built again from the
    // state.
    ASSERT_EQ(host.shown.size(), 3u);
    EXPECT_EQ(host.shown[2].templateId, 276);
    // The closing form still exists, because its deletion is only pending. The call must therefore
    // find it already on its way out, or a fourth form would be shown.
    host.document.tabTool.Deactivate(nullptr); // a second deactivation finds the form closing
    DeleteLater();
    EXPECT_EQ(host.shown.size(), 3u);
    // No tool was requested: asking for the selection tool here would push aside the one that has
    // just taken the view.
    EXPECT_TRUE(host.document.tools.empty());
    EXPECT_EQ(vcToolpathTabTool::GetOpenForm(), nullptr);
    EXPECT_NE(qobject_cast<uiProfileMachineForm*>(host.current.data()), nullptr);

    // Without a state: "Fechar" rebuilds the tab once; the selection tool comes back, and its switch does not
    // close the form a second time.
    host.Clear();
    host.document.tools.clear();
    // Without a state there is no profile form to go back to, so closing has to fall back on
    // rebuilding the tab.
    host.ShowToolpathForm(new uiTabForm(nullptr), 275, 347, 275, false);
    Click(Control<QPushButton>(host.current, uiTabForm::kClose));
    EXPECT_EQ(host.tabRebuilds, 1);
    DeleteLater();
    // The count is read again after the deletion, since the form's end brings back the selection
    // tool and so deactivates the tab tool. A closing started by that would make it 2.
    EXPECT_EQ(host.tabRebuilds, 1);
    EXPECT_EQ(host.document.tools, (std::vector<std::string>{"vcToolpathTabTool", "select"}));
}

TEST_F(ProfileFormsTest, TabSpinsKeepTheirLimits)
{
    host.ShowToolpathForm(new uiTabForm(nullptr), 275, 347, 275, false);
    auto* form = qobject_cast<uiTabForm*>(host.current.data());
    // stepBy does what a click on the arrows does, with the sign as the direction. Each spin has
    // its own id, and the result is read from the edit next to it.
    auto spin = [&](int id, int steps) { Control<QAbstractSpinBox>(form, id)->stepBy(steps); };
    auto text = [&](int id) { return Control<QLineEdit>(form, id)->text(); };
    spin(uiTabForm::kNumTabsSpin, -1); // down from 1
    EXPECT_EQ(text(uiTabForm::kNumTabs), QStringLiteral("1"));
    spin(uiTabForm::kNumTabsSpin, 1);
    EXPECT_EQ(text(uiTabForm::kNumTabs), QStringLiteral("2"));
    // The text is replaced behind the spin's back. The step has to start from the 100 in the edit
    // and stop there; starting from the 2 it reached before would give 3.
    Control<QLineEdit>(form, uiTabForm::kNumTabs)->setText(QStringLiteral("100"));
    spin(uiTabForm::kNumTabsSpin, 1);
    EXPECT_EQ(text(uiTabForm::kNumTabs), QStringLiteral("100"));
    // Minimum 1 .. maximum 3 given: the minimum stops at the maximum, the maximum at the minimum.
    Control<QLineEdit>(form, uiTabForm::kMaxNumTabs)->setText(QStringLiteral("3"));
    // Four steps up from 1 would lead to 5; the edit goes 2, 3 and then stays at the given
    // maximum.
    for (int i = 0; i < 4; ++i)
        spin(uiTabForm::kMinNumTabsSpin, 1);
    EXPECT_EQ(text(uiTabForm::kMinNumTabs), QStringLiteral("3"));
    spin(uiTabForm::kMaxNumTabsSpin, -1);
    EXPECT_EQ(text(uiTabForm::kMaxNumTabs), QStringLiteral("3"));
    // The minimum may go down to 0, unlike the number of tabs, which stopped at 1 above.
    Control<QLineEdit>(form, uiTabForm::kMinNumTabs)->setText(QStringLiteral("0"));
    spin(uiTabForm::kMinNumTabsSpin, -1);
    EXPECT_EQ(text(uiTabForm::kMinNumTabs), QStringLiteral("0"));
}

TEST_F(ProfileFormsTest, AddingTabsByNumberOrByDistance)
{
    UUID nil;
    utUuidCreateNil(&nil);
    // The nil identifier and the missing tool are enough here, as the test only looks at the tab
    // settings that the form writes into the state.
    auto* state = new uiToolpathDialogData(nil, QStringLiteral("x"), nullptr, PROFILE_NORMAL);
    host.ShowToolpathForm(new uiTabForm(state), 275, 347, 275, false);
    auto* form = qobject_cast<uiTabForm*>(host.current.data());
    QLineEdit* distance = Control<QLineEdit>(form, uiTabForm::kTabDistance);
    EXPECT_FALSE(distance->isEnabled()); // a constant number by default
    // A constant number reaches the document as spacing 0 with equal limits, here 3 and 3.
    Control<QLineEdit>(form, uiTabForm::kNumTabs)->setText(QStringLiteral("3"));
    Click(Control<QPushButton>(form, uiTabForm::kAddTabs));
    // By distance: 30 apart, 1 to 10; then 0 apart counts as a constant number; limits out of order.
    Click(Control<QRadioButton>(form, uiTabForm::kConstantDistance));
    EXPECT_TRUE(distance->isEnabled());
    // The two ways exclude each other, so the edit of the way not chosen is disabled. It keeps its
    // 3, which the third call below still uses.
    EXPECT_FALSE(Control<QLineEdit>(form, uiTabForm::kNumTabs)->isEnabled());
    distance->setText(QStringLiteral("30"));
    Click(Control<QPushButton>(form, uiTabForm::kAddTabs));
    distance->setText(QStringLiteral("0"));
    Click(Control<QPushButton>(form, uiTabForm::kAddTabs));
    // The last request by distance has limits out of range. The call gets 0 for the minimum of -2
    // and 1 for the maximum of 0, and the click on the start check turns that option off.
    distance->setText(QStringLiteral("25"));
    Control<QLineEdit>(form, uiTabForm::kMinNumTabs)->setText(QStringLiteral("-2"));
    Control<QLineEdit>(form, uiTabForm::kMaxNumTabs)->setText(QStringLiteral("0"));
    Click(Control<QCheckBox>(form, uiTabForm::kTabAtStart));
    Click(Control<QPushButton>(form, uiTabForm::kAddTabs));
    Click(Control<QPushButton>(form, uiTabForm::kDeleteAllTabs));
    // A reference to the document's own record, so the final check at the end of the test also
    // sees any call added after this point.
    const auto& calls = host.document.tabCalls;
    ASSERT_EQ(calls.size(), 5u);
    // In order: the fixed number, 30 apart with the default limits 1 and 10, the distance of 0
    // taken as a fixed number, 25 apart with the corrected limits, and the deletion, which shows
    // up as a call for no tabs at all.
    const RecordingDocument::TabCall expected[] = {
        {0.0, 3, 3, true}, {30.0, 1, 10, true}, {0.0, 3, 3, true}, {25.0, 0, 1, false}, {0.0, 0, 0, false}};
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].spacing, expected[i].spacing);
        EXPECT_EQ(calls[i].least, expected[i].least);
        EXPECT_EQ(calls[i].most, expected[i].most);
        EXPECT_EQ(calls[i].atStart, expected[i].atStart);
    }
    // The settings are kept for the next form and in the state, for the profile toolpath to store.
    EXPECT_EQ(utGetProfileInt(QStringLiteral("uiTabForm"), QStringLiteral("tabsAutoType"), -1), 1);
    EXPECT_EQ(utGetProfileDouble(QStringLiteral("uiTabForm"), QStringLiteral("tabsTabDistance"), -1), 25.0);
    mcTabFormData stored;
    // GetState hands out a pointer to const while ReadParameters takes a plain one, hence the
    // cast.
    stored.ReadParameters(const_cast<uiToolpathDialogData*>(form->GetState()));
    EXPECT_EQ(stored.AutoTabTypeIndex, 1);
    // The typed -2 is stored as it is; the correction to 0 was made only for the call to the
    // document.
    EXPECT_EQ(stored.MinNumTabs, -2);
    EXPECT_FALSE(stored.TabAtStart);

    // Without a job both buttons are disabled.
    host.withDocument = false;
    form->UpdateControls();
    EXPECT_FALSE(Control<QPushButton>(form, uiTabForm::kAddTabs)->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(form, uiTabForm::kDeleteAllTabs)->isEnabled());
    // Called past the disabled button, to show that the method itself also does nothing without a
    // job. The count stays at 5.
    form->OnAddTabs();
    EXPECT_EQ(calls.size(), 5u);
}

// --- the drawing's switches ----------------------------------------------------------------------------------

TEST_F(ProfileFormsTest, StartPointsShowWhileKeptAndTabsWhileInUse)
{
    // The switches for start points and tabs are static in vcCadContour and thus outlast the form,
    // so the form has to turn them off again when it goes.
    uiProfileMachineForm* form = ShowProfile(PROFILE_NORMAL);
    Click(Control<QCheckBox>(form, uiProfileMachineForm::kKeepStartPoints));
    EXPECT_TRUE(form->GetProfileData().KeepStartPoints);
    EXPECT_TRUE(vcCadContour::GetStartPointDisplay());
    uiProfilePage* tabs = form->GetPages()->FindPage(uiProfileTabsPage::kTemplate);
    Click(Control<QCheckBox>(tabs, uiProfileTabsPage::kUseTabs));
    EXPECT_TRUE(vcCadContour::GetTabDisplay());
    // The count is taken after the two clicks, so the redraw found later was caused by closing the
    // form.
    const int redraws = host.document.redraws;
    Click(Control<QPushButton>(form, uiToolpathForm::kCloseButton));
    EXPECT_EQ(host.tabRebuilds, 1);
    EXPECT_FALSE(vcCadContour::GetStartPointDisplay());
    EXPECT_GT(host.document.redraws, redraws);
    // The start points are already off after the close, whereas the tab display is checked only
    // once the pending deletion of the form has been carried out.
    DeleteLater();
    EXPECT_FALSE(vcCadContour::GetTabDisplay());
}

TEST_F(ProfileFormsTest, TheCommandsFindTheirForms)
{
    struct Case
    {
        unsigned command;
        int templateId, captionId, iconId;
    };
    // The ids are the ones the other tests use for the normal profile form and for the tab form,
    // so a command leads to the same form as the hand-over does.
    for (const Case& c : {Case{32896, 276, 348, 276}, Case{33063, 275, 347, 275}}) {
        SCOPED_TRACE(c.command);
        const uiToolpathFormFactory* factory = FindToolpathFormCommand(c.command);
        ASSERT_NE(factory, nullptr);
        // The factory only makes the form and names its ids; showing it is left to the caller.
        uiToolpathFormShow show = (*factory)();
        EXPECT_EQ(show.templateId, c.templateId);
        EXPECT_EQ(show.captionId, c.captionId);
        EXPECT_EQ(show.iconId, c.iconId);
        ASSERT_NE(show.form, nullptr);
        EXPECT_TRUE(show.form->IsFullPanel());
        // The form was never given to the host, so nobody else will delete it.
        delete show.form;
    }
}

} // namespace
