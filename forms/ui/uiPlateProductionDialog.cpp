/*
 * Sets up a run that repeats the selected plate design over a sheet, with its text variables
 * filled from records of data or from a counter. The constructor gathers the design, its variables
 * and its toolpaths and settles the starting values; CreateControls and OnInitDialog then build
 * and fill the window. What the user enters goes into m_layout, m_textData and m_variables, with
 * DoDataExchange carrying values both ways and UpdateControls enabling what fits.
 * m_selectedVariable ties the edits on the right to one row of the list, so it must change only
 * after those edits are stored. Calcular checks the number fields before Calculate runs.
 */
#include "forms/ui/uiPlateProductionDialog.h"

#include "drawing/txtBlock.h"
#include "drawing/txtVariable.h"
#include "drawing/txtVariableList.h"
#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "drawing/vcCadObject.h"
#include "drawing/vcSelectionList.h"
#include "drawing/veEntityGroup.h"
#include "forms/fmPlateFieldData.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "resources/kfxStringTable.h"
#include "util/ui/utNumberField.h"
#include "util/ui/utWindowHelpers.h"
#include "util/utMessageBox.h"
#include "util/utParameterObject.h"
#include "util/utProfile.h"
#include "util/utSoundSink.h"
#include "util/utUnits.h"
#include "util/utUuid.h"
#include "view2d/vcViewDocument.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

const QString kSection = QStringLiteral("PlateLayoutDialog");
constexpr unsigned kMessageFlags = 0x80;
constexpr int kFieldNameString = 450;
constexpr int kNotAssignedString = 451;
constexpr int kCounterEntryString = 476;
constexpr int kNameColumnString = 444;
constexpr int kTypeColumnString = 445;
constexpr int kTypeWidthString = 446;
// Indexed by a variable's type, so the order has to follow the type numbers of txtVariable.
constexpr int kKindTextStrings[] = {447, 448, 449};
constexpr int kSheetLayerString = 470;
constexpr int kImportFilterString = 472;
constexpr int kImportTitleString = 473;
// The sheet layers the dialog looks for when it opens.
constexpr int kSheetLayersChecked = 99;
// The data edit's lines are read up to this many characters.
constexpr int kDataLineLength = 999;
// The entries of the field combo before the fields.
constexpr int kNotAssignedEntry = 0;
constexpr int kCounterEntry = 1;
// Entry numbers and columns differ by this offset: column 0 of the data is entry 2 of the combo,
// and entry 4 is column 2.
constexpr int kFirstFieldEntry = 2;
// The beep of a refused value.
constexpr unsigned kBeepHz = 2000;
constexpr unsigned kBeepMs = 250;

// These names are stored in documents, and the kReg names below in the registry. Changing one
// makes the values already saved under it unreachable.
const QString kParamVersion = QStringLiteral("_ppd_Version");
const QString kParamPlatesX = QStringLiteral("_ppd_NumPlatesX");
const QString kParamPlatesY = QStringLiteral("_ppd_NumPlatesY");
const QString kParamAuto = QStringLiteral("_ppd_AutoCalcNumPlates");
const QString kParamLink = QStringLiteral("_ppd_LinkMargins");
const QString kParamToolpaths = QStringLiteral("_ppd_CreateToolpaths");
const QString kParamFieldData = QStringLiteral("_ppd_FieldData");
const QString kRegVersion = QStringLiteral("uippdVersion");
const QString kRegLink = QStringLiteral("uippdLinkMargins");
const QString kRegToolpaths = QStringLiteral("uippdCreateToolpaths");
constexpr int kVersion = 1;

