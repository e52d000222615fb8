#pragma once
// Base of everything drawn in the 3D view. A drawable belongs to at most one drawable list (its owner), which
// draws it, measures it and picks points on it; it leaves the list when it is destroyed.

#include "geometry/geBox3.h"
#include "geometry/gePoint3.h"
#include "geometry/geRay3.h"
#include "geometry/y3dDrawableOwner.h"
#include "platform/fw/fwObject.h"
#include "platform/fw/fwRuntimeClass.h"

class y3dGraphicsView;

class y3dDrawable : public fwObject
{
    FW_DECLARE_DYNAMIC(y3dDrawable)
public:
    // The box is unset, the drawable visible and in no list.
    y3dDrawable();
    // Leaves the owning list (which redraws its view).
    ~y3dDrawable() override;
    y3dDrawable(const y3dDrawable&) = delete;
    y3dDrawable& operator=(const y3dDrawable&) = delete;

    // True when the drawable paints the view's background into the view's image buffer (drawn before the others,
    // and only when the saved background is not valid).
    virtual bool DrawsBackground() const;
    // Makes the cached box unset.
    virtual void InvalidateBoundingBox();
    // True when the ray picks the drawable within the distance.
    virtual bool HitTest(const geRay3& ray, double tolerance) const;
    // The model point under the window pixel (x, y) of the view, with its grid cell; with `onPlane` given the
    // drawable may also answer a point of its base plane and says so. False in the base.
    virtual bool HitTest(y3dGraphicsView* view, int x, int y, gePoint3* hit, int* cellX, int* cellY, bool* onPlane);
    // Draws into the view; false stops the drawing pass.
    virtual bool Draw(y3dGraphicsView* view);
    // Recomputes the cached box.
    virtual void ComputeBoundingBox();

    // The cached box, computed first when it is unset.
    const geBox3& GetBoundingBox() const;
    // The cached box as it stands (unset until computed).
    const geBox3& GetCachedBoundingBox() const { return m_box; }
    // The drawable's own visibility flag. Only the members of a list are drawn or measured, so a visible
    // drawable in no list shows nowhere (see IsShown).
    bool IsVisible() const { return m_visible; }
    // Visible and in a list.
    bool IsShown() const { return m_visible && m_list != nullptr; }
    // Stores the flag; with `redraw` the owning list redraws its view.
    void SetVisible(bool visible, bool redraw = false);
    // Has the owning list redraw its view, when the drawable is in one and visible.
    void Redraw();
    y3dDrawableOwner* GetOwnerList() const { return m_list; }
    // The list that now holds the drawable (null: none). Only lists call it.
    void SetOwnerList(y3dDrawableOwner* owner) { m_list = owner; }

protected:
    geBox3 m_box;
    bool m_visible = true;

private:
    y3dDrawableOwner* m_list = nullptr;
};
