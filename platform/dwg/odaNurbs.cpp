#include "platform/dwg/odaNurbs.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

int odaNurbs::FindSpan(double t) const
{
    const int n = int(points.size()) - 1;
    if (t >= knots[n + 1])
        return n;
    int low = degree, high = n + 1;
    while (high - low > 1) {
        const int mid = (low + high) / 2;
        if (t < knots[mid])
            high = mid;
        else
            low = mid;
    }
    return low;
}

odaPoint2 odaNurbs::Evaluate(double t) const
{
    return EvaluateInSpan(FindSpan(t), t);
}

// The steps of de Boor's scheme in one knot span for degrees up to 3, in the order the scheme takes them: the
// knot each step's parameter is measured from and the length it is divided by. Where that length is a power of
// two the division is a multiplication by its reciprocal, which gives the same double (both are the exact
// quotient rounded once); the points evaluated in a span share its steps.
struct odaNurbs::Span
{
    struct Step
    {
        double left = 0.0;
        double length = 0.0;
        double reciprocal = 0.0; // of a power of two, else 0
        bool positive = false;   // the knots differ: else the step's ratio is 0
    };
    int k = 0;
    bool stepped = false; // degree 1 to 3: the steps are here
    Step steps[6];
};

namespace {

// 1 / length when length is a power of two whose reciprocal is a normal double, else 0.
double ExactReciprocal(double length)
{
    const uint64_t bits = std::bit_cast<uint64_t>(length);
    const int exponent = int((bits >> 52) & 0x7FF) - 1023;
    if ((bits & ((uint64_t(1) << 52) - 1)) != 0 || (bits >> 63) != 0 || exponent < -1000 || exponent > 1000)
        return 0.0;
    return 1.0 / length;
}

// De Boor's scheme in homogeneous coordinates over the p + 1 control points of knot span k. `Degree` is p when
// known at compile time (the loops then unroll), 0 when it is taken from `p`; the arithmetic is the same.
template <int Degree>
odaPoint2 DeBoor(const std::vector<odaNurbsPoint>& points, const std::vector<double>& knots, int p, int k, double t)
{
    if constexpr (Degree > 0)
        p = Degree;
    double dx[32], dy[32], dw[32];
    for (int j = 0; j <= p; ++j) {
        const odaNurbsPoint& c = points[size_t(k - p + j)];
        dw[j] = c.w;
        dx[j] = c.x * c.w;
        dy[j] = c.y * c.w;
    }
    for (int r = 1; r <= p; ++r) {
        for (int j = p; j >= r; --j) {
            const double left = knots[size_t(k - p + j)], right = knots[size_t(k + 1 + j - r)];
            const double alpha = right > left ? (t - left) / (right - left) : 0.0;
            dx[j] = (1.0 - alpha) * dx[j - 1] + alpha * dx[j];
            dy[j] = (1.0 - alpha) * dy[j - 1] + alpha * dy[j];
            dw[j] = (1.0 - alpha) * dw[j - 1] + alpha * dw[j];
        }
    }
    const double w = dw[p] != 0.0 ? dw[p] : 1.0;
    return {dx[p] / w, dy[p] / w};
}

// The scheme of degree P with the span's steps.
template <int P>
odaPoint2 DeBoorStepped(const std::vector<odaNurbsPoint>& points, const odaNurbs::Span& span, double t)
{
    double dx[P + 1], dy[P + 1], dw[P + 1];
    for (int j = 0; j <= P; ++j) {
        const odaNurbsPoint& c = points[size_t(span.k - P + j)];
        dw[j] = c.w;
        dx[j] = c.x * c.w;
        dy[j] = c.y * c.w;
    }
    int step = 0;
    for (int r = 1; r <= P; ++r) {
        for (int j = P; j >= r; --j) {
            const odaNurbs::Span::Step& s = span.steps[step++];
            const double alpha = !s.positive            ? 0.0
                                 : s.reciprocal != 0.0 ? (t - s.left) * s.reciprocal
                                                       : (t - s.left) / s.length;
            dx[j] = (1.0 - alpha) * dx[j - 1] + alpha * dx[j];
            dy[j] = (1.0 - alpha) * dy[j - 1] + alpha * dy[j];
            dw[j] = (1.0 - alpha) * dw[j - 1] + alpha * dw[j];
        }
    }
    const double w = dw[P] != 0.0 ? dw[P] : 1.0;
    return {dx[P] / w, dy[P] / w};
}

} // namespace

