/*
 * Keeps the vertices of one polyline in a linked list ended by a sentinel and owns what the later
 * stages derive from them. The kind of the sentinel, set on construction, decides in the neighbour
 * lookups whether a walk wraps around or ends with null. A walk by lookup over a closed curve must
 * therefore stop at the last vertex by itself, while Vertices hands out a snapshot of the
 * pointers.
 */
#include "engines/powerapx/src/Curve.h"

#include "engines/powerapx/src/ApxElem.h"

namespace apx {

Curve::Curve(bool closed) : m_closed(closed)
{
    m_vertices.Sentinel()->kind = closed ? CurveNode::ClosedSentinel : CurveNode::OpenSentinel;
}

Curve::Curve(const Curve& other) : Curve(other.m_closed)
{
    for (const CurveNode* n = other.FirstVertex(); n; n = other.NextVertex(n)) {
        AppendVertex(n->point);
        // NextVertex wraps around on a closed curve, so without this stop the copy would go on for
        // ever.
        if (n == other.LastVertex())
            break;
    }
    m_dl = other.m_dl;
    m_dr = other.m_dr;
    m_averageSegment = other.m_averageSegment;
}

Curve::~Curve()
{
    ClearParts();
    m_left.reset();
    m_right.reset();
    m_anodes.reset();
    m_elements.clear();
    m_vertices.Clear();
}

CurveNode* Curve::AppendVertex(Point p)
{
    auto* node = new CurveNode;
    node->point = p;
    node->curve = this;
    return m_vertices.Append(node);
}

void Curve::RemoveVertex(CurveNode* node)
{
    m_vertices.Remove(node);
}

void Curve::RemoveAllVertices()
{
    m_vertices.Clear();
}

CurveNode* Curve::FirstVertex() const
{
    return m_vertices.IsEmpty() ? nullptr : m_vertices.First();
}

CurveNode* Curve::LastVertex() const
{
    return m_vertices.IsEmpty() ? nullptr : m_vertices.Last();
}

CurveNode* Curve::NextVertex(const CurveNode* node) const
{
    CurveNode* n = node->next;
    if (n->kind == CurveNode::Vertex)
        return n;
    // Past the last vertex lies the sentinel, whose own next is the first vertex; that link does
    // the wrap.
    if (n->kind == CurveNode::ClosedSentinel && n->next != n && n->next != node)
        return n->next;
    if (n->kind == CurveNode::ClosedSentinel && n->next == node)
        return const_cast<CurveNode*>(node); // a closed curve of one vertex
    return nullptr;
}

CurveNode* Curve::PrevVertex(const CurveNode* node) const
{
    CurveNode* p = node->prev;
    if (p->kind == CurveNode::Vertex)
        return p;
    if (p->kind == CurveNode::ClosedSentinel && p->prev != p && p->prev != node)
        return p->prev;
    if (p->kind == CurveNode::ClosedSentinel && p->prev == node)
        return const_cast<CurveNode*>(node);
    return nullptr;
}

std::vector<CurveNode*> Curve::Vertices() const
{
    std::vector<CurveNode*> out;
    out.reserve(m_vertices.Count());
    for (CurveNode* n = m_vertices.First(); n != m_vertices.Sentinel(); n = n->next)
        out.push_back(n);
    return out;
}

void Curve::ClearParts()
{
    for (CurveNode* n = m_vertices.First(); n != m_vertices.Sentinel(); n = n->next)
        n->ClearParts();
}

} // namespace apx
