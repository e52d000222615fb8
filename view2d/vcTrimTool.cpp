/*
 * Cuts away the part of a contour around a click, up to the nearest stop on either side. A click
 * splits a copy of the contour into two pieces that both run away from the click, and each piece
 * is searched for its earliest stop: an earlier cut, an open end, or a crossing with another
 * contour or with itself. What lies beyond the stops replaces the contour as one undo batch, and
 * the new ends are remembered as cut points. These serve as stops for later clicks, and when the
 * tool is deactivated they tell which contours to try to join again, so they are cleared only
 * after that.
 */
#include "view2d/vcTrimTool.h"

#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/umVectorDeleteState.h"
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadContourHitInfo.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadMarker.h"
#include "drawing/vcCadObjectList.h"
#include "drawing/vcSelectionList.h"
#include "geometry/geFunctions.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourRejoiner.h"
#include "geometry/vdEntityIdSink.h"
#include "geometry/vdGeomUtils.h"
#include "util/utWorkingFlag.h"
#include "view2d/vcCadShapeTools.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcDrawingForm.h"
#include "view2d/vcLayerWalk.h"
#include "view2d/vcViewDocument.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

constexpr double kEndParameter = 0.00001; // a click this near a span's end is at the end
constexpr double kSameStart = 1e-8;       // two pieces start at the same point; a crossing at the start itself
constexpr double kKeepFactor = 10.0;      // a kept piece shorter than 10 t is nothing
constexpr double kCrumbFactor = 0.1;      // a piece of a cut span shorter than 0.1 t is dropped

// Kept outside the tool object, so the setting is shared by all trim tools and outlasts each of
// them.
bool s_autoJoin = true;

