#pragma once
// Vector texture definitions (".ytexture"): the look of a texture (stroke length, depth, stepover, overlap, angle
// and the four slider positions) kept in ten text lines, its lengths relative to the radius of the tool in use when
// it was written so that reading it with another cutter rescales them:
//
//   Korvane Vector Texture Definition
//   Version: 1
//   Type: 1
//   Units: 1                      1 millimetres, 2 inches (tested on reading; the radius carries the scale)
//   ToolRadius: 3.00000           the tool's radius in the job's units
//   Length: 10.00000 50           value in job units, slider position
//   Depth: 4.00000 50
//   Stepover: 3.00000 50
//   Overlap: 0.30000 50           a fraction, at most 0.99
//   Angle: 0.00000 0              degrees; the integer is always 0
//
// Numbers are written with five decimals and read in the C locale whatever the desktop's locale; white space and
// line ends (CRLF too) between numbers and lines are skipped. A file is written beside its place and renamed over
// it once complete, so that a failed write keeps the old file; a file that cannot be read changes nothing.

#include <QByteArray>
#include <QString>

class TextureToolpathData;
class mcTool;

// The folder of the installation that holds the definitions, and their extension.
inline const char* const kVectorTexturesFolder = "VectorTextures";
inline const char* const kTextureFileExtension = "ytexture";
// The first line of every definition.
inline const char* const kTextureFileHeader = "Korvane Vector Texture Definition";
// String ids: the default file's name "Por Defeito", the file dialogs' filter, the write and read errors.
constexpr unsigned kDefaultTextureName = 334;
constexpr unsigned kTextureFileFilter = 335;
constexpr unsigned kTextureWriteError = 336;
constexpr unsigned kTextureReadError = 337;
constexpr unsigned kTextureOpenError = 151;

// What a definition holds, as read.
struct TextureFileContents
{
    int units = 0;
    double toolRadius = 0.0;
    double length = 0.0, depth = 0.0, stepover = 0.0, overlap = 0.0, angle = 0.0;
    int lengthSlider = 0, depthSlider = 0, stepoverSlider = 0, overlapSlider = 0, angleInteger = 0;
};

// Why a definition was refused: kNone for a good one; kRead (string 337) for a missing line, a line that does not
// give its numbers or a number that is not finite; the other three with their free texts.
enum class TextureFileError
{
    kNone,
    kRead,
    kNotTexture, // "Not a Korvane texture file!"
    kVersion,    // "unsupported Korvane texture file version!"
    kUnits,      // "Invalid units specified in file"
    kRadius,     // "Invalid radius in file"
};

// The ten lines of a definition (the line ends "\n").
QByteArray FormatTextureFile(const TextureFileContents& contents);
// Reads the bytes of a definition; `out` is filled only for kNone.
TextureFileError ParseTextureFile(const QByteArray& bytes, TextureFileContents& out);
// The message of a refusal through the program's message box (numbered or free text); nothing for kNone.
void ShowTextureFileError(TextureFileError error);

// The form's Save: the settings checked (ValidateTextureInput; string 338 when they fail), then, with a tool and a
// path, the definition written with the tool's radius and the job's units. String 151 when the file cannot be
// opened and 336 when writing fails; the file in the path is then as it was.
bool SaveTextureFile(const QString& path, const TextureToolpathData& data, const mcTool* tool);
// The form's Load: with a tool and a path, the definition read (string 151 when it cannot be opened), checked, its
// lengths rescaled by the current tool's radius over the file's, and its five values (ratios untouched) and four
// slider positions put into the settings. On any failure the settings are unchanged.
bool LoadTextureFile(const QString& path, TextureToolpathData& data, const mcTool* tool);
