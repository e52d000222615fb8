/*
 * Carries out one press of "Copiar" on the selection and keeps the settings in the registry. Copy
 * takes back the run before it where it can, puts the object or a circle on the clipboard and
 * hands the paths one by one to PasteAlongPath, which gets the number and step from ComputeSteps
 * and pastes, turns and moves a copy at each stop of a walker. The pastes go through the
 * document's own selection, so Copy notes the object and the paths first and selects them again at
 * the end. Meanwhile busy is held, so that these selection changes do not make m_again forget.
 */
#include "forms/ui/uiPasteAlongVectorsLogic.h"

#include "drawing/txtBaseCurve.h"
#include "drawing/txtCurveWalker.h"
#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umLayerCreateState.h"
#include "drawing/umVectorTransformState.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObjectGroup.h"
#include "drawing/vcSelectionList.h"
#include "forms/fmShapeBuilders.h"
#include "geometry/geFunctions.h"
#include "resources/kfxStringTable.h"
#include "util/utProfile.h"
#include "util/utWorkingFlag.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcViewDocument.h"

#include <cmath>
#include <memory>

namespace {

const QString kSection = QStringLiteral("uiPasteAlongVectors");

// The callbacks hold the plain document pointer, so the document has to outlive the logic that
// keeps them. Without a document both stay empty.
fmApplyAgain::History HistoryOf(vcViewDocument* doc)
{
    if (!doc)
        return {};
    return {[doc](UUID* id) { return doc->GetLastUndoStateId(id); }, [doc] { doc->OnEditUndo(); }};
}

bool IsContour(vcCadObject* obj)
{
    return obj && obj->IsKindOf(vcCadContour::ThisClass());
}

} // namespace

uiPasteAlongVectorsLogic::uiPasteAlongVectorsLogic(vcViewDocument* doc) : m_doc(doc), m_again(HistoryOf(doc))
{
    // The unit default goes in first and a registry value replaces it only if it passes its check.
    // A stored distance of 0 in a millimetre document therefore leaves 25.
    circleDiameter = DefaultDiameter();
    distance = DefaultDistance();
    copyObject = utGetProfileBool(kSection, QStringLiteral("CopyObject"), copyObject);
    auto length = [](const QString& key, double def) {
        const double v = utGetProfileDouble(kSection, key, def);
        return std::isfinite(v) && v > 0.0 && v <= uiEditFormSupport::kLargestLength ? v : def;
    };
    circleDiameter = length(QStringLiteral("CircleDia"), circleDiameter);
    useDistance = utGetProfileBool(kSection, QStringLiteral("UseDistance"), useDistance);
    distance = length(QStringLiteral("Distance"), distance);
    evenSpacing = utGetProfileBool(kSection, QStringLiteral("EvenSpacing"), evenSpacing);
    const int copies = utGetProfileInt(kSection, QStringLiteral("NumCopies"), numberOfCopies);
    if (copies >= 1 && copies <= uiEditFormSupport::kLargestCount)
        numberOfCopies = copies;
    alignCopies = utGetProfileBool(kSection, QStringLiteral("AlignCopies"), alignCopies);
    newLayer = utGetProfileBool(kSection, QStringLiteral("CreateOnNewLayer"), newLayer);
}

// No document counts as millimetres, so the constructor also works on a null one.
double uiPasteAlongVectorsLogic::DefaultDiameter() const
{
    return !m_doc || m_doc->InMM() ? 2.5 : 0.1;
}

double uiPasteAlongVectorsLogic::DefaultDistance() const
{
    return !m_doc || m_doc->InMM() ? 25.0 : 1.0;
}

void uiPasteAlongVectorsLogic::WriteRegistry() const
{
    utWriteProfileBool(kSection, QStringLiteral("CopyObject"), copyObject);
    utWriteProfileDouble(kSection, QStringLiteral("CircleDia"), circleDiameter);
    utWriteProfileBool(kSection, QStringLiteral("UseDistance"), useDistance);
    utWriteProfileDouble(kSection, QStringLiteral("Distance"), distance);
    utWriteProfileBool(kSection, QStringLiteral("EvenSpacing"), evenSpacing);
    utWriteProfileInt(kSection, QStringLiteral("NumCopies"), numberOfCopies);
    utWriteProfileBool(kSection, QStringLiteral("AlignCopies"), alignCopies);
    utWriteProfileBool(kSection, QStringLiteral("CreateOnNewLayer"), newLayer);
}

