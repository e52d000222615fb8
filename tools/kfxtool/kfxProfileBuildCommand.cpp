// kfxtool profile-build FIXTURE OUT --depths D,... [options]: the profile toolpath of the tool-centre paths of a
// contour fixture file, as the profile strategy hands them to the builder, in the job of toolpath-build
// (millimetres, unset block, surface at Z 0, gaps 6, home (0, 0, 20)).
//
//   --start-depth S, --side outside|inside|on, --direction climb|conventional (outside, climb), --optimise,
//   --tool SPEC (endmill:6) with --stepdown/--stepover/--feed/--plunge, --tolerance T (0.001),
//   --tab X Y (repeated; a tab at the nearest path point) with --tab-length L (12) and --tab-thickness T (3),
//   --lead line|arc --lead-length L [--lead-angle A] [--lead-radius R] [--lead-out] [--overcut D],
//   --ramp linear|zigzag|spiral [--ramp-distance D] [--ramp-angle A] [--ramp-max D] [--ramp-on-lead],
//   --ramp-only, --stream FILE (the raw moves), --leads-out FILE (the contours worked on, with their leads),
//   --group-out FILE (the caller's contours after building).
// Prints {"bytes", "records", "segments", "leadsChanged"}.

#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcLeadInOutData.h"
#include "machining/mcParameterSetEnums.h"
#include "machining/mcProfileToolpath.h"
#include "machining/mcRampingData.h"
#include "machining/mcTool.h"
#include "machining/mcToolpathDepths.h"
#include "tools/kfxtool/kfxCommands.h"
#include "tools/kfxtool/kfxToolSpec.h"

#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Builds one profile toolpath from command-line options and writes it, with the contours before
// and after lead-making if asked. Control runs through ParseOptions, ParseDepths, the tool and
// fixture readers and AddTabs, and then the toolpath constructor does the whole build. Each helper
// returns false with a message in a shared error string, and the handler stops at the first
// failure. Tabs go onto the contours before the build because the toolpath works from that same
// group. Files are written only once the toolpath is known to hold moves.
constexpr int kMaxPasses = 10000;
constexpr int kMaxTabs = 10000;

int RunProfileBuild(const QStringList& args);
// The handler is declared above because this object stores its address, and it in turn passes this
// object to kfxUsageError.
const kfxCommand s_profileBuild(
    "profile-build",
    "profile-build FIXTURE OUT --depths D,... [--start-depth S] [--side outside|inside|on] "
    "[--direction climb|conventional] [--optimise] [--tool SPEC] [--tolerance T] [--tab X Y]... [--tab-length L] "
    "[--tab-thickness T] [--lead line|arc --lead-length L [--lead-angle A] [--lead-radius R] [--lead-out] "
    "[--overcut D]] [--ramp linear|zigzag|spiral [--ramp-distance D] [--ramp-angle A] [--ramp-max D] "
    "[--ramp-on-lead]] [--ramp-only] [--stream FILE] [--leads-out FILE] [--group-out FILE]",
    RunProfileBuild);

// Everything the command line can set, with the defaults used when an option is absent. An empty
// stream, leadsOut or groupOut means that file was not asked for, while an empty depths is an
// error.
struct Options
{
    QString depths, toolSpec = QStringLiteral("endmill:6"), stream, leadsOut, groupOut;
    double startDepth = 0.0, tolerance = 0.001, tabLength = 12.0, tabThickness = 3.0;
    std::vector<gePoint2> tabs;
    bool optimise = false, rampOnly = false;
    mcProfileToolpathData data;
    mcLeadInOutData leads;
    mcRampingData ramping;
    kfxToolOverrides overrides;
};

