/*
 * Shows the tool database editor as a dialog, with the tool list on the left and the selected
 * tool's fields on the right. The rules and the data live in mcToolDbEditor; the dialog holds
 * widgets and little state of its own. A handler passes the user's action to the editor and then
 * calls Refresh, which copies the editor's state back into the widgets. Build has to run before
 * the first Refresh, because Refresh uses the widgets without testing them. Signals caused by
 * Refresh itself must not reach the editor as user actions.
 */
#include "machining/ui/mcToolDatabaseDialog.h"

#include "machining/mcTool.h"
#include "machining/ui/mcDrawVectorButton.h"
#include "util/ui/utDialogHelp.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "resources/kfxStringTable.h"
#include "util/ui/utBitmapResource.h"

#include <functional>

namespace {

// The list's one column, "Descrição".
constexpr unsigned kDescriptionString = 247;

// Ties an editor field to the editor row that governs its visibility. The label is UTF-8 and
// serves as caption and accessible name; the name becomes the edit's object name. Two fields may
// share a row, as a stepover and its percentage do.
struct FieldRow
{
    int field;
    int row;
    const char* label;
    const char* name;
};

// The edit fields in the editor's order; each percentage stands beside its stepover.
const FieldRow kRows[] = {
    {mcToolDbEditor::F_NAME, mcToolDbEditor::R_NAME, "Nome", "name"},
    {mcToolDbEditor::F_DIAMETER, mcToolDbEditor::R_DIAMETER, "Diâmetro (D)", "diameter"},
    {mcToolDbEditor::F_ANGLE, mcToolDbEditor::R_ANGLE, "Ângulo (A)", "angle"},
    {mcToolDbEditor::F_TIP, mcToolDbEditor::R_TIP, "Tamanho da Ponta (F)", "tip"},
    {mcToolDbEditor::F_PASS_DEPTH, mcToolDbEditor::R_PASS_DEPTH, "Profundidade da Passagem", "passDepth"},
    {mcToolDbEditor::F_STEPOVER, mcToolDbEditor::R_STEPOVER, "Avanço", "stepover"},
    {mcToolDbEditor::F_STEPOVER_PERCENT, mcToolDbEditor::R_STEPOVER, "Percentagem do avanço", "stepoverPercent"},
    {mcToolDbEditor::F_CLEAR, mcToolDbEditor::R_CLEAR, "Avanço de Limpeza", "clear"},
    {mcToolDbEditor::F_CLEAR_PERCENT, mcToolDbEditor::R_CLEAR, "Percentagem do avanço de limpeza", "clearPercent"},
    {mcToolDbEditor::F_SPINDLE, mcToolDbEditor::R_SPINDLE, "Velocidade de Rotação", "spindle"},
    {mcToolDbEditor::F_FEED, mcToolDbEditor::R_FEED, "Velocidade de Avanço", "feed"},
    {mcToolDbEditor::F_PLUNGE, mcToolDbEditor::R_PLUNGE, "Velocidade de Ataque", "plunge"},
    {mcToolDbEditor::F_NUMBER, mcToolDbEditor::R_NUMBER, "Número da Ferramenta", "number"},
};

// The grid columns of an editor row: label, edit, unit, the up-down or the percentage, its up-down, "%".
enum Column
{
    kLabelColumn,
    kEditColumn,
    kUnitColumn,
    kStepColumn,
    kPercentStepColumn,
    kPercentColumn,
    kColumns,
};

QLabel* BoldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

} // namespace

// The key callback is installed before OnInitDialog so that the editor can already use it there.
// Refresh comes last, when both the widgets and the editor's initial state exist.
mcToolDatabaseDialog::mcToolDatabaseDialog(const mcToolDbEditor::Options& options, QWidget* parent)
    : QDialog(parent), m_editor(std::make_unique<mcToolDbEditor>(options))
{
    m_editor->isShiftAndControlDown = [this] { return ShiftAndControl(); };
    Build();
    m_editor->OnInitDialog();
    Refresh();
}

