// EPS and Illustrator export of contour groups: the exact bytes of both files, C-locale numbers and dates under a
// Portuguese locale, the refusals and the safe replacement of the target, and ghostscript and pstoedit reading
// what we write.
#include "geometry/vdArcSpan.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdContourGroup.h"
#include "geometry/vdContourGroupExport.h"
#include "geometry/vdLineSpan.h"
#include "geometry/vdTabLineSpan.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <locale.h>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The date is passed in rather than taken from the clock, so the byte-for-byte comparisons give
// the same result on any day.
const char* const kDate = "Wednesday, December 16, 2026";

// Builds a group from fixture text. Each contour is read as a smart pointer and released into the
// group, so from that call on nothing here frees it; the group has to.
std::unique_ptr<vdContourGroup> Group(const char* fixture)
{
    auto group = std::make_unique<vdContourGroup>(true);
    for (auto& c : vdContourFixture::Read(fixture))
        group->AddTail(c.release());
    return group;
}

// The last line returns to the start point, so the square has four spans, and the expected files
// show four line operators after the move.
const char* const kUnitSquare = R"(contour closed
  p 0 0 0
  l 1 0 0
  l 1 1 0
  l 0 1 0
  l 0 0 0
end
)";

// Uses EXPECT and not ASSERT because the fatal macros only compile in functions returning void.
// After a failure the caller still gets whatever text was built, and its own comparison then fails
// too.
std::string Text(const vdContourGroup& g, bool inMM, vdPostScriptFormat format)
{
    std::string text;
    EXPECT_TRUE(vdPostScriptText(g, inMM, format, kDate, text));
    return text;
}

// A file that cannot be opened gives the same empty array as an empty file. The callers compare
// with non-empty bytes, so either case shows up as a failure there.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// The open truncates an existing file, and the QFile destructor flushes and closes it, so the
// bytes are on disk when this returns. A failed ASSERT leaves only this helper; the calling test
// carries on.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The lines of a text split at CRLF; false when a line feed comes without its carriage return or a carriage
// return alone, or the text does not end with CRLF.
bool CrlfLines(const std::string& text, std::vector<std::string>& lines)
{
    // Lines from an earlier call are dropped first. An empty text gives true with no lines.
    lines.clear();
    size_t start = 0;
    while (start < text.size()) {
        const size_t lf = text.find('\n', start);
        // Testing lf against start comes before text[lf - 1] is read, so a line feed at position 0
        // never indexes below the string. It also refuses a bare line feed straight after a
        // complete line, whose preceding character would belong to that line.
        if (lf == std::string::npos || lf == start || text[lf - 1] != '\r')
            return false;
        // The length leaves out the carriage return. For "a\r\n" start is 0 and lf is 2, so one
        // character is taken; for a bare "\r\n" the length is 0 and an empty line is stored.
        const std::string line = text.substr(start, lf - 1 - start);
        if (line.find('\r') != std::string::npos)
            return false;
        lines.push_back(line);
        start = lf + 1;
    }
    return true;
}

// Collects the numbers in a line by trying to parse at each position and stepping over one
// character when nothing parses. "72.0 -1.5" gives 72.0, skips the space, then gives -1.5. Words
// are not filtered out as such, so callers pass only the part of a line that holds coordinates.
std::vector<double> Numbers(const std::string& line)
{
    std::vector<double> out;
    const char* p = line.data();
    const char* end = p + line.size();
    while (p < end) {
        double v = 0.0;
        // from_chars ignores the locale, so a decimal point is read as such whatever setlocale has
        // put in force.
        const auto [next, ec] = std::from_chars(p, end, v);
        if (ec == std::errc()) {
            out.push_back(v);
            p = next;
        } else {
            ++p;
        }
    }
    return out;
}

// The outcome of one external program. The status stays -1 when the program is not found, runs out
// of time or crashes, so a test against 0 covers all of these along with ordinary error codes.
struct Run
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program found on the search path and waits for it to end. A missing program is reported
// through err, which the callers put in their log, so the failing assertion says why.
Run Program(const QString& program, const QStringList& args)
{
    Run r;
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        r.err = "not installed";
        return r;
    }
    QProcess p;
    p.start(path, args);
    // False here means that the process did not finish within 60 seconds or did not start. It is
    // killed and then waited for, so that the QProcess is not destroyed while its child still
    // runs.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // exitCode() has no meaning after a crash, so a crash is turned into -1 and cannot pass for
    // success.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// The "%%HiResBoundingBox" that ghostscript's bbox device finds.
