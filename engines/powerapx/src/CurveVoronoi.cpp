// The per-curve steps of the Voronoi band: the curve's sites in the first diagram, its narrow gaps there, and its
// boundaries and cuts from the axis between its two offsets in the second diagram.

#include "engines/powerapx/src/Curve.h"
#include "engines/powerapx/src/CurveVoronoi.h"
#include "engines/powerapx/src/VoronoiWrapper.h"
#include "platform/voronoi/vkDiagram.h"

#include <cmath>
#include <vector>

namespace apx {

namespace {

// Four degrees in radians: an axis that turns back more sharply than this is a spike.
constexpr double kSpikeAngle = 0.06981317007977318;

bool HasCurve(const VSite& s, int id)
{
    return s.getIdx() >= 0 && s.getCurveID() == id;
}

// Edges about a node in first-neighbour rotation, starting after `from`, at most one turn.
template <class F> void ForEachAbout(const VNode& n, const VEdge& from, F&& f)
{
    const int limit = Kit().GetNumberOfEdges() + 1;
    VEdge g = from.firstNeighbour(n);
    for (int k = 0; k < limit && g.getIdx() >= 0 && g != from; ++k) {
        if (!f(g))
            return;
        g = g.firstNeighbour(n);
    }
}

} // namespace

bool SiteSide(const VSite& site)
{
    if (site.getKind() != VSite::PNT && site.getKind() != VSite::SEG)
        return false;
    return site.side();
}

bool IsAxisEdge(const VEdge& e)
{
    const VSite l = e.leftSite(), r = e.rightSite();
    if (l.getIdx() < 0 || r.getIdx() < 0)
        return false;
    return SiteSide(l) != SiteSide(r);
}

VEdge NextAxisEdge(const VEdge& edge, const VNode& node)
{
    const int limit = Kit().GetNumberOfEdges() + 1;
    VEdge g = edge.firstNeighbour(node);
    for (int k = 0; k < limit && g != edge; ++k) {
        if (IsAxisEdge(g))
            return g;
        g = g.firstNeighbour(node);
    }
    // At a dead end this is `edge` itself, so a walk turns back the way it came; BuildVoronoiCuts
    // later removes spikes of this kind.
    return g;
}

VEdge NextLongAxisEdge(const VEdge& edge, VNode& node)
{
    const int limit = Kit().GetNumberOfEdges() + 1;
    VEdge g = NextAxisEdge(edge, node);
    for (int k = 0; k < limit; ++k) {
        if (Dist2(g.n1().coords(), g.n2().coords()) >= 1e-20)
            break;
        // The node moves along with the edge, so on return it is still an end of g.
        // BuildVoronoiCuts relies on this when it asks for the other end.
        node = g.otherNode(node);
        g = NextAxisEdge(g, node);
    }
    return g;
}

bool NotSpike(Point p, Point c, Point s)
{
    // For angles this small the sine stands in for the angle. With p (0,0) and c (1,0), s at
    // (0,0.05) gives a cross product near 0.05 and is a spike, while s at (0,0.1) gives about 0.1
    // and passes.
    const Point u = Unit(c - p), w = Unit(s - c);
    return !(std::fabs(Cross(u, w)) < kSpikeAngle && Dot(u, w) < 0.0);
}

void Curve::AddSites(int curveId)
{
    vkDiagram& kit = Kit();
    m_curveId = curveId;
    const int firstSegment = kit.GetNumberOfSegments();
    const vkUserData data{0, curveId, -1};
    const std::vector<CurveNode*> vs = Vertices();
    if (vs.empty())
        return;
    const int first = kit.AddPoint(vs.front()->point.x, vs.front()->point.y, data);
    // Nothing else here moves `current`, so the chain depends on AddSegmentToNewPoint setting it
    // to the new point. The closing segment starts from there.
    int current = first;
    for (size_t i = 1; i < vs.size(); ++i)
        kit.AddSegmentToNewPoint(current, vs[i]->point.x, vs[i]->point.y, data);
    if (m_closed && vs.size() > 1)
        kit.AddSegment(current, first, data);
    // Counting from firstSegment limits this to the curve's own segments. Their end points get the
    // curve's data as well, so that HasCurve also recognises point sites.
    for (int s = firstSegment; s < kit.GetNumberOfSegments(); ++s) {
        kit.SetPointData(kit.Seg(s).start, data);
        kit.SetPointData(kit.Seg(s).end, data);
    }
}

// Starts at the curve's own segment site, on the side given by the sign of x, and looks for a
// border with another curve. A border is recorded when the part followed is narrower than the size
// of x throughout; without one, the widest node of the region decides. Results go to the shared
// band state, whose currentPoints must be set beforehand.
void Curve::FindNarrowGaps(double x)
{
    vkDiagram& kit = Kit();
    // Clearances are compared with d below, so they must be distances and not squares.
    if (kit.IsSquaredClearance())
        kit.TakeSquareRoots();
    if (!kit.IsEdgeDataPrepared())
        kit.PrepareEdgeData();
    const bool side = x > 0.0;
    const double d = std::fabs(x);
    if (m_siteIndex < 0 || m_siteKind != VSite::SEG)
        return;
    const VSite S(m_siteIndex, VSite::SEG);
    const int startPoint = S.start().getIdx();
    const int limit = kit.GetNumberOfEdges() + 1;
    VoronoiBandState& st = BandState();

    // The edge that leaves the node on S's start point on this side.
    VEdge e(S.incidentEdge());
    if (e.getIdx() < 0)
        return;
    // The end is chosen so that S lies on the left of the direction of travel for a positive x and
    // on the right otherwise, whichever way the edge is stored.
    const bool sLeft = e.leftSite() == S;
    VNode cur = sLeft ? (side ? e.n2() : e.n1()) : (side ? e.n1() : e.n2());
    VNode n0;
    for (int k = 0; k < limit; ++k) {
        if (cur.pnt() == startPoint && e.otherNode(cur).pnt() != startPoint) {
            n0 = cur;
            break;
        }
        e = side ? e.secondNeighbour(cur) : e.firstNeighbour(cur);
        if (e.getIdx() < 0)
            return;
        cur = e.otherNode(cur);
    }
    if (n0.getIdx() < 0)
        return;

    const int id = m_curveId;
    auto qualifies = [&](const VEdge& g) {
        const VSite l = g.leftSite(), r = g.rightSite();
        const bool hl = HasCurve(l, id), hr = HasCurve(r, id);
        if (hl == hr)
            return false;
        const VSite other = hl ? r : l;
        return other.getIdx() >= 0 && !other.isAuxiliary();
    };

    // A foreign edge: one of the curve's region that borders on another curve, depth first from e.
    VEdge F;
    if (qualifies(e)) {
        F = e;
    } else {
        BeginNodeWalk(kit.GetNumberOfNodes());
        std::vector<std::pair<VEdge, VNode>> stack{{e, e.otherNode(n0)}};
        VisitNode(n0.getIdx());
        while (!stack.empty() && F.getIdx() < 0) {
            const VEdge from = stack.back().first;
            const VNode n = stack.back().second;
            stack.pop_back();
            if (!VisitNode(n.getIdx()))
                continue;
            ForEachAbout(n, from, [&](const VEdge& g) {
                const VNode far = g.otherNode(n);
                // Nodes on input points are not walked through, since the edges beyond may lie on
                // the other side of the curve.
                if (far.pnt() != -1)
                    return true;
                if (qualifies(g)) {
                    F = g;
                    return false;
                }
                stack.push_back({g, far});
                return true;
            });
        }
    }

    if (F.getIdx() < 0) {
        // The region meets no other curve: its widest node.
        BeginNodeWalk(kit.GetNumberOfNodes());
        VNode W = e.otherNode(n0);
        std::vector<std::pair<VEdge, VNode>> stack{{e, W}};
        VisitNode(n0.getIdx());
        while (!stack.empty()) {
            const VEdge from = stack.back().first;
            const VNode n = stack.back().second;
            stack.pop_back();
            if (!VisitNode(n.getIdx()))
                continue;
            if (n.clearance() > W.clearance())
                W = n;
            if (n.pnt() != -1)
                continue;
            ForEachAbout(n, from, [&](const VEdge& g) {
                const VNode far = g.otherNode(n);
                if (far.pnt() == -1)
                    stack.push_back({g, far});
                return true;
            });
        }
        // If even the widest node is within d, the offset has no room in the region: a widest
        // clearance of 0.03 is recorded for d = 0.05 but not for d = 0.02. The reference that is
        // set follows the list in currentPoints, not the sign of x, so the caller must keep the
        // two in step.
        if (W.clearance() - 1e-10 < d && !NodeFlagged(W.getIdx())) {
            st.narrowNodes.Append(W.getIdx(), -1);
            FlagNode(W.getIdx());
            st.currentPoints->Append(W.coords(), id);
            if (st.currentPoints == &st.firstPoints)
                m_leftReference = W.coords();
            else
                m_rightReference = W.coords();
        }
        return;
    }

    // Along the border with the other curve while it stays narrower than d.
    if (NodeFlagged(F.n1().getIdx()))
        return;
    const VNode A = HasCurve(F.leftSite(), id) ? F.n2() : F.n1();
    VNode q = A;
    VEdge current = F;
    std::vector<int> T;
    for (int k = 0; k < limit; ++k) {
        // One node as wide as d ends the walk with nothing recorded: clearances 0.03, 0.04, 0.06
        // against d = 0.05 drop the nodes gathered so far. A flagged node has already been dealt
        // with by an earlier walk.
        if (q.clearance() >= d || NodeFlagged(q.getIdx()))
            return;
        VEdge g = side ? current.firstNeighbour(q) : current.secondNeighbour(q);
        int turns = 0;
        while (g != current && !qualifies(g) && turns++ < limit)
            g = side ? g.firstNeighbour(q) : g.secondNeighbour(q);
        // The border ends here instead of closing into a ring, and all of it up to here was
        // narrow.
        if (g == current) {
            for (int n : T) {
                if (!NodeFlagged(n)) {
                    st.narrowNodes.Append(n, -1);
                    st.flaggedNodes.Append(n, -1);
                    st.nodeFlags[size_t(n)] = 1;
                }
            }
            return;
        }
        T.push_back(g.n1().getIdx());
        T.push_back(g.n2().getIdx());
        q = g.otherNode(q);
        current = g;
        if (q == A)
            break;
    }
    for (int n : T) {
        // Neighbouring edges share a node, so T can hold it twice. Testing before FlagNode keeps
        // it in narrowNodes once.
        if (!NodeFlagged(n))
            st.narrowNodes.Append(n, -1);
        FlagNode(n);
    }
}

// Gathers the segment sites on one side of the edge that leads to node n, then those of the
// branches that leave n on this side, up to the next axis edge. Since lastSite and lastKind are
// references, they carry over between branches and calls, so a segment met on successive edges
// gives one piece.
void Curve::CollectBoundary(int n, int e, int& lastSite, int& lastKind, bool left, int depth)
{
    const VEdge E(e);
    const VNode N(n);
    if (!E.usable() || depth > Kit().GetNumberOfEdges())
        return;
    const VSite s = ((N == E.n2()) == left) ? E.leftSite() : E.rightSite();
    // Points and segments are numbered separately, so the kind is compared too: segment 5 after
    // point 5 is a new site. Edges no longer than 1e-12 add no piece.
    if (s.getKind() == VSite::SEG && !(s.getIdx() == lastSite && lastKind == VSite::SEG) &&
        Dist2(E.n1().coords(), E.n2().coords()) > 1e-24) {
        BoundaryList* list = left ? m_left.get() : m_right.get();
        list->Append(BoundaryPiece::MakeLine(s.start().coords(), s.end().coords(), FirstVertex()));
        lastSite = s.getIdx();
        lastKind = VSite::SEG;
    } else if (s.getKind() == VSite::PNT) {
        lastSite = s.getIdx();
        lastKind = VSite::PNT;
    }
    if (N.pnt() != -1)
        return;
    const int limit = Kit().GetNumberOfEdges() + 1;
    VEdge g = left ? E.secondNeighbour(N) : E.firstNeighbour(N);
    for (int k = 0; k < limit && g.getIdx() >= 0 && g != E && !IsAxisEdge(g); ++k) {
        CollectBoundary(g.otherNode(N).getIdx(), g.getIdx(), lastSite, lastKind, left, depth + 1);
        g = left ? g.secondNeighbour(N) : g.firstNeighbour(N);
    }
}

// Follows the axis from A, away from E, round to B at the other end of E, so the axis has to be a
// closed ring. Each node gives one cut, tied to the latest pieces collected on both sides, which
// is why CollectBoundary runs before addCut.
void Curve::BuildVoronoiCuts()
{
    const vkDiagram& kit = Kit();
    if (!kit.InEdgesList(m_startEdge))
        return;
    const VEdge start(m_startEdge);
    if (!IsAxisEdge(start))
        return;
    VNode A = m_startSide ? start.n1() : start.n2();
    const VEdge E = NextLongAxisEdge(start, A);
    const VNode B = E.otherNode(A);

    m_left = std::make_unique<BoundaryList>();
    m_right = std::make_unique<BoundaryList>();
    auto cuts = std::make_unique<CutList>();
    int lastLeft = -1, lastLeftKind = VSite::SEG, lastRight = -1, lastRightKind = VSite::SEG;
    auto addCut = [&](const VNode& n, BoundaryPiece* l, BoundaryPiece* r) {
        Cut* c = new Cut;
        c->point = n.coords();
        c->leftPos = l;
        c->rightPos = r;
        cuts->Append(c);
    };

    VNode N = A;
    VEdge in = E;
    const int limit = kit.GetNumberOfEdges() + 1;
    for (int k = 0;; ++k) {
        CollectBoundary(N.getIdx(), in.getIdx(), lastLeft, lastLeftKind, true);
        CollectBoundary(N.getIdx(), in.getIdx(), lastRight, lastRightKind, false);
        const VEdge out = NextAxisEdge(in, N);
        // A walk that does not get back to B, an axis that touches a site, or an unusable edge
        // leaves m_anodes empty, so the curve has no cuts rather than a partial set.
        if (k > limit || N.clearance() < 1e-12 || !out.usable()) {
            m_anodes.reset();
            return;
        }
        addCut(N, m_left->Last(), m_right->Last());
        N = out.otherNode(N);
        in = out;
        if (N == B)
            break;
    }
    CollectBoundary(N.getIdx(), in.getIdx(), lastLeft, lastLeftKind, true);
    CollectBoundary(N.getIdx(), in.getIdx(), lastRight, lastRightKind, false);
    Check(!cuts->IsEmpty(), "!anodes.empty()");
    // E was collected first of all, so the cut at B, where the ring comes back to E, takes the
    // first pieces.
    addCut(B, m_left->First(), m_right->First());

    // Points that coincide with a neighbour, and spikes of the axis.
    for (Cut* c = cuts->First(); c != cuts->Sentinel() && cuts->Count() > 2;) {
        // The cuts form a ring, so neighbours wrap past the sentinel. Points closer than 1e-8
        // count as coincident, and removal stops at two cuts.
        Cut* p = c->prev == cuts->Sentinel() ? cuts->Last() : c->prev;
        Cut* s = c->next == cuts->Sentinel() ? cuts->First() : c->next;
        if (Dist2(c->point, s->point) < 1e-16 || Dist2(c->point, p->point) < 1e-16 ||
            !NotSpike(p->point, c->point, s->point))
            c = cuts->Remove(c);
        else
            c = c->next;
    }
    // Directions wait until the removals are done, because they are taken from the neighbours that
    // are left.
    for (Cut* c = cuts->First(); c != cuts->Sentinel(); c = c->next) {
        const Cut* p = c->prev == cuts->Sentinel() ? cuts->Last() : c->prev;
        const Cut* s = c->next == cuts->Sentinel() ? cuts->First() : c->next;
        c->direction = Unit(Unit(s->point - c->point) + Unit(c->point - p->point));
    }
    m_anodes = std::move(cuts);
}

} // namespace apx
