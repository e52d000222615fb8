/*
 * Keeps the relief drawable that toolpaths are cut into, the copy taken for comparison, and the
 * job and block they belong to. The getters go through CurrentModels, which drops models of
 * another job and remakes them when the block has changed, so even a plain look can free or
 * replace a model. Creation sizes a grid, allocates, stores the model, then resets it through
 * RefreshSimulationDisplay. Freeing a model also frees the simulation textures, whose image the
 * model may still point to. Pointers from the getters should therefore not be kept across calls.
 */
#include "strategies/SimulationModel.h"

#include "geometry/geBox3.h"
#include "geometry/gePoint3.h"
#include "machining/mcMaterialBlock.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/SimulationSettings.h"
#include "strategies/SimulationTexture.h"
#include "strategies/StrategyHost.h"
#include "strategies/ToolpathPosSetup.h"
#include "view3d/rlfDrawableRelief.h"
#include "view3d/y3dDrawableList.h"

#include <algorithm>
#include <cmath>

namespace {

using SimulationModels = SimulationModelStore;

SimulationModels& Models()
{
    // The host's store wins; the static one serves when the host has none.
    if (SimulationModelStore* store = GetStrategyHost().GetSimulationStore())
        return *store;
    static SimulationModels models;
    return models;
}

void FreeModels(SimulationModels& m)
{
    // The model leaves first, so that the texture state finds none to detach from while it is freed.
    std::unique_ptr<rlfDrawableRelief> model = std::move(m.model);
    m.copy.reset();
    m.document = nullptr;
    if (model) {
        model->RemoveTexture();
        // The list has to let go of the drawable before the local pointer destroys it at the end
        // of this function.
        y3dGetDrawableList()->RemoveDrawable(model.get(), true);
    }
    FreeSimulationTextures();
}

bool SameBox(const geBox3& a, const geBox3& b)
{
    // Exact comparison is enough, because the stored box is a plain copy of the block's box at the
    // time the model was stored.
    return a.MinX() == b.MinX() && a.MinY() == b.MinY() && a.MinZ() == b.MinZ() && a.MaxX() == b.MaxX() &&
           a.MaxY() == b.MaxY() && a.MaxZ() == b.MaxZ();
}

// The models, freed first when they belong to a job that is no longer the open one, and made again over the
// job's block (uncut) when the block changed under them.
SimulationModels& CurrentModels()
{
    SimulationModels& m = Models();
    if (!m.model)
        return m;
    if (GetStrategyHost().GetDocument() != m.document) {
        FreeModels(m);
    } else if (!SameBox(mcGetMaterialBlock().GetBox(), m.block)) {
        // Read before FreeModels, which frees the image this tests.
        const bool textured = GetSimulationTextureImage() != nullptr;
        FreeModels(m);
        if (CreateSimulationModel() && textured)
            CreateSimulationTexture();
    }
    return m;
}

} // namespace

bool GetModelGrid(geBox3& box, int& cellsX, int& cellsY, int requestedCells)
{
    cellsX = 0;
    cellsY = 0;
    box = mcGetMaterialBlock().GetBox();
    if (box.IsInvalid())
        return false;
    const double w = box.XLength();
    const double h = box.YLength();
    // Written as a negation so that a NaN size is refused along with zero and negative ones.
    if (!(w > 0) || !(h > 0))
        return false;
    const int quality = GetShadingSettings().quality;
    const double budget = requestedCells > 49999 ? double(requestedCells)
                          : quality == 1         ? 2000000.0
                          : quality == 2         ? 4000000.0
                                                 : 1000000.0;
    // With this cell size (w / c) x (h / c) equals the budget. A 200 x 100 block 20 thick at one
    // million cells gives c = 0.1414, a margin of int(4.94 + 0.5) + 2 = 7 cells, and a grid of
    // 1428 x 721.
    const double c = w / std::sqrt(budget * w / h);
    const double tan2 = std::tan(2.0 * M_PI / 180.0);
    const int m = std::min(100, int(tan2 * box.ZLength() / c + 0.5) + 2);
    box = geBox3(gePoint3(box.MinX() - m * c, box.MinY() - m * c, box.MinZ()),
                 gePoint3(box.MaxX() + m * c, box.MaxY() + m * c, box.MaxZ()));
    cellsX = 2 * m + int(w / c + 0.5);
    cellsY = 2 * m + int(h / c + 0.5);
    return true;
}

rlfDrawableRelief* GetSimulationModel()
{
    return CurrentModels().model.get();
}

cmMeshModel* GetSimulationCopy()
{
    SimulationModels& m = CurrentModels();
    return m.model ? m.copy.get() : nullptr;
}

bool HasSimulation()
{
    return GetStrategyHost().GetDocument() && GetSimulationModel();
}

bool CreateSimulationModel()
{
    if (!GetStrategyHost().GetDocument())
        return false;
    geBox3 box;
    int cx = 0;
    int cy = 0;
    if (!GetModelGrid(box, cx, cy, 0))
        return false;
    auto model = std::make_unique<rlfDrawableRelief>(cx, cy, box.XLength(), box.YLength());
    // Tested before the store is touched, so a failed allocation here leaves the stored model as
    // it was.
    if (!model->HasTiles())
        return false;
    // The corner is that of the grown box, so the margin cells lie outside the block.
    model->SetOffset(box.MinX(), box.MinY(), 0.0);
    SetSimulationModel(std::move(model));
    RefreshSimulationDisplay();
    return true;
}

void FreeSimulationStore(SimulationModelStore& store)
{
    FreeModels(store);
}

void SetSimulationModel(std::unique_ptr<rlfDrawableRelief> model)
{
    StoreSimulationModel(Models(), std::move(model));
}

void StoreSimulationModel(SimulationModelStore& m, std::unique_ptr<rlfDrawableRelief> model)
{
    FreeModels(m);
    if (!model)
        return;
    m.model = std::move(model);
    m.document = GetStrategyHost().GetDocument();
    // Job and block must be recorded before anything looks the model up again; otherwise
    // CurrentModels would take the new model for an outdated one.
    m.block = mcGetMaterialBlock().GetBox();
    y3dGetDrawableList()->AddDrawable(m.model.get(), false, true);
}

void DeleteSimulationModel()
{
    FreeModels(Models());
}

bool CopySimulationModel()
{
    SimulationModels& m = CurrentModels();
    if (!m.model)
        return false;
    // A failed clone also drops the previous copy, so no outdated heights remain to compare with.
    m.copy = m.model->Clone(true);
    return m.copy != nullptr;
}

void ShowSimulationModel()
{
    if (rlfDrawableRelief* model = HasSimulation() ? GetSimulationModel() : nullptr)
        model->SetVisible(true, true);
}

void HideSimulationModel()
{
    if (rlfDrawableRelief* model = GetSimulationModel())
        model->SetVisible(false, true);
}
