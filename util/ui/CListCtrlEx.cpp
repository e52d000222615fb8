/*
 * A flat list control with the calling style of the Win32 list view, built on QTreeWidget with one
 * top-level item per row. Texts, images, data value, indent and state image live in the item's
 * data roles, while selection and focus stay with Qt's selection model; StateOf joins them into
 * one state word. OnSelectionChanged compares each row's word with m_lastStates and emits
 * itemStateChanged for the differences, so that vector must stay in row order. CellLayout supplies
 * the geometry that painting, hit testing and tips share.
 */
#include "util/ui/CListCtrlEx.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QToolTip>

#include <algorithm>

namespace {
// Images are stored per column. The data value and the state image are kept on column 0, whichever
// cell a caller names, and the layout reads the indent from column 0 as well.
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kParamRole = Qt::UserRole + 2;
constexpr int kIndentRole = Qt::UserRole + 3;
constexpr int kStateImageRole = Qt::UserRole + 4;
constexpr int kDefaultIconSize = 16;

// One count for the records of all lists together, raised and lowered by ItemRecord's constructor
// and destructor. It is a plain int, so records have to be made and deleted on one thread.
int g_liveRecords = 0;

// The record of one item: its texts, images, state image, indent and the caller's data value.
class ItemRecord : public QTreeWidgetItem
{
public:
    ItemRecord() { ++g_liveRecords; }
    ~ItemRecord() override { --g_liveRecords; }
};

// The area around the box stays transparent, so the row's background or selection colour shows
// through. The tick is two strokes that meet at (7, 11).
QPixmap CheckBoxImage(bool ticked)
{
    QPixmap box(kDefaultIconSize, kDefaultIconSize);
    box.fill(Qt::transparent);
    QPainter p(&box);
    p.setPen(QColor(28, 81, 128));
    p.setBrush(Qt::white);
    p.drawRect(2, 2, 11, 11);
    if (ticked) {
        QPen tick(QColor(33, 161, 33));
        tick.setWidth(2);
        p.setPen(tick);
        p.drawLine(4, 8, 7, 11);
        p.drawLine(7, 11, 11, 4);
    }
    p.end();
    return box;
}
} // namespace

CListCtrlEx::CListCtrlEx(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Qt's own tree indentation is off because CellLayout works out a row's indent itself from
    // kIndentRole.
    setIndentation(0);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Without tracking, move events arrive only while a button is held, and mouseMoveEvent needs
    // them all the time to follow the cell under the pointer.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    // A list may be used before it has a column. Much of the code therefore works with max(1,
    // columnCount()) and treats such a list as having the single column 0.
    setColumnCount(0);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    // A state image number is used directly as the index here: 1 is the empty box and 2 the ticked
    // one. Entry 0 is a filler, because number 0 means that the row has no state image.
    m_stateImages = {CheckBoxImage(false), CheckBoxImage(false), CheckBoxImage(true)};
    // One click can raise both signals. Sharing the slot is harmless, since it compares against
    // the stored states and the second call finds only what the first has not reported yet.
    connect(this, &QTreeWidget::itemSelectionChanged, this, &CListCtrlEx::OnSelectionChanged);
    connect(this, &QTreeWidget::currentItemChanged, this, &CListCtrlEx::OnSelectionChanged);
}

CListCtrlEx::~CListCtrlEx()
{
    // Records go with the items; the signals must not run on a half-destroyed list.
    blockSignals(true);
    clear();
}

int CListCtrlEx::LiveRecordCount()
{
    return g_liveRecords;
}

// Gives null for an index outside the list; the public methods build on this to answer a bad index
// with false, 0 or an empty text.
QTreeWidgetItem* CListCtrlEx::Record(int item) const
{
    if (item < 0 || item >= topLevelItemCount())
        return nullptr;
    return topLevelItem(item);
}

int CListCtrlEx::SmallIconSize() const
{
    // The first image's width stands for the whole list, and icons are laid out as squares of that
    // size. The result 0 means that there is no image list and no room is kept for icons.
    return m_smallImages.isEmpty() ? 0 : std::max(m_smallImages.front().width(), 1);
}

int CListCtrlEx::StateIconSize() const
{
    // An empty state image list still gives 16, so the space for the boxes does not collapse.
    return m_stateImages.isEmpty() ? kDefaultIconSize : std::max(m_stateImages.front().width(), 1);
}

// -- columns -----------------------------------------------------------------------------------------------------

int CListCtrlEx::InsertColumn(int column, const QString& heading, int format, int width)
{
    const int count = columnCount();
    // Positions out of range are pulled in: with three columns, -1 inserts at 0 and 99 at 3. The
    // return value tells the position really used.
    column = std::clamp(column, 0, count);
    setColumnCount(count + 1);
    // Move the texts of the columns at and after the new one.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* r = topLevelItem(i);
        // Runs from the right so that no cell is overwritten before it has been copied. With three
        // columns and an insert at 1, column 2 goes to 3, then 1 to 2, and column 1 is blanked.
        // The data value, indent and state image stay on column 0 even when the new column is put
        // there.
        for (int c = count; c > column; --c) {
            r->setText(c, r->text(c - 1));
            r->setData(c, kImageRole, r->data(c - 1, kImageRole));
        }
        r->setText(column, QString());
        r->setData(column, kImageRole, -1);
    }
    // m_formats runs parallel to the logical columns. Only the alignment bits are stored, since
    // the drawing code compares the value for equality with LVCFMT_RIGHT and LVCFMT_CENTER.
    m_formats.insert(m_formats.begin() + column, format & LVCFMT_JUSTIFYMASK);
    QTreeWidgetItem* head = headerItem();
    for (int c = count; c > column; --c)
        head->setText(c, head->text(c - 1));
    head->setText(column, heading);
    for (int c = count; c > column; --c)
        QTreeWidget::setColumnWidth(c, QTreeWidget::columnWidth(c - 1));
    // A negative width asks for the default of 100 pixels; 0 is a valid width.
    QTreeWidget::setColumnWidth(column, width >= 0 ? width : 100);
    viewport()->update();
    return column;
}

