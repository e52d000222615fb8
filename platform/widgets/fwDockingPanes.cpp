/*
 * Manages a main window's docking panes and the two edge bars that stand in for collapsed ones.
 * The manager's calls that change a pane's state end in SetState, which stores the state, shows or
 * hides the pane, rebuilds the edge bars and signals a change. ApplyOptions turns a pane's options
 * into dock features and a caption widget of our own, which paints through the manager's theme
 * while the pane floats. SaveState and RestoreState share one binary record format and must be
 * changed together.
 */
#include "platform/widgets/fwDockingPanes.h"

#include <QCloseEvent>
#include <QDataStream>
#include <QHBoxLayout>
#include <QIODevice>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// Leads the saved bytes; RestoreState refuses bytes that start with another value, so a change of
// the record format needs a new one here.
constexpr quint32 kLayoutMagic = 0x4B504C32; // "KPL2"

// The button of a collapsed pane: its title written upwards along the frame's edge.
class EdgeButton : public QToolButton
{
public:
    using QToolButton::QToolButton;

    QSize sizeHint() const override
    {
        const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
        // Width and height change places because the text stands upright: a title 80 wide and 15
        // high asks for a button 25 wide and 96 high.
        return QSize(text.height() + 10, text.width() + 16);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        // The style draws just the button's frame and background; with the text left in, the title
        // would also appear horizontally.
        option.text.clear();
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
        // After the turn the painter's x axis runs up the button, and the shift puts the origin at
        // the bottom left corner. A rectangle of height() by width() then covers the button
        // exactly.
        painter.rotate(-90);
        painter.translate(-height(), 0);
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(QRect(0, 0, height(), width()), Qt::AlignCenter, text());
    }
};

// The title of a pane without caption: nothing, no room.
class EmptyTitle : public QWidget
{
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return QSize(0, 0); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }
};

// The caption of a pane: its title and only the buttons its options allow (float, close).
class PaneCaption : public QWidget
{
public:
    // The buttons are chosen once, here, so changed options need a new caption, which ApplyOptions
    // builds.
    PaneCaption(fwDockingPane* pane, const fwPaneOptions& options) : QWidget(pane), m_pane(pane)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(4, 1, 1, 1);
        layout->setSpacing(1);
        auto* title = new QLabel(pane->windowTitle(), this);
        title->setAccessibleName(pane->windowTitle());
        layout->addWidget(title, 1);
        m_title = title;
        auto addButton = [&](QStyle::StandardPixmap icon, const QString& name, auto slot) {
            auto* button = new QToolButton(this);
            button->setAutoRaise(true);
            button->setIcon(style()->standardIcon(icon, nullptr, this));
            button->setIconSize(QSize(10, 10));
            button->setAccessibleName(name);
            button->setToolTip(name);
            connect(button, &QToolButton::clicked, pane, slot);
            layout->addWidget(button);
        };
        if (options.floatable)
            addButton(QStyle::SP_TitleBarNormalButton, QStringLiteral("Flutuar"),
                      [pane] { pane->setFloating(!pane->isFloating()); });
        // The close event that this sends is caught by PaneEvents, which is how the manager learns
        // that the pane is now closed.
        if (options.closable)
            addButton(QStyle::SP_TitleBarCloseButton, QStringLiteral("Fechar"), [pane] { pane->close(); });
    }

    QSize sizeHint() const override
    {
        QSize size = QWidget::sizeHint();
        // The larger height wins, so the theme's bar fits without cutting off the buttons.
        if (const fwDockingPaneTheme* theme = Themed())
            size.setHeight(std::max(size.height(), theme->GetFloatingCaptionHeight(font())));
        return size;
    }

