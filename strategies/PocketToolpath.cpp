/*
 * Turns the selected vectors into a pocket toolpath, cut by one tool or by a pocket tool and a
 * larger clearing tool, and reads such toolpaths back for editing or recalculation. The
 * calculation gathers the contours, applies the inlay rounding or the allowance, then either
 * clears each shape group from its own Voronoi diagram or hands the job to the V-bit carving
 * builder in its flat mode. The parameter record travels through all of it: its toolpath
 * identifier decides between adding and replacing, and it is stored on the finished toolpaths,
 * from which the reading functions fill it again. Recalculation is reading followed by the same
 * calculation without questions to the user.
 */
#include "strategies/PocketToolpath.h"

#include "drawing/veEntityGroup.h"
#include "engines/vdGroupOffsetting.h"
#include "engines/vdProgress.h"
#include "engines/vdVoronoiDiagram.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourTree.h"
#include "machining/mcAreaClearance.h"
#include "machining/mcCompositeToolpath.h"
#include "machining/mcContourGroupToolpath.h"
#include "machining/mcCutterProjector.h"
#include "machining/mcDefaultTolerance.h"
#include "machining/mcKerfixParameterData.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcRampingData.h"
#include "machining/mcTool.h"
#include "machining/mcToolpathManager.h"
#include "machining/mcToolpathPosData.h"
#include "resources/kfxStringTable.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/KerfixToolpath.h"
#include "strategies/StrategyHost.h"
#include "strategies/ToolpathParameterStore.h"
#include "util/utMessageBox.h"
#include "util/utParameterList.h"
#include "util/utProfile.h"
#include "util/utUnits.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The tolerance of the inlay rounding's containment tree: 0.01 mm or 0.0004 inch.
double InlayTreeTolerance()
{
    return InMM() ? 0.01 : 0.0004;
}

// A null group counts as empty, so the result of an offset can be tested in one call whether it
// failed or left nothing.
bool IsEmptyGroup(const vdContourGroup* group)
{
    return !group || group->IsEmpty();
}

// The tool's cutting radius at the depth, not more than its radius.
double CutRadius(const mcTool& tool, double depth, bool inMM)
{
    // The depth may come with either sign. The cap matters where the lookup exceeds the nominal
    // radius: a lookup of 3.2 on a tool of radius 3 gives 3.
    return std::min(double(tool.LookupRadiusAtDepth(float(std::fabs(depth)), inMM)), double(tool.GetRadius(inMM)));
}