bool CListCtrlEx::DeleteColumn(int column)
{
    const int count = columnCount();
    if (column < 0 || column >= count)
        return false;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* r = topLevelItem(i);
        // The mirror image of the shift in InsertColumn: it runs from the left, each column taking
        // the cell on its right, and setColumnCount then drops the last one, which is a duplicate
        // by now.
        for (int c = column; c + 1 < count; ++c) {
            r->setText(c, r->text(c + 1));
            r->setData(c, kImageRole, r->data(c + 1, kImageRole));
        }
    }
    QTreeWidgetItem* head = headerItem();
    for (int c = column; c + 1 < count; ++c) {
        head->setText(c, head->text(c + 1));
        QTreeWidget::setColumnWidth(c, QTreeWidget::columnWidth(c + 1));
    }
    m_formats.erase(m_formats.begin() + column);
    setColumnCount(count - 1);
    viewport()->update();
    return true;
}

bool CListCtrlEx::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= columnCount())
        return false;
    QTreeWidget::setColumnWidth(column, std::max(0, width));
    return true;
}

int CListCtrlEx::GetColumnWidth(int column) const
{
    if (column < 0 || column >= columnCount())
        return 0;
    return QTreeWidget::columnWidth(column);
}

int CListCtrlEx::GetColumnFormat(int column) const
{
    // Checked against the stored formats and not the column count, so column 0 of a list without
    // columns is answered as left-aligned.
    if (column < 0 || column >= static_cast<int>(m_formats.size()))
        return LVCFMT_LEFT;
    return m_formats[static_cast<std::size_t>(column)];
}

bool CListCtrlEx::SetColumnOrderArray(const std::vector<int>& order)
{
    if (static_cast<int>(order.size()) != columnCount())
        return false;
    // Fills the visual positions from the left. The current place of each column is asked for anew
    // because every move shifts others: from 0,1,2 the order {2,0,1} is reached by the first move,
    // and the rest change nothing. A bad column number ends the work with false, and the moves
    // made up to then remain.
    for (int visual = 0; visual < static_cast<int>(order.size()); ++visual) {
        const int logical = order[static_cast<std::size_t>(visual)];
        if (logical < 0 || logical >= columnCount())
            return false;
        header()->moveSection(header()->visualIndex(logical), visual);
    }
    viewport()->update();
    return true;
}

std::vector<int> CListCtrlEx::GetColumnOrderArray() const
{
    std::vector<int> order;
    for (int visual = 0; visual < columnCount(); ++visual)
        order.push_back(header()->logicalIndex(visual));
    return order;
}

// -- styles ------------------------------------------------------------------------------------------------------

unsigned CListCtrlEx::SetExtendedStyle(unsigned style, unsigned mask)
{
    const unsigned previous = m_extendedStyle;
    // As with the Win32 message, a mask of 0 means that all style bits are replaced. With a mask,
    // bits outside it keep their value.
    if (mask == 0)
        mask = ~0u;
    m_extendedStyle = (m_extendedStyle & ~mask) | (style & mask);
    // Acts only on the change from off to on, so setting the style again leaves existing ticks
    // alone. Rows that already have a state image keep it. SetStateImage emits nothing itself; the
    // next OnSelectionChanged pass reports the new boxes.
    if ((m_extendedStyle & LVS_EX_CHECKBOXES) && !(previous & LVS_EX_CHECKBOXES)) {
        // Switching the boxes on gives every item an empty box.
        for (int i = 0; i < topLevelItemCount(); ++i)
            if ((StateOf(i) & LVIS_STATEIMAGEMASK) == 0)
                SetStateImage(i, 1);
    }
    setAllColumnsShowFocus((m_extendedStyle & LVS_EX_FULLROWSELECT) != 0);
    viewport()->update();
    return previous;
}

void CListCtrlEx::SetImageList(const QList<QPixmap>& images, int which)
{
    if (which == LVSIL_STATE)
        m_stateImages = images;
    else
        m_smallImages = images;
    viewport()->update();
}

const QList<QPixmap>& CListCtrlEx::GetImageList(int which) const
{
    return which == LVSIL_STATE ? m_stateImages : m_smallImages;
}

void CListCtrlEx::SetShowSelectionAlways(bool show)
{
    m_showSelectionAlways = show;
    viewport()->update();
}

// -- items -------------------------------------------------------------------------------------------------------

