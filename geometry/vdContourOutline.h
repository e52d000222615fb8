#pragma once
// The polygon outline of a contour on which containment is decided: the contour's chordal approximation at
// a tolerance, with extra points where consecutive points are further apart than a spacing (so that the
// crossing test between two outlines also sees long straight edges), and the box of the points.

#include "geometry/geBox2.h"
#include "geometry/gePoint2.h"

#include <vector>

class vdContour;

class vdContourOutline
{
public:
    // The outline of the contour at tol (0 or less: the contour's tolerance); a spacing above 0 inserts
    // floor(d / spacing) points at equal steps into every gap of length d above the spacing. Empty without
    // a contour or a tolerance above 0.
    vdContourOutline(const vdContour* contour, double tolerance, double spacing);

    bool IsEmpty() const { return m_points.empty(); }
    double Tolerance() const { return m_tolerance; }
    int PointCount() const { return int(m_points.size()); }
    const std::vector<gePoint2>& Points() const { return m_points; }
    double SquaredSpacing() const { return m_squaredSpacing; }
    const geBox2& Bounds() const { return m_bounds; }

    // Even-odd crossing test over consecutive point pairs (no closing pair is added); false for an empty
    // outline, fewer than two points, an unset p and a p not strictly inside the bounds.
    bool Contains(const gePoint2& p) const;
    // Whether some of this outline's points lie inside the other outline and some do not; false when other
    // is missing or either outline has two points or fewer.
    bool Crosses(const vdContourOutline* other) const;

private:
    double m_tolerance = 0.0;
    std::vector<gePoint2> m_points;
    double m_squaredSpacing = 0.0;
    geBox2 m_bounds;
};
