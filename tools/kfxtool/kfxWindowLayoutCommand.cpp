// kfxtool window-layout: the program's list of window-layout records over the user's settings.
//
//   window-layout [--screen L T R B]... STEP...
//       The list starts empty on the monitors given (one monitor 0 0 1920 1080 without --screen); each STEP is one
//       argument: "parse TEXT" (the rest of the argument read as one record text), "store NAME VISIBLE DIALOG
//       MAXIMISED L T R B", "find NAME", "save SECTION", "load SECTION", "reset". Prints {"steps": [{"ok": b} or
//       {"record": R or null}], "records": [R, ...]}, where parse and find give "record" and R is {"name",
//       "visible", "toolDialog", "maximised", "rect": [l, t, r, b]}; "records" is the list after the last step.

#include "app/vwmState.h"
#include "tools/kfxtool/kfxCommands.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

int RunWindowLayout(const QStringList& args);
const kfxCommand s_windowLayout("window-layout", "window-layout [--screen L T R B]... STEP...", RunWindowLayout);

QJsonValue RecordJson(const vwmState* state)
{
    if (!state)
        return QJsonValue::Null;
    QJsonObject r;
    r[QStringLiteral("name")] = state->name;
    r[QStringLiteral("visible")] = state->visible;
    r[QStringLiteral("toolDialog")] = state->toolDialog;
    r[QStringLiteral("maximised")] = state->maximised;
    r[QStringLiteral("rect")] = QJsonArray{state->left, state->top, state->right, state->bottom};
    return r;
}

bool ToInt(const QString& text, int32_t* value)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (ok)
        *value = v;
    return ok;
}

bool ToFlag(const QString& text, bool* flag)
{
    int32_t v = 0;
    if (!ToInt(text, &v) || (v != 0 && v != 1))
        return false;
    *flag = v != 0;
    return true;
}

// "store NAME VISIBLE DIALOG MAXIMISED L T R B": false for a step whose words are not of that form.
bool ReadStore(const QStringList& words, vwmState* state)
{
    if (words.size() != 9)
        return false;
    state->name = words[1];
    return ToFlag(words[2], &state->visible) && ToFlag(words[3], &state->toolDialog) &&
           ToFlag(words[4], &state->maximised) && ToInt(words[5], &state->left) && ToInt(words[6], &state->top) &&
           ToInt(words[7], &state->right) && ToInt(words[8], &state->bottom);
}

int RunWindowLayout(const QStringList& args)
{
    y3dScreenLayout monitors;
    int i = 0;
    while (i < args.size() && args[i] == QLatin1String("--screen")) {
        y3dScreenLayout::Rect r;
        if (i + 4 >= args.size() || !ToInt(args[i + 1], &r.left) || !ToInt(args[i + 2], &r.top) ||
            !ToInt(args[i + 3], &r.right) || !ToInt(args[i + 4], &r.bottom))
            return kfxUsageError(s_windowLayout);
        monitors.AddMonitor(r);
        i += 5;
    }
    if (monitors.GetMonitors().empty())
        monitors.AddMonitor({0, 0, 1920, 1080});
    if (i >= args.size())
        return kfxUsageError(s_windowLayout);

    vwmStateList list;
    list.Reset(&monitors);
    QJsonArray steps;
    for (; i < args.size(); ++i) {
        const QString& step = args[i];
        const QString word = step.section(QLatin1Char(' '), 0, 0);
        const QString rest = step.section(QLatin1Char(' '), 1);
        const QStringList words = step.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QJsonObject out;
        if (word == QLatin1String("parse")) {
            out[QStringLiteral("record")] = RecordJson(vwmState::FromText(rest).get());
        } else if (word == QLatin1String("find")) {
            out[QStringLiteral("record")] = RecordJson(list.FindState(rest, false));
        } else if (word == QLatin1String("store")) {
            vwmState state;
            out[QStringLiteral("ok")] = ReadStore(words, &state) && list.StoreState(state);
        } else if (word == QLatin1String("save") && words.size() == 2) {
            out[QStringLiteral("ok")] = list.Save(words[1]);
        } else if (word == QLatin1String("load") && words.size() == 2) {
            out[QStringLiteral("ok")] = list.Load(words[1]);
        } else if (step == QLatin1String("reset")) {
            list.Reset(&monitors);
            out[QStringLiteral("ok")] = true;
        } else {
            return kfxFail(QStringLiteral("window-layout: \"%1\" is not a step").arg(step));
        }
        steps.append(out);
    }
    QJsonArray records;
    for (const auto& state : list.GetStates())
        records.append(RecordJson(state.get()));
    QJsonObject root;
    root[QStringLiteral("steps")] = steps;
    root[QStringLiteral("records")] = records;
    return kfxPrintJson(QJsonDocument(root));
}

} // namespace
