#pragma once
// Keeps the 3D view up to date while the simulation cuts the simulation model, without redrawing after every
// cell: it collects the region the cutter changed, renders only that region at a fixed interval, draws the tool
// at its position at most four times an interval, and drives the status-bar bar whose Cancel stops the run.
// With an interval of 0 nothing is drawn during the run; only the bar moves.

#include "geometry/geBox3.h"
#include "machining/mcMoveRecord.h"

#include <QRect>
#include <QString>

#include <cstdint>

class mcSimulationDisplay;
class mcTool;

class mcToolpathProgressMonitor
{
public:
    // The bar opens with the caption, 100 steps and a Cancel button when cancellable (the tool windows are then
    // disabled); the view's overlay picture is off while the monitor lives. A total of 0 or less counts as 1.
    mcToolpathProgressMonitor(mcTool* tool, float topZ, mcSimulationDisplay* display, int redrawInterval, bool showTool,
                              const QString& caption, double total, bool cancellable);
    // Closes the bar, switches the overlay picture on again, invalidates the view, enables the tool windows.
    virtual ~mcToolpathProgressMonitor();
    mcToolpathProgressMonitor(const mcToolpathProgressMonitor&) = delete;
    mcToolpathProgressMonitor& operator=(const mcToolpathProgressMonitor&) = delete;

    // A cut at a point changed cells: the region grows by the circle's box up to the top; the tool is drawn when
    // its interval has passed. True.
    virtual bool OnCutPoint(const mcMovePoint& position, float radius);
    // A swept band changed cells; the result of Update.
    virtual bool OnCutSegment(const mcMovePoint& from, const mcMovePoint& to, float radius);
    // The distance done; false when the user pressed Cancel (after flushing).
    virtual bool SetProgress(double value);
    // Renders the pending region now and erases the tool picture.
    virtual void Flush();
    // Restores the image under the tool picture.
    virtual void EraseTool();
    // Renders the region when the interval has passed (the whole model on the first call); true when it rendered.
    bool Update();
    void DrawTool(const mcMovePoint& position);

    int GetRedrawInterval() const { return m_redrawInterval; }
    int GetToolInterval() const { return m_toolInterval; }
    double GetTotal() const { return m_total; }
    int GetLastPercent() const { return m_lastPercent; }
    const geBox3& GetChangedRegion() const { return m_region; }

private:
    void Grow(const mcMovePoint& p, float radius);

    mcSimulationDisplay* m_display; // not owned
    mcTool* m_tool;                 // not owned
    uint32_t m_nextRedraw;
    int m_redrawInterval;
    geBox3 m_region;
    float m_topZ;
    bool m_showTool;
    double m_lastToolX, m_lastToolY, m_lastToolZ;
    QRect m_toolRect; // right -1 when there is no tool picture
    uint32_t m_nextToolTime;
    int m_toolInterval;
    bool m_firstRedraw = true;
    bool m_hasProgress = false;
    double m_total;
    double m_current = 0.0;
    int m_lastPercent = -1;
    bool m_cancellable;
};
