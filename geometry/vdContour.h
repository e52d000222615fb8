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
    // Clears the derived values (area, extents, centre of gravity, snap points).
    virtual void InvalidateBoundingBox();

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

private:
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
};

// Reads a contour through the archive's object reading, of this class only.
fwArchive& operator>>(fwArchive& ar, vdContour*& contour);

// The crossing test of one edge for point containment: toggles inside when the edge from edgeStart to edgeEnd
// crosses the horizontal ray from p to the right (the edge counts over the half-open y range from its lower
// to its higher end; a horizontal edge never counts).
void vdToggleIfEdgeCrosses(const gePoint2& p, const gePoint2& edgeStart, const gePoint2& edgeEnd, bool& inside);
