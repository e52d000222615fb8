// EPS and Illustrator 3.2 export of contour groups.

#include "geometry/vdContourGroupExport.h"

#include "geometry/vdArcSpan.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"

#include <QSaveFile>

#include <charconv>
#include <clocale>
#include <cmath>
#include <locale.h>
#include <memory>
#include <system_error>
#include <time.h>

namespace {

// Writes a contour group as PostScript text, in Encapsulated PostScript or Illustrator form.
// vdPostScriptText builds the whole text in memory: header lines with the scaled bounding box and
// date, then one stroked path per non-empty contour, then a trailer for Illustrator only. Both
// formats share ContourText and differ there just in the operator names. vdWritePostScriptFile
// opens the target only once the text is complete, so geometry that cannot be exported leaves an
// existing file alone. The string tables here end with a null pointer, which Lines needs to stop.
const char* const kEpsHeader[] = {
    "%%Creator: Kerfix Pro",
    "%%Title: Exported data from Kerfix Pro",
    nullptr,
};

// Sets up the procsets that define the short path operators used for this format, so it has to
// precede the first contour.
const char* const kAiProlog[] = {
    "%%DocumentProcessColors: Black",
    "%%DocumentNeededResources: procset Adobe_packedarray 2.0 0",
    "%%+ procset Adobe_cshow 1.1 0",
    "%%+ procset Adobe_customcolor 1.0 0",
    "%%+ procset Adobe_Illustrator_AI3 1.0 1",
    "%AI3_ColorUsage: Color",
    "%AI3_DocumentPreview: None",
    "%%PageOrigin:0 0",
    "%%EndComments",
    "%%BeginProlog",
    "%%IncludeResource: procset Adobe_packedarray 2.0 0",
    "Adobe_packedarray /initialize get exec",
    "%%IncludeResource: procset Adobe_cshow 1.1 0",
    "%%IncludeResource: procset Adobe_customcolor 1.0 0",
    "%%IncludeResource: procset Adobe_Illustrator_AI3 1.0 1",
    "%%EndProlog",
    "%%BeginSetup",
    "Adobe_cshow /initialize get exec",
    "Adobe_customcolor /initialize get exec",
    "Adobe_Illustrator_AI3 /initialize get exec",
    "%%EndSetup",
    "0 A",
    "0 R",
    "0 0 0 1 K",
    "0 J 0 j 1 w 4 M []0 d",
    nullptr,
};

// Terminates the procsets in the reverse of the order in which the prolog initialised them.
const char* const kAiTrailer[] = {
    "%%PageTrailer",
    "gsave annotatepage grestore showpage",
    "%%Trailer",
    "Adobe_Illustrator_AI3 /terminate get exec",
    "Adobe_customcolor /terminate get exec",
    "Adobe_cshow /terminate get exec",
    "Adobe_packedarray /terminate get exec",
    "%%EOF",
    nullptr,
};

// Written out explicitly because the file is opened without text translation, so line ends are the
// same on every platform.
const char* const kEol = "\r\n";

void Line(std::string& out, const char* text)
{
    out += text;
    out += kEol;
}

void Lines(std::string& out, const char* const* lines)
{
    for (; *lines; ++lines)
        Line(out, *lines);
}

// Lower left corner first, then upper right, in points: a box from (0, 0) to (25.4, 50.8) mm ends
// in 72.00000000 144.00000000.
void BoxLine(std::string& out, const geBox2& box, double scale)
{
    out += "%%BoundingBox: ";
    vdAppendFixed(out, box.MinX() * scale, 8);
    out += ' ';
    vdAppendFixed(out, box.MinY() * scale, 8);
    out += ' ';
    vdAppendFixed(out, box.MaxX() * scale, 8);
    out += ' ';
    vdAppendFixed(out, box.MaxY() * scale, 8);
    out += kEol;
}

void DateLine(std::string& out, const std::string& date)
{
    out += "%%CreationDate: ";
    out += date;
    out += kEol;
}

// "x y " in six decimals.
void Point(std::string& out, const gePoint2& p, double scale)
{
    // The trailing space matters, since the next point or the operator is appended directly behind
    // it.
    vdAppendFixed(out, p.x * scale, 6);
    out += ' ';
    vdAppendFixed(out, p.y * scale, 6);
    out += ' ';
}

// The path operators of one format. vdPostScriptText fills them by position, so the order of the
// fields must match its lists.
struct Operators
{
    const char* move;
    const char* line;
    const char* curve;
    const char* stroke;
};

// Each span writes only its end, because the path's current point is already the end of the span
// before. No closing operator is written; a closed contour returns to its start through its last
// span. On false, out keeps the part written so far.
bool ContourText(const vdContour& c, double scale, const Operators& ops, std::string& out)
{
    Point(out, c.StartPoint2D(), scale);
    out += ops.move;
    out += kEol;
    for (POSITION pos = c.GetHeadPosition(); pos;) {
        const vdSpan* s = vdContour::GetNext(pos);
        if (s->IsArcType()) {
            const vdArcSpan* arc = fwDynamicCast<vdArcSpan>(s);
            // An arc is written as a single cubic curve, and the temporary Bezier is freed at the
            // end of the branch.
            std::unique_ptr<vdBezierSpan> b(arc ? ArcSpanToBezierSpan(arc) : nullptr);
            if (!b)
                return false;
            Point(out, b->ControlPoint1(), scale);
            Point(out, b->ControlPoint2(), scale);
            // The curve ends exactly where the arc does.
            Point(out, arc->EndPoint2D(), scale);
            out += ops.curve;
        } else if (s->IsBezierType()) {
            const vdBezierSpan* b = fwDynamicCast<vdBezierSpan>(s);
            if (!b)
                return false;
            Point(out, b->ControlPoint1(), scale);
            Point(out, b->ControlPoint2(), scale);
            Point(out, b->EndPoint2D(), scale);
            out += ops.curve;
        } else {
            Point(out, s->EndPoint2D(), scale);
            out += ops.line;
        }
        out += kEol;
    }
    Line(out, ops.stroke);
    return true;
}

// Infinite or NaN corners are refused because they would be printed as words in the bounding box
// line.
bool UsableBox(const geBox2& box)
{
    return !box.IsInvalid() && std::isfinite(box.MinX()) && std::isfinite(box.MinY()) && std::isfinite(box.MaxX()) &&
           std::isfinite(box.MaxY());
}

} // namespace

