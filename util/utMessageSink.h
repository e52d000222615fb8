#pragma once
// Where the program's messages go: the Qt message box in the running program, a recording sink in tests,
// standard error in command-line tools (the default when nothing is installed).

#include <QString>
#include <QStringList>

#include <vector>

// Button ids returned by message boxes (the values of the platform the string table was written for).
enum utMessageResult
{
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7
};

// Flags of a message box.
enum utMessageFlags : unsigned
{
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_TYPEMASK = 0xF,
    MB_ICONHAND = 0x10,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONWARNING = 0x30,
    MB_ICONASTERISK = 0x40,
    MB_ICONINFORMATION = 0x40,
    MB_USERICON = 0x80,
    MB_ICONMASK = 0xF0,
    MB_DEFBUTTON1 = 0x000,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_DEFMASK = 0xF00
};

class utMessageSink
{
public:
    virtual ~utMessageSink();
    // The program's (HTML) message box; returns the id of the button pressed.
    virtual int Show(const QString& text, unsigned flags, const QString& caption) = 0;
    // The framework's plain message box: plain text, an OK button, no owner.
    virtual void ShowPlain(const QString& text) = 0;
    // The message box with a check box of that text below the message; *checked tells whether it was ticked when
    // the box closed. By default the box without the check box, never ticked.
    virtual int ShowWithCheck(const QString& text, unsigned flags, const QString& caption, const QString& checkText,
                              bool* checked);
};

// The installed sink, or null for the default (standard error, answering IDOK). The caller keeps ownership.
void utSetMessageSink(utMessageSink* sink);
utMessageSink* utGetMessageSink();

// The framework's plain message box through the installed sink.
void utPlainMessageBox(const QString& text);

// A sink for tests and tools: records every message and answers from a queue (IDOK when it is empty).
class utRecordingMessageSink : public utMessageSink
{
public:
    struct Message
    {
        QString text;
        unsigned flags;
        QString caption;
        bool plain;
    };

    int Show(const QString& text, unsigned flags, const QString& caption) override;
    void ShowPlain(const QString& text) override;
    // Recorded and answered as Show; the check box is ticked by the front of `checks` (unticked when empty).
    int ShowWithCheck(const QString& text, unsigned flags, const QString& caption, const QString& checkText,
                      bool* checked) override;

    std::vector<Message> messages;
    std::vector<int> answers; // taken from the front, one per Show
    std::vector<bool> checks; // taken from the front, one per ShowWithCheck
};

// Installs a sink for the lifetime of the object and restores the previous one.
class utScopedMessageSink
{
public:
    explicit utScopedMessageSink(utMessageSink* sink) : m_previous(utGetMessageSink()) { utSetMessageSink(sink); }
    ~utScopedMessageSink() { utSetMessageSink(m_previous); }
    utScopedMessageSink(const utScopedMessageSink&) = delete;
    utScopedMessageSink& operator=(const utScopedMessageSink&) = delete;

private:
    utMessageSink* m_previous;
};
