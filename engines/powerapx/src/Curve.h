#pragma once
// One input polyline of an approximation run with everything the stages build for it: corner classes and
// tangents, tolerance parts, band boundaries, cuts and fitted elements.

#include "engines/powerapx/src/ApxLinkedList.h"
#include "engines/powerapx/src/BoundaryPiece.h"
#include "engines/powerapx/src/CurveNode.h"
#include "engines/powerapx/src/Cut.h"

#include <memory>
#include <vector>

namespace apx {

class ApxElem;
class ApxBiarc;
template <class E> class Approximator;

using BoundaryList = LinkedList<BoundaryPiece>;
using CutList = LinkedList<Cut>;

class Curve
{
public:
    explicit Curve(bool closed);
    // Copies points, closed flag, tolerances and average segment length; nothing that the stages derive.
    Curve(const Curve& other);
    Curve& operator=(const Curve&) = delete;
    ~Curve();

    // Appends a vertex before the sentinel.
    CurveNode* AppendVertex(Point p);
    // Unlinks and deletes a vertex.
    void RemoveVertex(CurveNode* node);
    void RemoveAllVertices();

    int VertexCount() const { return m_vertices.Count(); }
    bool IsClosed() const { return m_closed; }
    const CurveNode* Sentinel() const { return m_vertices.Sentinel(); }
    // The first and last vertex, or null when there is none.
    CurveNode* FirstVertex() const;
    CurveNode* LastVertex() const;
    // The following vertex, wrapping around for a closed curve; null after the last vertex of an open curve.
    CurveNode* NextVertex(const CurveNode* node) const;
    CurveNode* PrevVertex(const CurveNode* node) const;
    // Every vertex in order, for the walks of the stages and the tools.
    std::vector<CurveNode*> Vertices() const;
    // The same walked along the list itself, for walks that neither add nor remove vertices.
    struct VertexWalk
    {
        struct Iterator
        {
            CurveNode* node;
            CurveNode* operator*() const { return node; }
            Iterator& operator++()
            {
                node = node->next;
                return *this;
            }
            bool operator!=(const Iterator& other) const { return node != other.node; }
        };
        CurveNode* first;
        CurveNode* sentinel;
        Iterator begin() const { return {first}; }
        Iterator end() const { return {sentinel}; }
    };
    VertexWalk EachVertex() const { return {m_vertices.First(), m_vertices.Sentinel()}; }

    // Tolerance parts (tolerance-part mode): the parts of every vertex; false when a one-sided trapezoid failed.
    bool BuildParts();
    void FixTriangles();
    void ClearParts();

    // Band boundaries and cuts.
    void BuildBoundaries();
    void BuildBoundary(BoundaryList& list, bool leftSide, bool outer);
    void FlattenArcs();
    void BuildCuts(bool clamp);
    void SmoothCuts();

    const BoundaryList* LeftBoundary() const { return m_left.get(); }
    const BoundaryList* RightBoundary() const { return m_right.get(); }
    BoundaryList* LeftBoundary() { return m_left.get(); }
    BoundaryList* RightBoundary() { return m_right.get(); }
    const CutList* Cuts() const { return m_anodes.get(); }
    CutList* Cuts() { return m_anodes.get(); }
    std::vector<std::unique_ptr<ApxElem>>& Elements() { return m_elements; }
    const std::vector<std::unique_ptr<ApxElem>>& Elements() const { return m_elements; }

    // Fits the cuts with the approximator of the element type (1 to 5) in mode 0, 1 or 2 (any other value);
    // false without a cut list or for another element type.
    bool Fit(int mode, bool checkPoints, int elementType, int candidateCount, bool voronoiBand);
    // Inserts a transition element next to every straight fitted element where one fits.
    void AddTransitions(bool checkPoints);
    // A transition between the straight element s and its neighbour t (sFirst: s comes before t), with both
    // shortened to meet it; null when the corner is too flat or nothing fits.
    std::unique_ptr<ApxElem> TryTransition(ApxElem& s, ApxElem& t, bool sFirst, bool checkPoints);
    // The same, tested by the given band checker of this curve (one for every corner of a curve).
    std::unique_ptr<ApxElem> TryTransition(ApxElem& s, ApxElem& t, bool sFirst, bool checkPoints,
                                           Approximator<ApxBiarc>& checker);
    // Voronoi band mode. The curve's vertices and edges as point and segment sites of the first diagram.
    void AddSites(int curveId);
    // Records where the curve's region in the first diagram is narrower than |distance| on the side of its sign.
    void FindNarrowGaps(double distance);
    // The boundaries and the cuts from the axis between the curve's two offsets in the second diagram; no cut
    // list when the axis cannot be followed.
    void BuildVoronoiCuts();
    // Appends the offset pieces of one side met about node n, arrived at along edge e (lastSite: the last site
    // taken, index and kind, updated).
    void CollectBoundary(int n, int e, int& lastSite, int& lastKind, bool left, int depth = 0);

    // Replaces the cut list (the Voronoi band builds its own; null leaves the curve without cuts).
    void SetCuts(std::unique_ptr<CutList> cuts) { m_anodes = std::move(cuts); }
    void SetBoundaries(std::unique_ptr<BoundaryList> left, std::unique_ptr<BoundaryList> right)
    {
        m_left = std::move(left);
        m_right = std::move(right);
    }

    double m_dl = 0.0; // left tolerance
    double m_dr = 0.0; // right tolerance
    bool m_changedBySmoothing = false;
    double m_averageSegment = 0.0;
    int m_elementType = 0;
    bool m_fixStart = false;
    bool m_fixEnd = false;
    bool m_voronoiBand = false;
    double m_elementTolerance = 0.0;
    // Bookkeeping of the Voronoi band construction.
    int m_startEdge = -1;
    bool m_startSide = false;
    int m_siteIndex = -1;
    int m_siteKind = 0;
    int m_curveId = 0;
    Point m_leftReference;
    Point m_rightReference;

private:
    void MoveCut(Cut* cut, double h, bool forward);

    LinkedList<CurveNode> m_vertices;
    bool m_closed;
    std::unique_ptr<BoundaryList> m_left;
    std::unique_ptr<BoundaryList> m_right;
    std::unique_ptr<CutList> m_anodes;
    std::vector<std::unique_ptr<ApxElem>> m_elements;
};

} // namespace apx
