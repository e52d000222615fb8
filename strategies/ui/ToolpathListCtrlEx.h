#pragma once
// The list control of the toolpath lists: one row per toolpath of the manager in list order (the row index is the
// toolpath's list index), its name, the icon of its tool's type and a check box showing whether the toolpath is
// drawn in the 3D view. After a row's own painting a 5 x 5 square right of the check box shows the toolpath's
// simulation colour (when its colour mode is 1; the menu colour otherwise); over the icon the tooltip names the
// tool. Rows are exposed to the accessibility bridge as checkable items named by the toolpath names.

#include "util/ui/CListCtrlEx.h"

class mcToolpath;
class mcToolpathManager;

class CToolListCtrlEx : public CListCtrlEx
{
    Q_OBJECT
public:
    // The icons of the image list, in order: image i + 1 shows tool type i (type 0 icon 280, type 9 icon 352).
    static constexpr int kToolIcons[] = {280, 280, 281, 282, 283, 284, 285, 286, 287, 288, 352, 285};
    // The square's size and its offset right of the row rectangle's left edge.
    static constexpr int kSwatchSize = 5;
    static constexpr int kSwatchOffset = 19;
    // The column's heading: string 247 ("Descrição").
    static constexpr unsigned kColumnString = 247;

    explicit CToolListCtrlEx(mcToolpathManager* manager, QWidget* parent = nullptr);
    ~CToolListCtrlEx() override;

    // The column, the 16 x 16 image list of the tool icons, check boxes and sub-item images, per-cell tooltips.
    void SetUpColumnsAndImages();
    // Makes the one column as wide as the list's client area.
    void FitColumn();
    // Deletes every row and inserts one per toolpath of the manager (name, image, check box = 3D visibility).
    void FillRows();
    // Row `index` takes the toolpath's name, image and check box again.
    void UpdateRow(int index, const mcToolpath* toolpath);
    // The image index of a toolpath's row: its tool's type + 1 (0 without a tool).
    static int ImageOf(const mcToolpath* toolpath);

signals:
    // A double click on a row outside its check box.
    void rowDoubleClicked(int item);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void DrawItem(QPainter* painter, int item, const QRect& rowRect) override;
    QString GetToolTipText(int item, int subItem, unsigned hitFlags, bool* outFlag) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The row's check state as its item's check state, for the accessibility bridge.
    void MirrorCheckState(int item);

    mcToolpathManager* m_manager;
};
