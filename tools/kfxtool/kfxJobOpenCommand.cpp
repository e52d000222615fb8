// kfxtool job-open FILE OUT [--inch]: the application's open of FILE with no job open, vector files allowed (an
// EPS, AI or PDF through the PostScript import, any other file that is not a job through the drawing import; the
// material then made from the extents), in a millimetre job or with --inch an inch one; the job written to OUT.
// Prints {"ok", "messages"}; "ok" is false when the open or the write failed.

#include "machining/mcMaterialBlock.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxJobSession.h"

namespace {

int RunJobOpen(const QStringList& args);
const kfxCommand s_jobOpen("job-open", "job-open FILE OUT [--inch]", RunJobOpen);

int RunJobOpen(const QStringList& args)
{
    if (args.size() < 2 || args.size() > 3 || (args.size() == 3 && args[2] != QLatin1String("--inch")))
        return kfxUsageError(s_jobOpen);
    mcMaterialBlock& block = mcGetMaterialBlock();
    block = mcMaterialBlock();
    block.SetUnits(/*inMM=*/args.size() == 2, /*convert=*/false);
    kfxJobSession session;
    session.Job().SetImportsAllowed(true);
    bool ok = KorvaneOpenDocumentFile(session.Job(), session.Doc(), args[0]);
    ok = ok && session.Job().WriteDocumentFile(args[1]);
    QJsonObject root;
    root[QStringLiteral("ok")] = ok;
    root[QStringLiteral("messages")] = session.Messages();
    return kfxPrintJson(QJsonDocument(root));
}

} // namespace
