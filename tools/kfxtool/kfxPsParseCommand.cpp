// kfxtool ps-parse DESCRIPTION [--inch]: a converter description (written by hand, or kept from a conversion) read
// as the PostScript import reads the converter's output, the contours then taken in millimetres or inches.
// Prints {"ok", "pages", "pageBox": [x0, y0, x1, y1] (points) | null, "contours": FIXTURE (tag = page),
// "messages": [texts]}; "ok" is false when the file did not open or a parse error stopped the reading (the
// contours read before it are kept).

#include "io/PScriptConverter.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxPsJson.h"

namespace {

int RunPsParse(const QStringList& args);
const kfxCommand s_psParse("ps-parse", "ps-parse DESCRIPTION [--inch]", RunPsParse);

int RunPsParse(const QStringList& args)
{
    if (args.isEmpty() || args.size() > 2 || (args.size() == 2 && args[1] != QLatin1String("--inch")))
        return kfxUsageError(s_psParse);
    const bool inch = args.size() == 2;
    utRecordingMessageSink messages;
    QJsonObject root;
    {
        utScopedMessageSink scoped(&messages);
        PScriptConverter converter;
        converter.ReadDescription(args[0]);
        root = kfxPsResultJson(converter, !inch);
        root[QStringLiteral("ok")] = converter.GetStatus() == PScriptConverter::kConverted && messages.messages.empty();
    }
    root[QStringLiteral("messages")] = kfxPsMessages(messages);
    return kfxPrintJson(QJsonDocument(root));
}

} // namespace
