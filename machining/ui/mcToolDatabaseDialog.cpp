#include "machining/ui/mcToolDatabaseDialog.h"

#include "machining/mcTool.h"
#include "machining/ui/mcDrawVectorButton.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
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

#include "util/ui/utBitmapResource.h"

namespace {

struct FieldRow
{
    int field;
    int row;
    const char* label;
    const char* name;
};

const FieldRow kRows[] = {
    {mcToolDbEditor::F_NAME, mcToolDbEditor::R_NAME, "Nome", "name"},
    {mcToolDbEditor::F_DIAMETER, mcToolDbEditor::R_DIAMETER, "Diâmetro (D)", "diameter"},
    {mcToolDbEditor::F_ANGLE, mcToolDbEditor::R_ANGLE, "Ângulo (A)", "angle"},
    {mcToolDbEditor::F_TIP, mcToolDbEditor::R_TIP, "Tamanho da Ponta (F)", "tip"},
    {mcToolDbEditor::F_PASS_DEPTH, mcToolDbEditor::R_PASS_DEPTH, "Profundidade da Passagem", "passDepth"},
    {mcToolDbEditor::F_STEPOVER, mcToolDbEditor::R_STEPOVER, "Avanço", "stepover"},
    {mcToolDbEditor::F_STEPOVER_PERCENT, mcToolDbEditor::R_STEPOVER, "%", "stepoverPercent"},
    {mcToolDbEditor::F_CLEAR, mcToolDbEditor::R_CLEAR, "Avanço de Limpeza", "clear"},
    {mcToolDbEditor::F_CLEAR_PERCENT, mcToolDbEditor::R_CLEAR, "%", "clearPercent"},
    {mcToolDbEditor::F_SPINDLE, mcToolDbEditor::R_SPINDLE, "Velocidade de Rotação", "spindle"},
    {mcToolDbEditor::F_FEED, mcToolDbEditor::R_FEED, "Velocidade de Avanço", "feed"},
    {mcToolDbEditor::F_PLUNGE, mcToolDbEditor::R_PLUNGE, "Velocidade de Ataque", "plunge"},
    {mcToolDbEditor::F_NUMBER, mcToolDbEditor::R_NUMBER, "Número da Ferramenta", "number"},
};

} // namespace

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
    const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    return (m & Qt::ShiftModifier) && (m & Qt::ControlModifier);
}

