#pragma once
// The fluting form (template 565, caption 707 "Percurso Fluting"): start and cut depth, the flute type (ramps over
// the whole vector, at the start, at both ends), the ramp length as a distance or a share of each vector, the ramp
// profile (linear or smooth), the tool and the name. Every calculation of a form opened for a new toolpath adds a
// toolpath; the form calculates without a progress bar. While the form is open the drawing marks the start point
// of every selected vector, where each flute begins.

#include "machining/mcFlutingParameterData.h"
#include "strategies/ui/uiToolpathForm.h"

class QButtonGroup;

class uiFlutingForm : public uiToolpathForm
{
public:
    enum Control
    {
        kDepthsHeading = 1185,
        kStartDepthEdit = 1182,
        kCutDepthEdit = 1183,
        kStartDepthUnit = 1085,
        kCutDepthUnit = 1184,
        kRampWholeRadio = 1847,
        kRampStartRadio = 1848,
        kRampEndsRadio = 1849,
        kRampLengthRadio = 1853,
        kRampShareRadio = 1854,
        kRampLengthEdit = 1851,
        kRampLengthUnit = 1852,
        kRampShareEdit = 1855,
        kRampShareSpin = 1856,
        kRampShareLabel = 1857,
        kLinearRadio = 1858,
        kSmoothRadio = 1859,
        kProjectCheck = 1000,
    };

    uiFlutingForm();
    ~uiFlutingForm() override;

    mcFlutingParameterData& GetData() { return m_data; }
    const mcFlutingParameterData& GetData() const { return m_data; }

    UUID GetToolpathId() const override { return m_data.ToolpathUUID; }
    void SetToolpathId(const UUID& id) override { m_data.ToolpathUUID = id; }

    bool UpdateControls() override;
    // The spin: the whole number in the share edit one up or down, within 1 to 100.
    void StepRampShare(int step);

protected:
    bool CreateControls(unsigned templateId) override;
    bool DoDataExchange(bool saveAndValidate) override;
    bool OnInitDialog() override;
    std::vector<int> GetAllowedToolTypes(int slot) const override;
    void ReadSettings(const QString& section) override;
    void WriteSettings(const QString& section) const override;
    bool ReadFromToolpath(mcToolpath* toolpath) override;
    bool ValidateStrategy() override;
    bool UsesProgress() const override { return false; }
    SimulationRule GetSimulationRule() const override { return SimulateBeforeSwap; }
    bool KeepsToolpathId() const override { return false; }
    mcToolpath* Calculate(vdProgress* progress, bool makePreview) override;

private:
    mcFlutingParameterData m_data;
    QButtonGroup* m_fluteType = nullptr;
    QButtonGroup* m_rampKind = nullptr;
    QButtonGroup* m_rampType = nullptr;
};
