/*
 * Edits the 3D components of the open job in a modeless window with a tree page, a list page and a
 * column of command buttons. The pages hold node ids rather than pointers: each row stores an
 * index into its page's id table, and the node is looked up again when it is needed. A page writes
 * an edit straight into the nodes and then calls ComponentsChanged, which recomputes the model,
 * marks the job modified and refreshes the other page. The list page works on the drawing's
 * selection, which it both follows and sets. Signals raised while a page fills itself are ignored
 * through its m_updating flag.
 */
#include "app/ui/ComponentManager.h"

#include "app/KorvaneCadDoc.h"
#include "app/KorvaneComponentSelection.h"
#include "app/KorvaneDocCommands.h"
#include "app/ui/KorvaneApp.h"
#include "drawing/vcCadModelPreview.h"
#include "drawing/vcSelectionList.h"
#include "resources/kfxStringTable.h"
#include "util/ui/utWindowHelpers.h"
#include "util/utMessageBox.h"
#include "view3d/cmGroupNode.h"
#include "view3d/cmObjectNode.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kRootString = 557; // "Componentes"
// Milliseconds between two checks of the commands' rules while the window is shown.
constexpr int kStateInterval = 400;
// The limits of scale and base apply to both signs, so a scale may run from -1000 to 1000; a
// percentage starts at 0.
constexpr double kMaxScale = 1000.0;
constexpr double kMaxBase = 100000.0;
constexpr double kMaxPercent = 100.0;

// The model commands of the buttons, then the preview switch.
constexpr unsigned kButtonCommands[] = {33195, 33196, 33197, 33247, 33218, 33246};
constexpr unsigned kPreviewSwitchCommand = 33219;

// Becomes null by itself when the window is destroyed, for instance along with its parent, so
// KorvaneAttachComponentManager can then build a new one.
QPointer<ComponentManager> s_window;

// The status text of a command (the string's part before its tooltip).
QString StatusText(unsigned id)
{
    return kfxLoadString(int(id)).section(QLatin1Char('\n'), 0, 0);
}

// The position in this list is the value stored in a node's combineMode, so entries may not be
// reordered or inserted without changing what existing nodes mean.
QStringList CombineModeNames()
{
    return {QStringLiteral("Adicionar"), QStringLiteral("Subtrair"), QStringLiteral("Fundir (manter o mais alto)"),
            QStringLiteral("Fundir (manter o mais baixo)"), QStringLiteral("Multiplicar")};
}

// As with the combine modes, the position is the number handed to SetColourMode and read back from
// colourMode.
QStringList AppearanceNames()
{
    return {QStringLiteral("Manter a cor de baixo"), QString::fromUtf8("Cor própria"), QStringLiteral("Textura"),
            QStringLiteral("Cores dos componentes do grupo")};
}

QComboBox* MakeCombo(const QStringList& items, const QString& name)
{
    auto* combo = new QComboBox;
    combo->addItems(items);
    combo->setAccessibleName(name);
    return combo;
}

QLineEdit* MakeEdit(const QString& name)
{
    auto* edit = new QLineEdit;
    edit->setAccessibleName(name);
    return edit;
}

// A row of the form whose label names the field (its buddy).
void AddRow(QFormLayout* form, const QString& text, QWidget* field)
{
    auto* label = new QLabel(text);
    label->setBuddy(field);
    form->addRow(label, field);
}

// A text that reads as a number in the C locale, trimmed; false for anything else.
bool ParseNumber(const QString& text, double& value)
{
    bool ok = false;
    value = QLocale::c().toDouble(text.trimmed(), &ok);
    // The conversion also accepts texts such as "inf" and "nan"; the finite check turns them away
    // before they can reach a node.
    return ok && std::isfinite(value);
}

} // namespace

// --- the tree page ---------------------------------------------------------------------------------------------