bool RenderedBox(const QString& file, bool epsCrop, double box[4], QByteArray& log)
{
    // With -dBATCH and -dNOPAUSE ghostscript neither waits for a key between pages nor stays at
    // its prompt, which would otherwise hold the test until the timeout. The bbox device draws
    // nothing and only reports the extent of the marks.
    QStringList args{QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                     QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=bbox")};
    // With this switch the page becomes the file's declared bounding box, moved so that its lower
    // left corner is the origin. Without it the coordinates stay those of the file.
    if (epsCrop)
        args << QStringLiteral("-dEPSCrop");
    args << file;
    const Run r = Program(QStringLiteral("gs"), args);
    // The bbox device reports on standard error, so both streams are kept, for the search below
    // and for the failure message.
    log = r.err + r.out;
    if (r.status != 0)
        return false;
    const QByteArray all = r.err + r.out;
    const qsizetype at = all.indexOf("%%HiResBoundingBox:");
    if (at < 0)
        return false;
    const qsizetype eol = all.indexOf('\n', at);
    // The 19 is the length of "%%HiResBoundingBox:", so parsing starts right after the colon. If
    // no line end follows, the length -1 makes mid() take the rest of the output.
    const std::vector<double> v = Numbers(all.mid(at + 19, eol < 0 ? -1 : eol - at - 19).toStdString());
    // Exactly four numbers are required before box is touched, so on a false return the caller's
    // array is unchanged.
    if (v.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i)
        box[i] = v[size_t(i)];
    return true;
}

// The path operators of pstoedit's flat PostScript: one entry per moveto, lineto and curveto with its numbers.
struct PathStep
{
    // The EPS name of the operator, also for steps read from an Illustrator file, so that lists
    // from either format and from pstoedit can be compared directly.
    std::string op;
    std::vector<double> values;
};

// Lets pstoedit rewrite the file as flat PostScript in out and collects the path operators from
// there. If the program fails the list is empty, so the callers' size check fails and prints the
// log.
std::vector<PathStep> FlatPath(const QString& file, const QString& out, QByteArray& log)
{
    std::vector<PathStep> steps;
    const Run r = Program(QStringLiteral("pstoedit"), {QStringLiteral("-q"), QStringLiteral("-f"), QStringLiteral("ps"),
                                                       QStringLiteral("-dt"), file, out});
    log = r.err;
    if (r.status != 0)
        return steps;
    const QList<QByteArray> lines = ReadAll(out).split('\n');
    for (const QByteArray& raw : lines) {
        const std::string line = raw.trimmed().toStdString();
        for (const char* op : {"moveto", "lineto", "curveto"}) {
            const std::string word(op);
            // The operator must end the line with something in front of it. "72 0 lineto" is cut
            // to "72 0 " and gives the values 72 and 0.
            if (line.size() > word.size() && line.compare(line.size() - word.size(), word.size(), word) == 0)
                steps.push_back({word, Numbers(line.substr(0, line.size() - word.size()))});
        }
    }
    return steps;
}

// Our own path steps, read back from our file with the names of the EPS operators.
std::vector<PathStep> OurPath(const std::string& text, const char* move, const char* line, const char* curve)
{
    std::vector<PathStep> steps;
    std::vector<std::string> lines;
    EXPECT_TRUE(CrlfLines(text, lines));
    // Pairs the operator names of the format at hand with the EPS ones. For an Illustrator file
    // "m", "L" and "c" are read as moveto, lineto and curveto; for an EPS file each name maps to
    // itself.
    const std::pair<std::string, std::string> names[] = {{move, "moveto"}, {line, "lineto"}, {curve, "curveto"}};
    for (const std::string& l : lines) {
        // Lines starting with a percent sign are comments in PostScript and carry no path,
        // whatever word they end in.
        if (l.empty() || l[0] == '%')
            continue;
        for (const auto& [ours, eps] : names) {
            // The leading space makes the operator a word of its own, which matters for one-letter
            // names: without it any line ending in that letter would match.
            const std::string suffix = " " + ours;
            if (l.size() > suffix.size() && l.compare(l.size() - suffix.size(), suffix.size(), suffix) == 0 &&
                (std::isdigit(static_cast<unsigned char>(l[0])) || l[0] == '-'))
                steps.push_back({eps, Numbers(l.substr(0, l.size() - suffix.size()))});
        }
    }
    return steps;
}

// A minimal prolog of the Illustrator 3 operators and procedure sets our files use, so that ghostscript and
// pstoedit can run them as plain PostScript.
const char* const kAiProlog = "%!PS-Adobe-3.0\n"
                              "/Adobe_packedarray 2 dict dup begin /initialize {} def /terminate {} def end def\n"
                              "/Adobe_cshow 2 dict dup begin /initialize {} def /terminate {} def end def\n"
                              "/Adobe_customcolor 2 dict dup begin /initialize {} def /terminate {} def end def\n"
                              "/Adobe_Illustrator_AI3 2 dict dup begin /initialize {} def /terminate {} def end def\n"
                              "/A {pop} def /R {pop} def /K {pop pop pop pop} def\n"
                              "/J {setlinecap} def /j {setlinejoin} def /w {setlinewidth} def\n"
                              "/M {setmiterlimit} def /d {setdash} def\n"
                              "/m {moveto} def /L {lineto} def /c {curveto} def /S {stroke} def\n"
                              "/annotatepage {} def\n";

// Gives each test a temporary folder of its own, which is deleted with its contents when the
// fixture goes. Because it starts empty, the tests can count the files in it and so notice
// anything an export leaves behind.
class ExportFiles : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test writes to a folder
    // that was never made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

} // namespace

