#pragma once
// The optimiser segments of the contour ordering: a contour, a contour of a list being sorted, a group of
// contours and a node of a containment tree. They differ only in what they stand for and in how the box is
// filled; each is made for one optimisation and deleted after it.

#include "geometry/mcTPO_Segment.h"

class vdContour;
class vdContourGroup;
class vdContourTreeNode;

// The contour's 3D start and end, a copy of its 2D box.
class mcTPO_SegmentContour : public mcTPO_Segment
{
public:
    explicit mcTPO_SegmentContour(vdContour* contour);
    vdContour* contour;
};

// The contour's 3D start and end, an invalid box merged with its 2D box.
class mcTPO_SegmentContourSort : public mcTPO_Segment
{
public:
    explicit mcTPO_SegmentContourSort(vdContour* contour);
    vdContour* contour;
};

// The 3D start of the group's first contour, the 3D end of its last, the group's 2D box.
class mcTPO_SegmentContourGroup : public mcTPO_Segment
{
public:
    explicit mcTPO_SegmentContourGroup(vdContourGroup* group);
    vdContourGroup* group;
};

// The node contour's 3D start and end, a copy of its 2D box (ends unset and the box invalid without one).
class mcTPO_SegmentContourTreeNode : public mcTPO_Segment
{
public:
    explicit mcTPO_SegmentContourTreeNode(vdContourTreeNode* node);
    vdContourTreeNode* node;
};

// A segment end from a point of the geometry core: x, y, z in single precision and 0.
class gePoint3;
mcTPO_Point mcTPO_PointFrom(const gePoint3& p);
