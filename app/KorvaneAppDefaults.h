#pragma once
// The application defaults: program-wide preferences kept in memory and in the settings section "AppDefaults",
// and the default toolpath tolerances (kept in inches in the section "Toolpaths", handed out in the job's units).
// Every setter writes through at once. LoadAppDefaults runs once at start-up; ResetAppDefaults is the options
// dialog's reset.

#include "engines/vdToolpathGeometrySettings.h"
#include "util/utColour.h"

// The settings section of the defaults.
inline constexpr const char* kAppDefaultsSection = "AppDefaults";

// Reads every key (in a fixed order) with its default; writes the five 3D-view and tablet keys back at once.
void LoadAppDefaults();
// The factory values, written (the feed-rate flag in memory only).
void ResetAppDefaults();

// The tool database dialog converts the feed rates when the rate units change (no setter).
bool GetRecalcFeedratesWhenChangeUnits();

bool GetWindowPreserveTabLayout();
void SetWindowPreserveTabLayout(bool on);
bool GetWindowPreserveDialogLayout();
void SetWindowPreserveDialogLayout(bool on);
bool GetWindowPreserveViewLayout();
void SetWindowPreserveViewLayout(bool on);
bool GetWindowShowSplashScreen();
void SetWindowShowSplashScreen(bool on);
bool GetSwapTo3dWhenCalcToolpath();
void SetSwapTo3dWhenCalcToolpath(bool on);
bool GetCreate2dToolpathPreviews();
void SetCreate2dToolpathPreviews(bool on);
COLORREF Get2dToolpathPreviewSolidColour();
void Set2dToolpathPreviewSolidColour(COLORREF colour);
bool GetToolpathOpsVisibleWithPreview();
void SetToolpathOpsVisibleWithPreview(bool on);

// Seconds the Voronoi driver may spend fixing geometry: the engines keep the value in memory and answer
// GetToolpathGeometryFixingTimeout (engines/vdToolpathGeometrySettings.h). This setter is the application
// default's: a value below 15 becomes 15 and one above 600 becomes 60, the factory value; the result goes to the
// engines and to the settings.
void SetToolpathGeometryFixingTimeoutDefault(int seconds);

bool Get3dViewUseShadedBackground();
void Set3dViewUseShadedBackground(bool on);
// The stored shaded-background colours; the setters also set the colour the 3D view paints with now.
COLORREF Get3dViewTopShadedBackgroundColour();
void Set3dViewTopShadedBackgroundColour(COLORREF colour);
COLORREF Get3dViewBottomShadedBackgroundColour();
void Set3dViewBottomShadedBackgroundColour(COLORREF colour);
bool Get3dViewDrawOrigin();
void Set3dViewDrawOrigin(bool on);
bool GetUseTabletDriver();
void SetUseTabletDriver(bool on);

// The default toolpath tolerances in the job's units. The setters take the job's units, clamp to 0.00004 ..
// 0.02 inch, store and write the result; true when no clamping was needed.
double Get2dToolpathTolerance();
bool Set2dToolpathTolerance(double value);
double Get3dToolpathTolerance();
bool Set3dToolpathTolerance(double value);
double GetKerfixToolpathTolerance();
bool SetKerfixToolpathTolerance(double value);

// Puts every value back to its value before loading, in memory only (tests start again from a fresh program).
void ForgetAppDefaults();
