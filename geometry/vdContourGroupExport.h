#pragma once
// The writers behind vdContourGroup::WriteEPSFile and vdContourGroup::WriteAIFile: one stroked path per
// contour in group order (lines as straight segments, arcs and Beziers as cubic curves) in PostScript points,
// every line ending with a carriage return and a line feed, every number in the C locale.
//
// The file is written to a temporary file beside the target and renamed over it only after the whole text
// was written, so a failed export never leaves a broken file where a good one was.

#include <QString>

#include <ctime>
#include <string>

class vdContourGroup;

enum class vdPostScriptFormat
{
    EPS,
    AI
};

// Points per job unit: 72 / 25.4 for millimetres, 72 for inches.
double vdPostScriptScale(bool inMM);

// The creation date "%A, %B %d, %Y" of the time, with the C locale's English names whatever the process
// locale is; empty when the conversion fails.
std::string vdPostScriptDateText(const std::tm& time);
// The date of the current local time; empty when the time cannot be converted.
std::string vdPostScriptDateNow();

// A number with the given count of decimals as "%.Nf" prints it in the C locale.
void vdAppendFixed(std::string& out, double value, int decimals);

// The whole file text for the group, or false (text unspecified) for an empty group, an invalid box or a
// span that cannot be written (an arc without its Bezier, a curve code on a span that is no curve).
bool vdPostScriptText(const vdContourGroup& group, bool inMM, vdPostScriptFormat format, const std::string& date,
                      std::string& text);

// Writes the file with the given date text; false without touching the target for a null or empty path, an
// empty group, an invalid box, a span that cannot be written, a target that cannot be created and a write
// that fails.
bool vdWritePostScriptFile(const vdContourGroup& group, const QString& path, bool inMM, vdPostScriptFormat format,
                           const std::string& date);
