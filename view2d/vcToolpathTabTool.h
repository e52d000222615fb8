#pragma once
// The tab tool of the 2D view, current while the tab-editing form is open: it shows the holding tabs of the
// vectors while it is active and, when another tool takes the view, closes the open tab-editing form, unless
// that form is closing already (its close is what made the other tool current).

#include "view2d/vcCadTool.h"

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

    // The open tab-editing form (null: none); the form registers itself while it is open.
    static void SetOpenForm(Form* form);
    static Form* GetOpenForm();
};
