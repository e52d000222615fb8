/*
 * Moves a stored position along a contour by arc length and finds the position nearest to a point.
 * The state is a span index and a parameter, where a negative index means invalid. A move converts
 * the parameter to a share of the span's length, uses up the distance span by span, and converts
 * the remainder back to a parameter on the span where it lands. Members are written only when a
 * result is known, so a refused request keeps the old position.
 */
#include "geometry/vdContourCarriage.h"

#include "geometry/vdContour.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <QJsonObject>

#include <algorithm>
#include <cmath>

FW_IMPLEMENT_SERIAL(vdContourCarriage, fwObject, 1)

namespace {

double Clamp01(double t)
{
    return std::clamp(t, 0.0, 1.0);
}

// The position of the span at the index, or null.
POSITION PositionAt(const vdContour* c, int index)
{
    if (index < 0)
        return nullptr;
    POSITION pos = c->GetHeadPosition();
    for (int i = 0; i < index && pos; ++i)
        pos = pos->next;
    // Null here means the index lies past the last span, which can happen when the contour has
    // changed or is another one.
    return pos;
}

} // namespace

vdContourCarriage::vdContourCarriage() = default;

vdContourCarriage::vdContourCarriage(const vdContourCarriage& other)
    : fwObject(other), m_spanIndex(other.m_spanIndex), m_parameter(other.m_parameter)
{
}

vdContourCarriage& vdContourCarriage::operator=(const vdContourCarriage& other)
{
    m_spanIndex = other.m_spanIndex;
    m_parameter = other.m_parameter;
    return *this;
}

vdContourCarriage::vdContourCarriage(const vdContour* contour, const gePoint2& p)
{
    // The members already hold their invalid defaults, so an update that finds nothing leaves the
    // carriage invalid.
    UpdatePosition(contour, p);
}

vdContourCarriage::vdContourCarriage(int spanIndex, double parameter)
{
    // Written as a negated range test so that a parameter that is not a number is refused too.
    if (spanIndex < 0 || !(parameter >= 0.0 && parameter <= 1.0))
        return;
    m_spanIndex = spanIndex;
    m_parameter = parameter;
}

vdContourCarriage::~vdContourCarriage() = default;

gePoint2 vdContourCarriage::Position(const vdContour* contour) const
{
    if (!contour || contour->IsEmpty() || IsInvalid())
        return gePoint2();
    const vdSpan* s = contour->GetSpan(m_spanIndex);
    if (!s)
        return gePoint2();
    return s->PointAtParameter(m_parameter, contour->GetTolerance());
}

gePoint2 vdContourCarriage::UpdatePosition(const vdContour* contour, const gePoint2& p)
{
    if (!contour || contour->IsEmpty() || p.IsInvalid())
        return gePoint2();
    int index = -1;
    double t = 0.0;
    const gePoint2 q = contour->FindClosestPoint(p, &index, &t, 0.0);
    if (index < 0 || q.IsInvalid())
        return gePoint2();
    m_spanIndex = index;
    m_parameter = Clamp01(t);
    return q;
}

bool vdContourCarriage::Move(const vdContour* contour, double distance)
{
    if (!contour || contour->IsEmpty() || IsInvalid() || std::isnan(distance))
        return false;
    if (distance == 0.0)
        return true;
    // Both directions take a distance of 0 or more, hence the sign change.
    return distance > 0.0 ? MoveForward(contour, distance) : MoveBackward(contour, -distance);
}

