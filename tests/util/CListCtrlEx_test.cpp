/*
 * Drives a CListCtrlEx with direct calls and with simulated mouse and key events, and checks item
 * records, searching, check boxes, hit testing, cut captions, sorting, tool tips and state
 * signals. MakeList builds and shows a list of known items, and each test then changes it and
 * reads it back. Mouse points come from GetItemRect, so they follow the list's own layout, which
 * requires the list to be filled and shown first. Item data starts at 100, which shows which
 * record stands at an index after an insertion or a sort. The live record count is shared by all
 * lists, so it is compared with a value taken beforehand.
 */
#include "util/ui/CListCtrlEx.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

namespace {
// A list the way the forms set theirs up: one column, small images, check boxes and sub-item images.
class TipList : public CListCtrlEx
{
public:
    // The counters show whether the list asked for a text again or kept the one it had.
    int cellAsks = 0;
    int itemAsks = 0;

protected:
    QString GetToolTipText(int item, int, unsigned flags, bool*) override
    {
        ++cellAsks;
        // An empty text means no tip, so moving from the icon to the caption must clear the tip.
        return (flags & LVHT_ONITEMICON) ? QStringLiteral("tool of %1").arg(item) : QString();
    }
    QString GetItemToolTipText(int item) override
    {
        ++itemAsks;
        return QStringLiteral("item %1").arg(item);
    }
};

QPixmap Icon(const QColor& c)
{
    QPixmap p(16, 16);
    p.fill(c);
    return p;
}

void MakeList(CListCtrlEx& list, int items)
{
    list.resize(300, 200);
    list.InsertColumn(0, QString(), LVCFMT_LEFT, 280);
    list.SetImageList({Icon(Qt::red), Icon(Qt::blue)}, LVSIL_SMALL);
    // Switched on before the items go in, because an item gets its empty box when it is inserted.
    list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_SUBITEMIMAGES);
    for (int i = 0; i < items; ++i) {
        utLVItem item;
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        item.item = i;
        item.text = QStringLiteral("Toolpath %1").arg(i);
        item.image = i % 2;
        // Data 100, 101 and so on never equals an index in these short lists, so mixing up the two
        // shows at once.
        item.param = static_cast<std::uintptr_t>(100 + i);
        list.InsertItem(item);
    }
    list.show();
    // Lets the pending show and layout events run before a caller asks for rectangles or sends
    // clicks.
    QCoreApplication::processEvents();
}

// The box fills the space between the cell's left edge and the icon, so the point is halfway
// between them. With the cell at 0 and the icon at 20, x is 10.
QPoint StateBoxOf(const CListCtrlEx& list, int item)
{
    QRect cell;
    list.GetItemRect(item, cell, LVIR_BOUNDS);
    QRect icon;
    list.GetItemRect(item, icon, LVIR_ICON);
    return QPoint(cell.x() + (icon.x() - cell.x()) / 2, cell.center().y());
}
} // namespace

TEST(ListCtrl, ItemDataComesBackFromTheRecord)
{
    CListCtrlEx list;
    MakeList(list, 0);
    utLVItem item;
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.text = QStringLiteral("First");
    item.param = 7;
    ASSERT_EQ(list.InsertItem(item), 0);
    utLVItem back;
    back.mask = LVIF_PARAM | LVIF_TEXT | LVIF_IMAGE;
    back.item = 0;
    ASSERT_TRUE(list.GetItem(back));
    EXPECT_EQ(back.param, 7u);
    EXPECT_EQ(back.text, QStringLiteral("First"));
    // LVIF_IMAGE was not in the mask at insertion, so the item has no image and reads back -1.
    EXPECT_EQ(back.image, -1);
    EXPECT_TRUE(list.SetItemData(0, 9));
    EXPECT_EQ(list.GetItemData(0), 9u);
    // Inserting in front moves the others down.
    EXPECT_EQ(list.InsertItem(0, QStringLiteral("Zero")), 0);
    EXPECT_EQ(list.GetItemData(1), 9u);
    EXPECT_EQ(list.GetItemText(1, 0), QStringLiteral("First"));
    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_EQ(list.GetItemCount(), 1);
    // An index past the end is refused and the remaining item stays.
    EXPECT_FALSE(list.DeleteItem(5));
    // New items get an empty box once boxes are on.
    EXPECT_FALSE(list.GetCheck(0));
    // State image 1 is the empty box and 2 the ticked one.
    EXPECT_EQ(list.GetItemState(0, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1));
}

