/*
 * Prepares the height model that one side of a relief is machined from. The constructor copies the
 * source, widened by margins if there are some, drapes the tabs onto the copy, then moves its base
 * to the floor so that height 0 means the floor. Each step works on the result of the one before,
 * and the source is left unchanged. When a step fails or the user cancels, model stays null, which
 * is how a caller can tell.
 */
#include "view3d/relief/triReliefMachiningData.h"

#include "geometry/geFunctions.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdDrawableContourGroup.h"
#include "machining/mcToolpath.h"
#include "platform/fw/fwObject.h"
#include "resources/kfxStringTable.h"
#include "util/utProgressBar.h"
#include "view3d/cmMeshModel.h"
#include "view3d/triModel.h"

#include <cmath>

namespace {

// A widened grid needs at least this many cells each way.
constexpr int kMinWidenedCells = 10;
// The most cells a margin may add on one side: far beyond any model, within int range.
constexpr double kMaxMarginCells = 1 << 20;

struct SideString
{
    int code;
    unsigned caption;
    unsigned name;
};
constexpr SideString kSideStrings[] = {
    {triMC_SideData::sideTop, 578, 579},  {triMC_SideData::sideBottom, 580, 581}, {triMC_SideData::sideFront, 582, 583},
    {triMC_SideData::sideBack, 584, 585}, {triMC_SideData::sideRotary, 339, 586},
};

// Null for a code outside the table; the caption then falls back to a visible marker and the
// toolpath name to an empty string.
const SideString* FindSideString(int code)
{
    for (const SideString& s : kSideStrings)
        if (s.code == code)
            return &s;
    return nullptr;
}

// A margin as whole cells; false when it is not a finite number of cells within range.
bool MarginCells(double margin, double cellSize, int& cells)
{
    // Margins snap to the cell grid: 1.2 at a cell size of 0.5 is 2.4 cells, rounded to 2, so the
    // margin becomes 1.0. Negative margins give negative counts.
    const double n = std::round(margin / cellSize);
    // Checked before the cast, since converting a NaN or an out-of-range double to int is
    // undefined.
    if (!std::isfinite(n) || std::fabs(n) > kMaxMarginCells)
        return false;
    cells = int(n);
    return true;
}

struct DrapeState
{
    cmMeshModel* model;
    utProgressBar* progress;
    int total;
    int count = 0;
    // Starts below 0 so that the first triangle already reports 0 percent.
    int percent = -1;
    bool cancelled = false;
};

bool DrapeOne(const gePoint3& a, const gePoint3& b, const gePoint3& c, void* user)
{
    auto& st = *static_cast<DrapeState*>(user);
    // Where a tab and the relief overlap, the higher surface stays.
    st.model->DrapeTriangle(a, b, c, /*keepHigher=*/true);
    ++st.count;
    if (st.progress && st.total > 0) {
        const int percent = int(double(st.count) / st.total * 100.0);
        // Reports only when the whole percentage grows: with 400 triangles, that is at the first
        // one and then at every fourth. Cancelling is noticed only at these reports.
        if (percent > st.percent) {
            st.percent = percent;
            if (!st.progress->SetProgress(percent)) {
                st.cancelled = true;
                return false;
            }
        }
    }
    return true;
}

} // namespace

triReliefMachiningData::triReliefMachiningData(const cmMeshModel* source, const geBox3& materialBox_, int boundaryMode_,
                                               const vdContourGroup* boundary_, double floorZ,
                                               const triModelMargins& margins_, const triModelTabList* tabs,
                                               fwObject* owned1, fwObject* owned2, fwObject* owned3,
                                               const triMC_HintList* hints, utProgressBar* progress)
    : boundaryMode(boundaryMode_), materialBox(materialBox_), machiningBox(materialBox_)
{
    // Ownership is taken before the early returns, so the three objects are freed with this one
    // even when no model is built.
    owned[0].reset(owned1);
    owned[1].reset(owned2);
    owned[2].reset(owned3);
    sideData.sideCode = triMC_SideData::sideTop;
    margins.left = margins_.left;
    margins.right = margins_.right;
    margins.bottom = margins_.bottom;
    margins.top = margins_.top;
    margins.extra = margins_.extra;
    margins.uniform = margins_.uniform;
    margins.margin = margins_.margin;
    margins.flags = margins_.flags;
    matrices[0] = IdentityMatrix3D();
    matrices[1] = IdentityMatrix3D();

    if (hints)
        sideData.MergeHints(*hints);
    if (!source || !source->HasTiles() || !std::isfinite(floorZ))
        return;

    model = margins.HasMargins() ? MakeWidenedModel(*source, margins, floorZ) : source->Clone(true);
    if (!model || !model->HasTiles()) {
        model.reset();
        return;
    }
    if (tabs && !DrapeTabs(*tabs, progress)) {
        model.reset();
        return;
    }

    // Absolute heights stay as they are; the floor becomes the base.
    model->AddHeight(float(double(model->GetBaseZ()) - floorZ));
    // With a base of 2 and a floor of -3, a cell at 1 was just raised by 5 to 6; measured from the
    // new base it is still at 3.
    model->SetOffset(model->GetOriginX(), model->GetOriginY(), floorZ);
    model->OnChanged(false);
    double unused = 0.0;
    // Level 0 is the floor only after the shift above, so this must come after it. Whether the
    // hint exists picks the branch; its value is ignored.
    if (sideData.GetHint(triReliefHint::kUnsetIsFloor, &unused))
        model->ReplaceUnset(0.0f);
    else
        model->RaiseToLevel(0.0f, /*relativeToBase=*/false, /*keepUnset=*/false);

    if (boundary_)
        boundary = std::make_unique<vdDrawableContourGroup>(boundary_->Clone());
    float minZ = 0.0f, maxZ = 0.0f;
    // Taken from the source, before margins, tabs and the floor had their effect; 0 when it has no
    // height range.
    doubles[0] = source->GetModelZRange(minZ, maxZ) ? double(minZ) : 0.0;
}

