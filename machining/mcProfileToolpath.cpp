/*
 * Turns contours and pass depths into the byte stream of moves for a profile cut. The constructor
 * reverses the contours where needed, adds leads and runs BuildMoves without a buffer to measure
 * the stream, then again to fill it. For each contour BuildMoves goes to the start, enters and
 * cuts pass after pass, and retracts; the cutting goes through Polygonize, whose callback writes
 * the moves. The runs share the Build record and the current point in it, and they must take the
 * same decisions, or the sizes differ and no moves are kept.
 */
#include "machining/mcProfileToolpath.h"

#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdSpan.h"
#include "machining/mcMoveStreamWriter.h"
#include "machining/mcParameterSetEnums.h"
#include "machining/mcTool.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_set>

FW_IMPLEMENT_SERIAL(mcProfileToolpath, mcToolpath, 1)

// The context of one pass of one contour, handed to the polygonising callback.
struct mcProfileCutPass
{
    double finalZ = 0.0;  // absolute Z of the last pass depth
    double passZ = 0.0;   // absolute Z of this pass
    double tabBase = 0.0; // how high this pass lies above the final depth
    double topZ = 0.0;    // absolute Z of the start depth; no move goes above it
    int offset = 0;
    uint8_t* buffer = nullptr;
    double tolerance = 0.0;
    double closeTolerance = 0.0;
    mcMovePoint* current = nullptr;
    bool rampMode = false;
    double rampLength = 0.0;
    double rampDone = 0.0;
    double rampDepth = 0.0;
    bool collectMode = false;
    vdContour* collected = nullptr;
    bool skipLeadIn = false;
    std::vector<gePoint3> arcPoints;

    // The record is written from the current point, so that point moves on only afterwards. It
    // belongs to Build and so carries over from pass to pass.
    void Write(int type, const mcMovePoint& to)
    {
        offset += WriteMoveRecord(type, *current, to, buffer, offset);
        *current = to;
    }
};

