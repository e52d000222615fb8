/*
 * Keeps the drawables of the 3D view in order and runs drawing, picking and box fitting over them.
 * Membership is held on both sides, the pointer in the list and the owner in the drawable, and
 * adding, removing and destroying the list change both together. Modifier keys alter what picking
 * reports, and the results reach the user through the view host, if there is one.
 */
#include "view3d/y3dDrawableList.h"

#include "geometry/y3dDrawable.h"
#include "geometry/y3dGraphicsView.h"
#include "view3d/y3dPickSurface.h"
#include "view3d/y3dViewHost.h"

#include <algorithm>

y3dDrawableList::~y3dDrawableList()
{
    for (y3dDrawable* d : items)
        d->SetOwnerList(nullptr);
}

bool y3dDrawableList::SetView(y3dGraphicsView* v)
{
    // Only the pointer is kept: the view must outlive its stay here or be replaced by null first,
    // as RedrawView calls through it.
    view = v;
    return true;
}

void y3dDrawableList::RedrawView()
{
    if (view)
        view->InvalidateView(true);
}

bool y3dDrawableList::AddDrawable(y3dDrawable* drawable, bool redraw, bool atFront)
{
    // The owner check also keeps duplicates out: a second add of the same drawable finds its owner
    // set.
    if (!drawable || drawable->GetOwnerList())
        return false;
    if (atFront)
        items.push_front(drawable);
    else
        items.push_back(drawable);
    drawable->SetOwnerList(this);
    if (redraw)
        RedrawView();
    return true;
}

bool y3dDrawableList::RemoveDrawable(y3dDrawable* drawable, bool redraw)
{
    const auto it = std::find(items.begin(), items.end(), drawable);
    if (it == items.end())
        return false;
    items.erase(it);
    // A drawable out of the list must not call back into it later (the list may be gone by then).
    drawable->SetOwnerList(nullptr);
    if (redraw)
        RedrawView();
    return true;
}

bool y3dDrawableList::DrawAll(y3dGraphicsView* v, bool full) const
{
    if (full) {
        for (y3dDrawable* d : items)
            if (d->IsVisible() && d->DrawsBackground() && !d->Draw(v))
                return false;
    }
    for (y3dDrawable* d : items)
        if (d->IsVisible() && !d->DrawsBackground() && !d->Draw(v))
            return false;
    return true;
}

geBox3 y3dDrawableList::GetBoundingBox(bool includeBackground) const
{
    geBox3 box;
    int merged = 0;
    for (const y3dDrawable* d : items) {
        if (!d->IsVisible() || (!includeBackground && d->DrawsBackground()))
            continue;
        const geBox3& b = d->GetBoundingBox();
        if (b.IsInvalid())
            continue;
        box.Merge(b);
        ++merged;
    }
    // Holding Shift, Ctrl and Alt together shows the box in a message; the count covers only
    // members whose box was merged, not hidden ones or those with an invalid box.
    const int all = y3dViewHost::shiftKey | y3dViewHost::ctrlKey | y3dViewHost::altKey;
    if ((y3dModifierKeys() & all) == all) {
        if (y3dViewHost* host = y3dGetViewHost()) {
            host->ShowMessage(QString::asprintf("Bounding Box: blc = (%4.3f, %4.3f, %4.3f) trc = (%4.3f, %4.3f, "
                                                "%4.3f)\r\nNum objects visible = %d",
                                                box.MinX(), box.MinY(), box.MinZ(), box.MaxX(), box.MaxY(), box.MaxZ(),
                                                merged));
        }
    }
    // Marks the result unset, so that a caller can tell "nothing to fit" from a real box.
    if (merged == 0)
        box.SetInvalid();
    return box;
}

void y3dDrawableList::PickPoint(y3dGraphicsView* v, int x, int y) const
{
    y3dViewHost* host = y3dGetViewHost();
    auto show = [host](bool on, double px, double py, double pz, bool xyOnly) {
        if (host)
            host->SetStatus3dPosition(on, px, py, pz, xyOnly);
    };
    const int keys = y3dModifierKeys();
    const bool shift = keys & y3dViewHost::shiftKey;
    const bool ctrl = keys & y3dViewHost::ctrlKey;
    const bool alt = keys & y3dViewHost::altKey;
    if (!v || !v->IsShaded() || items.empty()) {
        show(false, 0, 0, 0, false);
        return;
    }
    bool tried = false;
    bool shown = false; // an item has reported or hidden the read-out
    // All background drawables are tried and the last hit wins. A miss hides the read-out only if
    // no earlier item has set it: a hit followed by a miss keeps the hit, a miss followed by a hit
    // shows the hit.
    for (y3dDrawable* d : items) {
        if (!d->IsVisible() || !d->DrawsBackground())
            continue;
        tried = true;
        const y3dPickSurface* surface = dynamic_cast<const y3dPickSurface*>(d);
        gePoint3 p;
        int cx = 0;
        int cy = 0;
        bool onPlane = false;
        if (d->HitTest(v, x, y, &p, &cx, &cy, nullptr)) {
            shown = true;
            // Without Shift the point itself is shown. Shift+Alt gives the surface normal and goes
            // before Shift+Ctrl, which gives cx and cy with the point's z. Shift alone gives the
            // height above the surface's base: z 12 over base 2 reads 10. A drawable that is no
            // pick surface falls through to the later cases.
            if (!shift) {
                show(true, p.x, p.y, p.z, false);
            } else if (alt && surface) {
                geVector3 n;
                if (surface->GetPickNormal(cx, cy, n))
                    show(true, n.x, n.y, n.z, false);
                else
                    show(false, 0, 0, 0, false);
            } else if (ctrl) {
                show(true, cx, cy, p.z, false);
            } else if (surface) {
                show(true, p.x, p.y, p.z - surface->GetPickBaseZ(), false);
            } else {
                show(true, p.x, p.y, p.z, false);
            }
        } else if (d->HitTest(v, x, y, &p, &cx, &cy, &onPlane)) {
            shown = true;
            // A hit found only by this second test is shown with the xyOnly flag set.
            if (shift && ctrl)
                show(true, cx, cy, 0.0, true);
            else
                show(true, p.x, p.y, p.z, true);
        } else if (!shown) {
            shown = true;
            show(false, 0, 0, 0, false);
        }
    }
    // No visible background drawable took part, so a position left from an earlier call is
    // cleared.
    if (!tried)
        show(false, 0, 0, 0, false);
}

y3dDrawableList* y3dGetDrawableList()
{
    // Built on the first call; at process exit its destructor detaches the members still listed.
    static y3dDrawableList list;
    return &list;
}
