// The curve interpolator: sampling of profiles along x and y, the keep-minimum rule at vertical edges, the
// count floor and the single-sample case, scaling, copies, and archive records that are checked before use.
#include "util/utCurveInterpolator.h"

#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "platform/fw/fwFile.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A polyline profile, walked as the profile curve's polygonizing reports it: every segment's start and end.
class Polyline : public utCurvePolygonSource
{
public:
    explicit Polyline(std::vector<std::pair<double, double>> points) : m_points(std::move(points)) {}
    bool IsEmpty() const override { return m_points.size() < 2; }
    bool WalkPolygon(double tol, const std::function<void(double, double)>& visit) const override
    {
        walkTolerances.push_back(tol);
        if (tol <= 0 || m_points.size() < 2)
            return false;
        for (size_t i = 0; i + 1 < m_points.size(); ++i) {
            visit(m_points[i].first, m_points[i].second);
            visit(m_points[i + 1].first, m_points[i + 1].second);
        }
        return true;
    }
    mutable std::vector<double> walkTolerances;

private:
    std::vector<std::pair<double, double>> m_points;
};

Bytes Store(utCurveInterpolator& c)
{
    fwMemFile file;
    {
        fwArchive ar(&file, fwArchive::store);
        c.Serialize(ar);
        ar.Close();
    }
    return file.Data();
}

void Load(const Bytes& bytes, utCurveInterpolator& c)
{
    fwMemFile file(bytes);
    fwArchive ar(&file, fwArchive::load);
    c.Serialize(ar);
}

template <class T> void Put(Bytes& out, T v)
{
    uint8_t b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    out.insert(out.end(), b, b + sizeof v);
}

Bytes Record(int32_t version, float range, float step, int32_t count, const std::vector<float>& samples)
{
    Bytes b;
    Put(b, version);
    Put(b, range);
    Put(b, step);
    Put(b, count);
    for (float s : samples)
        Put(b, s);
    return b;
}

TEST(CurveInterpolator, StraightProfileAlongX)
{
    const Polyline line({{0, 0}, {10, 5}});
    const utCurveInterpolator c(&line, false, 0.1, false);
    EXPECT_EQ(c.GetCount(), 400);
    EXPECT_FLOAT_EQ(c.GetStep(), 0.025f);
    EXPECT_FLOAT_EQ(c.GetRangeLength(), 10.0f);
    EXPECT_FLOAT_EQ(c.GetValue(4.0f), 2.0f);
    for (float x : {0.0f, 0.01f, 1.234f, 7.5f, 9.97f})
        EXPECT_NEAR(c.GetValue(x), x / 2.0f, 1e-4f) << x;
    // The last sample stands at 9.975; up to the end of the range its value continues.
    EXPECT_FLOAT_EQ(c.GetValue(10.0f), c.GetSample(399));
    EXPECT_NEAR(c.GetSample(399), 4.9875f, 1e-5f);
    // The extents were found on a finer polygon, then the profile sampled at the tolerance.
    EXPECT_EQ(line.walkTolerances, (std::vector<double>{0.025, 0.1}));
    float lo = 0, hi = 0;
    c.GetRange(lo, hi);
    EXPECT_FLOAT_EQ(lo, 0.0f);
    EXPECT_NEAR(hi, 5.0f, 0.02f);
    // The three samples after the last repeat it.
    for (int i = 400; i < 403; ++i)
        EXPECT_EQ(c.GetSample(i), c.GetSample(399));
}

TEST(CurveInterpolator, VerticalEdgeAtTheEndKeepsTheMinimumOrMaximum)
{
    const Polyline profile({{0, 0}, {10, 5}, {10, 0}});
    const utCurveInterpolator low(&profile, false, 0.1, true);
    const utCurveInterpolator high(&profile, false, 0.1, false);
    ASSERT_EQ(low.GetCount(), 400);
    EXPECT_EQ(low.GetSample(399), 0.0f);
    EXPECT_EQ(high.GetSample(399), 5.0f);
    // Elsewhere both follow the slope.
    EXPECT_FLOAT_EQ(low.GetValue(4.0f), 2.0f);
    EXPECT_FLOAT_EQ(high.GetValue(4.0f), 2.0f);
}

TEST(CurveInterpolator, AlongYTheProfileMustStartOnTheAxis)
{
    // A V shape seen from its tip: radius x at height y.
    const Polyline vee({{0, 0}, {3, 6}});
    const utCurveInterpolator c(&vee, true, 0.1, false);
    EXPECT_EQ(c.GetCount(), 240);
    EXPECT_FLOAT_EQ(c.GetRangeLength(), 6.0f);
    EXPECT_NEAR(c.GetValue(2.0f), 1.0f, 1e-5f);

    const Polyline lifted({{0, 0.5}, {3, 6}});
    const utCurveInterpolator none(&lifted, true, 0.1, false);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.GetValue(1.0f), 0.0f);
}

