// The position read-out of the 3D view: one mouse move without a button over a 2,000 x 2,000 relief in a
// 1600 x 900 shaded view (the view's move handling, the drawable list's PickPoint through the relief's ray march
// and the read-out's text), against the floor of the relief renderer's own ray march of that one pixel. Plan and
// iso views; reported: ms per move, the floor and their ratio.

#include "view3d/rlfDrawableRelief.h"
#include "view3d/y3dDrawableList.h"
#include "view3d/y3dViewCore.h"
#include "view3d/y3dViewHost.h"
#include "view3d/y3dViewSettings.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

namespace {

class PickView : public y3dViewCore
{
public:
    using y3dViewCore::y3dViewCore;
};

// The status bar of the program: the read-out's text, as the main frame formats it.
class ReadOutHost : public y3dViewHost
{
public:
    void SetStatus3dPosition(bool show, double x, double y, double z, bool xyOnly) override
    {
        ++reports;
        if (!show)
            text = QStringLiteral(" ");
        else
            text = xyOnly ? QString::asprintf("X:%8.4f Y:%8.4f ", x, y)
                          : QString::asprintf("X:%8.4f Y:%8.4f Z:%8.4f", x, y, z);
        hits += show;
    }
    int GetModifierKeys() const override { return 0; }
    void ShowMessage(const QString&) override {}
    bool PostCommand(unsigned) override { return false; }
    bool SetWrapMode(int) override { return false; }
    int GetWrapMode() const override { return 0; }
    double GetWrapCircumference() const override { return 0; }

    QString text;
    long reports = 0;
    long hits = 0;
};

struct Scene
{
    y3dDrawableList list;
    std::unique_ptr<rlfDrawableRelief> relief;
    std::unique_ptr<PickView> view;
    ReadOutHost host;

    Scene()
    {
        y3dGetViewSettings().orthographic = false;
        // A carved dome with ripples over a flat block, 0.2 mm cells.
        relief = std::make_unique<rlfDrawableRelief>(2000, 2000, 400, 400);
        for (int j = 0; j < 2000; ++j)
            for (int i = 0; i < 2000; ++i) {
                const double x = i * 0.2 - 200;
                const double y = j * 0.2 - 200;
                const double r2 = x * x + y * y;
                const float z = r2 < 180.0 * 180.0 ? float(-12 + std::sqrt(180.0 * 180.0 - r2) * 0.05 +
                                                           0.8 * std::sin(0.3 * x) * std::sin(0.21 * y))
                                                   : -12.0f;
                relief->SetHeight(i, j, z);
            }
        relief->SetMaterialZ(0, 25);
        list.AddDrawable(relief.get(), false, false);
        view = std::make_unique<PickView>(&list);
        view->InitialUpdate();
        view->OnSize(1600, 900);
        y3dSetViewHost(&host);
    }
    ~Scene()
    {
        y3dSetViewHost(nullptr);
        list.RemoveDrawable(relief.get(), false);
    }

    void Orient(int which)
    {
        view->OnCommand(which == 0 ? y3dViewCore::cmdPlanView : y3dViewCore::cmdIsoView);
        view->ZoomToExtents();
        // The background the read-out picks from is the one the view shows.
        relief->RenderRows(0, 0, 1599, 899, view.get(), true);
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// The mouse's path: a diagonal sweep over the middle of the view, one pixel row and column per move.
void MousePoint(int step, int& x, int& y)
{
    const int k = step % 600;
    x = 500 + k;
    y = 150 + k;
}

void BM_PickPointMouseMove(benchmark::State& state)
{
    Scene& s = TheScene();
    s.Orient(int(state.range(0)));
    int x = 0;
    int y = 0;
    // The floor in this run: the relief's own ray march of each pixel on the same path.
    constexpr int kFloorRuns = 600;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kFloorRuns; ++i) {
        MousePoint(i, x, y);
        benchmark::DoNotOptimize(s.relief->RenderRows(x, y, x, y, s.view.get(), false));
    }
    const double floorMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / kFloorRuns;
    int step = 0;
    s.host.hits = 0;
    const auto t1 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        MousePoint(step++, x, y);
        s.view->OnMouseMove(0, x, y);
        benchmark::DoNotOptimize(s.host.text.constData());
    }
    const double moveMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t1).count() / std::max(step, 1);
    state.SetLabel(state.range(0) == 0 ? "plan" : "iso");
    state.counters["move_ms"] = moveMs;
    state.counters["floor_ms"] = floorMs;
    state.counters["ratio"] = floorMs > 0.0 ? moveMs / floorMs : 0.0;
    state.counters["hit_share"] = step > 0 ? double(s.host.hits) / step : 0.0;
}
BENCHMARK(BM_PickPointMouseMove)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
