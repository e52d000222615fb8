/*
 * Binds one tab of the profile form to the owner's ramping data. The page keeps no settings of its
 * own: DoDataExchange moves values between the controls and the owner's mcRampingData, and
 * UpdateControls derives enabling and pictures from that data, not from the controls. A click
 * therefore has to save first and update second. The lead-in settings are only read here, but they
 * restrict the ramp type, so ApplyLeadRules runs in both directions of the exchange.
 */
#include "strategies/ui/uiProfileRampingPage.h"

#include "machining/mcLeadInOutData.h"
#include "machining/mcRampingData.h"

#include <QButtonGroup>

#include <algorithm>

namespace {
// UpdateControls walks this list to show or hide pictures, so an id that PicturesFor can return
// must also stand here, or its picture is never switched.
constexpr int kAllPictures[] = {
    uiProfileRampingPage::kPictureZigZag,         uiProfileRampingPage::kPictureSmooth,
    uiProfileRampingPage::kPictureZigZagDistance, uiProfileRampingPage::kPictureZigZagAngle,
    uiProfileRampingPage::kPictureSmoothDistance, uiProfileRampingPage::kPictureSmoothAngle,
    uiProfileRampingPage::kPictureNone,           uiProfileRampingPage::kPictureSpiral,
    uiProfileRampingPage::kPictureOnLeadZigZag,   uiProfileRampingPage::kPictureOnLeadSmooth,
};
} // namespace

uiProfileRampingPage::uiProfileRampingPage(uiProfilePageOwner* owner) : uiProfilePage(owner, kTemplate, kCaption) {}

bool uiProfileRampingPage::CreateControls(unsigned /*templateId*/)
{
    AddCheck(kDoRamping, QStringLiteral("Adicionar rampas ao percurso"));
    AddLabel(kTypeLabel, QStringLiteral("Tipo"));
    QButtonGroup* type = NewRadioGroup();
    AddRadio(type, kSmooth, QStringLiteral("Suave"));
    AddRadio(type, kZigZag, QStringLiteral("Zig Zag"), 1);
    AddRadio(type, kSpiral, QStringLiteral("Espiral"), 2);
    AddCheck(kRampOnLeadIn, QStringLiteral("Rampa na Entrada"));
    AddLabel(kConstraintLabel, QStringLiteral("Especificar Rampa ..."));
    QButtonGroup* constraint = NewRadioGroup();
    AddRadio(constraint, kByDistance, QStringLiteral("Distância"));
    AddRadio(constraint, kByAngle, QStringLiteral("Ângulo"), 1);
    AddEdit(kRampDistance, QStringLiteral("Distância da rampa"), -1, kDistanceUnits);
    AddEdit(kRampAngle, QStringLiteral("Ângulo da rampa"), -1, kAngleUnits, QStringLiteral("graus"));
    AddEdit(kRampMaxAngleDist, QStringLiteral("Distância"), kMaxDistanceLabel, kMaxDistanceUnits);
    // The ramp's kind (or no ramp) and, beside it, how it is measured.
    AddPictures({kPictureNone}, true);
    AddPictures({kPictureZigZag, kPictureSmooth, kPictureSpiral}, false);
    AddPictures({kPictureZigZagDistance, kPictureZigZagAngle, kPictureSmoothDistance, kPictureSmoothAngle,
                 kPictureOnLeadZigZag, kPictureOnLeadSmooth},
                false, 1);
    SetUnitLabels({kDistanceUnits, kMaxDistanceUnits});
    // The save comes first because UpdateControls looks at the owner's data; in the other order
    // the enabling would lag one click behind.
    const auto changed = [this] {
        ExchangeData(true);
        UpdateControls();
    };
    for (int id : {kDoRamping, kSmooth, kZigZag, kSpiral, kByDistance, kByAngle, kRampOnLeadIn})
        OnClicked(id, changed);
    return true;
}

void uiProfileRampingPage::ApplyLeadRules(mcRampingData& ramping, const mcLeadInOutData& leads)
{
    // This test has to come first. With lead-in on, a spiral and RampOnLeadIn set, the type
    // becomes zig zag here, so the next test fails and RampOnLeadIn survives. With lead-in off the
    // spiral stays and RampOnLeadIn is cleared.
    if (leads.DoLeadIn && ramping.RampType == RAMP_SPIRAL)
        ramping.RampType = RAMP_ZIG_ZAG;
    if (!leads.DoLeadIn || ramping.RampType == RAMP_SPIRAL)
        ramping.RampOnLeadIn = false;
}

bool uiProfileRampingPage::RampsOnLead(const mcRampingData& ramping)
{
    // Lead-in itself is not tested here: callers rely on ApplyLeadRules having cleared
    // RampOnLeadIn, or test DoLeadIn themselves as PicturesFor does.
    return ramping.RampOnLeadIn && ramping.RampType != RAMP_SPIRAL;
}

