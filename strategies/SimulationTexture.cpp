/*
 * Colours the simulation model through a picture with one pixel per height cell and a map with one
 * byte per cell. The byte is the texture slot of the toolpath that last changed the cell, 0
 * meaning untouched material. SimulateOneToolpath copies the heights, lets the toolpath cut, marks
 * the cells whose heights differ and, when toolpath colours are shown, paints them. The other
 * painters look up the map to decide which pixels to write, so map and picture must have the same
 * size. The model holds a plain pointer to the picture and has to be detached before it is freed.
 */
#include "strategies/SimulationTexture.h"

#include "geometry/vdGeomUtils.h"
#include "geometry/y3dGraphicsView.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "strategies/SimulationModel.h"
#include "strategies/SimulationSettings.h"
#include "strategies/StrategyHost.h"
#include "strategies/ToolpathPosSetup.h"
#include "util/utSoundSink.h"
#include "view3d/rlfDrawableRelief.h"
#include "view3d/y3dDrawableList.h"
#include "view3d/y3dTextureImage.h"

#include <array>
#include <cmath>
#include <memory>

namespace {

// Cells whose heights differ by more than this (as floats) were changed by a toolpath.
constexpr float kChangedHeight = 0.00001f;

// The state owns both parts. The drawable is given the image's bare address, so the image must not
// be replaced while it is still set there.
struct TextureState
{
    std::unique_ptr<y3dTextureImage> image;
    std::unique_ptr<geByteGrid> cellMap;
};

TextureState& State()
{
    static TextureState state;
    return state;
}

bool HasImageAndMap()
{
    const TextureState& s = State();
    // The size check matters because PaintCells walks both grids with the map's width and height
    // alone.
    return s.image && s.image->HasImage() && s.cellMap && s.cellMap->HasCells() &&
           s.cellMap->Width() == s.image->GetImage()->Width() && s.cellMap->Height() == s.image->GetImage()->Height();
}

// The material's texture picture fitted to the cell map's grid; null (after the failure) when the file does not
// load.
std::unique_ptr<y3dTextureImage> LoadBaseTexture(const geByteGrid& map)
{
    auto base = std::make_unique<y3dTextureImage>(GetCurrentMaterialTextureName(), QStringLiteral("BaseTexture"));
    if (!base->HasImage())
        return nullptr;
    // After this, pixel (i, j) of the picture belongs to cell (i, j), so PaintCells can copy
    // without scaling.
    base->FitToGrid(map.Width(), map.Height());
    return base;
}

// Writes the pixel of every cell for which `pick` answers: kKeep leaves it, kMaterial gives the material look,
// any other value is that COLORREF. `pick` may change the cell's map byte.
constexpr uint32_t kKeep = 0xFF000000u;
// Both marks use the top byte, which callers clear in toolpath colours, so no such colour can be
// mistaken for a mark.
constexpr uint32_t kMaterial = 0xFE000000u;

// Callers must have checked HasImageAndMap first, as the image and map are used here without a
// test.
template <class Pick> bool PaintCells(const y3dTextureImage* base, Pick pick)
{
    TextureState& s = State();
    y3dTextureImageDib& dib = *s.image->GetImage();
    geByteGrid& map = *s.cellMap;
    const COLORREF material = GetShadingSettings().materialColour;
    const int w = map.Width();
    const int h = map.Height();
    unsigned char* cells = map.Cells();
    for (int j = 0; j < h; ++j) {
        uint8_t* row = dib.Row(j);
        unsigned char* mapRow = cells + size_t(j) * size_t(w);
        for (int i = 0; i < w; ++i) {
            uint32_t c = pick(mapRow[i]);
            if (c == kKeep)
                continue;
            // Replaced after the test for kKeep, so a material colour is written whatever its top
            // byte holds.
            if (c == kMaterial)
                c = base ? base->GetPixel(i, j) : material;
            uint8_t* p = row + size_t(i) * 3;
            // Pixels are stored blue, green, red: RGB(255, 204, 0) is written as 0, 204, 255.
            p[0] = uint8_t(GetBValue(c));
            p[1] = uint8_t(GetGValue(c));
            p[2] = uint8_t(GetRValue(c));
        }
    }
    return true;
}

// The base texture when the material is a picture (`ok` false when its file does not load), else null.
std::unique_ptr<y3dTextureImage> MaterialPicture(bool& ok)
{
    ok = true;
    // Index 0 is the solid colour and needs no file, so null comes back with `ok` still true.
    if (GetShadingSettings().materialIndex == 0)
        return nullptr;
    std::unique_ptr<y3dTextureImage> base = LoadBaseTexture(*State().cellMap);
    ok = base != nullptr;
    return base;
}

// One row of a tile: the cells whose heights differ by more than the threshold take the slot. A null row is a
// constant tile's value. Full rows of 16 cells take the fixed-length loops, which the compiler unrolls.
template <int N> void MarkCells(const float* a, float ac, const float* b, float bc, unsigned char* row, int n, uint8_t slot)
{
    const int count = N > 0 ? N : n;
    if (a && b) {
        for (int c = 0; c < count; ++c)
            row[c] = std::fabs(a[c] - b[c]) > kChangedHeight ? slot : row[c];
    } else if (a) {
        for (int c = 0; c < count; ++c)
            row[c] = std::fabs(a[c] - bc) > kChangedHeight ? slot : row[c];
    } else {
        // Reached with `a` null, and `b` must then be a real row; MarkChangedCells settles tiles
        // that are constant on both sides before it gets here.
        for (int c = 0; c < count; ++c)
            row[c] = std::fabs(ac - b[c]) > kChangedHeight ? slot : row[c];
    }
}

void MarkRow(const float* a, float ac, const float* b, float bc, unsigned char* row, int n, uint8_t slot)
{
    // Shorter rows occur in the last tile column when the map's width is not a multiple of the
    // tile edge.
    if (n == cmMeshTile::kEdge)
        MarkCells<cmMeshTile::kEdge>(a, ac, b, bc, row, n, slot);
    else
        MarkCells<0>(a, ac, b, bc, row, n, slot);
}

} // namespace

