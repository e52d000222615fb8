#pragma once
// The walks of the Voronoi band over the second diagram: its axis edges lie between a site of the left offsets
// (side flag set) and one of the right offsets.

#include "engines/powerapx/src/ApxPoint.h"
#include "engines/powerapx/src/VoronoiWrapper.h"

#include <vector>

namespace apx {

// The side flag of a point or segment site; false for any other kind.
bool SiteSide(const VSite& site);
// Whether the edge has two sites with different side flags.
bool IsAxisEdge(const VEdge& e);
// Starting after the edge, the first edge about the node (first-neighbour rotation) that is an axis edge.
VEdge NextAxisEdge(const VEdge& edge, const VNode& node);
// NextAxisEdge, passing over edges shorter than 1e-10 by moving the node across them.
VEdge NextLongAxisEdge(const VEdge& edge, VNode& node);
// False where the path p, c, s turns back within four degrees.
bool NotSpike(Point p, Point c, Point s);

// --- steps of the construction over the first diagram (the shared state of VoronoiWrapper.h) -------------

// Where the segment a b meets the circle (within 1e-12): the first crossing from a, or the second when the
// first lies outside the segment; otherwise the circle's point towards the end farther from the centre.
Point SegmentCircleIntersection(Point a, Point b, Point centre, double radius);
// Every segment site of the kit as a line element (a side of zero tolerance).
void AddInputSegments();
// The kit's offsets at the current distance on a side as elements; the nodes where they enter narrow regions
// are recorded. False when the kit cannot trace them.
bool AddOffsetElements(int side, bool checkPoints);
// Appends the medial-axis edges of the region about the node narrower than the offset distance; true when any
// was found or the node is wider. visiting: per node, set while the node's turn is being walked.
bool CollectNarrowEdges(int edge, int node, bool recursive, std::vector<unsigned char>& visiting);
// Numbers the input points beyond the node depth first (ids: per edge; stamp and pass keep one walk from
// taking an edge twice).
void NumberNodePoints(int edge, int node, PointRecordList& points, int& counter, std::vector<int>& ids,
                      std::vector<int>& stamp, int pass);
// Appends the axis lines from start along the edge to the node, up to where the axis leaves the circles of
// the numbered points.
void CollectAxisLines(int edge, int node, Point start, PointRecordList& points, const std::vector<int>& ids,
                      int depth);
// An arc element as a chain of segments of the second diagram within h of the arc, on the outside of it when
// outside is set.
void AddArcAsChords(bool side, const OffsetElement& element, bool outside, double h);

} // namespace apx
