#pragma once
// The colouring of the simulation model: a 24-bit texture image with one pixel per model cell, set as the model's
// texture, and the cell map, one byte per cell: 0 for material not cut since the last reset, else the texture slot
// (1..255) of the toolpath that last changed the cell. Uncut cells and cells of toolpaths without a colour of their
// own show the material (the solid material colour, or the material texture picture of the settings); cells of
// toolpaths with a colour show that colour in fill mode 2.
//
// Every repaint walks all cells (up to four million) on the user-interface thread; a toolpath colour change only
// the cells of its slot.

#include "util/utColour.h"

#include <cstdint>

class cmMeshModel;
class geByteGrid;
class y3dTextureImage;

// The texture image and the cell map of the simulation model; null before CreateSimulationTexture.
y3dTextureImage* GetSimulationTextureImage();
geByteGrid* GetSimulationCellMap();
// Deletes the texture image and the cell map (detached from the model first).
void FreeSimulationTextures();
// A new texture image and cell map (all 0) of the simulation model's cell counts, set as its texture, then
// everything painted; false without a model or when either cannot be made (both freed then).
bool CreateSimulationTexture();
// Paints the material: with `onlyMaterialCells` only cells of slot 0 (and, with a texture picture, of toolpaths
// without a colour), else every cell. Made first when missing; false without a model or when the material's
// texture file does not load (the image left as it was).
bool PaintSimulationTexture(bool onlyMaterialCells);
// The cells of the slot get the material look; false without image or map, for slot 0, or when the texture
// file does not load.
bool PaintCellsWithMaterial(uint8_t slot);
// The cells of the slot get the colour (colour mode 0: the material look); false without image or map or for
// slot 0.
bool PaintToolpathCells(uint8_t slot, COLORREF colour, int colourMode);
// Fill mode 2 over every cell: the material for slot 0 and toolpaths without a colour, each toolpath's colour for
// its slot; a slot no listed toolpath holds is set back to 0 in the map. False without image or map, or when the
// material's texture file does not load.
bool PaintToolpathColours();
// Every cell whose heights in the two models differ by more than 0.00001 (as floats) takes the slot in the cell
// map. False unless both models and the map exist, the models have the same grid and the map their size.
bool MarkChangedCells(const cmMeshModel* before, const cmMeshModel* after, uint8_t slot);
// Resets the simulation model to the uncut material at the job's surface and repaints it: the map cleared, the
// material painted (the texture made in fill mode 2 when missing), the model filled and redrawn.
void RefreshSimulationDisplay();
// Simulates the toolpath of the manager at the index into the simulation model (the model copied first) and, in
// fill mode 2, colours the cells it changed. False without a 3D view (after a beep), or when the toolpath could
// not be simulated.
bool SimulateOneToolpath(int index);
