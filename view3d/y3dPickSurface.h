#pragma once
// What the drawable list's position read-out asks of a relief beyond its hit test: the surface normal of a cell
// and the model's base height.

#include "geometry/geVector3.h"

class y3dPickSurface
{
public:
    virtual ~y3dPickSurface() = default;
    // The unit surface normal at cell (i, j); false when it cannot be computed there.
    virtual bool GetPickNormal(int i, int j, geVector3& normal) const = 0;
    // The height the model's values are measured from.
    virtual double GetPickBaseZ() const = 0;
};
