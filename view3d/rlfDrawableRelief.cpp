/*
 * Draws a height-field relief by casting one ray per pixel into its cell grid and writing shaded
 * colours into the view's image buffer. Full draws and box redraws both end in RenderRows, which
 * fixes the material first, then gathers view, light and clip values in a Frame that the row
 * workers only read. For each pixel ShadePixel asks TraceRay what the ray met and picks a colour;
 * HitTest uses the same trace for picking, so both agree on the cell. Material thickness and
 * surface height widen the Z range and the bounding box, so changing them must invalidate both.
 */
#include "view3d/rlfDrawableRelief.h"

#include "geometry/geVector3.h"
#include "geometry/y3dGraphicsView.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "view3d/rlfShadingRecord.h"
#include "view3d/y3dImageBuffer.h"
#include "view3d/y3dSimulationSettings.h"
#include "view3d/y3dTextureImage.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#ifdef _OPENMP
#include <omp.h>
#endif

FW_IMPLEMENT_SERIAL(rlfDrawableRelief, y3dDrawable, 1)

struct rlfDrawableRelief::Frame
{
    y3dImageBuffer* buffer = nullptr;
    // Optional because a shading record is built from the viewer and light directions, which are
    // known only once BuildFrame runs; both records must be filled before a pixel is shaded.
    std::optional<rlfShadingRecord> surface;
    std::optional<rlfShadingRecord> inlay;
    geBox3 clip;
    // Absolute height at or below which a cell counts as cut right through the material; it stays
    // at kNoLowerBound when there is no thickness.
    float zLow = kNoLowerBound;
    // Absolute height just under the material surface; hits at or below it are the ones that can
    // take the inlay colour.
    float zTop = 0;
    double zBottom = 0;
    int step = 1;
    bool ortho = true;
    // O leads from a pixel's world point back to the ray's start and T spans the whole ray; they
    // serve orthographic views, where the direction is the same for every pixel.
    geVector3 O;
    geVector3 T;
    gePoint3 E;
    int bgTop = 0;
    int bgBottom = 0;
    bool inlayFill = false;
    int width = 0;
    int height = 0;
};

rlfDrawableRelief::rlfDrawableRelief() = default;

rlfDrawableRelief::rlfDrawableRelief(int cellsX, int cellsY, double sizeX, double sizeY)
    : cmMeshModel(cellsX, cellsY, sizeX, sizeY)
{
}

rlfDrawableRelief::~rlfDrawableRelief()
{
    // A texture handed in through SetTexture belongs to the caller and is left alone here.
    if (ownsTexture)
        delete texture;
    texture = nullptr;
    texturePath.clear();
}

// Gives an empty grid of the requested size with this relief's material heights; colour and
// texture are not carried over. Null when the tiles could not be set up.
std::unique_ptr<cmMeshModel> rlfDrawableRelief::CreateModel(int cellsX, int cellsY, double sizeX, double sizeY) const
{
    auto model = std::make_unique<rlfDrawableRelief>(cellsX, cellsY, sizeX, sizeY);
    if (!model->HasTiles())
        return nullptr;
    model->thickness = thickness;
    model->surfaceZ = surfaceZ;
    return model;
}

void rlfDrawableRelief::SetSize(double sizeX, double sizeY)
{
    cmMeshModel::SetSize(sizeX, sizeY);
    InvalidateBoundingBox();
}

// Widens the range of the cells to cover the material block, in heights relative to the base Z.
// With cells from -2 to -0.5, surfaceZ 0 and thickness 10, maxZ becomes 0 and minZ -10. The
// lowered minimum is also stored in m_minZ, because MarchRay compares against that field. False,
// with no widening, when the mesh has no range.
bool rlfDrawableRelief::GetZRange(float& minZ, float& maxZ) const
{
    if (!cmMeshModel::GetZRange(minZ, maxZ))
        return false;
    if (thickness > 0) {
        maxZ = std::max(maxZ, surfaceZ);
        if (minZ > maxZ - thickness) {
            minZ = maxZ - thickness;
            m_minZ = minZ;
        }
    }
    return true;
}

