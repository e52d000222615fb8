#pragma once
// The interface of the Voronoi diagram's edge walk (vdVoronoiDiagram::WalkEdges): the walk hands a visitor every
// edge of every tour of the kept edges, once in each direction. Any answer false ends the walk.

class vdVoronoiDiagram;

class vdVisitor
{
public:
    virtual ~vdVisitor() = default;
    // Before the first path; cornersPruned tells whether the corner filter ran on the diagram.
    virtual bool Begin(bool cornersPruned, vdVoronoiDiagram* diagram);
    // Before each closed tour.
    virtual bool BeginPath(vdVoronoiDiagram* diagram);
    // One traversal of an edge: reversed when it runs from the edge's end node to its start node; visitedBefore
    // when the walk has passed the edge already.
    virtual bool VisitEdge(int edge, bool reversed, bool visitedBefore, vdVoronoiDiagram* diagram) = 0;
    // After each tour.
    virtual bool EndPath(vdVoronoiDiagram* diagram);
    // After the last tour; its answer is the walk's.
    virtual bool End(vdVoronoiDiagram* diagram);
};
