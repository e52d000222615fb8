// The relief drawable's processor shading: a 2,000 x 2,000 model (a noisy carving over a flat block) in a
// 1600 x 900 view, plan, iso and a grazing view, all rows on every processor against one thread, and the
// simulation's repaint of a 50 x 50 pixel box.

#include "view3d/CBallController.h"
#include "view3d/rlfDrawableRelief.h"
#include "view3d/y3dDrawableList.h"
#include "view3d/y3dViewCore.h"
#include "view3d/y3dViewSettings.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

class BenchView : public y3dViewCore
{
public:
    using y3dViewCore::y3dViewCore;
};

struct Scene
{
    y3dDrawableList list;
    std::unique_ptr<rlfDrawableRelief> relief;
    std::unique_ptr<BenchView> view;

    Scene()
    {
        y3dGetViewSettings().orthographic = false;
        relief = std::make_unique<rlfDrawableRelief>(2000, 2000, 400, 400);
        for (int j = 0; j < 2000; ++j)
            for (int i = 0; i < 2000; ++i) {
                const double x = i * 0.2;
                const double y = j * 0.2;
                const double r = std::hypot(x - 200, y - 200);
                float z = 0;
                if (r < 150)
                    z = float(-5 + 3 * std::sin(x * 0.1) * std::cos(y * 0.13) + 0.05 * ((i * 7919 + j * 104729) % 17));
                relief->SetHeight(i, j, z);
            }
        relief->SetMaterialZ(0, 20);
        list.AddDrawable(relief.get(), false, false);
        view = std::make_unique<BenchView>(&list);
        view->InitialUpdate();
        view->OnSize(1600, 900);
    }
    ~Scene() { list.RemoveDrawable(relief.get(), false); }

    void Orient(int which)
    {
        if (which == 0) {
            view->OnCommand(y3dViewCore::cmdPlanView);
        } else if (which == 1) {
            view->OnCommand(y3dViewCore::cmdIsoView);
        } else {
            // 80 degrees from the vertical: the rays run far along the grid.
            view->GetCamera().GetArcball().SetOrientation(
                bcUnitQuaternion(-80.0f * 0.017453292519943295f, bcVector3(1, 0, 0)));
            view->ZoomToExtents();
        }
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BM_ReliefFullRender(benchmark::State& state)
{
    Scene& s = TheScene();
    s.Orient(int(state.range(0)));
    const bool parallel = state.range(1) != 0;
    for (auto _ : state) {
        const bool ok = s.relief->RenderRows(0, 0, 1600, 900, s.view.get(), parallel);
        benchmark::DoNotOptimize(ok);
    }
    state.SetLabel(std::string(state.range(0) == 0   ? "plan"
                               : state.range(0) == 1 ? "iso"
                                                     : "grazing") +
                   (parallel ? " parallel" : " serial"));
    state.counters["Mpixel/s"] =
        benchmark::Counter(1600.0 * 900.0 / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReliefFullRender)->ArgsProduct({{0, 1, 2}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReliefRedrawBox(benchmark::State& state)
{
    Scene& s = TheScene();
    s.Orient(1);
    // A box whose projection is about 50 x 50 pixels around the middle of the model.
    const double half = 50.0 / 2 * s.view->GetCamera().visibleWidth / 1600.0;
    const geBox3 box(gePoint3(200 - half, 200 - half, -8), gePoint3(200 + half, 200 + half, 0));
    y3dPixelRect r;
    for (auto _ : state) {
        const bool ok = s.relief->RedrawBox(box, s.view.get(), r);
        benchmark::DoNotOptimize(ok);
    }
    state.counters["width"] = r.Width();
    state.counters["height"] = r.Height();
}
BENCHMARK(BM_ReliefRedrawBox)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
