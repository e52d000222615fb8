// kfxtool recalc JOB [--out-job OUT]
//     JOB opened as job-dump opens it, then Recalculate All as the program's command runs it: every toolpath that
//     stands alone and the first of each association group recalculated from what it keeps (not interactive, with
//     its 2D preview, in its place; one that yields nothing is deleted), then the depth check of every toolpath.
//     Prints {"succeeded": [names], "failed": [names], "messages": [{"text", "flags"}] (those of the
//     recalculation), "toolpaths": [{"name", "uuid", "type", "editingDialog"}] (the manager's order after it)}.
//     --out-job writes the job afterwards, whole beside its place and then renamed over it. Exits 0 also when a
//     toolpath failed, 1 when the job cannot be read.

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneJobFile.h"
#include "app/KorvaneStrategyHost.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathHost.h"
#include "machining/mcToolpathManager.h"
#include "machining/mcToolpathPosData.h"
#include "strategies/StrategyHost.h"
#include "strategies/ToolpathPosSetup.h"
#include "strategies/ToolpathRecalculation.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxJobRun.h"
#include "tools/kfxtool/kfxJobSession.h"
#include "util/utMessageSink.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

int RunRecalc(const QStringList& args);
const kfxCommand s_recalc("recalc", "recalc JOB [--out-job OUT]", RunRecalc);

// The program's toolpath host as Recalculate All needs it, over the headless job: its material setup and the
// strategies' recalculations; no views, forms or progress window.
class RecalcToolpathHost : public mcWindowlessToolpathHost
{
public:
    void ValidateToolpathPosData() override { ::ValidateToolpathPosData(); }
    void GetToolpathPosData(mcToolpathPosData* setup) override { ::GetToolpathPosData(setup); }
    bool RecalculateWithForm(const QString& formClass, mcToolpath* toolpath, const mcToolpathPosData& setup,
                             utProgressBar* progress) override
    {
        const StrategyRecalculation recalculate = FindStrategyRecalculation(formClass);
        return recalculate && recalculate(toolpath, setup, progress);
    }
};

QJsonArray Names(const QString& lines)
{
    QJsonArray names;
    for (const QString& name : lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        names.append(name);
    return names;
}

int RunRecalc(const QStringList& args)
{
    QString jobPath;
    QString outJob;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--out-job") && i + 1 < args.size())
            outJob = args[++i];
        else if (jobPath.isEmpty() && !args[i].startsWith(QLatin1String("--")))
            jobPath = args[i];
        else
            return kfxUsageError(s_recalc);
    }
    if (jobPath.isEmpty())
        return kfxUsageError(s_recalc);

    kfxJobSession session;
    if (!KorvaneOpenDocumentFile(session.Job(), session.Doc(), jobPath)) {
        kfxFail(QStringLiteral("the job %1 cannot be read").arg(jobPath));
        return 1;
    }
    utRecordingMessageSink messages;
    utScopedMessageSink sink(&messages);
    KorvaneStrategyHost strategies;
    strategies.SetCadDoc(&session.Doc());
    StrategyHost* previous = &GetStrategyHost();
    SetStrategyHost(&strategies);
    RecalcToolpathHost toolpaths;
    QString succeeded;
    QString failed;
    {
        mcScopedToolpathHost installed(&toolpaths);
        mcGetToolpathManager().RecalculateAllToolpaths(succeeded, failed);
    }
    SetStrategyHost(previous == &strategies ? nullptr : previous);

    if (!outJob.isEmpty() && !session.Job().WriteDocumentFile(outJob))
        return kfxFail(QStringLiteral("the job %1 cannot be written").arg(outJob));
    QJsonObject root;
    root[QStringLiteral("succeeded")] = Names(succeeded);
    root[QStringLiteral("failed")] = Names(failed);
    root[QStringLiteral("messages")] = kfxMessageList(messages, false);
    root[QStringLiteral("toolpaths")] = kfxToolpathList(false);
    return kfxPrintJson(QJsonDocument(root));
}

} // namespace
