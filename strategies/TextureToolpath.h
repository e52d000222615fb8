#pragma once
// The vector texture strategy: many short, shallow strokes that dip smoothly into the material and rise out
// again, laid in rows at an angle across the job's material box with random length, overlap, sideways wander and
// depth, and clipped to the selected closed vectors (the whole material box when nothing usable is selected). In
// pattern mode the selected vectors themselves are the strokes, each with the same dip-and-rise profile along
// its length (a closed vector at one depth all round).
//
// Random numbers come from utRand only, in this order: per stroke of a row its length, its overlap, then for its
// start and for its end the wander value and its sign; after clipping one depth per kept piece in order (a piece
// within 10 x the units tolerance draws nothing); in pattern mode one depth per vector. Nothing else draws and
// nothing reseeds, so each calculation continues the sequence of the one before.
//
// A calculation that yields nothing keeps the toolpath it recalculated and shows no message of its own. The
// record's lengths are in the job's units; the tool stays the caller's (the toolpath takes its own copy).

#include "machining/mcTextureParameterData.h"
#include "platform/fw/fwGuid.h"

#include <memory>

class gePoint3;
class mcTool;
class mcToolpath;
class mcToolpathPosData;
class vdContour;
class vdContourGroup;
class vdProgress;
class veEntityGroup;

// The settings section of the form and the name "EditingDialog" gives the form's toolpaths.
inline const char* const kTextureFormSection = "uiTextureForm";
inline const char* const kTextureEditingDialog = "TextureForm";
// The name format of new texture toolpaths, "Textura %d".
constexpr unsigned kTextureNameFormat = 332;
// "Parâmetros inválidos": the settings cannot be saved.
constexpr unsigned kTextureInvalidSettings = 338;
// "A calcular ...": the caption of the calculation's progress bar.
constexpr unsigned kTextureCalculatingCaption = 339;
// The largest overlap a form takes; a larger one is read as this.
constexpr double kMaxTextureOverlap = 0.99;
// The largest length, depth, stepover and start depth the form takes (job units), and the largest angle.
constexpr double kMaxTextureLength = 100000.0;
constexpr double kMaxTextureAngle = 36000.0;

// The settings of a texture toolpath with what the form keeps beside them: the toolpath being edited (nil for a
// new one) and whether its stored settings came from a later version of the program.
class TextureToolpathData : public mcTextureParameterData
{
public:
    UUID ToolpathUUID{};
    bool NewerVersion = false;
};

// The calculator: the strokes made, shaped, lowered by the start depth and built into a contour-group toolpath
// with one pass at depth 0, its parameters stored, projected onto the composite model when asked, added (nil
// UUID) or put in the place of the toolpath with the data's UUID. Null without a job or whenever nothing is made.
mcToolpath* CalculateTextureToolpath(bool interactive, TextureToolpathData& data, const mcToolpathPosData& setup,
                                     const mcTool* tool, vdProgress* progress);

// The strokes: in pattern mode the contours of the selection as they are (open ones included; null, the ids
// dropped, for an empty selection), else the rows of straight strokes over the material box clipped by
// ClipTextureStrokes. *sourceIds gets the ids of the vectors used (null when none). Null when there are none.
vdContourGroup* GenerateTextureStrokes(bool interactive, const TextureToolpathData& data,
                                       std::unique_ptr<veEntityGroup>* sourceIds, vdProgress* progress);
// The inside pieces of the straight strokes against the selected closed vectors (open and duplicate ones left
// out, message 229 when interactive) or, for an empty selection or one that gathers nothing, the material box.
// A private clipping heap lives for the run. Null when nothing is left, on Cancel in the progress bar and on an
// internal error ("Internal Error occured while creating texture" when interactive).
vdContourGroup* ClipTextureStrokes(bool interactive, const vdContourGroup* strokes,
                                   std::unique_ptr<veEntityGroup>* sourceIds, vdProgress* progress);
// One straight stroke from start to end with its dip-and-rise profile (depth proportional to its length, capped
// at the depth value), as a polyline at 0.1 mm chords; null for ends within 10 x the units tolerance.
vdContour* ShapeTextureStroke(const gePoint3& start, const gePoint3& end, const TextureToolpathData& data);
// One selected vector as a pattern stroke: a point at -D for a single point or a vector under 50 x the units
// tolerance, a closed vector all at -D, an open vector walked by arc length with the profile's depth.
vdContour* ShapeTextureVector(const vdContour* contour, const TextureToolpathData& data);

// The record under the "_tpd" keys and "EditingDialog" "TextureForm" (no "ToolpathType"). False for a null
// toolpath or when the record cannot be written.
bool StoreTextureParameters(mcToolpath* toolpath, TextureToolpathData& data);
// The toolpath read back for editing and recalculation: its name (trimmed), its source vectors selected (false
// without a job), its UUID, a copy of its tool (false without one) and its settings from the "_tpd" keys, or from
// the plain keys of older toolpaths.
bool ReadTextureParameters(mcToolpath* toolpath, TextureToolpathData& data, mcTool** toolOut);
// The settings of toolpaths stored before the "_tpd" keys: the values of "Depth", "Length", "Stepover",
// "Stepalong" (the overlap) and "Angle", "StartDepth" and the four slider positions; a missing key keeps the
// current value.
void ReadLegacyTextureParameters(mcToolpath* toolpath, TextureToolpathData& data);
// Recalculate All: the settings and tool read back, then the calculator, not interactive, in the toolpath's place.
bool RecalculateTextureToolpath(mcToolpath* toolpath, const mcToolpathPosData& setup);

// The form's settings section: the five random values, "StartDepth" and the four slider positions.
void ReadTextureFormSettings(TextureToolpathData& data);
void WriteTextureFormSettings(const TextureToolpathData& data);

// What the form does to its record before it calculates: the four sliders (0 to 100) become ratio pairs.
// Length and Depth: MinRatio trunc(100 - 0.95 p) / 100, MaxRatio 1; Stepover: MinRatio 0, MaxRatio
// trunc(0.5 p) / 100; Overlap: MinRatio trunc(100 - p) / 100, MaxRatio 1.
void ApplyTextureSliders(TextureToolpathData& data);
// The slider percentages of that table.
int TextureLengthPercent(int position);
int TextureStepoverPercent(int position);
int TextureOverlapPercent(int position);

// The check of the settings that the form's edits and the texture file give: lengths finite and at most
// kMaxTextureLength, the overlap from 0 to 0.99, the angle finite and within kMaxTextureAngle, the slider
// positions 0 to 100. Only what passes is calculated, saved or taken from a file.
bool AreTextureSettingsInRange(const TextureToolpathData& data);
// The check before Calculate and Save: the settings in range, Length and Stepover above 0, a tool whose cutting
// data pass the tool check (its message shown).
bool ValidateTextureInput(const TextureToolpathData& data, const mcTool* tool);
