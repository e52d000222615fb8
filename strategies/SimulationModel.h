#pragma once
// The job's simulation height models: the relief drawable the toolpaths are cut into for the 3D view, and the copy
// of it taken before each simulated toolpath (the second simulation slot), whose difference tells which cells
// the toolpath changed. The model is made over the job's material block at the simulation quality, shown in the
// process-wide 3D drawable list, and belongs to the job it was made for: once another job (or none) is open it
// counts as gone and is freed at the next look; when the job's material block changed under it, it is made again
// over the new block, uncut.
//
// User-interface thread only.

#include "geometry/geBox3.h"

#include <memory>

class CalculatorDocument;
class cmMeshModel;
class rlfDrawableRelief;

// The simulation models of a job and what they were made for. The application keeps them in the job's model
// manager (StrategyHost::GetSimulationStore); without one a process-wide store stands in.
struct SimulationModelStore
{
    std::unique_ptr<rlfDrawableRelief> model;
    std::unique_ptr<cmMeshModel> copy;
    // The job the models were made for and its block at that time.
    const CalculatorDocument* document = nullptr;
    geBox3 block;
};

// Frees the store's models (the model leaves the 3D drawable list) and the simulation textures.
void FreeSimulationStore(SimulationModelStore& store);
// The store takes `model` (shown in the 3D drawable list) for the open job, in place of its old models.
void StoreSimulationModel(SimulationModelStore& store, std::unique_ptr<rlfDrawableRelief> model);

// The grid of a height model over the job's material block: `box` becomes the block's box grown in X and Y by a
// margin, `cellsX` and `cellsY` the cell counts. Square cells of size c = W / sqrt(budget x W / H), the budget
// being `requestedCells` when above 49999, else the simulation quality's (two million for 1, four for 2, one for
// the rest); the margin m = round(tan(2 degrees) x thickness / c) + 2 cells, at most 100, on every side; cellsX =
// 2m + round(W / c), cellsY = 2m + round(H / c). False (counts 0) while the block has no box.
bool GetModelGrid(geBox3& box, int& cellsX, int& cellsY, int requestedCells);

// The open job's simulation model and its copy; null without a job or model.
rlfDrawableRelief* GetSimulationModel();
cmMeshModel* GetSimulationCopy();
// A job is open and holds a simulation model.
bool HasSimulation();
// Makes the open job's simulation model over its material block at the settings' quality (in place of an old
// one), frees the texture state, shows the model in the 3D drawable list and resets it to the uncut material.
// False without a job, without a material block of some size, or when the grid cannot be allocated.
bool CreateSimulationModel();
// Takes `model` as the open job's simulation model (shown in the 3D drawable list); null deletes the models.
void SetSimulationModel(std::unique_ptr<rlfDrawableRelief> model);
void DeleteSimulationModel();
// Copies the simulation model's heights into the copy (made or remade to the model's grid); false without a
// model or when the copy cannot be allocated.
bool CopySimulationModel();
// With a simulation model: the composite model, when there is one, hidden and the simulation model shown.
void ShowSimulationModel();
// Hides the simulation model (when there is one); the composite model is the view's again.
void HideSimulationModel();
