/*
 * Carries changes both ways between a list widget and the toolpath manager. User actions reach the
 * manager through OnItemStateChanged, the double click and the move buttons; the manager's
 * notifications come back as row updates, a refill or a new selection. Both directions share
 * m_updatingList, which stops a row change made here from returning to the manager as a user's
 * choice. CreateListControls has to run before InitListControls, while the later updates cope with
 * a list that is already gone.
 */
#include "strategies/ui/ToolpathListBase.h"

#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "resources/kfxStringTable.h"
#include "strategies/StrategyHost.h"
#include "strategies/ui/ToolpathListCtrlEx.h"
#include "util/ui/utBitmapResource.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>

namespace {

constexpr unsigned kMoveUpTip = 481;   // "Mover percurso para cima na lista"
constexpr unsigned kMoveDownTip = 482; // "Mover percurso para baixo na lista"

// Clears the guard when the scope ends.
struct GuardScope
{
    explicit GuardScope(bool& flag) : m_flag(flag) { m_flag = true; }
    // Sets false rather than the earlier value, so an inner scope on the same flag also ends the
    // outer one's protection.
    ~GuardScope() { m_flag = false; }
    bool& m_flag;
};

} // namespace

QPushButton* MakeToolpathListButton(QWidget* parent, int id, unsigned bitmap, int fallback, const QString& tip)
{
    auto* button = new QPushButton(parent);
    utTaskPanelDlg::SetControlId(button, id);
    const QImage image = utLoadBitmapResource(bitmap);
    button->setIcon(image.isNull() ? button->style()->standardIcon(QStyle::StandardPixmap(fallback))
                                   : QIcon(QPixmap::fromImage(image)));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    return button;
}

CToolpathListBase::CToolpathListBase(mcToolpathManager* manager, QWidget* parent, unsigned templateId,
                                     COLORREF background)
    : utTaskPanelDlg(parent, templateId, background), mcToolpathMonitor(manager)
{
}

CToolpathListBase::~CToolpathListBase()
{
    // The list goes with the widget's children after this part of the form: its last signals must not reach it.
    if (m_list)
        m_list->disconnect(this);
}

void CToolpathListBase::CreateListControls(int listId)
{
    m_list = new CToolListCtrlEx(GetManager(), this);
    SetControlId(m_list, listId);
    m_list->setAccessibleName(QString::fromUtf8("Percursos"));
    m_moveUp = MakeToolpathListButton(this, kMoveUpButton, kMoveUpBitmap, QStyle::SP_ArrowUp, kfxLoadString(kMoveUpTip));
    m_moveDown = MakeToolpathListButton(this, kMoveDownButton, kMoveDownBitmap, QStyle::SP_ArrowDown,
                                        kfxLoadString(kMoveDownTip));
    connect(m_moveUp, &QPushButton::clicked, this, [this] { OnMoveUp(); });
    connect(m_moveDown, &QPushButton::clicked, this, [this] { OnMoveDown(); });
    // The signal also comes for changes made by code, so OnItemStateChanged has to sort them out.
    // Passing this as context lets the destructor cut the connection.
    connect(m_list, &CListCtrlEx::itemStateChanged, this,
            [this](int item, unsigned oldState, unsigned newState) { OnItemStateChanged(item, oldState, newState); });
    connect(m_list, &CToolListCtrlEx::rowDoubleClicked, this, [this] { OnListDoubleClick(); });
}

void CToolpathListBase::InitListControls()
{
    // Uses the list without a null test: CreateListControls must have run.
    m_list->SetUpColumnsAndImages();
}

void CToolpathListBase::FillToolpathList()
{
    if (!m_list)
        return;
    {
        // Inserting rows and setting their check boxes raises state changes that must not be
        // written back to the manager.
        GuardScope guard(m_updatingList);
        m_list->FillRows();
        OnRowsChanged();
    }
    // Stands outside the guarded block because SelectToolpathRow returns at once while the guard
    // is set.
    if (mcToolpathManager* manager = GetManager())
        SelectToolpathRow(manager->GetCurrentIndex());
}

void CToolpathListBase::SelectToolpathRow(int index)
{
    if (m_updatingList || !m_list || index < 0)
        return;
    {
        GuardScope guard(m_updatingList);
        m_list->SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_list->EnsureVisible(index, false);
    }
    // The guard made OnItemStateChanged ignore the new selection, so the hook is called by hand.
    OnRowSelected();
}

