// kfxtool status-text: the text of the main frame's selection-size pane.
//
//   status-text (--mm|--inch) --box X0,Y0,X1,Y1 (--layer NAME | --count N | --no-layer)
//       One object on layer NAME, N objects, or one object whose layer is not found. Prints {"pane2"}.

#include "app/KorvaneFrameRules.h"
#include "tools/kfxtool/kfxCommands.h"

#include <QJsonObject>

#include <optional>

namespace {

// Gathers the unit, the box and the object choice from the options in any order, then passes them
// to KorvaneSelectionSizeText and prints the text it returns as JSON. Nothing is computed until
// the whole command line has been read and the three required parts are known to be there.
int RunStatusText(const QStringList& args);
const kfxCommand s_statusText("status-text",
                              "status-text (--mm|--inch) --box X0,Y0,X1,Y1 (--layer NAME | --count N | --no-layer)",
                              RunStatusText);

int RunStatusText(const QStringList& args)
{
    std::optional<bool> inch;
    std::optional<geBox2> box;
    // Set by --layer alone; --no-layer leaves it empty with a count of 1, which is how a layer
    // that is not found is passed on.
    std::optional<QString> layer;
    int count = -1;
    bool objectsGiven = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--mm") || a == QLatin1String("--inch")) {
            inch = a == QLatin1String("--inch");
        } else if (a == QLatin1String("--box") && hasValue) {
            const QStringList parts = args[++i].split(u',');
            double v[4] = {};
            // With "0,0,10" there are three parts, so ok starts false and the loop never indexes a
            // missing fourth; a bad number also ends it.
            bool ok = parts.size() == 4;
            for (int k = 0; ok && k < 4; ++k)
                v[k] = parts[k].toDouble(&ok);
            if (!ok)
                return kfxFail(QStringLiteral("--box needs four numbers X0,Y0,X1,Y1"));
            box = geBox2(gePoint2(v[0], v[1]), gePoint2(v[2], v[3]));
        } else if (a == QLatin1String("--layer") && hasValue && !objectsGiven) {
            layer = args[++i];
            count = 1;
            objectsGiven = true;
        } else if (a == QLatin1String("--count") && hasValue && !objectsGiven) {
            bool ok = false;
            count = args[++i].toInt(&ok);
            if (!ok || count < 0)
                return kfxFail(QStringLiteral("--count needs a whole number of 0 or more"));
            objectsGiven = true;
        } else if (a == QLatin1String("--no-layer") && !objectsGiven) {
            count = 1;
            objectsGiven = true;
        } else {
            // Also reached by an option lacking its value and by a second object option, as in
            // "--count 2 --no-layer".
            return kfxUsageError(s_statusText);
        }
    }
    if (!inch || !box || !objectsGiven)
        return kfxUsageError(s_statusText);
    QJsonObject out;
    out[QStringLiteral("pane2")] = KorvaneSelectionSizeText(*inch, *box, count, layer);
    return kfxPrintJson(QJsonDocument(out));
}

} // namespace
