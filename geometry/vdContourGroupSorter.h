#pragma once
// The machining order of contours. Two mechanisms are combined:
// - the containment tree: inner contours are cut before the contours that enclose them, and the start points of
//   nested rings are chained so that the cutter can step from one ring to the next without retracting;
// - the segment-order optimiser, which orders independent items (contours, groups, tree children) to shorten
//   the travel between them, starting from a given point.
// vdContourGroupSorter is the tree visitor that does the first; the free functions below order groups, lists
// of groups and tree child lists through the optimiser.

#include "geometry/gePoint3.h"
#include "geometry/vdContourTreeVisitor.h"

#include <vector>

class utProgressBar;
class vdContour;
class vdContourGroup;
class vdContourGroupList;
class vdContourTree;

// Orders the group's contours with the optimiser (strategy 0 .. 3) from start. Fewer than two contours: true,
// unchanged. Empty contours take no part and leave the group (an owning group deletes them). False, with the
// group as it was, when no order could be made.
bool OptimiseCuttingOrder(vdContourGroup& group, int strategy, const gePoint3& start);
// The same through the sort segments; an empty contour makes it fail with the group unchanged.
bool OptimiseContourListOrder(vdContourGroup& group, int strategy, const gePoint3& start);
// Orders the groups of the list by the start of their first and the end of their last contour. Fewer than two
// groups: true; an empty group makes it fail with the list unchanged.
bool OptimiseCuttingOrder(vdContourGroupList& list, int strategy, const gePoint3& start);
// Orders every child list of the tree, each from the start point of the parent's contour (the start for the
// root's children). False without a root or when memory runs out; a child list the optimiser cannot order keeps
// its order.
bool OptimiseChildOrder(vdContourTree& tree, int strategy, const gePoint3& start);
// Fills the list with chains of joinable rings (innermost first), following the can-join-to-parent flags set by
// the start-point chaining. The chain groups are made owning although their contours belong to the tree's
// group: the caller empties them without deleting the contours before the list goes.
bool BuildRingChains(vdContourTree& tree, vdContourGroupList& list);
// Removes and deletes the link spans (link out, link back) at the head (fromHead) or tail of every contour,
// stopping at the first span of another kind.
void StripLinkSpans(vdContourGroup& group, bool fromHead);

class vdContourGroupSorter : public vdContourTreeVisitor
{
public:
    vdContourGroupSorter();
    // Empties the collected list; deletes no contour.
    ~vdContourGroupSorter() override;
    vdContourGroupSorter(const vdContourGroupSorter&) = delete;
    vdContourGroupSorter& operator=(const vdContourGroupSorter&) = delete;

    // Inner contours first (treeOrder), or chains of nested rings ordered from the origin; the start points of
    // nested rings are chained within chainTol. False, with the group unchanged, when the tree cannot be built
    // or the walk does not collect every contour.
    bool Sort(vdContourGroup* group, bool treeOrder, double treeTol, double chainTol, utProgressBar* progress);
    // Clockwise contours, then the others, each part ordered by the tree with its islands connected to their
    // parents; sameDirection keeps every contour's direction, else the two directions swap.
    bool SortAndConnectIslands(vdContourGroup* group, double treeTol, double chainTol, bool sameDirection,
                               utProgressBar* progress);
    // Inner contours first with every child list ordered by the optimiser from start.
    bool SortFromPoint(vdContourGroup* group, double treeTol, const gePoint3& start, utProgressBar* progress);
    // Offset passes (rings a stepover apart) in machining order: every contour reversed first with `reverse`; the
    // closed ones as chains of nested rings whose start points are linked within 1.1 x stepover, then the open
    // ones in a short order. False when the closed ones could not be ordered (they keep their order then).
    bool SortOffsetPasses(vdContourGroup* group, double treeTol, double stepover, bool reverse,
                          utProgressBar* progress);

    bool EnterNode(vdContourTreeNode* node, int depth) override;
    bool VisitNode(vdContourTreeNode* node, int depth) override;

    const std::vector<vdContour*>& Collected() const { return m_collected; }

private:
    void ChainStartPoint(vdContourTreeNode* node, int depth);
    bool RefillGroup();
    bool ConnectPart(vdContourGroup* input, vdContourGroup* part, double treeTol, bool reverseAfter,
                     utProgressBar* progress, bool& connected);

    vdContourGroup* m_group = nullptr;
    bool m_postOrder = true;
    bool m_chainStarts = true;
    double m_chainTol = 0.0;
    std::vector<vdContour*> m_collected; // not owned
    bool m_collect = true;
};
