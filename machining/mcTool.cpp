/*
 * Holds a cutter's cutting data and shape and answers questions about depth and radius in the
 * caller's units. A profile given to SetProfile is reduced to lines, sampled into two tables that
 * also set the tool's radius and depth, and drawn into wire outlines; CopyFrom and Serialize bring
 * in a finished shape or go through SetProfile. A lookup converts the question to the tool's
 * units, reads a table and converts the answer back. Sizes, tables and profile share the units
 * flag of the cutting data, so that flag must be right before a profile is set.
 */
#include "machining/mcTool.h"

#include "machining/mcBallNoseTool.h"
#include "machining/mcDiamondDragTool.h"
#include "machining/mcDrillTool.h"
#include "machining/mcEndMillTool.h"
#include "machining/mcEngravingTool.h"
#include "machining/mcFormTool.h"
#include "machining/mcRadiusedEndMillTool.h"
#include "machining/mcRadiusedEngravingTool.h"
#include "machining/mcVBitTool.h"

#include "geometry/geProfileCurve.h"
#include "geometry/geProfileCurvePolygonSource.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "util/utCurveInterpolator.h"
#include "util/utText.h"
#include "util/utUuid.h"

#include <QJsonObject>

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <string>
#include <typeinfo>

FW_IMPLEMENT_SERIAL(mcTool, fwObject, 1)

namespace {

// Single precision for the queries, whose lengths are floats; the double factors below scale whole
// tables and profiles in CopyFrom.
constexpr float kMillimetresPerInch = 25.4f;
constexpr double kMillimetresPerInchD = 25.4;
constexpr double kInchesPerMillimetre = 0.03937007874;

// The sampling tolerance of the profile tables.
constexpr double kTableToleranceMM = 0.01;
constexpr double kTableToleranceInch = 0.0004;
// The tolerance of replacing Beziers and of flattening the profile for the outlines.
constexpr double kCurveToleranceMM = 0.001;
constexpr double kCurveToleranceInch = 0.000039370078740000005;

constexpr double kPi = 3.14159265358979323846;
// The most polygon points the wire outlines are built from.
constexpr size_t kMaxOutlinePolygonPoints = 20000;

// Both limit and value must be in the tool's units. A value equal to the limit is still looked up;
// one above it, or a missing table, gives the marker kBeyondProfile.
float Lookup(const utCurveInterpolator* table, float limit, float value)
{
    if (!table || limit < value)
        return mcTool::kBeyondProfile;
    return table->GetValue(value);
}

} // namespace

mcTool::mcTool() : m_meshState(std::make_unique<mcToolMeshState>())
{
    utUuidCreate(&m_uuid);
}

mcTool::mcTool(mcToolType type, const mcToolData& data) : m_type(type), m_meshState(std::make_unique<mcToolMeshState>())
{
    utUuidCreate(&m_uuid);
    // Passing the data's own units flag keeps the copy in the units it came in.
    m_data.CopyFrom(data, data.m_inMM);
    m_maxRadius = float(m_data.m_diameter / 2.0);
}

mcTool::mcTool(mcToolType type, bool inMM) : m_type(type), m_meshState(std::make_unique<mcToolMeshState>())
{
    utUuidCreate(&m_uuid);
    m_data.m_inMM = inMM;
}

mcTool::~mcTool() = default;

// --- units -----------------------------------------------------------------------------------------------

float mcTool::ToCallerUnits(float length, bool callerInMM) const
{
    if (callerInMM == IsInMM())
        return length;
    // A radius of 6.35 in a millimetre tool is 6.35 / 25.4 = 0.25 for a caller in inches.
    // ToToolUnits is the exact reverse.
    return callerInMM ? length * kMillimetresPerInch : length / kMillimetresPerInch;
}

float mcTool::ToToolUnits(float length, bool callerInMM) const
{
    if (callerInMM == IsInMM())
        return length;
    return callerInMM ? length / kMillimetresPerInch : length * kMillimetresPerInch;
}

float mcTool::GetRadius(bool inMM) const
{
    return ToCallerUnits(m_maxRadius, inMM);
}

float mcTool::GetStepover(bool inMM) const
{
    return ToCallerUnits(float(m_data.m_stepover), inMM);
}

float mcTool::GetStepdown(bool inMM) const
{
    return ToCallerUnits(float(m_data.m_stepdown), inMM);
}

