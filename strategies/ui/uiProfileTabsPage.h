#pragma once
// The holding-tabs page of the profile form (template 379, tab "Pontes"): tabs on or off, their length, thickness
// and 3D form, and "Editar Pontes ..." which hands the form over to the tab-editing form. While the tab controls are
// enabled the drawing shows the holding tabs of the vectors.

#include "strategies/ui/uiProfilePage.h"

class uiProfileTabsPage : public uiProfilePage
{
    Q_OBJECT
public:
    static constexpr unsigned kTemplate = 379;
    static constexpr unsigned kCaption = 436; // "Pontes"
    enum Control
    {
        kUseTabs = 1000,
        kTabLength = 1186,
        kTabThickness = 1189,
        kTabs3d = 1236,
        kEditTabs = 1235,
        kLengthLabel = 1233,
        kThicknessLabel = 1234,
        kLengthUnits = 1328,
        kThicknessUnits = 1201,
    };

    explicit uiProfileTabsPage(uiProfilePageOwner* owner);

    // The tab controls enabled with tabs on and corner sharpening not applying (the check itself unless it
    // applies); the drawing's tab switch follows the tab controls.
    bool UpdateControls() override;

protected:
    bool CreateControls(unsigned templateId) override;
    bool DoDataExchange(bool saveAndValidate) override;
};
