// The outside profile of the generated 2,000-contour sign as the profile form calculates it in a job: a 6 mm end
// mill, 4 passes, 2 holding tabs on every contour (put there by the job's tab operation), arc lead-ins; against
// the floor of polygonising the same contours at the profile's tolerance, and beside it one offset of them by the
// tool radius through the offset engine, and the Voronoi diagram that offset is traced in (the same contours but
// the offset's outer frame, the same options), which takes most of the offset's time: the number of segments it
// gets (lines, Beziers at the site tolerance and the chords of the arcs) is printed beside it.

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneStrategyHost.h"
#include "bench/benchSign.h"
#include "drawing/vcCadLayer.h"
#include "drawing/veEntityGroup.h"
#include "engines/vdGroupOffsetting.h"
#include "engines/vdVoronoiDiagram.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcLeadInOutData.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcProfileParameterData.h"
#include "machining/mcRampingData.h"
#include "machining/mcTabFormData.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "machining/mcToolpathPosData.h"
#include "platform/voronoi/vkDiagram.h"
#include "strategies/ProfileToolpath.h"
#include "strategies/StrategyHost.h"
#include "strategies/ToolpathPosSetup.h"
#include "util/utMessageSink.h"
#include "util/utUnits.h"

#include "bench/benchRatio.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr double kToolRadius = 3.0;
constexpr double kTolerance = 0.01; // the profile's

// The job with the sign's contours as vectors, all selected, two tabs on each, the host installed over it.
struct SignJob
{
    SignJob()
    {
        utSetInMM(true);
        mcGetMaterialBlock() = mcMaterialBlock();
        mcGetMaterialBlock().SetBlock(true, 3000.0, 3000.0, 20.0, BLC, gePoint2(-1000.0, -1000.0), Z_TOP);
        doc = std::make_unique<KorvaneCadDoc>();
        doc->OnNewDocument();
        // The sign as generated: lines, arcs and Beziers.
        auto* group = new vdContourGroup(true);
        for (auto& c : benchMakeSign())
            group->AddTail(c.release());
        doc->AddContours(group, false, false, 0, false, nullptr, -1);
        host.SetCadDoc(doc.get());
        SetStrategyHost(&host);
        for (POSITION pos = doc->GetLayerManager()->GetActiveLayer()->GetObjects().GetHeadPosition(); pos;)
            doc->GetSelection()->Add(doc->GetLayerManager()->GetActiveLayer()->GetObjects().GetNext(pos), true, true);
        doc->AddTabsToSelection(0.0, 2, 2, false);
        GetToolpathPosData(&setup);
    }
    ~SignJob()
    {
        SetStrategyHost(nullptr);
        mcGetToolpathManager().DeleteAllToolpaths();
    }

    utRecordingMessageSink messages;
    utScopedMessageSink scope{&messages};
    std::unique_ptr<KorvaneCadDoc> doc;
    KorvaneStrategyHost host;
    mcToolpathPosData setup;
};

SignJob& Job()
{
    static SignJob job;
    return job;
}

// The contours of the selection (the whole sign) as the calculators receive them.
std::unique_ptr<vdContourGroup> SelectedContours(SignJob& job)
{
    bool flag = false;
    std::unique_ptr<veEntityGroup> selection = job.host.GetDocument()->GetSelectionGroup();
    return job.host.GetDocument()->GetEntityGroupContours(selection.get(), &flag, false);
}

std::unique_ptr<mcTool> EndMill()
{
    mcToolData data;
    data.m_inMM = true;
    data.m_diameter = 2.0 * kToolRadius;
    data.m_stepdown = 3.0;
    data.m_stepover = 2.4;
    data.m_feedRate = 1000;
    data.m_plungeRate = 300;
    data.m_spindleSpeed = 18000;
    return std::make_unique<mcEndMillTool>(data, 0.0, false);
}

