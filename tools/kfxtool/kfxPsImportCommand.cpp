// kfxtool ps-import FILE [--inch] [--install DIR] [--time-limit S]: the PostScript import's conversion of a
// PostScript, EPS, AI or PDF file (Convert, then TakeContours in millimetres or with --inch in inches). DIR is the
// installation folder whose "Exec/PSInclude" holds the procedure sets (the program's own when not given); S
// (default 60) limits each program the converter runs.
// Prints {"status", "pages", "pageBox": [x0, y0, x1, y1] (points) | null, "contours": FIXTURE (tag = page),
// "messages": [texts]}.

#include "io/PScriptConverter.h"
#include "platform/psconvert/psConverter.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxPsJson.h"
#include "util/utInstallFolder.h"

namespace {

int RunPsImport(const QStringList& args);
const kfxCommand s_psImport("ps-import", "ps-import FILE [--inch] [--install DIR] [--time-limit S]", RunPsImport);

int RunPsImport(const QStringList& args)
{
    if (args.isEmpty())
        return kfxUsageError(s_psImport);
    bool inch = false;
    QString install = GetInstallFolder();
    int limit = psConverter::kDefaultTimeLimitSeconds;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const bool more = i + 1 < args.size();
        if (args[i] == QLatin1String("--inch")) {
            inch = true;
        } else if (args[i] == QLatin1String("--install") && more) {
            install = args[++i];
            if (!install.endsWith(QLatin1Char('/')))
                install += QLatin1Char('/');
        } else if (args[i] == QLatin1String("--time-limit") && more) {
            bool ok = false;
            limit = args[++i].toInt(&ok);
            if (!ok || limit < 1 || limit > 86400)
                return kfxFail(QStringLiteral("not a time limit of 1 to 86400 s: %1").arg(args[i]));
        } else {
            return kfxUsageError(s_psImport);
        }
    }
    psConverter::SetTimeLimit(limit);
    utRecordingMessageSink messages;
    QJsonObject root;
    {
        utScopedMessageSink scoped(&messages);
        PScriptConverter converter;
        converter.Convert(args[0], install);
        root = kfxPsResultJson(converter, !inch);
        root[QStringLiteral("status")] = converter.GetStatus();
    }
    root[QStringLiteral("messages")] = kfxPsMessages(messages);
    return kfxPrintJson(QJsonDocument(root));
}

} // namespace