QLabel* Bold(QLabel* label)
{
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The captions are UTF-8 literals with accented letters, so they are converted explicitly.
QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

// The order decides which value wins. The registry comes first, the document's parameters replace
// it, and the job's bounds and the selection's box replace the sheet and plate sizes of both. An
// invalid box leaves the earlier size alone. CollectVariables must run before
// ReadDocumentParameters, which can only restore settings to variables already in the list.
// CollectToolpathTemplates comes last, because finding a toolpath turns m_createToolpaths on
// whatever was stored.
uiPlateProductionDialog::uiPlateProductionDialog(vcViewDocument* doc, QWidget* parent)
    : utTaskPanelDlg(parent, IDD), m_doc(doc), m_variables(std::make_unique<txtVariableList>(true))
{
    // m_template holds plain pointers in selection order. The drawing objects stay the document's,
    // so they must not be deleted while the dialog is open.
    if (vcSelectionList* selection = m_doc ? m_doc->GetSelection() : nullptr)
        for (POSITION pos = selection->GetHeadPosition(); pos;)
            m_template.push_back(vcCadObjectList::GetNext(pos));
    ReadRegistry();
    CollectVariables();
    if (utParameterObject* params = Parameters(); params && params->ParameterExists(kParamVersion, UTP_INT))
        ReadDocumentParameters();
    if (m_doc) {
        const geBox2 job = m_doc->GetJobBounds();
        if (!job.IsInvalid()) {
            m_layout.sheetWidth = job.XLength();
            m_layout.sheetHeight = job.YLength();
        }
        vcSelectionList* selection = m_doc->GetSelection();
        if (selection && !selection->IsEmpty()) {
            const geBox2& box = selection->GetBoundingBox();
            if (!box.IsInvalid()) {
                m_layout.plateWidth = box.XLength();
                m_layout.plateHeight = box.YLength();
            }
        }
    }
    CollectToolpathTemplates();
    // Kept as a replaceable function that returns a path, or an empty string when the user backs
    // out. OnImport relies on that empty string to do nothing.
    chooseImportFile = [](QWidget* owner) {
        QString filter = kfxLoadString(kImportFilterString);
        // "Name (*.a;*.b)|*.a;*.b|...||": the names of the pairs, as Qt writes filters.
        QStringList names;
        const QStringList parts = filter.split(QLatin1Char('|'), Qt::SkipEmptyParts);
        // The parts are taken two at a time, name then patterns, and a last part without a partner
        // is dropped. "Texto (*.txt;*.csv)|*.txt;*.csv||" becomes "Texto (*.txt *.csv)": the name
        // is cut at its first bracket and the semicolons turn into the spaces Qt expects.
        for (int i = 0; i + 1 < parts.size(); i += 2)
            names.append(
                QStringLiteral("%1 (%2)").arg(parts[i].section(QLatin1Char('('), 0, 0).trimmed(),
                                              QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '))));
        QFileDialog dialog(owner, kfxLoadString(kImportTitleString));
        dialog.setNameFilters(names);
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().front();
    };
}

uiPlateProductionDialog::~uiPlateProductionDialog() = default;

// Null when there is no document or when it does not have the parameter interface, so callers have
// to test the result.
utParameterObject* uiPlateProductionDialog::Parameters() const
{
    // The job document keeps its parameter list beside the view's interface.
    return dynamic_cast<utParameterObject*>(m_doc);
}

// The string is a printf pattern, which QString::arg would not fill, so the %d is replaced by
// hand.
QString uiPlateProductionDialog::SheetLayerName(int n) const
{
    return kfxLoadString(kSheetLayerString).replace(QLatin1String("%d"), QString::number(n));
}

void uiPlateProductionDialog::ReadRegistry()
{
    utGetProfileInt(kSection, kRegVersion, -1);
    m_linkMargins = utGetProfileBool(kSection, kRegLink, m_linkMargins);
    m_createToolpaths = utGetProfileBool(kSection, kRegToolpaths, m_createToolpaths);
    m_layout.ReadFromRegistry(kSection);
    m_textData.ReadFromRegistry(kSection);
}

void uiPlateProductionDialog::WriteRegistry() const
{
    utWriteProfileInt(kSection, kRegVersion, kVersion);
    utWriteProfileBool(kSection, kRegLink, m_linkMargins);
    utWriteProfileBool(kSection, kRegToolpaths, m_createToolpaths);
    m_layout.WriteToRegistry(kSection);
    m_textData.WriteToRegistry(kSection);
}

// The stored version marks a document that has been written by WriteDocumentParameters; without it
// nothing is read. The value in force is passed as the default for the plain settings, so one
// missing from the document keeps what the registry gave.
void uiPlateProductionDialog::ReadDocumentParameters()
{
    utParameterObject* params = Parameters();
    if (!params || !params->ParameterExists(kParamVersion, UTP_INT))
        return;
    m_platesX = params->GetInt(kParamPlatesX, m_platesX, true);
    m_platesY = params->GetInt(kParamPlatesY, m_platesY, true);
    m_autoCalculate = params->GetBool(kParamAuto, m_autoCalculate, true);
    m_linkMargins = params->GetBool(kParamLink, m_linkMargins, true);
    m_createToolpaths = params->GetBool(kParamToolpaths, m_createToolpaths, true);
    m_layout.ReadFromParameters(params);
    m_textData.ReadFromParameters(params);
    const QString rows = params->GetString(kParamFieldData, QString(), true);
    // The rows only carry settings for variables found in the selected texts, so with none there
    // is nothing to restore.
    if (m_variables->GetCount() == 0)
        return;
    // Rows are matched by name and not by position, since the selection may hold other texts than
    // when the rows were written. A row that cannot be read, or whose name is not in the list, is
    // passed over and the rest still count.
    for (const QString& text : fmPlateFieldRows(rows)) {
        fmPlateFieldRow row;
        if (!fmReadPlateFieldRow(text, &row))
            continue;
        txtVariable* variable = m_variables->FindByName(row.name);
        if (!variable)
            continue;
        variable->SetColumnIndex(row.column);
        variable->SetType(row.kind);
        variable->SetMinimumDigits(row.digits);
        variable->SetDecimalPlaces(row.decimals);
        variable->SetStartAndIncrement(row.start, row.increment);
    }
}

void uiPlateProductionDialog::WriteDocumentParameters()
{
    utParameterObject* params = Parameters();
    if (!params)
        return;
    params->SetInt(kParamVersion, kVersion);
    params->SetInt(kParamPlatesX, m_platesX);
    params->SetInt(kParamPlatesY, m_platesY);
    params->SetBool(kParamAuto, m_autoCalculate);
    params->SetBool(kParamLink, m_linkMargins);
    params->SetBool(kParamToolpaths, m_createToolpaths);
    m_layout.WriteToParameters(params);
    m_textData.WriteToParameters(params);
    QString rows;
    // One row for each variable, joined into a single string that fmPlateFieldRows takes apart
    // again. The order of the values here has to stay that of fmPlateFieldRow, or a restored
    // variable gets its numbers mixed up.
    for (int i = 0; i < m_variables->GetCount(); ++i) {
        const txtVariable* v = m_variables->GetAt(i);
        rows += fmWritePlateFieldRow({v->GetName(), v->GetColumnIndex(), v->GetType(), v->GetMinimumDigits(),
                                      v->GetDecimalPlaces(), v->GetStartValue(), v->GetIncrement()});
    }
    params->SetString(kParamFieldData, rows);
}

// Reads the variables of the text blocks in the selection and passes over other objects. When two
// blocks hold the same name, the first one found supplies the type and position.
void uiPlateProductionDialog::CollectVariables()
{
    for (vcCadObject* obj : m_template) {
        auto* block = fwDynamicCast<txtBlock>(obj);
        if (!block)
            continue;
        txtVariableList found(true);
        block->CollectVariables(&found);
        // One variable a name: every text holding the field takes the same value source.
        for (int i = 0; i < found.GetCount(); ++i) {
            const txtVariable* v = found.GetAt(i);
            if (m_variables->FindByName(v->GetName()))
                continue;
            // A new object is made because found lasts only for this block. Add tells whether the
            // list took it; if not, it is still ours to delete.
            auto* copy = new txtVariable(v->GetName(), v->GetBlockId(), v->GetStart(), v->GetEnd(), v->GetType());
            if (!m_variables->Add(copy))
                delete copy;
        }
    }
}

// Picks the toolpaths that were made from objects of the selection and notes which of those
// objects each one uses. A toolpath with no source in the selection is left out.
void uiPlateProductionDialog::CollectToolpathTemplates()
{
    if (m_template.empty())
        return;
    mcToolpathManager& manager = mcGetToolpathManager();
    for (int i = 0; i < manager.GetCount(); ++i) {
        mcToolpath* toolpath = manager.GetToolpath(i);
        if (!toolpath)
            continue;
        // Of toolpaths made together (one association), the first one listed stands for all.
        if (toolpath->HasAssociationUUID() &&
            std::any_of(m_toolpathTemplates.begin(), m_toolpathTemplates.end(), [&](const ToolpathTemplate& t) {
                return t.toolpath->HasAssociationUUID() &&
                       t.toolpath->GetAssociationUUID() == toolpath->GetAssociationUUID();
            }))
            continue;
        auto* sources = fwDynamicCast<veEntityGroup>(toolpath->GetEntityGroup());
        if (!sources)
            continue;
        ToolpathTemplate entry{toolpath, {}};
        // Only the ids that are both in the toolpath and in the selection are kept. A toolpath
        // over objects 5, 6 and 9 with 5 and 9 selected gives the sources 5 and 9.
        for (vcCadObject* obj : m_template)
            if (sources->ContainsId(obj->GetId()))
                entry.sources.push_back(obj->GetId());
        if (!entry.sources.empty())
            m_toolpathTemplates.push_back(std::move(entry));
    }
    if (!m_toolpathTemplates.empty())
        m_createToolpaths = true;
}

// --- controls ---------------------------------------------------------------------------------------------

bool uiPlateProductionDialog::CreateControls(unsigned)
{
    // Two blocks share one grid: sizes, margins and counts in columns 0 to 3, counted by row, and
    // data and variables in columns 5 to 8, counted by right. The lambdas read these counters by
    // reference, so a control lands on the row that is current when they are called.
    auto* grid = new QGridLayout(this);
    int row = 0;
    auto heading = [&](int id, const char* text, int column = 0, int span = 4) {
        auto* label = Bold(new QLabel(Text(text), this));
        SetControlId(label, id);
        grid->addWidget(label, row, column, 1, span);
        return label;
    };
    auto edit = [&](int id, const QString& accessible) {
        auto* e = new QLineEdit(this);
        SetControlId(e, id);
        e->setAccessibleName(accessible);
        return e;
    };
    // A label, its edit and (for sizes) the unit label on one row.
    auto labelled = [&](int labelId, const char* label, QLineEdit* e, int column, int unitId) {
        auto* l = new QLabel(Text(label), this);
        if (labelId)
            SetControlId(l, labelId);
        l->setBuddy(e);
        grid->addWidget(l, row, column);
        grid->addWidget(e, row, column + 1);
        if (unitId) {
            auto* unit = new QLabel(this);
            SetControlId(unit, unitId);
            unit->setAccessibleName(Text("Unidades"));
            m_unitLabels.push_back(unit);
            grid->addWidget(unit, row, column + 2);
        }
    };

    heading(1368, "Tamanho da Folha");
    ++row;
    m_sheetWidth = edit(IDC_SHEET_WIDTH, Text("Largura da Folha"));
    m_sheetHeight = edit(IDC_SHEET_HEIGHT, Text("Altura da Folha"));
    labelled(0, "Largura", m_sheetWidth, 0, 1374);
    ++row;
    labelled(0, "Altura", m_sheetHeight, 0, 1375);
    ++row;
    heading(1381, "Tamanho da Placa");
    ++row;
    m_plateWidth = edit(IDC_PLATE_WIDTH, Text("Largura da Placa"));
    m_plateHeight = edit(IDC_PLATE_HEIGHT, Text("Altura da Placa"));
    labelled(0, "Largura", m_plateWidth, 0, 1376);
    ++row;
    labelled(0, "Altura", m_plateHeight, 0, 1377);
    ++row;
    heading(1380, "Margens da Folha");
    ++row;
    const char* marginNames[] = {"Esquerda", "Direita", "Cima", "Baixo"};
    // Two margins go on a row: i = 0 and 1 take columns 0 and 2 of the first, 2 and 3 those of the
    // next. The order left, right, top, bottom is used again in OnSizesChanged and DoDataExchange,
    // and the ids must follow on from IDC_MARGIN_LEFT in it.
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = edit(IDC_MARGIN_LEFT + i, Text(marginNames[i]));
        labelled(0, marginNames[i], m_margins[i], (i % 2) * 2, 0);
        if (i % 2)
            ++row;
    }
    m_link = new QCheckBox(Text("Margens Iguais"), this);
    SetControlId(m_link, IDC_LINK_MARGINS);
    grid->addWidget(m_link, row++, 0, 1, 4);
    heading(1412, "Espaçamento");
    ++row;
    m_spacingX = edit(IDC_SPACING_X, Text("Espaçamento X"));
    m_spacingY = edit(IDC_SPACING_Y, Text("Espaçamento Y"));
    grid->addWidget(m_spacingX, row, 1);
    grid->addWidget(m_spacingY, row++, 3);
    heading(1379, "Número de Placas");
    ++row;
    m_countX = edit(IDC_PLATES_X, Text("Número em X"));
    m_countY = edit(IDC_PLATES_Y, Text("Número em Y"));
    labelled(0, "Número em X", m_countX, 0, 0);
    labelled(0, "Número em Y", m_countY, 2, 0);
    ++row;
    m_auto = new QCheckBox(Text("Auto calcular"), this);
    SetControlId(m_auto, IDC_AUTO_CALCULATE);
    grid->addWidget(m_auto, row++, 0, 1, 4);
    heading(1378, "Opções de percursos");
    ++row;
    m_toolpaths = new QCheckBox(Text("Criar percursos"), this);
    SetControlId(m_toolpaths, IDC_CREATE_TOOLPATHS);
    grid->addWidget(m_toolpaths, row++, 0, 1, 4);

    // The data and the variables in the right-hand columns.
    int right = 0;
    auto* dataHeading = Bold(new QLabel(Text("Dados a gravar"), this));
    SetControlId(dataHeading, 1382);
    grid->addWidget(dataHeading, right++, 5, 1, 4);
    m_data = new QPlainTextEdit(this);
    SetControlId(m_data, IDC_DATA);
    m_data->setAccessibleName(Text("Dados a gravar"));
    m_data->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab goes on to the next control, so that the keyboard reaches the rest of the dialog; tab-separated records
    // come in pasted or imported from a file.
    m_data->setTabChangesFocus(true);
    grid->addWidget(m_data, right, 5, 6, 4);
    right += 6;
    auto* separatorLabel = new QLabel(Text("Separador"), this);
    SetControlId(separatorLabel, 1394);
    grid->addWidget(separatorLabel, right++, 5, 1, 4);
    m_separators = new QButtonGroup(this);
    const char* separatorNames[] = {"Virgula", "Tab", "Ponto e Virgula", "Espaço"};
    // The button's id in the group is the separator kind handed to m_textData, so the order of the
    // names has to match those kinds.
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(Text(separatorNames[i]), this);
        SetControlId(radio, IDC_SEP_COMMA + i);
        m_separators->addButton(radio, i);
        grid->addWidget(radio, right, 5 + i);
    }
    ++right;
    m_headings = new QCheckBox(Text("Primeira linha tem nomes das colunas"), this);
    SetControlId(m_headings, IDC_HEADINGS);
    grid->addWidget(m_headings, right++, 5, 1, 4);
    auto* import = new QPushButton(Text("Importar do ficheiro ..."), this);
    SetControlId(import, IDC_IMPORT);
    grid->addWidget(import, right, 5, 1, 2);
    auto* recordsLabel = new QLabel(Text("Número de Placas:"), this);
    SetControlId(recordsLabel, 1414);
    m_records = new QLineEdit(this);
    SetControlId(m_records, IDC_RECORDS);
    m_records->setReadOnly(true);
    recordsLabel->setBuddy(m_records);
    grid->addWidget(recordsLabel, right, 7);
    grid->addWidget(m_records, right++, 8);
    auto* variablesHeading = Bold(new QLabel(Text("Atribuição de Variáveis"), this));
    SetControlId(variablesHeading, 1384);
    grid->addWidget(variablesHeading, right++, 5, 1, 4);
    m_list = new QTableWidget(0, 2, this);
    SetControlId(m_list, IDC_VARIABLES);
    m_list->setAccessibleName(Text("Atribuição de Variáveis"));
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(true);
    m_list->verticalHeader()->hide();
    grid->addWidget(m_list, right, 5, 4, 4);
    right += 4;
    auto* variableLabel = new QLabel(Text("Variável"), this);
    SetControlId(variableLabel, IDC_VARIABLE_LABEL);
    m_variableName = Bold(new QLabel(this));
    SetControlId(m_variableName, IDC_VARIABLE_NAME);
    m_variableName->setAccessibleName(Text("Variável"));
    grid->addWidget(variableLabel, right, 5);
    grid->addWidget(m_variableName, right++, 6, 1, 3);
    auto* fieldLabel = new QLabel(Text("Atribuido a"), this);
    SetControlId(fieldLabel, IDC_FIELD_LABEL);
    m_field = new QComboBox(this);
    SetControlId(m_field, IDC_FIELD);
    fieldLabel->setBuddy(m_field);
    m_field->setAccessibleName(Text("Atribuido a"));
    grid->addWidget(fieldLabel, right, 5);
    grid->addWidget(m_field, right++, 6, 1, 3);
    auto* kindLabel = new QLabel(Text("Tipo"), this);
    SetControlId(kindLabel, IDC_KIND_LABEL);
    m_kind = new QComboBox(this);
    SetControlId(m_kind, IDC_KIND);
    kindLabel->setBuddy(m_kind);
    m_kind->setAccessibleName(Text("Tipo"));
    grid->addWidget(kindLabel, right, 5);
    grid->addWidget(m_kind, right++, 6, 1, 3);
    auto* numberHeading = Bold(new QLabel(Text("Formatação Numérica"), this));
    SetControlId(numberHeading, IDC_NUMBER_HEADING);
    grid->addWidget(numberHeading, right++, 5, 1, 4);
    // Takes the edit member by reference and sets it, so the members are null until their pair
    // call. Two pairs share a row, which is why right is advanced by the caller.
    auto pair = [&](int labelId, const char* text, QLineEdit*& e, int editId, int column) {
        auto* l = new QLabel(Text(text), this);
        SetControlId(l, labelId);
        e = edit(editId, Text(text));
        l->setBuddy(e);
        grid->addWidget(l, right, column);
        grid->addWidget(e, right, column + 1);
    };
    pair(IDC_DIGITS_LABEL, "Número de Digitos", m_digits, IDC_DIGITS, 5);
    pair(IDC_DECIMALS_LABEL, "Casas Decimais", m_decimals, IDC_DECIMALS, 7);
    ++right;
    pair(IDC_START_LABEL, "Valor Inicial", m_start, IDC_COUNTER_START, 5);
    pair(IDC_INCREMENT_LABEL, "Incremento", m_increment, IDC_COUNTER_INCREMENT, 7);
    ++right;

    m_calculate = new QPushButton(Text("Calcular"), this);
    SetControlId(m_calculate, IDC_CALCULATE);
    m_calculate->setDefault(true);
    auto* close = new QPushButton(Text("Fechar"), this);
    SetControlId(close, IDC_CLOSE);
    // The buttons go below the longer of the two blocks.
    const int last = std::max(row, right) + 1;
    grid->addWidget(m_calculate, last, 7);
    grid->addWidget(close, last, 8);

    // textEdited comes only from typing, not from text set by the code. OnSizesChanged can
    // therefore write the counts and linked margins without calling itself again.
    for (QLineEdit* e : {m_sheetWidth, m_sheetHeight, m_plateWidth, m_plateHeight, m_margins[0], m_margins[1],
                         m_margins[2], m_margins[3], m_spacingX, m_spacingY})
        connect(e, &QLineEdit::textEdited, this, [this] { OnSizesChanged(); });
    connect(m_link, &QCheckBox::clicked, this, [this] { OnSizesChanged(); });
    // Typed counts are taken at once, so that writing the controls again (another variable chosen) keeps them.
    for (QLineEdit* e : {m_countX, m_countY})
        connect(e, &QLineEdit::textEdited, this, [this, e] {
            const int n = utGetWindowInt(e);
            // A count outside 1 to kMaxPlates is passed over here without a beep, as it may be
            // half typed; DoDataExchange complains about it later. In automatic mode the computed
            // counts stand.
            if (!m_autoCalculate && n >= 1 && n <= kMaxPlates)
                (e == m_countX ? m_platesX : m_platesY) = n;
        });
    // UpdateData first brings the new state of the box into m_autoCalculate, which the next line
    // tests. Switching it on computes the counts at once; switching it off leaves the last
    // computed ones as a start for typing.
    connect(m_auto, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        if (m_autoCalculate)
            OnSizesChanged();
        UpdateControls();
    });
    connect(m_headings, &QCheckBox::clicked, this, [this] {
        UpdateData(true);
        RefillFieldCombo();
    });
    connect(m_separators, &QButtonGroup::idClicked, this, [this] { UpdateData(true); });
    // Unlike textEdited, textChanged also comes when the code sets the text. The m_filling test
    // keeps a fill from parsing the data here, as the code that fills calls OnDataChanged itself.
    connect(m_data, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling)
            OnDataChanged();
    });
    connect(import, &QPushButton::clicked, this, [this] { OnImport(); });
    connect(m_list, &QTableWidget::itemSelectionChanged, this, [this] { OnVariableSelected(); });
    connect(m_field, &QComboBox::activated, this, [this](int index) { OnFieldChosen(index); });
    // The new type has to be stored before UpdateControls, which enables the number fields by the
    // variable's type.
    connect(m_kind, &QComboBox::activated, this, [this] {
        UpdateData(true);
        UpdateControls();
    });
    connect(m_calculate, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(close, &QPushButton::clicked, this, [this] { OnCancel(); });

    // What Calcular checks each number field for (a finite number within the program's lengths throughout).
    for (QLineEdit* e : {m_sheetWidth, m_sheetHeight, m_plateWidth, m_plateHeight, m_countX, m_countY})
        utSetFieldRule(e, utValueRules::kPositive);
    for (QLineEdit* e : {m_digits, m_decimals})
        utSetFieldRule(e, utValueRules::kNotNegative);
    return true;
}

