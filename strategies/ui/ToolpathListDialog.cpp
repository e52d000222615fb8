/*
 * Builds the toolpath tab's panel and ties its two preview check boxes to the drawing.
 * CreateControls makes and lays out the widgets, and OnInitDialog then fills them, so it depends
 * on that order. The boxes hold no state of their own: a click flips the preview layer or the
 * solid switch, and UpdatePreviewChecks reads the result back into both. The panel made last is
 * remembered so that other code can reach it to repaint its list.
 */
#include "strategies/ui/ToolpathListDialog.h"

#include "drawing/vcCadLayer.h"
#include "drawing/vcCadToolpathPreview.h"
#include "machining/mcToolpathManager.h"
#include "platform/widgets/fwTaskPanelGroupItem.h"
#include "resources/kfxStringTable.h"
#include "strategies/CalculatorFlow.h"
#include "strategies/StrategyHost.h"
#include "strategies/ui/ToolpathListCtrlEx.h"
#include "strategies/ui/ToolpathListManagementDialog.h"
#include "util/ui/utQColor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

namespace {

QPointer<CToolpathListDialog>& KeptPanel()
{
    // The QPointer turns null when its panel is destroyed. Once a newer panel has taken the place,
    // deleting the older one leaves the pointer alone.
    static QPointer<CToolpathListDialog> panel;
    return panel;
}

vcCadLayer* PreviewLayer()
{
    CalculatorDocument* doc = GetStrategyHost().GetDocument();
    return doc ? doc->GetToolpathPreviewLayer() : nullptr;
}

void RedrawDrawing()
{
    if (CalculatorDocument* doc = GetStrategyHost().GetDocument())
        doc->RedrawView(false);
}

} // namespace

CToolpathListDialog::CToolpathListDialog(mcToolpathManager* manager, QWidget* parent)
    : CToolpathListBase(manager, parent, 0, utFromQColor(fwTaskPanelGroupItem::DefaultBackgroundColour()))
{
    KeptPanel() = this;
}

CToolpathListDialog::~CToolpathListDialog() = default;

bool CToolpathListDialog::CreateControls(unsigned)
{
    // Has to come first: the grid below places the list and the move buttons made here.
    CreateListControls(kListId);
    m_manager = MakeToolpathListButton(this, kManagerButton, kManagerBitmap, QStyle::SP_FileDialogDetailedView,
                                       kfxLoadString(kManagerTip));
    m_showPreviews = new QCheckBox(QString::fromUtf8("Mostrar previsões 2D"), this);
    SetControlId(m_showPreviews, kShowPreviewsCheck);
    m_solidPreviews = new QCheckBox(QString::fromUtf8("Sólido"), this);
    SetControlId(m_solidPreviews, kSolidPreviewsCheck);
    // Needed for the indeterminate look without a preview layer. It also makes each click step
    // through three states, so the click handlers never read the box.
    for (QCheckBox* box : {m_showPreviews, m_solidPreviews})
        box->setTristate(true);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->addWidget(GetList(), 0, 0, 1, 4);
    grid->addWidget(m_moveUp, 1, 0);
    grid->addWidget(m_moveDown, 1, 1);
    grid->addWidget(m_manager, 1, 3);
    grid->addWidget(m_showPreviews, 2, 0, 1, 3);
    grid->addWidget(m_solidPreviews, 2, 3);
    // The empty column 2 takes the spare width and pushes the manager button to the right; row 0
    // gives the spare height to the list.
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(0, 1);

    connect(m_manager, &QPushButton::clicked, this, [this] { OnManagerButton(); });
    // Connected to clicked because setCheckState does not emit it; UpdatePreviewChecks can
    // therefore set the boxes without running the handlers again.
    connect(m_showPreviews, &QCheckBox::clicked, this, [this] { OnShowPreviewsClicked(); });
    connect(m_solidPreviews, &QCheckBox::clicked, this, [this] { OnSolidPreviewsClicked(); });
    return true;
}

void CToolpathListDialog::resizeEvent(QResizeEvent* event)
{
    CToolpathListBase::resizeEvent(event);
    PlacePreviewChecks();
}

