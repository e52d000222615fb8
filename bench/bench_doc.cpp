// The job document's deletion of the selection: 10,000 of 20,000 contour objects selected and deleted with their
// undo state, against the peer of the same selection taken off its layers one object at a time by a search of the
// layer (vcCadLayerManager::RemoveObject), with the same undo state.
#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocFrame.h"
#include "app/KorvaneDocScript.h"
#include "drawing/umVectorDeleteState.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadObjectList.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kObjects = 20000;

vdContour* Square(double x, double y)
{
    auto* c = new vdContour(-1, 0.001);
    c->AppendPoint(x, y);
    c->LineTo(x + 1, y);
    c->LineTo(x + 1, y + 1);
    c->LineTo(x, y + 1);
    c->LineTo(x, y);
    return c;
}

// A new job holding the contours on its first layer, every other one selected.
std::unique_ptr<KorvaneCadDoc> Job(KorvaneDocFrame& frame, KorvaneDocStandInView& view)
{
    auto doc = std::make_unique<KorvaneCadDoc>(&frame);
    doc->AddView(&view);
    doc->OnNewDocument();
    auto* group = new vdContourGroup(true);
    for (int i = 0; i < kObjects; ++i)
        group->AddTail(Square(2.0 * (i % 200), 2.0 * (i / 200)));
    doc->AddContours(group, false, false, 0, false, nullptr, -1);
    int i = 0;
    vcCadLayer* layer = doc->GetLayerManager()->GetActiveLayer();
    for (POSITION pos = layer->GetObjects().GetHeadPosition(); pos; ++i) {
        vcCadObject* obj = vcCadObjectList::GetNext(pos);
        if (i % 2 == 0)
            doc->GetSelection()->Add(obj, true, true);
    }
    doc->GetSelection()->GroupSelectionFinished();
    return doc;
}

void BM_DeleteSelection(benchmark::State& state)
{
    KorvaneDocFrame frame;
    KorvaneDocStandInView view;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<KorvaneCadDoc> doc = Job(frame, view);
        state.ResumeTiming();
        geBox2 box;
        doc->DeleteSelection(box);
        benchmark::DoNotOptimize(box);
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}

void BM_DeleteSelectionBySearch(benchmark::State& state)
{
    KorvaneDocFrame frame;
    KorvaneDocStandInView view;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<KorvaneCadDoc> doc = Job(frame, view);
        state.ResumeTiming();
        vcSelectionList* selection = doc->GetSelection();
        vcCadObjectList deleted(false);
        for (POSITION pos = selection->GetHeadPosition(); pos;)
            deleted.AddTail(vcCadObjectList::GetNext(pos));
        doc->AddUndoState(new umVectorDeleteState(326, &deleted));
        deleted.RemoveAll();
        while (!selection->IsEmpty()) {
            vcCadObject* obj = selection->RemoveHead();
            if (doc->GetLayerManager()->RemoveObject(obj))
                delete obj;
        }
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_DeleteSelection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteSelectionBySearch)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
