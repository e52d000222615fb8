#pragma once
// The option pages of the profile form (holding tabs, corners, leads, ramping): small task-panel forms inside the
// form's page row that read and write the form's own records directly and hold no values of their own. The form
// is their owner: it gives them its records, its tool and the cut depth typed into it, and they call back into it
// for what changes the form itself (its control rules, the tab editing, a redraw of the drawing).

#include "util/ui/utTaskPanelDlg.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <map>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class mcLeadInOutData;
class mcProfileParameterData;
class mcRampingData;
class mcTool;

// What the pages ask of the profile form.
class uiProfilePageOwner
{
public:
    virtual ~uiProfilePageOwner();
    virtual mcProfileParameterData& GetProfileData() = 0;
    virtual mcRampingData& GetRampingData() = 0;
    virtual mcLeadInOutData& GetLeadData() = 0;
    // The form's tool, or null.
    virtual const mcTool* GetPageTool() const = 0;
    // The cut depth as it stands in the form's edit (its absolute value).
    virtual double GetTypedCutDepth() const = 0;
    // The form's own control rules (pictures, allowance, tool controls and every page).
    virtual bool UpdateFormControls() = 0;
    // "Editar Pontes ...": the tab-editing form takes the form's place.
    virtual void OnEditTabs() = 0;
    // The drawing repainted (the tab and start-point switches changed).
    virtual void RedrawDrawing() = 0;
};

// A wrapped label across `span` columns of the grid's next row (bold for a heading); `id` 0 gives it no number.
QLabel* uiAddRowLabel(QGridLayout* grid, QWidget* parent, int id, const QString& text, bool bold, int span);

class uiProfilePage : public utTaskPanelDlg
{
    Q_OBJECT
public:
    uiProfilePage(uiProfilePageOwner* owner, unsigned templateId, unsigned captionId);
    ~uiProfilePage() override;

    uiProfilePageOwner* GetOwner() const { return m_owner; }
    unsigned GetPageTemplateId() const { return m_pageTemplate; }
    unsigned GetCaptionId() const { return m_captionId; }
    QString GetCaption() const;

    // The data exchange of the page in the given direction (false: controls into data).
    bool ExchangeData(bool saveAndValidate) { return UpdateData(saveAndValidate); }

    // Corner sharpening applies: the tool and the record pass the sharpening test and the option is set.
    bool SharpeningApplies() const;

    QLineEdit* Edit(int id) const;
    QCheckBox* Check(int id) const;
    QRadioButton* Radio(int id) const;
    QPushButton* Button(int id) const;
    QLabel* Label(int id) const;

protected:
    // The base, then the job's unit name into the unit labels.
    bool OnInitDialog() override;
    // The unit labels of the page (set by the page's CreateControls).
    void SetUnitLabels(std::initializer_list<int> ids);

    // --- control helpers (a grid of three columns: label, field, unit) ----------------------------------------
    QGridLayout* Grid();
    QCheckBox* AddCheck(int id, const QString& text, int column = 0, int span = 3);
    // A radio of an exclusive group in the row's column (column 0 starts a new row).
    QRadioButton* AddRadio(QButtonGroup* group, int id, const QString& text, int column = 0);
    QButtonGroup* NewRadioGroup();
    // Checks the radio of the value (nothing for a value without one).
    void CheckRadio(std::initializer_list<int> ids, int value);
    // The index of the checked radio of the row, or `otherwise`.
    int CheckedRadio(std::initializer_list<int> ids, int otherwise) const;
    void SetChecked(int id, bool checked);
    bool IsChecked(int id) const;
    // Runs `handler` when the user clicks the control (a check, radio or button) or edits its text.
    void OnClicked(int id, std::function<void()> handler);
    void OnEdited(int id, std::function<void()> handler);
    // An edit with its label (the buddy, or the accessible name when `labelId` is -1) and, with unitId, the unit
    // label; `unitText` empty means the job's unit name.
    QLineEdit* AddEdit(int id, const QString& label, int labelId, int unitId, const QString& unitText = QString());
    QLabel* AddLabel(int id, const QString& text);
    QPushButton* AddButton(int id, const QString& text);
    // Picture controls sharing one place (shown or hidden by the page's rules), in `column` of the page's row of
    // pictures below the controls added so far (the row of the first call).
    void AddPictures(std::initializer_list<int> ids, bool visible, int column = 0);

    // Enables the control and, where it has them, the label and unit label beside it.
    void EnableItem(int id, bool enable);
    void EnableItems(std::initializer_list<int> ids, bool enable);
    void ShowPicture(int id, bool show);
    bool InMM() const;
    void WriteLength(int id, double value);
    double ReadLength(int id) const;
    void WriteValue(int id, double value);

private:
    uiProfilePageOwner* m_owner;
    unsigned m_pageTemplate;
    unsigned m_captionId;
    std::vector<int> m_unitLabels;
    std::map<int, std::vector<QWidget*>> m_companions; // the labels beside each field
    QGridLayout* m_grid = nullptr;
    int m_pictureRow = -1;
};