// Fills the lists and combos before any values are loaded into them. The order matters: loading a
// variable drops its column when the field combo has no such entry, so OnDataChanged has to have
// filled that combo first.
bool uiPlateProductionDialog::OnInitDialog()
{
    if (QWidget* host = window(); host && host != this)
        host->setWindowTitle(Text("Producção em Série"));
    setWindowTitle(Text("Producção em Série"));
    setAccessibleName(Text("Producção em Série"));
    const QString units = InMM() ? QStringLiteral("mm") : QStringLiteral("polegadas");
    for (QLabel* unit : m_unitLabels)
        unit->setText(units);
    // The flag holds back the textChanged handler, and the data is then parsed once by the call
    // below.
    m_filling = true;
    m_data->setPlainText(m_textData.GetText());
    m_filling = false;
    OnDataChanged();
    m_list->setHorizontalHeaderLabels({kfxLoadString(kNameColumnString), kfxLoadString(kTypeColumnString)});
    // The type column's width is given in dialog units (a quarter of the average character width); the name
    // column takes the rest of the list's width.
    int typeWidth = kfxLoadString(kTypeWidthString).toInt();
    // A text that is no number reads as 0 and ends up as 5, so the column keeps some width. A
    // width of 60 with characters 8 pixels wide gives 60 * 8 / 4 = 120 pixels.
    if (typeWidth < 6)
        typeWidth = 5;
    m_list->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->setColumnWidth(1, typeWidth * m_list->fontMetrics().averageCharWidth() / 4);
    FillVariableList();
    // Only text and number are offered, with the entry number equal to the type. A counter is
    // chosen in the field combo instead.
    m_kind->addItems({kfxLoadString(kKindTextStrings[0]), kfxLoadString(kKindTextStrings[1])});
    if (m_autoCalculate)
        ComputePlateCounts();
    if (!utTaskPanelDlg::OnInitDialog())
        return false;
    UpdateControls();
    // Objects on a sheet layer cannot serve as a design. The close waits for the event loop, since
    // the dialog is still being set up at this point.
    if (RefuseSheetLayerObjects()) {
        utMessageBoxId(kSheetLayerMessage, kMessageFlags);
        if (m_doc)
            m_doc->RedrawViews(true);
        // The dialog closes itself once it is shown.
        QTimer::singleShot(0, this, [this] { OnCancel(); });
    }
    return true;
}

