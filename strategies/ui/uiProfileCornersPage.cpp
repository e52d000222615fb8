/*
 * Edits the two corner options in the profile data held by the owner, and derives an allowance and
 * a picture from them. A click writes to that data at once and then has the owner refresh, because
 * the sharpening flag also decides whether the form's own allowance field is usable. The page
 * keeps no copy of the settings.
 */
#include "strategies/ui/uiProfileCornersPage.h"

#include "machining/mcParameterSetEnums.h"
#include "machining/mcProfileParameterData.h"
#include "machining/mcTool.h"
#include "strategies/ProfileToolpath.h"
#include "util/ui/utWindowHelpers.h"

#include <QLineEdit>

uiProfileCornersPage::uiProfileCornersPage(uiProfilePageOwner* owner) : uiProfilePage(owner, kTemplate, kCaption) {}

bool uiProfileCornersPage::CreateControls(unsigned /*templateId*/)
{
    AddCheck(kSquareCorners, QStringLiteral("Cantos externos aguçados"));
    AddCheck(kCornerSharpen, QStringLiteral("Cantos internos aguçados (3D)"));
    QLineEdit* allowance = AddEdit(kToolAllowance, QStringLiteral("Desconto para ferramenta de corte"),
                                   kToolAllowanceLabel, kToolAllowanceUnits);
    // The value is worked out in UpdateControls and is left out of the data exchange, so typing
    // here would have no effect.
    allowance->setReadOnly(true);
    AddPictures({kPictureSquare, kPictureNeither, kPictureSharpen, kPictureBoth}, false);
    SetUnitLabels({kToolAllowanceUnits});
    OnClicked(kSquareCorners, [this] {
        GetOwner()->GetProfileData().CreateSquareCorners = IsChecked(kSquareCorners);
        GetOwner()->UpdateFormControls();
    });
    OnClicked(kCornerSharpen, [this] {
        GetOwner()->GetProfileData().CornerSharpen = IsChecked(kCornerSharpen);
        GetOwner()->UpdateFormControls();
        GetOwner()->RedrawDrawing();
    });
    return true;
}

bool uiProfileCornersPage::DoDataExchange(bool save)
{
    mcProfileParameterData& data = GetOwner()->GetProfileData();
    if (save) {
        data.CreateSquareCorners = IsChecked(kSquareCorners);
        data.CornerSharpen = IsChecked(kCornerSharpen);
    } else {
        SetChecked(kSquareCorners, data.CreateSquareCorners);
        SetChecked(kCornerSharpen, data.CornerSharpen);
    }
    return true;
}

bool uiProfileCornersPage::UpdateControls()
{
    mcProfileParameterData& data = GetOwner()->GetProfileData();
    const mcTool* tool = GetOwner()->GetPageTool();
    const bool sharpeningTool = IsCornerSharpeningTool(tool, data);
    // The stored flag is left alone when the tool cannot sharpen. Only its effect is dropped, so
    // choosing a sharpening tool again brings the option back.
    const bool sharpening = sharpeningTool && data.CornerSharpen;
    EnableItem(kSquareCorners, data.m_profileSide != PROFILE_ON);
    EnableItem(kCornerSharpen, sharpeningTool);

    const double depth = GetOwner()->GetTypedCutDepth();
    QWidget* allowance = GetDlgItem(kToolAllowance);
    if (sharpening && depth > 0.0 && tool) {
        // With a radius of 3.5 at the typed depth, a flat radius of 0.5 and a tool radius of 6,
        // the field shows 3. A radius of 7 at depth would give 6.5, more than the tool's radius,
        // so the field is blanked.
        const double d = double(tool->LookupRadiusAtDepth(float(depth), InMM())) - double(tool->GetFlatRadius(InMM()));
        if (d <= double(tool->GetRadius(InMM())))
            WriteLength(kToolAllowance, d);
        else if (allowance)
            utSetWindowText(allowance, QStringLiteral(" "));
        EnableItem(kToolAllowance, true);
    } else {
        if (allowance)
            utSetWindowText(allowance, QStringLiteral(" "));
        EnableItem(kToolAllowance, false);
    }

    const bool square = data.CreateSquareCorners;
    ShowPicture(kPictureNeither, !square && !sharpening);
    ShowPicture(kPictureSharpen, !square && sharpening);
    ShowPicture(kPictureSquare, square && !sharpening);
    ShowPicture(kPictureBoth, square && sharpening);
    return true;
}
