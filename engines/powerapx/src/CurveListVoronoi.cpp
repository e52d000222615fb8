// The Voronoi band construction of a curve list: the first diagram of the input curves, their offsets at the
// left and the right tolerance (completed by medial-axis pieces where curves come closer than the tolerance),
// and the second diagram of those offsets, whose axis gives every curve its boundaries and cuts.

#include "engines/powerapx/src/CurveList.h"
#include "engines/powerapx/src/CurveVoronoi.h"
#include "engines/powerapx/src/VoronoiWrapper.h"
#include "platform/voronoi/vkDiagram.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace apx {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// A piece that belongs to one curve has id2 = -1; a medial-axis piece carries the curves of the
// sites on its two sides.
OffsetElement Line(Point a, Point b, int id, int id2)
{
    OffsetElement e;
    e.start = a;
    e.end = b;
    e.curveId = id;
    e.curveId2 = id2;
    return e;
}

// The start point of a kit offset element in the normalised frame.
Point ElementPoint(int element)
{
    const vkOffsetElement& el = Kit().GetOffsetElements()[size_t(element)];
    return FromKit(el.x, el.y);
}

// The result can be negative for an element without a Voronoi edge, so callers test it before use.
int ElementEdge(int element)
{
    return Kit().GetOffsetElements()[size_t(element)].edge;
}

// Computes the kit's diagram of its sites, with clearances as distances and edge data prepared; false when the
// kit computed none.
bool ComputeDiagram()
{
    // The computed flag is cleared first, so that a flag left from an earlier diagram cannot pass
    // for success. Square roots are taken only while clearances are still squared, because the
    // walks below compare clearance() directly with the offset distance.
    vkDiagram& kit = Kit();
    kit.ClearVDComputed();
    kit.ComputeVDWithRestarts();
    if (!kit.IsVDComputed())
        return false;
    if (kit.IsSquaredClearance())
        kit.TakeSquareRoots();
    if (!kit.IsEdgeDataPrepared())
        kit.PrepareEdgeData();
    return true;
}

} // namespace

Point SegmentCircleIntersection(Point a, Point b, Point centre, double radius)
{
    const Point d = b - a, f = a - centre;
    const double A = Dot(d, d), Bh = Dot(f, d), C = Dot(f, f) - radius * radius;
    const double disc = Bh * Bh - A * C;
    // A zero-length segment has A = 0 and must not reach the division. A discriminant just below
    // zero counts as a tangent and is clamped before the root.
    if (A > 0.0 && disc >= -1e-12) {
        const double root = std::sqrt(std::max(0.0, disc));
        const double t1 = (-Bh - root) / A, t2 = (-Bh + root) / A;
        auto onSegment = [](double t) { return t >= -1e-12 && t <= 1.0 + 1e-12; };
        if (onSegment(t1))
            return a + t1 * d;
        if (onSegment(t2))
            return a + t2 * d;
    }
    // When the segment misses the circle, the result is the point of the circle in the direction
    // of the end farther from the centre.
    const Point far = Dist2(a, centre) > Dist2(b, centre) ? a : b;
    return centre + radius * Unit(far - centre);
}

// Stands in for OffsetCurves when a tolerance is exactly zero: the input segments are then
// themselves that side of the band.
void AddInputSegments()
{
    const vkDiagram& kit = Kit();
    VoronoiBandState& st = BandState();
    for (int s = 0; s < kit.GetNumberOfSegments(); ++s) {
        const VSite site(s, VSite::SEG);
        st.elements.push_back(Line(site.start().coords(), site.end().coords(), site.getCurveID(), -1));
    }
}

