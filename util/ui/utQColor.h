#pragma once
// Between the program's colour values (0x00BBGGRR) and Qt's colours.

#include "util/utColour.h"

#include <QColor>

inline QColor utToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

inline COLORREF utFromQColor(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}