mcToolDatabaseDialog::~mcToolDatabaseDialog() = default;

bool mcToolDatabaseDialog::ShiftAndControl() const
{
    // Asks for the keys held at this moment; keyboardModifiers() would give the state as of the
    // last event received.
    const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    return (m & Qt::ShiftModifier) && (m & Qt::ControlModifier);
}

// Creates the widgets once and connects them. The right side is a single grid filled from top to
// bottom with gridRow as the current line; a line is finished by whichever statement increments
// gridRow, so a control added after that lands on the next line.
void mcToolDatabaseDialog::Build()
{
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(BoldLabel(QStringLiteral("Lista de Ferramentas"), this));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("toolList"));
    m_list->setAccessibleName(QStringLiteral("Lista de Ferramentas"));
    // One column of tool names without a header: the column's title names the list's entries.
    m_list->setAccessibleDescription(kfxLoadString(kDescriptionString));
    left->addWidget(m_list);
    auto* listButtons = new QHBoxLayout;
    m_new = new QPushButton(QStringLiteral("Nova ..."), this);
    m_new->setObjectName(QStringLiteral("new"));
    m_copy = new QPushButton(QStringLiteral("Copiar ..."), this);
    m_copy->setObjectName(QStringLiteral("copy"));
    m_delete = new QPushButton(QStringLiteral("Apagar"), this);
    m_delete->setObjectName(QStringLiteral("delete"));
    m_up = new QToolButton(this);
    m_up->setArrowType(Qt::UpArrow);
    m_up->setAccessibleName(QStringLiteral("Mover para cima"));
    m_down = new QToolButton(this);
    m_down->setArrowType(Qt::DownArrow);
    m_down->setAccessibleName(QStringLiteral("Mover para baixo"));
    for (QWidget* w : std::initializer_list<QWidget*>{m_new, m_copy, m_delete, m_up, m_down})
        listButtons->addWidget(w);
    left->addLayout(listButtons);
    top->addLayout(left);

    auto* group = new QGroupBox(QStringLiteral("Informação da Ferramenta"), this);
    QFont groupFont = group->font();
    groupFont.setBold(true);
    group->setFont(groupFont);
    auto* grid = new QGridLayout(group);
    int gridRow = 0;
    // The group's bold title is not the controls' font.
    auto plain = [](QWidget* w) {
        QFont f = w->font();
        f.setBold(false);
        w->setFont(f);
        return w;
    };
    // Files a widget under its editor row, so that Refresh can show or hide it with the row. One
    // row collects several widgets: the diameter row has its heading, label, edit and units box.
    auto addRowWidget = [this](int row, QWidget* w) { m_rowWidgets.emplace(row, w); };
    auto addEdit = [&](const FieldRow& r, int gridLine, int column) {
        auto* edit = static_cast<QLineEdit*>(plain(new QLineEdit(group)));
        edit->setObjectName(QString::fromLatin1(r.name));
        edit->setAccessibleName(QString::fromUtf8(r.label));
        grid->addWidget(edit, gridLine, column);
        m_fields[r.field] = edit;
        addRowWidget(r.row, edit);
        // textEdited fires for typing but not for setText, so the texts Refresh writes do not come
        // back here as edits. The field is captured by value because the handler outlives the
        // reference r.
        connect(edit, &QLineEdit::textEdited, this, [this, field = r.field](const QString& text) {
            m_editor->SetFieldText(mcToolDbEditor::Field(field), text);
            Refresh();
        });
        return edit;
    };
    auto addLabel = [&](const QString& text, int row, int gridLine, int column) {
        auto* label = static_cast<QLabel*>(plain(new QLabel(text, group)));
        grid->addWidget(label, gridLine, column);
        addRowWidget(row, label);
        return label;
    };
    // An up-down as two small buttons, named by the field they step.
    auto addStep = [&](const char* field, int row, int gridLine, int column, std::function<void(bool)> step) {
        auto* box = new QWidget(group);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (bool up : {true, false}) {
            auto* button = new QToolButton(box);
            button->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
            button->setAccessibleName(QString::fromUtf8(field) +
                                      (up ? QStringLiteral(" para cima") : QStringLiteral(" para baixo")));
            button->setFixedSize(16, 11);
            layout->addWidget(button);
            connect(button, &QToolButton::clicked, this, [this, step, up] {
                step(up);
                Refresh();
            });
        }
        grid->addWidget(box, gridLine, column);
        addRowWidget(row, box);
        m_steps.push_back(box);
    };
    // Spans the whole grid and moves on to the next line itself, unlike fieldRow.
    auto heading = [&](const char* text) {
        QLabel* label = BoldLabel(QString::fromUtf8(text), group);
        grid->addWidget(label, gridRow++, 0, 1, kColumns);
        return label;
    };

    const auto rowOf = [](int field) -> const FieldRow& {
        for (const FieldRow& r : kRows)
            if (r.field == field)
                return r;
        // A field missing from the table falls back to the name row, so a new field needs its
        // entry in kRows before it is placed.
        return kRows[0];
    };
    // Puts label and edit on the current line without advancing, so that the caller can add a unit
    // or an up-down beside them. The label is returned for rows whose caption Refresh rewrites.
    auto fieldRow = [&](int field) {
        const FieldRow& r = rowOf(field);
        QLabel* label = addLabel(QString::fromUtf8(r.label), r.row, gridRow, kLabelColumn);
        label->setBuddy(addEdit(r, gridRow, kEditColumn));
        return label;
    };

    fieldRow(mcToolDbEditor::F_NAME);
    ++gridRow;
    m_type = static_cast<QComboBox*>(plain(new QComboBox(group)));
    m_type->setObjectName(QStringLiteral("type"));
    QLabel* typeLabel = addLabel(QStringLiteral("Tipo de Ferramenta"), mcToolDbEditor::R_TYPE, gridRow, kLabelColumn);
    typeLabel->setBuddy(m_type);
    grid->addWidget(m_type, gridRow++, kEditColumn, 1, kColumns - kEditColumn);
    addRowWidget(mcToolDbEditor::R_TYPE, m_type);
    // The picture of the edited kind with the sizes it names.
    m_picture = new QLabel(group);
    m_picture->setObjectName(QStringLiteral("kindPicture"));
    m_picture->setAccessibleName(QStringLiteral("Forma da Ferramenta"));
    m_picture->setAlignment(Qt::AlignCenter);
    grid->addWidget(m_picture, gridRow++, 0, 1, kColumns);

    // The heading is filed under the diameter row and so disappears with it, whatever the other
    // geometry rows do.
    addRowWidget(mcToolDbEditor::R_DIAMETER, heading("Geometria"));
    fieldRow(mcToolDbEditor::F_DIAMETER);
    m_units = static_cast<QComboBox*>(plain(new QComboBox(group)));
    m_units->setAccessibleName(QStringLiteral("Unidades"));
    // The position in this box is the value exchanged with the editor: mm is 0 and polegadas is 1
    // in OnUnitsChange and GetUnitsIndex.
    m_units->addItems({QStringLiteral("mm"), QStringLiteral("polegadas")});
    grid->addWidget(m_units, gridRow++, kUnitColumn, 1, kColumns - kUnitColumn);
    addRowWidget(mcToolDbEditor::R_DIAMETER, m_units);
    m_angleLabel = fieldRow(mcToolDbEditor::F_ANGLE);
    addLabel(QStringLiteral("graus"), mcToolDbEditor::R_ANGLE, gridRow, kUnitColumn);
    addStep("Ângulo", mcToolDbEditor::R_ANGLE, gridRow++, kStepColumn, [this](bool up) { m_editor->OnAngleStep(up); });
    m_tipLabel = fieldRow(mcToolDbEditor::F_TIP);
    // Created without text; Refresh fills in the editor's unit label, which can change with the
    // units box.
    m_unitLabels.push_back(addLabel(QString(), mcToolDbEditor::R_TIP, gridRow++, kUnitColumn));

    // Not filed under a row, because it stands over several; Refresh decides its visibility from
    // the stepover and pass depth rows.
    m_cuttingHeading = heading("Parâmetros de Corte");
    m_passDepthLabel = fieldRow(mcToolDbEditor::F_PASS_DEPTH);
    m_unitLabels.push_back(addLabel(QString(), mcToolDbEditor::R_PASS_DEPTH, gridRow++, kUnitColumn));
    // The two stepover lines differ only in these values; the clear flag tells OnPercentStep which
    // percentage to change.
    const struct
    {
        int value;
        int percent;
        int row;
        const char* stepName;
        bool clear;
    } stepovers[] = {
        {mcToolDbEditor::F_STEPOVER, mcToolDbEditor::F_STEPOVER_PERCENT, mcToolDbEditor::R_STEPOVER,
         "Percentagem do avanço", false},
        {mcToolDbEditor::F_CLEAR, mcToolDbEditor::F_CLEAR_PERCENT, mcToolDbEditor::R_CLEAR,
         "Percentagem do avanço de limpeza", true},
    };
    for (const auto& so : stepovers) {
        QLabel* label = fieldRow(so.value);
        if (!so.clear)
            m_stepoverLabel = label;
        m_unitLabels.push_back(addLabel(QString(), so.row, gridRow, kUnitColumn));
        // The percentage edit takes the column that other rows use for their up-down, so its own
        // up-down moves one column to the right.
        addEdit(rowOf(so.percent), gridRow, kStepColumn);
        // The flag is copied into the handler, since the stepovers table ends with Build.
        addStep(so.stepName, so.row, gridRow, kPercentStepColumn,
                [this, clear = so.clear](bool up) { m_editor->OnPercentStep(clear, up); });
        addLabel(QStringLiteral("%"), so.row, gridRow++, kPercentColumn);
    }

    addRowWidget(mcToolDbEditor::R_SPINDLE, heading("Avanços e Velocidades"));
    fieldRow(mcToolDbEditor::F_SPINDLE);
    addLabel(QStringLiteral("r.p.m."), mcToolDbEditor::R_SPINDLE, gridRow++, kUnitColumn);
    fieldRow(mcToolDbEditor::F_FEED);
    m_rates = static_cast<QComboBox*>(plain(new QComboBox(group)));
    m_rates->setAccessibleName(QStringLiteral("Unidades da velocidade"));
    // The order is part of the contract with the editor, which receives and returns the index:
    // choosing mm/min sends 1. Reordering the texts would change their meaning.
    m_rates->addItems({QStringLiteral("mm/seg"), QStringLiteral("mm/min"), QStringLiteral("m/min"),
                       QStringLiteral("polegadas/seg"), QStringLiteral("polegadas/min"), QStringLiteral("pés/min")});
    grid->addWidget(m_rates, gridRow++, kUnitColumn, 1, kColumns - kUnitColumn);
    fieldRow(mcToolDbEditor::F_PLUNGE);
    ++gridRow;
    fieldRow(mcToolDbEditor::F_NUMBER);
    addStep("Número da Ferramenta", mcToolDbEditor::R_NUMBER, gridRow++, kUnitColumn,
            [this](bool up) { m_editor->OnToolNumberStep(up); });

    m_profile = new mcDrawVectorButton(group);
    grid->addWidget(m_profile, gridRow++, 0, 1, kColumns);
    top->addWidget(group);

    auto* buttons = new QDialogButtonBox(this);
    m_apply = buttons->addButton(QStringLiteral("Aplicar"), QDialogButtonBox::ApplyRole);
    m_apply->setObjectName(QStringLiteral("apply"));
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("ok"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    utDialogHelp::AddButton(buttons, kTemplate);
    grid->addWidget(buttons, gridRow, 0, 1, kColumns);

    // Connecting to the base class's accept and reject still reaches the overrides below, because
    // both are virtual.
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, [this] {
        m_editor->Apply(false);
        Refresh();
    });
    connect(m_new, &QPushButton::clicked, this, [this] {
        m_editor->OnNewTool();
        Refresh();
    });
    connect(m_copy, &QPushButton::clicked, this, [this] {
        m_editor->OnCopyTool();
        Refresh();
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        m_editor->OnDeleteTool();
        Refresh();
    });
    connect(m_up, &QToolButton::clicked, this, [this] {
        m_editor->OnMoveTool(true);
        Refresh();
    });
    connect(m_down, &QToolButton::clicked, this, [this] {
        m_editor->OnMoveTool(false);
        Refresh();
    });
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // Rebuilding the list or setting its row in Refresh also emits this signal. Without the
        // test those changes would be reported as clicks, and Refresh would call itself.
        if (m_refreshing)
            return;
        m_editor->OnListClick(row);
        Refresh();
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] {
        if (m_editor->OnListDoubleClick())
            QDialog::accept();
        else
            Refresh();
    });
    // activated is emitted for a choice by the user and not for setCurrentIndex, so the combo
    // boxes need no m_refreshing test. The tool kind travels as item data, because the position in
    // the box need not equal it.
    connect(m_type, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        m_editor->OnTypeChange(m_type->itemData(index).toInt());
        Refresh();
    });
    connect(m_units, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        m_editor->OnUnitsChange(index);
        Refresh();
    });
    connect(m_rates, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        m_editor->OnRateUnitsChange(index);
        Refresh();
    });
}