protected:
    // The theme while the pane floats.
    const fwDockingPaneTheme* Themed() const
    {
        const fwDockingPane* pane = m_pane;
        return pane && pane->isFloating() ? pane->GetTheme() : nullptr;
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const fwDockingPaneTheme* theme = Themed();
        // The theme writes the title itself, so the label is hidden meanwhile to keep it from
        // showing twice.
        m_title->setVisible(!theme);
        if (!theme) {
            painter.fillRect(rect(), palette().color(QPalette::Button));
            return;
        }
        const bool active = m_pane->isActiveWindow();
        theme->DrawFloatingCaption(painter, rect(), m_pane->windowTitle(), font(), active, true);
    }

private:
    QPointer<fwDockingPane> m_pane;
    QLabel* m_title = nullptr;
};

// Reports a pane's close events to a callback. It is a child of the pane it watches, so it lives
// as long as the pane and needs no other owner.
class PaneEvents : public QObject
{
public:
    PaneEvents(fwDockingPane* pane, std::function<void()> closed) : QObject(pane), m_closed(std::move(closed))
    {
        pane->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Close && event->spontaneous() == false && m_closed)
            m_closed();
        // False lets the event go on to the pane, which still does its own closing after the
        // callback.
        return false;
    }

private:
    std::function<void()> m_closed;
};

} // namespace

fwDockingPane::fwDockingPane(int id, const QString& title, QWidget* parent) : QDockWidget(title, parent), m_id(id)
{
    // The name comes from the id, not the title: pane 7 is "pane7".
    setObjectName(QStringLiteral("pane%1").arg(id));
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    // Panes are windows of their own to assistive tools, named by their titles.
    setAccessibleName(title);
}

