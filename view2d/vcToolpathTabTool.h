#pragma once
// The tab tool of the 2D view, current while the tab-editing form is open: a click on a selected vector puts a
// holding tab there, a click on a tab deletes it, a drag moves it along its vector, and Shift-click selects or
// deselects the vector under the cursor. It shows the holding tabs of the vectors while it is active and, when
// another tool takes the view, closes the open tab-editing form, unless that form is closing already (its close is
// what made the other tool current).

#include "view2d/vcCadTool.h"

class vcCadContour;
class vcToolpathTab;

class vcToolpathTabTool : public vcCadTool
{
public:
    // The form the tool closes when it gives up the view.
    class Form
    {
    public:
        virtual ~Form();
        // The form's close has begun (a second close must not run).
        virtual bool IsClosing() const = 0;
        // Another tool took the view: the form closes as its close button does.
        virtual void CloseForToolSwitch() = 0;
    };

    explicit vcToolpathTabTool(vcViewDocument* doc);
    ~vcToolpathTabTool() override;

    // Shows the holding tabs.
    bool Activate(vcCadViewFrame* view) override;
    // Hides the tabs and closes the open form (only one that is not closing already).
    void Deactivate(vcCadViewFrame* view) override;
    void OnLButtonDown(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void OnMouseMove(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void OnLButtonUp(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;

    // The edits the clicks make, for a pick distance `tol` in world units: the tab of a selected vector within
    // the distance (its vector in `contour`), or null; a new tab on the selected vector passing within the
    // distance, or null.
    vcToolpathTab* FindSelectedTab(const gePoint2& p, double tol, vcCadContour** contour) const;
    vcToolpathTab* AddTabToSelected(const gePoint2& p, double tol);
    // Shift-click: the vector under the point selected, or deselected when it was; false when none is there.
    bool ToggleSelectionAt(vcCadViewFrame* view, const gePoint2& p, double tol);

    // The open tab-editing form (null: none); the form registers itself while it is open.
    static void SetOpenForm(Form* form);
    static Form* GetOpenForm();

private:
    void EndDrag();

    vcCadContour* m_dragContour = nullptr;
    vcToolpathTab* m_dragTab = nullptr;
    gePoint2 m_pressPoint;
    bool m_moved = false;
};