// In an inch job one unit is 72 points, so the corner (1,1) is written as 72. The bounding box has
// eight decimals and the path coordinates six.
TEST(ExportText, EpsOfTheUnitSquareInAnInchJob)
{
    const auto g = Group(kUnitSquare);
    const std::string expected = "%!PS-Adobe-3.0 EPSF-3.0\r\n"
                                 "%%BoundingBox: 0.00000000 0.00000000 72.00000000 72.00000000\r\n"
                                 "%%Creator: Kerfix Pro\r\n"
                                 "%%Title: Exported data from Kerfix Pro\r\n"
                                 "%%CreationDate: Wednesday, December 16, 2026\r\n"
                                 "%%EndComments\r\n"
                                 "%%BeginSetup\r\n"
                                 "%%EndSetup\r\n"
                                 "%%BeginProlog\r\n"
                                 "%%EndProlog\r\n"
                                 "\r\n"
                                 "0.000000 0.000000 moveto\r\n"
                                 "72.000000 0.000000 lineto\r\n"
                                 "72.000000 72.000000 lineto\r\n"
                                 "0.000000 72.000000 lineto\r\n"
                                 "0.000000 0.000000 lineto\r\n"
                                 "stroke\r\n";
    EXPECT_EQ(Text(*g, false, vdPostScriptFormat::EPS), expected);
}

// In a millimetre job one unit is 72 / 25.4 points. This gives 2.83464567 with the eight decimals
// of the box and 2.834646 with the six of the path. The procedure sets are terminated in the
// reverse order of their initialization, and the graphics state is set before the first path
// operator.
TEST(ExportText, AiOfTheUnitSquareInAMillimetreJob)
{
    const auto g = Group(kUnitSquare);
    const std::string expected = "%!PS-Adobe-3.0\r\n"
                                 "%%Creator: Adobe Illustrator(TM) 3.2\r\n"
                                 "%%Title: Exported data from Kerfix Pro\r\n"
                                 "%%CreationDate: Wednesday, December 16, 2026\r\n"
                                 "%%BoundingBox: 0.00000000 0.00000000 2.83464567 2.83464567\r\n"
                                 "%%DocumentProcessColors: Black\r\n"
                                 "%%DocumentNeededResources: procset Adobe_packedarray 2.0 0\r\n"
                                 "%%+ procset Adobe_cshow 1.1 0\r\n"
                                 "%%+ procset Adobe_customcolor 1.0 0\r\n"
                                 "%%+ procset Adobe_Illustrator_AI3 1.0 1\r\n"
                                 "%AI3_ColorUsage: Color\r\n"
                                 "%AI3_DocumentPreview: None\r\n"
                                 "%%PageOrigin:0 0\r\n"
                                 "%%EndComments\r\n"
                                 "%%BeginProlog\r\n"
                                 "%%IncludeResource: procset Adobe_packedarray 2.0 0\r\n"
                                 "Adobe_packedarray /initialize get exec\r\n"
                                 "%%IncludeResource: procset Adobe_cshow 1.1 0\r\n"
                                 "%%IncludeResource: procset Adobe_customcolor 1.0 0\r\n"
                                 "%%IncludeResource: procset Adobe_Illustrator_AI3 1.0 1\r\n"
                                 "%%EndProlog\r\n"
                                 "%%BeginSetup\r\n"
                                 "Adobe_cshow /initialize get exec\r\n"
                                 "Adobe_customcolor /initialize get exec\r\n"
                                 "Adobe_Illustrator_AI3 /initialize get exec\r\n"
                                 "%%EndSetup\r\n"
                                 "0 A\r\n"
                                 "0 R\r\n"
                                 "0 0 0 1 K\r\n"
                                 "0 J 0 j 1 w 4 M []0 d\r\n"
                                 "0.000000 0.000000 m\r\n"
                                 "2.834646 0.000000 L\r\n"
                                 "2.834646 2.834646 L\r\n"
                                 "0.000000 2.834646 L\r\n"
                                 "0.000000 0.000000 L\r\n"
                                 "S\r\n"
                                 "%%PageTrailer\r\n"
                                 "gsave annotatepage grestore showpage\r\n"
                                 "%%Trailer\r\n"
                                 "Adobe_Illustrator_AI3 /terminate get exec\r\n"
                                 "Adobe_customcolor /terminate get exec\r\n"
                                 "Adobe_cshow /terminate get exec\r\n"
                                 "Adobe_packedarray /terminate get exec\r\n"
                                 "%%EOF\r\n";
    EXPECT_EQ(Text(*g, true, vdPostScriptFormat::AI), expected);
}

