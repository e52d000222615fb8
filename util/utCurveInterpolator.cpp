#include "util/utCurveInterpolator.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

FW_IMPLEMENT_SERIAL(utCurveInterpolator, fwObject, 1)

namespace {
constexpr int32_t kVersion = 1;
// A range at most this long is no axis to sample.
constexpr double kShortestRange = 1e-8;
// The range and step of a profile sampled into a single value.
constexpr float kSingleSampleRange = 1e-6f;
// The profile sampled along y starts on the axis within this distance.
constexpr double kAxisTolerance = 1e-14;
// A segment shorter than this along the axis is vertical (or runs backwards).
constexpr double kVerticalSegment = 1e-5;
// The fewest samples of a sampled profile, and the count below which it applies.
constexpr int kMinSamples = 100;
constexpr int kMinSamplesThreshold = 97;
// How far range and step x count may disagree in a record read back (rounding of single precision).
constexpr double kRangeAgreement = 1e-3;

std::unique_ptr<float[]> AllocateSamples(int count)
{
    return std::unique_ptr<float[]>(new (std::nothrow) float[size_t(count) + 3]);
}
} // namespace

utCurvePolygonSource::~utCurvePolygonSource() = default;

utCurveInterpolator::utCurveInterpolator() = default;

utCurveInterpolator::utCurveInterpolator(const utCurvePolygonSource* profile, bool alongY, double tolerance,
                                         bool keepMinimum)
{
    if (!profile || profile->IsEmpty() || !(tolerance > 0.0) || !std::isfinite(tolerance))
        return;
    Sample(*profile, alongY, tolerance, keepMinimum);
}

utCurveInterpolator::~utCurveInterpolator() = default;

void utCurveInterpolator::Clear()
{
    m_range = 0.0f;
    m_step = 0.0f;
    m_count = 0;
    m_samples.reset();
}

