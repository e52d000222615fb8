#include "util/utCurveInterpolator.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <vector>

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

// A point of a profile's polygon as the sampling sees it: u along the sampled axis, v the value there.
struct AxisPoint
{
    double u;
    double v;
};

// What a table is sampled from: the rules, the tolerance, the range and the polygon at the tolerance. The table
// is a function of these alone.
struct SampledTableKey
{
    bool alongY;
    bool keepMinimum;
    double tolerance;
    float range;
    std::vector<AxisPoint> points;
    size_t hash;

    size_t Hash() const
    {
        const std::string_view bytes(reinterpret_cast<const char*>(points.data()), points.size() * sizeof(AxisPoint));
        size_t h = std::hash<std::string_view>{}(bytes);
        h = h * 31 + std::hash<double>{}(tolerance);
        h = h * 31 + std::hash<float>{}(range);
        return h * 4 + (alongY ? 2 : 0) + (keepMinimum ? 1 : 0);
    }
    // Equal bit for bit.
    bool operator==(const SampledTableKey& other) const
    {
        return hash == other.hash && alongY == other.alongY && keepMinimum == other.keepMinimum &&
               std::memcmp(&tolerance, &other.tolerance, sizeof tolerance) == 0 &&
               std::memcmp(&range, &other.range, sizeof range) == 0 && points.size() == other.points.size() &&
               (points.empty() ||
                std::memcmp(points.data(), other.points.data(), points.size() * sizeof(AxisPoint)) == 0);
    }
};

// A sampled table's numbers; the samples are count + 3 entries.
struct SampledTableView
{
    float range;
    float step;
    int count;
    float minimum;
    float maximum;
    std::shared_ptr<float[]> samples;
};

// A table found by the bytes of the profile it was sampled from (see utCurvePolygonSource::Identity), with the
// rules and the tolerance: the same profile gives the same polygons and so the same table.
struct SourceKey
{
    bool alongY = false;
    bool keepMinimum = false;
    double tolerance = 0.0;
    std::string bytes;
    size_t hash = 0;

    size_t Hash() const
    {
        const size_t h = std::hash<std::string>{}(bytes)*31 + std::hash<double>{}(tolerance);
        return h * 4 + (alongY ? 2 : 0) + (keepMinimum ? 1 : 0);
    }
    bool operator==(const SourceKey& other) const
    {
        return hash == other.hash && alongY == other.alongY && keepMinimum == other.keepMinimum &&
               std::memcmp(&tolerance, &other.tolerance, sizeof tolerance) == 0 && bytes == other.bytes;
    }
};

struct SourceTable
{
    SourceKey key;
    SampledTableView view;
    uint64_t lastUse = 0;

    size_t Bytes() const { return (size_t(view.count) + 3) * sizeof(float) + key.bytes.size(); }
};

struct SampledTable
{
    SampledTableKey key;
    float range = 0.0f;
    float step = 0.0f;
    int count = 0;
    float minimum = 0.0f;
    float maximum = 0.0f;
    std::shared_ptr<float[]> samples; // shared with the interpolators made from it
    uint64_t lastUse = 0;

    size_t Bytes() const { return (size_t(count) + 3) * sizeof(float) + key.points.size() * sizeof(AxisPoint); }
};

// The tables sampled so far in this process, the most recently used kept within a memory budget. A tool's tables
// are made again each time the tool is (every read of a tool database or a job, every tool the database editor
// builds while its values are stepped), mostly from the few profiles of the tools in use: a table sampled before
// is copied instead. The key holds everything the sampling reads, so a copy is the table the sampling would make.
class SampledTables
{
public:
    static SampledTables& Instance()
    {
        static SampledTables tables;
        return tables;
    }

    // Both under the mutex.
    const SampledTable* Find(const SampledTableKey& key)
    {
        for (const std::unique_ptr<SampledTable>& table : m_tables) {
            if (table->key == key) {
                table->lastUse = ++m_clock;
                return table.get();
            }
        }
        return nullptr;
    }
    void Keep(SampledTableKey&& key, const SampledTableView& view)
    {
        try {
            auto table = std::make_unique<SampledTable>();
            table->key = std::move(key);
            table->count = view.count;
            if (table->Bytes() > kLargestTableBytes)
                return;
            table->samples = view.samples;
            table->range = view.range;
            table->step = view.step;
            table->minimum = view.minimum;
            table->maximum = view.maximum;
            table->lastUse = ++m_clock;
            m_bytes += table->Bytes();
            m_tables.push_back(std::move(table));
        } catch (const std::bad_alloc&) {
            return;
        }
        KeepWithinBudget(m_tables, m_bytes);
    }

