#pragma once
// The material setup of the machine moves: the gap above the material surface for rapid moves (safe Z gap), the
// gap from which plunges are cut (start Z gap) and the home position every toolpath starts and ends at. Every
// toolpath keeps a copy; the job has one that the material-setup form edits and the calculators copy.

#include "platform/fw/fwObject.h"

#include <QString>

#include <cstdint>

class mcToolpathPosData : public fwObject
{
    FW_DECLARE_SERIAL(mcToolpathPosData)

public:
    static constexpr int32_t kVersion = 2;

    // In the job's units: gaps 6 and 6, home (0, 0, 20) in millimetres; 0.2, 0.2 and (0, 0, 0.8) in inches.
    mcToolpathPosData();
    mcToolpathPosData(const mcToolpathPosData& other);
    mcToolpathPosData& operator=(const mcToolpathPosData& other);
    ~mcToolpathPosData() override;

    void CopyFrom(const mcToolpathPosData& other);

    // The safe Z gap as absolute Z through the job's material block.
    double GetSafeZ() const;
    // |depth| + the start Z gap as absolute Z through the job's material block.
    double GetStartZ(double depth) const;

    // Converts the gaps and home X, Y, Z (not A) to the units by the single-precision factor; nothing when the
    // setup is in those units already.
    void SetUnits(bool inMM);
    // A safe gap of 0 or less becomes 5 mm (0.2 inch), lowering a start gap above it; else a home Z below the
    // material surface plus the safe gap is raised to that height.
    void EnsureHomeZIsSafe();
    // Same units, gaps and home point within the tolerance, home A within 0.001.
    bool IsEqual(const mcToolpathPosData& other, double tolerance) const;

    // The form's setters: the start gap never ends above the safe gap.
    void SetSafeZGap(double gap);
    void SetStartZGap(double gap);
    double GetSafeZGap() const { return m_safeZGap; }
    double GetStartZGap() const { return m_startZGap; }

    // "InMM", "SafeZGap", "StartZGap", "HomeX", "HomeY", "HomeZ", "HomeA".
    void WriteToRegistry(const QString& section) const;
    // Reads the keys (a missing key keeps the current value), then converts to the job's units.
    void ReadFromRegistry(const QString& section);

    // Version 2; reads versions 1 and 2 (version 1 has no home A) and converts to the job's units.
    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

    bool m_inMM = true;
    double m_safeZGap = 0.0;
    double m_startZGap = 0.0;
    float m_homeX = 0.0f;
    float m_homeY = 0.0f;
    float m_homeZ = 0.0f;
    float m_homeA = 0.0f;
};
