/*
 * Reorders the cutting segments of a toolpath's move stream and rebuilds the rapids that link
 * them. The constructor splits the stream at its segment markers, checks that the segments start
 * at one height and runs the optimiser. ApplyOrder then writes the stream in the new order and
 * hands it to the toolpath. Segments point into the original stream instead of copying it, so that
 * stream must stay unchanged between construction and ApplyOrder. Cutting records are copied byte
 * for byte; only linking rapids and the end record are made anew.
 */
#include "machining/mcTPO_ToolpathSegments.h"

#include "machining/mcMoveRecord.h"
#include "machining/mcMoveStreamWriter.h"
#include "machining/mcToolpath.h"
#include "util/utMessageSink.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace {

bool IsSegmentStart(uint32_t type)
{
    return type == MT_SEGMENT_START || type == MT_A_SEGMENT_START;
}

bool IsSegmentEnd(uint32_t type)
{
    return type == MT_SEGMENT_END || type == MT_A_SEGMENT_END;
}

bool IsRapid(uint32_t type)
{
    return type == MT_RAPID || type == MT_A_RAPID;
}

bool IsStart(uint32_t type)
{
    return type == MT_START || type == MT_A_START;
}

mcMovePoint ToMovePoint(const mcTPO_Point& p)
{
    return mcMovePoint(p.x, p.y, p.z, p.a);
}

mcTPO_Point ToSegmentPoint(const mcMovePoint& p)
{
    return mcTPO_Point(p.x, p.y, p.z, p.a);
}

// Within the link tolerance in 3D, at the same angle.
bool Near(const mcMovePoint& a, const mcMovePoint& b)
{
    const double dx = double(a.x) - double(b.x);
    const double dy = double(a.y) - double(b.y);
    const double dz = double(a.z) - double(b.z);
    return std::sqrt(dx * dx + dy * dy + dz * dz) <= mcTPO_ToolpathSegments::kLinkTolerance &&
           std::fabs(double(a.a) - double(b.a)) <= 0.001;
}

// A rapid between two points: a rotary rapid when either end has an angle.
int64_t WriteRapid(const mcMovePoint& from, const mcMovePoint& to, uint8_t* buffer, int64_t offset)
{
    // Going from A = 0 to A = 90 needs the rotary type, and so does a rapid that stays at A = 90.
    const int type = (from.a != 0.0f || to.a != 0.0f) ? MT_A_RAPID : MT_RAPID;
    return WriteMoveRecord(type, from, to, buffer, int(offset));
}

int64_t CopyBytes(const uint8_t* from, int64_t count, uint8_t* buffer, int64_t offset)
{
    // A null buffer copies nothing but still returns the count, which lets WriteOrdered measure a
    // stream with the same code that writes it.
    if (buffer && count > 0)
        std::memcpy(buffer + offset, from, size_t(count));
    return count;
}

// The top-level records of a stream (an arc with its lines as one), up to and including the end record.
template <class F> void ForEachTopRecord(const uint8_t* stream, int64_t size, F&& visit)
{
    int64_t offset = 0;
    // A whole basic record must fit before its step length is read.
    while (offset + mcMoveRecordSize <= size) {
        const mcMoveRecord* r = mcMoveRecordAt(stream, offset);
        const int step = r->StepLength();
        // A step of 0 or less would loop for ever, and one past the end would read outside the
        // stream, so the walk stops at either.
        if (step <= 0 || offset + step > size)
            return;
        if (!visit(r, offset))
            return;
        if (r->IsEnd())
            return;
        offset += step;
    }
}

} // namespace

mcTPO_SegmentMcToolpath::mcTPO_SegmentMcToolpath(const mcMoveRecord* startRecord, const mcMoveRecord* endRecord)
    : m_startRecord(startRecord), m_endRecord(endRecord)
{
    // The ends come from the outer points of the two markers. The record pointers are borrowed
    // from the stream and die with it.
    start = ToSegmentPoint(startRecord->GetStart());
    end = ToSegmentPoint(endRecord->GetEnd());
}

