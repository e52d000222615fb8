/*
 * Lets the walk go on by default: a visitor must supply only VisitEdge.
 */
#include "engines/vdVisitor.h"

bool vdVisitor::Begin(bool, vdVoronoiDiagram*)
{
    return true;
}

bool vdVisitor::BeginPath(vdVoronoiDiagram*)
{
    return true;
}

bool vdVisitor::EndPath(vdVoronoiDiagram*)
{
    return true;
}

bool vdVisitor::End(vdVoronoiDiagram*)
{
    return true;
}
