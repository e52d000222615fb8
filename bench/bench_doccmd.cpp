// The job's selection of duplicate vectors (command 33002) on 20,000 vectors of which 2,000 are copies, against
// the floor of its work: the duplicate removal of the same gathered group alone. The join form's analysis of 5,000
// open pieces (1,250 squares, each of four lines with small gaps) against the rejoiner alone on the same pieces.
#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocCommands.h"
#include "app/KorvaneDocFrame.h"
#include "app/KorvaneDocScript.h"
#include "drawing/vcSelectionList.h"
#include "forms/ui/JoinForm.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourRejoiner.h"

#include <QApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kVectors = 20000;
constexpr int kCopies = 2000;
constexpr int kSquares = 1250;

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

vdContour* Piece(double x0, double y0, double x1, double y1)
{
    auto* c = new vdContour(-1, 0.001);
    c->AppendPoint(x0, y0);
    c->LineTo(x1, y1);
    return c;
}

// The four sides of a square with gaps of 0.004 at three corners.
void AddPieces(vdContourGroup& group, double x, double y)
{
    group.AddTail(Piece(x, y, x + 1, y));
    group.AddTail(Piece(x + 1.004, y, x + 1, y + 1));
    group.AddTail(Piece(x + 1, y + 1.004, x, y + 1));
    group.AddTail(Piece(x, y + 1.004, x, y + 0.003));
}

class Job
{
public:
    explicit Job(vdContourGroup* contours)
    {
        doc = std::make_unique<KorvaneCadDoc>(&frame);
        doc->AddView(&view);
        doc->OnNewDocument();
        doc->AddContours(contours, false, false, 0, false, nullptr, -1);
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

vdContourGroup* WithCopies()
{
    auto* group = new vdContourGroup(true);
    for (int i = 0; i < kVectors - kCopies; ++i)
        group->AddTail(Square(2.0 * (i % 150), 2.0 * (i / 150)));
    for (int i = 0; i < kCopies; ++i)
        group->AddTail(Square(2.0 * (i * 7 % 150), 2.0 * (i * 7 / 150)));
    return group;
}

void BM_SelectDuplicateVectors(benchmark::State& state)
{
    Job job(WithCopies());
    for (auto _ : state) {
        KorvaneExecuteDocCommand(*job.doc, 33002, {}, nullptr);
        benchmark::DoNotOptimize(job.doc->GetSelection()->GetCount());
    }
}

void BM_DeleteDuplicateContoursAlone(benchmark::State& state)
{
    Job job(WithCopies());
    job.doc->SelectAllOnSheet(false, false, false);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<vdContourGroup> gathered(job.doc->GetSelectedContours(nullptr));
        state.ResumeTiming();
        benchmark::DoNotOptimize(gathered->DeleteDuplicateContours(KorvaneCadDoc::kDuplicateToleranceMM));
        state.PauseTiming();
        gathered.reset();
        state.ResumeTiming();
    }
}

vdContourGroup* Pieces()
{
    auto* group = new vdContourGroup(true);
    for (int i = 0; i < kSquares; ++i)
        AddPieces(*group, 2.0 * (i % 50), 2.0 * (i / 50));
    return group;
}

void BM_JoinFormAnalysis(benchmark::State& state)
{
    Job job(Pieces());
    job.doc->SelectAllOnSheet(false, false, false);
    JoinForm form(job.doc.get());
    form.Create(JoinForm::kTemplateId, nullptr);
    for (auto _ : state) {
        form.Analyse();
        benchmark::DoNotOptimize(form.JoinButton());
    }
}

void BM_RejoinAlone(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<vdContourGroup> pieces(Pieces());
        auto rejoiner = std::make_unique<vdContourRejoiner>();
        while (!pieces->IsEmpty())
            rejoiner->AddContour(pieces->RemoveHead());
        state.ResumeTiming();
        rejoiner->Rejoin(0.01, true, nullptr, false);
        benchmark::DoNotOptimize(rejoiner->GetNumberOfClosedContours());
        state.PauseTiming();
        rejoiner.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_SelectDuplicateVectors)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteDuplicateContoursAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinFormAnalysis)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RejoinAlone)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
