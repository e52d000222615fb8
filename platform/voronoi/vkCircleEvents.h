#pragma once
// Circle events of the Voronoi construction evaluated about a local origin.
//
// Boost.Polygon's fast circle formulas work on absolute coordinates: the line constants (cross products of the end
// points), the point site and the line intersections are all of the size of the coordinates, and the centre comes
// out of their differences. On polygonised input the events are small against the coordinates (a vertex of a chain
// with its neighbouring chords, three consecutive chords), so these differences cancel and the formulas almost never
// meet their error bound; the builder then recomputes the event with exact arithmetic.
//
// vkCircleFormation evaluates the point-segment-segment events (a vertex of a chain with its neighbouring chords and
// with the chords across) with the point site moved to the origin, which is exact in the integer coordinates, and in
// a form without the cancelling terms: with the point at the origin, the product of the lines' intersection with
// the bisector direction is a (c1 s2 + c2 s1) / orientation, and the bisector direction's component x1 s2 + x2 s1
// of two nearly opposite directions is a quotient of exact cross products. The centre is moved back and accepted
// when its error bound, plus the rounding of moving it back, stays within the builder's bound on the result;
// otherwise (parallel segments, an offset that does not fit the coordinate type, a centre far out against the
// offset) the event goes to the builder's own evaluation. An event of a vertex with two of its own segments is the
// circle of no radius about the vertex; one of a point on the line of one of the segments (a vertex with its own
// segment and one across a stroke, whose sides are nearly parallel) has its centre on that line's normal through
// the point, which needs neither the lines' intersection nor the square root.
//
// The three-segment events (three consecutive chords of a curve, chords across a stroke) keep the builder's own
// fast formula where it meets its bound. Where it does not, the event's lower x and y stay the builder's exact ones:
// the builder orders circle events by the bits of their lower x and then of their y, and on polygonised curves
// neighbouring events tie to far below the error of any fast formula (evaluated about a local origin, the lower x
// agrees with the exact one to 1e-12 and still changes the order of neighbouring events, and with it the diagram's
// topology). The x of the centre orders nothing; it is evaluated about the middle segment's start, as the solution
// of the two equations that equal distances to the lines give there, and accepted within the builder's bound.
// Only the x goes to the exact path where that bound is not met.
//
// The other events (three points, two points and a segment) are the builder's own.
//
// vkVoronoiPredicates hands the functor to voronoi_builder<int, vkCtypeTraits, vkVoronoiPredicates>.

#include "vkExactArithmetic.h"

#include <boost/polygon/detail/voronoi_predicates.hpp>

#include <cmath>
#include <cstdint>
#include <limits>

// Counts of the events for measurements (the builder keeps no statistics of its own), per kind: all events of the
// kind and those that took the builder's exact path.
struct vkCircleEventCounts
{
    uint64_t vertex = 0;  // point-segment-segment events of a vertex with two of its segments, of no radius
    uint64_t pssFast = 0; // the other point-segment-segment events that met the bound about the point
    uint64_t pssSlow = 0; // and that did not, evaluated by the builder's own functor
    uint64_t ppp = 0, pppExact = 0;
    uint64_t pps = 0, ppsExact = 0;
    uint64_t pss = 0, pssExact = 0; // all point-segment-segment events, the vertex ones included
    uint64_t sss = 0, sssExact = 0;
    uint64_t sssCentreExact = 0; // three-segment events whose centre's x (not only its y and lower x) took it too
};

