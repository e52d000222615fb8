#pragma once
// The main window of the program.

#include "util/utMainFrameServices.h"

#include <QMainWindow>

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

signals:
    // A command queued with PostCommand, delivered from the event loop.
    void commandPosted(unsigned commandId);
};
