#pragma once
// What a drawable needs of the list that holds it: to leave it, and to have the view redrawn. The 3D view's
// drawable list implements it.

class y3dDrawable;

class y3dDrawableOwner
{
public:
    virtual ~y3dDrawableOwner() = default;
    // Takes the drawable out of the list; false when it is not a member.
    virtual bool RemoveDrawable(y3dDrawable* drawable, bool redraw) = 0;
    // Redraws the view that shows the list, when there is one.
    virtual void RedrawView() = 0;
};
