#pragma once
// The step scripts of kfxtool commands: one step a line, words split at spaces, "#" starting a comment, blank
// lines skipped.

#include <QString>
#include <QStringList>

#include <functional>

// Calls `step` with the words and the line number of every step until it answers false (with `error` set by
// it). False with `error` also when the file cannot be opened; the error then names the line.
bool kfxForEachScriptLine(const QString& path, const std::function<bool(const QStringList&, QString&)>& step,
                          QString& error);
