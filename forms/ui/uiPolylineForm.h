#pragma once
// The polyline form (template 457): the next point typed as X/Y, angle/length or dx/dy from the last point, its
// Add, Undo and Finish buttons on the polyline tool, and six read-outs of the cursor against the last point.
// Closing the form keeps a polyline of two points or more.

#include "forms/uiPolylineFormLogic.h"
#include "forms/ui/uiDrawingFormBase.h"

class vcDrawPolylineTool;

class uiPolylineForm : public uiDrawingFormBase
{
public:
    explicit uiPolylineForm(vcViewDocument* doc);
    ~uiPolylineForm() override;

    bool IsPolylineForm() const override { return true; }
    void SetCursorPosition(const gePoint2& p, fmPolylineBuilder* tool) override;
    bool UpdateControls() override;

    // The buttons "Adicionar", "Terminar" and "Desfazer".
    void OnAdd();
    void OnFinish();
    void OnUndo();
    // The entry mode that focusing one of the six edits chooses.
    void EnterMode(int mode);
    const uiPolylineFormLogic& Logic() const { return m_logic; }

protected:
    bool CreateControls(unsigned templateId) override;
    bool OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ReleaseDocument() override;

private:
    // The polyline tool when it is the document's current tool.
    vcDrawPolylineTool* FindTool() const;
    gePoint2 LastPoint() const;
    void ReadMembers();
    void WriteMembers();

    uiPolylineFormLogic m_logic;
};
