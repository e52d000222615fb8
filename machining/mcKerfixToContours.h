#pragma once
// A consumer of a toolpath's moves that turns them into contours for the drawing: it collects the XY extents of
// the cutting moves (feeds, plunges, retracts; only their end points) and delivers one closed rectangle around
// them. The job document makes the outline object of a toolpath from it.

#include "geometry/geBox2.h"
#include "machining/mcToolpathOutput.h"

#include <memory>

class mcTool;
class vdContourGroup;

class mcKerfixToContours : public mcToolpathOutput
{
    FW_DECLARE_DYNAMIC(mcKerfixToContours)

public:
    // Keeps the values; the tool is the toolpath's cloned in the units of its material setup (the tool error is
    // set when that fails). surfaceZ and flag serve a mode that builds the contours of the cut itself, which this
    // program never asks for.
    mcKerfixToContours(const mcToolpath* toolpath, double surfaceZ, double tolerance, bool flag, bool extentsOnly);
    ~mcKerfixToContours() override;

    // False for every code: arcs and other special records arrive as their plain moves.
    bool SupportsFeature(int code) const override;
    // False while a result is held (not yet taken); else a new result group and invalid extents.
    bool BeginOutput(const mcToolpathOutputHeader* header, mcToolpath* toolpath, utParameterList* variables) override;
    bool OutputIndexFile(const mcToolpathOutputHeader* header) override;
    // Feeds, plunges and retracts merge their end point; rapids leave the extents; other kinds are refused.
    bool OutputMove(const mcOutputMove& move, bool firstRapid) override;
    // Deletes the tool; with valid extents (extents only) the rectangle (tag 0, the tolerance) joins the result.
    bool EndOutput() override;
    // The result, owned by the caller from then on (null when there is none).
    vdContourGroup* TakeResult();

    bool HasToolError() const { return m_toolError; }
    const geBox2& GetExtents() const { return m_extents; }

private:
    const mcToolpathOutputHeader* m_header = nullptr;
    std::unique_ptr<mcTool> m_tool;
    bool m_toolError = false;
    double m_tolerance = 0.0;
    double m_surfaceZ = 0.0;
    bool m_flag = false;
    bool m_extentsOnly = true;
    std::unique_ptr<vdContourGroup> m_result;
    geBox2 m_extents;
};

// The extents outline of a toolpath as the job document makes it: surface Z of the job's block, tolerance 0.01
// (millimetre jobs) or 0.001 (inch jobs); null when the walk fails or the toolpath cuts nothing.
vdContourGroup* mcMakeToolpathExtentsOutline(mcToolpath* toolpath);
