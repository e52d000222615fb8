#pragma once
// The plate production dialog: the selected vectors form a template plate; the dialog sets the sheet and plate
// sizes, the sheet margins and spacing, the plates per sheet (typed or computed), the table of data whose records
// fill the text fields ("merge variables") of the plates, how each variable takes its value, and whether the
// template's toolpaths are copied for every sheet. "Calcular" runs the production (uiPlateProductionRun.cpp); a
// second press in the same dialog undoes the first run before it runs again.
//
// The settings live in the settings section "PlateLayoutDialog" and in the job's document parameters ("_ppd_*",
// the layout's and the table's).

#include "io/plPlateLayoutData.h"
#include "io/plTextData.h"
#include "platform/fw/fwGuid.h"
#include "util/ui/utTaskPanelDlg.h"

#include <functional>
#include <memory>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class mcToolpath;
class txtVariable;
class txtVariableList;
class utParameterObject;
class vcCadLayer;
class vcCadObject;
class vcViewDocument;

class uiPlateProductionDialog : public utTaskPanelDlg
{
public:
    static constexpr unsigned IDD = 406;
    static constexpr int kSelectionMessage = 480;
    static constexpr int kSheetLayerMessage = 485;
    static constexpr int kNoDataMessage = 452;
    static constexpr int kImportOpenMessage = 474;
    static constexpr int kImportEmptyMessage = 475;
    // The most plates across or up a sheet, and the largest length a field takes.
    static constexpr int kMaxPlates = 10000;
    static constexpr double kMaxLength = 1e9;

    // Control ids of template 406.
    enum Control : int
    {
        IDC_CALCULATE = 1,
        IDC_CLOSE = 2,
        IDC_CREATE_TOOLPATHS = 1000,
        IDC_SEP_COMMA = 1001,
        IDC_SEP_TAB = 1002,
        IDC_SEP_SEMICOLON = 1003,
        IDC_SEP_SPACE = 1004,
        IDC_DATA = 1005,
        IDC_MARGIN_LEFT = 1006,
        IDC_MARGIN_RIGHT = 1007,
        IDC_MARGIN_TOP = 1008,
        IDC_MARGIN_BOTTOM = 1009,
        IDC_SPACING_X = 1010,
        IDC_SPACING_Y = 1011,
        IDC_PLATES_X = 1012,
        IDC_PLATES_Y = 1013,
        IDC_SHEET_HEIGHT = 1015,
        IDC_COUNTER_START = 1016,
        IDC_COUNTER_INCREMENT = 1017,
        IDC_DECIMALS = 1018,
        IDC_DIGITS = 1019,
        IDC_SHEET_WIDTH = 1020,
        IDC_IMPORT = 1026,
        IDC_LINK_MARGINS = 1360,
        IDC_HEADINGS = 1362,
        IDC_VARIABLES = 1363,
        IDC_FIELD = 1364,
        IDC_KIND = 1365,
        IDC_PLATE_WIDTH = 1369,
        IDC_PLATE_HEIGHT = 1370,
        IDC_VARIABLE_LABEL = 1385,
        IDC_VARIABLE_NAME = 1386,
        IDC_FIELD_LABEL = 1387,
        IDC_NUMBER_HEADING = 1388,
        IDC_START_LABEL = 1389,
        IDC_INCREMENT_LABEL = 1390,
        IDC_DIGITS_LABEL = 1391,
        IDC_DECIMALS_LABEL = 1392,
        IDC_KIND_LABEL = 1395,
        IDC_AUTO_CALCULATE = 1396,
        IDC_RECORDS = 1413,
    };

    // A toolpath to copy for every sheet and the template objects it was made from.
    struct ToolpathTemplate
    {
        mcToolpath* toolpath;
        std::vector<UUID> sources;
    };

    explicit uiPlateProductionDialog(vcViewDocument* doc, QWidget* parent = nullptr);
    ~uiPlateProductionDialog() override;

    bool UpdateControls() override;
    // The run of "Calcular" (uiPlateProductionRun.cpp).
    void Calculate();

    // The open-file dialog of "Importar do ficheiro ..." (the chosen path, empty when cancelled); tests and
    // scripts replace it.
    std::function<QString(QWidget* parent)> chooseImportFile;
    // Asked to close when the dialog is not run modally (a modal run ends with "Fechar").
    std::function<void()> closeRequested;

