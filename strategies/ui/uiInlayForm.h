#pragma once
// The inlay launcher: a small form without settings of its own, with one button for each kind of inlay toolpath.
// A button replaces the launcher in the toolpath tab by the strategy form of that kind: the profile form as a male
// inlay plug, a stepped male plug or a female opening, or the pocket form in inlay mode (the pocket's material
// setup first when the job's material is not set up yet).

#include "util/ui/utTaskPanelDlg.h"

class uiInlayForm : public utTaskPanelDlg
{
    Q_OBJECT
public:
    static constexpr unsigned kTemplate = 562;
    static constexpr unsigned kCaption = 687; // "Criar Percurso de Entalhe"
    static constexpr unsigned kCommand = 33239;
    // The plain pocket command that the material setup runs once accepted.
    static constexpr unsigned kPocketCommand = 33029;

    enum Control
    {
        kPrompt = 1842,
        kMaleHeading = 1836,
        kMale = 1835,
        kSteppedMale = 1026,
        kFemaleHeading = 1837,
        kFemalePocket = 1838,
        kFemaleOpening = 1839,
        kSteppedFemalePocket = 1840,
        kSteppedFemaleOpening = 1841,
        kCancel = 2,
    };

    explicit uiInlayForm(QWidget* parent = nullptr);
    ~uiInlayForm() override;

    // "Directo", "Escadeado", "Abertura": the profile form in mode 1, 2 or 3 (nothing while the material is not
    // set up).
    void OnMaleInlay();
    void OnSteppedMaleInlay();
    void OnFemaleOpening();
    // "Rebaixo": the pocket form in inlay mode, or the material setup while the material is not set up.
    void OnFemalePocket();

protected:
    bool CreateControls(unsigned templateId) override;
    // "Cancelar" and Esc: the toolpath tab rebuilt without the launcher.
    void OnCancel() override;

private:
    // The steps every button runs first: nothing while the program works, a beep without a job; true when the
    // button goes on.
    static bool CanLaunch();
    static void LaunchProfile(int mode);
};