TEST(ExportText, CurvesAndSpanKinds)
{
    // A half circle, a Bezier, a tab line and a point-less open run; then an empty contour (skipped) and a
    // second contour (a second path).
    auto g = Group(R"(contour open
  p 0 0 0
  a 2 0 0 1
  b 3 1 4 -1 5 0 0
  l 6 0 -1
end
contour open
  p 10 10 0
  l 11 10 0
end
)");
    vdContour* first = g->GetHead();
    // The last line of the first contour becomes a tab line: it is written as a line like the others.
    vdSpan* last = first->GetLastSpan();
    // The new span takes its end points from the old one, so the old one must live until the
    // replacement is done. ReplaceSpan leaves it to the caller, who deletes it next.
    ASSERT_TRUE(first->ReplaceSpan(last, new vdTabLineSpan(last->StartPoint3D(), last->EndPoint3D(), 1.0)));
    delete last;
    g->AddTail(new vdContour(0.001)); // empty: deleted by the group, as an empty contour is never kept
    const vdArcSpan* arc = fwDynamicCast<vdArcSpan>(first->GetFirstSpan());
    ASSERT_NE(arc, nullptr);
    // Converts the same arc separately, which gives the control points that the written curve is
    // checked against.
    std::unique_ptr<vdBezierSpan> asBezier(ArcSpanToBezierSpan(arc));
    ASSERT_NE(asBezier, nullptr);

    // Both formats must describe the same geometry. Reading them back under EPS operator names
    // lets one set of checks serve for both.
    for (const bool ai : {false, true}) {
        SCOPED_TRACE(ai ? "AI" : "EPS");
        const std::string text = Text(*g, false, ai ? vdPostScriptFormat::AI : vdPostScriptFormat::EPS);
        const std::vector<PathStep> steps =
            ai ? OurPath(text, "m", "L", "c") : OurPath(text, "moveto", "lineto", "curveto");
        // The six steps are the move, the arc, the Bezier and the tab line of the first contour,
        // then the move and the line of the second. The empty contour adds none.
        ASSERT_EQ(steps.size(), 6u);
        EXPECT_EQ(steps[0].op, "moveto");
        EXPECT_EQ(steps[0].values, (std::vector<double>{0.0, 0.0}));
        // The arc: one curve through the Bezier's control points that ends exactly at the arc's end.
        EXPECT_EQ(steps[1].op, "curveto");
        ASSERT_EQ(steps[1].values.size(), 6u);
        // The file has six decimals, so a printed value may differ from the computed one by up to
        // 0.0000005; the tolerance of 0.000001 covers that.
        EXPECT_NEAR(steps[1].values[0], asBezier->ControlPoint1().x * 72.0, 1e-6);
        EXPECT_NEAR(steps[1].values[1], asBezier->ControlPoint1().y * 72.0, 1e-6);
        EXPECT_NEAR(steps[1].values[2], asBezier->ControlPoint2().x * 72.0, 1e-6);
        EXPECT_NEAR(steps[1].values[3], asBezier->ControlPoint2().y * 72.0, 1e-6);
        // The end point can be compared exactly: 2 inches are 144 points, which six decimals hold
        // without rounding.
        EXPECT_EQ(steps[1].values[4], 144.0);
        EXPECT_EQ(steps[1].values[5], 0.0);
        // A half circle bulging to the right of travel from (0,0) to (2,0) anticlockwise lies below the chord.
        EXPECT_LT(steps[1].values[1], 0.0);
        EXPECT_EQ(steps[2].op, "curveto");
        // The control points and the end are the fixture's values times 72: (3,1), (4,-1) and
        // (5,0) become (216,72), (288,-72) and (360,0).
        EXPECT_EQ(steps[2].values, (std::vector<double>{216.0, 72.0, 288.0, -72.0, 360.0, 0.0}));
        EXPECT_EQ(steps[3].op, "lineto");
        EXPECT_EQ(steps[3].values, (std::vector<double>{432.0, 0.0}));
        EXPECT_EQ(steps[4].op, "moveto");
        EXPECT_EQ(steps[4].values, (std::vector<double>{720.0, 720.0}));
        EXPECT_EQ(steps[5].op, "lineto");
        // Two paths, two strokes; no closepath.
        std::vector<std::string> lines;
        ASSERT_TRUE(CrlfLines(text, lines));
        int strokes = 0;
        for (const std::string& l : lines) {
            // The comparison is true or false and adds 1 or 0. It takes the whole line, so the
            // operator counts only when it stands alone.
            strokes += l == (ai ? "S" : "stroke");
            EXPECT_EQ(l.find("closepath"), std::string::npos);
        }
        EXPECT_EQ(strokes, 2);
        if (!ai) {
            EXPECT_EQ(lines.back(), "stroke");
            EXPECT_EQ(text.find("showpage"), std::string::npos);
        }
    }
}

