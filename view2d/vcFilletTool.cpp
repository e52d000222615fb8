/*
 * Rounds or relieves the corner between two straight spans of a contour, or turns an arc between
 * two lines back into a sharp corner. A click reads radius and type from the form on show;
 * FilletAt then finds the corner with FindCorner, builds the new spans with ComputeFillet and
 * splices them in through Replace. Where no corner is near, it tries RemoveFillet instead. Mouse
 * moves go through CursorAt, which uses the same searches and fit test but changes nothing. The
 * tool keeps no state of its own between events.
 */
#include "view2d/vcFilletTool.h"

#include "drawing/umVectorModifyState.h"
#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadContour.h"
#include "drawing/vcCadContourHitInfo.h"
#include "geometry/geFunctions.h"
#include "geometry/vdArcSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdGeomUtils.h"
#include "geometry/vdLineSpan.h"
#include "view2d/vcCadShapeTools.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcDrawingForm.h"
#include "view2d/vcLayerWalk.h"
#include "view2d/vcViewDocument.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kMinSetBack = 1e-7;   // a set-back or a line length below this is none
constexpr double kHalfParameter = 0.5; // a hit before the middle of a line is a hit on its start node
constexpr uint32_t kCornerFlags = vcCadObject::kStateVisible | vcCadObject::kStateSnap;

// The span before and after the one at pos, around the end of a closed contour; null past an open one's ends.
vdSpan* SpanBefore(const vdContour& c, POSITION pos)
{
    if (pos == c.GetHeadPosition())
        return c.IsClosed() ? c.GetLastSpan() : nullptr;
    POSITION p = pos;
    vdContour::GetPrev(p);
    return p ? vdContour::GetAt(p) : nullptr;
}

vdSpan* SpanAfter(const vdContour& c, POSITION pos)
{
    if (pos == c.GetTailPosition())
        return c.IsClosed() ? c.GetFirstSpan() : nullptr;
    POSITION p = pos;
    vdContour::GetNext(p);
    return p ? vdContour::GetAt(p) : nullptr;
}

// Null counts as no line, so the neighbour found past an open contour's end can be passed in
// unchecked.
bool IsPlainLine(const vdSpan* s)
{
    return s && s->Type() == NormalLine;
}

// The contour hit left by the query, when its object is a contour that the drawing still holds and that has
// more than one span.
vcCadContourHitInfo* ContourHit(vcCadLayerManager* layers, const vCursorHitQuery& query)
{
    auto* hit = fwDynamicCast<vcCadContourHitInfo>(query.result);
    if (!hit || !hit->m_contour || !hit->m_spanPosition)
        return nullptr;
    if (layers->FindObjectWithId(hit->m_contour->GetId()) != hit->m_contour)
        return nullptr;
    const vdContour* c = hit->m_contour->GetContourConst();
    return c && c->Count() > 1 ? hit : nullptr;
}

// A negative distance steps back against d. The height is the z passed in, not that of the
// starting point.
gePoint3 Along(const gePoint3& from, const geVector2& d, double distance, double z)
{
    return gePoint3(from.x + d.x * distance, from.y + d.y * distance, z);
}

} // namespace

vcFilletTool::vcFilletTool(vcViewDocument* doc) : vcCadTool(QStringLiteral("vcFilletTool"), doc)
{
    // The tool takes part in snapping by name only: its clicks use the raw cursor point.
    SetSnapping(true);
}

// The dog-bone factor is the square root of 2: a form radius of 3 gives 4.243. At a square corner
// the set-back is then also 4.243 and the cut points lie 6 apart, so the half circle FilletAt puts
// between them has the form's radius of 3.
double vcFilletTool::ToolRadius(double formRadius, int type)
{
    return type == kDogBone ? std::sqrt(formRadius * formRadius * 0.5) * 2.0 : formRadius;
}

// The tolerance in the job's units, used both as the allowance when a set-back hardly fits and as
// the length below which no line piece is made.
double vcFilletTool::Slack() const
{
    return GetDocument() && !GetDocument()->InMM() ? 0.00004 : 0.001;
}