float mcTool::GetClearStepover(bool inMM) const
{
    const float clear = ToCallerUnits(float(m_data.m_clearStepover), inMM);
    return clear <= 0.0f ? GetStepover(inMM) : clear;
}

// --- lookups ---------------------------------------------------------------------------------------------

float mcTool::LookupDepthAtRadius(float radius, bool inMM) const
{
    const float v = Lookup(m_depthAtRadius.get(), m_maxRadius, ToToolUnits(radius, inMM));
    // The marker is tested before the conversion, since a scaled marker would no longer equal
    // kBeyondProfile and callers would take it for a length.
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
    // A tool without tables lands here as well and answers with its max depth, so a caller who
    // must tell the cases apart uses LookupDepthAtRadius.
    return v == kBeyondProfile ? ToCallerUnits(m_maxDepth, inMM) : v;
}

float mcTool::GetRadiusAtDepth(float depth, bool inMM) const
{
    const float v = LookupRadiusAtDepth(depth, inMM);
    return v == kBeyondProfile ? ToCallerUnits(m_maxRadius, inMM) : v;
}

// --- the base's answers ------------------------------------------------------------------------------------

QString mcTool::GetDescription() const
{
    return QString();
}

void mcTool::CreateUUID()
{
    utUuidCreate(&m_uuid);
}

mcTool* mcTool::Clone(bool) const
{
    return nullptr;
}

mcTool* mcTool::CreateOffsetTool(double, bool) const
{
    return nullptr;
}

float mcTool::GetFlatRadius(bool) const
{
    return 0.0f;
}

void mcTool::SetDefaultName() {}

void mcTool::SetName(const QString& name)
{
    if (name.isEmpty())
        return;
    m_data.SetName(utLPCTSTR_Char(name).c_str());
}

bool mcTool::HasName() const
{
    const char* name = m_data.GetName();
    return name && *name;
}

// Unlike SetName this takes an empty text too, after which the tool counts as unnamed for HasName.
void mcTool::StoreName(const QString& name)
{
    m_data.SetName(utLPCTSTR_Char(name).c_str());
}

// The offset is in the tool's units. Profile and tables are left as they were, so the caller has
// to build the profile again for the lookups to match the new sizes.
void mcTool::GrowBy(double offset)
{
    m_maxRadius = float(double(m_maxRadius) + offset);
    m_maxDepth = float(double(m_maxDepth) + offset);
    m_data.m_diameter += 2.0 * offset;
}

bool mcTool::HasFlat() const
{
    return false;
}

float mcTool::GetMaxCuttingDepth(bool) const
{
    return 0.0f;
}

double mcTool::GetAngle() const
{
    return 0.0;
}

QString mcTool::GetName() const
{
    return utChar_LPCTSTR(m_data.GetName());
}

bool mcTool::IsEqual(const mcTool*) const
{
    return false;
}

bool mcTool::IsSameBaseTool(const mcTool* other) const
{
    return other && other->m_data.m_diameter == m_data.m_diameter && other->IsInMM() == IsInMM() &&
           other->m_data.m_toolNumber == m_data.m_toolNumber;
}

bool mcTool::HasSameStepData(const mcTool* other) const
{
    if (!other || !m_profile || !other->m_profile)
        return false;
    return other->IsInMM() == IsInMM() && std::fabs(other->m_data.m_stepover - m_data.m_stepover) <= 0.001 &&
           std::fabs(other->m_data.m_stepdown - m_data.m_stepdown) <= 0.001;
}

bool mcTool::HasSameFeedData(const mcTool* other) const
{
    if (!other || !m_profile || !other->m_profile)
        return false;
    return other->m_data.m_rateUnits == m_data.m_rateUnits &&
           std::fabs(other->m_data.m_feedRate - m_data.m_feedRate) <= 0.001 &&
           std::fabs(other->m_data.m_plungeRate - m_data.m_plungeRate) <= 0.001 &&
           other->m_data.m_spindleSpeed == m_data.m_spindleSpeed;
}

int mcTool::GetNumPasses(double stepdown, double depth) const
{
    // Also keeps a zero out of the division below.
    if (stepdown <= 0.0)
        return 1;
    const double n = depth / stepdown;
    // A count beyond an int (or no number at all) is clamped rather than converted.
    if (std::isnan(n))
        return 1;
    // Converting a double outside the range of int is undefined in C++, so huge counts, infinity
    // included, stop at the limits.
    if (n >= double(INT_MAX))
        return INT_MAX;
    if (n <= double(INT_MIN))
        return INT_MIN;
    // Truncation drops the unfinished pass: a depth of 10 with a stepdown of 3 gives 3, and
    // GetPassDepths adds the last cut to full depth itself.
    return int(n);
}

