#include "platform/dwg/odaDrawing.h"

#include "platform/dwg/odaNurbs.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Inserts nested deeper than this are not expanded (a block reference cycle is cut before, where it closes).
constexpr int kMaxDepth = 64;

// Coordinates beyond this are taken for damage (the readers put values that are no numbers out there).
constexpr double kLargestCoordinate = 1e300;

bool Finite(double v)
{
    return std::isfinite(v) && std::fabs(v) <= kLargestCoordinate;
}

bool AllFinite(const odaEntity& e)
{
    for (double v : e.values)
        if (!Finite(v))
            return false;
    for (const odaVertex& v : e.vertices)
        if (!Finite(v.x) || !Finite(v.y) || !Finite(v.bulge))
            return false;
    for (const odaPoint2& p : e.fitPoints)
        if (!Finite(p.x) || !Finite(p.y))
            return false;
    for (double k : e.knots)
        if (!Finite(k))
            return false;
    return Finite(e.normal.x) && Finite(e.normal.y) && Finite(e.normal.z);
}

size_t ValueCount(odaEntityKind kind)
{
    switch (kind) {
    case odaEntityKind::Line: return 4;
    case odaEntityKind::Arc: return 5;
    case odaEntityKind::Circle: return 3;
    case odaEntityKind::Ellipse: return 7;
    case odaEntityKind::Insert: return 9;
    case odaEntityKind::Text: return 7;
    case odaEntityKind::Face: return 8;
    default: return 0;
    }
}

const char* KindName(odaEntityKind kind)
{
    switch (kind) {
    case odaEntityKind::Line: return "LINE";
    case odaEntityKind::Arc: return "ARC";
    case odaEntityKind::Circle: return "CIRCLE";
    case odaEntityKind::Polyline: return "LWPOLYLINE";
    case odaEntityKind::Polyline3D: return "POLYLINE";
    case odaEntityKind::Ellipse: return "ELLIPSE";
    case odaEntityKind::Spline: return "SPLINE";
    case odaEntityKind::Insert: return "INSERT";
    case odaEntityKind::Text: return "TEXT";
    case odaEntityKind::Dimension: return "DIMENSION";
    case odaEntityKind::Face: return "3DFACE";
    case odaEntityKind::Boundary:
        return "HATCH";
    }
    return "ENTITY";
}

// The plane's mirror of a normal as a matrix (x -> -x), identity otherwise.
odaMatrix2 PlaneMirror(const odaVector3& n)
{
    odaMatrix2 m;
    if (odaIsMirroredNormal(n))
        m.a = -1.0;
    return m;
}

// The largest stretch of the matrix's linear part (its largest singular value).
double MaxStretch(const odaMatrix2& m)
{
    const double p = m.a * m.a + m.b * m.b + m.c * m.c + m.d * m.d;
    const double det = m.Determinant();
    const double disc = std::sqrt(std::max(0.0, p * p / 4.0 - det * det));
    return std::sqrt(std::max(0.0, p / 2.0 + disc));
}

bool IsUniform(const odaMatrix2& m)
{
    const double sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
    const double s = std::max(sx, sy);
    return std::fabs(sx - sy) <= 1e-9 * s && std::fabs(m.a * m.c + m.b * m.d) <= 1e-9 * s * s;
}

// A spline's points within the deviation (in its own frame), or why it has none.
enum class SplineResult
{
    Drawn,
    NoCurve,
    BadKnots
};

SplineResult TessellateSpline(const odaEntity& e, double deviation, std::vector<odaPoint2>& out)
{
    odaNurbs curve;
    if (!e.vertices.empty()) {
        curve.degree = e.degree;
        curve.points.reserve(e.vertices.size());
        for (const odaVertex& p : e.vertices)
            curve.points.push_back({p.x, p.y, p.bulge == 0.0 ? 1.0 : p.bulge});
        curve.knots.assign(e.knots.begin(), e.knots.end());
    } else if (!odaNurbs::Interpolate(std::vector<odaPoint2>(e.fitPoints.begin(), e.fitPoints.end()),
                                      e.degree > 0 ? std::min(e.degree, 3) : 3, curve)) {
        return SplineResult::NoCurve;
    }
    return curve.Tessellate(deviation, out) ? SplineResult::Drawn : SplineResult::BadKnots;
}