double DistSq(const gePoint2& a, const gePoint2& b)
{
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

// The box of a segment.
geBox2 SegmentBox(const gePoint2& a, const gePoint2& b)
{
    return geBox2(a, b);
}

// The smallest s in [0, 1] where a + s (b - a) lies within r of c; -1 when none.
double FirstWithin(const gePoint2& a, const gePoint2& b, const gePoint2& c, double r)
{
    // Solves |a + s (b - a) - c| = r as aa s^2 + bb s + cc = 0. For a = (0, 0), b = (10, 0), c =
    // (6, 0) and r = 2: aa = 100, bb = -120, cc = 32, the root of disc is 40 and s = 0.4, which is
    // the point (4, 0).
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double fx = a.x - c.x, fy = a.y - c.y;
    const double aa = dx * dx + dy * dy;
    const double cc = fx * fx + fy * fy - r * r;
    // The start is already inside the circle, so the walk enters at once. This also settles a
    // segment of no length, which would otherwise divide by zero below.
    if (cc <= 0.0)
        return 0.0;
    if (aa <= 0.0)
        return -1.0;
    const double bb = 2.0 * (fx * dx + fy * dy);
    const double disc = bb * bb - 4.0 * aa * cc;
    if (disc < 0.0)
        return -1.0;
    // The smaller root is where the line enters the circle; the larger one is where it leaves.
    const double s = (-bb - std::sqrt(disc)) / (2.0 * aa);
    return s >= 0.0 && s <= 1.0 ? s : -1.0;
}

// A place on a contour: the span index and the point (the span's parameter found again by projection).
struct ContourPlace
{
    int span = -1;
    gePoint2 point;
};

// The first point of the contour, walking from its start (or back from its end), that lies within r of c: on
// the contour flattened at t, so that the point is where the walk enters the circle, not the nearest point.
ContourPlace FirstPlaceWithin(const vdContour& c, const gePoint2& target, double r, bool fromStart, double t)
{
    ContourPlace place;
    const int count = c.Count();
    std::vector<gePoint2> pts;
    for (int k = 0; k < count; ++k) {
        // The index stays that of the contour in its own direction whichever way the walk goes, so
        // places found from both ends can be compared.
        const int index = fromStart ? k : count - 1 - k;
        const vdSpan* s = c.GetSpan(index);
        pts.clear(); // the span's points are appended
        const int n = s ? s->GetPolygonPoints(pts, t, /*withStart=*/true) : 0;
        if (n < 2)
            continue;
        // Walking back, the points within a span must be turned round too, or the first hit would
        // be the one nearest the wrong end.
        if (!fromStart)
            std::reverse(pts.begin(), pts.begin() + n);
        for (int i = 0; i + 1 < n; ++i) {
            const double f = FirstWithin(pts[size_t(i)], pts[size_t(i) + 1], target, r);
            if (f >= 0.0) {
                const gePoint2& a = pts[size_t(i)];
                const gePoint2& b = pts[size_t(i) + 1];
                place.span = index;
                place.point = gePoint2(a.x + f * (b.x - a.x), a.y + f * (b.y - a.y));
                return place;
            }
        }
    }
    // Span is still -1 here, which callers must test before using the place.
    return place;
}

// The span ready to be cut at a point: arcs become Beziers first; the parameter of the point on it.
std::unique_ptr<vdSpan> CuttableCopy(const vdSpan* s, const gePoint2& at, double t, double* param)
{
    std::unique_ptr<vdSpan> copy;
    if (s->IsArcType())
        copy.reset(ArcSpanToBezierSpan(static_cast<const vdArcSpan*>(s)));
    else
        copy.reset(s->Clone());
    // Without a copy the parameter stays as the caller set it, and PieceOf turns the null span
    // into a null piece.
    if (copy)
        copy->ClosestDistSq(at, param, nullptr, t / 10.0);
    return copy;
}

// The part of s from the parameter on (keepEnd) or up to it; null when it is shorter than `crumb`.
std::unique_ptr<vdSpan> PieceOf(std::unique_ptr<vdSpan> s, double param, bool keepEnd, double crumb, double t)
{
    if (!s)
        return nullptr;
    // Only a parameter strictly inside the span needs a split. At 0 or 1 the span is either kept
    // whole or, at the wrong end, gives nothing.
    if (param > 0.0 && param < 1.0) {
        vdSpan* first = nullptr;
        vdSpan* second = nullptr;
        if (s->SplitAtParameter(param, &first, &second)) {
            std::unique_ptr<vdSpan> a(first), b(second);
            // Both halves are owned by a and b, so the one not wanted is freed on leaving this
            // block.
            s = keepEnd ? std::move(b) : std::move(a);
        }
    } else if ((keepEnd && param >= 1.0) || (!keepEnd && param <= 0.0)) {
        return nullptr;
    }
    if (!s || s->GetLength(t) < crumb)
        return nullptr;
    return s;
}

// The section of the contour from the place `from` to the place `to` (or to its end without `to`), the spans
// holding them cut there.
std::unique_ptr<vdContour> Section(const vdContour& c, const ContourPlace& from, const ContourPlace* to, double t,
                                   double crumb)
{
    auto out = std::make_unique<vdContour>(-1, c.GetTolerance());
    // The places must be in order: if `to` lies in an earlier span than `from`, the loop does not
    // run and the result is an empty contour.
    const int last = to ? to->span : c.Count() - 1;
    for (int k = from.span; k <= last; ++k) {
        const vdSpan* s = c.GetSpan(k);
        if (!s)
            return nullptr;
        std::unique_ptr<vdSpan> piece;
        if (k == from.span || (to && k == to->span)) {
            double pFrom = 0.0, pTo = 1.0;
            std::unique_ptr<vdSpan> copy = CuttableCopy(s, k == from.span ? from.point : to->point, t, &pFrom);
            if (k == from.span) {
                piece = PieceOf(std::move(copy), pFrom, /*keepEnd=*/true, crumb, t);
                // Both cuts fall in one span. The first cut changes the parameters, so `to` is
                // projected again on what is left: on a straight span of length 10 cut at 2, the
                // place at 6 is at 0.5 of the rest, no longer at 0.6.
                if (piece && to && k == to->span) {
                    piece->ClosestDistSq(to->point, &pTo, nullptr, t / 10.0);
                    piece = PieceOf(std::move(piece), pTo, /*keepEnd=*/false, crumb, t);
                }
            } else {
                // In this branch pFrom holds the parameter of `to`, as the copy was projected on
                // that point.
                piece = PieceOf(std::move(copy), pFrom, /*keepEnd=*/false, crumb, t);
            }
        } else {
            piece.reset(s->Clone());
        }
        // The contour owns the span once it is appended; a refused one is still freed by the
        // pointer.
        if (piece && out->AppendSpan(piece.get()))
            piece.release();
    }
    return out;
}

// A kept piece worth keeping: not empty, not a point, at least 10 t long.
bool WorthKeeping(const vdContour* c, double t)
{
    // With t = 0.01 mm the limit is 0.1 mm; with t = 0.0004 inch it is 0.004 inch.
    return c && !c->IsEmpty() && !c->IsSinglePoint() && c->Length() >= kKeepFactor * t;
}

// Collects the ids that the rejoiner reports as used, so that RejoinCutPieces can find the objects
// they stand for.
class IdList : public vdEntityIdSink
{
public:
    bool AddId(const UUID& id) override
    {
        ids.push_back(id);
        return true;
    }
    std::vector<UUID> ids;
};

} // namespace

// --- vcTrimSide --------------------------------------------------------------------------------------------

vcTrimSide::vcTrimSide(std::unique_ptr<vdContour> piece, double t) : m_piece(std::move(piece)), m_t(t)
{
    // The piece is flattened once and all searches run on these points. The size is set from the
    // returned count, so a failed flattening leaves no points and the searches below find nothing.
    const int n = m_piece ? m_piece->GetPolygonPoints(m_points, t) : 0;
    m_points.resize(size_t(std::max(n, 0)));
    // With no stop found yet, the stop is the far end: for 5 points that is segment 3 at parameter
    // 1. Any real stop is then earlier.
    m_stopSegment = std::max(int(m_points.size()) - 2, 0);
    m_stopParameter = 1.0;
    m_stopPoint = m_points.empty() ? gePoint2() : m_points.back();
    UpdateSearchBox();
}

vcTrimSide::~vcTrimSide() = default;

// Places are ordered by segment first and by parameter second. The test is strict, so a second
// stop at the same place does not replace the first.
bool vcTrimSide::IsEarlier(int segment, double parameter) const
{
    return segment < m_stopSegment || (segment == m_stopSegment && parameter < m_stopParameter);
}

// Sets the place only. What caused the stop is noted by the calling search, which must also have
// checked that the place is earlier.
void vcTrimSide::SetStop(int segment, double parameter, const gePoint2& p)
{
    m_stopSegment = segment;
    m_stopParameter = parameter;
    m_stopPoint = p;
    UpdateSearchBox();
}

