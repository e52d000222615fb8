#pragma once
// What a cursor hit leaves behind: the kind of hit (1 a node or a point of the object, 2 a span), the object
// reported (a group that holds the hit object puts itself here), the point hit and its squared distance from the
// query point.

#include "geometry/gePoint2.h"
#include "platform/fw/fwObject.h"

#include <cstdint>

class vcCadObject;

class vCursorHitInfo : public fwObject
{
    FW_DECLARE_DYNAMIC(vCursorHitInfo)
public:
    enum Kind : int32_t
    {
        kNone = 0,
        kNode = 1,
        kSpan = 2
    };

    vCursorHitInfo() = default;
    vCursorHitInfo(int32_t kind, vcCadObject* object, const gePoint2& point, double distanceSquared)
        : m_kind(kind), m_object(object), m_point(point), m_distanceSquared(distanceSquared)
    {
    }
    ~vCursorHitInfo() override;

    // Hit records are never stored.
    void Serialize(fwArchive&) override {}
    // Clears the object pointer.
    virtual void Reset();

    int32_t m_kind = kNone;
    vcCadObject* m_object = nullptr;
    gePoint2 m_point;
    double m_distanceSquared = 0.0;
};
