/*
 * Keeps a place on a polyline as a distance from its start, a segment and the distance within that
 * segment, and turns it into points and normals. The three values must agree: the position is the
 * start of the segment plus the part within it. Init has to come first, since the start and end
 * jumps and the getters use the curve unchecked. Move then chooses the direction, wraps or stops
 * at an end, and leaves the segment search to two helpers.
 */
#include "drawing/txtCurveWalker.h"

#include "drawing/txtBaseCurve.h"

#include <algorithm>
#include <cmath>

bool txtCurveWalker::Init(const txtBaseCurve* curve, double offset, int mode)
{
    m_curve = curve;
    m_offset = offset;
    return Reset(0.0, mode);
}

bool txtCurveWalker::Reset(double distance, int mode)
{
    if (!m_curve || m_curve->GetSegmentCount() < 1)
        return false;
    switch (mode) {
    case kStart:
        ToStart();
        break;
    case kEnd:
        ToEnd();
        break;
    case kMiddle:
        ToStart();
        Move(m_curve->GetLength() / 2.0, false);
        break;
    default:
        return false;
    }
    Move(distance, false);
    return true;
}

void txtCurveWalker::ToStart()
{
    m_segment = 0;
    m_position = 0.0;
    m_within = 0.0;
    m_normal.SetInvalid();
}

void txtCurveWalker::ToEnd()
{
    m_segment = m_curve->GetSegmentCount() - 1;
    m_position = m_curve->GetLength();
    // The end is the far end of the last segment, not a segment beyond it, so GetPoint can still
    // index both end points.
    m_within = m_curve->GetLengths()[size_t(m_segment)];
    m_normal.SetInvalid();
}

bool txtCurveWalker::MoveForwards(double target)
{
    const std::vector<double>& lengths = m_curve->GetLengths();
    double start = m_position - m_within;
    int i = m_segment;
    // A target on a joint goes to the start of the next segment, which also skips segments of no
    // length. With lengths 3 and 4, target 5 lands in segment 1, 2 within it.
    while (i < int(lengths.size()) && target >= start + lengths[size_t(i)]) {
        start += lengths[size_t(i)];
        ++i;
    }
    if (i >= int(lengths.size())) {
        ToEnd();
        return target == start;
    }
    m_segment = i;
    m_within = target - start;
    m_position = target;
    return true;
}

bool txtCurveWalker::MoveBackwards(double target)
{
    const std::vector<double>& lengths = m_curve->GetLengths();
    double start = m_position - m_within;
    int i = m_segment;
    // The strict comparison keeps a target on a joint at the start of the later segment, as the
    // forward search does.
    while (target < start) {
        --i;
        if (i < 0) {
            ToStart();
            return false;
        }
        start -= lengths[size_t(i)];
    }
    m_segment = i;
    m_within = target - start;
    m_position = target;
    return true;
}

bool txtCurveWalker::Move(double distance, bool wrap)
{
    if (distance == 0.0)
        return true;
    m_normal.SetInvalid();
    if (!m_curve || m_curve->GetSegmentCount() < 1)
        return false;
    const double length = m_curve->GetLength();
    // Written this way round, the test also refuses a length that is not a number.
    if (!(length > 0.0))
        return false;
    double target = m_position + distance;
    if (distance > 0.0) {
        if (target <= length)
            return MoveForwards(target);
        if (!wrap) {
            ToEnd();
            return false;
        }
        if (length < 1e-6)
            return false;
        target = std::fmod(target, length); // the same as taking L off until at most L
        // A whole number of turns ends at the end of the curve, not at its start: with length 10,
        // target 20 gives 10 and target 13 gives 3.
        if (target == 0.0)
            target = length;
        ToStart();
        return Move(target, false);
    }
    if (target >= 0.0)
        return MoveBackwards(target);
    if (!wrap) {
        ToStart();
        return false;
    }
    // Adding L until the target is at least 0, in one exact step however far below 0 the target lies.
    target = std::fmod(target, length);
    // With length 10, a target of -3 becomes 7, measured from the start.
    if (target < 0.0)
        target += length;
    ToStart();
    return Move(target, false);
}

geVector2 txtCurveWalker::GetNormal()
{
    const std::vector<gePoint2>& points = m_curve->GetPoints();
    const gePoint2& a = points[size_t(m_segment)];
    const gePoint2& b = points[size_t(m_segment) + 1];
    const double vx = a.x - b.x, vy = a.y - b.y;
    const double lengthSq = vx * vx + vy * vy;
    if (lengthSq < 1e-15) {
        m_normal = geVector2(0.0, 1.0);
    } else {
        const double length = std::sqrt(lengthSq);
        // The vector runs from b back to a, so a segment going right, (1, 0), yields the normal
        // (0, 1).
        m_normal = geVector2(vy / length, -vx / length);
    }
    return m_normal;
}

gePoint2 txtCurveWalker::GetPoint()
{
    const std::vector<gePoint2>& points = m_curve->GetPoints();
    const gePoint2& a = points[size_t(m_segment)];
    const gePoint2& b = points[size_t(m_segment) + 1];
    const double segmentLength = m_curve->GetLengths()[size_t(m_segment)];
    const double t = std::clamp(m_within / segmentLength, 0.0, 1.0);
    double x = a.x + t * (b.x - a.x);
    double y = a.y + t * (b.y - a.y);
    if (m_offset != 0.0) {
        const geVector2 n = GetNormal();
        x += m_offset * n.x;
        y += m_offset * n.y;
    }
    return gePoint2(x, y);
}
