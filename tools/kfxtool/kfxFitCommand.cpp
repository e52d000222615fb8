// kfxtool fit: the curve fit of a contour group on the contours of a fixture file.
//
//   fit FILE --tol T [--side both|left|right] [--kind arcs|beziers|lines] [--transitions] [--voronoi] [--whole]
//       [--keep-directions] [--corner-angle A] [--min-span L]
//     the band: both sides T, left T and 0, right 0 and T; per contour unless --whole; the corner angle (degrees)
//     and the minimum span length default to 0 (no corner split). Prints the result as fixture text and as its
//     last line "# fit {...}" with the contour count, the points sampled, the spans written (all and by kind)
//     and the time in milliseconds. A failed whole-group fit exits with 2.

#include "engines/powerapx/src/ApxFrontEnd.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdSpan.h"
#include "tools/kfxtool/kfxCommands.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// Declared ahead because the command object below takes the function, while the function needs
// that object for its usage errors.
int RunFit(const QStringList& args);
const kfxCommand s_fit("fit",
                       "fit FILE --tol T [--side both|left|right] [--kind arcs|beziers|lines] [--transitions] "
                       "[--voronoi] [--whole] [--keep-directions] [--corner-angle A] [--min-span L]",
                       RunFit);

// Checks all options before the file is read, so a bad option costs no work. The result goes to
// standard output only once the fit has succeeded; a failed run prints no partial contours. When
// an option is repeated, the last value counts.
int RunFit(const QStringList& args)
{
    if (args.isEmpty())
        return kfxUsageError(s_fit);
    double tol = 0.0, angle = 0.0, minSpan = 0.0;
    // Tells a missing --tol from --tol 0: a tolerance of zero is accepted, a missing one is a
    // usage error.
    bool haveTol = false;
    int kind = 0;
    QString side = QStringLiteral("both");
    bool transitions = false, voronoi = false, whole = false, keepDirections = false;
    // Starts at 1 because args[0] is the file.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--transitions")) {
            transitions = true;
        } else if (a == QLatin1String("--voronoi")) {
            voronoi = true;
        } else if (a == QLatin1String("--whole")) {
            whole = true;
        } else if (a == QLatin1String("--keep-directions")) {
            // The value options test i + 1 first, so one given last without its value falls
            // through to the usage error instead of reading past the list.
            keepDirections = true;
        } else if (i + 1 < args.size() &&
                   (a == QLatin1String("--tol") || a == QLatin1String("--corner-angle") ||
                    a == QLatin1String("--min-span"))) {
            bool ok = false;
            // The increment steps over the value; a still refers to the option name, so the
            // message below can quote both.
            const double v = args[++i].toDouble(&ok);
            if (!ok || !std::isfinite(v) || v < 0.0)
                return kfxFail(QStringLiteral("%1 must be a number of 0 or more, not \"%2\"").arg(a, args[i]));
            if (a == QLatin1String("--tol")) {
                tol = v;
                haveTol = true;
            } else if (a == QLatin1String("--corner-angle")) {
                angle = v;
            } else {
                minSpan = v;
            }
        } else if (a == QLatin1String("--side") && i + 1 < args.size()) {
            side = args[++i];
            if (side != QLatin1String("both") && side != QLatin1String("left") && side != QLatin1String("right"))
                return kfxFail(QStringLiteral("the side must be both, left or right"));
        } else if (a == QLatin1String("--kind") && i + 1 < args.size()) {
            const QString k = args[++i];
            if (k == QLatin1String("arcs"))
                kind = 0;
            else if (k == QLatin1String("beziers"))
                kind = 1;
            else if (k == QLatin1String("lines"))
                kind = 2;
            else
                return kfxFail(QStringLiteral("the kind must be arcs, beziers or lines"));
        } else {
            return kfxUsageError(s_fit);
        }
    }
    if (!haveTol)
        return kfxUsageError(s_fit);

    vdContourFixture::ContourList contours;
    try {
        contours = vdContourFixture::ReadFile(args[0]);
    } catch (const vdContourFixtureError& e) {
        return kfxFail(QString::fromStdString(e.what()));
    }
    // The group owns its contours, so each one is released from the list as it is added.
    vdContourGroup group(true);
    for (auto& c : contours)
        group.AddTail(c.release());

    // The side names where the tolerance applies and the other side gets 0. With --tol 0.1, "left"
    // gives 0.1 and 0, "right" gives 0 and 0.1, "both" gives 0.1 twice.
    const double left = side == QLatin1String("right") ? 0.0 : tol;
    const double right = side == QLatin1String("left") ? 0.0 : tol;
    apx::ResetApproximationState();
    // The result is dropped on purpose: this clears the count, so that the call after the fit
    // returns only the points sampled by the fit.
    vdContourGroup::TakeSampledPointCount();
    // Only the fit is timed; reading the file and writing the result stay outside. The steady
    // clock does not jump when the system time is changed.
    const auto t0 = std::chrono::steady_clock::now();
    std::unique_ptr<vdContourGroup> result(
        group.CurveFit(kind, left, right, transitions, voronoi, keepDirections, !whole, angle, minSpan));
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    const long long points = vdContourGroup::TakeSampledPointCount();
    if (!result)
        return kfxFail(QStringLiteral("the curve fit failed"));

    // Borrowed pointers: result must stay alive until the text has been written.
    std::vector<const vdContour*> out;
    int elements = 0, lines = 0, arcs = 0, beziers = 0;
    for (POSITION pos = result->GetHeadPosition(); pos;) {
        const vdContour* c = vdContourGroup::GetNext(pos);
        out.push_back(c);
        for (POSITION sp = c->GetHeadPosition(); sp;) {
            const vdSpan* s = vdContour::GetNext(sp);
            // Counts every span before its kind is tested, so a span of none of the three kinds
            // still shows up in the total.
            ++elements;
            if (s->IsBezierType())
                ++beziers;
            else if (s->IsArcType())
                ++arcs;
            else if (s->IsLineType())
                ++lines;
        }
    }
    QJsonObject stats;
    stats.insert(QStringLiteral("contours"), result->Count());
    stats.insert(QStringLiteral("points"), double(points));
    stats.insert(QStringLiteral("elements"), elements);
    stats.insert(QStringLiteral("lines"), lines);
    stats.insert(QStringLiteral("arcs"), arcs);
    stats.insert(QStringLiteral("beziers"), beziers);
    stats.insert(QStringLiteral("ms"), ms);
    const std::string text = vdContourFixture::Write(out);
    std::fwrite(text.data(), 1, text.size(), stdout);
    const QByteArray line = QJsonDocument(stats).toJson(QJsonDocument::Compact);
    // The leading # makes the statistics a comment in the fixture form, so they can follow the
    // contours in the same output.
    std::printf("# fit %s\n", line.constData());
    return 0;
}

} // namespace
