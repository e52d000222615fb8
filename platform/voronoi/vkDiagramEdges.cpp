// Edge data of the kit: clearances as distances, the splits that make clearance monotone along every edge, merged
// zero-length edges, the kept-edge selection, sides of the input and the bisectors of the edges.
#include "platform/voronoi/vkDiagram.h"

#include <algorithm>
#include <cmath>

namespace {

// Splits closer than this to an end of an edge are not made (kit units; the grid step is 1).
constexpr double kSplitMargin = 1e-6;
// Below this a signed distance to a segment's line decides no side (kit units).
constexpr double kSideMargin = 1e-7;

inline int SignOf(double v)
{
    return (v > 0.0) - (v < 0.0);
}

} // namespace

// m_squared records whether node r still holds squared clearances. The early return matters: a
// second pass would take the root of a distance. Callers that compare r with a plain distance run
// this first.
void vkDiagram::TakeSquareRoots()
{
    if (!m_squared)
        return;
    for (vkNode& n : m_nodes)
        n.r = std::sqrt(n.r);
    m_squared = false;
}

// The node must be an end of the edge. The slot is chosen by comparing n1 alone, so any other node
// silently writes the n2 side.
void vkDiagram::SetFirst(int edge, int node, int first)
{
    vkEdge& e = m_edges[size_t(edge)];
    (e.n1 == node ? e.n1First : e.n2First) = first;
}

void vkDiagram::SetSecond(int edge, int node, int second)
{
    vkEdge& e = m_edges[size_t(edge)];
    (e.n1 == node ? e.n1Second : e.n2Second) = second;
}

// Merges the two end nodes of each live edge whose ends have exactly equal coordinates. Node a
// survives and takes over b's edges in their order of rotation; the edge itself is only marked
// deleted, so edge indices stay valid. The edge entries of points, segments and nodes are rebuilt
// afterwards.
void vkDiagram::CollapseZeroEdges()
{
    bool collapsed = false;
    for (size_t z = 0; z < m_edges.size(); ++z) {
        vkEdge& ze = m_edges[z];
        const int a = ze.n1;
        const int b = ze.n2;
        if (ze.del || a == b || m_nodes[size_t(a)].x != m_nodes[size_t(b)].x ||
            m_nodes[size_t(a)].y != m_nodes[size_t(b)].y)
            continue;
        const int zi = int(z);
        // The other edges about b, anticlockwise from the one after z.
        std::vector<int> around;
        bool loop = false;
        for (int g = FirstNeighbour(zi, b); g != zi && g >= 0; g = FirstNeighbour(g, b)) {
            // The size test ends a walk whose links never come back to z. Both cases leave the
            // pair unmerged, before anything has been changed.
            if (OtherNode(g, b) == a || around.size() > m_edges.size()) {
                loop = true; // a second edge between the same two nodes: leave this pair alone
                break;
            }
            around.push_back(g);
        }
        if (loop)
            continue;
        // Going by first neighbours, the rotation about a reads p, z, q. The merge turns it into
        // p, b's edges, q.
        const int p = SecondNeighbour(zi, a);
        const int q = FirstNeighbour(zi, a);
        // Must come before the relinking below: SetFirst and SetSecond find the slot by node, and
        // an edge still naming b would have the slot of its other end overwritten.
        for (int g : around) {
            vkEdge& ge = m_edges[size_t(g)];
            (ge.n1 == b ? ge.n1 : ge.n2) = a;
        }
        // b's edges take z's place in the rotation about a.
        if (around.empty()) {
            // Nothing but z at b, so p and q close up. When p is z as well, neither node has
            // another edge and there is nothing to link.
            if (p != zi) {
                SetFirst(p, a, q);
                SetSecond(q, a, p);
            }
        } else if (p == zi) {
            // z was alone at a, so b's edges form the whole rotation and the last one links back
            // to the first.
            SetFirst(around.back(), a, around.front());
            SetSecond(around.front(), a, around.back());
        } else {
            SetFirst(p, a, around.front());
            SetSecond(around.front(), a, p);
            SetFirst(around.back(), a, q);
            SetSecond(q, a, around.back());
        }
        // The merged node keeps a's input point if it has one, otherwise b's is carried over so
        // that it is not lost with b.
        if (m_nodes[size_t(a)].pnt < 0)
            m_nodes[size_t(a)].pnt = m_nodes[size_t(b)].pnt;
        m_nodes[size_t(b)].edge = -1;
        ze.del = true;
        // The dead edge points only at itself and at a, so no link leads from it into the live
        // rotation.
        ze.n1First = ze.n1Second = ze.n2First = ze.n2Second = zi;
        ze.n2 = a;
        collapsed = true;
    }
    if (!collapsed)
        return;
    // Any of these entries may name a deleted edge. All are cleared and refilled from the live
    // edges; the slot < 0 tests let the lowest edge index win.
    for (vkPoint& p : m_pnts)
        p.edge = -1;
    for (vkSegment& s : m_segs)
        s.edge = -1;
    for (vkNode& n : m_nodes)
        n.edge = -1;
    for (size_t k = 0; k < m_edges.size(); ++k) {
        const vkEdge& e = m_edges[k];
        if (e.del)
            continue;
        for (const auto& [site, type] : {std::pair{e.lft, e.ltype}, std::pair{e.rgt, e.rtype}}) {
            int& slot = type == vkPNT ? m_pnts[size_t(site)].edge : m_segs[size_t(site)].edge;
            if (slot < 0)
                slot = int(k);
        }
        if (m_nodes[size_t(e.n1)].edge < 0)
            m_nodes[size_t(e.n1)].edge = int(k);
        if (m_nodes[size_t(e.n2)].edge < 0)
            m_nodes[size_t(e.n2)].edge = int(k);
    }
}

