#pragma once
// What the simulation's progress monitor needs of the program while a simulation runs: the clock, the event pump,
// the status-bar progress bar with its Cancel button, the tool windows, and the 3D view that shows the simulation
// model (its full and region renders, its overlay picture, the saved image under the drawn tool, the tool's
// outline). mcSimulationViewDisplay implements it over the 3D view and the status bar; tests use a recording
// fake with a fake clock.

#include "geometry/geBox3.h"
#include "geometry/gePoint3.h"

#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

class mcSimulationDisplay
{
public:
    virtual ~mcSimulationDisplay();

    // Milliseconds of a steady clock.
    virtual uint32_t GetTickCount() = 0;
    // Processes the events that are waiting (the Cancel button, repaints).
    virtual void PumpMessages() = 0;

    // The status-bar bar: opened with the caption, its step count and an optional Cancel button.
    virtual void OpenProgress(const QString& caption, int steps, bool cancellable) = 0;
    virtual void SetProgressPosition(int percent) = 0;
    virtual bool IsCancelPressed() = 0;
    virtual void CloseProgress() = 0;
    virtual void EnableToolWindows(bool enable) = 0;

    // The view's overlay picture (blended into a corner of the 3D view).
    virtual void SetOverlayShown(bool shown) = 0;
    // Renders the whole simulation model and presents the view.
    virtual void RenderModel() = 0;
    // Renders the model's cells inside the region and presents that part of the view.
    virtual void RenderModelRegion(const geBox3& region) = 0;
    // Restores the saved view image under the rectangle (clipped to the client area) and presents it.
    virtual void RestoreImage(const QRect& rect) = 0;
    // Draws the tool's outline at the position as a grey line strip; the window rectangle it covers.
    virtual QRect DrawToolOutline(const std::vector<gePoint3>& outline, const gePoint3& position) = 0;
    // Whether the view asks for its OpenGL drawing to be flushed, and the flush.
    virtual bool WantsFlush() = 0;
    virtual void FlushDrawing() = 0;
    // Marks the view's window for repainting.
    virtual void InvalidateView() = 0;
    // Redraws the 3D view of the process-wide drawable list.
    virtual void RedrawAll() = 0;
};
