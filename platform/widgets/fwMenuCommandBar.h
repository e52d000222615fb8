#pragma once
// The command bar over a Qt menu or menu bar. Commands become actions whose data is the command id; triggering one
// calls the handler with that id (the main frame routes it like a menu choice). Popups are submenus owned by the
// menu they sit in.

#include "util/utCommandBar.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

class fwMenuCommandBar : public utCommandBar
{
public:
    using CommandHandler = std::function<void(int commandId)>;

    // Over a menu or a menu bar (held weakly: the widget may go first, and the bar then holds nothing).
    explicit fwMenuCommandBar(QMenu* menu, CommandHandler handler = {});
    explicit fwMenuCommandBar(QMenuBar* menuBar, CommandHandler handler = {});
    ~fwMenuCommandBar() override;

    int GetControlCount() const override;
    utCommandBar* InsertPopup(int position, const QString& caption) override;
    void AddCommand(int commandId, const QString& caption) override;

    // The command id of an action made by AddCommand, or -1.
    static int CommandIdOf(const QAction* action);

private:
    QWidget* Widget() const { return m_widget.data(); }

    QPointer<QWidget> m_widget;
    CommandHandler m_handler;
    std::vector<std::unique_ptr<fwMenuCommandBar>> m_popups;
};
