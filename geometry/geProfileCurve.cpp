/*
 * Builds, checks, stores, edits and polygonizes a 2D profile of lines, bulge arcs and cubic
 * Beziers, held in one byte vector that is also its file form. New curves start in Allocate with
 * their block size fixed and get their vertices filled in place, while raw bytes must pass
 * Validate before a curve is made of them. A vertex is a view into the vector and finds its
 * segment's end in the record after it, so the terminator has to be set before the last segment is
 * measured. Polygonize feeds the segments to a callback, and Flatten and GetPolygonPoints collect
 * their results through it.
 */
#include "geometry/geProfileCurve.h"

#include "geometry/vdArcSpan.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdGeomUtils.h"
#include "platform/fw/fwArchive.h"
#include "util/utUuid.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

// The block is read and written as it lies in memory: the host must store numbers as the file does.
static_assert(std::endian::native == std::endian::little, "the profile curve block is little-endian");
static_assert(std::numeric_limits<double>::is_iec559, "the profile curve block holds IEEE doubles");

namespace {

// Copies through memcpy because the address may have any alignment: callers hand in raw file
// bytes, and a vertex record is itself only an array of bytes.
template <class T> T LoadAt(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T> void StoreAt(uint8_t* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

bool IsFinite(double v)
{
    return std::isfinite(v);
}

bool IsFinite(const gePoint2& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

gePoint3 At(const gePoint2& p, double z)
{
    return gePoint3(p.x, p.y, z);
}

// A coordinate scaled, an unset one kept unset.
double ScaledCoordinate(double v, double factor)
{
    // DBL_MAX is a marker here, not a length. Times 0.5 it would no longer match the test in
    // SetStartPoint, and times 2 it would become infinite, which Validate refuses.
    return v == DBL_MAX ? v : v * factor;
}

// The result is false in every case, so that a check can store its text and leave in one return
// statement. A caller that wants no text passes null.
bool Refuse(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}

std::string Num(int64_t v)
{
    return std::to_string(v);
}

// The header checks of Validate, on the first kHeaderSize bytes of a block of `length` bytes.
bool ValidateHeader(const uint8_t* header, int64_t length, std::string* error)
{
    const int32_t byteSize = LoadAt<int32_t>(header + geProfileCurve::kOffsetByteSize);
    if (int64_t(byteSize) != length)
        return Refuse(error, "profile curve block of " + Num(length) + " bytes gives its size as " + Num(byteSize));
    const int32_t segmentCount = LoadAt<int32_t>(header + geProfileCurve::kOffsetSegmentCount);
    if (segmentCount < 0)
        return Refuse(error, "profile curve with a negative segment count (" + Num(segmentCount) + ")");
    // Worked out in 64 bits, since a damaged count near the int32 limit gives a size of about 120
    // billion bytes. With 3 segments the block has to be 216 + 3 x 56 = 384 bytes.
    const int64_t expected = geProfileCurve::BlockSizeFor(segmentCount);
    if (expected != length)
        return Refuse(error, "profile curve of " + Num(segmentCount) + " segments needs " + Num(expected) +
                                 " bytes, its block has " + Num(length));
    return true;
}

} // namespace

// --- vertices --------------------------------------------------------------------------------------------

double geProfileVertex::Get(size_t offset) const
{
    return LoadAt<double>(m_bytes + offset);
}

void geProfileVertex::Put(size_t offset, double v)
{
    StoreAt<double>(m_bytes + offset, v);
}

int32_t geProfileVertex::KindWord() const
{
    return LoadAt<int32_t>(m_bytes + kOffsetKind);
}

void geProfileVertex::SetKind(int32_t kind)
{
    // Writes the whole word, so whatever stood in the bits above the kind is cleared.
    StoreAt<int32_t>(m_bytes + kOffsetKind, kind & kKindMask);
}

void geProfileVertex::SetPosition(double x, double y)
{
    Put(kOffsetX, x);
    Put(kOffsetY, y);
}

// Reads the position of the following record, so it holds only for a vertex that starts a segment.
// Both ends are lifted to z 0 because just the x and y of the centre are handed back.
double geProfileVertex::ArcRadiusAndCentre(gePoint2* centre) const
{
    gePoint3 c;
    const double r = ArcRadiusAndCentreFromBulge(At(Position(), 0.0), At(Next()->Position(), 0.0), Bulge(), &c);
    if (centre)
        *centre = c.XY();
    return r;
}

// Starts at the chord's mid point and goes sideways by the bulge times half the chord, which is
// the height of the arc. From (0, 0) to (2, 0) with bulge 1 the half chord is (1, 0), so the
// result is (1, -1), the lowest point of the anticlockwise half circle.
gePoint2 geProfileVertex::ArcMidPoint() const
{
    const gePoint2 s = Position();
    const gePoint2 e = Next()->Position();
    const gePoint2 m((s.x + e.x) / 2.0, (s.y + e.y) / 2.0);
    const double hx = m.x - s.x;
    const double hy = m.y - s.y;
    const double b = Bulge();
    return gePoint2(m.x + b * hy, m.y - b * hx);
}

// Evaluates the arc as a rational function of t, without trigonometry or a centre, so a zero bulge
// simply gives the point on the chord. Equal steps of t are not equal angles: from (0, 0) to (2,
// 0) with bulge 1, t = 0.25 gives f = 0.375, a = 0.125 and n = 1.25, hence (0.2, -0.6), about 37
// degrees into the half circle rather than 45.
gePoint2 geProfileVertex::ArcPointAtParameter(double t) const
{
    const gePoint2 s = Position();
    const gePoint2 e = Next()->Position();
    // Parameters outside 0 to 1 are clamped, and the ends come back exactly as stored, free of
    // rounding.
    if (t <= 0.0)
        return s;
    if (t >= 1.0)
        return e;
    if (t == 0.5)
        return ArcMidPoint();
    const double dx = e.x - s.x;
    const double dy = e.y - s.y;
    const double b = Bulge();
    const double f = b * 2.0 * t * (1.0 - t);
    const double g = 1.0 - 2.0 * t;
    const double a = t * (1.0 - b * b * g);
    // Never below 1, so the divisions that follow need no guard.
    const double n = b * b * g * g + 1.0;
    return gePoint2(s.x + (a * dx + f * dy) / n, s.y + (a * dy - f * dx) / n);
}

// A closed terminator adds nothing because the end of a closed curve is its start, which vertex 0
// already counts. Four lines that close give 4 control points, while four lines left open give 5.
int geProfileVertex::NumberOfControlPoints() const
{
    switch (Kind()) {
    case kLine:
    case kOpenEnd:
        return 1;
    case kArc:
        return 2;
    case kBezier:
        return 3;
    default:
        return 0;
    }
}

gePoint2 geProfileVertex::ControlPoint(int i) const
{
    if (i == 0)
        return Position();
    if (IsArc())
        return ArcMidPoint();
    if (IsBezier())
        return i == 1 ? BezierControlPoint1() : BezierControlPoint2();
    return Position();
}

// Asking through a non-const vertex changes the block: an arc's mid point is written into its data
// bytes and so goes into whatever is saved afterwards. The stored point is not refreshed when the
// bulge or an end is changed later, only when it is asked for again.
gePoint2 geProfileVertex::ControlPoint(int i)
{
    if (i != 0 && IsArc()) {
        const gePoint2 mid = ArcMidPoint();
        Put(kOffsetData1, mid.x);
        Put(kOffsetData2, mid.y);
        return mid;
    }
    // The cast selects the const overload; without it the call would come back to this function
    // without end.
    return static_cast<const geProfileVertex*>(this)->ControlPoint(i);
}

void geProfileVertex::SetLine()
{
    SetKind(kLine);
}

// Leaves the stored mid point as it was. It is filled in by the non-const ControlPoint.
void geProfileVertex::SetArc(double bulge)
{
    SetKind(kArc);
    Put(kOffsetData0, bulge);
}

void geProfileVertex::SetBezier(const gePoint2& cp1, const gePoint2& cp2)
{
    SetKind(kBezier);
    Put(kOffsetData0, cp1.x);
    Put(kOffsetData1, cp1.y);
    Put(kOffsetData2, cp2.x);
    Put(kOffsetData3, cp2.y);
}

// Wipes the position, so a builder calls this first and SetPosition after it; the other way round
// the end point would be lost.
void geProfileVertex::SetEnd(bool closed)
{
    SetKind(closed ? kClosedEnd : kOpenEnd);
    SetPosition(DBL_MAX, DBL_MAX);
}

// --- the curve: building ---------------------------------------------------------------------------------

geProfileCurve::geProfileCurve(std::vector<uint8_t> block) : m_block(std::move(block)) {}

geProfileCurve::~geProfileCurve() = default;

// Leaves a curve that is not yet valid unless segmentCount is 0: vertex 0 is marked as an end, and
// the zeroed slots after it read as lines at the origin, the terminator's slot among them. The
// caller has to set the kind of every vertex from 0 to segmentCount.
geProfileCurve* geProfileCurve::Allocate(int segmentCount)
{
    // The upper limit keeps the size within the int32 field of the header: 38347918 segments take
    // 2147483624 bytes, and one more would overflow it.
    if (segmentCount < 0 || segmentCount > kMaxSegments)
        return nullptr;
    const int64_t size = BlockSizeFor(segmentCount);
    std::vector<uint8_t> block;
    try {
        block.assign(size_t(size), 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    auto* curve = new (std::nothrow) geProfileCurve(std::move(block));
    if (!curve)
        return nullptr;

    // The header as every builder starts it: flags 1, a new UUID, z 0, the reserved fields, vertex 0 the open
    // terminator at the unset point, and the block's size and segment count.
    uint8_t* h = curve->m_block.data();
    StoreAt<uint32_t>(h + kOffsetFlags, kFlags);
    UUID id;
    // Failing to get a UUID does not fail the curve, which then carries the nil one. A UUID is
    // therefore not certain to tell two curves apart.
    if (utUuidCreate(&id) != UT_UUID_OK)
        utUuidCreateNil(&id);
    fwGuidToBytes(id, h + kOffsetUUID);
    StoreAt<double>(h + kOffsetZ, 0.0);
    // Covers the reserved pair, box and single double in one run, seven doubles from offset 40 up
    // to 96.
    for (size_t off = kOffsetReservedPair; off < kOffsetReserved96; off += sizeof(double))
        StoreAt<double>(h + off, DBL_MAX);
    StoreAt<uint32_t>(h + kOffsetReserved96, 0);
    // Works before the segment count is written, as GetVertex takes its bounds from the length of
    // the vector and not from the header.
    geProfileVertex* v0 = curve->GetVertex(0);
    v0->SetEnd(false);

    StoreAt<int32_t>(h + kOffsetByteSize, int32_t(size));
    StoreAt<int32_t>(h + kOffsetSegmentCount, segmentCount);
    return curve;
}

geProfileCurve* geProfileCurve::Create(int segmentCount, double x, double y, double z)
{
    geProfileCurve* curve = Allocate(segmentCount);
    if (!curve)
        return nullptr;
    StoreAt<double>(curve->m_block.data() + kOffsetZ, z);
    curve->GetVertex(0)->SetPosition(x, y);
    return curve;
}

// The last point becomes the terminator and not a segment, so 5 points make 4 lines. When the
// curve closes, its end keeps its own coordinates, which may differ from the first point by less
// than the closure distance.
geProfileCurve* geProfileCurve::FromPoints(const std::vector<gePoint2>& points)
{
    // The size is tested against 2 first, because an empty vector would make the unsigned
    // subtraction wrap round.
    if (points.size() < 2 || points.size() - 1 > size_t(kMaxSegments))
        return nullptr;
    for (const gePoint2& p : points)
        if (!IsFinite(p))
            return nullptr;
    const int n = int(points.size() - 1);
    geProfileCurve* curve = Create(n, points[0].x, points[0].y, 0.0);
    if (!curve)
        return nullptr;
    for (int i = 0; i < n; ++i) {
        geProfileVertex* v = curve->GetVertex(i);
        v->SetPosition(points[size_t(i)]);
        v->SetLine();
    }
    geProfileVertex* end = curve->GetVertex(n);
    end->SetEnd(points.back().IsCoincident(points.front(), kClosureDistance));
    end->SetPosition(points.back());
    return curve;
}

geProfileCurve* geProfileCurve::FromContour(const vdContour* contour)
{
    if (!contour || contour->IsEmpty() || contour->IsSinglePoint())
        return nullptr;
    const int n = contour->Count();
    const gePoint3 start = contour->StartPoint3D();
    const gePoint3 last = contour->EndPoint3D();
    // Start x and y are not tested here: vertex 0 gets its position again from the first span,
    // which is checked in the loop.
    if (!IsFinite(start.z) || !IsFinite(last.XY()))
        return nullptr;
    // Held by a unique_ptr so that each early return below frees the half-built curve; ownership
    // passes to the caller at the release.
    std::unique_ptr<geProfileCurve> curve(Create(n, start.x, start.y, start.z));
    if (!curve)
        return nullptr;
    int i = 0;
    for (POSITION pos = contour->GetHeadPosition(); pos && i < n; ++i) {
        const vdSpan* span = vdContour::GetNext(pos);
        const gePoint2 s = span->StartPoint2D();
        if (!IsFinite(s))
            return nullptr;
        geProfileVertex* v = curve->GetVertex(i);
        v->SetPosition(s);
        const auto* arc = dynamic_cast<const vdArcSpan*>(span);
        const auto* bezier = dynamic_cast<const vdBezierSpan*>(span);
        // Both tests are needed: the cast alone would also accept arc spans of another type, and
        // the type alone gives no access to the bulge.
        if (span->Type() == Arc && arc) {
            if (!IsFinite(arc->Bulge()))
                return nullptr;
            v->SetArc(arc->Bulge());
        } else if (span->IsBezierType() && bezier) {
            if (!IsFinite(bezier->ControlPoint1()) || !IsFinite(bezier->ControlPoint2()))
                return nullptr;
            v->SetBezier(bezier->ControlPoint1(), bezier->ControlPoint2());
        } else {
            v->SetLine();
        }
    }
    // If the list ended before its own count, the vertices left over would stand as lines at the
    // origin, so the curve is dropped.
    if (i != n)
        return nullptr;
    geProfileVertex* end = curve->GetVertex(n);
    end->SetEnd(contour->IsClosed());
    end->SetPosition(last.XY());
    return curve.release();
}

// Copies the bytes without validating them, so a curve that is still being filled can be cloned
// and stays just as incomplete.
geProfileCurve* geProfileCurve::Clone() const
{
    std::vector<uint8_t> copy;
    try {
        copy = m_block;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return new (std::nothrow) geProfileCurve(std::move(copy));
}

namespace {

// The end is not kept: it is the start of the next entry, or the terminator for the last one.
struct FlattenedSegment
{
    gePoint2 start;
    double bulge;
    bool arc;
};

// The segments of the flattened curve, gathered in one walk: each one's start and whether it stays an arc.
struct FlattenGather
{
    bool linesOnly;
    // The point last reported, which is where the next gathered segment begins.
    gePoint2 previous;
    std::vector<FlattenedSegment>* out;
    bool overBudget = false;

    // Each point after a start closes one segment that runs from the previous point to it. A line
    // from A to B arrives as kind 0 at A, which only moves `previous`, and kind 2 at B, which adds
    // a segment starting at A.
    static bool Visit(const gePoint3& p, int kind, const geProfileVertex* source, int, void* user)
    {
        auto* self = static_cast<FlattenGather*>(user);
        if (kind != 0) {
            // Returning false ends the walk, and Flatten then gives null instead of a shortened
            // curve.
            if (self->out->size() >= size_t(geProfileCurve::kMaxFlattenedSegments)) {
                self->overBudget = true;
                return false;
            }
            // An arc can keep its bulge because Flatten has arcs reported by their ends alone
            // whenever linesOnly is off; the one entry then spans the whole arc. Put on chords of
            // a divided arc, the same bulge would be wrong.
            const bool arc = source->IsArc() && !self->linesOnly;
            self->out->push_back({self->previous, arc ? source->Bulge() : 0.0, arc});
        }
        self->previous = p.XY();
        return true;
    }
};

} // namespace

geProfileCurve* geProfileCurve::Flatten(bool linesOnly, double tol) const
{
    // Written as a negation so that a tolerance that is not a number is refused too.
    if (!(tol > 0.0) || IsEmpty())
        return nullptr;
    const geProfileVertex* v0 = GetVertex(0);
    std::vector<FlattenedSegment> segments;
    FlattenGather gather{linesOnly, v0->Position(), &segments};
    // The gathering vector grows inside the callback, so running out of memory surfaces here,
    // through Polygonize.
    try {
        if (!Polygonize(FlattenGather::Visit, &gather, tol, !linesOnly) || segments.empty())
            return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    std::unique_ptr<geProfileCurve> flat(Create(int(segments.size()), v0->X(), v0->Y(), Z()));
    if (!flat)
        return nullptr;
    for (size_t i = 0; i < segments.size(); ++i) {
        geProfileVertex* v = flat->GetVertex(int(i));
        v->SetPosition(segments[i].start);
        if (segments[i].arc)
            v->SetArc(segments[i].bulge);
        else
            v->SetLine();
    }
    // Copying the whole record carries over the end point together with the open or closed kind.
    std::memcpy(flat->GetVertex(int(segments.size()))->m_bytes, Terminator()->m_bytes, geProfileVertex::kSize);
    return flat.release();
}

// --- blocks from files -----------------------------------------------------------------------------------

bool geProfileCurve::Validate(const void* data, size_t length, std::string* error)
{
    // The order of the checks matters: the length must cover the header before any field is read,
    // and the header must agree with the length before the vertex loop trusts its count.
    if (length < size_t(kMinimumSize))
        return Refuse(error, "profile curve block of " + Num(int64_t(length)) + " bytes is shorter than " +
                                 Num(kMinimumSize) + " bytes");
    if (!data)
        return Refuse(error, "profile curve block without bytes");
    if (length > size_t(INT32_MAX))
        return Refuse(error, "profile curve block of " + std::to_string(length) + " bytes is too large");
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!ValidateHeader(bytes, int64_t(length), error))
        return false;
    const double z = LoadAt<double>(bytes + kOffsetZ);
    if (!IsFinite(z))
        return Refuse(error, "profile curve with a z that is not a finite number");

    const int32_t n = LoadAt<int32_t>(bytes + kOffsetSegmentCount);
    // Runs through the terminator but leaves out the spare slot. Only the low four bits of the
    // kind word are judged, and an arc's stored mid point is not looked at.
    for (int32_t i = 0; i <= n; ++i) {
        const auto* v = reinterpret_cast<const geProfileVertex*>(bytes + kHeaderSize + size_t(i) * kVertexSize);
        const int32_t kind = v->Kind();
        if (i < n && !v->IsSegment())
            return Refuse(error, "profile curve segment " + Num(i) + " has kind " + Num(kind) + " (0 to 2 expected)");
        if (i == n && !v->IsEnd())
            return Refuse(error,
                          "profile curve end (vertex " + Num(i) + ") has kind " + Num(kind) + " (3 or 4 expected)");
        // DBL_MAX is a finite number, so a curve without segments whose start point is still unset
        // passes.
        bool finite = IsFinite(v->Position());
        if (v->IsArc())
            finite = finite && IsFinite(v->Bulge());
        else if (v->IsBezier())
            finite = finite && IsFinite(v->BezierControlPoint1()) && IsFinite(v->BezierControlPoint2());
        if (!finite)
            return Refuse(error, "profile curve vertex " + Num(i) + " has a coordinate that is not a finite number");
    }
    return true;
}

geProfileCurve* geProfileCurve::FromBytes(const void* data, size_t length, std::string* error)
{
    if (!Validate(data, length, error))
        return nullptr;
    std::vector<uint8_t> block;
    try {
        const auto* bytes = static_cast<const uint8_t*>(data);
        block.assign(bytes, bytes + length);
    } catch (const std::bad_alloc&) {
        Refuse(error, "out of memory");
        return nullptr;
    }
    auto* curve = new (std::nothrow) geProfileCurve(std::move(block));
    if (!curve)
        Refuse(error, "out of memory");
    return curve;
}

// `out` is emptied first, so after a refusal or an exception it holds no old profile. A refused
// block may leave the archive part way through its bytes, so the caller cannot go on to the next
// field.
bool geProfileCurve::ReadFromArchive(fwArchive& ar, std::unique_ptr<geProfileCurve>& out, std::string* error)
{
    out.reset();
    const int32_t length = ar.ReadInt32();
    if (length == 0)
        return true;
    if (length < 0)
        return Refuse(error, "profile curve block with a negative length (" + Num(length) + ")");
    if (length < kMinimumSize)
        return Refuse(error, "profile curve block of " + Num(length) + " bytes is shorter than " + Num(kMinimumSize) +
                                 " bytes");
    const uint64_t left = ar.BytesLeft();
    // UINT64_MAX stands for an archive that cannot tell how much is left. The length then goes
    // unchecked here, and the piecewise reading below limits the memory instead.
    if (left != UINT64_MAX && left < uint64_t(length))
        return Refuse(error, "profile curve block of " + Num(length) + " bytes runs past the end of the data (" +
                                 std::to_string(left) + " bytes left)");

    // The header is read into a local buffer, so a length that disagrees with the segment count is
    // refused before a block is allocated.
    uint8_t header[kHeaderSize];
    ar.Read(header, sizeof header);
    if (!ValidateHeader(header, length, error))
        return false;

    std::vector<uint8_t> block;
    try {
        if (left != UINT64_MAX) {
            block.resize(size_t(length));
            std::memcpy(block.data(), header, sizeof header);
            ar.Read(block.data() + kHeaderSize, size_t(length) - kHeaderSize);
        } else {
            // A stream that cannot tell its size: the block grows only as its bytes arrive, so that a length
            // beyond the data never allocates more than one piece in advance.
            constexpr size_t kPiece = size_t(1) << 20;
            block.assign(header, header + kHeaderSize);
            // A block of 50000 segments has 2800216 bytes: after the 104 of the header it arrives
            // in two pieces of 1048576 bytes and a last one of 702960.
            while (block.size() < size_t(length)) {
                const size_t piece = std::min(kPiece, size_t(length) - block.size());
                const size_t at = block.size();
                block.resize(at + piece);
                ar.Read(block.data() + at, piece);
            }
        }
    } catch (const std::bad_alloc&) {
        return Refuse(error, "out of memory");
    }
    // The header has passed already; this run is for z and the vertices, which could not be judged
    // until they were read.
    if (!Validate(block.data(), block.size(), error))
        return false;
    auto* curve = new (std::nothrow) geProfileCurve(std::move(block));
    if (!curve)
        return Refuse(error, "out of memory");
    out.reset(curve);
    return true;
}

// Writes the block as it is held, without validating it. ReadFromArchive refuses an incomplete
// one, so a curve filled by hand should pass IsValid before it is saved.
void geProfileCurve::WriteToArchive(fwArchive& ar, const geProfileCurve* curve)
{
    if (!curve) {
        ar << int32_t(0);
        return;
    }
    ar << int32_t(curve->m_block.size());
    ar.Write(curve->m_block.data(), curve->m_block.size());
}

bool geProfileCurve::IsValid(std::string* error) const
{
    return Validate(m_block.data(), m_block.size(), error);
}

// --- the block -------------------------------------------------------------------------------------------

int32_t geProfileCurve::ByteSize() const
{
    return LoadAt<int32_t>(m_block.data() + kOffsetByteSize);
}

uint32_t geProfileCurve::Flags() const
{
    return LoadAt<uint32_t>(m_block.data() + kOffsetFlags);
}

UUID geProfileCurve::GetUUID() const
{
    return fwGuidFromBytes(m_block.data() + kOffsetUUID);
}

int geProfileCurve::SegmentCount() const
{
    return LoadAt<int32_t>(m_block.data() + kOffsetSegmentCount);
}

double geProfileCurve::Z() const
{
    return LoadAt<double>(m_block.data() + kOffsetZ);
}

geProfileVertex* geProfileCurve::GetVertex(int i)
{
    return const_cast<geProfileVertex*>(static_cast<const geProfileCurve*>(this)->GetVertex(i));
}

// The bound is the block's length, which leaves the spare slot reachable: with 2 segments the
// block has 328 bytes, vertex 3 ends exactly there and vertex 4 is null. The pointer goes into the
// curve's own vector and is valid only while the curve lives.
const geProfileVertex* geProfileCurve::GetVertex(int i) const
{
    if (i < 0)
        return nullptr;
    const size_t offset = size_t(kHeaderSize) + size_t(i) * geProfileVertex::kSize;
    if (offset + geProfileVertex::kSize > m_block.size())
        return nullptr;
    return reinterpret_cast<const geProfileVertex*>(m_block.data() + offset);
}

// --- queries and edits -----------------------------------------------------------------------------------

bool geProfileCurve::HasBeziers() const
{
    const int n = SegmentCount();
    for (int i = 0; i < n; ++i)
        if (GetVertex(i)->IsBezier())
            return true;
    return false;
}

// Goes by the terminator's kind alone; the end point is not compared with the start.
bool geProfileCurve::IsClosed() const
{
    const geProfileVertex* end = Terminator();
    return end && end->IsClosedEnd();
}

// Works once: as soon as a real position is stored, vertex 0 no longer matches the marker and
// later calls answer false.
bool geProfileCurve::SetStartPoint(double x, double y)
{
    if (!IsEmpty())
        return false;
    geProfileVertex* v = GetVertex(0);
    if (!v || v->Kind() != geProfileVertex::kOpenEnd || v->X() != DBL_MAX || v->Y() != DBL_MAX)
        return false;
    v->SetPosition(x, y);
    return true;
}

// A bulge is a ratio without a length, so it stays right at any scale. That holds for a negative
// factor as well, which turns the plane by half a turn and does not mirror it.
bool geProfileCurve::Scale(double factor)
{
    if (!IsFinite(factor))
        return false;
    const int n = SegmentCount();
    for (int i = 0; i <= n; ++i) {
        geProfileVertex* v = GetVertex(i);
        v->SetPosition(ScaledCoordinate(v->X(), factor), ScaledCoordinate(v->Y(), factor));
        if (v->IsArc()) {
            // The first data double of an arc is its bulge and must not be scaled, so only the two
            // that hold the mid point are.
            v->Put(geProfileVertex::kOffsetData1, ScaledCoordinate(v->Get(geProfileVertex::kOffsetData1), factor));
            v->Put(geProfileVertex::kOffsetData2, ScaledCoordinate(v->Get(geProfileVertex::kOffsetData2), factor));
        } else if (v->IsBezier()) {
            for (size_t off = geProfileVertex::kOffsetData0; off <= geProfileVertex::kOffsetData3; off += 8)
                v->Put(off, ScaledCoordinate(v->Get(off), factor));
        }
    }
    uint8_t* h = m_block.data();
    StoreAt<uint32_t>(h + kOffsetReserved28, 0);
    for (size_t off = kOffsetReservedPair; off < kOffsetReserved96; off += sizeof(double))
        StoreAt<double>(h + off, DBL_MAX);
    StoreAt<uint32_t>(h + kOffsetReserved96, 0);
    StoreAt<uint32_t>(h + kOffsetReserved100, 0);
    return true;
}

// Compares the shape of the segments only. The terminator's kind, z and the UUID play no part, so
// an open and a closed curve through the same points are equal.
bool geProfileCurve::IsEqual(const geProfileCurve* other, double tol) const
{
    if (!other)
        return false;
    if (other == this)
        return true;
    const int n = SegmentCount();
    if (other->SegmentCount() != n)
        return false;
    for (int i = 0; i < n; ++i) {
        const geProfileVertex* a = GetVertex(i);
        const geProfileVertex* b = other->GetVertex(i);
        if (a->Kind() != b->Kind())
            return false;
        if (!a->Position().IsCoincident(b->Position(), tol) ||
            !a->Next()->Position().IsCoincident(b->Next()->Position(), tol))
            return false;
        // The negated form makes a bulge that is not a number count as different.
        if (a->IsArc() && !(std::fabs(a->Bulge() - b->Bulge()) <= tol))
            return false;
        if (a->IsBezier() && (!a->BezierControlPoint1().IsCoincident(b->BezierControlPoint1(), tol) ||
                              !a->BezierControlPoint2().IsCoincident(b->BezierControlPoint2(), tol)))
            return false;
    }
    return true;
}

int geProfileCurve::NumberOfControlPoints() const
{
    const int n = SegmentCount();
    int count = 0;
    for (int i = 0; i <= n; ++i)
        count += GetVertex(i)->NumberOfControlPoints();
    return count;
}

// Adds up the counts vertex by vertex until the index falls inside one. For an open curve of an
// arc and then a line the counts are 2, 1 and 1: index 1 is the arc's mid point, index 2 is vertex
// 1 with local index 0, and index 4 is out of range.
const geProfileVertex* geProfileCurve::GetControlPoint(int index, int* localIndex, int* vertexIndex) const
{
    if (localIndex)
        *localIndex = 0;
    if (vertexIndex)
        *vertexIndex = 0;
    if (index < 0)
        return nullptr;
    const int n = SegmentCount();
    int first = 0;
    for (int i = 0; i <= n; ++i) {
        const geProfileVertex* v = GetVertex(i);
        const int count = v->NumberOfControlPoints();
        if (index < first + count) {
            if (localIndex)
                *localIndex = index - first;
            if (vertexIndex)
                *vertexIndex = i;
            return v;
        }
        first += count;
    }
    return nullptr;
}

geProfileVertex* geProfileCurve::GetControlPoint(int index, int* localIndex, int* vertexIndex)
{
    return const_cast<geProfileVertex*>(
        static_cast<const geProfileCurve*>(this)->GetControlPoint(index, localIndex, vertexIndex));
}

// --- polygonizing ----------------------------------------------------------------------------------------

namespace {

// What all levels of one segment's recursion share: where to report, the segment's true end, the
// squared tolerance, and the counters that bound the work.
struct BezierWalk
{
    geProfilePolygonizeCallback callback;
    void* user;
    const geProfileVertex* vertex;
    gePoint2 end;
    double z;
    double tolSq;
    int depth = 0;
    int pieces = 0;
    bool stopped = false;
};

// Recursive halving until the pieces are flat within the tolerance. Past the depth limit, or once the segment
// has given as many pieces as one segment may, a piece is reported as it is.
void WalkBezier(const geBezier2& piece, BezierWalk& walk)
{
    ++walk.depth;
    // Once the piece limit is reached, each half still waiting on the stack is reported whole. The
    // chain of points therefore runs on to the segment's end without a gap, and goes over the
    // limit by no more than the depth allows.
    if (walk.depth > geProfileCurve::kMaxBezierDepth || walk.pieces >= geProfileCurve::kMaxPolygonPieces ||
        piece.GetFlatness(walk.tolSq) < walk.tolSq) {
        // The last piece is recognised by exact comparison, which relies on Split passing the end
        // point on unchanged.
        const bool atEnd = piece.p3.x == walk.end.x && piece.p3.y == walk.end.y;
        ++walk.pieces;
        if (!walk.callback(At(piece.p3, walk.z), atEnd ? 2 : 1, walk.vertex, 0, walk.user))
            walk.stopped = true;
    } else {
        geBezier2 first;
        geBezier2 second;
        piece.Split(first, second);
        // The first half goes before the second so that the points come out in the order of the
        // curve.
        WalkBezier(first, walk);
        if (!walk.stopped)
            WalkBezier(second, walk);
    }
    --walk.depth;
}

} // namespace

namespace {

// An arc's inner points, up to a million for one segment: in the fuzzing build the loop's comparisons would be
// reported to the fuzzer point by point, though they hold no decision worth steering by (the address and
// undefined-behaviour checks stay).
#if defined(__clang__)
__attribute__((no_sanitize("coverage")))
#endif
bool ArcInnerPoints(const gePoint2& c, double r, double z, double startAngle, double delta, int n,
                    geProfilePolygonizeCallback callback, const geProfileVertex* self, void* user)
{
    for (int k = 1; k < n; ++k) {
        // Each angle is taken from the start rather than added to the last one, so rounding does
        // not build up over many points.
        const double a = startAngle + delta * k;
        if (!callback(gePoint3(c.x + r * std::cos(a), c.y + r * std::sin(a), z), 1, self, 0, user))
            return false;
    }
    return true;
}

} // namespace

// Reports one segment as a start, any inner points and an end. The two ends are passed on as
// stored, never recomputed, so that neighbouring segments meet exactly.
bool geProfileCurve::PolygonizeSegment(const geProfileVertex& s, geProfilePolygonizeCallback callback, void* user,
                                       double tol, bool endsOnly) const
{
    const double z = Z();
    const geProfileVertex* self = &s;
    const gePoint2 sp = s.Position();
    const gePoint2 ep = s.Next()->Position();
    switch (s.Kind()) {
    case geProfileVertex::kLine:
        return callback(At(sp, z), 0, self, 0, user) && callback(At(ep, z), 2, self, 0, user);

    case geProfileVertex::kArc: {
        if (endsOnly)
            return callback(At(sp, z), 0, self, 1, user) && callback(At(ep, z), 2, self, 1, user);
        gePoint2 c;
        const double r = s.ArcRadiusAndCentre(&c);
        if (!callback(At(sp, z), 0, self, 0, user))
            return false;
        // A zero bulge or chord has no circle to divide, and the step below divides by the radius,
        // so the segment is reported as one straight piece.
        if (r == 0.0)
            return callback(At(ep, z), 2, self, 0, user);
        const double bulge = s.Bulge();
        // The angle is measured anticlockwise in both cases; a clockwise arc swaps its ends to get
        // it, and the sign returns in `delta`.
        const double phi = bulge > 0.0 ? AngleAtVertexCCW(sp, c, ep) : AngleAtVertexCCW(ep, c, sp);
        // The angle whose chord lies half the tolerance away from the arc. With radius 10 and
        // tolerance 0.1 it is 2 acos(0.995), about 0.2001, so a half circle needs 15.7 and gets 16
        // pieces.
        const double step = 2.0 * std::acos(1.0 - tol / (2.0 * r));
        const double pieces = std::ceil(phi / step);
        int n = 1;
        // Compared as a double, before the conversion: a tiny tolerance can round the step to 0
        // and the quotient to infinity, which has no int value.
        if (pieces > double(kMaxPolygonPieces))
            n = kMaxPolygonPieces;
        else if (pieces > 1.0) // false also for a step that is not a number (a tolerance beyond the diameter)
            n = int(pieces);
        if (n > 1) {
            // The inner points lie at equal angles about the centre, so that every chord keeps within half the
            // tolerance (equal steps of the arc's parameter are wider in angle near its middle).
            const double startAngle = std::atan2(sp.y - c.y, sp.x - c.x);
            const double delta = (bulge > 0.0 ? phi : -phi) / n;
            if (!ArcInnerPoints(c, r, z, startAngle, delta, n, callback, self, user))
                return false;
        }
        return callback(At(ep, z), 2, self, 0, user);
    }

    case geProfileVertex::kBezier: {
        if (!callback(At(sp, z), 0, self, 0, user))
            return false;
        const gePoint2 cp1 = s.BezierControlPoint1();
        const gePoint2 cp2 = s.BezierControlPoint2();
        // With all its points within the tolerance of the start, the segment is a dot at this
        // scale, so it is reported as one piece without halving.
        if (ep.IsCoincident(sp, tol) && cp1.IsCoincident(sp, tol) && cp2.IsCoincident(sp, tol))
            return callback(At(ep, z), 2, self, 0, user);
        BezierWalk walk{callback, user, self, ep, z, tol * tol};
        WalkBezier(geBezier2{sp, cp1, cp2, ep}, walk);
        return !walk.stopped;
    }

    default: // a terminator (or no kind at all) cannot start a segment
        return false;
    }
}

// A point shared by two segments is reported twice, as the end of one and the start of the next.
// When the walk ends early, the points already handed out are not taken back, so the receiver has
// to discard them.
bool geProfileCurve::Polygonize(geProfilePolygonizeCallback callback, void* user, double tol, bool endsOnly) const
{
    if (!callback || !(tol > 0.0) || IsEmpty())
        return false;
    const int n = SegmentCount();
    for (int i = 0; i < n; ++i)
        if (!PolygonizeSegment(*GetVertex(i), callback, user, tol, endsOnly))
            return false;
    return true;
}

namespace {

struct PolygonPoints
{
    std::vector<gePoint2>* out;
    bool skipFirstStart;
    bool first = true;

    static bool Visit(const gePoint3& p, int kind, const geProfileVertex*, int, void* user)
    {
        auto* self = static_cast<PolygonPoints*>(user);
        const bool isFirst = self->first;
        self->first = false;
        // Later starts repeat the end before them and are dropped. The very first is kept for an
        // open curve only: three open lines make 6 calls and 4 points, a closed square makes 8
        // calls and 4 points.
        if (kind == 0 && (!isFirst || self->skipFirstStart))
            return true;
        self->out->push_back(p.XY());
        return true;
    }
};

} // namespace

bool geProfileCurve::GetPolygonPoints(std::vector<gePoint2>& out, double tol) const
{
    out.clear();
    if (!(tol > 0.0))
        return false;
    PolygonPoints walk{&out, IsClosed()};
    bool ok = false;
    try {
        ok = Polygonize(PolygonPoints::Visit, &walk, tol, false);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    // Removes what was gathered before a stop or a failed allocation, so a partial polygon is
    // never handed out.
    if (!ok)
        out.clear();
    return ok;
}
