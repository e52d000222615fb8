#pragma once
// The profile calculator's test job: a host over a document that hands out the contours a test makes as the
// selection, answers whether the selection holds tabs, records every tab transfer it is asked for (and may refuse
// it) and every preview; a millimetre block with Z zero on the surface; the moves of a toolpath read back from its
// stream. Tools come from the pocket tests' helpers.

#include "drawing/veEntityGroup.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcMoveRecord.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/StrategyHost.h"
#include "strategies/ToolpathPosSetup.h"
#include "tests/strategies_pocket/PocketTestJob.h"
#include "util/utMessageSink.h"
#include "util/utUnits.h"
#include "util/utUuid.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

// Tools as the pocket tests make them (millimetres, stepover 1 unless given).
inline std::unique_ptr<mcTool> ProfileEndMill(double diameter, double stepdown = 3.0, double stepover = 1.0)
{
    return PocketTestEndMill(diameter, stepdown, stepover);
}

// A polygon through the points (closed back to the first with `close`), tolerance 0.001, with a new UUID as a
// gathered vector has.
inline vdContour* ProfilePolygon(std::initializer_list<std::pair<double, double>> points, bool close = true)
{
    auto* c = new vdContour(0, 0.001);
    bool first = true;
    for (const auto& p : points) {
        if (first)
            c->AppendPoint(p.first, p.second);
        else
            c->LineTo(p.first, p.second, 0.0);
        first = false;
    }
    if (close)
        c->LineTo(points.begin()->first, points.begin()->second, 0.0);
    UUID id;
    utUuidCreate(&id);
    c->SetUUID(id);
    return c;
}

inline vdContour* ProfileSquare(double x, double y, double size)
{
    return ProfilePolygon({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}});
}

// The pocket tests' document that also holds tabs (or not) and records the tab transfers and start markers.
class ProfileTestDocument : public PocketTestDocument
{
public:
    struct TabCall
    {
        int paths;
        double offset;
        double length;
        double thickness;
        bool tabs3d;
    };

    void SetToolpathPreview(std::unique_ptr<vdContourGroup> paths, const UUID* id, int kind, double width, bool inMM,
                            bool startMarker) override
    {
        startMarkers.push_back(startMarker);
        PocketTestDocument::SetToolpathPreview(std::move(paths), id, kind, width, inMM, startMarker);
    }
    bool SelectionHasTabs() override { return hasTabs; }
    bool ApplyContourTabs(vdContourGroup* paths, double offset, double length, double thickness, bool tabs3d) override
    {
        tabCalls.push_back(TabCall{paths ? paths->Count() : 0, offset, length, thickness, tabs3d});
        return applyTabs;
    }

    bool hasTabs = true;
    bool applyTabs = true;
    std::vector<bool> startMarkers;
    std::vector<TabCall> tabCalls;
};

class ProfileTestHost : public StrategyHost
{
public:
    CalculatorDocument* GetDocument() override { return document; }
    bool IsRotaryMachineSelected() override { return rotary; }
    cmMeshModel* GetCompositeModel() override { return model; }

    CalculatorDocument* document = nullptr;
    bool rotary = false;
    cmMeshModel* model = nullptr;
};

// Installs the host over a fresh document, a millimetre block of 200 x 200 x `thickness` and an empty toolpath
// list; records the messages (answered from `sink.answers`, else OK).
class ProfileTestJob
{
public:
    explicit ProfileTestJob(double thickness = 20.0)
    {
        utSetInMM(true);
        mcGetMaterialBlock() = mcMaterialBlock();
        mcGetMaterialBlock().SetBlock(true, 200.0, 200.0, thickness, BLC, gePoint2(0, 0), Z_TOP);
        mcGetToolpathManager().DeleteAllToolpaths();
        host.document = &document;
        SetStrategyHost(&host);
        GetToolpathPosData(&setup);
    }
    ~ProfileTestJob()
    {
        SetStrategyHost(nullptr);
        mcGetToolpathManager().DeleteAllToolpaths();
        mcGetMaterialBlock() = mcMaterialBlock();
    }
    void Select(std::function<void(vdContourGroup&)> make) { document.make = std::move(make); }
    // How many messages had the text.
    int Count(const QString& text) const
    {
        int n = 0;
        for (const auto& m : sink.messages)
            n += m.text == text ? 1 : 0;
        return n;
    }

    ProfileTestDocument document;
    ProfileTestHost host;
    mcToolpathPosData setup;
    utRecordingMessageSink sink;
    utScopedMessageSink scope{&sink};
};

// The cutting moves (feeds, plunges and the lines of arcs) of a toolpath in stream order.
inline std::vector<const mcMoveRecord*> ProfileCuttingMoves(const mcToolpath& toolpath)
{
    std::vector<const mcMoveRecord*> out;
    const uint8_t* p = toolpath.GetMoves();
    for (int64_t at = 0; p && at < toolpath.GetMovesLength();) {
        const mcMoveRecord* r = mcMoveRecordAt(p, at);
        if (r->IsEnd())
            break;
        if (r->m_type == MT_FEED || r->m_type == MT_PLUNGE)
            out.push_back(r);
        at += r->IsArc() ? r->m_length : r->StepLength();
    }
    return out;
}
