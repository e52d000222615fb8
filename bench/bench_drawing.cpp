// Benchmarks of selecting by identity: 10,000 of 20,000 drawing objects selected by their UUIDs through an
// identifier set (the sorted lookup table, one Add per object telling a monitor), and deselected one by one the
// same way. The floor is what the lookups alone cost: sorting the same 20,000 UUIDs with std::sort and finding
// each of the 10,000 by binary search.
#include "drawing/vcCadDocument.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcSelectionList.h"
#include "drawing/vcSelectionMonitor.h"
#include "drawing/veEntityGroup.h"
#include "util/utUuid.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr int kObjects = 20000;
constexpr int kSelected = 10000;

class Document : public vcCadDocument
{
public:
    Document()
    {
        // Five layers of 4,000 objects.
        for (int l = 0; l < 5; ++l) {
            auto* layer = new vcCadLayer(QStringLiteral("L%1").arg(l));
            layers.AddLayer(layer, -1);
            for (int i = 0; i < kObjects / 5; ++i) {
                auto* obj = new vcCadObject;
                layer->AddObject(obj, false);
                objects.push_back(obj);
            }
        }
        // Every other object, named in a shuffled order.
        std::vector<vcCadObject*> chosen;
        for (int i = 0; i < kObjects; i += 2)
            chosen.push_back(objects[size_t(i)]);
        std::shuffle(chosen.begin(), chosen.end(), std::mt19937(1963));
        for (vcCadObject* obj : chosen)
            group.AddId(obj->GetId());
        monitor.Attach(&selection);
    }
    ~Document() override { selection.Clear(); }
    vcCadLayerManager* GetLayerManager() override { return &layers; }
    vcSelectionList* GetSelection() override { return &selection; }

    vcCadLayerManager layers;
    vcSelectionList selection;
    std::vector<vcCadObject*> objects;
    veEntityGroup group;
    struct Counter : vcSelectionMonitor
    {
        void ObjectSelected(vcCadObject*) override { ++count; }
        void ObjectDeselected(vcCadObject*) override { ++count; }
        long count = 0;
    } monitor;
};

void BM_SelectInDocument(benchmark::State& state)
{
    Document doc;
    for (auto _ : state) {
        const int selected = doc.group.SelectInDocument(&doc, true);
        state.PauseTiming();
        if (selected != kSelected)
            state.SkipWithError("not every object was selected");
        doc.selection.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSelected);
}
BENCHMARK(BM_SelectInDocument)->Unit(benchmark::kMillisecond);

void BM_DeselectInDocument(benchmark::State& state)
{
    Document doc;
    for (auto _ : state) {
        state.PauseTiming();
        doc.group.SelectInDocument(&doc, true);
        state.ResumeTiming();
        const int deselected = doc.group.SelectInDocument(&doc, false);
        if (deselected != kSelected)
            state.SkipWithError("not every object was deselected");
    }
    state.SetItemsProcessed(state.iterations() * kSelected);
}
BENCHMARK(BM_DeselectInDocument)->Unit(benchmark::kMillisecond);

// Deselecting in another order than the selection's: every removal first finds the object among the members.
void BM_DeselectInObjectOrder(benchmark::State& state)
{
    Document doc;
    veEntityGroup inLayerOrder;
    for (int i = 0; i < kObjects; i += 2)
        inLayerOrder.AddId(doc.objects[size_t(i)]->GetId());
    for (auto _ : state) {
        state.PauseTiming();
        doc.group.SelectInDocument(&doc, true);
        state.ResumeTiming();
        const int deselected = inLayerOrder.SelectInDocument(&doc, false);
        if (deselected != kSelected)
            state.SkipWithError("not every object was deselected");
    }
    state.SetItemsProcessed(state.iterations() * kSelected);
}
BENCHMARK(BM_DeselectInObjectOrder)->Unit(benchmark::kMillisecond);

// The floor: the same UUIDs sorted and searched, nothing selected.
void BM_SortAndSearchFloor(benchmark::State& state)
{
    Document doc;
    std::vector<UUID> all;
    for (const vcCadObject* obj : doc.objects)
        all.push_back(obj->GetId());
    const auto less = [](const UUID& a, const UUID& b) { return utUuidCompare(&a, &b) < 0; };
    for (auto _ : state) {
        std::vector<UUID> sorted = all;
        std::sort(sorted.begin(), sorted.end(), less);
        int found = 0;
        for (const UUID& id : doc.group.GetIds())
            found += std::binary_search(sorted.begin(), sorted.end(), id, less) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kSelected);
}
BENCHMARK(BM_SortAndSearchFloor)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
