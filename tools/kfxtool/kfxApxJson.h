#pragma once
// JSON forms of the curve approximation library's values, shared by the kfxtool apx-* commands, and the reading
// of the numbers on one line of their case files.

#include "engines/powerapx/src/ApxPoint.h"
#include "geometry/vdContourFixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <set>
#include <vector>

struct kfxCommand;

// The options of a band command: FILE --left L --right R [--type T] and the given switches (each at most once).
struct kfxApxBandArgs
{
    double left = 0.0;
    double right = 0.0;
    int type = 2;
    std::set<QString> switches; // the switches given
};
// -1 when the arguments are good; otherwise the command's exit code after its usage or error line.
int kfxApxParseBandArgs(const QStringList& args, const QStringList& switches, const kfxCommand& command,
                        kfxApxBandArgs& out);

// The contours of a fixture file and the sampling tolerance of a band (half the larger |tolerance|); -1 when
// read, otherwise the exit code after the error line.
int kfxApxReadContours(const QString& path, double left, double right, vdContourFixture::ContourList& contours,
                       double& samplingTol);

namespace apx {
class ApxElem;
}

QJsonArray kfxApxPoint(apx::Point p);
// The fields of an element by its type; "usable" is IsUsable(true).
QJsonObject kfxApxElement(const apx::ApxElem& e);
// The numbers of a line; false (with `error` set) when a word is not a finite number.
bool kfxApxNumbers(const QStringList& words, qsizetype from, std::vector<double>& out, QString& error);
// The non-empty, non-comment lines of a case file; false when it cannot be read.
bool kfxApxCaseLines(const QString& path, std::vector<std::pair<int, QString>>& lines, QString& error);
