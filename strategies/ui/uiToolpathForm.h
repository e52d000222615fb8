#pragma once
// The base of the strategy forms (pocket, V-bit carving, drilling, profile, quick engrave, ...): a task-panel form
// that owns one or two tools chosen through the tool database dialog, keeps its own copy of the material setup in
// the job's units, reads and writes its settings in a section named after its class and its default tools in its
// default tools file, and runs the calculation of "Calcular":
//
//   validation (controls read, tools checked, the strategy's own checks, the angle warning of two-tool forms)
//   -> make-preview flag -> progress bar "A calcular" (when the form asks for one) -> PrepareCalculation ->
//   Calculate -> success: defaults, simulation model, 3D view and preview form, or the new toolpath's
//   identifier kept; failure: the edited toolpath's preview removed and its identifier forgotten.
//
// A strategy form adds its parameter records, its controls (CreateControls, with the helpers below), its data
// exchange, its UpdateControls, its settings keys (ReadSettings / WriteSettings), its toolpath reader
// (ReadFromToolpath) and its calculator call (Calculate); the policy virtuals say where it differs from the
// common flow (no progress bar, defaults written by its calculator, no kept identifier, ...).

#include "util/ui/utTaskPanelDlg.h"

#include "machining/mcToolDbEditor.h"
#include "machining/mcToolpathPosData.h"
#include "platform/fw/fwGuid.h"
#include "util/utValueCheck.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class mcTool;
class mcToolpath;
class vdProgress;
struct DefaultToolsFormat;

// The shortcut keys of every task-panel form (undo, redo, the views, the tabs, ...), each posting its command to
// the main window with exactly the Shift and Ctrl state of its row.
void uiAddFormAccelerators(utTaskPanelDlg& form);

// No Q_OBJECT of its own (it has no signals or slots); strategy forms may add theirs.
class uiToolpathForm : public utTaskPanelDlg
{
public:
    // The tool slots: the main tool and, in two-tool forms, the area-clear tool.
    static constexpr int kMainTool = 0;
    static constexpr int kAreaClearTool = 1;
    static constexpr int kToolSlots = 2;

    // The common controls: buttons 1 "Calcular" and 2 "Fechar", the tool headings, names and buttons of the two
    // slots, the name edit and the material labels.
    static constexpr int kCalculateButton = 1;
    static constexpr int kCloseButton = 2;
    static constexpr int kToolHeading = 1187;
    static constexpr int kToolNameLabel = 1188;
    static constexpr int kSelectToolButton = 1177;
    static constexpr int kEditToolButton = 1178;
    static constexpr int kAreaClearToolNameLabel = 1191;
    static constexpr int kSelectAreaClearToolButton = 1179;
    static constexpr int kEditAreaClearToolButton = 1180;
    static constexpr int kNameEdit = 1047;
    static constexpr int kSafeZLabel = 1058;
    static constexpr int kHomeLabel = 1054;

    // Strings: the progress caption, "no tool chosen", "no area-clear tool in use", the angle warning.
    static constexpr unsigned kCalculatingString = 116;
    static constexpr unsigned kNoToolString = 258;
    static constexpr unsigned kNoAreaClearToolString = 257;
    static constexpr unsigned kAreaClearAngleWarning = 276;

    // What a successful calculation does about the job's simulation height model.
    enum SimulationRule
    {
        SimulateAlways,     // the pocket: a job without one gets one
        SimulateBeforeSwap, // the drilling: only when the views are switched afterwards
        SimulateNever,      // the V-bit carving: its calculator sees to it
    };

    // The tool dialog as the forms run it: the options of the dialog, the tool chosen after OK (null for Cancel
    // or no tool). Tests replace it.
    using ToolPicker = std::function<std::unique_ptr<mcTool>(const mcToolDbEditor::Options& options, QWidget* owner)>;
    static void SetToolPicker(ToolPicker picker);
    static const ToolPicker& GetToolPicker();
    // The running program's picker: mcToolDatabaseDialog, modal.
    static std::unique_ptr<mcTool> RunToolDatabaseDialog(const mcToolDbEditor::Options& options, QWidget* owner);

    // `formClass` names the form's settings section and its default tools file ("uiPocketMachineForm", ...; a
    // class without a file in the table has none). Repairs the process-wide material setup and copies it in the
    // job's units, sets both tools to null, marks the form full-panel and adds the form keys.
    explicit uiToolpathForm(const QString& formClass);
    ~uiToolpathForm() override;

    const QString& GetFormClass() const { return m_formClass; }
    // The settings section: the class name.
    QString GetRegistrySection() const { return m_formClass; }
    // The default tools file's format of the form, or null.
    const DefaultToolsFormat* GetDefaultToolsFormat() const { return m_toolsFormat; }

