// kfxtool merge-value: the value texts of a merge variable.
//
//   merge-value --kind K [--decimals D] [--digits M] [--start S --inc I] [--set TEXT] [--steps N]
//       a variable of kind K (0 text, 1 number, 2 counter) with the decimals and minimum digits; then either
//       SetStartAndIncrement and ResetCounter, or SetValue of the text; then N increments.
//       {"values": [...]}: the value after the set-up, then after each increment.

#include "drawing/txtVariable.h"
#include "tools/kfxtool/kfxCommands.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

int RunMergeValue(const QStringList& args);
const kfxCommand s_mergeValue("merge-value",
                              "merge-value --kind K [--decimals D] [--digits M] [--start S --inc I] [--set TEXT] "
                              "[--steps N]",
                              RunMergeValue);

int RunMergeValue(const QStringList& args)
{
    int kind = -1, decimals = 0, digits = 0, steps = 0;
    double start = 0.0, increment = 0.0;
    bool hasStart = false, hasIncrement = false, hasSet = false;
    QString text;
    for (int i = 0; i < args.size(); ++i) {
        const QString& word = args[i];
        if (i + 1 >= args.size())
            return kfxUsageError(s_mergeValue);
        const QString& value = args[++i];
        bool ok = true;
        if (word == QLatin1String("--kind"))
            kind = value.toInt(&ok);
        else if (word == QLatin1String("--decimals"))
            decimals = value.toInt(&ok);
        else if (word == QLatin1String("--digits"))
            digits = value.toInt(&ok);
        else if (word == QLatin1String("--start"))
            start = value.toDouble(&ok), hasStart = true;
        else if (word == QLatin1String("--inc"))
            increment = value.toDouble(&ok), hasIncrement = true;
        else if (word == QLatin1String("--set"))
            text = value, hasSet = true;
        else if (word == QLatin1String("--steps"))
            steps = value.toInt(&ok);
        else
            return kfxUsageError(s_mergeValue);
        if (!ok)
            return kfxUsageError(s_mergeValue);
    }
    if (kind < 0 || hasStart != hasIncrement || (hasStart && hasSet) || steps < 0)
        return kfxUsageError(s_mergeValue);
    txtVariable variable;
    variable.SetType(kind);
    variable.SetDecimalPlaces(decimals);
    variable.SetMinimumDigits(digits);
    if (hasStart) {
        variable.SetStartAndIncrement(start, increment);
        variable.ResetCounter();
    } else if (hasSet) {
        variable.SetValue(text);
    }
    QJsonArray values;
    values.append(variable.GetValue());
    for (int i = 0; i < steps; ++i) {
        variable.Increment();
        values.append(variable.GetValue());
    }
    QJsonObject out;
    out.insert(QStringLiteral("values"), values);
    return kfxPrintJson(QJsonDocument(out));
}

} // namespace
