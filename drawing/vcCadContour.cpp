/*
 * Implements a drawing object that owns one vdContour and a list of toolpath tabs on it, and
 * covers its storage, drawing, hit testing, node editing and joining. Most calls check for a
 * missing or empty contour and then pass the work to the vdContour. Drawing uses a flattened
 * polygon kept between calls; a key of change counts, span count and end points, together with the
 * tolerance, tells whether it still fits. Geometry changes made here must therefore be followed or
 * preceded by an invalidation of the bounds. Tabs are placed by asking each one for its position
 * on a given contour.
 */
#include "drawing/vcCadContour.h"

#include "drawing/vCursorHitQuery.h"
#include "drawing/vcCadContourHitInfo.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadView.h"
#include "drawing/vcContourHandle.h"
#include "drawing/vcReadOwned.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdSpan.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "util/utUnits.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

FW_IMPLEMENT_SERIAL(vcCadContour, vcCadObject, 1)

namespace {

// Both switches are shared by all contours and are not stored in the archive.
bool s_tabDisplay = false;
bool s_startPointDisplay = false;

double Distance(const gePoint2& a, const gePoint2& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Closes the gap from `from` (the end of `path`, leaving along `fromDir`) to `to` (arriving along `toDir`) by
// appending to path: a line (0), a Bezier whose control points lie a third of the gap along the tangents (1), or
// nothing for kind 2, whose ends are moved by the caller. False for another kind or when the span is refused.
bool AppendGapSpan(vdContour& path, const gePoint2& from, const geVector2& fromDir, const gePoint2& to,
                   const geVector2& toDir, int kind)
{
    if (kind == 0)
        return path.AppendLine(from, to, NormalLine);
    if (kind == 1) {
        // A gap of 30 puts each control point 9.999 along its tangent, so the curve leaves and
        // arrives in the direction of its neighbours.
        const double d = 0.3333 * Distance(from, to);
        const gePoint2 cp1(from.x + d * fromDir.x, from.y + d * fromDir.y);
        const gePoint2 cp2(to.x - d * toDir.x, to.y - d * toDir.y);
        return path.AppendBezier(from, to, cp1, cp2);
    }
    // Kind 2 succeeds without appending, which leaves the gap open for the caller to close.
    return kind == 2;
}

} // namespace

vcCadContour::vcCadContour() = default;

// The object takes ownership of the contour; the destructor deletes it.
vcCadContour::vcCadContour(vdContour* contour) : m_contour(contour) {}

vcCadContour::~vcCadContour()
{
    delete m_contour;
    DeleteAllTabs();
}

void vcCadContour::SetTabDisplay(bool on)
{
    s_tabDisplay = on;
}

bool vcCadContour::GetTabDisplay()
{
    return s_tabDisplay;
}

void vcCadContour::SetStartPointDisplay(bool on)
{
    s_startPointDisplay = on;
}

bool vcCadContour::GetStartPointDisplay()
{
    return s_startPointDisplay;
}

double vcCadContour::DrawTolerance(const vcCadView* view)
{
    // Written as a negated comparison so that a NaN scale takes the fallback as well as zero or a
    // negative one.
    if (!view || !(view->GetScale() > 0.0))
        return 0.01;
    // With a pick radius of 4 and a scale of 2 this gives 0.5 drawing units; FineTolerance gives
    // 0.2 for the same view. Zooming in makes the polygon finer.
    return 0.25 * view->GetPickRadius() / view->GetScale();
}

double vcCadContour::FineTolerance(const vcCadView* view)
{
    if (!view || !(view->GetScale() > 0.0))
        return 0.004;
    return 0.1 * view->GetPickRadius() / view->GetScale();
}

vcCadContour::DrawPolygonKey vcCadContour::MakeDrawPolygonKey() const
{
    DrawPolygonKey key;
    key.contour = m_contour;
    // The object's own count does not see edits made directly on the vdContour, so the contour's
    // change count, span count and end points go into the key as well.
    key.modifications = GetModificationCount();
    if (m_contour) {
        key.contourChanges = m_contour->GetChangeCount();
        key.spans = m_contour->Count();
        // An empty contour has no first or last span to ask, so the end points keep their default
        // values.
        if (!m_contour->IsEmpty()) {
            key.start = m_contour->GetFirstSpan()->StartPoint2D();
            key.end = m_contour->GetLastSpan()->EndPoint2D();
        }
    }
    return key;
}

const std::vector<gePoint2>& vcCadContour::GetDrawPolygon(double tolerance) const
{
    const DrawPolygonKey key = MakeDrawPolygonKey();
    // A polygon is reused for tolerances within a factor of two of its own: one made at 0.1 serves
    // 0.05 to 0.2. Small zoom steps then need no new flattening. A stored tolerance of 0 means
    // that nothing can be reused.
    const bool near = m_drawTolerance > 0.0 && tolerance <= 2.0 * m_drawTolerance && tolerance >= 0.5 * m_drawTolerance;
    if (near && key.Same(m_drawKey))
        return m_drawPolygon;
    m_drawKey = key;
    m_drawTolerance = tolerance > 0.0 ? tolerance : 0.0;
    const int n = m_contour ? m_contour->GetPolygonPoints(m_drawPolygon, tolerance) : 0;
    // Callers go by the size of the vector, so it is cut to the number of points returned, and a
    // negative number counts as none.
    m_drawPolygon.resize(size_t(std::max(n, 0)));
    // The reference is to the cache itself, so a later call with another tolerance or a changed
    // contour alters its contents.
    return m_drawPolygon;
}

double vcCadContour::UnitsTolerance()
{
    return InMM() ? 0.001 : 0.00004;
}

// --- archive ---------------------------------------------------------------------------------------------------

void vcCadContour::Serialize(fwArchive& ar)
{
    // The base part comes first in both directions, and the order of the fields after it must be
    // the same for writing and reading.
    vcCadObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kVersion;
        ar.WriteObject(m_contour);
        ar << int32_t(m_tabs.size());
        for (const vcToolpathTab* tab : m_tabs)
            ar.WriteObject(tab);
        return;
    }
    int32_t version = 0;
    ar >> version;
    // The unsigned cast turns a negative version into a very large number, so one comparison
    // refuses both negative and too new versions.
    if (uint32_t(version) > uint32_t(kVersion))
        throw fwTextException("vcCadContour::Serialize - wrong version");
    delete m_contour;
    // Cleared before the read, because the read can throw and the destructor would otherwise
    // delete the old contour a second time.
    m_contour = nullptr;
    m_contour = vcReadOwnedObject<vdContour>(ar, "vcCadContour::Serialize");
    // Old tabs go even when the archive holds none, since they belonged to the contour just
    // replaced.
    DeleteAllTabs();
    // Versions 0 and 1 end after the contour and have no tab list.
    if (version >= 2) {
        int32_t count = 0;
        ar >> count;
        // Every tab reference takes at least two bytes.
        if (count < 0)
            throw fwArchiveException(fwArchiveException::generic, "vcCadContour::Serialize - bad tab count");
        // The count is widened before it is doubled, since twice a large count would not fit in 32
        // bits: 2000000000 tabs ask for 4000000000 bytes.
        ar.CheckAvailable(uint64_t(count) * 2);
        for (int32_t i = 0; i < count; ++i) {
            vcToolpathTab* tab = vcReadOwnedObject<vcToolpathTab>(ar, "vcCadContour::Serialize");
            // A null reference in the list is skipped, so the tabs in memory may be fewer than the
            // stored count.
            if (tab)
                m_tabs.push_back(tab);
        }
    }
    InvalidateBounds();
}

