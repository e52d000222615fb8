#pragma once
// Polygon booleans with the interface of the General Polygon Clipper: polygons made of contours of double
// vertices, combined by difference, intersection, exclusive-or and union.
//
// Semantics
// - Inside is decided by parity (even-odd fill), separately for the subject and for the clip polygon: a point
//   lies inside an operand when a ray from it crosses that operand's contours an odd number of times. The hole
//   flags of the input contours are not used, so a contour inside another one is a hole whatever its flag or
//   orientation, two overlapping contours of one operand leave their overlap outside, and a self-intersecting
//   contour is taken lobe by lobe.
// - Contours with fewer than 3 vertices take no part; zero-area contours and repeated vertices do no harm.
// - The result holds simple contours: none crosses or touches itself, so pieces that meet at a point are
//   separate contours (different contours may meet at points; a hole may touch its outer contour). An outer
//   contour runs anticlockwise (positive signed area, y up) with hole flag 0; a hole runs clockwise with hole
//   flag 1. Contours come depth first: an outer contour, then each of its holes, every hole followed by the
//   outer contours inside it, and so on. Collinear vertices of the input are kept.
// - A result vertex that is an input vertex carries that input vertex's exact double coordinates; vertices
//   made where edges cross lie within about 3e-11 of the operands' extent of the exact crossing (the
//   operands are computed on a grid of that step, whose points also merge input vertices closer than it).
// - Any finite coordinates are taken, up to the largest doubles. Coordinates that are NaN or infinite are
//   refused: the result is empty and the call answers false. Malformed polygons (negative counts, missing
//   arrays) and an unknown operation are refused the same way; so is an allocation failure.
//
// Memory
// - Every array of a polygon is allocated with malloc by these functions and released by gpc_free_polygon.
//   Nothing here keeps a current heap or any other process-wide state: a polygon may be freed under another
//   heap object of the caller than the one it was built under (or under none), and separate threads may clip
//   separate polygons at the same time. A caller's heap object around a batch of clipping needs no hook here.
// - A polygon starts empty: { 0, nullptr, nullptr }.

struct gpc_vertex
{
    double x;
    double y;
};

struct gpc_vertex_list
{
    int num_vertices;
    gpc_vertex* vertex; // num_vertices vertices; may be null when num_vertices is 0
};

struct gpc_polygon
{
    int num_contours;
    int* hole;                // num_contours flags, 1 for a hole
    gpc_vertex_list* contour; // num_contours contours
};

// With a fixed type any int converts to it; values other than these four are refused.
enum gpc_op : int
{
    GPC_DIFF = 0,  // subject minus clip
    GPC_INT = 1,   // intersection
    GPC_XOR = 2,   // exclusive or
    GPC_UNION = 3, // union
};

// Appends a copy of the contour to the polygon with the given hole flag (stored as 0 or 1). The polygon's
// arrays are replaced by larger copies. Answers false, leaving the polygon as it was, when the polygon or the
// contour is malformed (null, negative counts, vertices missing) or memory runs out.
bool gpc_add_contour(gpc_polygon* polygon, const gpc_vertex_list* contour, int hole);

// Combines subject and clip by op and stores the result polygon in result, whose previous contents are
// overwritten without being released (as a freshly declared polygon would be) - except when result is the
// subject or the clip polygon itself: then that polygon's old arrays are released once they have been read.
// Answers true with the result (possibly empty) on success; false with an empty result when the input is
// refused (see above).
bool gpc_polygon_clip(gpc_op op, const gpc_polygon* subject, const gpc_polygon* clip, gpc_polygon* result);

// Releases every array of the polygon and leaves it empty; null and an empty polygon are ignored. Freeing
// a polygon twice is harmless.
void gpc_free_polygon(gpc_polygon* polygon);
