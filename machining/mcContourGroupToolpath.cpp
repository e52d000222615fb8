/*
 * Turns a group of contours and a list of pass depths into a stream of move records. The main
 * constructor builds the stream through BuildMoves and hands it to the base class. BuildMoves
 * picks one of three cutting orders (whole group per level, runs of joined contours, contour by
 * contour), and these share WriteContourPass, which brings the tool down directly or through
 * WriteRampDescent and then follows the spans. A BuildState passed by reference carries the write
 * offset, the tool position and whether the tool is still down, so records must be written in
 * machining order.
 */
#include "machining/mcContourGroupToolpath.h"

#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdSpan.h"
#include "machining/mcMoveStreamWriter.h"
#include "machining/mcRampingData.h"
#include "machining/mcTool.h"
#include "machining/mcToolpathHost.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <algorithm>
#include <cmath>

FW_IMPLEMENT_SERIAL(mcContourGroupToolpath, mcToolpath, 1)

namespace {

// The span type that builders write as a plunge.
constexpr int kPlungeSpanType = 16;

// Adds in double and rounds to float once. Contour Z values are relative to the pass level: a
// level of -3 and a span Z of 0.5 give -2.5.
float AddZ(float level, double z)
{
    return float(double(level) + z);
}

double DistanceXY(const gePoint3& a, const gePoint3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// A within 0.001 and the 3D distance below the tolerance.
bool IsSamePointXYZA(const mcMovePoint& a, const mcMovePoint& b, double tolerance)
{
    // The angle is tested on its own so that a turn of the A axis at an unchanged XYZ still counts
    // as a different point.
    return std::fabs(double(a.a) - double(b.a)) <= 0.001 && a.Distance3(b) < tolerance;
}

// A within 0.001 and the XY distance below the tolerance.
bool IsSamePointXYA(const mcMovePoint& a, const mcMovePoint& b, double tolerance)
{
    return std::fabs(double(a.a) - double(b.a)) <= 0.001 &&
           std::hypot(double(a.x) - double(b.x), double(a.y) - double(b.y)) < tolerance;
}

} // namespace

// The write cursor of one BuildMoves call. The offset and the current position must advance
// together, since each record is written from the current position to its target.
struct mcContourGroupToolpath::BuildState
{
    uint8_t* buffer = nullptr;
    int offset = 0;
    mcMovePoint current;
    double arcTolerance = 0.0;
    double closeTolerance = 0.0;
    float safeZ = 0.0f;
    float homeA = 0.0f;
    // A copy: the ramp calculation corrects an angle out of range in its own settings.
    std::unique_ptr<mcRampingData> ramping;
    // Borrowed from the contour group, which must outlive the build.
    std::vector<const vdContour*> contours; // the non-empty contours, in order
    std::vector<gePoint3> scratch;
    // Shared by the ramp and the curve spans. That works because WriteRampDescent has returned
    // before WriteContourPass starts on the spans; the two uses must not overlap.
    std::vector<gePoint3> points;
    bool toolDown = false; // the tool stays down from a joined contour

