#pragma once
// Everything the tool database dialog decides, without its widgets: the database tools in list order, the editor
// of one tool (its field texts, which rows show for the tool's kind, the percentages of the stepovers, the angle
// steps, the automatic names), the list commands (new, copy, delete, move), apply with its checks, and OK and
// Cancel. The Qt dialog is a view of it: it shows the state kept here and calls the handlers below for each
// notification of its controls.
//
// Two modes: picker mode reads the database file and writes the whole list back on OK; edit mode edits a private
// copy of one tool and never touches the file.

#include "machining/mcToolData.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class geProfileCurve;
class mcTool;
class vdContour;

class mcToolDbEditor
{
public:
    // The editor's fields, one text each.
    enum Field
    {
        F_NAME,
        F_DIAMETER,
        F_ANGLE,
        F_TIP,
        F_PASS_DEPTH, // the stepdown, or a diamond drag's line width
        F_STEPOVER,
        F_STEPOVER_PERCENT,
        F_CLEAR,
        F_CLEAR_PERCENT,
        F_SPINDLE,
        F_FEED,
        F_PLUNGE,
        F_NUMBER,
        F_COUNT
    };
    // The editor's rows.
    enum Row
    {
        R_NAME,
        R_TYPE,
        R_DIAMETER,
        R_ANGLE,
        R_TIP,
        R_NUMBER,
        R_STEPOVER,
        R_CLEAR,
        R_PASS_DEPTH,
        R_SPINDLE,
        R_FEED,
        R_PLUNGE,
        R_APPLY,
        R_PROFILE,
        R_COUNT
    };

    struct Options
    {
        const mcTool* toolToEdit = nullptr;  // edit mode when given (copied)
        std::vector<int> allowedTypes;       // the kinds the caller accepts, in type-box order
        const mcTool* currentTool = nullptr; // preselected in picker mode
        QString invalidTypeMessage;          // empty: string 260
        bool typeChangeable = true;
        bool passDepthShown = true;
        // The database file and whether it may be edited; by default the machine list's.
        QString databasePath;
        bool useMachineList = true;
        bool databaseLocked = false;
        // The job's units; by default the material block's.
        bool useJobUnits = true;
        bool jobInMM = true;
    };

    explicit mcToolDbEditor(const Options& options);
    virtual ~mcToolDbEditor();
    mcToolDbEditor(const mcToolDbEditor&) = delete;
    mcToolDbEditor& operator=(const mcToolDbEditor&) = delete;

    // --- what the dialog asks of the program ---------------------------------------------------------------
    // Shift and Control both held (copy deletes, apply locks).
    std::function<bool()> isShiftAndControlDown;
    // The contour of the one selected drawing object, or null when the selection is not exactly one object with
    // a contour (the form tool's profile).
    std::function<const vdContour*()> selectedContour;

    // --- the dialog's life ---------------------------------------------------------------------------------
    void OnInitDialog();
    // The list click on an item: the item-changing rules (question 256), then the item is shown. True when the
    // selection moved.
    bool OnListClick(int index);
    // A double click on the selected item acts as OK.
    bool OnListDoubleClick();
    void OnNewTool();
    void OnCopyTool();
    void OnDeleteTool();
    void OnMoveTool(bool up);
    // Apply; `withTypeCheck` is OK's apply. False when the tool was refused.
    bool Apply(bool withTypeCheck);
    // OK: apply with the type check, then write the database (picker mode, unlocked). True when the dialog ends.
    bool OnOK();
    void OnCancel();

    // --- the editor's controls ------------------------------------------------------------------------------
    // A field's text changed (typing): the field's edit-change handler runs.
    void SetFieldText(Field field, const QString& text);
    const QString& GetFieldText(Field field) const { return m_fields[field]; }
    // The type box: the entry with this kind (−1 clears the selection).
    void OnTypeChange(int kind);
    // The units box: 0 millimetres, 1 inches.
    void OnUnitsChange(int index);
    // The rate units box: an mcFeedRateUnits code.
    void OnRateUnitsChange(int code);
    void OnAngleStep(bool up);
    // The stepover's (or the clear stepover's) percentage up-down.
    void OnPercentStep(bool clear, bool up);
    void OnToolNumberStep(bool up);

