/*
 * Edits the holding-tab settings in the owner's profile data and keeps the drawing's tab display
 * in step. Ticking the check stores its flag at once, while length, thickness and 3D form reach
 * the data through DoDataExchange.
 */
#include "strategies/ui/uiProfileTabsPage.h"

#include "drawing/vcCadContour.h"
#include "machining/mcProfileParameterData.h"

uiProfileTabsPage::uiProfileTabsPage(uiProfilePageOwner* owner) : uiProfilePage(owner, kTemplate, kCaption) {}

bool uiProfileTabsPage::CreateControls(unsigned /*templateId*/)
{
    AddCheck(kUseTabs, QStringLiteral("Adicionar pontes ao percurso"));
    AddEdit(kTabLength, QStringLiteral("Comprimento"), kLengthLabel, kLengthUnits);
    AddEdit(kTabThickness, QStringLiteral("Espessura"), kThicknessLabel, kThicknessUnits);
    AddCheck(kTabs3d, QStringLiteral("Criar pontes 3D"));
    AddButton(kEditTabs, QStringLiteral("Editar Pontes ..."));
    SetUnitLabels({kLengthUnits, kThicknessUnits});
    // The order matters: UpdateControls reads UseTabs from the data and sets the display switch,
    // and the redraw then has to follow that switch.
    OnClicked(kUseTabs, [this] {
        GetOwner()->GetProfileData().UseTabs = IsChecked(kUseTabs);
        UpdateControls();
        GetOwner()->RedrawDrawing();
    });
    // The owner replaces this form: nothing of the page is touched after the call.
    OnClicked(kEditTabs, [owner = GetOwner()] { owner->OnEditTabs(); });
    return true;
}

bool uiProfileTabsPage::DoDataExchange(bool save)
{
    mcProfileParameterData& data = GetOwner()->GetProfileData();
    if (save) {
        data.UseTabs = IsChecked(kUseTabs);
        data.TabLength = ReadLength(kTabLength);
        data.TabThickness = ReadLength(kTabThickness);
        data.Use3dTabs = IsChecked(kTabs3d);
    } else {
        SetChecked(kUseTabs, data.UseTabs);
        WriteLength(kTabLength, data.TabLength);
        WriteLength(kTabThickness, data.TabThickness);
        SetChecked(kTabs3d, data.Use3dTabs);
    }
    return true;
}

bool uiProfileTabsPage::UpdateControls()
{
    const bool sharpening = SharpeningApplies();
    // Sharpening masks the flag without clearing it, so a stored UseTabs takes effect again once
    // sharpening no longer applies.
    const bool tabs = GetOwner()->GetProfileData().UseTabs && !sharpening;
    EnableItem(kUseTabs, !sharpening);
    EnableItems({kTabLength, kTabThickness, kTabs3d, kEditTabs}, tabs);
    // A static switch on vcCadContour, shared by all contours and not held by the page.
    vcCadContour::SetTabDisplay(tabs);
    return true;
}
