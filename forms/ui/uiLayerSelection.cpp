/*
 * Builds a two-row bar of layer and sheet controls and keeps it in step with the document's layer
 * manager. User actions go out through the On... handlers, either straight to the manager or
 * through uiLayerActions. Changes come back through the monitor callbacks, which refill the combos
 * and then refresh the switches. That order matters, because the switches describe whatever layer
 * is current in the combo. Combo entries carry raw layer pointers, and m_rebuilding keeps the
 * combo handlers quiet while entries are replaced. g_bar remembers the current bar, and building a
 * new one deletes the old.
 */
#include "forms/ui/uiLayerSelection.h"

#include "drawing/vcCadLayer.h"
#include "drawing/vcCadLayerManager.h"
#include "forms/ui/uiColourPicker.h"
#include "forms/ui/uiFormLabels.h"
#include "forms/ui/uiLayerActions.h"
#include "forms/ui/uiLayerIcons.h"
#include "resources/kfxStringTable.h"
#include "util/ui/utColourButton.h"
#include "util/ui/utNiceSlider.h"
#include "view2d/vcViewDocument.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

#include <algorithm>

namespace {

// A QPointer turns null by itself when the widget is destroyed, for example by its parent, so
// GetBar cannot return a dangling pointer.
QPointer<uiLayerSelection> g_bar;

// Lock and visibility are folded into one of four pictures: a hidden, locked layer gets
// kHiddenLocked, a visible, unlocked one kVisible.
QIcon LayerIcon(const vcCadLayer* layer)
{
    using uiLayerIcons::Kind;
    if (layer->IsLocked())
        return QIcon(uiLayerIcons::Make(layer->IsVisible() ? Kind::kVisibleLocked : Kind::kHiddenLocked));
    return QIcon(uiLayerIcons::Make(layer->IsVisible() ? Kind::kVisible : Kind::kHidden));
}

// The controls given tips here have no text of their own, so the tip also serves as their
// accessible name.
void Tip(QWidget* control, unsigned stringId)
{
    const QString tip = kfxLoadString(stringId);
    control->setToolTip(tip);
    control->setAccessibleName(tip);
}

} // namespace

// Without a document the monitor base gets a null manager and m_doc stays null; the handlers check
// for both.
uiLayerSelection::uiLayerSelection(vcViewDocument* doc, COLORREF background, QWidget* parent)
    : utTaskPanelDlg(parent, kTemplate, background), vcCadLayerMonitor(doc ? doc->GetLayerManager() : nullptr),
      m_doc(doc)
{
    // The old bar goes before g_bar is overwritten, as this is the pointer it is deleted through.
    // Its destructor sets g_bar to null, and the next statement fills it again.
    if (g_bar && g_bar != this)
        delete g_bar.data();
    g_bar = this;
    setAccessibleName(QStringLiteral("Barra de Camadas"));
}

uiLayerSelection::~uiLayerSelection()
{
    // Cleared only while it still points here, so destroying another bar leaves the registered one
    // in place.
    if (g_bar == this)
        g_bar = nullptr;
}

uiLayerSelection* uiLayerSelection::GetBar()
{
    return g_bar.data();
}

