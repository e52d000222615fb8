#pragma once
// A job for the calculator benchmarks: a millimetre material block with Z zero on the surface, a document that
// hands out copies of the bench's contours as the selection, the strategy host over it, the material setup, and
// the messages recorded instead of shown. Toolpaths the calculators publish are deleted with the job.

#include "drawing/veEntityGroup.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpathManager.h"
#include "machining/mcToolpathOutput.h"
#include "machining/mcToolpathPosData.h"
#include "machining/mcToolpathWalk.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/StrategyHost.h"
#include "strategies/ToolpathPosSetup.h"
#include "util/utMessageSink.h"
#include "util/utUnits.h"

#include <memory>
#include <vector>

class benchContourDocument : public CalculatorDocument
{
public:
    std::unique_ptr<veEntityGroup> GetSelectionGroup() override
    {
        auto group = std::make_unique<veEntityGroup>();
        for (size_t i = 0; i < contours.size(); ++i)
            group->AddNumericId(uint32_t(i + 1));
        return group;
    }
    std::unique_ptr<vdContourGroup> GetEntityGroupContours(veEntityGroup*, bool* flag, bool) override
    {
        if (flag)
            *flag = false;
        auto group = std::make_unique<vdContourGroup>(true);
        for (const auto& c : contours)
            group->AddTail(c->Clone());
        return group;
    }

    std::vector<std::unique_ptr<vdContour>> contours;
};

class benchContourHost : public StrategyHost
{
public:
    CalculatorDocument* GetDocument() override { return &document; }
    benchContourDocument document;
};

struct benchCalculatorJob
{
    benchCalculatorJob(double width, double height, double thickness)
    {
        utSetInMM(true);
        mcGetMaterialBlock() = mcMaterialBlock();
        mcGetMaterialBlock().SetBlock(true, width, height, thickness, BLC, gePoint2(0.0, 0.0), Z_TOP);
        SetStrategyHost(&host);
        GetToolpathPosData(&setup);
    }
    ~benchCalculatorJob()
    {
        SetStrategyHost(nullptr);
        mcGetToolpathManager().DeleteAllToolpaths();
    }

    utRecordingMessageSink messages;
    utScopedMessageSink scope{&messages};
    benchContourHost host;
    mcToolpathPosData setup;
};

// The cutting data of the benches' tools, in millimetres.
struct benchCuttingData : mcToolData
{
    benchCuttingData(double diameter, double stepdown, double stepover, double clearStepover = 0.0)
    {
        m_inMM = true;
        m_diameter = diameter;
        m_stepdown = stepdown;
        m_stepover = stepover;
        m_clearStepover = clearStepover > 0.0 ? clearStepover : stepover;
        m_feedRate = 3000;
        m_plungeRate = 1000;
        m_spindleSpeed = 18000;
        m_toolNumber = 1;
    }
};

// The number of moves a walk of the toolpath gives (-1 when the walk fails).
class benchMoveCounter : public mcToolpathOutput
{
public:
    bool BeginOutput(const mcToolpathOutputHeader*, mcToolpath*, utParameterList*) override { return true; }
    bool OutputIndexFile(const mcToolpathOutputHeader*) override { return true; }
    bool OutputMove(const mcOutputMove&, bool) override
    {
        ++moves;
        return true;
    }
    bool EndOutput() override { return true; }

    long moves = 0;
};

inline long benchCountMoves(mcToolpath& toolpath)
{
    benchMoveCounter counter;
    if (!mcWalkToolpathMoves(counter, toolpath))
        return -1;
    counter.EndOutput();
    return counter.moves;
}
