/*
 * Holds one glyph's contours for the characters that share them, together with boxes and point
 * lists derived on demand. Each derived value has a flag that is read without the lock; if it is
 * unset, the value is made under the mutex and the flag is set last. Edit clears them all and is
 * meant for a sole holder, which IsOwnedBy tells; others take Copy or Scaled. The last scaled copy
 * is remembered weakly, so that characters scaled alike go on sharing.
 */
#include "drawing/txtCharOutline.h"

#include "geometry/geFunctions.h"
#include "geometry/geMatrix3.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdLineSpan.h"
#include "geometry/vdSpan.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <typeinfo>

namespace {

bool IsFinite(const gePoint2& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// A contour whose box points are its span ends and the flattened points of its Beziers: finite lines and Beziers
// only, more than a single point (which polygonises to nothing).
bool HasPlainSpans(const vdContour& contour)
{
    if (contour.IsEmpty() || contour.IsSinglePoint())
        return false;
    for (POSITION pos = contour.GetHeadPosition(); pos;) {
        const vdSpan* span = vdContour::GetNext(pos);
        if (!IsFinite(span->StartPoint2D()) || !IsFinite(span->EndPoint2D()))
            return false;
        // The kinds first: comparing the classes of unlike spans is slow.
        if (span->IsLineType() && typeid(*span) == typeid(vdLineSpan))
            continue;
        // The exact class is asked for, so a class derived from the Bezier span, which might run
        // differently, is polygonised instead.
        if (!span->IsBezierType() || typeid(*span) != typeid(vdBezierSpan))
            return false;
        const auto* bezier = static_cast<const vdBezierSpan*>(span);
        if (!IsFinite(bezier->ControlPoint1()) || !IsFinite(bezier->ControlPoint2()))
            return false;
    }
    return true;
}

// Comparing bits makes a NaN equal to itself and keeps 0.0 apart from -0.0, so a remembered scale
// matches only the very same value.
uint64_t Bits(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A copy of the whole group. The outlines copied are the font's and those scaled from them, which were made by
// Clone and so hold no empty contour that Clone would drop.
std::unique_ptr<vdContourGroup> CopyGroup(const vdContourGroup& group)
{
    std::unique_ptr<vdContourGroup> copy(group.Clone());
    if (!copy)
        throw std::bad_alloc();
    copy->SetFlag(group.GetFlag());
    return copy;
}

} // namespace

// The group must not be null, since it is measured right away.
txtCharOutline::txtCharOutline(std::unique_ptr<vdContourGroup> group) : m_group(std::move(group))
{
    // The contours keep their boxes once measured: measured now, before other threads can read the outline, their
    // reads change nothing.
    m_box = m_group->BoundingBox2D();
    m_boxMade = true;
}

txtCharOutline::~txtCharOutline() = default;

std::shared_ptr<txtCharOutline> txtCharOutline::Scaled(double h, double v) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only the latest pair of factors is remembered: a request for (3, 3) between two for (2, 2)
    // causes a new copy. The weak pointer does not keep the copy alive, so it is made again once
    // its last holder is gone.
    if (Bits(h) == m_scaledH && Bits(v) == m_scaledV) {
        if (std::shared_ptr<txtCharOutline> made = m_scaled.lock())
            return made;
    }
    std::unique_ptr<vdContourGroup> group = CopyGroup(*m_group);
    group->Transform(ScalingMatrix2D(geVector2(h, v)));
    std::shared_ptr<txtCharOutline> made(new txtCharOutline(std::move(group)));
    // Scaled can hand this outline out again at any time, so a use count of 1 does not make its
    // holder the owner. IsOwnedBy refuses it, and an edit then goes to a copy.
    made->m_reachable = true;
    m_scaledH = Bits(h);
    m_scaledV = Bits(v);
    m_scaled = made;
    return made;
}

std::shared_ptr<txtCharOutline> txtCharOutline::Copy() const
{
    return std::shared_ptr<txtCharOutline>(new txtCharOutline(CopyGroup(*m_group)));
}

bool txtCharOutline::IsOwnedBy(const std::shared_ptr<txtCharOutline>& outline)
{
    return outline && outline.use_count() == 1 && !outline->m_reachable;
}

// The remembered scaled copy is forgotten too, or Scaled would go on returning the old shape.
// Copies already handed out are not affected.
vdContourGroup* txtCharOutline::Edit()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_boxPointsMade = false;
    m_boxOutlineMade = false;
    m_boxMade = false;
    m_scaled.reset();
    return m_group.get();
}

const std::vector<gePoint2>& txtCharOutline::GetBoxPoints() const
{
    // The acquire pairs with the release store in MakeBoxPoints: a thread that sees the flag set
    // also sees the finished points.
    if (!m_boxPointsMade.load(std::memory_order_acquire))
        MakeBoxPoints();
    return m_boxPoints;
}

const txtCharOutline::BoxOutline& txtCharOutline::GetBoxOutline() const
{
    if (!m_boxOutlineMade.load(std::memory_order_acquire))
        MakeBoxOutline();
    return m_boxOutline;
}

const geBox2& txtCharOutline::GetBox() const
{
    if (!m_boxMade.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Checked again under the lock, as another thread may have measured the box while this one
        // waited.
        if (!m_boxMade.load(std::memory_order_relaxed)) {
            m_box = m_group->BoundingBox2D();
            m_boxMade.store(true, std::memory_order_release);
        }
    }
    return m_box;
}

void txtCharOutline::MakeBoxPoints() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_boxPointsMade.load(std::memory_order_relaxed))
        return;
    m_boxPoints.clear();
    std::vector<gePoint2> points;
    for (POSITION pos = m_group->GetHeadPosition(); pos;) {
        points.clear();
        const int n = vdContourGroup::GetNext(pos)->GetPolygonPoints(points, kBoxTolerance);
        // A negative count is taken as 0, so the contour adds nothing.
        m_boxPoints.insert(m_boxPoints.end(), points.begin(), points.begin() + std::max(n, 0));
    }
    m_boxPointsMade.store(true, std::memory_order_release);
}

void txtCharOutline::MakeBoxOutline() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_boxOutlineMade.load(std::memory_order_relaxed))
        return;
    BoxOutline& out = m_boxOutline;
    out.points.clear();
    out.curves.clear();
    out.controls.clear();
    std::vector<gePoint2> points;
    for (POSITION pos = m_group->GetHeadPosition(); pos;) {
        const vdContour* contour = vdContourGroup::GetNext(pos);
        if (!HasPlainSpans(*contour)) {
            const int n = contour->GetPolygonPoints(points, kBoxTolerance);
            out.points.insert(out.points.end(), points.begin(), points.begin() + std::max(n, 0));
            continue;
        }
        // The start of the first span and the end of each span cover all the joints: two lines and
        // a Bezier give four points, one curve and two control points.
        out.points.push_back(contour->GetFirstSpan()->StartPoint2D());
        for (POSITION s = contour->GetHeadPosition(); s;) {
            const vdSpan* span = vdContour::GetNext(s);
            out.points.push_back(span->EndPoint2D());
            if (!span->IsBezierType())
                continue;
            const auto* bezier = static_cast<const vdBezierSpan*>(span);
            // These pointers lead into m_group, so the list holds only until the next Edit, which
            // has it made again.
            out.curves.push_back(bezier);
            out.controls.push_back(bezier->ControlPoint1());
            out.controls.push_back(bezier->ControlPoint2());
        }
    }
    // Set last, so that no reader takes the lists half filled.
    m_boxOutlineMade.store(true, std::memory_order_release);
}
