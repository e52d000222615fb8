#pragma once
// Points of Voronoi edges at a clearance and the medial-axis writers of V-bit carving. Every Voronoi edge is a
// piece of the bisector of its two sites; three kinds occur:
//
//   kind 0  segment and segment (and a point with a segment ending at it: the perpendicular at that end):
//           straight, clearance linear between the end nodes
//   kind 1  point and segment not ending at the point: a parabola
//   kind 2  point and point: a straight line
//
// Points and clearances are in the kit's coordinates (the diagram of vdVoronoiDiagram; z holds the clearance);
// the writers convert to job coordinates (x / scale + shift, clearance / scale) when they hand a line to the
// path builder, with z = -clearance / scale when the depth flag is set and 0 otherwise.

#include "geometry/gePoint3.h"

class vdVoronoiPathBuilder;

// The edge's kind (0, 1 or 2 as above); -1 for an edge without two point or segment sites.
int vdEdgeKind(int edge);

// Kind 2: the point of the point-to-point bisector at the clearance, z = clearance; unset for another kind.
gePoint3 vdEdgePointAtClearance(int edge, double clearance);
// The linear interpolation between A (clearance cA) and B (cB) at clearance t; the mid point when
// |cB - cA| < 1e-21; z = t.
gePoint3 vdInterpolateAtClearance(double t, double cA, double cB, const gePoint3& A, const gePoint3& B);
// Kind 1: the parabola point at clearance t between the end nodes A (cA) and B (cB). A piece whose ends lie on
// different branches is searched in its half on the side of t, unless noSplit is set (then unset).
gePoint3 vdParabolaPointAtClearance(int edge, double t, double cA, double cB, const gePoint3& A, const gePoint3& B,
                                    bool noSplit);
// The points of the edge at clearances t1 and t2, and its kind; false for another kind or an unset point.
bool vdEdgePointsAtClearances(int edge, double t1, double t2, gePoint3& p1, gePoint3& p2, int* kind = nullptr);

// One line from A (at clearance c1) to B (at c2), or from B to A with reverse. A piece shorter than 1e-8 in the
// plane adds no span: the builder only confirms or starts the path at its end.
bool vdWriteAxisLine(vdVoronoiPathBuilder& builder, const gePoint3& A, double c1, const gePoint3& B, double c2,
                     bool reverse, bool depth);
// Kind 0 edges: the straight piece from clearance c1 to c2 (the node positions when both nodes have the same
// clearance).
bool vdWriteStraightAxis(vdVoronoiPathBuilder& builder, int edge, double c1, double c2, bool reverse, bool depth);
// A point-and-segment edge at an end of the segment, between the nodes A and B (clearances in z; the one
// nearer the input is the end point itself): the piece from clearance c1 to c2 along the perpendicular.
bool vdWriteEndPerpendicular(vdVoronoiPathBuilder& builder, const gePoint3& A, double c1, const gePoint3& B, double c2,
                             bool reverse, bool depth);
// Kind 1 edges between the nodes A and B: the parabolic piece from clearance c1 to c2 as chords within
// `tolerance` (job units), at most 32 per piece; a piece across the vertex is written as two halves unless
// noSplit is set (then false).
bool vdWriteParabolicAxis(vdVoronoiPathBuilder& builder, int edge, double c1, double c2, const gePoint3& A,
                          const gePoint3& B, bool reverse, double tolerance, bool depth, bool noSplit);
// Kind 2 edges: the piece from clearance c1 to c2 as chords within `tolerance` measured in space.
bool vdWritePointBisectorAxis(vdVoronoiPathBuilder& builder, int edge, double c1, double c2, bool reverse,
                              double tolerance, bool depth);
