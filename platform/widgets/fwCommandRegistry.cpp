/*
 * Maps each command id to its handler, update rule and QAction, and runs commands through that
 * map. A triggered action goes to Post, which queues a call of Execute on the event loop; Execute
 * consults the update rule and then calls the id's own handler or, failing that, the default one.
 * UpdateActions copies the rules' answers into the actions, so an action's look follows its rule
 * when that method is called.
 */
#include "platform/widgets/fwCommandRegistry.h"

#include <QAction>
#include <QPointer>

fwCommandText fwSplitCommandString(const QString& text)
{
    // The first break alone splits: "Open\nOpen a file" gives "Open" and "Open a file", and a
    // later break stays in the tooltip.
    const qsizetype lineBreak = text.indexOf(u'\n');
    if (lineBreak < 0)
        return {text, text};
    return {text.left(lineBreak), text.mid(lineBreak + 1)};
}

fwCommandRegistry::fwCommandRegistry(StringSource strings, QObject* parent)
    : QObject(parent), m_strings(std::move(strings))
{
}

fwCommandRegistry::~fwCommandRegistry() = default;

void fwCommandRegistry::SetHandler(unsigned id, Handler handler, UpdateRule update)
{
    Entry& entry = m_entries[id];
    entry.handler = std::move(handler);
    entry.update = std::move(update);
}

bool fwCommandRegistry::HasHandler(unsigned id) const
{
    const auto it = m_entries.find(id);
    return (it != m_entries.end() && it->second.handler) || m_default;
}

fwCommandText fwCommandRegistry::Text(unsigned id) const
{
    return fwSplitCommandString(m_strings ? m_strings(id) : QString());
}

QAction* fwCommandRegistry::Action(unsigned id)
{
    // The lookup adds an entry for an unknown id, so an action can be made before SetHandler
    // supplies its handler; SetHandler keeps the action.
    Entry& entry = m_entries[id];
    if (!entry.action) {
        entry.action = new QAction(this);
        const fwCommandText text = Text(id);
        entry.action->setText(text.prompt);
        entry.action->setStatusTip(text.prompt);
        entry.action->setToolTip(text.tooltip);
        entry.action->setData(id);
        connect(entry.action, &QAction::triggered, this, [this, id] { Post(id); });
    }
    return entry.action;
}

bool fwCommandRegistry::Post(unsigned id)
{
    if (!HasHandler(id))
        return false;
    // Queued calls of one object run in the order they were queued.
    QPointer<fwCommandRegistry> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, id] {
            if (self)
                self->Execute(id);
        },
        Qt::QueuedConnection);
    emit commandPosted(id);
    return true;
}

bool fwCommandRegistry::Execute(unsigned id)
{
    const auto it = m_entries.find(id);
    Handler handler;
    if (it != m_entries.end()) {
        // The rule is asked at run time, not in Post, because the state may change while the
        // command waits.
        if (it->second.update && !it->second.update().enabled)
            return false;
        // The copy keeps the function alive if the handler replaces its own entry while it runs.
        handler = it->second.handler;
    }
    if (!handler)
        handler = m_default;
    if (!handler)
        return false;
    handler(id);
    emit commandExecuted(id);
    return true;
}

fwCommandRegistry::State fwCommandRegistry::GetState(unsigned id) const
{
    const auto it = m_entries.find(id);
    if (it == m_entries.end() || !it->second.update)
        return State();
    return it->second.update();
}

void fwCommandRegistry::UpdateActions()
{
    for (auto& [id, entry] : m_entries) {
        if (!entry.action || !entry.update)
            continue;
        const State state = entry.update();
        entry.action->setEnabled(state.enabled);
        // Checkable comes first, since an action that is not checkable ignores setChecked.
        entry.action->setCheckable(state.checkable || state.checked);
        entry.action->setChecked(state.checked);
    }
}
