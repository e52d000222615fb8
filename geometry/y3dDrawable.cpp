/*
 * Supplies the defaults of a drawable, which paints nothing and is never hit, and manages its
 * cached box, visibility flag and link to the owning list.
 */
#include "geometry/y3dDrawable.h"

FW_IMPLEMENT_DYNAMIC(y3dDrawable, fwObject)

y3dDrawable::y3dDrawable() = default;

y3dDrawable::~y3dDrawable()
{
    // The derived part is already destroyed here, so virtual calls the list makes on this object
    // reach the base versions.
    if (m_list)
        m_list->RemoveDrawable(this, true);
    m_list = nullptr;
}

bool y3dDrawable::DrawsBackground() const
{
    return false;
}

void y3dDrawable::InvalidateBoundingBox()
{
    m_box.SetInvalid();
}

bool y3dDrawable::HitTest(const geRay3&, double) const
{
    return false;
}

bool y3dDrawable::HitTest(y3dGraphicsView*, int, int, gePoint3*, int*, int*, bool* onPlane)
{
    if (onPlane)
        *onPlane = false;
    return false;
}

bool y3dDrawable::Draw(y3dGraphicsView*)
{
    return true;
}

void y3dDrawable::ComputeBoundingBox() {}

const geBox3& y3dDrawable::GetBoundingBox() const
{
    if (m_box.IsInvalid())
        const_cast<y3dDrawable*>(this)->ComputeBoundingBox();
    return m_box;
}

void y3dDrawable::SetVisible(bool visible, bool redraw)
{
    m_visible = visible;
    // Unlike Redraw, this also redraws when hiding, so that the drawable disappears from the view.
    if (redraw && m_list)
        m_list->RedrawView();
}

void y3dDrawable::Redraw()
{
    if (m_list && m_visible)
        m_list->RedrawView();
}