ComponentTreePage::ComponentTreePage(ComponentManager& manager) : m_manager(manager)
{
    setAccessibleName(QString::fromUtf8("Árvore de Componentes"));
    m_tree = new QTreeWidget;
    m_tree->setColumnCount(1);
    // The hidden header still names the column to screen readers: the root's text rather than Qt's "1".
    m_tree->setHeaderLabel(kfxLoadString(kRootString));
    m_tree->setHeaderHidden(true);
    m_tree->setAccessibleName(QString::fromUtf8("Árvore de componentes"));
    m_mode = MakeCombo(CombineModeNames(), QString::fromUtf8("Modo de combinação"));
    m_appearance = MakeCombo(AppearanceNames(), QString::fromUtf8("Aparência"));
    m_colour = new QPushButton(QStringLiteral("Cor ..."));
    m_colour->setAccessibleName(QStringLiteral("Cor"));
    m_texture = new QPushButton(QStringLiteral("Textura ..."));
    m_texture->setAccessibleName(QStringLiteral("Textura"));
    m_removeTexture = new QPushButton(QStringLiteral("Remover Textura"));
    m_removeTexture->setAccessibleName(m_removeTexture->text());

    auto* form = new QFormLayout;
    AddRow(form, QString::fromUtf8("Modo de combinação"), m_mode);
    AddRow(form, QString::fromUtf8("Aparência"), m_appearance);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_colour);
    buttons->addWidget(m_texture);
    buttons->addWidget(m_removeTexture);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // This signal also comes when the code itself sets a row's text or check mark, which is why
    // Refresh raises m_updating while it builds the tree.
    connect(m_tree, &QTreeWidget::itemChanged, this, &ComponentTreePage::OnItemChanged);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (m_updating)
            return;
        m_current = item ? item->data(0, Qt::UserRole).toInt() : -1;
        UpdateControls();
    });
    // The activated signal comes only from a choice by the user, so setting the index in
    // UpdateControls does not write back to the node.
    connect(m_mode, qOverload<int>(&QComboBox::activated), this, &ComponentTreePage::OnModeChosen);
    connect(m_appearance, qOverload<int>(&QComboBox::activated), this, &ComponentTreePage::OnAppearanceChosen);
    connect(m_colour, &QPushButton::clicked, this, &ComponentTreePage::OnColour);
    connect(m_texture, &QPushButton::clicked, this, &ComponentTreePage::OnTexture);
    connect(m_removeTexture, &QPushButton::clicked, this, &ComponentTreePage::OnRemoveTexture);
}

// Adds a node and, for a group, everything below it, depth first. With the root at index 0, a
// group with one child followed by a sibling gets 1, its child 2 and the sibling 3.
void ComponentTreePage::Insert(QTreeWidgetItem* parent, cmObjectNode* node)
{
    m_ids.push_back(node->id);
    auto* item = new QTreeWidgetItem(parent);
    item->setText(0, node->name);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, node->IsVisible() ? Qt::Checked : Qt::Unchecked);
    // The index has to be taken before the recursion below, while this node's id is still the last
    // one in the table.
    item->setData(0, Qt::UserRole, int(m_ids.size() - 1));
    item->setToolTip(0, node->name);
    if (auto* group = fwDynamicCast<cmGroupNode>(node))
        for (cmObjectNode* child : group->GetChildren())
            Insert(item, child);
}

// Rebuilds the tree and the id table together, since the indices stored in the rows are valid only
// for the table they were made with. Without a model manager both stay empty.
void ComponentTreePage::Refresh()
{
    m_updating = true;
    m_tree->clear();
    m_ids.clear();
    if (KorvaneModelManager* models = m_manager.GetModelManager()) {
        cmGroupNode& root = models->GetRoot();
        m_ids.push_back(root.id);
        auto* top = new QTreeWidgetItem(m_tree);
        top->setText(0, kfxLoadString(kRootString));
        top->setFlags(top->flags() | Qt::ItemIsUserCheckable);
        top->setCheckState(0, root.IsVisible() ? Qt::Checked : Qt::Unchecked);
        // Index 0 is reserved for the root, whose id was pushed first; CurrentNode and
        // OnItemChanged rely on this.
        top->setData(0, Qt::UserRole, 0);
        for (cmObjectNode* child : root.GetChildren())
            Insert(top, child);
        top->setExpanded(true);
    }
    // The rebuild drops the current row, so the UpdateControls call below disables the controls
    // until the user picks a component again.
    m_tree->setCurrentItem(nullptr);
    m_current = -1;
    m_updating = false;
    UpdateControls();
}

