// The corner filter of the Voronoi diagram: the branches that run from the input into shallow corners (turning
// by less than 30 degrees) and out of reflex corners are excluded, so that V-bit carving does not cut grooves
// along them.

#include "engines/vdEdgeFlags.h"
#include "engines/vdVoronoiDiagram.h"
#include "geometry/geFunctions.h"
#include "geometry/geVector2.h"
#include "platform/voronoi/vkDiagram.h"

#include <cmath>

namespace {

// Corners flatter than this (in degrees) are filtered.
constexpr double kCornerAngleThreshold = 150.0;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr int kMaxChainSteps = 10;

// Unit vector in the plan; coinciding points give the zero vector instead of a division by zero.
geVector2 Direction(const vkPoint& from, const vkPoint& to)
{
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double len = std::hypot(dx, dy);
    return len > 0.0 ? geVector2(dx / len, dy / len) : geVector2(0.0, 0.0);
}

// Folds the angle into 0 to 180 degrees so that both turning directions compare alike: 200 becomes
// 160, which then exceeds the threshold of 150.
double FoldedCornerAngle(const geVector2& arriving, const geVector2& leaving)
{
    double angle = AngleCCWBetween(arriving, leaving) * kDegreesPerRadian;
    if (angle > 180.0)
        angle = 360.0 - angle;
    return angle;
}

// Only the scale has to be undone, since the kit's shift cancels in the differences. The result is
// squared: 1e-6 stands for a length of 0.001.
double JobLengthSq(const vkDiagram& kit, const vkPoint& a, const vkPoint& b)
{
    const double scale = kit.GetScaleFactor();
    const double dx = (b.x - a.x) / scale, dy = (b.y - a.y) / scale;
    return dx * dx + dy * dy;
}

} // namespace

void vdVoronoiDiagram::Exclude(int edge)
{
    m_edgeFlags->SetExcluded(edge, true);
}

bool vdVoronoiDiagram::PruneCornerBranches()
{
    if (!PrepareEdgeFlags())
        return false;
    const vkDiagram& kit = vkKit();
    for (int edge : kit.GetEdgeList()) {
        const vkEdge& e = kit.Edge(edge);
        if (e.del || e.lft < 0 || e.rgt < 0)
            continue;
        // Only a branch that touches the input starts a pruning. PrepareEdgeFlags has already
        // turned squared clearances into lengths, so 1e-10 is compared with a length in kit units.
        if (!(std::fabs(kit.Clearance(e.n1)) < 1e-10 || std::fabs(kit.Clearance(e.n2)) < 1e-10))
            continue;
        if (e.ltype != vkSEG && e.rtype != vkSEG)
            continue;
        // At least one side is a segment by now, so a point on either side means a segment and
        // point pair.
        if (e.ltype == vkPNT || e.rtype == vkPNT) {
            // A branch that leaves a reflex corner perpendicular to one of its segments.
            Exclude(edge);
            PruneChain(edge, 0);
            continue;
        }
        if (e.ltype != vkSEG || e.rtype != vkSEG)
            continue; // arcs
        const vkSegment& L = kit.Seg(e.lft);
        const vkSegment& R = kit.Seg(e.rgt);
        // The shared corner is recognised by point index, not by coordinates; the two branches
        // cover both orders of the segments.
        if (L.end == R.start) {
            const vkPoint& l0 = kit.Pnt(L.start);
            const vkPoint& corner = kit.Pnt(L.end);
            const vkPoint& r1 = kit.Pnt(R.end);
            const double angle = FoldedCornerAngle(Direction(l0, corner), Direction(corner, r1));
            if (angle > kCornerAngleThreshold) {
                Exclude(edge);
                PruneChain(edge, 0);
            } else if (JobLengthSq(kit, l0, corner) < 1e-6 || JobLengthSq(kit, corner, r1) < 1e-6) {
                // One side of the corner is shorter than 0.001 job units: the branch goes, but no
                // chain is followed from it.
                Exclude(edge);
            }
        } else if (R.end == L.start) {
            const vkPoint& r0 = kit.Pnt(R.start);
            const vkPoint& corner = kit.Pnt(R.end);
            const vkPoint& l1 = kit.Pnt(L.end);
            const double angle = FoldedCornerAngle(Direction(r0, corner), Direction(corner, l1));
            if (angle > kCornerAngleThreshold) {
                Exclude(edge);
                PruneChain(edge, 0);
            }
        }
    }
    // Set even when nothing was excluded; WalkEdges passes it to the visitor's Begin.
    m_cornersPruned = true;
    return true;
}

