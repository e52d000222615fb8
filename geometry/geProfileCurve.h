#pragma once
// The profile curve: a compact, single-block form of a 2D curve of lines, bulge arcs and cubic Beziers. The
// cutting tools keep their cross-section profile in it (a form tool's drawn profile, the profile of V-bits and
// radiused cutters), and a tool's record carries the whole block as raw bytes, so the layout below is, byte for
// byte, part of the tool database and of the job file.
//
// The block, little-endian, 216 + 56 x segmentCount bytes: a 104-byte header and segmentCount + 2 vertex slots.
//
//   offset  size  field
//     0       4   int32 byteSize, the size of the whole block
//     4       4   uint32 flags, 1
//     8      16   UUID made with the curve (GUID layout); a copy keeps it
//    24       4   int32 segmentCount
//    28       4   reserved, 0
//    32       8   double z of the curve's plane
//    40      16   reserved, two doubles DBL_MAX
//    56      32   reserved, an invalid box (four doubles DBL_MAX)
//    88       8   reserved, double DBL_MAX
//    96       4   reserved, uint32 0
//   100       4   reserved, 0
//   104  56 each  the vertices (geProfileVertex)
//
// Vertex i < segmentCount starts segment i, which ends at the position of vertex i + 1. Vertex segmentCount is
// the terminator (kind 3 for an open curve, 4 for a closed one) and holds the end point; the slot after it is
// spare and zero. A curve with no segments has its terminator as vertex 0, at DBL_MAX until a start point is set.
//
// The flags word and the reserved fields are written with the values above and never read.
//
// A block read from a file is checked before it is used (Validate, FromBytes, ReadFromArchive): every later walk
// trusts segmentCount and the vertex kinds.

#include "geometry/geFunctions.h"
#include "platform/fw/fwGuid.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class fwArchive;
class vdContour;

// One 56-byte vertex record inside a profile curve's block:
//
//   offset  size  field
//     0       8   double x
//     8       8   double y
//    16       8   arc: the bulge (to the next vertex); Bezier: first control point x
//    24       8   Bezier: first control point y; arc: the mid point's x (written when control points are read)
//    32       8   Bezier: second control point x; arc: the mid point's y (likewise)
//    40       8   Bezier: second control point y
//    48       4   int32: bits 0 to 3 the kind, the other bits 0
//    52       4   reserved, 0
//
// Vertices exist only in place inside a block: the next vertex (the end of this vertex's segment) is the record
// that follows, so a vertex is never copied or made on its own.
class geProfileVertex
{
public:
    // The kinds.
    static constexpr int32_t kLine = 0;
    static constexpr int32_t kArc = 1;
    static constexpr int32_t kBezier = 2;
    static constexpr int32_t kOpenEnd = 3;
    static constexpr int32_t kClosedEnd = 4;
    // The bits of the kind word that hold the kind.
    static constexpr int32_t kKindMask = 0xF;

    // The record's size and field offsets.
    static constexpr size_t kSize = 56;
    static constexpr size_t kOffsetX = 0;
    static constexpr size_t kOffsetY = 8;
    static constexpr size_t kOffsetData0 = 16; // bulge / first control point x
    static constexpr size_t kOffsetData1 = 24; // first control point y / mid point x
    static constexpr size_t kOffsetData2 = 32; // second control point x / mid point y
    static constexpr size_t kOffsetData3 = 40; // second control point y
    static constexpr size_t kOffsetKind = 48;
    static constexpr size_t kOffsetReserved = 52;

    geProfileVertex() = default;
    geProfileVertex(const geProfileVertex&) = delete;
    geProfileVertex& operator=(const geProfileVertex&) = delete;

    double X() const { return Get(kOffsetX); }
    double Y() const { return Get(kOffsetY); }
    gePoint2 Position() const { return gePoint2(X(), Y()); }
    void SetPosition(double x, double y);
    void SetPosition(const gePoint2& p) { SetPosition(p.x, p.y); }

