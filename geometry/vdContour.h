#pragma once
// A contour: an ordered chain of owned spans, each starting where the previous one ends, with a tag, its own
// tolerance, two flags and a UUID. It is the unit from which drawing vectors, offsets, carving paths and the
// passes of every toolpath are made, and a path builder into which path generators write.
//
// The tolerance is the chord tolerance of every polygonization the contour makes for itself (area, extents,
// centre of gravity, length, containment), the join distance of the building operations, and, times 0.0001,
// the closure distance of IsClosed.
//
// Derived values (signed area, extents, centre of gravity, snap points) are computed on first request and
// kept until the next change; every operation that changes the spans calls InvalidateBoundingBox.

#include "geometry/vdContourSnapPoints.h"
#include "geometry/vdPtrList.h"
#include "geometry/vdSpan.h"
#include "geometry/vdVoronoiPathBuilder.h"
#include "platform/fw/fwGuid.h"
#include "platform/fw/fwObject.h"

#include <cstdint>
#include <vector>

class fwArchive;
class QJsonObject;
class vdArcSpan;
class vdBezierSpan;
class vdCutterShape;

class vdContour : public fwObject, public vdVoronoiPathBuilder
{
    FW_DECLARE_SERIAL(vdContour)
public:
    // Tag -1, tolerance 1.0, no spans.
    vdContour();
    // Both stored unchanged (a tolerance <= 0 stays).
    vdContour(int tag, double tolerance);
    // Tag -1; a tolerance <= 0 becomes the job's default: 0.001 mm or 0.00004 in.
    explicit vdContour(double tolerance);
    ~vdContour() override;
    vdContour(const vdContour&) = delete;
    vdContour& operator=(const vdContour&) = delete;

    // --- the object ------------------------------------------------------------------------------------

    // Version 2: tag, tolerance, the area cache, forcedOpen, the spans, the UUID. Reading accepts versions 0
    // to 2 and appends the spans read.
    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

    // A copy with copies of every span (null when a span cannot be copied).
    virtual vdContour* Clone() const;
    // Clears the derived values (area, extents, centre of gravity, snap points) and counts a change.
    virtual void InvalidateBoundingBox();
    // The number of changes so far: holders of values made from the spans keep them while it stays.
    uint64_t GetChangeCount() const { return m_changeCount; }

    // --- fields ----------------------------------------------------------------------------------------

    int GetTag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    double GetTolerance() const { return m_tolerance; }
    // No check is made.
    void SetTolerance(double tolerance) { m_tolerance = tolerance; }
    const UUID& GetUUID() const { return m_uuid; }
    void SetUUID(const UUID& id) { m_uuid = id; }
    bool IsForcedOpen() const { return m_forcedOpen; }
    void SetForcedOpen(bool forcedOpen) { m_forcedOpen = forcedOpen; }
    bool CanJoinToParent() const { return m_canJoinToParent; }
    void SetCanJoinToParent(bool canJoin) { m_canJoinToParent = canJoin; }

    // --- queries ---------------------------------------------------------------------------------------

    bool IsEmpty() const { return m_spans.IsEmpty(); }
    int Count() const { return int(m_spans.GetCount()); }
    int GetCount() const { return Count(); }
    // The first span's start and the last span's end; the unset point for an empty contour.
    gePoint3 StartPoint3D() const;
    gePoint2 StartPoint2D() const;
    gePoint3 EndPoint3D() const;
    gePoint2 EndPoint2D() const;
    vdSpan* GetFirstSpan() const { return m_spans.GetHead(); }
    vdSpan* GetLastSpan() const { return m_spans.GetTail(); }
    // The span at a zero-based index; null outside [0, Count).
    vdSpan* GetSpan(int index) const;
    // The zero-based index of the span; 0 also when it is not in the contour.
    int IndexOf(const vdSpan* span) const;
    POSITION Find(const vdSpan* span) const { return m_spans.Find(span); }

    POSITION GetHeadPosition() const { return m_spans.GetHeadPosition(); }
    POSITION GetTailPosition() const { return m_spans.GetTailPosition(); }
    static vdSpan* GetNext(POSITION& pos) { return vdPtrList<vdSpan>::GetNext(pos); }
    static vdSpan* GetPrev(POSITION& pos) { return vdPtrList<vdSpan>::GetPrev(pos); }
    static vdSpan* GetAt(POSITION pos) { return vdPtrList<vdSpan>::GetAt(pos); }
    // The span at pos; pos moves on, from the last node to the head.
    vdSpan* GetNextCircular(POSITION& pos) const;
    // The span at pos; pos moves back, from the first node to the tail.
    vdSpan* GetPrevCircular(POSITION& pos) const;

