#include "engines/vdBisectorGeometry.h"

#include "geometry/vdVoronoiPathBuilder.h"
#include "platform/voronoi/vkDiagram.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxRefineDepth = 5;

gePoint3 NodePoint(const vkDiagram& kit, int node)
{
    const vkNode& n = kit.Node(node);
    return gePoint3(n.x, n.y, kit.Clearance(node));
}

gePoint3 ToJob(const gePoint3& p, double clearance, bool depth)
{
    const vkDiagram& kit = vkKit();
    const double scale = kit.GetScaleFactor();
    return gePoint3(p.x / scale + kit.GetShiftX(), p.y / scale + kit.GetShiftY(), depth ? -clearance / scale : 0.0);
}

double Sign(double v)
{
    return v < 0.0 ? -1.0 : 1.0;
}

// The coordinate of p along the bisector's direction u, measured from its foot F.
double Along(const vkBisector& bi, const gePoint3& p)
{
    return (p.x - bi.fx) * bi.ux + (p.y - bi.fy) * bi.uy;
}

// The branches of the two ends: each the sign of its coordinate along u; a coordinate smaller than `small` in
// magnitude takes the branch of the other end. False when they differ.
//
// `small` is meant for coordinates of the order of 1. The kit works on a grid of integers up to about 1e8, where
// the coordinate of a point on the axis of the parabola (the vertex, or a node the kit placed on it) comes out
// of the rounding as a few 1e-8 of either sign: measured against an absolute 1e-12 such a point picks a branch
// at random, a piece that ends at the vertex is refused and the whole centre line of the shape is lost. The
// threshold therefore grows with the magnitude of the foot point and of h.
bool CommonBranch(const vkBisector& bi, const gePoint3& A, const gePoint3& B, double small, double& branch)
{
    small *= std::max({1.0, std::fabs(bi.fx), std::fabs(bi.fy), std::fabs(bi.h)});
    const double sa = Along(bi, A);
    const double sb = Along(bi, B);
    const bool aSmall = std::fabs(sa) < small;
    const bool bSmall = std::fabs(sb) < small;
    if (aSmall && bSmall) {
        branch = 1.0;
        return true;
    }
    if (aSmall) {
        branch = Sign(sb);
        return true;
    }
    if (bSmall) {
        branch = Sign(sa);
        return true;
    }
    branch = Sign(sa);
    return Sign(sa) == Sign(sb);
}

gePoint3 ParabolaPoint(const vkBisector& bi, double t, double branch)
{
    if (t <= 0.5 * bi.h)
        return gePoint3(bi.fx + 0.5 * bi.h * bi.nx, bi.fy + 0.5 * bi.h * bi.ny, t);
    const double along = branch * std::sqrt(std::max(0.0, bi.h * (2.0 * t - bi.h)));
    return gePoint3(bi.fx + t * bi.nx + along * bi.ux, bi.fy + t * bi.ny + along * bi.uy, t);
}

gePoint3 PointPointPoint(const vkBisector& bi, double t, double branch)
{
    const double along = branch * std::sqrt(std::max(0.0, t * t - bi.h * bi.h));
    return gePoint3(bi.fx + along * bi.ux, bi.fy + along * bi.uy, t);
}

// The branch of a point-to-point edge: the sign along u of the end node farther from the mid point.
double PointPointBranch(const vkDiagram& kit, const vkBisector& bi, const vkEdge& e)
{
    const double sa = Along(bi, NodePoint(kit, e.n1));
    const double sb = Along(bi, NodePoint(kit, e.n2));
    return std::fabs(sa) >= std::fabs(sb) ? Sign(sa) : Sign(sb);
}

// Squared distance from m to the nearest point of the segment a-b, in the plane or in space.
double DistanceToChordSq(const gePoint3& m, const gePoint3& a, const gePoint3& b, bool inSpace)
{
    const double dx = b.x - a.x, dy = b.y - a.y, dz = inSpace ? b.z - a.z : 0.0;
    const double mx = m.x - a.x, my = m.y - a.y, mz = inSpace ? m.z - a.z : 0.0;
    const double len = dx * dx + dy * dy + dz * dz;
    double f = len > 0.0 ? (mx * dx + my * dy + mz * dz) / len : 0.0;
    f = std::clamp(f, 0.0, 1.0);
    const double ex = mx - f * dx, ey = my - f * dy, ez = mz - f * dz;
    return ex * ex + ey * ey + ez * ez;
}

// Chords of a curved bisector piece from X1 (clearance t1) to X2 (t2), halving until the mid point lies within
// the tolerance of the chord or the depth limit is reached.
template <class PointAt>
bool Refine(vdVoronoiPathBuilder& builder, const PointAt& pointAt, const gePoint3& X1, double t1, const gePoint3& X2,
            double t2, int level, double tolSq, bool inSpace, bool depth)
{
    const double tm = 0.5 * (t1 + t2);
    const gePoint3 M = pointAt(tm);
    const double deviation = DistanceToChordSq(M, X1, X2, inSpace);
    if (level >= kMaxRefineDepth || deviation <= tolSq)
        return vdWriteAxisLine(builder, X1, t1, X2, t2, false, depth);
    return Refine(builder, pointAt, X1, t1, M, tm, level + 1, tolSq, inSpace, depth) &&
           Refine(builder, pointAt, M, tm, X2, t2, level + 1, tolSq, inSpace, depth);
}

} // namespace