// The box covers only the walk from the click to the current stop, widened by the tolerance. It
// shrinks as stops come nearer, so FindObjectStop can dismiss more objects by their box alone.
void vcTrimSide::UpdateSearchBox()
{
    m_searchBox = geBox2();
    for (int i = 0; i <= m_stopSegment && size_t(i) < m_points.size(); ++i)
        m_searchBox.Merge(m_points[size_t(i)]);
    if (!m_stopPoint.IsInvalid())
        m_searchBox.Merge(m_stopPoint);
    m_searchBox.Expand(m_t);
}

// Looks for the earliest place where the side passes within reach of a listed point, and takes it
// if it is before the current stop.
bool vcTrimSide::FindPointStop(const std::vector<gePoint2>& list, double factor, bool takeEnds)
{
    if (m_points.size() < 2)
        return false;
    const double r = m_t * std::max(factor, 1.0);
    const double rSq = r * r;
    const gePoint2& start = m_points.front();
    const gePoint2& end = m_points.back();
    // When the side returns to its own start, its end is the click itself and cannot serve as a
    // stop.
    const bool endsMeet = DistSq(start, end) <= rSq;
    int bestSeg = -1;
    double bestParam = 0.0;
    gePoint2 bestPoint;
    for (const gePoint2& q : list) {
        const bool atStart = DistSq(q, start) <= rSq;
        const bool atEnd = DistSq(q, end) <= rSq;
        // A point at the start is skipped in both modes, as the side would stop before it began. A
        // point at the end counts only with takeEnds. The open ends are searched without it,
        // because they can include the ends of the clicked contour itself.
        if ((atStart || atEnd) && (!takeEnds || atStart || endsMeet))
            continue;
        for (size_t i = 0; i + 1 < m_points.size(); ++i) {
            const double s = ClosestParameterOnLine(q, m_points[i], m_points[i + 1]);
            const gePoint2 p(m_points[i].x + s * (m_points[i + 1].x - m_points[i].x),
                             m_points[i].y + s * (m_points[i + 1].y - m_points[i].y));
            if (DistSq(p, q) > rSq)
                continue;
            if (bestSeg < 0 || int(i) < bestSeg || (int(i) == bestSeg && s < bestParam)) {
                bestSeg = int(i);
                bestParam = s;
                // The stop is the nearest point on the side's own segment, not the listed point,
                // which may lie up to r beside it.
                bestPoint = p;
            }
            break; // later segments of this point are later candidates
        }
    }
    if (bestSeg < 0 || !IsEarlier(bestSeg, bestParam))
        return false;
    SetStop(bestSeg, bestParam, bestPoint);
    // Marks a stop made by a listed point; FindObjectStop clears it when a crossing comes earlier.
    m_found = true;
    return true;
}

// Stops the side at its first crossing with another contour. Segments are taken in walking order,
// so the first one with a crossing decides. With the stop at segment 2, parameter 0.6, a crossing
// at 2, 0.3 replaces it, while one at 2, 0.8 changes nothing.
bool vcTrimSide::FindObjectStop(vcCadObject* object)
{
    auto* contour = fwDynamicCast<vcCadContour>(object);
    if (!contour || contour->IsEmpty() || contour->IsSinglePoint() || m_points.size() < 2)
        return false;
    const geBox2& box = contour->GetBoundingBox();
    if (box.IsInvalid() || !box.Intersects(m_searchBox, /*inclusive=*/true, 0.0))
        return false;
    std::vector<gePoint2> other;
    const int n = contour->Polygonize(other, m_t);
    if (n < 2)
        return false;
    // Widened by the tolerance, because the flattened points of the other contour need not keep
    // exactly inside its box.
    geBox2 near = box;
    near.Expand(m_t);
    for (int i = 0; i <= m_stopSegment && size_t(i) + 1 < m_points.size(); ++i) {
        const gePoint2& a = m_points[size_t(i)];
        const gePoint2& b = m_points[size_t(i) + 1];
        const geBox2 segBox = SegmentBox(a, b);
        if (!segBox.Intersects(near, true, 0.0))
            continue;
        // A parameter on the segment ends at 1, so 2 means no crossing yet and also lets the first
        // one found win.
        double best = 2.0;
        gePoint2 bestPoint;
        for (int j = 0; j + 1 < n; ++j) {
            const gePoint2& c = other[size_t(j)];
            const gePoint2& d = other[size_t(j) + 1];
            if (!segBox.Intersects(SegmentBox(c, d), true, 1e-8))
                continue;
            const gePoint2 x = IntersectSegments(a, b, c, d, /*unbounded=*/false);
            if (x.IsInvalid())
                continue;
            // The other contour's segments come in its own order, so all of them are tried and the
            // crossing nearest to the start of this segment is kept.
            const double s = ClosestParameterOnLine(x, a, b);
            if (s < best) {
                best = s;
                bestPoint = x;
            }
        }
        if (best <= 1.0 && IsEarlier(i, best)) {
            SetStop(i, best, bestPoint);
            m_stoppedBy = object;
            m_found = false;
            return true;
        }
        if (best <= 1.0)
            return false; // the crossing lies beyond the stop
    }
    return false;
}

