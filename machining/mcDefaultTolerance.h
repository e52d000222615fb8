#pragma once
// The default chord tolerances that new parameter sets start from: one for 3D toolpaths (kind 0), one for 2D
// toolpaths (kind 1) and one for V-bit carving (kind 2). They are kept in inches, in the settings section
// "Toolpaths", and lie between 0.00004 and 0.02 inch. The stored values are loaded once per run, on first use.

// The base value of every kind: 0.01 mm in inches.
constexpr double kDefaultToleranceBase = 0.01 * 0.03937007874;
constexpr double kDefaultToleranceMin = 0.00004;
constexpr double kDefaultToleranceMax = 0.02;

// The kind's default (the base value for another kind), in inches, or in millimetres (x 25.4) with inMM.
double GetDefaultTolerance(bool inMM, int kind);
// Makes the value (in millimetres with inMM) clamped to 0.00004 .. 0.02 inch the kind's default, written to the
// settings store with save. True when the value needed no clamping; false when it was clamped, or when the kind
// is not 0, 1 or 2 (nothing changes then).
bool SetDefaultTolerance(double value, bool inMM, bool save, int kind);
// All three become the base value and are written to the settings store.
void ResetDefaultTolerances();
// True when the value (in millimetres with inMM) differs from the base value by more than 1% of it.
bool ToleranceDiffersFromDefault(double value, bool inMM);