// Finds the node afresh on each call and gives null when no row is current, the index is outside
// the table or the lookup fails. Callers must check the result.
cmObjectNode* ComponentTreePage::CurrentNode() const
{
    KorvaneModelManager* models = m_manager.GetModelManager();
    if (!models || m_current < 0 || m_current >= int(m_ids.size()))
        return nullptr;
    if (m_current == 0)
        return &models->GetRoot();
    return models->FindNode(m_ids[size_t(m_current)]);
}

void ComponentTreePage::UpdateControls()
{
    cmObjectNode* node = CurrentNode();
    const bool chosen = node != nullptr;
    for (QWidget* control :
         {static_cast<QWidget*>(m_mode), static_cast<QWidget*>(m_appearance), static_cast<QWidget*>(m_colour),
          static_cast<QWidget*>(m_texture), static_cast<QWidget*>(m_removeTexture)})
        control->setEnabled(chosen);
    if (!node)
        return;
    // The clamp only guards the display: a stored mode of 7 would show the last of the five
    // entries, index 4, and the node would keep its 7.
    m_mode->setCurrentIndex(std::clamp(int(node->combineMode), 0, m_mode->count() - 1));
    m_appearance->setCurrentIndex(std::clamp(int(node->colourMode), 0, m_appearance->count() - 1));
    // Narrows the general enabling above: this button also needs a texture to remove.
    m_removeTexture->setEnabled(node->HasTexture());
}

void ComponentTreePage::OnItemChanged(QTreeWidgetItem* item)
{
    if (m_updating || !item)
        return;
    const int index = item->data(0, Qt::UserRole).toInt();
    KorvaneModelManager* models = m_manager.GetModelManager();
    if (!models || index < 0 || index >= int(m_ids.size()))
        return;
    cmObjectNode* node = index == 0 ? &models->GetRoot() : models->FindNode(m_ids[size_t(index)]);
    if (!node)
        return;
    const bool show = item->checkState(0) == Qt::Checked;
    // The signal covers any change to a row, not just its check mark; comparing first avoids
    // recomputing the model when visibility is the same.
    if (node->IsVisible() == show)
        return;
    node->SetVisible(show);
    // Passing this page keeps its tree from being rebuilt, which would delete the very item whose
    // signal is being handled.
    m_manager.ComponentsChanged(this);
}

void ComponentTreePage::OnModeChosen(int mode)
{
    cmObjectNode* node = CurrentNode();
    if (!node || node->combineMode == mode)
        return;
    node->combineMode = mode;
    m_manager.ComponentsChanged(this);
}

void ComponentTreePage::OnAppearanceChosen(int mode)
{
    cmObjectNode* node = CurrentNode();
    if (!node)
        return;
    node->SetColourMode(mode);
    // Rereads the node, so the combo shows the mode the node holds after SetColourMode.
    UpdateControls();
    m_manager.ComponentsChanged(this);
}

void ComponentTreePage::OnColour()
{
    cmObjectNode* node = CurrentNode();
    if (!node)
        return;
    const QColor chosen =
        QColorDialog::getColor(QColor(GetRValue(node->colour), GetGValue(node->colour), GetBValue(node->colour)), this,
                               QStringLiteral("Cor"), QColorDialog::DontUseNativeDialog);
    // Cancelling gives an invalid colour. The dialog runs its own event loop, in which the tree
    // may be refreshed or the node may go, so the node is looked up again instead of using the
    // earlier pointer.
    if (!chosen.isValid() || !(node = CurrentNode()))
        return;
    node->colour = RGB(chosen.red(), chosen.green(), chosen.blue());
    // Choosing a colour also switches the appearance to the own colour, since otherwise the new
    // colour could stay unseen behind another mode.
    node->SetColourMode(cmObjectNodeProperties::colourOwn);
    UpdateControls();
    m_manager.ComponentsChanged(this);
}

