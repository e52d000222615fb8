#pragma once
// The straight span, of any of the line types (normal, temporary, lead-in, lead-out, overcut, link lines).

#include "geometry/vdSpan.h"

class vdLineSpan : public vdSpan
{
    FW_DECLARE_SERIAL(vdLineSpan)
public:
    // Type -1, both points unset.
    vdLineSpan();
    // A NormalLine.
    vdLineSpan(const gePoint3& start, const gePoint3& end);
    // A line of the given line type; a code that is not a line type makes a NormalLine, so that no line span
    // ever claims to be an arc or a Bezier.
    vdLineSpan(const gePoint3& start, const gePoint3& end, int32_t type);

    // The vdSpan part, then version 1.
    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

    vdSpan* Clone() const override;
    bool SplitAtParameter(double t, vdSpan** first, vdSpan** second) const override;
    // Start (kind 0) and end (kind 2), both with pieceType 1, whatever the tolerance.
    bool Polygonize(vdPolygonizeCallback callback, void* user, bool endsOnly, double tol) const override;
    double ClosestDistSq(const gePoint2& p, double* param, gePoint2* closest, double tol) const override;
    // start + t (end - start) in x and y; t is not clamped.
    gePoint2 PointAtParameter(double t, double tol) const override;
    // The parameter of a line is its length share.
    double LengthFractionAtParameter(double t, double) const override { return t; }
    double ParameterAtLengthFraction(double s, double) const override { return s; }
    // end - start in x and y, (1, 0) when it is shorter than the zero length.
    geVector2 StartVector(bool normalise) const override;
    geVector2 EndVector(bool normalise) const override;

    // The parameter of the projection of p on the line, clamped to [0, 1] (0 for a zero-length line).
    double ClosestParameterToPoint(const gePoint2& p) const;

protected:
    bool AcceptsTypeCode(int32_t code) const override;
};