namespace {

// A move that lands within this of the current point (3D, same A) is not written.
constexpr double kSamePoint = 0.00001;

bool IsLeadInSpan(const vdSpan* s)
{
    return s && s->IsLeadInType();
}

double DistanceXY(double ax, double ay, double bx, double by)
{
    return std::hypot(ax - bx, ay - by);
}

double Distance3(const mcMovePoint& a, const gePoint3& b)
{
    return std::sqrt((double(a.x) - b.x) * (double(a.x) - b.x) + (double(a.y) - b.y) * (double(a.y) - b.y) +
                     (double(a.z) - b.z) * (double(a.z) - b.z));
}

// The line-piece rules of a cut point (inner or end point of a straight piece).
bool CutLinePoint(mcProfileCutPass& p, gePoint3 point, const vdSpan* span)
{
    // f is the height above this pass's depth at which the point is cut; outside a ramp it starts
    // as the contour's own height.
    double f = point.z;
    int type = MT_FEED;
    const bool onTab = span && span->Type() == TabLine;
    if (p.rampMode) {
        double fromX = p.current->x, fromY = p.current->y;
        // Collecting writes no moves, so the current point stands still and the piece starts at
        // the last collected point instead.
        if (p.collectMode && p.collected && !p.collected->IsEmpty()) {
            const gePoint3 end = p.collected->EndPoint3D();
            fromX = end.x;
            fromY = end.y;
        }
        double seg = DistanceXY(fromX, fromY, point.x, point.y);
        // The piece that passes the end of the ramp is cut short. With a length of 10, 8 already
        // done and a piece of 5, rest is 2, k is 0.4 and the point lands 2 along the piece. If the
        // ramp ends within the close tolerance of the piece's end, the whole piece is kept, and a
        // rest below that tolerance ends the ramp.
        if (p.rampDone + seg > p.rampLength + 1e-7) {
            const double rest = p.rampLength - p.rampDone;
            if (rest < p.closeTolerance)
                return false;
            if (rest < seg - p.closeTolerance) {
                const double k = rest / seg;
                point.x = fromX + (point.x - fromX) * k;
                point.y = fromY + (point.y - fromY) * k;
                seg = rest;
            }
        }
        p.rampDone += seg;
        const double m = p.rampLength > 0.0 ? std::min(1.0, p.rampDone / p.rampLength) : 1.0;
        // The height left falls evenly with the distance: for a rampDepth of 4 and a length of 10,
        // f is 3 after 2.5 and 0 at the end.
        f = (1.0 - m) * p.rampDepth;
        type = MT_PLUNGE;
        if (p.collectMode) {
            if (p.collected)
                p.collected->LineTo(gePoint3(point.x, point.y, p.finalZ + f + point.z));
            return true;
        }
    }
    // Tab heights count from the final depth, not from this pass. With the final depth at -10 and
    // the pass at -6, tabBase is 4 and a tab point of height 3 lies below the pass, which cuts on
    // level; at -9 tabBase is 1, f becomes 2 and the point is cut at -7, which is -10 + 3. On a
    // ramp the tab counts only where it rises above the ramp.
    if (onTab) {
        const double level = p.tabBase + (p.rampMode ? f : 0.0);
        if (point.z > level)
            f = point.z - p.tabBase;
        else if (!p.rampMode)
            f = 0.0;
    }
    const double z = std::min(p.passZ + f, p.topZ);
    const mcMovePoint to(float(point.x), float(point.y), float(z), p.current->a);
    if (onTab && DistanceXY(p.current->x, p.current->y, to.x, to.y) < p.closeTolerance &&
        double(p.current->z) > double(to.z))
        type = MT_PLUNGE;
    if (p.current->Distance3(to) < kSamePoint && p.current->a == to.a)
        return true;
    p.Write(type, to);
    return true;
}

bool ProfileCutCallback(const gePoint3& point, int kind, const vdSpan* span, int pieceType, void* user)
{
    auto& p = *static_cast<mcProfileCutPass*>(user);
    // The ramp has already run along the lead-in, so the level cut leaves it out.
    if (p.skipLeadIn && IsLeadInSpan(span))
        return true;
    // A ramp takes an arc as straight pieces, because its height has to change from point to
    // point; otherwise the arc is handled whole when its end arrives.
    if (vdIsArcType(pieceType) && span && span->IsArcType() && !p.rampMode) {
        if (kind == 0)
            return true;
        const auto* arc = static_cast<const vdArcSpan*>(span);
        const gePoint3 mid = arc->ArcMidPoint();
        const gePoint3 a = arc->StartPoint3D();
        const gePoint3 b = arc->EndPoint3D();
        const gePoint3 chordMid((a.x + b.x) / 2.0, (a.y + b.y) / 2.0, (a.z + b.z) / 2.0);
        // The gap between the arc's middle and the chord's middle is how far a straight line would
        // miss the arc: a chord of 2 on a radius of 50 gives about 0.01, which becomes a line at a
        // tolerance of 0.02.
        const double midGap =
            std::sqrt((mid.x - chordMid.x) * (mid.x - chordMid.x) + (mid.y - chordMid.y) * (mid.y - chordMid.y) +
                      (mid.z - chordMid.z) * (mid.z - chordMid.z));
        bool asLine = std::fabs(arc->Bulge()) < 1e-6 || midGap < p.tolerance;
        if (!asLine) {
            p.arcPoints.clear();
            if (arc->GetPolygonPoints(p.arcPoints, p.tolerance, true) == 0)
                return false;
            asLine = p.arcPoints.size() < 3;
        }
        if (asLine)
            return CutLinePoint(p, point, span);
        const mcMovePoint end(float(b.x), float(b.y), float(std::min(p.passZ + b.z, p.topZ)), p.current->a);
        const int bytes = WriteArcSpanRecords(*arc, *p.current, end, p.buffer, p.offset, p.tolerance, p.arcPoints);
        if (bytes == 0)
            return false;
        p.offset += bytes;
        *p.current = end;
        return true;
    }
    if (kind == 0) {
        if (p.collectMode && p.collected && p.collected->IsEmpty())
            p.collected->AppendPoint(gePoint3(point.x, point.y, p.finalZ + point.z));
        return true;
    }
    return CutLinePoint(p, point, span);
}

// Adds up chords, not true arc lengths, because CutLinePoint measures its progress on chords too;
// a longer length would leave the ramp above its depth at the end of the contour.
double PolygonLength(const vdContour& c, double tol)
{
    std::vector<gePoint2> points;
    c.GetPolygonPoints(points, tol);
    double length = 0.0;
    for (size_t i = 1; i < points.size(); ++i)
        length += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    return length;
}

} // namespace

