#pragma once
// The copy-along-vectors form (template 458, "Copiar ao Longo de Vectores"): copies of the first selected
// object, or of a circle, along the other selected vectors. The work and the enabling rule are
// uiPasteAlongVectorsLogic's; the form shows its values, follows the selection (a change of it forgets the
// last run, so a second press then adds copies instead of replacing them) and presses "Copiar".

#include "forms/ui/uiDrawingFormBase.h"
#include "forms/ui/uiPasteAlongVectorsLogic.h"

class QCheckBox;

class uiPasteAlongVectors : public uiDrawingFormBase
{
public:
    static constexpr int kTemplateId = 458;
    static constexpr int kCaptionString = 509;
    enum Control
    {
        kCopyObjectRadio = 1527,
        kHint = 1530,
        kCirclesRadio = 1528,
        kDiameterEdit = 1016,
        kDiameterLabel = 1529,
        kDiameterUnit = 1124,
        kSpecifyLabel = 1330,
        kDistanceRadio = 1486,
        kDistanceEdit = 1014,
        kDistanceUnit = 1123,
        kEvenBox = 1525,
        kCountRadio = 1487,
        kCountEdit = 1015,
        kCountSpin = 1523,
        kAlignBox = 1000,
        kNewLayerBox = 1526
    };

    explicit uiPasteAlongVectors(vcViewDocument* doc);
    ~uiPasteAlongVectors() override;

    // "Copiar" (button 1): ignored while busy; the checked values into the members, then the run.
    void OnCopy();
    uiPasteAlongVectorsLogic& Logic() { return m_logic; }
    void SetProgressFactory(uiEditFormSupport::ProgressFactory factory) { m_progress = std::move(factory); }
    const uiPasteAlongVectorsLogic::Run& GetLastRun() const { return m_lastRun; }
    QCheckBox* Box(int id) const;

    bool UpdateControls() override;
    void SelectionChanged() override;

protected:
    bool CreateControls(unsigned templateId) override;
    bool OnInitDialog() override;
    bool DoDataExchange(bool saveAndValidate) override;

private:
    // The radios and boxes into the members and the controls updated (the edits are read on "Copiar").
    void OptionsChanged();

    uiPasteAlongVectorsLogic m_logic;
    uiEditFormSupport::ProgressFactory m_progress = uiEditFormSupport::StatusBarProgress();
    uiPasteAlongVectorsLogic::Run m_lastRun;
};
