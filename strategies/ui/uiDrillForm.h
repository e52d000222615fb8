#pragma once
// The drilling form (template 278): start and cut depth, the drill, peck drilling with its retract gap and the
// tool's stepdown as the peck step, and the name. Every calculation of a form opened for a new toolpath adds a
// toolpath; the form calculates without a progress bar.

#include "machining/mcDrillParameterData.h"
#include "strategies/ui/uiToolpathForm.h"

class uiDrillForm : public uiToolpathForm
{
public:
    enum Control
    {
        kDepthsHeading = 1185,
        kStartDepthEdit = 1182,
        kCutDepthEdit = 1183,
        kStartDepthUnit = 1085,
        kCutDepthUnit = 1184,
        kPeckCheck = 1000,
        kRetractLabel = 1242,
        kRetractEdit = 1186,
        kRetractUnit = 1086,
        kStepLabel = 1243,
        kStepValue = 1245,
        kPeckNote = 1244,
        kProjectCheck = 1001,
    };

    uiDrillForm();
    ~uiDrillForm() override;

    mcDrillParameterData& GetData() { return m_data; }
    const mcDrillParameterData& GetData() const { return m_data; }

    UUID GetToolpathId() const override { return m_data.ToolpathUUID; }
    void SetToolpathId(const UUID& id) override { m_data.ToolpathUUID = id; }

    bool UpdateControls() override;
    // Label 1245: the tool's stepdown with 3 decimals in millimetres or 4 in inches and the unit text; a single
    // blank without a tool.
    void ShowStepdown();

protected:
    bool CreateControls(unsigned templateId) override;
    bool DoDataExchange(bool saveAndValidate) override;
    std::vector<int> GetAllowedToolTypes(int slot) const override;
    void ReadSettings(const QString& section) override;
    void WriteSettings(const QString& section) const override;
    bool ReadFromToolpath(mcToolpath* toolpath) override;
    bool LoadsDefaultsBeforeRead() const override { return false; }
    bool UsesProgress() const override { return false; }
    SimulationRule GetSimulationRule() const override { return SimulateBeforeSwap; }
    bool KeepsToolpathId() const override { return false; }
    mcToolpath* Calculate(vdProgress* progress, bool makePreview) override;

private:
    mcDrillParameterData m_data;
};