void CToolpathListBase::UpdateMoveButtons()
{
    if (!m_moveUp || !m_moveDown)
        return;
    const mcToolpathManager* manager = GetManager();
    const int count = manager ? manager->GetCount() : 0;
    const int current = manager ? manager->GetCurrentIndex() : -1;
    // With 3 toolpaths, index 0 enables only move-down, 1 enables both and 2 only move-up. Without
    // a manager, count 0 disables both.
    m_moveUp->setEnabled(count > 1 && current > 0);
    m_moveDown->setEnabled(count > 1 && current < count - 1);
}

void CToolpathListBase::RedrawList()
{
    if (m_list)
        m_list->viewport()->update();
}

void CToolpathListBase::OnToolpathChanged(mcToolpath* toolpath)
{
    mcToolpathManager* manager = GetManager();
    if (!toolpath || !manager || !m_list)
        return;
    // Looked up by UUID; a toolpath the manager does not hold gives a negative index and leaves
    // the rows alone.
    const int index = manager->FindToolpathIndex(toolpath->GetUUID());
    if (index < 0)
        return;
    {
        GuardScope guard(m_updatingList);
        m_list->UpdateRow(index, toolpath);
    }
    OnRowsChanged();
    OnRowSelected();
}

void CToolpathListBase::OnCurrentToolpathChanged(mcToolpath* toolpath)
{
    mcToolpathManager* manager = GetManager();
    // If this arrives while a row click is being handled, the guard makes SelectToolpathRow do
    // nothing, and OnItemStateChanged calls the hook itself afterwards. With no current toolpath
    // the row selection stays and only the hook runs.
    if (toolpath && manager)
        SelectToolpathRow(manager->IndexOf(toolpath));
    else
        OnRowSelected();
    UpdateMoveButtons();
}

void CToolpathListBase::OnToolpathListChanged()
{
    FillToolpathList();
    UpdateMoveButtons();
    // FillToolpathList returns early when the list is gone; this call still brings the hook up to
    // date then.
    OnRowsChanged();
}

void CToolpathListBase::OnItemStateChanged(int item, unsigned oldState, unsigned newState)
{
    mcToolpathManager* manager = GetManager();
    // State changes in a hidden form are dropped too, so they cannot alter the current toolpath or
    // its visibility.
    if (!isVisible() || item < 0 || m_updatingList || !manager)
        return;
    bool selected = false;
    {
        GuardScope guard(m_updatingList);
        // Only the step into the selected state counts; the row losing its selection raises a
        // change that is passed over here.
        if ((newState & LVIS_SELECTED) && !(oldState & LVIS_SELECTED)) {
            const bool leftDown = (QApplication::mouseButtons() & Qt::LeftButton) != 0;
            manager->SetCurrentToolpath(item, leftDown);
            selected = true;
        }
        // The check box is a state image number held in bits 12 to 15: 1 is unticked, 2 ticked.
        // Going from 0x2000 to 0x1000 gives 2 and 1, which hides the toolpath. A change from 0,
        // when a row first gets its box, matches neither case.
        const unsigned before = (oldState & LVIS_STATEIMAGEMASK) >> 12;
        const unsigned after = (newState & LVIS_STATEIMAGEMASK) >> 12;
        if (before == 2 && after == 1)
            manager->SetToolpathVisible(item, false, true);
        else if (before == 1 && after == 2)
            manager->SetToolpathVisible(item, true, true);
    }
    if (selected) {
        OnRowSelected();
        UpdateMoveButtons();
    }
}

void CToolpathListBase::OnListDoubleClick()
{
    mcToolpathManager* manager = GetManager();
    if (!manager || !m_list)
        return;
    // Searches from the top, so the first selected row is taken; -1 means none is selected.
    const int index = m_list->GetNextItem(-1, LVNI_SELECTED);
    if (index < 0)
        return;
    // Must precede the post: the command carries no index and works on the current toolpath.
    manager->SetCurrentToolpath(index, false);
    GetStrategyHost().PostCommand(kEditToolpathCommand);
}

void CToolpathListBase::OnMoveUp()
{
    if (GetStrategyHost().IsWorking())
        return;
    // No row is moved here; the list is refilled when the manager reports a list change.
    if (mcToolpathManager* manager = GetManager())
        manager->MoveCurrentToolpathUp();
}

void CToolpathListBase::OnMoveDown()
{
    if (GetStrategyHost().IsWorking())
        return;
    if (mcToolpathManager* manager = GetManager())
        manager->MoveCurrentToolpathDown();
}
