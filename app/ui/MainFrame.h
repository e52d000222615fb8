#pragma once
// The main window of the program.

#include <QMainWindow>

class MainFrame : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainFrame(QWidget* parent = nullptr);
    ~MainFrame() override;

    // Enables or disables the tool windows while the program works.
    void EnableToolWindows(bool enable);
};