// Fills o from the arguments after FIXTURE and OUT. When an option is repeated the last value
// wins, except for --tab, which adds one each time. It returns false with error set at the first
// bad option.
bool ParseOptions(const QStringList& args, Options& o, QString& error)
{
    o.data.ProfileSide = PROFILE_OUTSIDE;
    o.data.CutDirection = CLIMB_DIRECTION;
    for (qsizetype i = 2; i < args.size(); ++i) {
        // Tool overrides are tried first. A false result with an empty error means the argument is
        // not one of them and goes on to the chain below; a false result with a message means a
        // bad override.
        if (kfxParseToolOverride(args, i, o.overrides, error))
            continue;
        if (!error.isEmpty())
            return false;
        const QString& a = args[i];
        // Takes the next argument as the value whatever it looks like, so "--start-depth -2" works
        // although the value begins with a dash. It moves i through the reference capture, while a
        // stays bound to the option's name for messages.
        auto text = [&](QString& out) {
            if (i + 1 >= args.size()) {
                error = QStringLiteral("%1 needs a value").arg(a);
                return false;
            }
            out = args[++i];
            return true;
        };
        auto number = [&](double& out) {
            QString t;
            if (!text(t))
                return false;
            bool ok = false;
            out = t.toDouble(&ok);
            if (!ok || !std::isfinite(out)) {
                error = QStringLiteral("not a number for %1: %2").arg(a, t);
                return false;
            }
            return true;
        };
        QString word;
        bool ok = true;
        if (a == QLatin1String("--depths")) {
            ok = text(o.depths);
        } else if (a == QLatin1String("--start-depth")) {
            ok = number(o.startDepth);
        } else if (a == QLatin1String("--side")) {
            // If the value is missing, word stays empty and matches nothing; the final test on ok
            // then keeps the "needs a value" message from being replaced. The other word options
            // work the same way.
            ok = text(word);
            if (word == QLatin1String("outside"))
                o.data.ProfileSide = PROFILE_OUTSIDE;
            else if (word == QLatin1String("inside"))
                o.data.ProfileSide = PROFILE_INSIDE;
            else if (word == QLatin1String("on"))
                o.data.ProfileSide = PROFILE_ON;
            else if (ok)
                error = QStringLiteral("--side is outside, inside or on"), ok = false;
        } else if (a == QLatin1String("--direction")) {
            ok = text(word);
            if (word == QLatin1String("climb"))
                o.data.CutDirection = CLIMB_DIRECTION;
            else if (word == QLatin1String("conventional"))
                o.data.CutDirection = CONVENTIONAL_DIRECTION;
            else if (ok)
                error = QStringLiteral("--direction is climb or conventional"), ok = false;
        } else if (a == QLatin1String("--optimise")) {
            o.optimise = true;
        } else if (a == QLatin1String("--tool")) {
            ok = text(o.toolSpec);
        } else if (a == QLatin1String("--tolerance")) {
            ok = number(o.tolerance);
        } else if (a == QLatin1String("--tab")) {
            double x = 0.0, y = 0.0;
            // The && makes x be read before y and stops at the first bad number, leaving that
            // number's message in error.
            ok = number(x) && number(y);
            // Tested before adding, so exactly kMaxTabs tabs are accepted and the next one is
            // refused.
            if (ok && o.tabs.size() >= size_t(kMaxTabs))
                error = QStringLiteral("at most %1 tabs").arg(kMaxTabs), ok = false;
            if (ok)
                o.tabs.emplace_back(x, y);
        } else if (a == QLatin1String("--tab-length")) {
            ok = number(o.tabLength);
        } else if (a == QLatin1String("--tab-thickness")) {
            ok = number(o.tabThickness);
        } else if (a == QLatin1String("--lead")) {
            ok = text(word);
            // Of the lead options only this one switches the lead-in on; the length, angle, radius
            // and overcut options just store their values.
            o.leads.DoLeadIn = true;
            if (word == QLatin1String("line"))
                o.leads.LeadType = LINEAR_LEAD;
            else if (word == QLatin1String("arc"))
                o.leads.LeadType = CIRCULAR_LEAD;
            else if (ok)
                error = QStringLiteral("--lead is line or arc"), ok = false;
        } else if (a == QLatin1String("--lead-length")) {
            ok = number(o.leads.LeadLength);
        } else if (a == QLatin1String("--lead-angle")) {
            ok = number(o.leads.LinearLeadAngle);
        } else if (a == QLatin1String("--lead-radius")) {
            ok = number(o.leads.CircularLeadRadius);
        } else if (a == QLatin1String("--lead-out")) {
            o.leads.DoLeadOut = true;
        } else if (a == QLatin1String("--overcut")) {
            ok = number(o.leads.OvercutDistance);
        } else if (a == QLatin1String("--ramp")) {
            ok = text(word);
            // Giving --ramp is what turns ramping on; the other ramp options do not set this flag.
            o.ramping.DoRamping = true;
            if (word == QLatin1String("linear"))
                o.ramping.RampType = RAMP_LINEAR;
            else if (word == QLatin1String("zigzag"))
                o.ramping.RampType = RAMP_ZIG_ZAG;
            else if (word == QLatin1String("spiral"))
                o.ramping.RampType = RAMP_SPIRAL;
            else if (ok)
                error = QStringLiteral("--ramp is linear, zigzag or spiral"), ok = false;
        } else if (a == QLatin1String("--ramp-distance")) {
            ok = number(o.ramping.RampDistance);
            // This and --ramp-angle each select their own constraint, so when both are given the
            // later one decides. With "--ramp-distance 20 --ramp-angle 5" both values are stored
            // and the angle is the constraint.
            o.ramping.RampConstraint = CONSTRAIN_DISTANCE;
        } else if (a == QLatin1String("--ramp-angle")) {
            ok = number(o.ramping.RampAngle);
            o.ramping.RampConstraint = CONSTRAIN_ANGLE;
        } else if (a == QLatin1String("--ramp-max")) {
            ok = number(o.ramping.RampMaxAngleDist);
        } else if (a == QLatin1String("--ramp-on-lead")) {
            o.ramping.RampOnLeadIn = true;
        } else if (a == QLatin1String("--ramp-only")) {
            o.rampOnly = true;
        } else if (a == QLatin1String("--stream")) {
            ok = text(o.stream);
        } else if (a == QLatin1String("--leads-out")) {
            ok = text(o.leadsOut);
        } else if (a == QLatin1String("--group-out")) {
            ok = text(o.groupOut);
        } else {
            error = QStringLiteral("unknown option %1").arg(a);
            ok = false;
        }
        if (!ok)
            return false;
    }
    // Also catches --depths given with an empty string.
    if (o.depths.isEmpty()) {
        error = QStringLiteral("--depths is needed");
        return false;
    }
    return true;
}

