// The kit's settings, input, records and hooks. The computation is in vkDiagramCompute.cpp, the edge data and
// bisectors in vkDiagramEdges.cpp, the offsets in vkDiagramOffsets.cpp.
#include "platform/voronoi/vkDiagram.h"

#include "platform/voronoi/vkAbort.h"
#include "platform/voronoi/vkHooks.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;
// The most chords one arc may become: a bound on memory for arcs with absurd radii or tolerances.
constexpr int kMaxChordsPerArc = 100000;

bool Finite(double v)
{
    return std::isfinite(v);
}

} // namespace

// The bound has no initialiser in the class, so it must be set here; every later NewPoint compares
// against it.
vkDiagram::vkDiagram()
{
    SetBound();
    ResetInput();
}

vkDiagram::~vkDiagram() = default;

// About 1.3e152, so the squared distance between two accepted points, with each coordinate
// difference at most twice the bound, still fits in a double.
void vkDiagram::SetBound()
{
    m_bound = std::sqrt(DBL_MAX) / 100.0;
}

void vkDiagram::SetPrecision(double relative)
{
    // The finiteness test is needed for NaN, which would pass the comparison with zero.
    if (!Finite(relative) || relative < 0.0)
        throw std::invalid_argument("vkDiagram::SetPrecision - the precision must be finite and not negative");
    m_precision = relative;
}

// Arcs are turned into chords as they are added, so a new tolerance affects only arcs added
// afterwards. Zero is refused because ChordArc would then derive a step of zero.
void vkDiagram::SetChordTolerance(double tolerance)
{
    if (!Finite(tolerance) || tolerance <= 0.0)
        throw std::invalid_argument("vkDiagram::SetChordTolerance - the tolerance must be finite and positive");
    m_chordTolerance = tolerance;
}

// Leaves the settings and the restart state alone; ResetAll clears the latter as well.
void vkDiagram::ResetInput()
{
    m_pnts.clear();
    m_segs.clear();
    m_arcs.clear();
    m_nodes.clear();
    m_edges.clear();
    m_edgeList.clear();
    m_adjStart.clear();
    m_adj.clear();
    m_crossings.clear();
    ResetOffsetData();
    m_scale = 1.0;
    m_shiftX = 0.0;
    m_shiftY = 0.0;
    m_normalised = false;
    m_tailAux = -1;
    m_invalidCode = vkNoError;
    m_invalidText.clear();
    m_computed = false;
    m_squared = false;
    m_prepared = false;
    // Must follow the clearing of the points: the head pair has to take indices 0 and 1, which
    // IsAuxiliaryPoint tests for. The caller's first point therefore gets index 2.
    AddHeadAuxiliaryPoints();
}

void vkDiagram::ResetAll()
{
    ResetInput();
    ResetRestart();
}

void vkDiagram::Terminate()
{
    // ResetAll puts the head pair back, and the swap of the point list removes it again. AddPoint
    // restores it when it finds the list empty.
    ResetAll();
    // Give the memory back: swapping with empty lists frees what clear() keeps.
    std::vector<vkPoint>().swap(m_pnts);
    std::vector<vkSegment>().swap(m_segs);
    std::vector<vkArc>().swap(m_arcs);
    std::vector<vkNode>().swap(m_nodes);
    std::vector<vkEdge>().swap(m_edges);
    std::vector<int>().swap(m_edgeList);
    std::vector<int>().swap(m_adjStart);
    std::vector<int>().swap(m_adj);
    std::vector<vkCrossing>().swap(m_crossings);
    std::vector<vkOffsetCurve>().swap(m_offCurves);
    std::vector<vkOffsetElement>().swap(m_offElements);
}

void vkDiagram::AddHeadAuxiliaryPoints()
{
    // Placed when the input is normalised (they depend on nothing but the kit's frame).
    vkPoint p;
    p.x = -kAuxiliaryReach;
    p.y = -kAuxiliaryReach;
    m_pnts.push_back(p);
    // Only x changes, so the pair forms the two lower corners of the auxiliary square.
    p.x = kAuxiliaryReach;
    m_pnts.push_back(p);
}

bool vkDiagram::IsAuxiliaryPoint(int point) const
{
    if (point == 0 || point == 1)
        return true;
    // The tail pair is consecutive. While m_tailAux is -1, only the head pair counts as auxiliary.
    return m_tailAux >= 0 && (point == m_tailAux || point == m_tailAux + 1);
}

// Once normalised, the stored points are in kit coordinates, and a point added in job coordinates
// would mix the two frames.
void vkDiagram::CheckInputOpen() const
{
    if (m_normalised)
        throw std::logic_error("vkDiagram - input added after the computation; reset the input first");
}