void CToolpathListDialog::PlacePreviewChecks()
{
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (!grid || !m_showPreviews || !m_solidPreviews)
        return;
    const QMargins m = grid->contentsMargins();
    // With margins of 4, a spacing of 6 and boxes 150 and 60 wide, 224 is needed: a width of 230
    // keeps them side by side, 200 does not.
    const int needed = m.left() + m_showPreviews->sizeHint().width() + grid->horizontalSpacing() +
                       m_solidPreviews->sizeHint().width() + m.right();
    const bool sideBySide = needed <= width();
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(m_solidPreviews), &row, &column, &rows, &columns);
    // Row 2 means the boxes are side by side now. The layout is touched only when that has to
    // change, not on every resize.
    if (sideBySide == (row == 2))
        return;
    // Takes the box out of the layout only; it stays a child of the panel and is placed again
    // below.
    grid->removeWidget(m_solidPreviews);
    if (sideBySide)
        grid->addWidget(m_solidPreviews, 2, 3);
    else
        grid->addWidget(m_solidPreviews, 3, 0, 1, 4);
}

bool CToolpathListDialog::OnInitDialog()
{
    const bool ok = CToolpathListBase::OnInitDialog();
    // The column and images must exist before rows are inserted.
    InitListControls();
    FillToolpathList();
    // FillToolpathList selects the current row under the guard, which leaves the move buttons as
    // they were.
    UpdateMoveButtons();
    UpdatePreviewChecks();
    return ok;
}

void CToolpathListDialog::UpdatePreviewChecks()
{
    // OnRowsChanged leads here and may run before the boxes exist.
    if (!m_showPreviews || !m_solidPreviews)
        return;
    if (vcCadLayer* layer = PreviewLayer()) {
        m_showPreviews->setCheckState(layer->IsVisible() ? Qt::Checked : Qt::Unchecked);
        m_solidPreviews->setCheckState(vcCadToolpathPreview::GetShowSolid() ? Qt::Checked : Qt::Unchecked);
        m_solidPreviews->setEnabled(layer->IsVisible());
    } else {
        m_showPreviews->setCheckState(Qt::PartiallyChecked);
        m_solidPreviews->setCheckState(Qt::PartiallyChecked);
        m_solidPreviews->setEnabled(false);
    }
}

void CToolpathListDialog::OnShowPreviewsClicked()
{
    if (vcCadLayer* layer = PreviewLayer()) {
        // Flips the layer whatever the box shows. A click on an unticked box makes it
        // indeterminate; the layer becomes visible and UpdatePreviewChecks then ticks the box.
        layer->SetVisible(!layer->IsVisible());
        RedrawDrawing();
        UpdatePreviewChecks();
    } else {
        // The click has already moved the box on, so it is put back.
        m_showPreviews->setCheckState(Qt::PartiallyChecked);
    }
}

void CToolpathListDialog::OnSolidPreviewsClicked()
{
    vcCadToolpathPreview::SetShowSolid(!vcCadToolpathPreview::GetShowSolid());
    vcCadLayer* layer = PreviewLayer();
    // The switch has changed either way, but a hidden layer has nothing to redraw.
    if (layer && layer->IsVisible())
        RedrawDrawing();
    UpdatePreviewChecks();
    if (!layer)
        m_solidPreviews->setCheckState(Qt::PartiallyChecked);
}

void CToolpathListDialog::OnManagerButton()
{
    if (uiToolpathManagementDialog* window = uiToolpathManagementDialog::GetInstance())
        window->setVisible(!window->isVisible());
    else
        ShowToolpathManagementDialog(true, nullptr);
}

CToolpathListDialog* GetToolpathListPanel()
{
    return KeptPanel().data();
}

void RedrawToolpathList()
{
    if (CToolpathListDialog* panel = GetToolpathListPanel())
        panel->RedrawList();
}

utTaskPanelDlg* CreateToolpathListPanel(QWidget* parent)
{
    auto* panel = new CToolpathListDialog(&mcGetToolpathManager(), parent);
    // The constructor has already registered the panel; deleting it clears that pointer, and
    // GetToolpathListPanel returns null until another panel is made. Callers must expect null from
    // here too.
    if (!panel->Create(CToolpathListDialog::kTemplateId, parent)) {
        delete panel;
        return nullptr;
    }
    return panel;
}
