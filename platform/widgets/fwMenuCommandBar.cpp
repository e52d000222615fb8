/*
 * Puts command ids and nested popups onto the actions of a Qt menu or menu bar. Popup bars share
 * the parent's handler, so a command in a submenu reaches the same receiver with its own id. Both
 * inserting methods do nothing once the widget has gone.
 */
#include "platform/widgets/fwMenuCommandBar.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

fwMenuCommandBar::fwMenuCommandBar(QMenu* menu, CommandHandler handler) : m_widget(menu), m_handler(std::move(handler))
{
}

fwMenuCommandBar::fwMenuCommandBar(QMenuBar* menuBar, CommandHandler handler)
    : m_widget(menuBar), m_handler(std::move(handler))
{
}

fwMenuCommandBar::~fwMenuCommandBar() = default;

int fwMenuCommandBar::GetControlCount() const
{
    QWidget* widget = Widget();
    return widget ? int(widget->actions().size()) : 0;
}

utCommandBar* fwMenuCommandBar::InsertPopup(int position, const QString& caption)
{
    QWidget* widget = Widget();
    if (!widget)
        return nullptr;
    const QList<QAction*> actions = widget->actions();
    // Out-of-range positions move to the nearest end; a position equal to the action count leaves
    // `before` null, which appends.
    position = std::clamp(position, 0, int(actions.size()));
    QAction* before = position < actions.size() ? actions[position] : nullptr;

    auto* popup = new QMenu(caption, widget);
    popup->setAccessibleName(caption);
    if (auto* menu = qobject_cast<QMenu*>(widget))
        menu->insertMenu(before, popup);
    else if (auto* bar = qobject_cast<QMenuBar*>(widget))
        bar->insertMenu(before, popup);
    else {
        delete popup;
        return nullptr;
    }
    // The caller gets a borrowed pointer that lasts as long as this bar.
    m_popups.push_back(std::make_unique<fwMenuCommandBar>(popup, m_handler));
    return m_popups.back().get();
}

void fwMenuCommandBar::AddCommand(int commandId, const QString& caption)
{
    QWidget* widget = Widget();
    if (!widget)
        return;
    auto* action = new QAction(caption, widget);
    action->setData(commandId);
    if (m_handler) {
        // The connection holds its own copy, because the action belongs to the widget and may
        // outlive this bar.
        CommandHandler handler = m_handler;
        QObject::connect(action, &QAction::triggered, action, [handler, commandId]() { handler(commandId); });
    }
    widget->addAction(action);
}

int fwMenuCommandBar::CommandIdOf(const QAction* action)
{
    if (!action)
        return -1;
    bool ok = false;
    // A submenu's action carries no id, so the conversion fails and the answer is -1.
    const int id = action->data().toInt(&ok);
    return ok ? id : -1;
}
