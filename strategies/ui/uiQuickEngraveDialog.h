#pragma once
// The quick-engrave form (command 33137, template 427): a shallow engraving of the selected vectors along them
// (outline) or filling them (offset or raster passes, optionally cross-hatched), with an optional spring-loaded
// nose cone in several passes, and the post-processor section that writes the toolpath straight to a machine
// file. Its defaults are written before every calculation; renaming the toolpath makes the next calculation add
// a new one. While the form exists the 3D view hides rapid, plunge and retract moves.

#include "machining/mcPocketParameterData.h"
#include "machining/mcToolpathSaver.h"
#include "strategies/WrapOutput.h"
#include "strategies/ui/uiToolpathForm.h"

class ToolpathSaverControls;

class uiQuickEngraveDialog : public uiToolpathForm, public mcToolpathSaver
{
    Q_OBJECT
public:
    enum Control
    {
        IDD = 427,
        kCrossHatchCheck = 1000,
        kStepoverEdit = 1131,
        kStepoverUnit = 1086,
        kDepthUnit = 1184,
        kNoseDepthUnit = 1190,
        kParallelRadio = 1454,
        kRasterRadio = 1455,
        kAngleLabel = 1456,
        kAngleEdit = 1457,
        kDegreesLabel = 1458,
        kOutlineRadio = 1486,
        kFillRadio = 1487,
        kNoseConeCheck = 1490,
        kNoseDepthEdit = 1491,
        kPassesLabel = 1492,
        kNoseDepthLabel = 1493,
        kPassesEdit = 1494,
        kPassesSpin = 1495,
        kToolSelect = 1496,
        kToolEdit = 1497,
        kToolName = 1498,
        kDepthEdit = 1500,
        kDepthLabel = 1501,
        kStepoverLabel = 1502,
    };
    // The pictures: outline, offset fill, raster fill, raster fill with cross hatch.
    static constexpr int kOutlinePicture = 450;
    static constexpr int kOffsetFillPicture = 452;
    static constexpr int kRasterPicture = 449;
    static constexpr int kCrossHatchPicture = 448;
    // Message 498: the toolpath to write is not this form's.
    static constexpr unsigned kNotQuickEngraveMessage = 498;

    uiQuickEngraveDialog();
    // Puts the 3D view's rapid, plunge and retract display back as it was and redraws the 3D scene.
    ~uiQuickEngraveDialog() override;

    mcPocketParameterData& GetData() { return m_data; }
    bool GetDoOutline() const { return m_doOutline; }

    UUID GetToolpathId() const override { return m_data.m_toolpathId; }
    void SetToolpathId(const UUID& id) override { m_data.m_toolpathId = id; }

    // The controls read, the enable rules, the picture, the tool name; true with a tool.
    bool UpdateControls() override;
    // "Guardar Percurso num Ficheiro": this form's toolpath (calculated first when there is none) through the
    // post-processor; message 498 when the toolpath the saver would write is another one.
    void OnSaveToFile();

    // --- the saver ----------------------------------------------------------------------------------------
    bool CanSave() override;
    bool PrepareWrappedOutput(bool wrapX, mcToolpathOutputHeader* header) override;
    bool ChooseOutputFile(const QString& defaultExtension, const QString& fileName, const QString& filter,
                          QString& path) override;
    bool ChoosePrinter(QString& deviceName, QString& driverName) override;
    void UpdateFormControls() override;

    // The rotary dialog of wrapped output (tests answer it themselves).
    WrapDialogFunction wrapDialog;

    ToolpathSaverControls* SaverControls() const { return m_saverControls; }

protected:
    bool CreateControls(unsigned templateId) override;
    bool OnInitDialog() override;
    bool DoDataExchange(bool saveAndValidate) override;
    std::vector<int> GetAllowedToolTypes(int slot) const override;
    void ReadSettings(const QString& section) override;
    void WriteSettings(const QString& section) const override;
    bool ReadFromToolpath(mcToolpath* toolpath) override;
    // Editing reads the toolpath alone: the form's settings are read only for a new toolpath.
    bool LoadsDefaultsBeforeRead() const override { return false; }
    // The tool's cutting data are checked without its stepovers.
    bool ValidateInput() override;
    bool UsesProgress() const override { return false; }
    // The controls read again, the defaults written and every toolpath hidden, so that the new one is seen alone.
    void PrepareCalculation() override;
    mcToolpath* Calculate(vdProgress* progress, bool makePreview) override;
    bool SavesDefaultsOnSuccess() const override { return false; }
    void OnCalculationSucceeded(mcToolpath* toolpath) override;
    void OnCalculationFailed() override;

private:
    void StepPasses(int delta);

    mcPocketParameterData m_data;
    bool m_doOutline = true;
    bool m_savedRapid = true;
    bool m_savedPlunge = true;
    bool m_savedRetract = true;
    ToolpathSaverControls* m_saverControls = nullptr;
    int m_exchanging = 0;
};
