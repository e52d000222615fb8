/*
 * Holds the one pointer to the shell's services and forwards calls to it, with fallbacks while it
 * is null.
 */
#include "util/utAppServices.h"

#include "resources/kfxStringTable.h"
#include "util/utUnits.h"

namespace {
// Not owned: the installer must remove it here before destroying the object.
utAppServices* g_services = nullptr;

// String-table numbers of the unit names.
constexpr unsigned kMillimetreNameId = 125;
constexpr unsigned kInchNameId = 126;
} // namespace

utAppServices::~utAppServices() = default;

void utSetAppServices(utAppServices* services)
{
    g_services = services;
}

utAppServices* utGetAppServices()
{
    return g_services;
}

QString GetProductName()
{
    if (g_services) {
        QString name = g_services->GetProductName();
        // An empty name also falls back to the built-in one, whereas GetJobUnitsName passes on
        // whatever the services return.
        if (!name.isEmpty())
            return name;
    }
    return QString::fromLatin1(kBuiltInProductName);
}

void HideSplashScreen()
{
    if (g_services)
        g_services->HideSplashScreen();
}

QString GetJobUnitsName()
{
    if (g_services)
        return g_services->GetJobUnitsName();
    return kfxLoadString(InMM() ? kMillimetreNameId : kInchNameId);
}
