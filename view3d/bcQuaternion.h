#pragma once
// A quaternion w + xi + yj + zk in single precision, the rotation of the 3D view's trackball.

#include "view3d/bcVector3.h"

class bcQuaternion
{
public:
    constexpr bcQuaternion() = default;
    constexpr bcQuaternion(float qw, float qx, float qy, float qz) : w(qw), x(qx), y(qy), z(qz) {}
    virtual ~bcQuaternion();

    // The rotation matrix in the layout the OpenGL matrix functions read. A general quaternion scales its
    // products by 2 / |q|^2 (0 for the null quaternion).
    virtual void GetMatrix(float m[16]) const;

    // this = this * q (Hamilton product).
    void Multiply(const bcQuaternion& q);

    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

protected:
    // The matrix with the factor s for the products.
    void MatrixWithFactor(float m[16], float s) const;
};