// Splits the comma list and adds the depths in the order given, without sorting them. "3, 6,9"
// gives three depths, as blanks around a number are trimmed.
bool ParseDepths(const QString& text, double start, mcToolpathDepths& depths, QString& error)
{
    const QStringList parts = text.split(QLatin1Char(','));
    // A split always yields at least one part, so only the upper limit needs a test; an empty
    // part, as in "3,,9", fails as a number below.
    if (parts.size() > kMaxPasses) {
        error = QStringLiteral("--depths needs 1 to %1 depths").arg(kMaxPasses);
        return false;
    }
    depths.m_startDepth = start;
    for (const QString& part : parts) {
        bool ok = false;
        const double d = part.trimmed().toDouble(&ok);
        // The range is symmetric: negative depths down to -1e6 pass.
        if (!ok || !std::isfinite(d) || std::fabs(d) > 1e6) {
            error = QStringLiteral("not a depth: %1").arg(part);
            return false;
        }
        depths.AddDepth(d);
    }
    return true;
}

// A tab at the point of the nearest contour (with tabs shaped once every tab was made).
bool AddTabs(vdContourGroup& group, const Options& o, QString& error)
{
    // Each contour is listed once, however many tabs it gets, so that the shaping pass below runs
    // once on it.
    std::vector<vdContour*> withTabs;
    for (const gePoint2& p : o.tabs) {
        vdContour* nearest = nullptr;
        // Starts at the largest double so that the first contour with a valid closest point is
        // taken.
        double best = std::numeric_limits<double>::max();
        for (POSITION pos = group.GetHeadPosition(); pos;) {
            vdContour* c = vdContourGroup::GetNext(pos);
            // Stays -1 unless the search sets it, and a contour whose span is still negative is
            // passed over.
            int span = -1;
            double t = 0.0;
            const gePoint2 q = c->FindClosestPoint(p, &span, &t, 0.0);
            const double d = std::hypot(q.x - p.x, q.y - p.y);
            // The strict comparison keeps the earlier contour when two are equally near.
            if (span >= 0 && d < best) {
                best = d;
                nearest = c;
            }
        }
        // The last argument is the distance just measured plus 1, so a point 4.2 from its contour
        // passes 5.2. One tab that cannot be made ends the command, even if earlier ones
        // succeeded.
        if (!nearest || !nearest->CreateTab(p, o.tabLength, o.tabThickness, false, best + 1.0)) {
            error = QStringLiteral("no tab can be made at (%1, %2)").arg(p.x).arg(p.y);
            return false;
        }
        if (std::find(withTabs.begin(), withTabs.end(), nearest) == withTabs.end())
            withTabs.push_back(nearest);
    }
    // Held back until all the tabs exist, so no contour is shaped while it still has tabs to come.
    for (vdContour* c : withTabs)
        c->AddZMovesToTabs(false);
    return true;
}

