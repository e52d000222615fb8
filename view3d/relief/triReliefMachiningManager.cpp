/*
 * Holds the machining sides of one relief job, has them roughed and keeps the results for pick-up.
 * The constructor stores the top side only when it came out valid, so an unusable model shows up
 * later as an empty list and a false run result. A run first deletes the toolpaths of the run
 * before, then passes the sides through RoughSide with the shared home point and one progress bar.
 * Each result stays with its side, where it is looked up by side code.
 */
#include "view3d/relief/triReliefMachiningManager.h"

#include "engines/vdProgress.h"
#include "machining/mcTool.h"
#include "machining/mcToolpath.h"
#include "platform/fw/fwObject.h"
#include "resources/kfxStringTable.h"
#include "view3d/cmMeshModel.h"
#include "view3d/relief/triReliefRoughing.h"
#include "view3d/triModel.h"
#include "view3d/y3dDrawableList.h"

#include <cmath>

namespace {
constexpr unsigned kCalculatingCaption = 339; // "A calcular ..."
} // namespace

triReliefMachiningManager::triReliefMachiningManager(const cmMeshModel* model, const geBox3& materialBox,
                                                     int boundaryMode, const vdContourGroup* boundary, double floorZ,
                                                     const triModelMargins& margins, const triModelTabList* tabs,
                                                     fwObject* owned1, fwObject* owned2, fwObject* owned3,
                                                     const triMC_HintList* hints)
{
    // Draping many tab triangles takes a while: it shows a bar whose Cancel leaves the side without a model.
    std::unique_ptr<vdProgress> progress;
    // Without tab triangles no bar is made and the side is built with a null progress pointer.
    if (tabs && tabs->CountTriangles() > 0)
        progress = std::make_unique<vdProgress>(kfxLoadString(kCalculatingCaption));
    auto top = std::make_unique<triReliefMachiningData>(model, materialBox, boundaryMode, boundary, floorZ, margins,
                                                        tabs, owned1, owned2, owned3, hints, progress.get());
    if (top->IsValid())
        sides.push_back(std::move(top));
}

triReliefMachiningManager::~triReliefMachiningManager()
{
    Clear();
}

bool triReliefMachiningManager::RunAllSides(mcTool* tool, double allowance, double rasterAngle, double safeGap,
                                            double tolerance, bool zLevel, int clearing, int profilePass)
{
    if (!tool || !AreRoughingSettingsUsable(allowance, rasterAngle, safeGap, tolerance))
        return false;
    // Happens after the settings check, so a refused call leaves the earlier toolpaths in place.
    DropSideToolpaths();
    vdProgress progress(kfxLoadString(kCalculatingCaption));
    bool any = false;
    for (const auto& side : sides) {
        if (!side)
            break;
        std::unique_ptr<mcToolpath> result(RoughSide(side.get(), tool, allowance, rasterAngle, safeGap, tolerance,
                                                     zLevel, clearing, profilePass, home, &progress));
        // An empty result is deleted here and its side stays without a toolpath, while the
        // remaining sides still run.
        if (!result || result->IsEmpty())
            continue;
        // The list gets the plain pointer first; ownership moves to the side two statements later.
        y3dGetDrawableList()->AddDrawable(result.get(), /*redraw=*/true, /*atFront=*/false);
        result->SetVisible(false, false);
        side->SetToolpath(result.release());
        any = true;
    }
    return any;
}

mcToolpath* triReliefMachiningManager::GetSideToolpath(int sideCode, bool take)
{
    const int index = FindSide(sideCode);
    if (index < 0)
        return nullptr;
    // Codes are not positions in the list, hence the lookup; taking leaves the side with none, so
    // a second take returns null.
    return take ? sides[size_t(index)]->TakeToolpath() : sides[size_t(index)]->GetToolpath();
}

int triReliefMachiningManager::FindSide(int sideCode) const
{
    for (size_t i = 0; i < sides.size(); ++i)
        if (sides[i] && sides[i]->GetSideCode() == sideCode)
            return int(i);
    return -1;
}

void triReliefMachiningManager::DropSideToolpaths()
{
    for (const auto& side : sides)
        if (side)
            side->SetToolpath(nullptr);
}

void triReliefMachiningManager::Clear()
{
    sides.clear();
    spare.reset();
}

triReliefMachiningData* triReliefMachiningManager::GetSide(int index) const
{
    return index >= 0 && index < int(sides.size()) ? sides[size_t(index)].get() : nullptr;
}
