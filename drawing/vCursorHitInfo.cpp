/*
 * Resetting a hit record forgets its object without deleting it.
 */
#include "drawing/vCursorHitInfo.h"

FW_IMPLEMENT_DYNAMIC(vCursorHitInfo, fwObject)

vCursorHitInfo::~vCursorHitInfo() = default;

void vCursorHitInfo::Reset()
{
    m_object = nullptr;
}
