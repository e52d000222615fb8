#pragma once
// The busy guard of long operations. For its lifetime it sets the caller's busy flag, disables a window (usually
// the form that started the work) and raises the application's working count, so that the shell disables its
// command bars and tool boxes and its commands do nothing until the work is over.
//
//     utWorkingFlag working(&m_busy, this);
//     ... the calculation ...
//     working.Cancel();   // or let the scope end it, also when an exception leaves it
//
// The window is any object with an "enabled" property (every widget has one); the guard holds it weakly, so a
// window destroyed during the work is simply not enabled again.

#include <QObject>
#include <QPointer>

class utWorkingFlag
{
public:
    // Sets *flag to true (a null flag is allowed: the guard then only disables and counts), disables the window
    // when one is given and raises the working count.
    utWorkingFlag(bool* flag, QObject* window = nullptr);
    // The same on a one-byte flag held as a number.
    utWorkingFlag(unsigned char* flag, QObject* window = nullptr);
    ~utWorkingFlag();
    utWorkingFlag(const utWorkingFlag&) = delete;
    utWorkingFlag& operator=(const utWorkingFlag&) = delete;

    // Ends the busy state: clears a flag that holds 1 (a flag holding another non-zero value means corrupted
    // state: reported, and left as it is), enables the window again and lowers the working count. A second call
    // does nothing.
    void Cancel();

    // False once the guard has been ended.
    bool IsActive() const { return m_active; }

private:
    void Begin();

    unsigned char* m_flag; // the caller's flag, read and written as its byte
    QPointer<QObject> m_window;
    bool m_hasWindow;
    bool m_active = true;
};

// Raises (true) or lowers (false) the process-wide working count: through the application's services when they
// are installed, else on a count kept here (command-line tools, tests). A count that would fall below 0 is
// reported with "Internal Error: Working count went negative" and reset to 0.
void utChangeWorkingCount(bool increase);
// The count kept here while no application services are installed.
int utGetLocalWorkingCount();
