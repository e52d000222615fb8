#pragma once
// The V-bit carving form (template 250): the start depth, the flat bottom at a flat depth (the edit shows
// "Nenhuma" while there is none), the carving tool (V-bit, ball nose, engraving), the area-clear tool that clears
// the flat bottom, its clearing by offsets or raster lines with direction, angle and ramped entry, and the name.
// "Calcular" runs CalculateKerfixToolpath, which writes the form's defaults itself after a success. The form keeps
// the identifier of the toolpath it made, so that calculating again recalculates that toolpath in place; a failed
// calculation changes nothing of the form.

#include "machining/mcKerfixParameterData.h"
#include "machining/mcPocketParameterData.h"
#include "strategies/ui/uiToolpathForm.h"

class QButtonGroup;

class uiKerfixForm : public uiToolpathForm
{
public:
    // Controls of the form beyond the base's (the area-clear tool's name is the base's label 1191; the ramp
    // distance's unit label, which shares that number in the template, is 1189 here).
    enum Control
    {
        kDepthsHeading = 1185,
        kStartDepthEdit = 1182,
        kFlatBottomCheck = 1181,
        kFlatDepthEdit = 1183,
        kStartDepthUnit = 1085,
        kFlatDepthUnit = 1184,
        kFlatDepthLabel = 1186,
        kUseAreaClearCheck = 1000,
        kClearHeading = 1192,
        kOffsetRadio = 1454,
        kRasterRadio = 1455,
        kDirectionLabel = 1196,
        kClimbRadio = 1194,
        kConventionalRadio = 1195,
        kAngleLabel = 1456,
        kAngleEdit = 1457,
        kDegreesLabel = 1458,
        kRampCheck = 1460,
        kRampLabel = 1464,
        kRampEdit = 1005,
        kRampUnit = 1189,
        kProfileCombo = 1459,
        kProfileLabel = 1461,
        kAllowanceLabel = 1462,
        kAllowanceEdit = 1463,
        kAllowanceUnit = 1190,
        kProjectCheck = 1001,
    };
    // The illustrations: the carving without and with a flat bottom, and the clearing choice.
    enum Picture
    {
        kNoFlatPicture = 277,
        kFlatPicture = 276,
        kOffsetConventionalPicture = 291,
        kOffsetClimbPicture = 292,
        kRasterPicture = 439,
        kRasterUnusedPicture1 = 440,
        kRasterUnusedPicture2 = 441,
        kRasterConventionalProfilePicture = 442,
        kRasterClimbProfilePicture = 443,
    };
    static constexpr int kCommand = 32894;
    static constexpr int kTemplate = 250;
    static constexpr int kCaption = 117;
    static constexpr int kHeaderBitmap = 250;
    static constexpr unsigned kNoFlatDepthString = 261; // "Nenhuma"

    explicit uiKerfixForm(int mode = 0);
    ~uiKerfixForm() override;

    mcKerfixParameterData& GetCarvingData() { return m_carving; }
    mcPocketParameterData& GetFlatData() { return m_flat; }

    UUID GetToolpathId() const override { return m_carving.ToolpathUUID; }
    void SetToolpathId(const UUID& id) override { m_carving.ToolpathUUID = id; }

    bool UpdateControls() override;
    // Check box 1181: the flat bottom on or off; the flat-depth edit shows the depth or "Nenhuma".
    void OnFlatBottomClicked();
    // The controls read into the data, then UpdateControls.
    void OnControlChanged();

protected:
    bool CreateControls(unsigned templateId) override;
    // The base's, then the form fitted to the tool box's width: the long labels and check boxes wrap.
    bool OnInitDialog() override;
    bool DoDataExchange(bool saveAndValidate) override;
    std::vector<int> GetAllowedToolTypes(int slot) const override;
    bool IsToolUsed(int slot) const override;
    void ReadSettings(const QString& section) override;
    void WriteSettings(const QString& section) const override;
    bool ReadFromToolpath(mcToolpath* toolpath) override;
    void OnNewToolpath() override;
    bool ValidateInput() override;
    void PrepareCalculation() override;
    mcToolpath* Calculate(vdProgress* progress, bool makePreview) override;
    bool SavesDefaultsOnSuccess() const override { return false; }
    SimulationRule GetSimulationRule() const override { return SimulateNever; }
    bool Shows3dViewOnSwap() const override { return false; }
    void OnCalculationFailed() override {}
    const mcTool* DefaultToolsTool(int slot) const override;

private:
    void ShowFlatDepth();
    void ShowPictures();

    mcKerfixParameterData m_carving;
    mcPocketParameterData m_flat;
    const mcTool* m_calculationClearTool = nullptr; // the clearing tool the calculator gets
    QButtonGroup* m_clearing = nullptr;
    QButtonGroup* m_direction = nullptr;
    bool m_filling = false; // the controls are being filled from the data
};