bool rlfDrawableRelief::GetZRangeInCells(float& minZ, float& maxZ, const cmCellRect& cells) const
{
    if (!cmMeshModel::GetZRangeInCells(minZ, maxZ, cells))
        return false;
    if (thickness > 0) {
        maxZ = std::max(maxZ, surfaceZ);
        if (minZ > maxZ - thickness) {
            minZ = maxZ - thickness;
            m_minZ = minZ;
        }
    }
    return true;
}

void rlfDrawableRelief::InvalidateZRange() const
{
    cmMeshModel::InvalidateZRange();
    // The bounding box is derived from the Z range, so it has to be dropped with it even through a
    // const call.
    const_cast<rlfDrawableRelief*>(this)->InvalidateBoundingBox();
}

void rlfDrawableRelief::OnChanged(bool gridChanged)
{
    InvalidateBoundingBox();
    // The texture is fitted to the cell counts, as its pixels are looked up by cell index; a new
    // grid therefore needs a new fit.
    if (gridChanged && texture)
        texture->FitToGrid(m_cellsX, m_cellsY);
}

void rlfDrawableRelief::SetMaterialZ(float surface, float materialThickness)
{
    surfaceZ = surface;
    thickness = materialThickness;
    InvalidateZRange();
    OnChanged(false);
}

// Borrows the image: the caller keeps ownership and must keep it alive while it is set here. While
// it is set, SetTexturePath leaves it in place. Passing null clears the texture and goes back to
// the owning state, so a path can be used again.
bool rlfDrawableRelief::SetTexture(y3dTextureImage* image)
{
    if (ownsTexture)
        delete texture;
    texture = nullptr;
    texturePath.clear();
    if (!image) {
        ownsTexture = true;
        return true;
    }
    texture = image;
    ownsTexture = false;
    texture->FitToGrid(m_cellsX, m_cellsY);
    return true;
}

void rlfDrawableRelief::RemoveTexture()
{
    if (ownsTexture)
        delete texture;
    texture = nullptr;
    ownsTexture = true;
    texturePath.clear();
}

bool rlfDrawableRelief::SetTexturePath(const QString* path)
{
    // A borrowed image takes precedence over a path, so the request is accepted without any
    // change.
    if (texture && !ownsTexture)
        return true;
    if (!path) {
        RemoveTexture();
        return true;
    }
    if (texture) {
        if (texture->SetPath(*path))
            texturePath = *path;
        return true;
    }
    auto image = std::make_unique<y3dTextureImage>(*path, QStringLiteral("Default"));
    // On a failed load the new image is freed on return, and the texture and path stay as they
    // were.
    if (!image->HasImage())
        return false;
    image->FitToGrid(m_cellsX, m_cellsY);
    texture = image.release();
    ownsTexture = true;
    texturePath = *path;
    return true;
}

int rlfDrawableRelief::GetCellColour(int i, int j) const
{
    return texture ? texture->GetCellPixel(i, j) : colour;
}

// Does no clamping: a point outside the relief gives indices outside the grid, so callers test
// them with IsValidIndex. With origin 10 and cell size 0.5, x = 11.2 gives 2.4 and so cell 2.
void rlfDrawableRelief::WorldToCell(double x, double y, int& i, int& j) const
{
    i = cmFastFloor((x - m_originX) / m_cellSizeX);
    j = cmFastFloor((y - m_originY) / m_cellSizeY);
}

// Mixes each 8-bit channel on its own, t being the weight of a and 1 - t that of b. For channels
// 200 and 100 with t = 0.25 the result is 50 + 75 = 125.
int rlfDrawableRelief::BlendColours(int a, int b, double t)
{
    int out = 0;
    for (int shift : {16, 8, 0}) {
        const int ca = (a >> shift) & 0xFF;
        const int cb = (b >> shift) & 0xFF;
        const int c = std::min(255, cmFastFloor(t * ca + (1 - t) * cb));
        out |= (c & 0xFF) << shift;
    }
    return out;
}

