#pragma once
// Toolpaths made by hand for the save, time and wrap tests: a stream from home through a list of moves, cut with
// an end mill of a given number, diameter and rates, on a millimetre (or inch) job.

#include "machining/mcEndMillTool.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcMoveStreamWriter.h"
#include "machining/mcRotaryWrap.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "machining/mcToolpathPosData.h"
#include "util/utUnits.h"

#include <memory>
#include <string>
#include <vector>

struct TestMove
{
    int type; // MT_RAPID, MT_FEED, MT_PLUNGE, MT_RETRACT
    float x, y, z;
};

struct TestTool
{
    int number = 1;
    double diameter = 6.0;
    double feed = 1000.0;
    double plunge = 300.0;
    mcFeedRateUnits units = MM_MIN;
    const char* name = "End Mill 6 mm";
    bool inMM = true;
};

// A job of the size and Z origin; units as given.
inline void SetTestJob(bool inMM, double width, double height, double thickness, mcMBZOrigin zOrigin = Z_TOP)
{
    mcGetMaterialBlock().SetBlock(inMM, width, height, thickness, BLC, gePoint2(0.0, 0.0), zOrigin);
    utSetInMM(inMM);
    ResetRotaryWrap();
}

inline mcTool* MakeTestTool(const TestTool& t)
{
    mcToolData d;
    d.m_inMM = t.inMM;
    d.m_diameter = t.diameter;
    d.m_stepdown = t.diameter / 2;
    d.m_stepover = d.m_clearStepover = t.diameter / 3;
    d.m_feedRate = t.feed;
    d.m_plungeRate = t.plunge;
    d.m_rateUnits = t.units;
    d.m_spindleSpeed = 18000;
    d.m_toolNumber = t.number;
    d.SetName(t.name);
    return new mcEndMillTool(d, 0.0, false);
}

// The toolpath: start record at (0, 0, 20), the moves from there, end record.
inline std::unique_ptr<mcToolpath> MakeTestToolpath(const QString& name, const std::vector<TestMove>& moves,
                                                    const TestTool& tool = TestTool(), bool inMM = true)
{
    mcToolpathPosData setup;
    setup.m_inMM = inMM;
    setup.m_homeZ = 20.0f;
    auto toolpath = std::make_unique<mcToolpath>(name, MakeTestTool(tool), setup, nullptr);
    const mcMovePoint home(0.0f, 0.0f, 20.0f);
    mcBuiltMoveStream built = mcMoveStreamBuild([&](uint8_t* buffer, int offset) {
        mcMovePoint current = home;
        offset += WritePointRecord(MT_START, home, buffer, offset);
        for (const TestMove& m : moves) {
            const mcMovePoint end(m.x, m.y, m.z);
            offset += WriteMoveRecord(m.type, current, end, buffer, offset);
            current = end;
        }
        return offset + WritePointRecord(MT_END, current, buffer, offset);
    });
    toolpath->SetMoves(built.data.release(), built.size);
    return toolpath;
}

// Adds the toolpath to the process-wide manager (which owns it) and returns it.
inline mcToolpath* AddTestToolpath(std::unique_ptr<mcToolpath> toolpath, bool visible = true)
{
    mcToolpath* t = toolpath.get();
    t->SetVisible(visible);
    mcGetToolpathManager().AddToolpath(toolpath.release());
    return t;
}

// --- a job and a program for the forms and the wrap -------------------------------------------------------------

#include "strategies/CalculatorFlow.h"
#include "strategies/StrategyHost.h"

#include "drawing/veEntityGroup.h"
#include "geometry/vdContourGroup.h"

// A job without a drawing, whose wrap parameters the test sets.
class SaveTestDocument : public CalculatorDocument
{
public:
    std::unique_ptr<veEntityGroup> GetSelectionGroup() override { return nullptr; }
    std::unique_ptr<vdContourGroup> GetEntityGroupContours(veEntityGroup*, bool*, bool) override { return nullptr; }
    bool GetWrapParameters(double* diameter, bool* zOnSurface, bool* alongX, bool* userCanChange) override
    {
        if (!wrapped)
            return false;
        *diameter = wrapDiameter;
        *zOnSurface = wrapZOnSurface;
        *alongX = wrapAlongX;
        *userCanChange = wrapUserCanChange;
        return true;
    }
    bool wrapped = false;
    double wrapDiameter = 0.0;
    bool wrapZOnSurface = true;
    bool wrapAlongX = true;
    bool wrapUserCanChange = true;
};

// The program: the job (or none) and a count of the toolpath tab's rebuilds; installed while it lives.
class SaveTestHost : public StrategyHost
{
public:
    explicit SaveTestHost(CalculatorDocument* doc) : document(doc), m_previous(&GetStrategyHost())
    {
        SetStrategyHost(this);
    }
    ~SaveTestHost() override { SetStrategyHost(m_previous); }
    CalculatorDocument* GetDocument() override { return document; }
    void ShowToolpathTab() override { ++tabShown; }

    CalculatorDocument* document;
    int tabShown = 0;

private:
    StrategyHost* m_previous;
};