// Cuts an edge at a point on it. The old index keeps the part from n1 to the new node, and the
// part from there to n2 is appended with the same sites on the same sides. r is a plain distance,
// squared here if the nodes still hold squares.
void vkDiagram::SplitEdge(int edge, double x, double y, double r)
{
    vkNode m;
    m.x = x;
    m.y = y;
    m.r = m_squared ? r * r : r;
    const int mi = int(m_nodes.size());
    const int ei = int(m_edges.size());
    m.edge = edge;
    m_nodes.push_back(m);

    vkEdge tail = m_edges[size_t(edge)];
    const int n2 = tail.n2;
    tail.n1 = mi;
    // Only two edges meet at the new node, so each is both first and second neighbour of the other
    // there.
    tail.n1First = tail.n1Second = edge;
    if (tail.n2First == edge) {
        // Alone at n2: its own neighbour there.
        tail.n2First = tail.n2Second = ei;
    } else {
        // The neighbours about n2 still name the old edge, which no longer reaches that node; both
        // directions of the rotation must switch to the tail.
        SetSecond(tail.n2First, n2, ei);
        SetFirst(tail.n2Second, n2, ei);
    }
    m_edges.push_back(tail);
    // Taken only after push_back, which may move the edges and leave an earlier reference
    // dangling.
    vkEdge& head = m_edges[size_t(edge)];
    head.n2 = mi;
    head.n2First = head.n2Second = ei;
    if (m_nodes[size_t(n2)].edge == edge)
        m_nodes[size_t(n2)].edge = ei;
}

// Clearance on a point-point or parabolic bisector falls to a single minimum and rises again. An
// edge with that minimum strictly inside is split there, which lets EdgePointAtClearance find one
// point for each distance.
void vkDiagram::PrepareEdgeData()
{
    if (m_prepared)
        return;
    // The count is fixed before the loop, so appended tails are not visited. They need no visit,
    // as a bisector has just one minimum.
    const size_t count = m_edges.size();
    for (size_t k = 0; k < count; ++k) {
        const vkEdge& e = m_edges[k];
        if (e.del || e.lft < 0 || e.rgt < 0)
            continue;
        Tick();
        const vkBisector bi = GetBisector(int(k));
        if (bi.kind != vkPOINT_POINT && bi.kind != vkPARABOLA)
            continue;
        const vkNode& a = m_nodes[size_t(e.n1)];
        const vkNode& b = m_nodes[size_t(e.n2)];
        // Signed positions of the ends along the bisector, measured from its foot. Opposite signs
        // put the minimum between them: -3 and 5 split, 2 and 5 do not.
        const double sa = (a.x - bi.fx) * bi.ux + (a.y - bi.fy) * bi.uy;
        const double sb = (b.x - bi.fx) * bi.ux + (b.y - bi.fy) * bi.uy;
        if (!(sa * sb < 0.0) || std::fabs(sa) <= kSplitMargin || std::fabs(sb) <= kSplitMargin)
            continue;
        if (bi.kind == vkPOINT_POINT)
            SplitEdge(int(k), bi.fx, bi.fy, bi.h);
        else if (bi.h > kSplitMargin)
            SplitEdge(int(k), bi.fx + 0.5 * bi.h * bi.nx, bi.fy + 0.5 * bi.h * bi.ny, 0.5 * bi.h);
    }
    m_prepared = true;
}

