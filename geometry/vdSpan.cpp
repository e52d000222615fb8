/*
 * Holds what spans have in common, two 3D end points and a type integer, and builds general
 * services on a few virtual methods. Lengths and point lists come from Polygonize, with small
 * callbacks that keep their state behind the user pointer; length shares come from sampling
 * PointAtParameter. A derived class that overrides those two therefore gets the services as well.
 * The base versions of the curve queries give the answers of a point span.
 */
#include "geometry/vdSpan.h"

#include "geometry/geArchive.h"
#include "geometry/geFunctions.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwPacked.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

FW_IMPLEMENT_SERIAL(vdSpan, fwObject, 1)

namespace {

QJsonArray PointArray(const gePoint3& p)
{
    return QJsonArray{p.x, p.y, p.z};
}

// Running state of AddLength. prev holds nothing useful until the kind 0 call, so the walk has to
// report the start first.
struct LengthSum
{
    gePoint3 prev;
    double length = 0.0;
};

bool AddLength(const gePoint3& p, int kind, const vdSpan*, int, void* user)
{
    LengthSum* sum = static_cast<LengthSum*>(user);
    // Only x and y count: from (0,0,0) to (3,4,12) this adds 5, whereas ChordLength gives 13.
    if (kind != 0)
        sum->length += std::sqrt(DistBetweenPointsSq(sum->prev.XY(), p.XY()));
    sum->prev = p;
    return true;
}

// State of the two collectors. The vector is borrowed and only appended to, so added counts this
// walk's points and not the vector's size.
template <class Point> struct PointCollector
{
    std::vector<Point>* out;
    bool withStart;
    int added = 0;
};

bool Collect2(const gePoint3& p, int kind, const vdSpan*, int, void* user)
{
    auto* c = static_cast<PointCollector<gePoint2>*>(user);
    if (kind != 0 || c->withStart) {
        c->out->push_back(p.XY());
        ++c->added;
    }
    return true;
}

bool Collect3(const gePoint3& p, int kind, const vdSpan*, int, void* user)
{
    auto* c = static_cast<PointCollector<gePoint3>*>(user);
    if (kind != 0 || c->withStart) {
        c->out->push_back(p);
        ++c->added;
    }
    return true;
}

} // namespace

vdSpan::vdSpan() : m_type(Undefined) {}

vdSpan::vdSpan(const gePoint3& p) : m_type(Point), m_start(p), m_end(p) {}

vdSpan::vdSpan(const gePoint3& start, const gePoint3& end, int32_t type) : m_type(type), m_start(start), m_end(end) {}

vdSpan::~vdSpan() = default;

double vdSpan::ChordLength() const
{
    return std::sqrt(DistBetweenPointsSq(m_start, m_end));
}

// Serialize asks this through virtual dispatch, so a derived class must override it to have its
// own codes read back.
bool vdSpan::AcceptsTypeCode(int32_t code) const
{
    return code == Point;
}

void vdSpan::Serialize(fwArchive& ar)
{
    // The version, the type code and both end points: one run of 56 bytes.
    constexpr size_t kBytes = 4 + 4 + 6 * 8;
    if (ar.IsStoring()) {
        fwPackedWriter<kBytes> out;
        out.Put(int32_t(2));
        out.Put(m_type);
        for (const gePoint3* p : {&m_start, &m_end}) {
            out.Put(p->x);
            out.Put(p->y);
            out.Put(p->z);
        }
        ar.Write(out.Data(), out.Size());
        return;
    }
    uint8_t bytes[kBytes];
    ar.Read(bytes, sizeof bytes);
    fwPackedReader in(bytes);
    const int32_t version = in.Take<int32_t>();
    if (version == 1)
        throw fwTextException("vdSpan::Serialize - unsupported version");
    // Version 0 passes both tests and is read with the same layout as version 2.
    if (version > 2 || version < 0)
        throw fwTextException("vdSpan::Serialize - wrong version");
    const int32_t type = in.Take<int32_t>();
    gePoint3 start;
    gePoint3 end;
    for (gePoint3* p : {&start, &end}) {
        // x and y are taken into locals first because C++ leaves the order of argument evaluation
        // open; three Take calls inside Set could mix up the coordinates.
        const double x = in.Take<double>();
        const double y = in.Take<double>();
        p->Set(x, y, in.Take<double>());
    }
    // Code everywhere decides by the type code what a span is: a code that does not belong to the class
    // would make that code read fields the object does not have.
    if (!AcceptsTypeCode(type & 0xFF))
        throw fwArchiveException(fwArchiveException::badClass,
                                 "vdSpan::Serialize - type code " + std::to_string(type & 0xFF) +
                                     " does not belong to class " + GetRuntimeClass()->m_name);
    // Assigned only after the checks, so a refused record leaves the span as it was. Flag bits are
    // kept although only the low byte was checked.
    m_type = type;
    m_start = start;
    m_end = end;
}

