// kfxtool toolpath-time FILE [--rapid R] [--rapid-units U] [--scale S]
//     The machining-time estimate of every toolpath of FILE: a toolpath archive (one toolpath object), a toolpath
//     manager archive or a job file. The settings are read from "ToolpathSummaryForm" with their loading limits,
//     then the options replace them (U a rate unit code 0..5). Prints {"settings": {"rapidRate", "rapidUnits",
//     "scaleFactor"}, "toolpaths": [{"name", "seconds", "text"}], "total", "totalText"} with the texts "hh:mm:ss".

#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "strategies/ToolpathTime.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxJobSession.h"
#include "util/utFormat.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Estimates machining times for the toolpaths of one file and prints them with their total. The
// options are parsed first, then the stored settings are loaded and overridden, because the
// estimates and the report both read that shared settings object. The file's leading bytes then
// choose between a job, a single toolpath and a manager archive. All three routes end in the same
// report, which borrows the toolpaths, so their owner must outlive it.
int RunToolpathTime(const QStringList& args);
const kfxCommand s_toolpathTime("toolpath-time", "toolpath-time FILE [--rapid R] [--rapid-units U] [--scale S]",
                                RunToolpathTime);

bool ParseDouble(const QString& text, double& value)
{
    bool ok = false;
    value = text.toDouble(&ok);
    return ok && std::isfinite(value);
}

// The size test comes first so that the comparison never reads past a short file.
bool IsCompoundFile(const QByteArray& bytes)
{
    static const char kMagic[8] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};
    return bytes.size() >= 8 && std::equal(kMagic, kMagic + 8, bytes.constData());
}

// Expects the settings to be loaded already and every pointer to be non-null.
QJsonObject Report(const std::vector<mcToolpath*>& toolpaths)
{
    const ToolpathTimeSettings& s = GetToolpathTimeSettings();
    QJsonObject settings;
    settings[QStringLiteral("rapidRate")] = s.rapidRate;
    settings[QStringLiteral("rapidUnits")] = s.rapidUnits;
    settings[QStringLiteral("scaleFactor")] = s.scaleFactor;
    QJsonArray list;
    // Summed in 64 bits because int totals could overflow: two toolpaths of 2000000000 seconds
    // make 4000000000, above the int limit of 2147483647. The sum is brought back to int after the
    // loop.
    int64_t total = 0;
    for (mcToolpath* t : toolpaths) {
        const int seconds = EstimateToolpathTime(t);
        total += seconds;
        QJsonObject o;
        o[QStringLiteral("name")] = t->GetName();
        o[QStringLiteral("seconds")] = seconds;
        o[QStringLiteral("text")] = utFormatTime(seconds);
        list.append(o);
    }
    const int totalSeconds = SaturateMachiningSeconds(double(total));
    QJsonObject root;
    root[QStringLiteral("settings")] = settings;
    root[QStringLiteral("toolpaths")] = list;
    root[QStringLiteral("total")] = totalSeconds;
    root[QStringLiteral("totalText")] = utFormatTime(totalSeconds);
    return root;
}

// The pointers are borrowed and hold only while the manager keeps its toolpaths.
std::vector<mcToolpath*> ManagerToolpaths(const mcToolpathManager& manager)
{
    std::vector<mcToolpath*> list;
    for (int i = 0; i < manager.GetCount(); ++i)
        list.push_back(manager.GetToolpath(i));
    return list;
}

int RunToolpathTime(const QStringList& args)
{
    if (args.isEmpty())
        return kfxUsageError(s_toolpathTime);
    const QString path = args[0];
    // Flags record which options were given, since 0 is a valid value, as with unit code 0.
    bool haveRapid = false, haveUnits = false, haveScale = false;
    double rapid = 0.0, scale = 0.0;
    int units = 0;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // Every option takes a value, so a last word standing alone is a usage error whatever it
        // says.
        if (i + 1 >= args.size())
            return kfxUsageError(s_toolpathTime);
        const QString& v = args[++i];
        if (a == QLatin1String("--rapid")) {
            if (!ParseDouble(v, rapid))
                return kfxFail(QStringLiteral("not a rapid rate: %1").arg(v));
            haveRapid = true;
        } else if (a == QLatin1String("--rapid-units")) {
            bool ok = false;
            units = v.toInt(&ok);
            if (!ok || units < 0 || units > 5)
                return kfxFail(QStringLiteral("not a rate unit code 0..5: %1").arg(v));
            haveUnits = true;
        } else if (a == QLatin1String("--scale")) {
            if (!ParseDouble(v, scale))
                return kfxFail(QStringLiteral("not a scale factor: %1").arg(v));
            haveScale = true;
        } else {
            return kfxUsageError(s_toolpathTime);
        }
    }

    // Must come before the overrides, or loading would replace the values given on the command
    // line.
    LoadTimeSummarySettings();
    ToolpathTimeSettings& settings = GetToolpathTimeSettings();
    if (haveRapid)
        settings.rapidRate = rapid;
    if (haveUnits)
        settings.rapidUnits = units;
    if (haveScale)
        settings.scaleFactor = scale;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return kfxFail(QStringLiteral("\"%1\" cannot be opened").arg(path));
    const QByteArray bytes = file.readAll();
    // The bytes are enough to choose the kind; a job is opened again below by its path.
    file.close();

    if (IsCompoundFile(bytes)) {
        kfxJobSession session;
        if (!KorvaneOpenDocumentFile(session.Job(), session.Doc(), path))
            return kfxFail(QStringLiteral("\"%1\" cannot be read as a job").arg(path));
        // Opening the job puts its toolpaths in the shared manager. They are reported before being
        // deleted, and the exit code is kept across the clean-up.
        const int code = kfxPrintJson(QJsonDocument(Report(ManagerToolpaths(mcGetToolpathManager()))));
        mcGetToolpathManager().DeleteAllToolpaths();
        return code;
    }
    if (bytes.size() < 2)
        return kfxFail(QStringLiteral("\"%1\" holds no archive").arg(path));
    try {
        fwMemFile memory(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        fwArchive ar(&memory, fwArchive::load);
        // An object archive begins with the new-class tag; a manager archive with its version number.
        if (uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFF) {
            std::unique_ptr<mcToolpath> toolpath(ar.ReadObjectOf<mcToolpath>());
            if (!toolpath)
                return kfxFail(QStringLiteral("the archive holds no toolpath"));
            // The toolpath stays owned here until the report has been built and printed.
            return kfxPrintJson(QJsonDocument(Report({toolpath.get()})));
        }
        mcToolpathManager manager;
        manager.Serialize(ar);
        return kfxPrintJson(QJsonDocument(Report(ManagerToolpaths(manager))));
    } catch (const fwException& e) {
        return kfxFail(QString::fromStdString(e.what()));
    }
}

} // namespace
