#pragma once
// The JSON the PostScript commands print about a converter and the contours it handed over.

#include "util/utMessageSink.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

class PScriptConverter;
class geBox2;

// [x0, y0, x1, y1], or null for an empty box.
QJsonValue kfxPsBoxJson(const geBox2& box);
// The texts of the recorded messages.
QJsonArray kfxPsMessages(const utRecordingMessageSink& sink);
// {"pages", "pageBox", "contours": FIXTURE (tag = page)} of the converter, its contours taken in millimetres or
// inches (the page box stays in points).
QJsonObject kfxPsResultJson(PScriptConverter& converter, bool inMM);
