#pragma once
// A tolerance part: one piece of the band in tolerance-part mode, attached to an input vertex.

#include "engines/powerapx/src/ApxPoint.h"

namespace apx {

struct CurveNode;

class TPart
{
public:
    enum Type
    {
        Disc = 1,
        Ring = 2,
        Triangle = 3,
        Trapezoid = 4
    };

    TPart(int type, const CurveNode* vertex) : m_type(type), m_vertex(vertex) {}
    virtual ~TPart() = default;

    // Pulls the outer points 20 % towards the vertex; false once the part has collapsed.
    virtual bool Shrink() = 0;
    // Makes the part end at `p` when p is nearer than its present end (side 0 start, 1 end).
    virtual void ClipTo(const Point& p, int side) = 0;
    // A squared extent of the part.
    virtual double Extent(int side, int mode) const = 0;
    // The squared length of one side edge.
    virtual double SideExtent(int side) const = 0;

    int Type() const { return m_type; }
    const CurveNode* Vertex() const { return m_vertex; }

protected:
    int m_type;
    const CurveNode* m_vertex;
};

} // namespace apx