    // Bits 0 to 3 of the kind word.
    int32_t Kind() const { return KindWord() & kKindMask; }
    // The whole kind word as stored.
    int32_t KindWord() const;
    bool IsLine() const { return Kind() == kLine; }
    bool IsArc() const { return Kind() == kArc; }
    bool IsBezier() const { return Kind() == kBezier; }
    // A line, an arc or a Bezier: a vertex that starts a segment.
    bool IsSegment() const { return Kind() >= kLine && Kind() <= kBezier; }
    // A terminator, open or closed.
    bool IsEnd() const { return Kind() == kOpenEnd || Kind() == kClosedEnd; }
    bool IsClosedEnd() const { return Kind() == kClosedEnd; }

    // The bulge of an arc vertex (the arc span's convention: positive anticlockwise, +-1 a half circle).
    double Bulge() const { return Get(kOffsetData0); }
    // The control points of a Bezier vertex.
    gePoint2 BezierControlPoint1() const { return gePoint2(Get(kOffsetData0), Get(kOffsetData1)); }
    gePoint2 BezierControlPoint2() const { return gePoint2(Get(kOffsetData2), Get(kOffsetData3)); }
    // The mid point an arc vertex last stored (bytes 24 to 39), as it lies in the block.
    gePoint2 StoredArcMidPoint() const { return gePoint2(Get(kOffsetData1), Get(kOffsetData2)); }

    // The record after this one: the end of this vertex's segment.
    const geProfileVertex* Next() const { return this + 1; }
    geProfileVertex* Next() { return this + 1; }

    // The arc from this vertex to the next with this vertex's bulge (the arc span's arithmetic): its radius with
    // the centre written when asked (radius 0 and the chord's mid point for a zero bulge or chord), its mid point
    // and the point at a parameter in [0, 1].
    double ArcRadiusAndCentre(gePoint2* centre) const;
    gePoint2 ArcMidPoint() const;
    gePoint2 ArcPointAtParameter(double t) const;

    // The control points this vertex holds when a curve's control points are numbered: 1 for a line and an open
    // terminator (the vertex itself), 2 for an arc (the vertex, the arc's mid point), 3 for a Bezier (the vertex,
    // its two control points), none for a closed terminator or a kind that is no kind.
    int NumberOfControlPoints() const;
    // Control point i: 0 the position; an arc's mid point (computed from the bulge and stored in bytes 24 to 39);
    // a Bezier's first control point for i = 1, otherwise its second. A line or terminator answers its position.
    gePoint2 ControlPoint(int i);
    // The same without storing the arc's mid point.
    gePoint2 ControlPoint(int i) const;

    // Set the kind (and its data); the kind word's other bits become 0.
    void SetLine();
    void SetArc(double bulge);
    void SetBezier(const gePoint2& cp1, const gePoint2& cp2);
    // Also sets the position to DBL_MAX (the builder then gives it the end point).
    void SetEnd(bool closed);

private:
    friend class geProfileCurve;

    double Get(size_t offset) const;
    void Put(size_t offset, double v);
    void SetKind(int32_t kind);

    uint8_t m_bytes[kSize];
};

static_assert(sizeof(geProfileVertex) == geProfileVertex::kSize, "a vertex record is 56 bytes");

// The polygonizing callback of a profile curve: one call per point of the chordal approximation of each segment,
// in the form of the span protocol with the segment's vertex in place of the span. kind: 0 the segment's start
// (its first call), 1 an inner point, 2 the end (its last call). pieceType, unlike the span protocol: 0 for a
// straight piece, 1 for an arc reported by its ends alone. The point's z is the curve's z. Return false to stop.
using geProfilePolygonizeCallback = bool (*)(const gePoint3& point, int kind, const geProfileVertex* vertex,
                                             int pieceType, void* user);

class geProfileCurve
{
public:
    // The header's size, the smallest block (no segments: the terminator and the spare slot) and the flags word.
    static constexpr int32_t kHeaderSize = 104;
    static constexpr int32_t kMinimumSize = 216;
    static constexpr int32_t kVertexSize = int32_t(geProfileVertex::kSize);
    static constexpr uint32_t kFlags = 1;
    // The most segments whose block size still fits the int32 byteSize.
    static constexpr int32_t kMaxSegments = (INT32_MAX - kMinimumSize) / kVertexSize;