void ComponentTreePage::OnTexture()
{
    if (!CurrentNode())
        return;
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Textura"), QString(),
                                                      QStringLiteral("Imagens (*.bmp *.jpg *.jpeg *.png *.gif)"),
                                                      nullptr, QFileDialog::DontUseNativeDialog);
    // Looked up only after the file dialog closes, because the current component may have changed
    // while it was open.
    cmObjectNode* node = CurrentNode();
    if (path.isEmpty() || !node)
        return;
    // When the file cannot be read the handler stops here, so the appearance mode is not switched
    // and the model is not recomputed.
    if (!node->SetTexture(path, QFileInfo(path).baseName())) {
        utMessageBox(QStringLiteral("A textura \"%1\" não pode ser lida").arg(QFileInfo(path).fileName()), 0x80);
        return;
    }
    node->SetColourMode(cmObjectNodeProperties::colourTexture);
    UpdateControls();
    m_manager.ComponentsChanged(this);
}

void ComponentTreePage::OnRemoveTexture()
{
    cmObjectNode* node = CurrentNode();
    if (!node || !node->HasTexture())
        return;
    node->RemoveTexture();
    UpdateControls();
    m_manager.ComponentsChanged(this);
}

// --- the list page ---------------------------------------------------------------------------------------------

ComponentListPage::ComponentListPage(ComponentManager& manager) : m_manager(manager)
{
    setAccessibleName(QStringLiteral("Lista de Componentes"));
    m_list = new QListWidget;
    // Several rows can be chosen at once; the handlers below then apply one edit to all the
    // selected components.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setAccessibleName(QStringLiteral("Lista de componentes"));
    m_mode = MakeCombo(CombineModeNames(), QString::fromUtf8("Modo de combinação"));
    m_scale = MakeEdit(QStringLiteral("Escala da altura"));
    m_base = MakeEdit(QStringLiteral("Base Z"));
    m_tiltSwitch = new QCheckBox(QString::fromUtf8("Inclinação"));
    m_tiltSwitch->setAccessibleName(m_tiltSwitch->text());
    m_tiltAngle = MakeEdit(QString::fromUtf8("Ângulo de inclinação"));
    m_fadeSwitch = new QCheckBox(QStringLiteral("Desvanecer"));
    m_fadeSwitch->setAccessibleName(m_fadeSwitch->text());
    m_fadeAmount = MakeEdit(QStringLiteral("Desvanecimento (%)"));
    m_appearance = MakeCombo(AppearanceNames(), QString::fromUtf8("Aparência"));

    auto* form = new QFormLayout;
    AddRow(form, QString::fromUtf8("Modo de combinação"), m_mode);
    AddRow(form, QStringLiteral("Escala da altura"), m_scale);
    AddRow(form, QStringLiteral("Base Z"), m_base);
    form->addRow(m_tiltSwitch);
    AddRow(form, QString::fromUtf8("Ângulo de inclinação"), m_tiltAngle);
    form->addRow(m_fadeSwitch);
    AddRow(form, QStringLiteral("Desvanecimento (%)"), m_fadeAmount);
    AddRow(form, QString::fromUtf8("Aparência"), m_appearance);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(form);

    connect(m_list, &QListWidget::itemChanged, this, &ComponentListPage::OnItemChanged);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &ComponentListPage::OnSelectionChanged);
    connect(m_mode, qOverload<int>(&QComboBox::activated), this, &ComponentListPage::OnModeChosen);
    connect(m_appearance, qOverload<int>(&QComboBox::activated), this, &ComponentListPage::OnAppearanceChosen);
    // The signal comes on Return and on loss of focus, even if nothing was typed; the handlers
    // therefore test isModified before they apply a value.
    connect(m_scale, &QLineEdit::editingFinished, this, &ComponentListPage::OnScale);
    connect(m_base, &QLineEdit::editingFinished, this, &ComponentListPage::OnBase);
    connect(m_tiltAngle, &QLineEdit::editingFinished, this, &ComponentListPage::OnTiltAngle);
    connect(m_fadeAmount, &QLineEdit::editingFinished, this, &ComponentListPage::OnFadeAmount);
    // The clicked signal, unlike toggled, is not raised by setChecked, so showing the stored state
    // in UpdateTiltAndFade does not change the nodes.
    connect(m_tiltSwitch, &QCheckBox::clicked, this, &ComponentListPage::OnTiltSwitch);
    connect(m_fadeSwitch, &QCheckBox::clicked, this, &ComponentListPage::OnFadeSwitch);
}