    // No spans: false; one span: a point span; more: not forcedOpen and the ends within tolerance x 0.0001.
    bool IsClosed() const;
    bool IsOpen() const { return !IsClosed(); }
    bool IsSinglePoint() const;
    bool ContainsBeziers() const;
    bool ContainsArcs() const;
    vdContourSnapPoints& GetSnapPoints() { return m_snapPoints; }
    const vdContourSnapPoints& GetSnapPoints() const { return m_snapPoints; }
    // Too small to keep after offsetting: four spans of which fewer than two are arcs or normal lines, or
    // one span whose chord is shorter than the tolerance.
    bool IsTiny() const;

    // --- the path builder --------------------------------------------------------------------------------

    bool AddLine(const gePoint3& from, const gePoint3& to) override;
    bool AddArc(const gePoint3& from, const gePoint3& to, double bulge, double) override;
    // False when a coordinate is unset; true on an empty contour or within tolerance of the end.
    bool IsAtCurrentPoint(const gePoint3& p) override;
    // An empty contour becomes the point p; otherwise whether p is the end (within tolerance).
    bool MoveTo(const gePoint3& p) override;

    // --- measures ----------------------------------------------------------------------------------------

    // Every span's Polygonize in order; false (without a call) for tol <= 0, an empty contour or a single
    // point, and when a span stops or an exception passes.
    bool Polygonize(vdPolygonizeCallback callback, void* user, bool endsOnly, double tol) const;
    // The chordal approximation written into out from index 0 (out grows as needed, never shrinks); the
    // number of points written, 0 when polygonizing fails.
    virtual int GetPolygonPoints(std::vector<gePoint2>& out, double tol) const;
    // The 2D length of the approximation at the contour's tolerance.
    double Length() const;
    // The length of the leading lead-in spans (tol <= 0: the contour's tolerance).
    double GetLeadInLength(double tol) const;
    // Positive anticlockwise; an open contour counts as closed by a straight line. Cached.
    double GetSignedArea() const;
    bool IsClockwise() const { return GetSignedArea() < 0.0; }
    bool IsCW() const { return IsClockwise(); }
    // Not clockwise: true for a zero area.
    bool IsCCW() const { return !(GetSignedArea() < 0.0); }
    bool IsAntiClockwise() const { return IsCCW(); }
    double Area() const;
    // The area centroid (the chord's mid point for one span); unset for an empty contour or a zero area.
    // Cached.
    gePoint2 CentreOfGravity() const;
    // The box of the approximation. Cached.
    geBox2 BoundingBox2D() const;
    // The extents with the z range of the span ends.
    geBox3 BoundingBox3D() const;
    // The smallest and largest z of the span ends; false for an empty contour.
    bool GetZRange(double* minZ, double* maxZ) const;
    // Crossing test on the approximation (points on the border are outside; no closing edge is added).
    bool IsPointInside(const gePoint2& p) const;
    // inside[i] = IsPointInside(points[i]) for the n points, from one walk along the polygon for all of them.
    void ArePointsInside(const gePoint2* points, int n, bool* inside) const;
    // The nearest point of the contour (tol <= 0: the contour's tolerance), with the span index and the
    // parameter on that span; unset (index -1) when nothing is nearer than 9999999.9.
    gePoint2 FindClosestPoint(const gePoint2& p, int* spanIndex, double* param, double tol) const;
    // The first point within radius of p, walking the spans from the start or from the end.
    gePoint2 FindFirstPointWithin(const gePoint2& p, double radius, bool fromStart, int* spanIndex, double* param,
                                  double tol) const;
    // The lowest point (ties to the left) among the span ends of a closed contour, or of the two ends of an
    // open one.
    gePoint2 GetLowestPoint() const;
    // The position of the next span (after `after`, or from the first) that starts at a corner turning by
    // more than angleDegrees; spans shorter than minSpanLength on either side of a corner are passed over.
    POSITION FindNextCorner(POSITION after, double angleDegrees, double minSpanLength) const;
    bool HasCorner(double angleDegrees, double minSpanLength) const;
    // Whether the spans from first up to last could be one straight segment: the end of every span from
    // first up to (not including) last lies within tol of the chord from first's start to last's start. A null
    // last runs the chord to the end of the contour.
    bool AreSpansWithinTolerance(POSITION first, POSITION last, double tol) const;

