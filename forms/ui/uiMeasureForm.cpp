/*
 * Shows the readings of the measure tool in read-only fields and switches the tool between its two
 * modes. Two static tables describe the rows, and CreateControls turns them into labels and fields
 * whose ids match those in m_readout. Both the mode radios and the tool's MeasureChanged callback
 * first update m_readout and then call Show, which copies texts, states and pictures to the
 * controls. The widgets hold no measuring state of their own, so each change has to pass through
 * m_readout.
 */
#include "forms/ui/uiMeasureForm.h"

#include "forms/ui/CFontCtrl.h"
#include "view2d/vcCadTool.h"
#include "view2d/vcViewDocument.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The rows under each mode radio: a label with one field, or a label with an X and a Y field.
struct Row
{
    int labelId;
    const char* label;
    // Control ids of the fields; 0 means no field, and a row with 0 in the first place becomes a
    // bold heading.
    int fields[2];
    // Ids of the X and Y labels; 0 means the field belongs directly to the row's label.
    int fieldLabels[2];
};

constexpr Row kPointRows[] = {
    {1128, "Distância:", {1304, 0}, {0, 0}},
    {1153, "Ângulo:", {1305, 0}, {0, 0}},
    {1129, "Distância X:", {1306, 0}, {0, 0}},
    {1130, "Distância Y:", {1307, 0}, {0, 0}},
    {1294, "Primeiro Ponto:", {1297, 1298}, {1295, 1296}},
    {1299, "Posição do Cursor:", {1302, 1303}, {1300, 1301}},
};

constexpr Row kContourRows[] = {
    {1308, "Tipo:", {1309, 0}, {0, 0}},
    {1012, "Comprimento:", {1333, 0}, {0, 0}},
    {1314, "Ponto de Início", {1312, 1313}, {1310, 1311}},
    {1315, "Extremidade:", {1318, 1319}, {1316, 1317}},
    {1321, "Ponto Central:", {1324, 1325}, {1322, 1323}},
    {1011, "Raio:", {1320, 0}, {0, 0}},
    {1326, "Vector", {0, 0}, {0, 0}},
    {1327, "Área:", {1328, 0}, {0, 0}},
    {1329, "Perímetro:", {1330, 0}, {0, 0}},
    {1331, "Nr. de Pontos:", {1332, 0}, {0, 0}},
};

} // namespace

uiMeasureForm::uiMeasureForm(vcViewDocument* doc)
    : uiDrawingFormBase(doc, QStringLiteral("vcMeasureTool"), false), m_readout(!doc || doc->InMM())
{
}

uiMeasureForm::~uiMeasureForm() = default;

// Goes from the name to the read-out's field and from its id to the control; null if the name is
// unknown.
QLineEdit* uiMeasureForm::Field(const QString& name) const
{
    const vcMeasureReadout::Field* f = m_readout.Find(name);
    return f ? Edit(f->id) : nullptr;
}

bool uiMeasureForm::CreateControls(unsigned)
{
    auto* grid = new QGridLayout(this);
    // Generic because the two tables are arrays of different lengths, and so of different types.
    auto addRows = [this, grid](const auto& rows) {
        for (const Row& r : rows) {
            // Asked anew for each table row, since an X and Y pair takes two grid rows. The point
            // radio is in row 0 and the four single fields in 1 to 4, so "Primeiro Ponto:" takes 5
            // and 6 and the next label starts at 7.
            const int row = grid->rowCount();
            QLabel* label = r.fields[0] ? new QLabel(QString::fromUtf8(r.label), this)
                                        : new CBoldCtrl<QLabel>(QString::fromUtf8(r.label), this);
            SetControlId(label, r.labelId);
            grid->addWidget(label, row, 0);
            // Stops at the first zero id, so a row makes no, one or two fields.
            for (int k = 0; k < 2 && r.fields[k]; ++k) {
                const vcMeasureReadout::Field* f = m_readout.Find(r.fields[k]);
                auto* edit = new QLineEdit(this);
                edit->setReadOnly(true);
                SetControlId(edit, r.fields[k]);
                edit->setAccessibleName(f ? f->name : QString());
                if (r.fieldLabels[k]) {
                    auto* axis = new QLabel(k == 0 ? QStringLiteral("X") : QStringLiteral("Y"), this);
                    SetControlId(axis, r.fieldLabels[k]);
                    axis->setBuddy(edit);
                    grid->addWidget(axis, row + k, 1);
                    grid->addWidget(edit, row + k, 2);
                } else {
                    // A single field has no axis label, so it spans columns 1 and 2 and is the
                    // buddy of the row's label.
                    label->setBuddy(edit);
                    grid->addWidget(edit, row, 1, 1, 2);
                }
            }
        }
    };
    auto* point = new CBoldCtrl<QRadioButton>(QStringLiteral("Medir entre 2 Pontos"), this);
    SetControlId(point, kPointRadio);
    grid->addWidget(point, 0, 0, 1, 3);
    connect(point, &QRadioButton::clicked, this, [this] { OnPointMode(); });
    addRows(kPointRows);
    auto* contour = new CBoldCtrl<QRadioButton>(QString::fromUtf8("Propriedades do Contorno/Selecção"), this);
    SetControlId(contour, kContourRadio);
    grid->addWidget(contour, grid->rowCount(), 0, 1, 3);
    connect(contour, &QRadioButton::clicked, this, [this] { OnContourMode(); });
    addRows(kContourRows);
    // The span's picture and, beside it, the vector's (shown together) in a row below the readings.
    const int pictures = grid->rowCount();
    // The vector's picture goes to column 1 and the others share the cell in column 0.
    for (const vcMeasureReadout::Picture& p : m_readout.Pictures())
        AddPictureControl(p.id, QSize(48, 48), grid, pictures, p.id == vcMeasureReadout::kVectorPicture ? 1 : 0, false);
    auto* close = new QPushButton(QStringLiteral("Fechar"), this);
    SetControlId(close, 2);
    connect(close, &QPushButton::clicked, this, [this] { Close(); });
    grid->addWidget(close, grid->rowCount(), 1);
    return true;
}

