// A drag step of node editing: one contour of 20,000 spans (lines, arcs and Beziers in turn) with 50 selected
// handles; a step moves the handles, writes them into the working copy, polygonises it at a tenth of the pick
// distance and draws it with the handles in XOR into a 1920 x 1080 frame, inside one painter as the tool's mouse
// move draws. The floor, measured in the same run, polygonises the same contour once at that tolerance and draws
// it into the same frame. Reported: ms per step, the floor and their ratio.

#include "drawing/vcCadContour.h"
#include "drawing/vcContourHandle.h"
#include "geometry/vdContour.h"
#include "view2d/vcCadViewFrame.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kSpans = 20000;
constexpr int kSelected = 50;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

vdContour* MakeRing()
{
    auto* c = new vdContour();
    const double step = 2.0 * M_PI / kSpans;
    auto at = [&](int i, double f) {
        const double a = i * step;
        return gePoint2(500.0 + 250.0 * f * std::cos(a), 270.0 + 250.0 * f * std::sin(a));
    };
    c->MoveTo(gePoint3(at(0, 1.0), 0.0));
    for (int i = 1; i <= kSpans; ++i) {
        const gePoint2 to = at(i % kSpans, (i % 2) ? 0.98 : 1.0);
        switch (i % 3) {
        case 0: c->LineTo(to); break;
        case 1: c->ArcTo(to, 0.2); break;
        default: c->BezierTo(to, at(i - 1, 1.01), at(i, 0.99)); break;
        }
    }
    return c;
}

struct Scene
{
    Scene() : obj(MakeRing())
    {
        view.SetClientSize(kWidth, kHeight);
        view.ZoomToBox(geBox2(gePoint2(240, 10), gePoint2(760, 530)), 0.02);
        list.reset(static_cast<vcContourHandleList*>(obj.CreateHandleList()));
        const int n = list->GetCount();
        for (int k = 0; k < kSelected; ++k)
            list->GetHandle(k * (n / kSelected))->SetSelected(true, list.get(), false);
    }
    double Tolerance() const { return view.GetPickRadius() / view.GetScale() / 10.0; }

    vcCadViewFrame view;
    vcCadContour obj;
    std::unique_ptr<vcContourHandleList> list;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// The floor: the contour polygonised at the tolerance and drawn once in XOR, in one painter as a mouse message
// of the tool draws.
void Floor(Scene& s)
{
    vcViewDrawingScope scope(&s.view);
    std::vector<gePoint2>& points = s.view.GetPointBuffer();
    const int n = s.obj.GetContour()->GetPolygonPoints(points, s.Tolerance());
    s.view.SetPen(vcHandleLook::kOutline, false, false);
    s.view.DrawPolyline(points.data(), n, true);
}

// One drag step as the node-editing tool's mouse move draws it.
void DragStep(Scene& s, double d)
{
    vcViewDrawingScope scope(&s.view);
    s.list->MoveSelected(d, d / 2);
    s.obj.DrawHandles(&s.view, s.list.get(), vcHandleLook::kOutline);
    s.list->Draw(&s.view, true);
}

void BM_NodeDragStep(benchmark::State& state)
{
    Scene& s = TheScene();
    // The floor in this run, for the ratio.
    constexpr int kFloorRuns = 20;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kFloorRuns; ++i)
        Floor(s);
    const double floorMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / kFloorRuns;
    double d = 0.0;
    int steps = 0;
    const auto t1 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        d += 0.01;
        DragStep(s, d);
        benchmark::DoNotOptimize(s.view.Frame().constBits());
        ++steps;
    }
    const double stepMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1).count() / std::max(steps, 1);
    state.counters["floor_ms"] = floorMs;
    state.counters["step_ms"] = stepMs;
    state.counters["ratio"] = floorMs > 0.0 ? stepMs / floorMs : 0.0;
    state.counters["handles"] = s.list->GetCount();
}
BENCHMARK(BM_NodeDragStep)->Unit(benchmark::kMillisecond);

void BM_FloorPolygoniseAndDraw(benchmark::State& state)
{
    Scene& s = TheScene();
    for (auto _ : state) {
        Floor(s);
        benchmark::DoNotOptimize(s.view.Frame().constBits());
    }
}
BENCHMARK(BM_FloorPolygoniseAndDraw)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