fwDockingPaneManager::fwDockingPaneManager(QMainWindow* frame) : QObject(frame), m_frame(frame)
{
    for (QToolBar** bar : {&m_leftBar, &m_rightBar}) {
        *bar = new QToolBar(frame);
        (*bar)->setMovable(false);
        (*bar)->setFloatable(false);
        (*bar)->setOrientation(Qt::Vertical);
        (*bar)->setContextMenuPolicy(Qt::PreventContextMenu);
        (*bar)->hide();
    }
    // The button that Qt shows when a bar's items do not fit is found by Qt's internal name; where
    // no such child exists, the accessible name is simply not set.
    for (QToolBar* bar : {m_leftBar, m_rightBar})
        if (auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
            more->setAccessibleName(QStringLiteral("Mais painéis"));
    m_leftBar->setObjectName(QStringLiteral("leftPaneEdge"));
    m_leftBar->setAccessibleName(QStringLiteral("Painéis recolhidos à esquerda"));
    m_rightBar->setObjectName(QStringLiteral("rightPaneEdge"));
    m_rightBar->setAccessibleName(QStringLiteral("Painéis recolhidos à direita"));
    frame->addToolBar(Qt::LeftToolBarArea, m_leftBar);
    frame->addToolBar(Qt::RightToolBarArea, m_rightBar);
}

fwDockingPaneManager::~fwDockingPaneManager()
{
    // The panes may outlive the manager among the frame's children; they keep no pointer to its theme.
    for (const auto& [id, pane] : m_panes)
        pane->m_theme = nullptr;
}

fwDockingPane* fwDockingPaneManager::CreatePane(int id, const QString& title, Qt::DockWidgetArea side, int width,
                                                const fwPaneOptions& options)
{
    // An id names one pane: a second request for it gets null and leaves the existing pane as it
    // is.
    if (FindPane(id))
        return nullptr;
    auto* pane = new fwDockingPane(id, title, m_frame);
    pane->m_width = width;
    pane->m_options = options;
    pane->m_theme = m_theme.get();
    // Equal minimum and maximum fix the width, so the user cannot drag it.
    pane->setMinimumWidth(width);
    pane->setMaximumWidth(width);
    m_panes[id] = pane;
    new PaneEvents(pane, [this, pane] {
        // ClosePane and HidePane store their state before hiding, so a pane they have handled is
        // no longer Open here. While RestoreState moves panes the callback stays quiet, because
        // the saved states are set afterwards.
        if (!m_restoring && pane->m_state == fwPaneState::Open)
            SetState(pane, fwPaneState::Closed);
    });
    // A pane that floats or docks changes its caption's look and height.
    connect(pane, &QDockWidget::topLevelChanged, this, [pane] {
        if (pane->m_emptyTitle) {
            pane->m_emptyTitle->updateGeometry();
            pane->m_emptyTitle->update();
        }
    });
    connect(pane, &QDockWidget::visibilityChanged, this, [this, pane](bool visible) {
        // The request is repeated at each showing until it yields a window; after a null answer
        // the pane stays empty and asks again next time.
        if (visible && !pane->widget() && m_request)
            if (QWidget* window = m_request(pane->m_id))
                pane->setWidget(window);
    });
    ApplyOptions(pane);
    // A side other than right counts as left.
    m_frame->addDockWidget(side == Qt::RightDockWidgetArea ? Qt::RightDockWidgetArea : Qt::LeftDockWidgetArea, pane);
    pane->hide();
    // A new pane's state starts as Closed, so this signals paneStateChanged for it, by which time
    // FindPane already knows it.
    SetState(pane, fwPaneState::Open);
    return pane;
}

fwDockingPane* fwDockingPaneManager::FindPane(int id) const
{
    const auto it = m_panes.find(id);
    return it != m_panes.end() ? it->second : nullptr;
}

fwPaneState fwDockingPaneManager::GetState(int id) const
{
    const fwDockingPane* pane = FindPane(id);
    // An unknown id reads as Closed, so a caller that must tell the two apart needs FindPane.
    return pane ? pane->m_state : fwPaneState::Closed;
}

bool fwDockingPaneManager::ShowPane(int id)
{
    fwDockingPane* pane = FindPane(id);
    if (!pane)
        return false;
    // For a pane that is already open no change is signalled, but it is still raised.
    SetState(pane, fwPaneState::Open);
    pane->raise();
    return true;
}

bool fwDockingPaneManager::HidePane(int id)
{
    fwDockingPane* pane = FindPane(id);
    // A closed pane is refused, so hiding cannot give it an edge button; one that is already
    // hidden counts as success.
    if (!pane || pane->m_state == fwPaneState::Closed)
        return false;
    SetState(pane, fwPaneState::Hidden);
    return true;
}

bool fwDockingPaneManager::ClosePane(int id)
{
    fwDockingPane* pane = FindPane(id);
    if (!pane)
        return false;
    SetState(pane, fwPaneState::Closed);
    return true;
}

void fwDockingPaneManager::SetOptions(int id, const fwPaneOptions& options)
{
    if (fwDockingPane* pane = FindPane(id)) {
        pane->m_options = options;
        ApplyOptions(pane);
    }
}

int fwDockingPaneTheme::GetFloatingCaptionHeight(const QFont& font) const
{
    // The bar is the font's line height plus 6 pixels: a font 16 high gives 22.
    return QFontMetrics(font).height() + 6;
}

void fwDockingPaneManager::SetTheme(std::unique_ptr<fwDockingPaneTheme> theme)
{
    // The assignment deletes the old theme, so each pane must get the new pointer before it paints
    // again. Calling update() merely queues a repaint, which comes after the loop.
    m_theme = std::move(theme);
    for (const auto& [id, pane] : m_panes) {
        pane->m_theme = m_theme.get();
        if (pane->m_emptyTitle)
            pane->m_emptyTitle->update();
    }
}

void fwDockingPaneManager::ApplyOptions(fwDockingPane* pane)
{
    QDockWidget::DockWidgetFeatures features = QDockWidget::DockWidgetMovable;
    if (pane->m_options.closable)
        features |= QDockWidget::DockWidgetClosable;
    // A pane that floats when the option is withdrawn is docked first, or it would stay afloat
    // without the right to.
    if (pane->m_options.floatable)
        features |= QDockWidget::DockWidgetFloatable;
    else if (pane->isFloating())
        pane->setFloating(false);
    pane->setFeatures(features);
    // The caption is our own, with no button that the options forbid.
    QWidget* previous = pane->m_emptyTitle;
    // Even a pane without caption gets a title widget, since a null one would bring back Qt's own
    // title bar.
    pane->m_emptyTitle =
        pane->m_options.caption ? static_cast<QWidget*>(new PaneCaption(pane, pane->m_options)) : new EmptyTitle(pane);
    pane->setTitleBarWidget(pane->m_emptyTitle);
    // The old caption is deleted from the event loop, because this call may come out of a click on
    // one of its buttons.
    if (previous) {
        previous->hide();
        previous->setParent(nullptr);
        previous->deleteLater();
    }
}

Qt::DockWidgetArea fwDockingPaneManager::SideOf(fwDockingPane* pane) const
{
    // A pane that is docked nowhere also reads as left; RestoreState tests for that case
    // separately.
    const Qt::DockWidgetArea area = m_frame->dockWidgetArea(pane);
    return area == Qt::RightDockWidgetArea ? Qt::RightDockWidgetArea : Qt::LeftDockWidgetArea;
}

void fwDockingPaneManager::SetState(fwDockingPane* pane, fwPaneState state)
{
    const bool changed = pane->m_state != state;
    // The state is stored before show() or hide(), so code that those calls set off already sees
    // the new one.
    pane->m_state = state;
    if (state == fwPaneState::Open) {
        pane->show(); // the pane asks for its window once it is really on the screen
    } else {
        pane->hide();
    }
    // The bars are rebuilt even when the state is unchanged, as the pane may have changed sides.
    // This comes before the signal, so listeners find the bars up to date.
    UpdateEdgeBars();
    if (changed)
        emit paneStateChanged(pane->m_id, state);
}

void fwDockingPaneManager::UpdateEdgeBars()
{
    // Buttons in the order the panes were made, on the side each pane is docked at. The old buttons go once
    // control is back in the event loop: one of them may be running its own click.
    for (QToolBar* bar : {m_leftBar, m_rightBar})
        for (QAction* action : bar->actions()) {
            bar->removeAction(action);
            // The button belongs to its action and is deleted with it; hiding it keeps it off the
            // screen until then.
            if (auto* holder = qobject_cast<QWidgetAction*>(action))
                if (QWidget* button = holder->defaultWidget())
                    button->hide();
            action->deleteLater();
        }
    for (auto& [id, pane] : m_panes) {
        // Cleared for every pane first, as the old button is about to be deleted.
        pane->m_edgeButton = nullptr;
        if (pane->m_state != fwPaneState::Hidden)
            continue;
        QToolBar* bar = SideOf(pane) == Qt::RightDockWidgetArea ? m_rightBar : m_leftBar;
        auto* button = new EdgeButton(bar);
        button->setText(pane->windowTitle());
        button->setAccessibleName(pane->windowTitle());
        button->setToolTip(pane->windowTitle());
        button->setAutoRaise(true);
        // The click keeps the id rather than the pane, and ShowPane looks the pane up afresh.
        const int paneId = id;
        connect(button, &QToolButton::clicked, this, [this, paneId] { ShowPane(paneId); });
        bar->addWidget(button);
        pane->m_edgeButton = button;
    }
    // A bar without buttons is hidden, so it takes no room at the frame's edge.
    m_leftBar->setVisible(!m_leftBar->actions().isEmpty());
    m_rightBar->setVisible(!m_rightBar->actions().isEmpty());
}

QToolBar* fwDockingPaneManager::GetEdgeBar(Qt::DockWidgetArea side) const
{
    return side == Qt::RightDockWidgetArea ? m_rightBar : m_leftBar;
}

QByteArray fwDockingPaneManager::SaveState() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The stream version is fixed so that a newer Qt writes the same bytes; RestoreState must set
    // the same one.
    out.setVersion(QDataStream::Qt_6_4);
    out << kLayoutMagic << quint32(m_panes.size());
    for (const auto& [id, pane] : m_panes) {
        // A docked pane is saved with an empty rectangle, which RestoreState reads as no place.
        const QRect floating = pane->isFloating() ? pane->geometry() : QRect();
        // A record is five 32-bit and three 8-bit numbers, 23 bytes; after the 8 bytes of magic
        // and count, two panes make 54 bytes in all. The side is 2 for right and 1 for left.
        out << qint32(id) << quint8(pane->m_state) << quint8(SideOf(pane) == Qt::RightDockWidgetArea ? 2 : 1)
            << quint8(pane->isFloating()) << qint32(floating.x()) << qint32(floating.y()) << qint32(floating.width())
            << qint32(floating.height());
    }
    return bytes;
}

