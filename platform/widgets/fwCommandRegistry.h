#pragma once
// The commands of a window: each id has a handler and an update rule (enabled, checked), and one QAction that
// menus, shortcuts and tool-box items share. Its caption and tooltip come from the id's string, which holds the
// prompt, a line break and the tooltip. Posted commands run from the event loop, in the order they were posted.

#include <QObject>
#include <QString>

#include <functional>
#include <map>

class QAction;

struct fwCommandText
{
    QString prompt;  // the text before the line break
    QString tooltip; // the text after it (the prompt when there is none)
};

// Splits a command string "prompt\ntooltip".
fwCommandText fwSplitCommandString(const QString& text);

class fwCommandRegistry : public QObject
{
    Q_OBJECT
public:
    struct State
    {
        bool enabled = true;
        bool checked = false;
        bool checkable = false;
    };
    using Handler = std::function<void(unsigned id)>;
    using UpdateRule = std::function<State()>;
    // The string of a command id (empty when there is none).
    using StringSource = std::function<QString(unsigned id)>;

    explicit fwCommandRegistry(StringSource strings, QObject* parent = nullptr);
    ~fwCommandRegistry() override;

    void SetHandler(unsigned id, Handler handler, UpdateRule update = {});
    // Commands without a handler of their own go here (the application's routing).
    void SetDefaultHandler(Handler handler) { m_default = std::move(handler); }
    bool HasHandler(unsigned id) const;

    // The one action of `id`; triggering it posts the command.
    QAction* Action(unsigned id);
    fwCommandText Text(unsigned id) const;

    // Queues the command; false when nothing would handle it.
    bool Post(unsigned id);
    // Runs the command now; false when nothing handles it or its rule disables it.
    bool Execute(unsigned id);
    // The state of `id` by its update rule (enabled and unchecked without one).
    State GetState(unsigned id) const;
    // Applies the update rules to the actions.
    void UpdateActions();

signals:
    // Heard when a command is queued, and when it has run.
    void commandPosted(unsigned id);
    void commandExecuted(unsigned id);

private:
    struct Entry
    {
        Handler handler;
        UpdateRule update;
        QAction* action = nullptr;
    };
    StringSource m_strings;
    Handler m_default;
    std::map<unsigned, Entry> m_entries;
};