// The splines of a stretch of model space tessellated ahead of drawing, side by side on the machine's cores: a
// drawing of thousands of splines spends most of its drawing there. Model space is drawn untransformed, so the
// points are the ones the drawing would make; the sink still gets them in the drawing's order. Work stops once
// the stretch has made more points than the budget leaves (the drawing then tessellates the rest itself and
// stops where the budget ends).
class SplinesAhead
{
public:
    struct Entry
    {
        bool ready = false;
        SplineResult result = SplineResult::Drawn;
        std::vector<odaPoint2> points;
    };

    void Make(const std::vector<odaEntity>& model, size_t from, size_t to, double deviation, long long pointsLeft)
    {
        m_model = &model;
        m_from = from;
        m_entries.clear();
        std::vector<size_t> splines;
        for (size_t i = from; i < to; ++i)
            if (model[i].kind == odaEntityKind::Spline && AllFinite(model[i]))
                splines.push_back(i);
        const unsigned cores = std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
        if (splines.size() < kFewest || cores < 2)
            return;
        m_entries.resize(to - from);
        std::atomic<size_t> next{0};
        std::atomic<long long> made{0};
        auto work = [&] {
            for (size_t k = next++; k < splines.size(); k = next++) {
                if (made.load(std::memory_order_relaxed) > pointsLeft)
                    return;
                Entry& entry = m_entries[splines[k] - from];
                try {
                    entry.result = TessellateSpline(model[splines[k]], deviation, entry.points);
                    const odaMatrix2 identity;
                    for (odaPoint2& p : entry.points)
                        p = identity.Apply(p.x, p.y);
                    made += (long long)entry.points.size();
                    entry.ready = true;
                } catch (const std::bad_alloc&) {
                    entry.points = {}; // left to the drawing, which reports it
                }
            }
        };
        std::vector<std::thread> helpers;
        try {
            for (unsigned t = 1; t < cores; ++t)
                helpers.emplace_back(work);
        } catch (const std::system_error&) {
            // fewer helpers: this thread does the rest
        }
        work();
        for (std::thread& t : helpers)
            t.join();
    }

    // The entry made for the model entity, null when it was not made ahead.
    Entry* Find(const odaEntity& e)
    {
        if (m_entries.empty() || !m_model || &e < m_model->data() + m_from ||
            &e >= m_model->data() + m_from + m_entries.size())
            return nullptr;
        Entry& entry = m_entries[size_t(&e - (m_model->data() + m_from))];
        return entry.ready ? &entry : nullptr;
    }

    // Entities per stretch, and the fewest splines in one worth the threads.
    static constexpr size_t kStretch = 4096;
    static constexpr size_t kFewest = 64;

private:
    const std::vector<odaEntity>* m_model = nullptr;
    size_t m_from = 0;
    std::vector<Entry> m_entries;
};

class Emitter
{
public:
    Emitter(const odaDrawing& d, odaReaderHost& host, odaGeometrySink& sink, double deviation, odaTextOutliner* texts,
            const odaDrawBudget& budget)
        : m_d(d), m_host(host), m_sink(sink), m_deviation(deviation), m_texts(texts), m_budget(budget)
    {
    }

    void Run()
    {
        const size_t count = m_d.model.size();
        for (size_t from = 0; from < count && !m_budgetReported; from += SplinesAhead::kStretch) {
            const size_t to = std::min(count, from + SplinesAhead::kStretch);
            m_ahead.Make(m_d.model, from, to, m_deviation, m_budget.points - m_points);
            for (size_t i = from; i < to && !m_budgetReported; ++i)
                Draw(m_d.model[i], odaMatrix2{}, m_d.model[i].layer, 0);
        }
    }

private:
    const odaDrawing& m_d;
    odaReaderHost& m_host;
    odaGeometrySink& m_sink;
    double m_deviation;
    odaTextOutliner* m_texts;
    odaDrawBudget m_budget;
    long long m_drawn = 0;
    long long m_points = 0;
    bool m_budgetReported = false;
    // the blocks being expanded, outermost first: an insert of one of them closes a cycle
    std::vector<const odaBlock*> m_open;
    std::vector<std::string> m_cycles; // blocks whose cycle was reported
    SplinesAhead m_ahead;
    // buffers of the entity being drawn, kept from one to the next
    std::vector<odaPoint2> m_line;
    std::vector<odaVertex> m_vertices;

