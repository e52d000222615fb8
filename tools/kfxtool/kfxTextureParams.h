#pragma once
// The settings of a new vector texture form as the texture commands of kfxtool set them (calc texture,
// ytexture-write, ytexture-read): the record's defaults in the job's units, the form's settings section, then the
// --param list by these names (lengths in the job's units; the five random settings take their values):
//
//   Name, StartDepth, Length, Depth, Stepover, Overlap, Angle, LengthSliderVal, DepthSliderVal,
//   StepoverSliderVal, OverlapSliderVal, SelectionIsPattern, ProjectToolpath
//
// Overlap is a fraction; above 0.99 it is read as 0.99, as the form's edit takes it. StartDepth is taken as its
// absolute value.

#include "tools/kfxtool/kfxCalcKinds.h"

#include <QJsonObject>

class TextureToolpathData;

// The setters of the names above over the record.
std::vector<kfxCalcParam> kfxTextureParams(TextureToolpathData& data);
// The form's rules after the list was applied: the overlap cap and the absolute start depth.
void kfxFinishTextureParams(TextureToolpathData& data);
// {"Length", "Depth", "Stepover", "Overlap", "Angle", "LengthSliderVal", "DepthSliderVal", "StepoverSliderVal",
// "OverlapSliderVal"} of the record.
QJsonObject kfxTextureSettingsJson(const TextureToolpathData& data);
