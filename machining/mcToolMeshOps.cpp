// The tool against a height model: binding, dropping onto the model and cutting into it.

#include "machining/mcRadiusedEngravingTool.h"
#include "machining/mcTool.h"
#include "machining/mcToolShapePoints.h"
#include "machining/mcToolpathProgressMonitor.h"
#include "view3d/cmMeshModel.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kUnset = mcTool::kBeyondProfile;

// The tool's surface height above its tip as a function of the distance from its axis, in one unit system:
// closed forms where the kind has one, the depth table otherwise.
struct MeshShape
{
    enum Form
    {
        TABLE,
        SPHERE,
        FLAT,
        CLOSED, // the kind's own depth at radius (V-bit, engraving, diamond drag)
        BALL_AND_CONE,
    };
    const mcTool* tool;
    bool inMM;
    Form form = TABLE;
    float radius = 0.0f;
    float rho = 0.0f, rt = 0.0f, zt = 0.0f, slope = 0.0f;

    MeshShape(const mcTool* t, bool mm) : tool(t), inMM(mm), radius(t->GetRadius(mm))
    {
        switch (t->GetType()) {
        case BALL_NOSE:
            form = SPHERE;
            break;
        case END_MILL:
            form = FLAT;
            break;
        case VBIT:
        case ENGRAVING:
        case DIAMOND_DRAG:
            form = CLOSED;
            break;
        case RADIUSED_ENGRAVING: {
            form = BALL_AND_CONE;
            rho = static_cast<const mcRadiusedEngravingTool*>(t)->GetTipRadius(mm);
            const double c = t->GetAngle() / 2.0 * M_PI / 180.0;
            const double tangent = rho * std::tan(c);
            zt = float(rho - std::cos(c) * tangent);
            rt = float(std::sqrt(double(rho) * rho + tangent * tangent) - std::sin(c) * tangent);
            slope = float(std::tan(M_PI / 2.0 - c));
            break;
        }
        default:
            break;
        }
    }

    float Depth(float d) const
    {
        switch (form) {
        case SPHERE:
            return d >= radius ? radius : radius - std::sqrt(radius * radius - d * d);
        case FLAT:
            return 0.0f;
        case CLOSED:
            return tool->GetDepthAtRadius(d, inMM);
        case BALL_AND_CONE:
            if (d <= rt)
                return rho - std::sqrt(std::max(0.0f, rho * rho - d * d));
            return (d - rt) * slope + zt;
        default:
            return tool->LookupDepthAtRadius(d, inMM);
        }
    }
    // The same from the squared distance, without a root where the form needs none.
    float DepthSq(float d2) const
    {
        switch (form) {
        case FLAT:
            return 0.0f;
        case SPHERE:
            return d2 >= radius * radius ? radius : radius - std::sqrt(radius * radius - d2);
        default:
            return Depth(std::sqrt(d2));
        }
    }
};

// The world position of a cell.
inline float CellX(const cmMeshModel* m, int i)
{
    return float(i) * m->GetCellSizeX() + m->GetOriginX();
}
inline float CellY(const cmMeshModel* m, int j)
{
    return float(j) * m->GetCellSizeY() + m->GetOriginY();
}

} // namespace

bool mcLowerCellTo(cmMeshModel* model, int i, int j, float z)
{
    if (!model->IsValidIndex(i, j))
        return false;
    const float h = model->GetHeight(i, j);
    if (IsUnsetFloat(h) || h <= z)
        return false;
    model->SetHeight(i, j, z);
    return true;
}

float SegmentDistanceSq(const gePoint2& p, const gePoint2& a, const gePoint2& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double wx = p.x - a.x, wy = p.y - a.y;
    const double c = dx * wx + dy * wy;
    const double length2 = dx * dx + dy * dy;
    if (c <= 0.0 || c >= length2)
        return -1.0f;
    const double t = c / length2;
    const double fx = a.x + dx * t - p.x, fy = a.y + dy * t - p.y;
    return float(fx * fx + fy * fy);
}

