// The job's selection of duplicate vectors (command 33002) on 20,000 vectors of which 2,000 are copies, against
// the floor of its work: the duplicate removal of the same gathered group alone. The join form's analysis of 5,000
// open pieces (1,250 squares, each of four lines with small gaps) against the rejoiner alone on the same pieces.
// The array copy form's 20 x 20 block of a 200-object selection (399 pastes of the selection's clipboard block,
// each moved by one transform, in one undo batch) against the floor of 400 clones and transforms of the same
// objects in memory without the clipboard, in the same run: both times in seconds and their ratio.
#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocCommands.h"
#include "app/KorvaneDocFrame.h"
#include "app/KorvaneDocScript.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcSelectionList.h"
#include "forms/ui/BlockCopyFormLogic.h"
#include "forms/ui/JoinForm.h"
#include "geometry/geFunctions.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourRejoiner.h"

#include <QApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int kVectors = 20000;
constexpr int kCopies = 2000;
constexpr int kSquares = 1250;
constexpr int kArrayObjects = 200;
constexpr int kArraySide = 20;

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

// A small rounded tile of eight spans (lines and arcs), as a sign's letters have.
vdContour* Tile(double x, double y)
{
    auto* c = new vdContour(-1, 0.001);
    c->AppendPoint(x + 0.2, y);
    c->LineTo(x + 0.8, y);
    c->ArcTo(gePoint2(x + 1, y + 0.2), 0.414);
    c->LineTo(x + 1, y + 0.8);
    c->ArcTo(gePoint2(x + 0.8, y + 1), 0.414);
    c->LineTo(x + 0.2, y + 1);
    c->ArcTo(gePoint2(x, y + 0.8), 0.414);
    c->LineTo(x, y + 0.2);
    c->ArcTo(gePoint2(x + 0.2, y), 0.414);
    return c;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_ArrayCopy20x20AgainstFloor(benchmark::State& state)
{
    double run = 0.0;
    double floor = 0.0;
    size_t copies = 0;
    for (auto _ : state) {
        auto* tiles = new vdContourGroup(true);
        for (int i = 0; i < kArrayObjects; ++i)
            tiles->AddTail(Tile(1.5 * (i % 20), 1.5 * (i / 20)));
        Job job(tiles);
        job.doc->SelectAllOnSheet(false, false, false);
        BlockCopyFormLogic logic(job.doc.get());
        logic.rectangular = true;
        logic.rows = logic.columns = kArraySide;
        logic.spacingIsGaps = true;
        logic.xSpacing = logic.ySpacing = 1.0;
        auto start = std::chrono::steady_clock::now();
        const BlockCopyFormLogic::Run result = logic.Copy(nullptr);
        const double runSeconds = Seconds(start);
        copies = result.copies.size();

        // The floor: every copy of every selected object cloned and moved, nothing else.
        std::vector<vcCadObject*> selected;
        for (POSITION pos = job.doc->GetSelection()->GetHeadPosition(); pos && selected.size() < kArrayObjects;)
            selected.push_back(vcCadObjectList::GetNext(pos));
        std::vector<std::unique_ptr<vcCadObject>> made;
        made.reserve(size_t(kArraySide * kArraySide * kArrayObjects));
        start = std::chrono::steady_clock::now();
        for (int k = 0; k < kArraySide * kArraySide; ++k) {
            const geMatrix3 m = TranslationMatrix2D(geVector2(31.0 * (k % kArraySide), 16.0 * (k / kArraySide)));
            for (vcCadObject* obj : selected) {
                made.emplace_back(obj->Clone());
                made.back()->Transform(m);
            }
        }
        const double floorSeconds = Seconds(start);
        benchmark::DoNotOptimize(made.data());
        state.SetIterationTime(runSeconds);
        run += runSeconds;
        floor += floorSeconds;
    }
    const double n = double(state.iterations());
    state.counters["run_s"] = run / n;
    state.counters["floor_s"] = floor / n;
    state.counters["ratio"] = run / floor;
    state.counters["copies"] = double(copies);
}

BENCHMARK(BM_SelectDuplicateVectors)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteDuplicateContoursAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinFormAnalysis)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RejoinAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrayCopy20x20AgainstFloor)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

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