int vdEdgeKind(int edge)
{
    const vkDiagram& kit = vkKit();
    if (!kit.InEdgesList(edge))
        return -1;
    switch (kit.GetBisector(edge).kind) {
    case vkLINE_LINE:
    case vkPERPENDICULAR: {
        const vkEdge& e = kit.Edge(edge);
        if (e.lft < 0 || e.rgt < 0 || (e.ltype != vkSEG && e.ltype != vkPNT) || (e.rtype != vkSEG && e.rtype != vkPNT))
            return -1;
        return 0;
    }
    case vkPARABOLA:
        return 1;
    case vkPOINT_POINT:
        return 2;
    default:
        return -1;
    }
}

gePoint3 vdEdgePointAtClearance(int edge, double clearance)
{
    const vkDiagram& kit = vkKit();
    if (!kit.InEdgesList(edge) || !std::isfinite(clearance))
        return gePoint3();
    const vkBisector bi = kit.GetBisector(edge);
    if (bi.kind != vkPOINT_POINT)
        return gePoint3();
    return PointPointPoint(bi, clearance, PointPointBranch(kit, bi, kit.Edge(edge)));
}

gePoint3 vdInterpolateAtClearance(double t, double cA, double cB, const gePoint3& A, const gePoint3& B)
{
    if (std::fabs(cB - cA) < 1e-21)
        return gePoint3(0.5 * (A.x + B.x), 0.5 * (A.y + B.y), t);
    const double f = (t - cA) / (cB - cA);
    return gePoint3(A.x + f * (B.x - A.x), A.y + f * (B.y - A.y), t);
}

gePoint3 vdParabolaPointAtClearance(int edge, double t, double cA, double cB, const gePoint3& A, const gePoint3& B,
                                    bool noSplit)
{
    const vkDiagram& kit = vkKit();
    if (!kit.InEdgesList(edge) || !std::isfinite(t))
        return gePoint3();
    const vkBisector bi = kit.GetBisector(edge);
    if (bi.kind == vkPERPENDICULAR)
        return vdInterpolateAtClearance(t, cA, cB, A, B);
    if (bi.kind != vkPARABOLA)
        return gePoint3();
    double branch = 1.0;
    if (!CommonBranch(bi, A, B, 1e-10, branch)) {
        if (noSplit)
            return gePoint3();
        const double cV = 0.5 * bi.h;
        const gePoint3 V(bi.fx + cV * bi.nx, bi.fy + cV * bi.ny, cV);
        if ((t >= std::min(cA, cV) && t <= std::max(cA, cV)))
            return vdParabolaPointAtClearance(edge, t, cA, cV, A, V, true);
        return vdParabolaPointAtClearance(edge, t, cV, cB, V, B, true);
    }
    return ParabolaPoint(bi, t, branch);
}

bool vdEdgePointsAtClearances(int edge, double t1, double t2, gePoint3& p1, gePoint3& p2, int* kind)
{
    const vkDiagram& kit = vkKit();
    const int k = vdEdgeKind(edge);
    if (kind)
        *kind = k;
    if (k < 0)
        return false;
    const vkEdge& e = kit.Edge(edge);
    const gePoint3 A = NodePoint(kit, e.n1);
    const gePoint3 B = NodePoint(kit, e.n2);
    switch (k) {
    case 0:
        if (A.z == B.z) {
            p1 = gePoint3(A.x, A.y, t1);
            p2 = gePoint3(B.x, B.y, t2);
        } else {
            p1 = vdInterpolateAtClearance(t1, A.z, B.z, A, B);
            p2 = vdInterpolateAtClearance(t2, A.z, B.z, A, B);
        }
        break;
    case 1:
        p1 = vdParabolaPointAtClearance(edge, t1, A.z, B.z, A, B, false);
        p2 = vdParabolaPointAtClearance(edge, t2, A.z, B.z, A, B, false);
        break;
    default:
        p1 = vdEdgePointAtClearance(edge, t1);
        p2 = vdEdgePointAtClearance(edge, t2);
        break;
    }
    return !p1.IsInvalid() && !p2.IsInvalid();
}

bool vdWriteAxisLine(vdVoronoiPathBuilder& builder, const gePoint3& A, double c1, const gePoint3& B, double c2,
                     bool reverse, bool depth)
{
    gePoint3 first = ToJob(A, c1, depth);
    gePoint3 second = ToJob(B, c2, depth);
    if (reverse)
        std::swap(first, second);
    const double dx = second.x - first.x, dy = second.y - first.y;
    if (dx * dx + dy * dy < 1e-16) {
        if (builder.IsAtCurrentPoint(second))
            builder.MoveTo(second);
        return true;
    }
    return builder.AddLine(first, second);
}

