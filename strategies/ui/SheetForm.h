#pragma once
// The job setup form: the material's width and height, thickness and Z zero, the XY datum (a corner or the
// centre, optionally moved by an offset) and the job's units. It edits a material block and, while a job is
// open, moves and scales the drawing live so that it follows the changed job: edits restart one timer, and only
// its tick applies the change, first undoing the transform applied last, so that the drawing always carries
// exactly one transform relative to its state when the form opened. Cancel puts block and drawing back.
//
// Three ways in: the job setup command (edit mode, the drawing tab's tool box), File New (new-job mode, the
// start-up pane; Cancel closes the new job) and a vector file opened as a new job (edit mode, no Cancel).

#include "geometry/geBox2.h"
#include "geometry/geMatrix3.h"
#include "machining/mcMaterialBlock.h"
#include "strategies/ToolpathPosSetup.h"
#include "util/ui/utTaskPanelDlg.h"

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class StrategyHost;

// The live update's timer: restarted (stopped, then started) with an interval; its timeout runs once per start.
class SheetFormTimer
{
public:
    virtual ~SheetFormTimer();
    virtual void Start(int milliseconds) = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
    std::function<void()> timeout;
};

// Makes the timer of every new form (a single-shot Qt timer by default); an empty function restores that.
void SetSheetFormTimerFactory(std::function<std::unique_ptr<SheetFormTimer>()> factory);

class SheetForm : public utTaskPanelDlg
{
    Q_OBJECT
public:
    // Template (also the header icon) and caption string ("Definições do Trabalho").
    static constexpr int kTemplateId = 208;
    static constexpr int kCaptionString = 158;
    static constexpr int kIconId = 208;
    // The timer's intervals: the first live update after opening, after an edit, after a converting units switch.
    static constexpr int kOpeningDelay = 1000;
    static constexpr int kEditDelay = 500;
    static constexpr int kUnitsDelay = 100;
    // Commands posted: zoom to the drawing (edit mode's pending command), the default window layout (new job's
    // OK), File Close (new job's Cancel).
    static constexpr unsigned kZoomToDrawingCommand = 32800;
    static constexpr unsigned kDefaultLayoutCommand = 33250;
    static constexpr unsigned kFileCloseCommand = 57602;

    enum : int
    {
        kSizeHeading = 1273,
        kWidthLabel = 1076,
        kWidthEdit = 1073,
        kWidthUnits = 1071,
        kHeightLabel = 1077,
        kHeightEdit = 1074,
        kHeightUnits = 1072,
        kMaterialHeading = 1735,
        kZZeroLabel = 1078,
        kZZeroTopRadio = 1048,
        kZZeroBottomRadio = 1049,
        kTopPicture = 208,
        kBottomPicture = 209,
        kThicknessLabel = 1079,
        kThicknessEdit = 1050,
        kThicknessUnits = 1069,
        kDatumHeading = 1095,
        kDatumFirstRadio = 1090, // lower left, lower right, upper right, upper left, centre: 1090 .. 1094
        kUseOffsetCheck = 1119,
        kOffsetXLabel = 1081,
        kOffsetXEdit = 1082,
        kOffsetYLabel = 1083,
        kOffsetYEdit = 1084,
        kScalingHeading = 1383,
        kCentreDataCheck = 1118,
        kScaleDataCheck = 1120,
        kUnitsHeading = 1085,
        kInchesRadio = 1075,
        kMillimetresRadio = 1086,
        kOkButton = 1,
        kCancelButton = 2,
    };

    // `target` is the block that OK and every live update overwrite (the job's).
    SheetForm(mcMaterialBlock* target, bool newDocument, unsigned pendingCommand, bool cancelAllowed,
              bool unitsEditable, bool convertOnUnitsChange, bool dataOptionsAllowed, bool keepDocumentClean);
    ~SheetForm() override;

