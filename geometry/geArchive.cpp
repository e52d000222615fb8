/*
 * Moves points, boxes and matrices to or from an archive as raw doubles, with one function for
 * both directions. Boxes go through the point function and both matrix sizes through one template.
 * Reads fill local storage first and assign afterwards, which is what protects the caller's value
 * when the archive throws.
 */
#include "geometry/geArchive.h"

#include "geometry/geBox2.h"
#include "geometry/geMatrix3.h"
#include "geometry/geMatrix4.h"
#include "geometry/gePoint2.h"
#include "geometry/gePoint3.h"
#include "platform/fw/fwArchive.h"

#include <cfloat>

void SerializePoint2(gePoint2& p, fwArchive& ar)
{
    double xy[2] = {p.x, p.y};
    if (ar.IsStoring()) {
        ar.Write(xy, sizeof xy);
        return;
    }
    ar.Read(xy, sizeof xy);
    p.Set(xy[0], xy[1]);
}

void SerializePoint3(gePoint3& p, fwArchive& ar)
{
    double xyz[3] = {p.x, p.y, p.z};
    if (ar.IsStoring()) {
        ar.Write(xyz, sizeof xyz);
        return;
    }
    ar.Read(xyz, sizeof xyz);
    p.Set(xyz[0], xyz[1], xyz[2]);
}

void SerializeBox2(geBox2& box, fwArchive& ar)
{
    if (ar.IsStoring()) {
        gePoint2 lo = box.BLC();
        gePoint2 hi = box.TRC();
        SerializePoint2(lo, ar);
        SerializePoint2(hi, ar);
        return;
    }
    gePoint2 corners[2];
    SerializePoint2(corners[0], ar);
    SerializePoint2(corners[1], ar);
    geBox2 read;
    // Merging an unset corner after a set one would stretch the maximum to DBL_MAX. Stored corners
    // (5, 8) and (1, 2) merge to minimum (1, 2), maximum (5, 8).
    for (const gePoint2& c : corners)
        if (c.x != DBL_MAX && c.y != DBL_MAX)
            read.Merge(c);
    box = read;
}

namespace {

// n must equal the matrix's own dimension, as it sizes the buffer and the byte count. With n = 3,
// element [1][2] goes to index 3 * 1 + 2 = 5.
template <class Matrix, int n> void SerializeMatrix(Matrix& m, fwArchive& ar)
{
    double elements[n * n];
    if (ar.IsStoring()) {
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                elements[n * i + j] = m[i][j];
        ar.Write(elements, sizeof elements);
        return;
    }
    ar.Read(elements, sizeof elements);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            m[i][j] = elements[n * i + j];
}

} // namespace

void SerializeMatrix3(geMatrix3& m, fwArchive& ar)
{
    SerializeMatrix<geMatrix3, 3>(m, ar);
}

void SerializeMatrix4(geMatrix4& m, fwArchive& ar)
{
    SerializeMatrix<geMatrix4, 4>(m, ar);
}