bool vdWriteStraightAxis(vdVoronoiPathBuilder& builder, int edge, double c1, double c2, bool reverse, bool depth)
{
    const vkDiagram& kit = vkKit();
    if (!kit.InEdgesList(edge))
        return false;
    const vkEdge& e = kit.Edge(edge);
    const gePoint3 A = NodePoint(kit, e.n1);
    const gePoint3 B = NodePoint(kit, e.n2);
    gePoint3 p1 = A, p2 = B;
    if (A.z != B.z) {
        p1 = vdInterpolateAtClearance(c1, A.z, B.z, A, B);
        p2 = vdInterpolateAtClearance(c2, A.z, B.z, A, B);
    }
    gePoint3 first = ToJob(p1, c1, depth);
    gePoint3 second = ToJob(p2, c2, depth);
    if (reverse)
        std::swap(first, second);
    if (first.IsCoincident(second, 1e-8))
        return true;
    return builder.AddLine(first, second);
}

bool vdWriteEndPerpendicular(vdVoronoiPathBuilder& builder, const gePoint3& A, double c1, const gePoint3& B, double c2,
                             bool reverse, bool depth)
{
    // The node nearer the input is the end point of the segment; the perpendicular leaves it towards the other.
    const bool aIsBase = A.z <= B.z;
    const gePoint3& base = aIsBase ? A : B;
    const gePoint3& other = aIsBase ? B : A;
    const double dx = other.x - base.x, dy = other.y - base.y;
    const double len = std::hypot(dx, dy);
    const double ux = len > 0.0 ? dx / len : 0.0, uy = len > 0.0 ? dy / len : 0.0;
    const double d1 = c1 - base.z, d2 = c2 - base.z;
    const gePoint3 end1(base.x + d1 * ux, base.y + d1 * uy, c1);
    const gePoint3 end2(base.x + d2 * ux, base.y + d2 * uy, c2);
    return vdWriteAxisLine(builder, end1, c1, end2, c2, reverse, depth);
}

bool vdWriteParabolicAxis(vdVoronoiPathBuilder& builder, int edge, double c1, double c2, const gePoint3& A,
                          const gePoint3& B, bool reverse, double tolerance, bool depth, bool noSplit)
{
    const vkDiagram& kit = vkKit();
    if (!kit.InEdgesList(edge))
        return false;
    const vkBisector bi = kit.GetBisector(edge);
    if (bi.kind == vkPERPENDICULAR) {
        if (reverse)
            return vdWriteEndPerpendicular(builder, B, c2, A, c1, false, depth);
        return vdWriteEndPerpendicular(builder, A, c1, B, c2, false, depth);
    }
    if (bi.kind != vkPARABOLA)
        return false;
    double branch = 1.0;
    if (!CommonBranch(bi, A, B, 1e-12, branch)) {
        if (noSplit)
            return false;
        const double cV = 0.5 * bi.h;
        const gePoint3 V(bi.fx + cV * bi.nx, bi.fy + cV * bi.ny, cV);
        if (reverse)
            return vdWriteParabolicAxis(builder, edge, cV, c2, V, B, true, tolerance, depth, true) &&
                   vdWriteParabolicAxis(builder, edge, c1, cV, A, V, true, tolerance, depth, true);
        return vdWriteParabolicAxis(builder, edge, c1, cV, A, V, false, tolerance, depth, true) &&
               vdWriteParabolicAxis(builder, edge, cV, c2, V, B, false, tolerance, depth, true);
    }
    double t1 = c1, t2 = c2;
    if (reverse)
        std::swap(t1, t2);
    const gePoint3 X1 = ParabolaPoint(bi, t1, branch);
    const gePoint3 X2 = ParabolaPoint(bi, t2, branch);
    const double tol = tolerance * kit.GetScaleFactor();
    const auto pointAt = [&bi, branch](double t) { return ParabolaPoint(bi, t, branch); };
    return Refine(builder, pointAt, X1, t1, X2, t2, 0, tol * tol, false, depth);
}

bool vdWritePointBisectorAxis(vdVoronoiPathBuilder& builder, int edge, double c1, double c2, bool reverse,
                              double tolerance, bool depth)
{
    if (reverse)
        return vdWritePointBisectorAxis(builder, edge, c2, c1, false, tolerance, depth);
    const vkDiagram& kit = vkKit();
    if (!kit.InEdgesList(edge))
        return false;
    const vkBisector bi = kit.GetBisector(edge);
    if (bi.kind != vkPOINT_POINT)
        return false;
    const double branch = PointPointBranch(kit, bi, kit.Edge(edge));
    const gePoint3 X1 = PointPointPoint(bi, c1, branch);
    const gePoint3 X2 = PointPointPoint(bi, c2, branch);
    const double tol = tolerance * kit.GetScaleFactor();
    const auto pointAt = [&bi, branch](double t) { return PointPointPoint(bi, t, branch); };
    return Refine(builder, pointAt, X1, c1, X2, c2, 0, tol * tol, true, depth);
}
