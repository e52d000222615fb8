#pragma once
// The pan tool: the view follows the cursor while the left button is held, so that the world point under the
// press stays under the cursor for the whole drag. The right button or Escape gives the view back to the
// selection tool.

#include "view2d/vcCadTool.h"

class vcPanTool : public vcCadTool
{
public:
    static constexpr int kCursor = 326;

    explicit vcPanTool(vcViewDocument* doc);

    bool Activate(vcCadViewFrame* view) override;
    void OnLButtonDown(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void OnMouseMove(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void OnLButtonUp(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void OnRButtonUp(vcCadViewFrame* view, unsigned flags, QPoint pixel, gePoint2 world) override;
    void OnKeyDown(vcCadViewFrame* view, unsigned key, unsigned repeat, unsigned flags, QPoint pixel,
                   gePoint2 world) override;

    bool IsPanning() const { return m_panning; }
    const gePoint2& GetAnchor() const { return m_anchor; }

private:
    // Ends a drag and gives the view to the selection tool.
    void Leave(vcCadViewFrame* view);

    bool m_panning = false;
    gePoint2 m_anchor = gePoint2().SetInvalid();
};