// Copies the relief into a grid with margins added on the four sides, rounded to whole cells: a
// left margin of 2.6 with cells of 1 adds int(3.1) = 3 columns. Null when either side would have
// fewer than 10 cells or the tiles are not available. Material heights, colour and texture are not
// copied.
std::unique_ptr<rlfDrawableRelief> rlfDrawableRelief::CreateExtended(double left, double right, double bottom,
                                                                     double top, float fillZ) const
{
    const int l = int(left / m_cellSizeX + 0.5);
    const int r = int(right / m_cellSizeX + 0.5);
    const int b = int(bottom / m_cellSizeY + 0.5);
    const int t = int(top / m_cellSizeY + 0.5);
    const int cx = m_cellsX + l + r;
    const int cy = m_cellsY + b + t;
    if (cx < 10 || cy < 10)
        return nullptr;
    auto out = std::make_unique<rlfDrawableRelief>(cx, cy, double(cx) * m_cellSizeX, double(cy) * m_cellSizeY);
    if (!out->HasTiles())
        return nullptr;
    out->m_baseZ = m_baseZ;
    // Moving the origin back by the added cells keeps the copied cells at their world position.
    out->m_originX = float(m_originX - l * m_cellSizeX);
    out->m_originY = float(m_originY - b * m_cellSizeY);
    // fillZ is an absolute height while cells store heights relative to the base Z; the unset
    // marker must pass through unshifted or it would no longer be recognised.
    out->Fill(IsUnsetFloat(fillZ) ? fillZ : fillZ - m_baseZ, false);
    for (int j = 0; j < m_cellsY; ++j) {
        for (int i = 0; i < m_cellsX; ++i) {
            const int di = i + l;
            const int dj = j + b;
            // A negative margin crops, so some source cells can fall outside the new grid.
            if (out->IsValidIndex(di, dj))
                out->SetHeight(di, dj, GetHeight(i, j));
        }
    }
    return out;
}

void rlfDrawableRelief::ComputeBoundingBox()
{
    float minZ = 0;
    float maxZ = 0;
    if (!GetZRange(minZ, maxZ)) {
        minZ = 0;
        maxZ = 0;
    }
    if (thickness > 0) {
        maxZ = std::max(maxZ, surfaceZ);
        minZ = std::min(minZ, surfaceZ - thickness);
    }
    // The small padding gives even a perfectly flat relief a box with some height for rays to
    // enter and leave.
    m_box =
        geBox3(gePoint3(m_originX, m_originY, double(m_baseZ) + minZ - 0.00001),
               gePoint3(double(m_originX) + m_sizeX, double(m_originY) + m_sizeY, double(m_baseZ) + maxZ + 0.00001));
}

bool rlfDrawableRelief::GetPickNormal(int i, int j, geVector3& normal) const
{
    return GetNormalAt(i, j, normal, true);
}

// Walks the cells between two grid positions in Bresenham fashion while z goes linearly from z0 to
// z1, and returns the height of the first set cell that the ray has reached or gone below. Heights
// are relative to the base Z. From (0,0) to (4,2) it visits (0,0), (1,1), (2,1), (3,2), (4,2).
// Returns kUnsetHeight when nothing is met.
float rlfDrawableRelief::MarchRay(int i0, int j0, float z0, int i1, int j1, float z1, int& hitI, int& hitJ) const
{
    const int di = std::abs(i1 - i0);
    const int dj = std::abs(j1 - j0);
    const int major = std::max(di, dj);
    const int minor = std::min(di, dj);
    const int count = major + 1;
    if (count == 1) {
        if (!IsValidIndex(i0, j0))
            return kUnsetHeight;
        // Within one cell, a short ray whose ends both stay above the lowest height only clips the
        // column and misses. A ray looking straight down leaves through the box floor, below
        // m_minZ, so it passes this test and takes the cell. The height returned may be unset,
        // which the caller checks.
        if (std::fabs(z1 - z0) < 2 * m_cellSizeX && m_minZ < z0 && m_minZ < z1)
            return kUnsetHeight;
        hitI = i0;
        hitJ = j0;
        return GetHeight(i0, j0);
    }
    const int si = i1 > i0 ? 1 : i1 < i0 ? -1 : 0;
    const int sj = j1 > j0 ? 1 : j1 < j0 ? -1 : 0;
    const bool alongI = di >= dj;
    const float dz = (z1 - z0) / float(major);
    // The sign of err decides whether the next step is straight along the longer axis or diagonal.
    // For 4 by 2 cells it starts at 0, so the first step is diagonal and leaves err at -4.
    int err = 2 * minor - major;
    int i = i0;
    int j = j0;
    float z = z0;
    for (int k = 0; k < count; ++k) {
        // The ends can lie just outside the grid, since they come from box intersections; such
        // cells are passed over, not treated as the end of the ray.
        if (IsValidIndex(i, j)) {
            const float h = GetHeight(i, j);
            if (!IsUnsetFloat(h) && z <= h) {
                hitI = i;
                hitJ = j;
                return h;
            }
        }
        if (err < 0) {
            if (alongI)
                i += si;
            else
                j += sj;
            err += 2 * minor;
        } else {
            i += si;
            j += sj;
            err += 2 * (minor - major);
        }
        z += dz;
    }
    return kUnsetHeight;
}