mcTPO_SegmentMcToolpath::~mcTPO_SegmentMcToolpath() = default;

mcTPO_SegmentMcCompositeToolpath::mcTPO_SegmentMcCompositeToolpath(mcToolpath* child) : m_toolpath(child)
{
    // The child must not be null. Its ends and extents are read once, so later changes to the
    // child do not reach this segment.
    start = ToSegmentPoint(child->GetFirstPoint());
    end = ToSegmentPoint(child->GetLastPoint());
    box = child->GetXYExtents();
}

mcTPO_SegmentMcCompositeToolpath::~mcTPO_SegmentMcCompositeToolpath() = default;

const QString& mcTPO_ToolpathSegments::DifferentZMessage()
{
    static const QString text = QStringLiteral(
        "Internal Error: Attempt to optimize toolpath segments with different z values\n\nOptimisation pass "
        "ignored\n\nPlease report this problem to Korvane");
    return text;
}

mcTPO_ToolpathSegments::mcTPO_ToolpathSegments(mcToolpath* toolpath, int strategy) : m_toolpath(toolpath)
{
    if (!toolpath || !toolpath->GetMoves())
        return;
    mcMoveStatistics stats;
    toolpath->ComputeMoveStatistics(stats);
    m_rapidLength = stats.m_rapidLength;

    // Success guarantees at least one segment, which the front() call below relies on.
    if (!Split()) {
        FreeSegments();
        return;
    }
    const float firstZ = m_segments.front()->start.z;
    for (const auto& segment : m_segments) {
        // The negated test also rejects a NaN height, for which a plain "greater than" would be
        // false.
        if (!(std::fabs(double(segment->start.z) - double(firstZ)) <= kSameZTolerance)) {
            utPlainMessageBox(DifferentZMessage());
            FreeSegments();
            return;
        }
    }
    const mcToolpathPosData& setup = toolpath->GetPosData();
    const mcTPO_Point home(setup.m_homeX, setup.m_homeY, setup.m_homeZ, setup.m_homeA);
    // The rapid length of the present order goes in with the home point. The result decides
    // whether ApplyOrder does anything.
    m_result = Optimise(&m_segmentPointers, strategy, home, m_rapidLength);
}

mcTPO_ToolpathSegments::~mcTPO_ToolpathSegments()
{
    FreeSegments();
}

void mcTPO_ToolpathSegments::FreeSegments()
{
    Clear();
    // These are plain pointers to the objects that m_segments owns, so they are dropped before the
    // objects are freed.
    m_segmentPointers.clear();
    m_segments.clear();
}

bool mcTPO_ToolpathSegments::Split()
{
    const uint8_t* stream = m_toolpath->GetMoves();
    const int64_t size = m_toolpath->GetMovesLength();
    bool ok = true;
    const mcMoveRecord* open = nullptr;
    geBox2 box;
    auto mergeRecord = [&box](const mcMoveRecord* r) {
        box.Merge(r->m_startX, r->m_startY);
        box.Merge(r->m_endX, r->m_endY);
    };
    ForEachTopRecord(stream, size, [&](const mcMoveRecord* r, int64_t) {
        if (r->IsEnd())
            return false;
        if (IsSegmentStart(r->m_type)) {
            // Segments may not nest: a second start before an end fails the whole split, as does
            // an end without a start below.
            if (open) {
                ok = false;
                return false;
            }
            open = r;
            // Resetting here keeps the previous segment's extents out of this one.
            box.SetInvalid();
            mergeRecord(r);
        } else if (IsSegmentEnd(r->m_type)) {
            if (!open) {
                ok = false;
                return false;
            }
            auto segment = std::make_unique<mcTPO_SegmentMcToolpath>(open, r);
            segment->box = box;
            // Both lists grow together: one owns the segment, the other is what the optimiser
            // works on. Moving the unique_ptr does not move the object, so the raw pointer stays
            // good.
            m_segmentPointers.push_back(segment.get());
            m_segments.push_back(std::move(segment));
            open = nullptr;
        } else if (open) {
            // Records outside a segment are skipped here; WriteOrdered copies or relinks them as
            // head, link or tail.
            if (const mcArcRecord* arc = r->AsArc()) {
                // The arc seen as its line records.
                for (int i = 0; i < arc->m_lineCount; ++i)
                    mergeRecord(arc->Line(i));
            } else {
                mergeRecord(r);
            }
        }
        return true;
    });
    // A segment still open at the end of the stream also counts as failure.
    return ok && !open && !m_segments.empty();
}