// Stops the side where it crosses itself. Each segment is compared only with later ones, since a
// crossing is first reached on the earlier of its two segments.
bool vcTrimSide::FindSelfStop(vcCadObject* contour)
{
    const size_t n = m_points.size();
    // Fewer than four points make at most two segments, and these are neighbours.
    if (n < 4)
        return false;
    const bool closed = DistSq(m_points.front(), m_points.back()) <= kSameStart * kSameStart;
    for (int j = 0; j <= m_stopSegment && size_t(j) + 1 < n; ++j) {
        const gePoint2& a = m_points[size_t(j)];
        const gePoint2& b = m_points[size_t(j) + 1];
        const geBox2 segBox = SegmentBox(a, b);
        double best = 2.0;
        gePoint2 bestPoint;
        // The next segment is left out because it shares a vertex with this one and would count as
        // a crossing at every corner.
        for (size_t k = size_t(j) + 2; k + 1 < n; ++k) {
            if (!segBox.Intersects(SegmentBox(m_points[k], m_points[k + 1]), true, 1e-8))
                continue;
            const gePoint2 x = IntersectSegments(a, b, m_points[k], m_points[k + 1], false);
            if (x.IsInvalid())
                continue;
            const double s = ClosestParameterOnLine(x, a, b);
            // On a closed side the last segment comes back to the start, and that meeting point is
            // the click, not a crossing.
            if (closed && j == 0 && s < kSameStart)
                continue;
            if (s < best) {
                best = s;
                bestPoint = x;
            }
        }
        if (best <= 1.0) {
            // Later segments can only give later crossings, so the search ends here either way.
            if (!IsEarlier(j, best))
                return false;
            SetStop(j, best, bestPoint);
            m_stoppedBy = contour;
            return true;
        }
    }
    return false;
}

// Finds where the two sides of one click meet each other, which is where an open contour crosses
// itself around the click. One crossing can become the stop of both sides.
bool vcTrimSide::FindCrossStop(vcTrimSide& other, vcCadObject* contour)
{
    // Both sides have to begin at the same point, as they do when SplitAtClick made them.
    if (m_points.size() < 2 || other.m_points.size() < 2 ||
        DistSq(m_points.front(), other.m_points.front()) > kSameStart * kSameStart)
        return false;
    bool any = false;
    for (size_t i = 0; i + 1 < m_points.size(); ++i) {
        const gePoint2& a = m_points[i];
        const gePoint2& b = m_points[i + 1];
        const geBox2 segBox = SegmentBox(a, b);
        bool updated = false;
        for (size_t j = 0; j + 1 < other.m_points.size(); ++j) {
            const gePoint2& c = other.m_points[j];
            const gePoint2& d = other.m_points[j + 1];
            if (!segBox.Intersects(SegmentBox(c, d), true, 1e-8))
                continue;
            const gePoint2 x = IntersectSegments(a, b, c, d, false);
            if (x.IsInvalid())
                continue;
            const double s = ClosestParameterOnLine(x, a, b);
            const double u = ClosestParameterOnLine(x, c, d);
            // The shared start always touches, so a hit there is ignored. Each side is judged on
            // its own: the crossing may be an earlier stop for one and not for the other.
            if (!(i == 0 && s < kSameStart) && IsEarlier(int(i), s)) {
                SetStop(int(i), s, x);
                m_stoppedBy = contour;
                updated = true;
            }
            if (!(j == 0 && u < kSameStart) && other.IsEarlier(int(j), u)) {
                other.SetStop(int(j), u, x);
                other.m_stoppedBy = contour;
                updated = true;
            }
        }
        // The inner loop has run to its end, so this segment's crossings have all been weighed.
        // Later segments of this side are not searched once one has moved a stop.
        if (updated) {
            any = true;
            break;
        }
    }
    if (any) {
        m_crossed = true;
        other.m_crossed = true;
    }
    return any;
}

std::unique_ptr<vdContour> vcTrimSide::GetRemainder() const
{
    if (!m_piece || m_stopPoint.IsInvalid())
        return nullptr;
    // The kept part begins where the side enters the circle around the stop, so slightly before
    // the stop rather than exactly on it.
    const ContourPlace from = FirstPlaceWithin(*m_piece, m_stopPoint, vcTrimTool::kPointStopFactor * m_t, true, m_t);
    if (from.span < 0)
        return nullptr;
    // A crumb limit of 0 keeps the first cut span however short it is, so the rest still begins at
    // the cut. Only the total length is judged.
    std::unique_ptr<vdContour> rest = Section(*m_piece, from, nullptr, m_t, 0.0);
    return WorthKeeping(rest.get(), m_t) ? std::move(rest) : nullptr;
}

// --- vcTrimTool ----------------------------------------------------------------------------------------------

vcTrimTool::vcTrimTool(vcViewDocument* doc)
    : vcSelectTool(QStringLiteral("vcTrimTool"), doc, /*clickOnly=*/true, /*transformAllowed=*/false)
{
}

vcTrimTool::~vcTrimTool() = default;

bool vcTrimTool::GetAutoJoin()
{
    return s_autoJoin;
}

void vcTrimTool::SetAutoJoin(bool on)
{
    s_autoJoin = on;
}

double vcTrimTool::WorkingTolerance() const
{
    // 0.0004 inch is about 0.01 mm. Without a document the mm value is used.
    return GetDocument() && !GetDocument()->InMM() ? 0.0004 : 0.01;
}

