#pragma once
// The snap-point cache of a contour: the points the interactive snapping can jump to (nodes, span mid
// points, arc centres, the centre of gravity). The contour owns one and marks it stale whenever its
// geometry changes; the cache is filled on first use.
//
// Entry 0 is the centre of gravity; then, for every span in order, a node at its start followed by the span's
// own snap points (its mid point, and an arc's centre); an open contour ends with a node at its end. A single
// point has only the centre-of-gravity entry.

#include "geometry/vdSpan.h"

#include <vector>

class vdContour;

class vdContourSnapPoints
{
public:
    explicit vdContourSnapPoints(vdContour* contour) : m_contour(contour) {}
    vdContourSnapPoints(const vdContourSnapPoints&) = delete;
    vdContourSnapPoints& operator=(const vdContourSnapPoints&) = delete;

    vdContour* GetContour() const { return m_contour; }
    bool IsValid() const { return m_valid; }
    // Marks the points stale; the next use builds them again.
    void Invalidate() { m_valid = false; }
    // Marks the points as filled.
    void SetValid() { m_valid = true; }

    std::vector<vdSnapPoint>& Points() { return m_points; }
    const std::vector<vdSnapPoint>& Points() const { return m_points; }

    // Fills the points from the contour; false when the array cannot grow (it is then left empty and stale).
    bool Build();
    // The entry nearest to p closer than radius among the kinds allowed (the first of equals); with
    // centreOfGravityFirst the centre of gravity wins whenever it lies closer than radius. Builds the points
    // when they are stale; null when nothing qualifies.
    const vdSnapPoint* FindNearest(const gePoint2& p, double radius, bool allowNodes, bool allowMidPoints,
                                   bool allowCentres, bool centreOfGravityFirst);

private:
    vdContour* m_contour; // the owner, not owned
    bool m_valid = false;
    std::vector<vdSnapPoint> m_points;
};