// Runs on every render, so the simulation settings override the relief's own path, and its colour
// when no texture path is set.
void rlfDrawableRelief::ApplySimulationMaterial()
{
    const y3dSimulationSettings& s = y3dGetSimulationSettings();
    const QString name = s.MaterialTexturePath();
    if (!name.isEmpty()) {
        SetTexturePath(&name);
    } else {
        SetTexturePath(nullptr);
        colour = ToRgb(s.InlayColour());
    }
}

void rlfDrawableRelief::BuildFrame(Frame& f, y3dGraphicsView* view) const
{
    const geBox3 b0 = GetBoundingBox();
    const gePoint3 c = b0.Centre();
    gePoint3 p(b0.MinX(), b0.MaxY(), b0.MaxLength());
    // With the light following the view, the same point is read as eye coordinates, so the light
    // turns with the camera.
    if (IsLightFollowingView())
        p = view->EyeToWorld(p);
    const geVector3 light = p - c;
    const geVector3 viewer = -view->GetViewDirection();
    f.surface.emplace(viewer, light, colour, 0.55, 0.6, 7, 0.4, 140);
    f.inlay.emplace(viewer, light, ToRgb(GetSimulationInlayColour()), 0.7, 0.8, 7, 0.3, 140);
    // While dragging, one ray serves a block of 2 by 2 pixels, a quarter of the work.
    f.step = view->IsDragging() ? 2 : 1;
    f.zLow = kNoLowerBound;
    if (thickness > 0)
        f.zLow = surfaceZ - 0.999f * thickness + m_baseZ;
    f.zTop = surfaceZ - 0.001f + m_baseZ;
    f.clip = b0;
    // Stretches the clip box to include the height just under the material surface.
    f.clip.Merge(gePoint3(b0.MinX(), b0.MinY(), f.zTop));
    f.zBottom = b0.MinZ();
    f.E = view->GetEyePosition();
    f.ortho = view->IsOrthographic();
    const geVector3 d = view->GetViewDirection();
    // Together they make a segment from 10000 units in front of the pixel's point to 10000 behind
    // it, which the clip box then trims.
    f.O = 10000.0 * (-d);
    f.T = 20000.0 * d;
    COLORREF top = 0;
    COLORREF bottom = 0;
    view->GetBackgroundColours(top, bottom);
    f.bgTop = ToRgb(top);
    f.bgBottom = ToRgb(bottom);
    f.inlayFill = IsSimulationInlayFill();
    f.width = view->GetWidth();
    f.height = view->GetHeight();
}