void vkDiagram::NoteInvalid(const QString& text)
{
    // Only the first fault is kept; later ones do not overwrite its text.
    if (m_invalidCode == vkNoError) {
        m_invalidCode = vkErrInvalidInput;
        m_invalidText = text;
    }
}

// A bad coordinate is noted rather than thrown, and the point is stored all the same, so the index
// returned is valid and the caller's numbering stays in step. The number in the message is that
// index, auxiliary points included.
int vkDiagram::NewPoint(double x, double y, const vkUserData& data)
{
    if (!Finite(x) || !Finite(y))
        NoteInvalid(QStringLiteral("Voronoi input point %1 is not finite").arg(m_pnts.size()));
    else if (std::fabs(x) > m_bound || std::fabs(y) > m_bound)
        NoteInvalid(QStringLiteral("Voronoi input point %1 lies beyond the bound").arg(m_pnts.size()));
    vkPoint p;
    p.x = x;
    p.y = y;
    p.data = data;
    m_pnts.push_back(p);
    return int(m_pnts.size()) - 1;
}

int vkDiagram::AddPoint(double x, double y, const vkUserData& data)
{
    CheckInputOpen();
    if (m_pnts.empty())
        AddHeadAuxiliaryPoints();
    return NewPoint(x, y, data);
}

int vkDiagram::AddSegment(int from, int to, const vkUserData& data)
{
    CheckInputOpen();
    // The auxiliary points are in the list too, so a range check alone would let a caller attach a
    // segment to one.
    if (!InPntsList(from) || !InPntsList(to) || IsAuxiliaryPoint(from) || IsAuxiliaryPoint(to))
        throw std::invalid_argument("vkDiagram::AddSegment - no such input point");
    vkSegment s;
    s.start = from;
    s.end = to;
    s.data = data;
    m_segs.push_back(s);
    return int(m_segs.size()) - 1;
}

int vkDiagram::AddSegmentToNewPoint(int& current, double x, double y, const vkUserData& data)
{
    CheckInputOpen();
    if (!InPntsList(current) || IsAuxiliaryPoint(current))
        throw std::invalid_argument("vkDiagram::AddSegmentToNewPoint - no such input point");
    // The old index is saved before `current` moves on, since it is the start of the segment. The
    // new point and the segment both receive the same data.
    const int from = current;
    const int p = NewPoint(x, y, data);
    current = p;
    return AddSegment(from, p, data);
}

int vkDiagram::AddArc(int from, int to, double cx, double cy, int orientation, const vkUserData& data)
{
    CheckInputOpen();
    if (!InPntsList(from) || !InPntsList(to) || IsAuxiliaryPoint(from) || IsAuxiliaryPoint(to))
        throw std::invalid_argument("vkDiagram::AddArc - no such input point");
    if (orientation != 1 && orientation != -1)
        throw std::invalid_argument("vkDiagram::AddArc - the orientation must be +1 or -1");
    if (!Finite(cx) || !Finite(cy)) {
        NoteInvalid(QStringLiteral("Voronoi input arc %1 has a centre that is not finite").arg(m_arcs.size()));
        // The record still gets numeric centre fields; the noted fault makes ChordArc store a
        // single placeholder segment.
        cx = cy = 0.0;
    }
    vkArc a;
    a.start = from;
    a.end = to;
    a.cx = cx;
    a.cy = cy;
    a.orientation = orientation;
    a.data = data;
    const vkPoint& s = m_pnts[size_t(from)];
    // The radius is taken from the start point alone. ChordArc measures both ends and copes with a
    // difference.
    a.r = std::hypot(s.x - cx, s.y - cy);
    m_arcs.push_back(a);
    const int arc = int(m_arcs.size()) - 1;
    ChordArc(arc);
    return arc;
}

int vkDiagram::AddArcToNewPoint(int& current, double x, double y, double cx, double cy, int orientation,
                                const vkUserData& data)
{
    CheckInputOpen();
    if (!InPntsList(current) || IsAuxiliaryPoint(current))
        throw std::invalid_argument("vkDiagram::AddArcToNewPoint - no such input point");
    // Checked before NewPoint, so a refused call leaves neither a stray point nor a moved
    // `current`.
    if (orientation != 1 && orientation != -1)
        throw std::invalid_argument("vkDiagram::AddArcToNewPoint - the orientation must be +1 or -1");
    const int from = current;
    const int p = NewPoint(x, y, data);
    current = p;
    return AddArc(from, p, cx, cy, orientation, data);
}

