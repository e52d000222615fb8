#pragma once
// The interface of walks over a containment tree (vdContourTree::Traverse). Every call may stop the walk by
// answering false; the base versions answer true. The root node has no contour and is entered and visited
// too (at depth 0): visitors skip nodes without contour.

class vdContourTreeNode;

class vdContourTreeVisitor
{
public:
    virtual ~vdContourTreeVisitor();
    virtual bool BeginTraversal();
    virtual bool EnterNode(vdContourTreeNode* node, int depth);
    virtual bool VisitNode(vdContourTreeNode* node, int depth);
    virtual bool EndTraversal();
};
