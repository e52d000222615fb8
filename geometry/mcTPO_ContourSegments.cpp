/*
 * Fills in the start, end and box by which the optimiser sees a contour, group or tree node,
 * keeping a plain pointer to the source object.
 */
#include "geometry/mcTPO_ContourSegments.h"

#include "geometry/gePoint3.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourTree.h"

mcTPO_Point mcTPO_PointFrom(const gePoint3& p)
{
    return mcTPO_Point(float(p.x), float(p.y), float(p.z), 0.0f);
}

namespace {

// A null or empty contour leaves its end as the base class set it; a group passes two different
// contours, the others the same one twice.
void SetEnds(mcTPO_Segment& s, const vdContour* first, const vdContour* last)
{
    if (first && !first->IsEmpty())
        s.start = mcTPO_PointFrom(first->StartPoint3D());
    if (last && !last->IsEmpty())
        s.end = mcTPO_PointFrom(last->EndPoint3D());
}

} // namespace

mcTPO_SegmentContour::mcTPO_SegmentContour(vdContour* c) : contour(c)
{
    SetEnds(*this, c, c);
    if (c)
        box = c->BoundingBox2D();
}

mcTPO_SegmentContourSort::mcTPO_SegmentContourSort(vdContour* c) : contour(c)
{
    SetEnds(*this, c, c);
    box.SetInvalid();
    if (c) {
        // Only a valid box is merged, so a contour without one leaves the segment's box invalid.
        const geBox2 b = c->BoundingBox2D();
        if (!b.IsInvalid())
            box.Merge(b);
    }
}

mcTPO_SegmentContourGroup::mcTPO_SegmentContourGroup(vdContourGroup* g) : group(g)
{
    if (g) {
        SetEnds(*this, g->GetHead(), g->GetTail());
        box = g->BoundingBox2D();
    }
}

mcTPO_SegmentContourTreeNode::mcTPO_SegmentContourTreeNode(vdContourTreeNode* n) : node(n)
{
    if (n && n->contour) {
        SetEnds(*this, n->contour, n->contour);
        box = n->contour->BoundingBox2D();
    }
}