// Positions are fixed pixels inside the 226 x 56 template. The layer combo ends at 70 + 154 = 224
// and the last button of the second row at 206 + 18 = 224, so both rows share a right edge.
bool uiLayerSelection::CreateControls(unsigned)
{
    using uiLayerIcons::Kind;
    // The headings label the combos (assistive tools read the combos' current entries as their values).
    QLabel* layersHeading = uiBoldLabel(QStringLiteral("Camadas"), 1398, this);
    layersHeading->setGeometry(2, 5, 66, 16);
    m_layers = new QComboBox(this);
    m_layers->setAccessibleName(QStringLiteral("Camadas"));
    layersHeading->setBuddy(m_layers);
    SetControlId(m_layers, 1399);
    m_layers->setGeometry(70, 2, 154, 22);
    QLabel* sheetsHeading = uiBoldLabel(QStringLiteral("Folha"), 1831, this);
    sheetsHeading->setGeometry(2, 33, 40, 16);
    m_sheets = new QComboBox(this);
    m_sheets->setAccessibleName(QStringLiteral("Folha"));
    sheetsHeading->setBuddy(m_sheets);
    SetControlId(m_sheets, 1400);
    m_sheets->setGeometry(44, 30, 48, 22);

    auto picture = [this](Kind kind, int id, const QRect& rect) {
        auto* label = new QLabel(this);
        label->setPixmap(uiLayerIcons::Make(kind));
        SetControlId(label, id);
        label->setGeometry(rect);
        return label;
    };
    m_visiblePicture = picture(Kind::kVisible, 419, QRect(94, 33, 16, 16));
    m_visible = new QCheckBox(this);
    Tip(m_visible, kVisibleTip);
    SetControlId(m_visible, 1000);
    m_visible->setGeometry(110, 32, 18, 18);
    m_lockedPicture = picture(Kind::kLock, 418, QRect(128, 33, 16, 16));
    m_locked = new QCheckBox(this);
    Tip(m_locked, kLockedTip);
    SetControlId(m_locked, 1404);
    m_locked->setGeometry(144, 32, 18, 18);
    m_colour = new uiColourPicker(QString(), this);
    SetControlId(m_colour, 1402);
    Tip(m_colour->Button(), kColourTip);
    m_colour->setGeometry(164, 33, 20, 16);
    m_panel = new QToolButton(this);
    m_panel->setIcon(QIcon(uiLayerIcons::Make(Kind::kPanel)));
    Tip(m_panel, kPanelTip);
    SetControlId(m_panel, 1418);
    m_panel->setGeometry(186, 30, 18, 22);
    m_new = new QToolButton(this);
    m_new->setIcon(QIcon(uiLayerIcons::Make(Kind::kNewLayer)));
    Tip(m_new, kNewLayerTip);
    SetControlId(m_new, 1406);
    m_new->setGeometry(206, 30, 18, 22);
    // "Fundo" and its slider belong to a feature this program does not have: made, never shown.
    auto* background = new QCheckBox(QStringLiteral("Fundo"), this);
    SetControlId(background, 1721);
    background->hide();
    auto* slider = new utNiceSlider(Qt::Horizontal, this);
    SetControlId(slider, 1720);
    slider->hide();

    // A click on a switch's picture toggles the switch too.
    m_visiblePicture->installEventFilter(this);
    m_lockedPicture->installEventFilter(this);
    // activated is emitted for a user's choice only, not for setCurrentIndex, so refilling the
    // combos does not come back as a choice. The same holds for clicked against setChecked on the
    // two boxes below.
    connect(m_layers, qOverload<int>(&QComboBox::activated), this, [this](int index) { OnLayerChosen(index); });
    connect(m_sheets, qOverload<int>(&QComboBox::activated), this, [this](int index) { OnSheetChosen(index); });
    connect(m_visible, &QCheckBox::clicked, this, [this] { OnVisible(); });
    connect(m_locked, &QCheckBox::clicked, this, [this] { OnLocked(); });
    m_colour->OnAccepted = [this](COLORREF colour) { OnColour(colour); };
    connect(m_panel, &QToolButton::clicked, this, [this] {
        // Looked up at the time of the click, so the owner may set or replace the callback after
        // the controls exist.
        if (OnTogglePanel)
            OnTogglePanel();
    });
    connect(m_new, &QToolButton::clicked, this, [this] { OnNewLayer(); });
    return true;
}

bool uiLayerSelection::OnInitDialog()
{
    utTaskPanelDlg::OnInitDialog();
    resize(kTemplateWidth, kTemplateHeight);
    // The combos come first: RefreshSwitches reads the layer of the current entry.
    FillCombos();
    RefreshSwitches();
    uiLayerActions::FocusView(m_doc);
    return true;
}

bool uiLayerSelection::eventFilter(QObject* watched, QEvent* event)
{
    // Only the release is taken, whichever mouse button it was. click() flips the box and emits
    // clicked, so a picture ends in the same handler as the box itself. With the box disabled the
    // release is still swallowed, without effect.
    if (event->type() == QEvent::MouseButtonRelease && (watched == m_visiblePicture || watched == m_lockedPicture)) {
        QCheckBox* box = watched == m_visiblePicture ? m_visible : m_locked;
        if (box->isEnabled())
            box->click();
        return true;
    }
    return utTaskPanelDlg::eventFilter(watched, event);
}

void uiLayerSelection::FillCombos()
{
    // The combos are null until CreateControls has run, so an earlier notification ends here.
    if (!m_layers)
        return;
    m_rebuilding = true;
    m_layers->clear();
    m_sheets->clear();
    if (vcCadLayerManager* layers = GetManager()) {
        vcCadLayer* active = layers->GetActiveLayer();
        // GetNext moves pos on before the system-layer test, so continue cannot stall the loop.
        for (POSITION pos = layers->GetHeadPosition(); pos;) {
            vcCadLayer* layer = vcCadLayerManager::GetNext(pos);
            if (layer->IsSystemLayer())
                continue;
            m_layers->addItem(LayerIcon(layer), layer->GetName(), QVariant::fromValue(static_cast<void*>(layer)));
            if (layer == active)
                m_layers->setCurrentIndex(m_layers->count() - 1);
        }
        // Adding the first entry to an empty combo makes it current. When the active layer is a
        // system layer and so not listed, the selection is removed, or the first layer would pass
        // for the active one.
        if (active && m_layers->findData(QVariant::fromValue(static_cast<void*>(active))) < 0)
            m_layers->setCurrentIndex(-1);
        // Entries run from 0 to 1000 at most. With 3 sheets they are 0, 1 and 2; with 1500 sheets
        // and sheet 1200 active, the list stops at 1000 and no entry is current.
        const int sheets = std::min(layers->GetSheetManager().GetSheetCount(), kMaxSheetEntries);
        for (int i = 0; i < sheets; ++i)
            m_sheets->addItem(QString::number(i), i);
        m_sheets->setCurrentIndex(layers->GetActiveSheet() < sheets ? layers->GetActiveSheet() : -1);
    }
    m_rebuilding = false;
}

