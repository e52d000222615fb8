/*
 * Edits the lead-in, lead-out and overcut settings held by the owner and picks the picture that
 * matches them. Any click or edit reads the whole page into the lead data first and refreshes
 * afterwards, since the refresh looks at the data and not at the controls. The picture choice is a
 * pure function of five values, so it can be used without a page.
 */
#include "strategies/ui/uiProfileLeadsPage.h"

#include "machining/mcLeadInOutData.h"

#include <QButtonGroup>

uiProfileLeadsPage::uiProfileLeadsPage(uiProfilePageOwner* owner) : uiProfilePage(owner, kTemplate, kCaption) {}

bool uiProfileLeadsPage::CreateControls(unsigned /*templateId*/)
{
    AddCheck(kDoLeadIn, QStringLiteral("Adicionas Entradas/Saidas"));
    QButtonGroup* type = NewRadioGroup();
    AddRadio(type, kLinearLead, QStringLiteral("Entrada em Linha Recta"));
    AddRadio(type, kArcLead, QStringLiteral("Entrada em Arco"), 1);
    AddEdit(kLeadAngle, QStringLiteral("Ângulo"), kAngleLabel, kAngleUnits, QStringLiteral("graus"));
    AddEdit(kLeadRadius, QStringLiteral("Raio"), kRadiusLabel, kRadiusUnits);
    AddEdit(kLeadLength, QStringLiteral("Comprimento "), kLengthLabel, kLengthUnits);
    AddCheck(kDoLeadOut, QStringLiteral("Fazer Saída"));
    AddEdit(kOvercut, QStringLiteral("Distância"), kOvercutLabel, kOvercutUnits);
    AddPictures({kPictureArc, kPictureLineOvercutOut, kPictureLineOvercut, kPictureLineOut, kPictureLine,
                 kPictureArcOvercutOut, kPictureArcOvercut, kPictureArcOut},
                false);
    AddPictures({kPictureTemplate}, false);
    // The angle keeps its fixed degree text; only the three lengths follow the units of the job.
    SetUnitLabels({kRadiusUnits, kLengthUnits, kOvercutUnits});
    const auto changed = [this] {
        ExchangeData(true);
        UpdateControls();
    };
    for (int id : {kDoLeadIn, kDoLeadOut, kLinearLead, kArcLead})
        OnClicked(id, changed);
    for (int id : {kLeadAngle, kLeadRadius, kLeadLength, kOvercut})
        OnEdited(id, changed);
    return true;
}

bool uiProfileLeadsPage::DoDataExchange(bool save)
{
    mcLeadInOutData& leads = GetOwner()->GetLeadData();
    if (save) {
        leads.DoLeadIn = IsChecked(kDoLeadIn);
        // With neither radio checked the lead counts as an arc.
        leads.LeadType = IsChecked(kLinearLead) ? LINEAR_LEAD : CIRCULAR_LEAD;
        leads.LinearLeadAngle = ReadLength(kLeadAngle);
        leads.CircularLeadRadius = ReadLength(kLeadRadius);
        leads.LeadLength = ReadLength(kLeadLength);
        leads.DoLeadOut = IsChecked(kDoLeadOut);
        leads.OvercutDistance = ReadLength(kOvercut);
    } else {
        SetChecked(kDoLeadIn, leads.DoLeadIn);
        CheckRadio({kLinearLead, kArcLead}, int(leads.LeadType));
        WriteValue(kLeadAngle, leads.LinearLeadAngle);
        WriteLength(kLeadRadius, leads.CircularLeadRadius);
        WriteLength(kLeadLength, leads.LeadLength);
        SetChecked(kDoLeadOut, leads.DoLeadOut);
        WriteLength(kOvercut, leads.OvercutDistance);
    }
    return true;
}

int uiProfileLeadsPage::PictureFor(bool doLeadIn, int leadType, double length, double overcut, bool leadOut)
{
    // The negated comparison also turns away a length that is not a number. A straight lead of
    // length 10 with overcut 2 and a lead-out gives 399; the same lead with length 0 gives no
    // picture.
    if (!doLeadIn || !(length > 0.0))
        return 0;
    // A negative overcut picks the same picture as none.
    const bool over = overcut > 0.0;
    if (leadType == LINEAR_LEAD) {
        if (!over)
            return leadOut ? kPictureLineOut : kPictureLine;
        return leadOut ? kPictureLineOvercutOut : kPictureLineOvercut;
    }
    if (!over)
        return leadOut ? kPictureArcOut : kPictureArc;
    return leadOut ? kPictureArcOvercutOut : kPictureArcOvercut;
}

bool uiProfileLeadsPage::UpdateControls()
{
    const mcLeadInOutData& leads = GetOwner()->GetLeadData();
    const bool on = leads.DoLeadIn;
    EnableItem(kDoLeadIn, true);
    EnableItems({kLinearLead, kArcLead, kLeadLength, kDoLeadOut, kOvercut}, on);
    // The field of the other lead type is only disabled. Its value is still read into the data, so
    // switching back finds it unchanged.
    EnableItem(kLeadAngle, on && leads.LeadType == LINEAR_LEAD);
    EnableItem(kLeadRadius, on && leads.LeadType == CIRCULAR_LEAD);
    const int shown = PictureFor(on, int(leads.LeadType), leads.LeadLength, leads.OvercutDistance, leads.DoLeadOut);
    // When the choice is 0 no id matches and all eight are hidden. The template's own picture is
    // left out of the list, so this loop never touches it.
    for (int id : {kPictureArc, kPictureLineOvercutOut, kPictureLineOvercut, kPictureLineOut, kPictureLine,
                   kPictureArcOvercutOut, kPictureArcOvercut, kPictureArcOut})
        ShowPicture(id, id == shown);
    return true;
}
