#pragma once
// A 2D view for tests: every primitive and pen change is recorded as one line of text, in order.
//
//   "pen RRGGBB solid|dotted"
//   "polyline xor|plain x,y x,y ..."        (world coordinates, %g)
//   "points xor|plain x,y ..."
//   "handle x,y half outline xor fill fillColour"
//   "text \"label\" x y anchor colour transparent"
//   "image w h minx,miny maxx,maxy"

#include "drawing/vcCadView.h"

#include <QImage>
#include <QString>
#include <QStringList>

class vcRecordingView : public vcCadView
{
public:
    QStringList calls;

    static QString Colour(COLORREF c) { return QString::asprintf("%06X", unsigned(c & 0xFFFFFF)); }
    static QString Point(const gePoint2& p) { return QString::asprintf("%g,%g", p.x, p.y); }

    void DrawPolyline(const gePoint2* points, int count, bool xorMode) override
    {
        QString line = QStringLiteral("polyline ") + (xorMode ? "xor" : "plain");
        for (int i = 0; i < count; ++i)
            line += QLatin1Char(' ') + Point(points[i]);
        calls << line;
    }
    void DrawPointArray(const gePoint2* points, int count, bool xorMode) override
    {
        QString line = QStringLiteral("points ") + (xorMode ? "xor" : "plain");
        for (int i = 0; i < count; ++i)
            line += QLatin1Char(' ') + Point(points[i]);
        calls << line;
    }
    void DrawHandleBox(const gePoint2& world, int halfSize, COLORREF outline, bool xorMode, bool fill,
                       COLORREF fillColour) override
    {
        calls << QStringLiteral("handle %1 %2 %3 %4 %5 %6")
                     .arg(Point(world))
                     .arg(halfSize)
                     .arg(Colour(outline))
                     .arg(xorMode ? "xor" : "plain")
                     .arg(fill ? "fill" : "nofill")
                     .arg(Colour(fillColour));
    }
    void DrawTipText(const QString& text, int x, int y, QRect*, void*, bool transparent, int anchor,
                     COLORREF colour) override
    {
        calls << QStringLiteral("text \"%1\" %2 %3 %4 %5 %6")
                     .arg(text)
                     .arg(x)
                     .arg(y)
                     .arg(anchor)
                     .arg(Colour(colour))
                     .arg(transparent ? "transparent" : "opaque");
    }
    void DrawImage(const QImage& image, const geBox2& world, COLORREF) override
    {
        calls << QStringLiteral("image %1 %2 %3 %4")
                     .arg(image.width())
                     .arg(image.height())
                     .arg(Point(world.BLC()))
                     .arg(Point(world.TRC()));
    }

protected:
    void SelectPen(COLORREF colour, bool dotted) override
    {
        calls << QStringLiteral("pen %1 %2").arg(Colour(colour), dotted ? "dotted" : "solid");
    }
};
