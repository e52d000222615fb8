#pragma once
// The polyline tool's own work, apart from its window: the polyline being drawn point by point (straight lines,
// or Bezier spans re-smoothed after every point), the tests against its start point, stepping back, finishing,
// and the length-and-angle tip of the rubber line. The 2D view's polyline tool and the developer tool drive it
// alike; the tool adds what it finishes to the drawing.

#include "geometry/gePoint2.h"

#include <QString>

#include <memory>

class vcCadPolyline;

class fmPolylineBuilder
{
public:
    enum Mode
    {
        kStraight = 0,
        kSmooth = 1
    };
    // What a point did.
    enum AddResult
    {
        kRefused, // on top of the last point
        kStarted, // the first point of a new polyline
        kAdded,
        kClosed // the start point again: the polyline is closed and finished (TakeFinished)
    };

    explicit fmPolylineBuilder(int mode);
    ~fmPolylineBuilder();
    fmPolylineBuilder(const fmPolylineBuilder&) = delete;
    fmPolylineBuilder& operator=(const fmPolylineBuilder&) = delete;

    int GetMode() const { return m_mode; }
    // The pick distance in world units (the view's pick tolerance over its scale).
    void SetPickDistance(double d) { m_pick = d; }
    double GetPickDistance() const { return m_pick; }

    // The polyline being drawn; null when none.
    vcCadPolyline* GetPolyline() const { return m_polyline.get(); }
    // Whether a polyline exists with at least one point, and with two points or more.
    bool HasPoints() const;
    bool HasTwoPoints() const;
    // The end point of the polyline (the form's last point); unset without points.
    gePoint2 GetEndPoint() const;

    // A polyline of two points or more whose start point lies closer than the pick distance.
    bool IsNearStartPoint(const gePoint2& p, gePoint2* start) const;
    // The alignments with the start point: the same y (or x) when within the pick distance.
    bool SnapToStartPointY(const gePoint2& p, gePoint2& out) const;
    bool SnapToStartPointX(const gePoint2& p, gePoint2& out) const;

    // One point of a click or of the form. A point closer than the pick distance to the last one is refused; one
    // near the start point closes the polyline with the start point itself and finishes it.
    AddResult AddPoint(const gePoint2& p);
    // The last point taken back: a single point drops the polyline, one span leaves its start point. The smooth
    // curve keeps the handles it had.
    bool UndoLastPoint();
    // The polyline drawn so far when it has two points or more (the caller adds it to the drawing); a shorter
    // one is dropped and null is returned.
    std::unique_ptr<vcCadPolyline> Finish();
    // The polyline that a closing point finished.
    std::unique_ptr<vcCadPolyline> TakeFinished();
    // Drops everything (the tool's activation).
    void Reset();

    // The direction of v in degrees, -180 to 180 counter-clockwise from +X (0 for a zero vector), and its fold to
    // 0..90 from the horizontal.
    static double RubberAngle(double dx, double dy);
    static double FoldAngle(double a);
    // The tip at the cursor: "L:..\nA:.." from the end point, or "X:..\nY:.." without points. `left` is set when
    // the rubber line points left (the tip stands left of the cursor).
    QString TipText(const gePoint2& cursor, bool foldAngles, bool* left) const;

private:
    void AppendPoint(const gePoint2& p);
    void SmoothCurve();

    int m_mode;
    double m_pick = 0.4;
    std::unique_ptr<vcCadPolyline> m_polyline;
    std::unique_ptr<vcCadPolyline> m_finished;
};
