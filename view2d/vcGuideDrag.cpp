/*
 * Carries one guide line from the press to the drop. A Begin method stores the start and the
 * pressed pixel and puts up the line; Move wipes it, works out the new coordinate and draws it
 * again; End wipes it and has the document create a guide at the final place. The drag draws in
 * XOR, where a second draw at the same place undoes the first, so m_current must not change
 * between drawing and wiping, and m_lineShown tells whether there is a line to wipe. The tip works
 * on saved pixels instead and is taken off before the line.
 */
#include "view2d/vcGuideDrag.h"

#include "util/utFormat.h"
#include "view2d/vcCadViewFrame.h"
#include "view2d/vcGuideLine.h"
#include "view2d/vcSnap.h"
#include "view2d/vcViewDocument.h"

#include <cmath>

void vcGuideDrag::BeginFromRuler(vcViewDocument* doc, const gePoint2& world, const QPoint& pixel,
                                 vcCadViewFrame* view, bool vertical)
{
    m_start = m_current = world;
    m_angle = vertical ? 90.0 : 0.0;
    m_orientation = vertical ? 1 : 2;
    m_press = pixel;
    m_active = true;
    m_copy = false;
    m_moving = false;
    m_lineShown = true;
    if (doc) {
        if (vcGuideLineManager* guides = doc->GetGuideManager(); guides && !guides->IsShown()) {
            guides->SetShown(true);
            guides->DrawGuides(view);
        }
    }
    // m_xor is left true here, so the draws of Move and End toggle the line.
    m_xor = false;
    DrawLine(view);
    m_xor = true;
    DrawLine(view);
}

void vcGuideDrag::BeginMove(vcViewDocument* doc, vcGuideLine* guide, const QPoint& pixel, vcCadViewFrame* view,
                            bool ctrl)
{
    if (!guide)
        return;
    m_start = m_current = guide->GetPosition();
    m_angle = guide->GetAngle();
    m_orientation = guide->GetKind() == vcGuideLine::kVertical ? 1 : 2;
    m_press = pixel;
    // The identifier is copied before the guide is deleted below; End gives it to the guide
    // created in its place.
    m_id = guide->GetId();
    m_active = true;
    m_copy = ctrl;
    m_moving = !ctrl;
    // A copy leaves the original guide in place and draws nothing yet; its line first appears with
    // the first Move.
    if (m_copy)
        return;
    if (doc)
        doc->DeleteGuide(view, guide, false);
    m_xor = false;
    DrawLine(view);
    m_xor = true;
    DrawLine(view);
}

void vcGuideDrag::Move(const gePoint2& world, const QPoint& pixel, vcCadViewFrame* view, bool shift, bool ctrl)
{
    if (!m_active)
        return;
    // The tip was drawn over the line, so its saved pixels go back first; then the XOR draw meets
    // the line as it was put up.
    if (!m_tipBackground.isNull()) {
        if (view)
            view->RestoreBackground(m_tipBackground, m_tipBox);
        m_tipBackground = QImage();
    }
    if (m_lineShown)
        DrawLine(view);
    const bool relative = m_copy && ctrl;
    m_current = world;
    const vcSnapManager& snap = vcSnapManager::Instance();
    if (!shift && snap.roundGuideDrags && view) {
        const double basis = 3.0 / view->GetScale();
        double& across = m_orientation == 1 ? m_current.x : m_current.y;
        const double start = m_orientation == 1 ? m_start.x : m_start.y;
        // With a start at 10 and the cursor at 17.3, the distance 7.3 is rounded and added to 10,
        // so the copy lies a round distance from the original rather than on a round coordinate.
        if (relative)
            across = start + vcSnapManager::RoundLength(across - start, basis);
        else
            across = vcSnapManager::RoundLength(across, basis);
    }
    DrawLine(view);
    if (m_showTip)
        DrawTip(view, pixel.x() + 7, pixel.y() + 7, relative);
    if (view && view->GetHost())
        view->GetHost()->SetCursor(m_orientation == 1 ? kCursorSizeWE : kCursorSizeNS);
}

