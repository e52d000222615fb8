/*
 * Starts a parameter set with the default tolerance for the job's units and copies one set onto
 * another.
 */
#include "machining/mcToolpathParameterData.h"

#include "machining/mcDefaultTolerance.h"
#include "util/utUnits.h"

// The units are read once, here; a later change of them does not by itself alter m_tolerance.
mcToolpathParameterData::mcToolpathParameterData() : m_tolerance(GetDefaultTolerance(InMM(), 0)) {}

mcToolpathParameterData::~mcToolpathParameterData() = default;

void mcToolpathParameterData::CopyFrom(const mcToolpathParameterData& other)
{
    if (this == &other)
        return;
    m_name = other.m_name;
    m_toolpathId = other.m_toolpathId;
    m_startDepth = other.m_startDepth;
    m_cutDepth = other.m_cutDepth;
    m_cutDirection = other.m_cutDirection;
    m_profileSide = other.m_profileSide;
    m_allowance = other.m_allowance;
    m_tolerance = other.m_tolerance;
    m_preserveArcs = other.m_preserveArcs;
    m_doEngraving = other.m_doEngraving;
    m_engravingStepover = other.m_engravingStepover;
    m_useNoseCone = other.m_useNoseCone;
    m_numNoseConePasses = other.m_numNoseConePasses;
    m_noseConeDepth = other.m_noseConeDepth;
    m_simColourMode = other.m_simColourMode;
    m_simColour = other.m_simColour;
    m_extra = other.m_extra;
    // The plain members are assigned one by one, so a new one needs its own line above this merge.
    MergeParameters(other, true, false);
}
