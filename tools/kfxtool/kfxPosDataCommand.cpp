// kfxtool posdata [--inch] [--size W,H,T] [--z-origin N] [--validate] [--ensure-home]
//
// The job's material setup as a new job gets it: the job's units and material block are set up from the options
// (millimetres, no size and Z zero on top by default; N is 0 top, 1 centre, 2 bottom), the process-wide record is
// read from the settings section "Material", then repaired with the checks the toolpath forms run: --validate
// (messages 159 and 149) and --ensure-home (the defaults' silent home Z check), in that order. Prints
// {"record": {"inMM", "safeZGap", "startZGap", "home": [x, y, z, a]}, "messages": [text]}.

#include "machining/mcMaterialBlock.h"
#include "machining/mcToolpathPosData.h"
#include "strategies/ToolpathPosSetup.h"
#include "tools/kfxtool/kfxArgValues.h"
#include "tools/kfxtool/kfxCommands.h"
#include "util/utMessageBox.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

int RunPosData(const QStringList& args);
const kfxCommand s_posDataCommand{
    "posdata", "posdata [--inch] [--size W,H,T] [--z-origin N] [--validate] [--ensure-home]", RunPosData};

int RunPosData(const QStringList& args)
{
    bool inMM = true;
    bool hasSize = false;
    double size[3] = {0.0, 0.0, 0.0};
    int zOrigin = Z_TOP;
    bool validate = false;
    bool ensureHome = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--inch")) {
            inMM = false;
        } else if (a == QLatin1String("--validate")) {
            validate = true;
        } else if (a == QLatin1String("--ensure-home")) {
            ensureHome = true;
        } else if (a == QLatin1String("--size") && i + 1 < args.size()) {
            if (!kfxParseSize(args[++i], size))
                return kfxFail(QStringLiteral("--size wants three sizes above 0: W,H,T"));
            hasSize = true;
        } else if (a == QLatin1String("--z-origin") && i + 1 < args.size()) {
            bool ok = false;
            zOrigin = args[++i].toInt(&ok);
            if (!ok || zOrigin < Z_TOP || zOrigin > Z_BOTTOM)
                return kfxFail(QStringLiteral("--z-origin wants 0 (top), 1 (centre) or 2 (bottom)"));
        } else {
            return kfxUsageError(s_posDataCommand);
        }
    }

    mcMaterialBlock& block = mcGetMaterialBlock();
    block.SetUnits(inMM, false);
    if (hasSize)
        block.SetBlock(inMM, size[0], size[1], size[2], BLC, gePoint2(0.0, 0.0), mcMBZOrigin(zOrigin));
    else
        block.SetZOrigin(mcMBZOrigin(zOrigin));

    utRecordingMessageSink sink;
    utScopedMessageSink scope(&sink);
    DeleteToolpathPosData();
    LoadToolpathPosData();
    if (validate)
        ValidateToolpathPosData();
    if (ensureHome)
        ToolpathPosDataRecord().EnsureHomeZIsSafe();

    const mcToolpathPosData& r = ToolpathPosDataRecord();
    QJsonObject record;
    record.insert(QStringLiteral("inMM"), r.m_inMM);
    record.insert(QStringLiteral("safeZGap"), r.m_safeZGap);
    record.insert(QStringLiteral("startZGap"), r.m_startZGap);
    record.insert(QStringLiteral("home"),
                  QJsonArray{double(r.m_homeX), double(r.m_homeY), double(r.m_homeZ), double(r.m_homeA)});
    QJsonArray messages;
    for (const auto& m : sink.messages)
        messages.append(m.text);
    QJsonObject out;
    out.insert(QStringLiteral("record"), record);
    out.insert(QStringLiteral("messages"), messages);
    return kfxPrintJson(QJsonDocument(out));
}

} // namespace
