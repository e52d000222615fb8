/*
 * Stacks groups of links, texts and hosted windows in a scrolling column and computes their
 * geometry by hand, without Qt layouts. Adding or removing items or groups ends in the panel's
 * Reposition, which asks each group's LayOut for its height and sizes the scrolled content to the
 * sum. Groups and content take sizes and drawing from the panel's painter, so the groups have to
 * go before it does. Link clicks reach PostClick, which gives the id to the program's queue or
 * defers it to the click handler.
 */
#include "platform/widgets/fwTaskPanel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QToolButton>

#include <algorithm>

namespace {

// Groups and hosted forms are panels to assistive tools. Scroll areas (the panel and every other QScrollArea of
// the program) are described as plain widgets rather than as Qt's scroll area, whose children are counted from
// one list and handed out from another without a bounds check: a screen reader asking for a child the area has
// just lost (a tall form closed, its pinned buttons and the scroll bar went) read past that list's end and ended
// the program.
QAccessibleInterface* PanelAccessibility(const QString& className, QObject* object)
{
    // Qt asks with the object's class name and then with those of its base classes, so fwTaskPanel
    // is matched below as a QScrollArea. A null answer lets Qt go on looking.
    if (className == QLatin1String("fwTaskPanelGroup") || className == QLatin1String("fwTaskPanelHost"))
        if (auto* widget = qobject_cast<QWidget*>(object))
            return new QAccessibleWidget(widget, QAccessible::Grouping);
    if (className == QLatin1String("QScrollArea"))
        if (auto* widget = qobject_cast<QWidget*>(object))
            return new QAccessibleWidget(widget, QAccessible::Client);
    return nullptr;
}

void InstallAccessibility()
{
    // Both the group and the panel constructor come here; the static initialiser runs once, so the
    // factory is not installed again.
    static const bool installed = [] {
        QAccessible::installFactory(PanelAccessibility);
        return true;
    }();
    (void)installed;
}

} // namespace

// The frame that hosts a window in a control item.
class fwTaskPanelHost : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
};

class fwTaskPanel::Content : public QWidget
{
public:
    explicit Content(fwTaskPanel* panel) : QWidget(nullptr), m_panel(panel) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // rect() is the whole scrolled content rather than the visible part, so a gradient spans
        // the full column and moves with the scrolling.
        m_panel->GetPainter().DrawPanelBackground(painter, rect(), *m_panel);
    }

private:
    fwTaskPanel* m_panel;
};

QColor fwTaskPanelItem::GetBackgroundColour() const
{
    // An item made by a group has its panel set and follows the painter's face colour; a colour
    // given to SetBackgroundColour counts only for an item without a panel.
    return m_panel ? m_panel->GetPainter().GetFaceColour() : fwTaskPanelGroupItem::GetBackgroundColour();
}

fwTaskPanelGroup::fwTaskPanelGroup(fwTaskPanel* panel, int id, QWidget* parent)
    : QWidget(parent), m_panel(panel), m_id(id)
{
    InstallAccessibility();
}

fwTaskPanelGroup::~fwTaskPanelGroup()
{
    // Hosted windows have to be let go here, since the QWidget destructor would delete them along
    // with their frames.
    RemoveAllItems();
}

void fwTaskPanelGroup::SetCaption(const QString& caption)
{
    m_caption = caption;
    setAccessibleName(caption);
    // A hosted form is the panel of its group, named by the caption.
    for (const auto& item : m_items)
        if (item->m_container)
            item->m_container->setAccessibleName(caption);
    update();
}

void fwTaskPanelGroup::SetIcon(const QPixmap& icon)
{
    m_icon = icon;
    update();
}

void fwTaskPanelGroup::SetSpecial(bool special)
{
    m_special = special;
    update();
}