float mcTool::MeshDepthAt(float distance) const
{
    return MeshShape(this, m_meshState->m_inMM).Depth(distance);
}

bool mcTool::PrepareForMesh(cmMeshModel* model, mcToolpathProgressMonitor* observer, bool inMM, float outsideHeight)
{
    mcToolMeshState& ms = *m_meshState;
    ms.m_smallToolShape.reset();
    ms.m_outsideHeight = outsideHeight;
    if (!model || !model->HasTiles())
        return false;
    const float radius = GetRadius(inMM);
    const float cell = model->GetAverageCellSize();
    if (2.0f * radius < 8.0f * cell)
        ms.m_smallToolShape = std::make_shared<mcToolShapePoints>(*this, inMM);
    ms.m_observer = observer;
    ms.m_model = model;
    ms.m_inMM = inMM;
    ms.m_cellSize = ms.m_stepLength = cell;
    ms.m_sweepThreshold = (5.0f * cell) * (5.0f * cell);
    ms.m_contactRadiusSquared = radius * radius;
    ms.m_contactRadiusCells = int(std::lround(radius / cell));
    float lowest = kUnset, highest = kUnset;
    model->GetModelZRange(lowest, highest);
    if (IsUnsetFloat(lowest) || IsUnsetFloat(highest))
        return false;
    highest += model->GetBaseZ();
    lowest += model->GetBaseZ();
    if (model->GetMaterialThickness() > 0.0)
        highest = std::max(highest, float(model->GetMaterialZ()));
    const float range = highest - lowest;
    if (range > 0.001f) {
        // The tool never touches the model further out than its radius at the model's full height range.
        const float r = LookupRadiusAtDepth(range, inMM);
        if (r < radius && r > 0.001f) {
            ms.m_contactRadiusSquared = r * r;
            ms.m_contactRadiusCells = int(std::lround(r / cell));
        }
    }
    return true;
}

bool mcTool::ReleaseMesh()
{
    mcToolMeshState& ms = *m_meshState;
    ms.m_model = nullptr;
    ms.m_smallToolShape.reset();
    if (ms.m_observer)
        ms.m_observer->Flush();
    ms.m_observer = nullptr;
    return true;
}

bool mcTool::GetCellWindow(const cmMeshModel* model, int i, int j, int n, mcCellWindow& window)
{
    window.x0 = std::max(0, i - n);
    window.x1 = std::min(model->GetCellsX() - 1, i + n);
    window.y0 = std::max(0, j - n);
    window.y1 = std::min(model->GetCellsY() - 1, j + n);
    return window.x0 <= window.x1 && window.y0 <= window.y1;
}

float mcTool::DropOnModel(const gePoint2& point, float, bool, bool allowOutside, cmMeshModel* model)
{
    const mcToolMeshState& ms = *m_meshState;
    const int i = model->GetCellX(point.x), j = model->GetCellY(point.y);
    float h;
    if (!model->IsValidIndex(i, j)) {
        if (!allowOutside)
            return kUnset;
        h = ms.m_outsideHeight;
    } else {
        h = model->GetHeightAt(point.x, point.y);
        if (IsUnsetFloat(h)) {
            if (!allowOutside)
                return kUnset;
            h = 0.0f;
        }
    }
    if (ms.m_smallToolShape) {
        const float d = ms.m_smallToolShape->Drop(model, point.x, point.y, h);
        return IsUnsetFloat(d) ? h : d;
    }
    if (ms.m_contactRadiusCells < 2)
        return DropByProbes(point, allowOutside, model);
    mcCellWindow window;
    if (!GetCellWindow(model, i, j, ms.m_contactRadiusCells, window))
        return h;
    return DropOntoMesh(point, h, window, ms.m_contactRadiusSquared, model);
}

