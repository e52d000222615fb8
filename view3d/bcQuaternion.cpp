/*
 * Multiplies quaternions and expands them into 4x4 rotation matrices, with the scale of the
 * products split out so that a subclass can pass its own.
 */
#include "view3d/bcQuaternion.h"

bcQuaternion::~bcQuaternion() = default;

void bcQuaternion::Multiply(const bcQuaternion& q)
{
    const bcVector3 a(x, y, z);
    const bcVector3 b(q.x, q.y, q.z);
    // Kept in nw because the vector part below still needs the old w.
    const float nw = w * q.w - a.Dot(b);
    const bcVector3 v = b * w + a * q.w + a.Cross(b);
    w = nw;
    x = v.x;
    y = v.y;
    z = v.z;
}

void bcQuaternion::MatrixWithFactor(float m[16], float s) const
{
    m[0] = 1.0f - s * y * y - s * z * z;
    m[1] = s * x * y - s * z * w;
    m[2] = s * x * z + s * y * w;
    m[3] = 0.0f;
    m[4] = s * x * y + s * z * w;
    m[5] = 1.0f - s * x * x - s * z * z;
    m[6] = s * y * z - s * x * w;
    m[7] = 0.0f;
    m[8] = s * x * z - s * y * w;
    m[9] = s * y * z + s * x * w;
    m[10] = 1.0f - s * x * x - s * y * y;
    m[11] = 0.0f;
    m[12] = 0.0f;
    m[13] = 0.0f;
    m[14] = 0.0f;
    m[15] = 1.0f;
}

void bcQuaternion::GetMatrix(float m[16]) const
{
    const float n = w * w + x * x + y * y + z * z;
    // With factor 0 the products vanish, so the null quaternion gives the identity.
    MatrixWithFactor(m, n == 0.0f ? 0.0f : 2.0f / n);
}
