// kfxtool ps-scan FILE: the EPS header scan of the PostScript import. Prints {"ok", "procsets": [names],
// "pageBox": [x0, y0, x1, y1] (points) | null, "lineEnding": the first line's ending ("" when none)}.

#include "geometry/geBox2.h"
#include "io/PScriptConverter.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxPsJson.h"

namespace {

int RunPsScan(const QStringList& args);
const kfxCommand s_psScan("ps-scan", "ps-scan FILE", RunPsScan);

int RunPsScan(const QStringList& args)
{
    if (args.size() != 1)
        return kfxUsageError(s_psScan);
    QStringList names;
    geBox2 box;
    QByteArray lineEnding;
    const bool ok = PScriptConverter::ScanEpsHeader(args[0], names, box, lineEnding);
    QJsonObject root;
    root[QStringLiteral("ok")] = ok;
    root[QStringLiteral("procsets")] = QJsonArray::fromStringList(names);
    root[QStringLiteral("pageBox")] = kfxPsBoxJson(box);
    root[QStringLiteral("lineEnding")] = QString::fromLatin1(lineEnding);
    return kfxPrintJson(QJsonDocument(root));
}

} // namespace
