#pragma once
// How text fills a box when it is fitted into it: what to do with the height when the width limits the
// scale and with the width when the height does, the justification and the four margins.

#include "platform/fw/fwObject.h"

#include <cstdint>

class geBox2;

// A margin: an absolute length, or a fraction of the box's width or height.
struct txtConstraintValue
{
    static constexpr uint8_t kVersion = 1;

    double value = 0.0;
    bool absolute = true;

    txtConstraintValue() = default;
    txtConstraintValue(double v, bool abs) : value(v), absolute(abs) {}
    double Evaluate(double size) const { return absolute ? value : value * size; }
    void Serialize(fwArchive& ar);
};

class txtConstraints : public fwObject
{
    FW_DECLARE_SERIAL(txtConstraints)
public:
    static constexpr int32_t kVersion = 1;

    txtConstraints() = default;
    txtConstraints(int preset, int verticalMode, int horizontalMode, int justification);

    // 0 no margins, 1 margins of 0.1, 2 of 0.2 (relative); other presets leave the margins. Stored always.
    void ApplyPreset(int preset);

    double GetLeftMargin(const geBox2& box) const;
    double GetRightMargin(const geBox2& box) const;
    double GetTopMargin(const geBox2& box) const;
    double GetBottomMargin(const geBox2& box) const;

    void Serialize(fwArchive& ar) override;

    int32_t m_verticalMode = 0;
    int32_t m_horizontalMode = 0;
    int32_t m_justification = 0;
    int32_t m_preset = -1;
    txtConstraintValue m_left;
    txtConstraintValue m_right;
    txtConstraintValue m_top;
    txtConstraintValue m_bottom;
};
