#pragma once
// The process-wide rotary wrapping state: whether flat toolpaths are drawn and depth-tested as wrapped round a
// rotary axis. Wrap X wraps the X coordinate round an axis parallel to Y, wrap Y the Y coordinate round an axis
// parallel to X. The circumference is the length of flat coordinate that makes one turn; the axis height is
// added to Z to give the distance from the axis. Reset with every new document.

#include "machining/mcMoveRecord.h"

#include "geometry/gePoint3.h"

#include <cstdint>

class mcMaterialBlock;

enum mcRotaryWrapMode : int32_t
{
    RW_OFF = 0,
    RW_WRAP_X = 1,
    RW_WRAP_Y = 2,
};

struct mcRotaryWrapState
{
    int32_t mode = RW_OFF;
    float circumference = 0.0f;
    float axisHeight = 0.0f;
};

// The current state.
const mcRotaryWrapState& GetRotaryWrap();
int GetRotaryWrapMode();
float GetRotaryWrapCircumference();
float GetRotaryAxisHeight();
// Wrapping on with a circumference above 0.00001 (what the drawing and the boxes test).
bool IsRotaryWrapActive();

// A positive diameter gives a circumference of diameter x pi. Mode 0: off, zeros, true. Mode 1 or 2: set; without
// a positive diameter the circumference is 2 x thickness x pi (the thickness as the radius; 0 for an unset or
// missing block); the axis height is the thickness for Z_TOP, half of it for Z_CENTRE, 0 for Z_BOTTOM. Any other
// mode: off, zeros, false.
bool SetRotaryWrap(int mode, const mcMaterialBlock* block, double diameter);
// SetRotaryWrap(current mode, block, 0).
bool UpdateRotaryWrap(const mcMaterialBlock* block);
// Mode 0, circumference 0, axis height 0.
void ResetRotaryWrap();

// False for null; true and p unchanged while wrapping is off. Mode 1: A = x / circumference x 360, x = 0. Mode 2:
// A = y / circumference x 360 + 90, y = 0. Both: z += axis height. False, p unchanged, while the circumference is
// 0 or less (no turn can be made of it).
bool WrapPoint(mcMovePoint* p);
// WrapPoint, then with r = z: mode 2 gives (x, -cos(A) r, sin(A) r); mode 1 RotaryToCartesian(y, r, A); A becomes
// 0. False for null or when WrapPoint fails; true and p unchanged while wrapping is off.
bool WrapPointToCartesian(mcMovePoint* p);
// (-cos(A + 90 deg) r, axial, sin(A + 90 deg) r).
gePoint3 RotaryToCartesian(double axial, double radius, double angleDegrees);
