// Height queries of the component nodes, the combination of a tree into a height model and the preview pictures
// of single nodes.

#include "geometry/geFunctions.h"
#include "util/utMessageBox.h"
#include "util/utProgressBar.h"
#include "view3d/cmGroupNode.h"
#include "view3d/cmInstanceNode.h"
#include "view3d/cmMeshModel.h"
#include "view3d/cmModelNode.h"
#include "view3d/y3dTextureImage.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// Compared exactly, so the marker must travel unchanged: every scaling or offset below comes after
// a test against it.
constexpr float kUnset = kComponentUnsetHeight;
constexpr COLORREF kNoColour = cmObjectNodeProperties::kNoColour;

// The height of a plane above (x, y); 0 for a vertical plane.
float PlaneHeight(const gePlane& plane, const gePoint2& p)
{
    if (plane.normal.z == 0.0)
        return 0.0f;
    // The plane equation solved for z. Length and sign of the normal cancel in the division, so
    // the unnormalised fade normal serves as well as the normalised tilt normal.
    return float((plane.d - plane.normal.x * p.x - plane.normal.y * p.y) / plane.normal.z);
}

// The colour a node passes on: its own, the one below it, or what its content gave.
COLORREF NodeColour(const cmObjectNodeProperties& node, const COLORREF* below, COLORREF content)
{
    if (node.colourMode == cmObjectNodeProperties::colourOwn)
        return node.colour;
    // Without a colour from below, this mode falls through to the content's colour, as the texture
    // and children modes do.
    if (node.colourMode == cmObjectNodeProperties::colourBelow && below)
        return *below;
    return content;
}

// Preview palette: index 0 marks pixels without height; the heights spread over kFirstIndex..255.
constexpr int kPreviewSteps = 245;
// Levels 0 to 245 land on 5 to 250, so a real height never gets the index of an empty pixel.
constexpr int kFirstIndex = 5;
constexpr int kFlatIndex = 100;
constexpr double kMinPreviewSize = 0.001;
constexpr QRgb kPreviewTransparent = qRgba(0, 255, 0, 0);

// Columns and rows of a sampling of the box with about `budget` pixels, and the pixel size.
bool PreviewSizing(const geBox2& box, int budget, double& pixel, int& columns, int& rows)
{
    const double w = box.XLength();
    const double h = box.YLength();
    // This equals the square root of w * h / budget. A box of 200 by 100 with a budget of 5000
    // gives a pixel size of 2, hence 100 columns and 50 rows.
    pixel = w / std::sqrt(double(budget) / (h / w));
    if (!std::isfinite(pixel) || pixel <= 0.0)
        return false;
    const double c = w / pixel + 0.5;
    const double r = h / pixel + 0.5;
    // Refuses a box so thin that one side rounds to no pixels. With each side at least half a
    // pixel, rounding at most doubles it, hence the bound of four times the budget. The negated
    // form also refuses NaN.
    if (!(c >= 1.0 && r >= 1.0 && c * r <= 4.0 * budget + 4.0))
        return false;
    columns = int(c);
    rows = int(r);
    return true;
}

} // namespace

// Folds one height onto the running one. With z = 5, h = 2, scale 2 and offset 1 the placed height
// is 5: adding gives 10, subtracting 0 and multiplying 25, while both merge modes keep z and its
// colour because equal heights do not replace each other.
float cmObjectNode::CombineHeight(float z, float h, int mode, float scale, float offset, COLORREF nodeColour,
                                  COLORREF* colour)
{
    if (h == kUnset)
        return z;
    float placed = h * scale;
    placed = placed + offset;
    float result = z;
    bool taken = false;
    switch (mode) {
    case combineAdd:
        result = z == kUnset ? placed : z + placed;
        taken = true;
        break;
    case combineSubtract:
        // Over an empty point the running height counts as 0, so subtracting leaves a negative
        // height there.
        result = z == kUnset ? -placed : z - placed;
        taken = true;
        break;
    case combineMergeHigh:
        if (z == kUnset || z < placed) {
            result = placed;
            taken = true;
        }
        break;
    case combineMergeLow:
        if (z == kUnset || z > placed) {
            result = placed;
            taken = true;
        }
        break;
    case combineMultiply:
        // There is nothing to multiply over an empty point, so it stays empty. This mode never
        // changes the colour.
        result = z == kUnset ? z : z * placed;
        break;
    default:
        break;
    }
    if (taken && colour && nodeColour != kNoColour)
        *colour = nodeColour;
    return result;
}

