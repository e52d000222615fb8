#pragma once
// pstoedit's flat PostScript (its "ps" output) as the converter's text description. The flat form has one operator
// per line with its numbers before it: "x y moveto", "x y lineto", "x1 y1 x2 y2 x3 y3 curveto", "closepath",
// "newpath", then "fill", "eofill" or "stroke" (or "clip"); "w h setPageSize" at a page's first path; every page
// opens with "save %{" and ends with a "showpage", and a last "showpage" follows the pages.
//
// Written: a "<Page Number=\"N\">" line per page, an "<ExtraJobInfo PageSize=\"w,h\">" line per page size, and per
// painted path "<Fill>" or "<Stroke>", its "<Path Type=... Value=...>" lines and the closing tag. Every subpath of a
// filled path that does not end at its start gets a Close (the fill closes it; ps2write leaves the closepath
// out); a subpath that goes on after a closepath starts again with a Moveto at its start. Anything else (colours,
// line widths, images, text that pstoedit could not outline) is left out; lines that cannot be read are skipped.

#include <QByteArray>

class QIODevice;

struct psDescriptionCounts
{
    int pages = 0;
    int paths = 0;
};

// Reads `flat` to its end and writes the description to `out`; false when a write fails.
bool psWriteDescription(QIODevice& flat, QIODevice& out, psDescriptionCounts* counts = nullptr);
// The same on bytes in memory (the fuzz target's form).
QByteArray psDescriptionOf(const QByteArray& flat, psDescriptionCounts* counts = nullptr);
