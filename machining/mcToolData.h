#pragma once
// The cutting data of a cutter: the units it is measured in, its diameter, the depth of a pass, the stepovers,
// the feed and plunge rates with their units, the spindle speed, the machine's tool number, the tool's name and
// a parameter list for further named values ("ToolIsLocked", "ToolNotes"). Every tool embeds one; the tool
// database dialog edits one per tool and keeps the last values of each kind in the settings store.
//
// Rates are never converted between units; changing the units converts only the four lengths (diameter,
// stepdown, stepover, clear stepover).

#include "platform/fw/fwObject.h"
#include "util/utParameterObject.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The units of the feed and plunge rates (the script interface uses the same names).
enum mcFeedRateUnits : int32_t
{
    MM_SEC = 0,
    MM_MIN = 1,
    METRES_MIN = 2,
    INCHES_SEC = 3,
    INCHES_MIN = 4,
    FEET_MIN = 5,
};

class mcToolData : public fwObject, public utParameterObject
{
    FW_DECLARE_SERIAL(mcToolData)

public:
    // The archive version written.
    static constexpr int32_t kVersion = 3;

    // Inches, every number 0, no name, no parameters.
    mcToolData();
    ~mcToolData() override;
    mcToolData(const mcToolData&) = delete;
    mcToolData& operator=(const mcToolData&) = delete;

    // Copies every field, the name and the parameters of `other`, with the four lengths converted to the target
    // units (25.4 to millimetres, 0.03937007874 to inches, in double precision).
    void CopyFrom(const mcToolData& other, bool inMM);

    // The narrow (UTF-8) name, or null when the tool has none.
    const char* GetName() const { return m_name ? m_name->c_str() : nullptr; }
    // Stores a copy of the text; null leaves the data without a name.
    void SetName(const char* name);

    // The parameter "ToolIsLocked" (default false): a locked tool is not edited in the tool database.
    bool IsLocked() const;
    void SetLocked(bool locked);

    // The ten values under their keys in a section of the settings store.
    void WriteToRegistry(const QString& section) const;
    // Reads the ten keys, each defaulting to the present value, except "ClearStepover", which defaults to the
    // stepover just read.
    void ReadFromRegistry(const QString& section);

    // The text of the rate units ("mm/min", ...); "?" for a value that is no unit.
    QString GetRateUnitsText() const;

    // Checks the diameter, the stepdown, the stepover (with checkStepover), the clear stepover (with
    // checkClearStepover too, and only when the stepover passed), the rates and the spindle speed. Every failure
    // adds its line to the error text, which is appended to `out` when given and, with `show`, shown under the
    // heading of the tool parameters. Changes nothing.
    virtual bool Validate(bool show, bool checkStepover, bool checkClearStepover, QString* out) const;

    // Version 3. Reading accepts versions 1 to 3: version 1 has no clear stepover (it becomes the stepover),
    // version 2 no parameters.
    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

    bool m_inMM = false;
    double m_diameter = 0.0;
    double m_stepdown = 0.0;
    double m_stepover = 0.0;
    double m_clearStepover = 0.0;
    double m_feedRate = 0.0;
    double m_plungeRate = 0.0;
    mcFeedRateUnits m_rateUnits = MM_SEC;
    int32_t m_spindleSpeed = 0;
    int32_t m_toolNumber = 0;

private:
    std::optional<std::string> m_name;
};

// A double of the tool database dialog's settings section "ToolDbDialog".
double mcGetToolDbDialogDouble(const QString& key, double def);

// Which controls of the tool database dialog a tool kind shows: one flag per control.
struct mcToolDbControlVisibility
{
    static constexpr int kFlagCount = 23;
    std::array<bool, kFlagCount> m_flags{};
};

// Sets every flag of the record to `visible`.
void mcSetAllControlsVisible(mcToolDbControlVisibility& record, bool visible);
