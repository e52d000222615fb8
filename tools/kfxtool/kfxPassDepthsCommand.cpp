// kfxtool pass-depths --tool SPEC --cut X [--start S] [--nose-cone N DEPTH] [--stepdown ..]: the pass depths of a
// cut X deep below the start depth S in a millimetre job, from the tool's stepdown or, with --nose-cone, N
// finishing passes over the last DEPTH. Prints {"start", "depths"}.

#include "machining/mcAreaClearance.h"
#include "machining/mcProfileParameterData.h"
#include "machining/mcTool.h"
#include "machining/mcToolpathDepths.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxToolSpec.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace {

// Turns the command's words into a tool and a profile setting, has CalculatePassDepths fill an
// mcToolpathDepths from them, and prints that as JSON. One loop reads the words and offers them to
// kfxParseToolOverride before trying the command's own options, so both sorts can be mixed in any
// order. The tool is made after the loop because an override may follow --tool.
int RunPassDepths(const QStringList& args);
const kfxCommand s_passDepths("pass-depths",
                              "pass-depths --tool SPEC --cut X [--start S] [--nose-cone N DEPTH] [--stepdown D] "
                              "[--stepover S] [--feed F] [--plunge P]",
                              RunPassDepths);

bool Number(const QString& text, double& value)
{
    bool ok = false;
    value = text.toDouble(&ok);
    return ok && std::isfinite(value);
}

int RunPassDepths(const QStringList& args)
{
    // Comes first because parameter sets take their defaults in the job's units.
    kfxSetUpMillimetreJob();
    kfxToolOverrides overrides;
    QString spec, error;
    double cut = 0.0, start = 0.0, noseDepth = 0.0;
    int nosePasses = 0;
    // A cut of 0 can be given on purpose, so a flag records its presence, not the value.
    bool hasCut = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (kfxParseToolOverride(args, i, overrides, error))
            continue;
        // A false return above has two meanings: with an error text the override was bad, without
        // one the word is no override and is tried below.
        if (!error.isEmpty())
            return kfxFail(error);
        const bool more = i + 1 < args.size();
        if (args[i] == QLatin1String("--tool") && more) {
            spec = args[++i];
        } else if (args[i] == QLatin1String("--cut") && more) {
            if (!Number(args[++i], cut))
                return kfxFail(QStringLiteral("not a depth: %1").arg(args[i]));
            hasCut = true;
        } else if (args[i] == QLatin1String("--start") && more) {
            if (!Number(args[++i], start))
                return kfxFail(QStringLiteral("not a depth: %1").arg(args[i]));
        } else if (args[i] == QLatin1String("--nose-cone") && i + 2 < args.size()) {
            bool ok = false;
            // For "--nose-cone 3 2.5" the index steps to 3, then to 2.5, and the loop moves past
            // it. A bad count ends the test before the depth is read.
            nosePasses = args[++i].toInt(&ok);
            if (!ok || nosePasses < 1 || nosePasses > 10000 || !Number(args[++i], noseDepth))
                return kfxFail(QStringLiteral("--nose-cone needs a count of 1 to 10000 and a depth"));
        } else {
            return kfxUsageError(s_passDepths);
        }
    }
    if (spec.isEmpty() || !hasCut)
        return kfxUsageError(s_passDepths);
    // The limit is on the magnitude, so it holds for negative cuts too; exactly 1000000 still
    // passes.
    if (std::fabs(cut) > 1e6)
        return kfxFail(QStringLiteral("the cut depth is out of range"));
    std::unique_ptr<mcTool> tool = kfxParseToolSpec(spec, overrides, error);
    if (!tool)
        return kfxFail(error);
    mcProfileParameterData settings;
    settings.m_startDepth = start;
    // Without --nose-cone the count is still 0, and the settings keep their defaults.
    if (nosePasses > 0) {
        settings.m_doEngraving = true;
        settings.m_useNoseCone = 1;
        settings.m_numNoseConePasses = nosePasses;
        settings.m_noseConeDepth = noseDepth;
    }
    mcToolpathDepths depths;
    CalculatePassDepths(depths, settings, cut, *tool, true);
    QJsonArray list;
    for (double d : depths.m_depths)
        list.append(d);
    QJsonObject root;
    root[QStringLiteral("start")] = depths.m_startDepth;
    root[QStringLiteral("depths")] = list;
    return kfxPrintJson(QJsonDocument(root));
}

} // namespace