// Turns the kit's offset chains into band elements and notes the nodes from which the two axis
// walks in OffsetCurves start. The flag arrays of the band state must already be sized for the
// current diagram, and st.distance must be set.
bool AddOffsetElements(int side, bool checkPoints)
{
    vkDiagram& kit = Kit();
    VoronoiBandState& st = BandState();
    // The sign of the distance is carried by side, so the kit gets the plain length, scaled to its
    // own units.
    const double d = std::fabs(st.distance);
    Check(kit.GetScaleFactor() > 0.0, "scale_factor > 0.0");
    if (!kit.ComputeOff(d * kit.GetScaleFactor(), side))
        return false;
    const std::vector<vkOffsetElement>& els = kit.GetOffsetElements();
    for (const vkOffsetCurve& oc : kit.GetOffsetCurves()) {
        for (int i = 0; i < oc.count; ++i) {
            const int idx = oc.first + i;
            const vkOffsetElement& el = els[size_t(idx)];
            const Point start = FromKit(el.x, el.y);
            const Point end = FromKit(el.ex, el.ey);
            if (el.edge >= 0) {
                const VEdge e(el.edge);
                const VNode s = e.n1(), t = e.n2();
                // Of the edge's two nodes, the one with the larger clearance is flagged as
                // reached, and the one with the smaller clearance is examined as a possible way
                // into a narrow gap.
                const bool lowStart = s.clearance() < t.clearance();
                const VNode examined = lowStart ? s : t;
                st.nodeFlags[size_t((lowStart ? t : s).getIdx())] = 1;
                if (examined.pnt() == -1) {
                    // The node goes into both lists because two separate passes use it:
                    // narrowNodes feeds CollectNarrowEdges and flaggedNodes feeds
                    // CollectAxisLines.
                    st.narrowNodes.Append(examined.getIdx(), idx);
                    st.flaggedNodes.Append(examined.getIdx(), idx);
                } else {
                    // The predecessor wraps round within the chain: with first = 10 and count = 4,
                    // element 10 is preceded by element 13.
                    const int prev = i > 0 ? oc.first + i - 1 : oc.first + oc.count - 1;
                    if (checkPoints && el.type != vkPNT &&
                        els[size_t(prev)].type != vkPNT) {
                        const VSite P(examined.pnt(), VSite::PNT);
                        const Point p = P.coords();
                        const double l = Dist(start, p);
                        // Adds the stretch from the offset corner towards the input point, ending
                        // at distance d from that point. With p = (0,0), start = (5,0) and d = 3
                        // it runs from (5,0) to (3,0).
                        if (l > d)
                            st.elements.push_back(Line(start, p + (d / l) * (start - p), P.getCurveID(), -1));
                    }
                }
            }
            // Elements of a point site are clockwise arcs about that point. When the ends are
            // within 1e-9 of each other, the element is kept as a line instead.
            if (el.type == vkPNT && Dist2(start, end) > 1e-18) {
                const VSite P(el.site, VSite::PNT);
                Check(P.getCurveID() > 0, "VSite(offelem->site, PNT).getCurveID() > 0");
                OffsetElement a = Line(start, end, P.getCurveID(), -1);
                a.kind = 1;
                a.centre = P.coords();
                a.ccw = false;
                st.elements.push_back(a);
            } else {
                const VSite S(el.site, el.type == vkPNT ? VSite::PNT : VSite::SEG);
                if (el.type == vkPNT)
                    Check(S.getCurveID() > 0, "VSite(offelem->site, PNT).getCurveID() > 0");
                else
                    Check(S.getCurveID() > 0, "VSite(offelem->site, SEG).getCurveID() > 0");
                st.elements.push_back(Line(start, end, S.getCurveID(), -1));
            }
        }
    }
    return true;
}

