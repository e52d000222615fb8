#pragma once
// What the polygon and star forms know of their shapes without their windows: recognising a selected polygon or
// star again (centre, radii, count), the inner radius percent the star form takes from a star, and the rules by
// which the forms' data exchange keeps counts and percents in range.

#include "geometry/gePoint2.h"

class vcCadContour;
class vdContour;

class PolygonForm
{
public:
    // A closed polygon of more than 2 equal line spans whose ends all lie on one circle about its centre of
    // gravity (both within 0.0001); gives that centre, the radius and the number of sides.
    static bool RecognisePolygon(const vdContour* contour, gePoint2* centre, double* radius, int* sides);
    // A count typed below 3 becomes 3.
    static int ClampSides(int sides) { return sides < 3 ? 3 : sides; }
};

class StarForm
{
public:
    // A closed star of at least 3 points: an even run of equal line spans, each from the inner to the outer
    // circle about its centre of gravity or back (within 0.0001), with the radii at least 0.0001 apart.
    static bool RecogniseStar(const vdContour* contour, gePoint2* centre, double* outer, double* inner,
                              int* points);
    // The percent the form shows for a star: inner / outer rounded, kept within 1 to 99; 99 when outer <= inner.
    static int PercentFromRadii(double outer, double inner);
    // A typed percent kept within 1 to 99.
    static int ClampPercent(int percent) { return percent < 1 ? 1 : (percent > 99 ? 99 : percent); }
};

bool IsPolygonObject(const vcCadContour* obj);
bool IsStarObject(const vcCadContour* obj);