void ComponentListPage::Refresh()
{
    FillList();
    UpdateTiltAndFade();
    UpdateControls();
}

// Lists only the root's direct children, so a group is one row and its members do not appear. The
// root has no row here: index 0 is the first child, unlike in the tree page.
void ComponentListPage::FillList()
{
    // Without the flag, clearing and selecting rows would reach OnSelectionChanged, which would
    // empty the drawing's selection while the list is still being filled from it.
    m_updating = true;
    m_list->clear();
    m_ids.clear();
    KorvaneCadDoc* doc = m_manager.GetDocument();
    if (KorvaneModelManager* models = KorvaneComponentSelection::GetModelManager(doc)) {
        for (cmObjectNode* node : models->GetRoot().GetChildren()) {
            m_ids.push_back(node->id);
            auto* item = new QListWidgetItem(node->name, m_list);
            item->setData(Qt::UserRole, int(m_ids.size() - 1));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(node->IsVisible() ? Qt::Checked : Qt::Unchecked);
            // Carries the drawing's selection into the list; OnSelectionChanged does the reverse.
            item->setSelected(KorvaneComponentSelection::IsComponentSelected(doc, node->id, nullptr));
        }
        m_filled = true;
    }
    m_updating = false;
}

// Shows one tilt and one fade gathered from the whole selection and keeps their start and end
// points in the page. The selection is read from the document, not from the rows, so it also
// serves when the user selects in the drawing.
void ComponentListPage::UpdateTiltAndFade()
{
    const std::vector<cmObjectNode*> selected = KorvaneComponentSelection::SelectedComponents(m_manager.GetDocument());
    KorvaneComponentSlope tilt;
    KorvaneComponentSelection::GatherTilt(selected, tilt);
    m_tiltStart = tilt.start;
    m_tiltEnd = tilt.end;
    utSetWindowDouble(m_tiltAngle, tilt.value, true, 2);
    m_tiltSwitch->setChecked(tilt.enabled);
    KorvaneComponentSlope fade;
    KorvaneComponentSelection::GatherFade(selected, fade);
    m_fadeStart = fade.start;
    m_fadeEnd = fade.end;
    // Nodes hold the fade as a fraction and the field shows a percentage: 0.25 appears as 25.
    // OnFadeAmount divides by 100 on the way back.
    utSetWindowDouble(m_fadeAmount, fade.value * 100.0, true, 1);
    m_fadeSwitch->setChecked(fade.enabled);
}

void ComponentListPage::UpdateControls()
{
    const std::vector<cmObjectNode*> selected = KorvaneComponentSelection::SelectedComponents(m_manager.GetDocument());
    const bool any = !selected.empty();
    for (QWidget* control :
         {static_cast<QWidget*>(m_mode), static_cast<QWidget*>(m_scale), static_cast<QWidget*>(m_base),
          static_cast<QWidget*>(m_tiltSwitch), static_cast<QWidget*>(m_tiltAngle), static_cast<QWidget*>(m_fadeSwitch),
          static_cast<QWidget*>(m_fadeAmount), static_cast<QWidget*>(m_appearance)})
        control->setEnabled(any);
    // With nothing selected the scale and base fields are emptied, while the disabled combos keep
    // their last entry.
    if (!any) {
        m_scale->clear();
        m_base->clear();
        return;
    }
    // With several components selected the fields show the first one's values, though an edit is
    // written to all of them.
    const cmObjectNode* first = selected.front();
    m_mode->setCurrentIndex(std::clamp(int(first->combineMode), 0, m_mode->count() - 1));
    m_appearance->setCurrentIndex(std::clamp(int(first->colourMode), 0, m_appearance->count() - 1));
    utSetWindowDouble(m_scale, first->zScale, true, 3);
    utSetWindowDouble(m_base, first->GetBaseHeight(), true, 3);
}

void ComponentListPage::OnItemChanged(QListWidgetItem* item)
{
    KorvaneModelManager* models = m_manager.GetModelManager();
    const int index = item ? item->data(Qt::UserRole).toInt() : -1;
    if (m_updating || !models || index < 0 || index >= int(m_ids.size()))
        return;
    cmObjectNode* node = models->FindNode(m_ids[size_t(index)]);
    const bool show = item->checkState() == Qt::Checked;
    if (!node || node->IsVisible() == show)
        return;
    node->SetVisible(show);
    m_manager.ComponentsChanged(this);
}

