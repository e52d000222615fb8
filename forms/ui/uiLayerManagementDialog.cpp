/*
 * Builds the panel's controls on a 200 x 446 template and keeps them in step with the layer
 * manager. User input goes to uiLayerActions, or to SetActiveLayer when a row is selected, and the
 * monitor callbacks then rewrite the list and the properties. Rows hold plain vcCadLayer pointers,
 * which tie each selection back to its layer. m_rebuilding is shared by the code that changes
 * rows: while it is set, OnItemStateChanged ignores the changes. The functions at the end reach
 * the single panel through g_panel and create it when there is none.
 */
#include "forms/ui/uiLayerManagementDialog.h"

#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "forms/ui/CLayersCtrlEx.h"
#include "forms/ui/uiColourPicker.h"
#include "forms/ui/uiFormLabels.h"
#include "forms/ui/uiLayerActions.h"
#include "forms/ui/uiLayerIcons.h"
#include "resources/kfxStringTable.h"
#include "view2d/vcViewDocument.h"

#include "util/ui/utQColor.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>

namespace {

// A QPointer turns null by itself when the panel is destroyed by its Qt parent, so GetPanel cannot
// return a dangling pointer.
QPointer<uiLayerManagementDialog> g_panel;

// The list's small images: 1 visible, 2 hidden, 3 visible and locked, 4 hidden and locked (0 is not used).
int ItemImage(const vcCadLayer* layer)
{
    // The two flags give four cases: unlocked and visible is 1, locked and hidden is 4. The
    // numbers must match the order of the pictures given to SetImageList.
    if (layer->IsLocked())
        return layer->IsVisible() ? 3 : 4;
    return layer->IsVisible() ? 1 : 2;
}

// The label belongs to the parent widget, so callers only pass it on to Place and never delete it.
QLabel* Picture(uiLayerIcons::Kind kind, int id, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(uiLayerIcons::Make(kind));
    utTaskPanelDlg::SetControlId(label, id);
    return label;
}

QFrame* Separator(int id, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    utTaskPanelDlg::SetControlId(line, id);
    return line;
}

} // namespace

// A null document is accepted and leaves the monitor without a manager. No control exists yet when
// the constructor returns; CreateControls makes them later, which is why the refresh methods and
// LayOut test their widget pointers first.
uiLayerManagementDialog::uiLayerManagementDialog(vcViewDocument* doc, COLORREF background, QWidget* parent)
    : utTaskPanelDlg(parent, kTemplate, background), vcCadLayerMonitor(doc ? doc->GetLayerManager() : nullptr),
      m_doc(doc)
{
    // The old panel is deleted before g_panel is set, because its destructor clears g_panel while
    // it still points to that panel.
    if (g_panel && g_panel != this)
        delete g_panel.data();
    g_panel = this;
    setWindowTitle(QStringLiteral("Gestor de Camadas"));
    setAccessibleName(windowTitle());
}

uiLayerManagementDialog::~uiLayerManagementDialog()
{
    // Only the registered panel clears the pointer, so destroying any other instance leaves the
    // current one reachable.
    if (g_panel == this)
        g_panel = nullptr;
}

uiLayerManagementDialog* uiLayerManagementDialog::GetPanel()
{
    return g_panel.data();
}

void uiLayerManagementDialog::DeletePanel()
{
    // Deleting null does nothing, so this may be called when no panel was ever made. The
    // destructor resets g_panel, and the next show builds a new panel.
    delete g_panel.data();
}

// Only records where the control belongs in the template; LayOut sets the real geometry. A control
// that is not passed here is never positioned.
void uiLayerManagementDialog::Place(QWidget* control, Anchor anchor, const QRect& rect)
{
    m_placements.push_back({control, anchor, rect});
}

