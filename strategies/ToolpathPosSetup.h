#pragma once
// The job's material setup as every toolpath form, calculator, recalculation and script reads it: one
// process-wide mcToolpathPosData (the two rapid gaps above the material and the home position), made on first use
// and kept until exit. It is not part of a document: opening a job overwrites it from the job's stream
// "ToolpathPosData", a new job loads it from the settings section "Material", and it survives closing a job.
// Thickness and Z zero live in the job's material block (mcGetMaterialBlock).
//
// User-interface thread only.

#include "geometry/geBox2.h"
#include "geometry/geMatrix3.h"
#include "util/utValueCheck.h"

class fwArchive;
class mcMaterialBlock;
class mcToolpathPosData;

// The settings section the record is kept in (also written by every strategy form's defaults).
inline const char* const kToolpathPosSection = "Material";

// Creates the record with the constructor's defaults (in the job's units) when there is none.
void EnsureToolpathPosData();
// Deletes the record and forgets it (at exit).
void DeleteToolpathPosData();
// True while the record exists.
bool HasToolpathPosData();
// The record itself, made first when there is none. Its units are whatever it was last given.
mcToolpathPosData& ToolpathPosDataRecord();

// Ensures the record, then reads it from the section "Material" (each key defaulting to the current value) and
// converts it to the job's units.
void LoadToolpathPosData();
// Ensures the record, converts the record itself to the job's units when they differ, then copies it into
// `out`.
void GetToolpathPosData(mcToolpathPosData* out);
// Repairs the record: a clearance of 0 or below shows message 159 and becomes 5 mm (0.2 inch), the plunge gap
// lowered to it; then a home Z below the clearance (plus the thickness when Z zero is on the machine table) shows
// message 149 and is raised to that height.
void ValidateToolpathPosData();

// What the material setup form compares between its opening and its OK or Cancel (exact comparisons).
struct ToolpathPosSettings
{
    bool zOnSurface = true;
    double thickness = 0.0;
    // The clearance as absolute Z (mcToolpathPosData::GetSafeZ).
    double safeZ = 0.0;
    double homeX = 0.0;
    double homeY = 0.0;
    double homeZ = 0.0;
};

// The changes that decide what an accepted material setup does to the job's toolpaths and simulation:
// the datum moved (Z zero switched, or the thickness changed under a Z zero on the machine table), the
// positions moved (absolute clearance or home point), the material changed (Z zero or thickness).
struct ToolpathPosChanges
{
    bool datumMoved = false;
    bool positionChanged = false;
    bool materialChanged = false;
};
ToolpathPosChanges CompareToolpathPosSettings(const ToolpathPosSettings& opening, const ToolpathPosSettings& now);

// The checks of an accepted material setup on the form's copy of the record: a thickness not above 0 shows
// message 160 and a clearance not above 0 message 159, and both refuse (false, nothing changed); a home Z
// below the safe height (the clearance, plus the thickness for Z zero on the machine table) shows message 149
// and is raised to 0.001 above it.
bool ConfirmToolpathPosEntries(mcToolpathPosData& copy, double thickness, bool zOnTable);

// Puts the thickness and Z zero (on the machine table: the bottom, else the top) on the job's material block.
// The block refuses a thickness not above 0 and keeps its Z range while it has no size.
void SetMaterialThicknessAndZero(double thickness, bool zOnTable);

// What the job setup form compares between its opening and its OK (exact comparisons).
struct JobSetupRecord
{
    double width = 0.0;
    double height = 0.0;
    bool zOnSurface = true;
    double thickness = 0.0;
    int xyDatum = 0;
    bool useOffset = false;
    double offsetX = 0.0;
    double offsetY = 0.0;
    bool centreData = false;
    bool unitsInMM = false;
    bool scaleData = false;
};

// Size, XY datum, the use of an offset (and, with one, its X and Y), centre data, scale data or units differ.
bool JobSetupXYChanged(const JobSetupRecord& a, const JobSetupRecord& b);
// Z zero or thickness differ.
bool JobSetupZChanged(const JobSetupRecord& a, const JobSetupRecord& b);

// The drawing's transform from the block the form opened with to the working block; the earlier step is applied
// first: with `convertUnits` and the units changed, a scaling about (0, 0) by 25.4 (to millimetres) or
// 0.03937007874 (to inches); with `scaleData` and both blocks sized, a scaling by the smaller of the width and
// height ratios (less the unit factor) about the initial block's datum point; with `centreData` and valid
// bounds, the move that puts the centre of the (transformed) drawing bounds on the centre of the working block.
geMatrix3 ComputeJobDataTransform(const mcMaterialBlock& initial, const mcMaterialBlock& working, bool convertUnits,
                                  bool scaleData, bool centreData, const geBox2& drawingBounds);

// The material block's Z extent; 0 while the block has no size.
double GetMaterialThickness();
// A material thickness above 0.
bool IsMaterialSetUp();
// Z zero lies on the material surface (the block's Z origin is the top).
bool IsMaterialZeroOnSurface();

// The job file's stream "ToolpathPosData": stream version 1, an int 0 and a double 0.0, then the record. Reading
// and writing always use the process-wide record (ensured first); read, it is converted to the job's units. A
// stream of another version throws "ToolpathPosForm::Serialize - wrong version" as a text exception, the record
// left as it was; so does a short stream (the archive's error).
void SerializeToolpathPosData(fwArchive& ar);

// The limits of the values the forms and the command line take for the job as it stands (its units): lengths
// from the material block's largest size, depths from its thickness; the unsized limits while it has no size.
utValueLimits GetJobValueLimits();