// Lists edges in index order, after the splits so that both halves of a split edge are judged and
// listed. Without a computed diagram the list is left empty. An edge whose side is undecided is
// kept for either choice.
void vkDiagram::InitializeEdgeData(bool allEdges, bool leftSide)
{
    m_edgeList.clear();
    if (!m_computed)
        return;
    TakeSquareRoots();
    PrepareEdgeData();
    const int want = leftSide ? vkLEFT : vkRIGHT;
    for (size_t k = 0; k < m_edges.size(); ++k) {
        const vkEdge& e = m_edges[k];
        if (e.del || e.lft < 0 || e.rgt < 0 || IsAuxiliarySite(e.lft, e.ltype) || IsAuxiliarySite(e.rgt, e.rtype))
            continue;
        if (!allEdges && !m_bothSides) {
            const int side = EdgeSide(int(k));
            if (side != want && side != vkBOTH)
                continue;
        }
        m_edgeList.push_back(int(k));
    }
}

double vkDiagram::DistanceToSite(double x, double y, int site, int type) const
{
    switch (type) {
    case vkPNT: {
        const vkPoint& p = m_pnts[size_t(site)];
        return std::hypot(x - p.x, y - p.y);
    }
    case vkSEG: {
        const vkSegment& s = m_segs[size_t(site)];
        const vkPoint& p = m_pnts[size_t(s.start)];
        const vkPoint& q = m_pnts[size_t(s.end)];
        const double dx = q.x - p.x;
        const double dy = q.y - p.y;
        const double ll = dx * dx + dy * dy;
        double t = ll > 0.0 ? ((x - p.x) * dx + (y - p.y) * dy) / ll : 0.0;
        // Beyond an end the distance is to that end. For a segment from (0, 0) to (10, 0) and the
        // point (13, 4), t is 1.3, is cut to 1 and gives 5. A segment of no length has t = 0.
        t = std::clamp(t, 0.0, 1.0);
        return std::hypot(x - (p.x + t * dx), y - (p.y + t * dy));
    }
    case vkARC: {
        const vkArc& a = m_arcs[size_t(site)];
        return std::fabs(std::hypot(x - a.cx, y - a.cy) - a.r);
    }
    default:
        return 0.0;
    }
}

// Tells on which side of the input a direction from a point lies. An adjacency entry holds the
// segment index times two, plus one if the segment leaves the point: 7 is segment 3 leaving, 6 is
// segment 3 arriving. An alias is replaced by the point it refers to before the adjacency is read.
int vkDiagram::SideOfDirection(int point, double dx, double dy) const
{
    if (m_pnts[size_t(point)].alias >= 0)
        point = m_pnts[size_t(point)].alias;
    const int degree = PointDegree(point);
    if (degree == 0 || IsAuxiliaryPoint(point))
        return vkBOTH;
    const int b = m_adjStart[size_t(point)];
    const vkPoint& o = m_pnts[size_t(point)];
    auto away = [&](int entry, double& ux, double& uy) {
        const vkSegment& s = m_segs[size_t(entry / 2)];
        const vkPoint& q = m_pnts[size_t(entry & 1 ? s.end : s.start)];
        ux = q.x - o.x;
        uy = q.y - o.y;
    };
    if (degree == 1) {
        // The end of an open chain: the line of its segment divides the sides.
        const int entry = m_adj[size_t(b)];
        double ux, uy;
        away(entry, ux, uy);
        if (!(entry & 1)) {
            ux = -ux; // the segment runs into the point: its direction points away from the far end
            uy = -uy;
        }
        const int s = SignOf(ux * dy - uy * dx);
        return s > 0 ? vkLEFT : s < 0 ? vkRIGHT : vkBOTH;
    }
    // The sector between the segments about the point that holds the direction: left of the segment that bounds
    // it clockwise when that one leaves the point, right of it when it arrives.
    const double angle = std::atan2(dy, dx);
    // Starting with the last entry covers directions below the first angle, whose sector wraps
    // round past pi. The scan stops at the first larger angle, so it relies on entries sorted by
    // ascending atan2. With one leaving at 0 and one arriving at pi/2, a direction at pi/4 is left
    // and one at -pi/4 is right.
    int chosen = m_adj[size_t(b + degree - 1)];
    for (int i = 0; i < degree; ++i) {
        const int entry = m_adj[size_t(b + i)];
        double ux, uy;
        away(entry, ux, uy);
        if (std::atan2(uy, ux) <= angle)
            chosen = entry;
        else
            break;
    }
    return (chosen & 1) ? vkLEFT : vkRIGHT;
}