void cmObjectNode::ApplyTiltAndFade(float* h, float* offset, const gePoint2& local) const
{
    if (*h == kUnset)
        return;
    if (IsFadeActive()) {
        // The fade comes first and leaves the tilt unweakened: h = 10 and offset 4 with a factor
        // of 0.5 and a tilt height of 3 give h = 8 and offset 2.
        const float a = std::clamp(PlaneHeight(*fadePlane, local), 0.0f, 1.0f);
        *h *= a;
        *offset *= a;
    }
    if (IsTiltActive())
        *h += PlaneHeight(*tiltPlane, local);
}

float cmObjectNode::GetHeight(const gePoint2& p, float z, COLORREF* colour, bool includeHidden, bool selectedOnly) const
{
    // The parent test exempts the root, which need not be selected itself. `box` is in parent
    // coordinates like p, so it is tested before the mapping; an outdated box would cut off
    // heights.
    if (!IsVisible() || (selectedOnly && !selected && parent) || !box.IsInsideOrOn(p, 0.0))
        return z;
    return GetLocalHeight(inverse * p, z, colour, includeHidden, selectedOnly);
}

float cmObjectNode::GetLocalHeight(const gePoint2&, float z, COLORREF*, bool, bool) const
{
    return z;
}

float cmModelNode::GetLocalHeight(const gePoint2& local, float z, COLORREF* colour, bool includeHidden, bool) const
{
    // Instances call this directly and bypass GetHeight, so visibility and extent have to be
    // tested here again, the latter in own coordinates.
    if ((!IsVisible() && !includeHidden) || !model || !localBox.IsInsideOrOn(local, 0.0))
        return z;
    const float h = model->GetHeightAt(local.x, local.y);
    COLORREF own = this->colour;
    if (IsTextureActive()) {
        // One texture pixel belongs to each cell: with origin 10 and cell size 0.5, x = 11.3 lies
        // in column 2.
        const double u = std::floor((local.x - model->GetOriginX()) / model->GetCellSizeX());
        const double v = std::floor((local.y - model->GetOriginY()) / model->GetCellSizeY());
        own = texture->GetPixel(u, v);
    }
    // The model's own scaleFactor is applied to neither h nor the offset; a referring instance
    // scales the result by its own.
    return CombineHeight(z, h, combineMode, zScale, baseHeight, own, colour);
}

float cmInstanceNode::GetLocalHeight(const gePoint2& local, float z, COLORREF* colour, bool includeHidden,
                                     bool selectedOnly) const
{
    if (!referenced)
        return z;
    COLORREF content = kNoColour;
    // The content starts from an empty point, so the model's combine mode does not see z; only the
    // instance's mode does. If the content gives 4, scaleFactor 2, baseHeight 1 and zScale 3 make
    // it 8 * 3 + 2 = 26 before it meets z.
    float h = referenced->GetLocalHeight(local, kUnset, &content, includeHidden, selectedOnly);
    float offset = baseHeight * scaleFactor;
    if (h != kUnset) {
        h *= scaleFactor;
        ApplyTiltAndFade(&h, &offset, local);
    }
    return CombineHeight(z, h, combineMode, zScale, offset, NodeColour(*this, colour, content), colour);
}

float cmGroupNode::GetLocalHeight(const gePoint2& local, float z, COLORREF* colour, bool includeHidden,
                                  bool selectedOnly) const
{
    // A nested group first combines its children among themselves and then meets z as one body,
    // while the root lets them work on z directly. On z = 10, an adding child of height 2 gives 12
    // in the root, but 10 inside a plain group that merges high.
    float r = parent ? kUnset : z;
    COLORREF content = kNoColour;
    // The list order matters, because each child works on the result of those before it.
    for (const cmObjectNode* child : m_children)
        if (!selectedOnly || child->selected)
            r = child->GetHeight(local, r, &content, includeHidden, selectedOnly);
    float offset = baseHeight * scaleFactor;
    if (r != kUnset) {
        r *= scaleFactor;
        ApplyTiltAndFade(&r, &offset, local);
    }
    const COLORREF nodeColour = NodeColour(*this, colour, content);
    // The root has nothing below to combine with, so its combine mode, zScale and offset play no
    // part. If no child gave a colour, the caller's colour stays.
    if (!parent) {
        if (colour && nodeColour != kNoColour)
            *colour = nodeColour;
        return r;
    }
    return CombineHeight(z, r, combineMode, zScale, offset, nodeColour, colour);
}

