/*
 * Turns sizes and positions into closed contours, recognises such contours again, and puts
 * finished shapes into the document with undo. The Create functions build a contour and wrap it in
 * a drawing object; the Is functions test span kinds, node positions and handles against the same
 * constants the builders use, so a change to a builder's span order or proportions needs the
 * matching test changed too. fmAddNewShape and fmReplaceShape take ownership of the shape they are
 * given and delete it when they fail before placing it. Both leave a hidden target layer visible.
 */
#include "forms/fmShapeBuilders.h"

#include "drawing/umBatchUndoRedoState.h"
#include "drawing/umVectorCreateState.h"
#include "drawing/umVectorDeleteState.h"
#include "drawing/vcCadDocument.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadPolyline.h"
#include "drawing/vcSelectionList.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdLineSpan.h"
#include "geometry/geVector2.h"
#include "platform/fw/fwObject.h"
#include "util/utUnits.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kDegToRad = 0.017453292519943295;

// Hands the state over to the host's undo callback; without one the state is deleted here, so
// callers do not free it themselves.
bool Record(const fmShapeHost& host, umUndoRedoState* state)
{
    if (host.addUndo)
        return host.addUndo(state);
    delete state;
    return false;
}

double Dist2(const gePoint2& a, const gePoint2& b)
{
    return (b - a).LengthSq();
}

// The start points of the spans.
std::vector<gePoint2> SpanStarts(const vdContour& c)
{
    std::vector<gePoint2> out;
    for (POSITION pos = c.GetHeadPosition(); pos;)
        out.push_back(vdContour::GetNext(pos)->StartPoint2D());
    return out;
}

std::vector<const vdSpan*> Spans(const vdContour& c)
{
    std::vector<const vdSpan*> out;
    for (POSITION pos = c.GetHeadPosition(); pos;)
        out.push_back(vdContour::GetNext(pos));
    return out;
}

const vdArcSpan* AsArc(const vdSpan* s)
{
    return s && s->IsArcType() ? fwDynamicCast<vdArcSpan>(s) : nullptr;
}

const vdBezierSpan* AsBezier(const vdSpan* s)
{
    return s && s->IsBezierType() ? fwDynamicCast<vdBezierSpan>(s) : nullptr;
}

// A line span from the contour's end, zero-length ones included (the rounded rectangle's recogniser counts on
// all eight spans).
bool AppendRawLine(vdContour& c, const gePoint2& to)
{
    const gePoint3 from = c.EndPoint3D();
    auto s = std::make_unique<vdLineSpan>(gePoint3(from.x, from.y, 0.0), gePoint3(to.x, to.y, 0.0), NormalLine);
    // Ownership passes only when the append succeeds; a refused span is still held by the
    // unique_ptr and deleted on return.
    if (!c.AppendSpan(s.get()))
        return false;
    s.release();
    return true;
}

bool AppendRawArc(vdContour& c, const gePoint2& to, double bulge)
{
    const gePoint3 from = c.EndPoint3D();
    auto s = std::make_unique<vdArcSpan>(gePoint3(from.x, from.y, 0.0), gePoint3(to.x, to.y, 0.0), bulge, Arc);
    if (!c.AppendSpan(s.get()))
        return false;
    s.release();
    return true;
}

} // namespace

double fmUnitsTolerance()
{
    return InMM() ? 0.001 : 0.00004;
}

vcCadLayer* fmVisibleActiveLayer(vcCadDocument* doc)
{
    vcCadLayerManager* layers = doc ? doc->GetLayerManager() : nullptr;
    vcCadLayer* layer = layers ? layers->GetActiveLayer() : nullptr;
    if (layer && !layer->IsVisible())
        layer->SetVisible(true); // announces the change
    return layer;
}

bool fmAddNewShape(const fmShapeHost& host, vcCadContour* shape, int undoText, bool select)
{
    std::unique_ptr<vcCadContour> owned(shape);
    vcCadLayer* layer = fmVisibleActiveLayer(host.doc);
    if (!owned || !layer)
        return false;
    if (!layer->AddObject(owned.get(), true))
        return false;
    // The layer owns the shape from here on; the undo state and the selection get the plain
    // pointer.
    vcCadContour* added = owned.release();
    Record(host, new umVectorCreateState(undoText, added));
    if (select) {
        if (vcSelectionList* sel = host.doc->GetSelection()) {
            sel->Clear();
            sel->Add(added, true, false);
        }
    }
    host.doc->RedrawViews(true);
    return true;
}

