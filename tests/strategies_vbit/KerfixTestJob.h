#pragma once
// A job for the V-bit carving tests: a host whose document hands out the contours the test makes as the selection
// (or as the character groups of a selected text), records the previews it is given; a millimetre material block
// of 100 x 100 x `thickness` with Z zero on the surface; tools from their cutting data; and the moves of a toolpath
// (composites walked child by child) as the records the toolpath dump gives.

#include "drawing/veEntityGroup.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcBallNoseTool.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcKerfixParameterData.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcPocketParameterData.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "machining/mcToolpathPosData.h"
#include "machining/mcVBitTool.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/StrategyHost.h"
#include "strategies/ToolpathPosSetup.h"
#include "util/utMessageSink.h"
#include "util/utUnits.h"
#include "util/utUuid.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>
#include <vector>

struct KerfixTestCutting : mcToolData
{
    KerfixTestCutting(double diameter, double stepdown, double stepover)
    {
        m_inMM = true;
        m_diameter = diameter;
        m_stepdown = stepdown;
        m_stepover = stepover;
        m_clearStepover = stepover;
        m_feedRate = 1000;
        m_plungeRate = 300;
        m_spindleSpeed = 18000;
        m_toolNumber = 1;
    }
};

inline std::unique_ptr<mcTool> KerfixTestVBit(double angle, double diameter, double stepdown)
{
    return std::make_unique<mcVBitTool>(angle, KerfixTestCutting(diameter, stepdown, 0.1 * diameter));
}

inline std::unique_ptr<mcTool> KerfixTestEndMill(double diameter, double stepdown = 3.0)
{
    return std::make_unique<mcEndMillTool>(KerfixTestCutting(diameter, stepdown, 0.4 * diameter), 0.0, false);
}

inline vdContour* KerfixTestRectangle(double x0, double y0, double x1, double y1)
{
    auto* c = new vdContour(0, 0.01);
    c->AppendPoint(x0, y0);
    c->LineTo(x1, y0);
    c->LineTo(x1, y1);
    c->LineTo(x0, y1);
    c->LineTo(x0, y0);
    return c;
}

// The job: the contours of `selection` are the selected vectors; with textGroups set, the selection is a text
// whose characters are those groups.
class KerfixTestDocument : public CalculatorDocument
{
public:
    struct Preview
    {
        std::unique_ptr<vdContourGroup> paths;
        UUID id{};
        int kind = -1;
        double width = 0.0;
    };

    std::unique_ptr<veEntityGroup> GetSelectionGroup() override
    {
        auto group = std::make_unique<veEntityGroup>();
        for (int i = 0; i < selection.Count(); ++i) {
            UUID id{};
            utUuidCreate(&id);
            group->AddId(id);
        }
        return group;
    }
    std::unique_ptr<vdContourGroup> GetEntityGroupContours(veEntityGroup*, bool* flag, bool) override
    {
        if (flag)
            *flag = false;
        return std::unique_ptr<vdContourGroup>(selection.Clone());
    }
    void SetToolpathPreview(std::unique_ptr<vdContourGroup> paths, const UUID* id, int kind, double width, bool,
                            bool) override
    {
        Preview p;
        p.paths = std::move(paths);
        p.id = id ? *id : UUID();
        p.kind = kind;
        p.width = width;
        previews.push_back(std::move(p));
    }
    bool GetSelectedTextGroups(std::unique_ptr<vdContourGroupList>& groups) override
    {
        if (textGroups.empty())
            return false;
        groups = std::make_unique<vdContourGroupList>(true);
        for (const auto& g : textGroups)
            groups->AddTail(g->Clone());
        return true;
    }
    bool HasSimulation() override { return simulated; }
    void SimulateToolpath() override
    {
        ++simulations;
        simulated = true;
    }
    bool SelectEntityGroup(veEntityGroup* group) override
    {
        if (group)
            ++selected;
        return group != nullptr;
    }
    const Preview* FindPreview(const UUID& id) const
    {
        for (const Preview& p : previews)
            if (p.id == id)
                return &p;
        return nullptr;
    }

    vdContourGroup selection{true};
    std::vector<std::unique_ptr<vdContourGroup>> textGroups;
    std::vector<Preview> previews;
    int selected = 0;
    bool simulated = false;
    int simulations = 0;
};

class KerfixTestHost : public StrategyHost
{
public:
    CalculatorDocument* GetDocument() override { return &document; }
    void Show3dView() override { ++shown3d; }
    bool IsTimingInfoShown() override { return timing; }
    KerfixTestDocument document;
    int shown3d = 0;
    bool timing = false;
};

// Installs the host and a recording message sink; sets up the job's block and the material setup.
class KerfixTestJob
{
public:
    explicit KerfixTestJob(double thickness = 20.0) : m_sink(&messages)
    {
        utSetInMM(true);
        mcGetToolpathManager().DeleteAllToolpaths();
        mcGetMaterialBlock().SetBlock(true, 100.0, 100.0, thickness, BLC, gePoint2(0.0, 0.0), Z_TOP);
        EnsureToolpathPosData();
        GetToolpathPosData(&setup);
        SetStrategyHost(&host);
    }
    ~KerfixTestJob()
    {
        SetStrategyHost(nullptr);
        mcGetToolpathManager().DeleteAllToolpaths();
    }
    KerfixTestJob(const KerfixTestJob&) = delete;
    KerfixTestJob& operator=(const KerfixTestJob&) = delete;

    void Select(vdContour* contour) { host.document.selection.AddTail(contour); }

    KerfixTestHost host;
    utRecordingMessageSink messages;
    mcToolpathPosData setup;

private:
    utScopedMessageSink m_sink;
};

// One move of a toolpath's stream (composites' children in order).
struct KerfixTestMove
{
    QString type;
    double x0, y0, z0, x1, y1, z1;
};

inline void KerfixTestCollectMoves(const QJsonObject& dump, std::vector<KerfixTestMove>& out)
{
    for (const QJsonValue& child : dump.value(QLatin1String("children")).toArray())
        KerfixTestCollectMoves(child.toObject(), out);
    for (const QJsonValue& r : dump.value(QLatin1String("records")).toArray()) {
        const QJsonObject rec = r.toObject();
        const QJsonArray s = rec.value(QLatin1String("start")).toArray();
        const QJsonArray e = rec.value(QLatin1String("end")).toArray();
        if (s.size() < 3 || e.size() < 3)
            continue;
        out.push_back({rec.value(QLatin1String("type")).toString(), s[0].toDouble(), s[1].toDouble(),
                       s[2].toDouble(), e[0].toDouble(), e[1].toDouble(), e[2].toDouble()});
    }
}

inline std::vector<KerfixTestMove> KerfixTestMoves(const mcToolpath* toolpath)
{
    std::vector<KerfixTestMove> out;
    if (!toolpath)
        return out;
    QJsonObject dump;
    toolpath->Dump(dump);
    KerfixTestCollectMoves(dump, out);
    return out;
}