void utCurveInterpolator::Sample(const utCurvePolygonSource& profile, bool alongY, double tolerance, bool keepMinimum)
{
    // The extents, from a finer polygon.
    bool any = false, finite = true;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    const bool walked = profile.WalkPolygon(tolerance / 4.0, [&](double x, double y) {
        if (!std::isfinite(x) || !std::isfinite(y)) {
            finite = false;
            return;
        }
        if (!any) {
            minX = maxX = x;
            minY = maxY = y;
            any = true;
            return;
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    });
    if (!walked || !any || !finite)
        return;

    double range = 0.0;
    if (!alongY) {
        range = maxX;
    } else {
        if (std::fabs(minY) > kAxisTolerance)
            return;
        range = maxY;
    }

    if (range <= kShortestRange) {
        // No length along x, but a height: one value stands for the whole profile.
        if (!alongY && maxY > minY) {
            std::unique_ptr<float[]> samples = AllocateSamples(1);
            if (!samples)
                return;
            const float value = float(keepMinimum ? minY : maxY);
            std::fill(samples.get(), samples.get() + 4, value);
            m_samples = std::move(samples);
            m_count = 1;
            m_range = kSingleSampleRange;
            m_step = kSingleSampleRange;
        }
        return;
    }

    const float rangeF = float(range);
    const double intervals = std::floor(double(rangeF) / tolerance + 0.5);
    int count = 0;
    if (4.0 * intervals > double(kMaxSamples))
        count = kMaxSamples;
    else
        count = 4 * int(intervals);
    if (count < kMinSamplesThreshold)
        count = kMinSamples;
    const float step = rangeF / float(count);
    if (!(step > 0.0f))
        return;
    std::unique_ptr<float[]> samples = AllocateSamples(count);
    if (!samples)
        return;
    float* s = samples.get();
    std::fill(s, s + count + 3, kUnsetSample);

    auto indexOf = [&](double u) {
        const double t = u / double(step) + 0.5;
        if (!(t > 0.0))
            return 0;
        if (t >= double(count - 1))
            return count - 1;
        return int(t);
    };
    auto merge = [&](int i, double value) {
        const float v = float(value);
        float& sample = s[i];
        if (sample == kUnsetSample || (keepMinimum ? v < sample : v > sample))
            sample = v;
    };

    bool havePrevious = false;
    double pu = 0, pv = 0;
    const bool sampled = profile.WalkPolygon(tolerance, [&](double x, double y) {
        const double cu = alongY ? y : x;
        const double cv = alongY ? x : y;
        if (!std::isfinite(cu) || !std::isfinite(cv)) {
            finite = false;
            return;
        }
        if (!havePrevious) {
            pu = cu;
            pv = cv;
            havePrevious = true;
            return;
        }
        const double d = cu - pu;
        const int ip = indexOf(pu);
        const int ic = indexOf(cu);
        if (d < double(step)) {
            double value;
            if (d < kVerticalSegment)
                value = keepMinimum ? std::min(pv, cv) : std::max(pv, cv);
            else
                value = (pv + cv) / 2.0;
            merge(ip, value);
            merge(ic, value);
        } else {
            // The segment's values at the samples it covers, from P's value to C's.
            for (int k = ip; k <= ic; ++k) {
                const double t = std::clamp((double(k) * double(step) - pu) / d, 0.0, 1.0);
                merge(k, pv + (cv - pv) * t);
            }
        }
        pu = cu;
        pv = cv;
    });
    if (!sampled || !finite)
        return;

    // The samples after the last one reached take its value.
    int last = -1;
    for (int i = count - 1; i >= 1; --i) {
        if (s[i] != kUnsetSample) {
            last = i;
            break;
        }
    }
    const int from = last < 0 ? 1 : last + 1;
    const float fill = last < 0 ? s[0] : s[last];
    for (int i = from; i < count; ++i)
        s[i] = fill;
    s[count] = s[count + 1] = s[count + 2] = s[count - 1];

    m_range = rangeF;
    m_step = step;
    m_count = count;
    m_samples = std::move(samples);
}

float utCurveInterpolator::GetValue(float x) const
{
    if (m_count <= 0 || !m_samples || !(m_step > 0.0f))
        return 0.0f;
    float t = x / m_step;
    // Within the range the index stays below count; beyond it the repeated end samples answer.
    if (!(t >= 0.0f))
        t = 0.0f;
    else if (t > float(m_count + 1))
        t = float(m_count + 1);
    const int i = int(t);
    const float* s = m_samples.get();
    return s[i] + (s[i + 1] - s[i]) * (t - float(i));
}

void utCurveInterpolator::GetRange(float& minimum, float& maximum) const
{
    if (m_count <= 0 || !m_samples) {
        minimum = maximum = 0.0f;
        return;
    }
    const float* s = m_samples.get();
    minimum = maximum = s[0];
    for (int i = 1; i < m_count; ++i) {
        minimum = std::min(minimum, s[i]);
        maximum = std::max(maximum, s[i]);
    }
}

void utCurveInterpolator::Scale(double factor)
{
    m_range = float(double(m_range) * factor);
    m_step = float(double(m_step) * factor);
    if (m_count > 0 && m_samples) {
        float* s = m_samples.get();
        for (int i = 0; i < m_count + 3; ++i)
            s[i] = float(double(s[i]) * factor);
    }
}

utCurveInterpolator* utCurveInterpolator::Clone() const
{
    auto* copy = new (std::nothrow) utCurveInterpolator;
    if (!copy)
        return nullptr;
    copy->m_range = m_range;
    copy->m_step = m_step;
    if (m_count > 0 && m_samples) {
        copy->m_samples = AllocateSamples(m_count);
        if (!copy->m_samples) {
            delete copy;
            return nullptr;
        }
        std::memcpy(copy->m_samples.get(), m_samples.get(), (size_t(m_count) + 3) * sizeof(float));
        copy->m_count = m_count;
    }
    return copy;
}

void utCurveInterpolator::Serialize(fwArchive& ar)
{
    fwObject::Serialize(ar);
    if (ar.IsStoring()) {
        const int32_t count = m_samples ? m_count : 0;
        ar << kVersion << m_range << m_step << count;
        if (count > 0)
            ar.Write(m_samples.get(), size_t(count) * sizeof(float));
        return;
    }

    const int32_t version = ar.ReadInt32();
    if (version != kVersion)
        throw fwTextException("utCurveInterpolator::Serialize - wrong version");
    float range = 0.0f, step = 0.0f;
    int32_t count = 0;
    ar >> range >> step >> count;
    if (count <= 0) {
        Clear();
        m_range = range;
        m_step = step;
        return;
    }
    // The record drives every later lookup: its numbers must fit together.
    if (count > INT_MAX - 3 || !std::isfinite(range) || !std::isfinite(step) || !(step > 0.0f) || !(range >= 0.0f))
        throw fwTextException("utCurveInterpolator::Serialize - invalid data");
    const double spanned = double(step) * double(count);
    if (std::fabs(spanned - double(range)) > kRangeAgreement * std::max(spanned, double(range)))
        throw fwTextException("utCurveInterpolator::Serialize - invalid data");
    ar.CheckAvailable(uint64_t(count) * sizeof(float));
    std::unique_ptr<float[]> samples = AllocateSamples(count);
    if (!samples)
        throw fwTextException("utCurveInterpolator::Serialize - out of memory");
    float* s = samples.get();
    ar.Read(s, size_t(count) * sizeof(float));
    for (int32_t i = 0; i < count; ++i) {
        if (!std::isfinite(s[i]))
            throw fwTextException("utCurveInterpolator::Serialize - invalid data");
    }
    s[count] = s[count + 1] = s[count + 2] = s[count - 1];
    m_range = range;
    m_step = step;
    m_count = count;
    m_samples = std::move(samples);
}

void utCurveInterpolator::Dump(QJsonObject& out) const
{
    out.insert(QStringLiteral("range"), double(m_range));
    out.insert(QStringLiteral("step"), double(m_step));
    out.insert(QStringLiteral("count"), m_count);
    QJsonArray samples;
    for (int i = 0; i < m_count && m_samples; ++i)
        samples.append(double(m_samples[size_t(i)]));
    out.insert(QStringLiteral("samples"), samples);
}
