#pragma once
// The 2D homogeneous transform: three rows (m00 m01 m02 / m10 m11 m12 / m20 m21 m22) acting on the column
// (x, y, 1); A * B applies B first. An affine transform has the last row (0, 0, 1). The default matrix is
// invalid (every row unset). The builders (IdentityMatrix2D and the others) are in geFunctions.h.

#include "geometry/gePoint2.h"
#include "geometry/gePoint3.h"
#include "geometry/geVector2.h"
#include "geometry/geVector3.h"

class geMatrix3
{
public:
    constexpr geMatrix3() = default;
    constexpr geMatrix3(const geVector3& row0, const geVector3& row1, const geVector3& row2) : m_rows{row0, row1, row2}
    {
    }

    // Row i.
    constexpr geVector3& operator[](int i) { return m_rows[i]; }
    constexpr const geVector3& operator[](int i) const { return m_rows[i]; }

    // Every diagonal element within tol of 1 and every other element within tol of 0.
    bool IsIdentity(double tol) const;

    // Gauss-Jordan inverse with partial pivoting. A singular matrix (a pivot below 1e-12 of the largest
    // element, or a non-finite element) shows "Geometry Error" in a plain message box and returns false,
    // leaving result unchanged. result may be this matrix.
    bool Invert(geMatrix3& result) const;

private:
    geVector3 m_rows[3];
};

static_assert(sizeof(geMatrix3) == 9 * sizeof(double));

geMatrix3 operator+(const geMatrix3& a, const geMatrix3& b);
geMatrix3 operator-(const geMatrix3& a, const geMatrix3& b);
// The matrix product: (A B)ij = sum over k of Aik Bkj.
geMatrix3 operator*(const geMatrix3& a, const geMatrix3& b);

// The affine transform of a point; the last row is not used.
constexpr gePoint2 operator*(const geMatrix3& m, const gePoint2& p)
{
    return gePoint2(m[0].x * p.x + m[0].y * p.y + m[0].z, m[1].x * p.x + m[1].y * p.y + m[1].z);
}
// The column (x, y, 1) times the whole matrix; the point's z is not read, the result's z is the homogeneous
// component m20 x + m21 y + m22.
constexpr gePoint3 operator*(const geMatrix3& m, const gePoint3& p)
{
    return gePoint3(m[0].x * p.x + m[0].y * p.y + m[0].z, m[1].x * p.x + m[1].y * p.y + m[1].z,
                    m[2].x * p.x + m[2].y * p.y + m[2].z);
}
// The projective form: the transformed x and y divided by the homogeneous component.
constexpr geVector2 operator*(const geMatrix3& m, const geVector2& v)
{
    const double w = m[2].x * v.x + m[2].y * v.y + m[2].z;
    return geVector2((m[0].x * v.x + m[0].y * v.y + m[0].z) / w, (m[1].x * v.x + m[1].y * v.y + m[1].z) / w);
}
