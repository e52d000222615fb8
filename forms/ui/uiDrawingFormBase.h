#pragma once
// The base of the drawing forms' windows: a task-panel form that is the drawing form the tools talk to while it
// is shown and follows the document's selection. It makes its tool current when it opens; Close (button 2)
// takes it out of the tool box and makes the selection tool current, as Escape and the right button in the tool
// do.

#include "drawing/vcSelectionMonitor.h"
#include "forms/fmShapeForms.h"
#include "util/ui/utTaskPanelDlg.h"
#include "util/utValueCheck.h"
#include "view2d/vcDrawingForm.h"

#include <QString>

#include <functional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class vcViewDocument;

class uiDrawingFormBase : public utTaskPanelDlg, public vcDrawingForm, public vcSelectionMonitor
{
public:
    uiDrawingFormBase(vcViewDocument* doc, const QString& toolName, bool observeSelection);
    ~uiDrawingFormBase() override;

    // The tool box takes the form away when this is called.
    std::function<void()> closeRequested;
    void RemoveFromToolbox() override;
    // Button 2.
    void Close();

    vcViewDocument* GetDocument() const { return m_doc; }
    const QString& GetToolName() const { return m_toolName; }
    QLineEdit* Edit(int id) const;

    // The value checks of "Criar": every number field holds one finite number its rule takes (utNumberField.h),
    // coordinates and sizes at most the length limit of the job's extent; the first that fails shows its message
    // and keeps the focus. True when every field passes.
    bool CheckValueFields();
    QPushButton* Button(int id) const;
    QRadioButton* Radio(int id) const;
    // The number typed into the edit, or false for a text that is not one finite number.
    static bool ReadNumber(const QLineEdit* edit, double* value);

protected:
    bool OnInitDialog() override;
    // Taken out of the tool box: the form lets go of its document at once, since it is deleted only later, when
    // the job may be gone.
    void OnTaskPanelItemSet() override;
    // Gives the select tool back when the form's tool is current and stops watching the selection.
    virtual void ReleaseDocument();
    // The layout's next row: a bold heading, an edit with its label and unit, a radio.
    QLabel* AddHeading(const QString& text, int id);
    QLineEdit* AddEdit(int id, const QString& label, int labelId, int unitId);
    // The rule of the edit `id` (default: any finite number within the limit).
    void SetFieldRule(int id, const utValueRule& rule);
    // Radios added one after the other are one exclusive set; a heading, an edit or any other control in
    // between starts a new set, so that choosing in one set leaves the others' choices alone.
    QRadioButton* AddRadio(int id, const QString& text, int column = 0);
    // Button 1 (the default, "Criar") and button 2 ("Fechar").
    QPushButton* AddButtons();
    // Button 1 as `text` running `run`, and button 2 ("Fechar"), which does nothing while `busy` says so; both
    // named for assistive tools.
    QPushButton* AddRunButtons(const QString& text, std::function<void()> run, std::function<bool()> busy);
    QString UnitText() const;
    bool InMM() const;
    fmShapeHost Host() const;
    void WriteLength(int id, double value);
    double ReadLength(int id) const;
    void Redraw();

    vcViewDocument* m_doc;
    QString m_toolName;
    bool m_observing;
    bool m_hosted = false;
    int m_updating = 0;

private:
    QButtonGroup* m_radioSet = nullptr; // the set of the radio added last
    QRadioButton* m_lastRadio = nullptr;
};
