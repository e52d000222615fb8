#pragma once
// What the utility library and the geometry engines need of the program's main frame, as an interface that the
// shell implements: the main window (whose status bar shows the progress bar), the switch of its tool windows, and
// the posting of commands (the shortcut keys of the forms). Until the shell installs an implementation (and in tools
// and tests that install none) there is no main window: nothing is posted and nothing is disabled.

#include <QObject>

class utMainFrameServices
{
public:
    virtual ~utMainFrameServices();
    // The program's main window (a widget; the status bar is looked up in it), or null.
    virtual QObject* GetMainWindow() const = 0;
    // Enables or disables every command bar and both tool boxes of the main frame.
    virtual void EnableToolWindows(bool enable) = 0;
    // Queues the command `commandId` for the main window, as a menu choice would; false when there is no main
    // window to take it.
    virtual bool PostCommand(unsigned commandId) = 0;
};

// The installed services, or null. The caller keeps ownership; installing null removes them.
void utSetMainFrameServices(utMainFrameServices* services);
utMainFrameServices* utGetMainFrameServices();

// Forwarders: null, nothing and false without installed services.
QObject* utGetMainWindow();
void utEnableToolWindows(bool enable);
bool utPostCommand(unsigned commandId);
