#pragma once
// Geometric utility functions shared by the span, contour and machining code: the anticlockwise angle at a
// vertex, intersections of segments, of a line with a sphere, of two circles and of a circle with an arc
// span, the circle through three points, and a byte grid with a flood fill.
//
// Degenerate input gives the defined "no result" of each function (the unset point, a count of 0, false or a
// radius of 0); no function returns a coordinate that is not a finite number.

#include "geometry/geFunctions.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class vdSpan;

// The anticlockwise angle in [0, 2 pi) from p1 - vertex to p2 - vertex; 0 when both directions are zero (and
// for coordinates that are not numbers).
double AngleAtVertexCCW(double x1, double y1, double vx, double vy, double x2, double y2);
inline double AngleAtVertexCCW(const gePoint2& p1, const gePoint2& vertex, const gePoint2& p2)
{
    return AngleAtVertexCCW(p1.x, p1.y, vertex.x, vertex.y, p2.x, p2.y);
}

// The intersection of the segments a1-a2 and b1-b2 (of the lines through them with unbounded set); the
// unset point when a segment is shorter than 1e-8, when the lines are parallel, or (bounded) when the point
// lies outside either segment's box widened by 1e-8.
gePoint2 IntersectSegments(const gePoint2& a1, const gePoint2& a2, const gePoint2& b1, const gePoint2& b2,
                           bool unbounded);

// The points (0, 1 or 2) where the line through a and b meets the sphere; first lies in the direction of b
// from the second. Both outputs start unset. Coincident a and b meet nothing.
int IntersectLineSphere(const gePoint3& a, const gePoint3& b, const gePoint3& centre, double radius, gePoint3* first,
                        gePoint3* second);

// The two intersection points of two circles (equal for touching circles); false when they do not meet, for
// concentric circles and for input that is not finite.
bool IntersectCircles(double x1, double y1, double r1, double x2, double y2, double r2, double* ix1, double* iy1,
                      double* ix2, double* iy2);

// The radius of the circle through the three points, its centre written; 0 (centre not written) when the
// points are collinear.
double CircleFromThreePoints(const gePoint2& p1, const gePoint2& p2, const gePoint2& p3, gePoint2* centre);

// The points (0, 1 or 2) where the circle meets an arc span, in first then second; the arc's centre goes to
// arcCentre. A span that is not an arc meets nothing.
int IntersectCircleWithArc(const vdSpan* arc, const gePoint3& centre, double radius, gePoint3* first, gePoint3* second,
                           gePoint3* arcCentre);

// A grid of bytes, cell (x, y) at index y x width + x, row 0 first.
class geByteGrid
{
public:
    // width x height cells set to 0; a grid that cannot be allocated (or has a negative size) has no cells.
    // The third argument does not change the layout.
    geByteGrid(int width, int height, int = 1);
    ~geByteGrid();
    geByteGrid(const geByteGrid&) = delete;
    geByteGrid& operator=(const geByteGrid&) = delete;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The cells, or null when the grid has none.
    unsigned char* Cells() { return m_cells.get(); }
    const unsigned char* Cells() const { return m_cells.get(); }
    bool HasCells() const { return m_cells != nullptr; }

    bool Contains(int x, int y) const { return m_cells && x >= 0 && y >= 0 && x < m_width && y < m_height; }
    unsigned char Get(int x, int y) const { return m_cells[size_t(y) * size_t(m_width) + size_t(x)]; }
    void Set(int x, int y, unsigned char v) { m_cells[size_t(y) * size_t(m_width) + size_t(x)] = v; }

    // Every cell to 0.
    void Clear();
    // Gives `value` to (x, y) and to every cell connected to it through cells of its present value by their
    // four side neighbours; nothing when the cell already holds value or lies outside the grid.
    void FloodFill(int x, int y, unsigned char value);

private:
    int m_width = 0;
    int m_height = 0;
    std::unique_ptr<unsigned char[]> m_cells;
};