int CListCtrlEx::InsertItem(const utLVItem& item)
{
    // Only whole rows can be inserted; the texts of the other columns are filled in afterwards
    // with SetItem or SetItemText.
    if (item.subItem != 0)
        return -1;
    auto* record = new ItemRecord;
    const int columns = std::max(1, columnCount());
    // -1 has to be stored explicitly for "no image": a role that was never set reads back as 0,
    // which is the first image of the list.
    for (int c = 0; c < columns; ++c)
        record->setData(c, kImageRole, -1);
    record->setData(0, kParamRole, QVariant::fromValue<qulonglong>(0));
    record->setData(0, kIndentRole, 0);
    record->setData(0, kStateImageRole, (m_extendedStyle & LVS_EX_CHECKBOXES) ? 1u : 0u);
    if (item.mask & LVIF_TEXT)
        record->setText(0, item.text);
    if (item.mask & LVIF_IMAGE)
        record->setData(0, kImageRole, item.image);
    if (item.mask & LVIF_PARAM)
        record->setData(0, kParamRole, QVariant::fromValue<qulonglong>(item.param));
    if (item.mask & LVIF_INDENT)
        record->setData(0, kIndentRole, item.indent);
    // The row has to hold the text and both kinds of icon. With a font height of 14, no small
    // images and 16-pixel boxes this is max(16, 2, 18) = 18. The hint is fixed at insertion, so an
    // image list set later does not change rows that are already there.
    const int height = std::max({fontMetrics().height() + 2, SmallIconSize() + 2, StateIconSize() + 2});
    record->setSizeHint(0, QSize(0, height));
    const int index = std::clamp(item.item, 0, topLevelItemCount());
    // Inserting can make Qt send selection or current-item signals while m_lastStates is still one
    // entry short; the flag makes OnSelectionChanged ignore them.
    m_inStateUpdate = true;
    m_lastStates.resize(static_cast<std::size_t>(topLevelItemCount()), 0u);
    insertTopLevelItem(index, record);
    // The new row starts from state 0 at its own index, which keeps the states of the rows below
    // it lined up. A row inserted with an empty check box thus shows up as a change in the next
    // comparison.
    m_lastStates.insert(m_lastStates.begin() + index, 0u);
    m_inStateUpdate = false;
    // Must come after the flag is cleared, because SetItemState sets and clears the same flag and
    // then reports the change.
    if (item.mask & LVIF_STATE)
        SetItemState(index, item.state, item.stateMask);
    ForgetTipCell();
    return index;
}

int CListCtrlEx::InsertItem(int index, const QString& text, int image)
{
    utLVItem item;
    // A negative image leaves out the image bit, so the new row keeps the -1 it is given by
    // default.
    item.mask = LVIF_TEXT | (image >= 0 ? LVIF_IMAGE : 0);
    item.item = index;
    item.text = text;
    item.image = image;
    return InsertItem(item);
}

bool CListCtrlEx::SetItem(const utLVItem& item)
{
    QTreeWidgetItem* r = Record(item.item);
    if (!r || item.subItem < 0 || item.subItem >= std::max(1, columnCount()))
        return false;
    if (item.mask & LVIF_TEXT)
        r->setText(item.subItem, item.text);
    if (item.mask & LVIF_IMAGE)
        r->setData(item.subItem, kImageRole, item.image);
    if (item.mask & LVIF_INDENT)
        r->setData(item.subItem, kIndentRole, item.indent);
    if (item.mask & LVIF_PARAM)
        r->setData(0, kParamRole, QVariant::fromValue<qulonglong>(item.param));
    // State belongs to the whole row, so a state given with a sub-item is ignored while the call
    // still succeeds.
    if ((item.mask & LVIF_STATE) && item.subItem == 0)
        SetItemState(item.item, item.state, item.stateMask);
    viewport()->update();
    ForgetTipCell();
    return true;
}

bool CListCtrlEx::GetItem(utLVItem& item) const
{
    QTreeWidgetItem* r = Record(item.item);
    if (!r || item.subItem < 0 || item.subItem >= std::max(1, columnCount()))
        return false;
    if (item.mask & LVIF_TEXT)
        item.text = r->text(item.subItem);
    if (item.mask & LVIF_IMAGE)
        item.image = r->data(item.subItem, kImageRole).toInt();
    if (item.mask & LVIF_PARAM)
        item.param = static_cast<std::uintptr_t>(r->data(0, kParamRole).toULongLong());
    if (item.mask & LVIF_INDENT)
        item.indent = r->data(item.subItem, kIndentRole).toInt();
    // stateMask is an input here: the caller chooses with it which state bits are returned.
    if (item.mask & LVIF_STATE)
        item.state = GetItemState(item.item, item.stateMask);
    return true;
}

bool CListCtrlEx::SetItemText(int item, int subItem, const QString& text)
{
    utLVItem i;
    i.mask = LVIF_TEXT;
    i.item = item;
    i.subItem = subItem;
    i.text = text;
    return SetItem(i);
}

QString CListCtrlEx::GetItemText(int item, int subItem) const
{
    QTreeWidgetItem* r = Record(item);
    return r ? r->text(subItem) : QString();
}

bool CListCtrlEx::SetItemData(int item, std::uintptr_t data)
{
    QTreeWidgetItem* r = Record(item);
    if (!r)
        return false;
    r->setData(0, kParamRole, QVariant::fromValue<qulonglong>(data));
    return true;
}

std::uintptr_t CListCtrlEx::GetItemData(int item) const
{
    QTreeWidgetItem* r = Record(item);
    return r ? static_cast<std::uintptr_t>(r->data(0, kParamRole).toULongLong()) : 0;
}

unsigned CListCtrlEx::StateOf(int item) const
{
    QTreeWidgetItem* r = Record(item);
    if (!r)
        return 0;
    // The state image number sits in bits 12 to 15 of the word, so image 2 reads as 0x2000 before
    // the selection and focus bits are added.
    unsigned state = INDEXTOSTATEIMAGEMASK(r->data(0, kStateImageRole).toUInt() & 0xF);
    if (r->isSelected())
        state |= LVIS_SELECTED;
    if (currentItem() == r && selectionModel()->currentIndex().isValid())
        state |= LVIS_FOCUSED;
    return state;
}

unsigned CListCtrlEx::GetItemState(int item, unsigned mask) const
{
    return StateOf(item) & mask;
}

