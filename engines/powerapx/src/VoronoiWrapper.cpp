/*
 * Gives checked, read-only access to the one shared Voronoi diagram and holds the working state of
 * the band built from it. Sites, nodes and edges are small index handles: nearly every accessor
 * fetches the diagram through Kit, checks its index, and converts coordinates and lengths back
 * from the diagram's scale. The second half keeps a single VoronoiBandState with node flags and
 * visit marks. A walk must call BeginNodeWalk before VisitNode, and ResetVoronoiBandState returns
 * the state to empty.
 */
#include "engines/powerapx/src/VoronoiWrapper.h"

#include "engines/powerapx/src/CurveSmoothing.h"
#include "platform/voronoi/vkDiagram.h"

#include <limits>

namespace apx {

void Check(bool condition, const char* text)
{
    // The test throws in every build, unlike an assert, so callers may rely on the condition
    // afterwards.
    if (!condition)
        throw InternalError(text);
}

vkDiagram& Kit()
{
    return vkKit();
}

Point FromKit(double x, double y)
{
    const vkDiagram& k = Kit();
    Check(k.GetScaleFactor() > 0.0, "scale_factor > 0.0");
    // Division comes before the shift: with scale 0.5 and shift 10, the value 1 becomes 1 / 0.5 +
    // 10 = 12.
    return Point{x / k.GetScaleFactor() + k.GetShiftX(), y / k.GetScaleFactor() + k.GetShiftY()};
}

double LengthFromKit(double l)
{
    const vkDiagram& k = Kit();
    Check(k.GetScaleFactor() > 0.0, "scale_factor > 0.0");
    // A length has no position, so the shift is left out.
    return l / k.GetScaleFactor();
}

// --- sites -------------------------------------------------------------------------------------------------

namespace {

const vkUserData* SiteData(int idx, int kind)
{
    const vkDiagram& k = Kit();
    if (kind == VSite::PNT) {
        Check(k.InPntsList(idx), "InPntsList(m_idx)");
        return &k.Pnt(idx).data;
    }
    if (kind == VSite::SEG) {
        Check(k.InSegsList(idx), "InSegsList(m_idx)");
        return &k.Seg(idx).data;
    }
    // Arcs and other kinds yield null here, which makes side() false and both curve ids -1.
    return nullptr;
}

} // namespace

VSite VSite::EndSite(bool first) const
{
    const vkDiagram& k = Kit();
    switch (m_kind) {
    case PNT:
        Check(k.InPntsList(m_idx), "InPntsList(m_idx)");
        // A point is its own end at both sides, so callers need not treat points apart.
        return *this;
    case SEG:
        Check(k.InSegsList(m_idx), "InSegsList(m_idx)");
        return VSite(first ? k.Seg(m_idx).start : k.Seg(m_idx).end, PNT);
    case ARC:
        Check(k.InArcsList(m_idx), "InArcsList(m_idx)");
        return VSite(first ? k.Arc(m_idx).start : k.Arc(m_idx).end, PNT);
    default:
        Kit().Abort();
        return VSite(-1, PNT);
    }
}

Point VSite::coords() const
{
    if (m_kind != PNT)
        return Point{};
    const vkDiagram& k = Kit();
    Check(k.InPntsList(m_idx), "InPntsList(m_idx)");
    return FromKit(k.Pnt(m_idx).x, k.Pnt(m_idx).y);
}

bool VSite::side() const
{
    const vkUserData* d = SiteData(m_idx, m_kind);
    // Only the low eight bits count: 0x100 reads as false, 0x101 as true.
    return d && (d->side & 0xff) != 0;
}

int VSite::getCurveID() const
{
    const vkUserData* d = SiteData(m_idx, m_kind);
    return d ? d->curve : -1;
}

int VSite::getCurveID2() const
{
    const vkUserData* d = SiteData(m_idx, m_kind);
    return d ? d->curve2 : -1;
}

int VSite::incidentEdge() const
{
    const vkDiagram& k = Kit();
    switch (m_kind) {
    case PNT:
        Check(k.InPntsList(m_idx), "InPntsList(s.m_idx)");
        return k.Pnt(m_idx).edge;
    case SEG:
        Check(k.InSegsList(m_idx), "InSegsList(s.m_idx)");
        return k.Seg(m_idx).edge;
    case ARC:
        Check(k.InArcsList(m_idx), "InArcsList(s.m_idx)");
        return k.IncidentEdgeOfSite(m_idx, vkARC);
    default:
        return -1;
    }
}

bool VSite::isAuxiliary() const
{
    return Kit().IsAuxiliarySite(m_idx, m_kind);
}

// --- nodes -------------------------------------------------------------------------------------------------

Point VNode::coords() const
{
    const vkDiagram& k = Kit();
    Check(k.InNodesList(m_node), "InNodesList(m_node)");
    return FromKit(k.Node(m_node).x, k.Node(m_node).y);
}

double VNode::clearance() const
{
    const vkDiagram& k = Kit();
    Check(k.InNodesList(m_node), "InNodesList(m_node)");
    return LengthFromKit(k.Clearance(m_node));
}

int VNode::pnt() const
{
    const vkDiagram& k = Kit();
    Check(k.InNodesList(m_node), "InNodesList(m_node)");
    return k.Node(m_node).pnt;
}

int VNode::incidentEdge() const
{
    const vkDiagram& k = Kit();
    Check(k.InNodesList(m_node), "InNodesList(n.getIdx())");
    return k.Node(m_node).edge;
}

// --- edges -------------------------------------------------------------------------------------------------

VSite VEdge::leftSite() const
{
    const vkDiagram& k = Kit();
    Check(k.InEdgesList(m_edge), "InEdgesList(m_edge)");
    const vkEdge& e = k.Edge(m_edge);
    // A missing site comes back as index -1 instead of an error, so callers test getIdx() before
    // they use it.
    return e.lft < 0 ? VSite(-1, VSite::SEG) : VSite(e.lft, e.ltype);
}

VSite VEdge::rightSite() const
{
    const vkDiagram& k = Kit();
    Check(k.InEdgesList(m_edge), "InEdgesList(m_edge)");
    const vkEdge& e = k.Edge(m_edge);
    return e.rgt < 0 ? VSite(-1, VSite::SEG) : VSite(e.rgt, e.rtype);
}

VNode VEdge::n1() const
{
    const vkDiagram& k = Kit();
    Check(k.InEdgesList(m_edge), "InEdgesList(m_edge)");
    return VNode(k.Edge(m_edge).n1);
}

VNode VEdge::n2() const
{
    const vkDiagram& k = Kit();
    Check(k.InEdgesList(m_edge), "InEdgesList(m_edge)");
    return VNode(k.Edge(m_edge).n2);
}

void VEdge::CheckEnd(const VNode& n) const
{
    // Guards the neighbour queries below: n must be one of the two ends of this edge, and anything
    // else throws before the diagram is asked.
    const vkDiagram& k = Kit();
    Check(k.InEdgesList(m_edge), "InEdgesList(m_edge)");
    Check(k.InNodesList(n.getIdx()), "InNodesList(n.m_node)");
    const vkEdge& e = k.Edge(m_edge);
    Check(e.n1 == n.getIdx() || e.n2 == n.getIdx(),
          "(edges[m_edge].n1 == n.m_node) || (edges[m_edge].n2 == n.m_node)");
}

VNode VEdge::otherNode(const VNode& n) const
{
    CheckEnd(n);
    return VNode(Kit().OtherNode(m_edge, n.getIdx()));
}

VEdge VEdge::firstNeighbour(const VNode& n) const
{
    CheckEnd(n);
    return VEdge(Kit().FirstNeighbour(m_edge, n.getIdx()));
}

VEdge VEdge::secondNeighbour(const VNode& n) const
{
    CheckEnd(n);
    return VEdge(Kit().SecondNeighbour(m_edge, n.getIdx()));
}

bool VEdge::skipped() const
{
    const vkDiagram& k = Kit();
    Check(k.InEdgesList(m_edge), "InEdgesList(m_edge)");
    return k.Edge(m_edge).del;
}

bool VEdge::usable() const
{
    if (skipped())
        return false;
    const VSite l = leftSite(), r = rightSite();
    // The index tests must precede isAuxiliary, which passes the index on without a check of its
    // own.
    return l.getIdx() >= 0 && r.getIdx() >= 0 && !l.isAuxiliary() && !r.isAuxiliary();
}

// --- shared state ------------------------------------------------------------------------------------------

namespace {

void Clear(VoronoiBandState& s)
{
    s.narrowNodes.RemoveAll();
    s.flaggedNodes.RemoveAll();
    s.firstPoints.RemoveAll();
    s.secondPoints.RemoveAll();
    // The pointer refers into the same object, so a copied state would still point at the lists of
    // the original.
    s.currentPoints = &s.firstPoints;
    // Swapping with an empty vector releases the memory, which clear() would not do.
    std::vector<unsigned char>().swap(s.nodeFlags);
    std::vector<unsigned char>().swap(s.usedEdges);
    std::vector<OffsetElement>().swap(s.elements);
    std::vector<int>().swap(s.visitMarks);
    s.visitWalk = 0;
    s.lastLeftElement = -1;
    s.distance = 0.0;
}

// Empties the shared lists when the process ends.
struct BandStateHolder
{
    VoronoiBandState state;
    ~BandStateHolder() { Clear(state); }
};

BandStateHolder& Holder()
{
    // Built at the first call and destroyed at process exit, when the destructor empties the
    // lists.
    static BandStateHolder holder;
    return holder;
}

} // namespace

VoronoiBandState& BandState()
{
    return Holder().state;
}

bool NodeFlagged(int node)
{
    const VoronoiBandState& s = BandState();
    // An index outside the flag array counts as not flagged.
    return node >= 0 && size_t(node) < s.nodeFlags.size() && s.nodeFlags[size_t(node)] != 0;
}

void FlagNode(int node)
{
    VoronoiBandState& s = BandState();
    // Nodes already flagged are skipped, so this function enters a node in flaggedNodes once.
    // Nodes beyond the size of nodeFlags are ignored, so the array must be sized beforehand.
    if (node < 0 || size_t(node) >= s.nodeFlags.size() || s.nodeFlags[size_t(node)])
        return;
    s.flaggedNodes.Append(node, -1);
    s.nodeFlags[size_t(node)] = 1;
}

void BeginNodeWalk(int nodeCount)
{
    VoronoiBandState& s = BandState();
    // Raising the walk number makes all old marks stale without clearing them: a node marked 5
    // counts as unvisited in walk 6. The marks are reset only when the array is too small or the
    // number would overflow, and since a walk is at least 1, a mark of 0 means unvisited.
    if (s.visitMarks.size() < size_t(nodeCount) || s.visitWalk == std::numeric_limits<int>::max()) {
        s.visitMarks.assign(size_t(nodeCount), 0);
        s.visitWalk = 0;
    }
    ++s.visitWalk;
}

bool VisitNode(int node)
{
    VoronoiBandState& s = BandState();
    // The index is not checked, so node must lie in 0 to nodeCount - 1 of the current walk.
    int& mark = s.visitMarks[size_t(node)];
    if (mark == s.visitWalk)
        return false;
    // Storing the walk number makes the first call for a node return true and later ones in the
    // same walk false.
    mark = s.visitWalk;
    return true;
}

void ResetVoronoiBandState()
{
    // This also empties the visit marks, so a new walk has to begin before VisitNode is used
    // again.
    Clear(Holder().state);
}

} // namespace apx
