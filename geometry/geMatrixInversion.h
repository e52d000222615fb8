#pragma once
// The Gauss-Jordan inversion shared by geMatrix3 and geMatrix4 (internal to the geometry library).

#include "util/utMessageSink.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace geDetail {

// A pivot smaller than this fraction of the largest element of the matrix makes it singular: its inverse
// would be dominated by rounding.
inline constexpr double kSingularPivotRatio = 1e-12;

// Inverts the n x n matrix m into result by Gauss-Jordan elimination with partial pivoting (on ties the
// earliest row is kept). A singular matrix shows "Geometry Error" and returns false; result is then left
// unchanged. m and result may be the same object.
template <class Matrix, int n> bool GaussJordanInvert(const Matrix& m, Matrix& result)
{
    bool singular = false;
    double largest = 0.0;
    for (int i = 0; i < n && !singular; ++i)
        for (int j = 0; j < n; ++j) {
            const double v = m[i][j];
            if (!std::isfinite(v)) {
                singular = true;
                break;
            }
            largest = std::max(largest, std::fabs(v));
        }

    Matrix a = m;
    Matrix r;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            r[i][j] = (i == j) ? 1.0 : 0.0;

    const double threshold = kSingularPivotRatio * largest;
    for (int c = 0; c < n && !singular; ++c) {
        int pivotRow = c;
        double best = std::fabs(a[c][c]);
        for (int row = c + 1; row < n; ++row) {
            const double v = std::fabs(a[row][c]);
            if (v > best) {
                best = v;
                pivotRow = row;
            }
        }
        if (pivotRow != c) {
            using std::swap;
            swap(a[pivotRow], a[c]);
            swap(r[pivotRow], r[c]);
        }

        const double pivot = a[c][c];
        if (pivot == 0.0 || std::fabs(pivot) < threshold) {
            singular = true;
            break;
        }
        r[c] /= pivot;
        a[c] /= pivot;
        for (int i = 0; i < n; ++i) {
            if (i == c)
                continue;
            const double f = a[i][c];
            r[i] -= f * r[c];
            a[i] -= f * a[c];
        }
    }

    // An inverse that overflowed is no inverse either.
    for (int i = 0; i < n && !singular; ++i)
        for (int j = 0; j < n; ++j)
            if (!std::isfinite(r[i][j])) {
                singular = true;
                break;
            }

    if (singular) {
        utPlainMessageBox(QStringLiteral("Geometry Error"));
        return false;
    }
    result = r;
    return true;
}

} // namespace geDetail
