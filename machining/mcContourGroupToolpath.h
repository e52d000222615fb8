#pragma once
// A toolpath cut along the contours of a group at a list of pass depths: contour by contour (every pass of a
// contour before the next contour), level by level (every contour at one depth before the next depth), or
// level by level in runs of contours joined at depth. A pass may descend into the material along a ramp instead
// of plunging. The cutter projection, relief machining and several calculators build their moves this way.
//
// The stream is built in two runs of the same code (measuring, then filling a buffer of exactly that size);
// contours and ramping data are only read.

#include "machining/mcToolpath.h"
#include "machining/mcToolpathDepths.h"

#include <memory>
#include <vector>

class mcRampingData;
class vdContour;
class vdContourGroup;

class mcContourGroupToolpath : public mcToolpath
{
    FW_DECLARE_SERIAL(mcContourGroupToolpath)

public:
    static constexpr int32_t kVersion = 2;
    // The arc tolerance of the moves is this share of the tool's radius.
    static constexpr double kArcToleranceOfRadius = 0.01;
    // A ramp is not made for a smaller drop.
    static constexpr double kMinimumRampDrop = 0.001;
    // Joined contours whose starts lie within this in XY are reached by a plunge.
    static constexpr double kSamePlaceXY = 1e-6;
    // The most plunge records one ramped descent may write; a steeper ramp descends straight down instead.
    static constexpr int64_t kMaxRampRecords = 1000000;

    // For reading: as the base, no depths, not level by level.
    mcContourGroupToolpath();
    // As the base; copies the depths and the two flags; builds the stream from a group that exists and is not
    // empty, keeping it when it is longer than 9 bytes. Ramping data may be null.
    mcContourGroupToolpath(const QString& name, mcTool* tool, const mcToolpathDepths& depths, bool levelByLevel,
                           bool wholeGroupPerLevel, const mcToolpathPosData& setup, const mcRampingData* ramping,
                           const vdContourGroup* contours, fwObject* entityGroup);
    ~mcContourGroupToolpath() override;

    // Base record, version 2, the depths, byte level by level. Reads versions up to 2 (version 1 has no flag).
    void Serialize(fwArchive& ar) override;
    // Editing a toolpath made before forms stored their settings: the document selects the source objects.
    void StoreLegacyParameters() override;

    const mcToolpathDepths& GetDepths() const { return m_depths; }
    bool IsLevelByLevel() const { return m_levelByLevel; }
    bool IsWholeGroupPerLevel() const { return m_wholeGroupPerLevel; }

    // Writes the whole stream of the group into the buffer (null: measure only); returns the bytes it takes.
    int BuildMoves(const vdContourGroup& contours, const mcRampingData* ramping, uint8_t* buffer) const;

private:
    struct BuildState;

    void WriteContourByContour(BuildState& state) const;
    void WriteLevelByLevel(BuildState& state, float z, float previousZ) const;
    void WriteJoinedRun(BuildState& state, size_t first, size_t last) const;
    void WriteContourPass(BuildState& state, float z, const vdContour& contour, float previousZ) const;
    void WriteRampDescent(BuildState& state, float z, const vdContour& contour, float previousZ) const;
    // Retract and close the segment when the tool is still down from a joined contour.
    void CloseJoinedSegment(BuildState& state) const;
    // The Z of pass i, and of the start depth.
    float PassZ(int i) const;
    float StartLevelZ() const;

    mcToolpathDepths m_depths;
    bool m_levelByLevel = false;
    bool m_wholeGroupPerLevel = false;
};