    void OverBudget()
    {
        if (!m_budgetReported)
            m_host.AddReport(1, "Drawing too large",
                             std::to_string(m_budget.primitives) + " primitives or " + std::to_string(m_budget.points) +
                                 " points",
                             "the rest is not drawn", "what was drawn is kept");
        m_budgetReported = true;
    }

    // Counts the points of a primitive against the budget; false (and nothing drawn) once it is spent.
    bool Spend(size_t points)
    {
        m_points += (long long)points;
        if (m_points > m_budget.points)
            OverBudget();
        return !m_budgetReported;
    }

    void Output(const std::vector<odaPoint2>& points)
    {
        if (Spend(points.size()))
            m_sink.PolylineOutput(points);
    }

    void Error(const std::string& name, const std::string& value, const std::string& validation)
    {
        m_host.AddReport(1, name, value, validation, "skipped");
    }

    void Draw(const odaEntity& e, const odaMatrix2& m, const std::string& layer, int depth)
    {
        if (m_budgetReported || ++m_drawn > m_budget.primitives) {
            OverBudget();
            return;
        }
        if (!AllFinite(e)) {
            Error(std::string(KindName(e.kind)) + " with a non-finite coordinate", "layer " + e.layer,
                  "coordinates must be finite");
            return;
        }
        if (e.values.size() < ValueCount(e.kind)) {
            Error(std::string(KindName(e.kind)) + " incomplete", "layer " + e.layer, "values missing");
            return;
        }
        m_sink.SetLayer(layer);
        const auto& v = e.values;
        switch (e.kind) {
        case odaEntityKind::Line:
            m_line.assign({m.Apply(v[0], v[1]), m.Apply(v[2], v[3])});
            Output(m_line);
            break;
        case odaEntityKind::Arc:
        case odaEntityKind::Circle:
            ArcOrCircle(e, m);
            break;
        case odaEntityKind::Polyline:
            Polyline(e, m);
            break;
        case odaEntityKind::Boundary:
            Boundary(e, m);
            break;
        case odaEntityKind::Polyline3D: {
            std::vector<odaPoint2> points;
            points.reserve(e.vertices.size() + 1);
            for (const odaVertex& p : e.vertices)
                points.push_back(m.Apply(p.x, p.y));
            if (e.closed && points.size() > 1)
                points.push_back(points.front());
            Output(points);
            break;
        }
        case odaEntityKind::Ellipse:
            Ellipse(e, m);
            break;
        case odaEntityKind::Spline:
            Spline(e, m);
            break;
        case odaEntityKind::Face: {
            std::vector<odaPoint2> points;
            for (int i = 0; i < 4; ++i)
                points.push_back(m.Apply(v[size_t(2 * i)], v[size_t(2 * i + 1)]));
            odaShellFace face;
            face.indices = {0, 1, 2};
            if (v[6] != v[4] || v[7] != v[5]) // a triangle repeats its third corner
                face.indices.push_back(3);
            if (Spend(points.size()))
                m_sink.Shell(points, {face});
            break;
        }
        case odaEntityKind::Text:
            if (!Text(e, m))
                m_host.AddReport(0, e.name + " on layer " + e.layer + " not converted to outlines", {}, {}, {});
            break;
        case odaEntityKind::Dimension:
        case odaEntityKind::Insert:
            Insert(e, m, layer, depth);
            break;
        }
    }

    void ArcOrCircle(const odaEntity& e, const odaMatrix2& m)
    {
        const auto& v = e.values;
        // the plane's mirror first, then the insert's placement
        const odaMatrix2 w = PlaneMirror(e.normal).Then(m);
        if (!IsUniform(w)) {
            // a circle under an unequal scale is an ellipse
            const double t0 = e.kind == odaEntityKind::Arc ? v[3] * kPi / 180.0 : 0.0;
            double t1 = e.kind == odaEntityKind::Arc ? v[4] * kPi / 180.0 : 2.0 * kPi;
            while (t1 <= t0)
                t1 += 2.0 * kPi;
            EllipsePoints(v[0], v[1], v[2], 0.0, 1.0, t0, t1, w);
            return;
        }
        const odaPoint2 c = w.Apply(v[0], v[1]);
        const double r = v[2] * std::sqrt(std::fabs(w.Determinant()));
        if (e.kind == odaEntityKind::Circle) {
            if (Spend(4))
                m_sink.Circle(c, r);
            return;
        }
        const double a1 = v[3] * kPi / 180.0, a2 = v[4] * kPi / 180.0;
        double sweep = std::fmod(a2 - a1, 2.0 * kPi);
        if (sweep < 0.0)
            sweep += 2.0 * kPi;
        // the sink turns the sweep for the plane's mirror (told by the normal); the insert's mirror is turned here
        const odaPoint2 dir = w.ApplyVector(std::cos(a1), std::sin(a1));
        if (m.Determinant() < 0.0)
            sweep = -sweep;
        if (Spend(2))
            m_sink.ArcCentre(c, r, e.normal, dir, sweep);
    }