// Replaces the drawing's selection by the previews of the chosen rows, then reads the fields from
// that new selection. The order matters, because both update methods ask the document which
// components are selected.
void ComponentListPage::OnSelectionChanged()
{
    KorvaneCadDoc* doc = m_manager.GetDocument();
    KorvaneModelManager* models = m_manager.GetModelManager();
    if (m_updating || !doc || !models)
        return;
    // The drawing's selection becomes the previews of the chosen components.
    m_updating = true;
    doc->ClearSelection();
    for (QListWidgetItem* item : m_list->selectedItems()) {
        const int index = item->data(Qt::UserRole).toInt();
        if (index < 0 || index >= int(m_ids.size()))
            continue;
        // A component for which no preview is found adds nothing to the drawing's selection.
        if (vcCadModelPreview* preview = models->FindPreviewOf(m_ids[size_t(index)]))
            doc->GetSelection()->AddTail(preview);
    }
    m_updating = false;
    doc->RedrawView(false);
    UpdateTiltAndFade();
    UpdateControls();
}

// Reads a field and checks it against an inclusive range. On a bad text or a value outside, such
// as 150 for the fade percentage, it reports the field by its accessible name, puts the current
// values back and returns false; the caller must then leave the nodes alone.
bool ComponentListPage::ReadField(QLineEdit* field, double low, double high, double& value)
{
    if (ParseNumber(field->text(), value) && value >= low && value <= high)
        return true;
    utMessageBox(QStringLiteral("%1: escreva um número de %2 a %3")
                     .arg(field->accessibleName(), QString::number(low), QString::number(high)),
                 0x80);
    UpdateTiltAndFade();
    UpdateControls();
    return false;
}

void ComponentListPage::OnModeChosen(int mode)
{
    const auto selected = KorvaneComponentSelection::SelectedComponents(m_manager.GetDocument());
    // Writes the mode to each selected component without comparing, so a mixed selection becomes
    // uniform.
    for (cmObjectNode* node : selected)
        node->combineMode = mode;
    if (!selected.empty())
        m_manager.ComponentsChanged(this);
}

void ComponentListPage::OnAppearanceChosen(int mode)
{
    const auto selected = KorvaneComponentSelection::SelectedComponents(m_manager.GetDocument());
    for (cmObjectNode* node : selected)
        node->SetColourMode(mode);
    if (!selected.empty())
        m_manager.ComponentsChanged(this);
    UpdateControls();
}

void ComponentListPage::OnScale()
{
    const auto selected = KorvaneComponentSelection::SelectedComponents(m_manager.GetDocument());
    double value = 0.0;
    // ReadField comes last because it may show a message: with nothing selected or an untouched
    // field the handler leaves silently.
    if (selected.empty() || !m_scale->isModified() || !ReadField(m_scale, -kMaxScale, kMaxScale, value))
        return;
    // Cleared by hand, since ComponentsChanged skips the refresh of this page; otherwise the next
    // loss of focus would apply the same value again.
    m_scale->setModified(false);
    for (cmObjectNode* node : selected)
        node->zScale = float(value);
    m_manager.ComponentsChanged(this);
}

void ComponentListPage::OnBase()
{
    const auto selected = KorvaneComponentSelection::SelectedComponents(m_manager.GetDocument());
    double value = 0.0;
    if (selected.empty() || !m_base->isModified() || !ReadField(m_base, -kMaxBase, kMaxBase, value))
        return;
    m_base->setModified(false);
    for (cmObjectNode* node : selected)
        node->SetBaseHeight(float(value));
    m_manager.ComponentsChanged(this);
}

