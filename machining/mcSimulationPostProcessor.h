#pragma once
// The consumer of toolpath moves that cuts a toolpath into the simulation height model instead of writing a file.
// For every move the tool is swept from the previous position to the move's end and lowers the cells under it;
// the distance done drives the progress monitor, which redraws the changed part of the 3D view at timed
// intervals, may draw the tool, and lets the user cancel.
//
// Rapids above the model, vertical plunges and retracts after feeds are not swept; arcs arrive as their lines.

#include "machining/mcMoveRecord.h"
#include "machining/mcToolpathOutput.h"

#include <memory>

class cmMeshModel;
class mcSimulationDisplay;
class mcTool;
class mcToolpathProgressMonitor;
class utPerfTimer;

class mcSimulationPostProcessor : public mcToolpathOutput
{
    FW_DECLARE_DYNAMIC(mcSimulationPostProcessor)

public:
    // How the simulation is shown (the simulation settings of the simulation form).
    struct Display
    {
        bool animate = false;         // "AnimateSimulation": redraw every 100 ms during the run
        bool immediateRedraw = false; // the second display setting: the monitor's region instead of the whole view
        bool showTiming = false;      // the application's timing display
    };

    // A copy of the tool (the toolpath's own when none is given) in the toolpath's units, bound to the model with
    // the monitor as its observer.
    mcSimulationPostProcessor(mcToolpath* toolpath, cmMeshModel* model, mcSimulationDisplay* view, const mcTool* tool,
                              bool cancellable, bool showTool, const Display& display);
    ~mcSimulationPostProcessor() override;

    // False for every code.
    bool SupportsFeature(int code) const override;
    // False without a model or a bound tool.
    bool BeginOutput(const mcToolpathOutputHeader* header, mcToolpath* toolpath, utParameterList* list) override;
    // False: one toolpath per output.
    bool OutputIndexFile(const mcToolpathOutputHeader* header) override;
    // False when the user cancelled, or for a kind the simulation does not take.
    bool OutputMove(const mcOutputMove& move, bool firstRapid) override;
    bool EndOutput() override;
    // Redraws the monitor's region now.
    virtual void FlushRedraw();

    // The tool could not be copied (or not bound to the model); the object is then not used.
    bool IsFailed() const { return m_failed; }
    double GetDistanceDone() const { return m_distance; }
    int GetMovesHandled() const { return m_movesHandled; }
    mcToolpathProgressMonitor* GetMonitor() const { return m_monitor.get(); }

private:
    bool Sweep(const mcMovePoint& end, bool firstCut);
    bool Report();

    bool m_failed = false;
    std::unique_ptr<mcTool> m_tool;
    cmMeshModel* m_model = nullptr;
    mcSimulationDisplay* m_view = nullptr;
    bool m_inMM = true;
    float m_bottom = 0.0f;
    float m_top = 0.0f;
    double m_distance = 0.0;
    std::unique_ptr<mcToolpathProgressMonitor> m_monitor;
    std::unique_ptr<utPerfTimer> m_timer;
    mcMovePoint m_last;
    int m_lastKind = 9;
    int m_movesHandled = 0;
    Display m_display;
};
