#pragma once
// The containment tree of a group's contours: every contour is a node whose parent is the smallest closed
// contour containing it (decided on one test point of the contour against polygon outlines), the outermost
// contours hang under a root without contour. Calculators use it to split a selection into boundaries with
// their islands, to give boundaries and islands alternating directions, to order contours for machining, to
// connect islands to their boundaries and to find the source of each offset contour.
//
// Every walk over the tree is a loop with its own stack, so neither a wide nor a deep tree can exhaust the
// program's stack.

#include "geometry/gePoint2.h"
#include "geometry/vdContourTreeVisitor.h"
#include "platform/fw/fwObject.h"
#include "platform/fw/fwRuntimeClass.h"

#include <memory>

class utProgressBar;
class vdContour;
class vdContourGroup;
class vdContourGroupList;
class vdContourOutline;

class vdContourTreeNode
{
public:
    vdContourTreeNode();
    virtual ~vdContourTreeNode();
    vdContourTreeNode(const vdContourTreeNode&) = delete;
    vdContourTreeNode& operator=(const vdContourTreeNode&) = delete;

    // Sets the parent and appends the node at the end of the parent's child list.
    void AttachTo(vdContourTreeNode* parent);
    // Moves child (a child of this node) to the end of newParent's children; false for null arguments, a
    // child equal to newParent, or a child whose parent is not this node.
    bool MoveChild(vdContourTreeNode* child, vdContourTreeNode* newParent);
    // Takes the child out of this node's child list (no other link changes but its parent and sibling).
    bool UnlinkChild(vdContourTreeNode* child);
    int CountChildren() const;
    // The cached outline when its tolerance is within 0.001 of tol (the spacing is not compared), else a new
    // one; null (nothing cached) when the outline is empty.
    const vdContourOutline* GetOutline(double tol, double spacing);
    void FreeOutline();
    // The start of a closed contour, the point half way along an open one; unset without a contour.
    gePoint2 GetTestPoint() const;
    // The contour's area when it is closed, else 0.
    double GetAbsoluteArea() const;
    // Replaces the child list by the given order (the nodes must be this node's children).
    void SetChildOrder(vdContourTreeNode* const* children, int count);

    vdContour* contour = nullptr;        // not owned; null for the root and for connected islands
    vdContourOutline* outline = nullptr; // owned, cached
    vdContourTreeNode* parent = nullptr;
    vdContourTreeNode* nextSibling = nullptr;
    vdContourTreeNode* firstChild = nullptr;
    int height = -1; // levels below the node once computed
    int flags = 0;   // bit 0: the machining order has fixed the start point

private:
    vdContourTreeNode* m_lastChild = nullptr; // end of the child list, for appending in constant time
};

class vdContourTree : public fwObject, public vdContourTreeVisitor
{
    FW_DECLARE_DYNAMIC(vdContourTree)
public:
    // Option bytes of the second constructor.
    enum Option
    {
        OrientByLevel = 0,        // give the contours alternating directions by level
        SuppressOrienting = 1,    // ... unless this is set
        PlaceOpenContours = 2,    // open contours find a parent too
        NestCrossingOutermost = 3 // second pass: crossing outermost contours go under the larger one
    };

    // Builds with the options {a, not b, false, false}: the contours are oriented when a and b are both true.
    vdContourTree(vdContourGroup* group, bool ownsGroup, bool a, bool b, double tolerance,
                  utProgressBar* progress = nullptr);
    vdContourTree(vdContourGroup* group, bool ownsGroup, const unsigned char options[4], double tolerance,
                  utProgressBar* progress = nullptr);
    ~vdContourTree() override;

    // Set when the build failed (empty group, cancellation, memory): the tree must then only be destroyed.
    bool HasError() const { return m_error; }
    vdContourGroup* GetGroup() const { return m_group; }
    bool OwnsGroup() const { return m_ownsGroup; }
    double GetTolerance() const { return m_tolerance; }
    vdContourTreeNode* GetRoot() const { return m_root.get(); }
    int GetNodeCount() const { return m_nodeCount; }
    // The node of the contour at index i of the group (group order); null outside the range.
    vdContourTreeNode* GetNode(int i) const;

    // Deletes the root, the nodes and, when owned, the group.
    void Clear();
    // Only for an owned group: hands the group to the caller and clears the tree; null otherwise.
    vdContourGroup* DetachGroup();
    // Walks the tree children-first (every node's subtree before the node's visit) or parent-first (a node,
    // its later siblings with their subtrees, then its children).
    bool Traverse(vdContourTreeVisitor* visitor, bool childrenFirst);
    int GetNumberOfOutermostContours() const;
    // One non-owning group per node of an outer level (levels 1, 3, 5, ...): the node's contour and its direct
    // children's; null on failure or without groups. Deeper than 100 levels shows the nesting message.
    vdContourGroupList* CreateContourGroupList();
    // Sorts every child list by height (descending when deepestFirst, which computes the heights first).
    bool SortChildren(bool deepestFirst);
    // Joins every childless island of the same direction as its parent into the parent contour (for an owned
    // group), then refills the group with the remaining contours in children-first order.
    bool ConnectIslands(double tol, bool searchAllStarts);
    bool IsOutermostContour(const vdContour* contour) const;
    // Drops every contour below the root's children (deleted when the group owns its contours).
    bool KeepOutermostContours();
    vdContourGroup* CloneOutermostContours() const;
    // Replaces every outermost contour that an island crosses by the rectangle of both boxes.
    bool BoxCrossingIslands();

    // The tree as its own visitor (ConnectIslands' refill of the group).
    bool BeginTraversal() override;
    bool VisitNode(vdContourTreeNode* node, int depth) override;

private:
    void Build(vdContourGroup* group, bool ownsGroup, const unsigned char options[4], double tolerance,
               utProgressBar* progress);
    bool PlaceNodes(const unsigned char options[4], utProgressBar* progress);
    void NestCrossingRootChildren();
    void OrientByLevels();
    void FreeAllOutlines();

    vdContourGroup* m_group = nullptr;
    bool m_ownsGroup = false;
    double m_tolerance = 0.0;
    bool m_error = false;
    std::unique_ptr<vdContourTreeNode> m_root;
    int m_nodeCount = 0;
    std::unique_ptr<vdContourTreeNode[]> m_nodes;
};

// Links offset contours (carrying the derived tag) to the contour they were made from, through the tree of
// both: the derived contour takes its source's UUID and, with reorderStart, the start nearest to the source's.
class vdContourTreeLinker : public vdContourTreeVisitor
{
public:
    vdContourTreeLinker(bool outward, int derivedTag, bool reorderStart);
    bool EnterNode(vdContourTreeNode* node, int depth) override;

    bool Failed() const { return m_failed; }
    int LinkedCount() const { return m_linkedCount; }

private:
    int m_derivedTag;
    bool m_outward;
    int m_linkedCount = 0;
    bool m_reorderStart;
    bool m_failed = false;
};