// Classifies what a pixel's ray meets: 0 misses the clip box, 1 enters through the underside of a
// cell that still has material, 2 hits the relief from elsewhere, 3 crosses the box without a hit
// or ends in a cell cut through. Cell indices are set for 1 and 2, the absolute height v is
// meaningful only for 2, and q is set in every case.
int rlfDrawableRelief::TraceRay(const Frame& f, y3dGraphicsView* view, int x, int y, gePoint3& q, gePoint3& entry,
                                int& ci, int& cj, float& v) const
{
    view->PixelToWorld(x, y, q);
    gePoint3 s;
    geVector3 t;
    if (f.ortho) {
        s = q + f.O;
        t = f.T;
    } else {
        s = q + 10000.0 * (q - f.E);
        t = 20000.0 * (f.E - q);
    }
    gePoint3 exit;
    if (!f.clip.Intersects(s, t, &entry, &exit))
        return 0;
    int ni = 0;
    int nj = 0;
    int xi = 0;
    int xj = 0;
    WorldToCell(entry.x, entry.y, ni, nj);
    WorldToCell(exit.x, exit.y, xi, xj);
    if (std::fabs(entry.z - f.zBottom) < 0.001 && IsValidIndex(ni, nj)) {
        const float h = GetHeight(ni, nj);
        if (!IsUnsetFloat(h) && h > f.zLow) {
            ci = ni;
            cj = nj;
            return 1;
        }
    }
    int hi = 0;
    int hj = 0;
    // The march works in heights relative to the base Z, so it is taken off both ends here and
    // added back to the result.
    const float h = MarchRay(ni, nj, float(entry.z - m_baseZ), xi, xj, float(exit.z - m_baseZ), hi, hj);
    if (IsUnsetFloat(h))
        return 3;
    v = h + m_baseZ;
    if (v <= f.zLow)
        return 3;
    ci = hi;
    cj = hj;
    return 2;
}

// Intersects the whole line through q with a horizontal plane, so k may be negative. For q =
// (0,0,40), direction (0.6,0,-0.8) and plane 0, k is 50 and the point (30,0,0). False for a zero
// or horizontal direction and for a point outside the grid.
bool rlfDrawableRelief::FloorHit(const gePoint3& q, const geVector3& t, double planeZ, gePoint3& at, int& i,
                                 int& j) const
{
    geVector3 d = t;
    const double len = d.Length();
    if (len <= 0 || d.z == 0)
        return false;
    d = d / len;
    const double k = (planeZ - q.z) / d.z;
    at = q + k * d;
    WorldToCell(at.x, at.y, i, j);
    return IsValidIndex(i, j);
}

int rlfDrawableRelief::ShadePixel(const Frame& f, y3dGraphicsView* view, int x, int y, int bg) const
{
    gePoint3 q;
    gePoint3 entry;
    int ci = 0;
    int cj = 0;
    float v = 0;
    const int kind = TraceRay(f, view, x, y, q, entry, ci, cj, v);
    if (kind == 0)
        return bg;
    if (kind == 1) {
        const int c = GetCellColour(ci, cj);
        return lit ? f.surface->Shade(geVector3(0, 0, 1), c) : c;
    }
    if (kind == 3) {
        if (floorBlend > 0) {
            const geVector3 t = f.ortho ? f.T : 20000.0 * (f.E - q);
            gePoint3 at;
            int i = 0;
            int j = 0;
            // Where the ray finds no material, the floor shows the cell colour mixed half and half
            // with the background, then tinted by floorBlend.
            if (FloorHit(q, t, m_baseZ, at, i, j))
                return BlendColours(floorTint, BlendColours(GetCellColour(i, j), bg, 0.5), floorBlend);
        }
        return bg;
    }
    if (!lit)
        return GetCellColour(ci, cj);
    geVector3 n;
    if (GetNormalAt(ci, cj, n, true)) {
        if (f.inlayFill && v <= f.zTop)
            return f.inlay->ShadeOwn(n);
        return f.surface->Shade(n, GetCellColour(ci, cj));
    }
    // Without a normal from the grid, the hit is shaded as an outer wall facing away from the
    // relief. Columns are tested before rows, so a corner cell takes the X direction.
    if (ci < 1) {
        ci = 0;
        n = geVector3(-1, 0, 0);
    } else if (ci >= m_cellsX - 1) {
        ci = m_cellsX - 1;
        n = geVector3(1, 0, 0);
    } else if (cj >= 1) {
        cj = m_cellsY - 1;
        n = geVector3(0, 1, 0);
    } else {
        cj = 0;
        n = geVector3(0, -1, 0);
    }
    return f.surface->Shade(n, GetCellColour(ci, cj));
}

