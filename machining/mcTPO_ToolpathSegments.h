#pragma once
// Segment ordering applied to toolpaths. mcTPO_ToolpathSegments splits one toolpath's move stream into its
// machining segments (each from an MT_SEGMENT_START marker to the next MT_SEGMENT_END), orders them with the
// optimiser from the toolpath's home position and can then rewrite the stream in the new order, linking the
// segments with rapids. mcTPO_SegmentMcCompositeToolpath stands for one child of a composite toolpath, which
// orders its children the same way.

#include "geometry/mcTPO_Optimiser.h"
#include "geometry/mcTPO_Segment.h"

#include <QString>

#include <memory>
#include <vector>

class mcToolpath;
struct mcMoveRecord;

// One machining segment of a toolpath's stream: its start and end markers (not owned; they point into the
// stream, which must not change while the segment is used).
class mcTPO_SegmentMcToolpath : public mcTPO_Segment
{
public:
    mcTPO_SegmentMcToolpath(const mcMoveRecord* startRecord, const mcMoveRecord* endRecord);
    ~mcTPO_SegmentMcToolpath() override;

    const mcMoveRecord* m_startRecord;
    const mcMoveRecord* m_endRecord;
};

// A child of a composite toolpath: its first and last points and XY extents.
class mcTPO_SegmentMcCompositeToolpath : public mcTPO_Segment
{
public:
    explicit mcTPO_SegmentMcCompositeToolpath(mcToolpath* child);
    ~mcTPO_SegmentMcCompositeToolpath() override;

    mcToolpath* m_toolpath; // not owned
};

class mcTPO_ToolpathSegments : public mcTPO_Optimiser
{
public:
    // The message shown when the segments do not all start at one height.
    static const QString& DifferentZMessage();
    // Segments count as starting at one height when their start Z lie within this of the first one's.
    static constexpr double kSameZTolerance = 0.001;
    // Points closer than this are joined without a rapid.
    static constexpr double kLinkTolerance = 0.0001;

    // Collects the toolpath's segments and orders them at once with the strategy (0 .. 3) from its home
    // position, with its present rapid length as the limit. GetResult tells whether an order was found.
    mcTPO_ToolpathSegments(mcToolpath* toolpath, int strategy);
    ~mcTPO_ToolpathSegments() override;

    bool GetResult() const { return m_result; }
    int GetSegmentCount() const { return int(m_segments.size()); }
    double GetRapidLength() const { return m_rapidLength; }

    // Rewrites the toolpath's stream in the order found: the records before the first segment, the segments
    // linked by rapids, the records after the last one and an end record at home. False, leaving the toolpath
    // as it was, without an order, for another toolpath than the one split, or when the rewrite could not be
    // made. The segments are freed either way.
    bool ApplyOrder(mcToolpath* toolpath);

private:
    // Splits the stream into segments; false for a marker out of place, a segment left open or no segment.
    bool Split();
    // Writes the reordered stream (measuring with a null buffer); the bytes it takes.
    int64_t WriteOrdered(const mcTPO_SegmentArray& order, uint8_t* buffer) const;
    void FreeSegments();

    mcToolpath* m_toolpath;
    std::vector<std::unique_ptr<mcTPO_SegmentMcToolpath>> m_segments;
    mcTPO_SegmentArray m_segmentPointers;
    double m_rapidLength = 0.0;
    bool m_result = false;
};