bool vcFilletTool::FindCorner(vcCadViewFrame* view, const gePoint2& p, int type, double, Corner* out) const
{
    // Only the side is reset up front; the object and its two spans are written on success alone,
    // so they may be read only after a true result.
    if (out)
        out->side = kNoSide;
    vcCadLayerManager* layers = GetLayerManager();
    if (!layers)
        return false;
    const double pick = vcDrawTool::PickDistance(view);
    return vcForEachVisibleObject(layers, kCornerFlags, [&](vcCadLayer*, vcCadObject* obj) {
        vCursorHitQuery query(view, p, pick, vCursorHitQuery::kTestNodes);
        bool found = obj->HitTest(&query);
        // Nodes are tried first. Only the T-bone also accepts a hit along a line, because there
        // the line pointed at decides which one is cut.
        if (!found && type == kTBone) {
            query.test = vCursorHitQuery::kTestSpans;
            found = obj->HitTest(&query);
        }
        vcCadContourHitInfo* hit = found ? ContourHit(layers, query) : nullptr;
        if (!hit)
            return false;
        const vdContour& c = *hit->m_contour->GetContourConst();
        vdSpan* h = vdContour::GetAt(hit->m_spanPosition);
        if (!IsPlainLine(h))
            return false;
        vdSpan* a = nullptr;
        vdSpan* b = nullptr;
        // Finds the two spans that meet at the nearer end of the line hit. At parameter 0.2 the
        // corner is its start, so the line is the outgoing span b; at 0.8 it is the end, and the
        // line is the incoming span a.
        if (hit->m_parameter < kHalfParameter) {
            a = SpanBefore(c, hit->m_spanPosition);
            b = h;
        } else {
            a = h;
            b = SpanAfter(c, hit->m_spanPosition);
        }
        if (!IsPlainLine(a) || !IsPlainLine(b) || a == b)
            return false;
        if (out) {
            out->object = hit->m_contour;
            out->a = a;
            out->b = b;
            // A hit on the node itself leaves the side open, and ComputeFillet then makes the
            // choice.
            if (type == kTBone && hit->m_kind == vCursorHitInfo::kSpan)
                out->side = h == a ? kIncoming : kOutgoing;
        }
        return true;
    });
}

// The radius is the tool's, with the dog-bone factor already in it. For r = 2 at a square corner
// the arc's centre lies c = 2.828 from the corner along the bisector m, and the set-back w is 2,
// or 4 for a T-bone.
bool vcFilletTool::ComputeFillet(double r, const vdSpan* a, const vdSpan* b, int type, int side, double t,
                                 Fillet* out)
{
    if (!(r > 0.0) || !std::isfinite(r) || !a || !b)
        return false;
    const geVector2 dA = a->EndVector(true);
    const geVector2 dB = b->StartVector(true);
    double theta = AngleCCWBetween(dA, dB);
    // Spans that double back or run straight on have no corner to work on. Angles above pi are
    // folded back below, so left and right turns give the same lengths.
    if (theta <= 0.0 || theta == std::numbers::pi)
        return false;
    if (theta > std::numbers::pi)
        theta = 2.0 * std::numbers::pi - theta;
    geVector2 m(dB.x - dA.x, dB.y - dA.y);
    m.Normalize();
    const double c = r / std::sin(theta / 2.0);
    const double w = type == kTBone ? 2.0 * r : r / std::tan(theta / 2.0);
    const double lA = a->GetLength(kMinSetBack);
    const double lB = b->GetLength(kMinSetBack);
    if (!(w >= kMinSetBack) || !std::isfinite(w))
        return false;
    const bool fitsA = lA - w >= -t;
    const bool fitsB = lB - w >= -t;
    // A T-bone shortens one line only, so only that one has to be long enough. With no side given
    // the longer line is cut, which fits whenever either does.
    if (type == kTBone) {
        if ((side == kIncoming && !fitsA) || (side == kOutgoing && !fitsB) || (side == kNoSide && !fitsA && !fitsB))
            return false;
    } else if (!fitsA || !fitsB) {
        return false;
    }
    // With no output the call only answers whether the fillet fits, as CursorAt needs.
    if (!out)
        return true;

    const gePoint3 s = a->StartPoint3D();
    const gePoint3 n = a->EndPoint3D();
    const gePoint3 e = b->EndPoint3D();
    // A piece of line shorter than the job's small tolerance is not made.
    const double unitsTol = t;
    auto line = [unitsTol](const gePoint3& from, const gePoint3& to) -> std::unique_ptr<vdSpan> {
        if (from.IsCoincident(to, unitsTol))
            return nullptr;
        return std::make_unique<vdLineSpan>(from, to);
    };
    *out = Fillet{};
    if (type != kTBone) {
        gePoint3 g = Along(n, dA, -w, s.z);
        gePoint3 h = Along(n, dB, w, s.z);
        // A cut point within tolerance of a line's far end takes that end exactly, so the arc
        // joins the neighbouring span without a gap and the line piece drops out. With w = 2 and a
        // line of 1.9995 this happens at a slack of 0.001.
        if (g.IsCoincident(s, unitsTol))
            g = s;
        if (h.IsCoincident(e, unitsTol))
            h = e;
        // The arc's middle point lies at c - r from the corner, 0.828 in the example of r = 2, and
        // makes the arc curve the right way.
        const gePoint2 mid(n.x + (c - r) * m.x, n.y + (c - r) * m.y);
        out->first = line(s, g);
        out->arc = std::make_unique<vdArcSpan>(g, h, mid);
        out->second = line(h, e);
        return true;
    }
    // The T-bone: a half circle of diameter 2r from the cut point back to the corner.
    const bool cutA = side == kIncoming || (side == kNoSide && lA > lB);
    // The bulge's sign follows the side of the incoming line on which the outgoing one ends, so
    // left and right turns give mirrored shapes.
    const double bulge = SideOfPointOnLine(gePoint2(s.x, s.y), gePoint2(n.x, n.y), gePoint2(e.x, e.y)) == -1 ? -1.0 : 1.0;
    if (cutA) {
        const gePoint3 cut = Along(s, dA, lA - w, s.z);
        out->first = line(s, cut);
        out->arc = std::make_unique<vdArcSpan>(cut, n, bulge);
        out->second = line(n, e);
    } else {
        // Measured back from the far end of the outgoing line, so the cut point lies w after the
        // corner; the half circle runs from the corner to it.
        const gePoint3 cut = Along(e, dB, -(lB - w), e.z);
        out->first = line(s, n);
        out->arc = std::make_unique<vdArcSpan>(n, cut, bulge);
        out->second = line(cut, e);
    }
    return true;
}

