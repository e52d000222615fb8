#pragma once
// A main frame for tests: a real main window (or none), recording the tool-window switches and posted commands.

#include "util/utMainFrameServices.h"

#include <QWidget>

#include <vector>

class utFakeMainFrame : public utMainFrameServices
{
public:
    explicit utFakeMainFrame(QWidget* window = nullptr) : m_window(window) { utSetMainFrameServices(this); }
    ~utFakeMainFrame() override { utSetMainFrameServices(nullptr); }

    QObject* GetMainWindow() const override { return m_window; }
    void EnableToolWindows(bool enable) override { enables.push_back(enable); }
    bool PostCommand(unsigned commandId) override
    {
        if (!m_window)
            return false;
        posted.push_back(commandId);
        return true;
    }

    std::vector<bool> enables;
    std::vector<unsigned> posted;

private:
    QWidget* m_window;
};
