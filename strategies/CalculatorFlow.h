#pragma once
// What every toolpath calculator does around its own strategy work: the selected vectors gathered from the job,
// open and duplicate vectors left out (message 229), the check of a cut through the material (message 127) and
// the end of a calculation that yields no toolpath (message 285). Messages are shown only for interactive calls
// (from a form); recalculations and scripts run silently, except for what the document itself reports while it
// gathers.

#include "geometry/geBox2.h"
#include "geometry/geMatrix3.h"
#include "platform/fw/fwGuid.h"

#include <QString>

#include <memory>

class utParameterList;
class vcCadLayer;
class vdContourGroup;
class vdContourGroupList;
class veEntityGroup;

// The job as the calculators see it: its selection and the contours of a group of its objects.
class CalculatorDocument
{
public:
    virtual ~CalculatorDocument();
    // The ids of the selected objects, bitmaps left out.
    virtual std::unique_ptr<veEntityGroup> GetSelectionGroup() = 0;
    // A new group of copies of every object's contours at the chord tolerance (0.01 mm, 0.0003937007874 inch);
    // reports through the flag whether every object gathered carries the drawing's state flag 0x20. The document
    // shows message 102 itself when nothing was gathered and reportEmpty is set, and 101 when memory runs out.
    // Null ends the calculation.
    virtual std::unique_ptr<vdContourGroup> GetEntityGroupContours(veEntityGroup* group, bool* allHaveFlag20,
                                                                   bool reportEmpty) = 0;

    // What the forms and builders do to the job besides gathering. The defaults are a job without a view.
    // The group's objects become the selection (a toolpath's source vectors when it is edited).
    virtual bool SelectEntityGroup(veEntityGroup* /*group*/) { return false; }
    // Takes `paths` (the toolpath's cut outline) as the 2D preview of toolpath `toolpathId` (null: nil), in place
    // of the preview it had; an empty group is dropped.
    virtual void SetToolpathPreview(std::unique_ptr<vdContourGroup> paths, const UUID* toolpathId, int previewKind,
                                    double width, bool widthInMM, bool startMarker);
    virtual bool RemoveToolpathPreview(const UUID& /*toolpathId*/, bool /*redraw*/) { return false; }
    // The job holds a simulation height model; SimulateToolpath makes it (or brings it up to date).
    virtual bool HasSimulation() { return false; }
    virtual void SimulateToolpath() {}
    virtual void RedrawView(bool /*erase*/) {}
    // The drawing's toolpath preview layer when it exists (it is not made here); null without one.
    virtual vcCadLayer* GetToolpathPreviewLayer() { return nullptr; }
    // Holding tabs of the selected vectors (the tab form and the profile calculator): new evenly spread tabs on
    // every selected vector; whether a selected vector holds one; the tabs of each path's source vector copied
    // onto the path as tab spans. A job without a drawing has none.
    virtual bool AddTabsToSelection(double /*spacing*/, int /*minCount*/, int /*maxCount*/, bool /*tabAtStart*/)
    {
        return false;
    }
    virtual bool SelectionHasTabs() { return false; }
    virtual bool ApplyContourTabs(vdContourGroup* /*paths*/, double /*offset*/, double /*length*/, double /*thickness*/,
                                  bool /*tabs3d*/)
    {
        return false;
    }
    // The interactive tool of the job's 2D view by its name ("vcToolpathTabTool" while the tab form is open), and
    // the selection tool made current again; false for a tool the view does not have.
    virtual bool SetCurrentTool(const QString& /*name*/) { return false; }
    virtual void ActivateSelectTool() {}
    // What the material and job setup forms do to the job. The defaults are a job without views and without
    // a drawing to move.
    // The material block and the 3D origin drawn in the 3D view (shown by default).
    virtual bool IsMaterialBlockShown() { return true; }
    virtual void ShowMaterialBlock(bool /*show*/, bool /*redraw*/) {}
    virtual bool Is3dOriginShown() { return true; }
    virtual void Show3dOrigin(bool /*show*/, bool /*redraw*/) {}
    virtual void Redraw3dScene() {}
    // Drops the simulation height model (the material it simulated changed).
    virtual void DeleteSimulation() {}
    // The job's modified flag; its integer parameter of that name (the job's "PlateOrCylinder").
    virtual void SetModifiedFlag(bool /*modified*/) {}
    virtual void SetIntParameter(const char* /*name*/, int /*value*/) {}
    // Drops the wrapped (rotary) model of the job, and the flag of the job that keeps its pane layout.
    virtual void ClearWrappedModel() {}
    virtual void SetPaneLayoutFlag(bool /*on*/) {}
    // The selection emptied; the box of every drawing object (invalid for an empty drawing); every drawing
    // object transformed by the matrix; the 2D view zoomed to the job with the margin; the keyboard focus in
    // the 2D view.
    virtual void ClearSelection() {}
    virtual geBox2 GetDrawingBounds() { return geBox2(); }
    virtual void TransformAllObjects(const geMatrix3& /*m*/) {}
    virtual void ZoomToJob(double /*margin*/) {}
    virtual void FocusView() {}
    // The job's wrap round a rotary axis (the save forms' wrapped output): the cylinder diameter in the job's
    // units, Z zero on the cylinder surface, wrapped along X, and whether the user may change them; false when
    // the job is not wrapped.
    virtual bool GetWrapParameters(double* /*diameter*/, bool* /*zOnSurface*/, bool* /*alongX*/,
                                   bool* /*userCanChange*/)
    {
        return false;
    }
    // The job's named parameters (handed to the post-processors when toolpaths are saved) and its file path (empty
    // for a job never saved).
    virtual utParameterList* GetDocumentParameters() { return nullptr; }
    virtual QString GetPathName() { return QString(); }
    // The 2D preview of the toolpath drawn in another style (3: centre lines only) and with or without its start
    // markers; false when the toolpath has no preview.
    virtual bool SetToolpathPreviewStyle(const UUID& /*toolpathId*/, int /*style*/, bool /*startMarkers*/)
    {
        return false;
    }
    // When the selection holds text blocks only: true, with `groups` a new owning list of each selected block's
    // character outlines (one group per character; null when they could not be made). False for any other
    // selection, `groups` left alone.
    virtual bool GetSelectedTextGroups(std::unique_ptr<vdContourGroupList>& /*groups*/) { return false; }
};