bool fwDockingPaneManager::RestoreState(const QByteArray& bytes)
{
    // Everything is read and checked before anything changes.
    struct Saved
    {
        fwDockingPane* pane;
        fwPaneState state;
        Qt::DockWidgetArea side;
        bool floating;
        QRect geometry;
    };
    constexpr qint32 kLimit = 100000; // pixels
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0, count = 0;
    in >> magic >> count;
    // A layout saved with another number of panes is refused. The test also bounds the loop below
    // by our own pane count, whatever the bytes claim.
    if (in.status() != QDataStream::Ok || magic != kLayoutMagic || count != m_panes.size())
        return false;
    std::vector<Saved> saved;
    for (quint32 i = 0; i < count; ++i) {
        qint32 id = 0, x = 0, y = 0, w = 0, h = 0;
        quint8 state = 0, side = 0, floating = 0;
        in >> id >> state >> side >> floating >> x >> y >> w >> h;
        if (in.status() != QDataStream::Ok)
            return false;
        fwDockingPane* pane = FindPane(id);
        // Closed is the highest state, so this range check makes the later cast to fwPaneState
        // valid.
        if (!pane || state > quint8(fwPaneState::Closed) || (side != 1 && side != 2) || floating > 1)
            return false;
        // With the count equal to the number of panes and no pane named twice, each pane has
        // exactly one record.
        for (const Saved& other : saved)
            if (other.pane == pane)
                return false;
        // A width or height of 0, as saved for a docked pane, is not placeable; that matters just
        // for a floating one.
        const bool placeable = w > 0 && h > 0 && w <= kLimit && h <= kLimit && x >= -kLimit && x <= kLimit &&
                               y >= -kLimit && y <= kLimit;
        // A pane can never come back floating when its options forbid it, nor at a nonsensical place; a docked
        // pane's place is kept only when it is one.
        if (floating && (!pane->m_options.floatable || !placeable))
            return false;
        saved.push_back({pane, fwPaneState(state), side == 2 ? Qt::RightDockWidgetArea : Qt::LeftDockWidgetArea,
                         floating != 0, placeable ? QRect(x, y, w, h) : QRect()});
    }
    // Bytes left over after the last record mean that this is not a layout we wrote.
    if (!in.atEnd())
        return false;
    // From here on nothing is refused; the flag keeps close events during the moves from changing
    // a pane's state.
    m_restoring = true;
    for (const Saved& s : saved) {
        if (s.pane->isFloating() && !s.floating)
            s.pane->setFloating(false);
        // The second test is needed because SideOf calls an undocked pane left: with left saved,
        // the sides would match and the pane would never be docked.
        if (SideOf(s.pane) != s.side || m_frame->dockWidgetArea(s.pane) == Qt::NoDockWidgetArea)
            m_frame->addDockWidget(s.side, s.pane);
        if (s.floating) {
            // Floating comes first, since the frame's layout decides the place of a docked pane.
            s.pane->setFloating(true);
            s.pane->setGeometry(s.geometry);
        }
    }
    m_restoring = false;
    // States come last, when the panes are on their sides, so the edge buttons of hidden panes
    // land on the right bar. Panes whose state does not change send no signal.
    for (const Saved& s : saved)
        SetState(s.pane, s.state);
    return true;
}
