/*
 * Builds one polyline from points fed in one at a time. AddPoint refuses, starts, extends or
 * closes it, judging distances by the shared m_pick, and in smooth mode AppendPoint re-smooths the
 * curve as it grows. The curve being drawn sits in m_polyline; a closing point moves it through
 * Finish into m_finished, where it waits until TakeFinished, the next closing point or Reset. The
 * snap tests and TipText only read this state.
 */
#include "forms/fmPolylineBuilder.h"

#include "drawing/vcCadPolyline.h"
#include "geometry/geVector2.h"
#include "geometry/vdContour.h"
#include "util/utFormat.h"

#include <cmath>

fmPolylineBuilder::fmPolylineBuilder(int mode) : m_mode(mode) {}

fmPolylineBuilder::~fmPolylineBuilder() = default;

bool fmPolylineBuilder::HasPoints() const
{
    return m_polyline && !m_polyline->IsEmpty();
}

bool fmPolylineBuilder::HasTwoPoints() const
{
    return HasPoints() && !m_polyline->IsSinglePoint();
}

gePoint2 fmPolylineBuilder::GetEndPoint() const
{
    if (!HasPoints())
        return gePoint2();
    return m_polyline->GetContourConst()->EndPoint2D();
}

bool fmPolylineBuilder::IsNearStartPoint(const gePoint2& p, gePoint2* start) const
{
    if (!HasTwoPoints() || p.IsInvalid())
        return false;
    const gePoint2 s = m_polyline->GetContourConst()->StartPoint2D();
    // Written as a negated less-than so that a NaN distance counts as not near.
    if (!((p - s).Length() < m_pick))
        return false;
    if (start)
        *start = s;
    return true;
}

bool fmPolylineBuilder::SnapToStartPointY(const gePoint2& p, gePoint2& out) const
{
    if (!HasPoints() || p.IsInvalid())
        return false;
    const gePoint2 s = m_polyline->GetContourConst()->StartPoint2D();
    if (!(std::fabs(p.y - s.y) < m_pick))
        return false;
    out = gePoint2(p.x, s.y);
    return true;
}

bool fmPolylineBuilder::SnapToStartPointX(const gePoint2& p, gePoint2& out) const
{
    if (!HasPoints() || p.IsInvalid())
        return false;
    const gePoint2 s = m_polyline->GetContourConst()->StartPoint2D();
    if (!(std::fabs(p.x - s.x) < m_pick))
        return false;
    out = gePoint2(s.x, p.y);
    return true;
}

void fmPolylineBuilder::AppendPoint(const gePoint2& p)
{
    if (m_mode == kSmooth) {
        m_polyline->AddBezierPoint(p);
        SmoothCurve();
    } else {
        m_polyline->AddPoint(p);
    }
}

void fmPolylineBuilder::SmoothCurve()
{
    // A single span has no join to smooth, so smoothing starts with the second span.
    if (m_mode != kSmooth || !HasTwoPoints() || m_polyline->GetSpanCount() <= 1)
        return;
    m_polyline->GetContour()->SmoothBezierJoins();
    m_polyline->InvalidateBounds();
}

fmPolylineBuilder::AddResult fmPolylineBuilder::AddPoint(const gePoint2& p)
{
    if (p.IsInvalid())
        return kRefused;
    if (!m_polyline || m_polyline->IsEmpty()) {
        m_polyline = std::make_unique<vcCadPolyline>();
        m_polyline->AddPoint(p);
        return kStarted;
    }
    if ((p - GetEndPoint()).Length() < m_pick)
        return kRefused;
    gePoint2 start;
    // With points (0,0) and (10,0) and a pick distance of 0.4, a click at (0.1,0.2) is 0.22 from
    // the start, so the closing span ends at exactly (0,0).
    if (IsNearStartPoint(p, &start)) {
        AppendPoint(start);
        // Finish empties m_polyline, so the next point starts a new polyline.
        m_finished = Finish();
        return kClosed;
    }
    AppendPoint(p);
    return kAdded;
}

bool fmPolylineBuilder::UndoLastPoint()
{
    if (!HasPoints())
        return false;
    if (m_polyline->IsSinglePoint()) {
        m_polyline.reset();
        return true;
    }
    // The start is copied before the reset destroys its contour; AddPoint then finds no polyline
    // and starts one from it.
    if (m_polyline->GetSpanCount() == 1) {
        const gePoint2 start = m_polyline->GetContourConst()->StartPoint2D();
        m_polyline.reset();
        AddPoint(start);
        return true;
    }
    m_polyline->GetContour()->DeleteTail();
    m_polyline->InvalidateBounds();
    return true;
}

std::unique_ptr<vcCadPolyline> fmPolylineBuilder::Finish()
{
    // Moved out before the length test, so a polyline that is too short is destroyed on return.
    std::unique_ptr<vcCadPolyline> done = std::move(m_polyline);
    if (!done || done->IsEmpty() || done->IsSinglePoint())
        return nullptr;
    return done;
}

std::unique_ptr<vcCadPolyline> fmPolylineBuilder::TakeFinished()
{
    return std::move(m_finished);
}

void fmPolylineBuilder::Reset()
{
    m_polyline.reset();
    m_finished.reset();
}

double fmPolylineBuilder::RubberAngle(double dx, double dy)
{
    if (dx == 0.0 && dy == 0.0)
        return 0.0;
    double a = std::atan2(dy, dx) * 57.29577951308232;
    if (a > 180.0)
        a -= 360.0;
    return a;
}

// Mirrors left-pointing directions onto the right and drops the sign: 150 and -150 both give 30,
// as does -30.
double fmPolylineBuilder::FoldAngle(double a)
{
    if (a > 90.0)
        return 180.0 - a;
    if (a < -90.0)
        return a + 180.0;
    if (a < 0.0)
        return -a;
    return a;
}

QString fmPolylineBuilder::TipText(const gePoint2& p, bool foldAngles, bool* left) const
{
    if (left)
        *left = false;
    if (!HasPoints())
        return QStringLiteral("X:%1\nY:%2").arg(utFormatLength(p.x), utFormatLength(p.y));
    const geVector2 v = p - GetEndPoint();
    const double a = RubberAngle(v.x, v.y);
    // Straight up or down, exactly 90 or -90, does not count as left.
    if (left)
        *left = a > 90.0 || a < -90.0;
    const double shown = foldAngles ? FoldAngle(a) : a;
    return QStringLiteral("L:%1\nA:%2").arg(utFormatLength(v.Length()), utFormatDouble(shown, 0, 1, 1));
}