    // --- tools --------------------------------------------------------------------------------------------
    mcTool* GetTool(int slot) const;
    // Takes `tool` (may be null) into the slot, deleting the tool it replaces.
    void SetTool(int slot, mcTool* tool);
    void SetTool(int slot, std::unique_ptr<mcTool> tool) { SetTool(slot, tool.release()); }
    // Hands the slot's tool over (the slot is then empty).
    std::unique_ptr<mcTool> DetachTool(int slot);
    // "Seleccionar ...": the dialog in select mode with the slot's allowed types and current tool; a tool chosen
    // with OK replaces the slot's, then UpdateControls. True when the tool changed.
    bool OnSelectTool(int slot);
    // "Editar ...": nothing without a tool; else the dialog on the slot's tool, and as above.
    bool OnEditTool(int slot);

    // --- material setup copy -----------------------------------------------------------------------------
    mcToolpathPosData& GetPosData() { return m_posData; }
    const mcToolpathPosData& GetPosData() const { return m_posData; }

    // --- the toolpath edited ----------------------------------------------------------------------------
    // Nil for a new toolpath; the toolpath being edited or last made by this form otherwise. A form whose record
    // carries the identifier overrides both.
    virtual UUID GetToolpathId() const { return m_toolpathId; }
    virtual void SetToolpathId(const UUID& id) { m_toolpathId = id; }
    bool IsNewToolpath() const;

    // --- defaults -------------------------------------------------------------------------------------------
    // The settings section (ReadSettings), the material setup copy with a safe home Z, and with `withTools` the
    // default tools file into the tool slots (a slot the file leaves empty keeps its tool).
    void LoadDefaults(bool withTools);
    // The settings section (WriteSettings), the material setup copy into "Material" and the tools into the
    // default tools file (the form's slots; DefaultToolsTool says which).
    void SaveDefaults();
    // LoadDefaults without tools (when LoadsDefaultsBeforeRead), then ReadFromToolpath; false for no toolpath
    // or when the reader fails.
    bool LoadFromToolpath(mcToolpath* toolpath);

    // --- calculation --------------------------------------------------------------------------------------
    // "Calcular".
    void OnCalculate();
    // "Fechar": the form leaves the toolpath tab, which is rebuilt.
    virtual void OnClose();

    // The enable and label rules; the base shows the tool names and enables "Editar ..." with a tool and
    // "Calcular" with the required tools (UpdateToolControls). Strategy forms call it from their override.
    bool UpdateControls() override;

    // The form's controls by number (null when there is no such control of that kind).
    QLineEdit* Edit(int id) const;
    QPushButton* Button(int id) const;
    QCheckBox* Check(int id) const;
    QRadioButton* Radio(int id) const;
    QLabel* Label(int id) const;

protected:
    // --- what a strategy form adds ------------------------------------------------------------------------
    // The tool types the slot's dialog offers, in the order of the form's Part; empty: the slot is not used.
    virtual std::vector<int> GetAllowedToolTypes(int slot) const;
    // The calculation uses the slot's tool (the main tool always; the area-clear tool when the form says so).
    virtual bool IsToolUsed(int slot) const { return slot == kMainTool; }
    // "Calcular" needs the slot's tool (default: exactly when it is used).
    virtual bool IsToolRequired(int slot) const { return IsToolUsed(slot); }
    // The text shown for an unused slot (string 257 for the area-clear slot).
    virtual QString GetUnusedToolText(int slot) const;
    // The settings keys of the form's Part.
    virtual void ReadSettings(const QString& section);
    virtual void WriteSettings(const QString& section) const;
    // The strategy's Read function over the toolpath; false when it fails (the base reads nothing: false).
    virtual bool ReadFromToolpath(mcToolpath* toolpath);
    // LoadFromToolpath reads the defaults (without tools) first; the drilling form does not.
    virtual bool LoadsDefaultsBeforeRead() const { return true; }
    // A form for a new toolpath after its defaults were read: the pocket and carving forms make their
    // association identifier here.
    virtual void OnNewToolpath() {}
    // After the base OnInitDialog filled the controls and before they are read back (the pocket form fills its
    // combo box here).
    virtual void OnControlsFilled() {}
    // Writes the unit labels; the base writes the job's unit text into every label added by AddEdit with a unit
    // and into the material labels.
    virtual void WriteUnitLabels();

    // --- value checks (every form of a strategy, the new ones too) ------------------------------------------
    // Every number field of the form (and of its pages) is checked before the controls are read: a field holds
    // one finite number within the job's limits and its rule (utValueCheck.h); the name edit holds text. A field
    // without a rule takes any finite number within the length limit. A failing field shows its message and keeps
    // the focus, and nothing is read or calculated.
    //   SetFieldRule(kCutDepthEdit, utValueRules::kCutDepth);   // in CreateControls
    void SetFieldRule(int id, const utValueRule& rule);
    // The limits of the job as it stands (its units): the job's largest size and its thickness.
    static utValueLimits GetValueLimits();
    // utCheckNumberFields over the form; true when every field passes.
    bool CheckValueFields();

