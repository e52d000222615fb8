// kfxtool imported-edit JOB NAME [--start-depth D] [--name TEXT] [--tool SPEC] [--setup SAFE,START,X,Y,Z]
//                       [--answers N,...] [--out-job FILE]
//
// The imported-toolpath form on the toolpath NAME of the job: --setup first replaces the process-wide material
// setup (safe and start gaps, home X, Y, Z in the job's units), then the toolpath is loaded as the form loads it;
// the edits are made as typed into the controls (--start-depth into "Cota Inicial (D)", --name into "Nome:", the
// tool SPEC as the tool editor's OK gives it) and "Aplicar" is pressed when it is enabled. Messages are answered
// from --answers, else with their default button; --out-job writes the job afterwards (in full beside its place,
// then renamed over it).
//
// Prints {"loaded": {"name", "startDepth", "cutDepth", "setupChanged"}, "applyEnabled", "applied", "messages"};
// "loaded" is what the form shows right after loading. Exits 2 when the job cannot be read or has no toolpath of
// that name.

#include "machining/mcTool.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "strategies/ImportedToolpathEdit.h"
#include "strategies/ToolpathPosSetup.h"
#include "tools/kfxtool/kfxCalcKinds.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxJobSession.h"

#include <QJsonArray>
#include <QJsonObject>

#include <array>
#include <cmath>
#include <memory>
#include <optional>

namespace {

int RunImportedEdit(const QStringList& args);
const kfxCommand s_importedEdit("imported-edit",
                                "imported-edit JOB NAME [--start-depth D] [--name TEXT] [--tool SPEC] "
                                "[--setup SAFE,START,X,Y,Z] [--answers N,...] [--out-job FILE]",
                                RunImportedEdit);

bool ParseNumber(const QString& text, double& value)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

mcToolpath* FindByName(const QString& name)
{
    const mcToolpathManager& manager = mcGetToolpathManager();
    for (int i = 0; i < manager.GetCount(); ++i)
        if (manager.GetToolpath(i)->GetName() == name)
            return manager.GetToolpath(i);
    return nullptr;
}

int RunImportedEdit(const QStringList& args)
{
    if (args.size() < 2)
        return kfxUsageError(s_importedEdit);
    const QString job = args[0];
    const QString name = args[1];
    std::optional<double> startDepth;
    std::optional<QString> newName;
    std::optional<std::array<double, 5>> setup;
    QString outJob;
    // The preparation of the calc commands reads the job, the tool and the answers.
    QStringList calcArgs{QStringLiteral("-"), QStringLiteral("--job"), job};
    for (int i = 2; i < args.size(); ++i) {
        const QString& a = args[i];
        if (i + 1 >= args.size())
            return kfxUsageError(s_importedEdit);
        const QString& value = args[++i];
        if (a == QLatin1String("--start-depth")) {
            double d = 0.0;
            if (!ParseNumber(value, d))
                return kfxFail(QStringLiteral("not a depth: %1").arg(value));
            startDepth = d;
        } else if (a == QLatin1String("--name")) {
            newName = value;
        } else if (a == QLatin1String("--setup")) {
            const QStringList parts = value.split(u',');
            std::array<double, 5> v{};
            bool ok = parts.size() == 5;
            for (int k = 0; ok && k < 5; ++k)
                ok = ParseNumber(parts[k], v[size_t(k)]);
            if (!ok)
                return kfxFail(QStringLiteral("not a setup SAFE,START,X,Y,Z: %1").arg(value));
            setup = v;
        } else if (a == QLatin1String("--tool") || a == QLatin1String("--answers")) {
            calcArgs << a << value;
        } else if (a == QLatin1String("--out-job")) {
            outJob = value;
        } else {
            return kfxUsageError(s_importedEdit);
        }
    }
    return kfxRunOnCalcJob(calcArgs, s_importedEdit,
                           [&](kfxCalcContext& context, kfxJobSession& session,
                               const utRecordingMessageSink& messages) {
                               mcToolpath* toolpath = FindByName(name);
                               if (!toolpath)
                                   return kfxFail(QStringLiteral("the job has no toolpath named \"%1\"").arg(name));
                               if (setup) {
                                   mcToolpathPosData& record = ToolpathPosDataRecord();
                                   record.m_inMM = context.inMM;
                                   record.SetSafeZGap((*setup)[0]);
                                   record.SetStartZGap((*setup)[1]);
                                   record.m_homeX = float((*setup)[2]);
                                   record.m_homeY = float((*setup)[3]);
                                   record.m_homeZ = float((*setup)[4]);
                               }
                               ImportedToolpathEdit edit;
                               const bool loaded = edit.Load(toolpath);
                               QJsonObject shown;
                               shown[QStringLiteral("name")] = edit.GetName();
                               shown[QStringLiteral("startDepth")] = edit.GetStartDepth();
                               shown[QStringLiteral("cutDepth")] = edit.GetCutDepth();
                               shown[QStringLiteral("setupChanged")] = edit.IsSetupChanged();
                               if (startDepth)
                                   edit.SetStartDepth(*startDepth);
                               if (newName)
                                   edit.SetName(*newName);
                               if (context.tool)
                                   edit.SetTool(std::unique_ptr<mcTool>(context.tool->Clone(context.tool->IsInMM())));
                               const bool enabled = loaded && edit.CanApply();
                               const bool applied = enabled && edit.Apply();
                               if (!outJob.isEmpty() && !session.Job().WriteDocumentFile(outJob))
                                   return kfxFail(QStringLiteral("the job %1 cannot be written").arg(outJob));
                               QJsonObject root;
                               root[QStringLiteral("loaded")] = loaded ? QJsonValue(shown) : QJsonValue(QJsonValue::Null);
                               root[QStringLiteral("applyEnabled")] = enabled;
                               root[QStringLiteral("applied")] = applied;
                               root[QStringLiteral("messages")] = kfxCalcMessages(messages);
                               return kfxPrintJson(QJsonDocument(root));
                           });
}

} // namespace