bool fmReplaceShape(const fmShapeHost& host, vcCadObject* old, vcCadContour* shape)
{
    std::unique_ptr<vcCadContour> owned(shape);
    vcCadLayerManager* layers = host.doc ? host.doc->GetLayerManager() : nullptr;
    if (!owned || !old || !layers)
        return false;
    // Everything taken from the old object, its layer id included, is read before it is deleted
    // further down.
    owned->CopyAttributes(old);
    owned->SetId(old->GetId());
    owned->SetSheetIndex(old->GetSheetIndex());
    vcCadLayer* layer = layers->GetLayerWithId(old->GetLayerId());
    if (!layer)
        layer = layers->GetActiveLayer();
    if (!layer)
        return false;
    if (!layer->IsVisible())
        layer->SetVisible(true);
    // Emptied first so that the selection does not keep a pointer to the object deleted below.
    if (vcSelectionList* sel = host.doc->GetSelection())
        sel->Clear();
    // The true and false batch states bracket the deletion and the creation, which makes them one
    // undo step. The delete state is made while the old object is still alive and on its layer.
    Record(host, new umBatchUndoRedoState(kUndoEditShape, true));
    Record(host, new umVectorDeleteState(kUndoEditShape, old));
    layers->RemoveObject(old);
    delete old;
    vcCadContour* added = owned.get();
    layer->AddObject(owned.release(), false); // keeps the old shape's sheet
    Record(host, new umVectorCreateState(kUndoEditShape, added));
    Record(host, new umBatchUndoRedoState(kUndoEditShape, false));
    if (vcSelectionList* sel = host.doc->GetSelection())
        sel->Add(added, true, false);
    host.doc->RedrawViews(true);
    return true;
}

// --- rectangle and ellipse -----------------------------------------------------------------------------------

vcCadPolyline* CreateRectangleObject(double width, double height, const gePoint2& lowerLeft, double radius)
{
    // The negated comparisons turn away NaN as well as zero and negative sizes.
    if (!(width > 0.0) || !(height > 0.0) || lowerLeft.IsInvalid())
        return nullptr;
    double r = radius;
    // For a 100 by 20 rectangle a radius of 12 exceeds half the height and becomes 0, while 10
    // passes and leaves the two upright sides with zero length.
    if (r != 0.0 && std::fabs(r) > width / 2.0)
        r = 0.0;
    if (r != 0.0 && std::fabs(r) > height / 2.0)
        r = 0.0;
    const double x0 = lowerLeft.x;
    const double y0 = lowerLeft.y;
    const double w = width;
    const double h = height;
    auto contour = std::make_unique<vdContour>(-1, fmUnitsTolerance());
    if (r == 0.0) {
        // Square corners: through the polyline's own point appending, as the tool draws them.
        auto rect = std::make_unique<vcCadPolyline>(contour.release());
        for (const gePoint2& p : {gePoint2(x0, y0), gePoint2(x0 + w, y0), gePoint2(x0 + w, y0 + h),
                                  gePoint2(x0, y0 + h), gePoint2(x0, y0)})
            if (!rect->AddPoint(p))
                return nullptr;
        return rect.release();
    }
    const double a = std::fabs(r);
    // A positive bulge makes the corners of this counter-clockwise outline curve outward; the
    // negative one cuts them inward.
    const double b = r > 0.0 ? kQuarterBulge : -kQuarterBulge;
    {
        // An empty contour has no end point to continue from, so the first arc, from the left side
        // down to the bottom side, is given its own start.
        auto s = std::make_unique<vdArcSpan>(gePoint3(x0, y0 + a, 0.0), gePoint3(x0 + a, y0, 0.0), b, Arc);
        if (!contour->AppendSpan(s.get()))
            return nullptr;
        s.release();
    }
    // Each helper continues from the current end, so the order is fixed; the chain stops at the
    // first refusal, and the last line returns to the first arc's start.
    const bool ok = AppendRawLine(*contour, gePoint2(x0 + w - a, y0)) &&
                    AppendRawArc(*contour, gePoint2(x0 + w, y0 + a), b) &&
                    AppendRawLine(*contour, gePoint2(x0 + w, y0 + h - a)) &&
                    AppendRawArc(*contour, gePoint2(x0 + w - a, y0 + h), b) &&
                    AppendRawLine(*contour, gePoint2(x0 + a, y0 + h)) &&
                    AppendRawArc(*contour, gePoint2(x0, y0 + h - a), b) &&
                    AppendRawLine(*contour, gePoint2(x0, y0 + a));
    if (!ok)
        return nullptr;
    return new vcCadPolyline(contour.release());
}

