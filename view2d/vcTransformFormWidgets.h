#pragma once
// The four selection transform forms of the drawing tool box: move, size, rotate and mirror. Each follows the
// document's selection as a monitor, shows its read-out and applies one matrix to the whole selection through
// the arithmetic of vcTransformForms.h. Button 1 applies, button 2 closes (the tool box takes the form away on
// the close request). The tool box creates each with its template number: move 230, size 229, rotate 232,
// mirror 233.

#include "drawing/vcSelectionMonitor.h"
#include "geometry/gePoint2.h"
#include "util/ui/utTaskPanelDlg.h"

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class vcViewDocument;

class vcTransformFormBase : public utTaskPanelDlg, public vcSelectionMonitor
{
public:
    // The anchor group 1090 to 1094 of these forms: top left, top right, bottom left, bottom right, centre.
    static constexpr int kFirstAnchorId = 1090;

    vcTransformFormBase(vcViewDocument* doc, int selectMode);
    ~vcTransformFormBase() override;

    // The tool box removes the form when this is called (Close, button 2).
    std::function<void()> closeRequested;
    // Applies (button 1).
    virtual void OnApply() = 0;
    void SelectionChanged() override;
    void SelectionTransformed() override;
    // The read-out of the selection's state.
    virtual void RefreshReadOut() = 0;

    vcViewDocument* GetDocument() const { return m_doc; }
    QLineEdit* Edit(int id) const;
    QPushButton* Button(int id) const;

protected:
    // Taken out of the tool box: the form lets go of its document at once, since it is deleted only later, when
    // the job may be gone.
    void OnTaskPanelItemSet() override;
    // Stops watching the selection.
    virtual void ReleaseDocument();
    // The anchor group and the apply and close buttons; a row per control added after them.
    void AddAnchorGroup(int anchor);
    int CheckedAnchor() const;
    void AddButtons(bool withApply);
    QLineEdit* AddEdit(int id, const QString& label, int labelId, int unitId);
    QString UnitText() const;
    bool HasSelection() const;
    void Close();

    bool m_hosted = false;
    vcViewDocument* m_doc;
    int m_reentry = 0;
};

class MoveForm : public vcTransformFormBase
{
public:
    explicit MoveForm(vcViewDocument* doc);
    ~MoveForm() override;
    void OnApply() override;
    void RefreshReadOut() override;
    bool UpdateControls() override;

protected:
    bool CreateControls(unsigned templateId) override;
    void ReleaseDocument() override;
};

class SizeForm : public vcTransformFormBase
{
public:
    explicit SizeForm(vcViewDocument* doc);
    void OnApply() override;
    void RefreshReadOut() override;
    bool UpdateControls() override;
    double GetWidth() const { return m_width; }
    double GetHeight() const { return m_height; }

protected:
    bool CreateControls(unsigned templateId) override;

private:
    void WidthEdited();
    void HeightEdited();
    void Edited(bool width);
    double m_width = 0.0;
    double m_height = 0.0;
    bool m_widthLast = true;
    bool m_guard = false;
};

class RotateForm : public vcTransformFormBase
{
public:
    explicit RotateForm(vcViewDocument* doc);
    void OnApply() override;
    void RefreshReadOut() override;
    bool UpdateControls() override;
    void SelectionChanged() override;
    const gePoint2& GetCentre() const { return m_centre; }

protected:
    bool CreateControls(unsigned templateId) override;

private:
    gePoint2 m_centre;
};

class MirrorForm : public vcTransformFormBase
{
public:
    explicit MirrorForm(vcViewDocument* doc);
    void OnApply() override {}
    void RefreshReadOut() override {}
    bool UpdateControls() override;
    void Mirror(int kind, bool useCopyBox);

protected:
    bool CreateControls(unsigned templateId) override;
};