    // The record needs the old position as its start, so the position changes only after writing.
    // WriteMoveRecord returns a size to add, while WriteMoveTo and WriteRetract return the new
    // offset to assign; mixing the two up would corrupt the stream.
    void Write(int type, const mcMovePoint& target)
    {
        offset += WriteMoveRecord(type, current, target, buffer, offset);
        current = target;
    }
    // Writes a record at the current position without moving the tool, so the position has to be
    // right beforehand.
    void Marker(int type) { offset += WritePointRecord(type, current, buffer, offset); }
};

mcContourGroupToolpath::mcContourGroupToolpath() = default;

// The contours and the ramp settings are used only during construction and are not kept as
// members. With null or empty contours the toolpath gets no moves at all, not even the start and
// end markers.
mcContourGroupToolpath::mcContourGroupToolpath(const QString& name, mcTool* tool, const mcToolpathDepths& depths,
                                               bool levelByLevel, bool wholeGroupPerLevel,
                                               const mcToolpathPosData& setup, const mcRampingData* ramping,
                                               const vdContourGroup* contours, fwObject* entityGroup)
    : mcToolpath(name, tool, setup, entityGroup), m_depths(depths), m_levelByLevel(levelByLevel),
      m_wholeGroupPerLevel(wholeGroupPerLevel)
{
    if (!contours || contours->IsEmpty())
        return;
    mcBuiltMoveStream built =
        mcMoveStreamBuild([&](uint8_t* buffer, int offset) { return offset + BuildMoves(*contours, ramping, buffer); });
    // Ownership of the buffer passes to SetMoves through release(); without data the moves are
    // left unset.
    if (built.data)
        SetMoves(built.data.release(), built.size);
}

mcContourGroupToolpath::~mcContourGroupToolpath() = default;

float mcContourGroupToolpath::PassZ(int i) const
{
    return DepthToAbsoluteZ(m_depths.GetDepth(i));
}

// Stands in for the previous pass's level on the first pass, which has none before it.
float mcContourGroupToolpath::StartLevelZ() const
{
    return DepthToAbsoluteZ(m_depths.m_startDepth);
}

// Returns the number of bytes written, counted from zero. Without passes or non-empty contours the
// stream holds just the start and end markers, both at home.
int mcContourGroupToolpath::BuildMoves(const vdContourGroup& contours, const mcRampingData* ramping,
                                       uint8_t* buffer) const
{
    BuildState st;
    st.buffer = buffer;
    const mcToolpathPosData& setup = GetPosData();
    const mcTool* tool = GetTool();
    st.closeTolerance = GetDefaultCloseTolerance();
    // A missing tool gives 0 here, and the negated test below replaces that, as well as a NaN,
    // with the close tolerance.
    st.arcTolerance = tool ? double(tool->GetRadius(setup.m_inMM)) * kArcToleranceOfRadius : 0.0;
    // A tool without a radius has no tolerance of its own: the close tolerance keeps arcs from being dropped.
    if (!(st.arcTolerance > 0.0))
        st.arcTolerance = st.closeTolerance;
    st.safeZ = float(setup.GetSafeZ());
    st.homeA = setup.m_homeA;
    // Copied afresh on each call, so a correction made during one build does not reach the
    // caller's settings or a later build.
    if (ramping)
        st.ramping = std::make_unique<mcRampingData>(*ramping);
    // Empty contours are dropped here so that the writers can ask for a start point without
    // checking.
    for (POSITION pos = contours.GetHeadPosition(); pos;) {
        const vdContour* contour = vdContourGroup::GetNext(pos);
        if (contour && !contour->IsEmpty())
            st.contours.push_back(contour);
    }

    const mcMovePoint home(setup.m_homeX, setup.m_homeY, setup.m_homeZ, setup.m_homeA);
    st.current = home;
    st.Marker(MT_START);

    const int passes = m_depths.GetCount();
    if (passes > 0 && !st.contours.empty()) {
        if (m_levelByLevel && m_wholeGroupPerLevel) {
            for (int i = 0; i < passes; ++i)
                WriteLevelByLevel(st, PassZ(i), i == 0 ? StartLevelZ() : PassZ(i - 1));
            // The last contour of the last level may have left the tool down.
            CloseJoinedSegment(st);
        } else if (m_levelByLevel) {
            // Runs of contours that join their parents: each next contour of a run can join.
            for (size_t first = 0; first < st.contours.size();) {
                // It is the following contour's flag that extends a run, whereas in the other two
                // orders a contour's own flag keeps the tool down after it. With four contours of
                // which the second and fourth can join, the runs are 0 to 1 and 2 to 3.
                size_t last = first;
                while (last + 1 < st.contours.size() && st.contours[last + 1]->CanJoinToParent())
                    ++last;
                WriteJoinedRun(st, first, last);
                first = last + 1;
            }
        } else {
            WriteContourByContour(st);
        }
    }

    // Sets the position without a move record, so the end marker carries the home point.
    st.current = home;
    st.Marker(MT_END);
    return st.offset;
}

// Does nothing when the tool is already up, so it can be called after any order.
void mcContourGroupToolpath::CloseJoinedSegment(BuildState& st) const
{
    if (!st.toolDown)
        return;
    // The last contour joins nothing: the segment it left open ends here.
    st.offset = WriteRetract(st.current, st.buffer, st.offset);
    st.Marker(MT_SEGMENT_END);
    st.toolDown = false;
}

// Takes each contour through all its passes before going on to the next one.
void mcContourGroupToolpath::WriteContourByContour(BuildState& st) const
{
    const int passes = m_depths.GetCount();
    for (const vdContour* contour : st.contours) {
        const gePoint3 start = contour->StartPoint3D();
        if (st.toolDown) {
            // Feeds straight across to the next start at cutting depth. When the A angle is still
            // the home angle, WriteContourPass then finds the tool in place and adds no descent.
            st.Write(MT_FEED, mcMovePoint(float(start.x), float(start.y), AddZ(PassZ(0), start.z), st.current.a));
        } else {
            st.offset = WriteMoveTo(st.current, mcMovePoint(float(start.x), float(start.y), st.safeZ, st.homeA),
                                    st.buffer, st.offset);
            st.Marker(MT_SEGMENT_START);
        }
        for (int i = 0; i < passes; ++i)
            WriteContourPass(st, PassZ(i), *contour, i == 0 ? StartLevelZ() : PassZ(i - 1));
        // Joining is limited to a single pass: after several passes the tool stands at the last
        // level, while the next contour begins again at the first.
        if (passes == 1 && contour->CanJoinToParent()) {
            st.toolDown = true;
        } else {
            st.offset = WriteRetract(st.current, st.buffer, st.offset);
            st.Marker(MT_SEGMENT_END);
            st.toolDown = false;
        }
    }
    CloseJoinedSegment(st);
}

// Cuts every contour at one level. The tool-down state outlives the call, so a joinable last
// contour leads into the first contour of the next level without a retract.
void mcContourGroupToolpath::WriteLevelByLevel(BuildState& st, float z, float previousZ) const
{
    for (const vdContour* contour : st.contours) {
        const gePoint3 start = contour->StartPoint3D();
        if (st.toolDown) {
            const mcMovePoint target(float(start.x), float(start.y), AddZ(z, start.z), st.current.a);
            const bool samePlace = std::fabs(double(target.x) - double(st.current.x)) < kSamePlaceXY &&
                                   std::fabs(double(target.y) - double(st.current.y)) < kSamePlaceXY;
            // Going straight down is written as a plunge, anything else as a feed. If a single
            // closed, joinable contour was cut at -3 and the next level is -6, the XY matches and
            // the Z is lower, so this is a plunge.
            st.Write(samePlace && target.z < st.current.z ? MT_PLUNGE : MT_FEED, target);
        } else {
            st.offset = WriteMoveTo(st.current, mcMovePoint(float(start.x), float(start.y), st.safeZ, st.homeA),
                                    st.buffer, st.offset);
            st.Marker(MT_SEGMENT_START);
        }
        WriteContourPass(st, z, *contour, previousZ);
        if (!contour->CanJoinToParent()) {
            st.offset = WriteRetract(st.current, st.buffer, st.offset);
            st.Marker(MT_SEGMENT_END);
            st.toolDown = false;
        } else {
            st.toolDown = true;
        }
    }
}

// Cuts contours first to last, both included, at one depth after another, staying down between
// contours but going back to safe height over the first start before each pass.
void mcContourGroupToolpath::WriteJoinedRun(BuildState& st, size_t first, size_t last) const
{
    const int passes = m_depths.GetCount();
    const gePoint3 firstStart = st.contours[first]->StartPoint3D();
    for (int i = 0; i < passes; ++i) {
        const float z = PassZ(i);
        const float previousZ = i == 0 ? StartLevelZ() : PassZ(i - 1);
        st.offset = WriteMoveTo(st.current, mcMovePoint(float(firstStart.x), float(firstStart.y), st.safeZ, st.homeA),
                                st.buffer, st.offset);
        // The whole run is one segment: it is opened on the first pass only and closed once after
        // the last.
        if (i == 0)
            st.Marker(MT_SEGMENT_START);
        for (size_t k = first; k <= last; ++k) {
            const vdContour& contour = *st.contours[k];
            if (k != first) {
                const gePoint3 start = contour.StartPoint3D();
                st.Write(MT_FEED, mcMovePoint(float(start.x), float(start.y), AddZ(z, start.z), st.current.a));
            }
            WriteContourPass(st, z, contour, previousZ);
        }
    }
    st.offset = WriteRetract(st.current, st.buffer, st.offset);
    st.Marker(MT_SEGMENT_END);
    st.toolDown = false;
}

// Cuts one contour at level z. The previous level tells how far down the way is taken to be clear,
// and so how much height is left to ramp through.
void mcContourGroupToolpath::WriteContourPass(BuildState& st, float z, const vdContour& contour, float previousZ) const
{
    const gePoint3 start = contour.StartPoint3D();
    const mcMovePoint startTarget(float(start.x), float(start.y), AddZ(z, start.z), st.homeA);
    // The tool must stand at the contour's start at this level, in XY as well as in Z: a pass that began
    // elsewhere would cut straight across to the first span.
    const bool atStart = IsSamePointXYA(st.current, startTarget, st.closeTolerance) &&
                         std::fabs(double(st.current.z) - double(startTarget.z)) < st.closeTolerance;
    if (!atStart) {
        float level = AddZ(previousZ, start.z);
        // Matters when the depth does not change but the contour itself lies lower. With both
        // levels at 0 and a start Z of -5, the sum gives -5 and a drop of 0; raising the level to
        // 0 gives the real drop of 5. WriteRampDescent repeats this calculation, and the two must
        // stay alike.
        if (z == previousZ && previousZ > level)
            level = previousZ;
        const double drop = double(level) - double(startTarget.z);
        const mcRampingData* ramping = st.ramping.get();
        // A ramp needs settings that ask for one, a positive ramp length for this contour and
        // enough drop; otherwise the tool goes directly to the start.
        if (ramping && ramping->DoRamping && ramping->GetRampLength(contour.Length()) > 0.0 && drop >= kMinimumRampDrop)
            WriteRampDescent(st, z, contour, previousZ);
        else
            st.offset = WriteMoveTo(st.current, startTarget, st.buffer, st.offset);
    }

    for (POSITION pos = contour.GetHeadPosition(); pos;) {
        const vdSpan* span = vdContour::GetNext(pos);
        const gePoint3 end = span->EndPoint3D();
        const mcMovePoint target(float(end.x), float(end.y), AddZ(z, end.z), st.current.a);
        const int type = span->Type();
        if (span->IsArcType()) {
            if (const auto* arc = dynamic_cast<const vdArcSpan*>(span))
                st.offset +=
                    WriteArcSpanRecords(*arc, st.current, target, st.buffer, st.offset, st.arcTolerance, st.scratch);
            else
                st.Write(MT_FEED, target);
        } else if (type == Point) {
            // A point span cuts nothing.
        } else if (type == kPlungeSpanType) {
            st.Write(MT_PLUNGE, target);
        } else if (span->IsBezierType()) {
            // A curve is cut along its chords within the arc tolerance, never as one straight feed.
            st.points.clear();
            span->GetPolygonPoints(st.points, st.arcTolerance, false);
            for (const gePoint3& p : st.points) {
                const mcMovePoint q(float(p.x), float(p.y), AddZ(z, p.z), st.current.a);
                // Compares with the last point written, not the last one looked at, so a row of
                // tiny chords adds up until it is long enough to write.
                if (!IsSamePointXYZA(st.current, q, st.closeTolerance))
                    st.Write(MT_FEED, q);
            }
            // The final chord point may have been skipped as too close; this makes the curve end
            // exactly on the span's end.
            if (st.current != target)
                st.Write(MT_FEED, target);
        } else {
            st.Write(MT_FEED, target);
        }
        // Arc spans are not written through Write and point spans write nothing, so the position
        // is set here for the next span to start from the exact end.
        st.current = target;
    }
}

// Lowers the tool by running back and forth along the start of the contour. It ends over the start
// point, where the caller begins the full cut. Whenever no usable ramp comes out, it falls back to
// a direct move to the start.
void mcContourGroupToolpath::WriteRampDescent(BuildState& st, float z, const vdContour& contour, float previousZ) const
{
    const gePoint3 start = contour.StartPoint3D();
    const mcMovePoint startTarget(float(start.x), float(start.y), AddZ(z, start.z), st.homeA);
    float level = AddZ(previousZ, start.z);
    if (z == previousZ && previousZ > level)
        level = previousZ;
    const double drop = double(level) - double(startTarget.z);

    // 1. Down to the previous level at the contour's start.
    st.offset =
        WriteMoveTo(st.current, mcMovePoint(startTarget.x, startTarget.y, level, st.homeA), st.buffer, st.offset);

    // 2. The stretch of the contour the ramp runs along, at the target level.
    mcRampingData& ramping = *st.ramping;
    std::unique_ptr<vdContour> ramp(
        contour.CopyLeadingPart(ramping.GetRampLength(contour.Length()), st.arcTolerance, true));
    if (!ramp) {
        st.offset = WriteMoveTo(st.current, startTarget, st.buffer, st.offset);
        return;
    }
    // Flattens the copy to the target level, which makes each ramp point's Z the floor for the
    // descent below.
    ramp->SetZHeight(double(startTarget.z));

    // 3. The ramp's length and its number of leg pairs for this drop.
    double rampLength = 0.0;
    bool backAndForth = false;
    bool onLeadIn = false;
    int legPairs = 0;
    if (!ramping.CalculateRamp(*ramp, drop, st.arcTolerance, rampLength, backAndForth, legPairs, onLeadIn, false)) {
        st.offset = WriteMoveTo(st.current, startTarget, st.buffer, st.offset);
        return;
    }
    // At least one pair is needed, because the drop is divided by this number.
    legPairs = std::max(1, legPairs);

    // The ramp as points: every span's chordal points (arcs and curves followed within the arc tolerance).
    std::vector<gePoint3>& p = st.points;
    p.clear();
    p.push_back(ramp->StartPoint3D());
    for (POSITION pos = ramp->GetHeadPosition(); pos;)
        vdContour::GetNext(pos)->GetPolygonPoints(p, st.arcTolerance, false);
    const size_t m = p.size() - 1;
    // Each leg visits m points and there are two legs per pair, so 3 pairs over 40 chords give up
    // to 240 records. The product is taken in 64 bits so that it cannot overflow before the
    // comparison.
    if (m == 0 || int64_t(legPairs) * 2 * int64_t(m) > kMaxRampRecords) {
        st.offset = WriteMoveTo(st.current, startTarget, st.buffer, st.offset);
        return;
    }

    // 4. Forward and back along the ramp, each direction lowering the tool by h.
    const double h = drop / (2.0 * legPairs);
    double currentLevel = double(level);
    auto visit = [&](size_t to, double travelled) {
        // The part of this leg already covered, in XY. It is capped at 1 because the chord lengths
        // may add up to slightly more than the calculated length; a length of zero lowers by the
        // full h at once.
        const double share = rampLength > 0.0 ? std::min(1.0, travelled / rampLength) : 1.0;
        // Never goes below the target level, even if rounding in the repeated subtraction would.
        const double pz = std::max(p[to].z, currentLevel - h * share);
        const mcMovePoint point(float(p[to].x), float(p[to].y), float(pz), st.current.a);
        if (!IsSamePointXYZA(st.current, point, st.closeTolerance))
            st.Write(MT_PLUNGE, point);
    };
    for (int k = 0; k < legPairs; ++k) {
        double travelled = 0.0;
        for (size_t j = 1; j <= m; ++j) {
            travelled += DistanceXY(p[j - 1], p[j]);
            visit(j, travelled);
        }
        currentLevel -= h;
        travelled = 0.0;
        // The decrement inside the test makes j run from m - 1 down to 0 without the unsigned
        // index wrapping round within the loop body.
        for (size_t j = m; j-- > 0;) {
            travelled += DistanceXY(p[j + 1], p[j]);
            visit(j, travelled);
        }
        currentLevel -= h;
    }
}

void mcContourGroupToolpath::StoreLegacyParameters()
{
    if (GetEntityGroup() && mcHostHasDocument())
        mcHostSelectEntityGroup(GetEntityGroup());
}

// Reading must follow the writing order exactly: base class, version, depths, flag. The flag is
// read only from version 2 on, so version 1 data loads with level-by-level off.
void mcContourGroupToolpath::Serialize(fwArchive& ar)
{
    mcToolpath::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kVersion;
        m_depths.Serialize(ar);
        ar << uint8_t(m_levelByLevel ? 1 : 0);
        return;
    }
    const int32_t version = ar.ReadInt32();
    // Data with a higher version than this code knows is refused, since its layout cannot be told.
    // The base class part has already been read by then.
    if (version < 0 || version > kVersion)
        throw fwTextException("mcContourGroupToolpath::Serialize - wrong version");
    m_depths.Serialize(ar);
    uint8_t levelByLevel = 0;
    if (version >= 2)
        ar >> levelByLevel;
    m_levelByLevel = levelByLevel != 0;
    // This setting is not stored, so it is off after every load, whatever it was when the toolpath
    // was built.
    m_wholeGroupPerLevel = false;
}
