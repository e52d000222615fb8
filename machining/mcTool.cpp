#include "machining/mcTool.h"

#include "util/utCurveInterpolator.h"
#include "util/utUuid.h"

FW_IMPLEMENT_DYNAMIC(mcTool, fwObject)

namespace {

constexpr float kMillimetresPerInch = 25.4f;

// The sampling tolerance of the profile tables.
constexpr double kTableToleranceMM = 0.01;
constexpr double kTableToleranceInch = 0.0004;

float Lookup(const utCurveInterpolator* table, float limit, float value)
{
    if (!table || limit < value)
        return mcTool::kBeyondProfile;
    return table->GetValue(value);
}

} // namespace

mcTool::mcTool()
{
    utUuidCreate(&m_uuid);
}

mcTool::mcTool(mcToolType type, bool inMM) : m_type(type), m_inMM(inMM)
{
    utUuidCreate(&m_uuid);
}

mcTool::~mcTool() = default;

void mcTool::CreateUUID()
{
    utUuidCreate(&m_uuid);
}

float mcTool::ToCallerUnits(float length, bool callerInMM) const
{
    if (callerInMM == m_inMM)
        return length;
    return callerInMM ? length * kMillimetresPerInch : length / kMillimetresPerInch;
}

float mcTool::ToToolUnits(float length, bool callerInMM) const
{
    if (callerInMM == m_inMM)
        return length;
    return callerInMM ? length / kMillimetresPerInch : length * kMillimetresPerInch;
}

float mcTool::GetRadius(bool inMM) const
{
    return ToCallerUnits(m_maxRadius, inMM);
}

float mcTool::LookupDepthAtRadius(float radius, bool inMM) const
{
    const float v = Lookup(m_depthAtRadius.get(), m_maxRadius, ToToolUnits(radius, inMM));
    return v == kBeyondProfile ? v : ToCallerUnits(v, inMM);
}

float mcTool::LookupRadiusAtDepth(float depth, bool inMM) const
{
    const float v = Lookup(m_radiusAtDepth.get(), m_maxDepth, ToToolUnits(depth, inMM));
    return v == kBeyondProfile ? v : ToCallerUnits(v, inMM);
}

float mcTool::GetDepthAtRadius(float radius, bool inMM) const
{
    const float v = LookupDepthAtRadius(radius, inMM);
    return v == kBeyondProfile ? ToCallerUnits(m_maxDepth, inMM) : v;
}

float mcTool::GetRadiusAtDepth(float depth, bool inMM) const
{
    const float v = LookupRadiusAtDepth(depth, inMM);
    return v == kBeyondProfile ? ToCallerUnits(m_maxRadius, inMM) : v;
}

float mcTool::GetFlatRadius(bool) const
{
    return 0.0f;
}

bool mcTool::BuildTables(const utCurvePolygonSource& profile)
{
    m_depthAtRadius.reset();
    m_radiusAtDepth.reset();
    const double tol = m_inMM ? kTableToleranceMM : kTableToleranceInch;
    auto depth = std::make_unique<utCurveInterpolator>(&profile, false, tol, true);
    auto radius = std::make_unique<utCurveInterpolator>(&profile, true, tol, false);
    if (depth->IsEmpty() || radius->IsEmpty())
        return false;
    float lo = 0.0f;
    float hi = 0.0f;
    radius->GetRange(lo, hi);
    m_maxRadius = hi;
    depth->GetRange(lo, hi);
    m_maxDepth = hi;
    m_depthAtRadius = std::move(depth);
    m_radiusAtDepth = std::move(radius);
    return true;
}
