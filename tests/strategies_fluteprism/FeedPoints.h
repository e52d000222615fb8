#pragma once
// The end points of a toolpath's cutting moves (feeds, arcs and plunges) in order, as its walk hands them to an output.

#include "machining/mcToolpathOutput.h"
#include "machining/mcToolpathWalk.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

class FeedRecorder : public mcToolpathOutput
{
public:
    bool SupportsFeature(int) const override { return false; }
    bool BeginOutput(const mcToolpathOutputHeader*, mcToolpath*, utParameterList*) override { return true; }
    bool OutputIndexFile(const mcToolpathOutputHeader*) override { return false; }
    bool OutputMove(const mcOutputMove& m, bool) override
    {
        if (m.m_kind != MK_RAPID && m.m_kind != MK_RETRACT)
            points.push_back({m.m_x, m.m_y, m.m_z});
        return true;
    }
    bool EndOutput() override { return true; }
    std::vector<std::array<double, 3>> points;
};

inline std::vector<std::array<double, 3>> FeedPoints(mcToolpath& toolpath)
{
    FeedRecorder recorder;
    EXPECT_TRUE(mcWalkToolpathMoves(recorder, toolpath));
    return recorder.points;
}
