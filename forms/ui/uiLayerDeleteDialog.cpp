/*
 * Asks what should happen to the objects of a layer about to be deleted: move them to another
 * layer or delete them. The constructor builds the form and FillCombo lists the possible targets,
 * keeping each layer's pointer with its entry. OnOK turns the choice into m_target, where null
 * means that the contents are deleted; uiLayerActions::DeleteLayer acts on it after the dialog is
 * accepted.
 */
#include "forms/ui/uiLayerDeleteDialog.h"

#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "util/ui/utDialogHelp.h"
#include "util/ui/utTaskPanelDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

uiLayerDeleteDialog::uiLayerDeleteDialog(vcCadLayer* layer, vcCadLayerManager* layers, QWidget* parent)
    : QDialog(parent), m_layer(layer), m_layers(layers), m_comboLabel(new QLabel(QStringLiteral("Camada"), this)),
      m_combo(new QComboBox(this)), m_move(new QRadioButton(QString::fromUtf8("Mover conteúdo para ..."), this)),
      m_delete(new QRadioButton(QString::fromUtf8("Apagar conteúdo"), this)),
      m_ok(new QPushButton(QStringLiteral("OK"), this)), m_cancel(new QPushButton(QStringLiteral("Cancelar"), this))
{
    setWindowTitle(QStringLiteral("Apagar Camada"));
    setAccessibleName(windowTitle());
    utTaskPanelDlg::SetControlId(this, kTemplate);
    auto* before = new QLabel(QStringLiteral("Camada ..."), this);
    auto* name = new QLabel(layer ? layer->GetName() : QString(), this);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    name->setAccessibleName(name->text());
    utTaskPanelDlg::SetControlId(name, 1411);
    auto* after = new QLabel(QString::fromUtf8("contém objectos."), this);
    auto* question = new QLabel(QString::fromUtf8("O que quer fazer com o conteúdo?"), this);
    m_combo->setEditable(true);
    // A typed name only looks up an entry; without this policy Return would add the text to the
    // list as an item with no layer behind it.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setAccessibleName(m_comboLabel->text());
    m_comboLabel->setBuddy(m_combo);
    utTaskPanelDlg::SetControlId(m_combo, 1410);
    utTaskPanelDlg::SetControlId(m_comboLabel, 1407);
    utTaskPanelDlg::SetControlId(m_move, 1001);
    utTaskPanelDlg::SetControlId(m_delete, 1002);
    m_move->setAccessibleName(m_move->text());
    m_delete->setAccessibleName(m_delete->text());
    m_ok->setAccessibleName(m_ok->text());
    m_cancel->setAccessibleName(m_cancel->text());
    utTaskPanelDlg::SetControlId(m_ok, 1);
    utTaskPanelDlg::SetControlId(m_cancel, 2);
    m_ok->setDefault(true);
    m_move->setChecked(true);

    auto* heading = new QHBoxLayout;
    heading->addWidget(before);
    heading->addWidget(name);
    heading->addWidget(after);
    heading->addStretch();
    auto* grid = new QGridLayout;
    grid->addWidget(m_move, 0, 0, 1, 2);
    grid->addWidget(m_comboLabel, 1, 0);
    grid->addWidget(m_combo, 1, 1);
    grid->addWidget(m_delete, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    utDialogHelp::AddButton(buttons, this, kTemplate);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(heading);
    layout->addWidget(question);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // The combo is filled and the state set before the signals are connected, so no handler runs
    // on a half-built form.
    FillCombo();
    UpdateControls();
    // The radio buttons exclude each other, so choosing either one toggles m_move and this single
    // connection covers both.
    connect(m_move, &QRadioButton::toggled, this, [this] { UpdateControls(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void uiLayerDeleteDialog::FillCombo()
{
    if (!m_layers)
        return;
    // The other ordinary layers, and how many of them come before the deleted one in the manager's order.
    std::vector<vcCadLayer*> listed;
    int before = 0;
    bool passed = false;
    for (POSITION pos = m_layers->GetHeadPosition(); pos;) {
        vcCadLayer* layer = vcCadLayerManager::GetNext(pos);
        if (layer == m_layer) {
            // The deleted layer is not a possible target for its own contents, but its place in
            // the order is noted.
            passed = true;
            continue;
        }
        if (layer->IsSystemLayer())
            continue;
        listed.push_back(layer);
        if (!passed)
            ++before;
    }
    // A sorted combo: case-blind order of the names.
    std::stable_sort(listed.begin(), listed.end(), [](const vcCadLayer* a, const vcCadLayer* b) {
        // Names that differ only in case count as equal here, and the stable sort leaves them in
        // the manager's order.
        return a->GetName().compare(b->GetName(), Qt::CaseInsensitive) < 0;
    });
    // The pointer travels with the entry, so OnOK needs no second search by name. The layers must
    // outlive the dialog.
    for (vcCadLayer* layer : listed)
        m_combo->addItem(layer->GetName(), QVariant::fromValue(static_cast<void*>(layer)));
    // With layers A, B and C in that order, deleting C gives before = 2 and index 1, which is B.
    // Deleting A gives -1, which is raised to 0 and again proposes B.
    int first = before - 1;
    if (first < 0 || first >= m_combo->count())
        first = 0;
    // With no other ordinary layer nothing is selected, and OK then works only for deleting the
    // contents.
    m_combo->setCurrentIndex(m_combo->count() > 0 ? first : -1);
}

void uiLayerDeleteDialog::UpdateControls()
{
    const bool move = m_move->isChecked();
    m_combo->setEnabled(move);
    m_comboLabel->setEnabled(move);
}

void uiLayerDeleteDialog::OnOK()
{
    // Reset on each attempt, so a null target at acceptance means that the contents are to be
    // deleted.
    m_target = nullptr;
    if (m_move->isChecked()) {
        // The entry whose text the combo shows; a typed text that names no entry selects none.
        const int index = m_combo->findText(m_combo->currentText(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
        // The dialog stays open so the user can correct the name. The match is on the whole text
        // and minds case: "walls" does not find "Walls".
        if (index < 0)
            return;
        m_target = static_cast<vcCadLayer*>(m_combo->itemData(index).value<void*>());
    }
    accept();
}