double vcTrimTool::RejoinTolerance() const
{
    // Ten times the working tolerance in either unit, so ends need not meet exactly to be joined.
    return GetDocument() && !GetDocument()->InMM() ? 0.004 : 0.1;
}

bool vcTrimTool::Record(vcCadViewFrame* view, umUndoRedoState* state)
{
    if (view)
        return view->AddUndoState(state);
    if (GetDocument())
        return GetDocument()->AddUndoState(state);
    // With neither a view nor a document to take the state it is deleted here, so callers can pass
    // a new one and forget it.
    delete state;
    return false;
}

bool vcTrimTool::Activate(vcCadViewFrame* view)
{
    if (!view)
        return false;
    if (view->GetHost())
        view->GetHost()->SetCursor(kCursorNothing);
    // Cut points belong to one activation, so stops and joins do not reach back to earlier
    // trimming.
    m_cutPoints.clear();
    vcSelectionList* sel = Selection();
    if (sel && !sel->IsEmpty()) {
        GetDocument()->ClearSelection();
        view->Invalidate();
    }
    // The ends are gathered once, when the tool starts. Ends made by trimming afterwards come in
    // through m_cutPoints.
    m_openEnds.clear();
    vcForEachVisibleObject(GetLayerManager(), vcCadObject::kStateVisible, [this](vcCadLayer*, vcCadObject* obj) {
        auto* c = fwDynamicCast<vcCadContour>(obj);
        if (c && !c->IsEmpty() && !c->IsClosed()) {
            m_openEnds.push_back(c->GetStartPoint());
            m_openEnds.push_back(c->GetEndPoint());
        }
        return false;
    });
    return true;
}

void vcTrimTool::Deactivate(vcCadViewFrame* view)
{
    RemoveMarkers(view);
    // Joining needs the setting on and at least one cut. It must run before the cut points are
    // cleared, and after the markers are gone.
    m_joined = s_autoJoin && !m_cutPoints.empty() && RejoinCutPieces(m_cutPoints, view, RejoinTolerance());
    if (m_joined && view)
        view->Invalidate();
    m_cutPoints.clear();
    m_openEnds.clear();
    vcCadTool::Deactivate(view);
}

void vcTrimTool::RemoveMarkers(vcCadViewFrame* view)
{
    vcCadLayerManager* layers = GetLayerManager();
    bool removed = false;
    // Markers are held by id and not by pointer, so one that is no longer found is skipped. A
    // removed marker is ours to delete, and no undo state is recorded for it.
    for (const UUID& id : m_markerIds)
        if (vcCadObject* marker = layers ? layers->RemoveObjectWithId(id) : nullptr) {
            delete marker;
            removed = true;
        }
    m_markerIds.clear();
    if (removed && view)
        view->Invalidate();
}

void vcTrimTool::OnMouseMove(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world)
{
    vcCadTool::OnMouseMove(view, flags, pixel, world);
    vcCadLayerManager* layers = GetLayerManager();
    // The same distance and flags as in OnLButtonDown, so the cursor shows a contour just where a
    // click would look for one.
    vCursorHitQuery query(view, world, vcDrawTool::PickDistance(view),
                          vCursorHitQuery::kTestNodes | vCursorHitQuery::kTestSpans);
    const bool onContour = layers && layers->HitTest(&query) && query.result &&
                           fwDynamicCast<vcCadContour>(query.result->m_object);
    if (view && view->GetHost())
        view->GetHost()->SetCursor(onContour ? kCursorContour : kCursorNothing);
}

void vcTrimTool::OnLButtonDown(vcCadViewFrame* view, unsigned flags, QPoint, gePoint2 world)
{
    // Captured before any test, so that OnLButtonUp has a capture to release even after a click
    // that hits nothing.
    CaptureMouse(view);
    RemoveMarkers(view); // whatever the click hits, the markers of a Ctrl-click go
    vcCadLayerManager* layers = GetLayerManager();
    vCursorHitQuery query(view, world, vcDrawTool::PickDistance(view),
                          vCursorHitQuery::kTestNodes | vCursorHitQuery::kTestSpans);
    if (!layers || !layers->HitTest(&query))
        return;
    if (auto* hit = fwDynamicCast<vcCadContourHitInfo>(query.result))
        Trim(*hit, layers, view, flags);
}

void vcTrimTool::OnLButtonUp(vcCadViewFrame* view, unsigned, QPoint, gePoint2)
{
    ReleaseMouse(view);
}

void vcTrimTool::OnRButtonDown(vcCadViewFrame*, unsigned, QPoint, gePoint2)
{
    vcCloseDrawingForm(GetDocument());
}

void vcTrimTool::OnKeyDown(vcCadViewFrame*, unsigned key, unsigned, unsigned, QPoint, gePoint2)
{
    if (key == kVkEscape)
        vcCloseDrawingForm(GetDocument());
}

