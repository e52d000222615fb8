#pragma once
// The records of the Voronoi kit, read directly by its callers: the input sites (points, segments, arcs) with
// their user data, the diagram's nodes and edges with the neighbour links that walks follow, the offset curves and
// the crossings found in the input. Every list is indexed from 0; -1 stands for "none".
//
// Coordinates: the kit works in its own frame, kit = (job - shift) * scale, on an integer grid. Point records and
// the centres and radii of arcs hold job coordinates while the input is being added and kit coordinates once the
// computation has normalised it; nodes, clearances and offsets are always in kit coordinates.

// Site kinds, as stored in the edge records.
enum vkSiteType : int
{
    vkSEG = 0, // segment
    vkARC = 1, // circular arc (the kit hands arcs out as chords, so edges never name this kind)
    vkPNT = 2, // point
};

// The side of the input: left of its direction, right of it, or both (both sides, or no side at all).
enum vkSide : int
{
    vkRIGHT = -1,
    vkBOTH = 0,
    vkLEFT = 1,
};

// Three integers that a caller stores with every site when it adds it and reads back from the diagram.
struct vkUserData
{
    int side = 0;    // side flag; only its low byte is meaningful to most callers
    int curve = -1;  // curve id
    int curve2 = -1; // second curve id
};

struct vkPoint
{
    double x = 0.0;
    double y = 0.0;
    int arc = -1;   // the arc whose inner chord corner this point is
    int edge = -1;  // an edge of the point's Voronoi cell (after the computation)
    int alias = -1; // another point at the same kit position that stands for this one in the diagram
    vkUserData data;
};

struct vkSegment
{
    int start = -1; // point indices; after normalisation they name the points that stand in the diagram
    int end = -1;
    // Line equation in kit coordinates: a x + b y + c is the signed distance, positive on the left.
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    int arc = -1;         // the arc that this segment is a chord of
    int edge = -1;        // an edge of the segment's Voronoi cell (after the computation)
    bool dropped = false; // left out of the diagram: of zero length, or a repeat of another segment
    vkUserData data;
};

struct vkArc
{
    int start = -1; // point indices
    int end = -1;
    double cx = 0.0; // centre and radius
    double cy = 0.0;
    double r = 0.0;
    int orientation = 1; // +1 anticlockwise, -1 clockwise
    int firstSeg = -1;   // its chords as added: segCount consecutive segment records from firstSeg (parts that a
                         // repair splits off a chord follow at the end of the list, tagged with the arc)
    int segCount = 0;
    vkUserData data;
};

struct vkNode
{
    double x = 0.0;
    double y = 0.0;
    double r = 0.0; // clearance: the distance to the nearest site; its square until the kit takes the roots
    int pnt = -1;   // the input point that the node lies on
    int edge = -1;  // an edge that ends at the node
};

// An edge runs from n1 to n2; lft and rgt are the sites on its left and right in that direction. At each end
// node the edge records its two neighbours in the rotation about that node: the first is the next edge
// anticlockwise, the second the next edge clockwise. An edge alone at its node is its own neighbour.
struct vkEdge
{
    int n1 = -1;
    int n2 = -1;
    int lft = -1;
    int rgt = -1;
    int ltype = vkSEG;
    int rtype = vkSEG;
    int n1First = -1;
    int n1Second = -1;
    int n2First = -1;
    int n2Second = -1;
    bool del = false; // collapsed: a zero-length edge whose two nodes were merged; no link names it
};

// One element of an offset curve: a line along a segment site or an arc about a point site, from its start
// point (x, y) to its end point (ex, ey), which is the start of the next element of a closed curve.
struct vkOffsetElement
{
    int site = -1;
    int type = vkSEG;
    double x = 0.0;
    double y = 0.0;
    double ex = 0.0;
    double ey = 0.0;
    int edge = -1;       // the edge on which the start point lies; -1 where the element starts inside a cell
    int orientation = 0; // 0 for a line, -1 for an arc (clockwise about the point: the site is on the right)
    double cx = 0.0;     // the arc's centre (the point site)
    double cy = 0.0;
};

struct vkOffsetCurve
{
    int first = 0; // its elements: count consecutive records from first
    int count = 0;
    bool closed = true;
    int side = vkBOTH; // the side of the input that the curve lies on
};

enum vkCrossingKind : int
{
    vkCROSSING = 0,         // two segments cross
    vkTOUCHING = 1,         // an end of one segment lies inside another
    vkOVERLAPPING = 2,      // two segments overlap along a common line
    vkPOINT_ON_SEGMENT = 3, // a point site lies inside a segment
};

// A fault of the input found by the computation, with the first place where it shows (job coordinates).
struct vkCrossing
{
    int kind = vkCROSSING;
    int first = -1;  // segment
    int second = -1; // segment, or point for vkPOINT_ON_SEGMENT
    double x = 0.0;
    double y = 0.0;
};

// The bisector of an edge's two sites, for evaluating points of the edge at a clearance.
enum vkBisectorKind : int
{
    vkLINE_LINE = 0,    // two segments: a straight line, clearance linear along it
    vkPARABOLA = 1,     // a point and a segment that does not end at it
    vkPOINT_POINT = 2,  // two points: a straight line
    vkPERPENDICULAR = 3 // a point and a segment that ends at it: the perpendicular at that end
};

struct vkBisector
{
    int kind = vkLINE_LINE;
    double px = 0.0; // the point site (the first point of a point-point bisector)
    double py = 0.0;
    double fx = 0.0; // parabola: foot of the point on the line; point-point: mid point
    double fy = 0.0;
    double nx = 0.0; // parabola: unit normal of the line towards the point; point-point: unit direction p1 -> p2
    double ny = 0.0;
    double ux = 0.0; // parabola: unit direction of the line; point-point: unit direction of the bisector
    double uy = 0.0;
    double h = 0.0; // parabola: distance of the point from the line; point-point: half their distance
};
