// The DXF reader's quick paths against the straightforward ones they stand for: the check that a group value is
// a finite number without converting it, and the spline evaluation unrolled for the common degrees with each knot
// span's steps worked out once.

#include "platform/dwg/odaDxfReader.h"
#include "platform/dwg/odaNurbs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(DxfFastPaths, FiniteNumberCheckAgreesWithConversion)
{
    std::vector<std::string> values = {"", "0", "-0", "+0", "1", "-1", "+1", "1.", ".5", "-.5", "+.5", ".", "-.",
                                       "+", "-", "+-5", "-+5", "--5", "1.2.3", "1e5", "1E-5", "1e308", "1e309",
                                       "-1e400", "1e-400", "nan", "NAN", "inf", "-infinity", "0x10", "12abc", " 1",
                                       "1 ", "1,5", "٣", "123456789012345678901234567890", "0.000000000000001"};
    // around the longest plain form the check decides alone, and numbers beyond a double's range
    for (size_t n : {298, 299, 300, 301, 309, 310, 400}) {
        values.push_back(std::string(n, '9'));
        values.push_back("-" + std::string(n - 1, '9'));
        values.push_back("0." + std::string(n - 3, '0') + "1");
        values.push_back("1" + std::string(n - 1, '0'));
    }
    std::mt19937 random(20261218);
    const char alphabet[] = "0123456789.+-eEnaif x";
    for (int i = 0; i < 200000; ++i) {
        std::string v(random() % 12, ' ');
        for (char& c : v)
            c = alphabet[random() % (sizeof alphabet - 1)];
        values.push_back(v);
    }
    for (const std::string& v : values)
        ASSERT_EQ(odaDxfIsFiniteNumber(v), odaDxfIsFiniteNumberSlow(v)) << '"' << v << '"';
}

// A curve of the degree with random control points, weights and non-decreasing knots (some repeated).
odaNurbs RandomCurve(std::mt19937& random, int degree)
{
    std::uniform_real_distribution<double> coordinate(-1000.0, 1000.0), weight(0.1, 5.0), step(0.0, 2.0);
    odaNurbs curve;
    curve.degree = degree;
    const int count = degree + 1 + int(random() % 6);
    for (int i = 0; i < count; ++i)
        curve.points.push_back({coordinate(random), coordinate(random), random() % 3 ? 1.0 : weight(random)});
    // knot spans of any length, and of lengths that are powers of two (whose division is a multiplication)
    const double powers[] = {0.0, 0.25, 0.5, 1.0, 2.0, 1024.0, 0x1p-900, 0x1p+900};
    double knot = random() % 2 ? step(random) : 0.0;
    const bool wide = random() % 8 == 0;
    for (int i = 0; i < count + degree + 1; ++i) {
        curve.knots.push_back(knot);
        if (wide)
            knot += powers[6 + random() % 2];
        else if (random() % 3 == 0)
            knot += step(random);
        else
            knot += powers[random() % 6];
    }
    return curve;
}

TEST(DxfFastPaths, UnrolledSplineEvaluationIsTheSchemeBitForBit)
{
    std::mt19937 random(51);
    for (int degree = 1; degree <= 5; ++degree) {
        for (int c = 0; c < 400; ++c) {
            const odaNurbs curve = RandomCurve(random, degree);
            const double from = curve.knots[size_t(degree)], to = curve.knots[curve.points.size()];
            std::vector<double> ts = {from, to};
            for (double k : curve.knots)
                if (k >= from && k <= to)
                    ts.push_back(k);
            std::uniform_real_distribution<double> t(from, std::max(from, to));
            for (int i = 0; i < 20; ++i)
                ts.push_back(t(random));
            for (double u : ts) {
                const odaPoint2 quick = curve.Evaluate(u), plain = curve.EvaluateAnyDegree(u);
                ASSERT_EQ(std::memcmp(&quick, &plain, sizeof quick), 0)
                    << "degree " << degree << " curve " << c << " t " << u;
            }
        }
    }
}

} // namespace