y3dTextureImage* GetSimulationTextureImage()
{
    return State().image.get();
}

geByteGrid* GetSimulationCellMap()
{
    return State().cellMap.get();
}

void FreeSimulationTextures()
{
    TextureState& s = State();
    if (s.image) {
        // Comparing the pointers leaves a different texture on the model alone.
        if (rlfDrawableRelief* model = GetSimulationModel(); model && model->GetTexture() == s.image.get())
            model->RemoveTexture();
    }
    s.image.reset();
    s.cellMap.reset();
}

bool CreateSimulationTexture()
{
    TextureState& s = State();
    // Looked up before the state is cleared, since the look itself can free the textures or remake
    // the model.
    rlfDrawableRelief* model = GetSimulationModel();
    s.cellMap.reset();
    if (s.image) {
        if (model && model->GetTexture() == s.image.get())
            model->RemoveTexture();
        s.image.reset();
    }
    if (!model)
        return false;
    const int cx = model->GetCellsX();
    const int cy = model->GetCellsY();
    s.image = std::make_unique<y3dTextureImage>(cx, cy);
    s.cellMap = std::make_unique<geByteGrid>(cx, cy);
    // Both parts are needed. With one missing, PaintSimulationTexture would find no usable pair
    // and call back here.
    if (!s.image->HasImage() || !s.cellMap->HasCells()) {
        s.image.reset();
        s.cellMap.reset();
        return false;
    }
    model->SetTexture(s.image.get());
    // When the material's picture does not load this returns false, but the new image and map stay
    // in place.
    return PaintSimulationTexture(false);
}

