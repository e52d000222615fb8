// gpc_polygon_clip on the Vatti clipper of the polyclipping library, which works on 64-bit integer
// coordinates. The operands are moved to the centre of their common box and scaled by a power of two so
// that the largest coordinate takes about kScaleBits bits; the result's integer vertices that are scaled
// input vertices get their source doubles back, and the vertices made at crossings are scaled back.
#include "platform/gpc/gpc.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

// The largest scaled coordinate stays below 2^kScaleBits, far inside the clipper's range (2^62), so one
// integer step is at most 2^-kScaleBits of the operands' extent, about 1.5e-11 of it. Above 2^30 the clipper
// takes its 128-bit products for slope tests, which costs about 2 % on large unions; in exchange crossing
// vertices stay within 1e-5 of the edges they lie on (what the raster strips test) for operands up to about
// a kilometre across, where 29 bits would give that up beyond about 8 m. Rounding noise of a few ulps
// between coordinates that should coincide stays far below one step, so such points almost always land on
// the same grid point and their edges merge.
constexpr int kScaleBits = 36;

struct Box
{
    double minX = HUGE_VAL;
    double minY = HUGE_VAL;
    double maxX = -HUGE_VAL;
    double maxY = -HUGE_VAL;
    bool empty = true;
};

// Well-formed: counts not negative, arrays present where counts say so.
bool IsWellFormed(const gpc_polygon* p)
{
    if (!p || p->num_contours < 0)
        return false;
    if (p->num_contours > 0 && !p->contour)
        return false;
    for (int c = 0; c < p->num_contours; ++c) {
        const gpc_vertex_list& list = p->contour[c];
        if (list.num_vertices < 0 || (list.num_vertices > 0 && !list.vertex))
            return false;
    }
    return true;
}

// Adds the vertices of the contours that take part (3 vertices or more) to the box; false when any vertex
// of the polygon is not finite.
bool AddToBox(const gpc_polygon* p, Box& box)
{
    for (int c = 0; c < p->num_contours; ++c) {
        const gpc_vertex_list& list = p->contour[c];
        if (list.num_vertices < 3) {
            for (int i = 0; i < list.num_vertices; ++i) {
                if (!std::isfinite(list.vertex[i].x) || !std::isfinite(list.vertex[i].y))
                    return false;
            }
            continue;
        }
        // One pass: the box of finite vertices, and whether every one was finite.
        double minX = box.minX, minY = box.minY, maxX = box.maxX, maxY = box.maxY;
        bool finite = true;
        for (int i = 0; i < list.num_vertices; ++i) {
            const gpc_vertex& v = list.vertex[i];
            finite &= std::isfinite(v.x) & std::isfinite(v.y);
            minX = std::min(minX, v.x);
            minY = std::min(minY, v.y);
            maxX = std::max(maxX, v.x);
            maxY = std::max(maxY, v.y);
        }
        if (!finite)
            return false;
        box.minX = minX;
        box.minY = minY;
        box.maxX = maxX;
        box.maxY = maxY;
        box.empty = false;
    }
    return true;
}

// The mapping between the operands' doubles and the clipper's integers.
class Scaling
{
public:
    // Every finite box fits: its half extent, measured from its centre, is at most the largest double.
    void Init(const Box& box)
    {
        m_box = box;
        m_cx = 0.5 * box.minX + 0.5 * box.maxX;
        m_cy = 0.5 * box.minY + 0.5 * box.maxY;
        const double half = std::max({box.maxX - m_cx, m_cx - box.minX, box.maxY - m_cy, m_cy - box.minY});
        m_degenerate = half <= 0.0;
        if (!m_degenerate) {
            int exponent = 0;
            std::frexp(half, &exponent); // half < 2^exponent, and no coordinate lies further from the centre
            m_shift = kScaleBits - exponent;
            // Multiplying by a power of two that is a normal double gives what ldexp gives, rounding included.
            m_multiply = m_shift >= -1022 && m_shift <= 1022;
            if (m_multiply) {
                m_up = std::ldexp(1.0, m_shift);
                m_down = std::ldexp(1.0, -m_shift);
            }
        }
    }

    // Every vertex is the same point.
    bool Degenerate() const { return m_degenerate; }

    IntPoint ToInt(const gpc_vertex& v) const
    {
        if (m_multiply)
            return IntPoint(Round((v.x - m_cx) * m_up), Round((v.y - m_cy) * m_up));
        return IntPoint(cInt(std::llround(std::ldexp(v.x - m_cx, m_shift))),
                        cInt(std::llround(std::ldexp(v.y - m_cy, m_shift))));
    }

