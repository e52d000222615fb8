/*
 * Finds how short a strip libnest2d can fill with the given parts, as a yardstick for nesting
 * benchmarks. The outlines are scaled to whole numbers, optionally replaced by their hulls, and
 * nested afresh for each trial length; a length that takes every copy becomes the upper bound, one
 * that does not becomes the lower. Each accepted layout is then checked with Clipper independently
 * of the nester, and the outcome is reported beside the length without steering the search. Only
 * the first loop of a part is nested.
 */
#include "bench/benchNestPeer.h"

#include <libnest2d/libnest2d.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// A strip 500 high gets 20000 / 500 = 40 steps per unit, so coordinates are rounded to 1/40 of a
// unit.
constexpr double kGrid = 20000.0; // integer steps across the strip's height

using ClipperLib::IntPoint;
using ClipperLib::Path;

// Monotone chain: the points are sorted by X, then Y, and swept forwards for the lower side and
// backwards for the upper. Popping on a cross product of zero as well drops points in the middle
// of a straight edge.
Path Hull(Path p)
{
    std::sort(p.begin(), p.end(),
              [](const IntPoint& a, const IntPoint& b) { return a.X < b.X || (a.X == b.X && a.Y < b.Y); });
    auto cross = [](const IntPoint& o, const IntPoint& a, const IntPoint& b) {
        return double(a.X - o.X) * double(b.Y - o.Y) - double(a.Y - o.Y) * double(b.X - o.X);
    };
    Path h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    // The bound t keeps the backward sweep from popping points of the finished lower side.
    for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0)
            --k;
        h[k++] = p[i - 1];
    }
    // The backward sweep ends on the starting point again, so that repeat is cut off.
    h.resize(k - 1);
    return h;
}

// Every copy as a libnest2d item: clockwise, closed, on the integer grid.
std::vector<libnest2d::Item> Items(const std::vector<nxPart>& parts, double scale, bool hulls)
{
    std::vector<libnest2d::Item> items;
    for (const nxPart& part : parts) {
        Path p;
        for (const nxPoint& q : part.loops.front())
            p.emplace_back(ClipperLib::cInt(std::llround(q.x * scale)), ClipperLib::cInt(std::llround(q.y * scale)));
        if (hulls)
            p = Hull(p);
        if (ClipperLib::Orientation(p)) // anticlockwise: turn it round
            std::reverse(p.begin(), p.end());
        p.push_back(p.front());
        for (int c = 0; c < part.quantity; ++c)
            items.emplace_back(p);
    }
    return items;
}

std::vector<libnest2d::Radians> Rotations(const nxPart& part)
{
    std::vector<libnest2d::Radians> r;
    // A step of 90 gives 0, 90, 180 and 270 degrees; a step of 0, or of 360 and more, gives only
    // 0. The small margin in the loop keeps a rounded sum just short of 360 from adding a repeat
    // of the first angle.
    const double step = part.rotationStep > 0.0 && part.rotationStep < 360.0 ? part.rotationStep : 360.0;
    for (double a = 0.0; a < 360.0 - 1e-9; a += step)
        r.emplace_back(a * M_PI / 180.0);
    return r;
}

bool Valid(const std::vector<libnest2d::Item>& items, ClipperLib::cInt length, ClipperLib::cInt height)
{
    std::vector<Path> shapes;
    for (const libnest2d::Item& item : items) {
        Path p = item.transformedShape().Contour;
        // One grid step of slack on each side allows for the rounding of turned and moved corners.
        for (const IntPoint& q : p)
            if (q.X < -1 || q.Y < -1 || q.X > length + 1 || q.Y > height + 1)
                return false;
        shapes.push_back(p);
    }
    for (size_t i = 0; i < shapes.size(); ++i)
        for (size_t j = i + 1; j < shapes.size(); ++j) {
            ClipperLib::Clipper c;
            c.AddPath(shapes[i], ClipperLib::ptSubject, true);
            c.AddPath(shapes[j], ClipperLib::ptClip, true);
            ClipperLib::Paths common;
            c.Execute(ClipperLib::ctIntersection, common, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
            // Area is signed by the direction of the path, hence the absolute values. The limit of
            // 80000 square steps equals a sliver four steps wide along the strip's full height.
            double area = 0.0;
            for (const Path& q : common)
                area += std::fabs(ClipperLib::Area(q));
            // More than a sliver of a grid step along the shorter outline: an overlap.
            if (area > 4.0 * kGrid)
                return false;
        }
    return true;
}

} // namespace

benchNestPeerResult benchRunLibnest2d(const std::vector<nxPart>& parts, double stripHeight, bool hulls, double seconds)
{
    benchNestPeerResult result;
    const auto start = std::chrono::steady_clock::now();
    const double scale = kGrid / stripHeight;
    const ClipperLib::cInt height = ClipperLib::cInt(kGrid);
    double area = 0.0, ample = 0.0;
    for (const nxPart& p : parts) {
        area += p.quantity * nxPartArea(p);
        double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
        for (const nxPoint& q : p.loops.front()) {
            x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
        }
        ample += p.quantity * std::max(x1 - x0, y1 - y0);
    }
    // No strip shorter than total area over height can hold the parts, while the upper bound gives
    // each copy its longer side in a single row. Ten 40 by 20 rectangles on a height of 100 start
    // between 80 and 400.
    double lo = area / stripHeight, hi = ample;
    // The rotations of the first part (the instances give every part the same ones).
    libnest2d::NestConfig<libnest2d::NfpPlacer, libnest2d::FirstFitSelection> cfg;
    cfg.placer_config.rotations = Rotations(parts.front());
    cfg.placer_config.alignment = libnest2d::NfpPlacer::Config::Alignment::DONT_ALIGN;
    cfg.placer_config.starting_point = libnest2d::NfpPlacer::Config::Alignment::BOTTOM_LEFT;
    auto elapsed = [&start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    while (elapsed() < seconds && (hi - lo) > 0.002 * hi) {
        // The upper bound itself is tried first; midpoints follow only once some length has
        // worked, so 400 comes first and then 240.
        const double length = result.length > 0.0 ? (lo + hi) / 2.0 : hi;
        std::vector<libnest2d::Item> items = Items(parts, scale, hulls);
        const ClipperLib::cInt bin = ClipperLib::cInt(std::llround(length * scale));
        // The callback lets the nester stop in mid-run when the time budget is spent.
        libnest2d::NestControl control([](unsigned) {}, [&elapsed, seconds] { return elapsed() >= seconds; });
        const size_t bins = libnest2d::nest(items, libnest2d::Box({0, 0}, {bin, height}), 0, cfg, control);
        ++result.runs;
        const bool all = bins == 1 && std::all_of(items.begin(), items.end(),
                                                  [](const libnest2d::Item& i) { return i.binId() == 0; });
        // A run that finishes past the deadline is not counted, since it may have been cut short;
        // the loop then ends with the last accepted length.
        if (all && elapsed() < seconds) {
            hi = length;
            result.length = length;
            result.valid = Valid(items, bin, height);
        } else if (result.length > 0.0) {
            lo = length;
        } else {
            break; // not even the ample strip took them
        }
    }
    result.seconds = elapsed();
    return result;
}