// Brings the widgets into line with the editor and may be called after any change. The list,
// icons, picture and edit texts are compared first and touched only when they differ. m_refreshing
// stays set until the last line, so an early return added in between would leave the list deaf to
// clicks.
void mcToolDatabaseDialog::Refresh()
{
    m_refreshing = true;
    const mcToolDbEditor& e = *m_editor;
    setWindowTitle(e.GetCaption());
    const QStringList names = e.GetListNames();
    // The texts are compared only when the counts match, so item(i) exists for each index. Leaving
    // an unchanged list alone avoids losing its items and scroll position on each refresh.
    if (m_list->count() != names.size() || [&] {
            for (int i = 0; i < names.size(); ++i)
                if (m_list->item(i)->text() != names[i])
                    return true;
            return false;
        }()) {
        m_list->clear();
        m_list->addItems(names);
    }
    const std::vector<int> icons = e.GetListIcons();
    for (int i = 0; i < m_list->count() && i < int(icons.size()); ++i) {
        // The icon's resource number is remembered in the item's user data, so a bitmap is loaded
        // once per item and change. Items just rebuilt have no such data, which reads as 0, and
        // get their icons again.
        if (m_list->item(i)->data(Qt::UserRole).toInt() == icons[i])
            continue;
        m_list->item(i)->setIcon(QIcon(QPixmap::fromImage(utLoadBitmapResource(unsigned(icons[i])))));
        m_list->item(i)->setData(Qt::UserRole, icons[i]);
    }
    // Set after the rebuild, because clearing the list also drops its current row.
    m_list->setCurrentRow(e.GetListSelection());
    const bool picker = !e.IsEditMode();
    // In edit mode the whole left side is hidden. Otherwise the list is shown, and its buttons
    // only when the editor offers the list commands.
    for (QWidget* w : std::initializer_list<QWidget*>{m_list, m_new, m_copy, m_delete, m_up, m_down})
        w->setVisible(picker && (w == m_list || e.AreListCommandsShown()));
    m_copy->setEnabled(e.IsCopyEnabled());
    m_delete->setEnabled(e.IsDeleteEnabled());
    m_ok->setEnabled(e.IsOKEnabled());
    m_apply->setEnabled(e.IsApplyEnabled());
    // In the picker a type of -1 shows Apply even when its row is hidden.
    m_apply->setVisible(e.IsRowVisible(mcToolDbEditor::R_APPLY) || (picker && e.GetType() == -1));
    if (m_type->count() != int(e.GetTypeEntries().size())) {
        m_type->clear();
        for (const auto& [kind, text] : e.GetTypeEntries())
            m_type->addItem(text, kind);
    }
    // Looked up by kind rather than by position; a kind that is not in the box gives -1, which
    // leaves the box without a selection.
    m_type->setCurrentIndex(m_type->findData(e.GetType()));
    m_type->setEnabled(e.IsTypeBoxEnabled());
    // Every control of a row shows with it, labels and units included.
    for (const auto& [row, widget] : m_rowWidgets)
        widget->setVisible(e.IsRowVisible(mcToolDbEditor::Row(row)));
    // One visible row under the heading is enough to keep it.
    m_cuttingHeading->setVisible(e.IsRowVisible(mcToolDbEditor::R_STEPOVER) ||
                                 e.IsRowVisible(mcToolDbEditor::R_PASS_DEPTH));
    // Feed and plunge share this box, so it stays while either of them is shown.
    m_rates->setVisible(e.IsRowVisible(mcToolDbEditor::R_FEED) || e.IsRowVisible(mcToolDbEditor::R_PLUNGE));
    for (QLabel* unit : m_unitLabels)
        unit->setText(e.GetUnitLabel());
    // A locked database or tool: nothing of the editor can be changed.
    m_units->setEnabled(e.AreEditsEnabled());
    m_rates->setEnabled(e.AreEditsEnabled());
    for (QWidget* step : m_steps)
        step->setEnabled(e.AreEditsEnabled());
    // The bitmap is loaded only when the picture number changes; number 0 means no picture and
    // clears the label.
    if (m_pictureId != e.GetPictureId()) {
        m_pictureId = e.GetPictureId();
        const QImage picture = m_pictureId ? utLoadBitmapResource(unsigned(m_pictureId)) : QImage();
        m_picture->setPixmap(QPixmap::fromImage(picture));
    }
    // A bitmap that could not be loaded gives a null pixmap, and the label is then hidden like one
    // without a picture.
    m_picture->setVisible(m_pictureId != 0 && !m_picture->pixmap().isNull());
    m_units->setCurrentIndex(e.GetUnitsIndex());
    m_rates->setCurrentIndex(e.GetRateUnits());
    for (const FieldRow& r : kRows) {
        QLineEdit* edit = m_fields[r.field];
        // setText moves the cursor to the end, so an edit that already holds the right text is
        // left alone; otherwise typing in the middle of a field would lose its place.
        if (edit->text() != e.GetFieldText(mcToolDbEditor::Field(r.field)))
            edit->setText(e.GetFieldText(mcToolDbEditor::Field(r.field)));
        edit->setEnabled(e.AreEditsEnabled());
    }
    m_angleLabel->setText(e.GetAngleLabel());
    m_tipLabel->setText(e.GetTipLabel());
    m_stepoverLabel->setText(e.GetStepoverLabel());
    m_passDepthLabel->setText(e.GetPassDepthLabel());
    // A profile curve takes precedence over a picked contour, and with neither the old drawing is
    // emptied. The button does not repaint on these calls, which is why update() follows.
    if (e.GetProfileCurve())
        m_profile->SetProfileFromCurve(e.GetProfileCurve());
    else if (e.GetProfileContour())
        m_profile->SetProfileFromContour(e.GetProfileContour());
    else
        m_profile->ClearProfile();
    m_profile->setVisible(e.IsRowVisible(mcToolDbEditor::R_PROFILE));
    m_profile->update();
    m_refreshing = false;
}

// The dialog closes only when the editor accepts. On refusal it stays open, and Refresh shows
// whatever the editor changed while checking.
void mcToolDatabaseDialog::accept()
{
    if (m_editor->OnOK())
        QDialog::accept();
    else
        Refresh();
}

// QDialog also comes here for the Escape key and the window's close button, so the editor is told
// of those as well, before the dialog closes.
void mcToolDatabaseDialog::reject()
{
    m_editor->OnCancel();
    QDialog::reject();
}
