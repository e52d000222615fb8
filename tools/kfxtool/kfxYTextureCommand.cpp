// kfxtool ytexture-write FILE [--inch] [--tool SPEC] [--param NAME=VALUE]...
// kfxtool ytexture-read FILE [--inch] [--tool SPEC] [--param NAME=VALUE]...
//
// The vector texture form's "Guardar ..." and "Carregar ..." on a vector texture definition (.ytexture): a new
// form's settings in the job's units (millimetres, or inches with --inch) with the --param list applied as for
// calc texture (kfxTextureParams.h), its tool from SPEC (kfxToolKeySpec.h, in the job's units; none when not
// given), then SaveTextureFile or LoadTextureFile on FILE. Messages are recorded and answered with OK.
//
// Prints {"ok": bool, "settings": {"Length", "Depth", "Stepover", "Overlap", "Angle", "LengthSliderVal",
// "DepthSliderVal", "StepoverSliderVal", "OverlapSliderVal"}, "messages": [{"text", "flags"}]} with the
// settings after the run. Exits 0 also when ok is false.

#include "machining/mcTool.h"
#include "strategies/TextureFile.h"
#include "strategies/TextureToolpath.h"
#include "tools/kfxtool/kfxCalcKinds.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxTextureParams.h"
#include "tools/kfxtool/kfxToolKeySpec.h"
#include "util/utMessageSink.h"
#include "util/utUnits.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>

namespace {

int RunWrite(const QStringList& args);
int RunRead(const QStringList& args);
const kfxCommand s_write("ytexture-write", "ytexture-write FILE [--inch] [--tool SPEC] [--param NAME=VALUE]...",
                         RunWrite);
const kfxCommand s_read("ytexture-read", "ytexture-read FILE [--inch] [--tool SPEC] [--param NAME=VALUE]...",
                        RunRead);

int Run(const kfxCommand& command, const QStringList& args, bool save)
{
    if (args.isEmpty())
        return kfxUsageError(command);
    const QString path = args[0];
    bool inMM = true;
    QString toolSpec;
    kfxCalcContext context;
    context.kind = QString::fromLatin1(command.name);
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--inch")) {
            inMM = false;
        } else if (a == QLatin1String("--tool") && hasValue) {
            toolSpec = args[++i];
        } else if (a == QLatin1String("--param") && hasValue) {
            const QString& p = args[++i];
            const qsizetype eq = p.indexOf(QLatin1Char('='));
            if (eq <= 0)
                return kfxFail(QStringLiteral("not a parameter NAME=VALUE: %1").arg(p));
            context.params.emplace_back(p.left(eq), p.mid(eq + 1));
        } else {
            return kfxUsageError(command);
        }
    }
    utSetInMM(inMM);
    context.inMM = inMM;
    std::unique_ptr<mcTool> tool;
    QString error;
    if (!toolSpec.isEmpty() && !(tool = kfxParseToolKeySpec(toolSpec, inMM, error)))
        return kfxFail(QStringLiteral("--tool: %1").arg(error));

    TextureToolpathData data;
    ReadTextureFormSettings(data);
    if (!kfxApplyCalcParams(context, kfxTextureParams(data)))
        return kfxFail(context.error);
    kfxFinishTextureParams(data);

    utRecordingMessageSink messages;
    bool ok = false;
    {
        utScopedMessageSink sink(&messages);
        ok = save ? SaveTextureFile(path, data, tool.get()) : LoadTextureFile(path, data, tool.get());
    }
    QJsonArray list;
    for (const utRecordingMessageSink::Message& m : messages.messages)
        list.append(QJsonObject{{QStringLiteral("text"), m.text}, {QStringLiteral("flags"), int(m.flags)}});
    QJsonObject root;
    root[QStringLiteral("ok")] = ok;
    root[QStringLiteral("settings")] = kfxTextureSettingsJson(data);
    root[QStringLiteral("messages")] = list;
    return kfxPrintJson(QJsonDocument(root));
}

int RunWrite(const QStringList& args)
{
    return Run(s_write, args, true);
}

int RunRead(const QStringList& args)
{
    return Run(s_read, args, false);
}

} // namespace
