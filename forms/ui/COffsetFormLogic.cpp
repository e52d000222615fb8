/*
 * Offsets the contours of the selected vectors and adds the result to the document. Apply gathers
 * the contours, drops duplicates, runs the offset engine, squares the corners if asked, and hands
 * the new contours over. Mode and distance live in function statics shared by all instances, while
 * the sharp-corner choice belongs to the object.
 */
#include "forms/ui/COffsetFormLogic.h"

#include "drawing/veEntityGroup.h"
#include "engines/vdGroupOffsetting.h"
#include "forms/ui/uiEditFormSupport.h"
#include "geometry/vdContourGroup.h"
#include "resources/kfxStringTable.h"
#include "util/utProfile.h"
#include "util/utSoundSink.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcViewDocument.h"

#include <cmath>
#include <memory>

namespace {

const QString kSection = QStringLiteral("Offset");
const QString kModeKey = QStringLiteral("OffsetMode");
const QString kDistanceKey = QStringLiteral("OffsetDistance");
const QString kSharpKey = QStringLiteral("SharpOffsetCorners");

} // namespace

int& COffsetFormLogic::OffsetMode()
{
    static int mode = kOutside;
    return mode;
}

double& COffsetFormLogic::OffsetDistance()
{
    static double distance = 1.0;
    return distance;
}

COffsetFormLogic::COffsetFormLogic()
{
    // The process value is the fallback, so a missing key or an unknown mode keeps the mode last
    // used in this run.
    const int mode = utGetProfileInt(kSection, kModeKey, OffsetMode());
    if (mode == kOutside || mode == kInside)
        OffsetMode() = mode;
    const double distance = utGetProfileDouble(kSection, kDistanceKey, OffsetDistance());
    if (std::isfinite(distance) && distance >= 0.0 && distance <= uiEditFormSupport::kLargestLength)
        OffsetDistance() = distance;
    sharpCorners = utGetProfileBool(kSection, kSharpKey, false);
}

void COffsetFormLogic::WriteRegistry() const
{
    utWriteProfileInt(kSection, kModeKey, OffsetMode());
    utWriteProfileDouble(kSection, kDistanceKey, OffsetDistance());
    utWriteProfileBool(kSection, kSharpKey, sharpCorners);
}

COffsetFormLogic::Result COffsetFormLogic::Apply(vcViewDocument* doc, double typedDistance, int mode, bool sharp)
{
    // The sign of the typed number is dropped, since the mode alone gives the direction: -2 is
    // kept as 2. Distance and mode are stored before the checks, so they change even when the
    // press ends early.
    const double distance = std::abs(typedDistance);
    OffsetDistance() = distance;
    OffsetMode() = mode == kInside ? kInside : kOutside;
    if (distance == 0.0 || !doc) {
        utBeep(uiEditFormSupport::kBeepHz, uiEditFormSupport::kBeepMs);
        return kBeeped;
    }
    veEntityGroup ids(doc, /*skipBitmaps=*/true);
    if (ids.GetCount() == 0) {
        doc->ShowMessage(kNoVectorsString, kfxLoadString(kNoVectorsString));
        return kNoSelection;
    }
    bool allHaveFlag = false;
    std::unique_ptr<vdContourGroup> group(doc->GetEntityGroupContours(&ids, &allHaveFlag, false));
    if (!group)
        return kNothingLeft;
    const int duplicates =
        group->DeleteDuplicateContours(doc->InMM() ? kDuplicateToleranceMM : kDuplicateToleranceInch);
    if (duplicates > 0)
        doc->ShowMessage(kIgnoredString, uiEditFormSupport::FillNumbers(kfxLoadString(kIgnoredString),
                                                                        {0, duplicates, group->GetCount()}));
    if (group->IsEmpty())
        return kNothingLeft;
    const bool outward = OffsetMode() == kOutside;
    // The engine takes the direction from the sign: a distance of 2 is passed as 2 outward and as
    // -2 inward.
    std::unique_ptr<vdContourGroup> result(vdGroupOffsetting::OffsetWithOpenVectors(
        *group, outward ? distance : -distance, /*stepover=*/0.0, /*count=*/1, kEngineFlag,
        /*linkToSource=*/false, /*progress=*/nullptr));
    if (!result) {
        doc->ShowMessage(kFailedString, kfxLoadString(kFailedString));
        return kFailed;
    }
    // Taken over only once the offset has succeeded, so an earlier return leaves the previous
    // choice in place.
    sharpCorners = sharp;
    // The limit grows with the distance: an offset of 2 lets a corner reach 10.
    if (sharpCorners && !result->IsEmpty())
        result->MakeOffsetsSquare(distance, outward, kCornerFactor * distance);
    Result done = kEmptyOffset;
    if (!result->IsEmpty()) {
        // Ownership of the contours passes to the document here, so the result pointer must not be
        // used afterwards.
        doc->AddContours(result.release(), /*grouped=*/false, /*recordUndo=*/true, kUndoString,
                         /*asToolpathOutline=*/false, /*collector=*/nullptr, /*sheet=*/-1);
        if (doc->GetView())
            doc->GetView()->Invalidate();
        done = kAdded;
    }
    group.reset();
    // Reached with an empty offset too, so the settings are saved in that case as well.
    WriteRegistry();
    return done;
}
