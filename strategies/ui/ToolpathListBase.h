#pragma once
// What the two toolpath lists share: the toolpath tab's list panel (CToolpathListDialog) and the floating
// toolpath manager window (uiToolpathManagementDialog). Both show the manager's toolpaths in a CToolListCtrlEx
// and follow the manager through its monitor: selecting a row makes that toolpath current, a row's check box shows
// or hides it in the 3D view, a double click opens its editing form (command 32900 posted), and the move buttons
// move the current toolpath up or down. A list update guard keeps the panels' own changes of the list from being
// taken as the user's.

#include "machining/mcToolpathMonitor.h"
#include "strategies/ui/ToolpathListCtrlEx.h"
#include "util/ui/utTaskPanelDlg.h"

#include <QPointer>

class QPushButton;

class CToolpathListBase : public utTaskPanelDlg, public mcToolpathMonitor
{
    Q_OBJECT
public:
    // Move buttons and their bitmaps.
    static constexpr int kMoveUpButton = 1024;
    static constexpr int kMoveDownButton = 1025;
    static constexpr unsigned kMoveUpBitmap = 218;
    static constexpr unsigned kMoveDownBitmap = 217;
    // The command a double click posts: edit the current toolpath.
    static constexpr unsigned kEditToolpathCommand = 32900;

    CToolpathListBase(mcToolpathManager* manager, QWidget* parent, unsigned templateId, COLORREF background);
    ~CToolpathListBase() override;

    CToolListCtrlEx* GetList() const { return m_list; }
    bool IsUpdatingList() const { return m_updatingList; }

    // Refills the list from the manager (under the guard), then selects the current toolpath's row.
    void FillToolpathList();
    // Selects row `index` and scrolls it fully into view; nothing while the guard is set or for an index below 0.
    void SelectToolpathRow(int index);
    // With more than one toolpath: move-up while the current index is above 0, move-down while it is below the
    // last; otherwise both disabled.
    virtual void UpdateMoveButtons();
    // The colour squares repainted (the list invalidated without erasing).
    void RedrawList();

    // The manager's notifications (added and removed are followed through the list-changed one).
    void OnToolpathChanged(mcToolpath* toolpath) override;
    void OnCurrentToolpathChanged(mcToolpath* toolpath) override;
    void OnToolpathListChanged() override;

    // The move buttons (nothing while the program is working) and the double click.
    void OnMoveUp();
    void OnMoveDown();
    void OnListDoubleClick();

protected:
    // The list and the two move buttons as children of this form (the caller places them).
    void CreateListControls(int listId);
    // The column, image list, styles, button bitmaps.
    void InitListControls();
    // After every refill and row change: the list panel's preview checks, the manager's all-visible check.
    virtual void OnRowsChanged() {}
    // After a row became selected: the manager's properties.
    virtual void OnRowSelected() {}

    QPushButton* m_moveUp = nullptr;
    QPushButton* m_moveDown = nullptr;

private:
    void OnItemStateChanged(int item, unsigned oldState, unsigned newState);

    // Guarded: the form's controls may go before it (DestroyWindow deletes them first).
    QPointer<CToolListCtrlEx> m_list;
    bool m_updatingList = false;
};

// A button showing bitmap `bitmap` (the arrow `fallback` of the style when the bitmap is missing), with a tooltip
// that is also its accessible name.
QPushButton* MakeToolpathListButton(QWidget* parent, int id, unsigned bitmap, int fallback, const QString& tip);