// Instances must be resolved and boxes current before the call. Having nothing to combine (hidden,
// unselected or empty) counts as success; a missing or empty target, or one the group does not
// overlap, is a failure.
bool cmGroupNode::CombineIntoModel(cmMeshModel* target, y3dTextureImage* colours, bool selectedOnly,
                                   utProgressBar* progress)
{
    if (!target || !target->HasTiles())
        return false;
    if (!IsVisible() || (selectedOnly && !selected && parent))
        return true;
    geBox2 targetBox;
    target->GetBoundingBox2D(targetBox);
    if (targetBox.IsInvalid())
        return false;
    if (m_children.empty())
        return true;
    if (box.IsInvalid() || !box.Intersects(targetBox, true, 0.0))
        return false;
    if (progress)
        progress->SetProgress(0);

    const int cellsX = target->GetCellsX();
    const int cellsY = target->GetCellsY();
    const float originX = target->GetOriginX();
    const float originY = target->GetOriginY();
    const float cellX = target->GetCellSizeX();
    const float cellY = target->GetCellSizeY();
    // Whole tile rows to each thread, so that no two threads write one tile; the range cache is dropped once.
    const int blocks = (cellsY + kRowBlock - 1) / kRowBlock;
    target->InvalidateZRange();
    std::atomic<int> finished{0};
    omp_set_num_threads(omp_get_num_procs());
#pragma omp parallel
    {
        // Thread 0 is the thread that called this method, and it alone touches the progress bar.
        // `finished` counts the rows of all threads, so the bar shows the total progress whenever
        // the caller completes a row; the call after the loop brings it to the end.
        const bool caller = omp_get_thread_num() == 0;
#pragma omp for schedule(dynamic, 1)
        for (int block = 0; block < blocks; ++block) {
            // The last block may be short: if kRowBlock were 64, 130 rows would make three blocks,
            // the last holding rows 128 and 129.
            const int lastRow = std::min(cellsY, (block + 1) * kRowBlock);
            for (int iy = block * kRowBlock; iy < lastRow; ++iy) {
                const float y = originY + float(iy) * cellY;
                for (int ix = 0; ix < cellsX; ++ix) {
                    const float x = originX + float(ix) * cellX;
                    COLORREF colour = 0;
                    if (colours) {
                        const int rgb = colours->GetCellPixel(ix, iy);
                        // The pixel has red in its high byte, a COLORREF in its low one: 0x112233
                        // becomes 0x332211.
                        colour = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
                    }
                    // The target's present height and colour are the starting values, so a cell
                    // that no node covers is written back with the height it had.
                    const float z = GetHeight(gePoint2(x, y), target->GetHeight(ix, iy), colours ? &colour : nullptr,
                                              false, selectedOnly);
                    target->SetHeightKeepRange(ix, iy, z);
                    if (colours)
                        colours->SetPixel(ix, iy, colour);
                }
                const int done = finished.fetch_add(1) + 1;
                if (caller && progress)
                    progress->SetProgress(int(int64_t(done) * 100 / cellsY));
            }
        }
    }
    if (progress)
        progress->SetProgress(int(int64_t(finished.load()) * 100 / cellsY));
    return true;
}

