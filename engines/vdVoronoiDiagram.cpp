/*
 * Feeds a contour group to the process-wide Voronoi kit, computes the diagram and answers queries
 * on its edges. The constructor does the whole build: it installs the hooks, optionally checks the
 * nesting, feeds the contours through FeedPoint and calls Run, which computes and may run the
 * corner filter. During the computation kit errors and the time limit arrive as vkAbort, which
 * ComputeUnderGuard turns into a failed diagram. GetMaxClearance, WalkEdges and the filter first
 * go through PrepareEdgeFlags, which brings the kit's data into its final form once. The flags use
 * the kit's edge indices, so they are valid only for this diagram.
 */
#include "engines/vdVoronoiDiagram.h"

#include "engines/vdEdgeFlags.h"
#include "engines/vdProgress.h"
#include "engines/vdToolpathGeometrySettings.h"
#include "engines/vdVisitor.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourTree.h"
#include "platform/voronoi/vkAbort.h"
#include "platform/voronoi/vkDiagram.h"
#include "platform/voronoi/vkHooks.h"
#include "resources/kfxStringTable.h"
#include "util/utMessageBox.h"
#include "util/utPerfTimer.h"

#include <algorithm>
#include <cmath>
#include <memory>

// Lets the restart hook, a free function without arguments, find the diagram and its stopwatch.
vdVoronoiDiagram* vdVoronoiDiagram::s_current = nullptr;

namespace {

constexpr unsigned kMessageOrderingError = 103;
constexpr unsigned kMessageCalculating = 116;
constexpr unsigned kMessageProcessingError = 212;
constexpr unsigned kMessageFixingTooLong = 721;
constexpr unsigned kMessageFlags = 128;
// Arcs with a smaller bulge than this are fed as straight segments.
constexpr double kBulgeEpsilon = 1e-8;

// The kit's progress reaches the bar of the live vdProgress through the geometry progress hook.
int ForwardKitProgress(void*, int value)
{
    // The hook is read at each call, so a vdProgress that starts or closes after the installation
    // takes effect at once.
    const vdGeometryProgressHook& hook = vdGetGeometryProgressHook();
    if (!hook.callback)
        return 1;
    return hook.callback(hook.argument, value);
}

void InstallKitHooks()
{
    vkSetErrorHook(vdVoronoiErrorHook);
    vkSetRestartHook(vdVoronoiRestartHook);
    const vdGeometryProgressHook& hook = vdGetGeometryProgressHook();
    // The interval is handed over by value here, unlike the callback, which ForwardKitProgress
    // looks up each time.
    vkSetProgressHook(ForwardKitProgress, nullptr, hook.interval, 0);
}

// What the feeding callback knows of the contour being fed.
struct FeedState
{
    bool started = false;
    // Kit index of the point from which the next site starts.
    int current = -1;
    // Kit index of the contour's first point, to which the closing site returns.
    int first = -1;
    bool closed = false;
    // Identifies the span whose end must reuse the first point instead of adding another.
    const vdSpan* lastSpan = nullptr;
    gePoint3 lastPoint;
};

// The bulge and centre of an arc span; bulge 0 for anything else.
double SpanBulge(const vdSpan* span, gePoint3* centre)
{
    // Every early return leaves the centre untouched; FeedPoint then sees a bulge of 0 and feeds a
    // segment.
    if (!span || !span->IsArcType())
        return 0.0;
    const auto* arc = dynamic_cast<const vdArcSpan*>(span);
    if (!arc)
        return 0.0;
    arc->RadiusAndCentre(centre);
    return arc->Bulge();
}

// Turns the pieces delivered by Polygonize into kit sites. A closed square whose sides each arrive
// as a kind 0 and a kind 2 call gives one starting point, three segments to new points and a
// fourth segment back to the first point. Answering true keeps the feeding going.
bool FeedPoint(const gePoint3& point, int kind, const vdSpan* span, int pieceType, void* user)
{
    auto& state = *static_cast<FeedState*>(user);
    vkDiagram& kit = vkKit();
    state.lastPoint = point;
    const bool straight = pieceType != 0;
    if (kind == 0) {
        // Later starts are skipped, because a span begins where the previous one ended and that
        // point is already in the kit.
        if (!state.started) {
            state.started = true;
            state.current = kit.AddPoint(point.x, point.y);
            state.first = state.current;
        }
        return true;
    }
    if (!state.started)
        return true;
    gePoint3 centre;
    const double bulge = straight ? 0.0 : SpanBulge(span, &centre);
    // An arc site needs a noticeable bulge and a valid centre; otherwise the piece becomes a
    // straight segment between its ends.
    const bool asArc = !straight && std::fabs(bulge) >= kBulgeEpsilon && !centre.IsInvalid();
    const int orientation = bulge > 0.0 ? 1 : -1;
    // The end of a closed contour is tied to the first point by index. Adding a new point here
    // would put two points in the same place and leave the contour open for the kit.
    if (kind == 2 && state.closed && span == state.lastSpan) {
        // The contour is already back at its start, and a closing site would have no length.
        if (state.current == state.first)
            return true;
        if (asArc)
            kit.AddArc(state.current, state.first, centre.x, centre.y, orientation);
        else
            kit.AddSegment(state.current, state.first);
        state.current = state.first;
        return true;
    }
    if (asArc)
        kit.AddArcToNewPoint(state.current, point.x, point.y, centre.x, centre.y, orientation);
    else
        kit.AddSegmentToNewPoint(state.current, point.x, point.y);
    return true;
}

} // namespace