triReliefMachiningData::~triReliefMachiningData() = default;

QString triReliefMachiningData::GetSideCaption(int sideCode)
{
    const SideString* s = FindSideString(sideCode);
    return s ? kfxLoadString(s->caption) : QStringLiteral("*INVALID SIDE*");
}

QString triReliefMachiningData::GetSideToolpathName(int sideCode)
{
    const SideString* s = FindSideString(sideCode);
    return s ? kfxLoadString(s->name) : QString();
}

void triReliefMachiningData::SetToolpath(mcToolpath* newToolpath)
{
    toolpath.reset(newToolpath);
}

// Builds a new grid with the margins added in whole cells and copies the source into it; a
// negative margin crops that side instead. Returns null when a margin, the cell size or the
// resulting cell count is unusable.
std::unique_ptr<cmMeshModel> triReliefMachiningData::MakeWidenedModel(const cmMeshModel& source,
                                                                      const triModelMargins& m, double floorZ)
{
    const double cx = source.GetCellSizeX(), cy = source.GetCellSizeY();
    const double left = m.uniform ? m.margin : m.left;
    const double right = m.uniform ? m.margin : m.right;
    const double bottom = m.uniform ? m.margin : m.bottom;
    const double top = m.uniform ? m.margin : m.top;
    int nl = 0, nr = 0, nb = 0, nt = 0;
    // Written as !(cx > 0.0) so that a NaN cell size is refused as well as zero and negative ones.
    if (!(cx > 0.0) || !(cy > 0.0) || !MarginCells(left, cx, nl) || !MarginCells(right, cx, nr) ||
        !MarginCells(bottom, cy, nb) || !MarginCells(top, cy, nt))
        return nullptr;
    // Counted in 64 bits so that the product can be compared with the limit before the counts are
    // narrowed to int.
    const int64_t countX = int64_t(source.GetCellsX()) + nl + nr;
    const int64_t countY = int64_t(source.GetCellsY()) + nb + nt;
    if (countX < kMinWidenedCells || countY < kMinWidenedCells || countX * countY > cmMeshModel::kMaxCells)
        return nullptr;
    std::unique_ptr<cmMeshModel> widened =
        source.CreateModel(int(countX), int(countY), double(countX) * cx, double(countY) * cy);
    if (!widened || !widened->HasTiles())
        return nullptr;
    // The origin moves by the same whole cells as the contents, so source cells keep their
    // position: 2 cells of 0.5 on the left move it by -1.0.
    widened->SetOffset(source.GetOriginX() - nl * cx, source.GetOriginY() - nb * cy, source.GetBaseZ());
    // Cell heights are relative to the base, so a floor of -3 over a base of 2 is filled in as -5.
    // The constructor's later shift by 5 brings these cells to 0.
    widened->Fill(float(floorZ - double(source.GetBaseZ())), /*compact=*/true);
    for (int iy = 0; iy < source.GetCellsY(); ++iy) {
        const int ty = iy + nb;
        // Rows cropped by a negative margin fall outside: with nb = -3, source rows 0 to 2 are
        // skipped and row 3 lands in row 0.
        if (ty < 0 || ty >= widened->GetCellsY())
            continue;
        for (int ix = 0; ix < source.GetCellsX(); ++ix) {
            const int tx = ix + nl;
            if (tx >= 0 && tx < widened->GetCellsX())
                widened->SetHeightKeepRange(tx, ty, source.GetHeight(ix, iy));
        }
    }
    // The loop wrote heights without updating the height range, so the range is dropped once here.
    widened->InvalidateZRange();
    widened->OnChanged(false);
    return widened;
}

// False means the user cancelled. The model then holds only part of the tabs, so the constructor
// discards it.
bool triReliefMachiningData::DrapeTabs(const triModelTabList& tabs, utProgressBar* progress)
{
    DrapeState st{model.get(), progress, tabs.CountTriangles()};
    tabs.ForEachTriangle(DrapeOne, &st);
    return !st.cancelled;
}