    void Polyline(const odaEntity& e, const odaMatrix2& m)
    {
        std::vector<odaVertex>& vertices = m_vertices;
        vertices.assign(e.vertices.begin(), e.vertices.end());
        if (m.IsIdentity()) {
            if (Spend(vertices.size()))
                m_sink.LwPolyline(vertices, e.closed, e.normal, nullptr);
            return;
        }
        // inside a block: the plane's mirror first, then the insert's placement as the polyline's transformation
        const bool planeMirror = odaIsMirroredNormal(e.normal);
        const bool insertMirror = m.Determinant() < 0.0;
        for (odaVertex& p : vertices) {
            if (planeMirror)
                p.x = -p.x, p.bulge = -p.bulge;
            if (insertMirror)
                p.bulge = -p.bulge;
        }
        if (Spend(vertices.size()))
            m_sink.LwPolyline(vertices, e.closed, odaVector3{}, &m);
    }

    // The loop as one closed polyline: lines and arcs exactly (arcs by their bulge), elliptical and spline edges
    // as chords within the deviation. Each edge gives the vertices it starts from; the loop closes on its first.
    void Boundary(const odaEntity& e, const odaMatrix2& m)
    {
        const auto& v = e.values;
        const double dev = m_deviation / std::max(MaxStretch(m), 1e-300);
        odaEntity loop(v.get_allocator().resource());
        loop.kind = odaEntityKind::Polyline;
        loop.layer = e.layer;
        loop.normal = e.normal;
        loop.closed = true;
        auto points = [&](const std::vector<odaPoint2>& p) {
            for (size_t i = 0; i + 1 < p.size(); ++i)
                loop.vertices.push_back({p[i].x, p[i].y, 0.0});
        };
        for (size_t i = 0; i < v.size();) {
            const int type = int(v[i]);
            const size_t left = v.size() - i - 1;
            if (type == 1 && left >= 4) {
                loop.vertices.push_back({v[i + 1], v[i + 2], 0.0});
                i += 5;
            } else if (type == 2 && left >= 6) {
                const double cx = v[i + 1], cy = v[i + 2], r = v[i + 3];
                const bool ccw = v[i + 6] != 0.0;
                double a0 = v[i + 4], a1 = v[i + 5];
                if (!ccw)
                    a0 = -a0, a1 = -a1; // DXF keeps a clockwise arc's angles as their complements
                double sweep = std::fmod(ccw ? a1 - a0 : a0 - a1, 360.0);
                if (sweep <= 1e-12)
                    sweep += 360.0;
                sweep = std::min(sweep, 360.0) * kPi / 180.0;
                const double start = a0 * kPi / 180.0;
                // a whole turn is two half turns (a bulge describes less than a full circle)
                const int parts = sweep > kPi ? 2 : 1;
                for (int k = 0; k < parts; ++k) {
                    const double t = start + (ccw ? 1.0 : -1.0) * sweep * k / parts;
                    const double bulge = std::tan(sweep / parts / 4.0) * (ccw ? 1.0 : -1.0);
                    loop.vertices.push_back({cx + r * std::cos(t), cy + r * std::sin(t), bulge});
                }
                i += 7;
            } else if (type == 3 && left >= 8) {
                const double cx = v[i + 1], cy = v[i + 2], mx = v[i + 3], my = v[i + 4], ratio = v[i + 5];
                const bool ccw = v[i + 8] != 0.0;
                double a0 = v[i + 6], a1 = v[i + 7];
                if (!ccw) // the counter-clockwise arc of the complements, walked backwards
                    std::swap(a0, a1), a0 = 360.0 - a0, a1 = 360.0 - a1;
                // the edge's angles are angles, the ellipse's parameter follows from them and the ratio
                auto param = [&](double degrees) {
                    const double a = degrees * kPi / 180.0;
                    return std::atan2(std::sin(a) / (ratio != 0.0 ? ratio : 1.0), std::cos(a));
                };
                double t0 = param(a0), t1 = param(a1);
                while (t1 <= t0 + 1e-12)
                    t1 += 2.0 * kPi;
                std::vector<odaPoint2> p = EllipseLocalPoints(cx, cy, mx, my, ratio, t0, t1, dev);
                if (!ccw)
                    std::reverse(p.begin(), p.end());
                points(p);
                i += 9;
            } else if (type == 4 && left >= 3) {
                const size_t knots = size_t(std::max(0.0, v[i + 2])), count = size_t(std::max(0.0, v[i + 3]));
                if (knots > left - 3 || count > (left - 3 - knots) / 3) {
                    Error("HATCH boundary incomplete", "layer " + e.layer, "spline edge values missing");
                    return;
                }
                odaNurbs curve;
                curve.degree = int(std::clamp(v[i + 1], 1.0, 64.0));
                curve.knots.assign(v.begin() + long(i + 4), v.begin() + long(i + 4 + knots));
                for (size_t k = 0; k < count; ++k) {
                    const size_t at = i + 4 + knots + 3 * k;
                    curve.points.push_back({v[at], v[at + 1], v[at + 2] == 0.0 ? 1.0 : v[at + 2]});
                }
                std::vector<odaPoint2> p;
                if (!curve.Tessellate(dev, p)) {
                    Error("HATCH boundary with an invalid spline edge", "layer " + e.layer, "knots must not decrease");
                    return;
                }
                points(p);
                i += 4 + knots + 3 * count;
            } else {
                Error("HATCH boundary incomplete", "layer " + e.layer, "edge values missing");
                return;
            }
        }
        if (loop.vertices.size() >= 2)
            Polyline(loop, m);
    }