// What the runs of one building share.
struct mcProfileToolpath::Build
{
    vdContourGroup* work = nullptr; // the contours worked on
    mcRampingData ramping;          // a copy: the ramp calculation corrects its angle
    bool rampOnly = false;
    double fallbackTolerance = 0.0;
    double closeTolerance = 0.0;
    mcMovePoint current;
};

mcProfileToolpath::mcProfileToolpath() = default;

mcProfileToolpath::mcProfileToolpath(const QString& name, mcTool* tool, const mcProfileToolpathData& data,
                                     const mcRampingData& ramping, const mcLeadInOutData& leads,
                                     const mcToolpathPosData& setup, vdContourGroup* contours, fwObject* entityGroup,
                                     bool optimise, double tolerance, bool& leadsChanged, bool rampOnly,
                                     vdContourGroup** copyOut, bool freeLeadStarts)
    : mcToolpath(name, tool, setup, entityGroup), m_data(data), m_tolerance(tolerance)
{
    leadsChanged = false;
    if (copyOut)
        *copyOut = nullptr;
    if (!contours || contours->IsEmpty())
        return;

    // The contours reversed for the cut, reversed back on every way out.
    const bool r = m_data.NeedsReverse();
    std::vector<vdContour*> reversed;
    if (r && !rampOnly) {
        // An open contour cut on the line keeps its direction unless optimising is on; for the
        // other sides open and closed contours are turned alike.
        const bool all = m_data.ProfileSide != PROFILE_ON || optimise;
        for (POSITION pos = contours->GetHeadPosition(); pos;) {
            vdContour* c = vdContourGroup::GetNext(pos);
            if (c && (all || c->IsClosed())) {
                c->Reverse();
                reversed.push_back(c);
            }
        }
    }
    struct Unreverse
    {
        std::vector<vdContour*>& list;
        ~Unreverse()
        {
            for (vdContour* c : list)
                c->Reverse();
        }
    } unreverse{reversed};

    Build b;
    b.ramping = ramping;
    b.rampOnly = rampOnly;
    b.work = contours;
    std::unique_ptr<vdContourGroup> withLeads;
    if (leads.DoLeadIn || leads.DoLeadOut) {
        bool side = r;
        if (m_data.ProfileSide == PROFILE_INSIDE)
            side = !side;
        withLeads.reset(leads.AddLeads(contours, side, leadsChanged, freeLeadStarts));
        if (withLeads)
            b.work = withLeads.get();
    }
    const mcTool* t = GetTool();
    b.fallbackTolerance = t ? double(t->GetRadius(setup.m_inMM)) * kFallbackToleranceOfRadius : 0.0;
    b.closeTolerance = GetDefaultCloseTolerance();
    if (!(b.fallbackTolerance > 0.0))
        b.fallbackTolerance = b.closeTolerance;

    // Measuring also changes state: it can move start points, and the ramp calculation may correct
    // the angle in b.ramping.
    int size = BuildMoves(b, nullptr, optimise, true);
    if (size <= 9)
        return;
    // Taken after the first run so that the copy has the start points chosen there.
    if (copyOut)
        *copyOut = b.work->Clone();
    // A first run with ramps may still have changed the angle and the contours, so the size is
    // measured again with exactly the settings of the filling run.
    if (b.ramping.DoRamping) {
        optimise = false;
        size = BuildMoves(b, nullptr, false, false);
    }
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size_t(size)]());
    if (!buffer)
        return;
    // A filling run that wrote another size than measured leaves the toolpath without moves, never a broken stream.
    if (BuildMoves(b, buffer.get(), optimise, false) != size)
        return;
    SetMoves(buffer.release(), size);
}

