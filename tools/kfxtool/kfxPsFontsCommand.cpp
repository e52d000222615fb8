// kfxtool ps-fonts: the share of the thirteen PostScript base fonts missing from ghostscript's URW base-35 set, as
// the start-up measures it. Prints {"missing": percent}.

#include "platform/psconvert/psFonts.h"
#include "tools/kfxtool/kfxCommands.h"

#include <QJsonObject>

namespace {

int RunPsFonts(const QStringList& args);
const kfxCommand s_psFonts("ps-fonts", "ps-fonts", RunPsFonts);

int RunPsFonts(const QStringList& args)
{
    if (!args.isEmpty())
        return kfxUsageError(s_psFonts);
    return kfxPrintJson(QJsonDocument(QJsonObject{{QStringLiteral("missing"), CountMissingPostScriptFonts()}}));
}

} // namespace