// Takes every object that lies on one of the numbered sheet layers out of both the selection and
// m_template, and tells whether there was one. Without a layer manager nothing is refused.
bool uiPlateProductionDialog::RefuseSheetLayerObjects()
{
    vcCadLayerManager* layers = m_doc ? m_doc->GetLayerManager() : nullptr;
    if (!layers)
        return false;
    bool refused = false;
    for (int n = 1; n <= kSheetLayersChecked; ++n) {
        vcCadLayer* layer = layers->FindLayerWithName(SheetLayerName(n));
        if (!layer)
            continue;
        // The iterator moves on by itself only when nothing is erased; erase already returns the
        // next object, and stepping past it would skip one. The selection is changed first, while
        // the iterator still points at the object.
        for (auto it = m_template.begin(); it != m_template.end();) {
            if ((*it)->GetLayerId() == layer->GetId()) {
                if (vcSelectionList* selection = m_doc->GetSelection())
                    selection->Remove(*it, false);
                it = m_template.erase(it);
                refused = true;
            } else {
                ++it;
            }
        }
    }
    return refused;
}

// A text or number with no column has no source yet and shows dashes, while a counter needs no
// column and shows its name. The range test must come before the array is indexed.
QString uiPlateProductionDialog::KindText(const txtVariable& variable)
{
    const int kind = variable.GetType();
    if ((kind == txtVariable::kText || kind == txtVariable::kNumber) && variable.GetColumnIndex() == -1)
        return QStringLiteral("----");
    if (kind < 0 || kind > 2)
        return QStringLiteral("???");
    return kfxLoadString(kKindTextStrings[kind]);
}

