#pragma once
// Base of everything drawn in the 3D view, and the list of drawables a view draws.

#include "geometry/geBox3.h"
#include "geometry/geRay3.h"
#include "platform/fw/fwObject.h"
#include "platform/fw/fwRuntimeClass.h"

#include <vector>

class y3dDrawableList;
class y3dGraphicsView;

class y3dDrawable : public fwObject
{
    FW_DECLARE_DYNAMIC(y3dDrawable)
public:
    // The box is invalid, the drawable visible and in no list.
    y3dDrawable();
    // Leaves the owning list when in one.
    ~y3dDrawable() override;
    y3dDrawable(const y3dDrawable&) = delete;
    y3dDrawable& operator=(const y3dDrawable&) = delete;

    // True when the drawable paints the view's background (drawn before everything else).
    virtual bool DrawsBackground() const;
    // Makes the cached box invalid.
    virtual void InvalidateBoundingBox();
    // True when the ray picks the drawable within the distance.
    virtual bool HitTest(const geRay3& ray, double tolerance) const;
    // Draws into the view; false stops the drawing loop.
    virtual bool Draw(y3dGraphicsView* view);
    // Recomputes the cached box.
    virtual void ComputeBoundingBox();

    const geBox3& GetBoundingBox() const { return m_box; }
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    y3dDrawableList* GetOwnerList() const { return m_list; }

protected:
    geBox3 m_box;
    bool m_visible = true;

private:
    friend class y3dDrawableList;
    y3dDrawableList* m_list = nullptr;
};

// The drawables of a view, in drawing order. The list does not own them; a drawable destroyed while in the list
// takes itself out, and the list lets its members go when it is destroyed.
class y3dDrawableList
{
public:
    y3dDrawableList() = default;
    ~y3dDrawableList();
    y3dDrawableList(const y3dDrawableList&) = delete;
    y3dDrawableList& operator=(const y3dDrawableList&) = delete;

    // Puts the drawable at the end (out of any other list first). False for null or a member already.
    bool Add(y3dDrawable* drawable);
    // Takes the drawable out; false when it is not a member.
    bool Remove(y3dDrawable* drawable);
    int Count() const { return int(m_items.size()); }
    y3dDrawable* GetAt(int index) const { return m_items.at(size_t(index)); }
    // Draws the visible drawables in order, those painting the background first, until one answers false; false
    // then, else true.
    bool DrawAll(y3dGraphicsView* view) const;

private:
    std::vector<y3dDrawable*> m_items;
};