TEST(ListCtrl, FindByDataWraps)
{
    CListCtrlEx list;
    MakeList(list, 5);
    utLVFindInfo find;
    find.flags = LVFI_PARAM;
    find.param = 100;
    // Starting at -1 includes the first item; any other start is itself skipped unless the search
    // wraps.
    EXPECT_EQ(list.FindItem(find, -1), 0);
    EXPECT_EQ(list.FindItem(find, 4), -1); // from the item after the start, no wrap
    find.flags = LVFI_PARAM | LVFI_WRAP;
    EXPECT_EQ(list.FindItem(find, 4), 0);
    find.param = 103;
    EXPECT_EQ(list.FindItem(find, 3), 3); // wrapping reaches the start itself
    find.param = 999;
    // Unknown data ends the wrapping search after one round.
    EXPECT_EQ(list.FindItem(find, 2), -1);
    find.flags = LVFI_STRING;
    find.text = QStringLiteral("toolpath 2");
    // A string search compares the whole caption but ignores case: "toolpath 2" finds "Toolpath
    // 2".
    EXPECT_EQ(list.FindItem(find), 2);
    find.flags = LVFI_PARTIAL;
    find.text = QStringLiteral("Tool");
    // LVFI_PARTIAL works without LVFI_STRING and matches the beginning of the caption. Every item
    // matches, so the answer is the first one after the start.
    EXPECT_EQ(list.FindItem(find, 1), 2);
}

TEST(ListCtrl, CheckBoxClicksFollowTheSelection)
{
    CListCtrlEx list;
    MakeList(list, 4);
    for (int i : {0, 1, 2})
        list.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
    // The box of a selected item: every selected item takes its new state, the selection stays.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, StateBoxOf(list, 1));
    EXPECT_TRUE(list.GetCheck(0));
    EXPECT_TRUE(list.GetCheck(1));
    EXPECT_TRUE(list.GetCheck(2));
    EXPECT_FALSE(list.GetCheck(3));
    EXPECT_EQ(list.GetSelectedCount(), 3);
    // The box of an item outside the selection: only that one.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, StateBoxOf(list, 3));
    EXPECT_TRUE(list.GetCheck(3));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, StateBoxOf(list, 3));
    EXPECT_FALSE(list.GetCheck(3));
    // The two clicks on item 3 touched neither the ticks nor the selection of the others.
    EXPECT_TRUE(list.GetCheck(0));
    EXPECT_EQ(list.GetSelectedCount(), 3);
    // Space: the focused item's box, and every selected item gets that state.
    list.setFocus();
    list.SetItemState(3, LVIS_FOCUSED, LVIS_FOCUSED);
    // Item 3 has the focus but isn't selected. Its box goes from empty to ticked and the selected
    // items take that state. They were ticked already, so they stay ticked; toggling each one
    // would have cleared them.
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_TRUE(list.GetCheck(3));
    EXPECT_TRUE(list.GetCheck(0));
    list.SetItemState(0, LVIS_FOCUSED, LVIS_FOCUSED);
    // Now the focused box goes from ticked to empty, and items 0 to 2 follow. Item 3 is neither
    // focused nor selected and keeps its tick.
    QTest::keyClick(&list, Qt::Key_Space);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(list.GetCheck(i)) << i;
    EXPECT_TRUE(list.GetCheck(3));
    // A click beside the box selects as usual.
    QRect label;
    list.GetItemRect(3, label, LVIR_LABEL);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, label.center());
    EXPECT_EQ(list.GetSelectedCount(), 1);
    // The click replaced the old selection of three with item 3 alone.
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 3);
}