void uiPlateProductionDialog::FillVariableList()
{
    m_list->setRowCount(m_variables->GetCount());
    for (int i = 0; i < m_variables->GetCount(); ++i) {
        m_list->setItem(i, 0, new QTableWidgetItem(m_variables->GetAt(i)->GetName()));
        // The second cell is made empty first, because WriteVariableItem returns without writing
        // when there is no item to write to.
        m_list->setItem(i, 1, new QTableWidgetItem);
        WriteVariableItem(i);
    }
}

void uiPlateProductionDialog::WriteVariableItem(int row)
{
    if (row < 0 || row >= m_variables->GetCount() || !m_list->item(row, 1))
        return;
    m_list->item(row, 1)->setText(KindText(*m_variables->GetAt(row)));
}

// The index is checked on each call, so -1 for no row, or a row past the end of the list, gives
// null. Callers have to be ready for that.
txtVariable* uiPlateProductionDialog::SelectedVariable() const
{
    if (m_selectedVariable < 0 || m_selectedVariable >= m_variables->GetCount())
        return nullptr;
    return m_variables->GetAt(m_selectedVariable);
}

// Builds the combo anew: the two fixed entries, then one for each field of the longest record. If
// records have 3 to 5 fields, 5 entries follow. The number of records shown is brought up to date
// here too, so each change of the data or its separator has to come through this method.
void uiPlateProductionDialog::RefillFieldCombo()
{
    const int kept = m_field->currentIndex();
    m_field->clear();
    m_field->addItem(kfxLoadString(kNotAssignedString));
    m_field->addItem(kfxLoadString(kCounterEntryString));
    int most = 0, least = 0;
    m_textData.GetFieldCountRange(&most, &least);
    for (int f = 0; f < most; ++f)
        m_field->addItem(m_textData.GetFieldName(f, kFieldNameString));
    m_field->setCurrentIndex(kept <= most ? kept : 0);
    utSetWindowInt(m_records, m_textData.GetRecordCount());
}