odaNurbs::Span odaNurbs::MakeSpan(int k) const
{
    Span span;
    span.k = k;
    const int p = degree;
    span.stepped = p >= 1 && p <= 3;
    if (!span.stepped)
        return span;
    int step = 0;
    for (int r = 1; r <= p; ++r) {
        for (int j = p; j >= r; --j) {
            Span::Step& s = span.steps[step++];
            const double left = knots[size_t(k - p + j)], right = knots[size_t(k + 1 + j - r)];
            s.positive = right > left;
            s.left = left;
            s.length = right - left;
            s.reciprocal = s.positive ? ExactReciprocal(s.length) : 0.0;
        }
    }
    return span;
}

odaPoint2 odaNurbs::EvaluateIn(const Span& span, double t) const
{
    if (!span.stepped)
        return DeBoor<0>(points, knots, degree, span.k, t);
    switch (degree) {
    case 1: return DeBoorStepped<1>(points, span, t);
    case 2: return DeBoorStepped<2>(points, span, t);
    default: return DeBoorStepped<3>(points, span, t);
    }
}

odaPoint2 odaNurbs::EvaluateInSpan(int k, double t) const
{
    return EvaluateIn(MakeSpan(k), t);
}

odaPoint2 odaNurbs::EvaluateAnyDegree(double t) const
{
    return DeBoor<0>(points, knots, degree, FindSpan(t), t);
}

void odaNurbs::Subdivide(const Span& span, double t0, const odaPoint2& p0, double t1, const odaPoint2& p1, const odaPoint2& pm,
                         double deviation, int depth, std::vector<odaPoint2>& out) const
{
    // the chord must stay within the deviation at three inner samples: the middle one (given) and the quarters,
    // which become the middles of the halves when it is split
    const double tm = 0.5 * (t0 + t1);
    const double tq1 = 0.5 * (t0 + tm), tq3 = 0.5 * (tm + t1);
    const odaPoint2 q1 = EvaluateIn(span, tq1), q3 = EvaluateIn(span, tq3);
    bool flat = depth >= 24;
    if (!flat) {
        const double cx = p1.x - p0.x, cy = p1.y - p0.y, len = std::hypot(cx, cy);
        auto off = [&](const odaPoint2& q) {
            return len > 0.0 ? std::fabs((q.x - p0.x) * cy - (q.y - p0.y) * cx) / len : std::hypot(q.x - p0.x, q.y - p0.y);
        };
        flat = off(pm) <= deviation && off(q1) <= deviation && off(q3) <= deviation;
    }
    if (flat) {
        out.push_back(p1);
        return;
    }
    Subdivide(span, t0, p0, tm, pm, q1, deviation, depth + 1, out);
    Subdivide(span, tm, pm, t1, p1, q3, deviation, depth + 1, out);
}

bool odaNurbs::Tessellate(double deviation, std::vector<odaPoint2>& out) const
{
    const int n = int(points.size());
    if (degree < 1 || degree > 30 || n < degree + 1)
        return false;
    // a curve without knots is the clamped uniform one: evaluated through a copy that has them
    odaNurbs uniform;
    if (knots.empty()) {
        uniform.degree = degree;
        uniform.points = points;
        for (int i = 0; i <= degree; ++i)
            uniform.knots.push_back(0.0);
        for (int i = 1; i < n - degree; ++i)
            uniform.knots.push_back(double(i));
        for (int i = 0; i <= degree; ++i)
            uniform.knots.push_back(double(n - degree));
    }
    const odaNurbs& curve = knots.empty() ? uniform : *this;
    const std::vector<double>& k = curve.knots;
    if (int(k.size()) != n + degree + 1)
        return false;
    for (size_t i = 1; i < k.size(); ++i)
        if (!(k[i] >= k[i - 1]))
            return false;
    for (const odaNurbsPoint& p : points)
        if (!(p.w > 0.0))
            return false;
    const double tStart = k[degree], tEnd = k[n];
    if (!(tEnd > tStart))
        return false;
    out.push_back(curve.Evaluate(tStart));
    for (int i = degree; i < n; ++i) {
        const double a = k[i], b = k[i + 1];
        if (!(b > a))
            continue;
        // inside the knot span [a, b) every point is the span's; its end is the next span's start
        const Span span = curve.MakeSpan(i);
        const odaPoint2 pa = curve.EvaluateIn(span, a), pb = curve.Evaluate(b);
        curve.Subdivide(span, a, pa, b, pb, curve.EvaluateIn(span, 0.5 * (a + b)), deviation, 0, out);
        if (out.size() > (1u << 22))
            return false;
    }
    return true;
}

