#pragma once
// A toolpath cut along contours at a series of depths: the profile strategy's offsets (outside, inside or on the
// vectors), prism carving and fluting. Closed contours get their leads and overcut; each pass enters the material
// by a ramp or a plunge, rides over holding tabs and writes arcs as arc records.
//
// The stream is built by the measuring and filling runs of the same code. The first run may move contour start
// points (optimised starts, linear ramps); with ramping a second measuring run sees the contours as they then
// are, so that the filling run writes exactly the measured size.

#include "machining/mcLeadInOutData.h"
#include "machining/mcProfileToolpathData.h"
#include "machining/mcRampingData.h"
#include "machining/mcToolpath.h"

#include <vector>

class vdContour;
class vdContourGroup;
struct mcProfileCutPass;

class mcProfileToolpath : public mcToolpath
{
    FW_DECLARE_SERIAL(mcProfileToolpath)

public:
    static constexpr int32_t kVersion = 2;
    // The share of the tool's radius that polygonises a pass when the tolerance is 0 or less.
    static constexpr double kFallbackToleranceOfRadius = 0.01;

    // For reading: empty data, tolerance 0.
    mcProfileToolpath();
    // Owns the tool; copies the data, ramp, lead and setup records. The group stays the caller's: its contours
    // may get new start points and split spans; those reversed for the cut are reversed back. `copyOut`, when
    // given, receives a copy of the contours worked on (leads included), owned by the caller. `freeLeadStarts`
    // lets a closed contour whose leads do not fit at its start begin elsewhere (mcLeadInOutData::AddLeads).
    mcProfileToolpath(const QString& name, mcTool* tool, const mcProfileToolpathData& data,
                      const mcRampingData& ramping, const mcLeadInOutData& leads, const mcToolpathPosData& setup,
                      vdContourGroup* contours, fwObject* entityGroup, bool optimise, double tolerance,
                      bool& leadsChanged, bool rampOnly, vdContourGroup** copyOut, bool freeLeadStarts = false);
    ~mcProfileToolpath() override;

    // Base record, version 2, the data record, the tolerance (from version 2). A higher version is refused.
    void Serialize(fwArchive& ar) override;

    const mcProfileToolpathData& GetData() const { return m_data; }
    double GetTolerance() const { return m_tolerance; }

private:
    struct Build;

    int BuildMoves(Build& b, uint8_t* buffer, bool optimise, bool firstRun);
    bool WritePassEntry(Build& b, mcProfileCutPass& pass, vdContour& c, double step, const gePoint3& s, bool firstRun);
    bool WriteRamp(Build& b, mcProfileCutPass& pass, vdContour& c, double target, double step, bool firstRun);
    void WriteLinearRamp(Build& b, mcProfileCutPass& pass, vdContour& c, double length, double depth, bool firstRun);
    void WriteZigZagRamp(Build& b, mcProfileCutPass& pass, vdContour& c, double target, double length, int count);

    mcProfileToolpathData m_data;
    double m_tolerance = 0.0;
};