bool rlfDrawableRelief::RenderRows(int x0, int y0, int x1, int y1, y3dGraphicsView* view, bool parallel)
{
    if (!view)
        return false;
    y3dImageBuffer* buffer = view->GetImageBuffer();
    if (!buffer || !m_tiles)
        return false;
    view->ClampRect(x0, y0, x1, y1);
    // Must come before BuildFrame, which copies the colour into the surface shading record.
    ApplySimulationMaterial();
    Frame f;
    BuildFrame(f, view);
    f.buffer = buffer;
    // Every cell lookup uses the cached range: compute it here, before any worker reads it.
    float lo = 0;
    float hi = 0;
    GetZRange(lo, hi);
    const int width = std::min(f.width, buffer->GetWidth());
    const int height = std::min(f.height, buffer->GetHeight());
    const int step = f.step;
    // y1 is included: from 0 to 9 with step 2 there are 9 / 2 + 1 = 5 rows, at 0, 2, 4, 6 and 8.
    const int rows = y1 >= y0 ? (y1 - y0) / step + 1 : 0;
    // Each row writes only its own band of step pixel lines and changes no shared state, so rows
    // can run in any order or at once.
    auto row = [&](int r) {
        const int y = y0 + r * step;
        // The background is a vertical gradient: at y = 0 the weight is 0 and the result is bgTop.
        const int bg = BlendColours(f.bgBottom, f.bgTop, double(y) / f.height);
        for (int x = x0; x <= x1; x += step) {
            const int c = ShadePixel(f, view, x, y, bg);
            const uint8_t red = uint8_t((c >> 16) & 0xFF);
            const uint8_t green = uint8_t((c >> 8) & 0xFF);
            const uint8_t blue = uint8_t(c & 0xFF);
            for (int dy = 0; dy < step; ++dy) {
                const int wy = y + dy;
                // The last block may overhang the image when the step is 2, so it is cut off at
                // the edge.
                if (wy >= height)
                    break;
                for (int dx = 0; dx < step; ++dx) {
                    const int wx = x + dx;
                    if (wx >= width)
                        break;
                    // Buffer lines run opposite to view lines, so y is mirrored.
                    uint8_t* p = buffer->PixelAt(wx, height - wy - 1);
                    p[0] = red;
                    p[1] = green;
                    p[2] = blue;
                    p[3] = 255;
                }
            }
        }
    };
    if (parallel) {
#ifdef _OPENMP
        const int threads = omp_get_num_procs();
#pragma omp parallel for schedule(static) num_threads(threads)
        for (int r = 0; r < rows; ++r)
            row(r);
#else
        for (int r = 0; r < rows; ++r)
            row(r);
#endif
    } else {
        for (int r = 0; r < rows; ++r)
            row(r);
    }
    view->RestoreImageRect({x0, y0, x1, y1});
    return true;
}

bool rlfDrawableRelief::RenderView(y3dGraphicsView* view)
{
    return RenderRows(0, 0, view->GetWidth(), view->GetHeight(), view, true);
}

bool rlfDrawableRelief::RedrawBox(const geBox3& box, y3dGraphicsView* view, y3dPixelRect& r)
{
    if (!view->ProjectBox(box, r, true))
        return false;
    // One extra pixel on each side covers the rounding of the projected box; clipping afterwards
    // keeps the rectangle inside the window.
    r.left -= 1;
    r.top -= 1;
    r.right += 1;
    r.bottom += 1;
    view->ClipRectToClient(r);
    RenderRows(r.left, r.top, r.right, r.bottom, view, false);
    return true;
}

bool rlfDrawableRelief::Draw(y3dGraphicsView* view)
{
    // A view that is not shaded counts as success with nothing drawn.
    if (!view || !view->IsShaded())
        return true;
    return RenderView(view);
}