// Both values are the same length: 0.01 mm divided by 25.4 gives the inch figure.
double vdVoronoiDiagram::SiteTolerance(bool inMM)
{
    return inMM ? 0.01 : 0.00039370078740000005;
}

// A tenth of the site tolerance, in either unit.
double vdVoronoiDiagram::ValidityTolerance(bool inMM)
{
    return inMM ? 0.001 : 0.000039370078740000005;
}

vdVoronoiDiagram::vdVoronoiDiagram(vdContourGroup* group, bool checkContainment, bool inMM, bool arcsAsArcs,
                                   bool pruneCorners, bool sideOption, bool bothSides, vdProgress*)
    : m_inMM(inMM), m_sideOption(sideOption)
{
    // The stopwatch and s_current must be set before the computation, since the restart hook reads
    // both.
    m_timer = new utPerfTimer;
    m_timer->Reset(false);
    s_current = this;
    vkDiagram& kit = vkKit();
    kit.SetBothSides(bothSides);
    InstallKitHooks();

    // The early failures leave the object usable: the queries test m_failed, and the destructor
    // still releases the kit.
    if (!group || group->IsEmpty()) {
        m_failed = true;
        return;
    }
    if (checkContainment) {
        // The tree orients the caller's contours by nesting: outermost anticlockwise, holes clockwise.
        const vdContourTree tree(group, false, true, true, ValidityTolerance(inMM));
        if (tree.HasError()) {
            utMessageBoxId(kMessageOrderingError, kMessageFlags);
            m_failed = true;
            return;
        }
    }

    kit.SetQuiet(true);
    kit.SetBound();
    kit.ResetInput();
    // From here on the kit holds this object's input, and FreeKitData has to release it.
    m_dataFreed = false;
    const double siteTolerance = SiteTolerance(inMM);
    kit.SetChordTolerance(siteTolerance);
    for (POSITION pos = group->GetHeadPosition(); pos;) {
        const vdContour* contour = vdContourGroup::GetNext(pos);
        if (!contour || contour->IsEmpty() || contour->IsSinglePoint())
            continue;
        // A fresh state for each contour keeps the end of one from being joined to the start of
        // the next.
        FeedState state;
        state.closed = contour->IsClosed();
        state.lastSpan = contour->GetLastSpan();
        contour->Polygonize(FeedPoint, &state, arcsAsArcs, siteTolerance);
    }

    // The answer may only raise m_failed, not overwrite it: Run answers true when the computation
    // succeeded but the corner filter failed, and has set the flag itself by then.
    if (!Run(pruneCorners))
        m_failed = true;
}

vdVoronoiDiagram::~vdVoronoiDiagram()
{
    FreeKitData();
    delete m_edgeFlags;
    delete m_timer;
    // Another diagram may have registered itself since; its entry must stay.
    if (s_current == this)
        s_current = nullptr;
}

// Runs once at most: after an aborted computation the destructor finds m_dataFreed set and leaves
// the kit alone.
void vdVoronoiDiagram::FreeKitData()
{
    if (m_dataFreed)
        return;
    vkDiagram& kit = vkKit();
    kit.SetQuiet(true);
    kit.Terminate();
    kit.ResetRestart();
    m_dataFreed = true;
}

