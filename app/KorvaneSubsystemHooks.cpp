/*
 * Keeps one process-wide pointer to the installed hooks, which the setter writes, the getter reads
 * and a dying hooks object clears if it is the one installed.
 */
#include "app/KorvaneSubsystemHooks.h"

#include "machining/mcToolpathSaver.h"
#include "strategies/SimulationModel.h"
#include "strategies/SimulationSettings.h"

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

// Falls back to a base object, so callers need no null test; the reference must not be kept beyond
// the installed object's life.
KorvaneSubsystemHooks& KorvaneGetSubsystemHooks()
{
    static KorvaneSubsystemHooks none;
    return Installed() ? *Installed() : none;
}

void KorvaneSubsystemHooks::LoadSimulationTextures()
{
    ::LoadSimulationTextures();
}

void KorvaneSubsystemHooks::FreeSimulationTextures()
{
    DeleteSimulationModel();
}

void KorvaneSubsystemHooks::LoadPostProcessorList(const QString& folder)
{
    mcToolpathSaver::LoadPostProcessorList(folder, {});
}