    // --- building --------------------------------------------------------------------------------------

    // True on an empty contour; otherwise s must not be null or a point span, the contour must not be a
    // point, and s must start within tolerance of the end.
    bool CanAppendSpan(const vdSpan* s) const;
    bool CanAppendContour(const vdContour* other) const;
    // Takes ownership of s when CanAppendSpan allows it (and s is not null); otherwise the caller keeps it.
    bool AppendSpan(vdSpan* s);
    // Moves other's spans to the end (their gap closed at its mid point), keeps the smaller tag and deletes
    // other; false (other left alone) when other is empty, null or this contour.
    bool AppendContour(vdContour* other);

    // A point span, only on an empty contour.
    bool AppendPoint(const gePoint3& p);
    bool AppendPoint(const gePoint2& p) { return AppendPoint(gePoint3(p, 0.0)); }
    bool AppendPoint(double x, double y) { return AppendPoint(gePoint3(x, y, 0.0)); }
    bool AppendPoint(double x, double y, double z) { return AppendPoint(gePoint3(x, y, z)); }
    // The new span starts at the mid point of from and the current end, to which the last span's end moves.
    bool AppendLine(const gePoint3& from, const gePoint3& to, int type = NormalLine);
    bool AppendLine(const gePoint2& from, const gePoint2& to, int type = NormalLine)
    {
        return AppendLine(gePoint3(from, 0.0), gePoint3(to, 0.0), type);
    }
    // The closed polygon through the n points (z 0), the last one back to the first: the same contour as
    // AppendLine from each point to the next, in one pass where it can be (an empty contour, finite points of
    // which no two neighbours lie within 1e-10, a tolerance whose square is above 0). False when an AppendLine
    // would have failed.
    bool AppendClosedPolygon(const gePoint2* points, size_t n, int type = NormalLine);
    // More than a half circle is appended as two arcs.
    bool AppendArc(const gePoint3& from, const gePoint3& to, double bulge, int type = Arc);
    bool AppendArc(const gePoint2& from, const gePoint2& to, double bulge, int type = Arc)
    {
        return AppendArc(gePoint3(from, 0.0), gePoint3(to, 0.0), bulge, type);
    }
    // A curve whose ends coincide (a closed loop) is appended as its two halves.
    bool AppendBezier(const gePoint3& from, const gePoint3& to, const gePoint2& cp1, const gePoint2& cp2);
    bool AppendBezier(const gePoint2& from, const gePoint2& to, const gePoint2& cp1, const gePoint2& cp2)
    {
        return AppendBezier(gePoint3(from, 0.0), gePoint3(to, 0.0), cp1, cp2);
    }

    // From the current end (false on an empty contour; a lone point span is replaced).
    bool LineTo(const gePoint3& to, int type);
    bool LineTo(const gePoint3& to) { return LineTo(to, NormalLine); }
    bool LineTo(double x, double y, double z) { return LineTo(gePoint3(x, y, z), NormalLine); }
    // z of the current end.
    bool LineTo(double x, double y);
    bool LineTo(const gePoint2& to) { return LineTo(gePoint3(to, 0.0), NormalLine); }
    bool ArcTo(const gePoint3& to, double bulge, int type);
    bool ArcTo(const gePoint3& to, double bulge) { return ArcTo(to, bulge, Arc); }
    bool ArcTo(const gePoint2& to, double bulge) { return ArcTo(gePoint3(to, 0.0), bulge, Arc); }
    // The arc about the centre in the given direction.
    bool ArcTo(const gePoint2& to, const gePoint2& centre, bool anticlockwise);
    bool BezierTo(const gePoint3& to, const gePoint2& cp1, const gePoint2& cp2);
    bool BezierTo(const gePoint2& to, const gePoint2& cp1, const gePoint2& cp2)
    {
        return BezierTo(gePoint3(to, 0.0), cp1, cp2);
    }