mcProfileToolpath::~mcProfileToolpath() = default;

int mcProfileToolpath::BuildMoves(Build& b, uint8_t* buffer, bool optimise, bool firstRun)
{
    const mcToolpathPosData& setup = GetPosData();
    const mcMovePoint home(setup.m_homeX, setup.m_homeY, setup.m_homeZ, setup.m_homeA);
    // Both kinds of run start from home again, so that the same moves are written or left out.
    b.current = home;
    int offset = WritePointRecord(MT_START, b.current, buffer, 0);
    gePoint2 previousEnd(home.x, home.y);
    const double safeZ = setup.GetSafeZ();
    const double finalZ = DepthToAbsoluteZ(m_data.PassDepths.empty() ? 0.0 : m_data.PassDepths.back());
    const double topZ = DepthToAbsoluteZ(m_data.StartDepth);

    for (POSITION pos = b.work->GetHeadPosition(); pos;) {
        vdContour* c = vdContourGroup::GetNext(pos);
        if (!c || c->IsEmpty())
            continue;
        if (optimise && c->IsClosed())
            c->ReorderStartPoint(previousEnd);
        gePoint3 s = c->StartPoint3D();
        const gePoint2 rememberedStart(s.x, s.y);
        // WriteMoveTo returns the new offset, WritePointRecord the bytes it added, hence = here
        // and += below.
        offset = WriteMoveTo(b.current, mcMovePoint(float(s.x), float(s.y), float(safeZ), b.current.a), buffer, offset);
        offset += WritePointRecord(MT_SEGMENT_START, b.current, buffer, offset);
        // The first pass steps down from the start depth, the later ones from the pass before:
        // from 0 with passes at -3 and -5 the steps are 3 and 2.
        double previousZ = topZ;
        const size_t passes = m_data.PassDepths.size();
        for (size_t i = 0; i < passes; ++i) {
            mcProfileCutPass pass;
            pass.finalZ = finalZ;
            pass.passZ = DepthToAbsoluteZ(double(float(m_data.PassDepths[i])));
            pass.tabBase = pass.passZ - finalZ;
            pass.topZ = topZ;
            pass.buffer = buffer;
            pass.offset = offset;
            pass.tolerance = m_tolerance;
            pass.closeTolerance = b.closeTolerance;
            pass.current = &b.current;
            const bool onLeadIn = WritePassEntry(b, pass, *c, previousZ - pass.passZ, s, firstRun);
            // A ramp may have moved the start of a closed contour to where it ended.
            s = c->StartPoint3D();
            // A whole-length ramp goes round the closed contour, and the next pass ramps on from
            // its depth, so only the last pass is also cut level: of three passes, the first two
            // are ramps alone.
            const bool skipPass = b.rampOnly || (b.ramping.IsWholeLength() && c->IsClosed() && i + 1 < passes);
            if (!skipPass) {
                pass.skipLeadIn = onLeadIn;
                const bool endsOnly = m_tolerance > 0.0;
                c->Polygonize(ProfileCutCallback, &pass, endsOnly, endsOnly ? m_tolerance : b.fallbackTolerance);
            }
            offset = pass.offset;
            previousZ = pass.passZ;
        }
        offset = WriteRetract(b.current, buffer, offset);
        offset += WritePointRecord(MT_SEGMENT_END, b.current, buffer, offset);
        // Undoes the start moves of the ramps, so that the next run meets the contour from the
        // same start and measures the same size.
        if (b.ramping.DoRamping && c->IsClosed())
            c->ReorderStartPoint(rememberedStart);
        previousEnd = c->EndPoint2D();
    }
    offset += WritePointRecord(MT_END, home, buffer, offset);
    return offset;
}

