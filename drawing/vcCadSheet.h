#pragma once
// One nesting sheet: a copy of the material area placed beside (sheet 0, the default sheet) or above (sheets 1
// and up, in a grid) the material area, with the position of its label and the gap between sheets.

#include "geometry/geMatrix3.h"
#include "geometry/gePoint2.h"
#include "platform/fw/fwObject.h"

#include <cstdint>

class vcCadSheet : public fwObject
{
    FW_DECLARE_SERIAL(vcCadSheet)

public:
    static constexpr int32_t kVersion = 2;
    static constexpr double kDefaultGapRatio = 0.05;

    // Index 0, identity placement, unset label position, gap 0.
    vcCadSheet();
    explicit vcCadSheet(int index);

    // Version 2: version, index, placement (matrix), label position (point), gap (2).
    void Serialize(fwArchive& ar) override;

    // Places the sheet for a layout of n sheets of w x h at the origin; the gap is max(w, h) times the ratio
    // (0.05 when the ratio is not above 0). Sheet 0 stands at (w + gap, 0); sheet i of 1 or more in a grid of c
    // columns above the material area; the label is centred half a gap under the sheet.
    void Layout(const gePoint2& origin, double w, double h, double ratio, int n);

    int GetIndex() const { return m_index; }
    void SetIndex(int index) { m_index = index; }
    const geMatrix3& GetPlacement() const { return m_placement; }
    void SetPlacement(const geMatrix3& m) { m_placement = m; }
    const gePoint2& GetLabelPosition() const { return m_labelPosition; }
    void SetLabelPosition(const gePoint2& p) { m_labelPosition = p; }
    double GetGap() const { return m_gap; }
    void SetGap(double gap) { m_gap = gap; }

private:
    int32_t m_index = 0;
    geMatrix3 m_placement;
    gePoint2 m_labelPosition;
    double m_gap = 0.0;
};