vcCadContour* CreateEllipseObject(double width, double height, const gePoint2& lowerLeft)
{
    if (!(width > 0.0) || !(height > 0.0) || lowerLeft.IsInvalid())
        return nullptr;
    const gePoint2 c(lowerLeft.x + width / 2.0, lowerLeft.y + height / 2.0);
    // The curve runs level at the bottom and top nodes and upright at the right and left ones, so
    // u serves the former and v the latter. A width of 40 gives u a length of about 11.05.
    const geVector2 u(kEllipseHandle * width, 0.0);
    const geVector2 v(0.0, kEllipseHandle * height);
    const gePoint2 bottom(c.x, c.y - height / 2.0);
    const gePoint2 right(c.x + width / 2.0, c.y);
    const gePoint2 top(c.x, c.y + height / 2.0);
    const gePoint2 left(c.x - width / 2.0, c.y);
    auto contour = std::make_unique<vdContour>(-1, fmUnitsTolerance());
    const bool ok = contour->AppendBezier(bottom, right, bottom + u, right - v) &&
                    contour->AppendBezier(right, top, right + v, top + u) &&
                    contour->AppendBezier(top, left, top - u, left + v) &&
                    contour->AppendBezier(left, bottom, left - v, bottom - u);
    if (!ok)
        return nullptr;
    return new vcCadContour(contour.release());
}

bool IsRectangleContour(const vdContour* contour, double* signedRadius)
{
    if (signedRadius)
        *signedRadius = 0.0;
    if (!contour || contour->IsEmpty())
        return false;
    const double t = contour->GetTolerance();
    const std::vector<const vdSpan*> spans = Spans(*contour);
    if (spans.size() == 4) {
        for (const vdSpan* s : spans)
            if (!s->IsLineType())
                return false;
        const std::vector<gePoint2> p = SpanStarts(*contour);
        const double d1 = Dist2(p[0], p[2]);
        const double d2 = Dist2(p[1], p[3]);
        if (std::fabs(d1 - d2) > 4.0 * t * t)
            return false;
        // The outline may begin at any corner and run either way, so the level side is the first
        // one or the one that ends at the start.
        return std::fabs(p[0].y - p[1].y) <= t || std::fabs(p[0].y - p[3].y) <= t;
    }
    if (spans.size() != 8)
        return false;
    std::vector<const vdArcSpan*> arcs;
    std::vector<const vdSpan*> lines;
    for (const vdSpan* s : spans) {
        if (const vdArcSpan* a = AsArc(s))
            arcs.push_back(a);
        else if (s->IsLineType())
            lines.push_back(s);
    }
    if (arcs.size() != 4 || lines.size() != 4)
        return false;
    const double chord = arcs[0]->ChordLength();
    // The first arc sets the pattern; comparing the signed bulges rejects a mix of rounded and
    // inverted corners.
    const double bulge = arcs[0]->Bulge();
    for (const vdArcSpan* a : arcs)
        if (std::fabs(a->ChordLength() - chord) > t || std::fabs(a->Bulge() - bulge) > 0.00001)
            return false;
    if (std::fabs(lines[0]->ChordLength() - lines[2]->ChordLength()) > t ||
        std::fabs(lines[1]->ChordLength() - lines[3]->ChordLength()) > t)
        return false;
    for (const vdSpan* l : lines) {
        const gePoint2 s = l->StartPoint2D();
        const gePoint2 e = l->EndPoint2D();
        // A zero-length side, left by a radius of exactly half a side, passes this test.
        if (std::fabs(s.x - e.x) > t && std::fabs(s.y - e.y) > t)
            return false;
    }
    if (signedRadius) {
        // The arc's bulge carries the sign: CreateRectangleObject gives outward corners a positive
        // one and inverted corners a negative one.
        const double r = arcs[0]->RadiusAndCentre(nullptr);
        *signedRadius = bulge < 0.0 ? -r : r;
    }
    return true;
}

