/*
 * Lets a tree walk run on to its end by default, so a visitor overrides just the steps it needs.
 */
#include "geometry/vdContourTreeVisitor.h"

vdContourTreeVisitor::~vdContourTreeVisitor() = default;

bool vdContourTreeVisitor::BeginTraversal()
{
    return true;
}

bool vdContourTreeVisitor::EnterNode(vdContourTreeNode*, int)
{
    return true;
}

bool vdContourTreeVisitor::VisitNode(vdContourTreeNode*, int)
{
    return true;
}

bool vdContourTreeVisitor::EndTraversal()
{
    return true;
}
