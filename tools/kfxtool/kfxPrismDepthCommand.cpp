// kfxtool prism-depth FIXTURE [--job JOB.krf] [--inch] [--size W,H,T] --tool SPEC [--interactive]
//
// The depth the prism carving form's "Definir Profundidade para Prisma Total" button computes
// (ComputeMinimumBevelDepth, interactive only with --interactive) over every vector of the job, prepared as calc
// prepares it (see kfxCalcKinds.h). Prints {"depth": number, "messages": [{"text", "flags"}]}.

#include "strategies/PrismCarvingToolpath.h"
#include "tools/kfxtool/kfxCalcKinds.h"
#include "tools/kfxtool/kfxCommands.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

int RunPrismDepth(const QStringList& args);
const kfxCommand s_prismDepth("prism-depth",
                              "prism-depth FIXTURE [--job JOB.krf] [--inch] [--size W,H,T] --tool SPEC [--interactive]",
                              RunPrismDepth);

int RunPrismDepth(const QStringList& args)
{
    return kfxRunOnCalcJob(args, s_prismDepth,
                           [](kfxCalcContext& context, kfxJobSession&, const utRecordingMessageSink& messages) {
                               if (!context.tool)
                                   return kfxUsageError(s_prismDepth);
                               const double depth = ComputeMinimumBevelDepth(context.tool, context.interactive);
                               QJsonObject root;
                               root[QStringLiteral("depth")] = depth;
                               root[QStringLiteral("messages")] = kfxCalcMessages(messages);
                               return kfxPrintJson(QJsonDocument(root));
                           });
}

} // namespace
