#pragma once
// The prism carving form (template 564, caption 703 "Percurso de Entalhe Prismático"): start and cut depth, the
// button that sets the cut depth of a fully formed prism, the cut direction, the V-bit and the name. Every
// calculation of a form opened for a new toolpath adds a toolpath; the form calculates without a progress bar.

#include "machining/mcBevelCarveParameterData.h"
#include "strategies/ui/uiToolpathForm.h"

class QButtonGroup;

class uiBevelCarveForm : public uiToolpathForm
{
public:
    enum Control
    {
        kDepthsHeading = 1185,
        kStartDepthEdit = 1182,
        kCutDepthEdit = 1183,
        kStartDepthUnit = 1085,
        kCutDepthUnit = 1184,
        kFullPrismButton = 1845,
        kDirectionHeading = 1193,
        kClimbRadio = 1194,
        kConventionalRadio = 1195,
    };

    uiBevelCarveForm();
    ~uiBevelCarveForm() override;

    mcBevelCarveParameterData& GetData() { return m_data; }
    const mcBevelCarveParameterData& GetData() const { return m_data; }

    UUID GetToolpathId() const override { return m_data.ToolpathUUID; }
    void SetToolpathId(const UUID& id) override { m_data.ToolpathUUID = id; }

    // "Definir Profundidade para Prisma Total": the controls read, the V-bit checked, then the depth of the full
    // prism of the selected vectors written into the cut depth when it is above 0.
    void OnFullPrismDepth();

protected:
    bool CreateControls(unsigned templateId) override;
    bool DoDataExchange(bool saveAndValidate) override;
    std::vector<int> GetAllowedToolTypes(int slot) const override;
    void ReadSettings(const QString& section) override;
    void WriteSettings(const QString& section) const override;
    bool ReadFromToolpath(mcToolpath* toolpath) override;
    bool ValidateStrategy() override;
    bool UsesProgress() const override { return false; }
    SimulationRule GetSimulationRule() const override { return SimulateBeforeSwap; }
    bool KeepsToolpathId() const override { return false; }
    mcToolpath* Calculate(vdProgress* progress, bool makePreview) override;
    // A failed calculation that kept the edited toolpath (the user declined the flat top) keeps its identifier
    // and preview; otherwise as the base.
    void OnCalculationFailed() override;

private:
    mcBevelCarveParameterData m_data;
    QButtonGroup* m_direction = nullptr;
};
