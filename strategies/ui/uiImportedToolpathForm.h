#pragma once
// The form of a toolpath imported from another program's file (template 345, caption 379 "Percurso Importado"):
// only the start depth, the tool's cutting data, the name and the material setup can be changed, without a
// recalculation. Opened by the edit command of such a toolpath; "Aplicar" changes the toolpath and gives the
// toolpath tab to the toolpath preview form, "Cancelar" rebuilds the toolpath tab.

#include "strategies/ImportedToolpathEdit.h"
#include "util/ui/utTaskPanelDlg.h"

class QLabel;
class QLineEdit;
class mcToolpath;

class uiImportedToolpathForm : public utTaskPanelDlg
{
public:
    enum Control
    {
        kApplyButton = 1,
        kCancelButton = 2,
        kStartDepthEdit = 1182,
        kCutDepthEdit = 1183,
        kStartDepthUnit = 1085,
        kCutDepthUnit = 1184,
        kToolNameLabel = 1188,
        kSelectToolButton = 1177,
        kEditToolButton = 1178,
        kSafeZLabel = 1058,
        kHomeLabel = 1054,
        kNameEdit = 1047,
    };

    uiImportedToolpathForm();
    ~uiImportedToolpathForm() override;

    // Loads the toolpath as the edit object loads it; false without a toolpath or a tool.
    bool LoadFromToolpath(mcToolpath* toolpath);
    ImportedToolpathEdit& GetEdit() { return m_edit; }

    // The tool name, "Editar ..." with a tool, "Aplicar" when a change makes it meaningful; whether a tool is set.
    bool UpdateControls() override;
    // "Editar ...": the tool database dialog on the tool (in select mode while Shift and Ctrl are both held);
    // a tool given with OK replaces the form's.
    void OnEditTool();
    // "Aplicar": the controls read and checked, then the edit object's Apply; applied, the toolpath preview form
    // takes this form's place.
    void OnApply();

protected:
    // Without a loaded toolpath only the message "uiImportedToolpathForm::OnInitDialog - no toolpath selected!"
    // and false, so that no form is shown.
    bool CreateControls(unsigned templateId) override;
    // The controls filled, the unit labels, UpdateControls.
    bool OnInitDialog() override;
    bool DoDataExchange(bool saveAndValidate) override;

private:
    QLineEdit* Edit(int id) const;
    QLabel* Label(int id) const;
    bool InMM() const;

    ImportedToolpathEdit m_edit;
};