// Replaces the arc by n chords stored as one contiguous run in m_segs, from firstSeg for segCount
// entries. IncidentEdgeOfSite relies on that run having no gaps.
void vkDiagram::ChordArc(int arc)
{
    vkArc& a = m_arcs[size_t(arc)];
    // Copies, not references: NewPoint below appends to m_pnts and may move its storage. The
    // reference to the arc stays valid because m_arcs does not grow here.
    const vkPoint s = m_pnts[size_t(a.start)];
    const vkPoint e = m_pnts[size_t(a.end)];
    a.firstSeg = int(m_segs.size());
    a.segCount = 0;
    if (!Finite(s.x) || !Finite(s.y) || !Finite(e.x) || !Finite(e.y) || m_invalidCode != vkNoError) {
        // The input is refused at the computation; keep the records consistent without chording.
        vkSegment seg;
        seg.start = a.start;
        seg.end = a.end;
        seg.arc = arc;
        seg.data = a.data;
        m_segs.push_back(seg);
        a.segCount = 1;
        return;
    }
    const double r0 = std::hypot(s.x - a.cx, s.y - a.cy);
    const double r1 = std::hypot(e.x - a.cx, e.y - a.cy);
    const double a0 = std::atan2(s.y - a.cy, s.x - a.cx);
    const double a1 = std::atan2(e.y - a.cy, e.x - a.cx);
    // Distinct indices with equal coordinates also mean a full circle, as the angles alone would
    // give a sweep of zero.
    const bool full = a.start == a.end || (s.x == e.x && s.y == e.y);
    double sweep = 2.0 * kPi;
    if (!full) {
        // Measured in the direction of travel and brought into (0, 2 pi]. Anticlockwise from 170
        // to -170 degrees gives -340, which becomes 20; clockwise between the same ends gives 340.
        sweep = a.orientation > 0 ? a1 - a0 : a0 - a1;
        while (sweep <= 0.0)
            sweep += 2.0 * kPi;
        while (sweep > 2.0 * kPi)
            sweep -= 2.0 * kPi;
    }
    const double r = std::max(r0, r1);
    int n = 1;
    // An arc no larger than the tolerance stays one chord, which also keeps the argument of acos
    // between 0 and 1.
    if (r > m_chordTolerance) {
        // A chord spanning angle s strays from its circle by r(1 - cos(s/2)); solving for the
        // tolerance gives the step, capped at 9 degrees. With r = 10 and tolerance 0.01 the step
        // is about 0.0894, so a quarter circle takes 18 chords.
        const double step = std::min(2.0 * std::acos((r - m_chordTolerance) / r), kPi / 20.0);
        // The small subtraction stops rounding noise from adding a chord when the sweep is a whole
        // number of steps, such as a quarter circle at the 9 degree cap, which needs exactly 10.
        const double count = std::ceil(sweep / step - 1e-9);
        // Compared as a double before the cast, because the count can exceed an int, or be
        // infinite when the tolerance vanishes beside a huge radius and the step becomes zero.
        n = count >= double(kMaxChordsPerArc) ? kMaxChordsPerArc : std::max(1, int(count));
    }
    // Fewer than three chords would enclose no area; a single one would run from the start point
    // to itself.
    if (full)
        n = std::max(n, 3);
    int previous = a.start;
    // Creates the n - 1 inner corners only; with n = 1 the loop does nothing.
    for (int i = 1; i < n; ++i) {
        const double f = double(i) / double(n);
        const double angle = a0 + double(a.orientation) * sweep * f;
        // The radius runs linearly from r0 to r1, so when the ends lie at different distances from
        // the centre the difference is spread over all chords instead of making a jump at the
        // last.
        const double radius = r0 + (r1 - r0) * f;
        const int p = NewPoint(a.cx + radius * std::cos(angle), a.cy + radius * std::sin(angle), a.data);
        m_pnts[size_t(p)].arc = arc;
        vkSegment seg;
        seg.start = previous;
        seg.end = p;
        seg.arc = arc;
        seg.data = a.data;
        m_segs.push_back(seg);
        previous = p;
    }
    // The last chord ends on the existing end point rather than a computed one, so the arc joins
    // its neighbour without a rounding gap.
    vkSegment seg;
    seg.start = previous;
    seg.end = a.end;
    seg.arc = arc;
    seg.data = a.data;
    m_segs.push_back(seg);
    a.segCount = n;
}

// There is no CheckInputOpen here or in SetSegmentData: data can be changed after the computation
// too.
void vkDiagram::SetPointData(int point, const vkUserData& data)
{
    if (!InPntsList(point))
        throw std::invalid_argument("vkDiagram::SetPointData - no such point");
    m_pnts[size_t(point)].data = data;
}

void vkDiagram::SetSegmentData(int segment, const vkUserData& data)
{
    if (!InSegsList(segment))
        throw std::invalid_argument("vkDiagram::SetSegmentData - no such segment");
    m_segs[size_t(segment)].data = data;
}