double vdPostScriptScale(bool inMM)
{
    // 72 points to the inch: 72 / 25.4 per millimetre, so 25.4 mm and 1 inch both give 72.
    return inMM ? 2.834645669291339 : 72.0;
}

std::string vdPostScriptDateText(const std::tm& time)
{
    // A separate C locale gives English day and month names whatever the user's language, without
    // changing the locale of the process.
    const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    if (c == locale_t(nullptr))
        return std::string();
    char buffer[128];
    const size_t n = strftime_l(buffer, sizeof buffer, "%A, %B %d, %Y", &time, c);
    freelocale(c);
    return std::string(buffer, n);
}

std::string vdPostScriptDateNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Without a usable clock the text is empty; the export still goes ahead with a blank creation
    // date.
    if (now == std::time_t(-1) || !localtime_r(&now, &local))
        return std::string();
    return vdPostScriptDateText(local);
}

// to_chars ignores the locale, so the decimal separator is always a point, as PostScript requires.
// The buffer holds even the largest double, 309 digits before the point, with the 6 or 8 decimals
// used here. If the conversion fails, nothing is appended.
void vdAppendFixed(std::string& out, double value, int decimals)
{
    char buffer[400];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec == std::errc())
        out.append(buffer, end);
}

// The date is passed in, so the text depends only on the arguments. After false, text may hold an
// incomplete document and must not be used.
bool vdPostScriptText(const vdContourGroup& group, bool inMM, vdPostScriptFormat format, const std::string& date,
                      std::string& text)
{
    text.clear();
    if (group.IsEmpty())
        return false;
    const geBox2 box = group.BoundingBox2D();
    if (!UsableBox(box))
        return false;
    const double scale = vdPostScriptScale(inMM);

    Operators ops{};
    if (format == vdPostScriptFormat::EPS) {
        Line(text, "%!PS-Adobe-3.0 EPSF-3.0");
        BoxLine(text, box, scale);
        Lines(text, kEpsHeader);
        DateLine(text, date);
        Line(text, "%%EndComments");
        Line(text, "%%BeginSetup");
        Line(text, "%%EndSetup");
        Line(text, "%%BeginProlog");
        Line(text, "%%EndProlog");
        Line(text, "");
        ops = {"moveto", "lineto", "curveto", "stroke"};
    } else {
        Line(text, "%!PS-Adobe-3.0");
        Line(text, "%%Creator: Adobe Illustrator(TM) 3.2");
        Line(text, "%%Title: Exported data from Kerfix Pro");
        DateLine(text, date);
        BoxLine(text, box, scale);
        Lines(text, kAiProlog);
        ops = {"m", "L", "c", "S"};
    }
    for (POSITION pos = group.GetHeadPosition(); pos;) {
        const vdContour* c = vdContourGroup::GetNext(pos);
        // An empty contour has no span to take a start point from, so it is skipped instead of
        // failing the export.
        if (c->IsEmpty())
            continue;
        if (!ContourText(*c, scale, ops, text))
            return false;
    }
    if (format == vdPostScriptFormat::AI)
        Lines(text, kAiTrailer);
    return true;
}

bool vdWritePostScriptFile(const vdContourGroup& group, const QString& path, bool inMM, vdPostScriptFormat format,
                           const std::string& date)
{
    if (path.isEmpty())
        return false;
    std::string text;
    if (!vdPostScriptText(group, inMM, format, date, text))
        return false;
    // QSaveFile collects the data in a temporary file and replaces the target only in commit, so a
    // failed write leaves the old file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const qint64 written = file.write(text.data(), qint64(text.size()));
    if (written != qint64(text.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool vdContourGroup::WriteEPSFile(const QString& path, bool inMM) const
{
    return vdWritePostScriptFile(*this, path, inMM, vdPostScriptFormat::EPS, vdPostScriptDateNow());
}

bool vdContourGroup::WriteAIFile(const QString& path, bool inMM) const
{
    return vdWritePostScriptFile(*this, path, inMM, vdPostScriptFormat::AI, vdPostScriptDateNow());
}
