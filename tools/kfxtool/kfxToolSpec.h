#pragma once
// What several kfxtool commands share: the cutter named on the command line and the job they build in.
//
// A tool spec is "endmill:D", "ballnose:D" or "vbit:D:ANGLE" (D the diameter in millimetres, ANGLE the included
// angle in degrees). The tool gets the cutting data of a new millimetre tool of the tool database: tool number 1,
// stepdown 6, stepover and clear stepover 4, feed 50 and plunge 25 mm/s, spindle 12000, unless the options
// "--stepdown", "--stepover", "--feed" or "--plunge" say otherwise.

#include "machining/mcToolpathPosData.h"

#include <QString>
#include <QStringList>

#include <memory>

class mcTool;

// The cutting data that the options may change; every value must be above 0.
struct kfxToolOverrides
{
    double stepdown = 6.0;
    double stepover = 4.0;
    double feed = 50.0;
    double plunge = 25.0;
};

// Whether args[i] is one of "--stepdown", "--stepover", "--feed", "--plunge"; when it is, reads its value (i moves
// past it) into `overrides`. False with `error` set for a missing or bad value, or when args[i] is another word
// (then `error` stays empty).
bool kfxParseToolOverride(const QStringList& args, qsizetype& i, kfxToolOverrides& overrides, QString& error);

// The tool of a spec, or null with `error` set.
std::unique_ptr<mcTool> kfxParseToolSpec(const QString& spec, const kfxToolOverrides& overrides, QString& error);
std::unique_ptr<mcTool> kfxParseToolSpec(const QString& spec, QString& error);

// The job of the toolpath commands: millimetres, the material block unset (the surface at Z 0), the default
// material setup (safe and start gaps 6, home at (0, 0, 20)). Returns that setup.
mcToolpathPosData kfxSetUpMillimetreJob();

class mcToolpath;
class fwObject;
struct fwRuntimeClass;
class vdContourGroup;
class QJsonObject;

// Writes the toolpath's archive to `out` and, when `streamPath` is not empty, its raw move stream; false with
// `error` set when a file cannot be written.
bool kfxWriteToolpathFiles(const mcToolpath& toolpath, const QString& out, const QString& streamPath, QString& error);
// Writes the contours of the group (none for a null group) as a contour fixture file.
bool kfxWriteGroupFixture(const vdContourGroup* group, const QString& path, QString& error);
// {"bytes", "records" (the end record included), "segments"} of the toolpath's stream.
QJsonObject kfxStreamSummary(const mcToolpath& toolpath);
// Every contour of a contour fixture file appended to the group; false with `error` set for a malformed file.
bool kfxReadFixtureGroup(const QString& path, vdContourGroup& group, QString& error);
// The toolpath object of a toolpath archive, or null with `error` set.
std::unique_ptr<mcToolpath> kfxReadToolpathArchive(const QString& path, QString& error);
// The object of an archive file holding one object of the class `expected` (or of a class derived from it), or
// null with `error` set (`what` names what was wanted in the error).
std::unique_ptr<fwObject> kfxReadArchiveObject(const QString& path, const fwRuntimeClass* expected, const QString& what,
                                               QString& error);
