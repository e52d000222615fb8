#pragma once
// The job's simulation height models: the relief drawable the toolpaths are cut into for the 3D view, and the copy
// of it taken before each simulated toolpath (the second simulation slot), whose difference tells which cells
// the toolpath changed. The model is made over the job's material block at the simulation quality, shown in the
// process-wide 3D drawable list, and belongs to the job it was made for: once another job (or none) is open it
// counts as gone and is freed at the next look; when the job's material block changed under it, it is made again
// over the new block, uncut.
//
// User-interface thread only.

#include <memory>

class cmMeshModel;
class rlfDrawableRelief;

// The cells of a new simulation model over a block of width x height: about two million for quality 1, four
// million for 2 and one million for 0 and any other value, in the block's aspect ratio, at least 2 each way.
void GetSimulationGridSize(double width, double height, int quality, int& cellsX, int& cellsY);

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

// Removes the offcuts of a cut model: cells at or below `level` part the material; every cell above it that is
// joined to the grid's border through such cells (sideways, not diagonally) becomes `unsetHeight`. False without
// tiles or when the mask cannot be allocated.
bool RemoveSimulationOffcuts(cmMeshModel& model, float level, float unsetHeight);
