#pragma once
// How long a toolpath takes to machine, estimated from the distances its moves travel at the tool's feed and
// plunge rates and at the rapid rate of the summary settings, and those settings themselves (registry section
// "ToolpathSummaryForm"). The estimate is the one behind mcToolpath::GetMachiningTime and the time summary form.

#include <QString>

class mcToolpath;

// The rapid rate, its units and the factor that feed, plunge and retract times are multiplied by.
struct ToolpathTimeSettings
{
    double rapidRate = 100.0;
    int rapidUnits = 0;
    double scaleFactor = 2.0;
};

// The settings section and keys.
inline constexpr const char* kToolpathSummarySection = "ToolpathSummaryForm";

// The largest estimate: times beyond it (a rate of 0 counts as 0.0001) are shown as this many seconds.
inline constexpr int kMaxMachiningSeconds = 2147483647;

// The six texts of the rate unit codes 0 to 5 ("mm/seg" ... "pés/min"), in code order.
QString RateUnitsText(int code);

// Seconds to travel `distance` (millimetres when inMM, else inches) at `rate` in unit `code` (0 mm/s, 1 mm/min,
// 2 m/min, 3 inches/s, 4 inches/min, 5 feet/min; any other code counts as 0); a rate of 0 or below counts as
// 0.0001.
double GetMoveTime(double distance, bool inMM, double rate, int code);

// The process-wide settings (read once through LoadTimeSummarySettings before the first estimate).
ToolpathTimeSettings& GetToolpathTimeSettings();
// Reads "RapidRate" (a negative rate becomes 100, 0 stays 0), "RapidUnits" (outside 0..5 becomes 0) and
// "ScaleFactor" (below 1 becomes 1) and marks the settings loaded.
void LoadTimeSummarySettings();
// Writes the three keys.
void SaveTimeSummarySettings();
// Whether LoadTimeSummarySettings has run (tests make it run again by clearing it).
bool AreTimeSummarySettingsLoaded();
void SetTimeSummarySettingsLoaded(bool loaded);

// The estimate in whole seconds: feed and plunge time at the tool's rates plus retract time at the rapid rate,
// all times the scale factor and cut to whole seconds, then the rapid moves' time unscaled, cut again. Computed
// in double precision and saturated at kMaxMachiningSeconds. 0 for null.
int EstimateToolpathTime(mcToolpath* toolpath);
// The same whole seconds before the saturation, as a double.
double EstimateToolpathSeconds(mcToolpath* toolpath);
// Seconds, saturated to 0 .. kMaxMachiningSeconds (not a number gives the maximum).
int SaturateMachiningSeconds(double seconds);

// The time the program shows for a toolpath: the estimate, after the toolpath's cached machining time was
// recalculated through the program's toolpath host (when one is installed).
int MachiningTimeOf(mcToolpath* toolpath);
