#include "app/ui/MainFrame.h"

#include "machining/mcMachineList.h"
#include "platform/widgets/fwMenuCommandBar.h"
#include "util/utAppServices.h"

#include <QMenuBar>
#include <QStatusBar>

MainFrame::MainFrame(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(GetProductName());
    statusBar(); // the progress bar of long operations lives in its first pane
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