// Has to agree with PasteAlongPath, which fails at the first child that is neither a contour nor a
// group. Accepting another kind here would end a run half way.
bool uiPasteAlongVectorsLogic::IsPath(vcCadObject* obj)
{
    if (IsContour(obj))
        return true;
    auto* group = fwDynamicCast<vcCadObjectGroup>(obj);
    return group && group->GetCount() > 0 && group->IsContoursOnly();
}

bool uiPasteAlongVectorsLogic::CanPaste() const
{
    vcSelectionList* sel = m_doc ? m_doc->GetSelection() : nullptr;
    if (!sel || sel->IsEmpty())
        return false;
    if (copyObject && sel->GetCount() < 2)
        return false;
    bool first = true;
    for (POSITION pos = sel->GetHeadPosition(); pos;) {
        vcCadObject* obj = vcCadObjectList::GetNext(pos);
        // Only the head of the selection is let off the path test, and only in object mode, where
        // it is the thing copied.
        if (!(first && copyObject) && !IsPath(obj))
            return false;
        first = false;
    }
    return true;
}

// An open path of 100 at a distance of 30 gives n = 3. With even spacing the rest of 10 is not
// over half of 30, so 4 copies stand 33.33 apart; at a length of 110 the rest of 20 adds a step,
// for 5 copies 27.5 apart.
uiPasteAlongVectorsLogic::Steps uiPasteAlongVectorsLogic::ComputeSteps(double length, bool closed, bool byDistance,
                                                                       double d, bool even, int k)
{
    Steps steps;
    if (byDistance) {
        // The negated test refuses NaN as well as 0 and negative distances.
        if (!(d > 0.0))
            return steps;
        // The quotient is limited while it is still a double, because converting one too large for
        // an int is undefined.
        int n = int(std::min(std::trunc(length / d), double(uiEditFormSupport::kLargestCount)));
        if (even) {
            if (length - n * d > d / 2.0)
                ++n;
            // A path no longer than half the distance leaves n at 0: one copy at the start, and no
            // division by n.
            steps.step = n > 0 ? length / n : length;
        } else {
            steps.step = d;
        }
        steps.count = n + 1;
        // On a closed path the last copy would fall on the first.
        if (closed && steps.count > 1)
            steps.count = n;
    } else if (k <= 1) {
        steps.count = 1;
        steps.step = length;
    } else {
        steps.count = k;
        // Five copies on a length of 100 stand 25 apart on an open path, with one at each end, and
        // 20 apart on a closed one, where the gap back to the start counts too.
        steps.step = closed ? length / k : length / (k - 1);
    }
    steps.ok = true;
    return steps;
}

void uiPasteAlongVectorsLogic::SelectionChanged()
{
    if (!busy)
        m_again.Forget();
}

// Uses m_doc unchecked, since Copy has been through CanPaste. Its undo state falls inside Copy's
// batch, so undoing the run covers the layer too.
QString uiPasteAlongVectorsLogic::CreateNewLayer()
{
    vcCadLayerManager* layers = m_doc->GetLayerManager();
    const QString format = kfxLoadString(kLayerNameString);
    for (int n = 1; n <= kLargestLayerNumber; ++n) {
        const QString name = uiEditFormSupport::FillNumbers(format, {n});
        if (layers->FindLayerWithName(name))
            continue;
        auto* layer = new vcCadLayer(name);
        layers->AddLayer(layer, -1);
        layers->SetActiveLayer(layer);
        m_doc->AddUndoState(new umLayerCreateState(kLayerUndoString, layer));
        return name;
    }
    return QString();
}