    // Points of x = c + M cos t + N sin t from t0 to t1, with N the minor axis (ratio times M turned a quarter
    // anticlockwise), in the entity's own units: the chord of a parameter step dt lies within major (1 - cos(dt /
    // 2)) of the curve.
    std::vector<odaPoint2> EllipseLocalPoints(double cx, double cy, double mx, double my, double ratio, double t0,
                                              double t1, double dev) const
    {
        std::vector<odaPoint2> points;
        const double major = std::hypot(mx, my);
        if (!(major > 0.0) || !(t1 > t0))
            return points;
        const double step = dev < major ? 2.0 * std::acos(1.0 - dev / major) : kPi / 2.0;
        const double count = std::ceil((t1 - t0) / std::max(step, 1e-9));
        const int n = int(std::clamp(count, 4.0, double(1 << 20)));
        points.reserve(size_t(n) + 1);
        for (int i = 0; i <= n; ++i) {
            const double t = i == n ? t1 : t0 + (t1 - t0) * i / n;
            const double ct = std::cos(t), st = std::sin(t);
            points.push_back({cx + mx * ct - ratio * my * st, cy + my * ct + ratio * mx * st});
        }
        return points;
    }

    // The points of an ellipse's arc under the mapping, within the deviation in world units.
    void EllipsePoints(double cx, double cy, double mx, double my, double ratio, double t0, double t1,
                       const odaMatrix2& m)
    {
        const double dev = m_deviation / std::max(MaxStretch(m), 1e-300); // in the entity's own units
        std::vector<odaPoint2> points = EllipseLocalPoints(cx, cy, mx, my, ratio, t0, t1, dev);
        if (points.empty())
            return;
        for (odaPoint2& p : points)
            p = m.Apply(p.x, p.y);
        Output(points);
    }

    void Ellipse(const odaEntity& e, const odaMatrix2& m)
    {
        const auto& v = e.values;
        double ratio = v[4];
        if (!(std::fabs(ratio) > 0.0))
            return;
        // world coordinates: a normal along -Z turns the minor axis, so the parameter runs clockwise
        if (e.normal.z < 0.0)
            ratio = -ratio;
        double t0 = v[5], t1 = v[6];
        while (t1 <= t0)
            t1 += 2.0 * kPi;
        if (t1 - t0 > 2.0 * kPi + 1e-12)
            t1 = t0 + 2.0 * kPi;
        EllipsePoints(v[0], v[1], v[2], v[3], ratio, t0, t1, m);
    }

