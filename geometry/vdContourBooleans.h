#pragma once
// Union, difference, intersection and exclusive-or of contour groups through the polygon clipper, and the
// conversions between groups and clipper polygons.
//
// A group becomes a polygon of the polygons of its closed contours (open ones are left out); inside is decided
// by parity, so a contour inside another one of the same operand is a hole whatever its direction. Result
// contours are closed contours of straight lines; where a result vertex is a vertex of an operand's polygon it
// carries that vertex's exact coordinates, so source spans can be restored from the result.

struct gpc_polygon;
class vdContourGroup;

// The operation codes of the program, and the clipper operations they run (a as subject, b as clip polygon).
enum vdBooleanKind : int
{
    vdBooleanUnion = 0,        // GPC_UNION
    vdBooleanDifference = 1,   // GPC_DIFF: a minus b
    vdBooleanIntersection = 2, // GPC_INT
    vdBooleanXor = 3,          // GPC_XOR
};

// The clipper operation of a kind; false for an unknown kind.
bool vdBooleanKindToGpcOp(int kind, int* op);

// A new polygon of every closed contour's polygon points at the tolerance, each as a contour that is not a
// hole; null for a null or empty group, and when a contour cannot be added. Free it with vdFreeGpcPolygon.
gpc_polygon* vdContourGroupToGpcPolygon(const vdContourGroup* group, double tolerance);
// Releases the polygon's arrays and the polygon; null is ignored.
void vdFreeGpcPolygon(gpc_polygon* polygon);

// A new owning group with one closed contour (tag -1, the tolerance, z 0) of straight lines per polygon
// contour, in the polygon's vertex order; contours without vertices are dropped. Null for a null polygon, an
// empty result, or when a contour cannot be built.
vdContourGroup* vdContourGroupFromGpcPolygon(const gpc_polygon* polygon, double tolerance);

// a combined with b by the kind (vdBooleanKind); a new owning group, or null when either group is null or
// empty, the tolerance is 0 or less, the kind is unknown, a conversion or the clipper fails, or the result
// has no contour.
vdContourGroup* ContourGroupBoolean(const vdContourGroup* a, const vdContourGroup* b, int kind, double tolerance);
