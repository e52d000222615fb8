/*
 * Keeps a contour as an ordered list of spans that it owns and deletes, and answers questions
 * about its ends, closure, span types and size. Area, extents, centre of gravity and snap points
 * are cached beside the list and dropped together when the spans change. Saving writes a packed
 * head, then the spans, then the uuid, and reading checks the head before it builds spans. Lines,
 * arcs and a first point are added through the append methods.
 */
#include "geometry/vdContour.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwPacked.h"
#include "util/utUnits.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>
#include <string>

FW_IMPLEMENT_SERIAL(vdContour, fwObject, 1)

namespace {

const gePoint3 s_invalidPoint3;

// The fewest bytes a span record can take: a class reference (2 bytes) and the vdSpan part (version, type,
// two points).
constexpr uint64_t kMinSpanRecordBytes = 2 + 4 + 4 + 48;

} // namespace

vdContour::vdContour() = default;

vdContour::vdContour(int tag, double tolerance) : m_tag(tag), m_tolerance(tolerance) {}

vdContour::vdContour(double tolerance) : m_tolerance(tolerance)
{
    // Also catches NaN. 0.001 mm is about 0.000039 inch, so the two defaults are nearly the same
    // length. The constructor with a tag stores its tolerance unchecked.
    if (!(m_tolerance > 0.0))
        m_tolerance = InMM() ? 0.001 : 0.00004;
}

vdContour::~vdContour()
{
    DeleteAllSpans();
}

void vdContour::DeleteAllSpans()
{
    // GetNext moves pos on before the span is deleted; the list holds dangling pointers until
    // RemoveAll.
    for (POSITION pos = m_spans.GetHeadPosition(); pos;)
        delete GetNext(pos);
    m_spans.RemoveAll();
    m_canJoinToParent = false;
    InvalidateBoundingBox();
}

// Drops what is derived from the spans and counts the change, so it belongs after an edit of
// m_spans. The area of 0 means nothing while m_areaValid is false.
void vdContour::InvalidateBoundingBox()
{
    ++m_changeCount;
    m_areaValid = false;
    m_signedArea = 0.0;
    m_extents.SetInvalid();
    m_centreOfGravity.SetInvalid();
    m_snapPoints.Invalidate();
}

vdContour* vdContour::Clone() const
{
    try {
        // Until release this pointer owns the partial copy, so a failed span clone destroys it
        // with the spans added so far. The copy keeps the uuid, but the change count and snap
        // points are not carried over.
        auto copy = std::make_unique<vdContour>(m_tag, m_tolerance);
        for (POSITION pos = m_spans.GetHeadPosition(); pos;) {
            vdSpan* s = GetNext(pos)->Clone();
            if (!s)
                return nullptr;
            copy->m_spans.AddTail(s);
        }
        copy->m_areaValid = m_areaValid;
        copy->m_signedArea = m_signedArea;
        copy->m_extents = m_extents;
        copy->m_canJoinToParent = m_canJoinToParent;
        copy->m_centreOfGravity = m_centreOfGravity;
        copy->m_uuid = m_uuid;
        copy->m_forcedOpen = m_forcedOpen;
        return copy.release();
    } catch (...) {
        return nullptr;
    }
}

