/*
 * Passes the general part of a contour hit to the base and keeps the contour itself.
 */
#include "drawing/vcCadContourHitInfo.h"

#include "drawing/vcCadContour.h"

FW_IMPLEMENT_DYNAMIC(vcCadContourHitInfo, vCursorHitInfo)

vcCadContourHitInfo::vcCadContourHitInfo(int32_t kind, vcCadContour* contour, const gePoint2& point,
                                         double distanceSquared, double parameter, POSITION spanPosition)
    : vCursorHitInfo(kind, contour, point, distanceSquared), m_contour(contour), m_parameter(parameter),
      m_spanPosition(spanPosition)
{
}

vcCadContourHitInfo::~vcCadContourHitInfo() = default;

void vcCadContourHitInfo::Reset()
{
    vCursorHitInfo::Reset();
    // The parameter and span position keep their old values, so check the contour first.
    m_contour = nullptr;
}