// Leaves each edge by its end of greater clearance, so the chain climbs away from the input. It
// depends on the exclusion marks set so far, and therefore on the order in which the branches are
// pruned.
void vdVoronoiDiagram::PruneChain(int edge, int count)
{
    if (!m_edgeFlags)
        return;
    const vkDiagram& kit = vkKit();
    const double scale = kit.GetScaleFactor();
    for (; count <= kMaxChainSteps; ++count) {
        const vkEdge& e = kit.Edge(edge);
        const double c1 = kit.Clearance(e.n1);
        const double c2 = kit.Clearance(e.n2);
        int node = e.n2;
        if (c1 > c2) {
            // Even the larger clearance is practically zero, so neither end leads away from the
            // input.
            if (c1 / scale < 1e-7)
                return;
            node = e.n1;
        }
        const int first = kit.FirstNeighbour(edge, node);
        const int second = kit.SecondNeighbour(edge, node);
        if (first < 0 || second < 0)
            return;
        const bool firstExcluded = IsEdgeExcluded(first);
        const bool secondExcluded = IsEdgeExcluded(second);
        int next = -1;
        // The same neighbour on both sides means that the node merely joins two edges, and there
        // is nothing to choose.
        if (first == second) {
            if (firstExcluded)
                return;
            next = first;
        } else if (firstExcluded != secondExcluded) {
            // At a junction the chain goes on only when exactly one other branch is already
            // excluded. The first of two pruned branches therefore stops here, and the second,
            // arriving later, continues along the third edge.
            next = firstExcluded ? second : first;
        } else {
            return;
        }
        const vkEdge& n = kit.Edge(next);
        if (n.lft < 0 || n.rgt < 0 || n.ltype != vkSEG || n.rtype != vkSEG)
            return;
        gePoint3 a(kit.Node(n.n1).x, kit.Node(n.n1).y, kit.Clearance(n.n1));
        gePoint3 b(kit.Node(n.n2).x, kit.Node(n.n2).y, kit.Clearance(n.n2));
        vdKitToJob3(a);
        vdKitToJob3(b);
        const double dx = b.x - a.x, dy = b.y - a.y;
        if (!(std::fabs(dx) < 1e-5 && std::fabs(dy) < 1e-5)) {
            // Between two segments enclosing the angle A the clearance grows by sin(A/2) per unit
            // of plan length. For A = 150 that is 0.966, a slope of 44.0 degrees, and a straight
            // line gives 45, so the band keeps the chain between nearly flat sides. Edges with
            // practically no plan length skip this test.
            const double slope = std::fabs(std::atan2(std::fabs(b.z - a.z), std::hypot(dx, dy))) * kDegreesPerRadian;
            if (!(slope > 44.0 && slope < 46.0))
                return;
        }
        Exclude(next);
        edge = next;
    }
}

bool vdIsCarvableEdge(int edge)
{
    const vkDiagram& kit = vkKit();
    // An edge outside the kept list is answered before its data is read.
    if (!kit.InEdgesList(edge))
        return true;
    const vkEdge& e = kit.Edge(edge);
    const bool segmentAndPoint = (e.ltype == vkSEG && e.rtype == vkPNT) || (e.ltype == vkPNT && e.rtype == vkSEG);
    if (!segmentAndPoint)
        return true;
    return !(kit.Clearance(e.n1) == 0.0 || kit.Clearance(e.n2) == 0.0);
}
