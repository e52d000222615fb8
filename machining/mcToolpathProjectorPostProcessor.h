#pragma once
// The consumer of toolpath moves through which a toolpath is projected onto a height model: it collects the
// feed and plunge moves of each run (as heights relative to the material surface) and projects the run when the
// tool retracts. It supports no feature, so the walk hands it lines only.

#include "machining/mcToolpathOutput.h"

#include "geometry/gePoint3.h"

#include <memory>
#include <vector>

class mcCutterProjector;
class mcMaterialBlock;
class vdContourGroup;

class mcToolpathProjectorPostProcessor : public mcToolpathOutput
{
    FW_DECLARE_DYNAMIC(mcToolpathProjectorPostProcessor)

public:
    // The lift height is the toolpath's absolute safe Z, the lowest Z the block's bottom.
    mcToolpathProjectorPostProcessor(const mcToolpath* toolpath, mcCutterProjector* projector, bool dropWithTool,
                                     double tolerance, const mcMaterialBlock* block);
    ~mcToolpathProjectorPostProcessor() override;

    bool SupportsFeature(int code) const override;
    // False without a projector; else a new result group.
    bool BeginOutput(const mcToolpathOutputHeader* header, mcToolpath* toolpath, utParameterList* variables) override;
    bool OutputIndexFile(const mcToolpathOutputHeader* header) override;
    // Feeds and plunges collect, a retract projects the run, rapids pass; other kinds stop the walk.
    bool OutputMove(const mcOutputMove& move, bool firstRapid) override;
    // A result without contours is deleted.
    bool EndOutput() override;
    vdContourGroup* TakeResult();

private:
    mcCutterProjector* m_projector = nullptr;
    bool m_dropWithTool = false;
    std::vector<gePoint3> m_points;
    std::unique_ptr<vdContourGroup> m_result;
    const mcMaterialBlock* m_block = nullptr;
    double m_tolerance = 0.0;
    double m_liftHeight = 0.0;
    double m_lowestZ = 0.0;
};
