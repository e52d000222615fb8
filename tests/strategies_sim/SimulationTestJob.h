#pragma once
// The job of the simulation and toolpath list tests: a document with nothing selected, which records whether it
// was marked modified, and a host that answers with it while it is open.

#include "drawing/veEntityGroup.h"
#include "geometry/vdContourGroup.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/StrategyHost.h"

#include <memory>

class SimTestJob : public CalculatorDocument
{
public:
    std::unique_ptr<veEntityGroup> GetSelectionGroup() override { return nullptr; }
    std::unique_ptr<vdContourGroup> GetEntityGroupContours(veEntityGroup*, bool*, bool) override { return nullptr; }
    void SetModifiedFlag(bool m) override { modified = m; }
    bool modified = false;
};

class SimTestHost : public StrategyHost
{
public:
    CalculatorDocument* GetDocument() override { return open ? &job : nullptr; }
    SimTestJob job;
    bool open = true;
};
