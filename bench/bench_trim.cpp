// A click of the trim tool on an open spline of 1,000 Bezier spans that winds through a drawing of 2,000 closed
// vectors (squares and circles in a grid), in a 1920 x 1080 view: the hit test, the split at the click, the
// search for the stops on both sides and the trim itself. The reference, in the same run, finds the same two
// stops by brute force: every visible vector flattened at the working tolerance and every pair of segments of
// the two pieces and of those vectors intersected, without boxes. Reported: ms per click, the reference and
// their ratio; the bench fails when the tool's cut points and the reference's stops disagree.

#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadContourHitInfo.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "geometry/geFunctions.h"
#include "geometry/vdContour.h"
#include "geometry/vdGeomUtils.h"
#include "util/utUnits.h"
#include "view2d/vcCadShapeTools.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcStandInDocument.h"
#include "view2d/vcTrimTool.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kColumns = 50;
constexpr int kRows = 40; // 2,000 vectors
constexpr double kPitch = 20.0;
constexpr double kSize = 8.0;
constexpr int kSplineSpans = 1000;
constexpr double kWidth = kColumns * kPitch;
constexpr int kClickSpan = 440; // its middle lies between two columns of the grid

vdContour* MakeSquare(double cx, double cy)
{
    auto* c = new vdContour();
    const double h = kSize / 2.0;
    c->MoveTo(gePoint3(cx - h, cy - h, 0.0));
    c->LineTo(gePoint2(cx + h, cy - h));
    c->LineTo(gePoint2(cx + h, cy + h));
    c->LineTo(gePoint2(cx - h, cy + h));
    c->LineTo(gePoint2(cx - h, cy - h));
    return c;
}

vdContour* MakeCircle(double cx, double cy)
{
    auto* c = new vdContour();
    const double r = kSize / 2.0;
    c->MoveTo(gePoint3(cx + r, cy, 0.0));
    c->ArcTo(gePoint2(cx - r, cy), 1.0);
    c->ArcTo(gePoint2(cx + r, cy), 1.0);
    return c;
}

// The wave through the grid and its slope.
gePoint2 Wave(double x)
{
    return gePoint2(x, 400.0 + 330.0 * std::sin(2.0 * M_PI * x / 430.0) + 7.0 * std::sin(x / 3.0));
}

double Slope(double x)
{
    return 330.0 * 2.0 * M_PI / 430.0 * std::cos(2.0 * M_PI * x / 430.0) + 7.0 / 3.0 * std::cos(x / 3.0);
}

// The wave as Bezier spans (Hermite tangents at the span ends).
vdContour* MakeSpline()
{
    auto* c = new vdContour();
    const double dx = kWidth / kSplineSpans;
    c->MoveTo(gePoint3(Wave(0.0), 0.0));
    for (int i = 0; i < kSplineSpans; ++i) {
        const double x0 = i * dx;
        const double x1 = x0 + dx;
        const gePoint2 a = Wave(x0);
        const gePoint2 b = Wave(x1);
        const gePoint2 c1(x0 + dx / 3.0, a.y + Slope(x0) * dx / 3.0);
        const gePoint2 c2(x1 - dx / 3.0, b.y - Slope(x1) * dx / 3.0);
        c->BezierTo(b, c1, c2);
    }
    return c;
}

gePoint2 BezierMiddle(const vdSpan* s)
{
    std::vector<gePoint2> pts;
    const int n = s->GetPolygonPoints(pts, 1e-4, /*withStart=*/true);
    return pts[size_t(n / 2)];
}

struct Scene
{
    Scene()
    {
        utSetInMM(true);
        vcTrimTool::SetAutoJoin(false); // every click starts from the same drawing
        view.SetDocument(&doc);
        doc.SetView(&view);
        view.SetClientSize(1920, 1080);
        layer = doc.GetLayerManager()->GetActiveLayer();
        for (int row = 0; row < kRows; ++row)
            for (int col = 0; col < kColumns; ++col) {
                const double cx = kPitch / 2.0 + col * kPitch;
                const double cy = kPitch / 2.0 + row * kPitch;
                Add((row + col) % 2 ? MakeCircle(cx, cy) : MakeSquare(cx, cy));
            }
        splineId = Add(MakeSpline())->GetId();
        view.ZoomToBox(geBox2(gePoint2(0, 0), gePoint2(kWidth, kRows * kPitch)), 0.02);
        click = BezierMiddle(Spline()->GetContourConst()->GetSpan(kClickSpan));
        Restart();
    }
    vcCadContour* Add(vdContour* c)
    {
        auto* obj = new vcCadContour(c);
        obj->SetFlag(vcCadObject::kStateVisible | vcCadObject::kStateSnap, true);
        layer->AddObject(obj, false);
        return obj;
    }
    vcCadContour* Spline() { return fwDynamicCast<vcCadContour>(doc.GetLayerManager()->FindObjectWithId(splineId)); }
    // The trim tool made current again: no cut points of earlier clicks.
    void Restart()
    {
        doc.GetToolManager()->SetCurrentTool(QStringLiteral("vcSelectTool"), &view);
        doc.GetToolManager()->SetCurrentTool(QStringLiteral("vcTrimTool"), &view);
        tool = dynamic_cast<vcTrimTool*>(doc.GetToolManager()->GetCurrentTool());
    }
    void Click()
    {
        const QPoint px = view.WorldToScreen(click);
        tool->OnLButtonDown(&view, kMkLButton, px, click);
        tool->OnLButtonUp(&view, 0, px, click);
    }