void CListCtrlEx::SetStateImage(int item, unsigned image)
{
    QTreeWidgetItem* r = Record(item);
    if (!r)
        return;
    // Only four bits fit into the state word, so numbers go from 0 to 15. This stores and repaints
    // without a signal; callers that want one go through SetItemState.
    r->setData(0, kStateImageRole, image & 0xF);
    viewport()->update(visualItemRect(r));
}

bool CListCtrlEx::SetItemState(int item, unsigned state, unsigned mask)
{
    // Item -1 means every item.
    if (item == -1) {
        // The call stands before "&& ok" so that a failure on one row does not keep the rest from
        // being set. An empty list gives true.
        bool ok = true;
        for (int i = 0; i < topLevelItemCount(); ++i)
            ok = SetItemState(i, state, mask) && ok;
        return ok;
    }
    QTreeWidgetItem* r = Record(item);
    if (!r)
        return false;
    // Holds back the signals of the single steps below, so that a call changing tick, selection
    // and focus together is reported once per row with the complete old and new state. The flag is
    // no counter: clearing it here would also end an outer guarded section.
    m_inStateUpdate = true;
    if (mask & LVIS_STATEIMAGEMASK)
        SetStateImage(item, (state & LVIS_STATEIMAGEMASK) >> 12);
    if (mask & LVIS_SELECTED)
        r->setSelected((state & LVIS_SELECTED) != 0);
    if (mask & LVIS_FOCUSED) {
        // Focus is the selection model's current index. NoUpdate moves it without touching the
        // selection, so the two bits can be set independently. Clearing focus has an effect only
        // on the row that has it.
        const QModelIndex index = indexFromItem(r);
        if (state & LVIS_FOCUSED)
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        else if (currentItem() == r)
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    m_inStateUpdate = false;
    OnSelectionChanged();
    return true;
}

bool CListCtrlEx::GetCheck(int item) const
{
    // Image 2 is the ticked box; 1 is the empty one, and 0, a row without a box, also counts as
    // not ticked.
    return (GetItemState(item, LVIS_STATEIMAGEMASK) >> 12) == 2;
}

bool CListCtrlEx::SetCheck(int item, bool check)
{
    return SetItemState(item, INDEXTOSTATEIMAGEMASK(check ? 2 : 1), LVIS_STATEIMAGEMASK);
}

bool CListCtrlEx::DeleteItem(int item)
{
    QTreeWidgetItem* r = Record(item);
    if (!r)
        return false;
    m_inStateUpdate = true;
    // Taking the item out passes its ownership to this call, and deleting it lowers the live
    // count.
    delete takeTopLevelItem(item);
    // The stored state goes with its row. Otherwise each row below would be compared with its
    // neighbour's old state and reported as changed.
    if (item < static_cast<int>(m_lastStates.size()))
        m_lastStates.erase(m_lastStates.begin() + item);
    m_inStateUpdate = false;
    ForgetTipCell();
    OnSelectionChanged();
    return true;
}

bool CListCtrlEx::DeleteAllItems()
{
    // Unlike DeleteItem this ends without a comparison, so emptying the list emits no
    // itemStateChanged.
    m_inStateUpdate = true;
    clear();
    m_lastStates.clear();
    m_inStateUpdate = false;
    ForgetTipCell();
    return true;
}

int CListCtrlEx::GetSelectedCount() const
{
    return static_cast<int>(selectedItems().size());
}

int CListCtrlEx::GetNextItem(int start, unsigned flags) const
{
    // The row at start is not examined itself, which lets a caller pass the last result back in to
    // get the next one; -1 begins at the top. When both flags are given a row has to meet both,
    // and with neither the next row is returned.
    for (int i = std::max(0, start + 1); i < topLevelItemCount(); ++i) {
        const unsigned state = StateOf(i);
        if ((flags & LVNI_SELECTED) && !(state & LVIS_SELECTED))
            continue;
        if ((flags & LVNI_FOCUSED) && !(state & LVIS_FOCUSED))
            continue;
        return i;
    }
    return -1;
}

int CListCtrlEx::FindItem(const utLVFindInfo& info, int start) const
{
    const int count = topLevelItemCount();
    // The data value takes precedence over the text when both are asked for. Text is compared
    // without regard to case on column 0, and the partial flag alone is enough for a prefix
    // search.
    const auto matches = [&](int i) {
        if (info.flags & LVFI_PARAM)
            return GetItemData(i) == info.param;
        if (info.flags & (LVFI_STRING | LVFI_PARTIAL)) {
            const QString text = GetItemText(i, 0);
            if (info.flags & LVFI_PARTIAL)
                return text.startsWith(info.text, Qt::CaseInsensitive);
            return text.compare(info.text, Qt::CaseInsensitive) == 0;
        }
        return false;
    };
    for (int i = std::max(0, start + 1); i < count; ++i)
        if (matches(i))
            return i;
    // The second pass includes the start row itself. With five rows and start 3, row 4 is tried
    // first and then 0, 1, 2, 3.
    if (info.flags & LVFI_WRAP)
        for (int i = 0; i <= std::min(start, count - 1); ++i)
            if (matches(i))
                return i;
    return -1;
}

bool CListCtrlEx::SortItems(const std::function<int(std::uintptr_t, std::uintptr_t, std::uintptr_t)>& compare,
                            std::uintptr_t data)
{
    if (!compare)
        return false;
    // Remembered before the rows are taken out, since Qt moves the current item while they leave.
    QTreeWidgetItem* current = currentItem();
    std::vector<std::pair<QTreeWidgetItem*, bool>> items;
    m_inStateUpdate = true;
    while (topLevelItemCount() > 0) {
        QTreeWidgetItem* r = topLevelItem(0);
        // Read before the row is taken, because the selection belongs to the model and is lost
        // when the item leaves it.
        const bool selected = r->isSelected();
        items.emplace_back(takeTopLevelItem(0), selected);
    }
    // The callback receives the two rows' data values and the caller's extra value, not row
    // numbers. A negative result puts the first one ahead, and rows that compare equal keep their
    // order. The callback has to give a consistent ordering, as std::stable_sort requires.
    std::stable_sort(items.begin(), items.end(), [&](const auto& a, const auto& b) {
        return compare(static_cast<std::uintptr_t>(a.first->data(0, kParamRole).toULongLong()),
                       static_cast<std::uintptr_t>(b.first->data(0, kParamRole).toULongLong()), data) < 0;
    });
    for (const auto& [r, selected] : items) {
        addTopLevelItem(r);
        r->setSelected(selected);
    }
    if (current)
        selectionModel()->setCurrentIndex(indexFromItem(current), QItemSelectionModel::NoUpdate);
    // The states are taken over as they now stand while the flag is still set, so rows that merely
    // changed places are not reported as changed.
    m_lastStates.assign(static_cast<std::size_t>(topLevelItemCount()), 0u);
    for (int i = 0; i < topLevelItemCount(); ++i)
        m_lastStates[static_cast<std::size_t>(i)] = StateOf(i);
    m_inStateUpdate = false;
    ForgetTipCell();
    return true;
}

bool CListCtrlEx::EnsureVisible(int item, bool)
{
    QTreeWidgetItem* r = Record(item);
    if (!r)
        return false;
    // Qt scrolls just far enough to show the row. The second argument has no influence.
    scrollToItem(r);
    return true;
}

void CListCtrlEx::OnSelectionChanged()
{
    // Set while a method is part-way through a change, when the rows and m_lastStates may not
    // match. Such a method brings them in line itself or calls here once it is done.
    if (m_inStateUpdate)
        return;
    const int count = topLevelItemCount();
    m_lastStates.resize(static_cast<std::size_t>(count), 0u);
    for (int i = 0; i < count; ++i) {
        const unsigned now = StateOf(i);
        const unsigned before = m_lastStates[static_cast<std::size_t>(i)];
        if (now != before) {
            // Stored before the signal goes out, so a receiver that sets another state and thereby
            // comes back here does not get the same change a second time.
            m_lastStates[static_cast<std::size_t>(i)] = now;
            emit itemStateChanged(i, before, now);
        }
    }
    viewport()->update();
}

// -- geometry ----------------------------------------------------------------------------------------------------

CListCtrlEx::Layout CListCtrlEx::CellLayout(int item, int column) const
{
    // Parts that do not apply keep their null rectangle. Callers use that as the sign that a cell
    // has no box or icon, so an invalid row or column needs no separate handling by them.
    Layout l;
    QTreeWidgetItem* r = Record(item);
    if (!r || column < 0 || column >= std::max(1, columnCount()))
        return l;
    const QRect row = visualItemRect(r);
    // The header supplies the horizontal place, so scrolling and columns moved by the user are
    // already accounted for; the row rectangle is used for the vertical extent.
    const int x0 = columnCount() > 0 ? header()->sectionViewportPosition(column) : row.x();
    const int w = columnCount() > 0 ? header()->sectionSize(column) : row.width();
    l.cell = QRect(x0, row.y(), w, row.height());
    const QFontMetrics fm(font());
    const QString text = r->text(column);
    const int iconSize = SmallIconSize();
    const auto centred = [&](int x, int size) { return QRect(x, row.y() + (row.height() - size) / 2, size, size); };
    if (column == 0) {
        // One indent step is one icon width, or a single pixel without small images. The box, icon
        // and label then follow from left to right: at cell x 0 with width 100, both icon sizes 16
        // and no indent, the box is at 0, the icon at 16 and the label at 32 with width 68.
        int x = l.cell.x() + r->data(0, kIndentRole).toInt() * std::max(iconSize, 1);
        if (m_extendedStyle & LVS_EX_CHECKBOXES) {
            const int s = StateIconSize();
            l.state = centred(x, s);
            x += s;
        }
        if (iconSize > 0) {
            l.icon = centred(x, iconSize);
            x += iconSize;
        }
        l.label = QRect(x, row.y(), std::max(0, l.cell.x() + l.cell.width() - x), row.height());
        // The 2-pixel margin is left out when the label starts at 0 or further left. In the
        // example above the text runs from 34 to 98, which leaves 64 pixels. GetDrawnText and
        // DrawItem repeat this expression and have to change with it.
        const int left = l.label.x() + 2 > 2 ? l.label.x() + 2 : l.label.x();
        const int right = l.cell.x() + l.cell.width() - 2;
        const int available = std::max(0, right - left);
        int textWidth = std::min(fm.horizontalAdvance(text), available);
        int textLeft = left;
        const int format = GetColumnFormat(0);
        if (format == LVCFMT_RIGHT)
            textLeft = right - textWidth;
        else if (format == LVCFMT_CENTER)
            textLeft = left + (available - textWidth) / 2;
        l.text = QRect(textLeft, row.y(), textWidth, row.height());
    } else {
        int x = l.cell.x();
        const int image = r->data(column, kImageRole).toInt();
        if ((m_extendedStyle & LVS_EX_SUBITEMIMAGES) && iconSize > 0 && image >= 0) {
            // The icon is set 2 pixels in, but the text position moves by the icon width alone. A
            // 16-pixel icon ends at x + 18 and the text begins at x + 22.
            l.icon = centred(x + 2, iconSize);
            x += iconSize;
        }
        l.label = QRect(x, row.y(), std::max(0, l.cell.x() + l.cell.width() - x), row.height());
        // Other columns have margins of 6 pixels on both sides. A cell at 100 with width 80 has
        // text room from 106 to 174; a text 30 wide starts at 106, at 144 when right-aligned and
        // at 125 when centred.
        const int left = x + 6;
        const int right = l.cell.x() + l.cell.width() - 6;
        const int available = std::max(0, right - left);
        const int textWidth = std::min(fm.horizontalAdvance(text), available);
        int textLeft = left;
        const int format = GetColumnFormat(column);
        if (format == LVCFMT_RIGHT)
            textLeft = right - textWidth;
        else if (format == LVCFMT_CENTER)
            textLeft = left + (available - textWidth) / 2;
        l.text = QRect(textLeft, row.y(), textWidth, row.height());
    }
    return l;
}

bool CListCtrlEx::GetItemRect(int item, QRect& rect, int code) const
{
    QTreeWidgetItem* r = Record(item);
    if (!r)
        return false;
    const Layout l = CellLayout(item, 0);
    switch (code) {
    case LVIR_ICON:
        rect = l.icon;
        break;
    case LVIR_LABEL:
        rect = l.label;
        break;
    default: {
        QRect bounds = visualItemRect(r);
        int right = bounds.x();
        // The row rectangle is widened to the right-most column edge. All columns are looked at
        // because the last logical one need not be the last on screen, and 1 is taken off since
        // QRect's right edge is inclusive.
        for (int c = 0; c < columnCount(); ++c)
            right = std::max(right, header()->sectionViewportPosition(c) + header()->sectionSize(c));
        bounds.setRight(std::max(bounds.right(), right - 1));
        rect = bounds;
        break;
    }
    }
    return true;
}

bool CListCtrlEx::GetSubItemRect(int item, int subItem, QRect& rect) const
{
    if (!Record(item) || subItem < 0 || subItem >= std::max(1, columnCount()))
        return false;
    rect = CellLayout(item, subItem).cell;
    return true;
}

int CListCtrlEx::SubItemHitTest(utLVHitTestInfo& info) const
{
    // Set up front so that the early returns, such as a point below the last row or right of the
    // last column, leave a complete "nowhere" answer.
    info.flags = LVHT_NOWHERE;
    info.item = -1;
    info.subItem = -1;
    QTreeWidgetItem* r = itemAt(info.pt);
    if (!r)
        return -1;
    const int item = indexOfTopLevelItem(r);
    const int column = columnCount() > 0 ? header()->logicalIndexAt(info.pt.x()) : 0;
    if (column < 0)
        return -1;
    const Layout l = CellLayout(item, column);
    info.item = item;
    info.subItem = column;
    // Tested from the most specific part to the least. The text counts only over its drawn width,
    // so a click in the blank rest of a cell gives LVHT_ONITEM and not the label.
    if (!l.state.isNull() && l.state.contains(info.pt))
        info.flags = LVHT_ONITEMSTATEICON;
    else if (!l.icon.isNull() && l.icon.contains(info.pt))
        info.flags = LVHT_ONITEMICON;
    else if (l.text.width() > 0 && l.text.contains(info.pt))
        info.flags = LVHT_ONITEMLABEL;
    else if (info.pt.x() >= CellLayout(item, 0).cell.x())
        info.flags = LVHT_ONITEM;
    else {
        // Reached when another column has been dragged in front of column 0. If column 0 starts at
        // 80, a point at 30 in a blank part of the row counts as outside, while one on that
        // column's text or icon has been accepted above.
        info.item = -1;
        info.subItem = -1;
        info.flags = LVHT_NOWHERE;
    }
    return info.item;
}

int CListCtrlEx::HitTest(utLVHitTestInfo& info) const
{
    SubItemHitTest(info);
    return info.item;
}

QString CListCtrlEx::GetDrawnText(int item, int subItem) const
{
    QTreeWidgetItem* r = Record(item);
    if (!r)
        return QString();
    const Layout l = CellLayout(item, subItem);
    // The same margins as in CellLayout and DrawItem, so the shortened text returned here matches
    // the one on screen as long as the painter uses the widget's font.
    const int left = subItem == 0 ? (l.label.x() + 2 > 2 ? l.label.x() + 2 : l.label.x()) : l.label.x() + 6;
    const int right = l.cell.x() + l.cell.width() - (subItem == 0 ? 2 : 6);
    return fontMetrics().elidedText(r->text(subItem), Qt::ElideRight, std::max(0, right - left));
}

// -- painting ----------------------------------------------------------------------------------------------------

void CListCtrlEx::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Replaces Qt's row and delegate painting altogether. The list is flat, so the model row is
    // the item index; the cast is needed because DrawItem and its helpers are not const.
    const_cast<CListCtrlEx*>(this)->DrawItem(painter, index.row(), option.rect);
}

