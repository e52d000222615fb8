#pragma once
// JSON forms of the curve approximation library's values, shared by the kfxtool apx-* commands, and the reading
// of the numbers on one line of their case files.

#include "engines/powerapx/src/ApxPoint.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <vector>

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