// The depth below the material surface that the pocket's check compares with the thickness; false when the check
// does not apply (rotary machine, diamond drag tool, no valid extent).
bool PocketCheckDepth(mcToolpath& toolpath, const mcTool& tool, const mcPocketParameterData& data, double& depth)
{
    if (GetStrategyHost().IsRotaryMachineSelected() || tool.GetType() == DIAMOND_DRAG)
        return false;
    const geBox3& box = toolpath.GetBoundingBox();
    if (box.IsInvalid())
        return false;
    // With a nose cone the depth comes from the settings and not from the toolpath's lowest Z: a
    // cone depth of 2 with a start depth of 1 is checked as 3.
    if (data.m_doEngraving && data.m_useNoseCone)
        depth = data.m_noseConeDepth + data.m_startDepth;
    else
        depth = mcGetMaterialBlock().CalcDepthFromAbsoluteZ(box.MinZ());
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------

vdContourGroup* RoundInlayBoundary(vdContourGroup* contours, double radius, double allowance, bool /*interactive*/,
                                   bool* offsetError, vdProgress* progress)
{
    if (IsEmptyGroup(contours) || !(radius > 0.0))
        return nullptr;
    // The first two steps go one way by the radius and back by twice that, and the third returns
    // and adds the allowance. The steps sum to the allowance alone: radius 3 and allowance 0.1
    // give 3, -6 and 3.1, together 0.1. What changes besides that is detail too fine for the
    // radius.
    const double steps[3] = {radius, -2.0 * radius, radius + allowance};
    std::unique_ptr<vdContourGroup> current;
    for (double step : steps) {
        // The first step reads the caller's contours, the later ones the previous result, so the
        // caller's group is not replaced here.
        vdContourGroup& from = current ? *current : *contours;
        bool failed = false;
        std::unique_ptr<vdContourGroup> next(
            vdGroupOffsetting::Offset(from, step, 0.0, 1, true, true, &failed, false, false, nullptr, progress));
        // An error flag from one step is remembered but does not stop the run; only an empty
        // result does. The caller can therefore get usable contours together with a warning. The
        // flag is only ever set here, so the caller must clear it beforehand.
        if (failed && offsetError)
            *offsetError = true;
        if (IsEmptyGroup(next.get()))
            return nullptr;
        current = std::move(next);
    }
    current->SetZHeight(0.0);
    return current.release();
}

vdContourGroup* RoundInlayBoundaries(vdContourGroup* contours, double radius, double allowance, bool interactive,
                                     bool* offsetError, vdProgress* progress)
{
    if (IsEmptyGroup(contours) || !(radius > 0.0))
        return nullptr;
    vdContourTree tree(contours, false, true, true, InlayTreeTolerance());
    if (tree.HasError())
        return nullptr;
    // With a single outer shape there is nothing to separate, and the whole group is rounded in
    // one go.
    if (tree.GetNumberOfOutermostContours() < 2)
        return RoundInlayBoundary(contours, radius, allowance, interactive, offsetError, progress);
    std::unique_ptr<vdContourGroupList> groups(tree.CreateContourGroupList());
    if (!groups || groups->IsEmpty())
        return nullptr;
    auto result = std::make_unique<vdContourGroup>();
    // Each outer shape is offset apart from the others, with the contours grouped under it, so
    // that neighbours closer together than the offset distance cannot run into each other during
    // the steps.
    for (POSITION pos = groups->GetHeadPosition(); pos;) {
        vdContourGroup* group = vdContourGroupList::GetNext(pos);
        std::unique_ptr<vdContourGroup> rounded(
            RoundInlayBoundary(group, radius, allowance, interactive, offsetError, progress));
        // One shape that vanishes fails the whole inlay, so that no toolpath is made with a shape
        // silently left out.
        if (IsEmptyGroup(rounded.get()))
            return nullptr;
        // The contours are moved, not copied: the group is emptied before it is destroyed at the
        // end of the loop pass.
        while (!rounded->IsEmpty())
            result->AddTail(rounded->RemoveHead());
    }
    return result.release();
}

// ---------------------------------------------------------------------------------------------------------------

mcToolpath* ProjectToolpathOntoModel(mcToolpath* toolpath, cmMeshModel* model, double tolerance, vdProgress* progress)
{
    // Returns a new toolpath and leaves the given one to the caller, who can carry on with it when
    // the result is null. The identifiers are not set here, so the caller has to copy the toolpath
    // and association identifiers when the projection is to stand in for the original.
    if (!toolpath || !model || !toolpath->GetTool())
        return nullptr;
    const bool inMM = InMM();
    mcCutterProjector projector;
    projector.Init(toolpath->GetTool(), model, false, false, 0.0f, inMM, progress);
    if (!projector.IsUsable())
        return nullptr;
    std::unique_ptr<mcContourGroupToolpath> projected(
        projector.ProjectToolpath(toolpath, tolerance, true, mcGetMaterialBlock()));
    if (!projected || projected->IsEmpty())
        return nullptr;
    projected->CopySettingsFrom(toolpath, true, true, false, false);
    projected->SetSimulationColourMode(toolpath->GetSimulationColourMode());
    projected->SetSimulationColour(toolpath->GetSimulationColour());
    projected->SetSourcesClosed(toolpath->GetSourcesClosed());
    return projected.release();
}

// ---------------------------------------------------------------------------------------------------------------

mcToolpath* BuildPocketToolpath(bool interactive, vdContourGroup* contours, const veEntityGroup* sources,
                                bool sourceFlag, const mcTool* pocketTool, mcPocketParameterData& data,
                                const mcToolpathPosData& setup, vdProgress* progress, bool makePreview, bool* cancelled)
{
    // Cleared before the first early return, so a null result reads as a cancel only when one
    // really happened.
    if (cancelled)
        *cancelled = false;
    if (IsEmptyGroup(contours) || !pocketTool)
        return nullptr;
    const bool inMM = InMM();

    mcRampingData ramping;
    // Ramping needs both the switch and a positive distance; otherwise the ramping record keeps
    // its defaults. The ramps made here are zig-zags limited by distance.
    if (data.DoRamping && data.RampDistance > 0.0) {
        ramping.DoRamping = true;
        ramping.RampType = RAMP_ZIG_ZAG;
        ramping.RampConstraint = CONSTRAIN_DISTANCE;
        ramping.RampDistance = data.RampDistance;
    }

    vdContourTree tree(contours, false, true, true, data.m_tolerance);
    if (tree.HasError())
        return nullptr;
    std::unique_ptr<vdContourGroupList> groups(tree.CreateContourGroupList());
    if (!groups || groups->IsEmpty())
        return nullptr;
    // With fewer than two outer contours the caller's group is cleared as it is, with no need for
    // the separated groups or for ordering between them.
    const bool wholeGroup = tree.GetNumberOfOutermostContours() < 2;

    auto composite = std::make_unique<mcCompositeToolpath>(data.GetName(), pocketTool->Clone(pocketTool->IsInMM()),
                                                           setup, sources ? sources->Clone() : nullptr);
    std::unique_ptr<vdContourGroup> outline;
    // Clears one shape group and adds the result to the composite. False ends the whole
    // calculation; true also covers a group in which nothing could be cleared, so one shape too
    // narrow for the tool does not spoil the others.
    auto clearGroup = [&](vdContourGroup* group) -> bool {
        // The diagram lives only for this call, so the diagrams of many shapes are not held in
        // memory together.
        vdVoronoiDiagram diagram(group, true, inMM, data.m_preserveArcs, true, true, false, progress);
        if (diagram.IsFailed()) {
            if (cancelled)
                *cancelled = vdProgress::IsCancelledNow();
            return false;
        }
        // The boundary is requested only for a preview. It comes back as a raw pointer and is
        // taken over at once, so that it is freed on each return below.
        vdContourGroup* boundary = nullptr;
        mcContourGroupToolpath* child = CreateAreaClearToolpath(&diagram, pocketTool, nullptr, data, ramping, setup,
                                                                makePreview ? &boundary : nullptr, nullptr);
        std::unique_ptr<vdContourGroup> boundaryGroup(boundary);
        if (!child) {
            // No child can mean a cancel or simply nothing to clear, and only the progress state
            // tells the two apart.
            if (vdProgress::IsCancelledNow()) {
                if (cancelled)
                    *cancelled = true;
                return false;
            }
            return true; // nothing to clear in this group: skipped
        }
        composite->AddToolpath(child);
        if (boundaryGroup) {
            // The boundaries of all groups are gathered in one outline, because the preview is set
            // once for the whole toolpath.
            if (!outline)
                outline = std::make_unique<vdContourGroup>();
            while (!boundaryGroup->IsEmpty())
                outline->AddTail(boundaryGroup->RemoveHead());
        }
        return true;
    };
    if (wholeGroup) {
        if (!clearGroup(contours))
            return nullptr;
    } else {
        for (POSITION pos = groups->GetHeadPosition(); pos;) {
            if (!clearGroup(vdContourGroupList::GetNext(pos)))
                return nullptr;
        }
        // Ordering makes sense only with several groups and has to wait until the last one has
        // been added.
        composite->OptimiseOrder(3, mcMovePoint(), false, false);
    }
    // Reached empty when every group was skipped. This is a plain failure, not a cancel.
    if (composite->IsEmpty())
        return nullptr;

    double depth = 0.0;
    // Only interactive runs ask, so a recalculation goes through without a question. The check
    // stands before anything is stored or published: a refusal drops the new composite and leaves
    // the manager untouched. It is reported as a cancel because the user made the choice.
    if (interactive && PocketCheckDepth(*composite, *pocketTool, data, depth)) {
        const mcMaterialBlock& block = mcGetMaterialBlock();
        const double thickness = block.IsUnset() ? 0.0 : block.GetThickness();
        if (!ConfirmMaterialDepth(depth, thickness, kPocketDepthSlack)) {
            if (cancelled)
                *cancelled = true;
            return nullptr;
        }
    }

    // A default identifier means a new toolpath. Otherwise the result takes the identifier of the
    // edited one, and it must do so before the preview below is registered under it.
    const bool recalculating = data.m_toolpathId != UUID();
    if (recalculating)
        composite->SetUUID(data.m_toolpathId);
    composite->SetSourcesClosed(sourceFlag);
    composite->SetAssociationUUID(data.AssociationUUID);
    StorePocketParameters(QString::fromLatin1(kPocketToolpathType), composite.get(), data);

    std::unique_ptr<mcToolpath> result = std::move(composite);
    CalculatorDocument* document = GetStrategyHost().GetDocument();
    if (makePreview && document) {
        const UUID id = result->GetUUID();
        // The preview is drawn as wide as the cut, twice the cutting radius at the cut depth: a
        // radius of 3 there gives a width of 6.
        document->SetToolpathPreview(std::move(outline), &id, 0, 2.0 * CutRadius(*pocketTool, data.m_cutDepth, inMM),
                                     inMM, false);
    }
    if (data.ProjectToolpath && document) {
        if (cmMeshModel* model = GetStrategyHost().GetCompositeModel()) {
            // A projection that fails or comes out empty is not an error; the flat toolpath is
            // then published instead.
            std::unique_ptr<mcToolpath> projected(
                ProjectToolpathOntoModel(result.get(), model, GetDefaultTolerance(inMM, 0), progress));
            if (projected) {
                // The projection takes over both identifiers, so the preview already set, the
                // replacement in the manager and the link to associated toolpaths still match.
                projected->SetUUID(result->GetUUID());
                projected->SetAssociationUUID(result->GetAssociationUUID());
                result = std::move(projected);
            }
        }
    }
    mcToolpathManager& manager = mcGetToolpathManager();
    // Ownership leaves this function here, so every check that can still fail has to come earlier.
    mcToolpath* published = result.release();
    if (recalculating)
        manager.ReplaceToolpath(published, true);
    else
        manager.AddToolpath(published);
    return published;
}

// ---------------------------------------------------------------------------------------------------------------

mcToolpath* BuildAreaClearPocketToolpath(bool /*interactive*/, vdContourGroup* contours, const veEntityGroup* sources,
                                         bool sourceFlag, const mcTool* pocketTool, const mcTool* areaClearTool,
                                         mcPocketParameterData& data, const mcToolpathPosData& setup,
                                         vdProgress* progress, bool makePreview, bool* cancelled)
{
    if (cancelled)
        *cancelled = false;
    if (!pocketTool || !areaClearTool || IsEmptyGroup(contours))
        return nullptr;
    // The pocket is described to the carving builder as a carving with a flat bottom at the cut
    // depth. Name, tolerance, projection and both identifiers are carried over too, so that the
    // builder can put the result in the place of an edited toolpath.
    mcKerfixParameterData carving;
    carving.Name = data.GetName();
    carving.StartDepth = data.m_startDepth;
    carving.Tolerance = data.m_tolerance;
    carving.PreserveArcs = data.m_preserveArcs;
    carving.ProjectToolpath = data.ProjectToolpath;
    carving.ToolpathUUID = data.m_toolpathId;
    carving.AssociationUUID = data.AssociationUUID;
    carving.DoFlatBottom = true;
    carving.FlatDepth = data.m_cutDepth;
    carving.UseAreaClearTool = true;

    vdContourTree tree(contours, false, true, true, data.m_tolerance);
    if (tree.HasError())
        return nullptr;
    std::unique_ptr<vdContourGroupList> groups(tree.CreateContourGroupList());
    if (!groups || groups->IsEmpty())
        return nullptr;
    // The pocket tool goes in as the carving tool and the larger one as the clearing tool. The
    // flat-pocket argument (true) makes every pass flat, and the suffix id names the clearance
    // part as a pocket's. The builder publishes the parts itself.
    mcToolpath* result = BuildKerfixToolpath(carving.Name, groups.get(), tree.GetNumberOfOutermostContours(), contours,
                                             sources, sourceFlag, carving, data, setup, pocketTool, areaClearTool,
                                             progress, makePreview, true, kPocketClearSuffix, cancelled);
    // Without an association the parts cannot be looked up in the manager, so the result goes back
    // as the builder left it.
    if (!result || !result->HasAssociationUUID())
        return result;

    // Both parts are the pocket form's: the part of the pocket tool is the pocket, the other the clearance.
    const mcToolpathManager& manager = mcGetToolpathManager();
    const UUID association = result->GetAssociationUUID();
    const int count = manager.CountAssociatedToolpaths(association);
    // The builder makes one or two parts. With any other count it is unclear which toolpaths
    // belong to this pocket, and none is relabelled.
    if (count < 1 || count > 2)
        return result;
    const bool recalculating = data.m_toolpathId != UUID();
    for (int i = 0; i < count; ++i) {
        mcToolpath* part = manager.GetAssociatedToolpath(association, i);
        if (!part)
            continue;
        // The tool decides the role of a part, since the order within the association is not
        // relied on. The type stored here is what ReadPocketParameters later uses to tell the two
        // parts apart.
        if (part->GetTool() && part->GetTool()->IsEqual(pocketTool)) {
            StorePocketParameters(QString::fromLatin1(kPocketToolpathType), part, data);
            // On a recalculation the parts are newly built, so the colours read from the old ones
            // are put back. A new pocket keeps the colours the builder gave it.
            if (recalculating) {
                part->SetSimulationColourMode(data.m_simColourMode);
                part->SetSimulationColour(COLORREF(data.m_simColour));
            }
        } else {
            StorePocketParameters(QString::fromLatin1(kAreaClearToolpathType), part, data);
            part->SetNotes(data.ToolpathNotes);
            if (recalculating) {
                part->SetSimulationColourMode(data.SecondSimColourMode);
                part->SetSimulationColour(COLORREF(data.SecondSimColour));
            }
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------------------------------

mcToolpath* CalculatePocketToolpath(bool interactive, mcPocketParameterData& data, const mcToolpathPosData& setup,
                                    const mcTool* pocketTool, const mcTool* areaClearTool, vdProgress* progress,
                                    bool makePreview)
{
    if (!pocketTool)
        return nullptr;
    CalculatorDocument* document = GetStrategyHost().GetDocument();
    if (!document)
        return nullptr;
    CalculatorVectors vectors;
    if (!GatherCalculatorVectors(document, interactive, true, vectors))
        return nullptr;
    const bool inMM = InMM();
    std::unique_ptr<vdContourGroup> contours = std::move(vectors.contours);

    // For an inlay the rounding radius is that of the tool at the full cut depth, which for a
    // tapered tool can be smaller than its nominal radius. The allowance is used without its sign.
    if (data.PocketMode == POCKET_INLAY) {
        const double radius = CutRadius(*pocketTool, data.m_cutDepth, inMM);
        bool offsetError = false;
        contours.reset(RoundInlayBoundaries(contours.get(), radius, std::fabs(data.m_allowance), interactive,
                                            &offsetError, progress));
        if (IsEmptyGroup(contours.get())) {
            if (interactive)
                utMessageBoxId(kInlayOffsetFailed);
            return nullptr;
        }
        // Contours came out although an offset step reported an error, so the user is warned and
        // the calculation goes on.
        if (offsetError && interactive)
            utMessageBoxId(kInlayGapWarning);
    } else if (data.m_allowance != 0.0) {
        // The step is the allowance negated: 0.5 offsets by -0.5, and a negative allowance goes
        // the other way. An allowance of exactly 0 skips the offset and keeps the gathered
        // contours.
        contours.reset(vdGroupOffsetting::Offset(*contours, -data.m_allowance, 0.0, 1, data.m_preserveArcs, false,
                                                 nullptr, false, false, pocketTool, progress));
        if (IsEmptyGroup(contours.get())) {
            if (interactive)
                utMessageBoxId(kAllowanceOffsetFailed);
            return nullptr;
        }
        // Offset contours are put back at height 0, as the inlay rounding does for its own result.
        contours->SetZHeight(0.0);
    }

    bool cancelled = false;
    // The presence of a clearing tool alone chooses the builder; UseAreaClearTool is not looked at
    // here. Callers must therefore pass null when the option is off, as PreparePocketCalculation
    // and the recalculation do.
    mcToolpath* result =
        areaClearTool
            ? BuildAreaClearPocketToolpath(interactive, contours.get(), vectors.group.get(), vectors.allHaveFlag20,
                                           pocketTool, areaClearTool, data, setup, progress, makePreview, &cancelled)
            : BuildPocketToolpath(interactive, contours.get(), vectors.group.get(), vectors.allHaveFlag20, pocketTool,
                                  data, setup, progress, makePreview, &cancelled);
    // The cancel may have been noted by a builder or only by the progress bar, so both are asked
    // before the ending is reported.
    if (!result)
        EndWithoutToolpath(interactive, cancelled || vdProgress::IsCancelledNow(), true, data.m_toolpathId);
    return result;
}

// ---------------------------------------------------------------------------------------------------------------

QString RemoveNameSuffix(const QString& name, const QString& suffix)
{
    // Exact match at the end only, and taken off once: a name that carries the suffix twice keeps
    // one of them.
    if (!suffix.isEmpty() && name.endsWith(suffix))
        return name.left(name.size() - suffix.size());
    return name;
}

bool SelectToolpathSources(mcToolpath* toolpath)
{
    CalculatorDocument* document = GetStrategyHost().GetDocument();
    if (!document)
        return false;
    // False means only that there is no document. A toolpath without a source group, or with
    // sources of another kind, leaves the selection alone and still counts as success.
    if (auto* sources = dynamic_cast<veEntityGroup*>(toolpath ? toolpath->GetEntityGroup() : nullptr))
        document->SelectEntityGroup(sources);
    return true;
}

bool HasToolpathType(mcToolpath* toolpath)
{
    // The key must exist as a string; ReadPocketParameters refuses associated parts that lack it.
    return toolpath && toolpath->GetParameterList().ParameterExists(QStringLiteral("ToolpathType"), UTP_STRING);
}

double PlainKeyLengthFactor(utParameterList& list)
{
    const bool jobInMM = InMM();
    // Without an "InMM" key the values are taken to be in the job's units and the factor is 1.
    // Otherwise a stored 0.5 inch in a metric job becomes 12.7, and a stored 6.35 mm in an inch
    // job becomes 0.25.
    const bool storedInMM = list.GetBool(QStringLiteral("InMM"), jobInMM, false);
    if (storedInMM == jobInMM)
        return 1.0;
    return storedInMM ? 0.03937007874 : 25.4;
}

bool ReadPocketToolpathParameters(mcToolpath* toolpath, mcPocketParameterData& data)
{
    if (!toolpath)
        return false;
    // A toolpath with the record's own keys is read by the record itself. The plain keys below
    // serve only toolpaths without them, and a key that is absent leaves the value already in the
    // record.
    if (mcPocketParameterData::HasParameters(toolpath))
        return data.ReadParameters(toolpath);
    utParameterList& list = toolpath->GetParameterList();
    data.m_startDepth = list.GetDouble(QStringLiteral("StartDepth"), data.m_startDepth, false);
    data.m_cutDepth = list.GetDouble(QStringLiteral("CutDepth"), data.m_cutDepth, false);
    data.m_allowance = list.GetDouble(QStringLiteral("Allowance"), data.m_allowance, false);
    data.m_tolerance = list.GetDouble(QStringLiteral("Tolerance"), data.m_tolerance, false);
    data.m_cutDirection = list.GetInt(QStringLiteral("CutDirection"), data.m_cutDirection, false);
    // Only the four lengths are scaled; the cut direction is a choice, not a measure.
    const double factor = PlainKeyLengthFactor(list);
    data.m_startDepth *= factor;
    data.m_cutDepth *= factor;
    data.m_allowance *= factor;
    data.m_tolerance *= factor;
    return true;
}

bool ReadPocketParameters(mcToolpath* toolpath, mcPocketParameterData& data, mcTool** pocketTool,
                          mcTool** areaClearTool)
{
    // Both outputs are cleared first, so the caller can take ownership of them without looking at
    // the return value.
    if (pocketTool)
        *pocketTool = nullptr;
    if (areaClearTool)
        *areaClearTool = nullptr;
    if (!toolpath)
        return false;
    // The translated clearance suffix comes off the name, so that a recalculation does not append
    // it a second time.
    data.SetName(RemoveNameSuffix(toolpath->GetName().trimmed(), kfxLoadString(kPocketClearSuffix)));
    if (!SelectToolpathSources(toolpath))
        return false;
    data.m_toolpathId = toolpath->GetUUID();
    data.AssociationUUID = toolpath->GetAssociationUUID();

    // The copies stay in these owners until everything has been read, so a failure on the second
    // part frees the tool of the first.
    std::unique_ptr<mcTool> mainTool, clearTool;
    // Reads one part into the shared record. Its stored type decides whether its tool and colours
    // go to the clearing or the main side; anything not marked as clearance counts as main. Notes
    // are kept from the clearance part only.
    auto readPart = [&](mcToolpath* part) -> bool {
        const bool isClear = part->GetParameterList().GetString(QStringLiteral("ToolpathType"), QString(), false) ==
                             QLatin1String(kAreaClearToolpathType);
        if (!part->GetTool())
            return false;
        std::unique_ptr<mcTool> copy(part->GetTool()->Clone(part->GetTool()->IsInMM()));
        if (isClear) {
            clearTool = std::move(copy);
            data.ToolpathNotes = part->GetNotes();
        } else {
            mainTool = std::move(copy);
        }
        ReadPocketToolpathParameters(part, data);
        // The colours are taken from the toolpath itself after the parameters, so its current
        // colours win over any that were stored.
        if (isClear) {
            data.SecondSimColourMode = part->GetSimulationColourMode();
            data.SecondSimColour = int32_t(part->GetSimulationColour());
        } else {
            data.m_simColourMode = part->GetSimulationColourMode();
            data.m_simColour = int32_t(part->GetSimulationColour());
        }
        return true;
    };

    const mcToolpathManager& manager = mcGetToolpathManager();
    const int associated = toolpath->HasAssociationUUID() ? manager.CountAssociatedToolpaths(data.AssociationUUID) : 0;
    // One or two associated toolpaths are read as the parts of one pocket, and each of them must
    // be readable. Without an association, or with more than two members, only the given toolpath
    // is read, and there a missing type is accepted.
    if (associated >= 1 && associated <= 2) {
        for (int i = 0; i < associated; ++i) {
            mcToolpath* part = manager.GetAssociatedToolpath(data.AssociationUUID, i);
            if (!part || !HasToolpathType(part) || !readPart(part))
                return false;
        }
    } else if (!readPart(toolpath)) {
        return false;
    }
    // The caller owns the tools from here on. An output not asked for leaves its copy to be freed
    // at the return.
    if (pocketTool)
        *pocketTool = mainTool.release();
    if (areaClearTool)
        *areaClearTool = clearTool.release();
    return true;
}

bool RecalculatePocketToolpath(mcToolpath* toolpath, const mcToolpathPosData& setup, vdProgress* progress)
{
    mcPocketParameterData data;
    mcTool* pocketTool = nullptr;
    mcTool* clearTool = nullptr;
    const bool read = ReadPocketParameters(toolpath, data, &pocketTool, &clearTool);
    std::unique_ptr<mcTool> pocketOwned(pocketTool), clearOwned(clearTool);
    // The main tool is required: an association that holds only a clearance part cannot be
    // recalculated.
    if (!read || !pocketOwned)
        return false;
    // The clearing tool read back is used only if the stored option is on; otherwise the pocket is
    // calculated with the main tool alone.
    const mcTool* clear = data.UseAreaClearTool ? clearOwned.get() : nullptr;
    return CalculatePocketToolpath(false, data, setup, pocketOwned.get(), clear, progress, true) != nullptr;
}

// ---------------------------------------------------------------------------------------------------------------

void ReadPocketFormSettings(mcPocketParameterData& data)
{
    const QString section = QString::fromLatin1(kPocketFormSection);
    // The cut depth and the clearing option have fixed fallbacks; the other settings fall back to
    // what the record already holds.
    data.m_cutDepth = utGetProfileDouble(section, QStringLiteral("CutDepth"), 1.0);
    data.UseAreaClearTool = utGetProfileBool(section, QStringLiteral("UseAreaClearTool"), false);
    // Clamped because the settings file can hold any number: a stored 5 becomes 1 and a stored -1
    // becomes 0.
    data.m_cutDirection =
        std::clamp(utGetProfileInt(section, QStringLiteral("CutDirection"), data.m_cutDirection), 0, 1);
    data.DoRasterClearance = utGetProfileBool(section, QStringLiteral("DoRaster"), data.DoRasterClearance);
    data.RasterAngle = utGetProfileDouble(section, QStringLiteral("RasterAngle"), data.RasterAngle);
    data.RasterAllowance = utGetProfileDouble(section, QStringLiteral("RasterAllowance"), data.RasterAllowance);
    data.RampDistance = utGetProfileDouble(section, QStringLiteral("RampDistance"), data.RampDistance);
}

void WritePocketFormSettings(const mcPocketParameterData& data)
{
    const utProfileBatch batch; // one write of the settings file for all the keys
    const QString section = QString::fromLatin1(kPocketFormSection);
    utWriteProfileDouble(section, QStringLiteral("CutDepth"), data.m_cutDepth);
    utWriteProfileDouble(section, QStringLiteral("PocketAllowance"), data.m_allowance);
    utWriteProfileBool(section, QStringLiteral("UseAreaClearTool"), data.UseAreaClearTool);
    utWriteProfileInt(section, QStringLiteral("CutDirection"), data.m_cutDirection);
    utWriteProfileBool(section, QStringLiteral("DoRaster"), data.DoRasterClearance);
    utWriteProfileDouble(section, QStringLiteral("RasterAngle"), data.RasterAngle);
    utWriteProfileDouble(section, QStringLiteral("RasterAllowance"), data.RasterAllowance);
    utWriteProfileDouble(section, QStringLiteral("RampDistance"), data.RampDistance);
}

const mcTool* PreparePocketCalculation(mcPocketParameterData& data, const mcToolpathPosData& setup,
                                       const mcTool* pocketTool, const mcTool* areaClearTool)
{
    // The raster allowance follows the tool that does the clearing: the area-clear tool when the
    // option is on and one is chosen, else the pocket tool. A stepover of 2.5 gives an allowance
    // of 0.5.
    const mcTool* clearing = data.UseAreaClearTool && areaClearTool ? areaClearTool : pocketTool;
    if (clearing)
        data.RasterAllowance = 0.2 * clearing->GetStepover(setup.m_inMM);
    // Arcs are given up only when two tools really take part, so a single-tool pocket keeps its
    // setting.
    if (data.UseAreaClearTool && pocketTool && areaClearTool)
        data.m_preserveArcs = false;
    // The result is meant to be passed on as the clearing tool: null, from the option being off or
    // no tool being chosen, leads to the single-tool pocket.
    return data.UseAreaClearTool ? areaClearTool : nullptr;
}
