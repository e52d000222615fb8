// Offsets of the input at a distance, traced through the cells of the diagram.
//
// Clearance is monotone along every edge, so an edge whose two end clearances lie on either side of the distance t
// holds exactly one point of the offset. The offset passes there from the cell on one side of the edge into the
// cell on the other; inside a cell it follows the site at distance t until it meets the next such edge on the
// cell's boundary. Walking the boundary with the cell on the right (anticlockwise turns at the nodes) from the high
// end of the edge where an element starts leads to the edge where it ends. Every offset curve is traversed with its
// site on the right, so offsets on the left of the input run along with the input.
#include "platform/voronoi/vkDiagram.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
// Offset elements shorter than this have no length (kit units; the grid step is 1).
constexpr double kNoLength = 1e-7;

double Mod2Pi(double a)
{
    a = std::fmod(a, kTwoPi);
    if (a < 0.0)
        a += kTwoPi;
    return a;
}

} // namespace

void vkDiagram::ResetOffsetData()
{
    m_offCurves.clear();
    m_offElements.clear();
}

bool vkDiagram::ComputeOff(double t, int side)
{
    ResetOffsetData();
    if (!m_computed) {
        m_errorCode = vkErrNotComputed;
        Message(QStringLiteral("offsets asked for without a diagram"));
        return false;
    }
    if (!std::isfinite(t) || t <= 0.0 || (side != vkLEFT && side != vkRIGHT && side != vkBOTH)) {
        m_errorCode = vkErrOffset;
        Message(QStringLiteral("offsets asked for at a distance that is not positive"));
        return false;
    }
    TakeSquareRoots();
    PrepareEdgeData();
    const size_t count = m_edges.size();
    std::vector<char> crossing(count, 0);
    std::vector<char> started(count, 0);
    for (size_t k = 0; k < count; ++k) {
        const vkEdge& e = m_edges[k];
        if (e.del || e.lft < 0 || e.rgt < 0)
            continue;
        crossing[k] = (m_nodes[size_t(e.n1)].r > t) != (m_nodes[size_t(e.n2)].r > t);
    }
    std::vector<vkOffsetElement> curve;
    for (size_t k = 0; k < count; ++k) {
        if (!crossing[k] || started[k])
            continue;
        Tick();
        curve.clear();
        if (!TraceCurve(int(k), t, crossing, started, curve)) {
            ResetOffsetData();
            m_errorCode = vkErrOffset;
            Message(QStringLiteral("the offset at %1 cannot be traced (it reaches beyond the kit's bound)")
                        .arg(t / m_scale, 0, 'g', 12));
            return false;
        }
        AddOffsetCurve(curve, side);
    }

    // Lone points whose whole circle lies inside their cell.
    for (size_t p = 2; p < m_pnts.size(); ++p) {
        const vkPoint& pt = m_pnts[p];
        if (IsAuxiliaryPoint(int(p)) || pt.alias >= 0 || PointDegree(int(p)) != 0 || pt.edge < 0)
            continue;
        const int e0 = pt.edge;
        const vkEdge& first = m_edges[size_t(e0)];
        int v = (first.rtype == vkPNT && first.rgt == int(p)) ? first.n1 : first.n2;
        const int v0 = v;
        int g = e0;
        double lowest = std::numeric_limits<double>::infinity();
        bool crossed = false;
        size_t steps = 0;
        do {
            crossed = crossed || crossing[size_t(g)];
            lowest = std::min(lowest, m_nodes[size_t(v)].r);
            const int w = OtherNode(g, v);
            g = FirstNeighbour(g, w);
            v = w;
        } while ((g != e0 || v != v0) && ++steps <= count);
        if (crossed || !(lowest > t))
            continue;
        vkOffsetElement el;
        el.site = int(p);
        el.type = vkPNT;
        el.x = el.ex = pt.x + t;
        el.y = el.ey = pt.y;
        el.edge = -1;
        el.orientation = -1;
        el.cx = pt.x;
        el.cy = pt.y;
        curve.assign(1, el);
        AddOffsetCurve(curve, side);
    }
    return true;
}

