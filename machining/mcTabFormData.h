#pragma once
// How many holding tabs the automatic tab placement puts on a contour: by count, or by distance between a fewest
// and a most per contour, with or without a tab at the contour's start. Stored into a toolpath's parameter list
// and into the tab form's settings section (there without version or units: read as stored).

#include <QString>

#include <cstdint>

class utParameterObject;

class mcTabFormData
{
public:
    static constexpr int32_t kVersion = 1;

    static constexpr const char* kKeyVersion = "tabsVersion";
    static constexpr const char* kKeyInMM = "tabsInMM";
    static constexpr const char* kKeyAutoType = "tabsAutoType";
    static constexpr const char* kKeyNumTabs = "tabsNumTabs";
    static constexpr const char* kKeyMinNumTabs = "tabsMinNumTabs";
    static constexpr const char* kKeyMaxNumTabs = "tabsMaxNumTabs";
    static constexpr const char* kKeyTabDistance = "tabsTabDistance";
    static constexpr const char* kKeyTabAtStart = "tabsTabAtStart";

    // By count, 1 tab, 200 mm (8 in) apart when by distance, 1 to 10 tabs, a tab at the start.
    mcTabFormData();

    // Reads every key (adding the missing ones with the current values), also without the version key, and
    // converts the distance from the stored units to the job's. Nothing for a null owner.
    void ReadParameters(utParameterObject* owner);
    // The version and units first; nothing for a null owner.
    void WriteParameters(utParameterObject* owner) const;

    // The six keys without version or units; nothing for an empty section name.
    void ReadFromRegistry(const QString& section);
    void WriteToRegistry(const QString& section) const;

    int32_t AutoTabTypeIndex = 0;
    int32_t NumTabs = 1;
    double TabDistance = 200.0;
    int32_t MinNumTabs = 1;
    int32_t MaxNumTabs = 10;
    bool TabAtStart = true;
};