void CListCtrlEx::DrawItem(QPainter* painter, int item, const QRect& rowRect)
{
    QTreeWidgetItem* r = Record(item);
    if (!r)
        return;
    const bool focused = hasFocus();
    // Without focus a selected row is painted like any other unless m_showSelectionAlways is set,
    // and then it uses the button colour instead of the highlight.
    const bool selected = r->isSelected() && (focused || m_showSelectionAlways);
    const QPalette& pal = palette();
    QColor back = pal.color(QPalette::Base);
    QColor fore = pal.color(QPalette::Text);
    QColor selBack = back;
    QColor selFore = fore;
    if (selected && focused) {
        selBack = pal.color(QPalette::Active, QPalette::Highlight);
        selFore = pal.color(QPalette::Active, QPalette::HighlightedText);
    } else if (selected) {
        selBack = pal.color(QPalette::Button);
        selFore = pal.color(QPalette::WindowText);
    }
    const bool fullRow = (m_extendedStyle & LVS_EX_FULLROWSELECT) != 0;
    painter->fillRect(rowRect, back);
    // Collects what was painted as selected: the union of the cells in full-row mode, otherwise
    // the text of column 0 widened by 2 pixels on each side. The focus frame is drawn around it at
    // the end.
    QRect selectedPart;
    const int columns = std::max(1, columnCount());
    for (int visual = 0; visual < columns; ++visual) {
        const int column = columnCount() > 0 ? header()->logicalIndex(visual) : 0;
        if (column < 0)
            break;
        const Layout l = CellLayout(item, column);
        if (selected) {
            if (fullRow)
                painter->fillRect(l.cell, selBack), selectedPart |= l.cell;
            else if (column == 0 && l.text.width() > 0) {
                const QRect part = l.text.adjusted(-2, 0, 2, 0);
                painter->fillRect(part, selBack);
                selectedPart = part;
            }
        }
        if (column == 0) {
            if (!l.state.isNull())
                DrawStateIcon(painter, item, l.state);
            if (!l.icon.isNull())
                DrawSmallIcon(painter, item, 0, l.icon);
        } else if (!l.icon.isNull()) {
            DrawSmallIcon(painter, item, column, l.icon);
        }
        // Has to agree with the background painted above: outside full-row mode only column 0 gets
        // the selection's text colour, as the other cells keep the normal background.
        const bool inSelection = selected && (fullRow || column == 0);
        painter->setPen(inSelection ? selFore : fore);
        QRect textArea;
        if (column == 0) {
            const int left = l.label.x() + 2 > 2 ? l.label.x() + 2 : l.label.x();
            // The whole text room is passed on and not l.text, because DrawSubItemText does the
            // shortening and alignment within it.
            textArea = QRect(left, l.cell.y(), l.cell.x() + l.cell.width() - 2 - left, l.cell.height());
        } else {
            const int left = l.label.x() + 6;
            textArea = QRect(left, l.cell.y(), l.cell.x() + l.cell.width() - 6 - left, l.cell.height());
        }
        DrawSubItemText(painter, item, column, column, textArea);
    }
    // A current row that is not shown as selected has an empty selectedPart and so gets no dotted
    // frame. The rectangle is reduced by 1 because drawRect's outline reaches one pixel beyond the
    // given width and height.
    if (focused && currentItem() == r && !selectedPart.isNull()) {
        painter->save();
        QPen pen(fore);
        pen.setStyle(Qt::DotLine);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(selectedPart.adjusted(0, 0, -1, -1));
        painter->restore();
    }
}