bool vdContourCarriage::MoveForward(const vdContour* contour, double distance)
{
    if (!contour || contour->IsEmpty() || IsInvalid() || std::isnan(distance) || distance < 0.0)
        return false;
    if (distance == 0.0)
        return true;
    POSITION pos = PositionAt(contour, m_spanIndex);
    if (!pos)
        return false;
    const bool closed = contour->IsClosed();
    const double tol = contour->GetTolerance();
    const int spans = contour->Count();
    const vdSpan* span = vdContour::GetAt(pos);
    double length = span->GetLength(tol);
    // Distances are measured along the span; its parameter is not proportional to length on curves.
    const double share = span->LengthFractionAtParameter(m_parameter, tol);
    // With length 10 and share 0.3, 7 lies ahead: a distance of 5 ends at share 0.8 on this span,
    // and a distance of 12 leaves 5 for the following spans.
    const double ahead = length * (1.0 - share);
    // The distance is above 0 here, so passing this test also means the length is not 0 and can be
    // divided by.
    if (distance <= ahead) {
        m_parameter = Clamp01(span->ParameterAtLengthFraction(share + distance / length, tol));
        return true;
    }
    double left = distance - ahead;
    int index = m_spanIndex;
    // The bound ends the walk on a closed contour whose spans have no length, or for an infinite
    // distance. With four spans of length 10 and a start halfway along one, the farthest reach is
    // 5 + 8 x 10 = 85.
    for (int steps = 1; steps <= 2 * spans; ++steps) {
        pos = pos->next;
        ++index;
        if (!pos) {
            // The carriage is placed on the end even when the answer is false, unlike the other
            // false returns. At a tolerance of 0.01 an overshoot of 0.05 is true and one of 0.2 is
            // false.
            if (!closed) {
                m_spanIndex = spans - 1;
                m_parameter = 1.0;
                return left < 10.0 * tol;
            }
            pos = contour->GetHeadPosition();
            index = 0;
        }
        span = vdContour::GetAt(pos);
        length = span->GetLength(tol);
        // A move ending exactly on a joint stays on the span it came along, at its end, rather
        // than at the start of the next.
        if (left <= length) {
            m_spanIndex = index;
            m_parameter = Clamp01(span->ParameterAtLengthFraction(left / length, tol));
            return true;
        }
        left -= length;
    }
    return false;
}

bool vdContourCarriage::MoveBackward(const vdContour* contour, double distance)
{
    if (!contour || contour->IsEmpty() || IsInvalid() || std::isnan(distance) || distance < 0.0)
        return false;
    if (distance == 0.0)
        return true;
    POSITION pos = PositionAt(contour, m_spanIndex);
    if (!pos)
        return false;
    const bool closed = contour->IsClosed();
    const double tol = contour->GetTolerance();
    const int spans = contour->Count();
    const vdSpan* span = vdContour::GetAt(pos);
    double length = span->GetLength(tol);
    const double share = span->LengthFractionAtParameter(m_parameter, tol);
    // Mirrors the forward move: with length 10 and share 0.3, 3 lies behind, so a distance of 2
    // ends at share 0.1.
    const double behind = length * share;
    if (distance <= behind) {
        m_parameter = Clamp01(span->ParameterAtLengthFraction(share - distance / length, tol));
        return true;
    }
    double left = distance - behind;
    int index = m_spanIndex;
    for (int steps = 1; steps <= 2 * spans; ++steps) {
        pos = pos->prev;
        --index;
        if (!pos) {
            if (!closed) {
                m_spanIndex = 0;
                m_parameter = 0.0;
                return left < 10.0 * tol;
            }
            // Going back past the first span continues on the last one, and the index must follow
            // the list position.
            pos = contour->GetTailPosition();
            index = spans - 1;
        }
        span = vdContour::GetAt(pos);
        length = span->GetLength(tol);
        if (left <= length) {
            m_spanIndex = index;
            // The remainder is measured from the span's end: 4 left on a length of 10 gives share
            // 0.6. A move ending exactly on a joint gets the start of this span.
            m_parameter = Clamp01(span->ParameterAtLengthFraction(1.0 - left / length, tol));
            return true;
        }
        left -= length;
    }
    return false;
}

void vdContourCarriage::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        // Reading takes the values in this same order and with these widths.
        ar << int32_t(1) << m_spanIndex << m_parameter;
        return;
    }
    const int32_t version = ar.ReadInt32();
    if (version > 1 || version < 0)
        throw fwTextException("vdContourCarriage::Serialize - wrong version");
    // Both values go into locals first, so an exception leaves the carriage as it was.
    const int32_t index = ar.ReadInt32();
    const double parameter = ar.ReadDouble();
    if (!std::isfinite(parameter))
        throw fwTextException("vdContourCarriage::Serialize - invalid parameter");
    // Any negative index becomes -1 and keeps its parameter as read. With a valid index the
    // parameter is limited, so index 3 with 1.2 becomes 3 with 1.0.
    m_spanIndex = index < 0 ? -1 : index;
    m_parameter = index < 0 ? parameter : Clamp01(parameter);
}

void vdContourCarriage::Dump(QJsonObject& out) const
{
    out.insert(QStringLiteral("class"), QStringLiteral("vdContourCarriage"));
    out.insert(QStringLiteral("spanIndex"), m_spanIndex);
    out.insert(QStringLiteral("parameter"), m_parameter);
}