bool vdVoronoiDiagram::Run(bool pruneCorners)
{
    m_timer->Start(true);
    std::unique_ptr<vdProgress> ownProgress;
    // A bar of its own is made only when no vdProgress is alive; otherwise the caller's bar shows
    // the progress.
    if (vdProgress::GetNestingCount() <= 0)
        ownProgress = std::make_unique<vdProgress>(kfxLoadString(kMessageCalculating));
    // Installed again because the vdProgress made above may have changed the hook since the
    // constructor's installation.
    InstallKitHooks();

    const bool computed = ComputeUnderGuard();
    if (computed && pruneCorners)
        m_failed = !PruneCornerBranches();

    // Covers the corner filter too, so the tool windows stay disabled until the diagram is ready.
    if (ownProgress) {
        ownProgress->Close();
        ownProgress.reset();
    }
    m_timer->Stop();
    return computed;
}

bool vdVoronoiDiagram::ComputeUnderGuard()
{
    vkDiagram& kit = vkKit();
    kit.SetQuiet(true);
    kit.ResetRestart();
    try {
        // The computation is repeated from the start for as long as the kit asks for a restart.
        // The restart hook is what bounds this loop in time, by throwing.
        do {
            kit.ComputeVD();
        } while (kit.IsRestartSet());
    } catch (const vkAbort&) {
        // Only the kit's abort ends the computation here; any other exception is a real fault and travels on.
        if (!vdProgress::IsCancelledNow())
            utMessageBoxId(kMessageProcessingError, kMessageFlags);
        // The kit's half-built data is released at once, not only in the destructor. A cancelled
        // run gets here without a message.
        FreeKitData();
        kit.ResetRestart();
        return false;
    }
    return true;
}

// Throwing is what leaves the kit's nested calls; ComputeUnderGuard catches the exception around
// ComputeVD.
void vdVoronoiErrorHook(int errorCode, const QString& text)
{
    throw vkAbort(errorCode, text);
}

void vdVoronoiRestartHook()
{
    vdVoronoiDiagram* diagram = vdVoronoiDiagram::Current();
    if (!diagram || !diagram->GetTimer())
        return;
    const double elapsed = diagram->GetTimer()->GetSeconds();
    const int restarts = vkKit().GetRestartCount();
    // Both limits must be passed. With the default of 60, a run at 61 seconds stops on its sixth
    // restart, while one at 200 seconds with five restarts goes on.
    if (!(elapsed > double(GetToolpathGeometryFixingTimeout()) && restarts > 5))
        return;
    QString text = kfxLoadString(kMessageFixingTooLong);
    text.replace(QStringLiteral("%d"), QString::number(restarts));
    utMessageBox(text, kMessageFlags);
    throw vkAbort(vkDiagram::vkErrTooManyRestarts, QStringLiteral("the repair of the input took too long"));
}

// Works on first use and answers true at once afterwards. The order matters: clearances become
// lengths first, then the edge data is prepared and the material side selected, and only then does
// the edge list hold the edges to be marked valid.
bool vdVoronoiDiagram::PrepareEdgeFlags()
{
    if (m_failed)
        return false;
    if (m_edgeFlags)
        return true;
    vkDiagram& kit = vkKit();
    // The test keeps roots from being taken twice when the kit already stores lengths.
    if (kit.IsSquaredClearance())
        kit.TakeSquareRoots();
    if (!kit.IsEdgeDataPrepared())
        kit.PrepareEdgeData();
    kit.InitializeEdgeData(false, m_sideOption);
    m_edgeFlags = new vdEdgeFlags(kit.GetNumberOfEdges());
    if (m_edgeFlags->IsNull()) {
        delete m_edgeFlags;
        m_edgeFlags = nullptr;
        return false;
    }
    for (int edge : kit.GetEdgeList())
        m_edgeFlags->SetValid(edge, true);
    return true;
}