    void Spline(const odaEntity& e, const odaMatrix2& m)
    {
        std::vector<odaPoint2> local;
        SplineResult result;
        if (SplinesAhead::Entry* ahead = m_ahead.Find(e)) { // model space: made ahead, untransformed
            result = ahead->result;
            local = std::move(ahead->points);
        } else {
            result = TessellateSpline(e, m_deviation / std::max(MaxStretch(m), 1e-300), local);
            for (odaPoint2& p : local)
                p = m.Apply(p.x, p.y);
        }
        if (result == SplineResult::NoCurve) {
            Error("SPLINE without a curve", "layer " + e.layer, "control points or two fit points needed");
            return;
        }
        if (result == SplineResult::BadKnots) {
            Error("SPLINE with invalid knots or weights", "layer " + e.layer, "knots must not decrease");
            return;
        }
        Output(local);
    }

    // The text's lines as outlines, placed by its alignment, rotation and width factor.
    bool Text(const odaEntity& e, const odaMatrix2& m)
    {
        const auto& v = e.values;
        const double height = v[2];
        if (!m_texts || !(height > 0.0) || e.text.empty())
            return false;
        std::vector<std::string> lines;
        for (size_t from = 0;;) {
            const size_t nl = e.text.find('\n', from);
            lines.push_back(e.text.substr(from, nl == std::string::npos ? std::string::npos : nl - from));
            if (nl == std::string::npos)
                break;
            from = nl + 1;
        }
        const int alignment = int(std::clamp(v[5], 0.0, 109.0));
        const bool mtext = alignment >= 100;
        const double widthFactor = v[4] > 0.0 ? v[4] : 1.0;
        const double angle = v[3] * kPi / 180.0;
        odaMatrix2 place{std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), v[0], v[1]};
        const odaMatrix2 w = place.Then(mtext ? odaMatrix2{} : PlaneMirror(e.normal)).Then(m);
        const double dev = m_deviation / std::max(MaxStretch(w) * widthFactor, 1e-300);
        const double spacing = height * 5.0 / 3.0 * (v[6] > 0.0 ? v[6] : 1.0);
        // horizontal: 0 left, 1 centre, 2 right; vertical offset of the first baseline
        int horizontal = 0;
        double firstBaseline = 0.0;
        if (mtext) {
            const int attach = std::clamp(alignment - 100, 1, 9);
            horizontal = (attach - 1) % 3;
            const int row = (attach - 1) / 3; // 0 top, 1 middle, 2 bottom
            const double block = height + spacing * double(lines.size() - 1);
            firstBaseline = row == 0 ? -height : row == 1 ? -height + block / 2.0 : -height + block;
        } else {
            const int h = alignment / 10, vertical = alignment % 10;
            horizontal = h == 1 || h == 4 ? 1 : h == 2 ? 2 : 0;
            firstBaseline = vertical == 1 ? height * 0.2 : vertical == 2 || h == 4 ? -height / 2.0
                            : vertical == 3 ? -height : 0.0;
        }
        bool drawn = false;
        for (size_t i = 0; i < lines.size(); ++i) {
            std::vector<std::vector<odaPoint2>> loops;
            double advance = 0.0;
            if (lines[i].empty())
                continue;
            if (!m_texts->Outline(lines[i], height, dev, loops, advance))
                return drawn;
            const double dx = horizontal == 1 ? -advance / 2.0 : horizontal == 2 ? -advance : 0.0;
            const double dy = firstBaseline - spacing * double(i);
            for (std::vector<odaPoint2>& loop : loops) {
                for (odaPoint2& p : loop)
                    p = w.Apply((p.x + dx) * widthFactor, p.y + dy);
                Output(loop);
            }
            drawn = true;
        }
        return drawn;
    }

    void Insert(const odaEntity& e, const odaMatrix2& m, const std::string& layer, int depth)
    {
        auto it = m_d.blocks.find(e.name);
        if (it == m_d.blocks.end()) {
            if (e.kind == odaEntityKind::Insert)
                Error("INSERT of an unknown block", e.name, "block definition missing");
            return;
        }
        const odaBlock& block = it->second;
        if (std::find(m_open.begin(), m_open.end(), &block) != m_open.end()) {
            // cut where the cycle closes: what the blocks draw up to here stays
            if (std::find(m_cycles.begin(), m_cycles.end(), e.name) == m_cycles.end()) {
                m_cycles.push_back(e.name);
                m_host.AddReport(1, "Block reference cycle", e.name,
                                 "a block inserts itself, directly or through "
                                 "other blocks",
                                 "the inner insert is not expanded");
            }
            return;
        }
        if (depth >= kMaxDepth) {
            Error("Block nested too deep", e.name, "inserts nested more than 64 levels");
            return;
        }
        if (e.kind == odaEntityKind::Dimension) {
            Expand(block, m, layer, depth); // the dimension's block is drawn in world coordinates
            return;
        }
        const auto& v = e.values;
        const int columns = int(std::clamp(v[5], 1.0, 1e6)), rows = int(std::clamp(v[6], 1.0, 1e6));
        const double angle = v[4] * kPi / 180.0, ca = std::cos(angle), sa = std::sin(angle);
        odaMatrix2 base;
        base.e = -block.baseX, base.f = -block.baseY;
        const odaMatrix2 scale{v[2], 0.0, 0.0, v[3], 0.0, 0.0};
        for (int r = 0; r < rows && !m_budgetReported; ++r) {
            for (int col = 0; col < columns && !m_budgetReported; ++col) {
                const double ox = col * v[7], oy = r * v[8];
                const odaMatrix2 place{ca, sa, -sa, ca, v[0] + ca * ox - sa * oy, v[1] + sa * ox + ca * oy};
                const odaMatrix2 total = base.Then(scale).Then(place).Then(PlaneMirror(e.normal)).Then(m);
                Expand(block, total, layer, depth);
            }
        }
    }

    // Entities of layer "0" in a block take the layer of the insert.
    void Expand(const odaBlock& block, const odaMatrix2& m, const std::string& insertLayer, int depth)
    {
        m_open.push_back(&block);
        for (const odaEntity& child : block.entities) {
            if (m_budgetReported)
                break;
            Draw(child, m, child.layer == "0" ? insertLayer : child.layer, depth + 1);
        }
        m_open.pop_back();
        m_sink.SetLayer(insertLayer);
    }
};

} // namespace

