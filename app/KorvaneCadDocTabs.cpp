// The job document's holding-tab operations: tabs spread along the selected vectors (the tab form), the question
// whether the selection holds any, and the copying of the vectors' tabs onto the tool-centre paths of a profile.

#include "app/KorvaneCadDoc.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcCadObjectGroup.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "resources/kfxStringTable.h"
#include "util/utMessageBox.h"

namespace {

constexpr unsigned kConvertTextForTabsString = 362;
constexpr unsigned kObjectsNotContoursString = 346;

// Tabs on the vector or on every vector inside the group (recursively); false for any other object. `done` is
// raised by every vector whose tab creation succeeded.
bool AddTabsToObject(vcCadObject* obj, double spacing, int minCount, int maxCount, bool tabAtStart, bool& done)
{
    if (auto* contour = fwDynamicCast<vcCadContour>(obj)) {
        if (contour->AddEvenlySpacedTabs(spacing, minCount, maxCount, tabAtStart))
            done = true;
        return true;
    }
    if (auto* group = fwDynamicCast<vcCadObjectGroup>(obj)) {
        for (vcCadObject* child : group->GetChildren())
            AddTabsToObject(child, spacing, minCount, maxCount, tabAtStart, done);
        return true;
    }
    return false;
}

bool HoldsTabs(const vcCadObject* obj)
{
    if (const auto* contour = fwDynamicCast<vcCadContour>(obj))
        return contour->GetTabCount() > 0;
    if (const auto* group = fwDynamicCast<vcCadObjectGroup>(obj))
        return group->CountTabs() > 0;
    return false;
}

} // namespace

bool KorvaneCadDoc::AddTabsToSelection(double spacing, int minCount, int maxCount, bool tabAtStart)
{
    SetModifiedFlag(true);
    if (m_selection.IsEmpty()) {
        utMessageBoxId(kNoVectorsString, MB_USERICON);
        return false;
    }
    if (SelectionHasText(false, nullptr)) {
        if (utMessageBoxId(kConvertTextForTabsString, MB_YESNO | MB_USERICON) == IDYES) {
            if (!GetCadView() || !ConvertSelectedTextToCurves())
                return false;
        }
    }
    bool gotTabs = false;
    int skipped = 0;
    for (POSITION pos = m_selection.GetHeadPosition(); pos;) {
        if (!AddTabsToObject(vcCadObjectList::GetNext(pos), spacing, minCount, maxCount, tabAtStart, gotTabs))
            ++skipped;
    }
    if (skipped > 0)
        utMessageBox(QString::asprintf(qUtf8Printable(kfxLoadString(kObjectsNotContoursString)), skipped),
                     MB_USERICON);
    RedrawView(true);
    return gotTabs;
}

bool KorvaneCadDoc::ApplyContourTabs(vdContourGroup* paths, double offset, double length, double thickness,
                                     bool tabs3d)
{
    if (!paths || paths->IsEmpty() || !(length > 0.0) || !(thickness > 0.0))
        return false;
    bool everyPathHasSource = true;
    for (POSITION pos = paths->GetHeadPosition(); pos;) {
        vdContour* path = vdContourGroup::GetNext(pos);
        if (path->GetUUID() == UUID()) {
            everyPathHasSource = false;
            continue;
        }
        if (const auto* vector = fwDynamicCast<vcCadContour>(m_layers.FindNestedObject(path->GetUUID())))
            vector->CopyTabsTo(path, offset, length, thickness, tabs3d ? 1 : 0);
    }
    return everyPathHasSource;
}

bool KorvaneCadDoc::SelectionHasTabs()
{
    for (POSITION pos = m_selection.GetHeadPosition(); pos;) {
        if (HoldsTabs(vcCadObjectList::GetNext(pos)))
            return true;
    }
    return false;
}
