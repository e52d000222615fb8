#include "app/ui/MainFrame.h"

#include "machining/mcMachineList.h"
#include "platform/widgets/fwMenuCommandBar.h"
#include "resources/kfxStringTable.h"
#include "util/utAppServices.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

MainFrame::MainFrame(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(GetProductName());
    setAccessibleName(GetProductName());
    // The progress bar of long operations lives in the status bar's first pane.
    statusBar()->setAccessibleName(QStringLiteral("Barra de estado"));
    menuBar()->setAccessibleName(QStringLiteral("Barra de menus"));
    resize(1024, 768);
}

MainFrame::~MainFrame()
{
    m_menuCommandBar.reset();
    if (utGetMainFrameServices() == this)
        utSetMainFrameServices(nullptr);
}

QObject* MainFrame::GetMainWindow() const
{
    return const_cast<MainFrame*>(this);
}

void MainFrame::EnableToolWindows(bool enable)
{
    if (QWidget* menu = menuWidget())
        menu->setEnabled(enable);
}

bool MainFrame::PostCommand(unsigned commandId)
{
    QMetaObject::invokeMethod(
        this, [this, commandId] { emit commandPosted(commandId); }, Qt::QueuedConnection);
    return true;
}

bool MainFrame::BuildMachineMenu()
{
    mcMachineList& machines = mcGetMachineList();
    if (machines.GetMachineNames().isEmpty() || machines.GetMachineCount() <= 1)
        return false;
    if (!m_menuCommandBar)
        m_menuCommandBar = std::make_unique<fwMenuCommandBar>(menuBar(), [](int commandId) {
            mcMachineList& list = mcGetMachineList();
            if (mcMachineData* machine = list.GetMachineForCommand(kFirstMachineCommand, commandId))
                list.SetSelectedMachine(machine);
        });
    return machines.BuildMachineMenu(m_menuCommandBar.get(), kFirstMachineCommand, 527, -1);
}

void MainFrame::BuildHelpMenu()
{
    if (m_helpMenu)
        return;
    constexpr unsigned kAboutCommand = 57664;
    m_helpMenu = menuBar()->addMenu(QStringLiteral("&Ajuda"));
    m_helpMenu->setAccessibleName(QStringLiteral("Ajuda"));
    QString about = QStringLiteral("&Acerca do Kerfix Pro...");
    about.replace(QStringLiteral("Kerfix Pro"), GetProductName());
    QAction* action = m_helpMenu->addAction(about);
    // The command's string: the prompt, a line break, the tooltip.
    const QStringList parts = kfxLoadString(kAboutCommand).split(u'\n');
    action->setStatusTip(parts.value(0));
    action->setToolTip(parts.value(1, parts.value(0)));
    action->setData(kAboutCommand);
    connect(action, &QAction::triggered, this, [this] { PostCommand(kAboutCommand); });
}
