// kfxtool screen-layout parse TEXT | format L T R B... | equal TEXT TEXT: the monitor layout text of a saved
// window layout, read, written and compared.

#include "tools/kfxtool/kfxCommands.h"
#include "view3d/y3dScreenLayout.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

int RunScreenLayout(const QStringList& args);
// The function is declared ahead because this object takes its address, while the function in turn
// hands the object to its usage errors.
const kfxCommand s_screenLayout("screen-layout",
                                "screen-layout parse TEXT | format L T R B [L T R B]... | equal TEXT TEXT",
                                RunScreenLayout);

QJsonArray RectJson(const y3dScreenLayout::Rect& r)
{
    return QJsonArray{r.left, r.top, r.right, r.bottom};
}

int RunScreenLayout(const QStringList& args)
{
    if (args.isEmpty())
        return kfxUsageError(s_screenLayout);
    const QString mode = args[0];
    if (mode == QLatin1String("parse") && args.size() == 2) {
        y3dScreenLayout layout;
        // The outcome is printed, not turned into a failed run: for a refused text the command
        // still prints "ok" false, with the monitors and bounds the layout then holds.
        const bool ok = layout.FromText(args[1]);
        QJsonArray monitors;
        for (const auto& r : layout.GetMonitors())
            monitors.append(RectJson(r));
        return kfxPrintJson(QJsonDocument(QJsonObject{{QStringLiteral("ok"), ok},
                                                      {QStringLiteral("monitors"), monitors},
                                                      {QStringLiteral("bounds"), RectJson(layout.GetBounds())}}));
    }
    // The numbers after the mode word must come in whole groups of four, with at least one group.
    // 9 arguments make two monitors, as (9 - 1) % 4 is 0; 8 arguments end in the usage error
    // below.
    if (mode == QLatin1String("format") && args.size() >= 5 && (args.size() - 1) % 4 == 0) {
        y3dScreenLayout layout;
        for (qsizetype i = 1; i + 3 < args.size(); i += 4) {
            int v[4];
            for (int k = 0; k < 4; ++k) {
                bool ok = false;
                v[k] = args[i + k].toInt(&ok);
                if (!ok)
                    return kfxUsageError(s_screenLayout);
            }
            layout.AddMonitor({v[0], v[1], v[2], v[3]});
        }
        return kfxPrintJson(QJsonDocument(QJsonObject{{QStringLiteral("text"), layout.ToText()}}));
    }
    if (mode == QLatin1String("equal") && args.size() == 3) {
        y3dScreenLayout a;
        y3dScreenLayout b;
        a.FromText(args[1]);
        b.FromText(args[2]);
        return kfxPrintJson(QJsonDocument(QJsonObject{{QStringLiteral("equal"), a.Equals(b)}}));
    }
    // Reached by an unknown mode and also by a known one with the wrong number of arguments, as
    // each branch above tests both.
    return kfxUsageError(s_screenLayout);
}

} // namespace