bool vkDiagram::TraceCurve(int start, double t, std::vector<char>& crossing, std::vector<char>& started,
                           std::vector<vkOffsetElement>& out)
{
    const size_t limit = 4 * m_edges.size() + 16;
    size_t steps = 0;
    int cur = start;
    for (;;) {
        started[size_t(cur)] = 1;
        const vkEdge& e = m_edges[size_t(cur)];
        const bool forward = m_nodes[size_t(e.n1)].r <= t;
        const int low = forward ? e.n1 : e.n2;
        const int high = forward ? e.n2 : e.n1;
        int type = vkSEG;
        const int site = SiteRightOfWalk(cur, low, &type);
        if (IsAuxiliarySite(site, type))
            return false;
        vkOffsetElement el;
        if (!EdgePointAtClearance(cur, t, el.x, el.y))
            return false;
        el.site = site;
        el.type = type;
        el.edge = cur;
        if (type == vkPNT) {
            el.orientation = -1;
            el.cx = m_pnts[size_t(site)].x;
            el.cy = m_pnts[size_t(site)].y;
        }
        // Round the cell to the edge where the offset leaves it.
        int v = high;
        int g = cur;
        int next = -1;
        for (;;) {
            if (++steps > limit)
                return false;
            const int h = FirstNeighbour(g, v);
            if (h == g || h < 0)
                return false; // the cell is open: its boundary ends here
            int htype = vkSEG;
            if (SiteRightOfWalk(h, v, &htype) != site || htype != type)
                return false;
            if (crossing[size_t(h)]) {
                next = h;
                break;
            }
            v = OtherNode(h, v);
            g = h;
        }
        out.push_back(el);
        cur = next;
        if (cur == start)
            break;
        if (started[size_t(cur)])
            return false;
    }
    // Elements of no length, where the offset passes a cell without area (the cell of the point where two segments
    // meet in a straight line), are left out: the next element starts where they would.
    if (out.size() > 1) {
        std::vector<vkOffsetElement> kept;
        kept.reserve(out.size());
        for (size_t i = 0; i < out.size(); ++i) {
            const vkOffsetElement& n = out[(i + 1) % out.size()];
            if (std::hypot(n.x - out[i].x, n.y - out[i].y) > kNoLength || kept.size() + (out.size() - i) == 1)
                kept.push_back(out[i]);
        }
        out.swap(kept);
    }
    for (size_t i = 0; i < out.size(); ++i) {
        const vkOffsetElement& n = out[(i + 1) % out.size()];
        out[i].ex = n.x;
        out[i].ey = n.y;
    }
    return true;
}

void vkDiagram::AddOffsetCurve(std::vector<vkOffsetElement>& elements, int side)
{
    // Sides of the elements; an arc about the end of an open chain is cut where the chain's line meets it, as the
    // two sides of the chain meet there.
    std::vector<vkOffsetElement> parts;
    std::vector<int> sides;
    parts.reserve(elements.size() + 2);
    auto arcSide = [this](const vkOffsetElement& el, double from, double sweep) {
        const double mid = from - 0.5 * sweep;
        const double r = std::hypot(el.x - el.cx, el.y - el.cy);
        return SideOfPoint(el.cx + r * std::cos(mid), el.cy + r * std::sin(mid), el.site, vkPNT);
    };
    for (const vkOffsetElement& el : elements) {
        if (el.type != vkPNT) {
            parts.push_back(el);
            sides.push_back(SideOfPoint(0.5 * (el.x + el.ex), 0.5 * (el.y + el.ey), el.site, el.type));
            continue;
        }
        const double a = std::atan2(el.y - el.cy, el.x - el.cx);
        const double b = std::atan2(el.ey - el.cy, el.ex - el.cx);
        double sweep = Mod2Pi(a - b); // clockwise from a to b
        if (sweep == 0.0 && elements.size() == 1)
            sweep = kTwoPi; // a full circle about a lone point
        const int p = m_pnts[size_t(el.site)].alias >= 0 ? m_pnts[size_t(el.site)].alias : el.site;
        if (PointDegree(p) == 1) {
            const vkSegment& s = m_segs[size_t(m_adj[size_t(m_adjStart[size_t(p)])] / 2)];
            const vkPoint& far = m_pnts[size_t(s.start == p ? s.end : s.start)];
            const vkPoint& o = m_pnts[size_t(p)];
            const double omega = std::atan2(o.y - far.y, o.x - far.x);
            const double d = Mod2Pi(a - omega);
            if (d > 1e-12 && d < sweep - 1e-12) {
                const double r = std::hypot(el.x - el.cx, el.y - el.cy);
                vkOffsetElement head = el;
                vkOffsetElement tail = el;
                head.ex = tail.x = el.cx + r * std::cos(omega);
                head.ey = tail.y = el.cy + r * std::sin(omega);
                tail.edge = -1;
                parts.push_back(head);
                sides.push_back(arcSide(head, a, d));
                parts.push_back(tail);
                sides.push_back(arcSide(tail, omega, sweep - d));
                continue;
            }
        }
        parts.push_back(el);
        sides.push_back(arcSide(el, a, sweep));
    }

    bool left = false, right = false;
    for (int s : sides) {
        left = left || s == vkLEFT;
        right = right || s == vkRIGHT;
    }
    auto addCurve = [this](const vkOffsetElement* first, size_t n, bool closed, int curveSide) {
        vkOffsetCurve c;
        c.first = int(m_offElements.size());
        c.count = int(n);
        c.closed = closed;
        c.side = curveSide;
        m_offElements.insert(m_offElements.end(), first, first + n);
        m_offCurves.push_back(c);
    };
    if (side == vkBOTH || !(left && right)) {
        if ((side == vkLEFT && right && !left) || (side == vkRIGHT && left && !right))
            return;
        addCurve(parts.data(), parts.size(), true, left && right ? vkBOTH : left ? vkLEFT : right ? vkRIGHT : vkBOTH);
        return;
    }
    // Both sides in one curve: the runs on the wanted side become open curves.
    const int other = -side;
    const size_t n = parts.size();
    size_t begin = 0;
    while (sides[begin] != other)
        ++begin;
    std::vector<vkOffsetElement> run;
    for (size_t k = 1; k <= n; ++k) {
        const size_t i = (begin + k) % n;
        if (sides[i] != other) {
            run.push_back(parts[i]);
            continue;
        }
        if (!run.empty())
            addCurve(run.data(), run.size(), false, side);
        run.clear();
    }
}