// Parses the whole edit again on each change, so m_textData follows the text shown. Empty lines
// are left out and do not count as records, and a carriage return left from pasted text is cut so
// that it does not end up in the last field.
void uiPlateProductionDialog::OnDataChanged()
{
    m_textData.RemoveAll();
    for (QString line : m_data->toPlainText().split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.isEmpty())
            m_textData.AddLine(line.left(kDataLineLength));
    }
    RefillFieldCombo();
}

// A file that cannot be opened leaves the present data alone. One that gives no text gets a
// message, but the work goes on and the edit and the records end up empty.
void uiPlateProductionDialog::ImportFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        utMessageBoxId(kImportOpenMessage, kMessageFlags);
        return;
    }
    m_textData.RemoveAll();
    const QString text = plTextData::ImportText(file.readAll());
    if (text.isEmpty())
        utMessageBoxId(kImportEmptyMessage, kMessageFlags);
    m_filling = true;
    m_data->setPlainText(text);
    m_filling = false;
    OnDataChanged();
}

void uiPlateProductionDialog::OnImport()
{
    const QString path = chooseImportFile ? chooseImportFile(this) : QString();
    if (!path.isEmpty())
        ImportFile(path);
}

// Stores the edits of the old row, then switches and loads the new one. UpdateData(true) writes to
// the variable m_selectedVariable names, so changing the index first would put the old edits into
// the new variable. Its result is not looked at: a refused number beeps, the variable keeps its
// former value and the selection still moves.
void uiPlateProductionDialog::OnVariableSelected()
{
    const QList<QTableWidgetItem*> items = m_list->selectedItems();
    const int row = items.isEmpty() ? -1 : items.front()->row();
    if (row == m_selectedVariable)
        return;
    // The edits of the variable being left are kept.
    if (m_selectedVariable >= 0)
        UpdateData(true);
    m_selectedVariable = row;
    UpdateData(false);
    UpdateControls();
}

// Sets the variable from the chosen entry, then stores the other edits and shows them all again.
// The variable is changed first so that the store already sees its new type. A text that becomes a
// counter thus takes up the 1 and 1 that DoDataExchange shows as start and increment for variables
// that are no counter.
void uiPlateProductionDialog::OnFieldChosen(int index)
{
    txtVariable* variable = SelectedVariable();
    if (!variable)
        return;
    if (index == kNotAssignedEntry) {
        variable->SetColumnIndex(-1);
    } else if (index == kCounterEntry) {
        variable->SetColumnIndex(-1);
        variable->SetType(txtVariable::kCounter);
    } else if (index >= kFirstFieldEntry) {
        variable->SetColumnIndex(index - kFirstFieldEntry);
        // A column cannot feed a counter, so a variable that was one becomes text. A number stays
        // a number.
        if (variable->GetType() == txtVariable::kCounter)
            variable->SetType(txtVariable::kText);
    }
    WriteVariableItem(m_selectedVariable);
    UpdateData(true);
    UpdateData(false);
    UpdateControls();
}

// The plates of one direction that fit into the usable length. With plates of 100, gaps of 10 and
// a length of 1000, 1010 / 110 is 9.18, so 9 plates fit: they take 980, while 10 would need 1090.
// A size of 0 or less gives 1, and a plate larger than the length gives 0, which no count typed by
// hand is allowed to be.
int uiPlateProductionDialog::PlateCount(double plateSize, double usable, double spacing)
{
    if (plateSize <= 0.0)
        return 1;
    if (plateSize > usable)
        return 0;
    // n p + (n - 1) s <= L, so n <= (L + s) / (p + s); a gap that eats the plate leaves one plate.
    const double pitch = plateSize + spacing;
    if (pitch <= 0.0)
        return kMaxPlates;
    const double n = std::floor((usable + spacing) / pitch);
    // The limit is applied before the conversion, since a tiny plate can give a quotient that an
    // int cannot hold.
    int count = int(std::clamp(n, 1.0, double(kMaxPlates)));
    // The division may round one too high or too low at an exact fit.
    while (count > 1 && count * plateSize + (count - 1) * spacing > usable)
        --count;
    while (count < kMaxPlates && (count + 1) * plateSize + count * spacing <= usable)
        ++count;
    return count;
}

