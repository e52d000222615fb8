/*
 * Holds three default tolerances in inches, one for each kind, shared by the whole program. They
 * are read from the profile on first use and limited to the allowed range, and callers convert
 * only at the edges by passing inMM. Changes take effect in memory at once and reach the profile
 * when saving is asked for or on a reset.
 */
#include "machining/mcDefaultTolerance.h"

#include "util/utProfile.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace {

const char* const kSection = "Toolpaths";
const char* const kKeys[3] = {"DefaultInchTolerance3d", "DefaultInchTolerance2d", "DefaultInchToleranceKerfix"};

struct Defaults
{
    double values[3] = {kDefaultToleranceBase, kDefaultToleranceBase, kDefaultToleranceBase};
    bool loaded = false;
};

Defaults& State()
{
    static Defaults defaults;
    return defaults;
}

double Clamp(double inches)
{
    // A stored text that is no number must not become the tolerance.
    if (std::isnan(inches))
        return kDefaultToleranceBase;
    return std::clamp(inches, kDefaultToleranceMin, kDefaultToleranceMax);
}

void EnsureLoaded()
{
    Defaults& d = State();
    if (d.loaded)
        return;
    const QString section = QString::fromLatin1(kSection);
    for (int i = 0; i < 3; ++i) {
        const QString key = QString::fromLatin1(kKeys[i]);
        // Only a stored value replaces the current one, so that a missing key keeps it exactly.
        if (utProfileDoubleExists(section, key))
            d.values[i] = utGetProfileDouble(section, key, d.values[i]);
        d.values[i] = Clamp(d.values[i]);
    }
    d.loaded = true;
}

} // namespace

double GetDefaultTolerance(bool inMM, int kind)
{
    EnsureLoaded();
    // An unknown kind gets the base value here, while SetDefaultTolerance refuses it.
    const double inches = kind >= 0 && kind <= 2 ? State().values[kind] : kDefaultToleranceBase;
    return inMM ? inches * 25.4 : inches;
}

bool SetDefaultTolerance(double value, bool inMM, bool save, int kind)
{
    if (kind < 0 || kind > 2)
        return false;
    // Loading comes first, because a later first load would replace the new value with the stored
    // one.
    EnsureLoaded();
    const double inches = inMM ? value * 0.03937007874 : value;
    const double clamped = Clamp(inches);
    State().values[kind] = clamped;
    if (save)
        utWriteProfileDouble(QString::fromLatin1(kSection), QString::fromLatin1(kKeys[kind]), clamped);
    // False also tells that the value was out of range and the limited one was stored in its
    // place.
    return clamped == inches;
}

void ResetDefaultTolerances()
{
    EnsureLoaded();
    for (int kind = 0; kind < 3; ++kind) {
        State().values[kind] = Clamp(kDefaultToleranceBase);
        utWriteProfileDouble(QString::fromLatin1(kSection), QString::fromLatin1(kKeys[kind]), State().values[kind]);
    }
}

bool ToleranceDiffersFromDefault(double value, bool inMM)
{
    const double inches = inMM ? value * 0.03937007874 : value;
    // Compares with the built-in base value, not with the current setting. The one percent margin
    // absorbs conversion rounding: 25.4 times 0.03937007874 is not exactly 1.
    return std::fabs(inches - kDefaultToleranceBase) > kDefaultToleranceBase * 0.01;
}