void CListCtrlEx::DrawSmallIcon(QPainter* painter, int item, int subItem, const QRect& rect)
{
    QTreeWidgetItem* r = Record(item);
    if (!r)
        return;
    const int image = r->data(subItem, kImageRole).toInt();
    if (image < 0 || image >= m_smallImages.size())
        return;
    painter->save();
    painter->setClipRect(rect);
    // A copy, which Qt detaches when the tint is painted on it; the image in the list stays
    // untinted. SourceAtop colours only where the icon has pixels, so its transparent parts stay
    // transparent.
    QPixmap pixmap = m_smallImages.at(image);
    if (r->isSelected() && hasFocus()) {
        // Selected-looking: tinted with the highlight colour.
        QPainter tint(&pixmap);
        tint.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        QColor h = palette().color(QPalette::Active, QPalette::Highlight);
        h.setAlpha(110);
        tint.fillRect(pixmap.rect(), h);
    }
    painter->drawPixmap(rect.topLeft(), pixmap);
    painter->restore();
}

void CListCtrlEx::DrawStateIcon(QPainter* painter, int item, const QRect& rect)
{
    const unsigned image = (GetItemState(item, LVIS_STATEIMAGEMASK) >> 12);
    if (image == 0 || static_cast<int>(image) - 1 >= m_stateImages.size())
        return;
    painter->save();
    painter->setClipRect(rect);
    painter->drawPixmap(rect.topLeft(), m_stateImages.at(static_cast<int>(image)));
    painter->restore();
}

