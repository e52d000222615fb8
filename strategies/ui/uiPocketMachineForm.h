#pragma once
// The pocket form (template 277): depths, the pocket tool and, with "Usar Ferramenta Maior para Desbaste", the
// larger area-clear tool, the clearing by offsets ("Paralelo") or raster lines ("Varrimento") with its direction,
// angle and boundary pass, the allowance, ramping and the name. Mode 0 cuts a normal pocket, mode 1 the female
// pocket of an inlay; both modes share one name counter. The form keeps the identifier of the toolpath it made,
// so that calculating again recalculates that toolpath in place.

#include "machining/mcPocketParameterData.h"
#include "strategies/ui/uiToolpathForm.h"

class QButtonGroup;
class QComboBox;

class uiPocketMachineForm : public uiToolpathForm
{
public:
    // Controls of the form beyond the base's.
    enum Control
    {
        kDepthsHeading = 1185,
        kStartDepthEdit = 1182,
        kCutDepthEdit = 1183,
        kStartDepthUnit = 1085,
        kCutDepthUnit = 1184,
        kUseAreaClearCheck = 1001,
        kClearHeading = 1192,
        kOffsetRadio = 1454,
        kRasterRadio = 1455,
        kDirectionLabel = 1196,
        kClimbRadio = 1194,
        kConventionalRadio = 1195,
        kAngleLabel = 1456,
        kAngleEdit = 1457,
        kDegreesLabel = 1458,
        kProfileLabel = 1461,
        kProfileCombo = 1459,
        kAllowanceLabel = 1462,
        kAllowanceEdit = 1463,
        kAllowanceUnit = 1189,
        kRampCheck = 1460,
        kRampLabel = 1464,
        kRampEdit = 1005,
        kRampUnit = 1190,
        kProjectCheck = 1000,
    };
    // The illustrations of the clearing choice.
    enum Picture
    {
        kOffsetConventionalPicture = 291,
        kOffsetClimbPicture = 292,
        kRasterPicture = 439,
        kRasterUnusedPicture1 = 440,
        kRasterUnusedPicture2 = 441,
        kRasterConventionalProfilePicture = 442,
        kRasterClimbProfilePicture = 443,
    };

    // mode 0 normal (POCKET_NORMAL), 1 inlay (POCKET_INLAY).
    explicit uiPocketMachineForm(int mode = POCKET_NORMAL);
    ~uiPocketMachineForm() override;

    // 691 "Entalhe Fèmea - Cavidade" in inlay mode, else 352 "Percurso de Preenchimento".
    int GetCaptionId() const;
    // 577 in inlay mode, else 277.
    int GetHeaderBitmapId() const;

    mcPocketParameterData& GetData() { return m_data; }
    const mcPocketParameterData& GetData() const { return m_data; }
    int GetMode() const { return m_data.PocketMode; }

    UUID GetToolpathId() const override { return m_data.m_toolpathId; }
    void SetToolpathId(const UUID& id) override { m_data.m_toolpathId = id; }

    bool UpdateControls() override;
    // The controls read into the data, then UpdateControls.
    void OnControlChanged();

protected:
    bool CreateControls(unsigned templateId) override;
    bool DoDataExchange(bool saveAndValidate) override;
    std::vector<int> GetAllowedToolTypes(int slot) const override;
    bool IsToolUsed(int slot) const override;
    void ReadSettings(const QString& section) override;
    void WriteSettings(const QString& section) const override;
    bool ReadFromToolpath(mcToolpath* toolpath) override;
    void OnNewToolpath() override;
    void OnControlsFilled() override;
    void PrepareCalculation() override;
    mcToolpath* Calculate(vdProgress* progress, bool makePreview) override;

private:
    void FillProfileCombo();
    void ShowPictures();

    mcPocketParameterData m_data;
    const mcTool* m_calculationClearTool = nullptr; // the area-clear tool the calculator gets
    QButtonGroup* m_clearing = nullptr;
    QButtonGroup* m_direction = nullptr;
    QComboBox* m_profile = nullptr;
    bool m_exchanging = false; // the data is being written into the controls
};
