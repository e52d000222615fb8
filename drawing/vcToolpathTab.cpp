/*
 * Stores a tab as its carriage's block followed by a version number, and draws it as a small
 * handle when its contour is selected.
 */
#include "drawing/vcToolpathTab.h"

#include "drawing/vcCadView.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"

FW_IMPLEMENT_SERIAL(vcToolpathTab, vdContourCarriage, 1)

vcToolpathTab::~vcToolpathTab() = default;

void vcToolpathTab::Serialize(fwArchive& ar)
{
    vdContourCarriage::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kVersion;
    } else {
        int32_t version = 0;
        ar >> version;
        // Compared unsigned, so a negative version such as -1 becomes 4294967295 and is refused
        // too.
        if (uint32_t(version) > uint32_t(kVersion))
            throw fwTextException("vcToolpathTab::Serialize - wrong version");
    }
}

void vcToolpathTab::Draw(const vdContour* contour, vcCadView* view, bool dragging, bool contourSelected) const
{
    if (!contourSelected || !view)
        return;
    const gePoint2 p = Position(contour);
    if (p.IsInvalid())
        return;
    const COLORREF teal = RGB(20, 120, 120);
    if (dragging) {
        view->DrawHandleBox(p, 4, teal, true, false, 0);
        return;
    }
    view->DrawHandleBox(p, 4, teal, false, true, RGB(240, 240, 0));
    const QPoint c = view->WorldToScreen(p);
    const int x = c.x();
    const int y = c.y();
    // One open stroke: up the stem from y + 2 to y - 2, left to x - 2, then right to x + 3. The
    // offsets are screen pixels, so zooming does not change its size.
    const gePoint2 glyph[4] = {view->ScreenToWorld(QPoint(x, y + 2)), view->ScreenToWorld(QPoint(x, y - 2)),
                               view->ScreenToWorld(QPoint(x - 2, y - 2)), view->ScreenToWorld(QPoint(x + 3, y - 2))};
    view->SetPen(RGB(0, 0, 0), false, false);
    view->DrawPolyline(glyph, 4, false);
}