    // A vertex of the result lies in the operands' box; the clamp keeps rounding from stepping outside it.
    gpc_vertex ToDouble(const IntPoint& p) const
    {
        const double x = m_cx + (m_multiply ? double(p.X) * m_down : std::ldexp(double(p.X), -m_shift));
        const double y = m_cy + (m_multiply ? double(p.Y) * m_down : std::ldexp(double(p.Y), -m_shift));
        return gpc_vertex{std::clamp(x, m_box.minX, m_box.maxX), std::clamp(y, m_box.minY, m_box.maxY)};
    }

private:
    // llround without the call: below 2^52 the truncation and the fraction it leaves are exact, and a
    // fraction of a half or more (by size) rounds away from zero.
    static cInt Round(double v)
    {
        if (!(std::fabs(v) < 0x1p52))
            return cInt(std::llround(v));
        cInt i = cInt(v);
        const double f = v - double(i);
        i += cInt(f >= 0.5) - cInt(f <= -0.5);
        return i;
    }

    Box m_box;
    double m_cx = 0.0;
    double m_cy = 0.0;
    int m_shift = 0;
    bool m_degenerate = false;
    bool m_multiply = false;
    double m_up = 1.0;   // 2^m_shift
    double m_down = 1.0; // 2^-m_shift
};

// The distinct points of the result, each with the source vertex the operands give it: an open-addressing
// table, at most two thirds full, of numbers of the points, beside the points in the order they came. A slot holds
// the high half of its point's hash, so a probe that meets another point seldom reads the points. The
// operands' vertices are offered in input order, so the first vertex at an integer point stands for it. Built
// over the result rather than the operands, the table stays small where most input vertices do not survive.
class SourceMap
{
public:
    struct Entry
    {
        IntPoint point;
        const gpc_vertex* source = nullptr; // the input vertex at the point, if any
        uint32_t contour = 0;               // 1 + the index of the last contour that passed through the point
    };

    explicit SourceMap(size_t points)
    {
        if (points >= size_t(UINT32_MAX))
            throw std::bad_alloc();
        size_t size = 16;
        while (size < points + points / 2)
            size *= 2;
        m_slots.resize(size);
        m_mask = size - 1;
        m_entries.reserve(points);
        size_t bits = 64;
        while (bits < 8 * points)
            bits *= 2;
        m_filter.resize(bits / 64);
        m_filterMask = bits - 1;
    }

    // The number of the point, which is added when it is new.
    uint32_t Add(const IntPoint& q)
    {
        const uint64_t h = Hash(q);
        const uint32_t tag = uint32_t(h >> 32);
        for (size_t i = size_t(h) & m_mask;; i = (i + 1) & m_mask) {
            Slot& slot = m_slots[i];
            if (!slot.number) {
                m_entries.push_back(Entry{q});
                slot = Slot{tag, uint32_t(m_entries.size())};
                const size_t bit = tag & m_filterMask;
                m_filter[bit / 64] |= uint64_t(1) << (bit % 64);
                return slot.number;
            }
            if (slot.tag == tag && m_entries[slot.number - 1].point == q)
                return slot.number;
        }
    }

    // An input vertex at q: it becomes q's source when q is a point of the result without one yet.
    void Offer(const IntPoint& q, const gpc_vertex* v)
    {
        const uint64_t h = Hash(q);
        const uint32_t tag = uint32_t(h >> 32);
        if (!MayHold(tag))
            return;
        for (size_t i = size_t(h) & m_mask;; i = (i + 1) & m_mask) {
            const Slot& slot = m_slots[i];
            if (!slot.number)
                return;
            Entry& e = m_entries[slot.number - 1];
            if (slot.tag == tag && e.point == q) {
                if (!e.source)
                    e.source = v;
                return;
            }
        }
    }

    // Asks for the first slot of q ahead of its use: a run of points along a contour lands all over the table.
    void Prefetch(const IntPoint& q) const { __builtin_prefetch(&m_slots[size_t(Hash(q)) & m_mask]); }

    // The same for an offer, which does not read the table when the filter rules q out.
    void PrefetchOffer(const IntPoint& q) const
    {
        const uint64_t h = Hash(q);
        if (MayHold(uint32_t(h >> 32)))
            __builtin_prefetch(&m_slots[size_t(h) & m_mask]);
    }

    const Entry& operator[](uint32_t number) const { return m_entries[number - 1]; }
    Entry& operator[](uint32_t number) { return m_entries[number - 1]; }

private:
    struct Slot
    {
        uint32_t tag = 0;
        uint32_t number = 0; // 1 + the index of the point; 0 for an empty slot
    };

    static uint64_t Hash(const IntPoint& q)
    {
        // Shapes repeated on a grid give points that differ only in high bits: mixed down to the low ones.
        uint64_t h = uint64_t(q.X) * 0x9E3779B97F4A7C15ull + uint64_t(q.Y);
        h = (h ^ (h >> 32)) * 0xD6E8FEB86659FD93ull;
        return h ^ (h >> 32);
    }

