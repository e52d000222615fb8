#pragma once
// The floating toolpath manager window (template 423, "Controlo dos Percursos"): the toolpath list with a
// show-all / hide-all three-state check box, the move buttons, and the name and notes of the current toolpath with
// "Aplicar". There is at most one; it is made on first use, then shown and hidden ("Propriedades dos Percursos" and
// Esc hide it), and it lives until the program ends. It can be made no smaller than 180 x 380 pixels; its list
// grows with it.

#include "strategies/ui/ToolpathListBase.h"

#include <QRect>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

class uiToolpathManagementDialog : public CToolpathListBase
{
    Q_OBJECT
public:
    static constexpr unsigned kTemplateId = 423;
    static constexpr int kMinimumWidth = 180;
    static constexpr int kMinimumHeight = 380;
    enum : int
    {
        kPicture = 420,
        kHeading = 1067,
        kAllVisibleCheck = 1423,
        kListId = 1422,
        kPropertiesLabel = 1424,
        kNotesLabel = 1427,
        kNotesEdit = 1893,
        kNameLabel = 1425,
        kNameEdit = 1426,
        kApplyButton = 1417,
        kSeparator = 1420,
        kHideButton = 2,
    };

    // The one instance (any other is deleted first), with the background colour.
    uiToolpathManagementDialog(mcToolpathManager* manager, COLORREF background);
    ~uiToolpathManagementDialog() override;
    static uiToolpathManagementDialog* GetInstance();

    QCheckBox* GetAllVisibleCheck() const { return m_allVisible; }
    QLineEdit* GetNameEdit() const { return m_name; }
    QPlainTextEdit* GetNotesEdit() const { return m_notes; }
    QPushButton* GetApplyButton() const { return m_apply; }

    // No visible toolpath: clear; all visible: ticked; otherwise indeterminate.
    void UpdateAllVisibleCheck();
    // With n toolpaths and v visible: show when v is not 1 for n = 1, else when v < n / 2; then all shown or
    // hidden.
    void OnAllVisibleClicked();
    // The current toolpath's name and notes in the edits ("Aplicar" disabled), or empty and disabled fields.
    void UpdateToolpathProperties();
    void OnNameEdited();
    void OnNotesEdited();
    // The notes stored and, for a new name that no toolpath has (ignoring case), the toolpath renamed; an empty
    // or taken name puts the toolpath's name back into the edit.
    void OnApply();

protected:
    bool CreateControls(unsigned templateId) override;
    bool OnInitDialog() override;
    void OnCancel() override;
    void OnRowsChanged() override { UpdateAllVisibleCheck(); }
    void OnRowSelected() override { UpdateToolpathProperties(); }

private:
    QCheckBox* m_allVisible = nullptr;
    QLabel* m_notesLabel = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_apply = nullptr;
};

// Makes the window on first use (no parent), moves and sizes it to `rect` when one is given (without activating
// it), then shows it when asked and hidden, or hides it when asked and shown.
void ShowToolpathManagementDialog(bool show, const QRect* rect);
