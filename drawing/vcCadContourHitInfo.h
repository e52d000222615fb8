#pragma once
// A hit on a contour object: besides the base record, the contour object, the parameter within the span (for a
// node 0 at a span's start, 1 at the last span's end) and the position of the span in the contour.

#include "drawing/vCursorHitInfo.h"
#include "geometry/vdPtrList.h"

class vcCadContour;

class vcCadContourHitInfo : public vCursorHitInfo
{
    FW_DECLARE_DYNAMIC(vcCadContourHitInfo)
public:
    vcCadContourHitInfo(int32_t kind, vcCadContour* contour, const gePoint2& point, double distanceSquared,
                        double parameter, POSITION spanPosition);
    ~vcCadContourHitInfo() override;

    // Also clears the contour pointer.
    void Reset() override;

    vcCadContour* m_contour = nullptr;
    double m_parameter = 0.0;
    POSITION m_spanPosition = nullptr;
};
