// Plate production: a run of 1,000 records on a 50-object template with 4 x 5 plates a sheet (50 sheets, no
// toolpaths), through the dialog's "Calcular", against the floor of 1,000 memory-archive round trips of the same
// template alone (the copy every plate needs).
#include "app/KorvaneCadDoc.h"
#include "app/KorvaneDocFrame.h"
#include "app/KorvaneDocScript.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadObjectList.h"
#include "drawing/vcSelectionList.h"
#include "forms/ui/uiPlateProductionDialog.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwFile.h"
#include "util/utMessageSink.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// With 4 x 5 = 20 plates a sheet, the 1,000 records below fill exactly 50 sheets, so no sheet is
// part-filled.
constexpr int kTemplateObjects = 50;
constexpr int kRecords = 1000;

// Traces a unit square with its lower left corner at (x, y). The fourth LineTo returns to the
// first point, so the outline closes on itself.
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

// A new job with the 50 template squares, all selected.
std::unique_ptr<KorvaneCadDoc> Job(KorvaneDocFrame& frame, KorvaneDocStandInView& view)
{
    auto doc = std::make_unique<KorvaneCadDoc>(&frame);
    doc->AddView(&view);
    doc->OnNewDocument();
    auto* group = new vdContourGroup(true);
    // Ten columns by five rows at a pitch of 2, which leaves a gap of 1 between the unit squares:
    // i = 37 lands at (14, 6).
    for (int i = 0; i < kTemplateObjects; ++i)
        group->AddTail(Square(2.0 * (i % 10), 2.0 * (i / 10)));
    doc->AddContours(group, false, false, 0, false, nullptr, -1);
    vcCadLayer* layer = doc->GetLayerManager()->GetActiveLayer();
    for (POSITION pos = layer->GetObjects().GetHeadPosition(); pos;)
        doc->GetSelection()->Add(vcCadObjectList::GetNext(pos), true, true);
    doc->GetSelection()->GroupSelectionFinished();
    return doc;
}

// One record per line, "r0" to "r999", each ended by a newline.
QString Records()
{
    QString text;
    for (int i = 0; i < kRecords; ++i)
        text += QStringLiteral("r%1\n").arg(i);
    return text;
}

void BM_PlateRun(benchmark::State& state)
{
    utRecordingMessageSink messages;
    utScopedMessageSink sink(&messages);
    KorvaneDocFrame frame;
    KorvaneDocStandInView view;
    const QString records = Records();
    for (auto _ : state) {
        // Building the job and filling in the dialog stay off the clock; only Calculate() is
        // timed.
        state.PauseTiming();
        std::unique_ptr<KorvaneCadDoc> doc = Job(frame, view);
        auto dialog = std::make_unique<uiPlateProductionDialog>(doc.get());
        dialog->Create(uiPlateProductionDialog::IDD, nullptr);
        qobject_cast<QPlainTextEdit*>(dialog->GetDlgItem(uiPlateProductionDialog::IDC_DATA))->setPlainText(records);
        // click() emits clicked() as a user's click does, which setChecked() would not. The test
        // keeps a box that is already clear from being switched on.
        if (auto* box = qobject_cast<QCheckBox*>(dialog->GetDlgItem(uiPlateProductionDialog::IDC_AUTO_CALCULATE));
            box->isChecked())
            box->click();
        qobject_cast<QLineEdit*>(dialog->GetDlgItem(uiPlateProductionDialog::IDC_PLATES_X))->setText("4");
        qobject_cast<QLineEdit*>(dialog->GetDlgItem(uiPlateProductionDialog::IDC_PLATES_Y))->setText("5");
        state.ResumeTiming();
        dialog->Calculate();
        state.PauseTiming();
        if (!dialog->HasRun())
            state.SkipWithError("the run made nothing");
        // The dialog was given the document's pointer, so it goes first. The view outlives each
        // document and serves the next one, so it is detached before the document is destroyed.
        dialog->DestroyWindow();
        dialog.reset();
        doc->RemoveView(&view);
        doc.reset();
        state.ResumeTiming();
    }
}

void BM_TemplateRoundTrips(benchmark::State& state)
{
    KorvaneDocFrame frame;
    KorvaneDocStandInView view;
    std::unique_ptr<KorvaneCadDoc> doc = Job(frame, view);
    vcCadObjectList templateList(false);
    for (POSITION pos = doc->GetSelection()->GetHeadPosition(); pos;)
        templateList.AddTail(vcCadObjectList::GetNext(pos));
    for (auto _ : state) {
        // One round trip per record, so an iteration here compares directly with one Calculate()
        // in BM_PlateRun.
        for (int i = 0; i < kRecords; ++i) {
            fwMemFile memory;
            {
                // The inner scope closes and destroys the storing archive before the memory is
                // rewound and a second archive reads it from the start.
                fwArchive ar(&memory, fwArchive::store);
                ar.WriteObject(&templateList);
                ar.Close();
            }
            memory.SeekToBegin();
            fwArchive ar(&memory, fwArchive::load);
            // The copy is freed at the end of each pass, so its destruction counts towards the
            // floor too.
            std::unique_ptr<fwObject> copy(ar.ReadObject(fwObject::ThisClass()));
            ar.Abort();
            benchmark::DoNotOptimize(copy.get());
        }
    }
    doc->RemoveView(&view);
}

} // namespace

BENCHMARK(BM_PlateRun)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TemplateRoundTrips)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this must come first; the
    // run then needs no display. The dialog's widgets need the application object, which must
    // exist before any benchmark runs.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