TEST(CurveInterpolator, ShortRangesGetAtLeastAHundredSamples)
{
    const Polyline line({{0, 0}, {1, 1}});
    // 1 / 0.05 = 20 intervals, 80 samples: below the floor.
    const utCurveInterpolator c(&line, false, 0.05, false);
    EXPECT_EQ(c.GetCount(), 100);
    EXPECT_FLOAT_EQ(c.GetStep(), 0.01f);
    // 1 / 0.04 = 25 intervals: 100 samples.
    EXPECT_EQ(utCurveInterpolator(&line, false, 0.04, false).GetCount(), 100);
    // 1 / 0.0099 = 101 intervals: 404 samples.
    EXPECT_EQ(utCurveInterpolator(&line, false, 0.0099, false).GetCount(), 404);
}

TEST(CurveInterpolator, ProfileWithoutLengthGivesOneSample)
{
    const Polyline flat({{0, 1}, {0, 4}});
    const utCurveInterpolator low(&flat, false, 0.1, true);
    const utCurveInterpolator high(&flat, false, 0.1, false);
    ASSERT_EQ(low.GetCount(), 1);
    EXPECT_FLOAT_EQ(low.GetRangeLength(), 1e-6f);
    EXPECT_FLOAT_EQ(low.GetStep(), 1e-6f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(low.GetSample(i), 1.0f);
        EXPECT_EQ(high.GetSample(i), 4.0f);
    }
    EXPECT_EQ(low.GetValue(0.0f), 1.0f);
    EXPECT_EQ(high.GetValue(1e-6f), 4.0f);

    // A point: no height either.
    const Polyline point({{0, 1}, {0, 1}});
    EXPECT_TRUE(utCurveInterpolator(&point, false, 0.1, true).IsEmpty());
    // Along y a profile without length stays empty.
    EXPECT_TRUE(utCurveInterpolator(&flat, true, 0.1, true).IsEmpty());
}

TEST(CurveInterpolator, NothingToSampleLeavesItEmpty)
{
    const Polyline line({{0, 0}, {10, 5}});
    const Polyline empty({});
    EXPECT_TRUE(utCurveInterpolator(nullptr, false, 0.1, false).IsEmpty());
    EXPECT_TRUE(utCurveInterpolator(&empty, false, 0.1, false).IsEmpty());
    EXPECT_TRUE(utCurveInterpolator(&line, false, 0.0, false).IsEmpty());
    EXPECT_TRUE(utCurveInterpolator(&line, false, -1.0, false).IsEmpty());
    EXPECT_TRUE(utCurveInterpolator(&line, false, std::nan(""), false).IsEmpty());
    const Polyline broken({{0, 0}, {std::nan(""), 5}});
    EXPECT_TRUE(utCurveInterpolator(&broken, false, 0.1, false).IsEmpty());
    const utCurveInterpolator reading;
    EXPECT_TRUE(reading.IsEmpty());
    float lo = 1, hi = 1;
    reading.GetRange(lo, hi);
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(hi, 0.0f);
}

TEST(CurveInterpolator, TinyToleranceIsCappedInsteadOfExhaustingMemory)
{
    const Polyline line({{0, 0}, {1000, 1}});
    const utCurveInterpolator c(&line, false, 1e-9, false);
    EXPECT_EQ(c.GetCount(), utCurveInterpolator::kMaxSamples);
    EXPECT_NEAR(c.GetValue(500.0f), 0.5f, 1e-3f);
}

TEST(CurveInterpolator, ScaleMultipliesRangeStepAndValues)
{
    const Polyline profile({{0, 0}, {4, 3}, {10, 1}});
    utCurveInterpolator c(&profile, false, 0.1, false);
    std::vector<float> before;
    for (float x : {0.5f, 2.0f, 4.0f, 6.3f, 9.9f})
        before.push_back(c.GetValue(x));
    const float range = c.GetRangeLength(), step = c.GetStep();
    c.Scale(25.4);
    EXPECT_FLOAT_EQ(c.GetRangeLength(), range * 25.4f);
    EXPECT_FLOAT_EQ(c.GetStep(), step * 25.4f);
    int k = 0;
    for (float x : {0.5f, 2.0f, 4.0f, 6.3f, 9.9f})
        EXPECT_NEAR(c.GetValue(25.4f * x), 25.4f * before[size_t(k++)], 1e-3f) << x;
}