void BM_CalculateProfileToolpathOfSign(benchmark::State& state)
{
    SignJob& job = Job();
    const std::unique_ptr<mcTool> tool = EndMill();
    mcProfileParameterData params;
    params.SetName(QStringLiteral("Sign"));
    params.m_profileSide = PROFILE_OUTSIDE;
    params.m_cutDepth = 12.0; // 4 passes of the 3 mm stepdown
    params.m_tolerance = kTolerance;
    params.UseTabs = true;
    params.TabLength = 5.0;
    params.TabThickness = 2.0;
    mcTabFormData tabs;
    mcRampingData ramping;
    mcLeadInOutData leads;
    leads.DoLeadIn = true;
    leads.LeadType = CIRCULAR_LEAD;
    leads.LeadLength = 2.0;
    leads.CircularLeadRadius = 2.0;
    int64_t bytes = 0;
    for (auto _ : state) {
        mcToolpath* toolpath =
            CalculateProfileToolpath(false, params, tabs, ramping, leads, job.setup, tool.get(), nullptr, false);
        if (!toolpath) {
            state.SkipWithError("no toolpath");
            break;
        }
        bytes = toolpath->GetMovesLength();
        state.PauseTiming();
        mcGetToolpathManager().DeleteAllToolpaths();
        state.ResumeTiming();
    }
    state.counters["streamBytes"] = double(bytes);
    state.counters["messages"] = double(job.messages.messages.size());
    if (!job.messages.messages.empty()) // merged offsets of letters closer than the tool: tabs not carried over
        state.SetLabel(job.messages.messages.front().text.left(60).toStdString());
}

void BM_OffsetSignByToolRadius(benchmark::State& state)
{
    SignJob& job = Job();
    const std::unique_ptr<vdContourGroup> contours = SelectedContours(job);
    int count = 0;
    for (auto _ : state) {
        std::unique_ptr<vdContourGroup> offset(vdGroupOffsetting::Offset(*contours, kToolRadius, 0.0, 1, true));
        count = offset ? offset->Count() : 0;
        benchmark::DoNotOptimize(count);
    }
    state.counters["contours"] = double(count);
}

// The diagram alone, as the offset above builds it (containment, arcs as arcs, corners pruned, the material side).
void BM_DiagramOfSign(benchmark::State& state)
{
    SignJob& job = Job();
    const std::unique_ptr<vdContourGroup> contours = SelectedContours(job);
    int segments = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<vdContourGroup> clone(contours->Clone());
        state.ResumeTiming();
        vdVoronoiDiagram diagram(clone.get(), true, InMM(), true, true, true, false, nullptr);
        if (diagram.IsFailed()) {
            state.SkipWithError("no diagram");
            break;
        }
        segments = vkKit().GetNumberOfSegments();
    }
    state.counters["segments"] = double(segments);
}

void BM_PolygoniseSign(benchmark::State& state)
{
    SignJob& job = Job();
    const std::unique_ptr<vdContourGroup> contours = SelectedContours(job);
    std::vector<gePoint2> points;
    int64_t count = 0;
    for (auto _ : state) {
        count = 0;
        for (POSITION pos = contours->GetHeadPosition(); pos;)
            count += vdContourGroup::GetNext(pos)->GetPolygonPoints(points, kTolerance);
        benchmark::DoNotOptimize(points.data());
    }
    state.counters["points"] = double(count);
}

BENCHMARK(BM_CalculateProfileToolpathOfSign)->Unit(benchmark::kSecond)->MinTime(1.0);
BENCHMARK(BM_PolygoniseSign)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffsetSignByToolRadius)->Unit(benchmark::kSecond)->MinTime(1.0);
BENCHMARK(BM_DiagramOfSign)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return benchRunWithRatios(argc, argv,
                              {{"profile of the sign", "BM_CalculateProfileToolpathOfSign", "BM_PolygoniseSign", 8.0},
                               {"offset of the sign", "BM_OffsetSignByToolRadius", "BM_DiagramOfSign", 1.5}});
}