float mcTool::DropByProbes(const gePoint2& point, bool allowOutside, cmMeshModel* model)
{
    const bool inMM = m_meshState->m_inMM;
    float h = model->GetHeightAt(point.x, point.y);
    if (IsUnsetFloat(h)) {
        if (!allowOutside)
            return kUnset;
        h = 0.0f;
    }
    const float r = GetRadius(inMM);
    const float w = LookupDepthAtRadius(0.99f * r, inMM);
    const double probes[4][2] = {{0, r}, {r, 0}, {0, -r}, {-r, 0}};
    for (const auto& p : probes) {
        const float z = model->GetHeightAt(point.x + p[0], point.y + p[1]);
        if (!IsUnsetFloat(z))
            h = std::max(h, z - w);
    }
    return h;
}

float mcTool::DropOntoMesh(const gePoint2& point, float initialHeight, const mcCellWindow& window,
                           double maxDistanceSquared, cmMeshModel* model)
{
    const MeshShape shape(this, m_meshState->m_inMM);
    double limit = maxDistanceSquared;
    if (shape.form == MeshShape::SPHERE)
        limit = std::min(limit, double(shape.radius) * shape.radius);
    float best = IsUnsetFloat(initialHeight) ? -99999.0f : initialHeight;
    for (int j = window.y0; j <= window.y1; ++j) {
        const double dy = CellY(model, j) - point.y;
        for (int i = window.x0; i <= window.x1; ++i) {
            const double dx = CellX(model, i) - point.x;
            const double d2 = dx * dx + dy * dy;
            if (d2 > limit)
                continue;
            const float t = model->GetHeight(i, j);
            if (IsUnsetFloat(t))
                continue;
            best = std::max(best, t - shape.Depth(std::sqrt(float(d2))));
        }
    }
    return best == -99999.0f ? kUnset : best;
}

bool mcTool::CutIntoMesh(const mcMovePoint& point, const mcCellWindow& window, double maxDistanceSquared,
                         cmMeshModel* model)
{
    const MeshShape shape(this, m_meshState->m_inMM);
    // The window lies inside the grid (GetCellWindow), so the cells are read without a range check.
    const int x0 = std::max(window.x0, 0), x1 = std::min(window.x1, model->GetCellsX() - 1);
    const int y0 = std::max(window.y0, 0), y1 = std::min(window.y1, model->GetCellsY() - 1);
    bool changed = false;
    for (int j = y0; j <= y1; ++j) {
        const double dy = CellY(model, j) - point.y;
        const double dy2 = dy * dy;
        if (dy2 > maxDistanceSquared)
            continue;
        for (int i = x0; i <= x1; ++i) {
            const double dx = CellX(model, i) - point.x;
            const double d2 = dx * dx + dy2;
            if (d2 > maxDistanceSquared)
                continue;
            const float h = model->GetHeight(i, j);
            const float z = point.z + shape.DepthSq(float(d2));
            if (IsUnsetFloat(h) || h <= z)
                continue;
            model->SetHeight(i, j, z);
            changed = true;
        }
    }
    return changed;
}

float mcTool::CutAtPoint(const mcMovePoint& point, float top, bool inMM, cmMeshModel* model)
{
    const float available = top - point.z;
    if (available < 0.0f)
        return 0.0f;
    const float maxRadius = GetRadius(inMM);
    float r = LookupRadiusAtDepth(available, inMM);
    if (r > maxRadius)
        r = maxRadius;
    const mcToolMeshState& ms = *m_meshState;
    const int n = int(std::lround(r / model->GetAverageCellSize()));
    mcCellWindow window;
    if (GetCellWindow(model, model->GetCellX(point.x), model->GetCellY(point.y), n, window) &&
        CutIntoMesh(point, window, double(r) * r, model) && ms.m_observer)
        ms.m_observer->OnCutPoint(point, r);
    return r;
}