// Walks depth first along Voronoi edges from node and adds those that lie in a gap narrower than
// the offset. The result is true when the walk met a flagged node, a node with clearance above d,
// or an edge it could add; callers use this to decide whether the edge leading here belongs to the
// gap as well.
bool CollectNarrowEdges(int edge, int node, bool recursive, std::vector<unsigned char>& visiting)
{
    VoronoiBandState& st = BandState();
    const double d = std::fabs(st.distance);
    const VNode N(node);
    VEdge first;
    if (edge < 0) {
        first = VEdge(N.incidentEdge());
    } else {
        // Starting after the edge of arrival lets the loop go once round the node. An input point
        // ends the walk without success, since the axis runs into the curve there.
        first = VEdge(edge).firstNeighbour(N);
        if (N.pnt() != -1)
            return false;
    }
    if (edge >= 0 && NodeFlagged(node))
        return true;
    if (N.clearance() - 1e-10 > d)
        return true;
    // visiting marks the nodes on the current path, so a cycle of edges ends with false instead of
    // recursing forever. The mark is taken back on leaving, which lets another path enter the
    // node.
    if (first.getIdx() < 0 || visiting[size_t(node)])
        return false;
    visiting[size_t(node)] = 1;
    bool any = false;
    // Bounds the turn round the node in case the neighbours do not lead back to the first edge.
    const int limit = Kit().GetNumberOfEdges() + 1;
    VEdge g = first;
    for (int k = 0; k < limit; ++k) {
        // The edge arrived along leads back; it is not walked again.
        if (g.getIdx() != edge) {
            const VNode far = g.otherNode(N);
            // An unused edge between this node and a flagged one with clearance below d is added
            // at once. If the flagged node has clearance d or more, the call returns without
            // adding the edge, yet still reports success to the edges that led here.
            if (!NodeFlagged(far.getIdx()) || st.usedEdges[size_t(g.getIdx())]) {
                any = CollectNarrowEdges(g.getIdx(), far.getIdx(), true, visiting) || any;
            } else if (far.clearance() < d) {
                st.elements.push_back(Line(g.n1().coords(), g.n2().coords(), g.leftSite().getCurveID(),
                                           g.rightSite().getCurveID()));
                st.usedEdges[size_t(g.getIdx())] = 1;
                FlagNode(g.n1().getIdx());
                FlagNode(g.n2().getIdx());
                any = true;
            } else {
                any = CollectNarrowEdges(g.getIdx(), far.getIdx(), true, visiting) || any;
            }
        }
        g = g.firstNeighbour(N);
        if (g == first || g.getIdx() < 0)
            break;
    }
    visiting[size_t(node)] = 0;
    // The edge of arrival is added on the way back, once something beyond it has succeeded. The
    // outermost call passes recursive = false, because its edge is only partly inside the gap and
    // OffsetCurves adds that part itself.
    if (any && recursive && edge >= 0 && !st.usedEdges[size_t(edge)]) {
        const VEdge e(edge);
        st.elements.push_back(
            Line(e.n1().coords(), e.n2().coords(), e.leftSite().getCurveID(), e.rightSite().getCurveID()));
        st.usedEdges[size_t(edge)] = 1;
        FlagNode(e.n1().getIdx());
        FlagNode(e.n2().getIdx());
    }
    return any;
}

// Numbers the input points beyond an edge in the order the walk meets them, and stores in
// ids[edge] the highest number reached there. If two branches end at points 1 and 2, they get ids
// 1 and 2 and the edge before them gets 2. CollectAxisLines must visit the branches in the same
// order, as it consumes the list from the front.
void NumberNodePoints(int edge, int node, PointRecordList& points, int& counter, std::vector<int>& ids,
                      std::vector<int>& stamp, int pass)
{
    const VNode N(node);
    const VEdge E(edge);
    // Visits an edge once per pass, which also stops the recursion on cycles; the caller must use
    // a new pass number for each start.
    if (stamp[size_t(edge)] == pass)
        return;
    stamp[size_t(edge)] = pass;
    if (N.pnt() == -1) {
        const int limit = Kit().GetNumberOfEdges() + 1;
        VEdge g = E.firstNeighbour(N);
        for (int k = 0; k < limit && g.getIdx() >= 0 && g != E; ++k) {
            const VNode far = g.otherNode(N);
            if (!NodeFlagged(far.getIdx()))
                NumberNodePoints(g.getIdx(), far.getIdx(), points, counter, ids, stamp, pass);
            g = g.firstNeighbour(N);
        }
        ids[size_t(edge)] = counter;
        return;
    }
    const Point p = N.coords();
    // A point equal to the last one is not listed twice. Numbers start at 1, so the id -1 keeps
    // CollectAxisLines from matching this edge to any point.
    if (!points.IsEmpty() && points.Last().p == p) {
        ids[size_t(edge)] = -1;
        return;
    }
    ++counter;
    points.Append(p, counter);
    ids[size_t(edge)] = counter;
}

