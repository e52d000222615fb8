// kfxtool relief-rough MODEL --box X0,Y0,Z0,X1,Y1,Z1 --tool SPEC [--boundary FIXTURE] [--mode N] [--floor Z]
//                      [--allowance A] [--angle DEG] [--safe-gap G] [--tolerance T] [--zlevel] [--clearing 0|1|2]
//                      [--profile 0|1|2] [--home X,Y,Z] [--hint K=V]... [--tabs FILE] [--cancel-at P] [--out FILE]
//
// Roughs the height model of MODEL (a height-model file as `heightmodel build --write` makes it) with the relief
// machining manager and RunAllSides, in millimetres. The box is the material box: the job's material block takes
// it, with the Z origin where the box has Z 0 (its top, its middle or its bottom). Defaults: boundary mode 6, the
// floor at the box's bottom, allowance 0, angle 0, safe gap 6, tolerance 0.01, projected raster, clearing 0,
// profile 0, home unset, no hints, no tabs. FIXTURE holds the boundary's closed contours (a contour fixture); the
// tabs FILE is a triModelTabList archive; SPEC is a tool as `calc` takes it. --cancel-at presses Cancel once the
// progress reaches P percent.
//
// Prints {"result", "widening" (how far the boundary was widened), "top" (the top of the roughing), "toolpath":
// null|{"name", "class", "levels": [the lowest feed Z of each child, or of the toolpath itself when it has no
// children, to 4 decimals]}, "messages": [texts], "cancelled"}; "widening" and "top" are null when the model gave
// no side. Exits 0 also without a toolpath; --out writes the top side's toolpath archive.

#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxFixtureInput.h"
#include "tools/kfxtool/kfxModelFile.h"
#include "tools/kfxtool/kfxToolKeySpec.h"
#include "tools/kfxtool/kfxToolSpec.h"

#include "geometry/vdContourGroup.h"
#include "machining/mcCompositeToolpath.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcMoveRecord.h"
#include "machining/mcTool.h"
#include "machining/mcToolpath.h"
#include "util/utMessageSink.h"
#include "util/utProgressBar.h"
#include "view3d/cmMeshModel.h"
#include "view3d/relief/triReliefMachiningManager.h"
#include "view3d/triModel.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cfloat>
#include <cmath>
#include <memory>
#include <optional>

