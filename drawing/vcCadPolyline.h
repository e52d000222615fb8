#pragma once
// A contour object built point by point by the polyline tool: lines, Beziers and arcs appended to the last end
// point. Its copies carry no tabs.

#include "drawing/vcCadContour.h"

class vcCadPolyline : public vcCadContour
{
    FW_DECLARE_SERIAL(vcCadPolyline)
public:
    static constexpr int32_t kVersion = 1;

    vcCadPolyline() = default;
    explicit vcCadPolyline(vdContour* contour) : vcCadContour(contour) {}
    ~vcCadPolyline() override;

    // Version 1 after the contour object's block; reading accepts only 1.
    void Serialize(fwArchive& ar) override;
    // A copy without tabs; an empty polyline for an empty one; null when copying fails.
    vcCadObject* Clone() const override;

    // The first point makes a contour of one point span (closing tolerance 0.001 in millimetre jobs, 0.00004 in
    // inch jobs); later points append a line from the last end point.
    bool AddPoint(const gePoint2& p);
    // A Bezier to the point with control points at 0.333 and 0.666 of the straight segment.
    bool AddBezierPoint(const gePoint2& p);
    // An arc to the point with the bulge.
    bool AddArcPoint(const gePoint2& p, double bulge);

private:
    // The start of the next span: the last end point, or the lone point of a single-point contour, whose point
    // span is then removed. False (nothing changed) when there is no contour yet, after making it at p.
    bool NextSpanStart(const gePoint2& p, gePoint3& from);
};
