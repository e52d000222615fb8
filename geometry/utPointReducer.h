#pragma once
// Collects a stream of 3D points into straight runs: it keeps only the first and the last point of a run and
// takes a further point only while every point of the run stays within the tolerance of the straight segment from
// the first point. The fluting toolpath feeds it the points of its sampled path and appends the end of each
// finished run to the contour it builds.
//
//     reducer.Reset(tol);
//     for (p : points)
//         if (!reducer.AddPoint(p)) { reducer.TakeSegment(a, b); emit(b); reducer.AddPoint(p); }

#include "geometry/gePoint3.h"

class utPointReducer
{
public:
    utPointReducer() { Reset(0.0); }
    explicit utPointReducer(double tolerance) { Reset(tolerance); }

    // Starts with no points. A negative or non-finite tolerance counts as 0.
    void Reset(double tolerance);

    // True when the point belongs to the current run (taken, or ignored as too close); false when it cannot
    // continue the run: the point is not taken and the run is unchanged, and the caller takes the run with
    // TakeSegment. A point with an unset or non-finite coordinate is refused.
    bool AddPoint(const gePoint3& point);

    // With fewer than two points: both outputs unset and false. Otherwise the run's first and last point; the
    // reducer then starts the next run at the old last point; true.
    bool TakeSegment(gePoint3& start, gePoint3& end);

    double GetTolerance() const { return m_tolerance; }
    int GetPointCount() const { return m_count; }
    const gePoint3& GetFirstPoint() const { return m_first; }
    const gePoint3& GetLastPoint() const { return m_last; }
    // How far, at the distance of the last point from the first, a further point may still lie off the run's line.
    double GetAllowance() const { return m_allowance; }

private:
    void Clear();

    double m_tolerance = 0.0;
    gePoint3 m_first;
    gePoint3 m_last;
    double m_allowance = 0.0;
    int m_count = 0;
};