bool mcProfileToolpath::WritePassEntry(Build& b, mcProfileCutPass& pass, vdContour& c, double step, const gePoint3& s,
                                       bool firstRun)
{
    const vdSpan* first = c.GetFirstSpan();
    // As in CutLinePoint, a tab's height is taken from the final depth; one lower than this pass
    // gives 0, not an entry below the pass.
    const double l = (first && first->Type() == TabLine) ? std::max(0.0, first->StartPoint3D().z - pass.tabBase) : s.z;
    const double entryZ = std::min(pass.topZ, pass.passZ + l);
    const double target = b.ramping.RampType == RAMP_SPIRAL ? pass.passZ : entryZ;
    if (!b.ramping.DoRamping) {
        pass.offset = WriteMoveTo(b.current, mcMovePoint(float(s.x), float(s.y), float(entryZ), b.current.a),
                                  pass.buffer, pass.offset);
        return false;
    }
    // Between passes the tool may already stand at the start and then stays down. After the
    // approach at safe height it first comes down to the start depth, where the ramp begins: from
    // 5 to 0 when topZ is 0.
    const bool atStart = double(b.current.z) <= pass.topZ && std::fabs(double(b.current.x) - s.x) <= b.closeTolerance &&
                         std::fabs(double(b.current.y) - s.y) <= b.closeTolerance;
    if (!atStart)
        pass.offset = WriteMoveTo(
            b.current,
            mcMovePoint(float(s.x), float(s.y), float(std::min(pass.topZ, double(b.current.z))), b.current.a),
            pass.buffer, pass.offset);
    return WriteRamp(b, pass, c, target, step, firstRun);
}

bool mcProfileToolpath::WriteRamp(Build& b, mcProfileCutPass& pass, vdContour& c, double target, double step,
                                  bool firstRun)
{
    const double d = double(b.current.z) - target;
    if (!(d > 0.0))
        return false;
    double length = 0.0;
    bool backAndForth = false;
    bool onLeadIn = false;
    int count = 0;
    // When no ramp can be worked out, the tool goes straight down on the spot and the lead-in is
    // still cut.
    if (!b.ramping.CalculateRamp(c, d, m_tolerance, length, backAndForth, count, onLeadIn, b.rampOnly)) {
        pass.offset = WriteMoveTo(b.current, mcMovePoint(b.current.x, b.current.y, float(target), b.current.a),
                                  pass.buffer, pass.offset);
        return false;
    }
    if (backAndForth)
        WriteZigZagRamp(b, pass, c, target, length, count);
    else
        WriteLinearRamp(b, pass, c, length, step, firstRun);
    return onLeadIn;
}

void mcProfileToolpath::WriteLinearRamp(Build& b, mcProfileCutPass& pass, vdContour& c, double length, double depth,
                                        bool firstRun)
{
    const double tol = m_tolerance > 0.0 ? m_tolerance : b.fallbackTolerance;
    const bool closedWithoutLeadIn = c.IsClosed() && !IsLeadInSpan(c.GetFirstSpan());
    if (b.ramping.IsWholeLength() && c.IsClosed())
        length = PolygonLength(c, tol);
    pass.rampMode = true;
    pass.rampLength = length;
    pass.rampDepth = depth;
    pass.rampDone = 0.0;
    c.Polygonize(ProfileCutCallback, &pass, false, tol);
    pass.rampMode = false;
    if (!closedWithoutLeadIn)
        return;
    int spanIndex = -1;
    double t = 0.0;
    // The level cut of a closed contour starts where the ramp ended, so that it goes all round and
    // removes the slope the ramp left.
    c.FindClosestPoint(gePoint2(b.current.x, b.current.y), &spanIndex, &t, tol);
    if (spanIndex < 0)
        return;
    // Only the first run may start inside a span; later ones take the nearer end, 0.3 becoming 0
    // and 0.5 becoming 1.
    if (!firstRun)
        t = t < 0.5 ? 0.0 : 1.0;
    c.ReorderStartPoint(spanIndex, t);
    const gePoint3 start = c.StartPoint3D();
    const double away = DistanceXY(b.current.x, b.current.y, start.x, start.y);
    // Moving the start to a span end can leave a small gap, which is closed at the same height. At
    // a close tolerance of 0.01 that covers gaps between 0.01 and 0.2.
    if (away > b.closeTolerance && away < 20.0 * b.closeTolerance)
        pass.Write(MT_PLUNGE, mcMovePoint(float(start.x), float(start.y), b.current.z, b.current.a));
}