// Each direction loses the margins on its own two sides. A sheet 1000 wide with margins of 20 left
// and right leaves 960 for PlateCount.
void uiPlateProductionDialog::ComputePlateCounts()
{
    const plMargins& m = m_layout.margins;
    m_platesX = PlateCount(m_layout.plateWidth, m_layout.sheetWidth - m.left - m.right, m.xSpacing);
    m_platesY = PlateCount(m_layout.plateHeight, m_layout.sheetHeight - m.top - m.bottom, m.ySpacing);
}

// Reads the size edits into m_layout on each keystroke and updates what depends on them. The edits
// of the sheet, plate and spacing are not written back, as that would disturb the text being
// typed.
void uiPlateProductionDialog::OnSizesChanged()
{
    // A value that is not a finite length within the form's range keeps the value in force.
    bool refused = false;
    auto read = [&](QLineEdit* e, double& into) {
        const QString text = e->text().trimmed();
        bool ok = false;
        // An emptied edit counts as 0 and not as an error. The text itself is searched for nan and
        // inf as well, so such words are refused whatever number they are read as.
        const double v = text.isEmpty() ? 0.0 : utGetWindowDouble(e);
        ok = std::isfinite(v) && std::abs(v) <= kMaxLength && text.compare(QLatin1String("nan"), Qt::CaseInsensitive) &&
             !text.contains(QLatin1String("inf"), Qt::CaseInsensitive);
        if (ok)
            into = v;
        else
            refused = true;
    };
    read(m_sheetWidth, m_layout.sheetWidth);
    read(m_sheetHeight, m_layout.sheetHeight);
    read(m_plateWidth, m_layout.plateWidth);
    read(m_plateHeight, m_layout.plateHeight);
    m_linkMargins = m_link->isChecked();
    plMargins& m = m_layout.margins;
    read(m_margins[0], m.left);
    // With linked margins the left one is the only source, and the other three edits are not read.
    // They are written again further down to show its value.
    if (m_linkMargins) {
        m.right = m.top = m.bottom = m.left;
    } else {
        read(m_margins[1], m.right);
        read(m_margins[2], m.top);
        read(m_margins[3], m.bottom);
    }
    read(m_spacingX, m.xSpacing);
    read(m_spacingY, m.ySpacing);
    if (refused)
        utBeep(kBeepHz, kBeepMs);
    if (m_autoCalculate) {
        ComputePlateCounts();
        utSetWindowInt(m_countX, m_platesX);
        utSetWindowInt(m_countY, m_platesY);
    }
    if (m_linkMargins)
        for (int i = 1; i < 4; ++i)
            utSetWindowDouble(m_margins[i], m.left, InMM(), -1);
    UpdateControls();
}

