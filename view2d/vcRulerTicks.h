#pragma once
// The ticks and labels of one ruler, computed from the view's record of the axis: minor ticks every tenth of
// the major step, labels every second major step (every major step when a wide view shows little), each
// tick at its pixel distance from the first client pixel.

#include "view2d/vcViewMapping.h"

#include <QString>

#include <vector>

class vcRulerTicks
{
public:
    struct Tick
    {
        double value = 0.0;
        double pos = 0.0; // pixels from the first client pixel
        bool major = false;
        bool labelled = false;
        QString label;
    };

    explicit vcRulerTicks(const vcRulerInfo& info);

    double GetMajorStep() const { return m_major; }
    double GetMinorStep() const { return m_minor; }
    double GetLabelStep() const { return m_labelStep; }
    // The printf format of the labels, by the major step.
    const char* GetFormat() const { return m_format; }
    const std::vector<Tick>& GetTicks() const { return m_ticks; }

private:
    double m_major = 0.0;
    double m_minor = 0.0;
    double m_labelStep = 0.0;
    const char* m_format = "%1.0f";
    std::vector<Tick> m_ticks;
};
