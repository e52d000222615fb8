/*
 * Places, titles and focuses an MDI sub-window that hosts one view. PreCreateWindow sets the
 * geometry, OnCreateClient puts the view in, and ActivateFrame chooses the show state from the
 * stacking order. The own title text feeds both the window title and the tab caption. Focus
 * landing on the frame goes on to its view, while Tab is passed out to the surrounding window.
 */
#include "app/ui/ChildFrame.h"

#include <QEvent>
#include <QFrame>
#include <QMainWindow>
#include <QMdiArea>

ChildFrame::ChildFrame(QWidget* parent) : QMdiSubWindow(parent)
{
    // Closing the frame does not delete it; that is left to its Qt parent or whoever holds it.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

ChildFrame::~ChildFrame() = default;

QRect ChildFrame::InitialGeometry(const QMainWindow* mainWindow)
{
    const QRect normal = mainWindow ? mainWindow->normalGeometry() : QRect();
    if (!normal.isValid() || normal.isEmpty())
        return QRect(0, 0, 4000, 4000);
    // A normal size of 1200 x 800 gives a frame of 1220 x 820.
    return QRect(0, 0, normal.width() + 20, normal.height() + 20);
}

void ChildFrame::PreCreateWindow(const QMainWindow* mainWindow)
{
    setGeometry(InitialGeometry(mainWindow));
}

bool ChildFrame::OnCreateClient(QWidget* view)
{
    if (!view)
        return false;
    // The view's sunken client edge goes.
    if (auto* frame = qobject_cast<QFrame*>(view))
        frame->setFrameShape(QFrame::NoFrame);
    setWidget(view);
    return true;
}

bool ChildFrame::IsTopmostChild() const
{
    const QMdiArea* area = mdiArea();
    if (!area)
        return false;
    const QList<QMdiSubWindow*> stack = area->subWindowList(QMdiArea::StackingOrder);
    // StackingOrder lists the windows from the bottom up, so the last entry is the topmost.
    return !stack.isEmpty() && stack.last() == this;
}

void ChildFrame::ActivateFrame(Qt::WindowState state)
{
    // Being topmost outranks the requested state: even a request to minimise ends maximised.
    if (IsTopmostChild() || state == Qt::WindowMaximized) {
        showMaximized();
        return;
    }
    if (state == Qt::WindowMinimized)
        showMinimized();
    else
        showNormal();
}

void ChildFrame::SetOwnTitle(const QString& title)
{
    m_ownTitle = title;
}

void ChildFrame::OnUpdateFrameTitle(const std::optional<QString>& documentTitle, bool addToTitle)
{
    // The main frame keeps its own title; the frame's follows the job.
    if (!addToTitle)
        return;
    QString title;
    if (documentTitle) {
        title = *documentTitle;
        if (!m_ownTitle.isEmpty())
            title += QStringLiteral(" - ") + m_ownTitle;
    } else {
        title = m_ownTitle;
    }
    setWindowTitle(title);
}

std::optional<QString> ChildFrame::GetTabCaption() const
{
    if (m_ownTitle.isEmpty())
        return std::nullopt;
    return m_ownTitle.left(kMaxTabCaption);
}

void ChildFrame::focusInEvent(QFocusEvent* event)
{
    if (QWidget* view = widget()) {
        view->setFocus(Qt::OtherFocusReason);
        return;
    }
    QMdiSubWindow::focusInEvent(event);
}

void ChildFrame::changeEvent(QEvent* event)
{
    QMdiSubWindow::changeEvent(event);
    // Assistive tools name the window by its title.
    if (event->type() == QEvent::WindowTitleChange)
        setAccessibleName(windowTitle());
}

bool ChildFrame::focusNextPrevChild(bool next)
{
    QWidget* top = window();
    if (!top || top == this)
        return QMdiSubWindow::focusNextPrevChild(next);
    QWidget* w = this;
    // The focus chain is a ring, so the walk ends when it is back at this frame; the count bounds
    // it in any case.
    for (int guard = 0; guard < 10000; ++guard) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == this)
            break;
        // Passes over the frame's own descendants, widgets outside the top window, hidden or
        // disabled ones, those Tab does not reach, and those that hand their focus to a proxy.
        if (isAncestorOf(w) || !top->isAncestorOf(w) || !w->isVisible() || !w->isEnabled() ||
            !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
            continue;
        w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return QMdiSubWindow::focusNextPrevChild(next);
}
