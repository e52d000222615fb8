#pragma once
// The rubber-band box that tools drag: an anchor and a current point, plain, centred on the anchor and/or
// square. The box is computed in world units; the view draws it in XOR between the pixels of its corners.

#include "geometry/geBox2.h"
#include "geometry/gePoint2.h"

#include <QPoint>

#include "util/utColour.h"

class vcCadViewFrame;

class vcRubberBand
{
public:
    vcRubberBand(bool dotted, COLORREF colour) : m_dotted(dotted), m_colour(colour) {}

    void Start(const QPoint& pixel, const gePoint2& world);
    // Stores the new current point and flags (the window part erases and redraws the frame around it).
    void Update(const QPoint& pixel, const gePoint2& world, bool centred, bool square);

    // The same in the view: with draw the old frame is erased (XOR again) and the new one drawn.
    void Update(vcCadViewFrame* view, const QPoint& pixel, const gePoint2& world, bool centred, bool square,
                bool draw);
    // Erases the frame when drawn.
    void Finish(vcCadViewFrame* view, bool draw);
    // The XOR frame between the pixels of the box's corners, in the band's style.
    void Draw(vcCadViewFrame* view) const;

    // False while either point is unset.
    bool GetBox(geBox2& box) const;
    // Dragged leftward: the current point lies left of the anchor.
    bool IsReversed() const;

    bool HasCurrent() const { return !m_currentWorld.IsInvalid(); }
    const QPoint& GetAnchorPixel() const { return m_anchorPixel; }
    const QPoint& GetCurrentPixel() const { return m_currentPixel; }
    bool IsDotted() const { return m_dotted; }
    COLORREF GetColour() const { return m_colour; }

private:
    QPoint m_anchorPixel;
    gePoint2 m_anchorWorld;
    QPoint m_currentPixel;
    gePoint2 m_currentWorld;
    bool m_centred = false;
    bool m_square = false;
    bool m_dotted = false;
    COLORREF m_colour = 0;
};
