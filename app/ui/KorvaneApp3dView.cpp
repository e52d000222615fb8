// The job's 3D view: one window in the main frame's views area showing the process-wide 3D drawable list (the
// material block, the toolpaths, the models). Command 32917 (F3) brings it forward, making it first when there
// is none; it closes with the job it was made for.

#include "app/ui/KorvaneApp.h"
#include "app/ui/ChildFrame.h"
#include "app/ui/MainFrame.h"
#include "resources/kfxStringTable.h"
#include "util/utMessageBox.h"
#include "view3d/y3dDrawableList.h"
#include "view3d/ui/y3dGraphicsWidget.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// An OpenGL window inside the widgets needs a windowing system that composes GL surfaces with raster ones (X11,
// Wayland, EGL full screen). The offscreen and framebuffer platforms may still make a context (offscreen does so
// when a display is at hand) but crash when they flush such a window.
bool PlatformHostsGLWidgets()
{
    const QString platform = QGuiApplication::platformName();
    return platform.startsWith(QLatin1String("xcb")) || platform.startsWith(QLatin1String("wayland")) ||
           platform.startsWith(QLatin1String("eglfs"));
}

} // namespace

y3dGraphicsWidget* KorvaneApp::Get3dView(bool create)
{
    auto* view = dynamic_cast<y3dGraphicsWidget*>(y3dGetDrawableList()->GetView());
    if (!view && create && Create3dView())
        view = dynamic_cast<y3dGraphicsWidget*>(y3dGetDrawableList()->GetView());
    return view;
}

bool KorvaneApp::Create3dView()
{
    // A headless platform (offscreen, framebuffer) shows no OpenGL windows at all: the job goes on without a 3D
    // view and without a message on each new job.
    if (!m_mainFrame || !PlatformHostsGLWidgets())
        return false;
    // A new frame for the view; without an OpenGL context there is no view to put in it.
    if (!y3dGraphicsWidget::CanCreateContext()) {
        utMessageBox(QStringLiteral("Create3dView - failed to create view"), MB_USERICON);
        return false;
    }
    auto* view = new y3dGraphicsWidget(y3dGetDrawableList());
    QMdiSubWindow* window = m_mainFrame->GetMdiArea()->addSubWindow(view);
    // Its caption button closes the view for good; the command makes a new one.
    window->setAttribute(Qt::WA_DeleteOnClose, true);
    // The frame's initial update, then it shows.
    if (auto* child = qobject_cast<ChildFrame*>(window))
        child->ActivateFrame();
    else
        window->showMaximized();
    if (!y3dGetDrawableList()->GetView()) {
        delete window;
        return false;
    }
    m_3dViewWindow = window;
    // The 3D view's commands grey when it goes, also for assistive tools reading the closed menus.
    connect(window, &QObject::destroyed, this, [this] {
        QMetaObject::invokeMethod(
            this,
            [this] {
                UpdateAllMenuStates();
                UpdateCommandStates();
            },
            Qt::QueuedConnection);
    });
    // With a job the view is one of the job's views and goes when the job closes.
    m_3dViewOfJob = m_doc != nullptr;
    const QString title = kfxLoadString(k3dViewTitleString);
    // The frame's caption and its tab (the view's own SetFrameTitle names the top-level window).
    if (auto* child = qobject_cast<ChildFrame*>(window))
        child->SetOwnTitle(title);
    window->setWindowTitle(title);
    return true;
}

void KorvaneApp::Show3dView()
{
    y3dGraphicsWidget* view = Get3dView(true);
    if (!view || !m_mainFrame)
        return;
    if (QMdiSubWindow* window = m_3dViewWindow) {
        m_mainFrame->GetMdiArea()->setActiveSubWindow(window);
        if (auto* child = qobject_cast<ChildFrame*>(window))
            child->ActivateFrame();
    }
    view->setFocus();
}

bool KorvaneApp::Is3dViewActive() const
{
    if (!m_mainFrame)
        return false;
    const QMdiSubWindow* active = m_mainFrame->GetMdiArea()->activeSubWindow();
    return active && dynamic_cast<y3dGraphicsWidget*>(active->widget());
}

bool KorvaneApp::Refresh3dView()
{
    y3dGraphicsWidget* view = Get3dView(false);
    if (!view)
        return false;
    view->update();
    return true;
}

void KorvaneApp::Close3dViewOfJob()
{
    if (!m_3dViewOfJob)
        return;
    m_3dViewOfJob = false;
    QMdiSubWindow* window = m_3dViewWindow;
    m_3dViewWindow = nullptr;
    if (!window)
        return;
    if (m_mainFrame)
        m_mainFrame->GetMdiArea()->removeSubWindow(window);
    delete window; // the view with it
}
