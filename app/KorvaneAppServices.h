#pragma once
// The shell's side of what the utility library asks of it: product name, splash window, unit name and
// the process-wide working count.

#include "util/utAppServices.h"

#include <functional>

class KorvaneAppServices : public utAppServices
{
public:
    KorvaneAppServices();
    ~KorvaneAppServices() override;

    QString GetProductName() const override;
    void HideSplashScreen() override;
    QString GetJobUnitsName() const override;
    void ChangeWorkingCount(bool increase) override;

    // Replaces the built-in product name (the resource library's name once it is loaded).
    void SetProductName(const QString& name);
    int GetWorkingCount() const { return m_workingCount; }
    bool IsWorking() const { return m_workingCount > 0; }
    // Called with false when the count goes from 0 to 1 and with true when it returns to 0.
    void SetEnableToolWindows(std::function<void(bool)> fn) { m_enableToolWindows = std::move(fn); }
    // Called to end the splash window; nothing when none is set.
    void SetHideSplash(std::function<void()> fn) { m_hideSplash = std::move(fn); }

private:
    int m_workingCount = 0;
    std::function<void(bool)> m_enableToolWindows;
    std::function<void()> m_hideSplash;
};