    // The table sampled before from the same profile bytes, rules and tolerance; both under the mutex.
    const SampledTableView* FindSource(const SourceKey& key)
    {
        for (const std::unique_ptr<SourceTable>& table : m_sources) {
            if (table->key == key) {
                table->lastUse = ++m_clock;
                return &table->view;
            }
        }
        return nullptr;
    }
    void KeepSource(SourceKey&& key, const SampledTableView& view)
    {
        try {
            auto table = std::make_unique<SourceTable>();
            table->key = std::move(key);
            table->view = view;
            if (table->Bytes() > kLargestTableBytes)
                return;
            table->lastUse = ++m_clock;
            m_sourceBytes += table->Bytes();
            m_sources.push_back(std::move(table));
        } catch (const std::bad_alloc&) {
            return;
        }
        KeepWithinBudget(m_sources, m_sourceBytes);
    }

    std::mutex mutex;

private:
    // The largest table the sampling makes (kMaxSamples) is kept too, as long as two of them fit: a tool that
    // large costs the most to sample again.
    static constexpr size_t kLargestTableBytes = (size_t(utCurveInterpolator::kMaxSamples) + 3) * sizeof(float) + 65536;
    static constexpr size_t kBudgetBytes = 2 * kLargestTableBytes + (size_t(8) << 20);
    static constexpr size_t kMostTables = 256;

    // Drops the least recently used until the list fits the budget.
    template <class Table> static void KeepWithinBudget(std::vector<std::unique_ptr<Table>>& tables, size_t& bytes)
    {
        while (bytes > kBudgetBytes || tables.size() > kMostTables) {
            auto oldest = std::min_element(tables.begin(), tables.end(),
                                           [](const auto& a, const auto& b) { return a->lastUse < b->lastUse; });
            bytes -= (*oldest)->Bytes();
            tables.erase(oldest);
        }
    }

    std::vector<std::unique_ptr<SampledTable>> m_tables;
    size_t m_bytes = 0;
    std::vector<std::unique_ptr<SourceTable>> m_sources;
    size_t m_sourceBytes = 0;
    uint64_t m_clock = 0;
};

// The loops over every sample run tens of thousands of times for each table. In the fuzzing build each of
// their comparisons would be reported to the fuzzer, a call per sample, though they hold no decision worth
// steering by; they keep the address and undefined-behaviour checks of that build.
#if defined(__clang__)
#define UT_PER_SAMPLE_LOOP __attribute__((no_sanitize("coverage")))
#else
#define UT_PER_SAMPLE_LOOP
#endif

UT_PER_SAMPLE_LOOP void FillSamples(float* s, int from, int to, float value)
{
    for (float *p = s + from, *end = s + to; p < end; ++p)
        *p = value;
}

// The last sample from 1 on that a segment reached, -1 when none did.
UT_PER_SAMPLE_LOOP int LastReached(const float* s, int count)
{
    for (int i = count - 1; i >= 1; --i)
        if (s[i] != utCurveInterpolator::kUnsetSample)
            return i;
    return -1;
}

// The smallest and largest of s[0] to s[count - 1] as std::min and std::max find them, one after the other.
UT_PER_SAMPLE_LOOP void ScanRange(const float* s, int count, float& minimum, float& maximum)
{
    float lo = s[0], hi = s[0];
    for (const float *p = s + 1, *end = s + count; p < end; ++p) {
        const float v = *p;
        lo = v < lo ? v : lo;
        hi = hi < v ? v : hi;
    }
    minimum = lo;
    maximum = hi;
}

UT_PER_SAMPLE_LOOP void ScaleSamples(float* s, int count, double factor)
{
    for (float *p = s, *end = s + count; p < end; ++p)
        *p = float(double(*p) * factor);
}

// Merges value into sample: an unset sample takes it, a set one keeps the smaller or the larger of the two.
template <bool keepMinimum> [[gnu::always_inline]] inline void Merge(float& sample, float v)
{
    if (sample == utCurveInterpolator::kUnsetSample || (keepMinimum ? v < sample : v > sample))
        sample = v;
}