    // Replaces the form's timer (before the form is created).
    void SetTimer(std::unique_ptr<SheetFormTimer> timer);
    SheetFormTimer* GetTimer() const { return m_timer.get(); }

    bool IsNewDocumentMode() const { return m_newDocument; }
    const mcMaterialBlock& GetWorkingBlock() const { return m_working; }
    const mcMaterialBlock& GetInitialBlock() const { return m_initial; }
    const geMatrix3& GetAppliedTransform() const { return m_applied; }
    const JobSetupRecord& GetOpeningSettings() const { return m_openingSettings; }

    // Reads the controls into the working block, then the settings as they stand now.
    JobSetupRecord GetSettings();

    // Button 1 (a live update still waiting runs first) and button 2.
    void OnBnClickedOk();
    void OnBnClickedCancel();
    // The selected machine changed: the rotary options follow it (a plate job has none).
    void OnMachineChanged();

    bool UpdateControls() override;

    QLineEdit* Edit(int id) const;
    QRadioButton* Radio(int id) const;
    QCheckBox* Check(int id) const;
    QPushButton* Button(int id) const;

protected:
    bool CreateControls(unsigned templateId) override;
    bool OnInitDialog() override;
    bool DoDataExchange(bool saveAndValidate) override;

private:
    void OnWidthChange();
    void OnHeightChange();
    void OnOffsetChange();
    void OnZZeroClicked();
    void OnXYOriginClicked();
    void OnDataOptionClicked();
    void OnUnitsClicked(bool toMillimetres);
    void OnTimer();
    void RestartTimer(int milliseconds);
    void UpdateUnitLabels();
    void ShowZZeroPictures();
    geMatrix3 ComputeDataTransform();
    void ApplyDataTransform();
    void UndoDataTransform();
    void LiveUpdate();
    void ApplySettings();
    bool SizesAboveZero() const;
    // The size, thickness and (when used) offset fields each hold a finite number their rule takes; with
    // `report` the first one that does not gets its message and the focus.
    bool FieldsValid(bool report);
    void LeaveToolbox(StrategyHost& host, bool startupPane);

    mcMaterialBlock* m_target;
    bool m_newDocument;
    unsigned m_pendingCommand;
    bool m_cancelAllowed;
    bool m_unitsEditable;
    bool m_convertOnUnitsChange;
    bool m_dataOptionsAllowed;
    bool m_keepDocumentClean;

    mcMaterialBlock m_working;
    mcMaterialBlock m_initial;
    bool m_widthEdited = false;
    bool m_heightEdited = false;
    bool m_centreData = false;
    bool m_scaleData = false;
    bool m_focusPending = true;
    geBox2 m_drawingBounds;
    JobSetupRecord m_openingSettings;
    geMatrix3 m_applied;
    bool m_busy = false;
    bool m_updatingControls = false;
    // The form writes into its own edits (no live update for that).
    bool m_writing = false;
    std::unique_ptr<SheetFormTimer> m_timer;
    QLabel* m_topPicture = nullptr;
    QLabel* m_bottomPicture = nullptr;
};

// The job setup form is open (the job setup command waits for it to close; the job cannot be edited meanwhile);
// a new job's setup form is open (the start-up pane's painter draws a frame around it).
bool IsJobSetupFormOpen();
bool IsNewJobSetupFormOpen();
// The selected machine changed: the open job setup form (if any) refreshes its options (OnMachineChanged).
void NotifyJobSetupFormMachineChanged();

// The job setup command: nothing while the program is working or the form is open; else the form on the job's
// block in edit mode, shown in the drawing tab's tool box (template 208, caption 158, icon 208). False when it
// was not shown (the form deleted).
bool ShowJobSetupForm();
// A new job's setup (File New): the form on the job's block in new-job mode in the start-up pane's tool box.
bool ShowNewJobSetupForm();
// A vector file opened as a new job: edit mode without Cancel; the data options are offered for an import.
bool ShowOpenedFileJobSetupForm(bool imported);
