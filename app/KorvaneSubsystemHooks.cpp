#include "app/KorvaneSubsystemHooks.h"

namespace {
KorvaneSubsystemHooks*& Installed()
{
    static KorvaneSubsystemHooks* hooks = nullptr;
    return hooks;
}
} // namespace

KorvaneSubsystemHooks::~KorvaneSubsystemHooks()
{
    if (Installed() == this)
        Installed() = nullptr;
}

void KorvaneSetSubsystemHooks(KorvaneSubsystemHooks* hooks)
{
    Installed() = hooks;
}

KorvaneSubsystemHooks& KorvaneGetSubsystemHooks()
{
    static KorvaneSubsystemHooks none;
    return Installed() ? *Installed() : none;
}