TEST(CurveInterpolator, CloneHasItsOwnSamples)
{
    const Polyline line({{0, 0}, {10, 5}});
    const utCurveInterpolator c(&line, false, 0.1, false);
    std::unique_ptr<utCurveInterpolator> copy(c.Clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetCount(), c.GetCount());
    copy->Scale(2.0);
    EXPECT_FLOAT_EQ(c.GetValue(4.0f), 2.0f);
    EXPECT_FLOAT_EQ(copy->GetValue(8.0f), 4.0f);
    std::unique_ptr<utCurveInterpolator> emptyCopy(utCurveInterpolator().Clone());
    ASSERT_TRUE(emptyCopy);
    EXPECT_TRUE(emptyCopy->IsEmpty());
}

// Every sample, the three after the count included, and the numbers, bit for bit.
void ExpectSameTable(const utCurveInterpolator& a, const utCurveInterpolator& b)
{
    ASSERT_EQ(a.GetCount(), b.GetCount());
    const float ar = a.GetRangeLength(), br = b.GetRangeLength(), as = a.GetStep(), bs = b.GetStep();
    EXPECT_EQ(std::memcmp(&ar, &br, sizeof ar), 0);
    EXPECT_EQ(std::memcmp(&as, &bs, sizeof as), 0);
    for (int i = 0; i < a.GetCount() + 3; ++i) {
        const float x = a.GetSample(i), y = b.GetSample(i);
        ASSERT_EQ(std::memcmp(&x, &y, sizeof x), 0) << i;
    }
    float alo = 0, ahi = 0, blo = 0, bhi = 0;
    a.GetRange(alo, ahi);
    b.GetRange(blo, bhi);
    EXPECT_EQ(alo, blo);
    EXPECT_EQ(ahi, bhi);
}

TEST(CurveInterpolator, AProfileSampledAgainGivesTheSameTable)
{
    // A tool-like outline: flat tip, a slope, an edge up the side, a step shorter than a sample and the top.
    const Polyline profile({{0, 0}, {0.7301, 0}, {2.1137, 3.3}, {2.1137, 17.9}, {2.1171, 17.9}, {0, 18.25}});
    for (const bool alongY : {false, true}) {
        for (const bool keepMinimum : {false, true}) {
            utCurveInterpolator first(&profile, alongY, 0.01, keepMinimum);
            ASSERT_FALSE(first.IsEmpty());
            // The range is the smallest and largest sample.
            float lo = 0, hi = 0, scanLo = first.GetSample(0), scanHi = first.GetSample(0);
            first.GetRange(lo, hi);
            for (int i = 1; i < first.GetCount(); ++i) {
                scanLo = std::min(scanLo, first.GetSample(i));
                scanHi = std::max(scanHi, first.GetSample(i));
            }
            EXPECT_EQ(lo, scanLo);
            EXPECT_EQ(hi, scanHi);

            const utCurveInterpolator again(&profile, alongY, 0.01, keepMinimum);
            ExpectSameTable(first, again);
            // A table made again is its own: scaling the first changes neither the second nor a third.
            first.Scale(2.0);
            float scaledLo = 0, scaledHi = 0;
            first.GetRange(scaledLo, scaledHi);
            EXPECT_EQ(scaledHi, float(double(hi) * 2.0));
            const utCurveInterpolator third(&profile, alongY, 0.01, keepMinimum);
            ExpectSameTable(again, third);
            // Another tolerance is another table.
            EXPECT_NE(utCurveInterpolator(&profile, alongY, 0.02, keepMinimum).GetCount(), again.GetCount());
        }
    }
    // A point moved a little is another profile.
    const Polyline moved({{0, 0}, {0.7301, 0}, {2.1137, 3.3}, {2.1138, 17.9}, {2.1171, 17.9}, {0, 18.25}});
    const utCurveInterpolator a(&profile, true, 0.01, false), b(&moved, true, 0.01, false);
    ASSERT_EQ(a.GetCount(), b.GetCount());
    bool differs = false;
    for (int i = 0; i < a.GetCount() && !differs; ++i)
        differs = a.GetSample(i) != b.GetSample(i);
    EXPECT_TRUE(differs);
}

// The same polyline, telling its points as its identity.
class IdentifiedPolyline : public Polyline
{
public:
    IdentifiedPolyline(std::vector<std::pair<double, double>> points, std::string identity)
        : Polyline(std::move(points)), m_identity(std::move(identity))
    {
    }
    bool Identity(std::string& out) const override
    {
        out = m_identity;
        return true;
    }

private:
    std::string m_identity;
};