bool IsEllipseContour(const vdContour* contour)
{
    if (!contour || contour->Count() != 4)
        return false;
    const double t = contour->GetTolerance();
    std::vector<const vdBezierSpan*> b;
    for (const vdSpan* s : Spans(*contour)) {
        const vdBezierSpan* z = AsBezier(s);
        if (!z)
            return false;
        b.push_back(z);
    }
    const std::vector<gePoint2> p = SpanStarts(*contour);
    // Neighbouring nodes form a rhombus; its opposite sides are compared as squares of their
    // lengths.
    if (std::fabs(Dist2(p[0], p[1]) - Dist2(p[2], p[3])) > t * t ||
        std::fabs(Dist2(p[1], p[2]) - Dist2(p[3], p[0])) > t * t)
        return false;
    auto share = [t](const gePoint2& a, const gePoint2& c) {
        return std::fabs(a.x - c.x) <= t || std::fabs(a.y - c.y) <= t;
    };
    if (!share(p[0], p[2]) || !share(p[1], p[3]))
        return false;
    const double across02 = std::sqrt(Dist2(p[0], p[2]));
    const double across13 = std::sqrt(Dist2(p[1], p[3]));
    for (int i = 0; i < 4; ++i) {
        const gePoint2 node = p[size_t(i)];
        // The handle arriving at a node is the second control point of the span before it, counted
        // round the contour, so node 0 looks at span 3. A smooth join needs the two handles equal
        // and opposite, which makes their sum near zero.
        const geVector2 in = b[size_t((i + 3) % 4)]->ControlPoint2() - node;
        const geVector2 out = b[size_t(i)]->ControlPoint1() - node;
        if ((in + out).Length() > t)
            return false;
        // A node's handle runs along the other axis. For 40 wide and 20 high, the bottom node
        // expects 0.27614 times 40, about 11.05, and the right node about 5.52.
        const double across = (i % 2 == 0) ? across13 : across02;
        if (std::fabs(out.Length() - kEllipseHandle * across) > t)
            return false;
    }
    return true;
}

gePoint2 fmRectangleAnchorPoint(const geBox2& box, int anchor)
{
    if (box.IsInvalid())
        return gePoint2();
    const gePoint2 lo = box.BLC();
    const gePoint2 hi = box.TRC();
    switch (anchor) {
    case 0:
        return gePoint2(lo.x, hi.y);
    case 1:
        return hi;
    case 2:
        return gePoint2(hi.x, lo.y);
    case 3:
        return lo;
    case 4:
        return gePoint2((lo.x + hi.x) / 2.0, (lo.y + hi.y) / 2.0);
    default:
        return gePoint2();
    }
}

// Inverse of fmRectangleAnchorPoint, with y pointing up: the centre anchor 4 at (50, 50) and a
// size of 40 by 20 give the corner (30, 40).
gePoint2 fmRectangleCornerFromAnchor(int anchor, double ax, double ay, double width, double height)
{
    switch (anchor) {
    case 0:
        return gePoint2(ax, ay - height);
    case 1:
        return gePoint2(ax - width, ay - height);
    case 2:
        return gePoint2(ax - width, ay);
    case 3:
        return gePoint2(ax, ay);
    case 4:
        return gePoint2(ax - width / 2.0, ay - height / 2.0);
    default:
        return gePoint2(0.0, 0.0);
    }
}

// --- circle, polygon and star --------------------------------------------------------------------------------

vcCadContour* CreateCircleObject(double diameter, const gePoint2& centre)
{
    if (!(diameter > 0.0) || centre.IsInvalid())
        return nullptr;
    vdContour* c = vdContour::CreateCircle(centre.x, centre.y, diameter / 2.0, fmUnitsTolerance(), 0.0);
    if (!c)
        return nullptr;
    return new vcCadContour(c);
}

