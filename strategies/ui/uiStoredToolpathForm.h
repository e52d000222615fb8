#pragma once
// The base of the 3D finishing and roughing forms, which show the settings of a toolpath read from a job and apply
// nothing: their "Calcular" has no action (it is enabled with a tool, as in every strategy form), "Fechar" returns
// to the toolpath tab, and their tool buttons are numbered 1496 and 1497.

#include "strategies/ui/uiToolpathForm.h"

class uiStoredToolpathForm : public uiToolpathForm
{
public:
    static constexpr int kStoredSelectToolButton = 1496;
    static constexpr int kStoredEditToolButton = 1497;

    using uiToolpathForm::uiToolpathForm;

    bool UpdateControls() override;

protected:
    // The main slot's tool controls with the buttons' numbers of these forms.
    void AddStoredToolControls();
    // "Calcular" (default button, no action) and "Fechar".
    void AddStoredFormButtons();
    // The length in the edit of the job's units when it holds a finite number within the limit; else false and
    // `value` left alone (the form never calculates, so a bad text only leaves the setting shown as it was).
    bool ReadShownLength(int id, double limit, double& value) const;
    // Never called: "Calcular" has no action.
    mcToolpath* Calculate(vdProgress* progress, bool makePreview) override;
};
