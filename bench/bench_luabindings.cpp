// The script modules against the program itself: 10,000 contours of 10 spans each (a point and nine lines, so
// 100,000 spans), each wrapped into a contour object (CreateCadContour copies it) and added to the active layer
// of a new job; the C++ floor does the same through vdContour, vcCadContour and vcCadLayer.
#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocFrame.h"
#include "app/KorvaneDocScript.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "geometry/vdContour.h"
#include "luabindings/luaBindingSupport.h"
#include "scripting/KorvaneScriptInterface.h"
#include "scripting/luaScriptEngine.h"
#include "util/utMessageSink.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The script spells both sizes out as literals, 0 to 9999 and 1 to 9, so a change here needs the
// same change there; the count check after each run catches only a mismatch in the number of
// contours.
constexpr int kContours = 10000;
constexpr int kSpans = 10;

// Set before each script run and cleared before that document is freed; OpenDoc reads it at every
// call, so one registration serves all iterations.
KorvaneCadDoc* g_doc = nullptr;
KorvaneCadDoc* OpenDoc()
{
    return g_doc;
}

// For i = 123, x = 23 * 3 = 69 and y = 1 * 3 = 3; the lines then zigzag through (69.2, 4), (69.4,
// 3) and so on.
const char* const kScript = R"(
local layer = CadDocument().LayerManager:GetActiveLayer()
for i = 0, 9999 do
  local c = Contour(0.001)
  local x, y = (i % 100) * 3, math.floor(i / 100) * 3
  c:AppendPoint(x, y)
  for k = 1, 9 do c:LineTo(x + k * 0.2, y + (k % 2)) end
  layer:AddObject(CreateCadContour(c), false)
end
)";

void BM_ScriptBuildsContours(benchmark::State& state)
{
    utRecordingMessageSink messages;
    utScopedMessageSink sink(&messages);
    KorvaneDocFrame frame;
    KorvaneDocStandInView view;
    luaSetDocumentSource(&OpenDoc);
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<KorvaneCadDoc>(&frame);
        doc->AddView(&view);
        doc->OnNewDocument();
        g_doc = doc.get();
        state.ResumeTiming();
        {
            // Declared before the engine, so it is destroyed after the engine bound to it. The
            // block closes before the pause, so engine start-up and teardown are timed along with
            // the script.
            KorvaneScriptInterface application;
            luaScriptEngine engine;
            engine.BindApplication(&application);
            QString status;
            engine.RunScriptText(status, kScript, false);
            if (status != QLatin1String(kLuaStatusSucceeded))
                state.SkipWithError("the script failed");
        }
        state.PauseTiming();
        if (doc->GetLayerManager()->GetActiveLayer()->GetCount() != kContours)
            state.SkipWithError("the layer misses contours");
        g_doc = nullptr;
        // The view outlives every document, so it is detached before each one goes; the deletion
        // itself is untimed.
        doc->RemoveView(&view);
        doc.reset();
        state.ResumeTiming();
    }
    luaSetDocumentSource(nullptr);
}

void BM_CppBuildsContours(benchmark::State& state)
{
    KorvaneDocFrame frame;
    KorvaneDocStandInView view;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<KorvaneCadDoc>(&frame);
        doc->AddView(&view);
        doc->OnNewDocument();
        state.ResumeTiming();
        vcCadLayer* layer = doc->GetLayerManager()->GetActiveLayer();
        for (int i = 0; i < kContours; ++i) {
            vdContour c(0.001);
            const double x = (i % 100) * 3.0;
            const double y = (i / 100) * 3.0;
            c.AppendPoint(x, y);
            for (int k = 1; k < kSpans; ++k)
                c.LineTo(x + k * 0.2, y + (k % 2));
            // The clone stands for the copy CreateCadContour makes, keeping the work of both sides
            // alike; c itself dies with the iteration.
            layer->AddObject(new vcCadContour(c.Clone()), false);
        }
        state.PauseTiming();
        doc->RemoveView(&view);
        doc.reset();
        // The next iteration begins with a pause, which needs a running timer.
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_ScriptBuildsContours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CppBuildsContours)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