void mcToolDatabaseDialog::Build()
{
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* heading = new QLabel(QStringLiteral("Lista de Ferramentas"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    left->addWidget(heading);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("toolList"));
    m_list->setAccessibleName(QStringLiteral("Lista de Ferramentas"));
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
    auto* form = new QFormLayout(group);
    m_type = new QComboBox(group);
    m_type->setObjectName(QStringLiteral("type"));
    auto* typeLabel = new QLabel(QStringLiteral("Tipo de Ferramenta"), group);
    typeLabel->setBuddy(m_type);
    form->addRow(typeLabel, m_type);
    m_rowWidgets[mcToolDbEditor::R_TYPE] = m_type;
    // The picture of the edited kind with the sizes it names.
    m_picture = new QLabel(group);
    m_picture->setObjectName(QStringLiteral("kindPicture"));
    m_picture->setAccessibleName(QStringLiteral("Forma da Ferramenta"));
    m_picture->setAlignment(Qt::AlignCenter);
    form->addRow(m_picture);
    m_units = new QComboBox(group);
    m_units->setAccessibleName(QStringLiteral("Unidades"));
    m_units->addItems({QStringLiteral("mm"), QStringLiteral("polegadas")});
    m_rates = new QComboBox(group);
    m_rates->setAccessibleName(QStringLiteral("Unidades da velocidade"));
    m_rates->addItems({QStringLiteral("mm/seg"), QStringLiteral("mm/min"), QStringLiteral("m/min"),
                       QStringLiteral("polegadas/seg"), QStringLiteral("polegadas/min"), QStringLiteral("pés/min")});
    for (const FieldRow& r : kRows) {
        auto* edit = new QLineEdit(group);
        edit->setObjectName(QString::fromLatin1(r.name));
        auto* label = new QLabel(QString::fromUtf8(r.label), group);
        label->setBuddy(edit);
        form->addRow(label, edit);
        m_fields[r.field] = edit;
        if (r.field == mcToolDbEditor::F_ANGLE)
            m_angleLabel = label;
        if (r.field == mcToolDbEditor::F_TIP)
            m_tipLabel = label;
        if (r.field == mcToolDbEditor::F_STEPOVER)
            m_stepoverLabel = label;
        if (r.field == mcToolDbEditor::F_PASS_DEPTH)
            m_passDepthLabel = label;
        connect(edit, &QLineEdit::textEdited, this, [this, field = r.field](const QString& text) {
            m_editor->SetFieldText(mcToolDbEditor::Field(field), text);
            Refresh();
        });
    }
    form->addRow(QStringLiteral("Unidades"), m_units);
    form->addRow(QStringLiteral("Unidades da velocidade"), m_rates);
    m_profile = new mcDrawVectorButton(group);
    form->addRow(m_profile);
    top->addWidget(group);

    auto* buttons = new QDialogButtonBox(this);
    m_apply = buttons->addButton(QStringLiteral("Aplicar"), QDialogButtonBox::ApplyRole);
    m_apply->setObjectName(QStringLiteral("apply"));
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("ok"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    form->addRow(buttons);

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

void mcToolDatabaseDialog::Refresh()
{
    m_refreshing = true;
    const mcToolDbEditor& e = *m_editor;
    setWindowTitle(e.GetCaption());
    const QStringList names = e.GetListNames();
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
        if (m_list->item(i)->data(Qt::UserRole).toInt() == icons[i])
            continue;
        m_list->item(i)->setIcon(QIcon(QPixmap::fromImage(utLoadBitmapResource(unsigned(icons[i])))));
        m_list->item(i)->setData(Qt::UserRole, icons[i]);
    }
    m_list->setCurrentRow(e.GetListSelection());
    const bool picker = !e.IsEditMode();
    for (QWidget* w : std::initializer_list<QWidget*>{m_list, m_new, m_copy, m_delete, m_up, m_down})
        w->setVisible(picker && (w == m_list || e.AreListCommandsShown()));
    m_copy->setEnabled(e.IsCopyEnabled());
    m_delete->setEnabled(e.IsDeleteEnabled());
    m_ok->setEnabled(e.IsOKEnabled());
    m_apply->setEnabled(e.IsApplyEnabled());
    m_apply->setVisible(e.IsRowVisible(mcToolDbEditor::R_APPLY) || (picker && e.GetType() == -1));
    if (m_type->count() != int(e.GetTypeEntries().size())) {
        m_type->clear();
        for (const auto& [kind, text] : e.GetTypeEntries())
            m_type->addItem(text, kind);
    }
    m_type->setCurrentIndex(m_type->findData(e.GetType()));
    m_type->setEnabled(e.IsTypeBoxEnabled());
    m_type->setVisible(e.IsRowVisible(mcToolDbEditor::R_TYPE));
    if (m_pictureId != e.GetPictureId()) {
        m_pictureId = e.GetPictureId();
        const QImage picture = m_pictureId ? utLoadBitmapResource(unsigned(m_pictureId)) : QImage();
        m_picture->setPixmap(QPixmap::fromImage(picture));
    }
    m_picture->setVisible(m_pictureId != 0 && !m_picture->pixmap().isNull());
    m_units->setCurrentIndex(e.GetUnitsIndex());
    m_rates->setCurrentIndex(e.GetRateUnits());
    for (const FieldRow& r : kRows) {
        QLineEdit* edit = m_fields[r.field];
        if (edit->text() != e.GetFieldText(mcToolDbEditor::Field(r.field)))
            edit->setText(e.GetFieldText(mcToolDbEditor::Field(r.field)));
        edit->setVisible(e.IsRowVisible(mcToolDbEditor::Row(r.row)));
        edit->setEnabled(e.AreEditsEnabled());
    }
    m_angleLabel->setText(e.GetAngleLabel());
    m_tipLabel->setText(e.GetTipLabel());
    m_stepoverLabel->setText(e.GetStepoverLabel());
    m_passDepthLabel->setText(e.GetPassDepthLabel());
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

void mcToolDatabaseDialog::accept()
{
    if (m_editor->OnOK())
        QDialog::accept();
    else
        Refresh();
}

void mcToolDatabaseDialog::reject()
{
    m_editor->OnCancel();
    QDialog::reject();
}