// Takes the C library's "%.*f" as the reference and compares vdAppendFixed with it character by
// character.
TEST(ExportText, NumbersAsTheCLocalePrintsThem)
{
    const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    ASSERT_NE(c, locale_t(nullptr));
    // uselocale changes the locale of this thread only, and makes snprintf print a decimal point
    // whatever the process uses. The loop below has no fatal assertions, so the restoring call at
    // the end is always reached.
    const locale_t previous = uselocale(c);
    // The values include negative zero, small negatives that round to zero but keep their sign
    // (-2.5e-7 prints as "-0.000000" with six decimals), numbers at the edge between two roundings
    // such as 0.0000005, and large ones with many digits before the point.
    const double values[] = {0.0,
                             -0.0,
                             1.0,
                             0.5,
                             0.125,
                             2.5e-7,
                             -2.5e-7,
                             1e-9,
                             123456.789012,
                             -1.5e6,
                             72.0,
                             2.834645669291339,
                             1e15,
                             0.0000005,
                             0.0000015,
                             -3.14159265358979,
                             1234567890123.456,
                             0.000000005};
    for (const double v : values) {
        for (const int decimals : {6, 8}) {
            // 400 characters hold any finite double in this format: at most 309 digits before the
            // point, a sign, the point, eight decimals and the terminator.
            char expected[400];
            std::snprintf(expected, sizeof expected, "%.*f", decimals, v);
            std::string ours;
            vdAppendFixed(ours, v, decimals);
            EXPECT_EQ(ours, expected) << v << " with " << decimals;
        }
    }
    uselocale(previous);
    freelocale(c);
}