    // A closed circle of four quarter arcs starting at the top, anticlockwise for a positive radius and
    // clockwise for a negative one; null for a radius outside [1e-11, 99999999] in size.
    static vdContour* CreateCircle(double cx, double cy, double radius, double tolerance, double z);
    // Appends a copy of s, a curve as the lines of its polygon at tol (tol <= 0: the contour's tolerance).
    bool AppendSpanAsLines(const vdSpan* s, double tol);
    // A new contour of lines through the approximation at tol, lines longer than maxSegmentLength (when
    // positive) cut into equal pieces; null when there is no polygon.
    vdContour* CreatePolygonizedCopy(double tol, double maxSegmentLength) const;
    // A new contour in which straight runs of spans (within tol of one line, turning at most about 42 degrees
    // at each span end) are merged into single lines; arcs and Beziers are copied unchanged.
    vdContour* CreateTolerancedCopy(double tol) const;

    // Every span deleted, caches invalidated, canJoinToParent cleared.
    void DeleteAllSpans();

    // --- editing: taking spans out and putting them in ---------------------------------------------------
    //
    // Positions are the list's handles. A position or span that is not in this contour gives false or null
    // and changes nothing. A span handed in becomes the contour's; a span handed out becomes the caller's.

    // The first (last) span taken out; null when empty.
    vdSpan* RemoveHead();
    vdSpan* RemoveTail();
    vdSpan* RemoveAt(POSITION pos);
    // The first (last) span taken out and deleted; false when empty.
    bool DeleteHead();
    bool DeleteTail();
    // Deletes the spans from the one equal to first up to and including the one equal to last (to the end
    // when last does not follow); nothing when first is not found. The caches are cleared in every case.
    void DeleteSpanRange(const vdSpan* first, const vdSpan* last);
    // The span at pos becomes s; the old span is not deleted (the caller owns it).
    bool SetAt(POSITION pos, vdSpan* s);
    // The position holding old gets the replacement; old is not deleted.
    bool ReplaceSpan(const vdSpan* old, vdSpan* replacement);
    // False for a null position or span, and for a span that is already in the contour.
    bool InsertBefore(POSITION pos, vdSpan* s);
    bool InsertAfter(POSITION pos, vdSpan* s);
    // The spans before and after pos (around the ends on a closed contour; null past the ends of an open
    // one); true when both exist and are different spans.
    bool GetNeighbours(POSITION pos, vdSpan** prev, vdSpan** next) const;

    // --- editing: order and start ------------------------------------------------------------------------

    // Reverses every span and the order; the cached area changes sign, the other caches stay valid. False
    // (with the spans reversed so far) when a span refuses.
    bool Reverse();
    // Closed contours only: the list is turned so that s comes first; the geometry and the caches stay.
    bool SetStartSpan(const vdSpan* s);
    // Closed contours only: the span whose start is nearest to p (the first of equals) comes first.
    bool ReorderStartPoint(const gePoint2& p);
    // Splits the span at the index at t and starts the contour there; false for an index outside the list.
    bool ReorderStartPoint(int spanIndex, double t);
    // Starts this contour at the span start nearest to a span start of the other contour.
    bool ReorderStartPointNearestTo(const vdContour* other);
    // Closed contours only: the span whose start has the smallest z (the first of equals) comes first.
    bool SetStartAtLowestZ();

    // --- editing: splitting and closing ------------------------------------------------------------------

    // Splits s at 0 < t < 1 into two spans in its place (first and second receive them). With makeStart on a
    // closed contour the second part becomes the first span; t <= 0 or t >= 1 then only moves the start to
    // s or to the span after it.
    bool SplitSpanAt(vdSpan* s, double t, bool makeStart, vdSpan** first = nullptr, vdSpan** second = nullptr);
    // A line-type span split at 0 < t < 1: the first part keeps the span and its type, the second is a
    // NormalLine.
    bool SplitLineSpanAt(POSITION pos, double t);
    // Takes s and every span after it into a new contour (s deleted instead with deleteIt); the new contour
    // gets this contour's UUID. Null when nothing was taken.
    vdContour* SplitAtSpan(vdSpan* s, bool deleteIt);
    // When the ends lie within tol (the contour's tolerance for tol <= 0) in 3D, both move to their mid point
    // and forcedOpen is cleared. False for fewer than two spans and for a larger gap.
    bool Close(double tol);

    // New z of every span end; the spans stay joined (each starts at the previous one's new end) and a closed
    // contour is closed again. The 2D caches stay.
    void SetZHeight(double z);
    void OffsetInZ(double dz);
    void ScaleZ(double factor);

    // --- editing: geometry -----------------------------------------------------------------------------

