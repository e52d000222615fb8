#pragma once
// One machining side of relief roughing: the side's working copy of the model (widened by the margins, the tabs
// draped in, re-based on the floor and with nothing below the floor), a copy of the boundary with the way it is
// widened, the material and machining boxes, the margins and the side's last toolpath.
//
// Side codes: 0 top, 1 bottom, 2 front, 3 back, 4 rotary (triMC_SideData::Side).

#include "geometry/geBox3.h"
#include "geometry/geMatrix4.h"
#include "view3d/triMachiningData.h"

#include <QString>

#include <array>
#include <memory>

class cmMeshModel;
class fwObject;
class mcToolpath;
class triModelTabList;
class utProgressBar;
class vdContourGroup;
class vdDrawableContourGroup;

// The hint keys of a side's hint list.
namespace triReliefHint {
// Present (any value): the model's unset cells become the floor, cells below the floor stay as they are.
constexpr int32_t kUnsetIsFloor = 4;
} // namespace triReliefHint

// How a side's boundary is widened before roughing (RoughSide).
namespace triBoundaryMode {
constexpr int kStepover = 1;              // allowance + stepover + 2.02 radius
constexpr int kMargins = 3;               // from the margins
constexpr int kRadius = 4;                // the radius for Z-level, nothing for the projected raster
constexpr int kStepoverWithoutMarked = 5; // as 1, leaving out the contours tagged kUnwidenedTag
constexpr int kCalculator = 6;            // as 4: what the roughing calculator passes
constexpr int kUnwidenedTag = -9;
} // namespace triBoundaryMode

class triReliefMachiningData
{
public:
    // Builds the side (the top) from the arguments; the model and the boundary are copied, the tabs only read, the
    // three objects taken over. IsValid() tells whether the working model could be made.
    triReliefMachiningData(const cmMeshModel* model, const geBox3& materialBox, int boundaryMode,
                           const vdContourGroup* boundary, double floorZ, const triModelMargins& margins,
                           const triModelTabList* tabs, fwObject* owned1, fwObject* owned2, fwObject* owned3,
                           const triMC_HintList* hints, utProgressBar* progress = nullptr);
    virtual ~triReliefMachiningData();
    triReliefMachiningData(const triReliefMachiningData&) = delete;
    triReliefMachiningData& operator=(const triReliefMachiningData&) = delete;

    bool IsValid() const { return model != nullptr; }
    int GetSideCode() const { return sideData.sideCode; }
    // The progress caption and the toolpath name of the side's code (strings 578 .. 586, 339); "*INVALID SIDE*"
    // and an empty name for other codes.
    static QString GetSideCaption(int sideCode);
    static QString GetSideToolpathName(int sideCode);

    // Deletes the previous toolpath and keeps the new one (null: none).
    void SetToolpath(mcToolpath* newToolpath);
    mcToolpath* GetToolpath() const { return toolpath.get(); }
    // The toolpath handed to the caller, who owns it; the side forgets it.
    mcToolpath* TakeToolpath() { return toolpath.release(); }

    triMC_SideData sideData;
    // The source model's lowest height (GetModelZRange; 0 when all heights are above 0), and a spare 0.
    std::array<double, 2> doubles{};
    std::unique_ptr<cmMeshModel> model;
    std::unique_ptr<vdDrawableContourGroup> boundary;
    int boundaryMode = 0;
    bool flag = true;
    geBox3 materialBox;
    geBox3 machiningBox;
    geMatrix4 matrices[2];
    triModelMargins margins;
    std::unique_ptr<mcToolpath> toolpath;
    std::unique_ptr<fwObject> owned[3];

    // What the last roughing of the side worked with: the widening of the boundary and the top of the roughing
    // (0 until a run reached them).
    double lastWidening = 0.0;
    double lastTop = 0.0;

private:
    // The copy of the model widened by the margins (rounded to whole cells), its new cells at floorZ; null when
    // the widened grid would have fewer than 10 cells either way or cannot be allocated.
    static std::unique_ptr<cmMeshModel> MakeWidenedModel(const cmMeshModel& source, const triModelMargins& margins,
                                                         double floorZ);
    // Drapes every tab triangle into the model; false when cancelled.
    bool DrapeTabs(const triModelTabList& tabs, utProgressBar* progress);
};
