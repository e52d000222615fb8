/*
 * Routes settings queries through one process-wide pointer, looked up on each call, so a newly
 * installed object answers at once.
 */
#include "view3d/y3dSimulationSettings.h"

namespace {

y3dSimulationSettings* s_installed = nullptr;

} // namespace

y3dSimulationSettings::~y3dSimulationSettings() = default;

void y3dSetSimulationSettings(y3dSimulationSettings* settings)
{
    // Not owned: install null before destroying the object, or later queries use a dangling
    // pointer.
    s_installed = settings;
}

y3dSimulationSettings& y3dGetSimulationSettings()
{
    static y3dSimulationSettings defaults;
    return s_installed ? *s_installed : defaults;
}

bool IsLightFollowingView()
{
    return y3dGetSimulationSettings().LightFollowsView();
}

bool IsSimulationInlayFill()
{
    return y3dGetSimulationSettings().FillMode() == 1;
}

COLORREF GetSimulationInlayColour()
{
    return y3dGetSimulationSettings().InlayColour();
}