    // Applies the affine part of m to every span. A transform that does not keep shapes (shear, unequal
    // scales) turns every arc into a Bezier first; a mirroring one negates the bulges. False when the matrix
    // is not finite (nothing changes) or when a span refuses (the spans before it are transformed).
    bool Transform(const geMatrix3& m);
    // Replaces every Bezier, and every arc unless keepArcs, by NormalLines through its polygon at tol (the
    // contour's tolerance for tol <= 0).
    bool Smash(double tol, bool keepArcs);
    // The span at pos replaced by NormalLines through its polygon at tol, at the span's start z; a
    // NormalLine stays as it is.
    bool SmashSpanAt(POSITION pos, double tol);
    // Every arc replaced by a Bezier through its mid point.
    bool ConvertArcsToBeziers();
    // Every arc's bulge negated (the ends stay).
    void NegateArcBulges();
    // Joins the closed contour other into this one: at the nearest pair of span starts (of this contour's
    // first span only, unless searchAllStarts) a LinkOutLine leads to other, other's spans follow and a
    // LinkBackLine leads back. other is deleted; false (both unchanged) for an open, empty or single-point
    // other.
    bool ConnectTo(vdContour* other, double tol, bool searchAllStarts);

    // --- node editing ----------------------------------------------------------------------------------

    // The span replaced by a Bezier (an arc through its mid point, anything else with control points at 0.3
    // and 0.7 of the chord); the new span, or null for a Bezier, a point or a span not in the contour.
    vdSpan* ConvertSpanToBezier(vdSpan* s);
    // The span replaced by a NormalLine between its ends; false for a NormalLine.
    bool ConvertSpanToLine(vdSpan* s);
    // The span replaced by an arc: a Bezier by the arc through its mid point, a line by the anticlockwise
    // half circle on it; false for an arc.
    bool ConvertSpanToArc(vdSpan* s);
    // Two consecutive spans (the first follows the last on a closed contour) replaced by one from the first's
    // start to the second's end, of a kind chosen from theirs; when those ends coincide both spans go and
    // their neighbours meet (DeleteSpansAndJoin).
    bool MergeAdjacentSpans(vdSpan* first, vdSpan* second);
    // Deletes the spans at a and at b (the position after a) and joins the spans before and after them at
    // the mid point of the gap; false for fewer than three spans.
    bool DeleteSpansAndJoin(POSITION a, POSITION b);
    // The control points beside the node between two consecutive Beziers set on one line through the node.
    bool SmoothBezierJoin(vdSpan* first, vdSpan* second);
    // Every node between two Beziers smoothed; an open contour's first Bezier gets a matching first control
    // point.
    void SmoothBezierNodes();
    // The re-smoothing of a curve drawn point by point: every join between two Beziers (the last and the first
    // on a closed contour) made tangent-continuous, and an open curve's first handle set to match its second.
    void SmoothBezierJoins() { SmoothBezierNodes(); }
    // Removes spans shorter than 1e-10 between two neighbours, and flattens arcs whose sagitta is within the
    // tolerance (restoring the corner between two lines where the lines meet near the arc).
    void RemoveDegenerateSpans();
    // The spans from first through last replaced by the spans of replacement, whose ends must match first's
    // start and last's end within the tolerance; replacement is taken over and deleted.
    bool ReplaceSpansWithContour(vdSpan* first, vdSpan* last, vdContour* replacement);

    // --- clean-up of offset contours ------------------------------------------------------------------------
    //
    // Offset contours carry TempLine3 links from the offset to a corner point and TempLine2 links back out.
    // The clean-up removes detours that return to where they left, stretches short links to the offset circle,
    // turns every other detour into a corner arc about its corner point (flagged with vdCornerArcFlag while
    // the clean-up runs), joins or cuts neighbouring corner arcs and removes very short spans.