vcCadContour* CreatePolygonObject(const fmShapeHost& host, const gePoint2& centre, double radius, int sides,
                                  bool add, bool select)
{
    if (!(radius > 0.0) || centre.IsInvalid() || sides < 3 || !host.doc)
        return nullptr;
    auto contour = std::make_unique<vdContour>(-1, fmUnitsTolerance());
    const double step = 360.0 / sides;
    // Half a step past straight down, so that the closing edge lies level at the bottom: six sides
    // start at -60 degrees and go through 0, 60, 120 and 180 to 240.
    double a = 180.0 / sides - 90.0;
    gePoint2 first;
    for (int k = 0; k < sides; ++k, a += step) {
        const gePoint2 p(centre.x + radius * std::cos(a * kDegToRad), centre.y + radius * std::sin(a * kDegToRad));
        if (k == 0) {
            // Kept so that the closing line ends on exactly the same coordinates, free of rounding
            // in the angles.
            first = p;
            contour->AppendPoint(p);
        } else if (!contour->LineTo(p)) {
            return nullptr;
        }
    }
    if (!contour->LineTo(first))
        return nullptr;
    auto* shape = new vcCadContour(contour.release());
    // On failure fmAddNewShape has already deleted the shape. On success with add the document's
    // layer owns it and the returned pointer is only a reference; without add the caller owns it.
    if (add && !fmAddNewShape(host, shape, kUndoCreatePolygon, select))
        return nullptr;
    return shape;
}

vcCadContour* CreateStarObject(const fmShapeHost& host, const gePoint2& centre, double outerRadius,
                               double innerRadius, int points, bool add, bool select)
{
    if (!(outerRadius > 0.0) || !(innerRadius > 0.0) || outerRadius <= innerRadius || centre.IsInvalid() ||
        points < 3 || !host.doc)
        return nullptr;
    // Half a step lies between an inner point and the next outer one. Five points give 36 degrees:
    // the start is at 54, the first tip at 90, the next inner point at 126.
    const double h = 180.0 / points;
    const double step = 360.0 / points;
    auto at = [&centre](double r, double deg) {
        return gePoint2(centre.x + r * std::cos(deg * kDegToRad), centre.y + r * std::sin(deg * kDegToRad));
    };
    auto contour = std::make_unique<vdContour>(-1, fmUnitsTolerance());
    const gePoint2 start = at(innerRadius, 90.0 - h);
    contour->AppendPoint(start);
    double t = 90.0;
    for (int i = 0; i < points; ++i, t += step) {
        if (!contour->LineTo(at(outerRadius, t)))
            return nullptr;
        // The last inner point lands on the start and closes the star.
        if (!contour->LineTo(i + 1 == points ? start : at(innerRadius, t + h)))
            return nullptr;
    }
    auto* shape = new vcCadContour(contour.release());
    if (add && !fmAddNewShape(host, shape, kUndoCreateStar, select))
        return nullptr;
    return shape;
}

bool IsCircleContour(const vdContour* c)
{
    if (!c || c->IsEmpty() || !c->IsClosed())
        return false;
    // A contour that fails the arc test still gets the ellipse test below, since a circle may also
    // be drawn as four Bezier quarters.
    if (c->Count() == 4) {
        bool arcs = true;
        for (const vdSpan* s : Spans(*c)) {
            const vdArcSpan* a = AsArc(s);
            // The absolute value accepts circles running in either direction.
            if (!a || std::fabs(std::fabs(a->Bulge()) - kQuarterBulge) > 0.001) {
                arcs = false;
                break;
            }
        }
        if (arcs) {
            const std::vector<gePoint2> p = SpanStarts(*c);
            const double t = c->GetTolerance();
            const double limit = 4.0 * t * t;
            if (std::fabs(Dist2(p[0], p[2]) - Dist2(p[1], p[3])) <= limit &&
                std::fabs(Dist2(p[0], p[1]) - Dist2(p[1], p[2])) <= limit)
                return true;
        }
    }
    if (!IsEllipseContour(c))
        return false;
    const geBox2 box = c->BoundingBox2D();
    // Width and height are compared by the job's unit tolerance, not by the contour's own.
    return std::fabs(box.XLength() - box.YLength()) < fmUnitsTolerance();
}

bool IsCircleObject(vcCadObject* obj)
{
    return obj && IsCircleContour(obj->GetContour());
}