void fwTaskPanelGroup::SetIconsOnly(bool iconsOnly)
{
    m_iconsOnly = iconsOnly;
    // The cast is null for text labels and for items without a widget, so only link buttons
    // change.
    for (const auto& item : m_items)
        if (auto* button = qobject_cast<QToolButton*>(item->m_widget))
            button->setToolButtonStyle(iconsOnly ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    m_panel->Reposition();
}

void fwTaskPanelGroup::SetMaxIconsPerRow(int count)
{
    m_maxPerRow = count;
    m_panel->Reposition();
}

void fwTaskPanelGroup::SetIconSize(const QSize& size)
{
    m_iconSize = size;
    for (const auto& item : m_items)
        if (auto* button = qobject_cast<QToolButton*>(item->m_widget))
            button->setIconSize(size);
}

void fwTaskPanelGroup::SetCaptionReserve(int pixels)
{
    m_captionReserve = std::max(0, pixels);
    update();
}

fwTaskPanelItem* fwTaskPanelGroup::AddLinkItem(int id, const QString& caption, const QString& tooltip,
                                               const QPixmap& icon)
{
    auto item = std::make_unique<fwTaskPanelItem>();
    item->m_panel = m_panel;
    item->m_id = id;
    item->m_caption = caption;
    item->m_tooltip = tooltip;
    // A row break gets no widget, so code that walks the items must allow for a null m_widget.
    if (id == 0) {
        item->m_kind = fwTaskPanelItem::Kind::RowBreak;
    } else {
        auto* button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setIconSize(m_iconSize);
        if (!icon.isNull())
            button->setIcon(QIcon(icon));
        button->setText(caption);
        button->setToolTip(tooltip);
        button->setAccessibleName(caption);
        button->setAccessibleDescription(tooltip);
        button->setToolButtonStyle(m_iconsOnly ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        button->setCursor(Qt::PointingHandCursor);
        QObject::connect(button, &QToolButton::clicked, this, [panel = m_panel, id] { panel->PostClick(id); });
        button->show();
        item->m_widget = button;
    }
    m_items.push_back(std::move(item));
    m_panel->Reposition();
    // The item sits behind a unique_ptr, so this pointer survives growth of m_items and is valid
    // until RemoveAllItems.
    return m_items.back().get();
}

fwTaskPanelItem* fwTaskPanelGroup::AddTextItem(const QString& text)
{
    auto item = std::make_unique<fwTaskPanelItem>();
    item->m_panel = m_panel;
    item->m_kind = fwTaskPanelItem::Kind::Text;
    item->m_caption = text;
    auto* label = new QLabel(text, this);
    // Word wrap makes the label's height depend on its width, which is why LayOut asks it for
    // heightForWidth.
    label->setWordWrap(true);
    label->setAccessibleName(text);
    label->show();
    item->m_widget = label;
    m_items.push_back(std::move(item));
    m_panel->Reposition();
    return m_items.back().get();
}

fwTaskPanelItem* fwTaskPanelGroup::AddControlItem(QWidget* control, int height, int width)
{
    auto item = std::make_unique<fwTaskPanelItem>();
    item->m_panel = m_panel;
    item->m_kind = fwTaskPanelItem::Kind::Control;
    item->m_height = height;
    item->m_width = width;
    auto* host = new fwTaskPanelHost(this);
    host->setAccessibleName(m_caption);
    if (control) {
        control->setParent(host);
        control->move(0, 0);
        // setParent hides a widget, so it has to be shown again under its new parent.
        control->show();
    }
    host->show();
    item->m_container = host;
    // The item holds the control weakly while the frame is its Qt parent. A null control leaves an
    // empty frame of the given height.
    item->SetControl(control);
    m_items.push_back(std::move(item));
    m_panel->Reposition();
    return m_items.back().get();
}

void fwTaskPanelGroup::RemoveAllItems()
{
    for (const auto& item : m_items) {
        // A hosted window belongs to whoever gave it: it leaves the group before the frame goes.
        if (QWidget* control = item->GetControl())
            if (control->parent() == item->m_container) {
                // A window still in the frame would be deleted with it; one that its owner has
                // already moved to another parent is left as it is.
                control->hide();
                control->setParent(nullptr);
            }
        delete item->m_widget;
        delete item->m_container;
    }
    // The items point at deleted widgets by now, so they must be gone before Reposition can let
    // LayOut walk the list.
    m_items.clear();
    m_panel->Reposition();
}

int fwTaskPanelGroup::CaptionHeight() const
{
    return m_panel->GetPainter().GetCaptionHeight(*this);
}

// Walks the items once with a running y that starts below the caption. Example with the default
// painter, icons only, 16-pixel icons and a width of 200: the inner width is 184 and a cell 22, so
// 8 icons fit a row. Ten icons start at y 31, the ninth opens a second row at 53, and the height
// is 75 plus the bottom margin of 6, so 81. An empty group is as high as its caption.
int fwTaskPanelGroup::LayOut(int width)
{
    const QMargins inner = m_panel->GetPainter().GetGroupInnerMargins();
    int y = CaptionHeight();
    const int innerWidth = std::max(1, width - inner.left() - inner.right());
    const int cell = m_iconSize.width() + 6;
    // At least one column, so that a very narrow panel still places one icon per row.
    int perRow = std::max(1, innerWidth / cell);
    if (m_maxPerRow > 0)
        perRow = std::min(perRow, m_maxPerRow);
    int column = 0;
    int rowHeight = 0;
    bool any = false;
    // Closes an open row of icons. Without one it adds nothing, so repeated row breaks leave no
    // blank rows and other items can call it freely.
    auto endRow = [&] {
        if (column > 0 || rowHeight > 0)
            y += rowHeight;
        column = 0;
        rowHeight = 0;
    };
    for (const auto& item : m_items) {
        switch (item->m_kind) {
        case fwTaskPanelItem::Kind::RowBreak:
            // With labels shown each link has a row of its own already, so a break matters only
            // among icons.
            if (m_iconsOnly)
                endRow();
            break;
        case fwTaskPanelItem::Kind::Control: {
            endRow();
            if (!any)
                y = CaptionHeight();
            // A hosted window fills the group without margins.
            const int itemWidth = item->m_width > 0 ? std::min(item->m_width, width) : width;
            item->m_container->setGeometry(0, y, itemWidth, item->m_height);
            // The owner may have destroyed the window; its frame then keeps the place and height.
            if (QWidget* control = item->GetControl())
                control->setGeometry(0, 0, itemWidth, item->m_height);
            y += item->m_height;
            any = true;
            break;
        }
        case fwTaskPanelItem::Kind::Text:
        case fwTaskPanelItem::Kind::Link: {
            QWidget* w = item->m_widget;
            // Only a text or link that comes first gets the top margin; after a control it starts
            // directly beneath.
            if (!any && y == CaptionHeight())
                y += inner.top();
            if (item->m_kind == fwTaskPanelItem::Kind::Link && m_iconsOnly) {
                if (column >= perRow)
                    endRow();
                const QSize size(cell, m_iconSize.height() + 6);
                w->setGeometry(inner.left() + column * cell, y, size.width(), size.height());
                rowHeight = std::max(rowHeight, size.height());
                ++column;
            } else {
                endRow();
                const int h = item->m_kind == fwTaskPanelItem::Kind::Text
                                  ? static_cast<QLabel*>(w)->heightForWidth(innerWidth)
                                  : std::max(m_iconSize.height() + 6, w->sizeHint().height());
                // The row is never lower than one line of the widget's font, and 2 pixels separate
                // it from the next.
                w->setGeometry(inner.left(), y, innerWidth, std::max(h, w->fontMetrics().height()));
                y += std::max(h, w->fontMetrics().height()) + 2;
            }
            any = true;
            break;
        }
        }
    }
    endRow();
    const bool onlyControls = std::all_of(m_items.begin(), m_items.end(), [](const auto& item) {
        return item->m_kind == fwTaskPanelItem::Kind::Control;
    });
    // Hosted windows reach the group's lower edge, so the bottom margin is left out when there is
    // nothing but controls.
    if (any && !onlyControls)
        y += inner.bottom();
    return y;
}

void fwTaskPanelGroup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const fwTaskPanelPainter& look = m_panel->GetPainter();
    const int caption = CaptionHeight();
    // With a caption height of 0 no header is drawn and the face covers the whole group.
    if (caption > 0)
        look.DrawGroupCaption(painter, QRect(0, 0, width(), caption), *this);
    look.DrawGroupFace(painter, QRect(0, caption, width(), height() - caption), *this);
}

fwTaskPanel::fwTaskPanel(QWidget* parent)
    : QScrollArea(parent), m_content(new Content(this)), m_painter(std::make_unique<fwTaskPanelPainter>())
{
    InstallAccessibility();
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(m_content);
    // Reposition sets the content's size itself, so the scroll area must not stretch it to the
    // viewport.
    setWidgetResizable(false);
}

fwTaskPanel::~fwTaskPanel()
{
    // Groups are children of the content, which the base class would delete only after m_painter
    // and m_groups are gone; a group's destructor still calls Reposition and needs both.
    RemoveAllGroups();
}

fwTaskPanelGroup* fwTaskPanel::AddGroup(int id, const QString& caption)
{
    auto* group = new fwTaskPanelGroup(this, id, m_content);
    group->SetCaption(caption);
    group->show();
    m_groups.push_back(group);
    Reposition();
    return group;
}

bool fwTaskPanel::RemoveGroup(fwTaskPanelGroup* group)
{
    auto it = std::find(m_groups.begin(), m_groups.end(), group);
    if (it == m_groups.end())
        return false;
    // Off the list before the delete: the group's destructor calls Reposition, which would
    // otherwise lay out a half-destroyed group. A null or foreign pointer never gets this far.
    m_groups.erase(it);
    delete group;
    Reposition();
    return true;
}

void fwTaskPanel::RemoveAllGroups()
{
    std::vector<fwTaskPanelGroup*> groups;
    // The list is emptied first for the same reason as in RemoveGroup: each destructor calls
    // Reposition, which must not meet groups already deleted.
    groups.swap(m_groups);
    for (fwTaskPanelGroup* group : groups)
        delete group;
    Reposition();
}

bool fwTaskPanel::HasGroup(const fwTaskPanelGroup* group) const
{
    return std::find(m_groups.begin(), m_groups.end(), group) != m_groups.end();
}

fwTaskPanelGroup* fwTaskPanel::FindGroup(int id) const
{
    // Ids are not checked for duplicates when groups are added; the earliest group with the id
    // wins.
    for (fwTaskPanelGroup* group : m_groups)
        if (group->GetId() == id)
            return group;
    return nullptr;
}

void fwTaskPanel::SetMargins(const QMargins& margins, int between)
{
    m_margins = margins;
    m_between = between;
    Reposition();
}

void fwTaskPanel::SetDefaultMargins()
{
    SetMargins(m_painter->GetDefaultPanelMargins(), m_painter->GetDefaultGroupSpacing());
}

void fwTaskPanel::SetImage(int id, const QPixmap& image)
{
    // Items and groups hold their own pixmaps, so a replaced picture does not change those already
    // shown.
    m_images[id] = image;
}

QPixmap fwTaskPanel::GetImage(int id) const
{
    const auto it = m_images.find(id);
    return it != m_images.end() ? it->second : QPixmap();
}

void fwTaskPanel::SetPainter(std::unique_ptr<fwTaskPanelPainter> painter)
{
    // The panel always has a painter, which GetPainter relies on when it dereferences. Margins set
    // earlier stay until SetDefaultMargins takes over those of the new painter.
    m_painter = painter ? std::move(painter) : std::make_unique<fwTaskPanelPainter>();
    RefreshTheme();
}

void fwTaskPanel::RefreshTheme()
{
    // The order counts: metrics first, since the layout reads them. The updates follow because a
    // change of colour alone moves nothing and would not cause a repaint.
    m_painter->RefreshMetrics();
    Reposition();
    m_content->update();
    for (fwTaskPanelGroup* group : m_groups)
        group->update();
}

// Offers the id to the program's queue first; without a queue, or when it answers false, the click
// handler gets it from the event loop. Calling the handler directly would let a command that
// removes the group delete the button while it is still inside its clicked signal.
void fwTaskPanel::PostClick(int id)
{
    // The command runs once the click handling has returned.
    if (m_clickQueue && m_clickQueue(id))
        return;
    QPointer<fwTaskPanel> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, id] {
            // The handler is looked up on delivery, so one set or cleared after the click already
            // counts.
            if (self && self->m_clickHandler)
                self->m_clickHandler(id);
        },
        Qt::QueuedConnection);
}

int fwTaskPanel::GetGroupWidth() const
{
    // A viewport 224 wide with margins of 12 gives 200; a viewport narrower than its margins gives
    // 1.
    return std::max(1, viewport()->width() - m_margins.left() - m_margins.right());
}

// Lays out and stacks the groups from the top. With the default margins and spacing, groups 81 and
// 325 high sit at y 12 and 108, and the content becomes 445 high. It is never lower than the
// viewport, so the background fills the panel under a short column.
void fwTaskPanel::Reposition()
{
    const int width = GetGroupWidth();
    int y = m_margins.top();
    for (size_t i = 0; i < m_groups.size(); ++i) {
        if (i > 0)
            y += m_between;
        const int h = m_groups[i]->LayOut(width);
        m_groups[i]->setGeometry(m_margins.left(), y, width, h);
        y += h;
    }
    y += m_margins.bottom();
    m_content->resize(viewport()->width(), std::max(y, viewport()->height()));
}

void fwTaskPanel::resizeEvent(QResizeEvent* event)
{
    // A vertical scroll bar that appears or goes changes the viewport's width and leads here too,
    // so the groups are fitted to the new width.
    QScrollArea::resizeEvent(event);
    Reposition();
}

#include "fwTaskPanel.moc"
