#pragma once
// The offset form (template 166, "Desfazar Contornos"): offset copies of the selected vectors, outward (to the
// right of open vectors) or inward (to their left) by the typed distance, with sharp or rounded corners. The
// work is COffsetFormLogic's; the form shows its values and presses its button. The selection is never
// changed and the form does not follow it.

#include "forms/ui/COffsetFormLogic.h"
#include "forms/ui/uiDrawingFormBase.h"

class QCheckBox;

class COffsetForm : public uiDrawingFormBase
{
public:
    static constexpr int kTemplateId = 166;
    static constexpr int kCaptionString = 120;
    static constexpr int kOutsideRadio = 1013;
    static constexpr int kInsideRadio = 1012;
    static constexpr int kDistanceEdit = 1014;
    static constexpr int kUnitLabel = 1061;
    static constexpr int kSharpBox = 1000;

    explicit COffsetForm(vcViewDocument* doc);
    ~COffsetForm() override;

    // "Contorno" (button 1); GetLastResult tells what the last press did.
    void Apply();
    COffsetFormLogic::Result GetLastResult() const { return m_lastResult; }
    const COffsetFormLogic& Logic() const { return m_logic; }
    QCheckBox* SharpBox() const;

    // The form keeps the selection's observer at its base behaviour.
    void SelectionChanged() override {}

protected:
    bool CreateControls(unsigned templateId) override;
    bool OnInitDialog() override;
    bool DoDataExchange(bool saveAndValidate) override;

private:
    COffsetFormLogic m_logic;
    COffsetFormLogic::Result m_lastResult = COffsetFormLogic::kBeeped;
};
