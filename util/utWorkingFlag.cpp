/*
 * Marks work as running and undoes this exactly once. Both constructors end in Begin, which sets
 * the flag, disables the window and raises the count; Cancel reverses the three, and the
 * destructor calls it too. The count goes to the application services if present, otherwise to a
 * local counter.
 */
#include "util/utWorkingFlag.h"

#include "util/utAppServices.h"
#include "util/utMessageSink.h"

#include <QVariant>

namespace {
int g_localWorkingCount = 0;

void SetEnabled(QObject* window, bool enabled)
{
    if (window)
        window->setProperty("enabled", enabled);
}
} // namespace

void utChangeWorkingCount(bool increase)
{
    // The target is chosen anew on each call, so a raise and its matching lower balance only if
    // the services are not installed or removed in between.
    if (utAppServices* services = utGetAppServices()) {
        services->ChangeWorkingCount(increase);
        return;
    }
    if (increase) {
        ++g_localWorkingCount;
        return;
    }
    if (g_localWorkingCount <= 0) {
        utPlainMessageBox(QStringLiteral("Internal Error: Working count went negative"));
        g_localWorkingCount = 0;
        return;
    }
    --g_localWorkingCount;
}

int utGetLocalWorkingCount()
{
    return g_localWorkingCount;
}

utWorkingFlag::utWorkingFlag(bool* flag, QObject* window)
    // The flag is handled as its byte, so that a corrupted value other than 0 or 1 can be recognised.
    : m_flag(reinterpret_cast<unsigned char*>(flag)), m_window(window), m_hasWindow(window != nullptr)
{
    Begin();
}

utWorkingFlag::utWorkingFlag(unsigned char* flag, QObject* window)
    : m_flag(flag), m_window(window), m_hasWindow(window != nullptr)
{
    Begin();
}

void utWorkingFlag::Begin()
{
    if (m_flag)
        *m_flag = 1;
    if (m_hasWindow)
        SetEnabled(m_window.data(), false);
    utChangeWorkingCount(true);
}

utWorkingFlag::~utWorkingFlag()
{
    Cancel();
}

void utWorkingFlag::Cancel()
{
    if (!m_active)
        return;
    if (m_flag) {
        // A flag already at 0 is accepted silently, as happens when two guards share one flag and
        // the first to end has cleared it.
        if (*m_flag == 1)
            *m_flag = 0;
        else if (*m_flag != 0)
            utPlainMessageBox(QStringLiteral(
                "Internal Error: (utWorkingFlag::Cancel) Please Save your Work and restart the program!"));
    }
    if (m_hasWindow)
        SetEnabled(m_window.data(), true);
    utChangeWorkingCount(false);
    m_flag = nullptr;
    // Makes the destructor's call after an explicit Cancel do nothing; otherwise the count would
    // drop twice.
    m_active = false;
}