float mcTool::GetPassDepth(int index, double stepdown) const
{
    return float((double(index) + 1.0) * stepdown);
}

// With a stepdown of 3 and a depth of 10 the loop lists 3, 6 and 9, and 10 follows as the last
// pass. With a stepdown of 5 the second pass already reaches 10, so the loop stops after 5 and 10
// is listed once. The list is empty for a depth that is not above 0.
std::vector<float> mcTool::GetPassDepths(double stepdown, double depth) const
{
    std::vector<float> depths;
    const float last = float(depth);
    // Written as a negated comparison so that a depth that is not a number is turned away too; the
    // stepdown test below does the same.
    if (!(depth > 0.0))
        return depths;
    if (!(stepdown > 0.0)) {
        depths.push_back(last);
        return depths;
    }
    // A count beyond what a cut can use is not listed pass by pass: the stepdown is then no stepdown at all.
    constexpr int kMostPasses = 100000;
    const int n = std::min(GetNumPasses(stepdown, depth), kMostPasses);
    for (int i = 0; i < n; ++i) {
        const float d = GetPassDepth(i, stepdown);
        // Compared as floats, the type of the listed depths, so a pass that rounds to the full
        // depth is not listed twice.
        if (d >= last)
            break;
        depths.push_back(d);
    }
    depths.push_back(last);
    return depths;
}

// --- profile and tables ------------------------------------------------------------------------------------

bool mcTool::BuildTables(const utCurvePolygonSource& profile)
{
    // The old tables go first, so that a failure cannot leave lookups answering for an earlier
    // shape.
    m_depthAtRadius.reset();
    m_radiusAtDepth.reset();
    const double tol = IsInMM() ? kTableToleranceMM : kTableToleranceInch;
    auto depth = std::make_unique<utCurveInterpolator>(&profile, false, tol, true);
    if (depth->IsEmpty())
        return false;
    auto radius = std::make_unique<utCurveInterpolator>(&profile, true, tol, false);
    if (radius->IsEmpty())
        return false;
    // Only the upper end of each range is used: the largest radius and the largest depth sampled.
    // These replace a radius set from the diameter by the constructor and become the limits of the
    // lookups.
    float lo = 0.0f;
    float hi = 0.0f;
    radius->GetRange(lo, hi);
    m_maxRadius = hi;
    depth->GetRange(lo, hi);
    m_maxDepth = hi;
    // Handed over only when both tables have samples, so the tool has either both or neither.
    m_depthAtRadius = std::move(depth);
    m_radiusAtDepth = std::move(radius);
    return true;
}

bool mcTool::SetProfile(geProfileCurve* curve, bool owned)
{
    // Takes charge of an owned curve at once, so that every early return below deletes it. For a
    // curve that is not owned it stays empty, and the caller's curve is not touched.
    std::unique_ptr<geProfileCurve> held(owned ? curve : nullptr);
    if (!curve)
        return false;
    // The tables and every later walk trust the block: a malformed one is refused here.
    if (!curve->IsValid(nullptr)) {
        m_depthAtRadius.reset();
        m_radiusAtDepth.reset();
        return false;
    }
    const geProfileCurve* source = curve;
    if (curve->HasBeziers()) {
        // Flatten runs before the reset takes effect, so the curve is still alive while it is
        // read. Afterwards an owned original is gone, and only source may be used.
        held.reset(curve->Flatten(false, IsInMM() ? kCurveToleranceMM : kCurveToleranceInch));
        source = held.get();
        if (!source) {
            m_depthAtRadius.reset();
            m_radiusAtDepth.reset();
            return false;
        }
    }
    m_depthAtRadius.reset();
    m_radiusAtDepth.reset();
    const geProfileCurvePolygonSource polygon(source);
    if (!BuildTables(polygon))
        return false;
    // At this point held is either the owned curve or the flattened one, and both belong to this
    // call. Without it the source is still the caller's curve, so the tool needs a copy.
    if (held) {
        m_profile = std::move(held);
    } else {
        std::unique_ptr<geProfileCurve> copy(source->Clone());
        if (!copy) {
            m_depthAtRadius.reset();
            m_radiusAtDepth.reset();
            return false;
        }
        m_profile = std::move(copy);
    }
    BuildOutlinePointSets();
    return true;
}

