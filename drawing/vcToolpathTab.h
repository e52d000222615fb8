#pragma once
// A holding tab on a contour object: a position along its contour (span index and parameter). Length and
// thickness belong to the toolpath that uses the tabs.

#include "geometry/vdContourCarriage.h"

class vcCadView;
class vdContour;

class vcToolpathTab : public vdContourCarriage
{
    FW_DECLARE_SERIAL(vcToolpathTab)
public:
    static constexpr int32_t kVersion = 1;

    vcToolpathTab() = default;
    vcToolpathTab(const vcToolpathTab& other) = default;
    // The position on the contour nearest to the point.
    vcToolpathTab(const vdContour* contour, const gePoint2& p) : vdContourCarriage(contour, p) {}
    vcToolpathTab(int spanIndex, double parameter) : vdContourCarriage(spanIndex, parameter) {}
    explicit vcToolpathTab(const vdContourCarriage& position) : vdContourCarriage(position) {}
    ~vcToolpathTab() override;

    // Version 1 after the carriage's block; reading refuses a later version.
    void Serialize(fwArchive& ar) override;

    // Only for a selected contour: a teal square of half-size 4 pixels at the position, in XOR and unfilled while
    // dragging, otherwise filled yellow with a black T drawn over it.
    void Draw(const vdContour* contour, vcCadView* view, bool dragging, bool contourSelected) const;
};
