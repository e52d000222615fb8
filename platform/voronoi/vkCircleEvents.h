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
// The other events are the builder's own: evaluated about a local origin they come out within the bound as well,
// but their order against neighbouring events then changes the diagram's topology in rare ties. On glyph outlines
// the events of three consecutive chords, evaluated about the middle one's start or where the bisectors of the two
// turns meet, agree with the builder's exact ones to 1e-12 and still change the order of neighbouring events (the
// builder orders circle events by the bits of their lower x), so they stay the builder's.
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
        const uint64_t before = vkExactDetail::ExactConversions();
        Base::sss(site1, site2, site3, c_event);
        Count().sssExact += vkExactDetail::ExactConversions() != before;
    }

    static vkCircleEventCounts& Count()
    {
        static thread_local vkCircleEventCounts counts;
        return counts;
    }

private:
    using Fpt = boost::polygon::detail::robust_fpt<double>;
    using Dif = boost::polygon::detail::robust_dif<Fpt>;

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
        return Fpt(cross) * Fpt(other) / (Fpt(x1) * s2 - Fpt(x2) * s1);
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
        const Fpt det = Fpt(2.0) * a * c1 * c2;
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
        constexpr double kUlps = double(boost::polygon::detail::voronoi_predicates<vkCtypeTraits>::ULPS);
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
