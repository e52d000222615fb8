/*
 * Recognises equal-sided polygons and stars from their geometry alone. Both tests first need a
 * closed contour of equal lines, then compare the distances of its corners from the centre of
 * gravity. Results are written only once every test has passed, and each output pointer may be
 * null, which lets the two object predicates ask for a plain yes or no.
 */
#include "forms/PolygonForm.h"

#include "drawing/vcCadContour.h"
#include "geometry/geVector2.h"
#include "geometry/vdContour.h"
#include "geometry/vdSpan.h"

#include <algorithm>
#include <cmath>

namespace {

// An absolute distance, so it does not grow with the size of the shape.
constexpr double kShapeTol = 0.0001;
constexpr double kLengthTol = 1e-7;

double Dist(const gePoint2& a, const gePoint2& b)
{
    return (b - a).Length();
}

// Every span a line of the first span's length; false for an empty or open contour.
bool EqualLines(const vdContour* c)
{
    if (!c || c->IsEmpty() || !c->IsClosed())
        return false;
    // Each span is compared with the first and not with its neighbour, so small differences cannot
    // add up along the contour.
    const double first = c->GetFirstSpan()->GetLength(kLengthTol);
    for (POSITION pos = c->GetHeadPosition(); pos;) {
        const vdSpan* s = vdContour::GetNext(pos);
        if (!s->IsLineType() || std::fabs(s->GetLength(kLengthTol) - first) > kShapeTol)
            return false;
    }
    return true;
}

} // namespace

bool PolygonForm::RecognisePolygon(const vdContour* c, gePoint2* centre, double* radius, int* sides)
{
    if (!c || c->IsEmpty() || !c->IsClosed() || c->Count() <= 2 || !EqualLines(c))
        return false;
    const gePoint2 g = c->CentreOfGravity();
    const double r = Dist(c->StartPoint2D(), g);
    // Testing the span ends is enough: in a closed contour they include the start point.
    for (POSITION pos = c->GetHeadPosition(); pos;)
        if (std::fabs(Dist(vdContour::GetNext(pos)->EndPoint2D(), g) - r) > kShapeTol)
            return false;
    if (centre)
        *centre = g;
    if (radius)
        *radius = r;
    if (sides)
        *sides = c->Count();
    return true;
}

bool StarForm::RecogniseStar(const vdContour* c, gePoint2* centre, double* outer, double* inner, int* points)
{
    // The integer division lets 7 spans through as 3, but an odd closed run cannot alternate
    // between two clearly different radii, so the loop below turns it away.
    if (!c || c->IsEmpty() || !c->IsClosed() || c->Count() / 2 < 3 || !EqualLines(c))
        return false;
    const gePoint2 g = c->CentreOfGravity();
    const double d0 = Dist(c->GetFirstSpan()->StartPoint2D(), g);
    const double d1 = Dist(c->GetFirstSpan()->EndPoint2D(), g);
    // The contour may start at an outer or an inner corner, so the radii are sorted and not taken
    // by position.
    const double in = std::min(d0, d1);
    const double out = std::max(d0, d1);
    for (POSITION pos = c->GetHeadPosition(); pos;) {
        const vdSpan* s = vdContour::GetNext(pos);
        const double a = Dist(s->StartPoint2D(), g);
        const double b = Dist(s->EndPoint2D(), g);
        if (std::fabs(std::max(a, b) - out) > kShapeTol || std::fabs(std::min(a, b) - in) > kShapeTol)
            return false;
    }
    // Equal radii mean a polygon: a regular hexagon passes everything above with out equal to in.
    if (out - in < kShapeTol)
        return false;
    if (centre)
        *centre = g;
    if (outer)
        *outer = out;
    if (inner)
        *inner = in;
    if (points)
        *points = c->Count() / 2;
    return true;
}

int StarForm::PercentFromRadii(double outer, double inner)
{
    if (outer <= inner)
        return 99;
    // Adding 0.5 before the cut to int rounds: outer 50 and inner 19.4 give 39.3, hence 39. An
    // inner radius of 0 becomes 1.
    return ClampPercent(int(inner / outer * 100.0 + 0.5));
}

bool IsPolygonObject(const vcCadContour* obj)
{
    return obj && PolygonForm::RecognisePolygon(obj->GetContourConst(), nullptr, nullptr, nullptr);
}

bool IsStarObject(const vcCadContour* obj)
{
    return obj && StarForm::RecogniseStar(obj->GetContourConst(), nullptr, nullptr, nullptr, nullptr);
}
