#include "app/ui/MainFrame.h"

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
    QMetaObject::invokeMethod(this, [this, commandId] { emit commandPosted(commandId); }, Qt::QueuedConnection);
    return true;
}