    // Header field offsets.
    static constexpr size_t kOffsetByteSize = 0;
    static constexpr size_t kOffsetFlags = 4;
    static constexpr size_t kOffsetUUID = 8;
    static constexpr size_t kOffsetSegmentCount = 24;
    static constexpr size_t kOffsetReserved28 = 28;
    static constexpr size_t kOffsetZ = 32;
    static constexpr size_t kOffsetReservedPair = 40;
    static constexpr size_t kOffsetReservedBox = 56;
    static constexpr size_t kOffsetReservedDouble = 88;
    static constexpr size_t kOffsetReserved96 = 96;
    static constexpr size_t kOffsetReserved100 = 100;

    // First and last points of FromPoints closer than this close the curve.
    static constexpr double kClosureDistance = 1e-8;
    // The deepest halving of a Bezier segment when polygonizing.
    static constexpr int kMaxBezierDepth = 100;
    // The most pieces one segment is polygonized into (a tolerance far below the rounding of the coordinates
    // would otherwise halve without end).
    static constexpr int kMaxPolygonPieces = 1 << 20;
    // The most segments Flatten makes of a whole curve, far more than a tool's profile needs at any tolerance
    // it is flattened to (its outline is drawn from at most 20000 points). A curve that would give more (a
    // damaged block of huge Beziers, each one giving its piece limit) is not flattened.
    static constexpr int kMaxFlattenedSegments = 1 << 16;

    // The size of the block of that many segments: 216 + 56 x segmentCount.
    static constexpr int64_t BlockSizeFor(int64_t segmentCount) { return kMinimumSize + kVertexSize * segmentCount; }

    ~geProfileCurve();
    geProfileCurve(const geProfileCurve&) = delete;
    geProfileCurve& operator=(const geProfileCurve&) = delete;

    // --- building (each gives a new curve owned by the caller, or null) ---------------------------------

    // A zeroed block of that many segments with the header initialised and a new UUID, vertex 0 at (x, y) and
    // the given z; the caller fills the vertices. Null for a count below 0 or above kMaxSegments.
    static geProfileCurve* Create(int segmentCount, double x, double y, double z);
    // A polyline: one line vertex per point but the last, the terminator at the last point, closed when the
    // first and last points coincide within 1e-8; z 0. Null for fewer than 2 points or a coordinate that is not
    // a finite number.
    static geProfileCurve* FromPoints(const std::vector<gePoint2>& points);
    // One vertex per span at the span's start: an ordinary arc (type Arc) an arc vertex with its bulge, a Bezier a
    // Bezier vertex with its control points, every other span (lead and overcut arcs too) a line vertex; the
    // terminator at the last span's end, closed when the contour is closed; z the contour's start z. Null for no
    // contour, an empty or single-point contour, or a coordinate that is not a finite number.
    static geProfileCurve* FromContour(const vdContour* contour);
    // A block of the same size with the same bytes (the UUID included).
    geProfileCurve* Clone() const;
    // A new curve (with a new UUID) of the polygon at tol: with linesOnly every segment becomes lines; without,
    // arcs stay arcs and Beziers become lines. Null for tol <= 0, no segments, nothing to make or more than
    // kMaxFlattenedSegments segments to make.
    geProfileCurve* Flatten(bool linesOnly, double tol) const;

    // --- blocks from files ---------------------------------------------------------------------------------

    // Whether `length` bytes hold a usable block: at least 216 bytes, byteSize equal to the length, the length
    // equal to 216 + 56 x segmentCount, segment kinds 0 to 2, a terminator of kind 3 or 4 at vertex segmentCount,
    // and finite coordinates (z, every position, bulges and Bezier control points). On refusal the error text says
    // why, phrased to follow the reader's own "Class::Serialize - ".
    static bool Validate(const void* data, size_t length, std::string* error);
    // A curve holding a copy of the bytes after Validate; null with the error text when they are refused (or
    // "out of memory").
    static geProfileCurve* FromBytes(const void* data, size_t length, std::string* error);
    // Reads the form of a tool record: an int32 length, then that many bytes of the block; length 0 is no
    // profile (out becomes null). The length is checked against the bytes left and the header before anything
    // is allocated, and the block is validated; false with the error text ("out of memory" when the block
    // cannot be allocated) when refused. An archive that ends early throws its own exception.
    static bool ReadFromArchive(fwArchive& ar, std::unique_ptr<geProfileCurve>& out, std::string* error);
    // Writes that form: the int32 length and the block, length 0 for no curve.
    static void WriteToArchive(fwArchive& ar, const geProfileCurve* curve);
    // Validate on this curve's own block (a curve filled through Create may not be complete).
    bool IsValid(std::string* error) const;

