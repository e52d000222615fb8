/*
 * Supplies the neutral defaults an output inherits, no features and no direct text, and turns feed
 * rates into the output's units per minute. The member conversion takes the rate units from the
 * current header and passes them to the static table.
 */
#include "machining/mcToolpathOutput.h"

#include "machining/mcToolData.h"
#include "machining/mcToolpathOutputHeader.h"

FW_IMPLEMENT_DYNAMIC(mcToolpathOutput, fwObject)

mcToolpathOutput::mcToolpathOutput() = default;

mcToolpathOutput::~mcToolpathOutput() = default;

void mcToolpathOutput::Serialize(fwArchive&) {}

bool mcToolpathOutput::SupportsFeature(int) const
{
    return false;
}

const char* mcToolpathOutput::GetDirectOutputText() const
{
    return nullptr;
}

double mcToolpathOutput::ConvertFeedRate(double rate, int rateUnits, bool outputInMM)
{
    if (outputInMM) {
        switch (rateUnits) {
        case MM_SEC:
            return rate * 60.0;
        case MM_MIN:
            return rate;
        case METRES_MIN:
            return rate * 1000.0;
        case INCHES_SEC:
            return rate * 25.4 * 60.0;
        case INCHES_MIN:
            return rate * 25.4;
        case FEET_MIN:
            return rate * 12.0 * 25.4;
        default:
            return rate;
        }
    }
    // 0.03937007874 is 1 / 25.4 rounded, the inches in a millimetre. A rate of 2 in METRES_MIN
    // gives 2 x 1000 x 0.03937007874, about 78.74 inches per minute, against 2000 for a millimetre
    // output.
    switch (rateUnits) {
    case MM_SEC:
        return rate * 0.03937007874 * 60.0;
    case MM_MIN:
        return rate * 0.03937007874;
    case METRES_MIN:
        return rate * 1000.0 * 0.03937007874;
    case INCHES_SEC:
        return rate * 60.0;
    case INCHES_MIN:
        return rate;
    case FEET_MIN:
        return rate * 12.0;
    default:
        return rate;
    }
}

double mcToolpathOutput::ConvertFeedRate(double rate) const
{
    if (!m_currentHeader)
        return rate;
    return ConvertFeedRate(rate, int(m_currentHeader->m_toolData.m_rateUnits), m_outputInMM);
}