// Accepts an arc with a straight line on either side whose extensions meet ahead. Neither tangency
// nor the form's radius is checked, so the arc need not have been made by this tool.
bool vcFilletTool::FindFilletArc(vcCadViewFrame* view, const gePoint2& p, FilletArc* out) const
{
    vcCadLayerManager* layers = GetLayerManager();
    if (!layers || !GetDocument())
        return false;
    const geBox2 job = GetDocument()->GetJobBounds();
    // Limits how far away the restored corner may lie, since nearly parallel lines meet very far
    // off. A job of 300 by 200 allows 1000 from the arc's chord.
    const double reach = 2.0 * (job.XLength() + job.YLength());
    const double pick = vcDrawTool::PickDistance(view);
    return vcForEachVisibleObject(layers, kCornerFlags, [&](vcCadLayer*, vcCadObject* obj) {
        vCursorHitQuery query(view, p, pick, vCursorHitQuery::kTestSpans);
        vcCadContourHitInfo* hit = obj->HitTest(&query) ? ContourHit(layers, query) : nullptr;
        if (!hit)
            return false;
        const vdContour& c = *hit->m_contour->GetContourConst();
        vdSpan* z = vdContour::GetAt(hit->m_spanPosition);
        vdSpan* before = SpanBefore(c, hit->m_spanPosition);
        vdSpan* after = SpanAfter(c, hit->m_spanPosition);
        // In a closed contour of one arc and one line, both neighbours are the same span, and
        // there is no corner to restore.
        if (!z || z->Type() != Arc || !IsPlainLine(before) || !IsPlainLine(after) || before == after)
            return false;
        const gePoint2 k = IntersectSegments(before->StartPoint2D(), before->EndPoint2D(), after->StartPoint2D(),
                                             after->EndPoint2D(), /*unbounded=*/true);
        if (k.IsInvalid())
            return false;
        const gePoint2 zs = z->StartPoint2D();
        const gePoint2 ze = z->EndPoint2D();
        const gePoint2 chordMid((zs.x + ze.x) / 2.0, (zs.y + ze.y) / 2.0);
        if (!((k - chordMid).Length() < reach))
            return false;
        // K lies ahead of the incoming line, not behind its start.
        geVector2 toK = k - before->StartPoint2D();
        toK.Normalize();
        const geVector2 d = before->EndVector(true);
        // The sum of the two unit vectors has length 2 when K is ahead and 0 when it is behind, so
        // 1 separates the cases.
        if (!(geVector2(d.x + toK.x, d.y + toK.y).Length() > 1.0))
            return false;
        if (out)
            *out = FilletArc{hit->m_contour, z, before, after, k};
        return true;
    });
}