// Finds the cell under a pixel. A hit on the relief gives the cell's origin corner at its height,
// or the exact entry point when seen from below. Only if the caller passes onPlane does a miss
// fall back to the plane Z = 0; onPlane is then true even when that point lies outside the grid
// and the result is false.
bool rlfDrawableRelief::HitTest(y3dGraphicsView* view, int x, int y, gePoint3* hit, int* cellX, int* cellY,
                                bool* onPlane)
{
    if (onPlane)
        *onPlane = false;
    if (!view || !m_tiles)
        return false;
    Frame f;
    BuildFrame(f, view);
    float lo = 0;
    float hi = 0;
    // Called for its effect on the cached minimum that MarchRay reads; the two values themselves
    // are not used.
    GetZRange(lo, hi);
    gePoint3 q;
    gePoint3 entry;
    int ci = 0;
    int cj = 0;
    float v = 0;
    const int kind = TraceRay(f, view, x, y, q, entry, ci, cj, v);
    if (kind == 1 || kind == 2) {
        if (hit)
            *hit = kind == 1 ? entry
                             : gePoint3(double(m_originX) + ci * double(m_cellSizeX),
                                        double(m_originY) + cj * double(m_cellSizeY), v);
        if (cellX)
            *cellX = ci;
        if (cellY)
            *cellY = cj;
        return true;
    }
    if (!onPlane)
        return false;
    *onPlane = true;
    if (kind == 0)
        view->PixelToWorld(x, y, q);
    const geVector3 t = f.ortho ? f.T : 20000.0 * (f.E - q);
    gePoint3 at;
    int i = 0;
    int j = 0;
    if (!FloorHit(q, t, 0.0, at, i, j))
        return false;
    if (hit)
        *hit = at;
    if (cellX)
        *cellX = i;
    if (cellY)
        *cellY = j;
    return true;
}

// Fields are read in exactly the order and types they are written, with the mesh data between the
// material and the lighting values. The texture is stored as a path only, and loading does not
// open the image.
void rlfDrawableRelief::Serialize(fwArchive& ar)
{
    y3dDrawable::Serialize(ar);
    if (ar.IsStoring()) {
        ar << int32_t(2) << int32_t(colour) << texturePath << thickness << surfaceZ;
        WriteToArchive(ar);
        ar << lit << double(floorBlend) << int32_t(floorTint);
        return;
    }
    const int32_t version = ar.ReadInt32();
    if (version > 2)
        throw fwTextException("mcToolpath::rlfDrawableRelief - wrong version");
    colour = ar.ReadInt32();
    ar >> texturePath >> thickness >> surfaceZ;
    ReadFromArchive(ar);
    // Version 1 ends after the mesh data, so the lighting values get fixed defaults and floorTint
    // keeps its current value.
    if (version == 1) {
        lit = false;
        floorBlend = 0.2f;
    } else if (version >= 2) {
        lit = ar.ReadBool();
        floorBlend = float(ar.ReadDouble());
        floorTint = ar.ReadInt32();
    }
    InvalidateBoundingBox();
}

void rlfDrawableRelief::Dump(QJsonObject& out) const
{
    out.insert(QStringLiteral("colour"), colour);
    out.insert(QStringLiteral("texturePath"), texturePath);
    out.insert(QStringLiteral("thickness"), double(thickness));
    out.insert(QStringLiteral("surfaceZ"), double(surfaceZ));
    out.insert(QStringLiteral("cellsX"), m_cellsX);
    out.insert(QStringLiteral("cellsY"), m_cellsY);
    out.insert(QStringLiteral("sizeX"), double(m_sizeX));
    out.insert(QStringLiteral("sizeY"), double(m_sizeY));
    out.insert(QStringLiteral("origin"), QJsonArray{double(m_originX), double(m_originY)});
    out.insert(QStringLiteral("baseZ"), double(m_baseZ));
    out.insert(QStringLiteral("lit"), lit);
    out.insert(QStringLiteral("floorBlend"), double(floorBlend));
    out.insert(QStringLiteral("floorTint"), floorTint);
}