int RunProfileBuild(const QStringList& args)
{
    if (args.size() < 2)
        return kfxUsageError(s_profileBuild);
    Options o;
    QString error;
    if (!ParseOptions(args, o, error))
        return kfxFail(error);
    // Called before the tool is parsed and the fixture read, so both happen with the millimetre
    // job in place.
    const mcToolpathPosData setup = kfxSetUpMillimetreJob();
    mcToolpathDepths depths;
    if (!ParseDepths(o.depths, o.startDepth, depths, error))
        return kfxFail(error);
    o.data.SetDepths(depths);
    std::unique_ptr<mcTool> tool = kfxParseToolSpec(o.toolSpec, o.overrides, error);
    if (!tool)
        return kfxFail(error);

    // Declared before the toolpath, which is given its address, so it is destroyed after the
    // toolpath.
    vdContourGroup group(true);
    if (!kfxReadFixtureGroup(args[0], group, error))
        return kfxFail(error);
    // Checked before the tabs, so that an empty fixture is reported as such and not as a tab that
    // cannot be made.
    if (group.IsEmpty())
        return kfxFail(QStringLiteral("%1 holds no contour").arg(args[0]));
    if (!AddTabs(group, o, error))
        return kfxFail(error);

    // Both are filled in by the constructor below through its arguments.
    bool leadsChanged = false;
    vdContourGroup* worked = nullptr;
    // The constructor does the build, so there is no separate calculate call. The tool is released
    // into the toolpath, whereas the group stays with this function.
    mcProfileToolpath toolpath(QStringLiteral("Profile"), tool.release(), o.data, o.ramping, o.leads, setup, &group,
                               nullptr, o.optimise, o.tolerance, leadsChanged, o.rampOnly, &worked);
    // Takes ownership at once, so that the early returns below free the contours too.
    std::unique_ptr<vdContourGroup> workedOn(worked);
    if (toolpath.IsEmpty())
        return kfxFail(QStringLiteral("no moves were made"));
    if (!kfxWriteToolpathFiles(toolpath, args[1], o.stream, error))
        return kfxFail(error);
    // OUT is already on disk by now, so a failure here or in the next write leaves it behind.
    if (!o.leadsOut.isEmpty() && !kfxWriteGroupFixture(workedOn.get(), o.leadsOut, error))
        return kfxFail(error);
    // The group was changed in place by AddTabs, so the file shows the tabs as well as whatever
    // the build did to it.
    if (!o.groupOut.isEmpty() && !kfxWriteGroupFixture(&group, o.groupOut, error))
        return kfxFail(error);
    QJsonObject out = kfxStreamSummary(toolpath);
    out[QStringLiteral("leadsChanged")] = leadsChanged;
    return kfxPrintJson(QJsonDocument(out));
}

} // namespace