// Makes two pieces that both start at the click and run away from it, so the searches can treat
// them alike. For three spans clicked in the middle of span 1, `after` is the second half of span
// 1 and then span 2; `before` is the first half and then span 0, reversed. One piece stays null
// when an open contour is clicked at its end.
bool vcTrimTool::SplitAtClick(const vdContour& c, int k, double u, std::unique_ptr<vdContour>& before,
                              std::unique_ptr<vdContour>& after)
{
    before.reset();
    after.reset();
    // Written as a negated range so that a parameter that is not a number fails as well.
    if (c.IsEmpty() || c.IsSinglePoint() || k < 0 || k >= c.Count() || !(u >= 0.0 && u <= 1.0))
        return false;
    // A closed contour gives the whole loop twice, from the click round to the click, once in each
    // direction.
    if (c.IsClosed()) {
        after.reset(c.Clone());
        if (!after || !after->ReorderStartPoint(k, u))
            return false;
        before.reset(after->Clone());
        return before && before->Reverse();
    }
    const int last = c.Count() - 1;
    if (k == 0 && u < kEndParameter) {
        after.reset(c.Clone());
        return bool(after);
    }
    if (k == last && u > 1.0 - kEndParameter) {
        before.reset(c.Clone());
        return before && before->Reverse();
    }
    std::unique_ptr<vdContour> copy(c.Clone());
    if (!copy)
        return false;
    vdSpan* startSpan = copy->GetSpan(k);
    // Only a click inside the span needs a cut. Near the span's start nothing is split, and span k
    // itself begins the piece after the click.
    if (u > kEndParameter && u < 1.0 - kEndParameter) {
        vdSpan* second = nullptr;
        if (!copy->SplitSpanAt(startSpan, u, false, nullptr, &second) || !second)
            return false;
        startSpan = second;
    } else if (u >= 1.0 - kEndParameter) {
        startSpan = copy->GetSpan(k + 1); // the click is at the span's end: the next span starts there
    }
    // The call takes the spans from startSpan on out of the copy, and what remains in it is the
    // part before the click.
    after.reset(copy->SplitAtSpan(startSpan, false));
    if (!after)
        return false;
    if (!copy->IsEmpty()) {
        before = std::move(copy);
        if (!before->Reverse())
            return false;
    }
    return true;
}

bool vcTrimTool::Trim(const vcCadContourHitInfo& hit, vcCadLayerManager* layers, vcCadViewFrame* view,
                      unsigned flags)
{
    vcCadContour* object = hit.m_contour;
    if (!object || !object->GetContourConst() || !hit.m_spanPosition)
        return false;
    const bool shift = flags & kMkShift;
    const bool ctrl = flags & kMkControl;
    RemoveMarkers(view);
    // This refers to the contour inside the object and is gone once the object is deleted. The
    // pieces made from it are copies and stay valid.
    const vdContour& contour = *object->GetContourConst();
    // An index below 0 or past the last span is refused by SplitAtClick.
    const int span = contour.IndexOf(vdContour::GetAt(hit.m_spanPosition));
    std::unique_ptr<vdContour> beforePiece, afterPiece;
    if (!SplitAtClick(contour, span, hit.m_parameter, beforePiece, afterPiece))
        return false;
    const double t = WorkingTolerance();
    std::unique_ptr<vcTrimSide> before, after;
    if (beforePiece)
        before = std::make_unique<vcTrimSide>(std::move(beforePiece), t);
    if (afterPiece)
        after = std::make_unique<vcTrimSide>(std::move(afterPiece), t);
    // Each search moves the stop only to an earlier place, so after all of them it is the nearest
    // one. Running the cheap point searches first shrinks the box that the object search tests
    // against.
    for (vcTrimSide* side : {before.get(), after.get()}) {
        if (!side)
            continue;
        side->FindPointStop(m_cutPoints, kPointStopFactor, /*takeEnds=*/true);
        side->FindPointStop(m_openEnds, kPointStopFactor, /*takeEnds=*/false);
        vcForEachVisibleObject(layers, vcCadObject::kStateVisible, [&](vcCadLayer*, vcCadObject* obj) {
            // The clicked contour is left out because it would cross itself everywhere;
            // FindSelfStop deals with it.
            if (obj != object && fwDynamicCast<vcCadContour>(obj))
                side->FindObjectStop(obj);
            return false;
        });
        side->FindSelfStop(object);
    }
    const bool closed = contour.IsClosed();
    // On a closed contour each side already covers the whole loop, so its own search sees all the
    // crossings. The two sides would also coincide along their whole length.
    if (!closed && before && after)
        before->FindCrossStop(*after, object);

    // With Ctrl the stops are only shown, as markers in the active layer. The contour is not
    // touched, and false tells the caller that nothing was trimmed.
    if (ctrl) {
        vcCadLayer* active = layers->GetActiveLayer();
        const struct
        {
            vcTrimSide* side;
            const char* text;
        } marks[2] = {{before.get(), "Left"}, {after.get(), "Right"}};
        for (const auto& m : marks)
            if (m.side && m.side->IsStopped() && active) {
                auto* marker = new vcCadMarker(m.text, m.side->GetStopPoint(), 5);
                if (active->AddObject(marker, true))
                    m_markerIds.push_back(marker->GetId());
                else
                    delete marker;
            }
        if (view)
            view->Invalidate();
        return false;
    }
    const bool stopped = (before && before->IsStopped()) || (after && after->IsStopped());
    if (stopped) {
        // One stopped side is enough here: the other side's stop is then its far end, which on a
        // loop is the click itself.
        if (closed && before && after)
            return TrimClosed(object, contour, span, hit.m_parameter, *before, *after, layers, view);
        return TrimOpen(object, before.get(), after.get(), layers, view);
    }
    // Nothing stops the cut, so the whole contour would go. An open one is deleted at once, a
    // closed one only with Shift held.
    if (closed && !shift)
        return false;
    DeleteObject(object, layers, view);
    return true;
}

