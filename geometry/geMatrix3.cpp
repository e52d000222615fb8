/*
 * Compares, inverts, adds, subtracts and multiplies 3x3 matrices; the inversion runs in the
 * elimination template that geMatrix4 uses too.
 */
#include "geometry/geMatrix3.h"

#include "geometry/geMatrixInversion.h"

#include <cmath>

bool geMatrix3::IsIdentity(double tol) const
{
    // The test is written as a negated <= so that a NaN element, which fails every such
    // comparison, gives false.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!(std::fabs(m_rows[i][j] - (i == j ? 1.0 : 0.0)) <= tol))
                return false;
    return true;
}

bool geMatrix3::Invert(geMatrix3& result) const
{
    return geDetail::GaussJordanInvert<geMatrix3, 3>(*this, result);
}

geMatrix3 operator+(const geMatrix3& a, const geMatrix3& b)
{
    return geMatrix3(a[0] + b[0], a[1] + b[1], a[2] + b[2]);
}

geMatrix3 operator-(const geMatrix3& a, const geMatrix3& b)
{
    return geMatrix3(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

geMatrix3 operator*(const geMatrix3& a, const geMatrix3& b)
{
    // The separate p keeps the operands intact while their elements are still being read.
    geMatrix3 p;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            p[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    return p;
}
