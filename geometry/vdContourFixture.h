#pragma once
// The text form of a list of contours that tests and developer tools read and write:
//
//     contour closed|open [tol=T] [tag=N]
//       p X Y Z                        # start point
//       l X Y Z                        # line to
//       a X Y Z BULGE                  # arc to, bulge = tan(sweep / 4), positive anticlockwise
//       b C1X C1Y C2X C2Y X Y Z        # cubic Bezier to, with its two control points
//     end
//
// One block per contour; numbers in C-locale decimal (never a comma), "#" starts a comment, blank lines are
// ignored. The spans are built with the contour's own building operations (LineTo, ArcTo, BezierTo), so the
// join rules hold. "closed" closes a contour that does not end at its start with a line back to it; "open"
// keeps a contour whose ends meet open (forcedOpen). Without tol the contour has the job's default tolerance,
// without tag the tag -1.

#include "geometry/vdContour.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class QString;

// A fixture that cannot be read; the text names the line ("line 7: ...").
class vdContourFixtureError : public std::runtime_error
{
public:
    vdContourFixtureError(int line, const std::string& problem);
    int Line() const { return m_line; }
    const std::string& Problem() const { return m_problem; }

private:
    int m_line;
    std::string m_problem;
};

class vdContourFixture
{
public:
    using ContourList = std::vector<std::unique_ptr<vdContour>>;

    // The contours of the text, in order. Throws vdContourFixtureError.
    static ContourList Read(std::string_view text);
    // The contours of a file. Throws vdContourFixtureError (line 0 when the file cannot be read).
    static ContourList ReadFile(const QString& path);

    // The text of the contours (numbers in their shortest exact form).
    static std::string Write(const ContourList& contours);
    static std::string Write(const std::vector<const vdContour*>& contours);
    // Appends the block of one contour.
    static void WriteContour(const vdContour& contour, std::string& out);
};
