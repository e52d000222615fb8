#pragma once
// A quaternion kept at length 1: the orientation of the trackball.

#include "view3d/bcQuaternion.h"

class bcUnitQuaternion : public bcQuaternion
{
public:
    // The identity.
    constexpr bcUnitQuaternion() = default;
    // The rotation by `angle` radians about `axis` (any length but null).
    bcUnitQuaternion(float angle, const bcVector3& axis);
    // q divided by its length.
    explicit bcUnitQuaternion(const bcQuaternion& q);

    void GetMatrix(float m[16]) const override;
};
