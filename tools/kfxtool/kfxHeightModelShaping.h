#pragma once
// The shaping steps of `kfxtool heightmodel build`:
//   "isolate LEVEL Z", "sphere R [cancel-at P]" (the offset model becomes the model; false when there is none),
//   "drape AX AY AZ BX BY BZ CX CY CZ [higher]", "in-triangle AX AY BX BY CX CY PX PY TOL",
//   "replace-below LEVEL Z", "packed16 FILE" (FILE holds the zlib bytes, relative to the description's folder)
//   answer a boolean into "queries"; "raise Z [relative] [keep-unset]" answers nothing.

#include <QJsonArray>
#include <QString>
#include <QStringList>

#include <memory>

class cmMeshModel;

enum class kfxShapingStep
{
    unknown, // not a shaping step
    done,
    failed, // error says why
};

// Runs the step (its name first, then its words) on the model.
kfxShapingStep kfxRunShapingStep(std::unique_ptr<cmMeshModel>& model, const QStringList& words, int line,
                                 const QString& folder, QJsonArray& queries, QString& error);