void vkDiagram::ResetRestart()
{
    m_restartCount = 0;
    m_restartFlag = false;
    m_aborted = false;
    m_errorCode = vkNoError;
}

void vkDiagram::Abort()
{
    m_aborted = true;
    // The restart flag is raised as well, so a caller that tests only that flag does not take the
    // diagram for finished.
    m_restartFlag = true;
    m_errorCode = vkErrAborted;
}

void vkDiagram::Message(const QString& text) const
{
    if (!m_quiet)
        std::fprintf(stderr, "Voronoi kit: %s\n", text.toLocal8Bit().constData());
}

// The state is set before the hook runs, so the hook can already read the error code from the kit.
// The throw follows even if the hook returns.
void vkDiagram::RaiseError(int code, const QString& text)
{
    m_errorCode = code;
    m_computed = false;
    Message(text);
    if (vkErrorHookFunction hook = vkGetErrorHook())
        hook(code, text);
    throw vkAbort(code, text);
}

void vkDiagram::Tick()
{
    vkProgressHook& hook = vkGetProgressHook();
    // The counter lives in the shared hook, not in the kit. With an interval of 2, two ticks
    // return at once and the third asks the callback.
    if (--hook.counter >= 0)
        return;
    // Reloaded before the callback, because a cancel leaves this function by exception.
    hook.counter = hook.interval;
    if (hook.callback && hook.callback(hook.argument, -1) == 0) {
        Abort();
        RaiseError(vkErrAborted, QStringLiteral("the computation was cancelled"));
    }
}

// Runs at least once. A fatal error leaves the loop through the vkAbort that RaiseError throws.
void vkDiagram::ComputeVDWithRestarts()
{
    do {
        ComputeVD();
    } while (m_restartFlag);
}

// The exact reverse of JobToKit, so the order of the steps matters: with scale 4 and shift 10, job
// 12 becomes kit 8, and 8 / 4 + 10 gives 12 again.
void vkDiagram::KitToJob(double& x, double& y) const
{
    x = x / m_scale + m_shiftX;
    y = y / m_scale + m_shiftY;
}

void vkDiagram::JobToKit(double& x, double& y) const
{
    x = (x - m_shiftX) * m_scale;
    y = (y - m_shiftY) * m_scale;
}

int vkDiagram::IncidentEdgeOfSite(int site, int type) const
{
    switch (type) {
    case vkPNT:
        if (!InPntsList(site))
            return -1;
        // A point with an alias takes its edge from the point it refers to. One step is followed,
        // so an alias must lead directly to the point that holds the edge.
        if (m_pnts[size_t(site)].alias >= 0)
            return m_pnts[size_t(m_pnts[size_t(site)].alias)].edge;
        return m_pnts[size_t(site)].edge;
    case vkSEG:
        return InSegsList(site) ? m_segs[size_t(site)].edge : -1;
    case vkARC:
        if (!InArcsList(site) || m_arcs[size_t(site)].segCount <= 0)
            return -1;
        // A chord may have no edge, so the run is searched for the first that has one.
        for (int i = 0; i < m_arcs[size_t(site)].segCount; ++i) {
            const int e = m_segs[size_t(m_arcs[size_t(site)].firstSeg + i)].edge;
            if (e >= 0)
                return e;
        }
        return -1;
    default:
        return -1;
    }
}

double vkDiagram::ArcBulge(double x1, double y1, double x2, double y2, double cx, double cy, double r, int orientation)
{
    // Written as a negation so that a NaN radius also answers 0.
    if (!(r > 0.0) || (x1 == x2 && y1 == y2))
        return 0.0;
    // The included angle from the two radii, in the sense of travel: it tells which of the two arcs between the
    // chord ends is meant.
    const double a1 = std::atan2(y1 - cy, x1 - cx);
    const double a2 = std::atan2(y2 - cy, x2 - cx);
    // Brought into [0, 2 pi), so a quarter of it stays below pi / 2, where the tangent is finite.
    // From (1, 0) to (0, 1) about the origin, anticlockwise gives tan(22.5 degrees) = 0.414, while
    // clockwise sweeps 270 degrees and gives -2.414.
    double sweep = orientation > 0 ? a2 - a1 : a1 - a2;
    while (sweep < 0.0)
        sweep += 2.0 * kPi;
    while (sweep >= 2.0 * kPi)
        sweep -= 2.0 * kPi;
    const double bulge = std::tan(sweep / 4.0);
    return orientation > 0 ? bulge : -bulge;
}

vkDiagram& vkKit()
{
    // Constructed on the first call, so it is ready even when used during the start-up of other
    // static objects.
    static vkDiagram kit;
    return kit;
}
