#pragma once
// The vector texture form (template 274, caption 333 "Percurso de Textura"): the start depth, the maximum depth,
// stroke length, overlap and stepover with a slider each for their variation and a read-out of what it gives, the
// row angle, pattern mode (the selected vectors are the strokes), saving and loading texture definitions, the tool
// and the name. A successful Calcular always shows the 3D view and the toolpath preview form; the form never
// takes the identifier of a toolpath it added, and a failed Calcular forgets the one it was editing.

#include "strategies/TextureToolpath.h"
#include "strategies/ui/uiToolpathForm.h"

#include <functional>

class QSlider;

class uiTextureForm : public uiToolpathForm
{
public:
    enum Control
    {
        kStartDepthEdit = 1182,
        kPatternCheck = 1000,
        kDepthEdit = 1205,
        kDepthSlider = 1207,
        kDepthReadout = 1212,
        kLengthEdit = 1204,
        kLengthSlider = 1206,
        kLengthReadout = 1211,
        kOverlapEdit = 1208,
        kOverlapSlider = 1210,
        kOverlapReadout = 1213,
        kStepoverEdit = 1131,
        kStepoverSlider = 1209,
        kStepoverReadout = 1063,
        kAngleEdit = 1005,
        kSaveButton = 1179,
        kLoadButton = 1180,
        kProjectCheck = 1001,
        kStartDepthUnit = 1069,
        kDepthUnit = 1070,
        kLengthUnit = 1071,
        kStepoverUnit = 1072,
        // The labels in front of the sliders, the overlap's unit and the angle's.
        kDepthSliderLabel = 1214,
        kLengthSliderLabel = 1215,
        kOverlapSliderLabel = 1216,
        kStepoverSliderLabel = 1217,
        kAngleUnit = 1218,
    };

    // The file dialogs as the form runs them: `save` for "Guardar ...", the initial file; the chosen path, or
    // empty for Cancel. Tests replace it.
    using FilePicker = std::function<QString(bool save, const QString& initialFile, QWidget* owner)>;
    static void SetFilePicker(FilePicker picker);
    // The running program's dialogs: filter string 335, extension "ytexture", overwrite asked, resizable.
    static QString RunFileDialog(bool save, const QString& initialFile, QWidget* owner);

    uiTextureForm();
    ~uiTextureForm() override;

    TextureToolpathData& GetData() { return m_data; }
    const TextureToolpathData& GetData() const { return m_data; }

    UUID GetToolpathId() const override { return m_data.ToolpathUUID; }
    void SetToolpathId(const UUID& id) override { m_data.ToolpathUUID = id; }

    // The tool's name, the read-outs, the pattern-mode disabling, the check box hidden; Calculate and Save with a
    // tool and valid settings, Load with a tool. True for tool and valid.
    bool UpdateControls() override;
    // The read-outs from the edits' current texts and the sliders' positions.
    void UpdateReadouts();

    // The texture definition files (see TextureFile.h): the controls read first; after success the path becomes
    // the form's last file, and loading fills the controls.
    bool SaveTextureFile(const QString& path);
    bool LoadTextureFile(const QString& path);
    // The file the dialogs start with: the last file saved or loaded, else "VectorTextures/Por Defeito.ytexture"
    // of the installation.
    QString InitialTextureFile() const;
    // "Guardar ..." and "Carregar ...": nothing without a tool; else the dialog, then the file.
    void OnSaveButton();
    void OnLoadButton();

protected:
    bool CreateControls(unsigned templateId) override;
    // The base, then the form fitted to its tool box's width.
    bool OnInitDialog() override;
    bool DoDataExchange(bool saveAndValidate) override;
    std::vector<int> GetAllowedToolTypes(int slot) const override;
    void ReadSettings(const QString& section) override;
    void WriteSettings(const QString& section) const override;
    bool ReadFromToolpath(mcToolpath* toolpath) override;
    bool ValidateInput() override;
    void PrepareCalculation() override;
    bool UsesProgress() const override { return false; }
    bool KeepsToolpathId() const override { return false; }
    mcToolpath* Calculate(vdProgress* progress, bool makePreview) override;
    void OnCalculationSucceeded(mcToolpath* toolpath) override;
    void OnCalculationFailed() override;

private:
    // Edit `id`'s value as typed (0 for an edit that does not exist).
    double EditValue(int id) const;
    QSlider* Slider(int id) const;
    // The read-out of a length: 3 decimals in millimetres, 4 in inches, at least 1, then the unit sign.
    QString ReadoutLength(double value) const;
    void AddSlider(int id, int labelId, const QString& label, const QString& accessibleName, int readoutId);

    TextureToolpathData m_data;
    QString m_lastFile;
};