    // The whole clean-up with the offset distance r; false when the contour is not worth keeping.
    bool CleanUpOffsetCorners(double r);
    // The corner arcs of radius offset replaced by sharp corners (only those turning with the contour with
    // sameTurn, only those turning against it otherwise, and only where the corner lies less than
    // maxExtension beyond the arc); false when no arc was replaced.
    bool MakeOffsetsSquare(double offset, bool sameTurn, double maxExtension);
    // Every span is a TempLine2 or a TempLine3 (true for an empty contour).
    bool IsOnlyLinks() const;
    // Removes spans shorter than minLength in 3D, joining their neighbours; the number removed.
    int RemoveShortSpans(double minLength);
    // Removes out-and-back link pairs; false (every span deleted) when the contour then lies within r of
    // the last corner point, and for an empty contour or one of links only.
    bool RemoveLinkExcursions(double r);
    // Stretches TempLine2 links shorter than r to the circle of radius r about their start (and TempLine3
    // links about their end), shortening or swallowing the spans they run into; the number of short links.
    int ExtendShortOutLinks(double r);
    int ExtendShortBackLinks(double r);
    // Removes the link pair at a and at b (the span after a, around the end of the list); the span after them
    // starts at a's start, and its position is the result. When no third span is left every span is deleted
    // and the result is null; positions that are not such a pair here give null and change nothing.
    POSITION DeleteLinkPair(POSITION a, POSITION b);
    // Replaces the link pair at a and b by the corner arc about their corner point; the position of the arc,
    // or of the span after the pair when no arc can be made. Null when the positions are not a pair here.
    POSITION MergeLinkPair(POSITION a, POSITION b);
    // Closed contours only: neighbouring corner arcs are cut where their circles meet.
    void JoinCornerArcs();
    // Closed contours only: corner arcs whose circles cross are cut back to the chord between the crossings.
    void CutCrossingCornerArcs();
    // Every corner arc replaced by its two halves (without the flag).
    void SplitCornerArcs();

    // --- depth mapping and machining copies ------------------------------------------------------------------
    //
    // Carving contours carry the signed clearance radius in the z of each span end (negative below the
    // surface); z at or above 0 is the material surface.

    // A copy with the clearance radii turned into the depths at which the cutter reaches them; null for a
    // null cutter, an empty contour or a failure.
    vdContour* CreateDepthCopy(const vdCutterShape* tool, bool inMM) const;
    // The cutter's depth at abs(r), negated for a negative r.
    static double DepthAtSignedRadius(double r, const vdCutterShape* tool, bool inMM);
    // Appends the line from a to b (which carry their depths) with the radii ra and rb at its ends, divided
    // in halves (at most maxLevel - 1 times) until the true depth at every middle lies within tolSq of it.
    bool AppendDepthLine(const gePoint3& a, const gePoint3& b, double ra, double rb, int type,
                         const vdCutterShape* tool, bool inMM, double tolSq, int maxLevel, int* level);
    // Both end z of the span are below eps in size.
    static bool IsAtSurface(const vdSpan* s, double eps);
    // Closed contours: starts at the deepest span and removes runs along the surface that come back to
    // where they began; a contour wholly at the surface loses every span.
    bool RemoveSurfaceLoops();
    // Lifts every run along the surface to z = height with a line up before it and a line down after it.
    bool LiftSurfaceRuns(double height);
    // A copy with every z below minZ raised to minZ, then the flat runs at minZ merged within tol.
    vdContour* CreateZClampedCopy(double minZ, double tol) const;
    // Runs of two or more spans lying at z that are straight within tol become their first span, stretched.
    void MergeFlatRuns(double z, double tol);
    // The span at first ends at the start of the span at stop; every span between them is deleted.
    bool ReplaceRunWithLine(POSITION first, POSITION stop);
    // A copy of the first length of the contour (around the end again with wrap on a closed contour); curves
    // are copied as lines at tol.
    vdContour* CreateCopyOfStart(double length, double tol, bool wrap) const;
    // The leading part of the contour up to a length along it, the last span split there (curves stay curves);
    // on a closed contour with wrap it goes on from the first span again. Null for a length of 0 or less, an empty
    // or single-point contour, or when memory runs out.
    vdContour* CopyLeadingPart(double length, double tol, bool wrap) const;

    // --- holding tabs ----------------------------------------------------------------------------------------
    //
    // A tab is a stretch of the contour made of vdTabLineSpan spans (curves in it become their chords at the
    // contour's tolerance). CreateTab makes the stretches; AddZMovesToTabs, called once after all tabs of the
    // contour were made, lifts every run of tab lines by its thickness.

