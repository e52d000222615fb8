/*
 * Makes quaternions of length 1 from an angle and axis or from a general quaternion, so that the
 * matrix can take the fixed factor 2 without a division.
 */
#include "view3d/bcUnitQuaternion.h"

#include <cmath>

bcUnitQuaternion::bcUnitQuaternion(float angle, const bcVector3& axis)
{
    const float h = angle / 2.0f;
    const bcVector3 a = axis.Normalised() * std::sin(h);
    w = std::cos(h);
    x = a.x;
    y = a.y;
    z = a.z;
}

bcUnitQuaternion::bcUnitQuaternion(const bcQuaternion& q) : bcQuaternion(q)
{
    const float len = std::sqrt(w * w + x * x + y * y + z * z);
    // A null quaternion stays null; its matrix is still the identity.
    if (len > 0.0f) {
        w /= len;
        x /= len;
        y /= len;
        z /= len;
    }
}

void bcUnitQuaternion::GetMatrix(float m[16]) const
{
    MatrixWithFactor(m, 2.0f);
}