TEST(ExportText, DateAndNumbersUnderAPortugueseLocale)
{
    // The fields count as the C library does: years from 1900, months from 0, so 11 is December,
    // and weekdays from Sunday as 0. December 6 is the 340th day of 2026, which is 339 counted
    // from 0. The one-digit day also shows that it is padded to "06".
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 6;
    t.tm_wday = 0;
    t.tm_yday = 339;
    const auto g = Group(R"(contour open
  p 0.5 0.25 0
  l 1000.125 2.5 0
end
)");
    const std::string inC = vdPostScriptDateText(t);
    EXPECT_EQ(inC, "Sunday, December 06, 2026");
    std::string textInC;
    ASSERT_TRUE(vdPostScriptText(*g, true, vdPostScriptFormat::EPS, inC, textInC));

    // The string that setlocale returns may be overwritten by its next call, so it is copied
    // before the locale is changed.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // setlocale applies to the whole process. It returns null when the locale is not installed,
    // and the test then fails here, since it would prove nothing.
    ASSERT_NE(std::setlocale(LC_ALL, "pt_PT.UTF-8"), nullptr) << "the pt_PT.UTF-8 locale is missing";
    // The locale is really in force: the C library prints a comma and Portuguese names.
    char probe[64];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    const std::string localNumber = probe;
    char localDate[128];
    std::strftime(localDate, sizeof localDate, "%A", &t);
    const std::string localName = localDate;
    const std::string date = vdPostScriptDateText(t);
    std::string text;
    const bool ok = vdPostScriptText(*g, true, vdPostScriptFormat::EPS, date, text);
    std::string now = vdPostScriptDateNow();
    // The results are gathered first and checked only after the locale is back. A fatal assertion
    // before this line would leave Portuguese in force for the tests that follow.
    std::setlocale(LC_ALL, saved.c_str());

    EXPECT_EQ(localNumber, "1,5");
    EXPECT_EQ(localName, "domingo");
    EXPECT_EQ(date, inC);
    ASSERT_TRUE(ok);
    EXPECT_EQ(text, textInC);
    // The numbers are the fixture's times 72 / 25.4. 1000.125 / 25.4 is 39.375, and times 72 that
    // is exactly 2835, a value in the thousands that also shows that no grouping separator is
    // written.
    EXPECT_NE(text.find("%%BoundingBox: 1.41732283 0.70866142 2835.00000000 7.08661417\r\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("1.417323 0.708661 moveto\r\n"), std::string::npos);
    // The first comma of the whole text must be the one right after "Sunday". The bounding box
    // comes before the date, so a decimal comma in it would be found earlier.
    EXPECT_EQ(text.find(','), text.find("%%CreationDate: Sunday,") + std::string("%%CreationDate: Sunday").size());
    // Today's date in English as well: a weekday name of the C locale.
    bool english = false;
    // rfind with position 0 only matches at the start of the string, so this tests for a prefix.
    // The comma and space make sure that the whole weekday name was written.
    for (const char* day : {"Monday, ", "Tuesday, ", "Wednesday, ", "Thursday, ", "Friday, ", "Saturday, ", "Sunday, "})
        english = english || now.rfind(day, 0) == 0;
    EXPECT_TRUE(english) << now;
}

TEST(ExportText, RefusedGroups)
{
    std::string text;
    vdContourGroup empty(true);
    EXPECT_FALSE(vdPostScriptText(empty, false, vdPostScriptFormat::EPS, kDate, text));
    // A group whose only contour was emptied after it was added (adding an empty contour deletes it).
    vdContourGroup onlyEmpty(true);
    // RemoveHead takes the contour out of the temporary group, so it outlives that group, which is
    // destroyed at the end of this statement, and passes to the new one.
    onlyEmpty.AddTail(Group(kUnitSquare)->RemoveHead());
    onlyEmpty.GetHead()->DeleteAllSpans();
    EXPECT_FALSE(vdPostScriptText(onlyEmpty, false, vdPostScriptFormat::EPS, kDate, text));
    EXPECT_FALSE(vdPostScriptText(onlyEmpty, false, vdPostScriptFormat::AI, kDate, text));
}

TEST_F(ExportFiles, WritesBothFilesWithTodaysDateAndReplacesTheTarget)
{
    const auto g = Group(kUnitSquare);
    const QString eps = Path("square.eps");
    const QString ai = Path("square.ai");
    // The old content is longer than the new file. If the export wrote over it without cutting the
    // rest off, the tail would remain and the comparison below would fail.
    WriteBytes(eps, "an older file that is longer than the new one will be ............................"
                    "..................................................................................."
                    "..................................................................................."
                    "..................................................................................."
                    "..................................................................................."
                    "..................................................................................."
                    "...................................................................................");
    // The export takes the date from the clock itself. With the date read before and after, the
    // test also passes when midnight falls between the two, since the file may carry either one.
    const std::string before = vdPostScriptDateNow();
    ASSERT_TRUE(g->WriteEPSFile(eps, false));
    ASSERT_TRUE(g->WriteAIFile(ai, true));
    const std::string after = vdPostScriptDateNow();
    for (const auto& [path, format, inMM] :
         {std::tuple{eps, vdPostScriptFormat::EPS, false}, std::tuple{ai, vdPostScriptFormat::AI, true}}) {
        const std::string bytes = ReadAll(path).toStdString();
        std::string withBefore, withAfter;
        ASSERT_TRUE(vdPostScriptText(*g, inMM, format, before, withBefore));
        ASSERT_TRUE(vdPostScriptText(*g, inMM, format, after, withAfter));
        EXPECT_TRUE(bytes == withBefore || bytes == withAfter) << bytes;
        std::vector<std::string> lines;
        EXPECT_TRUE(CrlfLines(bytes, lines));
    }
    // Nothing but the two files is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(ExportFiles, FailuresLeaveTheTargetAlone)
{
    const QByteArray good = "a good file\r\n";
    // One group that must be refused. The case owns its group, so the groups can be built in
    // different ways and kept in one list.
    struct Case
    {
        const char* name;
        std::unique_ptr<vdContourGroup> group;
        const char* file;
    };
    std::vector<Case> cases;
    cases.push_back({"empty group", std::make_unique<vdContourGroup>(true), "t.eps"});
    {
        auto g = std::make_unique<vdContourGroup>(true);
        g->AddTail(Group(kUnitSquare)->RemoveHead());
        g->GetHead()->DeleteAllSpans();
        cases.push_back({"only empty contours", std::move(g), "t.eps"});
    }
    {
        // A span that claims the Bezier code but is a line cannot be written as a curve: the export stops
        // after writing a first contour.
        auto g = Group(kUnitSquare);
        g->AddTail(Group(kUnitSquare)->RemoveHead());
        // Only the type code changes; the object is still a line. The first contour is sound, so
        // the failure comes after path data has been produced, when a target that was already open
        // for writing would have been damaged.
        g->GetTail()->GetFirstSpan()->SetTypeInteger(Bezier);
        cases.push_back({"a curve code on a line", std::move(g), "t.eps"});
    }
    {
        auto g = Group(kUnitSquare);
        // Here the very first span is the wrong one, so the export stops before it has written any
        // complete contour.
        g->GetHead()->GetFirstSpan()->SetTypeInteger(Arc);
        cases.push_back({"an arc code on a line", std::move(g), "t.eps"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(c.file);
        // The target is written afresh for each case, so a file damaged by one case cannot hide or
        // cause a failure in the next. Both formats then try the same path, and one check after
        // them covers both.
        WriteBytes(path, good);
        EXPECT_FALSE(c.group->WriteEPSFile(path, false));
        EXPECT_FALSE(c.group->WriteAIFile(path, true));
        EXPECT_EQ(ReadAll(path), good);
        // One file is the target itself; a second would be a temporary file left behind by a
        // failed export.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
    // No path, and a folder that does not exist: false, nothing created.
    const auto g = Group(kUnitSquare);
    EXPECT_FALSE(g->WriteEPSFile(QString(), false));
    EXPECT_FALSE(g->WriteAIFile(QString(), false));
    EXPECT_FALSE(g->WriteEPSFile(Path("missing/t.eps"), false));
    // The export must not create the missing folder in order to write its file.
    EXPECT_FALSE(QFile::exists(Path("missing")));
    // A folder in place of the file.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.eps")));
    EXPECT_FALSE(g->WriteEPSFile(Path("folder.eps"), false));
    EXPECT_TRUE(QFileInfo(Path("folder.eps")).isDir());
}

// Ghostscript renders our EPS within the box it declares, and pstoedit reads back our coordinates.
TEST_F(ExportFiles, GhostscriptAndPstoeditReadOurEps)
{
    // The circle and the Bezier lie inside the rectangle, so the rectangle alone sets the box,
    // from (10,20) to (110,80). The Bezier's control point at y = -10 lies outside it though the
    // curve does not, so a box made from control points would not match the drawing.
    const auto g = Group(R"(contour closed
  p 10 20 0
  l 110 20 0
  l 110 80 0
  l 10 80 0
end
contour closed
  p 40 50 0
  a 80 50 0 1
  a 40 50 0 1
end
contour open
  p 20 30 0
  b 30 70 60 -10 100 40 0
end
)");
    for (const bool inMM : {true, false}) {
        SCOPED_TRACE(inMM ? "mm" : "inch");
        // Each pass works on a copy, so the scaling of the inch pass does not alter the shared
        // group.
        auto group = std::unique_ptr<vdContourGroup>(g->Clone());
        ASSERT_NE(group, nullptr);
        if (!inMM) {
            // Unscaled, 110 inches would be 7920 points, far off the page. Times 0.05 it is 5.5
            // inches or 396 points, which fits.
            ASSERT_TRUE(group->Transform(ScalingMatrix2D(gePoint2(0.0, 0.0), geVector2(0.05, 0.05))));
        }
        const QString eps = Path(inMM ? "mm.eps" : "inch.eps");
        ASSERT_TRUE(group->WriteEPSFile(eps, inMM));
        const std::string text = ReadAll(eps).toStdString();
        const double s = vdPostScriptScale(inMM);
        const geBox2 box = group->BoundingBox2D();
        const double declared[4] = {box.MinX() * s, box.MinY() * s, box.MaxX() * s, box.MaxY() * s};

        // Cropped to the declared box the drawing fills it exactly (the strokes reach every side).
        double cropped[4];
        QByteArray log;
        // The cropped page starts at the corner of the declared box, so the drawing must run from
        // 0 to the box's width and height. The outer half of the border strokes falls off the page
        // and adds nothing.
        ASSERT_TRUE(RenderedBox(eps, true, cropped, log)) << log.constData();
        EXPECT_NEAR(cropped[0], 0.0, 0.05);
        EXPECT_NEAR(cropped[1], 0.0, 0.05);
        EXPECT_NEAR(cropped[2], declared[2] - declared[0], 0.05);
        EXPECT_NEAR(cropped[3], declared[3] - declared[1], 0.05);
        // On the page the drawing is the declared box widened by half the default line width.
        double page[4];
        ASSERT_TRUE(RenderedBox(eps, false, page, log)) << log.constData();
        // The EPS sets no line width, so the PostScript default of 1 applies and the stroke
        // reaches half a point beyond the path on each side.
        EXPECT_NEAR(page[0], declared[0] - 0.5, 0.1);
        EXPECT_NEAR(page[1], declared[1] - 0.5, 0.1);
        EXPECT_NEAR(page[2], declared[2] + 0.5, 0.1);
        EXPECT_NEAR(page[3], declared[3] + 0.5, 0.1);

        const std::vector<PathStep> theirs = FlatPath(eps, Path("flat.ps"), log);
        const std::vector<PathStep> ours = OurPath(text, "moveto", "lineto", "curveto");
        // The rectangle gives a move and four lines, the last one closing it although the fixture
        // lists only three; the circle gives a move and two curves, the open Bezier a move and one
        // curve: 5 + 3 + 2.
        ASSERT_EQ(ours.size(), 10u);
        // The sizes must agree before the loop uses one index for both lists.
        ASSERT_EQ(theirs.size(), ours.size()) << log.constData();
        for (size_t i = 0; i < ours.size(); ++i) {
            EXPECT_EQ(theirs[i].op, ours[i].op) << i;
            ASSERT_EQ(theirs[i].values.size(), ours[i].values.size()) << i;
            for (size_t k = 0; k < ours[i].values.size(); ++k)
                EXPECT_NEAR(theirs[i].values[k], ours[i].values[k], 0.005) << i << " " << k;
        }
    }
}

// The Illustrator file runs as PostScript once the procedure sets and operators it names are defined.
TEST_F(ExportFiles, GhostscriptAndPstoeditReadOurAiFile)
{
    const auto g = Group(R"(contour closed
  p 5 5 0
  l 50 5 0
  a 50 45 0 1
  l 5 45 0
end
)");
    const QString ai = Path("shape.ai");
    ASSERT_TRUE(g->WriteAIFile(ai, true));
    const QByteArray bytes = ReadAll(ai);
    const QString runnable = Path("shape.ps");
    // The definitions must come first, because the file calls the procedure sets as soon as it
    // runs. The file's own header line is then just a comment in the middle of the program.
    WriteBytes(runnable, QByteArray(kAiProlog) + bytes);

    const double s = vdPostScriptScale(true);
    const geBox2 box = g->BoundingBox2D();
    double page[4];
    QByteArray log;
    ASSERT_TRUE(RenderedBox(runnable, false, page, log)) << log.constData();
    // The Illustrator file sets its line width to 1 itself, so the half point around the path does
    // not rest on the default here.
    EXPECT_NEAR(page[0], box.MinX() * s - 0.5, 0.1);
    EXPECT_NEAR(page[1], box.MinY() * s - 0.5, 0.1);
    EXPECT_NEAR(page[2], box.MaxX() * s + 0.5, 0.1);
    EXPECT_NEAR(page[3], box.MaxY() * s + 0.5, 0.1);

    const std::vector<PathStep> theirs = FlatPath(runnable, Path("flat.ps"), log);
    const std::vector<PathStep> ours = OurPath(bytes.toStdString(), "m", "L", "c");
    // A move, the bottom line, the half circle from (50,5) to (50,45), the top line and the line
    // that closes the contour.
    ASSERT_EQ(ours.size(), 5u);
    ASSERT_EQ(theirs.size(), ours.size()) << log.constData();
    for (size_t i = 0; i < ours.size(); ++i) {
        EXPECT_EQ(theirs[i].op, ours[i].op) << i;
        ASSERT_EQ(theirs[i].values.size(), ours[i].values.size()) << i;
        for (size_t k = 0; k < ours[i].values.size(); ++k)
            EXPECT_NEAR(theirs[i].values[k], ours[i].values[k], 0.005) << i << " " << k;
    }
}