TEST(ListCtrl, HitTestParts)
{
    CListCtrlEx list;
    MakeList(list, 2);
    utLVHitTestInfo hit;
    hit.pt = StateBoxOf(list, 1);
    EXPECT_EQ(list.SubItemHitTest(hit), 1);
    EXPECT_EQ(hit.flags, LVHT_ONITEMSTATEICON);
    QRect icon;
    list.GetItemRect(0, icon, LVIR_ICON);
    hit.pt = icon.center();
    EXPECT_EQ(list.HitTest(hit), 0);
    EXPECT_EQ(hit.flags, LVHT_ONITEMICON);
    QRect label;
    list.GetItemRect(0, label, LVIR_LABEL);
    // Six pixels into the label is on the text itself, whose width the flags depend on.
    hit.pt = QPoint(label.x() + 6, label.center().y());
    list.HitTest(hit);
    EXPECT_EQ(hit.flags, LVHT_ONITEMLABEL);
    // The column is 280 wide, so x = 270 is still on the item.
    hit.pt = QPoint(270, label.center().y()); // past the text
    list.HitTest(hit);
    EXPECT_EQ(hit.flags, LVHT_ONITEM);
    hit.pt = QPoint(20, 190); // below the items
    EXPECT_EQ(list.HitTest(hit), -1);
    EXPECT_EQ(hit.flags, LVHT_NOWHERE);
}

TEST(ListCtrl, LongCaptionEndsInEllipsis)
{
    CListCtrlEx list;
    MakeList(list, 1);
    list.InsertColumn(1, QString(), LVCFMT_RIGHT, 60);
    list.SetItemText(0, 1, QStringLiteral("a very long second column"));
    // The check box and the icon share these 80 pixels with the text.
    list.SetColumnWidth(0, 80);
    list.SetItemText(0, 0, QStringLiteral("A toolpath with a long name"));
    const QString first = list.GetDrawnText(0, 0);
    EXPECT_TRUE(first.endsWith(QChar(0x2026))) << first.toStdString();
    EXPECT_TRUE(list.GetDrawnText(0, 1).endsWith(QChar(0x2026)));
    list.SetColumnWidth(0, 280);
    // Only the drawn text was cut. The stored caption is whole and comes back when the column is
    // wide enough.
    EXPECT_EQ(list.GetDrawnText(0, 0), QStringLiteral("A toolpath with a long name"));
    EXPECT_EQ(list.GetColumnFormat(1), LVCFMT_RIGHT);
    QCoreApplication::processEvents();
    (void)list.grab(); // paints every part without trouble
}

TEST(ListCtrl, SortKeepsDataAndSelection)
{
    CListCtrlEx list;
    MakeList(list, 4);
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    // The comparison gets the items' data, not their indexes, and puts larger data first: 103,
    // 102, 101, 100. The last argument of SortItems is handed on as the unused third parameter.
    ASSERT_TRUE(
        list.SortItems([](std::uintptr_t a, std::uintptr_t b, std::uintptr_t) { return b < a ? -1 : b > a; }, 0));
    EXPECT_EQ(list.GetItemData(0), 103u);
    EXPECT_EQ(list.GetItemData(3), 100u);
    // The selection belongs to the item and not to the row: data 101 moved from index 1 to 2 and
    // is still selected.
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_EQ(list.GetItemData(2), 101u);
}

