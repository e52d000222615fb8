#pragma once
// The corners page of the profile form (template 380, tab "Cantos", normal profiles only): square outer corners,
// V-bit sharpened inner corners and the allowance the sharpening leaves for the tool's flat.

#include "strategies/ui/uiProfilePage.h"

class uiProfileCornersPage : public uiProfilePage
{
    Q_OBJECT
public:
    static constexpr unsigned kTemplate = 380;
    static constexpr unsigned kCaption = 437; // "Cantos"
    enum Control
    {
        kSquareCorners = 1239,
        kCornerSharpen = 1240,
        kToolAllowance = 1134,
        kToolAllowanceLabel = 1241,
        kToolAllowanceUnits = 1087,
    };
    enum Picture
    {
        kPictureSquare = 336,
        kPictureNeither = 337,
        kPictureSharpen = 338,
        kPictureBoth = 339,
    };

    explicit uiProfileCornersPage(uiProfilePageOwner* owner);

    // Square corners unless the side is "on the line"; sharpening only for a sharpening tool; the allowance edit
    // shows the tool's radius at the typed depth less its flat radius while sharpening applies; one picture.
    bool UpdateControls() override;

protected:
    bool CreateControls(unsigned templateId) override;
    bool DoDataExchange(bool saveAndValidate) override;
};
