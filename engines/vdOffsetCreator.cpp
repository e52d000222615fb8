/*
 * Turns a walk over the Voronoi diagram's edges into offset contours. Each Create method sets the
 * distances and the mode, makes a fresh rejoiner and passes this object to WalkEdges as the
 * visitor; VisitEdge then writes pieces into m_current, and finished contours go through
 * AddContour to the rejoiner, which joins them after the walk. Mode 1 writes offsets where edges
 * cross a clearance, with optional axis lines; mode 2 writes the offset pieces beside the edges
 * within a clearance band. The run's state lives in members, so one creator serves one run at a
 * time. Distances are held in kit units during the walk, and ToJob converts points on output.
 */
#include "engines/vdOffsetCreator.h"

#include "engines/vdBisectorGeometry.h"
#include "engines/vdProgress.h"
#include "engines/vdVoronoiDiagram.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourRejoiner.h"
#include "geometry/vdSpan.h"
#include "geometry/vdVoronoiPathBuilder.h"
#include "platform/voronoi/vkDiagram.h"

#include <algorithm>
#include <cmath>

namespace {

double Dist(const gePoint2& a, const gePoint2& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

gePoint2 NodePoint(const vkDiagram& kit, int node)
{
    return gePoint2(kit.Node(node).x, kit.Node(node).y);
}

// The anticlockwise angle from direction u to direction v, in [0, 2 pi).
double AnticlockwiseAngle(double ux, double uy, double vx, double vy)
{
    const double angle = std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    return angle < 0.0 ? angle + 2.0 * M_PI : angle;
}

// Whether p lies in the arc's sector, between the rays from its centre through its ends. The kit hands an arc out
// as chords, and the cells of the first and last chords reach beyond that sector (past the centre of an arc
// smaller than the offset, or beside an end where the next span turns away), where the arc itself would leave the
// points to its end points. An offset piece there about the arc's centre would run backwards round it; there the
// chord is offset as the segment or point it is.
bool InArcSector(const vkDiagram& kit, const vkArc& a, const gePoint2& p)
{
    const double dx = p.x - a.cx, dy = p.y - a.cy;
    // The centre itself has no direction, so no angle could be measured for it.
    if (dx == 0.0 && dy == 0.0)
        return false;
    if (!kit.InPntsList(a.start) || !kit.InPntsList(a.end))
        return true;
    const vkPoint& s = kit.Pnt(a.start);
    const vkPoint& e = kit.Pnt(a.end);
    if (a.start == a.end || (s.x == e.x && s.y == e.y))
        return true; // a full circle
    const double sx = s.x - a.cx, sy = s.y - a.cy;
    const double ex = e.x - a.cx, ey = e.y - a.cy;
    // Both angles are measured from the arc's start in its own direction of travel. For an
    // anticlockwise arc from 0 to 90 degrees, a point at 45 gives 45 <= 90 and lies in the sector,
    // while one at 180 does not. The clockwise case below swaps the arguments to measure the other
    // way round.
    if (a.orientation > 0)
        return AnticlockwiseAngle(sx, sy, dx, dy) <= AnticlockwiseAngle(sx, sy, ex, ey);
    return AnticlockwiseAngle(dx, dy, sx, sy) <= AnticlockwiseAngle(ex, ey, sx, sy);
}

// The largest clearance at the ends of the edges that a walk of the diagram can visit (the listed edges it starts
// from and the valid edges it follows), in kit units: a bound on every clearance the walk meets. NaN, which bounds
// nothing, when one of them is not a number or an edge has no node.
double LargestWalkedClearance(const vkDiagram& kit, vdVoronoiDiagram& diagram)
{
    diagram.GetMaxClearance(); // prepares the edge flags as a walk would
    double largest = 0.0;
    const auto take = [&kit, &largest](int edge) {
        const vkEdge& e = kit.Edge(edge);
        for (int node : {e.n1, e.n2}) {
            const double r = kit.InNodesList(node) ? kit.Clearance(node) : NAN;
            // The test is explicit because std::max(largest, r) would drop a NaN r; once largest
            // is NaN it stays so.
            if (std::isnan(r) || std::isnan(largest))
                largest = NAN;
            else
                largest = std::max(largest, r);
        }
    };
    for (int edge : kit.GetEdgeList())
        if (kit.InEdgesList(edge))
            take(edge);
    for (int edge = 0; edge < kit.GetNumberOfEdges(); ++edge)
        if (diagram.IsEdgeValid(edge))
            take(edge);
    return largest;
}

} // namespace

vdOffsetCreator::vdOffsetCreator(bool inMM, double tolerance) : m_inMM(inMM), m_tolerance(tolerance) {}

// The current contour and the rejoiner are owned here; the tool is only borrowed from the caller
// of CreateOffset and is not deleted.
vdOffsetCreator::~vdOffsetCreator()
{
    delete m_current;
    delete m_rejoiner;
}

// Undoes the kit's scale and shift in x and y only; zJob must already be in job units. With scale
// 2 and shift 10, a kit x of 6 becomes 6 / 2 + 10 = 13.
gePoint3 vdOffsetCreator::ToJob(const gePoint2& p, double zJob) const
{
    const vkDiagram& kit = vkKit();
    const double scale = kit.GetScaleFactor();
    return gePoint3(p.x / scale + kit.GetShiftX(), p.y / scale + kit.GetShiftY(), zJob);
}

// Takes ownership of the contour in every case: it is either deleted here or handed to the
// rejoiner, so callers must let go of their pointer first. Null, empty and dropped contours count
// as success; false reports an abort, a missing rejoiner or the rejoiner's own refusal, and makes
// the visiting method fail.
bool vdOffsetCreator::AddContour(vdContour* contour)
{
    if (!contour)
        return true;
    if (contour->IsEmpty()) {
        delete contour;
        return true;
    }
    vkDiagram& kit = vkKit();
    // A progress tick of 0 is the request to cancel. It is passed to the kit, so that the check
    // below catches it together with an abort raised elsewhere.
    if (vdGetGeometryProgressHook().callback && vdGeometryProgressTick() == 0)
        kit.Abort();
    if (kit.IsAborted()) {
        delete contour;
        return false;
    }
    // A lone connector, the lead-in or lead-out that mode 2 draws between an edge and its offset,
    // carries no offset piece and is dropped.
    if (contour->Count() == 1) {
        const int type = contour->GetLastSpan()->Type() & 0xFF;
        if (type == TempLine2 || type == TempLine3) {
            delete contour;
            return true;
        }
    }
    // The depth copy replaces the original, which is deleted before the copy is checked; when no
    // copy is made, the contour simply disappears from the result.
    if (m_tool) {
        vdContour* copy = contour->CreateDepthCopy(m_tool, m_inMM);
        delete contour;
        if (!copy)
            return true;
        contour = copy;
    }
    if (!m_rejoiner) {
        delete contour;
        return false;
    }
    return m_rejoiner->AddContour(contour);
}

// Deletes any unfinished contour, so a caller that wants to keep it must detach it first, as
// FlushCurrent does.
void vdOffsetCreator::NewCurrent()
{
    delete m_current;
    m_current = new vdContour(m_tagCounter++, m_tolerance);
}

// m_current is cleared before AddContour takes the contour over, since NewCurrent would otherwise
// delete it a second time. A new contour is started even on failure, so m_current is not null
// afterwards.
bool vdOffsetCreator::FlushCurrent()
{
    vdContour* done = m_current;
    m_current = nullptr;
    const bool ok = AddContour(done);
    NewCurrent();
    return ok;
}

// Clears up after a failed walk: half-made contours go, and the borrowed tool pointer is dropped
// so that it cannot outlive the caller's object.
void vdOffsetCreator::DiscardRun()
{
    delete m_current;
    m_current = nullptr;
    delete m_rejoiner;
    m_rejoiner = nullptr;
    m_tool = nullptr;
}

// The offset passes write their medial-axis links at z = -clearance and their offset pieces at z 0 (a reduced
// last stepover), so a link never continues an offset piece in 3D: joining them would move the joint to a point
// half way between the two heights. Without the centre-line flag an axis piece that does not start at the
// current point therefore starts a new contour, as an offset piece does; the rejoiner then joins the pieces
// that do meet. With the centre-line flag the axis and the offsets meet at the same heights and are written on.
class vdOffsetCreator::AxisBuilder : public vdVoronoiPathBuilder
{
public:
    explicit AxisBuilder(vdOffsetCreator& creator) : m_creator(creator) {}