    // The form's state as the controls last wrote it.
    const plPlateLayoutData& Layout() const { return m_layout; }
    int PlatesX() const { return m_platesX; }
    int PlatesY() const { return m_platesY; }
    const plTextData& TextData() const { return m_textData; }
    const txtVariableList& Variables() const { return *m_variables; }
    const std::vector<ToolpathTemplate>& ToolpathTemplates() const { return m_toolpathTemplates; }
    int TemplateCount() const { return int(m_template.size()); }
    bool HasRun() const { return m_hasRun; }
    // Why the last run failed part way and was taken back; empty when it did not.
    const QString& LastFailure() const { return m_failure; }
    // The type column's text of the variable list view for a variable.
    static QString KindText(const txtVariable& variable);
    // The plates of one direction: the most of size p with gap s that fit in L (1 for p <= 0, 0 when one does
    // not fit).
    static int PlateCount(double plateSize, double usable, double spacing);
    // Reads a data file into the data edit as "Importar do ficheiro ..." does after the file was chosen.
    void ImportFile(const QString& path);

protected:
    bool CreateControls(unsigned templateId) override;
    bool OnInitDialog() override;
    bool DoDataExchange(bool saveAndValidate) override;
    void OnOK() override;
    void OnCancel() override;

private:
    struct SheetRun;

    void ReadRegistry();
    void WriteRegistry() const;
    void ReadDocumentParameters();
    void WriteDocumentParameters();
    void CollectVariables();
    void CollectToolpathTemplates();
    bool RefuseSheetLayerObjects();
    void FillVariableList();
    void WriteVariableItem(int row);
    void RefillFieldCombo();
    void OnDataChanged();
    void OnImport();
    void OnVariableSelected();
    void OnFieldChosen(int index);
    void OnSizesChanged();
    void ComputePlateCounts();
    txtVariable* SelectedVariable() const;
    utParameterObject* Parameters() const;
    QString SheetLayerName(int n) const;

    // The run's parts (uiPlateProductionRun.cpp).
    bool ClearSheetLayers();
    bool ClearLayer(vcCadLayer* layer, bool removeLayer);
    bool CopyTemplate(int record, double dx, double dy, vcCadLayer* layer);
    vcCadObject* MergeText(vcCadObject* copy, int record, bool* removed);
    void MakeSheetToolpaths(vcCadLayer* layer, int sheet);
    // Closes the run's batch and undoes it (when it recorded anything), then message 452.
    void UndoFailedRun(bool hadState, const UUID& before);

    vcViewDocument* m_doc;
    plPlateLayoutData m_layout;
    int m_platesX = 1;
    int m_platesY = 1;
    bool m_autoCalculate = true;
    bool m_linkMargins = true;
    bool m_createToolpaths = false;
    plTextData m_textData;
    std::vector<vcCadObject*> m_template;
    std::vector<ToolpathTemplate> m_toolpathTemplates;
    std::unique_ptr<txtVariableList> m_variables;
    int m_selectedVariable = -1;
    bool m_hasRun = false;
    UUID m_runUndoId{};     // the newest undo state after the last run
    QString m_failure;      // why the last run was taken back (empty: it was not)
    bool m_filling = false; // the controls are being written: their change signals are not the user's

    QLineEdit* m_sheetWidth = nullptr;
    QLineEdit* m_sheetHeight = nullptr;
    QLineEdit* m_plateWidth = nullptr;
    QLineEdit* m_plateHeight = nullptr;
    QLineEdit* m_margins[4] = {};
    QLineEdit* m_spacingX = nullptr;
    QLineEdit* m_spacingY = nullptr;
    QLineEdit* m_countX = nullptr;
    QLineEdit* m_countY = nullptr;
    QCheckBox* m_link = nullptr;
    QCheckBox* m_auto = nullptr;
    QCheckBox* m_toolpaths = nullptr;
    QCheckBox* m_headings = nullptr;
    QButtonGroup* m_separators = nullptr;
    QPlainTextEdit* m_data = nullptr;
    QLineEdit* m_records = nullptr;
    QTableWidget* m_list = nullptr;
    QLabel* m_variableName = nullptr;
    QComboBox* m_field = nullptr;
    QComboBox* m_kind = nullptr;
    QLineEdit* m_digits = nullptr;
    QLineEdit* m_decimals = nullptr;
    QLineEdit* m_start = nullptr;
    QLineEdit* m_increment = nullptr;
    QPushButton* m_calculate = nullptr;
    std::vector<QLabel*> m_unitLabels;
};