float mcTool::CutAlongMove(const mcMovePoint& from, const mcMovePoint& to, bool cutStart, float top, bool inMM,
                           cmMeshModel* model)
{
    const mcToolMeshState& ms = *m_meshState;
    const double dx = double(to.x) - from.x, dy = double(to.y) - from.y;
    const double d2 = dx * dx + dy * dy;
    const double levelTolerance = inMM ? 0.001 : 0.000039370078740000005;
    const bool level = std::fabs(double(to.z) - from.z) <= levelTolerance;
    if (m_type == END_MILL || d2 <= ms.m_sweepThreshold || !level)
        return CutInSteps(from, to, cutStart, top, inMM, model, std::sqrt(d2));
    if (cutStart)
        CutAtPoint(from, top, inMM, model);
    const float r = CutAtPoint(to, top, inMM, model);
    // The band swept between the two end cuts.
    const double length = std::sqrt(d2);
    const double nx = dy / length * r, ny = -dx / length * r;
    const double xs[4] = {from.x + nx, from.x - nx, to.x + nx, to.x - nx};
    const double ys[4] = {from.y + ny, from.y - ny, to.y + ny, to.y - ny};
    mcCellWindow w;
    w.x0 = std::max(0, model->GetCellX(*std::min_element(xs, xs + 4)));
    w.x1 = std::min(model->GetCellsX() - 1, model->GetCellX(*std::max_element(xs, xs + 4)));
    w.y0 = std::max(0, model->GetCellY(*std::min_element(ys, ys + 4)));
    w.y1 = std::min(model->GetCellsY() - 1, model->GetCellY(*std::max_element(ys, ys + 4)));
    if (w.x0 > w.x1 || w.y0 > w.y1)
        return 0.0f;
    const MeshShape shape(this, inMM);
    const gePoint2 a(from.x, from.y), b(to.x, to.y);
    const float r2 = r * r;
    bool changed = false;
    for (int j = w.y0; j <= w.y1; ++j)
        for (int i = w.x0; i <= w.x1; ++i) {
            const float s = SegmentDistanceSq(gePoint2(CellX(model, i), CellY(model, j)), a, b);
            if (s < 0.0f || s > r2)
                continue;
            if (mcLowerCellTo(model, i, j, from.z + shape.Depth(std::sqrt(s))))
                changed = true;
        }
    if (!changed)
        return 0.0f;
    if (ms.m_observer)
        ms.m_observer->OnCutSegment(from, to, r);
    return r;
}

float mcTool::CutInSteps(const mcMovePoint& from, const mcMovePoint& to, bool cutStart, float top, bool inMM,
                         cmMeshModel* model, double xyLength)
{
    const int n = std::max(1, int(std::lround(xyLength / m_meshState->m_stepLength)));
    const float sx = (to.x - from.x) / float(n), sy = (to.y - from.y) / float(n), sz = (to.z - from.z) / float(n);
    if (cutStart && top > from.z)
        CutAtPoint(from, top, inMM, model);
    // Every point between the ends, the one before the end included: leaving it out would leave a ridge two
    // steps wide before the end of every stepped move.
    for (int k = 1; k <= n - 1; ++k)
        CutAtPoint(mcMovePoint(from.x + k * sx, from.y + k * sy, from.z + k * sz, from.a), top, inMM, model);
    return CutAtPoint(to, top, inMM, model);
}

const std::vector<gePoint3>& mcTool::GetOutlinePoints(bool inMM, bool cycle)
{
    mcToolMeshState& ms = *m_meshState;
    const int counter = ms.m_drawCounter++;
    const size_t index = cycle ? size_t(counter % 3) : 0;
    std::vector<gePoint3>& set = ms.m_outline[index];
    if (ms.m_outlineInMM[index] != inMM) {
        const double f = inMM ? 25.4 : 0.03937007874;
        for (gePoint3& p : set)
            p = gePoint3(p.x * f, p.y * f, p.z * f);
        ms.m_outlineInMM[index] = inMM;
    }
    return set;
}
