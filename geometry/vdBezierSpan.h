#pragma once
// The cubic Bezier span, the only free-form span: B(t) = (1-t)^3 S + 3(1-t)^2 t C1 + 3(1-t) t^2 C2 + t^3 E in x
// and y. Its control points are kept usable: never on their own end point (which would leave the end
// tangents undefined) and never unset or infinite.

#include "geometry/vdSpan.h"

// A plain cubic: p0 (start), p1, p2 (control points), p3 (end).
struct geBezier2
{
    gePoint2 p0;
    gePoint2 p1;
    gePoint2 p2;
    gePoint2 p3;

    // Halves the curve at t = 0.5 by de Casteljau mid points.
    void Split(geBezier2& first, geBezier2& second) const;
    // The larger squared distance of p1 and p2 from the line through p0 towards p3 (from p0 itself when p0
    // and p3 coincide), or 0 when that is below tolSq.
    double GetFlatness(double tolSq) const;
};

// The point B(t), t clamped to [0, 1].
gePoint2 BezierPoint(const gePoint2 v[4], double t);
// The parts of the curve before and after t: left ends and right starts at B(t).
bool BezierSplit(const gePoint2 v[4], double t, gePoint2 left[4], gePoint2 right[4]);
// The point of the curve nearest to p, with its parameter in t (when given).
gePoint2 NearestPointOnBezier(const gePoint2& p, const gePoint2 v[4], double* t);

class vdBezierSpan : public vdSpan
{
    FW_DECLARE_SERIAL(vdBezierSpan)
public:
    // Type -1, unset points and control points.
    vdBezierSpan();
    // Type Bezier; the control points are repaired.
    vdBezierSpan(const gePoint3& start, const gePoint3& end, const gePoint2& cp1, const gePoint2& cp2);

    // The vdSpan part, version 1, the two control points; repaired after reading.
    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

    const gePoint2& ControlPoint1() const { return m_cp1; }
    const gePoint2& ControlPoint2() const { return m_cp2; }
    // The four points as a plain cubic.
    geBezier2 Curve() const { return geBezier2{StartPoint2D(), m_cp1, m_cp2, EndPoint2D()}; }

    // Replaces unusable control points: not finite (30 % of the chord in from the ends, or on the ends of a
    // curve whose ends coincide), on their own end point or unset (1 % of the chord in from the ends).
    void RepairControlPoints();
    // The repair rule on given points.
    static void RepairControlPoints(const gePoint3& start, const gePoint3& end, gePoint2& cp1, gePoint2& cp2);

    vdSpan* Clone() const override;
    bool SplitAtParameter(double t, vdSpan** first, vdSpan** second) const override;
    // Recursive halving until the pieces are flat within tol (at most 1024 chords); endsOnly is ignored.
    bool Polygonize(vdPolygonizeCallback callback, void* user, bool endsOnly, double tol) const override;
    bool Reverse() override;
    bool Transform(const geMatrix3& m) override;
    double ClosestDistSq(const gePoint2& p, double* param, gePoint2* closest, double tol) const override;
    gePoint2 PointAtParameter(double t, double tol = 0.0) const override;
    int NumberOfControlPoints() const override;
    // Index 0: the first control point; any other index: the second.
    gePoint2 GetControlPointPosition(int index) const override;
    bool MoveControlPoint(int index, const gePoint2& position) override;
    bool IsFreeform(int = 0) const override;
    geVector2 StartVector(bool normalise) const override;
    geVector2 EndVector(bool normalise) const override;

protected:
    bool AcceptsTypeCode(int32_t code) const override;

private:
    gePoint2 m_cp1;
    gePoint2 m_cp2;
};
