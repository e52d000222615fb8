#pragma once
// The program's report list: one row per item, columns of texts with optional images, check boxes, a selection
// that stays visible when the list loses the focus, and tooltips per item or per cell. It paints its items itself
// (subclasses add to the painting: the toolpath list draws a colour swatch) and keeps every item's texts, images,
// states and data value in records of its own; forms drive it with the list-view operations below.
//
// Check boxes (LVS_EX_CHECKBOXES): a click or double-click on an item's box toggles it without changing the
// selection; when the item is selected every selected item takes the clicked item's new state. Space toggles the
// focused item's box and gives every selected item that state.

#include "util/ui/utListViewDefs.h"

#include <QList>
#include <QPixmap>
#include <QTreeWidget>

#include <functional>
#include <vector>

class CListCtrlEx : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CListCtrlEx(QWidget* parent = nullptr);
    ~CListCtrlEx() override;

    // -- columns -------------------------------------------------------------------------------------------------
    // Inserts a column at `column` (at the end when beyond); returns its index or -1.
    int InsertColumn(int column, const QString& heading, int format = LVCFMT_LEFT, int width = 100);
    bool DeleteColumn(int column);
    int GetColumnCount() const { return columnCount(); }
    bool SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;
    int GetColumnFormat(int column) const;
    // The columns in display order, by index.
    bool SetColumnOrderArray(const std::vector<int>& order);
    std::vector<int> GetColumnOrderArray() const;

    // -- styles and images ---------------------------------------------------------------------------------------
    // Replaces the bits `mask` selects (all bits for a zero mask) in the extended style; returns the previous
    // style.
    unsigned SetExtendedStyle(unsigned style, unsigned mask = 0);
    unsigned GetExtendedStyle() const { return m_extendedStyle; }
    // The small images (LVSIL_SMALL) or the state images (LVSIL_STATE; built-in check boxes by default).
    void SetImageList(const QList<QPixmap>& images, int which);
    const QList<QPixmap>& GetImageList(int which) const;
    // Whether the selection stays visible without the focus (on by default).
    void SetShowSelectionAlways(bool show);

    // -- items ---------------------------------------------------------------------------------------------------
    // Inserts an item (at the end when the index is beyond); returns its index or -1.
    int InsertItem(const utLVItem& item);
    int InsertItem(int index, const QString& text, int image = -1);
    // Changes the fields the record's mask gives of item `item.item`, sub-item `item.subItem`.
    bool SetItem(const utLVItem& item);
    // Fills the fields the record's mask asks for.
    bool GetItem(utLVItem& item) const;
    bool SetItemText(int item, int subItem, const QString& text);
    QString GetItemText(int item, int subItem) const;
    bool SetItemData(int item, std::uintptr_t data);
    std::uintptr_t GetItemData(int item) const;
    bool SetItemState(int item, unsigned state, unsigned mask);
    unsigned GetItemState(int item, unsigned mask) const;
    bool GetCheck(int item) const;
    bool SetCheck(int item, bool check = true);
    bool DeleteItem(int item);
    bool DeleteAllItems();
    int GetItemCount() const { return topLevelItemCount(); }
    int GetSelectedCount() const;
    // The next item after `start` (from the first for -1) with the LVNI_* properties, or -1.
    int GetNextItem(int start, unsigned flags) const;
    // Searches by data value (LVFI_PARAM) or text (LVFI_STRING, LVFI_PARTIAL for a prefix, case-blind) from the
    // item after `start` to the last and, with LVFI_WRAP, on from the first to `start`; -1 when not found.
    int FindItem(const utLVFindInfo& info, int start = -1) const;
    // Sorts by the caller's comparison of the items' data values (negative: first before second).
    bool SortItems(const std::function<int(std::uintptr_t, std::uintptr_t, std::uintptr_t)>& compare,
                   std::uintptr_t data);
    bool EnsureVisible(int item, bool partialOk);

    // -- geometry ------------------------------------------------------------------------------------------------
    // The item's rectangle in the list's viewport: its bounds, its icon or its label (LVIR_*).
    bool GetItemRect(int item, QRect& rect, int code) const;
    // The rectangle of one cell (sub-item) of the item; for sub-item 0 the first column's cell.
    bool GetSubItemRect(int item, int subItem, QRect& rect) const;
    // What lies under `info.pt` (viewport coordinates): LVHT_* flags and the item; SubItemHitTest also the column.
    int HitTest(utLVHitTestInfo& info) const;
    int SubItemHitTest(utLVHitTestInfo& info) const;
    // The text of a cell as it is painted (cut with an ellipsis when it does not fit its cell).
    QString GetDrawnText(int item, int subItem) const;

    // -- tooltips ------------------------------------------------------------------------------------------------
    void SetPerCellToolTips(bool perCell) { m_perCellTips = perCell; }
    bool GetPerCellToolTips() const { return m_perCellTips; }
    void EnableToolTips(bool enable) { m_tipsOn = enable; }
    // The tooltip text armed now, and how often a new one was armed (for the painting of tips and for tests).
    QString GetCurrentToolTipText() const { return m_tipText; }
    int GetToolTipArmCount() const { return m_tipArms; }

    // Item records alive in the whole program.
    static int LiveRecordCount();

signals:
    // An item's state changed (selection, focus, check box).
    void itemStateChanged(int item, unsigned oldState, unsigned newState);
    // A context menu was asked for over the list (screen position); the parent shows it.
    void contextMenuRequested(const QPoint& globalPos);

protected:
    // Painting of one item: every column in display order, then the focus frame. Subclasses draw more after it.
    virtual void DrawItem(QPainter* painter, int item, const QRect& rowRect);
    // The sub-item's small image, selected-looking when the item is selected and the list has the focus.
    virtual void DrawSmallIcon(QPainter* painter, int item, int subItem, const QRect& rect);
    // The state image (the check box).
    virtual void DrawStateIcon(QPainter* painter, int item, const QRect& rect);
    // One line, vertically centred, cut with an ellipsis, aligned as the column's format says.
    virtual void DrawSubItemText(QPainter* painter, int item, int subItem, int column, const QRect& rect);
    // The tooltip of a cell (per-cell mode) and of a whole item; empty: none. `outFlag` is left false.
    virtual QString GetToolTipText(int item, int subItem, unsigned hitFlags, bool* outFlag);
    virtual QString GetItemToolTipText(int item);

    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    struct Layout
    {
        QRect cell;  // the cell
        QRect state; // the check box (first column)
        QRect icon;  // the image
        QRect label; // the label area
        QRect text;  // the text's own extent
    };
    Layout CellLayout(int item, int column) const;
    QTreeWidgetItem* Record(int item) const;
    bool ToggleCheckAt(const QPoint& pos);
    void SetStateImage(int item, unsigned image);
    unsigned StateOf(int item) const;
    void OnSelectionChanged();
    void ForgetTipCell();
    int SmallIconSize() const;
    int StateIconSize() const;

    unsigned m_extendedStyle = 0;
    QList<QPixmap> m_smallImages;
    QList<QPixmap> m_stateImages;
    std::vector<int> m_formats; // per column
    bool m_showSelectionAlways = true;
    bool m_perCellTips = false;
    bool m_tipsOn = true;
    int m_tipItem = -1;
    int m_tipSubItem = -1;
    unsigned m_tipFlags = 0;
    QString m_tipText;
    int m_tipArms = 0;
    std::vector<unsigned> m_lastStates; // for the state-change signal
    bool m_inStateUpdate = false;
};