// The values of the segment from (pu, pv) to (pu + d, cv) at samples first to last, d at least a step.
template <bool keepMinimum>
UT_PER_SAMPLE_LOOP void MergeSpan(float* s, int first, int last, double step, double pu, double d, double pv, double cv)
{
    for (int k = first; k <= last; ++k) {
        double t = (double(k) * step - pu) / d;
        t = t < 0.0 ? 0.0 : (1.0 < t ? 1.0 : t); // std::clamp to 0 and 1
        Merge<keepMinimum>(s[k], float(pv + (cv - pv) * t));
    }
}

// The sample nearest to u along the axis, within 0 and count - 1.
int IndexOf(double u, double step, int count)
{
    const double t = u / step + 0.5;
    if (!(t > 0.0))
        return 0;
    if (t >= double(count - 1))
        return count - 1;
    return int(t);
}

// The highest sample a segment of the polygon can reach: the ones above it keep kUnsetSample.
int HighestReach(const std::vector<AxisPoint>& points, float step, int count)
{
    int reach = 0;
    for (const AxisPoint& p : points)
        reach = std::max(reach, IndexOf(p.u, double(step), count));
    return reach;
}

// Merges the polygon's segments into the samples s (kUnsetSample up to the polygon's reach): a segment shorter
// than a step gives its two end samples one value, a longer one its value at every sample it covers.
template <bool keepMinimum> void SampleSegments(const std::vector<AxisPoint>& points, float step, int count, float* s)
{
    const double stepD = double(step);
    for (size_t n = 1; n < points.size(); ++n) {
        const double pu = points[n - 1].u, pv = points[n - 1].v;
        const double cu = points[n].u, cv = points[n].v;
        const double d = cu - pu;
        const int ip = IndexOf(pu, stepD, count);
        const int ic = IndexOf(cu, stepD, count);
        if (d < stepD) {
            double value;
            if (d < kVerticalSegment)
                value = keepMinimum ? std::min(pv, cv) : std::max(pv, cv);
            else
                value = (pv + cv) / 2.0;
            Merge<keepMinimum>(s[ip], float(value));
            Merge<keepMinimum>(s[ic], float(value));
        } else {
            // The segment's values at the samples it covers, from P's value to C's.
            MergeSpan<keepMinimum>(s, ip, ic, stepD, pu, d, pv, cv);
        }
    }
}

// Thrown out of a walk that passes utCurveInterpolator::kMostPolygonPoints.
struct TooManyPoints
{
};

// The extents of the points of a walk, and whether every point was a finite number; one call per point.
struct Extents
{
    bool any = false;
    bool finite = true;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    size_t count = 0;
};

UT_PER_SAMPLE_LOOP void Extend(Extents& e, double x, double y)
{
    if (++e.count > utCurveInterpolator::kMostPolygonPoints)
        throw TooManyPoints();
    if (!std::isfinite(x) || !std::isfinite(y)) {
        e.finite = false;
        return;
    }
    if (!e.any) {
        e.minX = e.maxX = x;
        e.minY = e.maxY = y;
        e.any = true;
        return;
    }
    e.minX = std::min(e.minX, x);
    e.maxX = std::max(e.maxX, x);
    e.minY = std::min(e.minY, y);
    e.maxY = std::max(e.maxY, y);
}

// A point of the walk at the tolerance as the sampling sees it.
UT_PER_SAMPLE_LOOP void AddAxisPoint(std::vector<AxisPoint>& points, bool& finite, bool alongY, double x, double y)
{
    if (points.size() >= utCurveInterpolator::kMostPolygonPoints)
        throw TooManyPoints();
    if (!std::isfinite(x) || !std::isfinite(y)) {
        finite = false;
        return;
    }
    points.push_back(alongY ? AxisPoint{y, x} : AxisPoint{x, y});
}
} // namespace

utCurvePolygonSource::~utCurvePolygonSource() = default;

bool utCurvePolygonSource::Identity(std::string&) const
{
    return false;
}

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
    m_minimum = m_maximum = 0.0f;
    m_samples.reset();
}

