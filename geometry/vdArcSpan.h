#pragma once
// The circular arc of a contour: two end points and the bulge, the sagitta divided by half the chord
// (positive anticlockwise, negative clockwise, 0 straight, +-1 a half circle). Centre, radius, sweep and the
// points along the arc are derived; every derived point takes the start point's z.

#include "geometry/vdSpan.h"

class vdArcSpan : public vdSpan
{
    FW_DECLARE_SERIAL(vdArcSpan)
public:
    // Type -1, unset points, bulge 0.
    vdArcSpan();
    // Every constructor that takes a bulge clamps it to [-1, 1] (a bulge that is not a number becomes 0); a
    // type that is not an arc type makes an Arc.
    vdArcSpan(const gePoint3& start, const gePoint3& end, double bulge, int32_t type = Arc);
    // The arc from start to end through the point (see MoveControlPoint).
    vdArcSpan(const gePoint3& start, const gePoint3& end, const gePoint2& pointOnArc, int32_t type = Arc);
    // The arc about the centre (see SetBulgeFromCentre).
    vdArcSpan(const gePoint3& start, const gePoint3& end, const gePoint3& centre, bool anticlockwise,
              int32_t type = Arc);

    // The vdSpan part, version 1, the bulge (stored as read).
    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

    double Bulge() const { return m_bulge; }
    // Stores the value as given.
    void SetBulge(double bulge) { m_bulge = bulge; }
    bool IsCCW() const { return m_bulge > 0.0; }
    bool IsAntiClockwise() const { return IsCCW(); }
    // Not anticlockwise: true also for a zero bulge.
    bool IsCW() const { return !(m_bulge > 0.0); }
    bool IsClockwise() const { return IsCW(); }

    // The point half way along the arc.
    gePoint3 ArcMidPoint() const;
    // The radius, with the centre written when asked.
    double RadiusAndCentre(gePoint3* centre) const;
    // The swept angle in radians (pi for a zero radius); radius and centre written when asked.
    double CalculateArcAngleInRadians(double* radius, gePoint3* centre) const;
    // bulge^2 x |half chord|^2.
    double GetSagittaSq() const;
    // The shorter arc about the centre; the flag decides only a half circle.
    void SetBulgeFromCentre(const gePoint3& centre, bool anticlockwise);
    // Whether p lies within the arc's sweep about the centre; false for a span whose type is not an arc type.
    bool IsPointInSweep(const gePoint3& p, const gePoint3& centre) const;
    // The parameter in [t0, t1] of a point that lies on the arc. The search works on the angle about the
    // centre, so the answer is the true parameter of the point (see the source for why).
    double FindClosestParameter(const gePoint3& point, double t0, double t1, double tol, int depth = 0) const;

    // The 3D point at the parameter: PointAtParameter with the start's z.
    gePoint3 PointAtParameter3D(double t) const;

    vdSpan* Clone() const override;
    bool SplitAtParameter(double t, vdSpan** first, vdSpan** second) const override;
    bool Polygonize(vdPolygonizeCallback callback, void* user, bool endsOnly, double tol) const override;
    bool Reverse() override;
    double ClosestDistSq(const gePoint2& p, double* param, gePoint2* closest, double tol) const override;
    gePoint2 PointAtParameter(double t, double tol = 0.0) const override;
    // Exact: the share of the swept angle at the parameter, and its inverse.
    double LengthFractionAtParameter(double t, double tol) const override;
    double ParameterAtLengthFraction(double s, double tol) const override;
    int NumberOfControlPoints() const override;
    gePoint2 GetControlPointPosition(int index) const override;
    // Fits the arc through p (index 0 only).
    bool MoveControlPoint(int index, const gePoint2& position) override;
    geVector2 StartVector(bool normalise) const override;
    geVector2 EndVector(bool normalise) const override;
    int GetNumberOfSnapPoints() const override;
    // Index 0: the mid point (span mid point); index 1: the centre (arc centre); nothing otherwise.
    void GetSnapPoint(int index, double tol, vdSnapPoint* out) const override;

    // The most pieces one arc is polygonized into.
    static constexpr int kMaxPolygonPieces = 1 << 20;

protected:
    bool AcceptsTypeCode(int32_t code) const override;

private:
    geVector2 TangentAt(const gePoint2& p, bool normalise) const;
    // The angle swept from the start to the point q on the circle about c, in the direction of travel.
    double SweptAngleTo(const gePoint2& q, const gePoint2& c) const;

    double m_bulge = 0.0;
};

// The radius and centre of the arc from start to end with the bulge (centre z: the start's z); radius 0 and
// the chord's mid point for a zero bulge or a zero chord.
double ArcRadiusAndCentreFromBulge(const gePoint3& start, const gePoint3& end, double bulge, gePoint3* centre);
// The arc's mid point; the unset point when start and end coincide within 1e-9.
gePoint3 ArcMidPointFromBulge(const gePoint3& start, const gePoint3& end, double bulge);
// The bulge of the arc whose mid point is p (not clamped); 0 for a zero chord.
double ArcBulgeFromMidPoint(const gePoint3& start, const gePoint3& end, const gePoint2& p);
// The bulge of the arc of the radius about the centre, clamped to [-1, 1]: a positive radius gives the
// shorter arc, a negative one asks for the longer arc, which the clamp makes a half circle.
double ArcBulgeFromRadiusAndCentre(const gePoint3& start, const gePoint3& end, double radius, const gePoint2& centre);
