/*
 * Turns mouse drags into a running orientation. MouseDown stores the normalised start point;
 * during the drag MouseMove multiplies the rotation between the start and current points into the
 * orientation and makes the current point the next start. SetWindowRect has to come before mouse
 * input, because Normalise divides by the window's width and height, which start at zero.
 */
#include "view3d/CBallController.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDegree = 0.017453292519943295f;

} // namespace

CBallController::CBallController(float radius, const bcUnitQuaternion& orientation)
    : m_orientation(orientation), m_radius(std::clamp(radius, 0.1f, 1.0f))
{
}

CBallController::~CBallController() = default;

void CBallController::SetWindowRect(int left, int top, int right, int bottom)
{
    m_windowWidth = float(right - left);
    m_windowHeight = float(bottom - top);
}

bcVector3 CBallController::Normalise(int px, int py) const
{
    return {(2.0f * float(px) - m_windowWidth) / m_windowWidth, (m_windowHeight - 2.0f * float(py)) / m_windowHeight,
            0.0f};
}

void CBallController::MouseDown(int px, int py)
{
    const bcVector3 c = Normalise(px, py);
    m_dragStartX = c.x;
    m_dragStartY = c.y;
    m_dragging = true;
}

void CBallController::MouseUp(int, int)
{
    m_dragging = false;
}

bcVector3 CBallController::MapToSphere(float nx, float ny) const
{
    const float r2 = m_radius * m_radius;
    const float e = nx * nx + ny * ny;
    // Sphere and hyperbola meet at e = r2 / 2, where both give radius / sqrt(2), so the depth has
    // no jump. The centre takes the sphere branch, which avoids dividing by zero.
    const float z = e < r2 / 2.0f ? std::sqrt(r2 - e) : r2 / (2.0f * std::sqrt(e));
    return {nx, ny, z};
}

bcUnitQuaternion CBallController::RotationFromPoints(const bcVector3& p, const bcVector3& q) const
{
    bcVector3 axis = q.Cross(p);
    bcVector3::ReplaceIfNull(axis, bcVector3(1.0f, 0.0f, 0.0f));
    // Half the chord over the radius is the sine of half the angle: a chord of 0.8 at radius 0.8
    // gives 0.5, so 60 degrees. Points on the hyperbola can lie further apart than the diameter,
    // hence the clamp.
    const float t = std::clamp((p - q).Length() / (2.0f * m_radius), -1.0f, 1.0f);
    return bcUnitQuaternion(2.0f * std::asin(t), axis);
}

void CBallController::MouseMove(int px, int py)
{
    if (!m_dragging)
        return;
    const bcVector3 c = Normalise(px, py);
    const bcVector3 p = MapToSphere(m_dragStartX, m_dragStartY);
    const bcVector3 q = MapToSphere(c.x, c.y);
    m_orientation.Multiply(RotationFromPoints(p, q));
    m_dragStartX = c.x;
    m_dragStartY = c.y;
}

void CBallController::SetOrientation(const bcUnitQuaternion& q)
{
    m_orientation = q;
    m_dragging = false;
    m_dragStartX = 0.0f;
    m_dragStartY = 0.0f;
}

void CBallController::GetMatrix(float m[16]) const
{
    m_orientation.GetMatrix(m);
}

bcUnitQuaternion CBallController::PlanOrientation()
{
    return bcUnitQuaternion(0.0f, bcVector3(1, 0, 0));
}

bcUnitQuaternion CBallController::IsoOrientation()
{
    // Rotations do not commute, so the order of the three factors is part of the view.
    bcUnitQuaternion q(-15.0f * kDegree, bcVector3(0, 0, 1));
    q.Multiply(bcUnitQuaternion(34.0f * kDegree, bcVector3(1, 0, 0)));
    q.Multiply(bcUnitQuaternion(-10.0f * kDegree, bcVector3(0, 1, 0)));
    return q;
}

bcUnitQuaternion CBallController::AlongXOrientation()
{
    bcUnitQuaternion q(90.0f * kDegree, bcVector3(1, 0, 0));
    q.Multiply(bcUnitQuaternion(-90.0f * kDegree, bcVector3(0, 1, 0)));
    return q;
}

bcUnitQuaternion CBallController::AlongYOrientation()
{
    return bcUnitQuaternion(90.0f * kDegree, bcVector3(1, 0, 0));
}
