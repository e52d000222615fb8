#pragma once
// The approximation library's typed view of the Voronoi kit's records, and the state that the steps of the
// Voronoi band construction share. Every position handed out is in the library's normalised frame (the kit's
// coordinates divided by its scale factor plus its shift); clearances are distances in that frame.
//
// Every accessor checks its index first; a failed check is an internal error (InternalError) that carries the
// check's text. The band construction never passes such indices, so the error marks a fault of the library.

#include "engines/powerapx/src/ApxPoint.h"

#include <list>
#include <stdexcept>
#include <string>
#include <vector>

class vkDiagram;

namespace apx {

// An internal fault of the library: a broken invariant, named by the check that failed.
class InternalError : public std::logic_error
{
public:
    explicit InternalError(const std::string& check) : std::logic_error(check) {}
};
// Throws InternalError with the check's text unless the condition holds.
void Check(bool condition, const char* text);

// The kit that the band construction uses (the process-wide one).
vkDiagram& Kit();
// Kit coordinates into the normalised frame, and a kit length into a normalised length.
Point FromKit(double x, double y);
double LengthFromKit(double l);

class VEdge;

class VSite
{
public:
    enum Kind
    {
        SEG = 0,
        ARC = 1,
        PNT = 2
    };

    VSite() = default;
    VSite(int idx, int kind) : m_idx(idx), m_kind(kind) {}
    int getIdx() const { return m_idx; }
    int getKind() const { return m_kind; }
    bool operator==(const VSite& o) const { return m_idx == o.m_idx && m_kind == o.m_kind; }
    bool operator!=(const VSite& o) const { return !(*this == o); }

    // A point site itself; the start (end) point of a segment or an arc; (-1, PNT) for any other kind, with the
    // kit's error flag set.
    VSite start() const { return EndSite(true); }
    VSite end() const { return EndSite(false); }
    // A point site's position; (0, 0) for the other kinds.
    Point coords() const;
    // The user data of a point or a segment site: side flag (low byte), curve id and second curve id.
    bool side() const;
    int getCurveID() const;
    int getCurveID2() const;
    // The edge that the kit records at a point, segment or arc site; -1 for another kind.
    int incidentEdge() const;
    bool isAuxiliary() const;

private:
    VSite EndSite(bool first) const;
    int m_idx = -1;
    int m_kind = SEG;
};

class VNode
{
public:
    VNode() = default;
    explicit VNode(int node) : m_node(node) {}
    int getIdx() const { return m_node; }
    bool operator==(const VNode& o) const { return m_node == o.m_node; }
    bool operator!=(const VNode& o) const { return m_node != o.m_node; }

    Point coords() const;
    double clearance() const;
    // The input point the node lies on, or -1.
    int pnt() const;
    int incidentEdge() const;

private:
    int m_node = -1;
};

class VEdge
{
public:
    VEdge() = default;
    explicit VEdge(int edge) : m_edge(edge) {}
    int getIdx() const { return m_edge; }
    bool operator==(const VEdge& o) const { return m_edge == o.m_edge; }
    bool operator!=(const VEdge& o) const { return m_edge != o.m_edge; }

    // The sites on the left and the right of the edge from n1 to n2; (-1, SEG) when unset.
    VSite leftSite() const;
    VSite rightSite() const;
    VNode n1() const;
    VNode n2() const;
    VNode otherNode(const VNode& n) const;
    // The first (second) neighbouring edge at an end node; the two turn about the node in opposite senses.
    VEdge firstNeighbour(const VNode& n) const;
    VEdge secondNeighbour(const VNode& n) const;
    // The skip flag: the edge is not part of the usable diagram.
    bool skipped() const;
    // Both sites set and neither an auxiliary point.
    bool usable() const;

private:
    void CheckEnd(const VNode& n) const;
    int m_edge = -1;
};

// A circular doubly linked list of records with a sentinel: append at the end, remove the first record.
template <class T> class RecordList
{
public:
    void Append(const T& r) { m_items.push_back(r); }
    void RemoveFirst() { m_items.pop_front(); }
    // Every record unlinked and freed.
    void RemoveAll() { std::list<T>().swap(m_items); }
    bool IsEmpty() const { return m_items.empty(); }
    const T& First() const { return m_items.front(); }
    const T& Last() const { return m_items.back(); }
    const std::list<T>& Items() const { return m_items; }

private:
    std::list<T> m_items;
};

// (node, element) pairs; -1 for no element.
class IndexPairList : public RecordList<std::pair<int, int>>
{
public:
    using RecordList::Append;
    void Append(int a, int b) { RecordList::Append({a, b}); }
};

struct PointRecord
{
    Point p;
    int id = 0;
};

class PointRecordList : public RecordList<PointRecord>
{
public:
    using RecordList::Append;
    void Append(Point p, int id) { RecordList::Append({p, id}); }
};

// One site of the second diagram: a line, or an arc (kind 1) about a centre.
struct OffsetElement
{
    Point start;
    Point end;
    int curveId = -1;
    int curveId2 = -1;
    int kind = 0;
    Point centre;
    bool ccw = false;
};

// The state that the steps of one band construction share.
struct VoronoiBandState
{
    std::vector<unsigned char> nodeFlags; // per node of the first diagram
    std::vector<unsigned char> usedEdges; // per edge of the first diagram
    IndexPairList narrowNodes;
    IndexPairList flaggedNodes;
    PointRecordList firstPoints;
    PointRecordList secondPoints;
    PointRecordList* currentPoints = &firstPoints;
    double distance = 0.0; // of the current offset run, positive on the left
    std::vector<OffsetElement> elements;
    int lastLeftElement = -1; // index of the last element of the left side
    int savedSegments = 0;
    int savedPoints = 0;
    // Marks of the walks over the first diagram's nodes: a node is visited in the current walk when its mark
    // equals the walk's number, so that no walk clears a whole array.
    std::vector<int> visitMarks;
    int visitWalk = 0;
};

VoronoiBandState& BandState();
// Sets the node's flag; a node not yet flagged is appended, with -1, to the flagged-node list.
void FlagNode(int node);
bool NodeFlagged(int node);
// Starts a new walk over nodeCount nodes: no node is visited in it yet.
void BeginNodeWalk(int nodeCount);
// Marks the node visited in the current walk; false when it already was.
bool VisitNode(int node);

} // namespace apx
