#pragma once
// A task panel: a scrolling column of captioned groups that cannot be collapsed. A group holds link items (an
// icon, and the caption when labels are shown; a click posts the item's id once the click has returned), text
// items, control items that host a window at its own height and the panel's width, and row breaks. A group lays
// its items out one per row, or icons only in rows that hold what the width allows, capped by the group's maximum.
// Everything is drawn by the panel's painter, which a program may replace.

#include "platform/widgets/fwTaskPanelGroupItem.h"
#include "platform/widgets/fwTaskPanelPainter.h"

#include <QMargins>
#include <QPixmap>
#include <QScrollArea>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAbstractButton;
class QLabel;
class fwTaskPanel;

// One item of a group.
class fwTaskPanelItem : public fwTaskPanelGroupItem
{
public:
    enum class Kind
    {
        Link,
        Text,
        Control,
        RowBreak
    };
    Kind GetKind() const { return m_kind; }
    int GetId() const { return m_id; }
    QString GetCaption() const { return m_caption; }
    QString GetTooltip() const { return m_tooltip; }
    // The link button or text label (null for control items and row breaks).
    QWidget* GetWidget() const { return m_widget; }
    QColor GetBackgroundColour() const override;

private:
    friend class fwTaskPanelGroup;
    Kind m_kind = Kind::Link;
    int m_id = 0;
    QString m_caption;
    QString m_tooltip;
    QWidget* m_widget = nullptr;    // owned by the group's widget
    QWidget* m_container = nullptr; // the frame around a hosted window
    int m_height = 0;               // control items: the hosted window's height
    int m_width = 0;                // and its own width (0: the group's)
    const fwTaskPanel* m_panel = nullptr;
};

class fwTaskPanelGroup : public QWidget
{
    Q_OBJECT
public:
    fwTaskPanelGroup(fwTaskPanel* panel, int id, QWidget* parent);
    ~fwTaskPanelGroup() override;

    int GetId() const { return m_id; }
    QString GetCaption() const { return m_caption; }
    void SetCaption(const QString& caption);
    void SetIcon(const QPixmap& icon);
    const QPixmap& GetIcon() const { return m_icon; }
    // A special group has its header drawn highlighted (a hosted form's group).
    void SetSpecial(bool special);
    bool IsSpecial() const { return m_special; }
    void SetIconsOnly(bool iconsOnly);
    bool IsIconsOnly() const { return m_iconsOnly; }
    // The most icons in a row of an icons-only layout; 0 or less: no cap.
    void SetMaxIconsPerRow(int count);
    int GetMaxIconsPerRow() const { return m_maxPerRow; }
    void SetIconSize(const QSize& size);
    QSize GetIconSize() const { return m_iconSize; }
    // Pixels at the right end of the caption that its text keeps clear of (a button placed over the header).
    void SetCaptionReserve(int pixels);
    int GetCaptionReserve() const { return m_captionReserve; }

    // A link item; a null icon draws none. Id 0 is a row break (disabled, without icon).
    fwTaskPanelItem* AddLinkItem(int id, const QString& caption, const QString& tooltip, const QPixmap& icon);
    fwTaskPanelItem* AddTextItem(const QString& text);
    // Hosts `control` `height` high and `width` wide (0, or more than the group: as wide as the group) on a row of
    // its own, without margins (the control becomes a child of the group).
    fwTaskPanelItem* AddControlItem(QWidget* control, int height, int width = 0);
    void RemoveAllItems();
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    fwTaskPanelItem* GetItem(int index) const { return m_items[static_cast<size_t>(index)].get(); }

    // Places the items for `width` and answers the group's height.
    int LayOut(int width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int CaptionHeight() const;

    fwTaskPanel* m_panel;
    int m_id;
    QString m_caption;
    QPixmap m_icon;
    bool m_special = false;
    bool m_iconsOnly = false;
    int m_maxPerRow = 0;
    QSize m_iconSize{16, 16};
    int m_captionReserve = 0;
    std::vector<std::unique_ptr<fwTaskPanelItem>> m_items;
};

class fwTaskPanel : public QScrollArea
{
    Q_OBJECT
public:
    explicit fwTaskPanel(QWidget* parent = nullptr);
    ~fwTaskPanel() override;

    fwTaskPanelGroup* AddGroup(int id, const QString& caption);
    // Removes and deletes the group (its hosted windows are taken out first by their owners).
    bool RemoveGroup(fwTaskPanelGroup* group);
    void RemoveAllGroups();
    bool HasGroup(const fwTaskPanelGroup* group) const;
    int GetGroupCount() const { return static_cast<int>(m_groups.size()); }
    fwTaskPanelGroup* GetGroup(int index) const { return m_groups[static_cast<size_t>(index)]; }
    fwTaskPanelGroup* FindGroup(int id) const;

    // The room around the groups (left, top, right, bottom) and between them.
    void SetMargins(const QMargins& margins, int between);
    QMargins GetMargins() const { return m_margins; }
    int GetGroupSpacing() const { return m_between; }
    // The painter's own margins.
    void SetDefaultMargins();

    // The panel's image manager: pictures by id (item icons, group headers).
    void SetImage(int id, const QPixmap& image);
    QPixmap GetImage(int id) const;
    bool HasImage(int id) const { return m_images.count(id) != 0; }

    // The painter; the panel owns it afterwards (its metrics are refreshed). Null restores the default painter.
    void SetPainter(std::unique_ptr<fwTaskPanelPainter> painter);
    const fwTaskPanelPainter& GetPainter() const { return *m_painter; }
    fwTaskPanelPainter& GetPainter() { return *m_painter; }
    // Refreshes the painter's metrics and draws everything again.
    void RefreshTheme();

    // Heard with an item's id after a click on it has returned.
    void SetClickHandler(std::function<void(int id)> handler) { m_clickHandler = std::move(handler); }
    // A queue of the program's own that takes the item's id at the click (true: queued), so that the command
    // keeps its place among the other commands posted to that queue; the click handler is not used then.
    void SetClickQueue(std::function<bool(int id)> queue) { m_clickQueue = std::move(queue); }
    // Queues the item's click (what a click on a link does).
    void PostClick(int id);

    // Places the groups again.
    void Reposition();
    // The width the groups have inside the margins.
    int GetGroupWidth() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Content;
    Content* m_content;
    std::vector<fwTaskPanelGroup*> m_groups;
    std::unique_ptr<fwTaskPanelPainter> m_painter;
    std::map<int, QPixmap> m_images;
    QMargins m_margins{12, 12, 12, 12};
    int m_between = 15;
    std::function<void(int)> m_clickHandler;
    std::function<bool(int)> m_clickQueue;
};
