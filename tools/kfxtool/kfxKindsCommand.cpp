// kfxtool toolpath-build: a contour-group or drilling toolpath built by the program's own builders, so that its
// moves can be looked at (kfxtool stream-dump of the --stream file, kfxtool toolpath-dump of the archive).
//
//   toolpath-build contours FIXTURE OUT --depths D1,D2,... [--start-depth S] [--level-by-level] [--whole-group]
//                           [--join] [--ramp LENGTH] [--diameter D] [--stream FILE]
//       The contours of the fixture file (the text form of vdContourGroup's contours) cut at the pass depths
//       below the material surface, contour by contour, or level by level (with --whole-group every contour at
//       one depth before the next; without it in runs of joined contours). --join lets every contour join its
//       parent; --ramp descends along the first LENGTH of each contour (a zig-zag along the path).
//   toolpath-build drill POINTS OUT --start-z Z [--peck P] [--retract-z R] [--diameter D] [--stream FILE]
//       One hole per line "X Y BOTTOM_Z" of the points file ("#" starts a comment), drilled from the drill start
//       Z, pecking by P when given, rising to R between pecks.
//
// The job is in millimetres on an unset material block (the surface at Z 0) with the default material setup
// (safe and start gaps 6, home at (0, 0, 20)); the tool is an end mill of diameter D (default 6). The toolpath
// archive is written to OUT, the raw move stream to the --stream file; a summary is printed as JSON.

#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcContourGroupToolpath.h"
#include "machining/mcDrillingToolpath.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcMoveRecord.h"
#include "machining/mcRampingData.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpathDepths.h"
#include "machining/mcToolpathPosData.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxToolSpec.h"
#include "util/utUnits.h"

#include <QFile>
#include <QJsonObject>

#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// More passes than any real toolpath: a bound that keeps a mistyped list from building for hours.
constexpr int kMaxPasses = 10000;
// The largest points file read.
constexpr qint64 kMaxPointsFile = qint64(64) << 20;

int RunToolpathBuild(const QStringList& args);
const kfxCommand s_build("toolpath-build",
                         "toolpath-build contours FIXTURE OUT --depths D1,D2,... [--start-depth S] "
                         "[--level-by-level] [--whole-group] [--join] [--ramp LENGTH] [--diameter D] [--stream FILE] "
                         "| toolpath-build drill POINTS OUT --start-z Z [--peck P] [--retract-z R] [--diameter D] "
                         "[--stream FILE]",
                         RunToolpathBuild);

bool ParseNumber(const std::string& s, double& value)
{
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, value);
    return !s.empty() && ec == std::errc() && ptr == end && std::isfinite(value);
}

bool ParseNumber(const QString& text, double& value)
{
    return ParseNumber(text.toStdString(), value);
}

// The options after the positional arguments.
struct Options
{
    QString depths;
    double startDepth = 0.0;
    bool levelByLevel = false;
    bool wholeGroup = false;
    bool join = false;
    double ramp = 0.0;
    double diameter = 6.0;
    QString stream;
    bool hasStartZ = false;
    double startZ = 0.0;
    double peck = 0.0;
    double retractZ = 0.0;
    bool hasRetractZ = false;
};

bool ParseOptions(const QStringList& args, qsizetype from, bool contours, Options& o, QString& error)
{
    for (qsizetype i = from; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&](QString& out) {
            if (i + 1 >= args.size()) {
                error = QStringLiteral("%1 needs a value").arg(a);
                return false;
            }
            out = args[++i];
            return true;
        };
        auto number = [&](double& out) {
            QString text;
            if (!value(text))
                return false;
            if (!ParseNumber(text, out)) {
                error = QStringLiteral("not a number for %1: %2").arg(a, text);
                return false;
            }
            return true;
        };
        bool ok = true;
        if (a == QLatin1String("--diameter")) {
            ok = number(o.diameter);
            if (ok && !(o.diameter > 0.0)) {
                error = QStringLiteral("the diameter must be above 0");
                ok = false;
            }
        } else if (a == QLatin1String("--stream")) {
            ok = value(o.stream);
        } else if (contours && a == QLatin1String("--depths")) {
            ok = value(o.depths);
        } else if (contours && a == QLatin1String("--start-depth")) {
            ok = number(o.startDepth);
        } else if (contours && a == QLatin1String("--level-by-level")) {
            o.levelByLevel = true;
        } else if (contours && a == QLatin1String("--whole-group")) {
            o.wholeGroup = true;
        } else if (contours && a == QLatin1String("--join")) {
            o.join = true;
        } else if (contours && a == QLatin1String("--ramp")) {
            ok = number(o.ramp);
            if (ok && !(o.ramp > 0.0)) {
                error = QStringLiteral("the ramp length must be above 0");
                ok = false;
            }
        } else if (!contours && a == QLatin1String("--start-z")) {
            ok = number(o.startZ);
            o.hasStartZ = ok;
        } else if (!contours && a == QLatin1String("--peck")) {
            ok = number(o.peck);
            if (ok && o.peck < 0.0) {
                error = QStringLiteral("the peck depth must not be negative");
                ok = false;
            }
        } else if (!contours && a == QLatin1String("--retract-z")) {
            ok = number(o.retractZ);
            o.hasRetractZ = ok;
        } else {
            error = QStringLiteral("unknown option %1").arg(a);
            ok = false;
        }
        if (!ok)
            return false;
    }
    return true;
}

