#pragma once
// The Voronoi kit: the Voronoi diagram of points, line segments and circular arcs, with clearances, neighbour links,
// kept-edge selection on one side of the input and offsets at a distance. Its callers add the input, compute, and
// then read the records of vkRecords.h directly.
//
// A computation runs in these steps:
// - the input is normalised onto an integer grid (kit = (job - shift) * scale, the scale a power of two chosen from
//   the extent of the input), equal points are merged and segments of zero length or repeated segments left out;
// - crossing input is looked for: segments that cross or overlap, an end of one segment inside another, a point
//   site inside a segment. Each fault is recorded (GetCrossings). With repairs on (the default) the kit splits the
//   segments at the faults, counts one restart per fault, calls the restart hook, sets the restart flag and returns:
//   the caller calls ComputeVD again until the flag stays clear. With repairs off the kit raises a fatal error;
// - the diagram is built with Boost.Polygon; edges that run to infinity are dropped, clearances are kept squared
//   until TakeSquareRoots, and PrepareEdgeData splits point-to-point edges at the foot between their points and
//   point-to-segment edges at the vertex of their parabola, so that clearance is monotone along every edge.
//
// Arcs are handed to the diagram as chords at the chord tolerance; every chord and every inner chord corner
// carries the index of its arc. Four auxiliary points far outside the input (the first two and the last two point
// records) keep every cell of the input bounded; edges that touch them are never kept and never offset.
//
// Fatal errors (bad input, too many restarts, Cancel) go through the error hook of vkHooks.h and end the
// computation with vkAbort. The kit is single-threaded; the process-wide instance vkKit() is the one that the
// program's diagram driver uses, and only one diagram lives in it at a time.

#include "platform/voronoi/vkRecords.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <vector>

class vkDiagram
{
public:
    // Error codes (GetErrorCode, the error hook, vkAbort::ErrorCode).
    enum Error : int
    {
        vkNoError = 0,
        vkErrInvalidInput = 1,    // coordinates that are not finite or lie beyond the bound
        vkErrCrossingInput = 2,   // crossing input while repairs are off
        vkErrTooManyRestarts = 3, // the repairs did not converge
        vkErrInternal = 4,        // the diagram came out inconsistent
        vkErrOffset = 5,          // an offset that cannot be traced
        vkErrNotComputed = 6,     // a query that needs a diagram
        vkErrAborted = 9999,      // Cancel (the progress callback answered 0) or Abort
    };
    static constexpr int kMaxRestarts = 500;
    // Half the side of the square of the auxiliary points, and the largest half extent of normalised input.
    static constexpr double kAuxiliaryReach = 1073741824.0; // 2^30
    static constexpr double kInputReach = 134217728.0;      // 2^27

    vkDiagram();
    ~vkDiagram();
    vkDiagram(const vkDiagram&) = delete;
    vkDiagram& operator=(const vkDiagram&) = delete;

    // ---- settings
    // Sets the kit's infinity, sqrt(DBL_MAX) / 100; input beyond it is refused.
    void SetBound();
    double GetBound() const { return m_bound; }
    // The relative resolution of the integer grid (grid step >= precision x extent); 0 for the finest grid.
    void SetPrecision(double relative);
    double GetPrecision() const { return m_precision; }
    // The chord tolerance of arcs, in job units (> 0).
    void SetChordTolerance(double tolerance);
    double GetChordTolerance() const { return m_chordTolerance; }
    // Quiet mode: no messages on the standard error stream.
    void SetQuiet(bool quiet) { m_quiet = quiet; }
    bool IsQuiet() const { return m_quiet; }
    // Repair crossing input by splitting (on), or refuse it with a fatal error (off).
    void SetRepairInput(bool repair) { m_repair = repair; }
    bool IsRepairingInput() const { return m_repair; }
    // The both-sides switch: the edge selection keeps the edges on both sides of the input.
    void SetBothSides(bool bothSides) { m_bothSides = bothSides; }
    bool GetBothSides() const { return m_bothSides; }