// Follows the axis towards the numbered points and adds it up to where it comes within d of them.
// Here nearNode is the end deeper in the walk and farNode the end it came from; start is where the
// first piece begins, which may lie inside the edge.
void CollectAxisLines(int edge, int node, Point start, PointRecordList& points, const std::vector<int>& ids,
                      int depth)
{
    VoronoiBandState& st = BandState();
    const double d = std::fabs(st.distance);
    const VEdge E(edge);
    const VNode nearNode(node);
    const VNode farNode = E.otherNode(nearNode);
    const Point nearP = nearNode.coords(), farP = farNode.coords();
    bool retained = false;
    Point crossing;
    // The front point lies beyond this edge as long as the edge's id is not below the point's
    // number.
    while (!points.IsEmpty() && ids[size_t(edge)] >= points.First().id) {
        const Point P = points.First().p;
        const bool nearIn = Dist(nearP, P) < d, farIn = Dist(farP, P) < d;
        if (nearIn && !farIn) {
            // farP is passed first, so the result is where the edge enters the circle. With farP =
            // (0,0), nearP = P = (10,0) and d = 4 that is (6,0). Of several crossings the one
            // nearest nearP is kept, giving the longest piece.
            const Point x = SegmentCircleIntersection(farP, nearP, P, d);
            if (Dist2(x, start) > 1e-24 && (!retained || Dist2(x, nearP) < Dist2(crossing, nearP))) {
                crossing = x;
                retained = true;
            }
        } else if (!farIn) {
            // Neither end is within d of the point, so the whole edge is taken and the walk goes
            // on into the branches. The point stays in the list, because the branches still have
            // to measure against it.
            if (!st.usedEdges[size_t(edge)])
                st.elements.push_back(
                    Line(start, nearP, E.leftSite().getCurveID(), E.rightSite().getCurveID()));
            st.usedEdges[size_t(edge)] = 1;
            st.nodeFlags[size_t(E.n1().getIdx())] = 1;
            st.nodeFlags[size_t(E.n2().getIdx())] = 1;
            if (depth > Kit().GetNumberOfEdges())
                return;
            const int limit = Kit().GetNumberOfEdges() + 1;
            VEdge g = E.firstNeighbour(nearNode);
            for (int k = 0; k < limit && g.getIdx() >= 0 && g != E; ++k) {
                const VNode far = g.otherNode(nearNode);
                if (!NodeFlagged(far.getIdx()))
                    CollectAxisLines(g.getIdx(), far.getIdx(), nearP, points, ids, depth + 1);
                g = g.firstNeighbour(nearNode);
            }
            return;
        }
        // The point is dealt with on this edge, either by a crossing or because the far end is
        // already within d of it.
        points.RemoveFirst();
    }
    if (retained && !st.usedEdges[size_t(edge)])
        st.elements.push_back(Line(start, crossing, E.leftSite().getCurveID(), E.rightSite().getCurveID()));
}

