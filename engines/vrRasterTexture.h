#pragma once
// The stroke pattern of a texture toolpath: short random strokes laid along parallel lines across a box, with
// random lengths, random overlaps and a random sideways jitter, at an angle. The texture toolpath form and the
// script interface build one, take its strokes with DetachContours, then clip and machine them.
//
// The random draws come from utRand, so a seeded sequence (utSRand) gives the same strokes on every system.

#include "geometry/geBox2.h"
#include "geometry/gePoint2.h"
#include "geometry/geVector2.h"
#include "util/utRandomValue.h"

#include <vector>

class vdContourGroup;

class vrRasterTexture
{
public:
    // The most lines one texture may lay out; a spacing so small that the box needs more gives no strokes.
    static constexpr double kMaxLines = 1000000.0;
    // The most strokes one texture may hold; a pattern that needs more gives no strokes.
    static constexpr long kMaxStrokes = 2000000;

    // One line of the pattern.
    struct Line
    {
        gePoint2 origin;     // start of the line
        geVector2 direction; // unit direction of the line
        geVector2 normal;    // direction turned anticlockwise by 90 degrees
        double length = 0.0;
        bool parity = false; // alternates from line to line, starting with false; odd lines run backwards
    };

    // Copies the values; when the box is set and the length, spacing and overlap values are all above 0, lays out
    // the lines and builds the strokes. Otherwise no stroke group exists. The angle is in degrees; only its value
    // is used. The spacing's value is the distance between the lines and its random draw the sideways jitter.
    vrRasterTexture(const geBox2& box, const utRandomValue& length, const utRandomValue& spacing,
                    const utRandomValue& overlap, const utRandomValue& angle);
    ~vrRasterTexture();
    vrRasterTexture(const vrRasterTexture&) = delete;
    vrRasterTexture& operator=(const vrRasterTexture&) = delete;

    // Hands the stroke group (owning its contours) to the caller and forgets it; null when there are no strokes.
    vdContourGroup* DetachContours();

    const std::vector<Line>& Lines() const { return m_lines; }

private:
    bool LayOutLines();
    bool BuildStrokes();
    // The strokes of one line from p to q, appended to the stroke group; false when a stroke cannot be made.
    bool AddLineStrokes(const gePoint2& p, const gePoint2& q);

    vdContourGroup* m_strokes = nullptr;
    geBox2 m_box;
    utRandomValue m_length;
    utRandomValue m_spacing;
    utRandomValue m_overlap;
    utRandomValue m_angle;
    std::vector<Line> m_lines;
    long m_strokeCount = 0;
};
