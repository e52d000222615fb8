/*
 * Tracks the running flag apart from the window pointer, so a splash whose window could not be
 * created still counts as running until Hide.
 */
#include "util/ui/utSplashScreen.h"

#include "util/ui/utCSplashWnd.h"
#include "util/utMainFrameServices.h"

utSplashScreen::~utSplashScreen()
{
    if (m_window) {
        m_window->SetClosing(true);
        m_window->close();
        // Reads the QPointer again: if close() already destroyed the window, this deletes null,
        // which does nothing.
        delete m_window.data();
    }
}

bool utSplashScreen::Show(const WindowFactory& windowClass)
{
    if (!windowClass)
        return false;
    if (m_running)
        Hide(nullptr);
    m_running = true;
    utCSplashWnd* window = windowClass();
    if (!window)
        return true;
    if (!window->Create()) {
        delete window;
        return true;
    }
    m_window = window;
    return true;
}

bool utSplashScreen::Hide(QWidget* focus)
{
    if (!m_running)
        return false;
    QWidget* target = focus ? focus : qobject_cast<QWidget*>(utGetMainWindow());
    if (target) {
        target->window()->raise();
        target->activateWindow();
        target->setFocus();
    }
    if (utCSplashWnd* window = m_window.data()) {
        window->SetClosing(true);
        window->close();
        // It may be inside one of its own handlers.
        window->deleteLater();
    }
    // Cleared by hand because deleteLater leaves the window alive for now, and GetWindow would
    // still return it.
    m_window = nullptr;
    m_running = false;
    return true;
}