namespace {

int RunReliefRough(const QStringList& args);
const kfxCommand s_reliefRough(
    "relief-rough",
    "relief-rough MODEL --box X0,Y0,Z0,X1,Y1,Z1 --tool SPEC [--boundary FIXTURE] [--mode N] [--floor Z] "
    "[--allowance A] [--angle DEG] [--safe-gap G] [--tolerance T] [--zlevel] [--clearing 0|1|2] [--profile 0|1|2] "
    "[--home X,Y,Z] [--hint K=V]... [--tabs FILE] [--cancel-at P] [--out FILE]",
    RunReliefRough);

struct Options
{
    QString model;
    QString tool;
    QString boundary;
    QString tabs;
    QString out;
    double box[6] = {};
    bool hasBox = false;
    int mode = 6;
    std::optional<double> floor;
    double allowance = 0.0;
    double angle = 0.0;
    double safeGap = 6.0;
    double tolerance = 0.01;
    bool zLevel = false;
    int clearing = 0;
    int profile = 0;
    std::optional<gePoint3> home;
    std::vector<std::pair<int, double>> hints;
    int cancelAt = -1;
};

bool ParseNumber(const QString& text, double& value)
{
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

bool ParseInt(const QString& text, int& value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

bool ParseNumbers(const QString& text, double* values, int count)
{
    const QStringList parts = text.split(u',');
    if (parts.size() != count)
        return false;
    for (int i = 0; i < count; ++i)
        if (!ParseNumber(parts[i], values[i]))
            return false;
    return true;
}

// The error of the arguments, or an empty text.
QString ParseOptions(const QStringList& args, Options& o)
{
    o.model = args[0];
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        const QString value = hasValue ? args[i + 1] : QString();
        double number = 0.0;
        if (a == QLatin1String("--zlevel")) {
            o.zLevel = true;
            continue;
        }
        if (!hasValue)
            return QStringLiteral("%1 wants a value").arg(a);
        ++i;
        if (a == QLatin1String("--box")) {
            if (!ParseNumbers(value, o.box, 6) || !(o.box[0] < o.box[3]) || !(o.box[1] < o.box[4]) ||
                !(o.box[2] < o.box[5]))
                return QStringLiteral("--box wants X0,Y0,Z0,X1,Y1,Z1 with each minimum below its maximum");
            o.hasBox = true;
        } else if (a == QLatin1String("--tool")) {
            o.tool = value;
        } else if (a == QLatin1String("--boundary")) {
            o.boundary = value;
        } else if (a == QLatin1String("--tabs")) {
            o.tabs = value;
        } else if (a == QLatin1String("--out")) {
            o.out = value;
        } else if (a == QLatin1String("--mode")) {
            if (!ParseInt(value, o.mode))
                return QStringLiteral("--mode wants a whole number");
        } else if (a == QLatin1String("--floor")) {
            if (!ParseNumber(value, number))
                return QStringLiteral("--floor wants a finite number");
            o.floor = number;
        } else if (a == QLatin1String("--allowance")) {
            if (!ParseNumber(value, o.allowance))
                return QStringLiteral("--allowance wants a finite number");
        } else if (a == QLatin1String("--angle")) {
            if (!ParseNumber(value, o.angle))
                return QStringLiteral("--angle wants a finite number");
        } else if (a == QLatin1String("--safe-gap")) {
            if (!ParseNumber(value, o.safeGap))
                return QStringLiteral("--safe-gap wants a finite number");
        } else if (a == QLatin1String("--tolerance")) {
            if (!ParseNumber(value, o.tolerance) || !(o.tolerance > 0.0))
                return QStringLiteral("--tolerance wants a finite number above 0");
        } else if (a == QLatin1String("--clearing")) {
            if (!ParseInt(value, o.clearing) || o.clearing < 0 || o.clearing > 2)
                return QStringLiteral("--clearing wants 0, 1 or 2");
        } else if (a == QLatin1String("--profile")) {
            if (!ParseInt(value, o.profile) || o.profile < 0 || o.profile > 2)
                return QStringLiteral("--profile wants 0, 1 or 2");
        } else if (a == QLatin1String("--home")) {
            double p[3];
            if (!ParseNumbers(value, p, 3))
                return QStringLiteral("--home wants X,Y,Z");
            o.home = gePoint3(p[0], p[1], p[2]);
        } else if (a == QLatin1String("--hint")) {
            const QStringList kv = value.split(u'=');
            int key = 0;
            if (kv.size() != 2 || !ParseInt(kv[0], key) || !ParseNumber(kv[1], number))
                return QStringLiteral("--hint wants K=V, a whole key and a finite value");
            o.hints.emplace_back(key, number);
        } else if (a == QLatin1String("--cancel-at")) {
            if (!ParseInt(value, o.cancelAt) || o.cancelAt < 0 || o.cancelAt > 100)
                return QStringLiteral("--cancel-at wants a percentage from 0 to 100");
        } else {
            return QStringLiteral("unknown argument \"%1\"").arg(a);
        }
    }
    if (!o.hasBox)
        return QStringLiteral("--box is needed");
    if (o.tool.isEmpty())
        return QStringLiteral("--tool is needed");
    return QString();
}

// The bar of the run without a window: Cancel is pressed once the position reaches the threshold.
class CancellingBar : public utProgressBar
{
public:
    CancellingBar(int cancelAt, bool* cancelled) : m_cancelAt(cancelAt), m_cancelled(cancelled) {}
    bool SetProgress(int percent) override
    {
        if (m_cancelAt >= 0 && percent >= m_cancelAt)
            *m_cancelled = true;
        return !*m_cancelled;
    }
    bool Step() override { return !*m_cancelled; }
    bool IsCancelled() override { return *m_cancelled; }
    bool SetText(const QString&, bool) override { return true; }

private:
    int m_cancelAt;
    bool* m_cancelled;
};

// Installs the bar factory for the run and removes it afterwards.
struct ProgressFactoryScope
{
    ProgressFactoryScope(int cancelAt, bool* cancelled)
    {
        utSetIndeterminateProgressFactory([cancelAt, cancelled](const QString&, bool, bool, unsigned) {
            return std::unique_ptr<utProgressBar>(new CancellingBar(cancelAt, cancelled));
        });
    }
    ~ProgressFactoryScope() { utSetIndeterminateProgressFactory({}); }
};

// The material block of the box: millimetres, XY zero at the lower left, Z zero where the box has Z 0.
bool SetMaterialBlock(const double b[6])
{
    mcMBZOrigin zOrigin = Z_TOP;
    if (b[5] == 0.0)
        zOrigin = Z_TOP;
    else if (b[2] == 0.0)
        zOrigin = Z_BOTTOM;
    else if (b[2] == -b[5])
        zOrigin = Z_CENTRE;
    else
        return false;
    return mcGetMaterialBlock().SetBlock(true, b[3] - b[0], b[4] - b[1], b[5] - b[2], BLC, gePoint2(b[0], b[1]),
                                         zOrigin);
}

std::unique_ptr<triModelTabList> ReadTabs(const QString& path, QString& error)
{
    std::unique_ptr<fwObject> object =
        kfxReadArchiveObject(path, triModelTabList::ThisClass(), QStringLiteral("triModelTabList"), error);
    return std::unique_ptr<triModelTabList>(static_cast<triModelTabList*>(object.release()));
}

double Round4(double v)
{
    return std::round(v * 10000.0) / 10000.0;
}

// The lowest Z of the feed moves; none without one.
std::optional<double> LowestFeedZ(const mcToolpath& toolpath)
{
    double lowest = DBL_MAX;
    for (const mcMoveRecord* r = mcFirstMoveRecord(toolpath.GetMoves()); r; r = r->Next(false, false))
        if (r->m_type == MT_FEED)
            lowest = std::min({lowest, double(r->m_startZ), double(r->m_endZ)});
    if (lowest == DBL_MAX)
        return std::nullopt;
    return lowest;
}

QJsonValue ToolpathJson(const mcToolpath* toolpath)
{
    if (!toolpath)
        return QJsonValue::Null;
    QJsonArray levels;
    auto addLevel = [&levels](const mcToolpath& t) {
        const std::optional<double> z = LowestFeedZ(t);
        levels.append(z ? QJsonValue(Round4(*z)) : QJsonValue::Null);
    };
    if (const auto* composite = dynamic_cast<const mcCompositeToolpath*>(toolpath)) {
        for (const mcToolpath* child : composite->GetChildren())
            if (child)
                addLevel(*child);
    } else {
        addLevel(*toolpath);
    }
    return QJsonObject{{QStringLiteral("name"), toolpath->GetName()},
                       {QStringLiteral("class"), QString::fromLatin1(toolpath->GetRuntimeClass()->m_name)},
                       {QStringLiteral("levels"), levels}};
}

int RunReliefRough(const QStringList& args)
{
    if (args.isEmpty())
        return kfxUsageError(s_reliefRough);
    Options o;
    if (const QString error = ParseOptions(args, o); !error.isEmpty())
        return kfxFail(error);
    if (!SetMaterialBlock(o.box))
        return kfxFail(QStringLiteral("--box must have Z 0 at its top, its middle or its bottom"));

    QString error;
    std::unique_ptr<cmMeshModel> model = kfxReadModelFile(o.model, error);
    if (!model)
        return kfxFail(error);
    std::unique_ptr<mcTool> tool = kfxParseToolKeySpec(o.tool, true, error);
    if (!tool)
        return kfxFail(error);
    std::unique_ptr<vdContourGroup> boundary;
    if (!o.boundary.isEmpty()) {
        int status = 0;
        boundary = kfxReadClosedContours(o.boundary, status);
        if (!boundary)
            return status;
    }
    std::unique_ptr<triModelTabList> tabs;
    if (!o.tabs.isEmpty() && !(tabs = ReadTabs(o.tabs, error)))
        return kfxFail(error);
    std::unique_ptr<triMC_HintList> hints;
    if (!o.hints.empty()) {
        hints = std::make_unique<triMC_HintList>();
        for (const auto& [key, value] : o.hints)
            hints->SetHint(key, value);
    }

    utRecordingMessageSink messages;
    utScopedMessageSink sink(&messages);
    bool cancelled = false;
    ProgressFactoryScope progress(o.cancelAt, &cancelled);

    const geBox3 box(gePoint3(o.box[0], o.box[1], o.box[2]), gePoint3(o.box[3], o.box[4], o.box[5]));
    const triModelMargins margins;
    triReliefMachiningManager manager(model.get(), box, o.mode, boundary.get(), o.floor.value_or(o.box[2]), margins,
                                      tabs.get(), nullptr, nullptr, nullptr, hints.get());
    if (o.home)
        manager.home = *o.home;
    const bool result =
        manager.RunAllSides(tool.get(), o.allowance, o.angle, o.safeGap, o.tolerance, o.zLevel, o.clearing, o.profile);
    const triReliefMachiningData* top = manager.GetSide(manager.FindSide(triMC_SideData::sideTop));
    std::unique_ptr<mcToolpath> toolpath(manager.GetSideToolpath(triMC_SideData::sideTop, true));

    if (toolpath && !o.out.isEmpty() && !kfxWriteToolpathFiles(*toolpath, o.out, QString(), error))
        return kfxFail(error);

    QJsonArray texts;
    for (const utRecordingMessageSink::Message& m : messages.messages)
        texts.append(m.text);
    QJsonObject root;
    root[QStringLiteral("result")] = result;
    root[QStringLiteral("widening")] = top ? QJsonValue(top->lastWidening) : QJsonValue::Null;
    root[QStringLiteral("top")] = top ? QJsonValue(top->lastTop) : QJsonValue::Null;
    root[QStringLiteral("toolpath")] = ToolpathJson(toolpath.get());
    root[QStringLiteral("messages")] = texts;
    root[QStringLiteral("cancelled")] = cancelled;
    return kfxPrintJson(QJsonDocument(root));
}

} // namespace
