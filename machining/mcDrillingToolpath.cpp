/*
 * Turns a list of holes into a stream of move records. The constructor fixes the heights, then has
 * BuildMoves produce the stream: a start record, one segment per hole and an end record. Along the
 * way a current point is carried from record to record, since each move is written from where the
 * last one ended. Holes with a peck depth are handed to WritePeckDrilling, which continues from
 * the same point and offset.
 */
#include "machining/mcDrillingToolpath.h"

#include "machining/mcMoveStreamWriter.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <algorithm>
#include <cmath>

FW_IMPLEMENT_SERIAL(mcDrillingToolpath, mcToolpath, 1)

mcDrillingToolpath::mcDrillingToolpath() = default;

mcDrillingToolpath::mcDrillingToolpath(const QString& name, mcTool* tool, const std::vector<gePoint3>& holes,
                                       const mcToolpathPosData& setup, double drillStartZ, double peckDepth,
                                       double peckRetractZ, fwObject* entityGroup)
    : mcToolpath(name, tool, setup, entityGroup), m_drillStartZ(drillStartZ), m_peckDepth(peckDepth),
      m_peckRetractZ(peckRetractZ)
{
    const double safeZ = GetPosData().GetSafeZ();
    // Must be settled before the stream is built, because the pecks read this member.
    if (m_peckRetractZ > safeZ)
        m_peckRetractZ = safeZ;
    mcBuiltMoveStream built =
        mcMoveStreamBuild([&](uint8_t* buffer, int offset) { return offset + BuildMoves(holes, buffer); });
    // The buffer is released to SetMoves, so the local result no longer frees it.
    if (built.data)
        SetMoves(built.data.release(), built.size);
}

mcDrillingToolpath::~mcDrillingToolpath() = default;

int mcDrillingToolpath::BuildMoves(const std::vector<gePoint3>& holes, uint8_t* buffer) const
{
    const mcToolpathPosData& setup = GetPosData();
    const mcMovePoint home(setup.m_homeX, setup.m_homeY, setup.m_homeZ, setup.m_homeA);
    const float safeZ = float(setup.GetSafeZ());
    mcMovePoint current = home;
    int offset = WritePointRecord(MT_START, current, buffer, 0);
    for (const gePoint3& hole : holes) {
        const float x = float(hole.x);
        const float y = float(hole.y);
        // WriteMoveTo returns the new offset and is assigned, while WritePointRecord returns a
        // byte count and is added; mixing the two up corrupts every later position.
        offset = WriteMoveTo(current, mcMovePoint(x, y, safeZ, 0.0f), buffer, offset);
        offset += WritePointRecord(MT_SEGMENT_START, current, buffer, offset);
        const float bottom = float(hole.z);
        // A hole whose bottom equals the safe Z still gets its start and end records, with no
        // moves between them.
        if (bottom != safeZ) {
            if (m_peckDepth > 0.0) {
                offset = WritePeckDrilling(hole, current, buffer, offset);
            } else {
                offset = WriteMoveTo(current, mcMovePoint(x, y, bottom, current.a), buffer, offset);
                offset = WriteRetract(current, buffer, offset);
            }
        }
        offset += WritePointRecord(MT_SEGMENT_END, current, buffer, offset);
    }
    // The end record carries the home point, not the current one; no move back to it is written
    // here.
    offset += WritePointRecord(MT_END, home, buffer, offset);
    return offset;
}

// Splits the depth from the drill start into equal pecks near the peck depth. From 0 down to -10
// with peck depth 3, rounding gives 3 pecks, the 1 left over is more than 0.03, so there are 4 of
// 2.5, ending at -2.5, -5, -7.5 and -10.
int mcDrillingToolpath::WritePeckDrilling(const gePoint3& hole, mcMovePoint& current, uint8_t* buffer, int offset) const
{
    const float x = float(hole.x);
    const float y = float(hole.y);
    const double depth = m_drillStartZ - hole.z;
    // A bottom at or above the drill start leaves nothing to drill: pecks would go upwards.
    if (depth > 0.0) {
        double n = std::floor(depth / m_peckDepth + 0.5);
        // The lower bound covers a hole shallower than half a peck, which would round to 0 and
        // then be divided by; the upper bound keeps the conversion to int in range.
        n = std::clamp(n, 1.0, double(kMaxPecks));
        if (depth - m_peckDepth * n > kPeckRemainderShare * m_peckDepth && n < kMaxPecks)
            n += 1.0;
        const int pecks = int(n);
        const double step = depth / n;
        for (int k = 0; k < pecks; ++k) {
            // The last peck takes the hole's own bottom, so rounding in the steps can't shift the
            // final depth.
            const double z = k + 1 == pecks ? hole.z : m_drillStartZ - step * (k + 1);
            const mcMovePoint bottom(x, y, float(z), current.a);
            offset += WriteMoveRecord(MT_PLUNGE, current, bottom, buffer, offset);
            current = bottom;
            if (k + 1 < pecks) {
                const mcMovePoint up(x, y, float(m_peckRetractZ), current.a);
                offset += WriteMoveRecord(MT_RETRACT, current, up, buffer, offset);
                current = up;
            }
        }
    }
    // Reached also when there was nothing to drill.
    return WriteRetract(current, buffer, offset);
}

void mcDrillingToolpath::Serialize(fwArchive& ar)
{
    mcToolpath::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kVersion;
        ar << m_drillStartZ;
        ar << m_peckDepth;
        ar << m_peckRetractZ;
        return;
    }
    const int32_t version = ar.ReadInt32();
    if (version < 0 || version > kVersion)
        throw fwTextException("mcDrillingToolpath::Serialize - wrong version");
    ar >> m_drillStartZ;
    ar >> m_peckDepth;
    // Older records hold no such height; the member keeps its value, 0 on a newly made toolpath.
    if (version >= 2)
        ar >> m_peckRetractZ;
}
