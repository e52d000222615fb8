#pragma once
// The drawables shown in the 3D view, in drawing order. One list lives for the whole process (y3dGetDrawableList);
// it does not own its members, which leave it when they are destroyed. It draws them in two passes (the
// background drawables first), picks the point under the cursor for the status bar and gives the box the view
// fits to.

#include "geometry/geBox3.h"
#include "geometry/y3dDrawableOwner.h"

#include <list>

class y3dDrawable;
class y3dGraphicsView;

class y3dDrawableList : public y3dDrawableOwner
{
public:
    y3dDrawableList() = default;
    // Members left in the list forget it.
    ~y3dDrawableList() override;
    y3dDrawableList(const y3dDrawableList&) = delete;
    y3dDrawableList& operator=(const y3dDrawableList&) = delete;

    // The view that shows the list (null: none). True.
    bool SetView(y3dGraphicsView* view);
    y3dGraphicsView* GetView() const { return view; }
    // The view's InvalidateView(true), when there is a view.
    void RedrawView() override;

    // Inserts the drawable at the head (atFront) or the tail; false for null or a drawable already in a list.
    bool AddDrawable(y3dDrawable* drawable, bool redraw, bool atFront);
    // Takes the drawable out (it then belongs to no list); false when it is not a member.
    bool RemoveDrawable(y3dDrawable* drawable, bool redraw) override;

    int Count() const { return int(items.size()); }
    bool IsEmpty() const { return items.empty(); }
    const std::list<y3dDrawable*>& GetItems() const { return items; }

    // With `full` the visible background drawables first, then the other visible ones, each pass in list order;
    // a drawable answering false ends everything: false then, else true.
    bool DrawAll(y3dGraphicsView* view, bool full) const;
    // Reports the 3D point under the pixel (x, y) in the status bar (through the view host).
    void PickPoint(y3dGraphicsView* view, int x, int y) const;
    // The union of the visible members' boxes (background drawables only with includeBackground); unset when
    // there is none.
    geBox3 GetBoundingBox(bool includeBackground) const;

private:
    y3dGraphicsView* view = nullptr;
    std::list<y3dDrawable*> items;
};

// The process-wide list.
y3dDrawableList* y3dGetDrawableList();
