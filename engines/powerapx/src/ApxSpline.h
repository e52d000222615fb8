#pragma once
// A cubic Bezier with the cut directions as end tangents, tested through its flattened polyline.

#include "engines/powerapx/src/ApxElem.h"

#include <vector>

namespace apx {

class ApxSpline : public ApxElem
{
public:
    ApxSpline(const Cut& start, const Cut& end, double x);

    bool IsUsable(bool skipGate) const override;
    bool CrossesBoundary(const BoundaryPiece& piece) const override;
    void SetOffsets(double upper, double lower) override;
    bool FitsEdge(const Point& a, const Point& b) override;

    // Replaces the inner control points (a transition took over a piece of the curve) and flattens again.
    void SetControls(Point c1, Point c2);
    // The deepest subdivision of a piece: pieces that cannot become flat stop here.
    static constexpr int kMaxDepth = 16;

    Point control1;
    Point control2;
    std::vector<Point> polyline; // first point the start point, last the end point
    bool usable = true;
    double upperBound = 0.0;
    double lowerBound = 0.0;
    Point remembered;
    bool rememberedValid = false;

private:
    void Flatten();
    void Subdivide(Point p0, Point p1, Point p2, Point p3, int depth);
    bool PointPasses(Point p);
};

} // namespace apx