bool PaintSimulationTexture(bool onlyMaterialCells)
{
    // Made first when missing: a new map holds slot 0 only, so its first painting is the whole picture.
    if (!HasImageAndMap())
        return CreateSimulationTexture();
    TextureState& s = State();
    const SimulationShadingSettings& settings = GetShadingSettings();
    if (settings.materialIndex == 0) {
        if (!onlyMaterialCells) {
            // Covers the whole picture, toolpath cells included, without looking at the map.
            s.image->FillColour(settings.materialColour);
            return true;
        }
        return PaintCells(nullptr, [](unsigned char slot) { return slot == 0 ? kMaterial : kKeep; });
    }
    bool ok = true;
    std::unique_ptr<y3dTextureImage> base = MaterialPicture(ok);
    if (!ok)
        return false;
    if (!onlyMaterialCells)
        return PaintCells(base.get(), [](unsigned char) { return kMaterial; });
    // One flag for each value a map byte can have. Besides untouched cells, the slots of toolpaths
    // with colour mode 0 show the material, so they are repainted too; other slots keep their
    // pixels.
    std::array<bool, 256> paintable{};
    paintable[0] = true;
    const mcToolpathManager& manager = mcGetToolpathManager();
    for (int i = 0; i < manager.GetCount(); ++i) {
        const mcToolpath* t = manager.GetToolpath(i);
        if (t->GetSimulationColourMode() == 0)
            paintable[t->GetSimulationTextureSlot()] = true;
    }
    return PaintCells(base.get(), [&paintable](unsigned char slot) { return paintable[slot] ? kMaterial : kKeep; });
}

bool PaintCellsWithMaterial(uint8_t slot)
{
    // Slot 0 is refused because it marks untouched material and not a toolpath.
    if (!HasImageAndMap() || slot == 0)
        return false;
    bool ok = true;
    std::unique_ptr<y3dTextureImage> base = MaterialPicture(ok);
    if (!ok)
        return false;
    return PaintCells(base.get(), [slot](unsigned char cell) { return cell == slot ? kMaterial : kKeep; });
}

bool PaintToolpathCells(uint8_t slot, COLORREF colour, int colourMode)
{
    if (!HasImageAndMap() || slot == 0)
        return false;
    if (colourMode == 0)
        return PaintCellsWithMaterial(slot);
    // Clears the top byte so that the colour cannot equal kKeep or kMaterial.
    const uint32_t c = colour & 0x00FFFFFFu;
    return PaintCells(nullptr, [slot, c](unsigned char cell) { return cell == slot ? c : kKeep; });
}

bool PaintToolpathColours()
{
    if (!HasImageAndMap())
        return false;
    // Per slot: kMaterial, a colour, or kKeep for a slot no toolpath holds (set back to 0).
    std::array<uint32_t, 256> look;
    look.fill(kKeep);
    look[0] = kMaterial;
    const mcToolpathManager& manager = mcGetToolpathManager();
    for (int i = 0; i < manager.GetCount(); ++i) {
        const mcToolpath* t = manager.GetToolpath(i);
        const uint8_t slot = t->GetSimulationTextureSlot();
        // If two toolpaths share a slot, the later one in the manager's order decides its look.
        if (slot != 0)
            look[slot] = t->GetSimulationColourMode() == 0 ? kMaterial : (t->GetSimulationColour() & 0x00FFFFFFu);
    }
    bool ok = true;
    // Loaded before the painting starts, so a missing picture leaves both pixels and map bytes
    // unchanged.
    std::unique_ptr<y3dTextureImage> base = MaterialPicture(ok);
    if (!ok)
        return false;
    return PaintCells(base.get(), [&look](unsigned char& slot) {
        const uint32_t c = look[slot];
        // The byte is taken by reference, so this edits the map itself. The pixel is left as it is
        // in this pass.
        if (c == kKeep)
            slot = 0;
        return c;
    });
}