// The vectors a calculation works on; both groups are the calculator's and go with it.
struct CalculatorVectors
{
    std::unique_ptr<veEntityGroup> group;
    std::unique_ptr<vdContourGroup> contours;
    bool allHaveFlag20 = false;
    int openCount = 0;
    int duplicateCount = 0;
};

// One closed rectangle of the box, its corners in the order min-min, max-min, max-max, min-max, at Z 0.
std::unique_ptr<vdContourGroup> MakeRectangleGroup(const geBox2& box, double tolerance);

// The tolerance of the duplicate test in the job's units: 0.05 mm or 0.001968503937 inch.
double DuplicateVectorTolerance();

// Gathers the selection of the document: false (the calculation ends with no toolpath) without a document, for
// an empty selection (message 102 when interactive), when the document gathers nothing, and when no contour is
// left once open and duplicate vectors are removed (after message 229 when interactive and any was removed;
// the message is shown, and the calculation goes on, whenever either count is above 0). With flattenZ (the
// pocket) every contour's Z becomes 0 before the clean-up.
bool GatherCalculatorVectors(CalculatorDocument* document, bool interactive, bool flattenZ, CalculatorVectors& out);

// Message 229 with the numbers of open and duplicate vectors left out and of the vectors left (nothing when both
// counts are 0); calculators with their own clean-up rules show it through this.
void ShowUnsuitableVectorsMessage(int openCount, int duplicateCount, int left);

// The usual clean-up of gathered vectors: open vectors and duplicates removed, message 229 when interactive and
// either was; true when a contour is left. The counts removed go to openCount and duplicateCount when given.
bool RemoveUnsuitableVectors(vdContourGroup* contours, bool interactive, int* openCount = nullptr,
                             int* duplicateCount = nullptr);

// The check of a cut through the material: when depth (below the material surface) exceeds the thickness by
// more than `slack`, message 127 asks with OK and Cancel (Cancel the default); true when the calculation goes on.
bool ConfirmMaterialDepth(double depth, double thickness, double slack);

// Hands a calculated toolpath to the toolpath manager: added for a nil edited identifier, else given that identifier
// and put in the place of the toolpath that has it.
class mcToolpath;
void PublishToolpath(mcToolpath* toolpath, const UUID& editedId);

// The end of a calculation whose builder gave no toolpath. After a Cancel (in message 127 or in the progress
// window) nothing happens. Otherwise an edited toolpath (a non-nil id) is deleted from the toolpath manager
// when deleteEdited is set (pocket, drilling, profile; also in recalculations), then message 285 is shown when
// interactive.
void EndWithoutToolpath(bool interactive, bool cancelled, bool deleteEdited, const UUID& editedId);