void ComponentListPage::OnTiltAngle()
{
    const auto selected = KorvaneComponentSelection::SelectedComponents(m_manager.GetDocument());
    double angle = 0.0;
    // The angle may have either sign, within the limit the node class defines.
    if (selected.empty() || !m_tiltAngle->isModified() ||
        !ReadField(m_tiltAngle, -cmObjectNodeProperties::kMaxTiltAngle, cmObjectNodeProperties::kMaxTiltAngle, angle))
        return;
    m_tiltAngle->setModified(false);
    for (cmObjectNode* node : selected) {
        gePoint2 start;
        gePoint2 end;
        // Fetches the component's own start and end points so that only the angle changes. With
        // two components selected and 30 typed, both get 30 but their lines stay apart.
        node->GetTilt(start, end, nullptr);
        // Each keeps its own line; one without a line yet keeps the angle for when it gets one.
        if (!node->SetTilt(start, end, angle))
            node->tiltAngle = angle;
    }
    m_manager.ComponentsChanged(this);
}

void ComponentListPage::OnTiltSwitch(bool on)
{
    const auto selected = KorvaneComponentSelection::SelectedComponents(m_manager.GetDocument());
    for (cmObjectNode* node : selected)
        node->SetTiltEnabled(on);
    if (!selected.empty())
        m_manager.ComponentsChanged(this);
}

void ComponentListPage::OnFadeAmount()
{
    const auto selected = KorvaneComponentSelection::SelectedComponents(m_manager.GetDocument());
    double percent = 0.0;
    if (selected.empty() || !m_fadeAmount->isModified() || !ReadField(m_fadeAmount, 0.0, kMaxPercent, percent))
        return;
    m_fadeAmount->setModified(false);
    for (cmObjectNode* node : selected) {
        gePoint2 start;
        gePoint2 end;
        node->GetFade(start, end, nullptr);
        // Typing 25 passes 0.25. As with the tilt, when SetFade refuses the line the amount is
        // stored directly, so the entry is kept.
        if (!node->SetFade(start, end, percent / 100.0))
            node->fadeAmount = percent / 100.0;
    }
    m_manager.ComponentsChanged(this);
}

void ComponentListPage::OnFadeSwitch(bool on)
{
    const auto selected = KorvaneComponentSelection::SelectedComponents(m_manager.GetDocument());
    for (cmObjectNode* node : selected)
        node->SetFadeEnabled(on);
    if (!selected.empty())
        m_manager.ComponentsChanged(this);
}

// --- the window ------------------------------------------------------------------------------------------------

