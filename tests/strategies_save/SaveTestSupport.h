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
#include "util/utParameterList.h"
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
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"

#include <functional>

// A closed rectangle and an open line as the job's vectors.
inline vdContour* TestRectangle(double x0, double y0, double x1, double y1)
{
    auto* c = new vdContour(0, 0.01);
    c->AppendPoint(x0, y0);
    c->LineTo(x1, y0);
    c->LineTo(x1, y1);
    c->LineTo(x0, y1);
    c->LineTo(x0, y0);
    return c;
}

inline vdContour* TestLine(double x0, double y0, double x1, double y1)
{
    auto* c = new vdContour(0, 0.01);
    c->AppendPoint(x0, y0);
    c->LineTo(x1, y1);
    return c;
}

// A job whose selection is the contours the test makes (none by default), recording the previews it is given
// and what is done to them, and whose wrap parameters the test sets.
class SaveTestDocument : public CalculatorDocument
{
public:
    struct Preview
    {
        UUID id;
        int kind;
        double width;
        bool startMarker;
        int contours;
    };

    std::unique_ptr<veEntityGroup> GetSelectionGroup() override
    {
        auto group = std::make_unique<veEntityGroup>();
        for (int i = 0; i < selected; ++i)
            group->AddNumericId(uint32_t(i + 1));
        return group;
    }
    std::unique_ptr<vdContourGroup> GetEntityGroupContours(veEntityGroup*, bool* flag, bool) override
    {
        *flag = false;
        auto contours = std::make_unique<vdContourGroup>();
        if (make)
            make(*contours);
        return contours;
    }
    bool SelectEntityGroup(veEntityGroup*) override
    {
        ++selections;
        return true;
    }
    void SetToolpathPreview(std::unique_ptr<vdContourGroup> paths, const UUID* id, int kind, double width, bool,
                            bool startMarker) override
    {
        previews.push_back(Preview{id ? *id : UUID(), kind, width, startMarker, paths ? paths->Count() : 0});
    }
    bool SetToolpathPreviewStyle(const UUID& id, int style, bool startMarkers) override
    {
        for (Preview& p : previews)
            if (p.id == id) {
                p.kind = style;
                p.startMarker = startMarkers;
                return true;
            }
        return false;
    }
    const Preview* FindPreview(const UUID& id) const
    {
        for (const Preview& p : previews)
            if (p.id == id)
                return &p;
        return nullptr;
    }
    utParameterList* GetDocumentParameters() override { return &parameters; }
    QString GetPathName() override { return pathName; }
    bool HasSimulation() override { return simulated; }
    void SimulateToolpath() override { simulated = true; }
    void Redraw3dScene() override { ++redraws3d; }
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

    utParameterList parameters;
    QString pathName;
    int selected = 1;
    std::function<void(vdContourGroup&)> make;
    int selections = 0;
    std::vector<Preview> previews;
    bool simulated = false;
    int redraws3d = 0;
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
    bool GetCreate2dToolpathPreviews() override { return previews2d; }
    void Show3dView() override { ++shown3d; }

    CalculatorDocument* document;
    int tabShown = 0;
    bool previews2d = true;
    int shown3d = 0;

private:
    StrategyHost* m_previous;
};