    // --- the view's state --------------------------------------------------------------------------------------
    QStringList GetListNames() const;
    // The list's icon of each tool (ListIconId of its kind), in list order; empty in edit mode.
    std::vector<int> GetListIcons() const;
    // The list's 16 x 16 icon of a tool kind: icon 280 + kind for kinds 0 to 8, 352 for the diamond drag, 0 (none)
    // for any other kind.
    static int ListIconId(int kind);
    int GetListSelection() const { return m_listSelection; }
    int GetSelectedIndex() const { return m_selected; }
    int GetType() const { return m_type; }
    const QString& GetName() const { return m_name; }
    // The type box entries: kind and text.
    const std::vector<std::pair<int, QString>>& GetTypeEntries() const { return m_typeEntries; }
    int GetUnitsIndex() const { return m_unitsIndex; }
    int GetRateUnits() const { return m_rateUnitsShown; }
    bool IsRowVisible(Row row) const { return m_rows[row]; }
    // The row labels that change with the kind.
    const QString& GetAngleLabel() const { return m_angleLabel; }
    const QString& GetTipLabel() const { return m_tipLabel; }
    const QString& GetStepoverLabel() const { return m_stepoverLabel; }
    const QString& GetPassDepthLabel() const { return m_passDepthLabel; }
    // String 125 or 126 for the edited tool's units.
    QString GetUnitLabel() const;
    int GetPictureId() const { return m_picture; }
    bool IsModified() const { return m_modified; }
    bool IsApplyEnabled() const { return m_applyEnabled; }
    bool AreEditsEnabled() const { return m_editsEnabled; }
    bool IsTypeBoxEnabled() const { return m_typeBoxEnabled; }
    bool IsDeleteEnabled() const { return m_deleteEnabled; }
    bool IsCopyEnabled() const { return m_copyEnabled; }
    bool IsOKEnabled() const { return m_okEnabled; }
    bool AreListCommandsShown() const { return m_listCommandsShown; }
    bool IsEditMode() const { return m_edited != nullptr; }
    bool IsDatabaseLocked() const { return m_databaseLocked; }
    const QString& GetCaption() const { return m_caption; }
    // What the profile button shows: a tool's curve, or the drawing's contour; both null for none.
    const geProfileCurve* GetProfileCurve() const { return m_profileCurve; }
    const vdContour* GetProfileContour() const { return m_profileContour.get(); }
    // Bumped whenever the view should show the state again.
    int GetChangeCount() const { return m_changes; }

    // --- results -------------------------------------------------------------------------------------------
    // A copy of the chosen tool (the caller owns it), or null.
    mcTool* GetSelectedTool() const;
    // A copy of the first database tool with that name without regard to case, or null.
    mcTool* FindToolByName(const QString& name) const;
    bool LoadToolDatabase(const QString& path);
    bool SaveToolDatabase(const QString& path);
    const std::vector<std::unique_ptr<mcTool>>& GetTools() const { return m_tools; }
    const QString& GetDatabasePath() const { return m_databasePath; }

    // --- helpers the rules are made of ---------------------------------------------------------------------
    // The name of a copy: "<base> (<n>)", unique among the names.
    static QString MakeCopyName(const QString& name, const QStringList& existing);
    // A rate in another rate unit (codes 0 to 5; any other code leaves the value).
    static double ConvertRate(double value, int from, int to);
    // The angle after one up-down step for a kind.
    static double StepAngle(double angle, int kind, bool up);
    // The percentage after one up-down step (the stepover's is at most 99).
    static int StepPercent(double percent, bool up, bool clear);

private:
    void ShowTool(int index);
    void ShowToolObject(const mcTool* tool);
    void WriteFields();
    void ReadFields();
    void SetRowsForKind(int kind);
    void HideAllRows();
    void SetListButtons();
    void UpdateApplyState();
    void SetEditsEnabled(bool enabled);
    void SetModified();
    QString Format(double value) const;
    double FieldValue(Field field) const;
    double ReferenceWidth() const;
    QString PercentText(double value) const;
    void WritePercentages();
    void RecomputeStepovers();
    bool IsAutomaticName() const;
    void UpdateAutomaticName();
    QString GenerateName();
    // A tool of the editor's kind from its fields (null when it cannot be built: a form tool without profile).
    std::unique_ptr<mcTool> BuildTool(const mcToolData& data, const QString& name);
    void LoadLastGeometry();
    void StoreLastGeometry();
    std::unique_ptr<vdContour> ProfileFromDrawing() const;
    void OnStepoverEdited(bool clear);
    void OnPercentEdited(bool clear);
    void OnDiameterOrTipEdited(bool tip);
    bool IsLockedTool() const;
    void Changed() { ++m_changes; }

    QString m_name;
    mcToolData m_data;
    int m_type = -1;
    double m_angle = 90.0;
    double m_tip = 0.0;
    double m_lineWidth = 0.1;
    bool m_writingPercentage = false;
    bool m_modified = false;
    QString m_lastAutoName;
    int m_selected = -1;
    std::vector<std::unique_ptr<mcTool>> m_tools;
    std::unique_ptr<mcTool> m_edited;
    std::vector<int> m_allowedTypes;
    QString m_invalidTypeMessage;
    bool m_databaseLocked = false;
    const mcTool* m_currentTool = nullptr;
    bool m_typeChangeable = true;
    int m_rateUnitsShown = 0;
    bool m_passDepthShown = true;
    QString m_databasePath;
    bool m_jobInMM = true;

    // The controls.
    QString m_fields[F_COUNT];
    bool m_rows[R_COUNT] = {};
    std::vector<std::pair<int, QString>> m_typeEntries;
    int m_typeSelection = -1; // the kind selected in the type box
    int m_unitsIndex = 0;
    int m_listSelection = -1;
    QString m_angleLabel, m_tipLabel, m_stepoverLabel, m_passDepthLabel;
    int m_picture = 0;
    bool m_applyEnabled = false;
    bool m_editsEnabled = true;
    bool m_typeBoxEnabled = true;
    bool m_deleteEnabled = false;
    bool m_copyEnabled = false;
    bool m_okEnabled = false;
    bool m_listCommandsShown = true;
    QString m_caption;
    const geProfileCurve* m_profileCurve = nullptr;
    std::unique_ptr<vdContour> m_profileContour;
    int m_changes = 0;
};
