// A stored profile toolpath opened by its "EditingDialog": the profile form of the toolpath's own mode with its
// name, tool, settings and identifier, so that "Calcular" replaces it; a toolpath that cannot be read opens none.

#include "machining/mcToolpath.h"
#include "machining/mcToolpathPosData.h"
#include "strategies/ProfileToolpath.h"
#include "strategies/ui/uiToolpathFormEditors.h"
#include "tests/strategies_profileforms/ProfileFormsFixture.h"

namespace {
using namespace profileforms_test;

TEST_F(ProfileFormsTest, AStoredToolpathOpensItsFormInItsMode)
{
    mcToolpathPosData setup;
    mcToolpath toolpath(QStringLiteral("Macho da placa"), MakeTool(false, QStringLiteral("Fresa 6")).release(), setup,
                        nullptr);
    mcProfileParameterData params;
    params.ProfileMode = PROFILE_STEPPED_MALE_INLAY;
    params.m_cutDepth = 4.0;
    params.InlayStepDepth = 1.5;
    params.InlayStepWidth = 0.5;
    params.m_profileSide = PROFILE_OUTSIDE;
    params.m_cutDirection = 1;
    params.ProjectToolpath = true; // its check is hidden, the value is kept
    mcTabFormData tabs;
    tabs.NumTabs = 3;
    mcRampingData ramping;
    ramping.DoRamping = true;
    mcLeadInOutData leads;
    ASSERT_TRUE(
        StoreProfileParameters(QString::fromLatin1(kProfileOutsideType), &toolpath, params, tabs, ramping, leads));

    const uiToolpathEditFormFactory* factory = FindToolpathEditForm(QStringLiteral("uiProfileMachineForm"));
    ASSERT_NE(factory, nullptr);
    ASSERT_NE(FindToolpathRecalculator(QStringLiteral("uiProfileMachineForm")), nullptr);
    uiToolpathFormShow show = (*factory)(&toolpath);
    auto* form = qobject_cast<uiProfileMachineForm*>(show.form);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(show.templateId, 563);
    EXPECT_EQ(show.captionId, 698);
    EXPECT_EQ(show.iconId, 578);
    host.ShowToolpathForm(form, show.templateId, show.captionId, show.iconId, false);
    EXPECT_EQ(form->GetToolpathId(), toolpath.GetUUID());
    EXPECT_EQ(Control<QLineEdit>(form, uiToolpathForm::kNameEdit)->text(), QStringLiteral("Macho da placa"));
    EXPECT_EQ(Control<QLabel>(form, uiToolpathForm::kToolNameLabel)->text(), QStringLiteral("Fresa 6"));
    EXPECT_NE(form->GetTool(uiToolpathForm::kMainTool), toolpath.GetTool()); // a copy of the toolpath's tool
    // An edited toolpath keeps its own ramps and tabs (a new form would start without them).
    EXPECT_TRUE(form->GetRampingData().DoRamping);
    EXPECT_EQ(form->GetTabData().NumTabs, 3);
    EXPECT_EQ(form->GetProfileData().InlayStepWidth, 0.5);
    EXPECT_TRUE(form->GetProfileData().ProjectToolpath);
    EXPECT_TRUE(Control<QRadioButton>(form, uiProfileMachineForm::kConventional)->isChecked());
    EXPECT_EQ(PageCaptions(form), (std::vector<QString>{kfxLoadString(436), kfxLoadString(438)}));

    // Without a job the toolpath cannot be read: no form.
    host.withDocument = false;
    EXPECT_EQ((*factory)(&toolpath).form, nullptr);
}

} // namespace
