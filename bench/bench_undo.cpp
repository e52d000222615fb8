// Undo and redo of deleting 10,000 of 20,000 contour objects, against the floor of writing the same contours
// into a memory archive and reading them back (what the snapshots of the undo states must do at least).
#include "drawing/umUndoRedoManager.h"
#include "drawing/umVectorDeleteState.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadDocument.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObjectList.h"
#include "drawing/vcSelectionList.h"
#include "geometry/vdContour.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwFile.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kObjects = 20000;
// Has to stay half of kObjects: Build picks the even indices, 10,000 of 20,000, and both
// benchmarks work out their item rate from this constant.
constexpr int kDeleted = 10000;

// The smallest document the undo manager can work on: it owns its layers and selection and hands
// them out through the two overrides.
class BenchDocument : public vcCadDocument
{
public:
    vcCadLayerManager* GetLayerManager() override { return &layers; }
    vcSelectionList* GetSelection() override { return &selection; }
    vcCadLayerManager layers;
    vcSelectionList selection;
};

vcCadContour* Square(double x, double y)
{
    auto* c = new vdContour(-1, 0.001);
    c->AppendPoint(x, y);
    c->LineTo(x + 1, y);
    c->LineTo(x + 1, y + 1);
    c->LineTo(x, y + 1);
    // Back to the first point, which closes the square.
    c->LineTo(x, y);
    return new vcCadContour(c);
}

// The drawing, and a non-owning list of every other object.
void Build(BenchDocument& doc, vcCadObjectList& half)
{
    auto* layer = new vcCadLayer(QStringLiteral("Cut"));
    doc.layers.AddLayer(layer, -1);
    for (int i = 0; i < kObjects; ++i) {
        // Unit squares on a pitch of 2, 200 to a row, so none touch: i = 201 lands at (2, 2), the
        // last one at (398, 198).
        vcCadContour* c = Square(2.0 * (i % 200), 2.0 * (i / 200));
        layer->AddObject(c, false);
        if (i % 2 == 0)
            half.AddTail(c);
    }
}

void BM_UndoRedoDelete(benchmark::State& state)
{
    BenchDocument doc;
    vcCadObjectList half(false);
    Build(doc, half);
    umUndoRedoManager manager;
    // Made while the objects are still in the layer and the list is still full; both are emptied
    // below.
    manager.AddState(new umVectorDeleteState(326, &half));
    for (POSITION pos = half.GetHeadPosition(); pos;)
        doc.layers.RemoveObject(vcCadObjectList::GetNext(pos));
    // The list takes over the objects just removed from the document, so that emptying it frees
    // them and undo must rebuild them from the state.
    half.SetOwning(true);
    half.RemoveAll();
    for (auto _ : state) {
        // Undo goes first because the objects are already gone; redo deletes them again, so each
        // iteration starts from the same drawing.
        if (!manager.Undo(&doc) || !manager.Redo(&doc))
            state.SkipWithError("undo or redo failed");
    }
    // An undo and redo pair counts as 10,000 items, not 20,000.
    state.SetItemsProcessed(state.iterations() * kDeleted);
    state.counters["bytes"] = double(manager.GetTotalMemorySize());
}
BENCHMARK(BM_UndoRedoDelete)->Unit(benchmark::kMillisecond);

void BM_FloorArchiveRoundTrip(benchmark::State& state)
{
    BenchDocument doc;
    vcCadObjectList half(false);
    // Nothing is removed here; the list borrows objects that stay in the document.
    Build(doc, half);
    for (auto _ : state) {
        fwMemFile file;
        {
            // The storing archive is closed and destroyed before the file is rewound for loading.
            fwArchive ar(&file, fwArchive::store);
            ar.WriteObject(&half);
            ar.Close();
        }
        file.SeekToBegin();
        fwArchive ar(&file, fwArchive::load);
        std::unique_ptr<vcCadObjectList> back(ar.ReadObjectOf<vcCadObjectList>());
        benchmark::DoNotOptimize(back.get());
    }
    state.SetItemsProcessed(state.iterations() * kDeleted);
}
BENCHMARK(BM_FloorArchiveRoundTrip)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
