#pragma once
// The progress object of long geometry runs (Voronoi diagrams, offsetting, contour sorting, the toolpath
// calculators). While it lives the main frame's tool windows are disabled, an animated bar with a Cancel button
// runs in the status bar, and the process-wide geometry progress hook is installed, through which the Voronoi
// kit's adapter and the offset creator report their work and learn about Cancel:
//
//     if (vdGeometryProgressTick() == 0) { ... abort the run: the user cancelled ... }
//
// The kit decrements the hook's counter once per unit of work; when it drops below 0 the callback is called with
// -1 (one animation step) and the counter is reloaded with the interval, so the bar moves once every 301 units. An
// answer of 0 means Cancel.
//
// Only one bar shows at a time. A vdProgress made while another one's bar is up reports through that bar; the tool
// windows come back when the last live vdProgress ends. Callers that run geometry silently suppress the progress.

#include "util/utProgressBar.h"

#include <memory>

// The geometry progress callback: value -1 steps the animation, 0 to 100 sets the position; answers 1 to go on
// and 0 when the user cancelled.
using vdGeometryProgressFunction = int (*)(void* argument, int value);

// The process-wide hook of the Voronoi kit and the offset creator.
struct vdGeometryProgressHook
{
    vdGeometryProgressFunction callback = nullptr;
    void* argument = nullptr;
    int interval = 300;
    int counter = 0;
};
vdGeometryProgressHook& vdGetGeometryProgressHook();

// One unit of work of the kit: decrements the counter and, when it drops below 0, calls the callback with -1 and
// reloads the counter with the interval. Answers the callback's answer (1 without a call or without a callback).
int vdGeometryProgressTick();

// The callback installed by vdProgress; `argument` is the address of the current-bar pointer.
int vdGeometryProgressCallback(void* argument, int value);

class vdProgress : public utProgressBar
{
public:
    explicit vdProgress(const QString& caption);
    ~vdProgress() override;
    vdProgress(const vdProgress&) = delete;
    vdProgress& operator=(const vdProgress&) = delete;

    // Removes the bar and the callback and enables the tool windows again, as the destructor does, for owners that
    // want the bar gone before the object; the object still counts as alive until it is deleted.
    void Close();

    // Calls the installed callback with the position (0 to 100); true when it answers 1, and without a callback.
    bool SetProgress(int position) override;
    // Calls the installed callback with -1; true when it answers 1, and without a callback.
    bool Step() override;
    // The interface's slot of the static test.
    bool IsCancelled() override { return IsCancelledNow(); }
    // Does nothing and answers false.
    bool SetText(const QString& text, bool redraw) override;

    // True when a vdProgress is alive, a bar is shown and its Cancel was pressed.
    static bool IsCancelledNow();
    // The number of live vdProgress objects.
    static int GetNestingCount();
    // The switch of the callers that run geometry silently: while set, new vdProgress objects make no bar and
    // install no callback, and the callback does nothing.
    static void SetSuppressed(bool suppressed);
    static bool IsSuppressed();
    // The bar shown now, or null.
    static utProgressBar* GetCurrentBar();

private:
    void Release();

    std::unique_ptr<utProgressBar> m_bar; // the bar this object made, when it made the current one
    bool m_active = true;                 // not yet closed
};