void odaDrawing::AddLayer(const odaLayerRecord& record)
{
    for (const odaLayerRecord& l : layers)
        if (l.name == record.name)
            return;
    layers.push_back(record);
}

bool odaIsMirroredNormal(const odaVector3& n)
{
    const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (!(len > 0.0))
        return false; // a zero extrusion is +Z
    double ax, ay, az;
    if (std::fabs(n.x) < 1.0 / 64.0 && std::fabs(n.y) < 1.0 / 64.0)
        ax = n.z, ay = 0.0, az = -n.x; // Wy x N
    else
        ax = -n.y, ay = n.x, az = 0.0; // Wz x N
    const double axisLength = std::sqrt(ax * ax + ay * ay + az * az);
    return axisLength > 0.0 && ax / axisLength < -0.999;
}

void odaDrawDrawing(const odaDrawing& drawing, odaReaderHost& host, odaGeometrySink& sink, double deviation,
                    odaTextOutliner* texts, const odaDrawBudget& budget)
{
    Emitter(drawing, host, sink, deviation > 0.0 ? deviation : 0.001, texts, budget).Run();
}

std::string odaPlainMText(const std::string& value)
{
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '{' || c == '}')
            continue;
        if (c != '\\' || i + 1 >= value.size()) {
            out += c;
            continue;
        }
        const char code = value[++i];
        switch (code) {
        case 'P':
        case 'X':
            out += '\n';
            break;
        case '~':
            out += ' ';
            break;
        case '\\':
        case '{':
        case '}':
            out += code;
            break;
        case 'L': case 'l': case 'O': case 'o': case 'K': case 'k':
            break; // underline, overline and strike-through switches
        case 'S': { // stacked fraction "a^b;" as "a/b"
            const size_t end = value.find(';', i + 1);
            for (size_t k = i + 1; k < (end == std::string::npos ? value.size() : end); ++k)
                out += value[k] == '^' || value[k] == '#' ? '/' : value[k];
            i = end == std::string::npos ? value.size() : end;
            break;
        }
        default: { // codes with a value up to ';': fonts, heights, widths, colours, alignment ...
            const size_t end = value.find(';', i + 1);
            i = end == std::string::npos ? value.size() : end;
            break;
        }
        }
    }
    return out;
}
