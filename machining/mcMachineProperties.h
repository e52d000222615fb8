#pragma once
// The table of a machine as the 2D view draws it: its size, colour and the offset of the job's zero from the
// table's bottom-left corner.

#include "geometry/geBox2.h"
#include "platform/fw/fwObject.h"

#include <QString>

#include <cstdint>
#include <memory>

class mcMachineProperties : public fwObject
{
    FW_DECLARE_SERIAL(mcMachineProperties)

public:
    static constexpr int32_t kVersion = 1;
    // Red, green and blue 200 (a Windows COLORREF).
    static constexpr int32_t kDefaultColour = 0x00C8C8C8;

    // "Default", millimetres, no size, grey, both drawing flags on, no offsets.
    mcMachineProperties();
    // Both drawing flags on, no offsets.
    mcMachineProperties(const QString& name, double width, double height, bool inMM, int32_t colour);
    ~mcMachineProperties() override;

    // The application's default machine: "Router 4x8", 2500 x 1200 millimetres, grey, table not shown.
    static std::unique_ptr<mcMachineProperties> CreateDefaultMachine();

    // (-offset X, -offset Y) .. (width - offset X, height - offset Y), converted to the job's units.
    geBox2 GetTableBox() const;

    // Version 1 only.
    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

    QString m_name;
    bool m_inMM = true;
    double m_tableWidth = 0.0;
    double m_tableHeight = 0.0;
    int32_t m_colour = kDefaultColour;
    bool m_tableShown = true;
    bool m_secondDrawingOption = true;
    double m_originOffsetX = 0.0;
    double m_originOffsetY = 0.0;
};