bool ParseDepths(const QString& text, mcToolpathDepths& depths, QString& error)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (text.isEmpty() || parts.size() > kMaxPasses) {
        error = QStringLiteral("--depths needs 1 to %1 depths").arg(kMaxPasses);
        return false;
    }
    for (const QString& part : parts) {
        double d = 0.0;
        if (!ParseNumber(part.trimmed(), d)) {
            error = QStringLiteral("not a depth: %1").arg(part);
            return false;
        }
        depths.AddDepth(d);
    }
    return true;
}

bool ReadHoles(const QString& path, std::vector<gePoint3>& holes, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("\"%1\" cannot be read").arg(path);
        return false;
    }
    if (file.size() > kMaxPointsFile) {
        error = QStringLiteral("\"%1\" is too large").arg(path);
        return false;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QByteArray line = lines[n];
        const qsizetype hash = line.indexOf('#');
        if (hash >= 0)
            line.truncate(hash);
        const QList<QByteArray> words = line.simplified().split(' ');
        if (line.simplified().isEmpty())
            continue;
        double v[3] = {0, 0, 0};
        bool ok = words.size() == 3;
        for (qsizetype k = 0; ok && k < 3; ++k)
            ok = ParseNumber(words[k].toStdString(), v[k]);
        if (!ok) {
            error = QStringLiteral("line %1: expected X Y BOTTOM_Z").arg(n + 1);
            return false;
        }
        holes.emplace_back(v[0], v[1], v[2]);
    }
    return true;
}

int Summary(const mcToolpath& toolpath)
{
    QJsonObject out = kfxStreamSummary(toolpath);
    out[QStringLiteral("class")] = QString::fromLatin1(toolpath.GetRuntimeClass()->m_name);
    return kfxPrintJson(QJsonDocument(out));
}

mcTool* MakeTool(double diameter)
{
    mcToolData data;
    data.m_inMM = true;
    data.m_diameter = diameter;
    return new mcEndMillTool(data, 4.0 * diameter, false);
}

int RunToolpathBuild(const QStringList& args)
{
    if (args.size() < 3)
        return kfxUsageError(s_build);
    const bool contours = args[0] == QLatin1String("contours");
    if (!contours && args[0] != QLatin1String("drill"))
        return kfxUsageError(s_build);
    Options o;
    QString error;
    if (!ParseOptions(args, 3, contours, o, error))
        return kfxFail(error);

    utSetInMM(true);
    const mcToolpathPosData setup;
    std::unique_ptr<mcToolpath> toolpath;
    if (contours) {
        mcToolpathDepths depths;
        if (!ParseDepths(o.depths, depths, error))
            return kfxFail(error);
        depths.m_startDepth = o.startDepth;
        vdContourFixture::ContourList list;
        try {
            list = vdContourFixture::ReadFile(args[1]);
        } catch (const vdContourFixtureError& e) {
            return kfxFail(QString::fromStdString(e.what()));
        }
        vdContourGroup group;
        for (auto& c : list) {
            c->SetCanJoinToParent(o.join);
            group.AddTail(c.release());
        }
        if (group.IsEmpty())
            return kfxFail(QStringLiteral("%1 holds no contour").arg(args[1]));
        mcRampingData ramping;
        ramping.DoRamping = o.ramp > 0.0;
        ramping.RampDistance = o.ramp;
        toolpath = std::make_unique<mcContourGroupToolpath>(QStringLiteral("Contours"), MakeTool(o.diameter), depths,
                                                            o.levelByLevel, o.wholeGroup, setup,
                                                            ramping.DoRamping ? &ramping : nullptr, &group, nullptr);
    } else {
        if (!o.hasStartZ)
            return kfxFail(QStringLiteral("drill needs --start-z"));
        std::vector<gePoint3> holes;
        if (!ReadHoles(args[1], holes, error))
            return kfxFail(error);
        toolpath =
            std::make_unique<mcDrillingToolpath>(QStringLiteral("Drill"), MakeTool(o.diameter), holes, setup, o.startZ,
                                                 o.peck, o.hasRetractZ ? o.retractZ : o.startZ, nullptr);
    }
    if (!toolpath->GetMoves())
        return kfxFail(QStringLiteral("no moves were made"));
    if (!kfxWriteToolpathFiles(*toolpath, args[2], o.stream, error))
        return kfxFail(error);
    return Summary(*toolpath);
}

} // namespace
