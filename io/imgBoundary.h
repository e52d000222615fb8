#pragma once
// A traced region boundary of an indexed picture: the pixel corners along the boundary in the order walked
// (pixel (x, y) covers x .. x+1, y .. y+1), and whether it is the boundary of a hole.

#include <QList>

#include <vector>

class vdContour;

struct imgBoundaryPoint
{
    int x;
    int y;
    bool operator==(const imgBoundaryPoint&) const = default;
};

class imgBoundary
{
public:
    explicit imgBoundary(int hole) : m_hole(hole) {}

    int IsHole() const { return m_hole; }
    const std::vector<imgBoundaryPoint>& GetPoints() const { return m_points; }
    int GetCount() const { return int(m_points.size()); }
    // Grows by 100 points at first, by 1000 once it is long.
    void AddPoint(int x, int y);
    // Keeps the points with even x and y, halved (a boundary traced on a picture of twice the size).
    void HalveResolution();
    // |sum over i = 1 .. n-1 of (y[i-1] + y[i]) (x[i-1] - x[i]) / 2|; 0 below three points. The edge from the
    // last point back to the first is not part of the sum.
    double Area() const;
    // A contour (tag -1, the job unit's closure tolerance) of lines through the points in pixel units, closed
    // back to its first point; null for two points or fewer.
    vdContour* ToContour() const;

private:
    int m_hole;
    std::vector<imgBoundaryPoint> m_points;
};

// The boundaries of one trace, deleted with the list when it owns them.
class ImageBoundaryList : public QList<imgBoundary*>
{
public:
    explicit ImageBoundaryList(bool owns = true) : m_owns(owns) {}
    ~ImageBoundaryList();
    ImageBoundaryList(const ImageBoundaryList&) = delete;
    ImageBoundaryList& operator=(const ImageBoundaryList&) = delete;

private:
    bool m_owns;
};

// The closure tolerance of traced contours: 0.001 in millimetre jobs, 0.00004 in inch jobs.
double imgTraceClosureTolerance();
