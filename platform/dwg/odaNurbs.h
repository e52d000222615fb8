#pragma once
// A rational B-spline in the plane, evaluated with its weights and tessellated within a chord deviation.

#include "platform/dwg/odaGeometrySink.h"

#include <vector>

struct odaNurbsPoint
{
    double x = 0.0;
    double y = 0.0;
    double w = 1.0;
};

class odaNurbs
{
public:
    int degree = 3;
    std::vector<odaNurbsPoint> points;
    std::vector<double> knots; // points + degree + 1 values, non-decreasing; empty: clamped uniform

    // The point at parameter t (de Boor in homogeneous coordinates).
    odaPoint2 Evaluate(double t) const;
    // The same through the plain scheme (Evaluate unrolls it for degrees 1 to 3 and works out each knot span's
    // steps once).
    odaPoint2 EvaluateAnyDegree(double t) const;

    // The steps of the scheme in one knot span, worked out once for the points evaluated in it.
    struct Span;
    // The curve as points no farther than `deviation` from it; false for an invalid curve.
    bool Tessellate(double deviation, std::vector<odaPoint2>& out) const;

    // The curve of degree `degree` (lowered for fewer points) through the points, with chord-length
    // parameters and averaged knots; false for fewer than two distinct points.
    static bool Interpolate(const std::vector<odaPoint2>& points, int degree, odaNurbs& out);

private:
    int FindSpan(double t) const;
    // The point at t, which lies in the knot span k (knots[k] <= t < knots[k + 1], or t at the curve's end).
    odaPoint2 EvaluateInSpan(int k, double t) const;
    // The same with the span's steps worked out before.
    Span MakeSpan(int k) const;
    odaPoint2 EvaluateIn(const Span& span, double t) const;
    // Appends the points after p0 up to p1 of the curve from t0 to t1, both in the knot span `span` (t1 may be
    // its end); pm is the point at the middle parameter.
    void Subdivide(const Span& span, double t0, const odaPoint2& p0, double t1, const odaPoint2& p1, const odaPoint2& pm,
                   double deviation, int depth, std::vector<odaPoint2>& out) const;
};
