#pragma once
// The display settings of the 3D view that live for the run of the program: the background colours (current and
// saved pair), the origin axes, the projection type, and which kinds of move the toolpaths show. The shell loads
// the stored ones from its "AppDefaults" section at start-up; the defaults here are the built-in ones.

#include "util/utColour.h"

class y3dViewSettings
{
public:
    COLORREF topColour = RGB(180, 180, 255);
    COLORREF bottomColour = RGB(226, 226, 255);
    COLORREF savedTopColour = RGB(180, 180, 255);
    COLORREF savedBottomColour = RGB(226, 226, 255);
    bool useShadedBackground = true; // "3dViewUseShadedBackground"
    bool drawOrigin = false;         // "3dViewDrawOrigin"
    bool orthographic = false;       // the projection type; perspective at start-up
    bool showRapidMoves = true;
    bool showPlungeMoves = true;
    bool showRetractMoves = true;
    bool showFeedMoves = true;
    // The view-button strip: 1 three buttons, 2 five buttons, other values none.
    int stripStyle = 2;

    // The built-in values again.
    void Reset() { *this = y3dViewSettings(); }
};

// The process-wide settings.
y3dViewSettings& y3dGetViewSettings();