    // ---- input
    // No sites, scale 1, shift 0; drops the diagram, the offsets and the crossings found.
    void ResetInput();
    // ResetInput, and the restart state and the error code too.
    void ResetAll();
    // Frees every list of the kit (the state of ResetAll without the memory).
    void Terminate();

    // Adds a point site; answers its index.
    int AddPoint(double x, double y, const vkUserData& data = vkUserData());
    // Adds a point and a segment from `current` to it; `current` becomes the new point. Answers the segment's index.
    int AddSegmentToNewPoint(int& current, double x, double y, const vkUserData& data = vkUserData());
    // Adds a point and an arc from `current` to it about (cx, cy), orientation +1 anticlockwise or -1 clockwise;
    // `current` becomes the new point. Answers the arc's index.
    int AddArcToNewPoint(int& current, double x, double y, double cx, double cy, int orientation,
                         const vkUserData& data = vkUserData());
    // A segment between two existing points; answers its index.
    int AddSegment(int from, int to, const vkUserData& data = vkUserData());
    // An arc between two existing points (from == to gives a full circle); answers its index.
    int AddArc(int from, int to, double cx, double cy, int orientation, const vkUserData& data = vkUserData());
    void SetPointData(int point, const vkUserData& data);
    void SetSegmentData(int segment, const vkUserData& data);

    // ---- computation
    // Computes the diagram of all sites, or repairs the input and sets the restart flag (see above).
    void ComputeVD();
    // ComputeVD until the restart flag stays clear.
    void ComputeVDWithRestarts();
    bool IsVDComputed() const { return m_computed; }
    void ClearVDComputed() { m_computed = false; }

    // Restart state: restart count 0, restart flag clear, abort flag clear, error code 0.
    void ResetRestart();
    int GetRestartCount() const { return m_restartCount; }
    bool IsRestartSet() const { return m_restartFlag; }
    // Asks the running computation (or offsetting) to stop: abort flag, restart flag and error code 9999.
    void Abort();
    bool IsAborted() const { return m_aborted; }
    int GetErrorCode() const { return m_errorCode; }
    // The faults found in the input since the last ResetInput, in the order found.
    const std::vector<vkCrossing>& GetCrossings() const { return m_crossings; }

    bool IsSquaredClearance() const { return m_squared; }
    void TakeSquareRoots();
    bool IsEdgeDataPrepared() const { return m_prepared; }
    void PrepareEdgeData();
    // Lists the kept edges: not deleted, two sites, no auxiliary site, and lying on the chosen side of the input
    // (left for leftSide true) unless allEdges or the both-sides switch is set. Takes square roots and prepares the
    // edge data first when needed.
    void InitializeEdgeData(bool allEdges, bool leftSide);
    const std::vector<int>& GetEdgeList() const { return m_edgeList; }
    int GetEdgeListCount() const { return int(m_edgeList.size()); }

