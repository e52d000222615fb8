#pragma once
// The leads page of the profile form (template 382, tab "Entradas", all modes but the stepped male inlay): a
// straight or arc lead-in with its angle or radius and length, a lead-out and the overcut distance.

#include "strategies/ui/uiProfilePage.h"

class uiProfileLeadsPage : public uiProfilePage
{
    Q_OBJECT
public:
    static constexpr unsigned kTemplate = 382;
    static constexpr unsigned kCaption = 439; // "Entradas"
    enum Control
    {
        kDoLeadIn = 1356,
        kLinearLead = 1001,
        kArcLead = 1002,
        kLeadAngle = 1345,
        kLeadRadius = 1348,
        kLeadLength = 1351,
        kDoLeadOut = 1000,
        kOvercut = 1353,
        kAngleLabel = 1344,
        kAngleUnits = 1346,
        kRadiusLabel = 1347,
        kRadiusUnits = 1349,
        kLengthLabel = 1350,
        kLengthUnits = 1352,
        kOvercutLabel = 1355,
        kOvercutUnits = 1354,
    };
    // The pictures by lead type, overcut and lead-out (398 stays as the template has it).
    enum Picture
    {
        kPictureArc = 397,
        kPictureTemplate = 398,
        kPictureLineOvercutOut = 399,
        kPictureLineOvercut = 400,
        kPictureLineOut = 401,
        kPictureLine = 402,
        kPictureArcOvercutOut = 403,
        kPictureArcOvercut = 404,
        kPictureArcOut = 405,
    };

    explicit uiProfileLeadsPage(uiProfilePageOwner* owner);

    // Everything but the lead-in check only with lead-in on; the angle for straight leads, the radius for arcs;
    // the picture of type, overcut and lead-out (none without lead-in or without a length above 0).
    bool UpdateControls() override;
    // The picture shown for the lead settings, 0 for none.
    static int PictureFor(bool doLeadIn, int leadType, double length, double overcut, bool leadOut);

protected:
    bool CreateControls(unsigned templateId) override;
    bool DoDataExchange(bool saveAndValidate) override;
};