void vdContour::Serialize(fwArchive& ar)
{
    // The version, tag, tolerance, area, open flag and span count lead every version's record: 30 bytes.
    constexpr size_t kHeadBytes = 4 + 4 + 8 + 1 + 8 + 1 + 4;
    if (ar.IsStoring()) {
        fwPackedWriter<kHeadBytes> out;
        out.Put(int32_t(2));
        out.Put(int32_t(m_tag));
        out.Put(m_tolerance);
        out.PutBool(m_areaValid);
        out.Put(m_signedArea);
        out.PutBool(m_forcedOpen);
        out.Put(int32_t(m_spans.GetCount()));
        ar.Write(out.Data(), out.Size());
        // A span belongs to its contour alone, and the reader refuses a span that names one read before.
        for (POSITION pos = m_spans.GetHeadPosition(); pos;)
            ar.WriteOwnedObject(GetNext(pos));
        ar << m_uuid;
        return;
    }
    uint8_t head[kHeadBytes];
    ar.Read(head, sizeof head);
    fwPackedReader in(head);
    const int32_t version = in.Take<int32_t>();
    if (version > 2 || version < 0)
        throw fwTextException("vdContour::Serialize - wrong version");
    m_tag = in.Take<int32_t>();
    m_tolerance = in.Take<double>();
    m_areaValid = in.TakeBool();
    m_signedArea = in.Take<double>();
    m_forcedOpen = in.TakeBool();
    const int32_t n = in.Take<int32_t>();
    if (n < 0)
        throw fwArchiveException(fwArchiveException::generic,
                                 "vdContour::Serialize - negative span count " + std::to_string(n));
    // Tests the count before any span is built: two spans in version 2 need at least 2 * 58 + 16 =
    // 132 bytes. The 64 bit product cannot overflow.
    ar.CheckAvailable(uint64_t(n) * kMinSpanRecordBytes + (version == 2 ? 16 : 0));
    for (int32_t i = 0; i < n; ++i) {
        const uint64_t before = ar.Offset();
        vdSpan* s = ar.ReadObjectOf<vdSpan>();
        if (!s)
            throw fwArchiveException(fwArchiveException::badClass, "vdContour::Serialize - null span");
        // A span record takes more than a reference's 2 or 6 bytes: anything shorter named an object read
        // earlier, which belongs to another owner and must not be owned twice.
        if (ar.Offset() - before <= 6)
            throw fwArchiveException(fwArchiveException::badIndex,
                                     "vdContour::Serialize - span refers to an object read before");
        m_spans.AddTail(s);
    }
    if (version == 2)
        ar >> m_uuid;
    // The area came with the record and is kept as stored; these values are not part of it and
    // start out invalid.
    m_extents.SetInvalid();
    m_centreOfGravity.SetInvalid();
    m_snapPoints.Invalidate();
}

void vdContour::Dump(QJsonObject& out) const
{
    out.insert(QStringLiteral("class"), QStringLiteral("vdContour"));
    out.insert(QStringLiteral("tag"), m_tag);
    out.insert(QStringLiteral("tolerance"), m_tolerance);
    out.insert(QStringLiteral("closed"), IsClosed());
    out.insert(QStringLiteral("forcedOpen"), m_forcedOpen);
    out.insert(QStringLiteral("areaValid"), m_areaValid);
    out.insert(QStringLiteral("signedArea"), m_signedArea);
    uint8_t bytes[16];
    fwGuidToBytes(m_uuid, bytes);
    out.insert(QStringLiteral("uuid"),
               QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), 16).toHex()));
    QJsonArray spans;
    for (POSITION pos = m_spans.GetHeadPosition(); pos;) {
        QJsonObject s;
        GetNext(pos)->Dump(s);
        spans.append(s);
    }
    out.insert(QStringLiteral("spans"), spans);
}

gePoint3 vdContour::StartPoint3D() const
{
    return IsEmpty() ? s_invalidPoint3 : GetFirstSpan()->StartPoint3D();
}

gePoint2 vdContour::StartPoint2D() const
{
    return StartPoint3D().XY();
}

gePoint3 vdContour::EndPoint3D() const
{
    return IsEmpty() ? s_invalidPoint3 : GetLastSpan()->EndPoint3D();
}

gePoint2 vdContour::EndPoint2D() const
{
    return EndPoint3D().XY();
}

vdSpan* vdContour::GetSpan(int index) const
{
    const POSITION pos = m_spans.FindIndex(index);
    return pos ? GetAt(pos) : nullptr;
}

