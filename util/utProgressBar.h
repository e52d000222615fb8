#pragma once
// The progress interface of long operations. They run on the user-interface thread, report how far they are and
// learn from the answer whether the user asked to stop; a Cancel, once pressed, stays pressed.
//
// The status-bar bar with its Cancel button implements it in the desktop layer (CSkinProgress); the geometry runs
// use vdProgress, which owns such a bar. Code below the desktop layer reaches a bar only through this interface and
// the factory hook below, which the desktop layer installs.

#include <QString>

#include <functional>
#include <memory>

class utProgressBar
{
public:
    virtual ~utProgressBar();
    // Moves the bar to `percent` (0 to 100); true to go on, false once the user cancelled.
    virtual bool SetProgress(int percent) = 0;
    // Advances the bar by one step; true to go on, false once the user cancelled.
    virtual bool Step() = 0;
    virtual bool IsCancelled() = 0;
    // Replaces the caption; with `redraw` the display follows at once.
    virtual bool SetText(const QString& text, bool redraw) = 0;
};

// Makes the animated status-bar bar of geometry runs: the caption, whether it has a Cancel button, whether the
// animation bounces, and the time of one sweep in milliseconds.
using utIndeterminateProgressFactory =
    std::function<std::unique_ptr<utProgressBar>(const QString& caption, bool cancel, bool bounce, unsigned sweepMs)>;

// Installs the factory (an empty function removes it). The desktop layer installs the status-bar one at start-up.
void utSetIndeterminateProgressFactory(utIndeterminateProgressFactory factory);
// A new bar from the installed factory, or null when none is installed (command-line tools, core tests).
std::unique_ptr<utProgressBar> utCreateIndeterminateProgress(const QString& caption, bool cancel, bool bounce,
                                                             unsigned sweepMs);
