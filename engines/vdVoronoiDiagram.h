#pragma once
// The Voronoi diagram of one contour group, on the process-wide Voronoi kit (vkKit()). The constructor orients
// the group's contours by nesting, feeds them to the kit as point, segment and arc sites, computes the diagram
// under a progress bar with Cancel and a time limit on input repairs, and runs the corner filter; afterwards the
// edges that lie inside the material can be walked in closed tours by a vdVisitor. Offsets, V-bit carving
// depths, pass plans and area clearances are all derived from such a diagram.
//
// The kit holds the diagram in process-wide state: only one vdVoronoiDiagram may be alive at a time, and the
// caller destroys it before it builds the next one.
//
// Side effect: with checkContainment the contours of the caller's group are re-oriented (outermost anticlockwise,
// holes clockwise, islands in holes anticlockwise, ...) so that the material lies on the left of every contour;
// the group is therefore taken as non-const. Callers that must not change their contours pass a copy.

#include "geometry/gePoint2.h"
#include "geometry/gePoint3.h"

class utPerfTimer;
class vdContourGroup;
class vdEdgeFlags;
class vdProgress;
class vdVisitor;
class QString;

class vdVoronoiDiagram
{
public:
    // Builds the diagram of the group; the object always exists afterwards and the caller tests IsFailed. The group
    // stays the caller's (see the side effect above). arcsAsArcs feeds arcs as arc sites rather than chords;
    // pruneCorners runs the corner filter; sideOption selects the material side; bothSides keeps the edges on both
    // sides of the input (offsets of open vectors). The computation reports through the vdProgress that is alive,
    // or through one of its own (captioned "A calcular") when none is; `progress` is the caller's and is not used
    // beyond that.
    vdVoronoiDiagram(vdContourGroup* group, bool checkContainment, bool inMM, bool arcsAsArcs, bool pruneCorners,
                     bool sideOption, bool bothSides, vdProgress* progress);
    ~vdVoronoiDiagram();
    vdVoronoiDiagram(const vdVoronoiDiagram&) = delete;
    vdVoronoiDiagram& operator=(const vdVoronoiDiagram&) = delete;

    // Set when the containment check, the computation or the corner filter failed; every query then answers
    // "nothing".
    bool IsFailed() const { return m_failed; }
    bool IsInMM() const { return m_inMM; }
    bool AreCornersPruned() const { return m_cornersPruned; }

    // The radius of the largest circle that fits inside the material (job units); 0 when failed.
    double GetMaxClearance();
    // Walks every tour of the kept edges (see the .cpp); false when the visitor is null, the diagram failed, the
    // edge flags cannot be prepared or the visitor answers false. Excluded edges are handed to the visitor only
    // with includeExcluded.
    bool WalkEdges(vdVisitor* visitor, bool includeExcluded);
    // The corner filter's mark; false while no edge flags exist.
    bool IsEdgeExcluded(int edge) const;
    // The kit's kept-edge mark; false while no edge flags exist.
    bool IsEdgeValid(int edge) const;

    // The corner filter: excludes the short branches into shallow and reflex corners; false only when the edge
    // flags cannot be prepared. Sets cornersPruned.
    bool PruneCornerBranches();
    // Follows an excluded branch away from the input, excluding up to 11 further edges.
    void PruneChain(int edge, int count);

    // The diagram being built or alive, or null.
    static vdVoronoiDiagram* Current() { return s_current; }
    // The stopwatch of the computation (for the time limit).
    utPerfTimer* GetTimer() const { return m_timer; }

    // The site tolerances of the feeding (chord tolerance of arcs and Beziers) and of the containment check.
    static double SiteTolerance(bool inMM);
    static double ValidityTolerance(bool inMM);

private:
    bool Run(bool pruneCorners);
    bool ComputeUnderGuard();
    bool PrepareEdgeFlags();
    void FreeKitData();
    void Exclude(int edge);

    bool m_failed = false;
    bool m_inMM = true;
    bool m_cornersPruned = false;
    bool m_sideOption = true;
    bool m_dataFreed = false;
    vdEdgeFlags* m_edgeFlags = nullptr;
    utPerfTimer* m_timer = nullptr;

    static vdVoronoiDiagram* s_current;
};

// Kit coordinates to job coordinates: x / scale + shiftX, y / scale + shiftY; the 3D form scales z (a clearance)
// without shifting it.
void vdKitToJob2(gePoint2& p);
void vdKitToJob3(gePoint3& p);

// The offset creator's per-edge test of its clearance band mode: false for an edge between a segment and a point
// that reaches the input (an end node of clearance exactly 0); true for every other edge.
bool vdIsCarvableEdge(int edge);

// The kit's hooks: the error hook ends the computation with vkAbort; the restart hook enforces the time limit
// of input repairs ("ToolpathGeometryFixingTimeout").
void vdVoronoiErrorHook(int errorCode, const QString& text);
void vdVoronoiRestartHook();