    vcStandInDocument doc;
    vcCadViewFrame view;
    vcCadLayer* layer = nullptr;
    UUID splineId;
    vcTrimTool* tool = nullptr;
    gePoint2 click;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// The earliest crossing along a piece with any of the segments, by trying every pair; invalid when none.
struct Stop
{
    int segment = -1;
    double parameter = 2.0;
    gePoint2 point;
};

Stop BruteForceStop(const std::vector<gePoint2>& piece, const std::vector<std::vector<gePoint2>>& others)
{
    Stop best;
    for (size_t i = 0; i + 1 < piece.size(); ++i) {
        const gePoint2& a = piece[i];
        const gePoint2& b = piece[i + 1];
        for (const std::vector<gePoint2>& other : others)
            for (size_t j = 0; j + 1 < other.size(); ++j) {
                const gePoint2 x = IntersectSegments(a, b, other[j], other[j + 1], /*unbounded=*/false);
                if (x.IsInvalid())
                    continue;
                const double s = ClosestParameterOnLine(x, a, b);
                if (best.segment < 0 || int(i) < best.segment || (int(i) == best.segment && s < best.parameter))
                    best = Stop{int(i), s, x};
            }
    }
    return best;
}

// The reference: the click found on the spline, the two pieces, every other visible vector flattened at t, all
// pairs intersected.
std::vector<Stop> BruteForceClick(Scene& s)
{
    const double t = s.tool->WorkingTolerance();
    vCursorHitQuery query(&s.view, s.click, vcDrawTool::PickDistance(&s.view), vCursorHitQuery::kTestSpans);
    std::vector<Stop> stops;
    if (!s.doc.GetLayerManager()->HitTest(&query))
        return stops;
    auto* hit = fwDynamicCast<vcCadContourHitInfo>(query.result);
    if (!hit || !hit->m_contour)
        return stops;
    const vdContour& clicked = *hit->m_contour->GetContourConst();
    std::unique_ptr<vdContour> before, after;
    if (!vcTrimTool::SplitAtClick(clicked, clicked.IndexOf(vdContour::GetAt(hit->m_spanPosition)), hit->m_parameter,
                                  before, after))
        return stops;
    std::vector<std::vector<gePoint2>> others;
    for (POSITION pos = s.layer->GetObjects().GetHeadPosition(); pos;) {
        auto* obj = fwDynamicCast<vcCadContour>(vcCadObjectList::GetNext(pos));
        if (!obj || obj == hit->m_contour || !obj->IsVisible())
            continue;
        others.emplace_back();
        others.back().resize(size_t(std::max(obj->Polygonize(others.back(), t), 0)));
    }
    for (const vdContour* piece : {before.get(), after.get()}) {
        std::vector<gePoint2> pts;
        if (piece)
            pts.resize(size_t(std::max(piece->GetPolygonPoints(pts, t), 0)));
        stops.push_back(BruteForceStop(pts, others));
    }
    return stops;
}

// The tool's cut points lie within 1.5 t of the reference's stops (and a little more for the flattening).
bool Agrees(const std::vector<gePoint2>& cuts, const std::vector<Stop>& stops, double t)
{
    if (stops.size() != 2 || cuts.size() != 2)
        return false;
    for (const Stop& stop : stops) {
        if (stop.segment < 0)
            return false;
        bool near = false;
        for (const gePoint2& c : cuts)
            near = near || std::hypot(c.x - stop.point.x, c.y - stop.point.y) <= 2.0 * t;
        if (!near)
            return false;
    }
    return true;
}

void BM_TrimClick(benchmark::State& state)
{
    Scene& s = TheScene();
    // The reference in this run, for the ratio.
    constexpr int kReferenceRuns = 2;
    std::vector<Stop> stops;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kReferenceRuns; ++i)
        stops = BruteForceClick(s);
    const double referenceMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / kReferenceRuns;
    double clickMs = 0.0;
    int clicks = 0;
    bool agrees = true;
    for (auto _ : state) {
        const auto c0 = std::chrono::steady_clock::now();
        s.Click();
        clickMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - c0).count();
        ++clicks;
        state.PauseTiming();
        agrees = agrees && !s.Spline() && Agrees(s.tool->GetCutPoints(), stops, s.tool->WorkingTolerance());
        s.doc.UndoStep(true); // the spline back
        agrees = agrees && s.Spline();
        s.Restart();
        state.ResumeTiming();
    }
    if (!agrees)
        state.SkipWithError("the trim's cut points are not at the brute-force stops");
    clickMs /= std::max(clicks, 1);
    state.counters["reference_ms"] = referenceMs;
    state.counters["click_ms"] = clickMs;
    state.counters["ratio"] = referenceMs > 0.0 ? clickMs / referenceMs : 0.0;
    state.counters["vectors"] = s.layer->GetCount();
}
BENCHMARK(BM_TrimClick)->Unit(benchmark::kMillisecond);

void BM_TrimBruteForceReference(benchmark::State& state)
{
    Scene& s = TheScene();
    for (auto _ : state)
        benchmark::DoNotOptimize(BruteForceClick(s));
}
BENCHMARK(BM_TrimBruteForceReference)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
