#pragma once
// Turns a Hershey font in the ".jhf" text layout into a single-line font (txtKorvaneFont).
//
// Record i of the file is character code 32 + i. A record is a glyph number (columns 1-5), a pair count
// (columns 6-8) and that many character pairs, each character standing for its code minus 82 ('R' is 0); the
// first pair is the left and right edge, a pair " R" lifts the pen. A record may go on over further lines.
// The glyphs come out in font units with the baseline at 0 and y upwards: x = value - left, y = B - value,
// where B is the largest y of 'H', whose height is the font's design height. Every pen-down run of two or
// more points is one contour of lines, closed when its ends meet. The Latin-1 letters 192-255 that have a
// base letter are then composed from that letter and the font's own accent strokes: '`' for the grave, its
// mirror for the acute (the other way round where the font's '`' is an opening quote that falls to the left), '^' for
// the circumflex (without the shaft where the font draws it as an arrow), '~', two '.' for the diaeresis, a small 'o'
// for the ring, each centred over the base letter's ink above its top, and ',' below the baseline for the cedilla; the
// base letter's advance is kept. The 'i' gives its dot up to the accent.

#include <QByteArray>
#include <QString>

class txtKorvaneFont;

class txtJhfConverter
{
public:
    struct Result
    {
        int glyphs = 0;      // records read into glyphs
        int composed = 0;    // accented letters composed
        double design = 0.0; // the height of 'H' in font units
    };

    // Fills the font (name, header and glyphs) from the file's bytes; false with the error (naming the line
    // that does not parse) when the data is damaged, the font left as it was.
    static bool Convert(const QByteArray& bytes, const QString& name, txtKorvaneFont& font, Result* result,
                        QString* error);
};
