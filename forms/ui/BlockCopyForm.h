#pragma once
// The array copy form (template 424, "Multiplicação"): the selection copied into a rectangular block or a
// circular pattern. The work and the enabling rule are BlockCopyFormLogic's; the form shows its values, follows
// the selection (its size in the read-outs, the controls enabled only with a selection) and presses "Copiar".

#include "forms/ui/BlockCopyFormLogic.h"
#include "forms/ui/uiDrawingFormBase.h"

class QCheckBox;

class BlockCopyForm : public uiDrawingFormBase
{
public:
    static constexpr int kTemplateId = 424;
    static constexpr int kCaptionString = 487;
    enum Control
    {
        kWidthReadout = 1012,
        kHeightReadout = 1013,
        kRectangularRadio = 1430,
        kCircularRadio = 1431,
        kRowsEdit = 1432,
        kRowsSpin = 1433,
        kColumnsEdit = 1441,
        kColumnsSpin = 1442,
        kGapsRadio = 1437,
        kDistanceRadio = 1438,
        kXSpacingEdit = 1014,
        kYSpacingEdit = 1015,
        kCentreXEdit = 1006,
        kCentreYEdit = 1007,
        kRotateBox = 1000,
        kItemsEdit = 1434,
        kItemsSpin = 1435,
        kTotalAngleRadio = 1439,
        kAngleStepRadio = 1440,
        kAngleEdit = 1005
    };

    explicit BlockCopyForm(vcViewDocument* doc);
    ~BlockCopyForm() override;

    // "Copiar" (button 1): ignored while busy; the checked values into the members, then the run.
    void OnCopy();
    BlockCopyFormLogic& Logic() { return m_logic; }
    // The progress bar of the runs (the status bar's by default).
    void SetProgressFactory(uiEditFormSupport::ProgressFactory factory) { m_progress = std::move(factory); }
    const BlockCopyFormLogic::Run& GetLastRun() const { return m_lastRun; }
    // The controls enabled for the mode with a selection, the pictures' options and "Copiar" by CanCopy.
    void EnableControls(bool hasSelection);
    QCheckBox* RotateBox() const;

    void SelectionChanged() override;

protected:
    bool CreateControls(unsigned templateId) override;
    bool OnInitDialog() override;
    bool DoDataExchange(bool saveAndValidate) override;

private:
    // A change of an edit, a radio or the box: the members read (without rewriting the edits) and the
    // controls updated, once the form is initialised.
    void Changed();
    // Reads the members; with `rewrite` counts outside their range are written back corrected.
    void ReadMembers(bool rewrite);

    BlockCopyFormLogic m_logic;
    uiEditFormSupport::ProgressFactory m_progress = uiEditFormSupport::StatusBarProgress();
    BlockCopyFormLogic::Run m_lastRun;
    bool m_initialised = false;
};
