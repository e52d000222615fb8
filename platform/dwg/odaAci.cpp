/*
 * Converts between drawing colour indices and RGB through one shared table of 256 entries. The
 * table is filled on first use from fixed colours, computed hues and a grey ramp. Index to RGB is
 * a plain lookup, while RGB to index scans the table for the smallest squared distance.
 */
#include "platform/dwg/odaAci.h"

#include <array>
#include <cmath>

namespace {

// Indices 10..249: 24 hues in steps of 15 degrees, 5 brightness levels, each with a full and a pale tone.
odaRgb HuePattern(int index)
{
    // Index 32 gives hue 2 and rest 2: value 0.65, full tone, h 0.5 in sector 0, so (165, 82, 0).
    const int hue = (index - 10) / 10;
    const int rest = (index - 10) % 10;
    const double value[] = {1.0, 0.65, 0.5, 0.3, 0.15};
    const double v = value[rest / 2];
    const double s = rest % 2 == 0 ? 1.0 : 0.5;
    const double h = hue * 15.0 / 60.0;
    const int sector = int(std::floor(h)) % 6;
    const double frac = h - std::floor(h);
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - s * frac);
    const double t = v * (1.0 - s * (1.0 - frac));
    double r = 0, g = 0, b = 0;
    switch (sector) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
    }
    // the table's components are truncated, not rounded (165 for 0.65, 127 for 0.5)
    return {int(r * 255.0 + 1e-9), int(g * 255.0 + 1e-9), int(b * 255.0 + 1e-9)};
}

const std::array<odaRgb, 256>& Table()
{
    // A local static is initialised once, even with several threads calling, so the returned
    // reference stays valid.
    static const std::array<odaRgb, 256> table = [] {
        std::array<odaRgb, 256> t{};
        const odaRgb fixed[] = {{255, 255, 255}, {255, 0, 0},     {255, 255, 0},   {0, 255, 0},
                                {0, 255, 255},   {0, 0, 255},     {255, 0, 255},   {255, 255, 255},
                                {128, 128, 128}, {192, 192, 192}};
        for (int i = 0; i < 10; ++i)
            t[i] = fixed[i];
        for (int i = 10; i < 250; ++i)
            t[i] = HuePattern(i);
        const int greys[] = {51, 91, 132, 173, 214, 255};
        for (int i = 250; i < 256; ++i)
            t[i] = {greys[i - 250], greys[i - 250], greys[i - 250]};
        return t;
    }();
    return table;
}

} // namespace

odaRgb odaAciToRgb(int index)
{
    // a layer switched off keeps its colour as a negative number
    const long long magnitude = index < 0 ? -static_cast<long long>(index) : index;
    // Zero and magnitudes from 256 up take entry 7, white; -3 reads entry 3, green.
    if (magnitude <= 0 || magnitude >= 256)
        return Table()[7];
    return Table()[size_t(magnitude)];
}

int odaRgbToAci(int red, int green, int blue)
{
    int best = 7;
    long bestDistance = -1;
    // Entry 0 is white too, so starting at 1 lets white come out as 7.
    for (int i = 1; i < 256; ++i) {
        const odaRgb& c = Table()[i];
        const long d = long(c.red - red) * (c.red - red) + long(c.green - green) * (c.green - green) +
                       long(c.blue - blue) * (c.blue - blue);
        // The strict comparison keeps the lowest index among equals: pure red gives 1, not 10.
        // Black has no entry and lands on 18, (38, 0, 0).
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}
