/*
 * Maps flat toolpath points onto a turn round a rotary axis, using one state record shared by the
 * whole process. SetRotaryWrap fills that record from a diameter or a material block, and
 * WrapPoint reads it to trade X or Y for an angle. WrapPointToCartesian carries on from there to a
 * point in space.
 */
#include "machining/mcRotaryWrap.h"

#include "machining/mcMaterialBlock.h"

#include <cmath>
#include <numbers>

namespace {

mcRotaryWrapState s_wrap;

constexpr double kDegToRad = std::numbers::pi / 180.0;

void SwitchOff()
{
    s_wrap = mcRotaryWrapState();
}

} // namespace

const mcRotaryWrapState& GetRotaryWrap()
{
    return s_wrap;
}

int GetRotaryWrapMode()
{
    return s_wrap.mode;
}

float GetRotaryWrapCircumference()
{
    return s_wrap.circumference;
}

float GetRotaryAxisHeight()
{
    return s_wrap.axisHeight;
}

bool IsRotaryWrapActive()
{
    return s_wrap.mode != RW_OFF && s_wrap.circumference > 0.00001f;
}

bool SetRotaryWrap(int mode, const mcMaterialBlock* block, double diameter)
{
    const bool haveDiameter = diameter > 0.0;
    if (haveDiameter)
        s_wrap.circumference = float(diameter * std::numbers::pi);
    if (mode == RW_OFF) {
        SwitchOff();
        return true;
    }
    if (mode != RW_WRAP_X && mode != RW_WRAP_Y) {
        SwitchOff();
        return false;
    }
    s_wrap.mode = mode;
    const bool haveBlock = block && !block->IsUnset();
    const double thickness = haveBlock ? block->GetThickness() : 0.0;
    // A block 20 thick gives 2 x 20 x pi = 125.66. Without a usable block the result is 0, which
    // leaves the mode on but makes WrapPoint fail.
    if (!haveDiameter)
        s_wrap.circumference = float(2.0 * thickness * std::numbers::pi);
    double height = 0.0;
    if (block) {
        switch (block->GetZOrigin()) {
        case Z_TOP:
            height = thickness;
            break;
        case Z_CENTRE:
            height = thickness / 2.0;
            break;
        default:
            height = 0.0;
            break;
        }
    }
    s_wrap.axisHeight = float(height);
    return true;
}

bool UpdateRotaryWrap(const mcMaterialBlock* block)
{
    // Diameter 0 lets the block's thickness decide again, replacing a circumference that came from
    // a diameter.
    return SetRotaryWrap(s_wrap.mode, block, 0.0);
}

void ResetRotaryWrap()
{
    SwitchOff();
}

bool WrapPoint(mcMovePoint* p)
{
    if (!p)
        return false;
    if (s_wrap.mode == RW_OFF)
        return true;
    // Written as a negation so that NaN is refused along with 0 before the division.
    if (!(s_wrap.circumference > 0.0f))
        return false;
    const double c = double(s_wrap.circumference);
    if (s_wrap.mode == RW_WRAP_X) {
        // With a circumference of 100, x = 25 becomes A = 90.
        p->a = float(double(p->x) / c * 360.0);
        p->x = 0.0f;
    } else {
        p->a = float(double(p->y) / c * 360.0 + 90.0);
        p->y = 0.0f;
    }
    p->z = float(double(p->z) + double(s_wrap.axisHeight));
    return true;
}

gePoint3 RotaryToCartesian(double axial, double radius, double angleDegrees)
{
    const double a = (angleDegrees + 90.0) * kDegToRad;
    // Angle 0 gives (0, axial, radius), straight above the axis; angle 90 gives (radius, axial,
    // 0).
    return gePoint3(-std::cos(a) * radius, axial, std::sin(a) * radius);
}

bool WrapPointToCartesian(mcMovePoint* p)
{
    if (!p)
        return false;
    // WrapPoint also returns true while wrapping is off, so without this test a flat point would
    // be turned by its own z and a.
    if (s_wrap.mode == RW_OFF)
        return true;
    if (!WrapPoint(p))
        return false;
    const double r = double(p->z);
    const double angle = double(p->a);
    if (s_wrap.mode == RW_WRAP_Y) {
        // WrapPoint has already added the 90 degrees in this mode, so y = 0 ends up at (x, 0, r).
        const double a = angle * kDegToRad;
        p->y = float(-std::cos(a) * r);
        p->z = float(std::sin(a) * r);
    } else {
        const gePoint3 q = RotaryToCartesian(double(p->y), r, angle);
        p->x = float(q.x);
        p->y = float(q.y);
        p->z = float(q.z);
    }
    p->a = 0.0f;
    return true;
}