// Returns the length of the reordered stream, and writes it when a buffer is given. Both uses must
// take the same branches, since the measured length becomes the size of the buffer. The order must
// not be empty.
int64_t mcTPO_ToolpathSegments::WriteOrdered(const mcTPO_SegmentArray& order, uint8_t* buffer) const
{
    const uint8_t* stream = m_toolpath->GetMoves();
    const int64_t size = m_toolpath->GetMovesLength();
    const auto* firstSegment = static_cast<const mcTPO_SegmentMcToolpath*>(order.front());
    const auto* lastSegment = static_cast<const mcTPO_SegmentMcToolpath*>(order.back());
    const mcMovePoint newFirstStart = ToMovePoint(firstSegment->start);
    const mcMovePoint newLastEnd = ToMovePoint(lastSegment->end);

    // Where the old stream's first segment begins and its last one ends.
    int64_t firstMarker = -1;
    int64_t tailStart = -1;
    int64_t endOffset = -1;
    uint32_t endType = MT_END;
    ForEachTopRecord(stream, size, [&](const mcMoveRecord* r, int64_t offset) {
        if (IsSegmentStart(r->m_type) && firstMarker < 0)
            firstMarker = offset;
        else if (IsSegmentEnd(r->m_type))
            tailStart = offset + r->StepLength();
        else if (r->IsEnd()) {
            endOffset = offset;
            endType = r->m_type;
        }
        return true;
    });
    // A stream without an end record is taken to run to its full size, and an MT_END record is
    // still written.
    if (endOffset < 0)
        endOffset = size;
    const mcMovePoint home = mcFirstMoveRecord(stream)->GetStart();

    int64_t at = 0;
    // The head: every record before the first segment; the last of them links home to the new first segment.
    int64_t lastBefore = -1;
    // A pass of its own is needed because a record cannot tell that it is the last one before the
    // first segment.
    ForEachTopRecord(stream, size, [&](const mcMoveRecord*, int64_t offset) {
        if (offset >= firstMarker)
            return false;
        lastBefore = offset;
        return true;
    });
    ForEachTopRecord(stream, size, [&](const mcMoveRecord* r, int64_t offset) {
        if (offset >= firstMarker)
            return false;
        if (offset != lastBefore) {
            at += CopyBytes(reinterpret_cast<const uint8_t*>(r), r->StepLength(), buffer, at);
        } else if (IsRapid(r->m_type)) {
            // The old approach keeps its start and gets a new target. If home to (10,0) led to the
            // old first segment and the new one starts at (40,0), the rapid becomes home to
            // (40,0); it is left out when both points coincide.
            const mcMovePoint from = r->GetStart();
            if (!Near(from, newFirstStart))
                at += WriteRapid(from, newFirstStart, buffer, at);
        } else if (IsStart(r->m_type)) {
            at += CopyBytes(reinterpret_cast<const uint8_t*>(r), r->StepLength(), buffer, at);
            // The head had no approach rapid, so one is added if the new first segment does not
            // start at home.
            if (!Near(home, newFirstStart))
                at += WriteRapid(home, newFirstStart, buffer, at);
        } else {
            at += CopyBytes(reinterpret_cast<const uint8_t*>(r), r->StepLength(), buffer, at);
        }
        return true;
    });

    // The segments in their new order, linked by rapids.
    mcMovePoint previousEnd;
    for (size_t i = 0; i < order.size(); ++i) {
        const auto* segment = static_cast<const mcTPO_SegmentMcToolpath*>(order[i]);
        const mcMovePoint start = ToMovePoint(segment->start);
        // Segments that touch within the tolerance follow each other without a rapid.
        if (i > 0 && !Near(previousEnd, start))
            at += WriteRapid(previousEnd, start, buffer, at);
        const auto* from = reinterpret_cast<const uint8_t*>(segment->m_startRecord);
        // The range runs from the start marker through the whole end marker, so a segment keeps
        // its inner records and its direction.
        const auto* to = reinterpret_cast<const uint8_t*>(segment->m_endRecord) + segment->m_endRecord->StepLength();
        at += CopyBytes(from, to - from, buffer, at);
        previousEnd = ToMovePoint(segment->end);
    }

    // The tail: the records after the old last segment, its rapids starting from the new last segment's end.
    mcMovePoint current = newLastEnd;
    if (tailStart >= 0) {
        for (int64_t offset = tailStart; offset < endOffset;) {
            const mcMoveRecord* r = mcMoveRecordAt(stream, offset);
            const int step = r->StepLength();
            if (step <= 0 || offset + step > endOffset)
                break;
            if (IsRapid(r->m_type)) {
                const mcMovePoint to = r->GetEnd();
                // Only the start changes. If the old last segment ended at (10,0) and the new one
                // ends at (40,0), a rapid to (0,0) now leaves from (40,0). A rapid that would go
                // nowhere is dropped.
                if (!Near(current, to))
                    at += WriteRapid(current, to, buffer, at);
                // Advanced even when the rapid was dropped, so a following rapid starts from the
                // intended target.
                current = to;
            } else {
                at += CopyBytes(reinterpret_cast<const uint8_t*>(r), step, buffer, at);
                current = r->GetEnd();
            }
            offset += step;
        }
    }
    // The end record keeps its old type and sits at the stream's original start point.
    at += WritePointRecord(int(endType), home, buffer, int(at));
    return at;
}