    // False when no point of the table has the tag: one bit per tag value modulo the filter's size, eight
    // bits or more per point, so that most input vertices that did not survive are turned away here.
    bool MayHold(uint32_t tag) const
    {
        const size_t bit = tag & m_filterMask;
        return (m_filter[bit / 64] >> (bit % 64)) & 1;
    }

    std::vector<Slot> m_slots;
    std::vector<uint64_t> m_filter;
    size_t m_filterMask = 0;
    size_t m_mask = 0;
    std::vector<Entry> m_entries;
};

// How many points ahead the table's slots are asked for.
constexpr size_t kPrefetchAhead = 8;

// One path per contour that takes part (3 vertices or more), in contour order.
void ToPaths(const gpc_polygon* p, const Scaling& scaling, Paths& paths)
{
    for (int c = 0; c < p->num_contours; ++c) {
        const gpc_vertex_list& list = p->contour[c];
        if (list.num_vertices < 3)
            continue;
        Path& path = paths.emplace_back(size_t(list.num_vertices));
        for (size_t i = 0; i < path.size(); ++i)
            path[i] = scaling.ToInt(list.vertex[i]);
    }
}

// Offers every vertex of the contours that took part, beside the paths ToPaths made of them, in input order.
void OfferSources(const gpc_polygon* p, const Paths& paths, SourceMap& sources)
{
    size_t k = 0;
    for (int c = 0; c < p->num_contours; ++c) {
        const gpc_vertex_list& list = p->contour[c];
        if (list.num_vertices < 3)
            continue;
        const Path& path = paths[k++];
        const size_t n = path.size();
        for (size_t i = 0; i < n; ++i) {
            if (i + kPrefetchAhead < n)
                sources.PrefetchOffer(path[i + kPrefetchAhead]);
            sources.Offer(path[i], &list.vertex[i]);
        }
    }
}

// One operand as it went to the clipper.
struct Operand
{
    const gpc_polygon* polygon;
    const Paths* paths;
};

// The points of the clipper's tree: the distinct ones in the table, and the number of every contour point in
// tree order (contours of fewer than 3 points left out).
struct ResultPoints
{
    std::unique_ptr<SourceMap> sources;
    std::vector<uint32_t> numbers;
};

// Numbers the tree's points; true when a contour of the tree passes through one point twice.
bool NumberPoints(const ClipperLib::PolyTree& tree, ResultPoints& result)
{
    size_t points = 0;
    for (const ClipperLib::PolyNode* node = tree.GetFirst(); node; node = node->GetNext()) {
        if (node->Contour.size() >= 3)
            points += node->Contour.size();
    }
    result.sources = std::make_unique<SourceMap>(points);
    result.numbers.clear();
    result.numbers.reserve(points);
    SourceMap& sources = *result.sources;
    bool touches = false;
    uint32_t contour = 0;
    for (const ClipperLib::PolyNode* node = tree.GetFirst(); node; node = node->GetNext()) {
        const Path& path = node->Contour;
        if (path.size() < 3) {
            touches = touches || (path.size() == 2 && path[0] == path[1]);
            continue;
        }
        ++contour;
        for (size_t i = 0; i < path.size(); ++i) {
            if (i + kPrefetchAhead < path.size())
                sources.Prefetch(path[i + kPrefetchAhead]);
            const uint32_t number = sources.Add(path[i]);
            SourceMap::Entry& e = sources[number];
            touches = touches || e.contour == contour;
            e.contour = contour;
            result.numbers.push_back(number);
        }
    }
    return touches;
}

