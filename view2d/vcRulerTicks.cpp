#include "view2d/vcRulerTicks.h"

#include <cmath>

namespace {

// |v| lies within tol of a multiple of step.
bool NearMultiple(double v, double step, double tol)
{
    const double r = std::fmod(std::abs(v), step);
    return r <= tol || step - r <= tol;
}

} // namespace

vcRulerTicks::vcRulerTicks(const vcRulerInfo& info)
{
    const double s = info.majorStep;
    m_major = s;
    m_minor = s / 10.0;
    m_labelStep = 2.0 * s;
    if (info.end - info.start < 3.0 * 2.0 * s && info.extentPixels > 300)
        m_labelStep = s;
    if (s > 1)
        m_format = "%1.0f";
    else if (s > 0.1)
        m_format = "%1.1f";
    else if (s > 0.01)
        m_format = "%1.2f";
    else if (s > 0.001)
        m_format = "%1.3f";
    else
        m_format = "%1.4f";
    if (!(m_minor > 0.0))
        return;
    double first = std::trunc(info.start / m_minor) * m_minor;
    first = std::trunc(first * 10000.0) / 10000.0;
    // Each tick from its index, so that no error gathers along the ruler; a guard against a ruler of absurd
    // length (a real view has at most a few hundred minor ticks).
    for (int i = 0; i < 100000; ++i) {
        double v = first + i * m_minor;
        if (v > info.end)
            break;
        if (std::abs(v) < 1e-9 * m_minor)
            v = 0.0; // a label reads "0", never "-0"
        if (v < info.start)
            continue;
        Tick tick;
        tick.value = v;
        tick.pos = (v - info.start) * info.scale;
        tick.major = NearMultiple(v, s, 0.001 * s);
        tick.labelled = NearMultiple(v, m_labelStep, 0.001 * m_labelStep);
        if (tick.labelled)
            tick.label = QString::asprintf(m_format, v);
        m_ticks.push_back(tick);
    }
}