bool mcTool::CopyFrom(const mcTool& other, bool inMM)
{
    // Copying onto itself would clear the very tables and profile it is about to clone.
    if (&other == this)
        return HasProfileTables();
    m_uuid = other.m_uuid;
    m_type = other.m_type;
    m_maxRadius = other.ToCallerUnits(other.m_maxRadius, inMM);
    m_maxDepth = other.ToCallerUnits(other.m_maxDepth, inMM);
    m_data.CopyFrom(other.m_data, inMM);
    // A fresh state leaves the copy unbound: the other tool's model, observer and outlines are not
    // carried over.
    m_meshState = std::make_unique<mcToolMeshState>();
    m_depthAtRadius.reset();
    m_radiusAtDepth.reset();
    m_profile.reset();
    if (!other.HasProfileTables())
        return false;
    // The clones are made in locals and moved in once all have succeeded, so a failed copy leaves
    // the tool with sizes and data but no tables.
    std::unique_ptr<utCurveInterpolator> depth(other.m_depthAtRadius->Clone());
    std::unique_ptr<utCurveInterpolator> radius(other.m_radiusAtDepth->Clone());
    std::unique_ptr<geProfileCurve> profile;
    if (other.m_profile)
        profile.reset(other.m_profile->Clone());
    if (!depth || !radius || (other.m_profile && !profile))
        return false;
    // The comparison uses the other tool's units, because this tool's flag was already set to the
    // target by the data copy above. A 10 mm radius taken into inches scales to about 0.394.
    if (inMM != other.IsInMM()) {
        const double f = inMM ? kMillimetresPerInchD : kInchesPerMillimetre;
        depth->Scale(f);
        radius->Scale(f);
        if (profile)
            profile->Scale(f);
    }
    m_depthAtRadius = std::move(depth);
    m_radiusAtDepth = std::move(radius);
    m_profile = std::move(profile);
    BuildOutlinePointSets();
    return true;
}

// --- outlines ---------------------------------------------------------------------------------------------

void mcTool::BuildOutlinePointSets()
{
    // Cleared before the checks, so a tool whose profile is missing or too large shows no outline
    // instead of an earlier one.
    for (std::vector<gePoint3>& set : m_meshState->m_outline)
        set.clear();
    if (!m_profile)
        return;
    // The outlines are a drawing aid, eight copies of the polygon each. A profile far larger than any tool (a
    // damaged record) is drawn at a millionth of its size rather than at the curve tolerance, and one whose
    // polygon still has more points than kMaxOutlinePolygonPoints is not drawn.
    double size = 0.0;
    // The upper bound is inclusive because an open curve of n segments has n + 1 vertices; a null
    // vertex is skipped.
    for (int i = 0; i <= m_profile->SegmentCount(); ++i)
        if (const geProfileVertex* v = m_profile->GetVertex(i))
            size = std::max({size, std::fabs(v->X()), std::fabs(v->Y())});
    // The size term takes over above 1000 mm: a profile reaching 5000 is flattened at 0.005
    // instead of 0.001.
    const double tolerance = std::max(IsInMM() ? kCurveToleranceMM : kCurveToleranceInch, size * 1e-6);
    std::vector<gePoint2> polyline;
    if (!m_profile->GetPolygonPoints(polyline, tolerance) || polyline.size() > kMaxOutlinePolygonPoints)
        return;
    static constexpr double kStartAngles[3] = {0.0, 30.0, 60.0}; // radians, as sine and cosine take them
    for (int i = 0; i < 3; ++i) {
        // A failure here means memory ran out, so the remaining sets are not tried and stay empty.
        if (!AddOutlinePointSet(m_meshState->m_outline[size_t(i)], kStartAngles[i], polyline))
            break;
        // Records the units of the set's points, as GetOutlinePoints converts a set in place when
        // a caller wants the other units.
        m_meshState->m_outlineInMM[size_t(i)] = IsInMM();
    }
}

