// The inlay launcher: each button replaces the launcher by its form (deleted
// once the click is over), the beep without a job, nothing while the program
// works, the material setup first for the pocket.

#include "strategies/ui/uiInlayForm.h"
#include "tests/strategies_profileforms/ProfileFormsFixture.h"

namespace {
using namespace profileforms_test;

// Follows each button through the whole exchange: the registered command makes the launcher, the
// recording host shows it, the click makes the host release it and show the next form, and the
// pending deletion is then carried out.
TEST_F(ProfileFormsTest, InlayButtonsOpenTheirForms)
{
    struct Case
    {
        int button;
        int templateId, captionId, iconId;
    };
    // The male and the female opening share template 276, so the caption and the icon are what
    // tell them apart.
    const Case cases[] = {
        {uiInlayForm::kMale, 276, 688, 578},
        {uiInlayForm::kSteppedMale, 563, 698, 578},
        {uiInlayForm::kFemaleOpening, 276, 689, 579},
        {uiInlayForm::kFemalePocket, 277, 691, 577},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // A click uses up the launcher, so each case asks the command registry for a new one.
        const uiToolpathFormFactory* factory = FindToolpathFormCommand(uiInlayForm::kCommand);
        ASSERT_NE(factory, nullptr);
        uiToolpathFormShow show = (*factory)();
        EXPECT_EQ(show.templateId, 562);
        EXPECT_EQ(show.captionId, 687);
        host.ShowToolpathForm(show.form, show.templateId, show.captionId, show.iconId, false);
        // The click changes host.current to the new form. This separate QPointer keeps track of
        // the launcher and turns null when it is deleted.
        QPointer<utTaskPanelDlg> launcher(host.current.data());
        EXPECT_EQ(launcher->accessibleName(), kfxLoadString(687));
        // isVisibleTo asks whether the button would appear if the launcher did, so the answer does
        // not depend on the launcher being on screen.
        EXPECT_FALSE(Control<QPushButton>(launcher, uiInlayForm::kSteppedFemalePocket)->isVisibleTo(launcher));
        EXPECT_FALSE(Control<QPushButton>(launcher, uiInlayForm::kSteppedFemaleOpening)->isVisibleTo(launcher));
        Click(Control<QPushButton>(launcher, c.button));
        // The host's list grows over all the cases and Clear does not empty it, so the form just
        // opened is the last entry.
        EXPECT_EQ(host.shown.back().templateId, c.templateId);
        EXPECT_EQ(host.shown.back().captionId, c.captionId);
        EXPECT_EQ(host.shown.back().iconId, c.iconId);
        EXPECT_FALSE(host.shown.back().belowList);
        EXPECT_FALSE(launcher.isNull()); // deleted after the click, not inside it
        // No event loop runs in the test, so the deferred deletion has to be delivered by hand.
        DeleteLater();
        EXPECT_TRUE(launcher.isNull());
        host.Clear();
    }
}

TEST_F(ProfileFormsTest, InlayButtonsWithoutJobOrMaterial)
{
    utRecordingSoundSink sounds;
    utScopedSoundSink scoped(&sounds);
    const int buttons[] = {uiInlayForm::kMale, uiInlayForm::kSteppedMale, uiInlayForm::kFemalePocket,
                           uiInlayForm::kFemaleOpening};
    host.ShowToolpathForm(new uiInlayForm, 562, 687, 562, false);
    // A plain pointer is enough while no click replaces the launcher; the checks that host.shown
    // still has one entry confirm this.
    utTaskPanelDlg* launcher = host.current;
    host.withDocument = false;
    for (int id : buttons)
        Click(Control<QPushButton>(launcher, id));
    ASSERT_EQ(sounds.sounds.size(), 4u);
    for (const auto& s : sounds.sounds) {
        EXPECT_TRUE(s.tone);
        EXPECT_EQ(s.value, 3000u);
        EXPECT_EQ(s.durationMs, 250u);
    }
    // While the program works nothing happens, not even a beep.
    host.working = true;
    for (int id : buttons)
        Click(Control<QPushButton>(launcher, id));
    EXPECT_EQ(sounds.sounds.size(), 4u);
    EXPECT_EQ(host.shown.size(), 1u);
    // No material: the profile buttons do nothing, "Rebaixo" opens the material
    // setup for the pocket command.
    host.working = false;
    host.withDocument = true;
    // A default block stands for a job without material. The fixture's SetUp sets the global block
    // again for the next test.
    mcGetMaterialBlock() = mcMaterialBlock();
    for (int id : {uiInlayForm::kMale, uiInlayForm::kSteppedMale, uiInlayForm::kFemaleOpening})
        Click(Control<QPushButton>(launcher, id));
    EXPECT_EQ(host.shown.size(), 1u);
    // This click replaces the launcher, so it has to be the last one made through that pointer.
    Click(Control<QPushButton>(launcher, uiInlayForm::kFemalePocket));
    ASSERT_EQ(host.shown.size(), 2u);
    EXPECT_EQ(host.shown[1].templateId, 205);
    EXPECT_EQ(host.shown[1].captionId, 123);
    EXPECT_EQ(host.shown[1].iconId, 205);
}

TEST_F(ProfileFormsTest, TheLauncherCommandFindsItsForm)
{
    const uiToolpathFormFactory* factory = FindToolpathFormCommand(uiInlayForm::kCommand);
    ASSERT_NE(factory, nullptr);
    uiToolpathFormShow show = (*factory)();
    EXPECT_EQ(show.templateId, 562);
    EXPECT_EQ(show.captionId, 687);
    EXPECT_EQ(show.iconId, 562);
    ASSERT_NE(show.form, nullptr);
    EXPECT_TRUE(show.form->IsFullPanel());
    // The form was not handed to a host, so the test owns it and must delete it.
    delete show.form;
}

} // namespace
