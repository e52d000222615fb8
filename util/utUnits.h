#pragma once
// The job's unit system as the utility library, the geometry core and the engines see it: millimetres or inches.
// The machining subsystem sets it from the material block's unit flag; until then the job is in millimetres.

// True when the job is measured in millimetres, false for inches.
bool InMM();
// Sets the job's unit system (true: millimetres).
void utSetInMM(bool inMM);
