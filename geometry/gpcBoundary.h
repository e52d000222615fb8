#pragma once
// A boundary against which groups, contours and straight lines are clipped: the clipper polygon of a group,
// built once and combined with every piece handed to it (the piece as subject, the boundary as clip polygon,
// the kinds of ContourGroupBoolean: 0 union, 1 piece minus boundary, 2 intersection, 3 exclusive or).
//
// The polygon is built only while a gpcHeap is current: boundaries belong to a batch of clipping work.

#include "geometry/gePoint2.h"

#include <memory>

struct gpc_polygon;
class vdContour;
class vdContourGroup;

class gpcBoundary
{
public:
    // Builds the polygon of the group's closed contours at the tolerance, only when a gpcHeap with a heap is
    // current, the group is not empty and the tolerance is above 0; a polygon without contours is freed and
    // left null.
    gpcBoundary(const vdContourGroup* group, double tolerance);
    ~gpcBoundary();
    gpcBoundary(const gpcBoundary&) = delete;
    gpcBoundary& operator=(const gpcBoundary&) = delete;

    bool HasPolygon() const { return m_polygon != nullptr; }
    const gpc_polygon* Polygon() const { return m_polygon; }
    double Tolerance() const { return m_tolerance; }

    // The group combined with the boundary; a new owning group, or null without a boundary polygon, for a
    // null or empty group, a group without closed contours, an unknown kind or an empty result.
    vdContourGroup* Clip(const vdContourGroup* group, int kind) const;
    // Clip of a group holding only the contour; null for a null or open contour.
    vdContourGroup* ClipContour(const vdContour* contour, int kind) const;
    // The pieces of the straight line p1 p2 that the kind keeps (2: inside the boundary, 1: outside), as a
    // new owning group of one-line contours; null without a boundary, for an unset point, for coinciding ends
    // (within the tolerance) and when nothing is left.
    // For kinds 1 and 2 only the boundary's contours whose boxes meet the line's strip take part: under the
    // parity rule a contour that lies wholly outside the strip changes nothing in it, so the pieces are those of
    // the whole boundary, found without passing every contour of a large boundary to the clipper per line.
    vdContourGroup* ClipLine(const gePoint2& p1, const gePoint2& p2, int kind) const;

private:
    struct ContourIndex;

    vdContourGroup* ClipAgainst(const vdContourGroup* group, int kind, const gpc_polygon* clip) const;

    gpc_polygon* m_polygon = nullptr;
    double m_tolerance;
    std::unique_ptr<ContourIndex> m_index; // the contours' boxes on a grid, with the polygon
};