// Replaces an arc by a chain of segments, since the second diagram is built from points and
// segments. Outside chains touch the circle from without; inside chains have their corners on it.
// Arcs that are too short, or clockwise ones of more than half a turn, become one segment.
void AddArcAsChords(bool side, const OffsetElement& el, bool outside, double h)
{
    vkDiagram& kit = Kit();
    const vkUserData data{side ? 1 : 0, el.curveId, el.curveId2};
    auto chain = [&](const std::vector<Point>& pts) {
        int cur = kit.AddPoint(pts.front().x, pts.front().y, data);
        for (size_t i = 1; i < pts.size(); ++i)
            kit.AddSegmentToNewPoint(cur, pts[i].x, pts[i].y, data);
    };
    if (Dist2(el.start, el.end) < 1e-24) {
        chain({el.start, el.end});
        return;
    }
    const double r = Dist(el.start, el.centre);
    auto angle = [&](Point p) {
        double a = std::atan2(p.y - el.centre.y, p.x - el.centre.x);
        return a < 0.0 ? a + kTwoPi : a;
    };
    double a0 = angle(el.start), a1 = angle(el.end);
    if (!el.ccw) {
        // Angles are unwrapped so that the arc runs without a jump at zero. Clockwise from 10 to
        // 350 degrees gives a sweep of 20, and a0 becomes 370.
        double sweep = a0 - a1;
        if (sweep < 0.0)
            sweep += kTwoPi;
        if (sweep > kPi) {
            chain({el.start, el.end});
            return;
        }
        if (a0 < a1)
            a0 += kTwoPi;
    } else if (a1 < a0) {
        a1 += kTwoPi;
    }
    double v;
    if (outside) {
        // acos(v) is the half step at which the chain strays from the arc by exactly h. For an
        // outside quarter arc with r = 49 and h = 1, v is 0.98, w about 3.9 and n = 3, giving
        // steps of 30 degrees.
        v = r / (r + h);
    } else {
        if (h > r) {
            chain({el.start, el.end});
            return;
        }
        v = (r - h) / r;
    }
    const double span = std::fabs(a1 - a0);
    const double w = span / (2.0 * std::acos(v));
    int n = int(std::floor(w));
    if (double(n) == w)
        --n;
    if (n < 1 || !std::isfinite(w)) {
        chain({el.start, el.end});
        return;
    }
    const double step = span / n;
    const double dir = el.ccw ? 1.0 : -1.0;
    std::vector<Point> pts{el.start};
    if (outside) {
        // Corners sit at the middle of each step, pushed out so that the segments between them
        // touch the circle. Steps of 30 degrees put them at 15, 45 and 75 degrees with radius r /
        // cos(15 degrees).
        const double R = r / std::cos(step / 2.0);
        for (int i = 0; i < n; ++i) {
            const double a = a0 + dir * (step / 2.0 + i * step);
            pts.push_back(el.centre + R * Point{std::cos(a), std::sin(a)});
        }
    } else {
        for (int i = 1; i < n; ++i) {
            const double a = a0 + dir * (i * step);
            pts.push_back(el.centre + r * Point{std::cos(a), std::sin(a)});
        }
    }
    pts.push_back(el.end);
    chain(pts);
}

void CurveList::BuildFirstDiagram()
{
    vkDiagram& kit = Kit();
    kit.SetPrecision(1e-11);
    kit.SetBound();
    kit.ResetAll();
    // Curve ids start at 1 in list order, so id - 1 is the index into m_curves wherever sites are
    // traced back to curves.
    int id = 1;
    for (auto& c : m_curves)
        c->AddSites(id++);
    if (!ComputeDiagram())
        return;
}

