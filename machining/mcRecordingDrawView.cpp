/*
 * Keeps drawing calls as a growing list of Call entries and turns that list into JSON. Strips
 * arrive by two routes: Begin, Vertex and End build one point by point, while DrawLineStrip adds a
 * finished one. Both routes share m_calls, whose order is the order of drawing, and nothing here
 * empties it.
 */
#include "machining/mcRecordingDrawView.h"

#include <QJsonObject>

namespace {

// COLORREF holds red in its lowest byte, so 0x0000FF gives [255,0,0].
QJsonArray ColourJson(COLORREF c)
{
    return QJsonArray{int(GetRValue(c)), int(GetGValue(c)), int(GetBValue(c))};
}

} // namespace

QJsonArray mcRecordingDrawView::CallsToJson() const
{
    QJsonArray calls;
    for (const Call& c : m_calls) {
        switch (c.kind) {
        case Call::pen:
            calls.append(QJsonObject{{QStringLiteral("op"), QStringLiteral("pen")},
                                     {QStringLiteral("colour"), ColourJson(c.colour)}});
            break;
        case Call::depthTest:
            calls.append(
                QJsonObject{{QStringLiteral("op"), QStringLiteral("depthTest")}, {QStringLiteral("on"), c.on}});
            break;
        case Call::strip: {
            QJsonArray points;
            for (const gePoint3& p : c.points)
                points.append(QJsonArray{p.x, p.y, p.z});
            calls.append(
                QJsonObject{{QStringLiteral("op"), QStringLiteral("strip")}, {QStringLiteral("points"), points}});
            break;
        }
        }
    }
    return calls;
}

void mcRecordingDrawView::SetCapability(Capability capability, bool on)
{
    if (capability != depthTest)
        return;
    Call c;
    c.kind = Call::depthTest;
    c.on = on;
    m_calls.push_back(c);
}

void mcRecordingDrawView::Begin(Primitive primitive)
{
    // Any other primitive clears the flag, so Vertex drops its points.
    m_inStrip = primitive == lineStrip;
    if (!m_inStrip)
        return;
    Call c;
    c.kind = Call::strip;
    // The entry goes in before its points and Vertex fills it through back(), so no pen or
    // depth-test call may come between Begin and End.
    m_calls.push_back(c);
}

void mcRecordingDrawView::Vertex(const gePoint3& p)
{
    if (m_inStrip)
        m_calls.back().points.push_back(p);
}

void mcRecordingDrawView::End()
{
    m_inStrip = false;
}

void mcRecordingDrawView::SelectPen(COLORREF colour)
{
    Call c;
    c.kind = Call::pen;
    c.colour = colour;
    m_calls.push_back(c);
}

// The colour argument is not recorded, as a strip entry carries points only; n = 0 still adds an
// empty strip.
void mcRecordingDrawView::DrawLineStrip(const gePoint2* points, int n, double z, COLORREF)
{
    Call c;
    c.kind = Call::strip;
    for (int i = 0; i < n; ++i)
        c.points.emplace_back(points[i].x, points[i].y, z);
    m_calls.push_back(c);
}
