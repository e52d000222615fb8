/*
 * Turns drawing primitives into vdContour objects, wrapped as vcCadContour, on the target's active
 * layer. Polylines, arcs and shell faces go through StartContour, which either carries on the open
 * contour m_current or ends it and begins another, while full circles bypass m_current and land on
 * the layer at once. FinishContour hands the open contour over, and SetLayer calls it before a
 * switch so that a chain stays on the layer it was drawn for. The last chain may still be open
 * when the drawing ends; the destructor delivers it, so the target must outlive this object.
 */
#include "io/OdGiConveyorGeometryDumper.h"

#include "drawing/vcCadContour.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "platform/dwg/odaDrawing.h"

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
}

OdGiConveyorGeometryDumper::OdGiConveyorGeometryDumper(vcCadLayerManager* target, double closureTolerance)
    : m_target(target), m_tolerance(closureTolerance)
{
    if (m_target && m_target->GetLayerCount() == 0) {
        auto* layer = new vcCadLayer(QStringLiteral("DXF Data"));
        m_target->AddLayer(layer, -1);
    }
}

OdGiConveyorGeometryDumper::~OdGiConveyorGeometryDumper()
{
    FinishContour();
}

bool OdGiConveyorGeometryDumper::IsMirrored(const odaVector3& n)
{
    return odaIsMirroredNormal(n);
}

// Leaves m_current non-null, which the callers rely on when they append straight afterwards. On a
// chained start the new point is not appended: with an end at (10, 0) and a start at (10.0005, 0)
// the gap is within kChainGap, so the next segment leaves from (10, 0).
void OdGiConveyorGeometryDumper::StartContour(double x, double y)
{
    if (m_current && !m_current->IsEmpty() && !m_current->IsSinglePoint()) {
        const gePoint2 end = m_current->EndPoint2D();
        if (std::hypot(end.x - x, end.y - y) <= kChainGap)
            return;
    }
    FinishContour();
    m_current = new vdContour(-1, m_tolerance);
    m_current->AppendPoint(x, y);
}

void OdGiConveyorGeometryDumper::FinishContour()
{
    if (!m_current)
        return;
    vdContour* contour = m_current;
    m_current = nullptr;
    // A start that never got a segment leaves an empty or one-point contour, which is dropped here
    // instead of reaching the layer.
    if (contour->IsEmpty() || contour->IsSinglePoint()) {
        delete contour;
        return;
    }
    if (contour->IsClosed())
        contour->Close(contour->GetTolerance());
    AddToActiveLayer(contour);
}

// Takes ownership of the contour: without a target or an active layer it is deleted, so callers
// must not touch it afterwards.
void OdGiConveyorGeometryDumper::AddToActiveLayer(vdContour* contour)
{
    vcCadLayer* layer = m_target ? m_target->PeekActiveLayer() : nullptr;
    if (!layer) {
        delete contour;
        return;
    }
    layer->AddObject(new vcCadContour(contour), true);
}

void OdGiConveyorGeometryDumper::SetLayer(const std::string& name)
{
    // the view names the layer of every entity: the same name as before changes nothing (only this sets the
    // target's active layer while the drawing is drawn)
    if (!m_target || (m_named && name == m_lastName))
        return;
    m_named = true;
    m_lastName = name;
    // the target's layers stay as they are while a drawing is drawn: each name is looked up once
    if (m_target->GetLayerCount() != m_layersSeen) {
        m_layerOfName.clear();
        m_layersSeen = m_target->GetLayerCount();
    }
    // A name without a layer is cached as null too. The active layer then stays as it was, and the
    // open chain goes on.
    auto [it, made] = m_layerOfName.try_emplace(name, nullptr);
    if (made)
        it->second = m_target->FindLayerWithName(QString::fromStdString(name));
    vcCadLayer* layer = it->second;
    if (layer && layer != m_target->PeekActiveLayer()) {
        // Must come before SetActiveLayer, because FinishContour adds to whichever layer is active
        // at that moment.
        FinishContour();
        m_target->SetActiveLayer(layer);
    }
}

void OdGiConveyorGeometryDumper::LwPolyline(const std::vector<odaVertex>& vertices, bool closed,
                                            const odaVector3& normal, const odaMatrix2* transformation)
{
    const size_t n = vertices.size();
    if (n == 0)
        return;
    const bool mirrored = IsMirrored(normal);
    // the vertices as they are when nothing moves them, else moved in a buffer kept from one polyline to the next
    const std::vector<odaVertex>* source = &vertices;
    if (transformation || mirrored) {
        m_mapped.assign(vertices.begin(), vertices.end());
        // The transformation is applied before the mirroring. Mirroring in x reverses the turning
        // direction, so the bulge changes sign along with x.
        for (odaVertex& v : m_mapped) {
            if (transformation) {
                const odaPoint2 p = transformation->Apply(v.x, v.y);
                v.x = p.x, v.y = p.y;
            }
            if (mirrored)
                v.x = -v.x, v.bulge = -v.bulge;
        }
        source = &m_mapped;
    }
    const std::vector<odaVertex>& mapped = *source;
    const odaVertex& first = mapped.front();
    const odaVertex& last = mapped.back();
    // A closed polyline whose last vertex already lies on the first gets no extra segment. A
    // single vertex has distance 0 to itself, so it yields no segments and returns below.
    const bool closingSegment = closed && std::hypot(last.x - first.x, last.y - first.y) > kPolylineClosingGap;
    const size_t segments = closingSegment ? n : n - 1;
    if (segments == 0)
        return;
    StartContour(first.x, first.y);
    for (size_t i = 1; i < n; ++i) {
        // A bulge belongs to the segment that leaves its vertex, so the segment ending at i takes
        // it from i - 1, and the closing segment takes it from the last vertex.
        const double bulge = mapped[i - 1].bulge;
        if (bulge != 0.0)
            m_current->ArcTo(gePoint2(mapped[i].x, mapped[i].y), bulge);
        else
            m_current->LineTo(mapped[i].x, mapped[i].y);
    }
    if (closingSegment) {
        const double bulge = mapped[n - 1].bulge;
        if (bulge != 0.0)
            m_current->ArcTo(gePoint2(first.x, first.y), bulge);
        else
            m_current->LineTo(first.x, first.y);
        FinishContour();
    }
}

