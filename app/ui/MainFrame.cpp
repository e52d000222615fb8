#include "app/ui/MainFrame.h"

#include "util/utAppServices.h"

MainFrame::MainFrame(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(GetProductName());
    resize(1024, 768);
}

MainFrame::~MainFrame() = default;

void MainFrame::EnableToolWindows(bool enable)
{
    if (QWidget* menu = menuWidget())
        menu->setEnabled(enable);
}
