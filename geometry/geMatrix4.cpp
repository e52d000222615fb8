/*
 * Moves 4x4 matrices to and from flat arrays of sixteen elements, and inverts and multiplies them.
 * Both array constructors share one template, which widens float elements to double.
 */
#include "geometry/geMatrix4.h"

#include "geometry/geMatrixInversion.h"

namespace {

// The element in row 0, column 3, the x translation, comes from index 3 of a row-major array and
// from index 12 of a column-major one.
template <class T> void SetElements(geMatrix4& m, const T elements[16], bool columnMajor)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = static_cast<double>(columnMajor ? elements[i + 4 * j] : elements[4 * i + j]);
}

} // namespace

geMatrix4::geMatrix4(const float elements[16], bool columnMajor)
{
    SetElements(*this, elements, columnMajor);
}

geMatrix4::geMatrix4(const double elements[16], bool columnMajor)
{
    SetElements(*this, elements, columnMajor);
}

void geMatrix4::GetElements(double out[16]) const
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[4 * i + j] = m_rows[i][j];
}

void geMatrix4::GetTransposedElements(double out[16]) const
{
    // These are the indices the constructors read with columnMajor set, so such an array comes
    // back in its own order.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out[i + 4 * j] = m_rows[i][j];
}

bool geMatrix4::Invert(geMatrix4& result) const
{
    return geDetail::GaussJordanInvert<geMatrix4, 4>(*this, result);
}

geMatrix4 operator*(const geMatrix4& a, const geMatrix4& b)
{
    geMatrix4 p;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            p[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
    return p;
}