    // Makes the stretch of the given length (at most 90 percent of the contour) centred on the contour point
    // nearest to p into tab lines of the thickness. False, with nothing changed, for an empty contour, an unset
    // p, a length or thickness that is not positive, and a nearest point farther than maxDistance from p. A
    // failure part way leaves the spans converted so far as tab lines. The ramp flag is used by
    // AddZMovesToTabs only.
    bool CreateTab(const gePoint2& p, double length, double thickness, bool ramp, double maxDistance);
    // Shapes every run of consecutive tab lines (on a closed contour a run may cross the end of the list): with
    // vertical moves up and down, or with ramp as a rise to the middle of the run and a fall back.
    bool AddZMovesToTabs(bool ramp);
    // The part of s between the parameters t0 < t1 made into tab lines (s split where the part begins and
    // ends); a piece too small to matter is left alone (true).
    bool CreateTabOnSpan(vdSpan* s, double t0, double t1, double thickness);
    // s replaced by tab lines: a line by one, a curve by the chords of its polygon at the contour's
    // tolerance, all at s's start z. A tab line stays (true).
    bool ConvertSpanToTabLines(vdSpan* s, double thickness);
    // Gives the run of tab lines from the span at first to the span at last its height, the thickness of the
    // first span: a rectangular tab, or with ramp a triangular one whose top is the middle of tabLength.
    bool ShapeTab(POSITION first, POSITION last, double tabLength, bool ramp);
    // The rectangular tab: a vertical rise of thickness before first, every span of the run lifted, a vertical
    // fall after last.
    bool AddZMovesToTab(POSITION first, POSITION last, vdSpan* firstSpan, vdSpan* lastSpan, double thickness);

private:
    // Whether pos is a position of this contour (a walk of the list: pos itself is never read).
    bool HasPosition(POSITION pos) const;
    // The span before and after pos as GetNeighbours finds them, for a position of this contour.
    void NeighboursOf(POSITION pos, bool closed, vdSpan** prev, vdSpan** next) const;
    // The list turned so that the span at pos comes first.
    void RotateToStart(POSITION pos);
    bool SmashAt(POSITION pos, double tol);
    bool MergeAt(POSITION a, POSITION b);
    bool DeleteSpansAndJoinAt(POSITION a, POSITION b);
    bool SmoothJoin(vdSpan* first, vdSpan* second);
    int ExtendShortLinks(double r, bool forward);
    POSITION DeleteLinkPairAt(POSITION a, POSITION b);
    POSITION MergeLinkPairAt(POSITION a, POSITION b);
    // Splits the corner arc at pos by the chord between x and y (inserted after it); false when the points
    // are not both in its sweep and apart, or a span cannot be made.
    bool SplitArcByChord(POSITION pos, const gePoint3& x, const gePoint3& y);
    bool ReplaceRunAt(POSITION first, POSITION stop);
    bool AppendDepthSpan(const vdSpan* s, const vdCutterShape* tool, bool inMM, double tolSq);

    // The span at pos is the last of a run starting at f that passes the straightness test.
    bool RunPasses(POSITION f, POSITION s, double tolSq) const;
    bool EmitRun(vdContour& copy, POSITION f, POSITION g, bool singlePoint) const;
    bool AppendBezierPiece(const gePoint3& from, const gePoint3& to, const gePoint2& cp1, const gePoint2& cp2,
                           int depth);
    // Removes a lone point span, so that drawing on starts at the point.
    void RemoveLonePoint();
    // Moves the last span's end and gives the start of a span that continues from `from`.
    gePoint3 JoinStart(const gePoint3& from);

    int32_t m_tag = -1;
    double m_tolerance = 1.0;
    vdPtrList<vdSpan> m_spans;
    mutable bool m_areaValid = false;
    mutable double m_signedArea = 0.0;
    mutable geBox2 m_extents;
    mutable gePoint2 m_centreOfGravity;
    bool m_canJoinToParent = false;
    bool m_forcedOpen = false;
    UUID m_uuid{};
    vdContourSnapPoints m_snapPoints{this};
    uint64_t m_changeCount = 0;
};

// A new Bezier close to the arc (through its mid point, with its end tangents); null only when memory runs
// out. A flat arc (bulge below 1e-6) gives control points on the chord.
vdBezierSpan* ArcSpanToBezierSpan(const vdArcSpan* a);

// Reads a contour through the archive's object reading, of this class only.
fwArchive& operator>>(fwArchive& ar, vdContour*& contour);

// The crossing test of one edge for point containment: toggles inside when the edge from edgeStart to edgeEnd
// crosses the horizontal ray from p to the right (the edge counts over the half-open y range from its lower
// to its higher end; a horizontal edge never counts).
void vdToggleIfEdgeCrosses(const gePoint2& p, const gePoint2& edgeStart, const gePoint2& edgeEnd, bool& inside);
