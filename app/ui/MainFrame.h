#pragma once
// The main window of the program.

#include "util/utMainFrameServices.h"

#include <QMainWindow>

#include <memory>

class QMenu;
class fwMenuCommandBar;

class MainFrame : public QMainWindow, public utMainFrameServices
{
    Q_OBJECT
public:
    explicit MainFrame(QWidget* parent = nullptr);
    ~MainFrame() override;

    // utMainFrameServices
    QObject* GetMainWindow() const override;
    // Enables or disables the tool windows while the program works.
    void EnableToolWindows(bool enable) override;
    bool PostCommand(unsigned commandId) override;

    // The first command id of the machine menu; the machine of a command is the machine list's entry
    // (command id - kFirstMachineCommand).
    static constexpr int kFirstMachineCommand = 32100;
    // Puts the machine menu ("&Máquinas") before the last menu of the menu bar when the machine list holds machine
    // names and more than one machine; choosing an entry selects that machine. False when no menu was built.
    bool BuildMachineMenu();
    // The help menu ("&Ajuda") with the About command; nothing when it exists.
    void BuildHelpMenu();

signals:
    // A command queued with PostCommand, delivered from the event loop.
    void commandPosted(unsigned commandId);

private:
    std::unique_ptr<fwMenuCommandBar> m_menuCommandBar;
    QMenu* m_helpMenu = nullptr;
};
