#pragma once
// A button that shows a colour swatch: the colour fills it, inside a frame of RGB(50, 50, 50) at the top and left
// and black at the bottom and right.

#include "util/utColour.h"

#include <QAbstractButton>

class utColourButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit utColourButton(QWidget* parent = nullptr);

    COLORREF GetColour() const { return m_colour; }
    void SetColour(COLORREF colour);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    COLORREF m_colour = RGB(50, 100, 150);
};
