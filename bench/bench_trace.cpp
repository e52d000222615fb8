// Bitmap tracing of the generated bitmaps of discs, rings and letter-like blobs: TraceColour and then
// TraceBoundaryCurve of every boundary (all curve stages, corner limit 1, pixel tolerance 0.2), against one
// potrace_trace of the whole bitmap with the same settings, in the same run. Counters: boundaries (paths) and the
// segments of the result.

#include "bench/benchTraceGenerator.h"
#include "geometry/vdContour.h"
#include "io/ImgBoundaryTracer.h"
#include "io/imgIndexedImage.h"
#include "io/imgTraceCurve.h"

#include <benchmark/benchmark.h>
#include <potracelib.h>

#include <map>
#include <memory>

namespace {

// Both tracers get these two values; changing them for one alone would make the times and segment
// counts incomparable.
constexpr double kCornerLimit = 1.0;
constexpr double kPixelTolerance = 0.2;
constexpr int kWordBits = static_cast<int>(sizeof(potrace_word) * 8);

// Each size is generated once, so both benchmarks trace the same pixels. The returned reference
// stays valid when another size is added, because a std::map does not move its elements.
const std::vector<unsigned char>& Pixels(int size)
{
    static std::map<int, std::vector<unsigned char>> cache;
    auto it = cache.find(size);
    if (it == cache.end())
        it = cache.emplace(size, benchTracePixels(size)).first;
    return it->second;
}

void BM_TraceColourAndCurves(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    const std::vector<unsigned char>& pixels = Pixels(size);
    imgIndexedImage image(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.SetPixel(x, y, pixels[static_cast<size_t>(y) * size + x]);
    // These settings are not passed to the tracer, so they have to be made before the first curve
    // is traced.
    SetTraceCornerLimit(kCornerLimit);
    SetTracePixelTolerance(kPixelTolerance);
    long long boundaries = 0, segments = 0;
    for (auto _ : state) {
        // Reset in each pass, so the counters describe one trace and not the sum of all passes.
        boundaries = segments = 0;
        ImgBoundaryTracer tracer(&image, false, false); // the trace restores the pixels it marks
        std::unique_ptr<ImageBoundaryList> list(tracer.TraceColour(1, 0.0, nullptr));
        if (!list) {
            state.SkipWithError("nothing traced");
            return;
        }
        for (const imgBoundary* b : *list) {
            // A boundary that gives no contour still counts as a boundary, with 0 segments.
            std::unique_ptr<vdContour> c(TraceBoundaryCurve(*b, true, true, true, true));
            ++boundaries;
            segments += c ? c->Count() : 0;
        }
    }
    state.counters["boundaries"] = double(boundaries);
    state.counters["segments"] = double(segments);
}
BENCHMARK(BM_TraceColourAndCurves)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PotraceWhole(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    const std::vector<unsigned char>& pixels = Pixels(size);
    // Words per row, rounded up: with 64-bit words 2000 pixels need (2000 + 63) / 64 = 32 words,
    // and 4000 need 63.
    const int dy = (size + kWordBits - 1) / kWordBits;
    std::vector<potrace_word> words(static_cast<size_t>(dy) * size, 0);
    // Potrace expects the leftmost pixel in a word's highest bit: with 64-bit words x = 0 is bit
    // 63 of word 0, and x = 65 is bit 62 of word 1. Only set pixels are written, so the unused
    // bits at a row's end stay zero.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (pixels[static_cast<size_t>(y) * size + x])
                words[static_cast<size_t>(y) * dy + x / kWordBits] |= potrace_word(1)
                                                                      << (kWordBits - 1 - x % kWordBits);
    // The bitmap only points into `words`, which must stay alive and unresized while tracing.
    potrace_bitmap_t bitmap{size, size, dy, words.data()};
    // Starting from potrace's defaults fills the fields that are not set below.
    std::unique_ptr<potrace_param_t, void (*)(potrace_param_t*)> param(potrace_param_default(), potrace_param_free);
    // No speckle is dropped, however small, so the path count covers them all.
    param->turdsize = 0;
    param->alphamax = kCornerLimit;
    // The tolerance below takes effect only with curve optimisation on.
    param->opticurve = 1;
    param->opttolerance = kPixelTolerance;
    long long paths = 0, segments = 0;
    for (auto _ : state) {
        std::unique_ptr<potrace_state_t, void (*)(potrace_state_t*)> traced(potrace_trace(param.get(), &bitmap),
                                                                            potrace_state_free);
        // Potrace can return a state whose trace is incomplete, so a non-null pointer is not
        // enough.
        if (!traced || traced->status != POTRACE_STATUS_OK) {
            state.SkipWithError("potrace failed");
            return;
        }
        paths = segments = 0;
        // `next` links all paths in one flat list, holes included, so the tree need not be walked.
        for (const potrace_path_t* p = traced->plist; p; p = p->next) {
            ++paths;
            // A corner counts as one segment here, although it draws two straight lines.
            segments += p->curve.n;
        }
    }
    state.counters["boundaries"] = double(paths);
    state.counters["segments"] = double(segments);
}
BENCHMARK(BM_PotraceWhole)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