    bool AddLine(const gePoint3& from, const gePoint3& to) override
    {
        // Continue may flush and so replace the current contour; m_current is therefore read again
        // after it, not kept from before.
        return Continue(from) && m_creator.m_current->AddLine(from, to);
    }
    bool AddArc(const gePoint3& from, const gePoint3& to, double bulge, double tolerance) override
    {
        return Continue(from) && m_creator.m_current->AddArc(from, to, bulge, tolerance);
    }
    bool IsAtCurrentPoint(const gePoint3& p) override { return Current().IsAtCurrentPoint(p); }
    bool MoveTo(const gePoint3& p) override { return Continue(p) && m_creator.m_current->MoveTo(p); }

private:
    vdContour& Current()
    {
        if (!m_creator.m_current)
            m_creator.NewCurrent();
        return *m_creator.m_current;
    }
    bool Continue(const gePoint3& from)
    {
        vdContour& current = Current();
        if (m_creator.m_mode != 1 || m_creator.m_centreLine || current.IsEmpty() || current.IsAtCurrentPoint(from))
            return true;
        return m_creator.FlushCurrent();
    }

    vdOffsetCreator& m_creator;
};

// ---- visitor ------------------------------------------------------------------------------------------------

bool vdOffsetCreator::Begin(bool, vdVoronoiDiagram*)
{
    if (m_mode == 1)
        return m_rejoiner != nullptr;
    if (m_mode == 2) {
        if (m_current)
            return false;
        if (!m_rejoiner)
            m_rejoiner = new vdContourRejoiner();
        return true;
    }
    return false;
}

bool vdOffsetCreator::BeginPath(vdVoronoiDiagram*)
{
    // The deepest spot belongs to one path; carried over, it could place a plunge from an earlier
    // path in this one.
    m_deepestClearance = 0.0;
    m_deepestPoint.SetInvalid();
    if (m_mode == 1) {
        NewCurrent();
    } else if (m_mode == 2) {
        m_lastEnd.SetInvalid();
        m_lastEdgePoint.SetInvalid();
    }
    return true;
}

bool vdOffsetCreator::VisitEdge(int edge, bool reversed, bool, vdVoronoiDiagram*)
{
    const vkDiagram& kit = vkKit();
    if (!kit.InEdgesList(edge))
        return false;
    // The deepest point serves only the plunge of a centre-line path that wrote nothing (EndPath).
    if (m_mode == 1 && m_centreLine) {
        const vkEdge& e = kit.Edge(edge);
        const int startNode = reversed ? e.n2 : e.n1;
        const int endNode = reversed ? e.n1 : e.n2;
        // The strict comparison keeps the first of equally deep nodes. The clearance is remembered
        // in kit units for the test in EndPath, while the point is converted for output.
        for (int node : {startNode, endNode}) {
            const double r = kit.Clearance(node);
            if (r > m_deepestClearance) {
                m_deepestClearance = r;
                gePoint3 p(kit.Node(node).x, kit.Node(node).y, r);
                vdKitToJob3(p);
                m_deepestPoint = p;
            }
        }
    }
    if (m_mode == 1)
        return VisitMode1(edge, reversed);
    if (m_mode == 2)
        return VisitMode2(edge, reversed);
    return false;
}

bool vdOffsetCreator::EndPath(vdVoronoiDiagram*)
{
    if (m_mode == 2) {
        if (!m_current) {
            m_deepestClearance = 0.0;
            m_deepestPoint.SetInvalid();
            return true;
        }
        // The path ended on the offset, away from the diagram edge; a TempLine3 leads back to the
        // edge point, as WriteBandPiece does when it breaks a contour. Invalid points mean that no
        // piece was written in this path.
        if (!m_lastEnd.IsInvalid() && !m_lastEdgePoint.IsInvalid() && !m_lastEnd.IsCoincident(m_lastEdgePoint, 1e-6)) {
            const double z = -m_depth / vkKit().GetScaleFactor();
            m_current->AppendLine(ToJob(m_lastEnd, z), ToJob(m_lastEdgePoint, z), TempLine3);
        }
    } else if (m_mode == 1 && m_current && m_current->IsEmpty() && m_deepestClearance > 0.0 && m_centreLine &&
               m_deepestClearance - m_offset < 0.001 && !m_deepestPoint.IsInvalid()) {
        // A narrow shape still gets one plunge at its deepest spot.
        m_current->AppendPoint(m_deepestPoint.x, m_deepestPoint.y, -m_deepestPoint.z);
    }
    m_deepestClearance = 0.0;
    m_deepestPoint.SetInvalid();
    // Detached before AddContour takes ownership. This also leaves m_current null, which Begin
    // requires for the next mode 2 run.
    vdContour* done = m_current;
    m_current = nullptr;
    if (!done)
        return true;
    if (done->IsEmpty()) {
        delete done;
        return true;
    }
    return AddContour(done);
}

bool vdOffsetCreator::End(vdVoronoiDiagram*)
{
    return m_mode == 1 || m_mode == 2;
}

// ---- geometry of the walk ------------------------------------------------------------------------------------

bool vdOffsetCreator::PointAtClearance(int edge, double clearance, gePoint2& p) const
{
    const vkDiagram& kit = vkKit();
    const vkEdge& e = kit.Edge(edge);
    // The nodes themselves where the clearance is theirs (an edge of constant clearance has no single point).
    if (clearance == kit.Clearance(e.n1)) {
        p = NodePoint(kit, e.n1);
        return true;
    }
    if (clearance == kit.Clearance(e.n2)) {
        p = NodePoint(kit, e.n2);
        return true;
    }
    double x = 0.0, y = 0.0;
    if (!kit.EdgePointAtClearance(edge, clearance, x, y))
        return false;
    p.Set(x, y);
    return !p.IsInvalid();
}

// Finds what the offset piece starting at the given point runs along: the site on the right of the
// walk, or the whole arc when that site is a chord or point of one and the point lies in its
// sector. The returned site is then an index into the arcs instead of the segments or points, and
// kind tells which list applies.
void vdOffsetCreator::RightSite(int edge, bool reversed, const gePoint2& at, int& site, int& kind) const
{
    const vkDiagram& kit = vkKit();
    const vkEdge& e = kit.Edge(edge);
    int type = vkSEG;
    site = kit.SiteRightOfWalk(edge, reversed ? e.n2 : e.n1, &type);
    kind = type == vkPNT ? kPointSite : kSegmentSite;
    int arc = -1;
    if (type == vkSEG && kit.InSegsList(site))
        arc = kit.Seg(site).arc;
    else if (type == vkPNT && kit.InPntsList(site))
        arc = kit.Pnt(site).arc;
    if (arc >= 0 && kit.InArcsList(arc) && InArcSector(kit, kit.Arc(arc), at)) {
        const vkArc& a = kit.Arc(arc);
        site = arc;
        // Nearer to the centre than the radius means inside: with radius 10, a point 7 from the
        // centre is kArcInside. WriteOffsetPiece takes the turning direction from this.
        kind = Dist(at, gePoint2(a.cx, a.cy)) < a.r ? kArcInside : kArcOutside;
    }
}

// Draws the offset from a to b along one site: a line beside a segment, otherwise an arc about the
// point or the arc's centre. The points are in kit units and z in job units. A false result fails
// the walk.
bool vdOffsetCreator::WriteOffsetPiece(int site, int kind, const gePoint2& a, const gePoint2& b, double z)
{
    if (!m_current)
        NewCurrent();
    const gePoint3 from = ToJob(a, z);
    const gePoint3 to = ToJob(b, z);
    // Offsets without a centre line are separate pieces, so one that does not start where the last
    // ended begins a new contour and is left to the rejoiner to connect.
    if (m_mode == 1 && !m_centreLine && !m_current->IsAtCurrentPoint(from)) {
        if (!FlushCurrent())
            return false;
    }
    const vkDiagram& kit = vkKit();
    if (kind == kSegmentSite)
        return m_current->AddLine(from, to);
    // An arc between coincident ends has no usable bulge, so nothing is written; segments have
    // already returned above and keep even short lines.
    if (a.IsCoincident(b, 1e-6))
        return true;
    gePoint2 centre;
    // The site lies on the right of the walk. Going round a point, or along the outside of an arc,
    // keeps the centre on the right and so runs clockwise (-1); on the inside of an arc the centre
    // is on the left and the piece runs anticlockwise (1).
    int orientation = -1;
    if (kind == kPointSite) {
        if (!kit.InPntsList(site))
            return false;
        centre.Set(kit.Pnt(site).x, kit.Pnt(site).y);
    } else {
        if (!kit.InArcsList(site))
            return false;
        centre.Set(kit.Arc(site).cx, kit.Arc(site).cy);
        // At offset 0 the points lie on the arc itself, where rounding decides between inside and
        // outside, so both kinds take the same direction.
        orientation = kind == kArcInside ? 1 : (m_offset == 0.0 ? 1 : -1);
    }
    const double r = Dist(a, centre);
    const double bulge = vkDiagram::ArcBulge(a.x, a.y, b.x, b.y, centre.x, centre.y, r, orientation);
    // A bulge of 1 is a half circle; a longer arc is refused, with a little room for rounding.
    if (std::fabs(bulge) > 1.00000001)
        return false;
    return m_current->AddArc(from, to, bulge, m_tolerance);
}

// First finishes an offset piece that an earlier rising edge left open, ending it at this edge's
// point of clearance cFrom, then writes the axis between cFrom and cTo if centre is set. The order
// matters: the axis continues from where the offset piece ends. Clearances are given in walk
// order.
bool vdOffsetCreator::WriteEdgePiece(int edge, bool reversed, double cFrom, double cTo, bool centre)
{
    const vkDiagram& kit = vkKit();
    const double scale = kit.GetScaleFactor();
    if (!m_current)
        NewCurrent();
    if (m_pendingCrossing) {
        // With a reduced crossing the offset pieces go to z 0; CreateOffsetPasses later sets the
        // whole pass to one height.
        const double zOffset = m_offset == m_crossing ? -m_depth / scale : 0.0;
        if (m_mode == 1 && !m_centreLine && m_offset == m_crossing) {
            if (!m_current->IsAtCurrentPoint(ToJob(m_pendingPoint, -m_offset / scale))) {
                if (!FlushCurrent())
                    return false;
            }
        }
        gePoint2 here;
        if (!PointAtClearance(edge, cFrom, here))
            return false;
        m_pendingCrossing = false;
        if (!WriteOffsetPiece(m_pendingSite, m_pendingKind, m_pendingPoint, here, zOffset))
            return false;
    }
    if (!centre)
        return true;
    // The axis writers take the clearances in the edge's own order and reverse for a reversed walk.
    const double c1 = reversed ? cTo : cFrom;
    const double c2 = reversed ? cFrom : cTo;
    const vkEdge& e = kit.Edge(edge);
    AxisBuilder axis(*this);
    // The kind selects the writer for a straight, parabolic or point-bisector axis; an unknown
    // kind fails the walk. The parabola also needs its end nodes, in the edge's own order and with
    // the clearance as z.
    switch (vdEdgeKind(edge)) {
    case 0:
        return vdWriteStraightAxis(axis, edge, c1, c2, reversed, true);
    case 1: {
        const gePoint3 A(kit.Node(e.n1).x, kit.Node(e.n1).y, kit.Clearance(e.n1));
        const gePoint3 B(kit.Node(e.n2).x, kit.Node(e.n2).y, kit.Clearance(e.n2));
        return vdWriteParabolicAxis(axis, edge, c1, c2, A, B, reversed, m_tolerance, true, false);
    }
    case 2:
        return vdWritePointBisectorAxis(axis, edge, c1, c2, reversed, m_tolerance, true);
    default:
        return false;
    }
}

// Follows the clearance along one edge, from r0 to r1 in walk direction. A rising edge that
// reaches the offset D opens an offset piece, stored as pending, and a later falling edge closes
// it through WriteEdgePiece. D2 equals D or, in a reduced pass, lies below it; the axis between
// the two is then written as a link. Excluded edges still carry crossings but no axis.
bool vdOffsetCreator::VisitMode1(int edge, bool reversed)
{
    const vkDiagram& kit = vkKit();
    const vkEdge& e = kit.Edge(edge);
    const double r0 = kit.Clearance(reversed ? e.n2 : e.n1);
    const double r1 = kit.Clearance(reversed ? e.n1 : e.n2);
    const double rmin = std::min(r0, r1);
    const double rmax = std::max(r0, r1);
    const double D = m_offset;
    const double D2 = m_crossing;
    const vdVoronoiDiagram* diagram = vdVoronoiDiagram::Current();
    const bool excluded = diagram && diagram->IsEdgeExcluded(edge);
    const bool centre = !excluded && (m_centreLine || D != D2);

    // The edge stays below the crossing and so meets no offset; only a centre line is drawn on it.
    if (rmax < D2)
        return WriteEdgePiece(edge, reversed, r0, r1, m_centreLine && !excluded);
    // The whole edge is deeper than the offset, so an open piece simply passes by and stays
    // pending.
    if (D < rmin)
        return true;

    // Clips the edge to the part that is written. An edge from clearance 2 to 8 with D = 5 and D2
    // = 4 gives 4 to 5; with D2 = 5 too it gives 2 to 5, drawn only as a centre line.
    double low = rmin;
    double high = rmax;
    if (D != D2 && D2 > rmin)
        low = D2;
    if (high > D)
        high = D;

    if (r1 > r0) {
        if (!WriteEdgePiece(edge, reversed, low, high, centre))
            return false;
        if (rmax >= D) {
            gePoint2 p;
            if (!PointAtClearance(edge, D, p))
                return false;
            // The site must be found at the crossing itself, since whether an arc applies depends
            // on that point.
            int site = -1, kind = kSegmentSite;
            RightSite(edge, reversed, p, site, kind);
            m_pendingPoint = p;
            m_pendingSite = site;
            m_pendingKind = kind;
            m_pendingCrossing = true;
        }
        return true;
    }
    // Falling and level edges run from high to low, so a pending offset piece ends at clearance
    // high, which is D when the edge crosses it.
    if (!WriteEdgePiece(edge, reversed, high, low, centre))
        return false;
    // In a reduced pass the link ends once the walk sinks below D2, so the contour is closed off
    // there. An edge that runs down to clearance 0 is excepted.
    if (D != D2 && r1 != 0.0 && r1 < D2 && m_current && !m_current->IsEmpty())
        return FlushCurrent();
    return true;
}

// Writes the offset belonging to the stretch of an edge between two clearances: both edge points
// are carried over to distance D from the site on the right, and the results are joined by an arc
// round a point or a line beside a segment. Lead-in and lead-out lines tie each contour to the
// diagram edge at its ends.
bool vdOffsetCreator::WriteBandPiece(int edge, bool reversed, double cFrom, double cTo)
{
    const vkDiagram& kit = vkKit();
    const double z = -m_depth / kit.GetScaleFactor();
    gePoint2 e1, e2;
    if (!PointAtClearance(edge, cFrom, e1) || !PointAtClearance(edge, cTo, e2))
        return false;
    const vkEdge& e = kit.Edge(edge);
    int type = vkSEG;
    const int site = kit.SiteRightOfWalk(edge, reversed ? e.n2 : e.n1, &type);
    const double D = m_offset;

    gePoint2 start, end;
    int spanType = NormalLine;
    bool write = true;
    double bulge = 0.0;
    if (type == vkPNT) {
        if (!kit.InPntsList(site))
            return false;
        const gePoint2 c(kit.Pnt(site).x, kit.Pnt(site).y);
        const double l1 = Dist(c, e1), l2 = Dist(c, e2);
        if (l1 <= 0.0 || l2 <= 0.0)
            return false;
        // Moves the edge point along its ray from the site to distance D: with c at (0, 0), D = 2
        // and e1 at (3, 4), l1 is 5 and the start is (1.2, 1.6).
        start.Set(c.x + D * (e1.x - c.x) / l1, c.y + D * (e1.y - c.y) / l1);
        end.Set(c.x + D * (e2.x - c.x) / l2, c.y + D * (e2.y - c.y) / l2);
        if (start.IsCoincident(end, 1e-12)) {
            write = false;
        } else {
            bulge = vkDiagram::ArcBulge(start.x, start.y, end.x, end.y, c.x, c.y, D, -1);
            // Ends within 0.001 of each other with a huge bulge would draw a nearly full circle,
            // so a short line replaces it.
            spanType = std::fabs(bulge) > 10.0 && start.IsCoincident(end, 0.001) ? int(NormalLine) : int(Arc);
        }
    } else {
        if (!kit.InSegsList(site))
            return false;
        const vkSegment& s = kit.Seg(site);
        const gePoint2 a(kit.Pnt(s.start).x, kit.Pnt(s.start).y);
        const gePoint2 b(kit.Pnt(s.end).x, kit.Pnt(s.end).y);
        // Drops p onto the segment, clamped to its ends, and moves from there D towards p. For the
        // segment (0, 0) to (10, 0), D = 2 and p = (4, 5), the foot is (4, 0) and the result (4,
        // 2). A point on the segment has no direction to move in and stays there.
        const auto project = [&](const gePoint2& p) {
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double len2 = dx * dx + dy * dy;
            double t = len2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            gePoint2 f(a.x + t * dx, a.y + t * dy);
            const double l = Dist(f, p);
            if (l > 0.0)
                f.Set(f.x + D * (p.x - f.x) / l, f.y + D * (p.y - f.y) / l);
            return f;
        };
        start = project(e1);
        end = project(e2);
        const vdVoronoiDiagram* diagram = vdVoronoiDiagram::Current();
        spanType = diagram && diagram->IsEdgeExcluded(edge) ? int(TempLine1) : int(NormalLine);
        write = !start.IsCoincident(end, 1e-21);
    }

    // The piece does not continue the last one, or is the first of its path. The old contour gets
    // its lead-out and goes to the rejoiner, then a new one starts with a TempLine2 from the edge
    // to the offset.
    if (m_lastEnd.IsInvalid() || !start.IsCoincident(m_lastEnd, 1e-6)) {
        if (!m_lastEnd.IsInvalid() && m_current) {
            if (!m_lastEdgePoint.IsInvalid() && !m_lastEnd.IsCoincident(m_lastEdgePoint, 1e-6))
                m_current->AppendLine(ToJob(m_lastEnd, z), ToJob(m_lastEdgePoint, z), TempLine3);
            vdContour* done = m_current;
            m_current = nullptr;
            if (!AddContour(done))
                return false;
        }
        NewCurrent();
        if (!e1.IsCoincident(start, 1e-6))
            m_current->AppendLine(ToJob(e1, z), ToJob(start, z), TempLine2);
        m_lastEnd = e1;
        m_lastEdgePoint = e1;
    }
    if (!write)
        return true;
    if (!m_current)
        NewCurrent();
    bool ok;
    if (spanType == Arc)
        ok = m_current->AppendArc(ToJob(start, z), ToJob(end, z), bulge, Arc);
    else
        ok = m_current->AppendLine(ToJob(start, z), ToJob(end, z), spanType);
    if (!ok)
        return false;
    // Kept for the next edge: end decides whether that piece continues this contour, and e2 is
    // where a lead-out would go.
    m_lastEnd = end;
    m_lastEdgePoint = e2;
    return true;
}

bool vdOffsetCreator::VisitMode2(int edge, bool reversed)
{
    if (!vdIsCarvableEdge(edge))
        return true;
    const vkDiagram& kit = vkKit();
    const vkEdge& e = kit.Edge(edge);
    const double r0 = kit.Clearance(reversed ? e.n2 : e.n1);
    const double r1 = kit.Clearance(reversed ? e.n1 : e.n2);
    const double rmin = std::min(r0, r1);
    const double rmax = std::max(r0, r1);
    if (rmax < m_minClearance || rmin > m_maxClearance)
        return true;
    // Clamping each end by itself keeps the walk direction. For a band of 2 to 6, an edge running
    // from 9 to 1 is written from 6 to 2, and one from 7 to 8 has already been skipped.
    const double c0 = std::clamp(r0, m_minClearance, m_maxClearance);
    const double c1 = std::clamp(r1, m_minClearance, m_maxClearance);
    return WriteBandPiece(edge, reversed, c0, c1);
}

// ---- runs -----------------------------------------------------------------------------------------------------

vdContourGroup* vdOffsetCreator::TakeRejoined()
{
    vdContourGroup* result = m_rejoiner->DetachAllContours();
    if (vdContourGroup* points = m_rejoiner->DetachSinglePoints())
        result->AppendGroup(points);
    return result;
}

// One offset at a distance in job units, with the centre line below it on request. Null has two
// meanings that m_failed tells apart: true after a missing diagram or a failed walk, false when
// there was simply nothing to write.
vdContourGroup* vdOffsetCreator::CreateOffset(double distance, bool centreLine, vdVoronoiDiagram* diagram,
                                              const vdCutterShape* tool)
{
    const double scale = vkKit().GetScaleFactor();
    m_failed = false;
    m_centreLine = centreLine;
    // With the depth equal to the offset, offset pieces lie at z = -distance, the height at which
    // the axis, written at -clearance, reaches them.
    m_offset = m_crossing = m_depth = distance * scale;
    m_tagCounter = 0;
    m_pendingCrossing = false;
    delete m_current;
    m_current = nullptr;
    delete m_rejoiner;
    m_rejoiner = new vdContourRejoiner();
    m_tool = tool;
    m_mode = 1;

    if (!diagram || !diagram->WalkEdges(this, true)) {
        m_failed = true;
        DiscardRun();
        return nullptr;
    }
    m_tool = nullptr;
    m_rejoiner->Rejoin(m_tolerance, false, nullptr, true);
    vdContourGroup* result = TakeRejoined();
    delete m_rejoiner;
    m_rejoiner = nullptr;

    if (!result->IsEmpty())
        result->CloseContours();
    if (distance > 0.0 && centreLine)
        result->LiftSurfaceRuns(m_inMM ? 0.5 : 0.02);
    if (result->IsEmpty()) {
        delete result;
        return nullptr;
    }
    result->RemoveDegenerateSpans();
    return result;
}

// Repeats the offset from start outwards in clearance by stepover, collecting all passes in one
// group at height -z. It ends at maxPasses, or earlier when a pass yields nothing. Null means
// either no contours or a failure, which m_failed marks.
vdContourGroup* vdOffsetCreator::CreateOffsetPasses(double start, double stepover, double z, int maxPasses,
                                                    double lastStepover, bool firstReduced, bool useLastStepover,
                                                    vdVoronoiDiagram* diagram)
{
    // maxPasses below 1 means no limit, which is more than one pass as well.
    const int passes = maxPasses < 1 ? 999999 : maxPasses;
    // Without a positive stepover further passes would repeat the same offset, so only a single
    // pass is accepted.
    if (stepover <= 0.0 && passes > 1)
        return nullptr;
    const double scale = vkKit().GetScaleFactor();
    m_failed = false;
    m_centreLine = false;
    m_offset = m_crossing = start * scale;
    const double m = 0.99 * stepover;
    const bool reduced = useLastStepover && lastStepover > 0.0 && lastStepover < m;
    // Lowers the crossing so that axis links below the offset are written too. With stepover 10,
    // lastStepover 4 and scale 1, m is 9.9 and the crossing lies 5.9 below the offset. The first
    // pass does this only with firstReduced; later ones do it whenever reduced holds.
    if (firstReduced && reduced)
        m_crossing = m_offset - (m - lastStepover) * scale;
    m_tagCounter = 0;
    m_depth = z * scale;
    m_pendingCrossing = false;
    m_tool = nullptr;
    delete m_current;
    m_current = nullptr;
    delete m_rejoiner;
    m_rejoiner = new vdContourRejoiner();
    vdContourGroup* result = new vdContourGroup(true);

    // A pass whose crossing lies beyond every clearance writes nothing (each edge ends below it and no centre line
    // is written): the passes end there without walking the diagram once more.
    const double reach = diagram && !diagram->IsFailed() ? LargestWalkedClearance(vkKit(), *diagram) : NAN;
    double distance = start;
    for (int pass = 0; pass < passes; ++pass) {
        m_mode = 1;
        if (diagram && !diagram->IsFailed() && m_crossing > reach)
            break;
        if (!diagram || !diagram->WalkEdges(this, true)) {
            m_failed = true;
            DiscardRun();
            delete result;
            return nullptr;
        }
        m_rejoiner->Rejoin(m_tolerance, false, nullptr, true);
        const int closed = m_rejoiner->GetNumberOfClosedContours();
        const int open = m_rejoiner->GetNumberOfOpenContours();
        // An empty pass ends the series, and so does one with more than ten open contours; that
        // pass is left out of the result while the earlier ones are kept.
        if ((closed == 0 && open == 0) || open > 10)
            break;
        vdContourGroup* made = TakeRejoined();
        // Brings offset pieces and axis links, written at different heights, onto the one depth of
        // the passes.
        made->SetZHeight(-z);
        result->AppendGroup(made);
        if (stepover <= 0.0)
            break;
        distance += stepover;
        m_offset = m_crossing = distance * scale;
        if (reduced)
            m_crossing = m_offset - (m - lastStepover) * scale;
    }
    delete m_rejoiner;
    m_rejoiner = nullptr;
    if (result->IsEmpty()) {
        delete result;
        return nullptr;
    }
    result->CloseContours();
    result->RemoveDegenerateSpans();
    return result;
}

// Writes the offset at distance only beside those parts of the edges whose clearance lies between
// the two limits, at height -depth. Unlike the other two runs it returns an empty group, not null,
// when nothing was written; null means failure.
vdContourGroup* vdOffsetCreator::CreateClearanceContours(double distance, double minClearance, double maxClearance,
                                                         double depth, vdVoronoiDiagram* diagram)
{
    const double scale = vkKit().GetScaleFactor();
    m_failed = false;
    m_centreLine = false;
    m_offset = m_crossing = distance * scale;
    m_minClearance = minClearance * scale;
    m_maxClearance = maxClearance * scale;
    m_depth = depth * scale;
    m_pendingCrossing = false;
    m_tool = nullptr;
    delete m_current;
    m_current = nullptr;
    delete m_rejoiner;
    m_rejoiner = new vdContourRejoiner();
    m_mode = 2;
    if (!diagram || !diagram->WalkEdges(this, true)) {
        m_failed = true;
        DiscardRun();
        return nullptr;
    }
    m_rejoiner->Rejoin(m_tolerance, false, nullptr, true);
    vdContourGroup* result = TakeRejoined();
    delete m_rejoiner;
    m_rejoiner = nullptr;
    if (!result->IsEmpty()) {
        result->CloseContours();
        result->RemoveDegenerateSpans();
    }
    return result;
}