bool vcFilletTool::Replace(vcCadViewFrame* view, vcCadContour* object, vdSpan* first, vdSpan* last,
                           const vdContour& source)
{
    // The undo state is added while the object still has its old spans.
    if (view)
        view->AddUndoState(new umVectorModifyState(kUndoText, object));
    else if (GetDocument())
        GetDocument()->AddUndoState(new umVectorModifyState(kUndoText, object));
    // The box from before the change is merged with the one after it, so the old outline is
    // repainted as well as the new.
    geBox2 box = object->GetBoundingBox();
    if (!object->ReplaceSpans(first, last, &source))
        return false;
    box.Merge(object->GetBoundingBox());
    if (view)
        view->InvalidateWorldBox(box, 5);
    if (GetDocument())
        GetDocument()->SetModified();
    return true;
}

bool vcFilletTool::RemoveFillet(vcCadViewFrame* view, const gePoint2& p)
{
    FilletArc found;
    if (!FindFilletArc(view, p, &found))
        return false;
    const gePoint3 s = found.before->StartPoint3D();
    const gePoint3 e = found.after->EndPoint3D();
    // The lines are intersected in the plane only, so the corner's height is taken midway between
    // the two outer ends.
    const gePoint3 k(found.corner, (s.z + e.z) / 2.0);
    vdContour lines(-1, found.object->GetContourConst()->GetTolerance());
    lines.AppendSpan(new vdLineSpan(s, k));
    lines.AppendSpan(new vdLineSpan(k, e));
    Replace(view, found.object, found.before, found.after, lines);
    return true;
}

bool vcFilletTool::FilletAt(vcCadViewFrame* view, const gePoint2& p, double radius, int type)
{
    Corner corner;
    // Removal is tried only when no corner is found; a corner whose lines are too short ends the
    // call with false.
    if (!FindCorner(view, p, type, radius, &corner))
        return FindFilletArc(view, p, nullptr) && RemoveFillet(view, p);
    Fillet fillet;
    if (!ComputeFillet(radius, corner.a, corner.b, type, corner.side, Slack(), &fillet))
        return false;
    // The dog-bone keeps the cut points and the arc's direction but becomes a half circle: at a
    // square corner the bulge goes from about 0.414 to 1.
    if (type == kDogBone)
        if (auto* arc = dynamic_cast<vdArcSpan*>(fillet.arc.get()))
            arc->SetBulge(arc->Bulge() < 0.0 ? -1.0 : 1.0);
    vdContour spans(-1, corner.object->GetContourConst()->GetTolerance());
    // A piece is released only once the contour has taken it over; one that is refused is still
    // freed with the fillet. Pieces too short to be made are null and are skipped.
    for (std::unique_ptr<vdSpan>* s : {&fillet.first, &fillet.arc, &fillet.second})
        if (*s && spans.AppendSpan(s->get()))
            s->release();
    return Replace(view, corner.object, corner.a, corner.b, spans);
}

int vcFilletTool::CursorAt(vcCadViewFrame* view, const gePoint2& p, double radius, int type) const
{
    Corner corner;
    // A corner that does not fit falls through to the arc search.
    if (FindCorner(view, p, type, radius, &corner) &&
        ComputeFillet(radius, corner.a, corner.b, type, corner.side, Slack(), nullptr))
        return type == kTBone && corner.side != kNoSide ? kCursorTBoneSide : kCursorCorner;
    return FindFilletArc(view, p, nullptr) ? kCursorFilletArc : kCursorNothing;
}

void vcFilletTool::OnLButtonDown(vcCadViewFrame* view, unsigned, QPoint, gePoint2 world)
{
    vcDrawingForm* form = vcDrawingForm::Shown();
    vcFilletChoice choice;
    // With no form on show, or one of another kind, the click does nothing.
    if (!form || !form->GetFilletChoice(&choice))
        return;
    FilletAt(view, world, choice.radius, choice.type);
}

void vcFilletTool::OnMouseMove(vcCadViewFrame* view, unsigned, QPoint, gePoint2 world)
{
    vcDrawingForm* form = vcDrawingForm::Shown();
    vcFilletChoice choice;
    // The form is read again at each move, so a changed radius or type shows in the cursor at the
    // next one.
    if (!GetDocument() || !form || !form->GetFilletChoice(&choice))
        return;
    const int cursor = CursorAt(view, world, choice.radius, choice.type);
    if (view && view->GetHost())
        view->GetHost()->SetCursor(cursor);
}

void vcFilletTool::OnRButtonUp(vcCadViewFrame*, unsigned, QPoint, gePoint2)
{
    vcCloseDrawingForm(GetDocument());
}
