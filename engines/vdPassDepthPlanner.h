#pragma once
// Plans the depth passes of a V-bit carving over one Voronoi diagram and, when a second cutter clears the flat
// bottom, the passes and offsets of that clearance tool. It only computes numbers; the calculators turn them into
// offsets with the offset creator. All lengths are in the job's units (the diagram's unit flag); the tools convert
// their own values.
//
// A tool whose stepdown or stepover the plan would use is 0 or less makes the plan refused: the planner then has
// no passes, every getter answers false (or 0 passes) and GetError names the fault. A plan that would need more
// passes or offsets than kMaxCount is refused the same way.

#include <QString>

#include <vector>

class vdPassPlannerTool;
class vdVoronoiDiagram;

class vdPassDepthPlanner
{
public:
    // The largest number of carving passes, clearance passes or offsets of one pass that a plan may hold.
    static constexpr int kMaxCount = 100000;

    // Stores the arguments and, with a carving tool, builds the depths. The diagram and the tools are not owned;
    // either tool may be null. A flat depth of 0 or less carves as deep as the carving tool reaches at the
    // diagram's maximum clearance, and has no clearance passes.
    vdPassDepthPlanner(vdVoronoiDiagram* diagram, double flatDepth, vdPassPlannerTool* carvingTool,
                       vdPassPlannerTool* clearanceTool);
    ~vdPassDepthPlanner();
    vdPassDepthPlanner(const vdPassDepthPlanner&) = delete;
    vdPassDepthPlanner& operator=(const vdPassDepthPlanner&) = delete;

    // The number of carving passes.
    int GetNumCarvePasses() const { return int(m_depths.size()); }
    // The depth of every carving pass, increasing, the last one the total depth.
    const std::vector<double>& GetDepths() const { return m_depths; }
    double GetMaxClearance() const { return m_maxClearance; }
    double GetFlatDepth() const { return m_flatDepth; }
    bool IsInMM() const { return m_inMM; }
    bool HasCarvingTool() const { return m_hasCarvingTool; }
    bool CountsOffsetsWithoutClearanceTool() const { return m_countOffsetsWithoutClearanceTool; }
    double GetAllowance() const { return m_allowance; }
    double GetStepFactor() const { return m_stepFactor; }
    // Empty while the plan is sound; otherwise why it was refused.
    const QString& GetError() const { return m_error; }
    bool IsRefused() const { return !m_error.isEmpty(); }

    // Carving pass `pass`: its depth, the carving tool's offset, the stepover, the number of offsets, the offset of
    // the clearance tool's boundary, the overlap with that boundary and whether it is the last pass. False outside
    // the passes.
    bool GetCarvePass(int pass, double& depth, double& carvingOffset, double& stepover, int& offsetCount,
                      double& clearanceOffset, double& boundaryOverlap, bool& isLast) const;
    // The number of passes of the clearance tool: 0 without one or without a flat depth, else at least 1.
    int GetNumClearancePasses() const;
    // The depth of clearance pass `pass`, never below the flat depth.
    double GetPassDepth(int pass) const;
    // Clearance pass `pass`: its depth, the offset of the clearance tool's path from the input and its stepover.
    // Without a clearance tool or flat depth: depth 0, offset 0, stepover 99999.99 and false.
    bool GetPassOffsets(int pass, double& depth, double& offset, double& stepover) const;

private:
    bool BuildDepths();
    bool CheckTools();
    void Refuse(const QString& text);

    vdVoronoiDiagram* m_diagram = nullptr;
    bool m_inMM = true;
    bool m_hasCarvingTool = false;
    bool m_countOffsetsWithoutClearanceTool = true;
    double m_maxClearance = 0.0;
    double m_flatDepth = 0.0;
    double m_allowance = 0.0;
    double m_stepFactor = 0.1;
    vdPassPlannerTool* m_carvingTool = nullptr;
    vdPassPlannerTool* m_clearanceTool = nullptr;
    std::vector<double> m_depths;
    QString m_error;
};