    // ---- records
    int GetNumberOfPoints() const { return int(m_pnts.size()); }
    int GetNumberOfSegments() const { return int(m_segs.size()); }
    int GetNumberOfArcs() const { return int(m_arcs.size()); }
    int GetNumberOfNodes() const { return int(m_nodes.size()); }
    int GetNumberOfEdges() const { return int(m_edges.size()); }
    bool InPntsList(int i) const { return i >= 0 && i < int(m_pnts.size()); }
    bool InSegsList(int i) const { return i >= 0 && i < int(m_segs.size()); }
    bool InArcsList(int i) const { return i >= 0 && i < int(m_arcs.size()); }
    bool InNodesList(int i) const { return i >= 0 && i < int(m_nodes.size()); }
    bool InEdgesList(int i) const { return i >= 0 && i < int(m_edges.size()); }
    const vkPoint& Pnt(int i) const { return m_pnts[size_t(i)]; }
    const vkSegment& Seg(int i) const { return m_segs[size_t(i)]; }
    const vkArc& Arc(int i) const { return m_arcs[size_t(i)]; }
    const vkNode& Node(int i) const { return m_nodes[size_t(i)]; }
    const vkEdge& Edge(int i) const { return m_edges[size_t(i)]; }
    const std::vector<vkPoint>& Pnts() const { return m_pnts; }
    const std::vector<vkSegment>& Segs() const { return m_segs; }
    const std::vector<vkArc>& Arcs() const { return m_arcs; }
    const std::vector<vkNode>& Nodes() const { return m_nodes; }
    const std::vector<vkEdge>& Edges() const { return m_edges; }
    // The first two and the last two point records of a computed diagram.
    bool IsAuxiliaryPoint(int point) const;
    // Whether the site is an auxiliary point.
    bool IsAuxiliarySite(int site, int type) const { return type == vkPNT && IsAuxiliaryPoint(site); }

    // The node's clearance as a distance, whether or not the kit still holds it squared.
    double Clearance(int node) const;
    // The first (anticlockwise) and second (clockwise) neighbour of the edge at one of its end nodes; -1 when the
    // node is not an end of the edge.
    int FirstNeighbour(int edge, int node) const;
    int SecondNeighbour(int edge, int node) const;
    int OtherNode(int edge, int node) const;
    // The site on the right of the edge when it is walked away from the node (type through `type`).
    int SiteRightOfWalk(int edge, int fromNode, int* type) const;
    // An edge of the site's cell (for an arc: of its first chord's cell); -1 when none.
    int IncidentEdgeOfSite(int site, int type) const;

    // ---- frame
    double GetScaleFactor() const { return m_scale; }
    double GetShiftX() const { return m_shiftX; }
    double GetShiftY() const { return m_shiftY; }
    void KitToJob(double& x, double& y) const;
    void JobToKit(double& x, double& y) const;

    // ---- geometry (kit coordinates)
    // The bisector of the edge's two sites.
    vkBisector GetBisector(int edge) const;
    // The point of the edge at clearance t; false when the edge does not reach t (within rounding) or has no
    // two sites.
    bool EdgePointAtClearance(int edge, double t, double& x, double& y) const;
    // The distance of a point to a site.
    double DistanceToSite(double x, double y, int site, int type) const;
    // The side of the input that a point lies on, judged from its nearest site.
    int SideOfPoint(double x, double y, int site, int type) const;
    // The side of the input that an edge lies on.
    int EdgeSide(int edge) const;
    // The bulge (tangent of a quarter of the included angle, positive anticlockwise) of the arc of radius r from
    // (x1, y1) to (x2, y2) about (cx, cy) in the given orientation; 0 for coincident ends or a radius that is not
    // positive.
    static double ArcBulge(double x1, double y1, double x2, double y2, double cx, double cy, double r, int orientation);

    // ---- offsets
    // Traces the offset curves at distance t (kit units, > 0) on a side of the input (vkLEFT, vkRIGHT or vkBOTH).
    // On one side, curves that pass round the end of an open chain are cut where the chain's line meets them and
    // come out open. False (with error code vkErrOffset or vkErrNotComputed) when the offsets cannot be traced.
    bool ComputeOff(double t, int side);
    const std::vector<vkOffsetCurve>& GetOffsetCurves() const { return m_offCurves; }
    const std::vector<vkOffsetElement>& GetOffsetElements() const { return m_offElements; }
    void ResetOffsetData();

private:
    struct PendingSplit
    {
        int seg;
        int64_t x;
        int64_t y;
    };

    void AddHeadAuxiliaryPoints();
    void CheckInputOpen() const;
    int NewPoint(double x, double y, const vkUserData& data);
    void ChordArc(int arc);
    void NoteInvalid(const QString& text);
    [[noreturn]] void RaiseError(int code, const QString& text);
    void Message(const QString& text) const;
    void Tick();