bool MarkChangedCells(const cmMeshModel* before, const cmMeshModel* after, uint8_t slot)
{
    geByteGrid* map = State().cellMap.get();
    // The tile loop needs equal grids on both models and a map of the same size; otherwise nothing
    // is marked. Cells that did not change keep the slot of an earlier toolpath, and the result is
    // true even when no cell changed.
    if (!before || !after || !map || !map->HasCells() || !before->HasTiles() || !after->HasTiles() ||
        !before->HasSameGrid(after) || map->Width() != after->GetCellsX() || map->Height() != after->GetCellsY())
        return false;
    const int w = map->Width();
    const int h = map->Height();
    unsigned char* cells = map->Cells();
    constexpr int edge = cmMeshTile::kEdge;
    // Tile by tile: two constant tiles decide all their cells at once.
    for (int ty = 0; ty * edge < h; ++ty) {
        const int j0 = ty * edge;
        // The last tiles may reach past the map. With an edge of 16 and a width of 40, the third
        // tile column covers cells 32 to 39, so rows of 8 are compared there.
        const int j1 = std::min(h, j0 + edge);
        for (int tx = 0; tx * edge < w; ++tx) {
            const int i0 = tx * edge;
            const int i1 = std::min(w, i0 + edge);
            const cmMeshTile& a = before->GetTile(tx, ty);
            const cmMeshTile& b = after->GetTile(tx, ty);
            if (!a.values && !b.values) {
                if (std::fabs(a.constant - b.constant) > kChangedHeight)
                    for (int j = j0; j < j1; ++j)
                        std::fill(cells + size_t(j) * w + i0, cells + size_t(j) * w + i1, slot);
                continue;
            }
            for (int j = j0; j < j1; ++j) {
                unsigned char* row = cells + size_t(j) * w + i0;
                // Rows inside a tile lie a full edge apart, even where just part of the tile is on
                // the map.
                const int r = (j - j0) * edge;
                MarkRow(a.values ? a.values + r : nullptr, a.constant, b.values ? b.values + r : nullptr, b.constant,
                        row, i1 - i0, slot);
            }
        }
    }
    return true;
}

void RefreshSimulationDisplay()
{
    if (!HasSimulation())
        return;
    rlfDrawableRelief* model = GetSimulationModel();
    const float thickness = float(GetMaterialThickness());
    // Z of the uncut top: for material 20 thick it is 0 when zero is on the surface, else 20.
    const float surface = IsMaterialZeroOnSurface() ? 0.0f : thickness;
    TextureState& s = State();
    // Cleared before painting, because the model becomes uncut below and old slots would no longer
    // match its heights.
    if (s.cellMap)
        s.cellMap->Clear();
    // Toolpath colours need a picture, so one is made here when missing; the other modes repaint
    // one that exists.
    if (GetShadingSettings().fillMode == 2) {
        if (s.image)
            PaintSimulationTexture(false);
        else
            CreateSimulationTexture();
    } else if (s.image) {
        PaintSimulationTexture(false);
    }
    model->SetMaterialZ(surface, thickness);
    model->Fill(surface, true);
    // Painting an existing image does not attach it to the model, so that is done here.
    if (s.image && s.image->HasImage())
        model->SetTexture(s.image.get());
    model->OnChanged(false);
    y3dGetDrawableList()->RedrawView();
}

bool SimulateOneToolpath(int index)
{
    y3dGraphicsView* view = y3dGetDrawableList()->GetView();
    if (!view) {
        GetStrategyHost().Show3dView();
        // Asked again because the host may have opened a view; without one the simulation stops
        // with a beep.
        view = y3dGetDrawableList()->GetView();
    }
    if (!view) {
        utBeep(3000, 500);
        return false;
    }
    rlfDrawableRelief* model = HasSimulation() ? GetSimulationModel() : nullptr;
    if (!model)
        return false;
    // Must come before the cut, as the copy is the "before" side of the comparison. If it fails
    // the toolpath is still simulated, but no cells are marked or painted.
    CopySimulationModel();
    mcToolpathManager& manager = mcGetToolpathManager();
    const bool result = manager.SimulateToolpath(index, model, view, GetShadingSettings().drawTool);
    const mcToolpath* t = manager.GetToolpath(index);
    // The order of the tests matters: cells are marked in every fill mode, so that the map is
    // ready for a later PaintToolpathColours, while painting and redrawing happen in mode 2 alone.
    if (t && MarkChangedCells(GetSimulationCopy(), model, t->GetSimulationTextureSlot()) &&
        GetShadingSettings().fillMode == 2 &&
        PaintToolpathCells(t->GetSimulationTextureSlot(), t->GetSimulationColour(), t->GetSimulationColourMode()))
        view->InvalidateView(true);
    // Reports the simulation itself; failing to mark or paint does not change it.
    return result;
}