void vdSpan::DumpBase(QJsonObject& out) const
{
    out.insert(QStringLiteral("class"), QString::fromLatin1(GetRuntimeClass()->m_name));
    out.insert(QStringLiteral("type"), int(m_type & 0xFF));
    // A corner arc of type 0x100 is dumped as type 0 with flags 256; without flags the key is left
    // out.
    if (m_type & ~0xFF)
        out.insert(QStringLiteral("flags"), int(m_type & ~0xFF));
    out.insert(QStringLiteral("start"), PointArray(m_start));
    out.insert(QStringLiteral("end"), PointArray(m_end));
}

void vdSpan::Dump(QJsonObject& out) const
{
    DumpBase(out);
}

vdSpan* vdSpan::Clone() const
{
    // A derived class that does not override Clone gets null here unless its type is 5, and a
    // failed allocation gives null too, so callers must test the result.
    if (m_type != Point)
        return nullptr;
    return new (std::nothrow) vdSpan(m_start);
}

bool vdSpan::SplitAtParameter(double, vdSpan** first, vdSpan** second) const
{
    if (first)
        *first = nullptr;
    if (second)
        *second = nullptr;
    return false;
}

namespace {
// Gives 65 samples, the start included. Both conversions below must use the same table to stay
// inverse to each other, and each call rebuilds it.
constexpr int kLengthSteps = 64;

// The cumulative 2D lengths at the parameters i / kLengthSteps; false when the span has no length.
bool CumulativeLengths(const vdSpan& span, double tol, double (&at)[kLengthSteps + 1])
{
    at[0] = 0.0;
    gePoint2 prev = span.PointAtParameter(0.0, tol);
    for (int i = 1; i <= kLengthSteps; ++i) {
        const gePoint2 p = span.PointAtParameter(double(i) / kLengthSteps, tol);
        const double d = std::sqrt(DistBetweenPointsSq(prev, p));
        // A step that is not finite adds nothing, so one bad sample cannot turn all later sums
        // into NaN, and the table never decreases.
        at[i] = at[i - 1] + (std::isfinite(d) ? d : 0.0);
        prev = p;
    }
    return at[kLengthSteps] > 0.0;
}
} // namespace

double vdSpan::LengthFractionAtParameter(double t, double tol) const
{
    // The negated test sends NaN to 0 as well.
    if (!(t > 0.0))
        return 0.0;
    if (t >= 1.0)
        return 1.0;
    double at[kLengthSteps + 1];
    // Without a measurable length the parameter itself is the answer, which also avoids dividing
    // by a zero total.
    if (m_type == Point || !CumulativeLengths(*this, tol, at))
        return t;
    const double x = t * kLengthSteps;
    // The limit keeps i + 1 inside the table. For t = 0.3, x is 19.2, so the result lies 0.2 of
    // the way from at[19] to at[20].
    const int i = std::min(int(x), kLengthSteps - 1);
    return (at[i] + (x - i) * (at[i + 1] - at[i])) / at[kLengthSteps];
}

double vdSpan::ParameterAtLengthFraction(double s, double tol) const
{
    if (!(s > 0.0))
        return 0.0;
    if (s >= 1.0)
        return 1.0;
    double at[kLengthSteps + 1];
    if (m_type == Point || !CumulativeLengths(*this, tol, at))
        return s;
    const double want = s * at[kLengthSteps];
    int i = 0;
    // Finds the first step whose end reaches the wanted length. If the first 32 steps cover 3
    // evenly and the last 32 cover 1, s = 0.75 wants 3, stops at i = 31 with within = 1, and gives
    // 32 / 64 = 0.5.
    while (i < kLengthSteps - 1 && at[i + 1] < want)
        ++i;
    const double step = at[i + 1] - at[i];
    // A step of zero length has no inner position, so its start is taken instead of dividing by
    // zero.
    const double within = step > 0.0 ? (want - at[i]) / step : 0.0;
    return (i + std::clamp(within, 0.0, 1.0)) / kLengthSteps;
}