namespace {

// The non-zero basis functions N(span - p .. span, p) at u.
void BasisFunctions(int span, double u, int p, const std::vector<double>& knots, double* n)
{
    double left[8], right[8];
    n[0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = u - knots[size_t(span + 1 - j)];
        right[j] = knots[size_t(span + j)] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double denominator = right[r + 1] + left[j - r];
            const double t = denominator != 0.0 ? n[r] / denominator : 0.0;
            n[r] = saved + right[r + 1] * t;
            saved = left[j - r] * t;
        }
        n[j] = saved;
    }
}

} // namespace

bool odaNurbs::Interpolate(const std::vector<odaPoint2>& input, int degree, odaNurbs& out)
{
    std::vector<odaPoint2> q;
    for (const odaPoint2& p : input)
        if (q.empty() || p.x != q.back().x || p.y != q.back().y)
            q.push_back(p);
    const int n = int(q.size()) - 1;
    if (n < 1 || degree < 1)
        return false;
    const int p = std::min(degree, std::min(n, 3));
    // chord-length parameters
    std::vector<double> u(size_t(n) + 1, 0.0);
    double total = 0.0;
    for (int i = 1; i <= n; ++i)
        total += std::hypot(q[size_t(i)].x - q[size_t(i - 1)].x, q[size_t(i)].y - q[size_t(i - 1)].y);
    if (!(total > 0.0) || !std::isfinite(total))
        return false;
    for (int i = 1; i < n; ++i)
        u[size_t(i)] = u[size_t(i - 1)] +
                       std::hypot(q[size_t(i)].x - q[size_t(i - 1)].x, q[size_t(i)].y - q[size_t(i - 1)].y) / total;
    u[size_t(n)] = 1.0;
    // averaged knots, clamped at both ends
    std::vector<double> knots(size_t(n + p + 2), 0.0);
    for (int i = n + 1; i <= n + p + 1; ++i)
        knots[size_t(i)] = 1.0;
    for (int j = 1; j <= n - p; ++j) {
        double sum = 0.0;
        for (int i = j; i < j + p; ++i)
            sum += u[size_t(i)];
        knots[size_t(j + p)] = sum / p;
    }
    // the banded system N c = q; row k holds the basis functions of its span, columns span - p .. span
    const int width = 2 * p + 1;
    std::vector<double> band(size_t(n + 1) * size_t(width), 0.0); // band[row * width + (col - row + p)]
    auto at = [&](int row, int col) -> double& { return band[size_t(row) * size_t(width) + size_t(col - row + p)]; };
    odaNurbs probe;
    probe.degree = p;
    probe.points.resize(size_t(n) + 1);
    probe.knots = knots;
    for (int k = 0; k <= n; ++k) {
        const int span = probe.FindSpan(u[size_t(k)]);
        double basis[8];
        BasisFunctions(span, u[size_t(k)], p, knots, basis);
        for (int j = 0; j <= p; ++j) {
            const int col = span - p + j;
            if (std::abs(col - k) > p)
                return false;
            at(k, col) = basis[j];
        }
    }
    std::vector<double> bx(size_t(n) + 1), by(size_t(n) + 1);
    for (int k = 0; k <= n; ++k)
        bx[size_t(k)] = q[size_t(k)].x, by[size_t(k)] = q[size_t(k)].y;
    // elimination without pivoting: the collocation matrix is totally positive
    for (int k = 0; k <= n; ++k) {
        const double pivot = at(k, k);
        if (!(std::fabs(pivot) > 1e-300))
            return false;
        for (int row = k + 1; row <= std::min(n, k + p); ++row) {
            const double f = at(row, k) / pivot;
            if (f == 0.0)
                continue;
            for (int col = k; col <= std::min(n, k + p); ++col)
                at(row, col) -= f * at(k, col);
            bx[size_t(row)] -= f * bx[size_t(k)];
            by[size_t(row)] -= f * by[size_t(k)];
        }
    }
    out.degree = p;
    out.knots = knots;
    out.points.assign(size_t(n) + 1, odaNurbsPoint{});
    for (int k = n; k >= 0; --k) {
        double sx = bx[size_t(k)], sy = by[size_t(k)];
        for (int col = k + 1; col <= std::min(n, k + p); ++col) {
            sx -= at(k, col) * out.points[size_t(col)].x;
            sy -= at(k, col) * out.points[size_t(col)].y;
        }
        out.points[size_t(k)] = {sx / at(k, k), sy / at(k, k), 1.0};
    }
    return true;
}