TEST(CurveInterpolator, AProfileKnownByItsIdentityIsNotWalkedAgainAndGivesTheSameTable)
{
    const std::vector<std::pair<double, double>> points = {{0, 0}, {0.4, 0}, {1.9, 2.7}, {1.9, 11.0}, {0, 11.5}};
    for (const bool alongY : {false, true}) {
        for (const bool keepMinimum : {false, true}) {
            SCOPED_TRACE(alongY * 2 + keepMinimum);
            const std::string identity = "profile " + std::to_string(alongY * 2 + keepMinimum);
            const Polyline plain(points);
            const IdentifiedPolyline first(points, identity), second(points, identity);
            const utCurveInterpolator walked(&plain, alongY, 0.003, keepMinimum);
            const utCurveInterpolator made(&first, alongY, 0.003, keepMinimum);
            EXPECT_FALSE(first.walkTolerances.empty());
            const utCurveInterpolator found(&second, alongY, 0.003, keepMinimum);
            EXPECT_TRUE(second.walkTolerances.empty()) << "found by its identity";
            ExpectSameTable(walked, made);
            ExpectSameTable(walked, found);
            // another tolerance or the other rule is another table, walked again
            const IdentifiedPolyline third(points, identity);
            const utCurveInterpolator coarser(&third, alongY, 0.006, keepMinimum);
            EXPECT_FALSE(third.walkTolerances.empty());
            const utCurveInterpolator other(&third, alongY, 0.003, !keepMinimum);
            EXPECT_EQ(third.walkTolerances.size(), 4u);
        }
    }
}

// A profile of `points` points along a straight slope at every tolerance (as a huge arc gives a million).
class DensePolygon : public utCurvePolygonSource
{
public:
    explicit DensePolygon(size_t points) : m_points(points) {}
    bool IsEmpty() const override { return false; }
    bool WalkPolygon(double, const std::function<void(double, double)>& visit) const override
    {
        ++walks;
        for (size_t i = 0; i < m_points; ++i)
            visit(double(i) / double(m_points) * 10.0, double(i) / double(m_points) * 5.0);
        return true;
    }
    mutable int walks = 0;

private:
    size_t m_points;
};

TEST(CurveInterpolator, AProfileOfTooManyPolygonPointsIsNotSampled)
{
    // the walk stops once past the bound, instead of sampling (for minutes) a polygon no tool has
    const DensePolygon dense(utCurveInterpolator::kMostPolygonPoints + 1);
    EXPECT_TRUE(utCurveInterpolator(&dense, false, 0.01, true).IsEmpty());
    EXPECT_EQ(dense.walks, 1);
    const DensePolygon within(utCurveInterpolator::kMostPolygonPoints / 2);
    const utCurveInterpolator sampled(&within, false, 0.01, true);
    ASSERT_FALSE(sampled.IsEmpty());
    EXPECT_NEAR(sampled.GetValue(5.0f), 2.5f, 1e-3f);
}

// A profile whose finer polygon reaches further than the polygon at the tolerance (as an arc's may).
class ShortCoarsePolygon : public utCurvePolygonSource
{
public:
    bool IsEmpty() const override { return false; }
    bool WalkPolygon(double tol, const std::function<void(double, double)>& visit) const override
    {
        const double end = tol < 0.05 ? 10.0 : 6.0;
        visit(0.0, 0.0);
        visit(end, end / 2.0);
        return true;
    }
};

TEST(CurveInterpolator, SamplesBeyondThePolygonTakeTheLastValueReached)
{
    const ShortCoarsePolygon profile;
    for (const bool keepMinimum : {false, true}) {
        const utCurveInterpolator c(&profile, false, 0.1, keepMinimum);
        ASSERT_EQ(c.GetCount(), 400);
        EXPECT_FLOAT_EQ(c.GetSample(100), 1.25f);
        EXPECT_FLOAT_EQ(c.GetSample(240), 3.0f);
        for (int i : {241, 300, 399, 400, 402})
            EXPECT_EQ(c.GetSample(i), c.GetSample(240)) << i;
        float lo = 1, hi = 0;
        c.GetRange(lo, hi);
        EXPECT_EQ(lo, 0.0f);
        EXPECT_EQ(hi, c.GetSample(240));
    }
}

TEST(CurveInterpolator, OutsideTheRangeTheEndsContinue)
{
    const Polyline line({{0, 1}, {10, 6}});
    const utCurveInterpolator c(&line, false, 0.1, false);
    EXPECT_FLOAT_EQ(c.GetValue(-5.0f), c.GetSample(0));
    EXPECT_FLOAT_EQ(c.GetValue(1e9f), c.GetSample(399));
    EXPECT_FLOAT_EQ(c.GetValue(std::nanf("")), c.GetSample(0));
}

