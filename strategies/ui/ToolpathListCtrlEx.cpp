/*
 * Fills and paints a one-column list from the toolpath manager. Rows store only name, icon and
 * check state; the colour square and the tooltip fetch the toolpath by row index each time, so the
 * rows must be refilled when the manager's order changes. Each check state is held twice, in the
 * list's own state and in the Qt item, and MirrorCheckState copies the first to the second.
 */
#include "strategies/ui/ToolpathListCtrlEx.h"

#include "machining/mcTool.h"
#include "machining/mcToolpath.h"
#include "machining/mcToolpathManager.h"
#include "resources/kfxStringTable.h"
#include "util/ui/utBitmapResource.h"
#include "util/ui/utQColor.h"

#include <QPainter>
#include <QApplication>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QStyledItemDelegate>

namespace {

// The list paints and toggles its check boxes itself: the item views' own check handling stays out.
class NoToggleDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // MirrorCheckState marks rows as user checkable, and Qt's standard delegate would then toggle
    // the item's check state on a click, apart from the list's own.
    bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex&) override
    {
        return false;
    }
};

QPixmap ToolIcon(int id)
{
    const QImage image = utLoadBitmapResource(unsigned(id));
    if (!image.isNull())
        return QPixmap::fromImage(image.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    // A missing bitmap still fills its place, otherwise the later icons would shift by one.
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    return blank;
}

} // namespace

CToolListCtrlEx::CToolListCtrlEx(mcToolpathManager* manager, QWidget* parent) : CListCtrlEx(parent), m_manager(manager)
{
    setItemDelegate(new NoToggleDelegate(this));
    connect(this, &CListCtrlEx::itemStateChanged, this, [this](int item, unsigned, unsigned) { MirrorCheckState(item); });
}

CToolListCtrlEx::~CToolListCtrlEx()
{
    // The base list's last state changes must not reach this part once it is gone.
    disconnect(this, nullptr, this, nullptr);
}

void CToolListCtrlEx::SetUpColumnsAndImages()
{
    // A second call finds the column and adds no other.
    if (GetColumnCount() == 0)
        InsertColumn(0, kfxLoadString(kColumnString), LVCFMT_LEFT, viewport()->width());
    QList<QPixmap> images;
    for (int id : kToolIcons)
        images.append(ToolIcon(id));
    SetImageList(images, LVSIL_SMALL);
    SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_SUBITEMIMAGES, LVS_EX_CHECKBOXES | LVS_EX_SUBITEMIMAGES);
    SetPerCellToolTips(true);
    EnableToolTips(true);
    FitColumn();
}

void CToolListCtrlEx::FitColumn()
{
    // A resize can arrive before the column has been inserted.
    if (GetColumnCount() > 0)
        SetColumnWidth(0, viewport()->width());
}

int CToolListCtrlEx::ImageOf(const mcToolpath* toolpath)
{
    const mcTool* tool = toolpath ? toolpath->GetTool() : nullptr;
    // Type 3 gives image 4, which is icon 283. The table has 12 entries, so types 0 to 10 have an
    // image; a new type needs a new entry.
    return tool ? int(tool->GetType()) + 1 : 0;
}

void CToolListCtrlEx::FillRows()
{
    // Comes before the manager test, so a list without a manager ends up empty.
    DeleteAllItems();
    if (!m_manager)
        return;
    for (int i = 0; i < m_manager->GetCount(); ++i) {
        const mcToolpath* t = m_manager->GetToolpath(i);
        const int row = InsertItem(i, t->GetName(), ImageOf(t));
        SetCheck(row, t->IsVisible());
        MirrorCheckState(row);
    }
}

void CToolListCtrlEx::UpdateRow(int index, const mcToolpath* toolpath)
{
    if (!toolpath || index < 0 || index >= GetItemCount())
        return;
    utLVItem item;
    // Limits SetItem to text and image; the check box is set separately below.
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.item = index;
    item.text = toolpath->GetName();
    item.image = ImageOf(toolpath);
    SetItem(item);
    SetCheck(index, toolpath->IsVisible());
    MirrorCheckState(index);
}

void CToolListCtrlEx::MirrorCheckState(int item)
{
    QTreeWidgetItem* r = topLevelItem(item);
    if (!r)
        return;
    r->setFlags(r->flags() | Qt::ItemIsUserCheckable);
    const Qt::CheckState state = GetCheck(item) ? Qt::Checked : Qt::Unchecked;
    // An item with no check state yet reads as 0, the same number as Qt::Unchecked. Without the
    // isValid test an unticked new row would never get the role. Equal values are not written
    // again.
    if (r->data(0, Qt::CheckStateRole).toInt() != int(state) || !r->data(0, Qt::CheckStateRole).isValid())
        r->setData(0, Qt::CheckStateRole, int(state));
}

void CToolListCtrlEx::DrawItem(QPainter* painter, int item, const QRect& rowRect)
{
    // The base class paints first, or it would cover the square.
    CListCtrlEx::DrawItem(painter, item, rowRect);
    const mcToolpath* t = m_manager && item >= 0 ? m_manager->GetToolpath(item) : nullptr;
    if (!t)
        return;
    // For a row at left 0 and top 20 the square covers x 19 to 23 and y 20 to 24.
    const QRect swatch(rowRect.left() + kSwatchOffset, rowRect.top(), kSwatchSize, kSwatchSize);
    const QColor colour = t->GetSimulationColourMode() == 1 ? utToQColor(t->GetSimulationColour())
                                                             : QApplication::palette().color(QPalette::Window);
    painter->fillRect(swatch, colour);
}

QString CToolListCtrlEx::GetToolTipText(int item, int, unsigned hitFlags, bool*)
{
    // Compared as a whole value, so a hit on the text or the check box gives no tool name.
    if (hitFlags != LVHT_ONITEMICON || !m_manager)
        return QString();
    const mcToolpath* t = m_manager->GetToolpath(item);
    return t && t->GetTool() ? t->GetTool()->GetName() : QString();
}

void CToolListCtrlEx::mouseDoubleClickEvent(QMouseEvent* event)
{
    utLVHitTestInfo hit;
    hit.pt = event->position().toPoint();
    HitTest(hit);
    // Worked out before the base class handles the event, which might change the rows; the signal
    // goes out after it, so a slot sees the selection as the base class left it.
    const bool onRow = event->button() == Qt::LeftButton && hit.item >= 0 && hit.flags != LVHT_ONITEMSTATEICON;
    CListCtrlEx::mouseDoubleClickEvent(event);
    if (onRow)
        emit rowDoubleClicked(hit.item);
}

void CToolListCtrlEx::resizeEvent(QResizeEvent* event)
{
    CListCtrlEx::resizeEvent(event);
    FitColumn();
}
