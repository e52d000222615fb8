#pragma once
// The cutter of a toolpath: its kind, its units, its size and the two tables made from its profile (the depth
// at which the cutter reaches a radius, and the radius it has at a depth). mcTool is the base of the tool
// kinds; the geometry core asks it for depths and radii through vdCutterShape.
//
// All lengths of a tool are single-precision numbers in the tool's units (its units flag: true for
// millimetres). Every query takes the caller's units flag and converts by 25.4, held in single precision, on
// the way in and out.

#include "geometry/vdCutterShape.h"
#include "platform/fw/fwGuid.h"
#include "platform/fw/fwObject.h"

#include <cstdint>
#include <memory>

class utCurveInterpolator;
class utCurvePolygonSource;

// The kinds of tool (the script interface exposes the same names).
enum mcToolType : int32_t
{
    BALL_NOSE = 0,
    END_MILL = 1,
    RADIUSED_END_MILL = 2,
    VBIT = 3,
    ENGRAVING = 4,
    RADIUSED_ENGRAVING = 5, // a tapered ball nose
    THROUGH_DRILL = 6,
    BRAD_POINT_DRILL = 7, // reserved: no tool kind
    FORM_TOOL = 8,
    DIAMOND_DRAG = 9,
    RADIUSED_FLAT_ENGRAVING = 10, // reserved: no tool kind
};

class mcTool : public fwObject, public vdCutterShape
{
    FW_DECLARE_DYNAMIC(mcTool)
public:
    // The answer of a table lookup beyond the profile.
    static constexpr float kBeyondProfile = 9999999.0f;

    // A new identity, type 0, inch units, size 0, no profile tables.
    mcTool();
    ~mcTool() override;
    mcTool(const mcTool&) = delete;
    mcTool& operator=(const mcTool&) = delete;

    const UUID& GetUUID() const { return m_uuid; }
    // Gives the tool a new identity.
    virtual void CreateUUID();

    mcToolType GetType() const { return m_type; }
    // The units flag: true when the tool's lengths are in millimetres.
    bool IsInMM() const { return m_inMM; }
    // The largest radius of the profile (the cutter radius) in the caller's units.
    float GetRadius(bool inMM) const;
    // Whether the tool has its profile tables.
    bool HasProfileTables() const { return m_depthAtRadius && m_radiusAtDepth; }

    // The profile's height at the radius (the depth at which the cutter reaches it) in the caller's units;
    // kBeyondProfile (not converted) beyond the largest radius or without tables.
    float LookupDepthAtRadius(float radius, bool inMM) const;
    // The profile's radius at the height; kBeyondProfile (not converted) beyond the largest depth or without
    // tables.
    float LookupRadiusAtDepth(float depth, bool inMM) const;

    // The table lookups with the profile's limit beyond it: the full depth, the full radius.
    float GetDepthAtRadius(float radius, bool inMM) const override;
    float GetRadiusAtDepth(float depth, bool inMM) const override;
    // 0: the base tool has no flat tip.
    float GetFlatRadius(bool inMM) const override;

protected:
    mcTool(mcToolType type, bool inMM);

    // A length of the tool in the caller's units, and a length of the caller in the tool's units.
    float ToCallerUnits(float length, bool callerInMM) const;
    float ToToolUnits(float length, bool callerInMM) const;

    // Samples the profile into both tables (depth at radius keeping the lowest height, radius at depth keeping
    // the largest radius) at 0.01 mm or 0.0004 in, and takes the largest samples as the tool's radius and
    // depth. False (both tables gone) when either table gets no samples.
    bool BuildTables(const utCurvePolygonSource& profile);

    UUID m_uuid{};
    mcToolType m_type = BALL_NOSE;
    bool m_inMM = false;
    float m_maxRadius = 0.0f;
    float m_maxDepth = 0.0f;
    std::unique_ptr<utCurveInterpolator> m_depthAtRadius;
    std::unique_ptr<utCurveInterpolator> m_radiusAtDepth;
};
