#pragma once
// The snap-point cache of a contour: the points the interactive snapping can jump to (nodes, span mid
// points, arc centres, the centre of gravity). The contour owns one and marks it stale whenever its
// geometry changes; the cache is filled on demand by the snapping code.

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

private:
    vdContour* m_contour; // the owner, not owned
    bool m_valid = false;
    std::vector<vdSnapPoint> m_points;
};
