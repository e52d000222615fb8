#pragma once
// The holder of the splash window. Show puts the window up while the program starts; Hide gives the focus to the
// main window and ends the splash. The program keeps one holder; its message box and crash handler end the splash
// through it before they show anything.
//
// Widgets live on the user-interface thread only, so the splash runs there too: it paints when it is shown and
// whenever start-up lets events through between its steps (QCoreApplication::processEvents).

#include <QPointer>

#include <functional>

class QWidget;
class utCSplashWnd;

class utSplashScreen
{
public:
    using WindowFactory = std::function<utCSplashWnd*()>;

    utSplashScreen() = default;
    ~utSplashScreen();
    utSplashScreen(const utSplashScreen&) = delete;
    utSplashScreen& operator=(const utSplashScreen&) = delete;

    // Makes the splash window of that class and creates it. False only when no window can be made at all; a
    // window whose picture is missing ends at once and start-up goes on. A splash already up is ended first.
    bool Show(const WindowFactory& windowClass);
    template <class Window> bool Show()
    {
        return Show([] { return static_cast<utCSplashWnd*>(new Window); });
    }

    // False when no splash runs. Otherwise gives the focus to `focus` (the main window when none is given), brings
    // it to the front, closes the splash window if it exists and forgets it; true.
    bool Hide(QWidget* focus);

    bool IsRunning() const { return m_running; }
    // The splash window, or null (none, or its creation failed).
    utCSplashWnd* GetWindow() const { return m_window.data(); }

private:
    bool m_running = false;
    QPointer<utCSplashWnd> m_window;
};
