/*
 * Works on tiles that hold one value until an array is needed. While `values` is null the
 * operations act on `constant`; otherwise they act on the 256 cells, and apart from Fill they
 * leave `constant` as it was. FreeArray therefore falls back to a constant that may be out of
 * date, so set it first, as Fill does.
 */
#include "view3d/cmMeshTile.h"

#include <algorithm>
#include <new>

bool cmMeshTile::AllocateArray()
{
    if (values)
        return true;
    values = new (std::nothrow) float[kCells];
    if (!values)
        return false;
    std::fill(values, values + kCells, constant);
    return true;
}

void cmMeshTile::FreeArray()
{
    delete[] values;
    values = nullptr;
}

void cmMeshTile::Fill(float z, bool compact)
{
    constant = z;
    if (compact)
        FreeArray();
    else if (values)
        std::fill(values, values + kCells, z);
}

void cmMeshTile::ReplaceHeight(float from, float to)
{
    if (!values) {
        if (constant == from)
            constant = to;
        return;
    }
    for (int i = 0; i < kCells; ++i) {
        if (values[i] == from)
            values[i] = to;
    }
}

void cmMeshTile::AddHeight(float dz)
{
    if (!values) {
        if (!IsUnsetFloat(constant))
            constant += dz;
        return;
    }
    for (int i = 0; i < kCells; ++i) {
        if (!IsUnsetFloat(values[i]))
            values[i] += dz;
    }
}

void cmMeshTile::ScaleHeights(float f)
{
    if (!values) {
        if (!IsUnsetFloat(constant))
            constant *= f;
        return;
    }
    for (int i = 0; i < kCells; ++i) {
        if (!IsUnsetFloat(values[i]))
            values[i] *= f;
    }
}

// On false, z has still been overwritten with the first cell, so callers must check the result
// before using it.
bool cmMeshTile::IsConstant(float& z) const
{
    if (!values) {
        z = constant;
        return true;
    }
    z = values[0];
    for (int i = 1; i < kCells; ++i) {
        if (values[i] != z)
            return false;
    }
    return true;
}