    // Validation (step 4): the value checks (CheckValueFields), the controls read, the used tools checked (ValidateTool), ValidateStrategy, then the
    // angle warning for two-tool forms (WarnAreaClearAngle). A form whose order differs overrides it.
    virtual bool ValidateInput();
    virtual bool ValidateStrategy() { return true; }
    // The slot's tool is set and its cutting data pass (message shown, stepover tested, clearance stepover not);
    // a missing tool fails silently.
    bool ValidateTool(int slot) const;
    // Message 276 (OK only) when both tools are set, the main tool's angle is above 0 and the area-clear tool's
    // angle is larger. Never stops the calculation.
    void WarnAreaClearAngle() const;

    // The calculation: a progress bar with string 116 around it (UsesProgress), the strategy's preparation of
    // its data, then its calculator with interactive true. The result is owned by the toolpath manager.
    virtual bool UsesProgress() const { return true; }
    virtual void PrepareCalculation() {}
    virtual mcToolpath* Calculate(vdProgress* progress, bool makePreview) = 0;

    // After a success: SaveDefaults here (the carving form's calculator writes them itself: false).
    virtual bool SavesDefaultsOnSuccess() const { return true; }
    virtual SimulationRule GetSimulationRule() const { return SimulateAlways; }
    // With "SwapTo3dWhenCalcToolpath": the 3D view is shown before the preview form (not by the carving form,
    // whose calculator switched the views).
    virtual bool Shows3dViewOnSwap() const { return true; }
    // Without the swap: a form for a new toolpath keeps the identifier of the toolpath it made (not the drilling
    // form, each of whose calculations adds a toolpath).
    virtual bool KeepsToolpathId() const { return true; }
    // The end of a successful calculation (the form may be on its way out when the preview form replaced it).
    virtual void OnCalculationSucceeded(mcToolpath* toolpath);
    // The end of a failed one: the edited toolpath's 2D preview removed with a redraw and its identifier set to
    // nil (the carving form does nothing).
    virtual void OnCalculationFailed();
    // The tool the default tools file gets for the slot (default: the slot's tool).
    virtual const mcTool* DefaultToolsTool(int slot) const { return GetTool(slot); }

    // --- the dialog -----------------------------------------------------------------------------------------
    // For a new toolpath: LoadDefaults with tools and OnNewToolpath; then the base (data into the controls,
    // pictures), OnControlsFilled, the controls read back, WriteUnitLabels, UpdateControls.
    bool OnInitDialog() override;

    // The enable and label rules of the tool controls of both slots: the name (or string 258, or the unused
    // text), "Seleccionar ..." enabled when the slot is used, "Editar ..." with a tool, "Calcular" when every
    // required tool is set. True when it is.
    bool UpdateToolControls();
    bool AreRequiredToolsSet() const;

    // --- control helpers (a grid of three columns: label, field, unit) ------------------------------------
    QGridLayout* Grid();
    // A bold heading across the row.
    QLabel* AddHeading(int id, const QString& text);
    // A label across the row.
    QLabel* AddLabel(int id, const QString& text);
    // An edit with its label (the label is its buddy) and, with unitId, the unit label.
    QLineEdit* AddEdit(int id, const QString& label, int labelId = 0, int unitId = 0);
    QCheckBox* AddCheck(int id, const QString& text, bool bold = false);
    // A radio in the row's column (column 0 starts a new row).
    QRadioButton* AddRadio(int id, const QString& text, int column = 0, bool bold = false);
    // The slot's tool controls: (the heading "Ferramenta" for the main slot,) the name label, "Seleccionar ..."
    // and "Editar ..." wired to the slot.
    void AddToolControls(int slot, bool withHeading = true);
    // "Z Seguro" and "Origem" with the material setup's labels 1058 and 1054 (written by WriteMaterialLabels).
    void AddMaterialLabels();
    void WriteMaterialLabels();
    // "Nome:" with edit 1047.
    QLineEdit* AddNameEdit();
    // "Calcular" (default button, OnCalculate unless `calculates` is off: then it has no action) and "Fechar"
    // (OnClose).
    void AddCalculateButtons(bool calculates = true);
    // "Calcular" and "Fechar" come last with Tab, after controls made after them: for a form whose buttons are
    // its last row but not its last controls made (the profile form's option pages).
    void PutButtonsLastInTabOrder();

    // Lengths in the job's units through the window helpers.
    bool InMM() const;
    QString UnitText() const;
    void WriteLength(int id, double value);
    double ReadLength(int id) const;

private:
    QString m_formClass;
    const DefaultToolsFormat* m_toolsFormat = nullptr;
    std::array<std::unique_ptr<mcTool>, kToolSlots> m_tools;
    mcToolpathPosData m_posData;
    UUID m_toolpathId{};
    std::vector<int> m_unitLabels;
    QGridLayout* m_grid = nullptr;
};
