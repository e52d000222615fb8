#pragma once
// The 3D homogeneous transform of the 3D view and of tool motion: four rows acting on the column
// (x, y, z, 1); A * B applies B first. The default matrix is invalid (every row unset). The builders
// (IdentityMatrix3D and the others) and ProjectPoint are in geFunctions.h.

#include "geometry/gePoint3.h"
#include "geometry/geVector4.h"

class geMatrix4
{
public:
    constexpr geMatrix4() = default;
    constexpr geMatrix4(const geVector4& row0, const geVector4& row1, const geVector4& row2, const geVector4& row3)
        : m_rows{row0, row1, row2, row3}
    {
    }
    // Row i is elements 4i .. 4i+3; with columnMajor set (the OpenGL layout) row i is elements i, i+4, i+8,
    // i+12.
    geMatrix4(const float elements[16], bool columnMajor);
    geMatrix4(const double elements[16], bool columnMajor);

    // Row i.
    constexpr geVector4& operator[](int i) { return m_rows[i]; }
    constexpr const geVector4& operator[](int i) const { return m_rows[i]; }

    // The sixteen elements row by row.
    void GetElements(double out[16]) const;
    // The sixteen elements column by column (the form OpenGL takes).
    void GetTransposedElements(double out[16]) const;

    // Gauss-Jordan inverse with partial pivoting. A singular matrix (a pivot below 1e-12 of the largest
    // element, or a non-finite element) shows "Geometry Error" in a plain message box and returns false,
    // leaving result unchanged. result may be this matrix.
    bool Invert(geMatrix4& result) const;

private:
    geVector4 m_rows[4];
};

static_assert(sizeof(geMatrix4) == 16 * sizeof(double));

// The 4x4 product, left operand first.
geMatrix4 operator*(const geMatrix4& a, const geMatrix4& b);

// The column product: component i is row i . v.
constexpr geVector4 operator*(const geMatrix4& m, const geVector4& v)
{
    return geVector4(m[0].Dot(v), m[1].Dot(v), m[2].Dot(v), m[3].Dot(v));
}
// (x, y, z, 1) times the matrix; the first three components, without division by the fourth.
constexpr gePoint3 operator*(const geMatrix4& m, const gePoint3& p)
{
    const geVector4 v(p);
    return gePoint3(m[0].Dot(v), m[1].Dot(v), m[2].Dot(v));
}