// Turns the clipper's tree, its points numbered, into a polygon: every contour in tree order (an outer
// contour, then what lies inside it), hole flags from the tree. A vertex at the point of an input vertex gets
// that vertex's doubles; the others are scaled back. Vertices that became equal in doubles are merged, and
// contours left with fewer than 3 vertices are dropped. False when memory runs out (out is then released).
bool ToPolygon(const ClipperLib::PolyTree& tree, ResultPoints& points, const Scaling& scaling,
               const Operand (&operands)[2], gpc_polygon& out)
{
    out = gpc_polygon{0, nullptr, nullptr};
    // Counted by walking the tree: PolyTree::Total can answer one less than the nodes the walk reaches.
    size_t total = 0;
    for (const ClipperLib::PolyNode* node = tree.GetFirst(); node; node = node->GetNext())
        ++total;
    if (total == 0)
        return true;
    if (total > size_t(INT_MAX))
        return false;

    SourceMap& sources = *points.sources;
    for (const Operand& operand : operands)
        OfferSources(operand.polygon, *operand.paths, sources);

    out.hole = static_cast<int*>(std::malloc(total * sizeof(int)));
    out.contour = static_cast<gpc_vertex_list*>(std::malloc(total * sizeof(gpc_vertex_list)));
    if (!out.hole || !out.contour) {
        gpc_free_polygon(&out);
        return false;
    }
    size_t k = 0;
    for (const ClipperLib::PolyNode* node = tree.GetFirst(); node; node = node->GetNext()) {
        const Path& path = node->Contour;
        if (path.size() < 3)
            continue;
        auto* vertices = static_cast<gpc_vertex*>(std::malloc(path.size() * sizeof(gpc_vertex)));
        if (!vertices) {
            gpc_free_polygon(&out);
            return false;
        }
        int n = 0;
        for (size_t i = 0; i < path.size(); ++i) {
            const SourceMap::Entry& e = sources[points.numbers[k++]];
            const gpc_vertex v = e.source ? *e.source : scaling.ToDouble(e.point);
            if (n > 0 && v.x == vertices[n - 1].x && v.y == vertices[n - 1].y)
                continue;
            vertices[n++] = v;
        }
        while (n > 1 && vertices[n - 1].x == vertices[0].x && vertices[n - 1].y == vertices[0].y)
            --n;
        if (n < 3) {
            std::free(vertices);
            continue;
        }
        const int c = out.num_contours++;
        out.hole[c] = node->IsHole() ? 1 : 0;
        out.contour[c] = gpc_vertex_list{n, vertices};
    }
    if (out.num_contours == 0)
        gpc_free_polygon(&out);
    return true;
}

bool ClipType(gpc_op op, ClipperLib::ClipType& type)
{
    switch (op) {
    case GPC_DIFF:
        type = ClipperLib::ctDifference;
        return true;
    case GPC_INT:
        type = ClipperLib::ctIntersection;
        return true;
    case GPC_XOR:
        type = ClipperLib::ctXor;
        return true;
    case GPC_UNION:
        type = ClipperLib::ctUnion;
        return true;
    }
    return false;
}

// Stores the result; a result that is one of the operands has its old arrays released first.
void Store(gpc_polygon& out, const gpc_polygon* subject, const gpc_polygon* clip, gpc_polygon* result)
{
    if (result == subject || result == clip)
        gpc_free_polygon(result);
    *result = out;
}

} // namespace

bool gpc_polygon_clip(gpc_op op, const gpc_polygon* subject, const gpc_polygon* clip, gpc_polygon* result)
{
    if (!result)
        return false;
    gpc_polygon out{0, nullptr, nullptr};
    ClipperLib::ClipType type;
    Box box;
    if (!ClipType(op, type) || !IsWellFormed(subject) || !IsWellFormed(clip) || !AddToBox(subject, box) ||
        !AddToBox(clip, box)) {
        Store(out, subject, clip, result);
        return false;
    }
    Scaling scaling;
    if (!box.empty)
        scaling.Init(box);
    // Nothing that takes part, or everything on one point: no area on either side.
    if (box.empty || scaling.Degenerate()) {
        Store(out, subject, clip, result);
        return true;
    }

    try {
        Paths subjectPaths;
        Paths clipPaths;
        ToPaths(subject, scaling, subjectPaths);
        ToPaths(clip, scaling, clipPaths);

        ClipperLib::Clipper clipper;
        clipper.PreserveCollinear(true);
        bool any = false;
        // A path that is no polygon in integers (fewer than 3 distinct points, or all on one line) is not
        // added and counts for nothing.
        for (const Path& path : subjectPaths)
            any = clipper.AddPath(path, ClipperLib::ptSubject, true) || any;
        for (const Path& path : clipPaths)
            any = clipper.AddPath(path, ClipperLib::ptClip, true) || any;
        ClipperLib::PolyTree tree;
        ResultPoints points;
        if (any) {
            bool done = clipper.Execute(type, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
            // Where pieces meet at a point the clipper may give them as one contour that touches itself;
            // the strictly simple mode splits them, at several times the cost, so it runs only then.
            if (done && NumberPoints(tree, points)) {
                clipper.StrictlySimple(true);
                done = clipper.Execute(type, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
                if (done)
                    NumberPoints(tree, points);
            }
            if (!done) {
                Store(out, subject, clip, result);
                return false;
            }
        } else {
            NumberPoints(tree, points);
        }
        const Operand operands[2] = {{subject, &subjectPaths}, {clip, &clipPaths}};
        const bool stored = ToPolygon(tree, points, scaling, operands, out);
        Store(out, subject, clip, result);
        return stored;
    } catch (const std::exception&) {
        // Out of memory, or a coordinate the clipper refuses (the scaling keeps them in range).
        gpc_free_polygon(&out);
        Store(out, subject, clip, result);
        return false;
    }
}
