/*
 * Frames a toolpath calculation: it gathers closed, distinct contours from the selection, asks
 * before a cut through the material, and either hands over the finished toolpath or ends a run
 * that made none. The functions keep no state between calls; callers carry the results in
 * CalculatorVectors and pass the edited identifier, where nil means a new toolpath.
 * ConfirmMaterialDepth takes no interactive flag and asks whenever its limit is passed, so a
 * silent run has to skip the call.
 */
#include "strategies/CalculatorFlow.h"

#include "drawing/veEntityGroup.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "resources/kfxStringTable.h"
#include "util/utMessageBox.h"
#include "util/utUnits.h"

namespace {

constexpr unsigned kNoVectorsSelected = 102;
constexpr unsigned kCutThroughMaterial = 127;
constexpr unsigned kUnsuitableVectorsIgnored = 229;
constexpr unsigned kNoToolpathMade = 285;

} // namespace

CalculatorDocument::~CalculatorDocument() = default;

// The group arrives by value, so this default frees it with the call.
void CalculatorDocument::SetToolpathPreview(std::unique_ptr<vdContourGroup> /*paths*/, const UUID* /*toolpathId*/,
                                            int /*previewKind*/, double /*width*/, bool /*widthInMM*/,
                                            bool /*startMarker*/)
{
}

std::unique_ptr<vdContourGroup> MakeRectangleGroup(const geBox2& box, double tolerance)
{
    auto group = std::make_unique<vdContourGroup>(true);
    auto* rectangle = new vdContour(-1, tolerance);
    const gePoint2 corners[] = {
        {box.MinX(), box.MinY()}, {box.MaxX(), box.MinY()}, {box.MaxX(), box.MaxY()}, {box.MinX(), box.MaxY()}};
    // The modulo closes the outline: for i = 3 the line runs from corner 3 back to corner 0.
    for (int i = 0; i < 4; ++i)
        rectangle->AppendLine(corners[i], corners[(i + 1) % 4]);
    group->AddTail(rectangle);
    return group;
}

double DuplicateVectorTolerance()
{
    return InMM() ? 0.05 : 0.001968503937;
}

bool GatherCalculatorVectors(CalculatorDocument* document, bool interactive, bool flattenZ, CalculatorVectors& out)
{
    // Clears groups and counts left from an earlier use, so an early return leaves no old results
    // behind.
    out = CalculatorVectors();
    if (!document)
        return false;
    out.group = document->GetSelectionGroup();
    if (!out.group || out.group->GetCount() == 0) {
        if (interactive)
            utMessageBoxId(kNoVectorsSelected);
        return false;
    }
    out.contours = document->GetEntityGroupContours(out.group.get(), &out.allHaveFlag20, true);
    if (!out.contours)
        return false;
    if (flattenZ)
        out.contours->SetZHeight(0.0);
    return RemoveUnsuitableVectors(out.contours.get(), interactive, &out.openCount, &out.duplicateCount);
}

bool RemoveUnsuitableVectors(vdContourGroup* contours, bool interactive, int* openCount, int* duplicateCount)
{
    // Open vectors go first, so two identical open lines count as 2 open and 0 duplicates.
    const int open = contours->DeleteOpenVectors();
    const int duplicates = contours->DeleteDuplicateContours(DuplicateVectorTolerance());
    if (openCount)
        *openCount = open;
    if (duplicateCount)
        *duplicateCount = duplicates;
    if (interactive)
        ShowUnsuitableVectorsMessage(open, duplicates, contours->Count());
    return contours->Count() > 0;
}

void ShowUnsuitableVectorsMessage(int openCount, int duplicateCount, int left)
{
    if (openCount <= 0 && duplicateCount <= 0)
        return;
    // The resource text serves as the printf format and must take three int values in this order.
    const QString format = kfxLoadString(kUnsuitableVectorsIgnored);
    utMessageBox(QString::asprintf(qUtf8Printable(format), openCount, duplicateCount, left));
}

bool ConfirmMaterialDepth(double depth, double thickness, double slack)
{
    // With thickness 18 and slack 0.1, depth 18.05 passes silently and 18.5 asks.
    if (!(depth - thickness > slack))
        return true;
    const QString format = kfxLoadString(kCutThroughMaterial);
    const QString text = QString::asprintf(qUtf8Printable(format), thickness, depth);
    return utMessageBox(text, MB_OKCANCEL | MB_DEFBUTTON2) == IDOK;
}

void EndWithoutToolpath(bool interactive, bool cancelled, bool deleteEdited, const UUID& editedId)
{
    // Returning before the deletion keeps the edited toolpath after a Cancel.
    if (cancelled)
        return;
    if (deleteEdited && editedId != UUID())
        mcGetToolpathManager().DeleteToolpath(editedId);
    if (interactive)
        utMessageBoxId(kNoToolpathMade);
}

void PublishToolpath(mcToolpath* toolpath, const UUID& editedId)
{
    mcToolpathManager& manager = mcGetToolpathManager();
    if (editedId == UUID()) {
        manager.AddToolpath(toolpath);
    } else {
        // Set before the call, since ReplaceToolpath is given no other identifier to find the old
        // toolpath by.
        toolpath->SetUUID(editedId);
        manager.ReplaceToolpath(toolpath, false);
    }
}