vcCadLayer* uiLayerSelection::GetChosenLayer() const
{
    if (!m_layers || m_layers->currentIndex() < 0)
        return nullptr;
    return static_cast<vcCadLayer*>(m_layers->currentData().value<void*>());
}

void uiLayerSelection::RefreshSwitches()
{
    if (!m_visible)
        return;
    vcCadLayer* layer = GetChosenLayer();
    // With no chosen layer all five controls go grey, the panel and new-layer buttons included,
    // and their old values stay as they were.
    for (QWidget* control :
         {static_cast<QWidget*>(m_visible), static_cast<QWidget*>(m_locked), static_cast<QWidget*>(m_colour),
          static_cast<QWidget*>(m_panel), static_cast<QWidget*>(m_new)})
        control->setEnabled(layer != nullptr);
    if (!layer)
        return;
    m_visible->setChecked(layer->IsVisible());
    m_locked->setChecked(layer->IsLocked());
    m_colour->SetColour(layer->GetColour());
    m_colour->SetDefaultColour(layer->GetColour());
}

// The layer passed in is ignored: its name, icon or place may differ now, so the whole list is
// built again.
void uiLayerSelection::LayerChanged(vcCadLayer*)
{
    FillCombos();
    RefreshSwitches();
}

void uiLayerSelection::ActiveLayerChanged(vcCadLayer* layer)
{
    if (!m_layers)
        return;
    // Only the current entry moves here; the list stays as it is. Nothing moves if the combo
    // already shows the layer, as after a choice made in the bar itself.
    if (layer && GetChosenLayer() != layer) {
        const int index = m_layers->findData(QVariant::fromValue(static_cast<void*>(layer)));
        if (index >= 0) {
            m_rebuilding = true;
            m_layers->setCurrentIndex(index);
            m_rebuilding = false;
        }
    }
    RefreshSwitches();
}

void uiLayerSelection::LayersChanged()
{
    FillCombos();
    RefreshSwitches();
}

void uiLayerSelection::OnLayerChosen(int index)
{
    vcCadLayerManager* layers = GetManager();
    if (m_rebuilding || !layers || !m_doc || index < 0)
        return;
    auto* layer = static_cast<vcCadLayer*>(m_layers->itemData(index).value<void*>());
    if (!layer)
        return;
    layers->SetActiveLayer(layer);
    RefreshSwitches();
    m_doc->SetModified();
    uiLayerActions::FocusView(m_doc);
}

void uiLayerSelection::OnSheetChosen(int index)
{
    vcCadLayerManager* layers = GetManager();
    if (m_rebuilding || !layers || !m_doc || index < 0)
        return;
    // The selection is dropped while the old sheet is still active, so no selected objects are
    // carried over to the new one.
    m_doc->ClearSelection();
    layers->SetActiveSheet(m_sheets->itemData(index).toInt());
    m_doc->SetModified();
    m_doc->RedrawViews(false);
    uiLayerActions::FocusView(m_doc);
}

// The switches act on the chosen layer (nothing without one or without the manager).
void uiLayerSelection::OnVisible()
{
    // The box's own state is not passed on here, unlike in OnLocked, which hands over the state
    // the click has just set.
    uiLayerActions::ToggleVisible(GetManager() ? m_doc : nullptr, GetChosenLayer());
}

void uiLayerSelection::OnLocked()
{
    // Reads m_locked without a check, so the controls must have been created before this is
    // called.
    uiLayerActions::SetLocked(GetManager() ? m_doc : nullptr, GetChosenLayer(), m_locked->isChecked());
}

void uiLayerSelection::OnColour(COLORREF colour)
{
    uiLayerActions::SetColour(GetManager() ? m_doc : nullptr, GetChosenLayer(), colour);
}

void uiLayerSelection::OnNewLayer()
{
    if (!GetManager())
        return;
    uiLayerActions::RunNewLayerDialog(m_doc, this);
}
