#pragma once
// The main frame's rules that need no window: the tool-box width read from string 406, the pane widths at the
// screen's dots per inch, the selection-size text of the status bar and the grey copy of the toolbar icons.

#include "geometry/geBox2.h"

#include <QImage>
#include <QString>

#include <optional>

// The tool-box width in pixels at 96 dots per inch before string 406 is read.
inline constexpr int kDefaultToolboxWidth = 245;

struct KorvaneToolboxWidth
{
    int width = kDefaultToolboxWidth; // at 96 dots per inch
    bool found = false;               // the text holds "TOOLBOX_TAB_WIDTH="
    QString message;                  // the message shown when it does not (empty otherwise)
};

// String 406's rule: the decimal number after the first 18 characters becomes the width when the text holds
// "TOOLBOX_TAB_WIDTH=" and the number lies above `current` and below 500.
KorvaneToolboxWidth KorvaneParseToolboxWidth(const QString& text, int current = kDefaultToolboxWidth);

// A width at 96 dots per inch scaled to `dpi`, truncated.
int KorvaneScaleToDpi(int pixels, double dpi);

// The text of the selection-size pane for a selection with extents `box`. With one object `layerName` is its
// layer's name (nullopt: the layer is not found, and the text is empty); with several, `count` is their number.
QString KorvaneSelectionSizeText(bool inch, const geBox2& box, int count, const std::optional<QString>& layerName);

// The toolbar icons' normal images: every pixel that differs from the pixel at 0,0 (the transparent colour)
// becomes the grey level 255 * (L / 255)^0.9, truncated, with L = 0.299 R + 0.587 G + 0.114 B.
QImage KorvaneGreyIconCopy(const QImage& image);