    void Normalise();
    void MergePoints();
    void CleanSegments();
    void ComputeLine(vkSegment& s);
    void BuildAdjacency();
    bool FindFaults(std::vector<vkCrossing>& faults);
    void Repair(const std::vector<vkCrossing>& faults);
    void BuildDiagram();
    void SplitEdge(int edge, double x, double y, double r);
    void CollapseZeroEdges();
    void SplitAtSharedEnds();
    void SetFirst(int edge, int node, int first);
    void SetSecond(int edge, int node, int second);
    int SideOfDirection(int point, double dx, double dy) const;
    int PointDegree(int point) const;
    bool TraceCurve(int start, double t, std::vector<char>& crossing, std::vector<char>& started,
                    std::vector<vkOffsetElement>& out);
    void AddOffsetCurve(std::vector<vkOffsetElement>& elements, int side);

    std::vector<vkPoint> m_pnts;
    std::vector<vkSegment> m_segs;
    std::vector<vkArc> m_arcs;
    std::vector<vkNode> m_nodes;
    std::vector<vkEdge> m_edges;
    std::vector<int> m_edgeList;
    std::vector<vkOffsetCurve> m_offCurves;
    std::vector<vkOffsetElement> m_offElements;
    std::vector<vkCrossing> m_crossings;
    // Segments at each point (after normalisation): m_adj[m_adjStart[p] .. m_adjStart[p + 1]) holds
    // 2 x segment + 1 for a segment that starts at p and 2 x segment for one that ends there, sorted by the angle
    // of the segment's direction away from p.
    std::vector<int> m_adjStart;
    std::vector<int> m_adj;
    std::vector<PendingSplit> m_pendingSplits; // where the faults just found split segments

    double m_bound;
    double m_precision = 0.0;
    double m_chordTolerance = 0.01;
    double m_scale = 1.0;
    double m_shiftX = 0.0;
    double m_shiftY = 0.0;
    bool m_quiet = false;
    bool m_repair = true;
    bool m_bothSides = false;

    bool m_normalised = false; // points and arcs are in kit coordinates
    int m_tailAux = -1;        // index of the first of the last two auxiliary points, -1 while they are missing
    int m_invalidCode = vkNoError;
    QString m_invalidText;
    bool m_computed = false;
    bool m_squared = false;
    bool m_prepared = false;

    int m_restartCount = 0;
    bool m_restartFlag = false;
    bool m_aborted = false;
    int m_errorCode = vkNoError;
};

// The process-wide kit.
vkDiagram& vkKit();

// The accessors that the walks call for every edge, inline.
inline double vkDiagram::Clearance(int node) const
{
    const double r = m_nodes[size_t(node)].r;
    return m_squared ? std::sqrt(r) : r;
}

inline int vkDiagram::FirstNeighbour(int edge, int node) const
{
    const vkEdge& e = m_edges[size_t(edge)];
    if (e.n1 == node)
        return e.n1First;
    if (e.n2 == node)
        return e.n2First;
    return -1;
}

inline int vkDiagram::SecondNeighbour(int edge, int node) const
{
    const vkEdge& e = m_edges[size_t(edge)];
    if (e.n1 == node)
        return e.n1Second;
    if (e.n2 == node)
        return e.n2Second;
    return -1;
}

inline int vkDiagram::OtherNode(int edge, int node) const
{
    const vkEdge& e = m_edges[size_t(edge)];
    if (e.n1 == node)
        return e.n2;
    if (e.n2 == node)
        return e.n1;
    return -1;
}

inline int vkDiagram::SiteRightOfWalk(int edge, int fromNode, int* type) const
{
    const vkEdge& e = m_edges[size_t(edge)];
    if (e.n1 == fromNode) {
        if (type)
            *type = e.rtype;
        return e.rgt;
    }
    if (type)
        *type = e.ltype;
    return e.lft;
}
