#pragma once
// What the 3D view and its drawable list need of the application shell: the position read-out of the status bar,
// the held modifier keys, plain messages, the posting of view commands and the rotary wrap of the document. The
// shell installs an implementation; without one (tools, tests) nothing is shown, no key is held, commands are not
// posted and wrapping is refused.

#include <QString>

class y3dViewHost
{
public:
    enum Key
    {
        shiftKey = 1,
        ctrlKey = 2,
        altKey = 4,
    };

    virtual ~y3dViewHost();
    // Shows (or hides) the 3D position read-out; with `xyOnly` only x and y are meaningful.
    virtual void SetStatus3dPosition(bool show, double x, double y, double z, bool xyOnly) = 0;
    // The modifier keys held now (Key flags).
    virtual int GetModifierKeys() const = 0;
    // A plain message with an OK button.
    virtual void ShowMessage(const QString& text) = 0;
    // Queues a view command for the main window; false when there is none.
    virtual bool PostCommand(unsigned commandId) = 0;
    // Sets the document's rotary wrap mode (0 off, 1 X around Y, 2 Y around X); false when it cannot.
    virtual bool SetWrapMode(int mode) = 0;
    // The wrap mode in force and its circumference.
    virtual int GetWrapMode() const = 0;
    virtual double GetWrapCircumference() const = 0;
};

// The installed host, or null. The caller keeps ownership; installing null removes it.
void y3dSetViewHost(y3dViewHost* host);
y3dViewHost* y3dGetViewHost();
// The held keys, or 0 without a host.
int y3dModifierKeys();