// Creates the controls in template coordinates and connects the signals last, when every control
// the handlers use exists. The template number is ignored, since the layout is written out here.
bool uiLayerManagementDialog::CreateControls(unsigned)
{
    using A = Anchor;
    using uiLayerIcons::Kind;
    Place(Picture(Kind::kVisible, 420, this), A::kTopLeft, QRect(8, 8, 16, 16));
    m_allVisible = new QCheckBox(this);
    // The third state shows that some layers are visible and others hidden.
    m_allVisible->setTristate(true);
    m_allVisible->setAccessibleName(QStringLiteral("Todas as Camadas"));
    m_allVisible->setToolTip(m_allVisible->accessibleName());
    SetControlId(m_allVisible, 1001);
    Place(m_allVisible, A::kTopLeft, QRect(28, 8, 18, 16));
    Place(uiBoldLabel(QStringLiteral("Camadas"), 1415, this), A::kTopLeft, QRect(50, 8, 120, 16));

    m_list = new CLayersCtrlEx(this);
    m_list->setAccessibleName(QStringLiteral("Camadas"));
    m_list->setHeaderHidden(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    SetControlId(m_list, 1190);
    m_list->InsertColumn(0, kfxLoadString(kColumnString), LVCFMT_LEFT, 160);
    m_list->SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_SUBITEMIMAGES, LVS_EX_CHECKBOXES | LVS_EX_SUBITEMIMAGES);
    // The first picture only fills index 0, so that the values 1 to 4 from ItemImage pick the four
    // pictures after it.
    m_list->SetImageList({uiLayerIcons::Make(Kind::kVisible), uiLayerIcons::Make(Kind::kVisible),
                          uiLayerIcons::Make(Kind::kHidden), uiLayerIcons::Make(Kind::kVisibleLocked),
                          uiLayerIcons::Make(Kind::kHiddenLocked)},
                         LVSIL_SMALL);
    Place(m_list, A::kStretch, QRect(8, 30, 184, 190));

    Place(uiBoldLabel(QStringLiteral("Propriedades da Camada"), 1416, this), A::kBottom, QRect(8, 228, 184, 16));
    auto* nameLabel = new QLabel(QStringLiteral("Nome:"), this);
    SetControlId(nameLabel, 1407);
    Place(nameLabel, A::kBottom, QRect(8, 252, 40, 18));
    m_name = new QLineEdit(this);
    m_name->setAccessibleName(QStringLiteral("Nome"));
    nameLabel->setBuddy(m_name);
    SetControlId(m_name, 1408);
    Place(m_name, A::kBottomStretch, QRect(50, 250, 142, 22));
    m_apply = new QPushButton(QStringLiteral("Aplicar"), this);
    m_apply->setAccessibleName(m_apply->text());
    // Qt makes push buttons inside a dialog auto-default, which would let Enter press one of them
    // while another control has the focus. The other buttons of the panel turn it off too.
    m_apply->setAutoDefault(false);
    SetControlId(m_apply, 1417);
    Place(m_apply, A::kBottomRight, QRect(122, 276, 70, 24));
    Place(Picture(Kind::kVisible, 419, this), A::kBottom, QRect(8, 280, 16, 16));
    m_visible = new QCheckBox(QStringLiteral("Visivel"), this);
    m_visible->setAccessibleName(m_visible->text());
    SetControlId(m_visible, 1000);
    Place(m_visible, A::kBottom, QRect(28, 278, 90, 20));
    Place(Picture(Kind::kLock, 418, this), A::kBottom, QRect(8, 304, 16, 16));
    m_locked = new QCheckBox(QStringLiteral("Bloqueada"), this);
    m_locked->setAccessibleName(m_locked->text());
    SetControlId(m_locked, 1404);
    Place(m_locked, A::kBottom, QRect(28, 302, 90, 20));
    m_colour = new uiColourPicker(QStringLiteral("Cor do Desenho"), this);
    SetControlId(m_colour, 1402);
    Place(m_colour, A::kBottom, QRect(28, 326, 150, 20));

    Place(Separator(1419, this), A::kBottomStretch, QRect(8, 352, 184, 2));
    Place(Picture(Kind::kNewLayer, 415, this), A::kBottom, QRect(8, 362, 16, 16));
    m_new = new QPushButton(QStringLiteral("Nova Camada"), this);
    m_new->setAccessibleName(m_new->text());
    m_new->setAutoDefault(false);
    SetControlId(m_new, 1406);
    Place(m_new, A::kBottomStretch, QRect(28, 358, 164, 24));
    Place(Picture(Kind::kDeleteLayer, 417, this), A::kBottom, QRect(8, 390, 16, 16));
    m_delete = new QPushButton(QStringLiteral("Apagar Camada"), this);
    m_delete->setAccessibleName(m_delete->text());
    m_delete->setAutoDefault(false);
    SetControlId(m_delete, 1405);
    Place(m_delete, A::kBottomStretch, QRect(28, 386, 164, 24));
    Place(Separator(1420, this), A::kBottomStretch, QRect(8, 414, 184, 2));
    m_hide = new QPushButton(QStringLiteral("Ocultar"), this);
    m_hide->setAccessibleName(m_hide->text());
    m_hide->setAutoDefault(false);
    SetControlId(m_hide, 2);
    Place(m_hide, A::kBottomStretch, QRect(28, 418, 164, 24));

    // clicked is sent for user clicks but not for setChecked or setCheckState, so the refresh
    // methods can update the boxes without running these handlers. With toggled, each refresh
    // would change the layers again.
    connect(m_allVisible, &QCheckBox::clicked, this, [this] { OnAllVisible(); });
    connect(m_visible, &QCheckBox::clicked, this, [this] { OnVisible(); });
    connect(m_locked, &QCheckBox::clicked, this, [this] { OnLocked(); });
    m_colour->OnAccepted = [this](COLORREF colour) { OnColour(colour); };
    connect(m_apply, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(m_new, &QPushButton::clicked, this, [this] { OnNewLayer(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { OnDeleteLayer(); });
    connect(m_hide, &QPushButton::clicked, this, [this] { OnHide(); });
    // textEdited is sent for typing but not for setText, so showing another layer's name does not
    // enable Apply. The button becomes available only when the typed text is a free name.
    connect(m_name, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_apply->setEnabled(uiLayerActions::IsFreeName(m_doc, text)); });
    connect(m_list, &CListCtrlEx::itemStateChanged, this,
            [this](int item, unsigned oldState, unsigned newState) { OnItemStateChanged(item, oldState, newState); });
    connect(m_list, &QTreeWidget::itemPressed, this, [this] { FocusView(); });
    return true;
}

bool uiLayerManagementDialog::OnInitDialog()
{
    utTaskPanelDlg::OnInitDialog();
    // The template size comes first, so the first layout has no offset to apply. A hidden window
    // gets its resize event only when it is about to be shown, hence the direct call of LayOut
    // below.
    resize(kTemplateWidth, kTemplateHeight);
    setMinimumSize(kMinWidth, kMinHeight);
    LayOut();
    // FillList also selects the active layer and refreshes the properties when there is a manager,
    // but it does not touch the box for all layers, which needs its own call.
    FillList();
    RefreshAllVisible();
    return true;
}

void uiLayerManagementDialog::resizeEvent(QResizeEvent* event)
{
    utTaskPanelDlg::resizeEvent(event);
    LayOut();
}

void uiLayerManagementDialog::LayOut()
{
    // Both differences are measured from the template, not from the previous size, so repeated
    // resizing cannot make controls drift. At 260 x 500, dx is 60 and dy is 54: the list grows
    // from 184 x 190 to 244 x 244, and Apply moves from (122, 276) to (182, 330). In a window
    // smaller than the template they are negative, so at 180 x 380 the list shrinks to 164 x 124.
    const int dx = width() - kTemplateWidth;
    const int dy = height() - kTemplateHeight;
    for (const Placement& p : m_placements) {
        QRect r = p.rect;
        switch (p.anchor) {
        case Anchor::kTopLeft:
            break;
        case Anchor::kStretch:
            r.setWidth(r.width() + dx);
            r.setHeight(r.height() + dy);
            break;
        case Anchor::kBottom:
            r.translate(0, dy);
            break;
        case Anchor::kBottomStretch:
            r.translate(0, dy);
            r.setWidth(r.width() + dx);
            break;
        case Anchor::kBottomRight:
            r.translate(dx, dy);
            break;
        }
        p.control->setGeometry(r);
    }
    // The column follows the viewport, so it must be set after the list has its new geometry. The
    // test for null covers a resize event that arrives before the controls exist.
    if (m_list && m_list->GetColumnCount() > 0)
        m_list->SetColumnWidth(0, m_list->viewport()->width());
}

// --- the list ------------------------------------------------------------------------------------------------

void uiLayerManagementDialog::FillList()
{
    if (!m_list)
        return;
    // Without the guard, removing and adding rows would look like user input and could activate a
    // layer or toggle its visibility.
    m_rebuilding = true;
    m_list->DeleteAllItems();
    if (vcCadLayerManager* layers = GetManager()) {
        int index = 0;
        for (POSITION pos = layers->GetHeadPosition(); pos;) {
            vcCadLayer* layer = vcCadLayerManager::GetNext(pos);
            // GetNext moves pos on before the system layer test, so continue cannot loop forever.
            // index counts only the listed layers: with a system layer followed by two ordinary
            // ones, those two get rows 0 and 1.
            if (layer->IsSystemLayer())
                continue;
            m_list->InsertItem(index, layer->GetName(), ItemImage(layer));
            WriteItem(index, layer);
            ++index;
        }
        // The old selection went with the old rows, so it is restored from the manager while the
        // guard is still set. If the active layer has no row, nothing is selected and the
        // properties are cleared.
        ActiveLayerChanged(layers->GetActiveLayer());
    }
    m_rebuilding = false;
}

void uiLayerManagementDialog::WriteItem(int item, vcCadLayer* layer)
{
    // The previous value is saved and put back, so a call from inside FillList does not end the
    // guard before the refill is done.
    const bool rebuilding = m_rebuilding;
    m_rebuilding = true;
    utLVItem record;
    record.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    record.item = item;
    record.subItem = 0;
    record.text = layer->GetName();
    record.image = ItemImage(layer);
    // The row keeps the pointer without owning the layer. GetSelectedLayer and OnItemStateChanged
    // cast it back, so rows must be rewritten when layers come or go.
    record.param = reinterpret_cast<std::uintptr_t>(layer);
    m_list->SetItem(record);
    m_list->SetCheck(item, layer->IsVisible());
    if (QTreeWidgetItem* row = m_list->topLevelItem(item))
        row->setData(0, Qt::AccessibleDescriptionRole,
                     layer->IsVisible() ? QStringLiteral("visível") : QStringLiteral("oculta"));
    // A rewritten row makes the typed name outdated, so Apply waits for a new edit.
    m_apply->setEnabled(false);
    m_rebuilding = rebuilding;
}

vcCadLayer* uiLayerManagementDialog::GetSelectedLayer() const
{
    if (!m_list)
        return nullptr;
    // Searching from -1 starts at the first row. The list allows a single selection, so the first
    // hit is the only one.
    const int item = m_list->GetNextItem(-1, LVNI_SELECTED);
    return item < 0 ? nullptr : reinterpret_cast<vcCadLayer*>(m_list->GetItemData(item));
}

void uiLayerManagementDialog::OnItemStateChanged(int item, unsigned oldState, unsigned newState)
{
    // Changes made by the code itself stop here; what passes is user input on a real row.
    if (m_rebuilding || item < 0 || !GetManager())
        return;
    auto* layer = reinterpret_cast<vcCadLayer*>(m_list->GetItemData(item));
    if (!layer)
        return;
    // One notification may carry a selection change, a check box change or both, so the two are
    // tested separately. Only the step from unselected to selected counts, and losing the
    // selection leaves the active layer as it is.
    if ((newState & LVIS_SELECTED) && !(oldState & LVIS_SELECTED)) {
        GetManager()->SetActiveLayer(layer);
        RefreshProperties();
        if (m_doc)
            m_doc->SetModified();
    }
    // The check box state is an image number in bits 12 to 15: 0x1000 gives 1 for an empty box and
    // 0x2000 gives 2 for a ticked one. Zero means the row had no box yet, so a change from or to
    // it is not a click.
    const unsigned before = (oldState & LVIS_STATEIMAGEMASK) >> 12;
    const unsigned after = (newState & LVIS_STATEIMAGEMASK) >> 12;
    if (before != 0 && after != 0 && before != after) {
        // The list is still inside its own notification: the toggle (which refills it) runs once it returns.
        const UUID id = layer->GetId();
        // The id is captured instead of the pointer because the layer may be gone when the timer
        // fires; it is looked up again and skipped if not found. Passing this as the context drops
        // the call if the panel is destroyed first.
        QTimer::singleShot(0, this, [this, id] {
            vcCadLayer* toggled = GetManager() ? GetManager()->GetLayerWithId(id) : nullptr;
            if (!toggled)
                return;
            uiLayerActions::ToggleVisible(m_doc, toggled);
            FocusView();
        });
    }
}

void uiLayerManagementDialog::FocusView()
{
    uiLayerActions::FocusView(m_doc);
}

// --- properties ----------------------------------------------------------------------------------------------

void uiLayerManagementDialog::RefreshProperties()
{
    if (!m_list)
        return;
    vcCadLayer* layer = GetSelectedLayer();
    for (QWidget* control :
         {static_cast<QWidget*>(m_visible), static_cast<QWidget*>(m_locked), static_cast<QWidget*>(m_colour),
          static_cast<QWidget*>(m_delete), static_cast<QWidget*>(m_new)})
        control->setEnabled(layer != nullptr);
    // Without a selection only the name is emptied. The boxes and the colour keep their last
    // values but are disabled.
    if (!layer) {
        m_name->clear();
        return;
    }
    // This also replaces a name that was typed but not applied, whichever change caused the
    // refresh.
    m_name->setText(layer->GetName());
    m_visible->setChecked(layer->IsVisible());
    m_locked->setChecked(layer->IsLocked());
    m_picked = layer->GetColour();
    m_colour->SetColour(m_picked);
    m_colour->SetDefaultColour(m_picked);
}

void uiLayerManagementDialog::RefreshAllVisible()
{
    if (!m_allVisible)
        return;
    const int state = uiLayerActions::AllVisibleState(m_doc);
    // 0 clears the box and 2 ticks it; any other value, such as 1, shows the partial mark.
    m_allVisible->setCheckState(state == 0 ? Qt::Unchecked : state == 2 ? Qt::Checked : Qt::PartiallyChecked);
}

// --- monitor -------------------------------------------------------------------------------------------------

void uiLayerManagementDialog::LayerChanged(vcCadLayer*)
{
    // The whole list is rewritten whichever layer changed. It must come before the properties,
    // which are read from the selected row.
    FillList();
    RefreshProperties();
    RefreshAllVisible();
}

void uiLayerManagementDialog::ActiveLayerChanged(vcCadLayer* layer)
{
    if (!m_list)
        return;
    // When the user picked the row, it is already selected and only the properties need
    // refreshing. Otherwise the change came from elsewhere and the selection has to follow it.
    if (layer && GetSelectedLayer() != layer) {
        utLVFindInfo find;
        find.flags = LVFI_PARAM;
        find.param = reinterpret_cast<std::uintptr_t>(layer);
        const int item = m_list->FindItem(find);
        // A layer without a row, such as a system layer, leaves the current selection alone.
        if (item >= 0) {
            // Unguarded, selecting the row here would reach OnItemStateChanged, which would
            // activate the layer again and mark the document as modified.
            const bool rebuilding = m_rebuilding;
            m_rebuilding = true;
            for (int other = m_list->GetNextItem(-1, LVNI_SELECTED); other >= 0;
                 other = m_list->GetNextItem(other, LVNI_SELECTED))
                m_list->SetItemState(other, 0, LVIS_SELECTED);
            m_list->SetItemState(item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            m_list->EnsureVisible(item, false);
            m_rebuilding = rebuilding;
        }
    }
    RefreshProperties();
}

void uiLayerManagementDialog::LayersChanged()
{
    FillList();
    RefreshProperties();
}

// --- handlers ------------------------------------------------------------------------------------------------

void uiLayerManagementDialog::OnAllVisible()
{
    if (!GetManager())
        return;
    uiLayerActions::ToggleAllVisible(m_doc);
    // The click has already moved the three-state box to its own next state, so it is set again
    // from the real state of the layers.
    RefreshAllVisible();
}

// The switches act on the selected layer (nothing without one or without the manager).
void uiLayerManagementDialog::OnVisible()
{
    uiLayerActions::ToggleVisible(GetManager() ? m_doc : nullptr, GetSelectedLayer());
}

void uiLayerManagementDialog::OnLocked()
{
    // The box has already flipped when clicked arrives, so its state is the wanted one. OnVisible
    // differs: it toggles the layer without reading its box.
    uiLayerActions::SetLocked(GetManager() ? m_doc : nullptr, GetSelectedLayer(), m_locked->isChecked());
}

void uiLayerManagementDialog::OnColour(COLORREF colour)
{
    m_picked = colour;
    uiLayerActions::SetColour(GetManager() ? m_doc : nullptr, GetSelectedLayer(), colour);
}

void uiLayerManagementDialog::OnApply()
{
    vcCadLayer* layer = GetSelectedLayer();
    if (!GetManager() || !layer)
        return;
    // The current name is kept so that the field can go back to it when the new one is refused.
    const QString name = layer->GetName();
    if (!uiLayerActions::Rename(m_doc, layer, m_name->text()))
        m_name->setText(name);
}

void uiLayerManagementDialog::OnNewLayer()
{
    if (!GetManager())
        return;
    uiLayerActions::RunNewLayerDialog(m_doc, this);
}

void uiLayerManagementDialog::OnDeleteLayer()
{
    vcCadLayer* layer = GetSelectedLayer();
    if (!GetManager() || !layer)
        return;
    uiLayerActions::DeleteLayer(m_doc, layer, this);
}

void uiLayerManagementDialog::OnHide()
{
    // The panel is hidden, not destroyed, so it stays registered as a monitor and is up to date
    // when shown again.
    hide();
}

void uiLayerManagementDialog::OnCancel()
{
    hide();
}

// --- the one panel -------------------------------------------------------------------------------------------

void ShowLayerManagementDialog(vcViewDocument* doc, bool show, const QRect* rect, QWidget* parent)
{
    if (!doc || !doc->GetLayerManager())
        return;
    // An existing panel keeps the document it was created with; doc, parent and the background
    // colour matter only when a new one is made.
    uiLayerManagementDialog* panel = uiLayerManagementDialog::GetPanel();
    if (!panel) {
        // The constructor stores the panel in g_panel, so nothing needs to be kept here.
        panel = new uiLayerManagementDialog(doc, utFromQColor(QApplication::palette().color(QPalette::Button)), parent);
        panel->Create(uiLayerManagementDialog::kTemplate, parent);
        // A floating tool window over the main window, created hidden.
        panel->setParent(parent, Qt::Tool);
        panel->setAttribute(Qt::WA_ShowWithoutActivating, false);
        panel->hide();
    }
    if (rect) {
        // The earlier visibility is remembered so that moving a hidden panel leaves it hidden
        // until the show flag is looked at below.
        const bool wasVisible = panel->isVisible();
        panel->setAttribute(Qt::WA_ShowWithoutActivating, true);
        panel->setGeometry(*rect);
        if (!wasVisible)
            panel->hide();
    }
    if (show && !panel->isVisible())
        panel->show();
    else if (!show && panel->isVisible())
        panel->hide();
    // The attribute is on only while a rectangle is being applied, including the show that may
    // follow it. Clearing it lets a later toggle activate the window as usual.
    panel->setAttribute(Qt::WA_ShowWithoutActivating, false);
}

void ToggleLayerManagementDialog(vcViewDocument* doc, QWidget* parent)
{
    if (!doc)
        return;
    uiLayerManagementDialog* panel = uiLayerManagementDialog::GetPanel();
    // An existing panel only flips its visibility and keeps its place. The first use passes no
    // rectangle, so the new window opens at its default position and may take the focus.
    if (panel)
        panel->setVisible(!panel->isVisible());
    else
        ShowLayerManagementDialog(doc, true, nullptr, parent);
}
