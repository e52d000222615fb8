#pragma once
// The tab-editing form: holding tabs are put on the selected vectors automatically (a constant number per vector,
// or a constant distance between a fewest and a most per vector) or by hand with the tab tool of the 2D view,
// which is current while the form is open. Opened by its command without a saved state, or from the profile
// form's "Editar Pontes ..." with that form's state, which it hands back (a new profile form) when it closes.
//
// Closing runs once: the close button, Esc and the tab tool giving up the view all end in the same close, and a
// close that another tool's choice started leaves that tool current.

#include "machining/mcTabFormData.h"
#include "util/ui/utTaskPanelDlg.h"
#include "view2d/vcToolpathTabTool.h"

#include <memory>

class QAbstractSpinBox;
class QButtonGroup;
class uiToolpathDialogData;

class uiTabForm : public utTaskPanelDlg, public vcToolpathTabTool::Form
{
    Q_OBJECT
public:
    static constexpr unsigned kTemplate = 275;
    static constexpr unsigned kCaption = 347; // "Pontes de Percursos"
    static constexpr unsigned kCommand = 33063;
    static constexpr const char* kSection = "uiTabForm";
    static constexpr const char* kTabToolName = "vcToolpathTabTool";
    // The command that brings the 2D view forward.
    static constexpr unsigned kShow2dViewCommand = 32918;

    enum Control
    {
        kConstantNumber = 1001,
        kConstantDistance = 1004,
        kNumTabs = 1231,
        kNumTabsSpin = 1221,
        kTabDistance = 1005,
        kDistanceUnits = 1232,
        kMinNumTabs = 1006,
        kMinNumTabsSpin = 1222,
        kMaxNumTabs = 1007,
        kMaxNumTabsSpin = 1225,
        kTabAtStart = 1000,
        kAddTabs = 1223,
        kDeleteAllTabs = 1220,
        kClose = 2,
    };

    // Takes the saved state (null for none).
    explicit uiTabForm(uiToolpathDialogData* state, QWidget* parent = nullptr);
    // The selection tool current again, unless the close gave it back already or came from another tool's choice.
    ~uiTabForm() override;

    // Reads the controls; without a job "Adicionar Pontes" and "Apagar Todas as Pontes" are disabled (false);
    // the count, distance and limits by the chosen kind.
    bool UpdateControls() override;

    // A step of a spin button: +1 up, -1 down (a proposed step not above 0 counts as up), within the limits.
    void OnSpin(int spinId, int delta);
    // "Adicionar Pontes": the settings kept, then tabs put on the selected vectors.
    void OnAddTabs();
    // "Apagar Todas as Pontes": the selected vectors keep no tab.
    void OnDeleteAllTabs();
    // "Fechar": the toolpath tab rebuilt, or with a saved state a profile form made from it in this form's place.
    void Close() { OnCancel(); }

    bool IsClosing() const override { return m_closing; }
    void CloseForToolSwitch() override;

    mcTabFormData& GetTabData() { return m_tabs; }
    const uiToolpathDialogData* GetState() const { return m_state.get(); }

protected:
    bool CreateControls(unsigned templateId) override;
    bool DoDataExchange(bool saveAndValidate) override;
    bool OnInitDialog() override;
    void OnCancel() override;

private:
    mcTabFormData m_tabs;
    std::unique_ptr<uiToolpathDialogData> m_state;
    QButtonGroup* m_kind = nullptr;
    bool m_closing = false;
    bool m_closedByToolSwitch = false;
    bool m_selectToolRestored = false;
};