double vdVoronoiDiagram::GetMaxClearance()
{
    if (m_failed || !PrepareEdgeFlags())
        return 0.0;
    const vkDiagram& kit = vkKit();
    double best = 0.0;
    for (int edge : kit.GetEdgeList()) {
        const vkEdge& e = kit.Edge(edge);
        if (e.del || e.lft < 0 || e.rgt < 0)
            continue;
        // Only the end nodes are looked at, in kit units; the division by the scale follows once
        // at the end.
        best = std::max({best, kit.Clearance(e.n1), kit.Clearance(e.n2)});
    }
    return best / kit.GetScaleFactor();
}

// Out-of-range indices, including the negative ones the kit uses for a missing neighbour, answer
// false.
bool vdVoronoiDiagram::IsEdgeExcluded(int edge) const
{
    return m_edgeFlags && edge >= 0 && edge < m_edgeFlags->GetLength() && m_edgeFlags->IsExcluded(edge);
}

bool vdVoronoiDiagram::IsEdgeValid(int edge) const
{
    return m_edgeFlags && edge >= 0 && edge < m_edgeFlags->GetLength() && m_edgeFlags->IsValid(edge);
}

// Follows each tree of edges around until it is back at its start. With three branches meeting in
// one node, the tour goes in along the first, out and back along the second, out and back along
// the third and out along the first: six steps for three edges.
bool vdVoronoiDiagram::WalkEdges(vdVisitor* visitor, bool includeExcluded)
{
    if (!visitor || m_failed || !PrepareEdgeFlags())
        return false;
    m_edgeFlags->ClearVisited();
    if (!visitor->Begin(m_cornersPruned, this))
        return false;
    const vkDiagram& kit = vkKit();
    vdEdgeFlags& flags = *m_edgeFlags;
    // A tour passes every edge of its tree twice; more steps than that mean links that do not close a tour.
    const long long stepLimit = 2LL * kit.GetNumberOfEdges() + 4;
    for (int startEdge : kit.GetEdgeList()) {
        const vkEdge& s = kit.Edge(startEdge);
        if (flags.IsVisited(startEdge) || s.del || s.lft < 0 || s.rgt < 0)
            continue;
        // A tour starts at a node that is an input point; an edge with no such end is left to be
        // reached from another one.
        const bool startOnInput = kit.Node(s.n1).pnt >= 0;
        if (!startOnInput && kit.Node(s.n2).pnt < 0)
            continue;
        const int startNode = startOnInput ? s.n1 : s.n2;
        if (!visitor->BeginPath(this))
            return false;
        int node = startNode;
        int edge = startEdge;
        for (long long step = 0;; ++step) {
            if (step > stepLimit)
                return false;
            const vkEdge& e = kit.Edge(edge);
            const bool reversed = node != e.n1;
            // Excluded edges are still followed and marked, only not reported, so consecutive
            // reported edges need not touch.
            if (includeExcluded || !flags.IsExcluded(edge)) {
                // The visited mark is read before it is set below, which makes it false on the
                // first pass and true on the way back.
                if (!visitor->VisitEdge(edge, reversed, flags.IsVisited(edge), this))
                    return false;
            }
            flags.SetVisited(edge, true);
            const int other = reversed ? e.n1 : e.n2;
            // Staying on the same edge means turning back. That happens at the input, where the
            // clearance is 0, and where neither neighbour is a valid edge.
            int next = edge;
            if (kit.Clearance(other) != 0.0) {
                const int first = kit.FirstNeighbour(edge, other);
                const int second = kit.SecondNeighbour(edge, other);
                if (first >= 0 && first < flags.GetLength() && flags.IsValid(first))
                    next = first;
                else if (second >= 0 && second < flags.GetLength() && flags.IsValid(second))
                    next = second;
            }
            node = other;
            edge = next;
            // Node and edge must both match, since the tour may pass the start node along another
            // edge.
            if (node == startNode && edge == startEdge)
                break;
        }
        if (!visitor->EndPath(this))
            return false;
    }
    return visitor->End(this);
}

void vdKitToJob2(gePoint2& p)
{
    const vkDiagram& kit = vkKit();
    const double scale = kit.GetScaleFactor();
    p.x = p.x / scale + kit.GetShiftX();
    p.y = p.y / scale + kit.GetShiftY();
}

void vdKitToJob3(gePoint3& p)
{
    const vkDiagram& kit = vkKit();
    const double scale = kit.GetScaleFactor();
    p.x = p.x / scale + kit.GetShiftX();
    p.y = p.y / scale + kit.GetShiftY();
    p.z = p.z / scale;
}