int vkDiagram::SideOfPoint(double x, double y, int site, int type) const
{
    switch (type) {
    case vkSEG: {
        const vkSegment& s = m_segs[size_t(site)];
        // Signed distance to the segment's infinite line, positive on the left of its direction.
        const double v = s.a * x + s.b * y + s.c;
        return v > kSideMargin ? vkLEFT : v < -kSideMargin ? vkRIGHT : vkBOTH;
    }
    case vkPNT: {
        const vkPoint& p = m_pnts[size_t(site)];
        // At the point itself there is no direction to judge, and atan2(0, 0) would pick a sector
        // arbitrarily.
        if (x == p.x && y == p.y)
            return vkBOTH;
        return SideOfDirection(site, x - p.x, y - p.y);
    }
    default:
        return vkBOTH;
    }
}

// Asks the sites in turn until one decides: segments first, then points, the left site before the
// right. vkBOTH means that none could.
int vkDiagram::EdgeSide(int edge) const
{
    const vkEdge& e = m_edges[size_t(edge)];
    const vkNode& a = m_nodes[size_t(e.n1)];
    const vkNode& b = m_nodes[size_t(e.n2)];
    const double mx = 0.5 * (a.x + b.x);
    const double my = 0.5 * (a.y + b.y);
    // A segment site judges best: the middle of the chord of a parabolic edge stays on the edge's side of the line.
    int side = vkBOTH;
    if (e.ltype == vkSEG && e.lft >= 0)
        side = SideOfPoint(mx, my, e.lft, vkSEG);
    if (side == vkBOTH && e.rtype == vkSEG && e.rgt >= 0)
        side = SideOfPoint(mx, my, e.rgt, vkSEG);
    if (side == vkBOTH && e.ltype == vkPNT && e.lft >= 0)
        side = SideOfPoint(mx, my, e.lft, vkPNT);
    if (side == vkBOTH && e.rtype == vkPNT && e.rgt >= 0)
        side = SideOfPoint(mx, my, e.rgt, vkPNT);
    return side;
}

// Describes the bisector by a foot f, a unit direction u along which positions are measured, a
// unit normal n and a size h. The meaning of h depends on kind: half the distance between two
// points, or the full distance from point to line for a parabola. Two segments get only the kind,
// as their edges are interpolated between the nodes.
vkBisector vkDiagram::GetBisector(int edge) const
{
    vkBisector bi;
    const vkEdge& e = m_edges[size_t(edge)];
    if (e.lft < 0 || e.rgt < 0)
        return bi;
    if (e.ltype == vkSEG && e.rtype == vkSEG) {
        bi.kind = vkLINE_LINE;
        return bi;
    }
    if (e.ltype == vkPNT && e.rtype == vkPNT) {
        const vkPoint& p = m_pnts[size_t(e.lft)];
        const vkPoint& q = m_pnts[size_t(e.rgt)];
        bi.kind = vkPOINT_POINT;
        bi.px = p.x;
        bi.py = p.y;
        bi.fx = 0.5 * (p.x + q.x);
        bi.fy = 0.5 * (p.y + q.y);
        // For (0, 0) and (6, 8), d is 10, f is (3, 4), h is 5, n is (0.6, 0.8) and u is n turned
        // anticlockwise, (-0.8, 0.6).
        const double d = std::hypot(q.x - p.x, q.y - p.y);
        bi.h = 0.5 * d;
        if (d > 0.0) {
            bi.nx = (q.x - p.x) / d;
            bi.ny = (q.y - p.y) / d;
        }
        bi.ux = -bi.ny;
        bi.uy = bi.nx;
        return bi;
    }
    const int point = e.ltype == vkPNT ? e.lft : e.rgt;
    const int seg = e.ltype == vkSEG ? e.lft : e.rgt;
    if ((e.ltype != vkPNT && e.ltype != vkSEG) || (e.rtype != vkPNT && e.rtype != vkSEG))
        return bi; // arcs: not handed to the diagram
    const vkPoint& p = m_pnts[size_t(point)];
    const vkSegment& s = m_segs[size_t(seg)];
    bi.px = p.x;
    bi.py = p.y;
    // An end point of the segment and the segment itself are equally near along the normal through
    // that point, so this is a straight line, not a parabola.
    if (s.start == point || s.end == point) {
        bi.kind = vkPERPENDICULAR;
        bi.fx = p.x;
        bi.fy = p.y;
        bi.ux = -s.a; // along the perpendicular: the line's normal
        bi.uy = -s.b;
        bi.nx = s.b;
        bi.ny = -s.a;
        return bi;
    }
    bi.kind = vkPARABOLA;
    double hs = s.a * p.x + s.b * p.y + s.c;
    double side = SignOf(hs);
    if (std::fabs(hs) <= 1e-11) {
        // The point lies on the line: the edge's far node tells the side.
        const vkNode& a = m_nodes[size_t(e.n1)];
        const vkNode& b = m_nodes[size_t(e.n2)];
        // The end with more clearance is farther from the point, so its sign is the least affected
        // by rounding.
        const vkNode& far = Clearance(e.n1) >= Clearance(e.n2) ? a : b;
        side = SignOf(s.a * far.x + s.b * far.y + s.c);
        if (side == 0.0)
            side = 1.0;
        hs = 0.0;
    }
    // n points from the line to the point and f is the point's foot on the line. For the line y =
    // 0 with a = 0, b = 1 and the point (3, 4), hs is 4, f is (3, 0), n is (0, 1) and u is (1, 0).
    bi.h = std::fabs(hs);
    bi.nx = side * s.a;
    bi.ny = side * s.b;
    bi.fx = p.x - hs * s.a;
    bi.fy = p.y - hs * s.b;
    bi.ux = s.b;
    bi.uy = -s.a;
    return bi;
}

