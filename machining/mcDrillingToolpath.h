#pragma once
// A toolpath that drills holes at points: for each hole a link move above it at the safe Z, then a plunge to the
// hole's bottom and a retract, or a series of pecks, each rising to the peck retract Z before the next.
//
// Heights are absolute Z in the job's units.

#include "machining/mcToolpath.h"

#include <vector>

class mcDrillingToolpath : public mcToolpath
{
    FW_DECLARE_SERIAL(mcDrillingToolpath)

public:
    static constexpr int32_t kVersion = 2;
    // A last peck shorter than this share of the peck depth is spread over the others.
    static constexpr double kPeckRemainderShare = 0.01;
    // The most pecks one hole is given, however small the peck depth against the hole.
    static constexpr int kMaxPecks = 100000;

    // For reading: as the base, every height 0.
    mcDrillingToolpath();
    // As the base; holes are x, y and the bottom Z of each. The peck retract Z is lowered to the setup's safe Z
    // when above it. Builds the stream, keeping it when it is longer than 9 bytes. A peck depth of 0 drills
    // each hole in one plunge.
    mcDrillingToolpath(const QString& name, mcTool* tool, const std::vector<gePoint3>& holes,
                       const mcToolpathPosData& setup, double drillStartZ, double peckDepth, double peckRetractZ,
                       fwObject* entityGroup);
    ~mcDrillingToolpath() override;

    // Base record, version 2, drill start Z, peck depth, peck retract Z. Reads versions up to 2 (version 1 has no
    // peck retract Z).
    void Serialize(fwArchive& ar) override;

    double GetDrillStartZ() const { return m_drillStartZ; }
    double GetPeckDepth() const { return m_peckDepth; }
    double GetPeckRetractZ() const { return m_peckRetractZ; }

    // Writes the whole stream for the holes into the buffer (null: measure only); returns the bytes it takes.
    int BuildMoves(const std::vector<gePoint3>& holes, uint8_t* buffer) const;

private:
    // The pecks of one hole from the safe Z above it, then the retract to the safe Z; the new offset.
    int WritePeckDrilling(const gePoint3& hole, mcMovePoint& current, uint8_t* buffer, int offset) const;

    double m_drillStartZ = 0.0;
    double m_peckDepth = 0.0;
    double m_peckRetractZ = 0.0;
};