void CListCtrlEx::DrawSubItemText(QPainter* painter, int item, int subItem, int column, const QRect& rect)
{
    QTreeWidgetItem* r = Record(item);
    if (!r || rect.width() <= 0 || rect.height() <= 0)
        return;
    const QString text = r->text(subItem);
    if (text.isEmpty())
        return;
    // Shortened with the painter's font, the one the text is drawn with, so that the end mark
    // appears instead of a cut letter when the column is too narrow.
    const QString shown = painter->fontMetrics().elidedText(text, Qt::ElideRight, rect.width());
    Qt::Alignment align = Qt::AlignVCenter;
    const int format = GetColumnFormat(column);
    if (format == LVCFMT_RIGHT)
        align |= Qt::AlignRight;
    else if (format == LVCFMT_CENTER)
        align |= Qt::AlignHCenter;
    else
        align |= Qt::AlignLeft;
    painter->drawText(rect, static_cast<int>(align) | Qt::TextSingleLine, shown);
}

// -- input -------------------------------------------------------------------------------------------------------

bool CListCtrlEx::ToggleCheckAt(const QPoint& pos)
{
    // True tells the mouse handlers that the click was used up by a box; they then skip Qt's
    // handling, so ticking changes neither selection nor focus.
    if (!(m_extendedStyle & LVS_EX_CHECKBOXES))
        return false;
    utLVHitTestInfo hit;
    hit.pt = pos;
    SubItemHitTest(hit);
    if (hit.item < 0 || hit.flags != LVHT_ONITEMSTATEICON)
        return false;
    // When the clicked row is selected, all selected rows take its new value and are not flipped
    // one by one: clicking an empty box in a mixed selection ticks them all. A click on an
    // unselected row changes that row alone.
    const bool ticked = !GetCheck(hit.item);
    if (GetItemState(hit.item, LVIS_SELECTED)) {
        for (int i = 0; i < topLevelItemCount(); ++i)
            if (GetItemState(i, LVIS_SELECTED))
                SetCheck(i, ticked);
    } else {
        SetCheck(hit.item, ticked);
    }
    return true;
}

