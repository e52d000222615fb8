#pragma once
// Turns a computed Voronoi diagram into contours. The diagram's edge walk hands the creator every edge of every
// tour twice, once in each direction; the creator writes line and arc pieces into open contours, which a rejoiner
// joins into closed and open contours at the end of the run.
//
// Mode 1 makes the offsets of the input at a distance; with the centre-line flag it also writes the medial axis
// wherever the material is narrower than the distance (the carving path of a V-bit, z = -clearance). Mode 2 makes
// the offset pieces restricted to a band of clearances (a flat-bottom clearance tool inside V-bit carving).
//
// Distances are given in job units and held in the kit's scaled units while a walk runs. The diagram must stay
// alive and unchanged during a run; the groups made belong to the caller.
#include "engines/vdVisitor.h"
#include "geometry/gePoint2.h"
#include "geometry/gePoint3.h"

class vdContour;
class vdContourGroup;
class vdContourRejoiner;
class vdCutterShape;

class vdOffsetCreator : public vdVisitor
{
public:
    vdOffsetCreator(bool inMM, double tolerance);
    ~vdOffsetCreator() override;
    vdOffsetCreator(const vdOffsetCreator&) = delete;
    vdOffsetCreator& operator=(const vdOffsetCreator&) = delete;

    // One mode 1 run at `distance`; with a cutter every z is turned from a clearance into the cutter's depth.
    // Null when nothing is left or the walk was refused (IsFailed).
    vdContourGroup* CreateOffset(double distance, bool centreLine, vdVoronoiDiagram* diagram,
                                 const vdCutterShape* tool);
    // Repeated mode 1 runs from `start` outwards by `stepover` until a pass yields nothing (or maxPasses passes;
    // below 1 means no limit). Every contour of a pass lies at height -z. lastStepover, firstReduced and
    // useLastStepover let the walk leave and re-enter the offset level early for a reduced last stepover.
    vdContourGroup* CreateOffsetPasses(double start, double stepover, double z, int maxPasses, double lastStepover,
                                       bool firstReduced, bool useLastStepover, vdVoronoiDiagram* diagram);
    // One mode 2 run: the offset pieces at `distance` whose clearances lie in [minClearance, maxClearance], at
    // height -depth. The result may be empty; null only when the walk was refused.
    vdContourGroup* CreateClearanceContours(double distance, double minClearance, double maxClearance, double depth,
                                            vdVoronoiDiagram* diagram);
    bool IsFailed() const { return m_failed; }

    bool Begin(bool cornersPruned, vdVoronoiDiagram* diagram) override;
    bool BeginPath(vdVoronoiDiagram* diagram) override;
    bool VisitEdge(int edge, bool reversed, bool visitedBefore, vdVoronoiDiagram* diagram) override;
    bool EndPath(vdVoronoiDiagram* diagram) override;
    bool End(vdVoronoiDiagram* diagram) override;

    // The site kinds of a pending crossing: a segment, a point, or an input arc with the crossing inside (6) or
    // outside (7) its circle.
    enum SiteKind
    {
        kSegmentSite = 0,
        kPointSite = 2,
        kArcInside = 6,
        kArcOutside = 7,
    };

private:
    // Hands the medial-axis writers the current contour, starting a new one where a piece does not continue it.
    class AxisBuilder;

    bool AddContour(vdContour* contour);
    bool FlushCurrent();
    void NewCurrent();
    void DiscardRun();
    bool VisitMode1(int edge, bool reversed);
    bool VisitMode2(int edge, bool reversed);
    bool WriteEdgePiece(int edge, bool reversed, double cFrom, double cTo, bool centre);
    bool WriteOffsetPiece(int site, int kind, const gePoint2& a, const gePoint2& b, double z);
    bool WriteBandPiece(int edge, bool reversed, double cFrom, double cTo);
    bool PointAtClearance(int edge, double clearance, gePoint2& p) const;
    void RightSite(int edge, bool reversed, const gePoint2& at, int& site, int& kind) const;
    gePoint3 ToJob(const gePoint2& p, double zJob) const;
    vdContourGroup* TakeRejoined();

    bool m_failed = false;
    bool m_inMM = true;
    double m_offset = 0.0;
    double m_crossing = 0.0;
    bool m_centreLine = false;
    double m_tolerance = 0.0;
    double m_deepestClearance = 0.0;
    gePoint3 m_deepestPoint;
    int m_mode = 0;
    vdContour* m_current = nullptr;
    vdContourRejoiner* m_rejoiner = nullptr;
    int m_tagCounter = 0;
    double m_depth = 0.0;
    const vdCutterShape* m_tool = nullptr;
    bool m_pendingCrossing = false;
    int m_pendingSite = -1;
    int m_pendingKind = kSegmentSite;
    gePoint2 m_pendingPoint;
    double m_minClearance = 0.0;
    double m_maxClearance = 0.0;
    gePoint2 m_lastEnd;
    gePoint2 m_lastEdgePoint;
};