void vcTrimTool::DeleteObject(vcCadContour* old, vcCadLayerManager* layers, vcCadViewFrame* view)
{
    // The box is read and the undo state made while the object still exists; afterwards the box is
    // all that is left to redraw by.
    const geBox2 box = old->GetBoundingBox();
    Record(view, new umVectorDeleteState(kUndoText, old));
    layers->RemoveObject(old);
    delete old;
    if (view)
        view->InvalidateWorldBox(box, 5);
    if (GetDocument())
        GetDocument()->SetModified();
}

// Puts the pieces in the place of the old contour, as one undo batch. The pieces are taken out of
// the caller's list, which then holds null pointers.
void vcTrimTool::ReplaceObject(vcCadContour* old, std::vector<std::unique_ptr<vdContour>>& pieces,
                               vcCadLayerManager* layers, vcCadViewFrame* view)
{
    const geBox2 box = old->GetBoundingBox();
    Record(view, new umBatchUndoRedoState(kUndoText, true));
    std::vector<std::unique_ptr<vcCadContour>> made;
    for (auto& piece : pieces) {
        auto obj = std::make_unique<vcCadContour>(piece.release());
        // Attributes, like the layer below, have to be read from the old object before it is
        // deleted.
        obj->CopyAttributes(old);
        made.push_back(std::move(obj));
    }
    vcCadLayer* layer = layers->GetLayerWithId(old->GetLayerId());
    if (!layer)
        layer = layers->GetActiveLayer();
    Record(view, new umVectorDeleteState(kUndoText, old));
    layers->RemoveObject(old);
    delete old;
    // A piece is recorded as created only once it is in the layer. One that the layer refuses is
    // freed when the list goes out of scope.
    for (auto& obj : made)
        if (layer && layer->AddObject(obj.get(), false)) {
            vcCadContour* added = obj.release();
            Record(view, new umVectorCreateState(kUndoText, added));
        }
    Record(view, new umBatchUndoRedoState(kUndoText, false));
    // The old box is enough, because the pieces are parts of the old contour.
    if (view)
        view->InvalidateWorldBox(box, 5);
    if (GetDocument())
        GetDocument()->SetModified();
}

// Keeps what lies beyond each stop; a side without a stop goes completely. For a line from 0 to
// 100 clicked at 50 with crossings at 40 and 70, about 40 to 0 and 70 to 100 remain.
bool vcTrimTool::TrimOpen(vcCadContour* object, vcTrimSide* before, vcTrimSide* after, vcCadLayerManager* layers,
                          vcCadViewFrame* view)
{
    if (!object || !object->GetContourConst() || object->IsClosed())
        return false;
    std::vector<std::unique_ptr<vdContour>> pieces;
    for (vcTrimSide* side : {before, after})
        if (side && side->IsStopped())
            if (std::unique_ptr<vdContour> rest = side->GetRemainder()) {
                // Each remainder starts at its cut, also the one before the click, which keeps its
                // reversed direction. So the start point is the new end in both cases.
                m_cutPoints.push_back(rest->StartPoint2D());
                pieces.push_back(std::move(rest));
            }
    if (pieces.empty())
        DeleteObject(object, layers, view);
    else
        ReplaceObject(object, pieces, layers, view);
    return true;
}

// Keeps the part of the loop on the far side from the click. For a loop of length 100 measured
// from the click, with stops 20 ahead and 30 behind, the kept section runs from about 20 to 70.
bool vcTrimTool::TrimClosed(vcCadContour* object, const vdContour& contour, int span, double parameter,
                            vcTrimSide& before, vcTrimSide& after, vcCadLayerManager* layers, vcCadViewFrame* view)
{
    const double t = WorkingTolerance();
    // The copy starts and ends at the click, so walking forward meets the stop of `after` first,
    // and walking back meets that of `before`.
    std::unique_ptr<vdContour> restarted(contour.Clone());
    if (!restarted || !restarted->ReorderStartPoint(span, parameter))
        return false;
    const double r = kPointStopFactor * t;
    const ContourPlace s1 = FirstPlaceWithin(*restarted, after.GetStopPoint(), r, /*fromStart=*/true, t);
    const ContourPlace s2 = FirstPlaceWithin(*restarted, before.GetStopPoint(), r, /*fromStart=*/false, t);
    if (s1.span < 0 || s2.span < 0)
        return false;
    auto paramOf = [&](const ContourPlace& p) {
        double u = 0.0;
        restarted->GetSpan(p.span)->ClosestDistSq(p.point, &u, nullptr, t / 10.0);
        return u;
    };
    // The stops have to leave something between them. If they coincide or have passed each other,
    // nothing is changed.
    if (s2.span < s1.span || (s2.span == s1.span && !(paramOf(s2) > paramOf(s1))))
        return false;
    // Cutting can leave tiny spans at the ends; those under 0.1 t, which is 0.001 mm, are dropped.
    std::unique_ptr<vdContour> kept = Section(*restarted, s1, &s2, t, kCrumbFactor * t);
    if (!WorthKeeping(kept.get(), t))
        return false;
    // Set whatever the distance between the two ends, which can be very close when both stops lie
    // at the same crossing.
    kept->SetForcedOpen(true);
    // Both ends are new, so both are remembered. This comes after all the checks, so a refused
    // trim leaves no cut point behind.
    m_cutPoints.push_back(kept->StartPoint2D());
    m_cutPoints.push_back(kept->EndPoint2D());
    std::vector<std::unique_ptr<vdContour>> pieces;
    pieces.push_back(std::move(kept));
    ReplaceObject(object, pieces, layers, view);
    return true;
}

