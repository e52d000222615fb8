// The weld command (32861) on 2,000 overlapping circles (400 letter-sized blobs of five circles in rows) against
// its floor, the polygon clipper's chain of unions of the same flattened polygons alone; and the span restoration
// of the welded outlines alone, whose share of the weld the two give.
#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocCommands.h"
#include "app/KorvaneDocFrame.h"
#include "app/KorvaneDocScript.h"
#include "drawing/vcSelectionList.h"
#include "geometry/gpcHeap.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdSpanEndIndex.h"
#include "machining/mcMaterialBlock.h"
#include "platform/gpc/gpc.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kBlobs = 400;
constexpr int kCirclesPerBlob = 5;
constexpr int kBlobsPerRow = 20;
// Used both to flatten the circles and to restore their arcs, so the restoration searches at the
// same tolerance the chords were made with.
constexpr double kTolerance = 0.01; // 10 x the millimetre units tolerance

// Starts at the leftmost point and comes back to it through two arcs of bulge 1, each a half
// circle, so the first and last points are equal. The caller takes the raw pointer.
vdContour* Circle(double cx, double cy, double r)
{
    auto* c = new vdContour(-1, 0.001);
    c->AppendPoint(cx - r, cy);
    c->ArcTo(gePoint3(cx + r, cy, 0.0), 1.0);
    c->ArcTo(gePoint3(cx - r, cy, 0.0), 1.0);
    return c;
}

// Each blob: five circles of radius 4 along a bent stroke, each overlapping the next; blobs 40 apart in rows.
vdContourGroup* Blobs()
{
    auto* group = new vdContourGroup(true);
    for (int b = 0; b < kBlobs; ++b) {
        const double x = 40.0 * (b % kBlobsPerRow);
        const double y = 40.0 * (b / kBlobsPerRow);
        // Neighbours lie 5 apart in x and 3 in y, about 5.83 between centres and under the 8 of
        // two radii, so they overlap; circles two places apart are 10 apart and don't touch. A
        // blob is 28 wide, so at a pitch of 40 it stays clear of the next.
        for (int i = 0; i < kCirclesPerBlob; ++i)
            group->AddTail(Circle(x + 5.0 * i, y + (i % 2) * 3.0 + (b % 3), 4.0));
    }
    return group;
}

// The document is given pointers to the frame and the view, so both must outlive it: the
// destructor detaches the view and destroys the document while the two members still exist.
class Job
{
public:
    Job()
    {
        mcGetMaterialBlock().SetBlock(true, 1000.0, 1000.0, 10.0, BLC, gePoint2(0.0, 0.0), Z_TOP);
        doc = std::make_unique<KorvaneCadDoc>(&frame);
        doc->AddView(&view);
        doc->OnNewDocument();
        doc->AddContours(Blobs(), false, false, 0, false, nullptr, -1);
        // Has to follow AddContours, since it can select only what the document already holds.
        doc->SelectAllOnSheet(false, false, false);
    }
    ~Job()
    {
        doc->RemoveView(&view);
        doc.reset();
    }
    KorvaneDocFrame frame;
    KorvaneDocStandInView view;
    std::unique_ptr<KorvaneCadDoc> doc;
};

void BM_WeldCommand(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass needs a new job, because the weld changes the document and a second run would
        // start from outlines already welded.
        auto job = std::make_unique<Job>();
        state.ResumeTiming();
        KorvaneExecuteDocCommand(*job->doc, 32861, {}, nullptr);
        state.PauseTiming();
        state.counters["vectors"] = job->doc->GetSelection()->GetCount();
        // Released while the clock is stopped; left to the end of the scope, the teardown would
        // count as weld time.
        job.reset();
        state.ResumeTiming();
    }
}