// Builds one continuous line. Each of four turns runs the profile out on one side of the axis and
// back on the opposite side, which makes eight half-profiles 45 degrees apart. Spokes from the
// axis and rings at the widest points follow. A polyline point's x is the radius and its y the
// height.
bool mcTool::AddOutlinePointSet(std::vector<gePoint3>& set, double a, const std::vector<gePoint2>& polyline) const
{
    try {
        // the eight copies and the centre; the rings of the widest points come on top (23 points each)
        size_t widest = 0;
        for (const gePoint2& p : polyline)
            if (p.x > 0.001 && p.x > 0.999 * double(m_maxRadius))
                ++widest;
        // Eight copies of the points, one centre, one axis point for each profile point, and 23
        // more for each of the widest: the rim point, 21 ring points and the return to the axis.
        // Reserving the total up front avoids repeated growth.
        set.reserve(set.size() + 8 * polyline.size() + 1 + polyline.size() + 23 * widest);
        for (int turn = 0; turn < 4; ++turn) {
            const double s = std::sin(a);
            const double c = std::cos(a);
            for (const gePoint2& p : polyline)
                set.emplace_back(p.x * s, p.x * c, p.y);
            // Walked backwards so that the line goes on from where the outward run ended, with
            // both radius terms negated to reach the other side.
            for (auto it = polyline.rbegin(); it != polyline.rend(); ++it)
                set.emplace_back(-it->x * s, -it->x * c, it->y);
            a += kPi / 4.0;
        }
        set.emplace_back(0.0, 0.0, 0.0);
        for (const gePoint2& p : polyline) {
            const double r = p.x;
            const double h = p.y;
            // Points on the axis have no spoke or ring to draw.
            if (r <= 0.001)
                continue;
            set.emplace_back(0.0, 0.0, h);
            // Rings are drawn only within 0.1 percent of the full radius: for a radius of 5,
            // points beyond 4.995 get one.
            if (r <= 0.999 * double(m_maxRadius))
                continue;
            set.emplace_back(0.0, r, h);
            // Steps of 18 degrees; the 21st point falls on the first and closes the circle.
            for (int k = 0; k <= 20; ++k) {
                const double t = kPi / 10.0 * k;
                set.emplace_back(r * std::sin(t), r * std::cos(t), h);
            }
            set.emplace_back(0.0, 0.0, h);
        }
    } catch (const std::bad_alloc&) {
        // A half-built set is dropped, so a set is either complete or empty.
        set.clear();
        return false;
    }
    return true;
}

// --- archive ----------------------------------------------------------------------------------------------

namespace {

// Whether a record of that kind may be read into this tool: the kind's own class, or the base class (a tool of
// its profile alone) for a kind whose users read nothing beyond the base: the database editor and the mesh drop
// take a drill, a radiused end mill, a tapered ball nose and a diamond drag for their classes.
bool KindFitsClass(const mcTool* tool, int32_t kind)
{
    // An exact type test, so a derived tool does not match and goes on to the switch, where its
    // kind must be the one of its class.
    if (typeid(*tool) == typeid(mcTool))
        return kind >= BALL_NOSE && kind <= RADIUSED_FLAT_ENGRAVING && kind != THROUGH_DRILL &&
               kind != RADIUSED_END_MILL && kind != RADIUSED_ENGRAVING && kind != DIAMOND_DRAG;
    switch (kind) {
    case BALL_NOSE:
        return typeid(*tool) == typeid(mcBallNoseTool);
    case END_MILL:
        return typeid(*tool) == typeid(mcEndMillTool);
    case RADIUSED_END_MILL:
        return typeid(*tool) == typeid(mcRadiusedEndMillTool);
    case VBIT:
        return typeid(*tool) == typeid(mcVBitTool);
    case ENGRAVING:
        return typeid(*tool) == typeid(mcEngravingTool);
    case RADIUSED_ENGRAVING:
        return typeid(*tool) == typeid(mcRadiusedEngravingTool);
    case THROUGH_DRILL:
        return typeid(*tool) == typeid(mcDrillTool);
    case FORM_TOOL:
        return typeid(*tool) == typeid(mcFormTool);
    case DIAMOND_DRAG:
        return typeid(*tool) == typeid(mcDiamondDragTool);
    default:
        return false;
    }
}

} // namespace

