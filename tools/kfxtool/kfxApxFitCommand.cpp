// kfxtool apx-fit: the curve approximation front end on the contours of a fixture file, all in one run.
//
//   apx-fit FILE --left L --right R [--type 1..5] [--transitions] [--no-check-points] [--voronoi] [--fix]
//     every contour becomes one curve (its closed flag), sampled as the curve fit does at half the larger
//     |tolerance|; --fix sets both fix flags. Prints {"ok", "list_kept", "calls"}: the handler calls in the order
//     received, and whether a curve list still existed after the run (then discarded).

#include "engines/powerapx/src/ApxFrontEnd.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "tools/kfxtool/kfxApxJson.h"
#include "tools/kfxtool/kfxCommands.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdio>
#include <exception>

namespace {

int RunApxFit(const QStringList& args);
const kfxCommand s_apxFit("apx-fit",
                          "apx-fit FILE --left L --right R [--type 1..5] [--transitions] [--no-check-points] "
                          "[--voronoi] [--fix]",
                          RunApxFit);

class RecordingHandler : public apx::OutputHandler
{
public:
    QJsonArray calls;

    void OnBegin(int n) override { Add({QStringLiteral("begin"), n}); }
    void OnCurveBegin(int n, double x, double y) override { Add({QStringLiteral("curve"), n, x, y}); }
    void OnLine(double x1, double y1, double x2, double y2) override { Add({QStringLiteral("line"), x1, y1, x2, y2}); }
    void OnArc(double x1, double y1, double x2, double y2, double cx, double cy, bool ccw) override
    {
        Add({QStringLiteral("arc"), x1, y1, x2, y2, cx, cy, ccw});
    }
    void OnEllipseArc(double x1, double y1, double x2, double y2, double cx, double cy, bool ccw, double ux, double uy,
                      double major, double minor) override
    {
        Add({QStringLiteral("ellipse"), x1, y1, x2, y2, cx, cy, ccw, ux, uy, major, minor});
    }
    void OnBezier(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3) override
    {
        Add({QStringLiteral("bezier"), x0, y0, x1, y1, x2, y2, x3, y3});
    }
    void OnCurveEnd() override { Add({QStringLiteral("curve_end")}); }
    void OnEnd() override { Add({QStringLiteral("end")}); }

private:
    void Add(std::initializer_list<QJsonValue> values) { calls.append(QJsonArray(values)); }
};

int RunApxFit(const QStringList& args)
{
    kfxApxBandArgs band;
    const QStringList switches{QStringLiteral("--transitions"), QStringLiteral("--no-check-points"),
                               QStringLiteral("--voronoi"), QStringLiteral("--fix")};
    if (const int rc = kfxApxParseBandArgs(args, switches, s_apxFit, band); rc >= 0)
        return rc;
    const double left = band.left, right = band.right;
    const int type = band.type;
    const bool transitions = band.switches.count(QStringLiteral("--transitions")) > 0;
    const bool checkPoints = band.switches.count(QStringLiteral("--no-check-points")) == 0;
    const bool voronoi = band.switches.count(QStringLiteral("--voronoi")) > 0;
    const bool fix = band.switches.count(QStringLiteral("--fix")) > 0;

    vdContourFixture::ContourList contours;
    double tol = 0.0;
    if (const int rc = kfxApxReadContours(args[0], left, right, contours, tol); rc >= 0)
        return rc;
    if (!(tol > 0.0))
        return kfxFail(QStringLiteral("one of the tolerances must not be 0"));

    apx::ResetApproximationState();
    apx::SetParameters(type, left, right, transitions, checkPoints, voronoi);
    for (const auto& c : contours) {
        apx::BeginCurve(c->IsClosed());
        vdContourGroup::SampleForFit(*c, tol);
    }
    apx::SetCurveFlags(fix, fix);
    RecordingHandler handler;
    bool ok = false;
    try {
        ok = apx::Approximate(handler);
    } catch (const std::exception& e) {
        // A fault inside the library or the Voronoi kit: the run counts as failed.
        std::fprintf(stderr, "kfxtool: apx-fit: %s\n", e.what());
        handler.calls = QJsonArray();
    }
    const bool kept = apx::CurrentCurveList() != nullptr;
    if (kept)
        apx::CleanUp();

    QJsonObject root;
    root.insert(QStringLiteral("ok"), ok);
    root.insert(QStringLiteral("list_kept"), kept);
    root.insert(QStringLiteral("calls"), handler.calls);
    return kfxPrintJson(QJsonDocument(root));
}

} // namespace