bool uiProfileRampingPage::DoDataExchange(bool save)
{
    mcRampingData& ramping = GetOwner()->GetRampingData();
    const mcLeadInOutData& leads = GetOwner()->GetLeadData();
    // For loading, this makes the controls show settings that already fit the lead-in; it changes
    // the owner's data even though nothing is being saved.
    ApplyLeadRules(ramping, leads);
    if (save) {
        ramping.DoRamping = IsChecked(kDoRamping);
        // The type travels as a plain number, so the radio list must keep the same order here and
        // in the loading branch.
        ramping.RampType = mcRampType(CheckedRadio({kSmooth, kZigZag, kSpiral}, RAMP_SPIRAL));
        ramping.RampOnLeadIn = IsChecked(kRampOnLeadIn);
        ramping.RampConstraint = IsChecked(kByDistance) ? CONSTRAIN_DISTANCE : CONSTRAIN_ANGLE;
        ramping.RampDistance = ReadLength(kRampDistance);
        ramping.RampAngle = ReadLength(kRampAngle);
        ramping.RampMaxAngleDist = ReadLength(kRampMaxAngleDist);
        // Needed again because type and RampOnLeadIn were just overwritten from the controls.
        ApplyLeadRules(ramping, leads);
    } else {
        SetChecked(kDoRamping, ramping.DoRamping);
        CheckRadio({kSmooth, kZigZag, kSpiral}, int(ramping.RampType));
        SetChecked(kRampOnLeadIn, ramping.RampOnLeadIn);
        CheckRadio({kByDistance, kByAngle}, int(ramping.RampConstraint));
        WriteLength(kRampDistance, ramping.RampDistance);
        WriteValue(kRampAngle, ramping.RampAngle);
        WriteLength(kRampMaxAngleDist, ramping.RampMaxAngleDist);
    }
    return true;
}

std::vector<int> uiProfileRampingPage::PicturesFor(const mcRampingData& ramping, const mcLeadInOutData& leads)
{
    if (!ramping.DoRamping)
        return {kPictureNone};
    std::vector<int> shown;
    switch (ramping.RampType) {
    case RAMP_LINEAR:
        shown.push_back(kPictureSmooth);
        break;
    case RAMP_ZIG_ZAG:
        shown.push_back(kPictureZigZag);
        break;
    default:
        shown.push_back(kPictureSpiral);
        break;
    }
    const bool smooth = ramping.RampType == RAMP_LINEAR;
    // The second picture is the lead-in one or the constraint one, not both. A zig zag by angle
    // gives {383, 387}; the same ramp run on an active lead-in gives {383, 395}; a spiral gives
    // {394} alone.
    if (RampsOnLead(ramping) && leads.DoLeadIn)
        shown.push_back(smooth ? kPictureOnLeadSmooth : kPictureOnLeadZigZag);
    else if (ramping.RampType != RAMP_SPIRAL) {
        const bool byDistance = ramping.RampConstraint == CONSTRAIN_DISTANCE;
        if (smooth)
            shown.push_back(byDistance ? kPictureSmoothDistance : kPictureSmoothAngle);
        else
            shown.push_back(byDistance ? kPictureZigZagDistance : kPictureZigZagAngle);
    }
    return shown;
}

bool uiProfileRampingPage::UpdateControls()
{
    const mcRampingData& ramping = GetOwner()->GetRampingData();
    const mcLeadInOutData& leads = GetOwner()->GetLeadData();
    const bool on = ramping.DoRamping;
    const bool notSpiral = ramping.RampType != RAMP_SPIRAL;
    // A spiral and a ramp run along the lead-in take neither distance nor angle, so the fields
    // below are all tied to this flag.
    const bool constrained = on && notSpiral && !RampsOnLead(ramping);
    EnableItem(kDoRamping, true);
    EnableItems({kTypeLabel, kSmooth, kZigZag}, on);
    // With lead-in on, ApplyLeadRules would turn a spiral into a zig zag, so the choice is not
    // offered.
    EnableItem(kSpiral, on && !leads.DoLeadIn);
    EnableItem(kRampOnLeadIn, on && notSpiral && leads.DoLeadIn);
    EnableItem(kConstraintLabel, on && notSpiral);
    EnableItems({kByDistance, kByAngle}, constrained);
    EnableItem(kRampDistance, constrained && ramping.RampConstraint == CONSTRAIN_DISTANCE);
    EnableItem(kRampAngle, constrained && ramping.RampConstraint == CONSTRAIN_ANGLE);
    // Spirals are already excluded by constrained, so ruling out RAMP_LINEAR leaves the zig zag by
    // angle.
    EnableItem(kRampMaxAngleDist,
               constrained && ramping.RampConstraint == CONSTRAIN_ANGLE && ramping.RampType != RAMP_LINEAR);
    const std::vector<int> shown = PicturesFor(ramping, leads);
    // Going through every picture, not just the shown ones, also hides those left from the
    // previous settings.
    for (int id : kAllPictures)
        ShowPicture(id, std::find(shown.begin(), shown.end(), id) != shown.end());
    return true;
}
