#pragma once
// The 3D finishing form (template 530, caption 572 "Terminou a Maquinação do Percurso"): the settings of a finishing
// toolpath read from the job, shown with the strategy picture of the clearing choice: parallel offsets or a raster
// with its angle, the cut direction, ramping, the boundary offset, the tool and the name. It is opened only on an
// existing finishing toolpath (the edit-toolpath command, a double click in the toolpath list). Its "Calcular" has
// no action, so nothing changed in the form is applied: finishing toolpaths are made again only from what they keep,
// by Recalculate All. "Fechar" returns to the toolpath tab.

#include "machining/mcPocketParameterData.h"
#include "strategies/ui/uiStoredToolpathForm.h"

class QButtonGroup;

class uiFinishMachineForm : public uiStoredToolpathForm
{
public:
    enum Control
    {
        kStrategyHeading = 1453,
        kParallelRadio = 1454,
        kRasterRadio = 1455,
        kDirectionHeading = 1196,
        kClimbRadio = 1194,
        kConventionalRadio = 1195,
        kAngleLabel = 1456,
        kAngleEdit = 1457,
        kDegreesLabel = 1458,
        kRampCheck = 1460,
        kRampLabel = 1464,
        kRampEdit = 1005,
        kRampUnit = 1190,
        kBoundaryOffsetLabel = 1462,
        kBoundaryOffsetEdit = 1459,
        kBoundaryOffsetUnit = 1461,
    };
    // The strategy pictures.
    enum Picture
    {
        kParallelConventionalPicture = 291,
        kParallelClimbPicture = 292,
        kRasterPicture = 439,
        kRasterProfileConventionalPicture = 440,
        kRasterProfileClimbPicture = 441,
        kRasterAllowanceConventionalPicture = 442,
        kRasterAllowanceClimbPicture = 443,
    };

    uiFinishMachineForm();
    ~uiFinishMachineForm() override;

    mcPocketParameterData& GetData() { return m_data; }
    const mcPocketParameterData& GetData() const { return m_data; }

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
    mcPocketParameterData m_data;
    QButtonGroup* m_clearing = nullptr;
    QButtonGroup* m_direction = nullptr;
    bool m_exchanging = false; // the data is being written into the controls
};