uiPasteAlongVectorsLogic::Run uiPasteAlongVectorsLogic::Copy(const uiEditFormSupport::ProgressFactory& progress)
{
    Run run;
    if (busy || !CanPaste())
        return run;
    run.undone = m_again.UndoLastRun();
    // The undo took the previous copies away; the selection is what it was before that run.
    vcSelectionList* sel = m_doc->GetSelection();
    // The rule is tested again on the selection the undo left. If it fails, run.undone still tells
    // the caller that the earlier copies went.
    if (!CanPaste())
        return run;
    std::unique_ptr<vcCadObject> circle;
    vcCadObject* copied = nullptr;
    if (copyObject)
        copied = sel->GetHead();
    else
        circle.reset(copied = CreateCircleObject(circleDiameter, gePoint2(0.0, 0.0)));
    if (!copied || !m_doc->CopyObjectToClipboard(copied))
        return run;
    const geBox2& box = copied->GetBoundingBox();
    if (box.IsInvalid())
        return run;
    const gePoint2 reference = box.Centre();
    // Gathered before ClearSelection empties the list. A circle is not in the selection, so in
    // circle mode nothing is left out.
    std::vector<vcCadObject*> paths;
    for (POSITION pos = sel->GetHeadPosition(); pos;)
        if (vcCadObject* obj = vcCadObjectList::GetNext(pos); obj != copied)
            paths.push_back(obj);
    {
        utWorkingFlag working(&busy);
        m_doc->ClearSelection();
        // The two batch states must pair up, which is why a failed path leaves the loop by break
        // and not by a return.
        m_doc->AddUndoState(new umBatchUndoRedoState(kUndoString, true));
        if (newLayer)
            run.layer = CreateNewLayer();
        for (vcCadObject* path : paths)
            if (!PasteAlongPath(path, reference, run, progress)) {
                run.failed = true;
                break;
            }
        m_doc->AddUndoState(new umBatchUndoRedoState(kUndoString, false));
        m_doc->ClearSelection();
        // The object goes back ahead of the paths, because the next press takes the head of the
        // selection as the object to copy.
        if (copyObject)
            sel->Add(copied, true, true);
        circle.reset();
        for (vcCadObject* path : paths)
            sel->Add(path, true, true);
        sel->GroupSelectionFinished();
        if (m_doc->GetView())
            m_doc->GetView()->Invalidate();
        WriteRegistry();
        m_again.RunFinished();
    }
    return run;
}

bool uiPasteAlongVectorsLogic::PasteAlongPath(vcCadObject* path, const gePoint2& reference, Run& run,
                                              const uiEditFormSupport::ProgressFactory& progress)
{
    if (auto* group = fwDynamicCast<vcCadObjectGroup>(path)) {
        for (vcCadObject* child : group->GetChildren())
            if (!PasteAlongPath(child, reference, run, progress))
                return false;
        return true;
    }
    auto* contour = fwDynamicCast<vcCadContour>(path);
    if (!contour || !contour->GetContourConst())
        return false;
    const double length = contour->GetLength();
    const Steps steps = ComputeSteps(length, contour->IsClosed(), useDistance, distance, evenSpacing, numberOfCopies);
    if (!steps.ok)
        return false;
    txtBaseCurve curve(contour->GetContourConst());
    txtCurveWalker walker;
    // A path of no length has nothing to walk along.
    if (curve.GetPoints().size() < 2 || !walker.Init(&curve, 0.0, txtCurveWalker::kStart))
        return true;
    vcSelectionList* sel = m_doc->GetSelection();
    uiEditFormSupport::ModelUpdateLock lock(m_doc);
    std::unique_ptr<utProgressBar> bar = progress ? progress() : nullptr;
    for (int c = 0; c < steps.count; ++c) {
        const gePoint2 p = walker.GetPoint();
        const geVector2 n = walker.GetNormal();
        m_doc->DoEditPaste(newLayer ? 0 : 1);
        if (m_doc->GetView())
            m_doc->GetView()->Invalidate();
        // The paste is expected to leave its copy selected, as the transform below moves whatever
        // is selected. An empty selection ends the run.
        if (sel->IsEmpty())
            return false;
        geMatrix3 m = TranslationMatrix2D(geVector2(p.x - reference.x, p.y - reference.y));
        if (alignCopies) {
            // The copy's up direction (+Y) turned onto the path's left normal.
            const double degrees = std::atan2(-n.x, n.y) * 180.0 / gePi;
            // The turn is about reference, the point that the translation brings onto the path. A
            // path going right has the normal (0, 1) and gives 0 degrees; one going up has (-1, 0)
            // and gives 90.
            m = m * RotationMatrix2D(reference, degrees);
        }
        m_doc->AddUndoState(new umVectorTransformState(kUndoString, sel, m));
        sel->Transform(m);
        run.copies.push_back(m);
        walker.Move(steps.step, false);
        if (bar && !bar->SetProgress(int(double(c) / steps.count * 100.0)))
            break; // this path ends here, the next goes on
    }
    return true;
}
