#include "platform/nesting/nxEngine.h"
#include "platform/nesting/nxDepth.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <exception>
#ifdef _OPENMP
#include <omp.h>
#endif
#include <limits>
#include <memory>
#include <mutex>
#include <numeric>
#include <random>
#include <unordered_map>

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

namespace {

constexpr double kGridPerResolution = 16.0;  // engine grid steps per resolution
constexpr double kCheckPerResolution = 64.0; // grid steps of the independent check per resolution
constexpr double kMiterLimit = 2.0;
constexpr double kTouch = 2.0; // grid steps of depth taken as touching (the margin keeps the outlines apart)
constexpr double kDegree = M_PI / 180.0;
constexpr int kMaxOrientations = 720; // rotations x mirror of one part
constexpr long kMaxCopies = 20000;
constexpr size_t kMaxGridIndices = 8192;      // depth indices of no-fit polygons with their grid (tens of kB each)
constexpr size_t kMaxPairTable = 1024;        // orientations in all up to which no-fit polygons are found by table
constexpr size_t kMaxEagerPairs = 4096;       // no-fit polygons made at once up to this many
constexpr int kMaxSearches = 4;               // overlap minimisations side by side
constexpr double kMaxGridCoordinate = 4.0e15; // well inside Clipper's 64-bit range

struct Grid
{
    double unit;
    IntPoint To(double x, double y) const
    {
        return IntPoint(cInt(std::llround(x / unit)), cInt(std::llround(y / unit)));
    }
};

bool FiniteLoops(const std::vector<nxLoop>& loops)
{
    for (const nxLoop& loop : loops)
        for (const nxPoint& p : loop)
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                return false;
    return true;
}

// The loops (by parity) as Clipper's normalised region: outers anticlockwise, holes clockwise.
Paths Region(const Paths& loops, ClipperLib::PolyFillType fill = ClipperLib::pftEvenOdd)
{
    ClipperLib::Clipper c;
    for (const Path& p : loops)
        if (p.size() >= 3)
            c.AddPath(p, ClipperLib::ptSubject, true);
    Paths out;
    c.Execute(ClipperLib::ctUnion, out, fill, fill);
    return out;
}

Paths ToGrid(const std::vector<nxLoop>& loops, const Grid& g, const nxMatrix* m = nullptr)
{
    Paths out;
    for (const nxLoop& loop : loops) {
        Path p;
        for (const nxPoint& q : loop) {
            const double x = m ? m->a * q.x + m->b * q.y + m->c : q.x;
            const double y = m ? m->d * q.x + m->e * q.y + m->f : q.y;
            p.push_back(g.To(x, y));
        }
        out.push_back(std::move(p));
    }
    return out;
}

Paths Grow(const Paths& region, double delta, ClipperLib::JoinType join, double arcTolerance = 0.25)
{
    if (delta == 0.0)
        return region;
    ClipperLib::ClipperOffset offset(kMiterLimit, arcTolerance);
    offset.AddPaths(region, join, ClipperLib::etClosedPolygon);
    Paths out;
    offset.Execute(out, delta);
    return out;
}

Paths Translate(const Paths& paths, cInt dx, cInt dy)
{
    Paths out = paths;
    for (Path& p : out)
        for (IntPoint& q : p) {
            q.X += dx;
            q.Y += dy;
        }
    return out;
}

Paths Negate(const Paths& paths, cInt dx, cInt dy)
{
    Paths out = paths;
    for (Path& p : out)
        for (IntPoint& q : p) {
            q.X = dx - q.X;
            q.Y = dy - q.Y;
        }
    return out;
}

double AreaOf(const Paths& paths)
{
    double a = 0.0;
    for (const Path& p : paths)
        a += ClipperLib::Area(p);
    return a;
}

struct Box
{
    cInt x0 = std::numeric_limits<cInt>::max(), y0 = x0;
    cInt x1 = std::numeric_limits<cInt>::min(), y1 = x1;
    bool Empty() const { return x0 > x1; }
    void Add(const Paths& paths)
    {
        for (const Path& p : paths)
            for (const IntPoint& q : p) {
                x0 = std::min(x0, q.X);
                y0 = std::min(y0, q.Y);
                x1 = std::max(x1, q.X);
                y1 = std::max(y1, q.Y);
            }
    }
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

Paths OutersOnly(const Paths& region)
{
    Paths out;
    for (const Path& p : region)
        if (ClipperLib::Orientation(p))
            out.push_back(p);
    return out;
}

double OverlapArea(const Paths& a, const Paths& b)
{
    ClipperLib::Clipper c;
    c.AddPaths(a, ClipperLib::ptSubject, true);
    c.AddPaths(b, ClipperLib::ptClip, true);
    Paths common;
    c.Execute(ClipperLib::ctIntersection, common, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return AreaOf(common);
}

double OutsideArea(const Paths& part, const Paths& region)
{
    ClipperLib::Clipper c;
    c.AddPaths(part, ClipperLib::ptSubject, true);
    c.AddPaths(region, ClipperLib::ptClip, true);
    Paths outside;
    c.Execute(ClipperLib::ctDifference, outside, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return AreaOf(outside);
}

// NFP(A, B) = A (+) -B for B's reference point: the sweep of B's loops around A's loops, united with the
// positions of B wholly inside A's material (A - b0) and of A wholly inside B's (a0 - B).
Paths NoFitPolygon(const Paths& a, const Paths& b)
{
    ClipperLib::Clipper c;
    for (const Path& pa : a)
        for (const Path& pb : b) {
            Paths sweep;
            ClipperLib::MinkowskiDiff(pb, pa, sweep);
            c.AddPaths(sweep, ClipperLib::ptSubject, true);
        }
    const IntPoint b0 = b.front().front();
    const IntPoint a0 = a.front().front();
    c.AddPaths(Translate(a, -b0.X, -b0.Y), ClipperLib::ptSubject, true);
    c.AddPaths(Negate(b, a0.X, a0.Y), ClipperLib::ptSubject, true);
    Paths united;
    c.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    // A hole is a position of B inside a hole of A (or of A inside one of B), unless it is a sliver left by the
    // rounding along A's boundary from inside: there B placed at the hole's vertex lies within A's material.
    Paths out;
    const double smaller = std::min(AreaOf(a), AreaOf(b));
    for (Path& p : united) {
        if (ClipperLib::Orientation(p) || OverlapArea(a, Translate(b, p.front().X, p.front().Y)) < smaller / 2.0)
            out.push_back(std::move(p));
    }
    return out;
}

// The positions of the reference point of `part` that keep it inside `region` (loops with islands).
Paths InnerFitRegion(const Paths& region, const Paths& part)
{
    const IntPoint p0 = part.front().front();
    ClipperLib::Clipper c;
    c.AddPaths(Translate(region, -p0.X, -p0.Y), ClipperLib::ptSubject, true);
    for (const Path& loop : region) {
        for (const Path& pk : part) {
            Paths sweep;
            ClipperLib::MinkowskiDiff(pk, loop, sweep);
            c.AddPaths(sweep, ClipperLib::ptClip, true);
        }
        c.AddPaths(Negate(part, loop.front().X, loop.front().Y), ClipperLib::ptClip, true);
    }
    ClipperLib::PolyTree tree;
    c.Execute(ClipperLib::ctDifference, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    // Pieces left by the rounding along the region's boundary from outside hold positions with the part
    // outside the region: kept are the pieces where the part at a vertex lies inside.
    Paths out;
    const double area = AreaOf(part);
    std::vector<const ClipperLib::PolyNode*> pending(tree.Childs.begin(), tree.Childs.end());
    while (!pending.empty()) {
        const ClipperLib::PolyNode* node = pending.back();
        pending.pop_back();
        const IntPoint v = node->Contour.front();
        if (OutsideArea(Translate(part, v.X, v.Y), region) >= area / 2.0)
            continue;
        out.push_back(node->Contour);
        for (const ClipperLib::PolyNode* hole : node->Childs) {
            out.push_back(hole->Contour);
            pending.insert(pending.end(), hole->Childs.begin(), hole->Childs.end());
        }
    }
    return out;
}

struct Orientation
{
    double angle = 0.0;
    bool mirror = false;
    Paths spaced; // grown by half the spacing and the margin: the shape of no-fit polygons
    Paths fit;    // grown by the margin: the shape of inner fits
    Box fitBox;
    Box spacedBox;
};

struct SheetInfo
{
    Paths region; // inside the border gap (outline sheets)
    bool rectangle = true;
    Box frame; // the sheet's frame: the rectangle, or the outline's box
    Box inner; // the rectangle minus the gap
    bool usable = true;
};

// A no-fit polygon with its box.
struct NfpShape
{
    Paths paths;
    Box box;
    std::unique_ptr<nxDepthIndex> depth; // made when the overlap minimisation first asks
    bool made = false;
};

struct Item
{
    int part;
    int forced = -1; // an orientation index, or -1 for the best one
};

struct Placed
{
    int sheet = -1;    // -1: left out
    int sheetKind = 0; // the kind of that sheet
    int orientation = 0;
    IntPoint t;
    bool operator==(const Placed&) const = default;
};

struct OpenSheet
{
    int sheetKind = 0;
    std::vector<std::pair<int, IntPoint>> parts; // global orientation index, translation
    cInt extent = 0;                             // farthest fit-shape extent along the direction
};

struct Score
{
    int leftOut = 0;
    int sheets = 0;
    cInt lastExtent = 0;
    bool operator<(const Score& o) const
    {
        if (leftOut != o.leftOut)
            return leftOut < o.leftOut;
        if (sheets != o.sheets)
            return sheets < o.sheets;
        return lastExtent < o.lastExtent;
    }
    bool operator==(const Score& o) const = default;
};

// The copies of one sheet during overlap minimisation: their orientations (global indices) and translations,
// the length allowed along the nesting direction, each pair's penetration depth and its weight (n x n). The
// first copy (the first the search put on the sheet, at its start corner) stays where it is.
struct Pack
{
    int sheetKind = 0;
    cInt limit = 0;
    std::vector<size_t> item; // index into the items and placements
    std::vector<int> part;
    std::vector<int> orientation;
    std::vector<IntPoint> t;
    std::vector<Box> box;      // per copy: its spaced shape's box where it lies (kept by Put)
    std::vector<double> size;  // per copy: the square root of its area, in grid steps
    std::vector<double> depth; // the pairs' overlaps (Quantified)
    std::vector<double> weight;
    size_t Size() const { return t.size(); }
    // A pair's overlap from its penetration depth: larger for larger pairs, and shallow overlaps kept at a
    // good part of a small depth so that many slight overlaps do not pass for nearly none.
    double Quantified(size_t i, size_t j, double d) const
    {
        if (d <= 0.0)
            return 0.0;
        const double shallow = 0.01 * std::min(size[i], size[j]);
        const double f = d >= shallow ? d : shallow * shallow / (2.0 * shallow - d);
        return f * std::sqrt(size[i] * size[j]);
    }
    bool Overlapping(size_t i) const
    {
        const size_t n = Size();
        return std::any_of(depth.begin() + long(i * n), depth.begin() + long((i + 1) * n),
                           [](double d) { return d > 0.0; });
    }
    double Overlap() const
    {
        double sum = 0.0;
        for (double d : depth)
            sum += d;
        return sum / 2.0;
    }
};

class Engine
{
public:
    Engine(const std::vector<nxPart>& parts, const std::vector<nxSheet>& sheets, const nxSettings& settings)
        : m_parts(parts), m_sheets(sheets), m_settings(settings), m_grid{settings.resolution / kGridPerResolution}
    {
    }

    nxRunResult Run(const std::function<bool(int)>& progress);

private:
    bool Prepare(std::string* problem);
    int GlobalOrientation(int part, int k) const { return m_firstOrientation[size_t(part)] + k; }
    const Paths& Nfp(int fixed, int moving) { return NfpOf(fixed, moving).paths; }
    NfpShape& NfpOf(int fixed, int moving);
    void MakeNfp(NfpShape& n, int fixed, int moving) const;
    // Makes the no-fit polygons of every pair of the orientations (and their depth indices) at once, on all
    // cores; false (nothing made) when there are too many pairs for that.
    bool MakeAllNfps(const std::vector<int>& orientations, bool withDepth);
    const Paths& Ifp(int sheetKind, int orientation);
    // The best position of the orientation on an open sheet (false when none).
    bool BestOn(const OpenSheet& sheet, int orientation, IntPoint* t, std::pair<cInt, cInt>* key);
    std::pair<cInt, cInt> Key(const SheetInfo& s, const Box& b, bool alongY, int corner, IntPoint t) const;
    cInt Extent(int sheetKind, int orientation, IntPoint t) const;
    // Places items[from..] after the kept placements[0..from); false when the deadline passed or (first layout)
    // the progress callback cancelled.
    bool Build(const std::vector<Item>& items, std::vector<Placed>& placements, size_t from, bool first,
               const std::function<bool(int)>* progress);
    Score ScoreOf(const std::vector<Placed>& placements) const;
    std::vector<OpenSheet> Replay(const std::vector<Item>& items, const std::vector<Placed>& placements,
                                  size_t count) const;
    bool SheetLeft(const std::vector<OpenSheet>& open, int sheetKind) const;
    nxLayout LayoutOf(const std::vector<Item>& items, const std::vector<Placed>& placements) const;

    // Overlap minimisation on the last sheet of a layout (see Compact). The searches side by side share their
    // progress: each goes on from the shortest arrangement any has found, and all end once none has found a
    // shorter one for the quiet time.
    struct Progress
    {
        std::mutex lock;
        std::vector<int> orientation; // the shortest arrangement, as in the packs
        std::vector<IntPoint> t;
        std::atomic<cInt> shortest{std::numeric_limits<cInt>::max()};
        std::atomic<std::chrono::steady_clock::rep> lastBetter{0}; // steady clock ticks
        std::chrono::steady_clock::duration quiet{};
        std::chrono::steady_clock::time_point GiveUp() const
        {
            return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(lastBetter.load())) +
                   quiet;
        }
        void Reached(cInt length, const std::vector<int>& orientation, const std::vector<IntPoint>& t);
        // Takes the shortest arrangement when it is shorter than `length`.
        bool Adopt(cInt* length, std::vector<int>* orientation, std::vector<IntPoint>* t);
    };
    void Compact(const std::vector<Item>& items, std::vector<Placed>& placements, Score& score, std::mt19937& random,
                 Progress& progress, int* passes);
    bool FitRange(int sheetKind, int orientation, cInt limit, Box* range) const;
    double PairDepth(int fixedOrientation, IntPoint fixedAt, int orientation, IntPoint t);
    double Cost(const Pack& pack, size_t i, int orientation, IntPoint t, double bound);
    void Put(Pack& pack, size_t i, int orientation, IntPoint t);
    bool FreeSpot(const Pack& pack, size_t i, int orientation, const Box& range, IntPoint* t);
    double Refine(const Pack& pack, size_t i, int orientation, const Box& range, IntPoint* t, double cost);
    void MoveBest(Pack& pack, size_t i, std::mt19937& random);
    bool Separate(Pack& pack, std::mt19937& random, const Progress& progress);
    bool Squeeze(Pack& pack, cInt cut, bool disrupt, std::mt19937& random) const;
    cInt PackExtent(const Pack& pack) const;

    const std::vector<nxPart>& m_parts;
    const std::vector<nxSheet>& m_sheets;
    nxSettings m_settings;
    Grid m_grid;
    std::vector<int> m_firstOrientation; // per part
    std::vector<int> m_orientationCount; // per part
    std::vector<Orientation> m_orient;   // all parts' orientations
    std::vector<int> m_orientPart;
    std::vector<double> m_area;
    std::vector<SheetInfo> m_sheetInfo;
    std::unordered_map<uint64_t, NfpShape> m_nfp;
    size_t m_gridIndices = 0;           // depth indices made with their grid
    std::vector<NfpShape*> m_nfpByPair; // fixed x orientations + moving, when not too many orientations
    std::unordered_map<uint64_t, Paths> m_ifp;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_pullToCentre = false; // the placement rule of the layouts being built (see Key)
};

bool Engine::Prepare(std::string* problem)
{
    const double margin = kGridPerResolution / 2.0; // half a resolution, in grid steps
    const double halfSpacing = m_settings.spacing / 2.0 / m_grid.unit;
    long copies = 0;
    for (size_t i = 0; i < m_parts.size(); ++i) {
        const nxPart& part = m_parts[i];
        if (!FiniteLoops(part.loops)) {
            *problem = "part " + std::to_string(i + 1) + " has a coordinate that is not a finite number";
            return false;
        }
        copies += std::max(0, part.quantity);
        const double step = part.rotationStep;
        int rotations = 1;
        if (std::isfinite(step) && step > 0.0 && step < 360.0)
            rotations = int(std::ceil(360.0 / step - 1e-9));
        const int count = rotations * (part.mirror ? 2 : 1);
        if (count > kMaxOrientations) {
            *problem = "part " + std::to_string(i + 1) + " has a rotation step below half a degree";
            return false;
        }
        m_firstOrientation.push_back(int(m_orient.size()));
        m_orientationCount.push_back(count);
        for (int mirror = 0; mirror < (part.mirror ? 2 : 1); ++mirror)
            for (int k = 0; k < rotations; ++k) {
                Orientation o;
                o.angle = rotations == 1 ? 0.0 : k * step;
                o.mirror = mirror == 1;
                nxPlacement at;
                at.angle = o.angle;
                at.mirror = o.mirror;
                const nxMatrix m = nxPlacementMatrix(at);
                const Paths region = Region(ToGrid(part.loops, m_grid, &m));
                if (!region.empty()) {
                    o.fit = Grow(region, margin, ClipperLib::jtMiter);
                    o.spaced = Grow(region, margin + halfSpacing, ClipperLib::jtMiter);
                    if (!m_settings.partInPart)
                        o.spaced = OutersOnly(o.spaced);
                    o.fitBox.Add(o.fit);
                    o.spacedBox.Add(o.spaced);
                }
                m_orient.push_back(std::move(o));
                m_orientPart.push_back(int(i));
            }
        m_area.push_back(nxPartArea(part));
    }
    if (m_orient.size() <= kMaxPairTable)
        m_nfpByPair.assign(m_orient.size() * m_orient.size(), nullptr);
    if (copies > kMaxCopies) {
        *problem = "more than " + std::to_string(kMaxCopies) + " copies to place";
        return false;
    }
    for (const nxSheet& sheet : m_sheets) {
        SheetInfo s;
        if (!FiniteLoops(sheet.outline) || !std::isfinite(sheet.width) || !std::isfinite(sheet.height) ||
            !std::isfinite(sheet.gap) || sheet.gap < 0.0) {
            *problem = "a sheet has a size, gap or outline point that is not a finite number";
            return false;
        }
        const double limit = kMaxGridCoordinate * m_grid.unit;
        if (std::fabs(sheet.width) > limit || std::fabs(sheet.height) > limit) {
            *problem = "a sheet is too large for the resolution";
            return false;
        }
        s.rectangle = sheet.outline.empty();
        const cInt gap = cInt(std::llround(sheet.gap / m_grid.unit));
        if (s.rectangle) {
            s.frame.x0 = 0;
            s.frame.y0 = 0;
            s.frame.x1 = cInt(std::llround(sheet.width / m_grid.unit));
            s.frame.y1 = cInt(std::llround(sheet.height / m_grid.unit));
            s.inner = s.frame;
            s.inner.x0 += gap;
            s.inner.y0 += gap;
            s.inner.x1 -= gap;
            s.inner.y1 -= gap;
            s.usable = s.inner.x0 < s.inner.x1 && s.inner.y0 < s.inner.y1;
        } else {
            const Paths outline = Region(ToGrid(sheet.outline, m_grid));
            s.frame.Add(outline);
            // Rounded inside corners keep every point of a part the whole gap away from the edge.
            s.region = Grow(outline, -double(gap), ClipperLib::jtRound, kGridPerResolution / 8.0);
            s.usable = !s.region.empty();
        }
        m_sheetInfo.push_back(std::move(s));
    }
    return true;
}

uint64_t PairKey(int a, int b)
{
    return (uint64_t(uint32_t(a)) << 32) | uint32_t(b);
}

void Engine::MakeNfp(NfpShape& n, int fixed, int moving) const
{
    n.paths = NoFitPolygon(m_orient[size_t(fixed)].spaced, m_orient[size_t(moving)].spaced);
    n.box.Add(n.paths);
    n.made = true;
}

NfpShape& Engine::NfpOf(int fixed, int moving)
{
    const size_t pair = size_t(fixed) * m_orient.size() + size_t(moving);
    if (pair < m_nfpByPair.size() && m_nfpByPair[pair])
        return *m_nfpByPair[pair];
    auto [it, added] = m_nfp.try_emplace(PairKey(fixed, moving));
    if (pair < m_nfpByPair.size())
        m_nfpByPair[pair] = &it->second;
    if (!it->second.made)
        MakeNfp(it->second, fixed, moving);
    return it->second;
}

bool Engine::MakeAllNfps(const std::vector<int>& orientations, bool withDepth)
{
    if (m_nfpByPair.empty() || orientations.size() * orientations.size() > kMaxEagerPairs)
        return false;
    // The entries first (the table changes), then their shapes side by side.
    std::vector<std::pair<NfpShape*, std::pair<int, int>>> work;
    for (int a : orientations)
        for (int b : orientations) {
            const size_t pair = size_t(a) * m_orient.size() + size_t(b);
            NfpShape*& n = m_nfpByPair[pair];
            if (!n)
                n = &m_nfp.try_emplace(PairKey(a, b)).first->second;
            if (!n->made || (withDepth && !n->depth))
                work.emplace_back(n, std::make_pair(a, b));
        }
    const size_t gridLeft = kMaxGridIndices > m_gridIndices ? kMaxGridIndices - m_gridIndices : 0;
    std::exception_ptr failure;
#pragma omp parallel for schedule(dynamic, 4)
    for (long k = 0; k < long(work.size()); ++k) {
        try {
            NfpShape& n = *work[size_t(k)].first;
            if (!n.made)
                MakeNfp(n, work[size_t(k)].second.first, work[size_t(k)].second.second);
            if (withDepth && !n.depth)
                n.depth = std::make_unique<nxDepthIndex>(n.paths, kTouch, size_t(k) < gridLeft);
        } catch (...) {
#pragma omp critical(nxNfpFailure)
            failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    if (withDepth)
        m_gridIndices += work.size();
    return true;
}

const Paths& Engine::Ifp(int sheetKind, int orientation)
{
    auto [it, added] = m_ifp.try_emplace(PairKey(sheetKind, orientation));
    if (!added)
        return it->second;
    const SheetInfo& s = m_sheetInfo[size_t(sheetKind)];
    const Orientation& o = m_orient[size_t(orientation)];
    if (!s.usable || o.fit.empty())
        return it->second;
    if (s.rectangle) {
        const cInt x0 = s.inner.x0 - o.fitBox.x0, x1 = s.inner.x1 - o.fitBox.x1;
        const cInt y0 = s.inner.y0 - o.fitBox.y0, y1 = s.inner.y1 - o.fitBox.y1;
        if (x0 <= x1 && y0 <= y1) {
            // A part that fits exactly one way keeps a sliver of positions.
            it->second = {Path{IntPoint(x0, y0), IntPoint(std::max(x1, x0 + 1), y0),
                               IntPoint(std::max(x1, x0 + 1), std::max(y1, y0 + 1)),
                               IntPoint(x0, std::max(y1, y0 + 1))}};
            if (x1 == x0 || y1 == y0) // no sliver beyond the sheet: keep the exact point only
                it->second = {Path{IntPoint(x0, y0), IntPoint(x0, y0), IntPoint(x0, y0)}};
        }
    } else {
        it->second = InnerFitRegion(s.region, o.fit);
    }
    return it->second;
}

std::pair<cInt, cInt> Engine::Key(const SheetInfo& s, const Box& b, bool alongY, int corner, IntPoint t) const
{
    const bool fromLeft = corner == nxCorner::kLowerLeft || corner == nxCorner::kUpperLeft;
    const bool fromBottom = corner == nxCorner::kLowerLeft || corner == nxCorner::kLowerRight;
    const cInt ex = fromLeft ? t.X + b.x1 - s.frame.x0 : s.frame.x1 - (t.X + b.x0);
    const cInt ey = fromBottom ? t.Y + b.y1 - s.frame.y0 : s.frame.y1 - (t.Y + b.y0);
    if (m_pullToCentre) {
        // The far edge and a quarter of the centre's reach: of two places that reach equally far, the one that
        // keeps the part's bulk nearer the start.
        const cInt cx = fromLeft ? t.X + (b.x0 + b.x1) / 2 - s.frame.x0 : s.frame.x1 - (t.X + (b.x0 + b.x1) / 2);
        const cInt cy = fromBottom ? t.Y + (b.y0 + b.y1) / 2 - s.frame.y0 : s.frame.y1 - (t.Y + (b.y0 + b.y1) / 2);
        return alongY ? std::make_pair(ey + cy / 4, ex) : std::make_pair(ex + cx / 4, ey);
    }
    return alongY ? std::make_pair(ey, ex) : std::make_pair(ex, ey);
}

cInt Engine::Extent(int sheetKind, int orientation, IntPoint t) const
{
    // The far edge along the direction, whatever the placement rule.
    const nxSheet& sheet = m_sheets[size_t(sheetKind)];
    const SheetInfo& s = m_sheetInfo[size_t(sheetKind)];
    const Box& b = m_orient[size_t(orientation)].fitBox;
    if (sheet.alongY) {
        const bool fromBottom = sheet.corner == nxCorner::kLowerLeft || sheet.corner == nxCorner::kLowerRight;
        return fromBottom ? t.Y + b.y1 - s.frame.y0 : s.frame.y1 - (t.Y + b.y0);
    }
    const bool fromLeft = sheet.corner == nxCorner::kLowerLeft || sheet.corner == nxCorner::kUpperLeft;
    return fromLeft ? t.X + b.x1 - s.frame.x0 : s.frame.x1 - (t.X + b.x0);
}

bool Engine::BestOn(const OpenSheet& sheet, int orientation, IntPoint* t, std::pair<cInt, cInt>* key)
{
    const Paths& ifp = Ifp(sheet.sheetKind, orientation);
    if (ifp.empty())
        return false;
    const nxSheet& sheetKind = m_sheets[size_t(sheet.sheetKind)];
    const SheetInfo& info = m_sheetInfo[size_t(sheet.sheetKind)];
    const Box& box = m_orient[size_t(orientation)].fitBox;
    Paths feasible;
    // A single point: the part fits the sheet exactly; it is free when no placed part's no-fit polygon holds it.
    const bool point = ifp.size() == 1 && ifp[0].size() == 3 && ifp[0][0] == ifp[0][1];
    if (point) {
        for (const auto& [other, at] : sheet.parts) {
            const IntPoint rel(ifp[0][0].X - at.X, ifp[0][0].Y - at.Y);
            int inside = 0;
            bool touching = false;
            for (const Path& p : Nfp(other, orientation)) {
                const int where = ClipperLib::PointInPolygon(rel, p);
                touching = touching || where < 0;
                inside += where > 0 ? 1 : 0;
            }
            if (!touching && inside % 2 == 1)
                return false;
        }
        feasible = ifp;
    } else {
        ClipperLib::Clipper c;
        c.AddPaths(ifp, ClipperLib::ptSubject, true);
        Box ifpBox;
        ifpBox.Add(ifp);
        for (const auto& [other, at] : sheet.parts) {
            const Paths& nfp = Nfp(other, orientation);
            Paths moved = Translate(nfp, at.X, at.Y);
            Box b;
            b.Add(moved);
            if (b.x0 <= ifpBox.x1 && ifpBox.x0 <= b.x1 && b.y0 <= ifpBox.y1 && ifpBox.y0 <= b.y1)
                c.AddPaths(moved, ClipperLib::ptClip, true);
        }
        c.Execute(ClipperLib::ctDifference, feasible, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    }
    bool found = false;
    for (const Path& p : feasible)
        for (const IntPoint& q : p) {
            const auto k = Key(info, box, sheetKind.alongY, sheetKind.corner, q);
            if (!found || k < *key) {
                *key = k;
                *t = q;
                found = true;
            }
        }
    return found;
}

bool Engine::SheetLeft(const std::vector<OpenSheet>& open, int sheetKind) const
{
    const long used =
        std::count_if(open.begin(), open.end(), [&](const OpenSheet& s) { return s.sheetKind == sheetKind; });
    return used < m_sheets[size_t(sheetKind)].count && m_sheetInfo[size_t(sheetKind)].usable;
}

std::vector<OpenSheet> Engine::Replay(const std::vector<Item>& items, const std::vector<Placed>& placements,
                                      size_t count) const
{
    std::vector<OpenSheet> open;
    for (size_t i = 0; i < count; ++i) {
        const Placed& p = placements[i];
        if (p.sheet < 0)
            continue;
        if (p.sheet == int(open.size())) // sheets open in the order of their first copy
            open.push_back(OpenSheet{p.sheetKind, {}, 0});
        OpenSheet& s = open[size_t(p.sheet)];
        const int g = GlobalOrientation(items[i].part, p.orientation);
        s.parts.emplace_back(g, p.t);
        s.extent = std::max(s.extent, Extent(s.sheetKind, g, p.t));
    }
    return open;
}

bool Engine::Build(const std::vector<Item>& items, std::vector<Placed>& placements, size_t from, bool first,
                   const std::function<bool(int)>* progress)
{
    placements.resize(items.size());
    std::vector<OpenSheet> open = Replay(items, placements, from);
    for (size_t i = from; i < items.size(); ++i) {
        if (!first && std::chrono::steady_clock::now() > m_deadline)
            return false;
        const Item& item = items[i];
        Placed best;
        auto tryOn = [&](int sheetIndex) {
            std::pair<cInt, cInt> bestKey;
            bool found = false;
            const int count = m_orientationCount[size_t(item.part)];
            for (int k = 0; k < count; ++k) {
                if (item.forced >= 0 && k != item.forced)
                    continue;
                IntPoint t;
                std::pair<cInt, cInt> key;
                if (BestOn(open[size_t(sheetIndex)], GlobalOrientation(item.part, k), &t, &key) &&
                    (!found || key < bestKey)) {
                    found = true;
                    bestKey = key;
                    best = Placed{sheetIndex, open[size_t(sheetIndex)].sheetKind, k, t};
                }
            }
            return found;
        };
        bool placed = false;
        for (size_t s = 0; s < open.size() && !placed; ++s)
            placed = tryOn(int(s));
        // A new sheet: the first kind with copies left whose empty sheet takes the copy; none: left out.
        for (size_t sheetKind = 0; sheetKind < m_sheets.size() && !placed; ++sheetKind) {
            if (!SheetLeft(open, int(sheetKind)))
                continue;
            open.push_back(OpenSheet{int(sheetKind), {}, 0});
            placed = tryOn(int(open.size()) - 1);
            if (!placed)
                open.pop_back();
        }
        placements[i] = placed ? best : Placed{};
        if (placed) {
            OpenSheet& s = open[size_t(best.sheet)];
            const int g = GlobalOrientation(item.part, best.orientation);
            s.parts.emplace_back(g, best.t);
            s.extent = std::max(s.extent, Extent(s.sheetKind, g, best.t));
        }
        if (first && progress && *progress && !(*progress)(int(i + 1)))
            return false;
    }
    return true;
}

Score Engine::ScoreOf(const std::vector<Placed>& placements) const
{
    Score s;
    int last = -1;
    for (const Placed& p : placements) {
        if (p.sheet < 0)
            ++s.leftOut;
        last = std::max(last, p.sheet);
    }
    s.sheets = last + 1;
    return s;
}

nxLayout Engine::LayoutOf(const std::vector<Item>& items, const std::vector<Placed>& placements) const
{
    nxLayout layout;
    const std::vector<OpenSheet> open = Replay(items, placements, placements.size());
    for (const OpenSheet& s : open)
        layout.sheetSpec.push_back(s.sheetKind);
    for (size_t i = 0; i < items.size(); ++i) {
        const Placed& p = placements[i];
        if (p.sheet < 0) {
            if (std::find(layout.leftOut.begin(), layout.leftOut.end(), items[i].part) == layout.leftOut.end())
                layout.leftOut.push_back(items[i].part);
            continue;
        }
        const Orientation& o = m_orient[size_t(GlobalOrientation(items[i].part, p.orientation))];
        nxPlacement out;
        out.part = items[i].part;
        out.sheet = p.sheet;
        out.x = double(p.t.X) * m_grid.unit;
        out.y = double(p.t.Y) * m_grid.unit;
        out.angle = o.angle;
        out.mirror = o.mirror;
        out.orientation = p.orientation;
        layout.placed.push_back(out);
    }
    return layout;
}

// Overlap minimisation. The length of the last sheet is fixed a little shorter than the best layout's, the
// copies beyond a random cut are pushed back by the difference, and the overlaps this leaves are removed by
// moving one overlapping copy at a time to the position and orientation of least weighted overlap: a free
// place when one is left, else the best of samples over the sheet and around the copy, refined by steps along
// the axes. Overlap is the penetration depth (the shortest translation out of the pair's no-fit polygon);
// the weights of pairs that keep overlapping grow after each round (guided local search), so the copies
// leave the places where they merely trade overlap. A layout without overlap is the new best and the length
// shrinks again (by a little more, up to the first shrink). After a failure the same length is tried once more
// from the failed attempt's least overlap with two large copies swapped; then the shrink halves, from the last
// layout without overlap, again with a swap.

constexpr double kOrderShare = 0.08;            // of the time, for each phase of the order search
constexpr double kShrink = 0.01;                // first shrink of the length, a fraction of it
constexpr double kMinShrink = 0.001;            // smallest shrink
constexpr double kShrinkGrowth = 1.5;           // growth of the shrink after a success, up to the first
constexpr int kStrikes = 4;                     // restarts from the least overlap before a length is given up
constexpr int kRetries = 1;                     // attempts again at a length, from the failed one's least overlap
constexpr int kStaleRounds = 250;               // rounds without less overlap before a restart
constexpr int kRangeSamples = 30;               // samples over the whole sheet per orientation
constexpr int kNearSamples = 15;                // samples around the copy
constexpr int kRefineRounds = 48;               // steps of one refinement
constexpr double kCurrentOrientationOnly = 0.5; // moves that keep the copy's orientation
constexpr double kFreeSpotShare = 0.02;         // moves that first look for an exact free place
constexpr size_t kTriedOrientations = 8;        // orientations tried per move (the current one and others at random)
constexpr double kWeightGrowth = 0.6;           // weight growth of an overlapping pair, more for deeper ones
constexpr double kWeightDecay = 0.95;           // weight decay of a pair apart, down to 1

cInt Clamp(cInt v, cInt lo, cInt hi)
{
    return std::max(lo, std::min(hi, v));
}

bool Engine::FitRange(int sheetKind, int orientation, cInt limit, Box* range) const
{
    const nxSheet& sheet = m_sheets[size_t(sheetKind)];
    const SheetInfo& s = m_sheetInfo[size_t(sheetKind)];
    const Orientation& o = m_orient[size_t(orientation)];
    if (!s.usable || o.fit.empty())
        return false;
    const Box& b = o.fitBox;
    Box r;
    r.x0 = s.inner.x0 - b.x0;
    r.x1 = s.inner.x1 - b.x1;
    r.y0 = s.inner.y0 - b.y0;
    r.y1 = s.inner.y1 - b.y1;
    if (sheet.alongY) {
        if (sheet.corner == nxCorner::kLowerLeft || sheet.corner == nxCorner::kLowerRight)
            r.y1 = std::min(r.y1, s.frame.y0 + limit - b.y1);
        else
            r.y0 = std::max(r.y0, s.frame.y1 - limit - b.y0);
    } else {
        if (sheet.corner == nxCorner::kLowerLeft || sheet.corner == nxCorner::kUpperLeft)
            r.x1 = std::min(r.x1, s.frame.x0 + limit - b.x1);
        else
            r.x0 = std::max(r.x0, s.frame.x1 - limit - b.x0);
    }
    *range = r;
    return r.x0 <= r.x1 && r.y0 <= r.y1;
}

// How far the moving copy at t lies inside the no-fit polygon of the fixed one (the shortest way out), 0 outside
// or within kTouch of its boundary.
double Engine::PairDepth(int fixedOrientation, IntPoint fixedAt, int orientation, IntPoint t)
{
    const Box& a = m_orient[size_t(fixedOrientation)].spacedBox;
    const Box& b = m_orient[size_t(orientation)].spacedBox;
    if (fixedAt.X + a.x1 <= t.X + b.x0 || t.X + b.x1 <= fixedAt.X + a.x0 || fixedAt.Y + a.y1 <= t.Y + b.y0 ||
        t.Y + b.y1 <= fixedAt.Y + a.y0)
        return 0.0;
    NfpShape& nfp = NfpOf(fixedOrientation, orientation);
    const IntPoint q(t.X - fixedAt.X, t.Y - fixedAt.Y);
    if (q.X <= nfp.box.x0 || q.X >= nfp.box.x1 || q.Y <= nfp.box.y0 || q.Y >= nfp.box.y1)
        return 0.0;
    if (!nfp.depth) {
        // Past the budget, indices without the grid keep the memory in bounds on jobs with many orientations.
        nfp.depth = std::make_unique<nxDepthIndex>(nfp.paths, kTouch, m_gridIndices < kMaxGridIndices);
        ++m_gridIndices;
    }
    return nfp.depth->Depth(double(q.X), double(q.Y));
}

double Engine::Cost(const Pack& pack, size_t i, int orientation, IntPoint t, double bound)
{
    const size_t n = pack.Size();
    const Box& own = m_orient[size_t(orientation)].spacedBox;
    const cInt x0 = t.X + own.x0, x1 = t.X + own.x1, y0 = t.Y + own.y0, y1 = t.Y + own.y1;
    double cost = 0.0;
    for (size_t j = 0; j < n && cost < bound; ++j) {
        const Box& b = pack.box[j];
        if (j == i || b.x1 <= x0 || x1 <= b.x0 || b.y1 <= y0 || y1 <= b.y0)
            continue;
        cost +=
            pack.weight[i * n + j] * pack.Quantified(i, j, PairDepth(pack.orientation[j], pack.t[j], orientation, t));
    }
    return cost;
}

void Engine::Put(Pack& pack, size_t i, int orientation, IntPoint t)
{
    const size_t n = pack.Size();
    pack.orientation[i] = orientation;
    pack.t[i] = t;
    const Box& own = m_orient[size_t(orientation)].spacedBox;
    pack.box[i] = Box{t.X + own.x0, t.Y + own.y0, t.X + own.x1, t.Y + own.y1};
    for (size_t j = 0; j < n; ++j)
        if (j != i)
            pack.depth[i * n + j] = pack.depth[j * n + i] =
                pack.Quantified(i, j, PairDepth(pack.orientation[j], pack.t[j], orientation, t));
}

bool Engine::FreeSpot(const Pack& pack, size_t i, int orientation, const Box& range, IntPoint* t)
{
    if (range.x0 == range.x1 || range.y0 == range.y1)
        return false;
    ClipperLib::Clipper c;
    c.AddPath(Path{IntPoint(range.x0, range.y0), IntPoint(range.x1, range.y0), IntPoint(range.x1, range.y1),
                   IntPoint(range.x0, range.y1)},
              ClipperLib::ptSubject, true);
    for (size_t j = 0; j < pack.Size(); ++j) {
        if (j == i)
            continue;
        const NfpShape& nfp = NfpOf(pack.orientation[j], orientation);
        const IntPoint at = pack.t[j];
        if (at.X + nfp.box.x1 <= range.x0 || range.x1 <= at.X + nfp.box.x0 || at.Y + nfp.box.y1 <= range.y0 ||
            range.y1 <= at.Y + nfp.box.y0)
            continue;
        c.AddPaths(Translate(nfp.paths, at.X, at.Y), ClipperLib::ptClip, true);
    }
    Paths free;
    c.Execute(ClipperLib::ctDifference, free, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    std::vector<std::pair<std::pair<cInt, cInt>, IntPoint>> spots;
    const nxSheet& sheet = m_sheets[size_t(pack.sheetKind)];
    const SheetInfo& info = m_sheetInfo[size_t(pack.sheetKind)];
    const Box& box = m_orient[size_t(orientation)].fitBox;
    for (const Path& p : free)
        for (const IntPoint& q : p) {
            const IntPoint v(Clamp(q.X, range.x0, range.x1), Clamp(q.Y, range.y0, range.y1));
            spots.emplace_back(Key(info, box, sheet.alongY, sheet.corner, v), v);
        }
    std::sort(spots.begin(), spots.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Rounding can leave a vertex just inside a neighbour: the first vertex that truly overlaps nothing.
    for (const auto& spot : spots)
        if (Cost(pack, i, orientation, spot.second, 1.0) == 0.0) {
            *t = spot.second;
            return true;
        }
    return false;
}

double Engine::Refine(const Pack& pack, size_t i, int orientation, const Box& range, IntPoint* t, double cost)
{
    const Box& b = m_orient[size_t(orientation)].fitBox;
    const double first = double(std::max(b.x1 - b.x0, b.y1 - b.y0)) / 8.0;
    double step = first;
    static const int kAxes[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    int lead = 0; // the axis that last helped is tried first, with a longer step
    for (int round = 0; round < kRefineRounds && step >= 1.0 && cost > 0.0; ++round) {
        bool better = false;
        for (int k = 0; k < 4 && !better; ++k) {
            const int* axis = kAxes[(lead + k) % 4];
            const cInt d = cInt(step);
            const IntPoint q(Clamp(t->X + axis[0] * d, range.x0, range.x1),
                             Clamp(t->Y + axis[1] * d, range.y0, range.y1));
            if (q == *t)
                continue;
            const double c = Cost(pack, i, orientation, q, cost);
            if (c < cost) {
                cost = c;
                *t = q;
                better = true;
                lead = (lead + k) % 4;
            }
        }
        step = better ? std::min(first, step * 1.5) : step / 2.0;
    }
    return cost;
}

void Engine::MoveBest(Pack& pack, size_t i, std::mt19937& random)
{
    const int part = pack.part[i];
    const int first = m_firstOrientation[size_t(part)];
    std::vector<int> tried{pack.orientation[i]};
    for (int k = 0; k < m_orientationCount[size_t(part)]; ++k)
        if (first + k != pack.orientation[i])
            tried.push_back(first + k);
    if (tried.size() > kTriedOrientations) {
        std::shuffle(tried.begin() + 1, tried.end(), random);
        tried.resize(kTriedOrientations);
    }
    if (tried.size() > 1 && std::uniform_real_distribution<double>(0.0, 1.0)(random) < kCurrentOrientationOnly)
        tried.resize(1);
    // Now and then an exact free place, when one is left.
    if (std::uniform_real_distribution<double>(0.0, 1.0)(random) < kFreeSpotShare)
        for (int o : tried) {
            Box range;
            IntPoint t;
            if (FitRange(pack.sheetKind, o, pack.limit, &range) && FreeSpot(pack, i, o, range, &t)) {
                Put(pack, i, o, t);
                return;
            }
        }
    // Else the least weighted overlap: samples over the sheet and around the copy in each orientation, the two
    // best of all refined.
    struct Candidate
    {
        double cost = std::numeric_limits<double>::max();
        int orientation = -1;
        IntPoint t;
        Box range;
    };
    Candidate kept[2];
    kept[0] = Candidate{Cost(pack, i, pack.orientation[i], pack.t[i], std::numeric_limits<double>::max()),
                        pack.orientation[i], pack.t[i], Box{}};
    FitRange(pack.sheetKind, pack.orientation[i], pack.limit, &kept[0].range);
    const Candidate current = kept[0];
    for (int o : tried) {
        Box range;
        if (!FitRange(pack.sheetKind, o, pack.limit, &range))
            continue;
        const Box& b = m_orient[size_t(o)].fitBox;
        const cInt reach = std::max<cInt>(1, std::max(b.x1 - b.x0, b.y1 - b.y0) / 2);
        auto sample = [&](IntPoint q) {
            const double c = Cost(pack, i, o, q, kept[1].cost);
            if (c < kept[0].cost) {
                kept[1] = kept[0];
                kept[0] = Candidate{c, o, q, range};
            } else if (c < kept[1].cost) {
                kept[1] = Candidate{c, o, q, range};
            }
        };
        std::uniform_int_distribution<cInt> alongX(range.x0, range.x1), alongY(range.y0, range.y1);
        std::uniform_int_distribution<cInt> near(-reach, reach);
        for (int k = 0; k < kRangeSamples; ++k)
            sample(IntPoint(alongX(random), alongY(random)));
        for (int k = 0; k < kNearSamples; ++k)
            sample(IntPoint(Clamp(pack.t[i].X + near(random), range.x0, range.x1),
                            Clamp(pack.t[i].Y + near(random), range.y0, range.y1)));
    }
    Candidate best = current;
    for (Candidate& c : kept) {
        if (c.orientation < 0)
            continue;
        c.cost = Refine(pack, i, c.orientation, c.range, &c.t, c.cost);
        if (c.cost < best.cost)
            best = c;
    }
    Put(pack, i, best.orientation, best.t);
}

bool Engine::Separate(Pack& pack, std::mt19937& random, const Progress& progress)
{
    const size_t n = pack.Size();
    pack.weight.assign(n * n, 1.0);
    pack.depth.assign(n * n, 0.0);
    pack.box.assign(n, Box{});
    for (size_t i = 0; i < n; ++i)
        Put(pack, i, pack.orientation[i], pack.t[i]);
    double overlap = pack.Overlap();
    if (overlap == 0.0)
        return true;
    double leastOverlap = overlap;
    std::vector<int> leastOrientation = pack.orientation;
    std::vector<IntPoint> leastT = pack.t;
    std::vector<size_t> order;
    for (int strike = 0; strike < kStrikes; ++strike) {
        for (int stale = 0; stale < kStaleRounds;) {
            order.clear();
            for (size_t i = 1; i < n; ++i) // the first copy stays
                if (pack.Overlapping(i))
                    order.push_back(i);
            std::shuffle(order.begin(), order.end(), random);
            for (size_t i : order) {
                const auto now = std::chrono::steady_clock::now();
                if (now > m_deadline || now > progress.GiveUp())
                    return false;
                if (pack.Overlapping(i))
                    MoveBest(pack, i, random);
            }
            overlap = pack.Overlap();
            if (overlap == 0.0)
                return true;
            if (overlap < leastOverlap) {
                leastOverlap = overlap;
                leastOrientation = pack.orientation;
                leastT = pack.t;
                stale = 0;
            } else {
                ++stale;
            }
            const double deepest = *std::max_element(pack.depth.begin(), pack.depth.end());
            for (size_t k = 0; k < n * n; ++k) {
                if (pack.depth[k] > 0.0)
                    pack.weight[k] *= 1.0 + kWeightGrowth * (1.0 + pack.depth[k] / deepest);
                else
                    pack.weight[k] = std::max(1.0, pack.weight[k] * kWeightDecay);
            }
        }
        pack.orientation = leastOrientation;
        pack.t = leastT;
        for (size_t i = 0; i < n; ++i)
            Put(pack, i, pack.orientation[i], pack.t[i]);
    }
    return false;
}

cInt Engine::PackExtent(const Pack& pack) const
{
    cInt extent = 0;
    for (size_t i = 0; i < pack.Size(); ++i)
        extent = std::max(extent, Extent(pack.sheetKind, pack.orientation[i], pack.t[i]));
    return extent;
}

bool Engine::Squeeze(Pack& pack, cInt cut, bool disrupt, std::mt19937& random) const
{
    if (disrupt) {
        // Two large copies of different parts change places (their boxes' centres), so that the search leaves the
        // arrangement it failed in.
        std::vector<size_t> large;
        double area = 0.0;
        for (size_t i = 0; i < pack.Size(); ++i)
            area += m_area[size_t(pack.part[i])];
        for (size_t i = 1; i < pack.Size(); ++i)
            if (m_area[size_t(pack.part[i])] * double(pack.Size()) >= area)
                large.push_back(i);
        std::uniform_int_distribution<size_t> pick(0, large.size() - 1);
        for (int attempt = 0; attempt < 8 && large.size() > 1; ++attempt) {
            const size_t a = large[pick(random)], b = large[pick(random)];
            if (pack.part[a] == pack.part[b])
                continue;
            const Box& ba = m_orient[size_t(pack.orientation[a])].fitBox;
            const Box& bb = m_orient[size_t(pack.orientation[b])].fitBox;
            const IntPoint ca(pack.t[a].X + (ba.x0 + ba.x1) / 2, pack.t[a].Y + (ba.y0 + ba.y1) / 2);
            const IntPoint cb(pack.t[b].X + (bb.x0 + bb.x1) / 2, pack.t[b].Y + (bb.y0 + bb.y1) / 2);
            pack.t[a] = IntPoint(cb.X - (ba.x0 + ba.x1) / 2, cb.Y - (ba.y0 + ba.y1) / 2);
            pack.t[b] = IntPoint(ca.X - (bb.x0 + bb.x1) / 2, ca.Y - (bb.y0 + bb.y1) / 2);
            break;
        }
    }
    const nxSheet& sheet = m_sheets[size_t(pack.sheetKind)];
    const bool fromStart = sheet.alongY ? sheet.corner == nxCorner::kLowerLeft || sheet.corner == nxCorner::kLowerRight
                                        : sheet.corner == nxCorner::kLowerLeft || sheet.corner == nxCorner::kUpperLeft;
    const cInt back = fromStart ? -cut : cut;
    std::uniform_int_distribution<cInt> at(0, std::max<cInt>(0, pack.limit));
    const cInt split = at(random);
    for (size_t i = 0; i < pack.Size(); ++i) {
        const Box& b = m_orient[size_t(pack.orientation[i])].fitBox;
        const cInt middle =
            Extent(pack.sheetKind, pack.orientation[i], pack.t[i]) - (sheet.alongY ? b.y1 - b.y0 : b.x1 - b.x0) / 2;
        IntPoint t = pack.t[i];
        if (middle > split && i > 0)
            (sheet.alongY ? t.Y : t.X) += back;
        Box range;
        int o = pack.orientation[i];
        if (!FitRange(pack.sheetKind, o, pack.limit, &range)) {
            const int first = m_firstOrientation[size_t(pack.part[i])];
            int k = 0;
            for (; k < m_orientationCount[size_t(pack.part[i])]; ++k)
                if (FitRange(pack.sheetKind, first + k, pack.limit, &range))
                    break;
            if (k == m_orientationCount[size_t(pack.part[i])])
                return false;
            o = first + k;
        }
        pack.orientation[i] = o;
        pack.t[i] = IntPoint(Clamp(t.X, range.x0, range.x1), Clamp(t.Y, range.y0, range.y1));
    }
    return true;
}

void Engine::Progress::Reached(cInt length, const std::vector<int>& orientation, const std::vector<IntPoint>& t)
{
    const std::lock_guard<std::mutex> hold(lock);
    if (length >= shortest.load())
        return;
    this->orientation = orientation;
    this->t = t;
    shortest = length;
    lastBetter = std::chrono::steady_clock::now().time_since_epoch().count();
}

bool Engine::Progress::Adopt(cInt* length, std::vector<int>* orientation, std::vector<IntPoint>* t)
{
    if (shortest.load() >= *length)
        return false;
    const std::lock_guard<std::mutex> hold(lock);
    if (shortest.load() >= *length || this->t.size() != t->size())
        return false;
    *orientation = this->orientation;
    *t = this->t;
    *length = shortest.load();
    return true;
}

void Engine::Compact(const std::vector<Item>& items, std::vector<Placed>& placements, Score& score,
                     std::mt19937& random, Progress& progress, int* passes)
{
    const int last = score.sheets - 1;
    Pack pack;
    for (size_t i = 0; i < placements.size(); ++i) {
        const Placed& p = placements[i];
        if (last < 0 || p.sheet != last)
            continue;
        pack.sheetKind = p.sheetKind;
        pack.item.push_back(i);
        pack.part.push_back(items[i].part);
        pack.orientation.push_back(GlobalOrientation(items[i].part, p.orientation));
        pack.t.push_back(p.t);
        pack.size.push_back(std::sqrt(m_area[size_t(items[i].part)]) / m_grid.unit);
    }
    if (pack.Size() < 2 || !m_sheetInfo[size_t(pack.sheetKind)].rectangle)
        return;
    std::vector<int> feasibleOrientation = pack.orientation;
    std::vector<IntPoint> feasibleT = pack.t;
    cInt bestLimit = PackExtent(pack);
    double shrink = kShrink;
    bool failed = false;
    int retries = 0;
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (now > m_deadline || now > progress.GiveUp())
            break;
        if (failed && retries < kRetries) {
            // Again at the same length, from the least overlap of the failed attempt with two copies swapped.
            ++retries;
            if (!Squeeze(pack, 0, true, random))
                break;
        } else {
            if (progress.Adopt(&bestLimit, &feasibleOrientation, &feasibleT))
                failed = false; // from another search's success
            if (failed)
                shrink = std::max(kMinShrink, shrink / 2.0);
            retries = 0;
            // At least a resolution: a shorter length within the rounding is no better layout.
            const cInt cut = std::max(cInt(kGridPerResolution), cInt(double(bestLimit) * shrink));
            pack.orientation = feasibleOrientation;
            pack.t = feasibleT;
            pack.limit = bestLimit - cut;
            if (!Squeeze(pack, cut, failed, random))
                break; // a copy fits the shorter length in no orientation
        }
        ++*passes;
        // An attempt ends at the latest when the searches have gone the quiet time without a better layout.
        const bool ok = Separate(pack, random, progress);
        if (ok) {
            feasibleOrientation = pack.orientation;
            feasibleT = pack.t;
            bestLimit = PackExtent(pack);
            progress.Reached(bestLimit, feasibleOrientation, feasibleT);
            failed = false;
            shrink = std::min(kShrink, shrink * kShrinkGrowth);
        } else {
            failed = true;
        }
    }
    for (size_t i = 0; i < pack.Size(); ++i) {
        Placed& p = placements[pack.item[i]];
        p.orientation = feasibleOrientation[i] - m_firstOrientation[size_t(pack.part[i])];
        p.t = feasibleT[i];
    }
    score.lastExtent = bestLimit;
}

nxRunResult Engine::Run(const std::function<bool(int)>& progress)
{
    nxRunResult result;
    const auto start = std::chrono::steady_clock::now();
    auto seconds = [](double s) {
        return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s));
    };
    m_deadline = start + seconds(std::max(0.0, m_settings.seconds));
    if (!(m_settings.resolution > 0.0) || !std::isfinite(m_settings.resolution) || !std::isfinite(m_settings.spacing) ||
        m_settings.spacing < 0.0) {
        result.problem = "the resolution must be above 0 and the spacing 0 or more";
        return result;
    }
    if (m_sheets.empty()) {
        result.problem = "no sheet to nest on";
        return result;
    }
    if (!Prepare(&result.problem))
        return result;
    std::vector<int> all(m_orient.size());
    std::iota(all.begin(), all.end(), 0);
    MakeAllNfps(all, false);

    // Copies by decreasing area (stable: equal parts keep their order).
    std::vector<Item> items;
    std::vector<int> order(m_parts.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return m_area[size_t(a)] > m_area[size_t(b)]; });
    for (int part : order)
        for (int c = 0; c < m_parts[size_t(part)].quantity; ++c)
            items.push_back(Item{part});

    std::vector<Placed> best;
    if (!Build(items, best, 0, true, &progress)) {
        result.status = nxRunResult::Status::kCancelled;
        result.problem = "the nesting was cancelled";
        return result;
    }
    result.passes = 1;
    auto scoreOf = [this](const std::vector<Item>& order, const std::vector<Placed>& placements) {
        Score score = ScoreOf(placements);
        const std::vector<OpenSheet> open = Replay(order, placements, placements.size());
        score.lastExtent = open.empty() ? 0 : open.back().extent;
        return score;
    };
    Score bestScore = scoreOf(items, best);

    // Improvement passes until the phase's end or `quiet` without a better layout; false when time ran out.
    std::mt19937 random(20260517u);
    const auto quiet = seconds(std::max(0.0, m_settings.quietSeconds));
    auto improve = [&](std::vector<Item>& order, std::vector<Placed>& layout, Score& score) {
        auto lastBetter = std::chrono::steady_clock::now();
        std::vector<Placed> trial;
        while (order.size() > 1) {
            const auto now = std::chrono::steady_clock::now();
            if (now > m_deadline || now - lastBetter > quiet)
                return;
            std::vector<Item> moved = order;
            size_t from = 0;
            std::uniform_int_distribution<size_t> pick(0, order.size() - 1);
            if (random() % 3 != 0) {
                size_t i = pick(random), j = pick(random);
                if (i == j || moved[i].part == moved[j].part)
                    continue;
                if (i > j)
                    std::swap(i, j);
                std::swap(moved[i], moved[j]);
                from = i;
            } else {
                const size_t i = pick(random);
                const int count = m_orientationCount[size_t(moved[i].part)];
                if (count < 2)
                    continue;
                moved[i].forced = int(random() % unsigned(count + 1)) - 1;
                if (moved[i].forced == order[i].forced)
                    continue;
                from = i;
            }
            trial = layout;
            if (!Build(moved, trial, from, false, nullptr))
                return;
            ++result.passes;
            const Score trialScore = scoreOf(moved, trial);
            if (trialScore < score || trialScore == score) {
                if (trialScore < score)
                    lastBetter = std::chrono::steady_clock::now();
                score = trialScore;
                layout = trial;
                order = moved;
            }
        }
    };
    // Two phases of the order search, each with kOrderShare of the time: under the far-edge rule, then a fresh
    // one under the rule that also pulls a part's centre towards the start (each wins on some kinds of parts);
    // the better stays. The rest of the time compacts its last sheet by overlap minimisation.
    const auto deadline = m_deadline;
    const auto phase =
        std::chrono::duration_cast<std::chrono::steady_clock::duration>((deadline - start) * kOrderShare);
    m_deadline = start + phase;
    const std::vector<Item> firstOrder = items;
    improve(items, best, bestScore);
    m_deadline = start + 2 * phase;
    bool pullWon = false;
    if (items.size() > 1 && std::chrono::steady_clock::now() < m_deadline) {
        m_pullToCentre = true;
        std::vector<Item> order = firstOrder;
        std::vector<Placed> layout;
        if (Build(order, layout, 0, false, nullptr)) {
            ++result.passes;
            Score score = scoreOf(order, layout);
            improve(order, layout, score);
            if (score < bestScore) {
                bestScore = score;
                best = std::move(layout);
                items = std::move(order);
                pullWon = true;
            }
        }
    }
    m_deadline = deadline;
    // Where the last sheet cannot be compacted (an outline, or a single copy on it), the order search goes on
    // for the rest of the time under the rule of the better phase.
    int onLast = 0, lastKind = 0;
    for (const Placed& p : best)
        if (p.sheet >= 0 && p.sheet == bestScore.sheets - 1) {
            ++onLast;
            lastKind = p.sheetKind;
        }
    if (onLast < 2 || !m_sheetInfo[size_t(lastKind)].rectangle) {
        m_pullToCentre = pullWon;
        improve(items, best, bestScore);
    }
    const std::vector<Placed> searched = best;
    // It gives up after the quiet time without a better layout. Where every no-fit polygon it can ask for is
    // made beforehand, a few minimisations run side by side from different random streams, and the best stays.
    m_pullToCentre = false; // free places are taken by the far-edge rule
    std::vector<int> lastOrientations;
    for (size_t i = 0; i < best.size(); ++i) {
        if (best[i].sheet < 0 || best[i].sheet != bestScore.sheets - 1)
            continue;
        const int part = items[i].part;
        for (int k = 0; k < m_orientationCount[size_t(part)]; ++k)
            if (std::find(lastOrientations.begin(), lastOrientations.end(), GlobalOrientation(part, k)) ==
                lastOrientations.end())
                lastOrientations.push_back(GlobalOrientation(part, k));
    }
    int searches = 1;
#ifdef _OPENMP
    if (MakeAllNfps(lastOrientations, true))
        searches = std::clamp(omp_get_max_threads(), 1, kMaxSearches);
#endif
    std::vector<std::vector<Placed>> compacted(size_t(searches), best);
    std::vector<Score> compactedScore(size_t(searches), bestScore);
    std::vector<int> compactedPasses(size_t(searches), 0);
    std::vector<uint32_t> seeds;
    for (int k = 0; k < searches; ++k)
        seeds.push_back(uint32_t(random()));
    Progress shared;
    shared.quiet = quiet;
    shared.lastBetter = std::chrono::steady_clock::now().time_since_epoch().count();
    std::exception_ptr failure;
#pragma omp parallel for num_threads(searches) schedule(static, 1)
    for (int k = 0; k < searches; ++k) {
        try {
            std::mt19937 stream(seeds[size_t(k)]);
            Compact(items, compacted[size_t(k)], compactedScore[size_t(k)], stream, shared,
                    &compactedPasses[size_t(k)]);
        } catch (...) {
#pragma omp critical(nxCompactFailure)
            failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    int winner = 0;
    for (int k = 0; k < searches; ++k) {
        result.passes += compactedPasses[size_t(k)];
        if (compactedScore[size_t(k)] < compactedScore[size_t(winner)])
            winner = k;
    }
    best = std::move(compacted[size_t(winner)]);
    bestScore = compactedScore[size_t(winner)];

    result.layout = LayoutOf(items, best);
    if (result.layout.placed.empty()) {
        result.status = nxRunResult::Status::kNothingFits;
        result.problem = "no part fits the sheet";
        return result;
    }
    bool sound =
        nxCheckLayout(m_parts, m_sheets, result.layout, m_settings.spacing, m_settings.resolution, &result.problem);
    if (!sound && best != searched) { // the compacted layout failed the check: the one searched before it
        result.layout = LayoutOf(items, searched);
        sound =
            nxCheckLayout(m_parts, m_sheets, result.layout, m_settings.spacing, m_settings.resolution, &result.problem);
    }
    if (!sound) {
        result.status = nxRunResult::Status::kInvalid;
        result.layout = nxLayout{};
        return result;
    }
    result.status = nxRunResult::Status::kDone;
    return result;
}

} // namespace

nxMatrix nxPlacementMatrix(const nxPlacement& p)
{
    const double c = std::cos(p.angle * kDegree), s = std::sin(p.angle * kDegree);
    const double m = p.mirror ? -1.0 : 1.0;
    return nxMatrix{c * m, -s, p.x, s * m, c, p.y};
}

double nxPartArea(const nxPart& part)
{
    // Parity area of the loops, in the part's own units (a fine grid keeps it exact enough).
    double extent = 0.0;
    for (const nxLoop& loop : part.loops)
        for (const nxPoint& p : loop)
            extent = std::max({extent, std::fabs(p.x), std::fabs(p.y)});
    if (!(extent > 0.0) || !std::isfinite(extent))
        return 0.0;
    const Grid g{extent / 1.0e9};
    return AreaOf(Region(ToGrid(part.loops, g))) * g.unit * g.unit;
}

namespace {

struct SheetFrame
{
    double x0, y0, x1, y1;
};

SheetFrame FrameOf(const nxSheet& sheet)
{
    if (sheet.outline.empty())
        return {0.0, 0.0, sheet.width, sheet.height};
    SheetFrame f{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                 std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
    for (const nxLoop& loop : sheet.outline)
        for (const nxPoint& p : loop) {
            f.x0 = std::min(f.x0, p.x);
            f.y0 = std::min(f.y0, p.y);
            f.x1 = std::max(f.x1, p.x);
            f.y1 = std::max(f.y1, p.y);
        }
    return f;
}

} // namespace

double nxUsedLength(const std::vector<nxPart>& parts, const nxSheet& sheet, const nxLayout& layout, int sheetIndex)
{
    const SheetFrame f = FrameOf(sheet);
    const bool fromLeft = sheet.corner == nxCorner::kLowerLeft || sheet.corner == nxCorner::kUpperLeft;
    const bool fromBottom = sheet.corner == nxCorner::kLowerLeft || sheet.corner == nxCorner::kLowerRight;
    double used = 0.0;
    for (const nxPlacement& p : layout.placed) {
        if (p.sheet != sheetIndex)
            continue;
        const nxMatrix m = nxPlacementMatrix(p);
        for (const nxLoop& loop : parts[size_t(p.part)].loops)
            for (const nxPoint& q : loop) {
                const double x = m.a * q.x + m.b * q.y + m.c, y = m.d * q.x + m.e * q.y + m.f;
                const double ex = fromLeft ? x - f.x0 : f.x1 - x;
                const double ey = fromBottom ? y - f.y0 : f.y1 - y;
                used = std::max(used, sheet.alongY ? ey : ex);
            }
    }
    return used;
}

nxRunResult nxNest(const std::vector<nxPart>& parts, const std::vector<nxSheet>& sheets, const nxSettings& settings,
                   const std::function<bool(int)>& progress)
{
    try {
        Engine engine(parts, sheets, settings);
        return engine.Run(progress);
    } catch (const std::exception& e) { // Clipper's range error, an allocation failure
        nxRunResult failed;
        failed.problem = std::string("the nesting failed: ") + e.what();
        return failed;
    }
}

bool nxCheckLayout(const std::vector<nxPart>& parts, const std::vector<nxSheet>& sheets, const nxLayout& layout,
                   double spacing, double resolution, std::string* problem)
{
    auto fail = [problem](const std::string& why) {
        if (problem)
            *problem = why;
        return false;
    };
    if (!(resolution > 0.0) || !std::isfinite(resolution))
        return fail("the resolution must be above 0");
    const Grid g{resolution / kCheckPerResolution};
    try {
        struct Shape
        {
            Paths region;
            Box box;
        };
        std::vector<Shape> shapes;
        for (const nxPlacement& p : layout.placed) {
            if (p.part < 0 || size_t(p.part) >= parts.size() || p.sheet < 0 || p.sheet >= layout.SheetCount())
                return fail("a placement names no part or no sheet");
            const nxMatrix m = nxPlacementMatrix(p);
            Shape s;
            s.region =
                Grow(Region(ToGrid(parts[size_t(p.part)].loops, g, &m)), spacing / 2.0 / g.unit, ClipperLib::jtRound);
            s.box.Add(s.region);
            shapes.push_back(std::move(s));
        }
        for (size_t i = 0; i < shapes.size(); ++i)
            for (size_t j = i + 1; j < shapes.size(); ++j) {
                if (layout.placed[i].sheet != layout.placed[j].sheet || !shapes[i].box.Overlaps(shapes[j].box))
                    continue;
                ClipperLib::Clipper c;
                c.AddPaths(shapes[i].region, ClipperLib::ptSubject, true);
                c.AddPaths(shapes[j].region, ClipperLib::ptClip, true);
                Paths common;
                c.Execute(ClipperLib::ctIntersection, common, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
                if (AreaOf(common) > 0.0)
                    return fail("placed copies " + std::to_string(i + 1) + " and " + std::to_string(j + 1) +
                                " on sheet " + std::to_string(layout.placed[i].sheet + 1) + " come too close");
            }
        std::vector<Paths> inside(size_t(layout.SheetCount()));
        for (int s = 0; s < layout.SheetCount(); ++s) {
            const int sheetKind = layout.sheetSpec[size_t(s)];
            if (sheetKind < 0 || size_t(sheetKind) >= sheets.size())
                return fail("a sheet of the layout is not one of the sheets");
            const nxSheet& sheet = sheets[size_t(sheetKind)];
            if (sheet.outline.empty()) {
                const IntPoint a = g.To(sheet.gap, sheet.gap),
                               b = g.To(sheet.width - sheet.gap, sheet.height - sheet.gap);
                inside[size_t(s)] = {Path{a, IntPoint(b.X, a.Y), b, IntPoint(a.X, b.Y)}};
            } else {
                inside[size_t(s)] = Grow(Region(ToGrid(sheet.outline, g)), -sheet.gap / g.unit, ClipperLib::jtRound);
            }
        }
        for (size_t i = 0; i < shapes.size(); ++i) {
            const nxMatrix m = nxPlacementMatrix(layout.placed[i]);
            ClipperLib::Clipper c;
            c.AddPaths(Region(ToGrid(parts[size_t(layout.placed[i].part)].loops, g, &m)), ClipperLib::ptSubject, true);
            c.AddPaths(inside[size_t(layout.placed[i].sheet)], ClipperLib::ptClip, true);
            Paths outside;
            c.Execute(ClipperLib::ctDifference, outside, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
            if (AreaOf(outside) > 0.0)
                return fail("placed copy " + std::to_string(i + 1) + " is not inside sheet " +
                            std::to_string(layout.placed[i].sheet + 1) + " within the border gap");
        }
    } catch (const std::exception& e) {
        return fail(std::string("the layout cannot be checked: ") + e.what());
    }
    return true;
}