void CListCtrlEx::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && ToggleCheckAt(event->position().toPoint())) {
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void CListCtrlEx::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt delivers the second press of a quick pair as a double-click. Handling it the same way
    // makes two fast clicks on a box toggle it twice.
    if (event->button() == Qt::LeftButton && ToggleCheckAt(event->position().toPoint())) {
        event->accept();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

void CListCtrlEx::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && (m_extendedStyle & LVS_EX_CHECKBOXES)) {
        // The focused row decides the new value and the selected rows follow it, whether or not
        // the focused one is selected. Without a focused row the key goes on to Qt.
        const int focusedItem = GetNextItem(-1, LVNI_FOCUSED);
        if (focusedItem >= 0) {
            const bool ticked = !GetCheck(focusedItem);
            SetCheck(focusedItem, ticked);
            for (int i = 0; i < topLevelItemCount(); ++i)
                if (GetItemState(i, LVIS_SELECTED))
                    SetCheck(i, ticked);
            event->accept();
            return;
        }
    }
    QTreeWidget::keyPressEvent(event);
}

void CListCtrlEx::focusInEvent(QFocusEvent* event)
{
    QTreeWidget::focusInEvent(event);
    // Focus goes to the first selected row, since focusOutEvent has dropped the former one.
    // NoUpdate leaves a multiple selection intact; with nothing selected the current row stays as
    // Qt's handler left it.
    const int selected = GetNextItem(-1, LVNI_SELECTED);
    if (selected >= 0)
        selectionModel()->setCurrentIndex(indexFromItem(topLevelItem(selected)), QItemSelectionModel::NoUpdate);
    viewport()->update();
}

void CListCtrlEx::focusOutEvent(QFocusEvent* event)
{
    QTreeWidget::focusOutEvent(event);
    // Makes the focus state of the rows end with the widget's own focus, so GetNextItem with
    // LVNI_FOCUSED finds none afterwards. The selection is kept, and the lost focus is reported
    // through currentItemChanged.
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    viewport()->update();
}

void CListCtrlEx::contextMenuEvent(QContextMenuEvent* event)
{
    emit contextMenuRequested(event->globalPos());
    event->accept();
}

// -- tooltips ----------------------------------------------------------------------------------------------------

QString CListCtrlEx::GetToolTipText(int, int, unsigned, bool*)
{
    // The base answer is no tip. mouseMoveEvent asks this method in per-cell mode and
    // GetItemToolTipText otherwise.
    return QString();
}

QString CListCtrlEx::GetItemToolTipText(int)
{
    return QString();
}

void CListCtrlEx::ForgetTipCell()
{
    // Called when rows are inserted, changed, deleted or sorted, so that the next mouse move over
    // a row asks for its text again. m_tipText may stay as it is, because viewportEvent shows
    // nothing while m_tipItem is negative.
    m_tipItem = -1;
    m_tipSubItem = -1;
    m_tipFlags = 0;
}

void CListCtrlEx::mouseMoveEvent(QMouseEvent* event)
{
    QTreeWidget::mouseMoveEvent(event);
    if (!QApplication::activeWindow()) {
        QToolTip::hideText();
        return;
    }
    utLVHitTestInfo hit;
    hit.pt = event->position().toPoint();
    SubItemHitTest(hit);
    // Moving within the same part of a cell keeps the tip. The hit flags are compared too, so
    // passing from the icon to the text of one cell counts as a new place.
    if (hit.item == m_tipItem && hit.subItem == m_tipSubItem && hit.flags == m_tipFlags)
        return;
    const bool itemChanged = hit.item != m_tipItem;
    m_tipItem = hit.item;
    m_tipSubItem = hit.subItem;
    m_tipFlags = hit.flags;
    // Starts from the present text so that in per-row mode a move to another column of the same
    // row keeps it without asking again.
    QString text = m_tipText;
    if (hit.item < 0) {
        text.clear();
    } else if (m_perCellTips) {
        bool outFlag = false;
        text = GetToolTipText(hit.item, hit.subItem, hit.flags, &outFlag);
    } else if (itemChanged) {
        text = GetItemToolTipText(hit.item);
    }
    QToolTip::hideText();
    m_tipText = text;
    if (!text.isEmpty())
        ++m_tipArms; // shown again after the usual delay
}

void CListCtrlEx::leaveEvent(QEvent* event)
{
    QTreeWidget::leaveEvent(event);
    QToolTip::hideText();
    ForgetTipCell();
}

bool CListCtrlEx::viewportEvent(QEvent* event)
{
    // Qt sends this event once the pointer has rested. The text was prepared by mouseMoveEvent,
    // and passing the cell's rectangle makes Qt hide the tip when the pointer leaves that cell.
    // Returning true keeps Qt's own item tips from appearing as well.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (m_tipsOn && !m_tipText.isEmpty() && m_tipItem >= 0) {
            QRect cell;
            GetSubItemRect(m_tipItem, std::max(0, m_tipSubItem), cell);
            QToolTip::showText(help->globalPos(), m_tipText, viewport(), cell);
        } else {
            QToolTip::hideText();
        }
        event->accept();
        return true;
    }
    return QTreeWidget::viewportEvent(event);
}
