// kfxtool app-defaults: the application defaults as the program holds them.
//
//   app-defaults [--inch] [--reset] [--set NAME=VALUE]...
//       Loads the defaults from the user's settings (as the program's start does, writing back what it writes
//       back), then resets them with --reset, then calls the setter of each NAME in the order given. The job is
//       in millimetres unless --inch. NAME is a key of "AppDefaults" or one of the tolerances
//       "2dToolpathTolerance", "3dToolpathTolerance" and "KerfixToolpathTolerance" (job units). Booleans are
//       1/0 or true/false, colours and the timeout whole numbers, tolerances decimal numbers.
//       Prints {"values": {NAME: value}, "results": [{"name", "ok"}]}; ok is the setter's answer (true for a
//       setter that gives none, and for a key without setter, which is then left as it is).

#include "app/KorvaneAppDefaults.h"
#include "machining/mcMaterialBlock.h"
#include "tools/kfxtool/kfxCommands.h"

#include <QJsonArray>
#include <QJsonObject>

#include <charconv>
#include <cmath>
#include <functional>
#include <string>

namespace {

// Declared ahead of its body because s_appDefaults takes its address, while the body in turn names
// s_appDefaults for the usage error.
int RunAppDefaults(const QStringList& args);
const kfxCommand s_appDefaults("app-defaults", "app-defaults [--inch] [--reset] [--set NAME=VALUE]...", RunAppDefaults);

// Decides which texts ParseValue accepts and which JSON type JsonOf prints. In between, a value
// travels as a double whatever its kind, which loses nothing: a double holds whole numbers exactly
// far beyond 32 bits.
enum class Kind
{
    Bool,
    Int,
    Colour,
    Double
};

// One row of the table that ties a key to the program's getter and setter. The getter reads the
// current value at each call; nothing is cached here.
struct Entry
{
    const char* name;
    Kind kind;
    std::function<double()> get;
    // Null for a key without setter.
    std::function<bool(double)> set;
};

// Wraps a setter whose outcome is not reported, so the answer is true whenever it was called. The
// two wrappers below do the same for their kinds.
template <class F> std::function<bool(double)> BoolSetter(F f)
{
    return [f](double v) {
        f(v != 0.0);
        return true;
    };
}

template <class F> std::function<bool(double)> IntSetter(F f)
{
    // The cast cannot overflow for a value from ParseValue, which keeps this kind within 32 signed
    // bits.
    return [f](double v) {
        f(static_cast<int>(v));
        return true;
    };
}

template <class F> std::function<bool(double)> ColourSetter(F f)
{
    // Goes through a 64-bit whole number, which holds the largest colour ParseValue lets in,
    // 0xFFFFFFFF, before it is narrowed to COLORREF.
    return [f](double v) {
        f(static_cast<COLORREF>(static_cast<long long>(v)));
        return true;
    };
}

const std::vector<Entry>& Entries()
{
    // Built at the first call and constant from then on, so the pointers that FindEntry gives out
    // stay valid while the command runs. The tolerance setters at the end stand without a wrapper:
    // their own answer becomes "ok", so they can report a refusal.
    static const std::vector<Entry> entries = {
        {"RecalcFeedratesWhenChangeUnits", Kind::Bool, [] { return double(GetRecalcFeedratesWhenChangeUnits()); },
         nullptr},
        {"WindowPreserveTabLayout", Kind::Bool, [] { return double(GetWindowPreserveTabLayout()); },
         BoolSetter(SetWindowPreserveTabLayout)},
        {"WindowPreserveDialogLayout", Kind::Bool, [] { return double(GetWindowPreserveDialogLayout()); },
         BoolSetter(SetWindowPreserveDialogLayout)},
        {"WindowPreserveViewLayout", Kind::Bool, [] { return double(GetWindowPreserveViewLayout()); },
         BoolSetter(SetWindowPreserveViewLayout)},
        {"WindowShowSplashScreen", Kind::Bool, [] { return double(GetWindowShowSplashScreen()); },
         BoolSetter(SetWindowShowSplashScreen)},
        {"SwapTo3dWhenCalcToolpath", Kind::Bool, [] { return double(GetSwapTo3dWhenCalcToolpath()); },
         BoolSetter(SetSwapTo3dWhenCalcToolpath)},
        {"Create2dToolpathPreviews", Kind::Bool, [] { return double(GetCreate2dToolpathPreviews()); },
         BoolSetter(SetCreate2dToolpathPreviews)},
        {"2dToolpathPreviewSolidColour", Kind::Colour, [] { return double(Get2dToolpathPreviewSolidColour()); },
         ColourSetter(Set2dToolpathPreviewSolidColour)},
        {"ToolpathOpsVisibleWithPreview", Kind::Bool, [] { return double(GetToolpathOpsVisibleWithPreview()); },
         BoolSetter(SetToolpathOpsVisibleWithPreview)},
        {"ToolpathGeometryFixingTimeout", Kind::Int, [] { return double(GetToolpathGeometryFixingTimeout()); },
         IntSetter(SetToolpathGeometryFixingTimeoutDefault)},
        {"3dViewUseShadedBackground", Kind::Bool, [] { return double(Get3dViewUseShadedBackground()); },
         BoolSetter(Set3dViewUseShadedBackground)},
        {"3dViewTopShadedBackgroundColour", Kind::Colour, [] { return double(Get3dViewTopShadedBackgroundColour()); },
         ColourSetter(Set3dViewTopShadedBackgroundColour)},
        {"3dViewBottomShadedBackgroundColour", Kind::Colour,
         [] { return double(Get3dViewBottomShadedBackgroundColour()); },
         ColourSetter(Set3dViewBottomShadedBackgroundColour)},
        {"3dViewDrawOrigin", Kind::Bool, [] { return double(Get3dViewDrawOrigin()); }, BoolSetter(Set3dViewDrawOrigin)},
        {"UseTabletDriver", Kind::Bool, [] { return double(GetUseTabletDriver()); }, BoolSetter(SetUseTabletDriver)},
        {"2dToolpathTolerance", Kind::Double, Get2dToolpathTolerance, Set2dToolpathTolerance},
        {"3dToolpathTolerance", Kind::Double, Get3dToolpathTolerance, Set3dToolpathTolerance},
        {"KerfixToolpathTolerance", Kind::Double, GetKerfixToolpathTolerance, SetKerfixToolpathTolerance},
    };
    return entries;
}

// Compares the whole name with case counting, and gives null for an unknown one.
const Entry* FindEntry(const QString& name)
{
    for (const Entry& e : Entries()) {
        if (name == QLatin1String(e.name))
            return &e;
    }
    return nullptr;
}

// Use value only when the answer is true: for "0.5mm" the number 0.5 is already stored when the
// rest of the text makes the function refuse.
bool ParseValue(const Entry& entry, const QString& text, double& value)
{
    const std::string s = text.trimmed().toStdString();
    // Only these four spellings count; "True" or "2" is refused rather than taken for a yes.
    if (entry.kind == Kind::Bool) {
        if (s == "1" || s == "true") {
            value = 1.0;
            return true;
        }
        if (s == "0" || s == "false") {
            value = 0.0;
            return true;
        }
        return false;
    }
    const char* end = s.data() + s.size();
    if (entry.kind == Kind::Double) {
        // from_chars ignores the locale, so the decimal sign is a point everywhere: "0,5" stops at
        // the comma, ptr falls short of end and the text is refused. It does read "inf" and "nan",
        // which isfinite then turns away.
        const auto [ptr, ec] = std::from_chars(s.data(), end, value);
        return !s.empty() && ec == std::errc() && ptr == end && std::isfinite(value);
    }
    long long whole = 0;
    // Base ten only: "0xFF" is read as 0 up to the x and refused for what is left over.
    const auto [ptr, ec] = std::from_chars(s.data(), end, whole);
    if (s.empty() || ec != std::errc() || ptr != end)
        return false;
    // A colour fills 32 unsigned bits, so 4294967295 passes and 4294967296 does not; other whole
    // numbers must fit a signed 32-bit int.
    const long long lo = entry.kind == Kind::Colour ? 0 : -2147483648LL;
    const long long hi = entry.kind == Kind::Colour ? 0xFFFFFFFFLL : 2147483647LL;
    if (whole < lo || whole > hi)
        return false;
    value = double(whole);
    return true;
}

QJsonValue JsonOf(const Entry& entry, double value)
{
    switch (entry.kind) {
    case Kind::Bool:
        return value != 0.0;
    case Kind::Int:
    case Kind::Colour:
        // 64 bits keep a colour above 2147483647 positive in the output.
        return static_cast<qint64>(value);
    case Kind::Double:
        break;
    }
    return value;
}

// Works in two stages: all arguments are read and checked first, and only then are defaults loaded
// and changed. A mistake in the last --set therefore returns before the earlier ones have had an
// effect.
int RunAppDefaults(const QStringList& args)
{
    bool inch = false;
    bool reset = false;
    // Kept as a list in the order given, so a name set twice has its setter called twice and gets
    // two results.
    std::vector<std::pair<const Entry*, double>> sets;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--inch")) {
            inch = true;
        } else if (a == QLatin1String("--reset")) {
            reset = true;
        } else if (a == QLatin1String("--set") && i + 1 < args.size()) {
            // Steps over the value so that the loop does not read it as an option. A --set at the
            // very end has no value and falls through to the usage error.
            const QString assignment = args[++i];
            const qsizetype eq = assignment.indexOf(u'=');
            // Covers a missing sign (-1) and an empty name (0). Only the first sign divides, so
            // any further one goes to ParseValue as part of the value.
            if (eq <= 0)
                return kfxFail(QStringLiteral("--set takes NAME=VALUE, not \"%1\"").arg(assignment));
            const QString name = assignment.left(eq);
            const Entry* entry = FindEntry(name);
            if (!entry)
                return kfxFail(QStringLiteral("no application default is named \"%1\"").arg(name));
            double value = 0.0;
            if (!ParseValue(*entry, assignment.mid(eq + 1), value))
                return kfxFail(QStringLiteral("\"%1\" is not a value of %2").arg(assignment.mid(eq + 1), name));
            sets.emplace_back(entry, value);
        } else {
            return kfxUsageError(s_appDefaults);
        }
    }

    // The units are set before any tolerance is read or set, since those are in job units.
    mcGetMaterialBlock().SetUnits(!inch, false);
    LoadAppDefaults();
    // The reset runs ahead of the setters wherever it stood among the arguments, so "--set
    // UseTabletDriver=1 --reset" still calls that setter on the reset values.
    if (reset)
        ResetAppDefaults();
    QJsonArray results;
    for (const auto& [entry, value] : sets) {
        // An empty std::function throws when called, so a key without setter must be caught here.
        const bool ok = entry->set ? entry->set(value) : true;
        results.append(QJsonObject{{QStringLiteral("name"), QLatin1String(entry->name)}, {QStringLiteral("ok"), ok}});
    }
    // Read back after all the setters, so the output shows what the program now holds, which need
    // not be the value asked for. It lists the whole table, not just the names that were set.
    QJsonObject values;
    for (const Entry& e : Entries())
        values.insert(QLatin1String(e.name), JsonOf(e, e.get()));
    return kfxPrintJson(
        QJsonDocument(QJsonObject{{QStringLiteral("values"), values}, {QStringLiteral("results"), results}}));
}

} // namespace