void OdGiConveyorGeometryDumper::PolylineOutput(const std::vector<odaPoint2>& points)
{
    if (points.size() < 2)
        return;
    StartContour(points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i)
        m_current->LineTo(points[i].x, points[i].y);
}

void OdGiConveyorGeometryDumper::ArcThreePoints(const odaPoint2& s, const odaPoint2& m, const odaPoint2& e)
{
    auto same = [](const odaPoint2& a, const odaPoint2& b) {
        return std::fabs(a.x - b.x) <= 1e-6 && std::fabs(a.y - b.y) <= 1e-6;
    };
    if (!same(s, e)) {
        StartContour(s.x, s.y);
        const double bulge = ArcBulgeFromMidPoint(gePoint3(s.x, s.y, 0.0), gePoint3(e.x, e.y, 0.0), gePoint2(m.x, m.y));
        m_current->ArcTo(gePoint2(e.x, e.y), bulge);
        return;
    }
    if (same(m, s))
        return;
    // With start and end equal, the middle point is taken as the opposite end of a diameter: s =
    // (0, 0) and m = (10, 0) give centre (5, 0) and radius 5.
    const odaPoint2 centre{(s.x + m.x) / 2.0, (s.y + m.y) / 2.0};
    Circle(centre, std::hypot(s.x - centre.x, s.y - centre.y));
}

void OdGiConveyorGeometryDumper::ArcCentre(const odaPoint2& c, double r, const odaVector3& normal,
                                           const odaPoint2& startDirection, double sweep)
{
    if (IsMirrored(normal))
        sweep = -sweep;
    // A sweep of nearly zero stands for the full turn. Start and end then coincide, and
    // ArcThreePoints turns the three points into a circle.
    if (std::fabs(sweep) < 1e-12)
        sweep = 2.0 * kPi;
    double a = std::atan2(startDirection.y, startDirection.x);
    if (a < 0.0)
        a += 2.0 * kPi;
    // The arc is passed on as three points. Centre (0, 0), radius 5, direction (1, 0) and sweep
    // pi/2 give (5, 0), about (3.54, 3.54) and (0, 5).
    const odaPoint2 s{c.x + r * std::cos(a), c.y + r * std::sin(a)};
    const odaPoint2 m{c.x + r * std::cos(a + sweep / 2.0), c.y + r * std::sin(a + sweep / 2.0)};
    const odaPoint2 e{c.x + r * std::cos(a + sweep), c.y + r * std::sin(a + sweep)};
    ArcThreePoints(s, m, e);
}

void OdGiConveyorGeometryDumper::Circle(const odaPoint2& c, double r)
{
    vdContour* circle = vdContour::CreateCircle(c.x, c.y, r, m_tolerance, 0.0);
    if (circle)
        AddToActiveLayer(circle);
}

void OdGiConveyorGeometryDumper::CircleThreePoints(const odaPoint2& a, const odaPoint2& b, const odaPoint2& c)
{
    // The circumcentre formula; d is four times the signed area of the triangle, so collinear
    // points give 0 and no circle. For (0, 0), (2, 0), (0, 2) d is 8 and the centre is (1, 1).
    const double d = 2.0 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
    if (std::fabs(d) < 1e-300)
        return;
    const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
    const odaPoint2 centre{(a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d,
                           (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d};
    Circle(centre, std::hypot(a.x - centre.x, a.y - centre.y));
}

void OdGiConveyorGeometryDumper::Shell(const std::vector<odaPoint2>& vertices, const std::vector<odaShellFace>& faces)
{
    for (const odaShellFace& face : faces) {
        // One index out of range drops the whole face, before anything is appended; the other
        // faces are still drawn.
        bool valid = !face.indices.empty();
        for (int i : face.indices)
            valid = valid && i >= 0 && size_t(i) < vertices.size();
        if (!valid)
            continue;
        const odaPoint2& first = vertices[size_t(face.indices[0])];
        StartContour(first.x, first.y);
        for (size_t k = 1; k < face.indices.size(); ++k)
            m_current->LineTo(vertices[size_t(face.indices[k])].x, vertices[size_t(face.indices[k])].y);
    }
}
