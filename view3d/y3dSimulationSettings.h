#pragma once
// What the 3D view and the relief drawable read of the simulation settings: whether the light follows the view,
// the fill mode and inlay colour, and the current material texture. The simulation form installs its own; until
// then the built-in defaults answer.

#include "util/utColour.h"

#include <QString>

class y3dSimulationSettings
{
public:
    virtual ~y3dSimulationSettings();

    // "LightFollowsView".
    virtual bool LightFollowsView() const { return lightFollowsView; }
    virtual void SetLightFollowsView(bool follow) { lightFollowsView = follow; }
    // "SimulationFillMode" (1 = inlay fill).
    virtual int FillMode() const { return fillMode; }
    // "InlayColour" (COLORREF).
    virtual COLORREF InlayColour() const { return inlayColour; }
    // The file of the current material texture; empty when there is none.
    virtual QString MaterialTexturePath() const { return materialTexture; }

    bool lightFollowsView = false;
    int fillMode = 0;
    COLORREF inlayColour = RGB(255, 204, 0);
    QString materialTexture;
};

// The installed settings, else a process-wide default instance. The caller keeps ownership; null restores the
// default instance.
void y3dSetSimulationSettings(y3dSimulationSettings* settings);
y3dSimulationSettings& y3dGetSimulationSettings();
// The view's process-wide accessors of these settings.
bool IsLightFollowingView();
bool IsSimulationInlayFill();
COLORREF GetSimulationInlayColour();
