#pragma once
// What the fuzz targets of the toolpath readers share: a job without vectors that takes any selection, installed
// as the strategies' host with a recording message sink, and the fuzz input read as one toolpath archive.

#include "drawing/veEntityGroup.h"
#include "geometry/vdContourGroup.h"
#include "machining/mcToolpath.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/StrategyHost.h"
#include "util/utMessageSink.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class FuzzReadDocument : public CalculatorDocument
{
public:
    std::unique_ptr<veEntityGroup> GetSelectionGroup() override { return std::make_unique<veEntityGroup>(); }
    std::unique_ptr<vdContourGroup> GetEntityGroupContours(veEntityGroup*, bool*, bool) override { return nullptr; }
    bool SelectEntityGroup(veEntityGroup*) override { return true; }
};

class FuzzReadHost : public StrategyHost
{
public:
    CalculatorDocument* GetDocument() override { return &document; }
    FuzzReadDocument document;
};

// Installs the host and an emptied message sink, then reads the bytes as a toolpath archive; null for an archive
// that throws or holds no toolpath.
inline std::unique_ptr<mcToolpath> FuzzReadToolpath(const uint8_t* data, size_t size)
{
    static FuzzReadHost host;
    static utRecordingMessageSink sink;
    SetStrategyHost(&host);
    utSetMessageSink(&sink);
    sink.messages.clear();
    fwMemFile file(data, size);
    fwArchive ar(&file, fwArchive::load);
    try {
        return std::unique_ptr<mcToolpath>(ar.ReadObjectOf<mcToolpath>());
    } catch (const fwException&) {
        return nullptr;
    }
}
