/*
 * Puts the global machining state (units, material block, toolpath list and strategy host) into a
 * known condition for one test and clears the host, the list and the block afterwards. A
 * calculator reaches the test document through the installed host, gets its contours from the
 * `make` function the test supplies, and hands back previews and selections, which are kept in
 * plain vectors for the test to inspect. Messages go to a recording sink in the same way. Because
 * the state is global, only one job should exist at a time, and it must outlive the calculations
 * made with it.
 */
#pragma once
// A job for the pocket and drilling tests: a host whose document hands out the contours the test makes as the
// selection, records the previews it is given and the groups it is asked to select; a millimetre material block
// of 100 x 100 x `thickness` with Z zero on the surface; and tools made from their cutting data.

#include "drawing/veEntityGroup.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcMaterialBlock.h"
#include "machining/mcToolData.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "machining/mcVBitTool.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/StrategyHost.h"
#include "strategies/ToolpathPosSetup.h"
#include "util/utMessageBox.h"
#include "util/utMessageSink.h"
#include "util/utUnits.h"

#include <functional>

class cmMeshModel;
#include <memory>
#include <vector>

struct PocketTestToolData : mcToolData
{
    // The sizes are marked as millimetres whatever the global unit setting is at the time.
    PocketTestToolData(double diameter, double stepdown, double stepover)
    {
        m_inMM = true;
        m_diameter = diameter;
        m_stepdown = stepdown;
        m_stepover = stepover;
        m_feedRate = 20;
        m_plungeRate = 10;
        m_spindleSpeed = 18000;
    }
};

// A stepover of zero or less stands for 40 percent of the diameter: 2.4 for a 6 mm tool.
inline std::unique_ptr<mcTool> PocketTestEndMill(double diameter, double stepdown = 3.0, double stepover = 0.0)
{
    return std::make_unique<mcEndMillTool>(
        PocketTestToolData(diameter, stepdown, stepover > 0.0 ? stepover : 0.4 * diameter), 0.0, false);
}

inline std::unique_ptr<mcTool> PocketTestVBit(double angle, double diameter, double stepdown = 3.0)
{
    return std::make_unique<mcVBitTool>(angle, PocketTestToolData(diameter, stepdown, 0.2 * diameter));
}

// The last line returns to the first corner, which is what closes the contour.
inline vdContour* PocketTestRectangle(double x0, double y0, double x1, double y1)
{
    auto* c = new vdContour(0, 0.01);
    c->AppendPoint(x0, y0);
    c->LineTo(x1, y0);
    c->LineTo(x1, y1);
    c->LineTo(x0, y1);
    c->LineTo(x0, y0);
    return c;
}

// Ends 5 across and 5 up from its start, so it never closes and serves as the vector to be left
// out.
inline vdContour* PocketTestOpenLine(double x)
{
    auto* c = new vdContour(0, 0.01);
    c->AppendPoint(x, 0);
    c->LineTo(x + 5, 5);
    return c;
}

class PocketTestDocument : public CalculatorDocument
{
public:
    struct Preview
    {
        std::unique_ptr<vdContourGroup> paths;
        UUID id;
        int kind;
        double width;
        bool inMM;
    };

    // Numbers the entities 1, 2 and so on up to `selected`. The contours do not depend on it.
    std::unique_ptr<veEntityGroup> GetSelectionGroup() override
    {
        auto group = std::make_unique<veEntityGroup>();
        for (int i = 0; i < selected; ++i)
            group->AddNumericId(uint32_t(i + 1));
        return group;
    }
    // The group passed in is ignored. `make` runs on every call, so a test can change the drawing
    // between two calculations, and without it the group stays empty. The flag is written
    // unconditionally, so it must point to a bool.
    std::unique_ptr<vdContourGroup> GetEntityGroupContours(veEntityGroup*, bool* flag, bool) override
    {
        *flag = false;
        auto contours = std::make_unique<vdContourGroup>();
        if (make)
            make(*contours);
        return contours;
    }
    bool SelectEntityGroup(veEntityGroup* group) override
    {
        // A null group is recorded as -1, to tell it from an empty one with 0.
        selectedGroups.push_back(group ? group->GetCount() : -1);
        return true;
    }
    void SetToolpathPreview(std::unique_ptr<vdContourGroup> paths, const UUID* id, int kind, double width, bool inMM,
                            bool) override
    {
        // Takes over the paths. A missing identifier is stored as a default UUID.
        previews.push_back(Preview{std::move(paths), id ? *id : UUID(), kind, width, inMM});
    }
    // Only notes the request: `previews` is a history of what was set, and nothing is taken out of
    // it here.
    bool RemoveToolpathPreview(const UUID& id, bool) override
    {
        removedPreviews.push_back(id);
        return true;
    }
    bool HasSimulation() override { return simulated; }
    void SimulateToolpath() override { simulated = true; }

    int selected = 1;
    std::function<void(vdContourGroup&)> make;
    std::vector<int> selectedGroups;
    std::vector<Preview> previews;
    std::vector<UUID> removedPreviews;
    bool simulated = false;
};

class PocketTestHost : public StrategyHost
{
public:
    CalculatorDocument* GetDocument() override { return document; }
    cmMeshModel* GetCompositeModel() override { return model; }
    bool IsRotaryMachineSelected() override { return rotary; }
    void Show3dView() override { ++shown3d; }

    CalculatorDocument* document = nullptr;
    cmMeshModel* model = nullptr; // the job's composite model: none
    bool rotary = false;
    int shown3d = 0;
};

// Installs the host over a fresh document, a millimetre block and an empty toolpath list; records the messages.
class PocketTestJob
{
public:
    explicit PocketTestJob(double thickness = 20.0)
    {
        utSetInMM(true);
        mcGetMaterialBlock() = mcMaterialBlock();
        mcGetMaterialBlock().SetBlock(true, 100.0, 100.0, thickness, BLC, gePoint2(0, 0), Z_TOP);
        mcGetToolpathManager().DeleteAllToolpaths();
        host.document = &document;
        SetStrategyHost(&host);
        // Filled last, when the units, the block and the host are in place.
        GetToolpathPosData(&setup);
    }
    ~PocketTestJob()
    {
        // The host goes first, while the members it points to still exist, so that the global
        // pointer is never left dangling.
        SetStrategyHost(nullptr);
        mcGetToolpathManager().DeleteAllToolpaths();
        mcGetMaterialBlock() = mcMaterialBlock();
    }
    std::vector<QString> Texts() const
    {
        std::vector<QString> texts;
        for (const auto& m : sink.messages)
            texts.push_back(m.text);
        return texts;
    }
    // Compares the whole text, so a formatted message must be given with its numbers filled in.
    bool Said(const QString& text) const
    {
        for (const auto& m : sink.messages)
            if (m.text == text)
                return true;
        return false;
    }

    PocketTestDocument document;
    PocketTestHost host;
    mcToolpathPosData setup;
    utRecordingMessageSink sink;
    // Declared after the sink it points to, so it is set up later and destroyed earlier. It is
    // already in force when the constructor's body runs.
    utScopedMessageSink scope{&sink};
};
