#pragma once
// Relief roughing of a model inside a material box: the manager holds one triReliefMachiningData per machining
// side and roughs each of them into a toolpath. The roughing calculator builds a manager over the composite model,
// sets its home, runs RunAllSides and takes the top side's toolpath (GetSideToolpath(0, true)). The manager lives
// for one calculation; a side keeps its last toolpath until the next run or until it is taken.

#include "geometry/geBox3.h"
#include "geometry/gePoint3.h"
#include "view3d/relief/triReliefMachiningData.h"
#include "view3d/triMachiningData.h"

#include <memory>
#include <vector>

class cmMeshModel;
class fwObject;
class mcTool;
class mcToolpath;
class triModelTabList;
class vdContourGroup;

class triReliefMachiningManager
{
public:
    // Builds the top side with the same arguments and keeps it when its working model could be made. The model,
    // boundary, tabs and hints are only read (copies are kept); the three objects are taken over. Tabs are draped
    // under a progress bar whose Cancel leaves no side.
    triReliefMachiningManager(const cmMeshModel* model, const geBox3& materialBox, int boundaryMode,
                              const vdContourGroup* boundary, double floorZ, const triModelMargins& margins,
                              const triModelTabList* tabs, fwObject* owned1, fwObject* owned2, fwObject* owned3,
                              const triMC_HintList* hints);
    ~triReliefMachiningManager();
    triReliefMachiningManager(const triReliefMachiningManager&) = delete;
    triReliefMachiningManager& operator=(const triReliefMachiningManager&) = delete;

    // Roughs every side (under a progress bar captioned by string 339 with a Cancel button). False for a null
    // tool, allowance < 0, safeGap <= 0 or other settings AreRoughingSettingsUsable refuses (nothing run), and
    // when no side produced a toolpath. Each result goes to
    // the 3D view's drawable list, hidden, and is kept by its side.
    bool RunAllSides(mcTool* tool, double allowance, double rasterAngle, double safeGap, double tolerance, bool zLevel,
                     int clearing, int profilePass);
    // The side's toolpath or null; with `take` the side forgets it and the caller owns it.
    mcToolpath* GetSideToolpath(int sideCode, bool take);
    // The index of the side with the code, or -1.
    int FindSide(int sideCode) const;
    // Every side deletes its toolpath.
    void DropSideToolpaths();
    // Deletes all sides.
    void Clear();

    int GetSideCount() const { return int(sides.size()); }
    triReliefMachiningData* GetSide(int index) const;

    triMachiningDepths depths;
    std::vector<std::unique_ptr<triReliefMachiningData>> sides;
    std::unique_ptr<fwObject> spare; // freed with the sides
    // The home position the toolpaths start from; unset until the caller sets it.
    gePoint3 home = gePoint3().SetInvalid();
};