// Needs the first diagram and leaves it in place, so that both tolerances can be offset from it.
// The results are appended to st.elements; the flags and node lists last for one call.
bool CurveList::OffsetCurves(double x)
{
    vkDiagram& kit = Kit();
    VoronoiBandState& st = BandState();
    st.distance = x;
    // The walks mark edges and nodes by index, so both arrays are sized afresh for this diagram
    // before the first helper runs.
    st.usedEdges.assign(size_t(kit.GetNumberOfEdges()), 0);
    st.nodeFlags.assign(size_t(kit.GetNumberOfNodes()), 0);
    if (!AddOffsetElements(x > 0.0 ? vkLEFT : vkRIGHT, m_checkPoints))
        return false;
    for (int s = 0; s < kit.GetNumberOfSegments(); ++s) {
        const VSite site(s, VSite::SEG);
        const int id = site.getCurveID();
        Check(id - 1 > -1, "s.getCurveID() - 1 > -1");
        if (id - 1 < int(m_curves.size())) {
            // Later segments overwrite earlier ones, so each curve is left with its last segment
            // as the site to start from.
            m_curves[size_t(id - 1)]->m_siteIndex = s;
            m_curves[size_t(id - 1)]->m_siteKind = VSite::SEG;
        }
    }
    for (auto& c : m_curves)
        c->FindNarrowGaps(x);

    std::vector<unsigned char> visiting(size_t(kit.GetNumberOfNodes()), 0);
    for (const auto& [node, element] : std::vector<std::pair<int, int>>(st.narrowNodes.Items().begin(),
                                                                        st.narrowNodes.Items().end())) {
        const int edge = element >= 0 ? ElementEdge(element) : -1;
        // The walk adds whole edges only, so the piece between the node and the offset element's
        // start point is added here. An entry without an element starts at the node itself and
        // needs no such piece.
        if (CollectNarrowEdges(edge, node, false, visiting) && edge >= 0 && !st.usedEdges[size_t(edge)]) {
            const VEdge e(edge);
            st.usedEdges[size_t(edge)] = 1;
            st.elements.push_back(Line(VNode(node).coords(), ElementPoint(element), e.leftSite().getCurveID(),
                                       e.rightSite().getCurveID()));
            FlagNode(node);
        }
    }

    if (m_checkPoints) {
        std::vector<int> ids(size_t(kit.GetNumberOfEdges()), -1);
        std::vector<int> stamp(size_t(kit.GetNumberOfEdges()), -1);
        PointRecordList work;
        int pass = 0;
        const std::vector<std::pair<int, int>> flagged(st.flaggedNodes.Items().begin(),
                                                       st.flaggedNodes.Items().end());
        for (const auto& [node, element] : flagged) {
            int counter = 0;
            const VNode N(node);
            const int edge = element >= 0 ? ElementEdge(element) : -1;
            if (edge >= 0) {
                // Numbering must come first, because CollectAxisLines compares the ids it leaves
                // with the points in the list.
                NumberNodePoints(edge, node, work, counter, ids, stamp, pass++);
                CollectAxisLines(edge, node, ElementPoint(element), work, ids, 0);
            } else if (N.incidentEdge() >= 0) {
                std::vector<VEdge> about;
                const VEdge first(N.incidentEdge());
                VEdge g = first;
                const int limit = kit.GetNumberOfEdges() + 1;
                for (int k = 0; k < limit && g.getIdx() >= 0; ++k) {
                    // The open branches are gathered before any is followed, because following one
                    // flags nodes and would change the selection. All are then numbered into one
                    // list and consumed in the same order.
                    if (!NodeFlagged(g.otherNode(N).getIdx()))
                        about.push_back(g);
                    g = g.firstNeighbour(N);
                    if (g == first)
                        break;
                }
                for (const VEdge& a : about)
                    NumberNodePoints(a.getIdx(), a.otherNode(N).getIdx(), work, counter, ids, stamp, pass++);
                for (const VEdge& a : about)
                    CollectAxisLines(a.getIdx(), a.otherNode(N).getIdx(), N.coords(), work, ids, 0);
            }
            // Numbering restarts at 1 for the next node, so points left over must not remain.
            work.RemoveAll();
        }
    }

    st.narrowNodes.RemoveAll();
    st.flaggedNodes.RemoveAll();
    std::vector<unsigned char>().swap(st.usedEdges);
    std::vector<unsigned char>().swap(st.nodeFlags);
    kit.ResetOffsetData();
    return true;
}

