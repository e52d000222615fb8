#include "geometry/y3dDrawable.h"

#include <algorithm>

FW_IMPLEMENT_DYNAMIC(y3dDrawable, fwObject)

y3dDrawable::y3dDrawable() = default;

y3dDrawable::~y3dDrawable()
{
    if (m_list)
        m_list->Remove(this);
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

bool y3dDrawable::Draw(y3dGraphicsView*)
{
    return true;
}

void y3dDrawable::ComputeBoundingBox() {}

y3dDrawableList::~y3dDrawableList()
{
    for (y3dDrawable* d : m_items)
        d->m_list = nullptr;
}

bool y3dDrawableList::Add(y3dDrawable* drawable)
{
    if (!drawable || drawable->m_list == this)
        return false;
    if (drawable->m_list)
        drawable->m_list->Remove(drawable);
    m_items.push_back(drawable);
    drawable->m_list = this;
    return true;
}

bool y3dDrawableList::Remove(y3dDrawable* drawable)
{
    const auto it = std::find(m_items.begin(), m_items.end(), drawable);
    if (it == m_items.end())
        return false;
    m_items.erase(it);
    drawable->m_list = nullptr;
    return true;
}

bool y3dDrawableList::DrawAll(y3dGraphicsView* view) const
{
    for (bool background : {true, false}) {
        for (size_t i = 0; i < m_items.size(); ++i) {
            y3dDrawable* d = m_items[i];
            if (d->IsVisible() && d->DrawsBackground() == background && !d->Draw(view))
                return false;
        }
    }
    return true;
}
