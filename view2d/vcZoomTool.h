#pragma once
// The zoom tool: a click zooms in by 2.5 about the clicked point (out by 0.4 with Shift), a dragged box fills
// the view with a 5 % margin.

#include "view2d/vcCadShapeTools.h"

class vcZoomTool : public vcDrawTool
{
public:
    explicit vcZoomTool(vcViewDocument* doc);
    bool Activate(vcCadViewFrame* view) override;
    void OnMouseMove(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void CreateShape(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
};