void mcProfileToolpath::WriteZigZagRamp(Build& b, mcProfileCutPass& pass, vdContour& c, double target, double length,
                                        int count)
{
    const double d = double(b.current.z) - target;
    if (!(d > 0.0) || !(length > 0.0))
        return;
    const gePoint3 s = c.StartPoint3D();
    const mcMovePoint fallback(float(s.x), float(s.y), float(target), b.current.a);
    const double tol = m_tolerance > 0.0 ? m_tolerance : b.fallbackTolerance;

    auto collected = std::make_unique<vdContour>(-1, tol);
    pass.rampMode = true;
    pass.collectMode = true;
    pass.collected = collected.get();
    pass.rampLength = length;
    // With no ramp depth the collected points keep the contour's own height above the final depth,
    // which visit uses as a floor.
    pass.rampDepth = 0.0;
    pass.rampDone = 0.0;
    c.Polygonize(ProfileCutCallback, &pass, false, tol);
    pass.rampMode = false;
    pass.collectMode = false;
    pass.collected = nullptr;
    if (collected->IsEmpty() || collected->IsSinglePoint()) {
        pass.offset = WriteMoveTo(b.current, fallback, pass.buffer, pass.offset);
        return;
    }
    if (count < 1)
        return;
    std::vector<gePoint3> points;
    points.push_back(collected->StartPoint3D());
    for (POSITION pos = collected->GetHeadPosition(); pos;)
        points.push_back(vdContour::GetNext(pos)->EndPoint3D());

    // Each round runs out and back, and each leg drops h: a depth of 6 in 3 rounds gives six legs
    // of 1.
    const double h = d / (2.0 * count);
    double e = b.current.z;
    auto visit = [&](const gePoint3& p, double level, double travelled) {
        // The floor keeps the ramp from cutting into a raised part of the contour. The last point
        // may lie slightly beyond the length, so the share of the leg is capped at 1.
        const double z = std::max(p.z, level - h * std::min(1.0, travelled / length));
        if (Distance3(b.current, gePoint3(p.x, p.y, z)) < b.closeTolerance)
            return;
        pass.Write(MT_PLUNGE, mcMovePoint(float(p.x), float(p.y), float(z), b.current.a));
    };
    for (int k = 0; k < count; ++k) {
        double travelled = 0.0;
        for (size_t j = 1; j < points.size(); ++j) {
            travelled += DistanceXY(points[j - 1].x, points[j - 1].y, points[j].x, points[j].y);
            visit(points[j], e, travelled);
        }
        travelled = 0.0;
        // Starts at the last but one point, since the tool stands on the last: with 3 points, j
        // runs 1, 0. The round ends at the contour's start, where the level cut can begin.
        for (size_t j = points.size() - 1; j-- > 0;) {
            travelled += DistanceXY(points[j + 1].x, points[j + 1].y, points[j].x, points[j].y);
            visit(points[j], e - h, travelled);
        }
        e -= 2.0 * h;
    }
}

// The base part comes first, then version, data and tolerance, in the same order for both
// directions.
void mcProfileToolpath::Serialize(fwArchive& ar)
{
    mcToolpath::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kVersion;
        m_data.Serialize(ar);
        ar << m_tolerance;
        return;
    }
    const int32_t version = ar.ReadInt32();
    if (version > kVersion)
        throw fwTextException("mcProfileToolpath::Serialize - wrong version");
    m_data.Serialize(ar);
    // A version 1 stream has no tolerance, so the field keeps its value.
    if (version >= 2)
        ar >> m_tolerance;
}