// The order of the fields is the archive format, so both branches must change together and a new
// layout needs a new version number. Damaged input is reported by an exception.
void mcTool::Serialize(fwArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kVersion;
        ar << int32_t(m_type);
        ar << m_maxRadius << m_maxDepth;
        m_data.Serialize(ar);
        // These two nulls fill the places where older archives hold the tables. Reading then
        // builds the tables from the profile, so a tool stored without a profile comes back
        // without tables.
        ar.WriteObject(nullptr);
        ar.WriteObject(nullptr);
        geProfileCurve::WriteToArchive(ar, m_profile.get());
        ar << m_uuid;
        // Fills the reserved object place that the reading branch expects after the identity.
        ar.WriteObject(nullptr);
        return;
    }

    const int32_t version = ar.ReadInt32();
    if (version < 1 || version > kVersion)
        throw fwTextException("mcTool::Serialize - wrong version");
    int32_t type = 0;
    ar >> type;
    // Checked while it is still a plain number, before it becomes the tool's kind; a record of
    // another class's kind would otherwise be read into this object.
    if (!KindFitsClass(this, type))
        throw fwTextException("mcTool::Serialize - invalid data");
    m_type = mcToolType(type);
    ar >> m_maxRadius >> m_maxDepth;
    // Must come before the profile is set, because it brings the units flag that picks the
    // sampling tolerances.
    m_data.Serialize(ar);

    // Older archives carry the tables themselves; a table met before in this archive is copied, not shared.
    auto readTable = [&ar]() {
        fwObject* obj = ar.ReadObject(utCurveInterpolator::ThisClass());
        auto* table = static_cast<utCurveInterpolator*>(obj);
        // An object met earlier in the archive already has an owner, and two unique pointers to it
        // would delete it twice.
        if (table && !ar.LastObjectWasNew()) {
            table = table->Clone();
            if (!table)
                throw fwTextException("mcTool::Serialize - out of memory");
        }
        return std::unique_ptr<utCurveInterpolator>(table);
    };
    std::unique_ptr<utCurveInterpolator> depth = readTable();
    std::unique_ptr<utCurveInterpolator> radius = readTable();

    std::unique_ptr<geProfileCurve> profile;
    std::string error;
    if (!geProfileCurve::ReadFromArchive(ar, profile, &error))
        throw fwTextException("mcTool::Serialize - " + error);

    m_depthAtRadius.reset();
    m_radiusAtDepth.reset();
    m_profile.reset();
    bool outlined = false;
    // Stored tables are used as they are, together with the radius and depth read above. Otherwise
    // SetProfile builds new ones and replaces both sizes with the sampled ones.
    if (depth && radius) {
        m_depthAtRadius = std::move(depth);
        m_radiusAtDepth = std::move(radius);
        m_profile = std::move(profile);
    } else if (profile) {
        outlined = SetProfile(profile.release(), true); // which builds the outlines of the profile it takes
    }
    // Covers stored tables, a missing profile and a failed SetProfile; BuildOutlinePointSets then
    // clears the sets or draws the profile the tool has.
    if (!outlined)
        BuildOutlinePointSets();

    // A version 1 record ends before this point, so such a tool keeps the identity it had before
    // the read.
    if (version >= 2) {
        ar >> m_uuid;
        fwObject* reserved = ar.ReadObject(fwObject::ThisClass());
        // The object is read just to move past it. One seen earlier in the archive belongs to its
        // first reader and must not be deleted here.
        if (reserved && ar.LastObjectWasNew())
            delete reserved;
    }
}

void mcTool::Dump(QJsonObject& out) const
{
    out[QStringLiteral("uuid")] = utUuidToString(&m_uuid);
    out[QStringLiteral("type")] = int(m_type);
    out[QStringLiteral("maxRadius")] = double(m_maxRadius);
    out[QStringLiteral("maxDepth")] = double(m_maxDepth);
    QJsonObject data;
    m_data.Dump(data);
    out[QStringLiteral("toolData")] = data;
    out[QStringLiteral("profileBytes")] = m_profile ? m_profile->ByteSize() : 0;
    out[QStringLiteral("hasTables")] = HasProfileTables();
    // Left out when empty, as it is for the base class.
    const QString description = GetDescription();
    if (!description.isEmpty())
        out[QStringLiteral("description")] = description;
}

fwArchive& operator>>(fwArchive& ar, mcTool*& tool)
{
    mcTool* read = ar.ReadObjectOf<mcTool>();
    if (read && !ar.LastObjectWasNew()) {
        // A tool met before in this archive belongs to whoever read it first: the caller gets its own copy.
        read = read->Clone(read->IsInMM());
        // Clone of the base class gives null, so a repeated reference to a plain mcTool ends here.
        // The tool first read stays with its owner and is not deleted.
        if (!read)
            throw fwTextException("mcTool::Serialize - invalid tool reference");
    }
    tool = read;
    return ar;
}