bool uiMeasureForm::OnInitDialog()
{
    const bool ok = uiDrawingFormBase::OnInitDialog();
    // setChecked does not emit clicked, so OnPointMode does not run here; Init and Show below
    // bring up the first readings instead.
    if (QRadioButton* r = Radio(kPointRadio))
        r->setChecked(true);
    m_readout.Init();
    Show();
    return ok;
}

// Null without a document or tool manager, and also when the current tool is of another kind. A
// mode radio then changes the form alone.
vcMeasureTool* uiMeasureForm::CurrentMeasureTool() const
{
    vcCadToolManager* tools = m_doc ? m_doc->GetToolManager() : nullptr;
    return tools ? dynamic_cast<vcMeasureTool*>(tools->GetCurrentTool()) : nullptr;
}

void uiMeasureForm::OnPointMode()
{
    m_readout.PointMode();
    Show();
    // A tool is found only through m_doc, so m_doc is not null inside this branch.
    if (vcMeasureTool* tool = CurrentMeasureTool())
        tool->SetMeasureMode(true, m_doc->GetView());
}

void uiMeasureForm::OnContourMode()
{
    m_readout.ContourMode();
    Show();
    if (vcMeasureTool* tool = CurrentMeasureTool())
        tool->SetMeasureMode(false, m_doc->GetView());
}

void uiMeasureForm::MeasureChanged(vcMeasureTool* tool)
{
    if (!tool)
        return;
    m_readout.MeasureChanged(*tool);
    Show();
}

void uiMeasureForm::Show()
{
    for (const vcMeasureReadout::Field& f : m_readout.Fields()) {
        QLineEdit* edit = Edit(f.id);
        if (!edit)
            continue;
        // setText moves the cursor and drops a selection, so an unchanged text is left alone and a
        // user copying a value is not disturbed.
        if (edit->text() != f.text)
            edit->setText(f.text);
        edit->setEnabled(f.enabled);
        edit->setVisible(f.shown);
        if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
            // The label of the row (and of the axis) goes with its field.
            const int index = grid->indexOf(edit);
            int row = 0, column = 0, rs = 0, cs = 0;
            if (index >= 0) {
                grid->getItemPosition(index, &row, &column, &rs, &cs);
                // Looks at the cells left of the field in the same grid row. An X field in column
                // 2 takes its axis label and the row's label with it; for the Y field one row
                // lower column 0 is empty, so only the axis label follows. Labels of the point
                // group stay visible even when their field is hidden.
                for (int c = 0; c < column; ++c)
                    if (QLayoutItem* item = grid->itemAtPosition(row, c); item && item->widget())
                        if (qobject_cast<QLabel*>(item->widget()))
                            item->widget()->setVisible(f.shown || f.group == vcMeasureReadout::kPointGroup);
            }
        }
    }
    for (const vcMeasureReadout::Picture& p : m_readout.Pictures())
        ShowImage(unsigned(p.id), p.shown, true);
}
