// kfxtool toolbox-width: the main frame's tool-box width and pane widths from the text of string 406.
//
//   toolbox-width TEXT [--dpi D]
//       Prints {"width", "drawingPane", "toolpathPane", "startupPane", "message"}: the width at 96 dots per inch,
//       the three pane widths at D dots per inch (default 96) and the message the frame shows, or null.

#include "app/KorvaneFrameRules.h"
#include "tools/kfxtool/kfxCommands.h"

#include <QJsonObject>

namespace {

int RunToolboxWidth(const QStringList& args);
const kfxCommand s_toolboxWidth("toolbox-width", "toolbox-width TEXT [--dpi D]", RunToolboxWidth);

int RunToolboxWidth(const QStringList& args)
{
    QString text;
    bool haveText = false;
    double dpi = 96.0;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--dpi")) {
            bool ok = false;
            dpi = i + 1 < args.size() ? args[i + 1].toDouble(&ok) : 0.0;
            if (!ok || dpi <= 0.0 || dpi > 10000.0)
                return kfxFail(QStringLiteral("--dpi needs a positive number"));
            ++i;
        } else if (!haveText) {
            text = args[i];
            haveText = true;
        } else {
            return kfxUsageError(s_toolboxWidth);
        }
    }
    if (!haveText)
        return kfxUsageError(s_toolboxWidth);
    const KorvaneToolboxWidth width = KorvaneParseToolboxWidth(text);
    QJsonObject out;
    out[QStringLiteral("width")] = width.width;
    out[QStringLiteral("drawingPane")] = KorvaneScaleToDpi(width.width, dpi);
    out[QStringLiteral("toolpathPane")] = KorvaneScaleToDpi(width.width + 15, dpi);
    out[QStringLiteral("startupPane")] = KorvaneScaleToDpi(width.width, dpi);
    out[QStringLiteral("message")] = width.message.isEmpty() ? QJsonValue() : QJsonValue(width.message);
    return kfxPrintJson(QJsonDocument(out));
}

} // namespace