// --- base slots ------------------------------------------------------------------------------------------------

void vcCadContour::InvalidateBounds()
{
    m_drawTolerance = 0.0; // the drawn polygon is made again
    vcCadObject::InvalidateBounds();
    if (m_contour)
        m_contour->InvalidateBoundingBox();
}

// Shared by copies with and without tabs. The target must be fresh, without a contour or tabs,
// because its contour pointer is overwritten and not deleted.
bool vcCadContour::CopyInto(vcCadContour& copy, bool withTabs) const
{
    copy.CopyAttributes(this);
    // Without a contour the attributes alone are copied, and that counts as success.
    if (!m_contour)
        return true;
    copy.m_contour = m_contour->Clone();
    if (!copy.m_contour)
        return false;
    if (withTabs) {
        copy.m_tabs.reserve(m_tabs.size());
        // Each tab is duplicated because both objects delete their own tabs.
        for (const vcToolpathTab* tab : m_tabs)
            copy.m_tabs.push_back(new vcToolpathTab(*tab));
    }
    return true;
}

vcCadObject* vcCadContour::Clone() const
{
    if (!m_contour)
        return nullptr;
    // Running out of memory is reported as null, like a missing contour; the unique pointer
    // deletes the half-made copy.
    try {
        auto copy = std::make_unique<vcCadContour>();
        if (!CopyInto(*copy, true))
            return nullptr;
        return copy.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void vcCadContour::Transform(const geMatrix3& m)
{
    if (!m_contour)
        return;
    // The tabs need no transform of their own, since their positions are worked out from the
    // contour handed to them.
    m_contour->Transform(m);
    IncrementModificationCount();
    InvalidateBounds();
}

void vcCadContour::DrawDragImage(vcCadView* view, const geMatrix3& m, COLORREF colour)
{
    if (!view || !m_contour)
        return;
    view->SetPen(colour, false, false);
    // The view's buffer is reused between drawings and may be longer than this polygon, so the
    // count n must be used and not its size.
    std::vector<gePoint2>& points = view->GetPointBuffer();
    const int n = m_contour->GetPolygonPoints(points, FineTolerance(view));
    // The flattened points are moved instead of the contour, which keeps its place until the drag
    // is finished.
    for (int i = 0; i < n; ++i)
        points[size_t(i)] = m * points[size_t(i)];
    if (n > 0)
        view->DrawPolyline(points.data(), n, true);
    if (!m_tabs.empty() && s_tabDisplay) {
        // The tabs follow the moved contour: they are drawn on a transformed copy.
        std::unique_ptr<vdContour> moved(m_contour->Clone());
        if (moved && moved->Transform(m))
            for (const vcToolpathTab* tab : m_tabs)
                tab->Draw(moved.get(), view, true, true);
    }
}

void vcCadContour::Draw(vcCadView* view, vcCadLayer* layer, vcCadObject* parent)
{
    if (!view || !m_contour)
        return;
    // A contour drawn as part of another object uses the pen that its parent has already chosen.
    if (!parent)
        SelectPen(view, layer);
    // Remembered because the tabs and the start point box may change the pen, and a parent may go
    // on drawing with it afterwards.
    const COLORREF penColour = view->GetPenColour();
    const bool penDotted = view->IsPenDotted();
    const std::vector<gePoint2>& points = GetDrawPolygon(DrawTolerance(view));
    if (!points.empty())
        view->DrawPolyline(points.data(), int(points.size()), false);

    bool drewMore = false;
    if (!m_tabs.empty() && s_tabDisplay) {
        // The parent's selection counts for a contour inside another object, while the start point
        // below follows the contour's own.
        const bool selected = parent ? parent->IsSelected() : IsSelected();
        for (const vcToolpathTab* tab : m_tabs)
            tab->Draw(m_contour, view, false, selected);
        drewMore = true;
    }
    if (s_startPointDisplay && IsSelected()) {
        const gePoint2 start = m_contour->StartPoint2D();
        if (!start.IsInvalid()) {
            view->DrawHandleBox(start, 3, RGB(0, 0, 0), false, true, RGB(0, 220, 0));
            drewMore = true;
        }
    }
    if (parent && drewMore)
        view->SetPen(penColour, penDotted, false);
}

bool vcCadContour::HitTest(vCursorHitQuery* query)
{
    if (!query || !m_contour || m_contour->IsEmpty())
        return false;
    const gePoint2& p = query->point;
    // Squared distances are compared with the squared tolerance, which saves the square roots.
    auto distSq = [&](const gePoint2& q) { return (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y); };
    try {
        // Nodes come before spans: a point near a node is also near its span, and the span test
        // would otherwise hide the node.
        if (query->test & vCursorHitQuery::kTestNodes) {
            const POSITION last = m_contour->GetTailPosition();
            for (POSITION pos = m_contour->GetHeadPosition(); pos;) {
                // GetNext moves pos on to the following span, so the position of the current one
                // is kept for the hit result.
                const POSITION here = pos;
                const vdSpan* span = vdContour::GetNext(pos);
                const gePoint2 start = span->StartPoint2D();
                const bool startHit = distSq(start) < query->toleranceSquared;
                // Each node is the start of a span except the very last point, so the end is
                // tested on the last span alone. It goes before that span's start and wins when
                // both are within tolerance.
                if (here == last) {
                    const gePoint2 end = span->EndPoint2D();
                    if (distSq(end) < query->toleranceSquared) {
                        query->SetResult(
                            new vcCadContourHitInfo(vCursorHitInfo::kNode, this, end, distSq(end), 1.0, here));
                        return true;
                    }
                }
                if (startHit) {
                    query->SetResult(
                        new vcCadContourHitInfo(vCursorHitInfo::kNode, this, start, distSq(start), 0.0, here));
                    return true;
                }
            }
        }
        if (query->test & vCursorHitQuery::kTestSpans) {
            const double accuracy = query->tolerance / 10.0;
            for (POSITION pos = m_contour->GetHeadPosition(); pos;) {
                const POSITION here = pos;
                const vdSpan* span = vdContour::GetNext(pos);
                double t = 0.0;
                gePoint2 nearest;
                const double d = span->ClosestDistSq(p, &t, &nearest, accuracy);
                // The first span within tolerance is reported, in contour order, even if a later
                // one is nearer.
                if (d < query->toleranceSquared) {
                    query->SetResult(new vcCadContourHitInfo(vCursorHitInfo::kSpan, this, nearest, d, t, here));
                    return true;
                }
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return false;
}

bool vcCadContour::HitTestBox(const geBox2& box, bool precise, vcCadView* view)
{
    if (precise && m_contour) {
        std::vector<gePoint2> points;
        const int n = m_contour->GetPolygonPoints(points, FineTolerance(view));
        // One flattened point inside the box is enough; if there is none, the base test decides.
        for (int i = 0; i < n; ++i)
            if (box.IsInside(points[size_t(i)], 0.0))
                return true;
    }
    return vcCadObject::HitTestBox(box, precise, view);
}

bool vcCadContour::CanEditNodes() const
{
    return !GetFlag(kStateLocked);
}

vcHandleList* vcCadContour::CreateHandleList()
{
    if (!m_contour)
        return nullptr;
    // A failed allocation gives null here instead of an exception, the same answer as for a
    // missing contour. The list refers to this contour, and ApplyHandleEdits compares that
    // reference later.
    return new (std::nothrow) vcContourHandleList(this, m_contour);
}

void vcCadContour::DrawHandles(vcCadView* view, vcHandleList* handles, COLORREF colour)
{
    auto* list = fwDynamicCast<vcContourHandleList>(handles);
    if (!view || !list || list->GetObject() != this || !list->ApplyHandles(true))
        return;
    const double tol = view->GetPickRadius() / view->GetScale() / 10.0;
    std::vector<gePoint2>& points = view->GetPointBuffer();
    // The outline comes from the list's working copy and not from m_contour, so the edited shape
    // can be shown before it is applied.
    const int n = list->GetWorkingCopy()->GetPolygonPoints(points, tol);
    if (n <= 0)
        return;
    view->SetPen(colour, false, false);
    view->DrawPolyline(points.data(), n, true);
}

bool vcCadContour::ApplyHandleEdits(vcHandleList* handles)
{
    auto* list = fwDynamicCast<vcContourHandleList>(handles);
    // A list made for another object, or for a contour since replaced by SetContour, is refused.
    // ApplyHandles stands last so that nothing is edited before those checks have passed.
    if (!list || list->GetObject() != this || list->GetContour() != m_contour || !list->ApplyHandles(false))
        return false;
    IncrementModificationCount();
    InvalidateBounds();
    SetStateFlag40(false);
    return true;
}

const vdSnapPoint* vcCadContour::FindSnapPoint(const gePoint2& p, double tolerance, int option1, int option2,
                                               int option3, int option4)
{
    if (!m_contour || m_contour->IsEmpty())
        return nullptr;
    return m_contour->GetSnapPoints().FindNearest(p, tolerance, option1 != 0, option2 != 0, option3 != 0, option4 != 0);
}

void vcCadContour::CalculateBoundingBox()
{
    // Reset first, so an object without a contour ends up with an invalid box and not with an old
    // one.
    m_boundingBox.SetInvalid();
    if (m_contour)
        m_boundingBox = m_contour->BoundingBox2D();
}

int vcCadContour::Polygonize(std::vector<gePoint2>& points, double tolerance) const
{
    // The points are left untouched in this case, so callers must go by the returned count.
    if (!m_contour || m_contour->IsSinglePoint())
        return 0;
    return m_contour->GetPolygonPoints(points, tolerance);
}

// --- queries ---------------------------------------------------------------------------------------------------

bool vcCadContour::IsEmpty() const
{
    return !m_contour || m_contour->IsEmpty();
}

bool vcCadContour::IsClosed() const
{
    // A missing contour counts as closed, so code that needs a real closed contour has to check
    // IsEmpty as well.
    return !m_contour || m_contour->IsClosed();
}

bool vcCadContour::IsSinglePoint() const
{
    return m_contour && m_contour->IsSinglePoint();
}

int vcCadContour::GetSpanCount() const
{
    return m_contour ? m_contour->Count() : 0;
}

double vcCadContour::GetLength() const
{
    return m_contour ? m_contour->Length() : 0.0;
}

gePoint2 vcCadContour::GetStartPoint() const
{
    return IsEmpty() ? gePoint2().SetInvalid() : m_contour->StartPoint2D();
}

gePoint2 vcCadContour::GetEndPoint() const
{
    return IsEmpty() ? gePoint2().SetInvalid() : m_contour->EndPoint2D();
}

bool vcCadContour::ContainsSpan(const vdSpan* span) const
{
    // The span editing calls use this as their guard: a null span or one from another contour is
    // turned away before anything changes.
    return m_contour && span && m_contour->Find(span) != nullptr;
}

void vcCadContour::SetContour(vdContour* contour)
{
    // Passing the contour already held is allowed and merely invalidates the bounds; any other
    // pointer, null included, replaces and deletes the old one. Ownership passes to this object.
    // The tabs are kept.
    if (contour != m_contour)
        delete m_contour;
    m_contour = contour;
    InvalidateBounds(); // drops the drawn polygon too: a new contour may sit where the old one was
}

vdContour* vcCadContour::ReleaseContour()
{
    // Ownership passes to the caller, and this object counts as empty until SetContour is called.
    // The tabs remain in the list.
    vdContour* c = m_contour;
    m_contour = nullptr;
    m_drawTolerance = 0.0;
    vcCadObject::InvalidateBounds();
    return c;
}

// --- node editing ----------------------------------------------------------------------------------------------

bool vcCadContour::ConvertSpanToBezier(vdSpan* span)
{
    if (!ContainsSpan(span))
        return false;
    vcCadObject::InvalidateBounds();
    return m_contour->ConvertSpanToBezier(span) != nullptr;
}

bool vcCadContour::ConvertSpanToLine(vdSpan* span)
{
    if (!ContainsSpan(span))
        return false;
    vcCadObject::InvalidateBounds();
    return m_contour->ConvertSpanToLine(span);
}

bool vcCadContour::ConvertSpanToArc(vdSpan* span)
{
    if (!ContainsSpan(span))
        return false;
    vcCadObject::InvalidateBounds();
    return m_contour->ConvertSpanToArc(span);
}

bool vcCadContour::RemoveLastSpan()
{
    if (IsEmpty())
        return false;
    InvalidateBounds();
    return m_contour->DeleteTail();
}

bool vcCadContour::Close(double tolerance)
{
    if (!m_contour)
        return false;
    InvalidateBounds();
    return m_contour->Close(tolerance);
}

bool vcCadContour::ReplaceSpans(vdSpan* first, vdSpan* last, const vdContour* source)
{
    if (!ContainsSpan(first) || !ContainsSpan(last) || !source)
        return false;
    // The clone is what goes into this contour, so the caller keeps the source. A failed clone
    // returns before anything is changed.
    vdContour* copy = source->Clone();
    if (!copy)
        return false;
    InvalidateBounds();
    const bool ok = m_contour->ReplaceSpansWithContour(first, last, copy);
    return ok;
}

vcCadContour* vcCadContour::BreakAtSpan(vdSpan* span, bool deleteSpan, vcCadLayerManager* layers)
{
    if (IsEmpty() || !ContainsSpan(span))
        return nullptr;
    // Making the span the first one sends a closed contour to the end of this method: no second
    // piece arises, and with deleteSpan the loop is opened by removing its head.
    if (m_contour->IsClosed())
        m_contour->SetStartSpan(span);
    InvalidateBounds();
    if (span != m_contour->GetFirstSpan()) {
        std::unique_ptr<vdContour> rest(m_contour->SplitAtSpan(span, deleteSpan));
        if (!rest)
            return nullptr;
        auto piece = std::make_unique<vcCadContour>(rest.release());
        // The split-off part becomes an object of its own and takes over the attributes of this
        // one.
        piece->CopyAttributes(this);
        if (layers) {
            vcCadLayer* layer = layers->GetLayerWithId(GetLayerId());
            // The piece goes to the layer of this object, or to the active layer if that one
            // cannot be found.
            if (!layer)
                layer = layers->GetActiveLayer();
            // The unique pointer gives the piece up after the layer has accepted it; a refused
            // piece is deleted.
            if (layer && layer->AddObject(piece.get(), true))
                return piece.release();
            return nullptr;
        }
        return piece.release();
    }
    // Breaking at the first span leaves nothing in front of it to separate, so null here does not
    // mean failure.
    if (deleteSpan)
        m_contour->DeleteHead();
    return nullptr;
}

// --- joining ---------------------------------------------------------------------------------------------------

vcCadContour* vcCadContour::CreateJoinedCopy(const vcCadContour* other, bool reverseFirst, bool secondInOrder,
                                             int kind) const
{
    // Both contours need free ends, so empty and closed ones are refused, and so is joining a
    // contour to itself.
    if (!other || other == this || IsEmpty() || other->IsEmpty() || IsClosed() || other->IsClosed())
        return nullptr;
    if (kind < 0 || kind > 2)
        return nullptr;
    // All the work is done on clones, so both originals stay as they are whether the join succeeds
    // or not.
    std::unique_ptr<vdContour> first(m_contour->Clone());
    std::unique_ptr<vdContour> second(other->m_contour->Clone());
    if (!first || !second)
        return nullptr;
    if (reverseFirst && !first->Reverse())
        return nullptr;
    // The join runs from the end of the first to the start of the second. Take a line from (0,0)
    // to (10,0) and one from (30,0) to (20,0): with secondInOrder false the second is turned round
    // to start at (20,0), and kind 0 fills the gap with a line from (10,0) to (20,0).
    if (!secondInOrder && !second->Reverse())
        return nullptr;
    const gePoint2 end = first->EndPoint2D();
    const gePoint2 start = second->StartPoint2D();
    // The tolerance of this contour decides, not that of the other; a smaller gap gets no span.
    if (Distance(end, start) > m_contour->GetTolerance()) {
        if (!AppendGapSpan(*first, end, first->GetLastSpan()->EndVector(true), start,
                           second->GetFirstSpan()->StartVector(true), kind))
            return nullptr;
    }
    // The remaining gap (none, or the whole gap for kind 2) closes at its mid point.
    if (!first->AppendContour(second.get()))
        return nullptr;
    second.release(); // deleted by AppendContour
    // The new object gets the geometry alone, without the attributes or tabs of either source.
    return new vcCadContour(first.release());
}

vcCadContour* vcCadContour::CreateClosedCopy(int kind) const
{
    if (IsEmpty() || IsClosed() || m_contour->Count() < 2)
        return nullptr;
    if (kind < 0 || kind > 2)
        return nullptr;
    std::unique_ptr<vdContour> copy(m_contour->Clone());
    if (!copy)
        return nullptr;
    const double tol = m_contour->GetTolerance();
    const gePoint2 end = copy->EndPoint2D();
    const gePoint2 start = copy->StartPoint2D();
    if (Distance(end, start) > tol) {
        if (kind == 2) {
            const gePoint3 e = copy->GetLastSpan()->EndPoint3D();
            const gePoint3 s = copy->GetFirstSpan()->StartPoint3D();
            // Both ends meet halfway, z included: an end at (10,0,0) and a start at (0,0,2) both
            // move to (5,0,1).
            const gePoint3 mid((e.x + s.x) / 2, (e.y + s.y) / 2, (e.z + s.z) / 2);
            copy->GetLastSpan()->SetEndPoint3D(mid);
            copy->GetFirstSpan()->SetStartPoint3D(mid);
            // The spans were changed directly, behind the contour's back, so its stored box has to
            // be dropped here.
            copy->InvalidateBoundingBox();
        } else if (!AppendGapSpan(*copy, end, copy->GetLastSpan()->EndVector(true), start,
                                  copy->GetFirstSpan()->StartVector(true), kind)) {
            return nullptr;
        }
    }
    // Cleared before Close, since the clone may have brought a forced-open mark from the original.
    copy->SetForcedOpen(false);
    copy->Close(tol);
    return new vcCadContour(copy.release());
}

// --- tabs ------------------------------------------------------------------------------------------------------

vcToolpathTab* vcCadContour::AddTabAt(const gePoint2& p)
{
    if (IsEmpty() || p.IsInvalid())
        return nullptr;
    auto tab = std::make_unique<vcToolpathTab>(m_contour, p);
    if (tab->IsInvalid())
        return nullptr;
    // The list takes the pointer before the unique pointer lets go, so the tab is not lost if the
    // list cannot grow. The contour owns the returned tab; remove it through DeleteTab.
    m_tabs.push_back(tab.get());
    return tab.release();
}

bool vcCadContour::AddEvenlySpacedTabs(double spacing, int minCount, int maxCount, bool fromStart)
{
    // The old tabs are gone even when the call then returns false for an open or empty contour.
    DeleteAllTabs();
    if (IsEmpty() || !m_contour->IsClosed())
        return false;
    const double length = m_contour->Length();
    if (!(length > 0.0))
        return false;
    int count = 0;
    // Without a usable spacing the number of tabs is minCount, and maxCount is not looked at.
    if (!(spacing > 0.0)) {
        count = minCount;
        if (minCount < 1)
            return true;
    } else {
        // Rounded to the nearest whole number, so the real distance differs a little from the one
        // asked for: length 100 with spacing 30 gives 3 tabs, 33.33 apart.
        count = int(length / spacing + 0.5);
        if (count < minCount)
            count = minCount;
        // Applied after the minimum, so the maximum wins when the two conflict. Zero or less means
        // no upper limit.
        if (maxCount > 0 && maxCount < count)
            count = maxCount;
    }
    // Nothing to place: no step to take.
    if (count <= 0)
        return true;
    const double step = length / count;
    vdContourCarriage position(0, 0.0);
    // Starting half a step in keeps tabs off the start point: in the example of 3 tabs on length
    // 100 they lie at 16.67, 50 and 83.33.
    if (!fromStart)
        position.Move(m_contour, step / 2.0);
    for (int i = 0; i < count; ++i) {
        // Tabs placed before this point stay in the list although the call reports false.
        if (position.IsInvalid())
            return false;
        m_tabs.push_back(new vcToolpathTab(position));
        position.Move(m_contour, step);
    }
    return true;
}

vcToolpathTab* vcCadContour::FindTabNear(const gePoint2& p, double maxDistance) const
{
    if (p.IsInvalid() || !(maxDistance > 0.0) || IsEmpty() || m_tabs.empty())
        return nullptr;
    vcToolpathTab* best = nullptr;
    double bestDistance = 0.0;
    for (vcToolpathTab* tab : m_tabs) {
        const gePoint2 at = tab->Position(m_contour);
        if (at.IsInvalid())
            continue;
        const double d = Distance(at, p);
        // The limit itself still counts as near, and of two equally distant tabs the earlier one
        // in the list is kept.
        if (d <= maxDistance && (!best || d < bestDistance)) {
            best = tab;
            bestDistance = d;
        }
    }
    return best;
}

bool vcCadContour::DeleteTab(vcToolpathTab* tab)
{
    for (auto it = m_tabs.begin(); it != m_tabs.end(); ++it) {
        // The tab is deleted after it has been found in this list, so a pointer from another
        // contour does no harm and gives false. The loop must end here because erase invalidates
        // the iterator.
        if (*it == tab) {
            delete tab;
            m_tabs.erase(it);
            return true;
        }
    }
    return false;
}

void vcCadContour::DeleteAllTabs()
{
    for (vcToolpathTab* tab : m_tabs)
        delete tab;
    // The pointers are dangling after the loop, so the list must be emptied before it is used
    // again.
    m_tabs.clear();
}

bool vcCadContour::CopyTabsTo(vdContour* target, double offset, double length, double thickness, int zMoves) const
{
    // Having nothing to copy counts as success and is tested before the target, which may then
    // even be null.
    if (m_tabs.empty() || !m_contour)
        return true;
    if (!target || target->IsEmpty() || !(length > 0.0) || !(thickness > 0.0))
        return false;
    // The radius grows with the offset and exceeds it: an offset of 3 gives 5.7. For a zero or
    // negative offset it is a tenth of the thickness instead, 0.2 for a thickness of 2, so it
    // stays above zero.
    const double radius = offset < 0.000001 ? 0.1 * thickness : 1.9 * offset;
    for (const vcToolpathTab* tab : m_tabs) {
        const gePoint2 at = tab->Position(m_contour);
        if (!at.IsInvalid())
            target->CreateTab(at, length, thickness, zMoves != 0, radius);
    }
    // Called once after the loop, when the tabs have been handed to the target.
    target->AddZMovesToTabs(zMoves != 0);
    return true;
}

void vcCadContour::GetStartPosition(gePoint2& point, int& spanIndex, double& parameter) const
{
    if (IsEmpty()) {
        point.SetInvalid();
        // Index -1 marks an empty contour; otherwise the start is span 0 at parameter 0.
        spanIndex = -1;
        parameter = 0.0;
        return;
    }
    point = m_contour->StartPoint2D();
    spanIndex = 0;
    parameter = 0.0;
}