bool vdSpan::SplitAtEnd(double t, vdSpan** first, vdSpan** second, bool& result) const
{
    result = false;
    // Settled as a failure before anything is written, so an output that was given keeps its old
    // value.
    if (!first || !second)
        return true;
    *first = nullptr;
    *second = nullptr;
    if (t <= 0.0) {
        *second = Clone();
        // Clone is virtual, so the piece has the derived class; a null clone makes the split
        // settled but failed.
        result = *second != nullptr;
        return true;
    }
    if (t >= 1.0) {
        *first = Clone();
        result = *first != nullptr;
        return true;
    }
    return false;
}

bool vdSpan::Polygonize(vdPolygonizeCallback, void*, bool, double) const
{
    return false;
}

bool vdSpan::Reverse()
{
    // The type stays: a reversed lead-in line is still a lead-in. A class with further
    // direction-dependent data has to reverse that itself.
    std::swap(m_start, m_end);
    return true;
}

double vdSpan::GetLength(double tol) const
{
    if (m_type == Point)
        return 0.0;
    LengthSum sum;
    // A walk that fails or is stopped gives 0, not the partial sum.
    if (!Polygonize(AddLength, &sum, false, tol > 0.0 ? tol : 0.01))
        return 0.0;
    return sum.length;
}

bool vdSpan::Transform(const geMatrix3& m)
{
    // Only the end points move, so a class with more geometry must transform the rest in its own
    // override.
    const gePoint2 s = m * StartPoint2D();
    const gePoint2 e = m * EndPoint2D();
    m_start.x = s.x;
    m_start.y = s.y;
    m_end.x = e.x;
    m_end.y = e.y;
    return true;
}

double vdSpan::ClosestDistSq(const gePoint2&, double*, gePoint2*, double) const
{
    // param and closest are not written here, so a caller must look at the distance before using
    // them.
    return DBL_MAX;
}

gePoint2 vdSpan::PointAtParameter(double, double) const
{
    return gePoint2();
}

void vdSpan::SetStartPoint2D(const gePoint2& p)
{
    // z keeps its old value; SetStartPoint3D replaces it as well.
    m_start.x = p.x;
    m_start.y = p.y;
}

void vdSpan::SetStartPoint3D(const gePoint3& p)
{
    m_start = p;
}

void vdSpan::SetEndPoint2D(const gePoint2& p)
{
    m_end.x = p.x;
    m_end.y = p.y;
}

void vdSpan::SetEndPoint3D(const gePoint3& p)
{
    m_end = p;
}

int vdSpan::NumberOfControlPoints() const
{
    return 0;
}

gePoint2 vdSpan::GetControlPointPosition(int) const
{
    return gePoint2();
}

bool vdSpan::MoveControlPoint(int, const gePoint2&)
{
    return false;
}

bool vdSpan::IsFreeform(int) const
{
    return false;
}

geVector2 vdSpan::StartVector(bool) const
{
    return geVector2();
}

geVector2 vdSpan::EndVector(bool) const
{
    return geVector2();
}

int vdSpan::GetNumberOfSnapPoints() const
{
    return 1;
}

void vdSpan::GetSnapPoint(int, double tol, vdSnapPoint* out) const
{
    if (!out)
        return;
    out->type = vdSnapPoint::spanMidPoint;
    // 0.5 is a parameter and not a length share, so on a curve of uneven speed the point is not
    // half way along.
    out->position = PointAtParameter(0.5, tol);
}

int vdSpan::GetPolygonPoints(std::vector<gePoint2>& out, double tol, bool withStart) const
{
    // tol is passed on as given, without the 0.01 fallback of GetLength. When chaining spans,
    // asking for the start only on the first avoids doubled vertices: three joined lines give 2 +
    // 1 + 1 = 4 points.
    PointCollector<gePoint2> c{&out, withStart};
    Polygonize(Collect2, &c, false, tol);
    return c.added;
}

int vdSpan::GetPolygonPoints(std::vector<gePoint3>& out, double tol, bool withStart) const
{
    PointCollector<gePoint3> c{&out, withStart};
    // The callback casts the user pointer back unchecked, so Collect3 must be paired with a
    // gePoint3 collector and Collect2 with a gePoint2 one.
    Polygonize(Collect3, &c, false, tol);
    return c.added;
}
