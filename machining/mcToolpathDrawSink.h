#pragma once
// The 3D drawing that a toolpath needs beyond the view's plain line strips: lines through points in space, GDI
// crosses on the view window, the view's display settings for the kinds of move, and the depth test of lines. A
// 3D view that draws toolpaths implements it next to y3dGraphicsView; a toolpath asked to draw itself into a view
// that does not draws nothing.

#include "geometry/gePoint3.h"
#include "geometry/y3dGraphicsView.h"
#include "util/utColour.h"

class mcToolpathDrawSink
{
public:
    virtual ~mcToolpathDrawSink();

    // The line colour of the following lines and markers.
    virtual void SetPenColour(COLORREF colour) = 0;
    // The first `count` points as one line strip in the pen colour.
    virtual void DrawPolyline(const gePoint3* points, int count) = 0;
    // A cross of `halfSize` pixels at each of the first `count` points, on the view window, in the pen colour.
    virtual void DrawPointMarkers(const gePoint3* points, int halfSize, int count) = 0;

    // The view's display settings: rapid, plunge and retract moves shown; lines drawn with a depth offset.
    virtual bool ShowRapidMoves() const = 0;
    virtual bool ShowPlungeMoves() const = 0;
    virtual bool ShowRetractMoves() const = 0;
    virtual bool UseLineDepthOffset() const = 0;

    // With the depth offset setting: polygon offset for lines and depth testing on (true) or both off (false).
    // Without it: depth testing off (called with false).
    virtual void SetLineDepthTest(bool enable) = 0;
};

// The drawing sink of a view, or null when the view draws no toolpaths.
inline mcToolpathDrawSink* mcGetToolpathDrawSink(y3dGraphicsView* view)
{
    return dynamic_cast<mcToolpathDrawSink*>(view);
}
