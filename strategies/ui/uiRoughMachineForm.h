#pragma once
// The 3D roughing form (template 531, caption 575 "Percurso de Maquinação de Desbaste"): the settings of a roughing
// toolpath read from the job, shown with the strategy picture: the allowance left on the model, Z-level roughing with
// its clearing direction and profile pass or a 3D raster along X or Y, the boundary offset, the tool and the name.
// It is opened only on an existing roughing toolpath (the edit-toolpath command, a double click in the toolpath
// list). Its "Calcular" has no action, so nothing changed in the form is applied: roughing toolpaths are made again
// only from what they keep, by Recalculate All. "Fechar" returns to the toolpath tab.

#include "machining/mcRoughMachineData.h"
#include "strategies/ui/uiStoredToolpathForm.h"

class QButtonGroup;
class QComboBox;

class uiRoughMachineForm : public uiStoredToolpathForm
{
public:
    enum Control
    {
        kAllowanceLabel = 1070,
        kAllowanceEdit = 1042,
        kAllowanceUnit = 1071,
        kStrategyHeading = 1324,
        kZLevelRadio = 1325,
        kRasterRadio = 1455,
        kZLevelStrategyCombo = 1252,
        kZLevelProfileLabel = 1254,
        kZLevelProfileCombo = 1253,
        kRasterDirectionCombo = 1247,
        kBoundaryOffsetLabel = 1462,
        kBoundaryOffsetEdit = 1459,
        kBoundaryOffsetUnit = 1461,
    };
    // The strategy pictures.
    enum Picture
    {
        kRasterAlongXPicture = 531,
        kRasterAlongYPicture = 532,
        kZLevelAlongXPicture = 534,
        kZLevelOffsetPicture = 535,
        kZLevelAlongYPicture = 536,
    };

    uiRoughMachineForm();
    ~uiRoughMachineForm() override;

    mcRoughMachineData& GetData() { return m_data; }
    const mcRoughMachineData& GetData() const { return m_data; }

    UUID GetToolpathId() const override { return m_data.m_toolpathId; }
    void SetToolpathId(const UUID& id) override { m_data.m_toolpathId = id; }

    bool UpdateControls() override;
    // The picture the settings show (one of Picture).
    int GetStrategyPicture() const;

protected:
    bool CreateControls(unsigned templateId) override;
    bool DoDataExchange(bool saveAndValidate) override;
    std::vector<int> GetAllowedToolTypes(int slot) const override;
    void ReadSettings(const QString& section) override;
    bool ReadFromToolpath(mcToolpath* toolpath) override;

private:
    // The controls read into the data (the allowance not below 0, written back), then UpdateControls.
    void OnControlChanged();

    mcRoughMachineData m_data;
    QButtonGroup* m_strategy = nullptr;
    QComboBox* m_zLevelStrategy = nullptr;
    QComboBox* m_zLevelProfile = nullptr;
    QComboBox* m_rasterDirection = nullptr;
    bool m_exchanging = false; // the data is being written into the controls
};