void vcGuideDrag::End(vcViewDocument* doc, const gePoint2& world, const QPoint& pixel, vcCadViewFrame* view)
{
    if (!m_active)
        return;
    // The wiping draw has to come before m_active is cleared, because DrawLine does nothing for an
    // inactive drag.
    if (m_lineShown)
        DrawLine(view);
    m_lineShown = false;
    m_active = false;
    if (!m_tipBackground.isNull()) {
        if (view)
            view->RestoreBackground(m_tipBackground, m_tipBox);
        m_tipBackground = QImage();
    }
    // Without movement a copy creates nothing, while a move goes on to create the guide again at
    // its start, since BeginMove has already deleted it.
    if (!HasMoved(pixel)) {
        m_current = m_start;
        if (m_copy) {
            if (view)
                view->Invalidate();
            return;
        }
    } else if (view) {
        const geBox2& vis = view->GetVisibleBox();
        const bool outside = m_orientation == 1 ? (world.x < vis.MinX() || world.x > vis.MaxX())
                                                : (world.y < vis.MinY() || world.y > vis.MaxY());
        // A move that ends here leaves the guide deleted, which is how dragging it out of the view
        // removes it.
        if (outside) {
            view->Invalidate();
            return;
        }
    }
    if (!doc)
        return;
    vcGuideLine* guide = m_orientation == 1 ? doc->CreateVerticalGuide(view, m_current)
                                            : doc->CreateHorizontalGuide(view, m_current);
    if (guide && m_moving)
        guide->SetId(m_id);
}

void vcGuideDrag::Cancel(vcCadViewFrame*)
{
    m_active = false;
    m_lineShown = false;
    m_tipBackground = QImage();
}

bool vcGuideDrag::HasMoved(const QPoint& pixel) const
{
    // For a vertical guide pressed at x 100, 101 is still a click and 102 a drag, however far the
    // cursor went along the guide.
    const int d = m_orientation == 1 ? pixel.x() - m_press.x() : pixel.y() - m_press.y();
    return std::abs(d) >= 2;
}

void vcGuideDrag::DrawLine(vcCadViewFrame* view)
{
    if (!m_active || !view)
        return;
    m_tipBackground = QImage();
    const geBox2& vis = view->GetVisibleBox();
    if (!vis.IsInvalid()) {
        gePoint2 a;
        gePoint2 b;
        if (m_orientation == 1) {
            a = gePoint2(m_current.x, vis.MinY());
            b = gePoint2(m_current.x, vis.MaxY());
        } else {
            a = gePoint2(vis.MinX(), m_current.y);
            b = gePoint2(vis.MaxX(), m_current.y);
        }
        const COLORREF pen = view->GetPenColour();
        const bool dotted = view->IsPenDotted();
        vcViewDrawingScope scope(view);
        view->SetPen(RGB(220, 220, 220), false, false);
        const QPoint pts[2] = {view->WorldToScreen(a), view->WorldToScreen(b)};
        view->DrawPixelPolyline(pts, 2, m_xor);
        view->SetPen(pen, dotted, false);
    }
    m_lineShown = true;
}

void vcGuideDrag::DrawTip(vcCadViewFrame* view, int x, int y, bool relative)
{
    double value = 0.0;
    if (m_orientation == 1) {
        value = m_current.x - (relative ? m_start.x : 0.0);
        x += 5;
    } else {
        value = m_current.y - (relative ? m_start.y : 0.0);
        y += 5;
    }
    m_tipText = utFormatLength(value);
    // A negative difference brings its own sign, and zero gets none.
    if (relative && value > 0.0)
        m_tipText.prepend(QLatin1Char('+'));
    if (view)
        view->DrawTip(m_tipText, x, y, m_tipBox, &m_tipBackground, false, 6, RGB(0, 0, 0));
}