void utCurveInterpolator::Sample(const utCurvePolygonSource& profile, bool alongY, double tolerance, bool keepMinimum)
{
    const auto assign = [this](const SampledTableView& view) {
        m_range = view.range;
        m_step = view.step;
        m_count = view.count;
        m_minimum = view.minimum;
        m_maximum = view.maximum;
        m_samples = view.samples;
    };
    // A profile sampled before by its bytes: no walk at all.
    SourceKey source{alongY, keepMinimum, tolerance, {}, 0};
    bool identified = false;
    try {
        identified = profile.Identity(source.bytes);
    } catch (const std::bad_alloc&) {
        identified = false;
    }
    SampledTables& made = SampledTables::Instance();
    if (identified) {
        source.hash = source.Hash();
        const std::lock_guard<std::mutex> lock(made.mutex);
        if (const SampledTableView* view = made.FindSource(source)) {
            assign(*view);
            return;
        }
    }

    // The extents, from a finer polygon.
    Extents extents;
    bool walked = false;
    try {
        walked = profile.WalkPolygon(tolerance / 4.0, [&extents](double x, double y) { Extend(extents, x, y); });
    } catch (const TooManyPoints&) {
        return;
    }
    bool finite = extents.finite;
    const double minY = extents.minY, maxX = extents.maxX, maxY = extents.maxY;
    if (!walked || !extents.any || !finite)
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
            m_minimum = m_maximum = value;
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

    SampledTableKey key{alongY, keepMinimum, tolerance, rangeF, {}, 0};
    try {
        const bool sampled = profile.WalkPolygon(
            tolerance, [&key, &finite, alongY](double x, double y) { AddAxisPoint(key.points, finite, alongY, x, y); });
        if (!sampled || !finite)
            return;
    } catch (const std::bad_alloc&) {
        return;
    } catch (const TooManyPoints&) {
        return;
    }
    key.hash = key.Hash();

    {
        const std::lock_guard<std::mutex> lock(made.mutex);
        if (const SampledTable* table = made.Find(key)) {
            const SampledTableView view{table->range,   table->step,    table->count,
                                        table->minimum, table->maximum, table->samples};
            assign(view);
            if (identified)
                made.KeepSource(std::move(source), view);
            return;
        }
    }

    std::unique_ptr<float[]> samples = AllocateSamples(count);
    if (!samples)
        return;
    float* s = samples.get();
    // Samples above the polygon's reach stay unset until the end fill: they are written once, by it.
    const int reach = HighestReach(key.points, step, count);
    FillSamples(s, 0, reach + 1, kUnsetSample);
    if (keepMinimum)
        SampleSegments<true>(key.points, step, count, s);
    else
        SampleSegments<false>(key.points, step, count, s);

    // The samples after the last one reached take its value.
    const int last = LastReached(s, reach + 1);
    const int from = last < 0 ? 1 : last + 1;
    const float fill = last < 0 ? s[0] : s[last];
    FillSamples(s, from, count, fill);
    s[count] = s[count + 1] = s[count + 2] = s[count - 1];

    m_range = rangeF;
    m_step = step;
    m_count = count;
    m_samples = std::move(samples);
    // The range, from the samples up to the last one reached and the fill once: more of the same value changes
    // neither the smallest nor the largest.
    ScanRange(s, std::min(from, count), m_minimum, m_maximum);
    if (from < count) {
        m_minimum = fill < m_minimum ? fill : m_minimum;
        m_maximum = m_maximum < fill ? fill : m_maximum;
    }

    const SampledTableView view{m_range, m_step, m_count, m_minimum, m_maximum, m_samples};
    const std::lock_guard<std::mutex> lock(made.mutex);
    made.Keep(std::move(key), view);
    if (identified)
        made.KeepSource(std::move(source), view);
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
    minimum = m_minimum;
    maximum = m_maximum;
}

void utCurveInterpolator::UpdateRange()
{
    m_minimum = m_maximum = 0.0f;
    if (m_count <= 0 || !m_samples)
        return;
    ScanRange(m_samples.get(), m_count, m_minimum, m_maximum);
}

void utCurveInterpolator::Scale(double factor)
{
    m_range = float(double(m_range) * factor);
    m_step = float(double(m_step) * factor);
    if (m_count > 0 && m_samples) {
        if (m_samples.use_count() > 1) { // the samples of the cache or of a clone stay as they are
            std::unique_ptr<float[]> own = AllocateSamples(m_count);
            if (!own) {
                Clear();
                return;
            }
            std::memcpy(own.get(), m_samples.get(), (size_t(m_count) + 3) * sizeof(float));
            m_samples = std::move(own);
        }
        ScaleSamples(m_samples.get(), m_count + 3, factor);
    }
    UpdateRange();
}

utCurveInterpolator* utCurveInterpolator::Clone() const
{
    auto* copy = new (std::nothrow) utCurveInterpolator;
    if (!copy)
        return nullptr;
    copy->m_range = m_range;
    copy->m_step = m_step;
    copy->m_minimum = m_minimum;
    copy->m_maximum = m_maximum;
    if (m_count > 0 && m_samples) {
        copy->m_samples = m_samples;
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
    UpdateRange();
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
