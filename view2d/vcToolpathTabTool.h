#pragma once
// The tab tool of the 2D view, current while the tab-editing form is open: a click on a selected vector puts a
// holding tab there, a click on a tab deletes it, a drag slides it along its vector (an XOR box follows the
// cursor). It is the selection tool with three switches: a click on nothing keeps the selection, selecting needs
// Shift (Shift-click adds or takes out a vector and adds no tab), and there is no marquee. A selected text block
// under the press asks to be converted to curves first (message 362). It shows the holding tabs while it is
// current and, when another tool takes the view, closes the open tab-editing form, unless that form is closing
// already (its close is what made the other tool current). Tab edits are not undoable.

#include "view2d/vcSelectTool.h"

class vcCadContour;
class vcToolpathTab;

class vcToolpathTabTool : public vcSelectTool
{
public:
    static constexpr int kDefaultCursor = 322;
    static constexpr int kTabCursor = 323;
    static constexpr int kContourCursor = 324;
    static constexpr int kTabCode = 23;
    static constexpr int kContourCode = 2;
    static constexpr int kClickPixels = 4;
    static constexpr int kConvertTextQuestion = 362;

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
    // On the selection only: 23 over a tab of a selected vector (its position in *hit), 2 over a selected
    // vector (the hit point), else 0.
    int HitTestHandles(vcCadViewFrame* view, const gePoint2& p, double tol, gePoint2* hit) override;
    // 2: cursor 324, 23: 323, else 322.
    void SetHandleCursor(vcCadViewFrame* view, int code) override;

    bool IsDragging() const { return m_drag.tab != nullptr; }
    bool HasMoved() const { return m_drag.moved; }

    // The open tab-editing form (null: none); the form registers itself while it is open.
    static void SetOpenForm(Form* form);
    static Form* GetOpenForm();

private:
    struct DragState
    {
        vcToolpathTab* tab = nullptr;
        vcCadContour* contour = nullptr;
        bool moved = false;
    };
    // The selected contour under p (a contour of a selected group counts), with the hit point.
    vcCadContour* SelectedContourAt(vcCadViewFrame* view, const gePoint2& p, double tol, gePoint2* hit,
                                    vcCadObject** object) const;
    void DrawDragBox(vcCadViewFrame* view) const;
    bool IsClick(QPoint pixel) const;

    DragState m_drag;
    QPoint m_pressPixel;
    gePoint2 m_pressPoint = gePoint2().SetInvalid();
    bool m_selectedOnly = true;
};
