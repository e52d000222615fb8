/*
 * Builds the single settings object on the first call; later calls return the same one.
 */
#include "view3d/y3dViewSettings.h"

y3dViewSettings& y3dGetViewSettings()
{
    static y3dViewSettings settings;
    return settings;
}