ComponentManager::ComponentManager(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("ComponentManager"));
    setWindowTitle(QStringLiteral("Gestor de Componentes"));
    setAccessibleName(windowTitle());
    setModal(false);
    m_tabs = new QTabWidget;
    m_tabs->setAccessibleName(QString::fromUtf8("Páginas do Gestor de Componentes"));
    m_treePage = new ComponentTreePage(*this);
    m_listPage = new ComponentListPage(*this);
    m_tabs->addTab(m_treePage, QString::fromUtf8("Árvore"));
    m_tabs->addTab(m_listPage, QStringLiteral("Lista"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    for (unsigned id : kButtonCommands) {
        auto* button = new QPushButton(StatusText(id));
        button->setAccessibleName(button->text());
        button->setToolTip(button->text());
        // In a dialog, Return would otherwise click an auto-default button, so finishing a number
        // in a field could run one of these model commands.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, id] { RunCommand(id); });
        layout->addWidget(button);
        m_commands.emplace_back(id, button);
    }
    auto* preview = new QCheckBox(StatusText(kPreviewSwitchCommand));
    preview->setAccessibleName(preview->text());
    // The click has already toggled the box; RunCommand then sets it from the command's rule, so
    // the mark ends up showing the program's state and not just the click.
    connect(preview, &QCheckBox::clicked, this, [this] { RunCommand(kPreviewSwitchCommand); });
    layout->addWidget(preview);
    m_commands.emplace_back(kPreviewSwitchCommand, preview);

    // The commands' rules follow the program's state (busy, the job setup form, the simulation) while shown.
    m_states = new QTimer(this);
    m_states->setInterval(kStateInterval);
    connect(m_states, &QTimer::timeout, this, &ComponentManager::UpdateCommandStates);
    resize(380, 620);
    RefreshPages(nullptr);
}

ComponentManager::~ComponentManager()
{
    // The job lets go of the window only while it is still the program's job (at the program's end the job may
    // have gone first; its selection has then let go of the window already).
    Detach();
    // The stored pointer is only compared here; it is followed once the program confirms that it
    // is still its current job.
    if (m_doc && KorvaneApp::Get() && KorvaneApp::Get()->GetCadDoc() == m_doc)
        m_doc->SetComponentPanel(nullptr);
}

KorvaneModelManager* ComponentManager::GetModelManager() const
{
    return KorvaneComponentSelection::GetModelManager(m_doc);
}

// Lets go of the old job completely, both its selection and its link to this panel, before taking
// the new one. A null job leaves the window without one, and the same job again does nothing, not
// even a refresh.
void ComponentManager::SetDocument(KorvaneCadDoc* doc)
{
    if (m_doc == doc)
        return;
    Detach();
    if (m_doc)
        m_doc->SetComponentPanel(nullptr);
    m_doc = doc;
    if (m_doc) {
        m_doc->SetComponentPanel(this);
        Attach(m_doc->GetSelection());
    }
    RefreshPages(nullptr);
}

// Refreshes both pages, or all but the one that made the change and already shows it. Null matches
// neither page, so both are refreshed.
void ComponentManager::RefreshPages(QWidget* except)
{
    if (except != m_treePage)
        m_treePage->Refresh();
    if (except != m_listPage)
        m_listPage->Refresh();
    UpdateCommandStates();
}

// The common end of every edit made in the pages, called after the nodes have been changed. The
// bounding box is renewed before the composite model, and the view is redrawn only after both.
void ComponentManager::ComponentsChanged(QWidget* page)
{
    KorvaneModelManager* models = GetModelManager();
    if (!models || !m_doc)
        return;
    models->UpdateBoundingBox();
    models->UpdateCompositeModel(true, true);
    m_doc->SetModifiedFlag(true);
    m_doc->RedrawView(false);
    RefreshPages(page);
}

void ComponentManager::UpdateCommandStates()
{
    for (const auto& [id, control] : m_commands) {
        const KorvaneDocCommand* command = KorvaneFindDocCommand(id);
        // Without a job, or for a number with no known command, the control is disabled and
        // unchecked.
        const KorvaneCommandState state = m_doc && command ? command->rule(*m_doc) : KorvaneCommandState{false, false};
        control->setEnabled(state.enabled);
        if (auto* check = qobject_cast<QCheckBox*>(control))
            check->setChecked(state.checked);
    }
}

void ComponentManager::ShowPanel(bool show)
{
    if (show) {
        // The rules are not polled while the window is hidden, so pages and commands are brought
        // up to date before it appears.
        RefreshPages(nullptr);
        this->show();
        raise();
        m_states->start();
    } else {
        m_states->stop();
        hide();
    }
}

// Gathers a burst of selection changes into one refresh: the first request queues it and later
// ones find the pending flag set. If 50 objects are selected in one go, the list is refilled once.
// Requests that arrive while the list page is updating are dropped.
void ComponentManager::ScheduleSelectionRefresh()
{
    if (m_selectionRefreshPending || m_listPage->IsUpdating())
        return;
    m_selectionRefreshPending = true;
    // A zero delay runs the refresh when control returns to the event loop, after the current
    // selection change is complete. With the window as context, the call is discarded if the
    // window is destroyed first.
    QTimer::singleShot(0, this, [this] {
        m_selectionRefreshPending = false;
        m_listPage->Refresh();
    });
}

void ComponentManager::RunCommand(unsigned id)
{
    if (!m_doc)
        return;
    KorvaneApp::ExecuteDocCommand(*m_doc, id);
    // Shows the result at once instead of waiting up to 400 milliseconds for the timer.
    UpdateCommandStates();
}

// Creates the window with the first job and reuses it for later ones; without a job and without a
// window it does nothing. When the job goes, the window is hidden and told to let go of it, but it
// is kept for the next job.
void KorvaneAttachComponentManager(QWidget* parent, KorvaneCadDoc* doc)
{
    if (!s_window && doc)
        s_window = new ComponentManager(parent);
    if (!s_window)
        return;
    if (!doc)
        s_window->ShowPanel(false);
    s_window->SetDocument(doc);
}

// Null before the first job and after the window has been destroyed, so callers must check.
ComponentManager* KorvaneGetComponentManager()
{
    return s_window;
}