// Fills one element list with the left side first and the right side after it. The first diagram
// is discarded at the end, which the elements survive because they hold coordinates and curve ids.
bool CurveList::BuildOffsetElements()
{
    vkDiagram& kit = Kit();
    VoronoiBandState& st = BandState();
    st.elements.clear();
    st.currentPoints = &st.firstPoints;
    if (m_dl == 0.0)
        AddInputSegments();
    else if (!OffsetCurves(m_dl))
        return false;
    // Marks the boundary between the sides: after 12 left elements it is 11, and the right ones
    // start at index 12.
    st.lastLeftElement = int(st.elements.size()) - 1;
    st.currentPoints = &st.secondPoints;
    if (m_dr == 0.0)
        AddInputSegments();
    else if (!OffsetCurves(m_dr))
        return false;
    st.savedSegments = kit.GetNumberOfSegments();
    st.savedPoints = kit.GetNumberOfPoints();
    kit.ResetAll();
    return true;
}

void CurveList::BuildSecondDiagram()
{
    vkDiagram& kit = Kit();
    VoronoiBandState& st = BandState();
    if (st.elements.empty())
        return;
    kit.SetPrecision(1e-6);
    kit.SetBound();
    kit.ResetAll();
    // The chord tolerance is a hundredth of the band width, 0.02 for a band from 1 to -1.
    const double h = 0.01 * (m_dl - m_dr);
    for (size_t i = 0; i < st.elements.size(); ++i) {
        const OffsetElement& el = st.elements[i];
        const bool side = int(i) <= st.lastLeftElement;
        const vkUserData data{side ? 1 : 0, el.curveId, el.curveId2};
        if (el.kind == 0) {
            const int a = kit.AddPoint(el.start.x, el.start.y, data);
            const int b = kit.AddPoint(el.end.x, el.end.y, data);
            kit.AddSegment(a, b, data);
        } else {
            // The chain is put on the side of the arc where the band lies. A left boundary with
            // m_dl < 0 has the band beyond the arc as seen from its centre, so the chain goes
            // outside; with m_dl > 0 the band lies towards the centre.
            AddArcAsChords(side, el, side ? m_dl < 0.0 : m_dr > 0.0, h);
        }
    }
    for (const PointRecord& r : st.firstPoints.Items())
        kit.AddPoint(r.p.x, r.p.y, vkUserData{1, r.id, -1});
    for (const PointRecord& r : st.secondPoints.Items())
        kit.AddPoint(r.p.x, r.p.y, vkUserData{0, r.id, -1});
    st.firstPoints.RemoveAll();
    st.secondPoints.RemoveAll();

    if (!ComputeDiagram())
        return;
    for (int s = 0; s < kit.GetNumberOfSegments(); ++s) {
        const vkUserData data = kit.Seg(s).data;
        // End points take over the side and curve ids of their segment; where segments share a
        // point, the last one decides.
        kit.SetPointData(kit.Seg(s).start, data);
        kit.SetPointData(kit.Seg(s).end, data);
    }
    for (int e = 0; e < kit.GetNumberOfEdges(); ++e) {
        const VEdge E(e);
        if (!E.usable() || !IsAxisEdge(E))
            continue;
        const VSite l = E.leftSite(), r = E.rightSite();
        const int l1 = l.getCurveID(), l2 = l.getCurveID2(), r1 = r.getCurveID(), r2 = r.getCurveID2();
        int id = -1;
        // Looks for a curve that both sites belong to. Ids (2,5) against (5,-1) give curve 5. Two
        // missing second ids also match, but as -1, which the range test below rejects.
        if (l1 == r1 || l1 == r2)
            id = l1;
        else if (l2 == r1 || l2 == r2)
            id = l2;
        if (id < 1 || id > int(m_curves.size()))
            continue;
        // A later matching edge replaces an earlier one. Every start edge has to be settled before
        // BuildVoronoiCuts runs.
        m_curves[size_t(id - 1)]->m_startEdge = e;
        m_curves[size_t(id - 1)]->m_startSide = SiteSide(l);
    }
    for (auto& c : m_curves)
        c->BuildVoronoiCuts();
}

} // namespace apx
