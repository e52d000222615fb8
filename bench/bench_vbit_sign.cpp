// V-bit carving of a sign as the V-bit carving form calculates it in a job, without its messages and without a
// preview: the glyph sign, "Welcome to", "The Smith Family" and "Est. 1987" (35 characters), as text blocks of
// DejaVu Serif at a cap height of 37.6 mm, selected alone, so that every character is carved from a Voronoi diagram of
// its own; a 60-degree V-bit of 12.7 mm (stepdown 3, stepover 2.54, clearance stepover 5.08). Again with a flat depth
// of 3 cleared by a 6 mm end mill, the V-bit's stepdown 1 (the end mill fits none of the letters' flat areas at that
// depth: message 272 each time, the flat bottom cleared by the V-bit's band passes; counter "parts" says how many
// toolpaths were published, counter "moves" is a hash of the carving's moves). The floor: the Voronoi diagrams of the
// same character groups alone, as the calculator builds them, one after the other; the carving's ratio to it is
// printed at the end.

#include "benchCalculatorJob.h"
#include "benchRatio.h"

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneStrategyHost.h"
#include "drawing/txtBlock.h"
#include "drawing/txtTtfFont.h"
#include "drawing/vcCadLayer.h"
#include "engines/vdVoronoiDiagram.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcKerfixParameterData.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcPocketParameterData.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "machining/mcToolpathPosData.h"
#include "machining/mcVBitTool.h"
#include "strategies/KerfixToolpath.h"
#include "strategies/StrategyHost.h"
#include "strategies/ToolpathPosSetup.h"
#include "util/utMessageSink.h"
#include "util/utUnits.h"
#include "util/utUuid.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

const char* const kSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
constexpr double kLetterHeight = 37.6;
const char* const kLines[] = {"Welcome to", "The Smith Family", "Est. 1987"};