    // --- the block -----------------------------------------------------------------------------------------

    const uint8_t* Data() const { return m_block.data(); }
    // The length of the block held (the byteSize written in it once the block is valid).
    size_t BlockLength() const { return m_block.size(); }
    // The size of the block (the byteSize written in it).
    int32_t ByteSize() const;
    uint32_t Flags() const;
    UUID GetUUID() const;
    int SegmentCount() const;
    double Z() const;

    // Vertex i, 0 to segmentCount + 1 (the spare slot); null outside.
    geProfileVertex* GetVertex(int i);
    const geProfileVertex* GetVertex(int i) const;
    // Vertex segmentCount.
    geProfileVertex* Terminator() { return GetVertex(SegmentCount()); }
    const geProfileVertex* Terminator() const { return GetVertex(SegmentCount()); }

    // --- queries and edits ---------------------------------------------------------------------------------

    // No segments.
    bool IsEmpty() const { return SegmentCount() == 0; }
    // Any segment vertex of kind Bezier.
    bool HasBeziers() const;
    // The terminator is a closed one.
    bool IsClosed() const;
    // Only on a curve without segments whose vertex 0 is an open terminator still at DBL_MAX: gives it the
    // position and answers true; otherwise false.
    bool SetStartPoint(double x, double y);
    // Multiplies x and y of every vertex up to the terminator, arcs' stored mid points and Beziers' control
    // points by the factor (bulges and z unchanged; an unset DBL_MAX coordinate stays unset) and sets the
    // reserved header fields back to their initial values. False, with nothing changed, for a factor that is not
    // a finite number.
    bool Scale(double factor);
    // False for null; true for this curve itself; false when the segment counts differ; otherwise true when,
    // segment by segment, the kinds are equal, the vertices and the next vertices coincide within tol (2D), arcs'
    // bulges differ by at most tol and Beziers' control points coincide within tol.
    bool IsEqual(const geProfileCurve* other, double tol) const;

    // The number of control points of vertices 0 to segmentCount (see geProfileVertex::NumberOfControlPoints).
    int NumberOfControlPoints() const;
    // The vertex that holds control point `index` (numbered along vertices 0 to segmentCount), with the index
    // within the vertex and the vertex's index written when asked; null (both 0) when out of range.
    geProfileVertex* GetControlPoint(int index, int* localIndex, int* vertexIndex);
    const geProfileVertex* GetControlPoint(int index, int* localIndex, int* vertexIndex) const;

    // Reports the chordal approximation of every segment in order (see the callback). False for tol <= 0, no
    // segments, a segment vertex that is a terminator (or no kind), or when the callback stops the walk.
    bool Polygonize(geProfilePolygonizeCallback callback, void* user, double tol, bool endsOnly) const;
    // The polygon at tol in `out`, which is resized to exactly the points: for an open curve the start, then every
    // inner and end point; for a closed curve only the inner and end points (the last one is the start). False
    // (out emptied) for tol <= 0 or when there is no polygon.
    bool GetPolygonPoints(std::vector<gePoint2>& out, double tol) const;

private:
    explicit geProfileCurve(std::vector<uint8_t> block);

    // A zeroed block of that many segments with the header initialised; null when it cannot be allocated.
    static geProfileCurve* Allocate(int segmentCount);
    bool PolygonizeSegment(const geProfileVertex& s, geProfilePolygonizeCallback callback, void* user, double tol,
                           bool endsOnly) const;

    std::vector<uint8_t> m_block;
};