TEST(CurveInterpolator, RecordBytesAndRoundTrip)
{
    const Polyline line({{0, 0}, {10, 5}});
    utCurveInterpolator c(&line, false, 0.1, false);
    const Bytes bytes = Store(c);
    ASSERT_EQ(bytes.size(), 16u + 400u * 4u); // the repeated end samples are not written
    int32_t version, count;
    float range, step;
    std::memcpy(&version, &bytes[0], 4);
    std::memcpy(&range, &bytes[4], 4);
    std::memcpy(&step, &bytes[8], 4);
    std::memcpy(&count, &bytes[12], 4);
    EXPECT_EQ(version, 1);
    EXPECT_EQ(range, 10.0f);
    EXPECT_EQ(step, 0.025f);
    EXPECT_EQ(count, 400);

    utCurveInterpolator back;
    Load(bytes, back);
    ASSERT_EQ(back.GetCount(), 400);
    for (int i = 0; i < 403; ++i)
        ASSERT_EQ(back.GetSample(i), c.GetSample(i)) << i;
    EXPECT_EQ(Store(back), bytes);

    // An empty interpolator is the header alone.
    utCurveInterpolator empty;
    EXPECT_EQ(Store(empty), Record(1, 0, 0, 0, {}));
    Load(Record(1, 0, 0, 0, {}), back);
    EXPECT_TRUE(back.IsEmpty());

    QJsonObject dump;
    c.Dump(dump);
    EXPECT_EQ(dump.value(QStringLiteral("count")).toInt(), 400);
    EXPECT_EQ(dump.value(QStringLiteral("samples")).toArray().size(), 400);
}

TEST(CurveInterpolator, ReadingChecksTheRecordBeforeUsingIt)
{
    auto textOf = [](const Bytes& bytes) -> std::string {
        utCurveInterpolator c;
        try {
            Load(bytes, c);
        } catch (const fwTextException& e) {
            EXPECT_TRUE(c.IsEmpty());
            return e.what();
        } catch (const fwArchiveException&) {
            EXPECT_TRUE(c.IsEmpty());
            return "archive";
        }
        return "read";
    };
    const std::vector<float> four{1, 2, 3, 4};
    EXPECT_EQ(textOf(Record(1, 4, 1, 4, four)), "read");
    EXPECT_EQ(textOf(Record(0, 4, 1, 4, four)), "utCurveInterpolator::Serialize - wrong version");
    EXPECT_EQ(textOf(Record(2, 4, 1, 4, four)), "utCurveInterpolator::Serialize - wrong version");
    // A step of 0 would divide by zero in every lookup; a negative or non-finite one makes no table.
    EXPECT_EQ(textOf(Record(1, 4, 0, 4, four)), "utCurveInterpolator::Serialize - invalid data");
    EXPECT_EQ(textOf(Record(1, 4, -1, 4, four)), "utCurveInterpolator::Serialize - invalid data");
    EXPECT_EQ(textOf(Record(1, 4, std::nanf(""), 4, four)), "utCurveInterpolator::Serialize - invalid data");
    EXPECT_EQ(textOf(Record(1, INFINITY, 1, 4, four)), "utCurveInterpolator::Serialize - invalid data");
    // Range and step x count disagree.
    EXPECT_EQ(textOf(Record(1, 40, 1, 4, four)), "utCurveInterpolator::Serialize - invalid data");
    // Samples that are no numbers.
    EXPECT_EQ(textOf(Record(1, 4, 1, 4, {1, 2, std::nanf(""), 4})), "utCurveInterpolator::Serialize - invalid data");
    // Counts beyond what the record holds, up to the largest: refused before anything is allocated.
    EXPECT_EQ(textOf(Record(1, 5, 1, 5, four)), "archive");
    EXPECT_EQ(textOf(Record(1, 2147483647.0f, 1, 2147483647, four)), "utCurveInterpolator::Serialize - invalid data");
    EXPECT_EQ(textOf(Record(1, 1e9f, 1, 1000000000, four)), "archive");

    // A failed read leaves the previous table.
    const Polyline line({{0, 0}, {10, 5}});
    utCurveInterpolator kept(&line, false, 0.1, false);
    EXPECT_THROW(Load(Record(1, 4, 0, 4, four), kept), fwTextException);
    EXPECT_EQ(kept.GetCount(), 400);
}

} // namespace
