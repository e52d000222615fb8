// A full redraw of the 2D view: 5,000 contours of 200 spans (lines, arcs and Beziers) painted into an offscreen
// 1920 x 1080 frame through the view's paint (background, axes, grid, objects polygonised at the view's scale,
// guides), against the floor: a plain QPainter loop drawing the same contours, already polygonised, into an
// image of the same size. Also a small pan, which shifts the frame and repaints two strips.

#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "geometry/vdContour.h"
#include "view2d/vcStandInDocument.h"

#include <QImage>
#include <QPainter>

#include "bench/benchRatio.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kContours = 5000;
constexpr int kSpans = 200;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A closed ring of spans around a centre, in turn a line, an arc and a Bezier.
vdContour* MakeContour(double cx, double cy, double r)
{
    auto* c = new vdContour();
    const double step = 2.0 * M_PI / kSpans;
    auto at = [&](int i, double f) {
        const double a = i * step;
        return gePoint2(cx + r * f * std::cos(a), cy + r * f * std::sin(a));
    };
    c->MoveTo(gePoint3(at(0, 1.0), 0.0));
    for (int i = 1; i <= kSpans; ++i) {
        const gePoint2 to = at(i % kSpans, (i % 2) ? 0.9 : 1.0);
        switch (i % 3) {
        case 0: c->LineTo(to); break;
        case 1: c->ArcTo(to, 0.2); break;
        default: c->BezierTo(to, at(i - 1, 1.1), at(i, 0.8)); break;
        }
    }
    return c;
}

struct Scene
{
    Scene()
    {
        doc.SetJobBounds(geBox2(gePoint2(0, 0), gePoint2(1000, 560)));
        vcCadLayer* layer = doc.GetLayerManager()->GetActiveLayer();
        const int perRow = 100;
        for (int i = 0; i < kContours; ++i) {
            const double cx = 5.0 + (i % perRow) * 10.0;
            const double cy = 5.0 + (i / perRow) * 11.0;
            layer->AddObject(new vcCadContour(MakeContour(cx, cy, 4.5)), true);
        }
        doc.GetGuideManager()->AddGuide(new vcGuideLine(500, 0, 90));
        view.SetDocument(&doc);
        view.SetClientSize(kWidth, kHeight);
        view.Mapping().SetJobBox(doc.GetJobBounds());
        view.ZoomToBox(doc.GetJobBounds(), 0.05);
        // The floor's input: the same contours, polygonised at the view's drawing tolerance, as pixels.
        const double tol = 0.25 * view.GetPickRadius() / view.GetScale();
        std::vector<gePoint2> points;
        for (POSITION pos = layer->GetObjects().GetHeadPosition(); pos;) {
            auto* obj = static_cast<vcCadContour*>(vcCadObjectList::GetNext(pos));
            const int n = obj->GetContour()->GetPolygonPoints(points, tol);
            std::vector<QPoint> pixels(static_cast<size_t>(n));
            for (int k = 0; k < n; ++k)
                pixels[size_t(k)] = view.WorldToScreen(points[size_t(k)]);
            polylines.push_back(std::move(pixels));
        }
    }
    vcStandInDocument doc;
    vcCadViewFrame view;
    std::vector<std::vector<QPoint>> polylines;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BM_ViewFullRedraw(benchmark::State& state)
{
    Scene& s = TheScene();
    for (auto _ : state) {
        s.view.Paint();
        benchmark::DoNotOptimize(s.view.Frame().constBits());
    }
    state.counters["contours"] = kContours;
}
BENCHMARK(BM_ViewFullRedraw)->Unit(benchmark::kMillisecond);

void BM_FloorPlainQPainter(benchmark::State& state)
{
    Scene& s = TheScene();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        p.setPen(QPen(Qt::black, 1));
        for (const auto& line : s.polylines)
            p.drawPolyline(line.data(), int(line.size()));
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_FloorPlainQPainter)->Unit(benchmark::kMillisecond);

void BM_ViewSmallPan(benchmark::State& state)
{
    Scene& s = TheScene();
    const double d = 20.0 / s.view.GetScale(); // 20 pixels
    bool back = false;
    for (auto _ : state) {
        const gePoint2 a(0, 0);
        const gePoint2 b(back ? -d : d, 0);
        s.view.PanBy(a, b);
        back = !back;
        benchmark::DoNotOptimize(s.view.Frame().constBits());
    }
}
BENCHMARK(BM_ViewSmallPan)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchRunWithRatios(argc, argv, {{"full 2D redraw", "BM_ViewFullRedraw", "BM_FloorPlainQPainter", 1.5}});
}