// The flattened polygons of the circles, in the weld's (reverse) order.
std::vector<gpc_polygon> Flattened()
{
    std::unique_ptr<vdContourGroup> circles(Blobs());
    std::vector<gpc_polygon> polygons;
    std::vector<gePoint2> points;
    for (POSITION pos = circles->GetTailPosition(); pos;) {
        const vdContour* c = vdContourGroup::GetPrev(pos);
        int n = c->GetPolygonPoints(points, kTolerance);
        // The circle's last point repeats its first, while a clipper contour closes itself, so the
        // repeat is dropped to avoid an edge of no length.
        if (n > 1 && points[0].x == points[size_t(n) - 1].x && points[0].y == points[size_t(n) - 1].y)
            --n;
        std::vector<gpc_vertex> v(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            v[size_t(i)] = {points[size_t(i)].x, points[size_t(i)].y};
        gpc_polygon p{0, nullptr, nullptr};
        const gpc_vertex_list list{n, v.data()};
        // The clipper copies the vertices into its own arrays, so v may go at the end of the pass.
        // The vector then holds plain structs pointing to those arrays, and the caller must free
        // each with gpc_free_polygon.
        gpc_add_contour(&p, &list, 0);
        polygons.push_back(p);
    }
    return polygons;
}

gpc_polygon UnionChain(const std::vector<gpc_polygon>& polygons)
{
    gpc_polygon running{0, nullptr, nullptr};
    // The union of the first polygon with itself gives the chain a result with its own storage,
    // leaving the inputs intact for the next run. The list must not be empty.
    gpc_polygon_clip(GPC_UNION, &polygons[0], &polygons[0], &running);
    for (size_t i = 1; i < polygons.size(); ++i)
        gpc_polygon_clip(GPC_UNION, &running, &polygons[i], &running);
    return running;
}

void BM_GpcUnionChainAlone(benchmark::State& state)
{
    std::vector<gpc_polygon> polygons = Flattened();
    for (auto _ : state) {
        gpc_polygon result = UnionChain(polygons);
        state.counters["contours"] = result.num_contours;
        gpc_free_polygon(&result);
    }
    for (gpc_polygon& p : polygons)
        gpc_free_polygon(&p);
}

// Restoring the circles' arcs on the welded outlines (lines through the result's vertices).
void BM_SpanRestorationAlone(benchmark::State& state)
{
    std::vector<gpc_polygon> polygons = Flattened();
    gpc_polygon result = UnionChain(polygons);
    std::vector<std::unique_ptr<vdContour>> lines;
    for (int i = 0; i < result.num_contours; ++i) {
        auto c = std::make_unique<vdContour>(-1, kTolerance / 10.0);
        const gpc_vertex_list& l = result.contour[i];
        for (int k = 0; k < l.num_vertices; ++k) {
            const gpc_vertex& a = l.vertex[k];
            // The index wraps, so the last line runs back to the first vertex: with 4 vertices, k
            // = 3 joins vertex 3 to vertex 0.
            const gpc_vertex& b = l.vertex[(k + 1) % l.num_vertices];
            c->AppendLine(gePoint3(a.x, a.y, 0.0), gePoint3(b.x, b.y, 0.0), NormalLine);
        }
        lines.push_back(std::move(c));
    }
    gpc_free_polygon(&result);
    for (gpc_polygon& p : polygons)
        gpc_free_polygon(&p);
    for (auto _ : state) {
        // The circles and their index are built anew inside the timed loop, so their cost is part
        // of the result.
        vdSpanEndIndex index(Blobs(), true);
        int spans = 0;
        for (const auto& c : lines) {
            std::unique_ptr<vdContour> restored(index.RestoreSourceSpans(c.get(), kTolerance));
            // A null result counts as the outline's own lines.
            spans += restored ? restored->Count() : c->Count();
        }
        state.counters["spans"] = spans;
    }
}

BENCHMARK(BM_WeldCommand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GpcUnionChainAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpanRestorationAlone)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must be set before the QApplication is constructed, which is when Qt picks its platform; a
    // value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