// Samples twice: a first pass over the whole placed box finds the part that has heights and their
// range, and a second pass draws that part alone at a finer or equal spacing to fill the pixel
// budget.
std::unique_ptr<QImage> cmObjectNode::CreatePreviewImage(int pixelBudget, geBox2& outBox, int border)
{
    if (localBox.IsInvalid() || box.IsInvalid() || pixelBudget < 1)
        return nullptr;
    border = std::max(border, 0);
    // The ancestors' placement: each ancestor's matrix on the left of what lies below it.
    geMatrix3 ancestors = IdentityMatrix2D();
    int steps = 0;
    for (const cmGroupNode* up = parent; up; up = up->parent) {
        if (++steps > kMaxTreeDepth) {
            utMessageBox(QStringLiteral("ObjectNode::CreatePreviewImage - Internal Tree Error"));
            return nullptr;
        }
        ancestors = up->transform * ancestors;
    }
    geMatrix3 toParent = IdentityMatrix2D();
    if (!ancestors.IsIdentity(0.0) && !ancestors.Invert(toParent))
        return nullptr;
    const geBox2 sampling = PlaceBox(ancestors * transform, localBox);
    if (sampling.XLength() < kMinPreviewSize || sampling.YLength() < kMinPreviewSize)
        return nullptr;
    double pixel = 0.0;
    int columns = 0;
    int rows = 0;
    if (!PreviewSizing(sampling, pixelBudget, pixel, columns, rows))
        return nullptr;

    // Samples are points of the job; the node is asked in its parent's coordinates.
    auto sample = [&](double x, double y) {
        return GetHeight(toParent * gePoint2(x, y), kUnset, nullptr, /*includeHidden=*/true, /*selectedOnly=*/false);
    };
    // Instances give no height until resolved, and from here on each way out has to release them
    // again.
    ResolveInstances();
    outBox.SetInvalid();
    float minZ = 0.0f;
    float maxZ = 0.0f;
    bool any = false;
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            const double x = sampling.MinX() + i * pixel;
            const double y = sampling.MinY() + j * pixel;
            const float h = sample(x, y);
            if (h == kUnset || !std::isfinite(h))
                continue;
            outBox.Merge(x, y);
            minZ = any ? std::min(minZ, h) : h;
            maxZ = any ? std::max(maxZ, h) : h;
            any = true;
        }
    }
    // The second sizing replaces pixel, columns and rows with those of the narrower box. Heights
    // found in a single row or column of samples give a box without extent and thus no picture.
    if (!any || outBox.IsInvalid() || outBox.XLength() < kMinPreviewSize || outBox.YLength() < kMinPreviewSize ||
        !PreviewSizing(outBox, pixelBudget, pixel, columns, rows)) {
        ReleaseInstances();
        return nullptr;
    }
    // The border is converted from pixels to job units: a box 200 wide with 100 columns and a
    // border of 3 grows by 6 on each side, and the picture becomes 106 pixels wide.
    const double growX = border * outBox.XLength() / columns;
    const double growY = border * outBox.YLength() / rows;
    outBox = geBox2(gePoint2(outBox.MinX() - growX, outBox.MinY() - growY),
                    gePoint2(outBox.MaxX() + growX, outBox.MaxY() + growY));
    const int width = columns + 2 * border;
    const int height = rows + 2 * border;
    auto image = std::make_unique<QImage>(width, height, QImage::Format_Indexed8);
    if (image->isNull()) {
        ReleaseInstances();
        return nullptr;
    }
    QVector<QRgb> palette(256);
    palette[0] = kPreviewTransparent;
    for (int i = 1; i < 256; ++i)
        palette[i] = qRgb(i, i, i);
    image->setColorTable(palette);

    // Heights from 0 to 49 give a step of 0.2, so a height of 10 is level 50 and gets index 55. A
    // flat node has no range to divide by and is drawn in one middle grey.
    double step = (double(maxZ) - double(minZ)) / kPreviewSteps;
    int first = kFirstIndex;
    if (step <= 0.0) {
        step = 1.0;
        first = kFlatIndex;
    }
    for (int j = 0; j < height; ++j) {
        uchar* line = image->scanLine(height - 1 - j); // pixel row 0 is the bottom of the box
        for (int i = 0; i < width; ++i) {
            const float h = sample(outBox.MinX() + i * pixel, outBox.MinY() + j * pixel);
            int index = 0;
            if (h != kUnset && std::isfinite(h)) {
                // This pass samples other points than the first, so a height may lie outside minZ
                // to maxZ. The limits keep the index within the palette and away from 0.
                const double level = std::clamp((double(h) - double(minZ)) / step, 0.0, 255.0);
                index = std::min(255, int(level) + first);
            }
            line[i] = uchar(index);
        }
    }
    ReleaseInstances();
    return image;
}