// Joins visible open contours that have an end near a cut point. The joining works on copies, and
// the objects in the drawing are replaced only once the result is there.
bool vcTrimTool::RejoinCutPieces(const std::vector<gePoint2>& cutPoints, vcCadViewFrame* view, double r)
{
    vcCadLayerManager* layers = GetLayerManager();
    if (!layers)
        return false;
    std::vector<vcCadContour*> found;
    const double rSq = r * r;
    vcForEachVisibleObject(layers, vcCadObject::kStateVisible, [&](vcCadLayer*, vcCadObject* obj) {
        auto* c = fwDynamicCast<vcCadContour>(obj);
        if (!c || c->IsEmpty() || c->IsClosed())
            return false;
        for (const gePoint2& q : cutPoints)
            if (DistSq(c->GetStartPoint(), q) <= rSq || DistSq(c->GetEndPoint(), q) <= rSq) {
                found.push_back(c);
                // Leaving the loop at the first match lists each contour once, even if both its
                // ends are near cut points.
                break;
            }
        return false;
    });
    if (found.empty())
        return false;
    // A single contour has no partner, so the only join left is between its own two ends.
    if (found.size() == 1)
        return found.front()->Close(r);

    utWorkingFlag working(static_cast<bool*>(nullptr));
    vdContourRejoiner rejoiner;
    std::map<QByteArray, vcCadContour*> byId;
    // The raw bytes of the id serve as the map key because a QByteArray can be ordered.
    auto key = [](const UUID& id) { return QByteArray(reinterpret_cast<const char*>(&id), sizeof(UUID)); };
    for (vcCadContour* c : found) {
        vdContour* copy = c->GetContourConst()->Clone();
        if (!copy)
            return false;
        // The copy carries the id of its object, which is how the results are traced back through
        // byId afterwards.
        copy->SetUUID(c->GetId());
        byId[key(c->GetId())] = c;
        // An accepted copy belongs to the rejoiner; a refused one has to be freed here.
        if (!rejoiner.AddContour(copy))
            delete copy;
    }
    IdList used;
    rejoiner.Rejoin(r, /*allowReverse=*/true, &used, /*skipTangentCheck=*/false);
    std::unique_ptr<vdContourGroup> joined(rejoiner.DetachAllContours());
    if (!joined)
        return false;
    std::vector<vcCadContour*> replaced;
    // Lists an object for replacement once, however often its id turns up, and passes over ids
    // that are not from the contours found above.
    auto mark = [&](const UUID& id) {
        auto it = byId.find(key(id));
        if (it != byId.end() && std::find(replaced.begin(), replaced.end(), it->second) == replaced.end())
            replaced.push_back(it->second);
    };
    for (const UUID& id : used.ids)
        mark(id);
    // A contour that comes out under its own id is replaced by its copy as well. Otherwise the
    // drawing would hold it twice, because every contour of the result is added below.
    for (POSITION pos = joined->GetHeadPosition(); pos;)
        mark(vdContourGroup::GetNext(pos)->GetUUID());
    // The new vectors go where the vectors they came from were, with their attributes.
    std::vector<std::pair<std::unique_ptr<vcCadContour>, vcCadLayer*>> made;
    for (POSITION pos = joined->GetHeadPosition(); pos;) {
        vdContour* c = vdContourGroup::GetNext(pos);
        auto it = byId.find(key(c->GetUUID()));
        // A result with an id that matches no source takes its attributes and layer from the first
        // contour found.
        vcCadContour* source = it != byId.end() ? it->second : found.front();
        // Cloned because the group still owns its contours and frees them at the end.
        vdContour* copy = c->Clone();
        if (!copy)
            continue;
        auto obj = std::make_unique<vcCadContour>(copy);
        obj->CopyAttributes(source);
        vcCadLayer* layer = layers->GetLayerWithId(source->GetLayerId());
        made.emplace_back(std::move(obj), layer ? layer : layers->GetActiveLayer());
    }
    Record(view, new umBatchUndoRedoState(kRejoinUndoText, true));
    vcCadObjectList gone(false);
    for (vcCadContour* c : replaced)
        gone.AddTail(c);
    // Recorded before the loop below deletes the objects it refers to. One state covers all of
    // them, and the batch joins it with the creation.
    Record(view, new umVectorDeleteState(kRejoinUndoText, &gone));
    for (vcCadContour* c : replaced) {
        layers->RemoveObject(c);
        delete c;
    }
    vcCadObjectList added(false);
    for (auto& [obj, layer] : made)
        if (layer && layer->AddObject(obj.get(), false))
            added.AddTail(obj.release());
    Record(view, new umVectorCreateState(kRejoinUndoText, &added));
    Record(view, new umBatchUndoRedoState(kRejoinUndoText, false));
    if (GetDocument())
        GetDocument()->SetModified();
    return true;
}
