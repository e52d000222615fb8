/*
 * Draws, stores and moves a point symbol whose place is in drawing units but whose size is in
 * screen pixels. Because of that mix the area it covers depends on the view: CalculateBoundingBox
 * can give just the point, while Draw replaces the cached box with the area seen at the current
 * zoom. Changes of position drop that box, and the point stands in for it until the next Draw. An
 * invalid position means the marker is not placed yet, and drawing and transforming then do
 * nothing.
 */
#include "drawing/vcCadMarker.h"

#include "drawing/vcCadView.h"
#include "geometry/geArchive.h"
#include "platform/fw/fwArchive.h"
#include "platform/fw/fwException.h"
#include "util/utText.h"

#include <algorithm>

FW_IMPLEMENT_SERIAL(vcCadMarker, vcCadObject, 1)

vcCadMarker::vcCadMarker()
{
    // Stays invalid until SetPosition or Serialize gives a place; until then the box is empty too,
    // so box selection cannot take the marker.
    m_position.SetInvalid();
}

vcCadMarker::vcCadMarker(const gePoint2& position, const QString& label, int style, int size, COLORREF colour,
                         bool filled, COLORREF fillColour)
    : m_position(position), m_label(label), m_style(style), m_size(size), m_markerColour(colour), m_filled(filled),
      m_fillColour(fillColour)
{
}

vcCadMarker::vcCadMarker(const char* label, const gePoint2& position, int size)
    : m_position(position), m_label(utChar_LPCTSTR(label)), m_size(size)
{
}

vcCadMarker::~vcCadMarker() = default;

void vcCadMarker::Serialize(fwArchive& ar)
{
    vcCadObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kVersion;
        SerializePoint2(m_position, ar);
        ar << m_label;
        ar << m_style << m_size << uint32_t(m_markerColour);
        ar << uint8_t(m_filled ? 1 : 0);
        ar << uint32_t(m_fillColour);
        return;
    }
    int32_t version = 0;
    ar >> version;
    // The unsigned comparison also refuses negative versions: -1 becomes 4294967295, which is
    // above 1.
    if (uint32_t(version) > uint32_t(kVersion))
        throw fwTextException("vcCadMarker::Serialize - wrong version");
    // The colours and the filled byte are read into locals of the exact width stored, then
    // converted to the member types.
    uint32_t colour = 0;
    uint32_t fill = 0;
    uint8_t filled = 0;
    SerializePoint2(m_position, ar);
    ar >> m_label;
    ar >> m_style >> m_size >> colour;
    ar >> filled;
    ar >> fill;
    m_markerColour = colour;
    m_filled = filled != 0;
    m_fillColour = fill;
    // The stored record holds no box, so one left from an earlier position must not survive the
    // read.
    InvalidateBounds();
}

void vcCadMarker::SetPosition(const gePoint2& p)
{
    m_position = p;
    InvalidateBounds();
}

void vcCadMarker::SetColour(double r, double g, double b)
{
    // Clamping comes first so that no component leaves 0 to 255 and spills into its neighbour in
    // RGB. For example 0.5 gives 127.5, cut to 127, and 1.7 gives 255.
    auto component = [](double v) { return int(std::clamp(v, 0.0, 1.0) * 255.0); };
    m_markerColour = RGB(component(r), component(g), component(b));
}

void vcCadMarker::Transform(const geMatrix3& m)
{
    if (m_position.IsInvalid())
        return;
    m_position = m * m_position;
    InvalidateBounds();
}

void vcCadMarker::DrawDragImage(vcCadView* view, const geMatrix3& m, COLORREF colour)
{
    if (!view || m_position.IsInvalid())
        return;
    // The moved point is a local: dragging leaves the marker itself where it is until Transform is
    // called.
    const gePoint2 at = m * m_position;
    view->DrawHandleBox(at, m_size, colour, true, m_filled, m_fillColour);
    const QPoint pixel = view->WorldToScreen(at);
    view->DrawTipText(m_label, pixel.x() + 3, pixel.y() + 3, nullptr, nullptr, true, -1, RGB(0, 0, 0));
}

void vcCadMarker::Draw(vcCadView* view, vcCadLayer*, vcCadObject*)
{
    if (!view || m_position.IsInvalid())
        return;
    const QPoint pixel = view->WorldToScreen(m_position);
    const int x = pixel.x();
    const int y = pixel.y();
    // A style other than square or cross draws no symbol, but the label and the box below are
    // still handled.
    if (m_style == kSquare) {
        view->DrawHandleBox(m_position, m_size, m_markerColour, false, IsSelected(), m_fillColour);
    } else if (m_style == kCross) {
        // The view's pen is shared with whatever is drawn next, so its colour and dotting are kept
        // here and put back after the two strokes.
        const COLORREF penColour = view->GetPenColour();
        const bool penDotted = view->IsPenDotted();
        // Dividing by the view's scale turns pixels into drawing units, which keeps the cross the
        // same size on screen at each zoom. Size 5 at scale 2 gives a half width of 1.25 units.
        const double half = 0.5 * m_size / view->GetScale();
        view->SetPen(m_markerColour, false, false);
        const gePoint2 d1[2] = {gePoint2(m_position.x - half, m_position.y - half),
                                gePoint2(m_position.x + half, m_position.y + half)};
        const gePoint2 d2[2] = {gePoint2(m_position.x - half, m_position.y + half),
                                gePoint2(m_position.x + half, m_position.y - half)};
        view->DrawPolyline(d1, 2, false);
        view->DrawPolyline(d2, 2, false);
        view->SetPen(penColour, penDotted, false);
    }
    QRect label;
    // Integer division: size 5 gives 2 + 3 = 5 pixels right of and below the centre, and the box
    // corner below gives 2 + 1 = 3 pixels the other way.
    const int offset = m_size / 2 + 3;
    view->DrawTipText(m_label, x + offset, y + offset, &label, nullptr, true, -1, RGB(0, 0, 0));
    // Box selection in this view encloses the symbol and the label.
    const int corner = m_size / 2 + 1;
    geBox2 box;
    box.Merge(view->ScreenToWorld(QPoint(x - corner, y - corner)));
    // The rectangle starts invalid and stays so if no label area is reported; the label's starting
    // point then closes the box. QRect's bottomRight is the last pixel inside, so one is added to
    // reach the edge: left 10 and width 20 give 29, then 30.
    if (label.isValid())
        box.Merge(view->ScreenToWorld(label.bottomRight() + QPoint(1, 1)));
    else
        box.Merge(view->ScreenToWorld(QPoint(x + offset, y + offset)));
    m_boundingBox = box;
}

void vcCadMarker::CalculateBoundingBox()
{
    // Merge only grows a box, so the old one is emptied first.
    m_boundingBox.SetInvalid();
    if (!m_position.IsInvalid())
        m_boundingBox.Merge(m_position);
}