// The carving's moves as JSON without the toolpaths' UUIDs (new on every run); written to the file named by
// KFX_VBIT_SIGN_DUMP when it is set, so that two builds' moves can be compared byte for byte.
QByteArray MovesText(const mcToolpath& toolpath, const char* name)
{
    QJsonObject dump;
    toolpath.Dump(dump);
    QByteArray text = QJsonDocument(dump).toJson(QJsonDocument::Compact);
    static const QRegularExpression uuid(QStringLiteral("\"[A-Za-z]*[uU]uid\":\"[^\"]*\",?"));
    text = QString::fromUtf8(text).remove(uuid).toUtf8();
    if (const char* path = std::getenv("KFX_VBIT_SIGN_DUMP")) {
        QFile file(QString::fromLocal8Bit(path) + QString::fromLatin1(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    }
    return text;
}

// A 32-bit FNV-1a hash of the moves, exact in a counter.
double MovesHash(const QByteArray& text)
{
    uint32_t hash = 2166136261u;
    for (const char c : text)
        hash = (hash ^ uint8_t(c)) * 16777619u;
    return double(hash);
}

// The job with the sign's three text blocks, all selected, the host installed over it.
struct SignJob
{
    SignJob()
    {
        utSetInMM(true);
        mcGetMaterialBlock() = mcMaterialBlock();
        mcGetMaterialBlock().SetBlock(true, 800.0, 300.0, 20.0, BLC, gePoint2(0.0, 0.0), Z_TOP);
        txtLogFont face;
        face.lfFaceName = QString::fromLatin1(kSerif);
        font = std::make_unique<txtTtfFont>(face);
        if (font->IsInvalid())
            return;
        doc = std::make_unique<KorvaneCadDoc>();
        doc->OnNewDocument();
        vcCadLayer* layer = doc->GetLayerManager()->GetActiveLayer();
        double y = 220.0;
        for (const char* line : kLines) {
            auto* block = new txtBlock(QString::fromLatin1(line), font.get(), 0.0, 0.0, geVector2(1.0, 0.0), false);
            block->PlaceAtPoint(kLetterHeight, gePoint2(20.0, y), 0);
            layer->AddObject(block, true);
            doc->GetSelection()->Add(block, true, true);
            y -= 70.0;
        }
        host.SetCadDoc(doc.get());
        SetStrategyHost(&host);
        GetToolpathPosData(&setup);
    }
    ~SignJob()
    {
        SetStrategyHost(nullptr);
        mcGetToolpathManager().DeleteAllToolpaths();
    }
    bool Ready(benchmark::State& state)
    {
        if (!doc) {
            state.SkipWithError("DejaVu Serif is not installed");
            return false;
        }
        return true;
    }

    utRecordingMessageSink messages;
    utScopedMessageSink scope{&messages};
    std::unique_ptr<txtTtfFont> font;
    std::unique_ptr<KorvaneCadDoc> doc;
    KorvaneStrategyHost host;
    mcToolpathPosData setup;
};

void Carve(benchmark::State& state, bool flatBottom)
{
    SignJob job;
    if (!job.Ready(state))
        return;
    mcVBitTool vbit(60.0, benchCuttingData(12.7, flatBottom ? 1.0 : 3.0, 2.54, 5.08));
    mcEndMillTool mill(benchCuttingData(6.0, 3.0, 2.4, 2.4), 0.0, false);
    int parts = 0;
    double moves = 0.0;
    for (auto _ : state) {
        mcKerfixParameterData carving;
        mcPocketParameterData flat;
        carving.Name = QStringLiteral("Sign");
        utUuidCreate(&carving.AssociationUUID);
        carving.DoFlatBottom = flatBottom;
        carving.FlatDepth = 3.0;
        carving.UseAreaClearTool = flatBottom;
        const mcTool* clearing =
            PrepareKerfixCalculation(carving, flat, job.setup, &vbit, flatBottom ? &mill : nullptr);
        mcToolpath* result =
            CalculateKerfixToolpath(false, carving, flat, job.setup, &vbit, clearing, nullptr, false, 0);
        if (!result) {
            state.SkipWithError("the sign gave no toolpath");
            return;
        }
        state.PauseTiming();
        parts = mcGetToolpathManager().GetCount();
        moves = MovesHash(MovesText(*result, flatBottom ? "flat" : "plain"));
        mcGetToolpathManager().DeleteAllToolpaths();
        state.ResumeTiming();
    }
    state.counters["parts"] = parts;
    state.counters["moves"] = moves;
    state.counters["messages"] = double(job.messages.messages.size());
}

void BM_KerfixSign(benchmark::State& state)
{
    Carve(state, false);
}
BENCHMARK(BM_KerfixSign)->Unit(benchmark::kSecond)->Iterations(3);

void BM_KerfixSignFlatBottom(benchmark::State& state)
{
    Carve(state, true);
}
BENCHMARK(BM_KerfixSignFlatBottom)->Unit(benchmark::kSecond)->Iterations(3);

// The floor: one diagram per character group, with the options the calculator uses.
void BM_VoronoiOfSignGroups(benchmark::State& state)
{
    SignJob job;
    if (!job.Ready(state))
        return;
    bool textOnly = false;
    std::unique_ptr<vdContourGroupList> groups = BuildKerfixTextGroups(&textOnly);
    if (!groups || !textOnly) {
        state.SkipWithError("the sign gave no character groups");
        return;
    }
    for (auto _ : state) {
        for (POSITION pos = groups->GetHeadPosition(); pos;) {
            vdContourGroup* group = vdContourGroupList::GetNext(pos);
            vdVoronoiDiagram diagram(group, true, true, true, true, true, false, nullptr);
            benchmark::DoNotOptimize(diagram.GetMaxClearance());
        }
    }
    state.counters["groups"] = groups->Count();
}
BENCHMARK(BM_VoronoiOfSignGroups)->Unit(benchmark::kSecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return benchRunWithRatios(argc, argv,
                              {{"V-bit carving of the glyph sign", "BM_KerfixSign", "BM_VoronoiOfSignGroups", 1.1}});
}