// Finds the point of an edge whose clearance is t, and returns false if t lies outside the
// clearances of its ends. It assumes PrepareEdgeData has run: on an unsplit edge, two points could
// share one clearance.
bool vkDiagram::EdgePointAtClearance(int edge, double t, double& x, double& y) const
{
    if (!InEdgesList(edge))
        return false;
    const vkEdge& e = m_edges[size_t(edge)];
    if (e.lft < 0 || e.rgt < 0 || !std::isfinite(t))
        return false;
    const vkNode& a = m_nodes[size_t(e.n1)];
    const vkNode& b = m_nodes[size_t(e.n2)];
    const double ra = Clearance(e.n1);
    const double rb = Clearance(e.n2);
    const double lo = std::min(ra, rb);
    const double hi = std::max(ra, rb);
    const double slack = 1e-9 * std::max(1.0, hi);
    if (t < lo - slack || t > hi + slack)
        return false;
    // A t just outside the range by rounding is moved onto it, so interpolation does not run past
    // a node.
    t = std::clamp(t, lo, hi);
    const vkBisector bi = GetBisector(edge);
    switch (bi.kind) {
    case vkLINE_LINE:
    case vkPERPENDICULAR:
        // With equal clearances at both ends the division below would fail, and every point of the
        // edge fits, so the middle is taken.
        if (hi - lo <= 1e-12 * std::max(1.0, hi)) {
            x = 0.5 * (a.x + b.x);
            y = 0.5 * (a.y + b.y);
        } else {
            const double f = (t - ra) / (rb - ra);
            x = a.x + f * (b.x - a.x);
            y = a.y + f * (b.y - a.y);
        }
        return true;
    case vkPARABOLA:
    case vkPOINT_POINT: {
        const double sa = (a.x - bi.fx) * bi.ux + (a.y - bi.fy) * bi.uy;
        const double sb = (b.x - bi.fx) * bi.ux + (b.y - bi.fy) * bi.uy;
        // The end farther from the foot picks the branch. The other may be the split node itself,
        // where rounding leaves the sign meaningless.
        const double branch = std::fabs(sa) >= std::fabs(sb) ? SignOf(sa) : SignOf(sb);
        if (bi.kind == vkPARABOLA) {
            // A point at height t above the line is also t from the focus, so along² = t² - (t -
            // h)² = h(2t - h). With h = 4 and t = 4, along is 4. With h = 0 the same formula walks
            // the ray along n.
            const double q = std::max(0.0, bi.h * (2.0 * t - bi.h));
            const double along = branch * std::sqrt(q);
            const double up = std::max(t, 0.5 * bi.h);
            x = bi.fx + up * bi.nx + along * bi.ux;
            y = bi.fy + up * bi.ny + along * bi.uy;
        } else {
            // Pythagoras on half the distance between the points: h = 3 and t = 5 give 4. The max
            // absorbs a slightly negative value at the foot.
            const double along = branch * std::sqrt(std::max(0.0, t * t - bi.h * bi.h));
            x = bi.fx + along * bi.ux;
            y = bi.fy + along * bi.uy;
        }
        return true;
    }
    default:
        return false;
    }
}