TEST(ListCtrl, ToolTipsPerCellAndPerItem)
{
    QWidget top;
    top.resize(320, 220);
    // Declared after top so that it is destroyed first and leaves its parent. In the other order
    // top would delete a child that lives on the stack.
    TipList list;
    list.setParent(&top);
    MakeList(list, 3);
    top.show();
    QApplication::setActiveWindow(&top);
    QCoreApplication::processEvents();
    list.SetPerCellToolTips(true);
    QRect icon0, icon1, label0;
    list.GetItemRect(0, icon0, LVIR_ICON);
    list.GetItemRect(1, icon1, LVIR_ICON);
    list.GetItemRect(0, label0, LVIR_LABEL);

    QTest::mouseMove(list.viewport(), icon0.center());
    EXPECT_EQ(list.GetCurrentToolTipText(), QStringLiteral("tool of 0"));
    // Counts how often a tip was set up, so a move that needs no new tip must leave it unchanged.
    const int arms = list.GetToolTipArmCount();
    QTest::mouseMove(list.viewport(), icon0.center() + QPoint(1, 1)); // same cell and part: nothing changes
    EXPECT_EQ(list.GetToolTipArmCount(), arms);
    QTest::mouseMove(list.viewport(), icon1.center());
    EXPECT_EQ(list.GetCurrentToolTipText(), QStringLiteral("tool of 1"));
    EXPECT_EQ(list.GetToolTipArmCount(), arms + 1);
    QTest::mouseMove(list.viewport(), QPoint(label0.x() + 6, label0.center().y()));
    EXPECT_EQ(list.GetCurrentToolTipText(), QString()); // over the text: no tip

    list.SetPerCellToolTips(false);
    // Taken after the switch to whole-item tips; from here on the per-cell function must not be
    // asked again.
    const int cellAsks = list.cellAsks;
    QTest::mouseMove(list.viewport(), icon1.center());
    EXPECT_EQ(list.GetCurrentToolTipText(), QStringLiteral("item 1"));
    const int itemAsks = list.itemAsks;
    QRect label1;
    list.GetItemRect(1, label1, LVIR_LABEL);
    QTest::mouseMove(list.viewport(), QPoint(label1.x() + 6, label1.center().y())); // same item, other part
    // The item is the same, so its text is kept even though the pointer went from icon to caption.
    EXPECT_EQ(list.itemAsks, itemAsks);
    EXPECT_EQ(list.GetCurrentToolTipText(), QStringLiteral("item 1"));
    EXPECT_EQ(list.cellAsks, cellAsks);
}

TEST(ListCtrl, NoRecordOutlivesTheList)
{
    const int before = CListCtrlEx::LiveRecordCount();
    {
        // The inner block ends the list's life while five records are left, so its destructor has
        // to free them.
        CListCtrlEx list;
        MakeList(list, 6);
        EXPECT_EQ(CListCtrlEx::LiveRecordCount(), before + 6);
        list.DeleteItem(0);
        EXPECT_EQ(CListCtrlEx::LiveRecordCount(), before + 5);
    }
    EXPECT_EQ(CListCtrlEx::LiveRecordCount(), before);
    CListCtrlEx list;
    MakeList(list, 3);
    list.DeleteAllItems();
    // The list itself is still alive here: DeleteAllItems frees the records without waiting for
    // the destructor.
    EXPECT_EQ(CListCtrlEx::LiveRecordCount(), before);
}

TEST(ListCtrl, StateChangesAreReported)
{
    CListCtrlEx list;
    MakeList(list, 3);
    std::vector<std::tuple<int, unsigned, unsigned>> changes;
    // Connected after MakeList, so the insertions aren't recorded. The values are the item, its
    // old state and its new state.
    QObject::connect(&list, &CListCtrlEx::itemStateChanged,
                     [&](int item, unsigned o, unsigned n) { changes.emplace_back(item, o, n); });
    list.SetCheck(2, true);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(std::get<0>(changes[0]), 2);
    // A tick is reported as a change of the state image bits, and exactly once.
    EXPECT_EQ(std::get<2>(changes[0]) & LVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2));
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(std::get<2>(changes[1]) & LVIS_SELECTED, LVIS_SELECTED);
}