bool mcTPO_ToolpathSegments::ApplyOrder(mcToolpath* toolpath)
{
    bool applied = false;
    std::unique_ptr<mcTPO_SegmentArray> order;
    // The order refers to the stream of the toolpath given to the constructor, so any other
    // toolpath is refused.
    if (m_result && toolpath && toolpath == m_toolpath && toolpath->GetMoves())
        order = GetOrderedSegments();
    // A shorter or longer order would lose or repeat cutting moves.
    if (order && !order->empty() && order->size() == m_segments.size()) {
        const int64_t measured = WriteOrdered(*order, nullptr);
        // SetMoves takes a 32-bit length, so a longer stream is refused and the old one stays.
        if (measured > mcMinimumKeptStreamSize && measured <= std::numeric_limits<int32_t>::max()) {
            // A failed allocation gives null instead of throwing, and the toolpath keeps its old
            // order.
            std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size_t(measured)]);
            if (buffer) {
                // Gives a fixed value to any byte the record writers leave unset.
                std::memset(buffer.get(), 0, size_t(measured));
                const int64_t written = WriteOrdered(*order, buffer.get());
                if (written == measured) {
                    // Ownership of the buffer passes to the toolpath; on every other path the
                    // unique_ptr frees it.
                    toolpath->SetMoves(buffer.release(), int32_t(measured));
                    toolpath->InvalidateCaches();
                    applied = true;
                }
            }
        }
    }
    // The segments' record pointers refer to the old stream, so they are dropped whether or not
    // the order was applied. With m_result cleared too, a second call returns false.
    FreeSegments();
    m_result = false;
    return applied;
}
