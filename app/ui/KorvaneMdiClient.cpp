/*
 * The frame's central area: wraps each view in a child frame, shows the frames as tabs and paints
 * a centred picture behind them. Resizing records the viewport's size, from which painting works
 * out the picture's position. Tab captions are rewritten after title changes.
 */
#include "app/ui/KorvaneMdiClient.h"

#include "app/ui/CMySplashWnd.h"
#include "app/ui/ChildFrame.h"
#include "app/ui/KorvaneToolbarResources.h"
#include "util/ui/utBitmapResource.h"

#include <QMainWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QTabBar>
#include <QTimer>

KorvaneMdiClient::KorvaneMdiClient(QMainWindow* mainWindow) : QMdiArea(mainWindow), m_mainWindow(mainWindow)
{
    setViewMode(QMdiArea::TabbedView);
    setTabsClosable(false);
    setDocumentMode(true);
    // The topmost view is always maximised.
    connect(this, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        // The cast also covers the null window Qt reports when no subwindow is active.
        if (auto* frame = qobject_cast<ChildFrame*>(window))
            if (frame->IsTopmostChild() && !frame->isMaximized())
                frame->ActivateFrame();
    });
}

KorvaneMdiClient::~KorvaneMdiClient() = default;

bool KorvaneMdiClient::SetBackgroundBitmap(int bitmapId)
{
    QImage image = utLoadBitmapResource(unsigned(bitmapId));
    // The program's own bitmaps are the second source. If both fail, the members are still
    // untouched and the previous picture stays.
    if (image.isNull())
        image = KorvaneToolbarResources::LoadProgramBitmap(bitmapId);
    if (image.isNull())
        return false;
    m_picture = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_bitmapId = bitmapId;
    m_bitmapWidth = image.width();
    m_bitmapHeight = image.height();
    viewport()->update();
    return true;
}

std::optional<QPoint> KorvaneMdiClient::BackgroundPicturePosition() const
{
    // An id of -1 stands for no picture.
    if (IsSplashShowing() || m_bitmapId == -1 || m_clientWidth <= 0 || m_clientHeight <= 0)
        return std::nullopt;
    // A 400 x 300 picture in a 1000 x 700 area goes to (300, 200). A larger one gets negative
    // coordinates and is cropped on both sides.
    return QPoint((m_clientWidth - m_bitmapWidth) / 2, (m_clientHeight - m_bitmapHeight) / 2);
}

// The Qt method is not virtual, so a call through a QMdiArea pointer skips this wrapping.
QMdiSubWindow* KorvaneMdiClient::addSubWindow(QWidget* view, Qt::WindowFlags flags)
{
    if (auto* existing = qobject_cast<QMdiSubWindow*>(view))
        return QMdiArea::addSubWindow(existing, flags);
    auto* frame = new ChildFrame;
    frame->PreCreateWindow(m_mainWindow);
    // The frame joins the area only once it holds its view; on failure it is deleted and the
    // caller gets null.
    if (!frame->OnCreateClient(view)) {
        delete frame;
        return nullptr;
    }
    QMdiArea::addSubWindow(frame, flags);
    // The views' tabs ("2D", "3D", ...) are reached with Tab and named for screen readers.
    if (QTabBar* tabs = GetTabBar()) {
        tabs->setFocusPolicy(Qt::StrongFocus);
        tabs->setAccessibleName(QStringLiteral("Vistas"));
    }
    // The tab's caption follows the frame's title once the tab has taken it.
    connect(frame, &QWidget::windowTitleChanged, this,
            [this] { QTimer::singleShot(0, this, &KorvaneMdiClient::UpdateTabCaptions); });
    return frame;
}

QTabBar* KorvaneMdiClient::GetTabBar() const
{
    return findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly);
}

void KorvaneMdiClient::UpdateTabCaptions()
{
    QTabBar* tabs = GetTabBar();
    if (!tabs)
        return;
    const QList<QMdiSubWindow*> windows = subWindowList(QMdiArea::CreationOrder);
    // Tabs are matched to windows by index, which relies on the tabs standing in creation order.
    for (int i = 0; i < tabs->count() && i < windows.size(); ++i) {
        const auto* frame = qobject_cast<const ChildFrame*>(windows[i]);
        const std::optional<QString> caption = frame ? frame->GetTabCaption() : std::nullopt;
        tabs->setTabText(i, caption ? *caption : windows[i]->windowTitle());
    }
}

void KorvaneMdiClient::resizeEvent(QResizeEvent* event)
{
    QMdiArea::resizeEvent(event);
    // The viewport is measured, not the whole area, because the tab bar takes part of the latter.
    m_clientWidth = viewport()->width();
    m_clientHeight = viewport()->height();
}

void KorvaneMdiClient::paintEvent(QPaintEvent* event)
{
    // The base class fills the background first; painted earlier, the picture would be covered.
    QMdiArea::paintEvent(event);
    const std::optional<QPoint> at = BackgroundPicturePosition();
    if (!at)
        return;
    QPainter painter(viewport());
    painter.drawImage(*at, m_picture);
}