// Carries values between the controls and the members, to the members when saveAndValidate is
// true. When storing, a number out of range leaves its old value in force, the others are still
// taken, and the result is false after a beep. Before the controls exist it returns false.
bool uiPlateProductionDialog::DoDataExchange(bool saveAndValidate)
{
    if (!m_sheetWidth)
        return false;
    txtVariable* variable = SelectedVariable();
    const bool inMM = InMM();
    if (saveAndValidate) {
        bool valid = true;
        auto count = [&](QLineEdit* e, int& into) {
            const int n = utGetWindowInt(e);
            if (n >= 1 && n <= kMaxPlates)
                into = n;
            else
                valid = false;
        };
        // Tested before the box is read, so this is the mode in which the counts were last shown.
        // When automatic mode has just been switched off, the computed counts stay as they are.
        if (!m_autoCalculate) {
            count(m_countX, m_platesX);
            count(m_countY, m_platesY);
        }
        m_autoCalculate = m_auto->isChecked();
        m_createToolpaths = m_toolpaths->isChecked();
        int custom = 0;
        const int kind = m_textData.GetSeparator(&custom);
        const int chosen = m_separators->checkedId();
        const bool headings = m_headings->isChecked();
        // No radio is checked for a custom separator, so chosen is then -1 and the present kind
        // and custom character are kept. A change splits the records differently, which can alter
        // the number and names of the fields, so the combo is filled again.
        if ((chosen >= 0 && chosen != kind) || headings != m_textData.GetFirstLineIsHeadings()) {
            m_textData.SetFirstLineIsHeadings(headings);
            m_textData.SetSeparator(chosen >= 0 ? chosen : kind, custom);
            RefillFieldCombo();
        }
        if (variable) {
            const int entry = m_field->currentIndex();
            if (entry == kCounterEntry) {
                variable->SetType(txtVariable::kCounter);
                variable->SetColumnIndex(-1);
            } else if (entry == kNotAssignedEntry) {
                variable->SetColumnIndex(-1);
            } else if (entry >= kFirstFieldEntry) {
                variable->SetColumnIndex(entry - kFirstFieldEntry);
            }
            // The kind combo shows -1 while it is disabled, and a counter is never changed through
            // it. Without these tests, storing would give such variables a type that nobody chose.
            if (variable->GetType() != txtVariable::kCounter && m_kind->currentIndex() >= 0 &&
                m_kind->currentIndex() != variable->GetType()) {
                variable->SetType(m_kind->currentIndex());
                WriteVariableItem(m_selectedVariable);
            }
            // The digits and decimals edits only show 0 for a text, so they are not stored for
            // one; its own values survive until it becomes a number again.
            if (variable->GetType() != txtVariable::kText) {
                const int digits = utGetWindowInt(m_digits);
                const int decimals = utGetWindowInt(m_decimals);
                if (digits >= 0 && digits <= kPlateMaxDigits)
                    variable->SetMinimumDigits(digits);
                else
                    valid = false;
                if (decimals >= 0 && decimals <= kPlateMaxDecimals)
                    variable->SetDecimalPlaces(decimals);
                else
                    valid = false;
            }
            if (variable->GetType() == txtVariable::kCounter) {
                const double start = utGetWindowDouble(m_start);
                const double increment = utGetWindowDouble(m_increment);
                if (std::isfinite(start) && std::isfinite(increment) && std::abs(start) <= kMaxLength &&
                    std::abs(increment) <= kMaxLength)
                    variable->SetStartAndIncrement(start, increment);
                else
                    valid = false;
            }
        }
        if (!valid)
            utBeep(kBeepHz, kBeepMs);
        return valid;
    }

    m_filling = true;
    utSetWindowDouble(m_sheetWidth, m_layout.sheetWidth, inMM, -1);
    utSetWindowDouble(m_sheetHeight, m_layout.sheetHeight, inMM, -1);
    utSetWindowDouble(m_plateWidth, m_layout.plateWidth, inMM, -1);
    utSetWindowDouble(m_plateHeight, m_layout.plateHeight, inMM, -1);
    const plMargins& m = m_layout.margins;
    const double margins[] = {m.left, m.right, m.top, m.bottom};
    // With linked margins all four edits show the left one, whatever the other members hold.
    for (int i = 0; i < 4; ++i)
        utSetWindowDouble(m_margins[i], m_linkMargins ? m.left : margins[i], inMM, -1);
    utSetWindowDouble(m_spacingX, m.xSpacing, inMM, -1);
    utSetWindowDouble(m_spacingY, m.ySpacing, inMM, -1);
    utSetWindowInt(m_countX, m_platesX);
    utSetWindowInt(m_countY, m_platesY);
    m_auto->setChecked(m_autoCalculate);
    m_toolpaths->setChecked(m_createToolpaths);
    m_link->setChecked(m_linkMargins);
    m_headings->setChecked(m_textData.GetFirstLineIsHeadings());
    int custom = 0;
    const int kind = m_textData.GetSeparator(&custom);
    if (QAbstractButton* radio = m_separators->button(kind)) {
        radio->setChecked(true);
    } else {
        // A custom separator: no radio shows it.
        m_separators->setExclusive(false);
        for (QAbstractButton* b : m_separators->buttons())
            b->setChecked(false);
        m_separators->setExclusive(true);
    }
    if (!variable) {
        m_field->setCurrentIndex(-1);
        m_variableName->clear();
        m_digits->setText(QStringLiteral("0"));
        m_decimals->setText(QStringLiteral("0"));
        utSetWindowDouble(m_start, 0.0, true, -1);
        utSetWindowDouble(m_increment, 0.0, true, -1);
    } else {
        int entry = kNotAssignedEntry;
        if (variable->GetType() == txtVariable::kCounter)
            entry = kCounterEntry;
        else if (variable->GetColumnIndex() >= 0)
            entry = variable->GetColumnIndex() + kFirstFieldEntry;
        // Loading can change the variable here. With 3 fields the combo has 5 entries, so column 3
        // would be entry 5: the data no longer has that field, and the variable loses its column
        // rather than point at nothing.
        if (entry >= m_field->count()) {
            variable->SetColumnIndex(-1);
            entry = -1;
        }
        m_field->setCurrentIndex(entry);
        m_variableName->setText(variable->GetName());
        const bool text = variable->GetType() == txtVariable::kText;
        // What a variable does not use shows a neutral value: 0 digits and decimals for a text,
        // and 1 for start and increment unless it is a counter.
        utSetWindowInt(m_digits, text ? 0 : variable->GetMinimumDigits());
        utSetWindowInt(m_decimals, text ? 0 : variable->GetDecimalPlaces());
        const bool counter = variable->GetType() == txtVariable::kCounter;
        utSetWindowDouble(m_start, counter ? variable->GetStartValue() : 1.0, true, -1);
        utSetWindowDouble(m_increment, counter ? variable->GetIncrement() : 1.0, true, -1);
    }
    m_filling = false;
    return true;
}

// Enables controls by the members alone, so the members have to be stored before it is called. It
// also sets the kind combo, which shows a type only for a text or number that has a column.
// Setting it from code raises no activated signal, so the handler does not run.
bool uiPlateProductionDialog::UpdateControls()
{
    if (!m_sheetWidth)
        return false;
    for (int i = 1; i < 4; ++i)
        m_margins[i]->setEnabled(!m_linkMargins);
    m_countX->setReadOnly(m_autoCalculate);
    m_countY->setReadOnly(m_autoCalculate);
    m_toolpaths->setEnabled(!m_toolpathTemplates.empty());
    const txtVariable* variable = SelectedVariable();
    for (int id :
         {int(IDC_VARIABLE_LABEL), int(IDC_VARIABLE_NAME), int(IDC_FIELD_LABEL), int(IDC_FIELD), int(IDC_KIND_LABEL)})
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(variable != nullptr);
    // With no variable selected the kind is -1, which equals none of the types, so the number and
    // counter fields are all disabled below.
    const int kind = variable ? variable->GetType() : -1;
    const bool kindChoice =
        variable && (kind == txtVariable::kText || kind == txtVariable::kNumber) && variable->GetColumnIndex() >= 0;
    m_kind->setEnabled(kindChoice);
    m_kind->setCurrentIndex(kindChoice ? kind : -1);
    const bool number = kind == txtVariable::kNumber || kind == txtVariable::kCounter;
    for (int id :
         {int(IDC_NUMBER_HEADING), int(IDC_DIGITS_LABEL), int(IDC_DIGITS), int(IDC_DECIMALS_LABEL), int(IDC_DECIMALS)})
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(number);
    for (int id : {int(IDC_START_LABEL), int(IDC_COUNTER_START), int(IDC_INCREMENT_LABEL), int(IDC_COUNTER_INCREMENT)})
        if (QWidget* w = GetDlgItem(id))
            w->setEnabled(kind == txtVariable::kCounter);
    return true;
}

// Reached from the Calcular button. The rules checked are those CreateControls set on the fields,
// so a new number field needs its rule there to be held to more than the general limits.
void uiPlateProductionDialog::OnOK()
{
    // A field that holds no number the run can take gets its message and the focus, and nothing runs.
    if (!utCheckNumberFields(this, utValueLimits{}))
        return;
    Calculate();
}

// A host that set closeRequested closes the panel itself; otherwise the dialog ends here.
// OnInitDialog also comes this way when it refuses the selection.
void uiPlateProductionDialog::OnCancel()
{
    if (closeRequested)
        closeRequested();
    else
        EndDialog(2);
}