// Gives 0 for a span that is not in the list as well as for the first one, so the caller must know
// that it belongs here.
int vdContour::IndexOf(const vdSpan* span) const
{
    int index = 0;
    for (POSITION pos = m_spans.GetHeadPosition(); pos; ++index)
        if (GetNext(pos) == span)
            return index;
    return 0;
}

// After the last span pos wraps to the head instead of becoming null, so a loop has to end by
// count or by comparing positions.
vdSpan* vdContour::GetNextCircular(POSITION& pos) const
{
    vdSpan* s = GetNext(pos);
    if (!pos)
        pos = m_spans.GetHeadPosition();
    return s;
}

vdSpan* vdContour::GetPrevCircular(POSITION& pos) const
{
    vdSpan* s = GetPrev(pos);
    if (!pos)
        pos = m_spans.GetTailPosition();
    return s;
}

bool vdContour::IsClosed() const
{
    if (m_spans.IsEmpty())
        return false;
    // A single span is closed only as a Point, whatever m_forcedOpen says. For more spans the ends
    // must meet tightly: a tolerance of 0.001 allows 1e-7 here, while MoveTo accepts 0.001.
    if (m_spans.GetCount() == 1)
        return GetFirstSpan()->Type() == Point;
    if (m_forcedOpen)
        return false;
    return GetFirstSpan()->StartPoint3D().IsCoincident(GetLastSpan()->EndPoint3D(), m_tolerance * 0.0001);
}

bool vdContour::IsSinglePoint() const
{
    return m_spans.GetCount() == 1 && GetFirstSpan()->Type() == Point;
}

bool vdContour::ContainsBeziers() const
{
    for (POSITION pos = m_spans.GetHeadPosition(); pos;)
        if (GetNext(pos)->IsBezierType())
            return true;
    return false;
}

bool vdContour::ContainsArcs() const
{
    for (POSITION pos = m_spans.GetHeadPosition(); pos;)
        if (GetNext(pos)->IsArcType())
            return true;
    return false;
}

// Four spans are tiny when fewer than two have a listed type: one line and three others give kept
// = 1. A single span is judged by its chord; other counts, 0 included, are not tiny.
bool vdContour::IsTiny() const
{
    if (m_spans.GetCount() == 4) {
        int kept = 0;
        for (POSITION pos = m_spans.GetHeadPosition(); pos;) {
            const vdSpanType t = GetNext(pos)->Type();
            if (t == Arc || t == NormalLine || t == LeadInArc || t == LeadOutArc || t == OvercutArc)
                ++kept;
        }
        return kept < 2;
    }
    if (m_spans.GetCount() == 1)
        return GetFirstSpan()->ChordLength() < m_tolerance;
    return false;
}

bool vdContour::AddLine(const gePoint3& from, const gePoint3& to)
{
    return AppendLine(from, to, NormalLine);
}

bool vdContour::AddArc(const gePoint3& from, const gePoint3& to, double bulge, double)
{
    return AppendArc(from, to, bulge, Arc);
}

bool vdContour::IsAtCurrentPoint(const gePoint3& p)
{
    // An unset point is refused before the empty test, so an empty contour accepts only points
    // that are set.
    if (p.x == DBL_MAX || p.y == DBL_MAX || p.z == DBL_MAX)
        return false;
    if (IsEmpty())
        return true;
    return p.IsCoincident(GetLastSpan()->EndPoint3D(), m_tolerance);
}

// Places a point only in an empty contour; otherwise it changes nothing and reports whether p is
// within tolerance of the end.
bool vdContour::MoveTo(const gePoint3& p)
{
    if (IsEmpty())
        return AppendPoint(p);
    return p.IsCoincident(GetLastSpan()->EndPoint3D(), m_tolerance);
}

fwArchive& operator>>(fwArchive& ar, vdContour*& contour)
{
    // Overwrites the pointer without deleting what it held.
    contour = ar.ReadObjectOf<vdContour>();
    return ar;
}
