#pragma once
// The ramping page of the profile form (template 381, tab "Rampeado"): ramps on or off, smooth, zig zag or spiral,
// on the lead-in or constrained by distance or angle with the longest leg of an angled zig zag.

#include "strategies/ui/uiProfilePage.h"

class mcLeadInOutData;
class mcRampingData;

class uiProfileRampingPage : public uiProfilePage
{
    Q_OBJECT
public:
    static constexpr unsigned kTemplate = 381;
    static constexpr unsigned kCaption = 438; // "Rampeado"
    enum Control
    {
        kDoRamping = 1000,
        kSmooth = 1001,
        kZigZag = 1002,
        kSpiral = 1003,
        kRampOnLeadIn = 1357,
        kByDistance = 1331,
        kByAngle = 1332,
        kRampDistance = 1005,
        kRampAngle = 1006,
        kRampMaxAngleDist = 1007,
        kTypeLabel = 1329,
        kConstraintLabel = 1330,
        kDistanceUnits = 1336,
        kAngleUnits = 1338,
        kMaxDistanceLabel = 1340,
        kMaxDistanceUnits = 1337,
    };
    enum Picture
    {
        kPictureZigZag = 383,
        kPictureSmooth = 384,
        kPictureZigZagDistance = 386,
        kPictureZigZagAngle = 387,
        kPictureSmoothDistance = 388,
        kPictureSmoothAngle = 390,
        kPictureNone = 393,
        kPictureSpiral = 394,
        kPictureOnLeadZigZag = 395,
        kPictureOnLeadSmooth = 396,
    };

    explicit uiProfileRampingPage(uiProfilePageOwner* owner);

    // Every control but the check only with ramping on, as the type, the lead-in and the constraint allow; the
    // pictures of the settings.
    bool UpdateControls() override;

    // The rules kept in both directions of the exchange: with lead-in a spiral becomes a zig zag; ramping on the
    // lead-in needs lead-in and a type that is not a spiral.
    static void ApplyLeadRules(mcRampingData& ramping, const mcLeadInOutData& leads);
    // The ramp is run along the lead-in: RampOnLeadIn with a type that is not a spiral.
    static bool RampsOnLead(const mcRampingData& ramping);
    // The pictures shown for the settings (one or two; none of them 0).
    static std::vector<int> PicturesFor(const mcRampingData& ramping, const mcLeadInOutData& leads);

protected:
    bool CreateControls(unsigned templateId) override;
    bool DoDataExchange(bool saveAndValidate) override;
};
