/*
 * Answers the utility library's requests to the shell and keeps a nested working count that
 * disables the tool windows while it is above zero.
 */
#include "app/KorvaneAppServices.h"

#include "app/KorvaneProgramIdentity.h"
#include "resources/kfxStringTable.h"
#include "util/utMessageSink.h"
#include "util/utUnits.h"

KorvaneAppServices::KorvaneAppServices() = default;

KorvaneAppServices::~KorvaneAppServices()
{
    // Another object may have been registered since, and its registration must stay.
    if (utGetAppServices() == this)
        utSetAppServices(nullptr);
}

QString KorvaneAppServices::GetProductName() const
{
    return GetKorvaneProductName();
}

void KorvaneAppServices::SetProductName(const QString& name)
{
    SetKorvaneProductName(name);
}

void KorvaneAppServices::HideSplashScreen()
{
    if (m_hideSplash)
        m_hideSplash();
}

QString KorvaneAppServices::GetJobUnitsName() const
{
    return kfxLoadString(InMM() ? 125 : 126);
}

void KorvaneAppServices::ChangeWorkingCount(bool increase)
{
    if (increase) {
        // Calls nest: 0 to 1 disables the windows, 1 to 2 calls nothing, and the return to 0
        // enables them.
        if (++m_workingCount == 1 && m_enableToolWindows)
            m_enableToolWindows(false);
        return;
    }
    // A decrease without a matching increase leaves the count at 0, so the next increase still
    // disables the windows.
    if (m_workingCount <= 0) {
        HideSplashScreen();
        utPlainMessageBox(QStringLiteral("Internal Error: Working count went negative"));
        m_workingCount = 0;
        return;
    }
    if (--m_workingCount == 0 && m_enableToolWindows)
        m_enableToolWindows(true);
}