template <typename Site, typename Circle>
class vkCircleFormation
    : public boost::polygon::detail::voronoi_predicates<vkCtypeTraits>::lazy_circle_formation_functor<Site, Circle>
{
    using Base =
        typename boost::polygon::detail::voronoi_predicates<vkCtypeTraits>::lazy_circle_formation_functor<Site, Circle>;
    using Point = typename Site::point_type;

public:
    void ppp(const Site& site1, const Site& site2, const Site& site3, Circle& c_event)
    {
        const uint64_t before = vkExactDetail::ExactConversions();
        Base::ppp(site1, site2, site3, c_event);
        Count().ppp++;
        Count().pppExact += vkExactDetail::ExactConversions() != before;
    }

    void pps(const Site& site1, const Site& site2, const Site& site3, int segment_index, Circle& c_event)
    {
        const uint64_t before = vkExactDetail::ExactConversions();
        Base::pps(site1, site2, site3, segment_index, c_event);
        Count().pps++;
        Count().ppsExact += vkExactDetail::ExactConversions() != before;
    }

    void pss(const Site& site1, const Site& site2, const Site& site3, int point_index, Circle& c_event)
    {
        const Point o = site1.point0();
        Count().pss++;
        if (IsEnd(o, site2) && IsEnd(o, site3)) {
            // A vertex with two of its segments: the circle of no radius about the vertex.
            c_event = Circle(double(o.x()), double(o.y()), double(o.x()));
            Count().vertex++;
            return;
        }
        Site m2, m3;
        if (Move(site2, o, m2) && Move(site3, o, m3)) {
            Fpt x, y, lower_x;
            if (PssAboutPoint(m2, m3, point_index, x, y, lower_x) && MoveBack(o, x, y, lower_x, c_event)) {
                Count().pssFast++;
                return;
            }
        }
        Count().pssSlow++;
        const uint64_t before = vkExactDetail::ExactConversions();
        Base::pss(site1, site2, site3, point_index, c_event);
        Count().pssExact += vkExactDetail::ExactConversions() != before;
    }

    void sss(const Site& site1, const Site& site2, const Site& site3, Circle& c_event)
    {
        Count().sss++;
        // The builder's own fast formula first: what meets its bound there is the builder's result as it stands.
        Fpt x, y, lower_x;
        SssFormula(site1, site2, site3, x, y, lower_x);
        c_event = Circle(x.fpv(), y.fpv(), lower_x.fpv());
        bool exactX = x.ulp() > kUlps;
        const bool exactY = y.ulp() > kUlps, exactLower = lower_x.ulp() > kUlps;
        if (!exactX && !exactY && !exactLower)
            return;
        // The builder orders the events by their lower x and then their y, bit for bit, so those two stay the
        // builder's own; the x of the centre is evaluated about the middle segment's start, where the terms of the
        // formula are of the size of the circle.
        Site m1, m2, m3;
        Fpt mx, my;
        const Point o = site2.point0();
        double v;
        if (exactX && Move(site1, o, m1) && Move(site3, o, m3) && Move(site2, o, m2) &&
            SssAboutMiddle(m1, m2, m3, mx, my) && Add(mx, o.x(), v)) {
            c_event.x(v);
            exactX = false;
        }
        Count().sssExact++;
        Count().sssCentreExact += exactX;
        m_exact.sss(site1, site2, site3, c_event, exactX, exactY, exactLower);
    }

    static vkCircleEventCounts& Count()
    {
        static thread_local vkCircleEventCounts counts;
        return counts;
    }

private:
    using Fpt = boost::polygon::detail::robust_fpt<double>;
    using Dif = boost::polygon::detail::robust_dif<Fpt>;
    static constexpr double kUlps = double(boost::polygon::detail::voronoi_predicates<vkCtypeTraits>::ULPS);

    // The builder's exact evaluation, for what the fast formulas leave.
    typename Base::exact_circle_formation_functor_type m_exact;

    static double Cross(int64_t a1, int64_t b1, int64_t a2, int64_t b2)
    {
        return boost::polygon::detail::voronoi_predicates<vkCtypeTraits>::robust_cross_product(a1, b1, a2, b2);
    }

    // x1 * s2 + x2 * s1 for the components x1, x2 of two directions of lengths s1, s2; where the two terms cancel,
    // through (x1 s2)^2 - (x2 s1)^2 = cross * other, the product of two exact cross products.
    static Fpt LengthWeightedSum(double x1, double x2, const Fpt& s1, const Fpt& s2, double cross, double other)
    {
        if ((x1 >= 0.0) == (x2 >= 0.0) || x1 == 0.0 || x2 == 0.0)
            return Fpt(x1) * s2 + Fpt(x2) * s1;
        return Fpt(cross, 1.0) * Fpt(other, 1.0) / (Fpt(x1) * s2 - Fpt(x2) * s1);
    }

    // The builder's fast point-segment-segment event with the point site at the origin, and its terms that cancel
    // on nearly parallel segments (the product of the intersection with the bisector direction, the bisector
    // direction itself) in a form without cancellation, with the bounds on its results. False where the segments
    // are parallel.
    static bool PssAboutPoint(const Site& site2, const Site& site3, int point_index, Fpt& x, Fpt& y, Fpt& lower_x)
    {
        const Point& start1 = site2.point1();
        const Point& end1 = site2.point0();
        const Point& start2 = site3.point0();
        const Point& end2 = site3.point1();
        const int64_t a1i = int64_t(end1.x()) - start1.x(), b1i = int64_t(end1.y()) - start1.y();
        const int64_t a2i = int64_t(end2.x()) - start2.x(), b2i = int64_t(end2.y()) - start2.y();
        const double a1 = double(a1i), b1 = double(b1i), a2 = double(a2i), b2 = double(b2i);
        const Fpt orientation(Cross(b1i, a1i, b2i, a2i), 1.0);
        if (orientation.fpv() == 0.0)
            return false;
        const Fpt s1(std::sqrt(a1 * a1 + b1 * b1), 2.0);
        const Fpt s2(std::sqrt(a2 * a2 + b2 * b2), 2.0);
        // a = s1 s2 + a1 a2 + b1 b2.
        Fpt a(Cross(a1i, b1i, -b2i, a2i), 1.0);
        if (!boost::polygon::detail::is_neg(a))
            a += s1 * s2;
        else
            a = (orientation * orientation) / (s1 * s2 - a);
        // The line constants, which are the point's distances to the lines times the lengths.
        const Fpt c1(Cross(b1i, a1i, end1.y(), end1.x()), 1.0);
        const Fpt c2(Cross(a2i, b2i, end2.x(), end2.y()), 1.0);
        if (c1.fpv() == 0.0 || c2.fpv() == 0.0) {
            // The point ends one of the segments (or lies on its line): the circle touches that line at the point,
            // and its centre lies on the line's normal through it, c2 (-b1, a1) / a or c1 (b2, -a2) / a, at the
            // distance |c| s / a, without the far intersection of the lines that the general form goes through.
            const bool onFirst = c1.fpv() == 0.0;
            const Fpt& c = onFirst ? c2 : c1;
            const Fpt nx = onFirst ? Fpt(-b1) : Fpt(b2);
            const Fpt ny = onFirst ? Fpt(a1) : Fpt(-a2);
            const Fpt scale = c / a;
            x = scale * nx;
            y = scale * ny;
            Dif lower;
            lower += x;
            lower += (boost::polygon::detail::is_neg(c) ? -c : c) * (onFirst ? s1 : s2) / a;
            lower_x = lower.dif();
            return true;
        }
        // Every step is symmetric in the two segments, so that an event and its mirror image about the point's
        // horizontal (the segments swapped and reversed) give the same lower x bit for bit, as the builder's exact
        // evaluation does: such events are ordered by their y.
        const Fpt det = Fpt(2.0) * a * (c1 * c2);
        const Fpt inv_orientation = Fpt(1.0) / orientation;
        Dif ix, iy;
        ix += Fpt(a2) * c1 * inv_orientation;
        ix += Fpt(a1) * c2 * inv_orientation;
        iy += Fpt(b1) * c2 * inv_orientation;
        iy += Fpt(b2) * c1 * inv_orientation;
        // b = ix (a1 s2 + a2 s1) + iy (b1 s2 + b2 s1) = a (c1 s2 + c2 s1) / orientation.
        Dif csum;
        csum += c1 * s2;
        csum += c2 * s1;
        Dif t;
        t -= csum * (a * inv_orientation);
        if (point_index == 2)
            t += det.sqrt();
        else
            t -= det.sqrt();
        t /= (a * a);
        const double cross = Cross(a1i, b1i, a2i, b2i);  // a1 b2 - a2 b1
        const double other = Cross(a1i, -a2i, b1i, b2i); // a1 b2 + a2 b1
        const Fpt dx = LengthWeightedSum(a1, a2, s1, s2, cross, other);
        const Fpt dy = LengthWeightedSum(b1, b2, s1, s2, -cross, other);
        Dif c_x(ix), c_y(iy);
        c_x += t * dx;
        c_y += t * dy;
        if (t.pos().fpv() < t.neg().fpv())
            t = -t;
        Dif lower_x_dif(c_x);
        if (boost::polygon::detail::is_neg(orientation))
            lower_x_dif -= t * orientation;
        else
            lower_x_dif += t * orientation;
        x = c_x.dif();
        y = c_y.dif();
        lower_x = lower_x_dif.dif();
        return true;
    }

    // The builder's fast three-segment formula, step for step, with the bounds on its results (in units of the
    // results' magnitudes).
    static void SssFormula(const Site& site1, const Site& site2, const Site& site3, Fpt& x, Fpt& y, Fpt& lower_x)
    {
        const Fpt a1(double(site1.x1()) - double(site1.x0()));
        const Fpt b1(double(site1.y1()) - double(site1.y0()));
        const Fpt c1(Cross(site1.x0(), site1.y0(), site1.x1(), site1.y1()), 1.0);
        const Fpt a2(double(site2.x1()) - double(site2.x0()));
        const Fpt b2(double(site2.y1()) - double(site2.y0()));
        const Fpt c2(Cross(site2.x0(), site2.y0(), site2.x1(), site2.y1()), 1.0);
        const Fpt a3(double(site3.x1()) - double(site3.x0()));
        const Fpt b3(double(site3.y1()) - double(site3.y0()));
        const Fpt c3(Cross(site3.x0(), site3.y0(), site3.x1(), site3.y1()), 1.0);
        const Fpt len1 = (a1 * a1 + b1 * b1).sqrt();
        const Fpt len2 = (a2 * a2 + b2 * b2).sqrt();
        const Fpt len3 = (a3 * a3 + b3 * b3).sqrt();
        auto dx = [](const Site& s) { return int64_t(s.x1()) - int64_t(s.x0()); };
        auto dy = [](const Site& s) { return int64_t(s.y1()) - int64_t(s.y0()); };
        const Fpt cross_12(Cross(dx(site1), dy(site1), dx(site2), dy(site2)), 1.0);
        const Fpt cross_23(Cross(dx(site2), dy(site2), dx(site3), dy(site3)), 1.0);
        const Fpt cross_31(Cross(dx(site3), dy(site3), dx(site1), dy(site1)), 1.0);
        Dif denom;
        denom += cross_12 * len3;
        denom += cross_23 * len1;
        denom += cross_31 * len2;
        Dif r;
        r -= cross_12 * c3;
        r -= cross_23 * c1;
        r -= cross_31 * c2;
        // The numerators of the centre's coordinates, from the directions' components p of that coordinate.
        auto numerator = [&](const Fpt& p1, const Fpt& p2, const Fpt& p3) {
            Dif n;
            n += p1 * c2 * len3;
            n -= p2 * c1 * len3;
            n += p2 * c3 * len1;
            n -= p3 * c2 * len1;
            n += p3 * c1 * len2;
            n -= p1 * c3 * len2;
            return n;
        };
        const Dif c_x = numerator(a1, a2, a3);
        const Dif c_y = numerator(b1, b2, b3);
        const Dif lower = c_x + r;
        const Fpt denom_dif = denom.dif();
        x = c_x.dif() / denom_dif;
        y = c_y.dif() / denom_dif;
        lower_x = lower.dif() / denom_dif;
    }

    // The centre of a three-segment event with the middle segment's line through the origin. With the directions
    // (a_i, b_i) of lengths l_i and the line constants c_i (cross products of the end points), the centre has the
    // same signed distance (a_i y - b_i x + c_i) / l_i to the three lines, so that with c_2 = 0
    //   U . C = -c_1 l_2,  V . C = -c_3 l_2,  U = (b_2 l_1 - b_1 l_2, a_1 l_2 - a_2 l_1),  V = (b_2 l_3 - b_3 l_2,
    //   a_3 l_2 - a_2 l_3),
    // the differences of the lines' unit normals scaled by their lengths. Those differences are small against the
    // lengths on nearly parallel lines, and are formed as quotients of exact cross products where their terms cancel.
    // False where two of the lines are parallel.
    static bool SssAboutMiddle(const Site& site1, const Site& site2, const Site& site3, Fpt& x, Fpt& y)
    {
        auto dx = [](const Site& s) { return int64_t(s.x1()) - int64_t(s.x0()); };
        auto dy = [](const Site& s) { return int64_t(s.y1()) - int64_t(s.y0()); };
        const int64_t a1i = dx(site1), b1i = dy(site1), a2i = dx(site2), b2i = dy(site2), a3i = dx(site3),
                      b3i = dy(site3);
        const double a1 = double(a1i), b1 = double(b1i), a2 = double(a2i), b2 = double(b2i), a3 = double(a3i),
                     b3 = double(b3i);
        const Fpt l1 = (Fpt(a1) * Fpt(a1) + Fpt(b1) * Fpt(b1)).sqrt();
        const Fpt l2 = (Fpt(a2) * Fpt(a2) + Fpt(b2) * Fpt(b2)).sqrt();
        const Fpt l3 = (Fpt(a3) * Fpt(a3) + Fpt(b3) * Fpt(b3)).sqrt();
        const double cross12 = Cross(a1i, b1i, a2i, b2i), other12 = Cross(a1i, -a2i, b1i, b2i);
        const double cross32 = Cross(a3i, b3i, a2i, b2i), other32 = Cross(a3i, -a2i, b3i, b2i);
        if (cross12 == 0.0 || cross32 == 0.0)
            return false;
        const Fpt ux = LengthWeightedSum(b2, -b1, l2, l1, cross12, other12);
        const Fpt uy = LengthWeightedSum(a1, -a2, l1, l2, cross12, other12);
        const Fpt vx = LengthWeightedSum(b2, -b3, l2, l3, cross32, other32);
        const Fpt vy = LengthWeightedSum(a3, -a2, l3, l2, cross32, other32);
        const Fpt c1(Cross(site1.x0(), site1.y0(), site1.x1(), site1.y1()), 1.0);
        const Fpt c3(Cross(site3.x0(), site3.y0(), site3.x1(), site3.y1()), 1.0);
        Dif det;
        det += ux * vy;
        det -= uy * vx;
        Dif nx, ny;
        nx -= c1 * vy;
        nx += c3 * uy;
        ny -= c3 * ux;
        ny += c1 * vx;
        const Fpt d = det.dif();
        if (d.fpv() == 0.0 || !std::isfinite(d.fpv()))
            return false;
        x = l2 * nx.dif() / d;
        y = l2 * ny.dif() / d;
        return std::isfinite(x.fpv()) && std::isfinite(y.fpv());
    }

    static bool IsEnd(const Point& p, const Site& s) { return s.point0() == p || s.point1() == p; }

    static bool Shift(int32_t v, int32_t o, int32_t& out)
    {
        const int64_t d = int64_t(v) - int64_t(o);
        if (d < std::numeric_limits<int32_t>::min() || d > std::numeric_limits<int32_t>::max())
            return false;
        out = int32_t(d);
        return true;
    }

    // The site moved by -o (points and segments alike; the builder's formulas read the coordinates only).
    static bool Move(const Site& s, const Point& o, Site& out)
    {
        int32_t x0, y0, x1, y1;
        if (!Shift(s.x0(), o.x(), x0) || !Shift(s.y0(), o.y(), y0) || !Shift(s.x1(), o.x(), x1) ||
            !Shift(s.y1(), o.y(), y1))
            return false;
        out = s.is_segment() ? Site(x0, y0, x1, y1) : Site(x0, y0);
        return true;
    }

    // A moved coordinate with its own error bound (in units of its magnitude) moved back, accepted when the bound
    // plus the rounding of the addition stays within ULPS units of the result.
    static bool Add(const Fpt& moved, int32_t o, double& out)
    {
        out = moved.fpv() + double(o);
        return std::isfinite(out) && moved.ulp() * std::fabs(moved.fpv()) + std::fabs(out) <= kUlps * std::fabs(out);
    }

    static bool MoveBack(const Point& o, const Fpt& mx, const Fpt& my, const Fpt& ml, Circle& c)
    {
        double x, y, lx;
        if (!Add(mx, o.x(), x) || !Add(my, o.y(), y) || !Add(ml, o.x(), lx))
            return false;
        c = Circle(x, y, lx);
        return true;
    }
};

// The builder's predicates with the circle events of vkCircleFormation.
struct vkVoronoiPredicates : boost::polygon::detail::voronoi_predicates<vkCtypeTraits>
{
    template <typename Site, typename Circle>
    class circle_formation_predicate
        : public boost::polygon::detail::voronoi_predicates<vkCtypeTraits>::circle_formation_predicate<
              Site, Circle,
              typename boost::polygon::detail::voronoi_predicates<vkCtypeTraits>::template circle_existence_predicate<
                  Site>,
              vkCircleFormation<Site, Circle>>
    {
    };
};
