#pragma once
// The base of the parameter sets that the profile, pocket and roughing forms fill and store into a toolpath's
// parameter list. Each kind of set keys its values with a prefix of its own in front of the suffixes below.

#include "platform/fw/fwGuid.h"
#include "util/utParameterObject.h"

#include <QString>

#include <cstdint>

class utParameterList;

class mcToolpathParameterData : public utParameterObject
{
public:
    // The key suffixes of the fields stored.
    static constexpr const char* kKeyToolpathName = "ToolpathName";
    static constexpr const char* kKeyStartDepth = "StartDepth";
    static constexpr const char* kKeyCutDepth = "CutDepth";
    static constexpr const char* kKeyCutDirection = "CutDirection";
    static constexpr const char* kKeyProfileSide = "ProfileType";
    static constexpr const char* kKeyAllowance = "Allowance";
    static constexpr const char* kKeyTolerance = "Tolerance";
    static constexpr const char* kKeyPreserveArcs = "PreserveArcs";
    static constexpr const char* kKeyDoEngraving = "DoEngraving";
    static constexpr const char* kKeyEngravingStepover = "EngravingStepover";
    static constexpr const char* kKeyUseNoseCone = "UseNoseCone";
    static constexpr const char* kKeyNumNoseConePasses = "NumNoseConePasses";
    static constexpr const char* kKeyNoseConeDepth = "NoseConeDepth";
    static constexpr const char* kKeySimColourMode = "SimColourMode";
    static constexpr const char* kKeySimColour = "SimColour";

    // The simulation colour meaning no colour chosen.
    static constexpr int32_t kNoSimColour = 0x00020100;

    // The tolerance starts at the default 3D tolerance in the job's units.
    mcToolpathParameterData();
    mcToolpathParameterData(const mcToolpathParameterData&) = default;
    mcToolpathParameterData& operator=(const mcToolpathParameterData&) = default;
    ~mcToolpathParameterData() override;

    // Every field, and the other's parameters merged in (overwriting, names beginning with "_" left out).
    void CopyFrom(const mcToolpathParameterData& other);
    void SetName(const QString& name) { m_name = name; }
    const QString& GetName() const { return m_name; }

    // Each kind of set reads and writes its fields under its own prefix.
    virtual bool ReadParameters(utParameterList& list) = 0;
    virtual bool WriteParameters(utParameterList& list) = 0;

    QString m_name;
    UUID m_toolpathId{};
    double m_startDepth = 0.0;
    double m_cutDepth = 0.0;
    int32_t m_cutDirection = 0;
    int32_t m_profileSide = 0;
    double m_allowance = 0.0;
    double m_tolerance = 0.0;
    bool m_preserveArcs = true;
    bool m_doEngraving = false;
    double m_engravingStepover = 0.0;
    int32_t m_useNoseCone = 0;
    int32_t m_numNoseConePasses = 1;
    double m_noseConeDepth = 0.0;
    int32_t m_simColourMode = 0;
    int32_t m_simColour = kNoSimColour;
    int32_t m_extra = 0;
};
