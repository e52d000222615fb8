#pragma once
// A 2D profile curve sampled into a table of equally spaced values and read back by linear interpolation: a
// form tool keeps two of them to answer the depth at a radius and the radius at a depth quickly.

#include "platform/fw/fwObject.h"

#include <functional>
#include <memory>
#include <string>

// A profile as the sampling sees it: its polygon at a chord tolerance, point by point. The profile curve of the
// geometry core is handed over through this (every point its polygonizing reports, in order, the start point of
// each segment included).
class utCurvePolygonSource
{
public:
    virtual ~utCurvePolygonSource();
    // True when the profile has no segment.
    virtual bool IsEmpty() const = 0;
    // Calls `visit` with every point of the polygon at chord tolerance `tol`, in order; false when the walk failed.
    virtual bool WalkPolygon(double tol, const std::function<void(double x, double y)>& visit) const = 0;
    // Bytes that every walk of the profile depends on alone (equal bytes, equal walks at every tolerance), by which
    // a table sampled before is found without walking the polygon again; false (the default) when the source has
    // no such bytes.
    virtual bool Identity(std::string& out) const;
};

class utCurveInterpolator : public fwObject
{
    FW_DECLARE_SERIAL(utCurveInterpolator)

public:
    // The marker of a sample that no part of the profile reached.
    static constexpr float kUnsetSample = 9999999.0f;
    // The most samples a profile is cut into (the step then is coarser than the tolerance asks).
    static constexpr int kMaxSamples = 1 << 22;
    // The most points a walk of the profile may give: a profile whose polygon has more (arcs of a huge radius at a
    // fine tolerance, up to a million points each) cannot be sampled. A tool's profile has hundreds, a drawn form
    // tool some thousands.
    static constexpr size_t kMostPolygonPoints = size_t(1) << 20;

    // Empty: range 0, step 0, no samples (for reading back).
    utCurveInterpolator();
    // Samples the profile. With `alongY` false the sampled axis is x and the value y; with `alongY` true the axis
    // is y (the profile must start at y = 0) and the value x. Where the profile gives several values for one
    // sample, the smallest is kept with `keepMinimum`, else the largest. A profile that cannot be sampled leaves
    // the interpolator empty.
    utCurveInterpolator(const utCurvePolygonSource* profile, bool alongY, double tolerance, bool keepMinimum);
    ~utCurveInterpolator() override;
    utCurveInterpolator(const utCurveInterpolator&) = delete;
    utCurveInterpolator& operator=(const utCurveInterpolator&) = delete;

    bool IsEmpty() const { return m_count <= 0; }
    float GetRangeLength() const { return m_range; }
    float GetStep() const { return m_step; }
    int GetCount() const { return m_count; }
    // Sample i, 0 to count + 2 (the last three repeat sample count - 1).
    float GetSample(int i) const { return m_samples[size_t(i)]; }

    // The value at x by linear interpolation between samples; meant for 0 <= x <= the range (the caller checks).
    // Beyond it the end samples continue; an empty interpolator answers 0.
    float GetValue(float x) const;
    // The smallest and largest of the samples (both 0 when empty), kept from when the samples were made.
    void GetRange(float& minimum, float& maximum) const;
    // Multiplies range, step and every sample by the factor (millimetres to inches and back).
    void Scale(double factor);
    // A copy sharing the samples until either scales them; null when memory runs out.
    utCurveInterpolator* Clone() const;

    // Version 1: range and step as floats, the count, then count floats. Loading refuses a record whose count,
    // step, range or samples do not fit together ("utCurveInterpolator::Serialize - invalid data"), a version
    // other than 1 ("- wrong version"), and samples it cannot allocate ("- out of memory").
    void Serialize(fwArchive& ar) override;
    void Dump(QJsonObject& out) const override;

private:
    void Sample(const utCurvePolygonSource& profile, bool alongY, double tolerance, bool keepMinimum);
    void Clear();
    // Finds the smallest and largest of the first count samples.
    void UpdateRange();

    float m_range = 0.0f;
    float m_step = 0.0f;
    int m_count = 0;
    float m_minimum = 0.0f;
    float m_maximum = 0.0f;
    // count + 3 entries; shared with the table cache and with clones, copied before Scale changes them
    std::shared_ptr<float[]> m_samples;
};
