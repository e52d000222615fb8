// The PostScript import: the EPS header scan, the insertion of procedure sets, the reading of the converter's
// description (grammar, messages, partial results, pages) and the hand-over in job units; then whole conversions
// of hand-written PostScript, EPS, DOS EPS and PDF (made by ghostscript's ps2pdf) through ghostscript and
// pstoedit, and the inputs that must fail safely.

#include "io/PScriptConverter.h"

#include "platform/psconvert/psConverter.h"
#include "tests/io/psTestSupport.h"
#include "util/utMessageSink.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

namespace {

using namespace pstest;

// Points to millimetres, 72 points to the inch: 72 * kMM = 25.4.
constexpr double kMM = 25.4 / 72.0;
// Whole conversions pass through ghostscript and pstoedit, which round coordinates, so they are
// compared this loosely. Descriptions the tests write themselves are compared to 1e-9.
constexpr double kTol = 0.001; // mm

// Records the messages sent while it is in scope. The scoped member holds the address of sink, so
// sink must stay declared first: it is then built before scoped and destroyed after it.
struct Messages
{
    utRecordingMessageSink sink;
    utScopedMessageSink scoped{&sink};
    QStringList Texts() const
    {
        QStringList texts;
        for (const auto& m : sink.messages)
            texts << m.text;
        return texts;
    }
};

// The time limit is shared by all conversions in the process. This remembers it on construction
// and puts it back on destruction, which also happens when an ASSERT leaves the test early.
struct TimeLimit
{
    int kept = psConverter::TimeLimit();
    ~TimeLimit() { psConverter::SetTimeLimit(kept); }
};

// gtest builds a new fixture for each test, so every test starts with its own work folder. Inputs
// and the mock installation go into work, while temp is asked afterwards for files a conversion
// left behind.
class PScriptTest : public ::testing::Test
{
protected:
    QString File(const char* name, const QByteArray& bytes) { return WriteFile(work.filePath(name), bytes); }
    // The installation folder with an include folder.
    QString Install()
    {
        // mkpath makes the folders in between and succeeds when they exist already, so a test may
        // call Install once per conversion. The returned path ends with a slash, and callers
        // append "Exec/PSInclude" straight to it.
        QDir(work.path()).mkpath(QStringLiteral("install/Exec/PSInclude"));
        return work.filePath(QStringLiteral("install/"));
    }
    // TakeContours gives up ownership of a raw pointer, so it is wrapped at once. The result is
    // null when there is nothing to hand over, and callers check it before use.
    std::unique_ptr<vdContourGroup> Take(PScriptConverter& c, bool inMM = true)
    {
        return std::unique_ptr<vdContourGroup>(c.TakeContours(inMM));
    }

    PrivateTemp temp;
    QTemporaryDir work;
};

// --- the EPS header ------------------------------------------------------------------------------------------

TEST_F(PScriptTest, ScanEpsHeaderFindsBoxesProcSetsAndTheLineEnding)
{
    // The names, box and ending are compared only where ok is true; in the refused rows they are
    // fillers.
    struct Case
    {
        const char* what;
        QByteArray bytes;
        bool ok;
        QStringList names;
        geBox2 box;
        QByteArray ending;
    };
    // The body ends its lines with LF in every row, so the CRLF and CR rows also show that the
    // reported ending comes from the header lines before it.
    const QByteArray body = "%%EndComments\nnewpath 0 0 moveto 1 1 lineto stroke\n";
    // In the first row the boxes 100 200 300 400 and 50 250 310 390 join to the smallest minima
    // and largest maxima, (50, 200) to (310, 400). A default geBox2() is what a row expects when
    // no usable box was found.
    const std::vector<Case> cases = {
        {"several bounding boxes widen the box; both kinds of procset line give their first word",
         "%!PS-Adobe-3.0 EPSF-3.0\r\n%%BoundingBox: 100 200 300 400\r\n%%BoundingBox: 50 250 310 390\r\n"
         "%%DocumentProcSets: Adobe_Illustrator_AI5 1.0 0\r\n%%IncludeResource: procset Adobe_packedarray 2.0 0\r\n" +
             body,
         true,
         {QStringLiteral("Adobe_Illustrator_AI5"), QStringLiteral("Adobe_packedarray")},
         geBox2(gePoint2(50, 200), gePoint2(310, 400)),
         "\r\n"},
        {"a version 2 header with LF endings; a box to read at the end is no box",
         "%!PS-Adobe-2.0\n%%BoundingBox: (atend)\n" + body, true, {}, geBox2(), "\n"},
        {"a CR alone ends lines too", "%!PS-Adobe-3.0\r%%BoundingBox: 1 2 3 4\r" + body, true, {},
         geBox2(gePoint2(1, 2), gePoint2(3, 4)), "\r"},
        {"a DOS EPS is scanned from its first %", DosEps("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 20\n" + body),
         true, {}, geBox2(gePoint2(0, 0), gePoint2(10, 20)), "\n"},
        {"the last line without its ending is not examined",
         "%!PS-Adobe-3.0\n%%IncludeResource: procset First\n%%IncludeResource: procset Cut", true,
         {QStringLiteral("First")}, geBox2(), "\n"},
        {"other PostScript versions are not EPS", "%!PS-Adobe-1.0\n%%BoundingBox: 1 2 3 4\n" + body, false, {},
         geBox2(), ""},
        {"nor is a PDF", "%PDF-1.4\n%%BoundingBox: 1 2 3 4\n" + body, false, {}, geBox2(), ""},
        {"nor fewer than 20 bytes", "%!PS-Adobe-3.0\n", false, {}, geBox2(), ""},
        {"a box that does not read as four finite numbers is skipped",
         "%!PS-Adobe-3.0\n%%BoundingBox: 1 2 nan 4\n%%BoundingBox: 1 2 3\n%%BoundingBox: 0 0 1e308 1\n" + body, true,
         {}, geBox2(), "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The outputs are declared inside the loop, so a name or box found in one case cannot
        // carry over into the next.
        QStringList names;
        geBox2 box;
        QByteArray ending;
        EXPECT_EQ(PScriptConverter::ScanEpsHeader(File("scan.eps", c.bytes), names, box, ending), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(names, c.names);
        EXPECT_TRUE(box == c.box) << box.MinX() << " " << box.MinY() << " " << box.MaxX() << " " << box.MaxY();
        EXPECT_EQ(ending, c.ending);
    }
    // Only the first 32000 bytes are read.
    QStringList names;
    geBox2 box;
    QByteArray ending;
    // The first line takes 15 bytes, then come 32000 spaces and a line end, so the box line starts
    // at byte 32016, past the part that is read. The header itself still counts as EPS, only
    // without a box.
    const QByteArray late = "%!PS-Adobe-3.0\n" + QByteArray(32000, ' ') + "\n%%BoundingBox: 1 2 3 4\n";
    ASSERT_TRUE(PScriptConverter::ScanEpsHeader(File("late.eps", late), names, box, ending));
    EXPECT_TRUE(box.IsInvalid());
}

TEST_F(PScriptTest, ProcSetsGoAfterTheFirstLineWithTheInputsOwnLineEnding)
{
    const QString install = Install();
    // The first include mixes LF and CRLF and the second has no line end at all. The expected copy
    // has CRLF after every inserted line, so a set without a final line end cannot run into the
    // next line of the input.
    WriteFile(install + "Exec/PSInclude/Illustrator_AI5.ps_inc", "/sq { 1 } def\n% second line\r\n");
    WriteFile(install + "Exec/PSInclude/Other.ps_inc", "/other 2 def");
    const QByteArray input = "%!PS-Adobe-3.0 EPSF-3.0\r\n%%DocumentProcSets: Adobe_Illustrator_AI5\r\nbody\r\n";
    const QString copy = work.filePath("copy.eps");
    QString problem;
    // Sets are inserted in the order of the list. A name may come with or without the Adobe_
    // prefix: the first one reads Illustrator_AI5.ps_inc and the second Other.ps_inc.
    ASSERT_TRUE(PScriptConverter::CopyWithProcSets(File("in.eps", input), copy,
                                                   {QStringLiteral("Adobe_Illustrator_AI5"), QStringLiteral("Other")},
                                                   "\r\n", install + "Exec/PSInclude", &problem));
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Everything after the input's first line follows the inserted text byte for byte.
    EXPECT_EQ(f.readAll(), QByteArray("%!PS-Adobe-3.0 EPSF-3.0\r\n/sq { 1 } def\r\n% second line\r\n/other 2 def\r\n"
                                      "%%DocumentProcSets: Adobe_Illustrator_AI5\r\nbody\r\n"));
    // The prefix is dropped only at the start of a name, so MyAdobe_X keeps it.
    EXPECT_EQ(PScriptConverter::IncludeFileName(QStringLiteral("Adobe_X")), QStringLiteral("X.ps_inc"));
    EXPECT_EQ(PScriptConverter::IncludeFileName(QStringLiteral("MyAdobe_X")), QStringLiteral("MyAdobe_X.ps_inc"));

    // Refusals, each with its reason; a missing include file is named and nothing is written.
    struct Case
    {
        const char* what;
        QByteArray input;
        QByteArray ending;
        QStringList names;
        const char* reason;
    };
    // Each row has a single reason to be refused: the first two name an include that exists, and
    // the third reuses the input that was copied successfully above.
    const std::vector<Case> refusals = {
        {"not PostScript", "%PDF-1.4\n", "\n", {QStringLiteral("Other")}, "does not begin with %!PS"},
        {"no line ending", "%!PS-Adobe-3.0 no end", "\n", {QStringLiteral("Other")}, "no line ending"},
        {"a missing include", input, "\r\n", {QStringLiteral("Adobe_Missing")}, "Missing.ps_inc"},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.what);
        // The successful copy above left this file behind; without removing it the check that
        // nothing was written would fail.
        QFile::remove(copy);
        EXPECT_FALSE(PScriptConverter::CopyWithProcSets(File("bad.eps", c.input), copy, c.names, c.ending,
                                                        install + "Exec/PSInclude", &problem));
        // The problem string is shared by all the calls, so every refusal has to replace the
        // reason of the one before.
        EXPECT_TRUE(problem.contains(QLatin1String(c.reason))) << problem.toStdString();
        EXPECT_FALSE(QFile::exists(copy));
    }
}

// --- the description ------------------------------------------------------------------------------------------

TEST_F(PScriptTest, TheDescriptionBecomesContoursTaggedByPageAndMovedOntoThePageBox)
{
    // Tags, attribute names and move types appear in mixed case, as in "<path type=" and
    // "</FILL>", and must read alike. The points that give no contour, 0,0 in the image and the
    // lone 1,1, must not count towards the drawing's corner either, or it would not be (30, 40).
    const QByteArray description = "<Page Number=\"1\">\n"
                                   "<ExtraJobInfo PageSize=\"200,300\">\n"
                                   "<ImageData Width=\"2\">\n<Path Type=\"Moveto\" Value=\"0,0\">\n<EndImageData>\n"
                                   "<fill>\n<Path Type=\"Moveto\" Value=\"30,40\">\n"
                                   "<Path Type=\"Lineto\" Value=\"130,40\">\n"
                                   "<path type=\"curveto\" Value=\"140,50,140,90,130,100\">\n"
                                   "<Path Type=\"Close\">\n</FILL>\n"
                                   "<Page Number=\"2\">\n"
                                   "<ExtraJobInfo PageSize=\"999,999\">\n"
                                   "unknown line\n\n"
                                   "<Stroke>\n<Path Type=\"Moveto\" Value=\"50,60\">\n"
                                   "<Path Type=\"Lineto\" Value=\"70,60\">\n"
                                   "<Path Type=\"Moveto\" Value=\"80,60\">\n<Path Type=\"Lineto\" Value=\"80,60\">\n"
                                   "<Path Type=\"Moveto\" Value=\"1,1\">\n</Stroke>\n";
    for (const bool inMM : {true, false}) {
        SCOPED_TRACE(inMM ? "millimetres" : "inches");
        Messages messages;
        // A converter hands its contours over once, so each unit needs its own converter and its
        // own reading of the file.
        PScriptConverter c;
        c.ReadDescription(File("d.txt", description));
        EXPECT_EQ(c.GetStatus(), 0);
        EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join("|").toStdString();
        // The second page's 999,999 does not replace the box of the first. The box stays in points
        // whichever unit the contours are taken in.
        EXPECT_EQ(c.GetPageNumber(), 2);
        // the first page size sets the box
        EXPECT_TRUE(c.GetPageBox() == geBox2(gePoint2(0, 0), gePoint2(200, 300)));
        const auto group = Take(c, inMM);
        ASSERT_TRUE(group);
        EXPECT_FALSE(c.TakeContours(inMM)); // handed over once
        const auto contours = Contours(*group);
        // a single point and a lone Moveto give nothing; the image's path is not a path
        ASSERT_EQ(contours.size(), 2u);
        EXPECT_EQ(contours[0]->GetTag(), 1);
        EXPECT_EQ(contours[1]->GetTag(), 2);
        const double k = inMM ? kMM : 1.0 / 72.0;
        // The tolerance is the same length in both units: 0.01 mm / 25.4 = 0.0003937007874 inches.
        EXPECT_EQ(contours[0]->GetTolerance(), inMM ? 0.01 : 0.0003937007874);
        // the drawing's lower-left corner (30, 40) goes to the page box's (0, 0), then points become units
        const auto square = Spans(*contours[0]);
        // The Lineto, the Curveto and the Close give one span each; the Moveto only sets the
        // start.
        ASSERT_EQ(square.size(), 3u);
        EXPECT_EQ(square[0].type, NormalLine);
        EXPECT_NEAR(square[0].x0, 0, 1e-9);
        EXPECT_NEAR(square[0].y0, 0, 1e-9);
        EXPECT_NEAR(square[0].x1, 100 * k, 1e-9);
        EXPECT_EQ(square[1].type, Bezier); // kept a curve
        // The control point (140, 50) less the corner (30, 40) gives (110, 10), and the curve's
        // end (130, 100) gives (100, 60).
        EXPECT_NEAR(square[1].c1x, 110 * k, 1e-9);
        EXPECT_NEAR(square[1].c1y, 10 * k, 1e-9);
        EXPECT_NEAR(square[1].c2y, 50 * k, 1e-9);
        EXPECT_NEAR(square[1].y1, 60 * k, 1e-9);
        EXPECT_NEAR(square[2].x1, 0, 1e-9); // the Close goes back to the start
        EXPECT_TRUE(contours[0]->IsClosed());
        const auto line = Spans(*contours[1]);
        ASSERT_EQ(line.size(), 1u);
        // Page 2 is moved by the same amount as page 1: (50, 60) less (30, 40) is (20, 20). One
        // shift for the whole document keeps the pages in place relative to each other.
        EXPECT_NEAR(line[0].x0, 20 * k, 1e-9);
        EXPECT_NEAR(line[0].y1, 20 * k, 1e-9);
    }
}

TEST_F(PScriptTest, ParseErrorsAreNamedWithTheirLineAndKeepWhatWasRead)
{
    // Every case starts with this complete stroke, which gives one contour. A count of 1 therefore
    // means that the faulty part added nothing, and 2 that its path was kept as well.
    const QByteArray good = "<Stroke>\n<Path Type=\"Moveto\" Value=\"0,0\">\n<Path Type=\"Lineto\" Value=\"10,0\">\n"
                            "</Stroke>\n";
    struct Case
    {
        const char* what;
        QByteArray tail;
        QStringList messageStarts; // each message's first line
        int contours;             // read before the error (the failing path is flushed too)
    };
    // Only the Close row expects 2: its subpath (0, 5), (5, 5), (5, 9) was already drawn and
    // closed when the stray Lineto stopped the reading. The other rows fail before their path has
    // a segment.
    const std::vector<Case> cases = {
        {"an unknown move type", "<Stroke>\n<Path Type=\"Arcto\" Value=\"1,1\">\n",
         {"Unknown move type", "Error processing file"}, 1},
        {"a Close followed by a Lineto in the same subpath",
         "<Fill>\n<Path Type=\"Moveto\" Value=\"0,5\">\n<Path Type=\"Lineto\" Value=\"5,5\">\n"
         "<Path Type=\"Lineto\" Value=\"5,9\">\n<Path Type=\"Close\">\n<Path Type=\"Lineto\" Value=\"0,9\">\n",
         {"Error processing file"}, 2},
        {"a Curveto without an open path", "<Stroke>\n<Path Type=\"Curveto\" Value=\"1,1,2,2,3,3\">\n",
         {"Error processing file"}, 1},
        {"values that do not read", "<Stroke>\n<Path Type=\"Moveto\" Value=\"1;1\">\n", {"Error processing file"}, 1},
        {"values that are not finite", "<Stroke>\n<Path Type=\"Moveto\" Value=\"nan,1\">\n",
         {"Error processing file"}, 1},
        {"too few curve values",
         "<Stroke>\n<Path Type=\"Moveto\" Value=\"1,1\">\n<Path Type=\"Curveto\" Value=\"1,2,3,4\">\n",
         {"Error processing file"}, 1},
        {"an open quote", "<Stroke>\n<Path \"Type=Moveto Value=1,1\n",
         {"No closing quote found on line", "Error processing file"}, 1},
        {"an open bracket", "[abc\n", {"No closing bracket found on line", "Error processing file"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Messages messages;
        PScriptConverter conv;
        const QString path = File("bad.txt", good + c.tail);
        conv.ReadDescription(path);
        // A parse error is reported by message only. The status stays 0, so the contours read up
        // to then can still be taken.
        EXPECT_EQ(conv.GetStatus(), 0);
        const QStringList texts = messages.Texts();
        ASSERT_EQ(texts.size(), c.messageStarts.size()) << texts.join("|").toStdString();
        const int line = int(good.count('\n') + c.tail.count('\n'));
        for (int i = 0; i < texts.size(); ++i) {
            // A message is made of lines in a fixed order: what went wrong, the line number, the
            // file, and then the text that was being read.
            const QStringList parts = texts[i].split(QLatin1Char('\n'));
            ASSERT_GE(parts.size(), 4);
            EXPECT_EQ(parts[0], c.messageStarts[i]);
            EXPECT_EQ(parts[1], QStringLiteral("On line %1 of file").arg(line));
            EXPECT_EQ(parts[2], path);
        }
        // The split leaves an empty piece after the final LF, so the faulty line is at index count
        // - 1. The last message must end with that line's own text.
        EXPECT_TRUE(texts.back().endsWith(QString::fromLatin1(c.tail.split('\n').at(c.tail.count('\n') - 1))));
        const auto group = Take(conv);
        ASSERT_TRUE(group);
        EXPECT_EQ(group->Count(), c.contours);
    }
    // A description that does not open: one message, status 1.
    Messages messages;
    PScriptConverter conv;
    conv.ReadDescription(work.filePath("missing.txt"));
    EXPECT_EQ(conv.GetStatus(), PScriptConverter::kOutputNotOpened);
    ASSERT_EQ(messages.Texts().size(), 1);
    EXPECT_TRUE(messages.Texts()[0].startsWith(QStringLiteral("Failed to open file\nOn line 0 of file\n")));
    EXPECT_FALSE(Take(conv));
}

// --- whole conversions ------------------------------------------------------------------------------------------

void ExpectSquareCurveTriangle(const vdContourGroup& group, double k)
{
    // (the drawing moved by -20, -20 onto the box's corner (100, 200), then scaled)
    const auto contours = Contours(group);
    // The checks below go by index, so the contours must arrive in drawing order: square, curve,
    // triangle.
    ASSERT_EQ(contours.size(), 3u);
    for (const vdContour* c : contours)
        EXPECT_EQ(c->GetTag(), 1);
    const auto square = Spans(*contours[0]);
    ASSERT_EQ(square.size(), 4u);
    // The fifth corner repeats the first, so that side i always runs from corners[i] to corners[i
    // + 1], the closing side included.
    const double corners[5][2] = {{100, 200}, {200, 200}, {200, 300}, {100, 300}, {100, 200}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(square[size_t(i)].type, NormalLine);
        EXPECT_NEAR(square[size_t(i)].x0, corners[i][0] * k, kTol);
        EXPECT_NEAR(square[size_t(i)].y0, corners[i][1] * k, kTol);
        EXPECT_NEAR(square[size_t(i)].x1, corners[i + 1][0] * k, kTol);
        EXPECT_NEAR(square[size_t(i)].y1, corners[i + 1][1] * k, kTol);
    }
    const auto curve = Spans(*contours[1]);
    ASSERT_EQ(curve.size(), 1u);
    EXPECT_EQ(curve[0].type, Bezier);
    EXPECT_NEAR(curve[0].x0, 100 * k, kTol);
    EXPECT_NEAR(curve[0].y0, 250 * k, kTol);
    EXPECT_NEAR(curve[0].c1x, 130 * k, kTol);
    EXPECT_NEAR(curve[0].c1y, 280 * k, kTol);
    EXPECT_NEAR(curve[0].c2x, 160 * k, kTol);
    EXPECT_NEAR(curve[0].c2y, 220 * k, kTol);
    EXPECT_NEAR(curve[0].x1, 190 * k, kTol);
    EXPECT_NEAR(curve[0].y1, 250 * k, kTol);
    // the fill closed the triangle
    const auto triangle = Spans(*contours[2]);
    ASSERT_EQ(triangle.size(), 3u);
    EXPECT_NEAR(triangle[2].x1, 150 * k, kTol);
    EXPECT_NEAR(triangle[2].y1, 250 * k, kTol);
    EXPECT_TRUE(contours[2]->IsClosed());
}

TEST_F(PScriptTest, AnEpsComesInOnItsBoundingBoxCornerAndADosEpsAlike)
{
    const QString install = Install();
    struct Case
    {
        const char* name;
        QByteArray bytes;
        bool inMM;
    };
    // Both files hold the same drawing, one plain and one in a DOS EPS wrapper. One is taken in
    // inches and the other in millimetres, so the loop covers both units with two conversions.
    for (const Case& file : {Case{"drawing.eps", kEps, false}, Case{"dos.eps", DosEps(kEps), true}}) {
        SCOPED_TRACE(file.name);
        {
            const char* name = file.name;
            const QByteArray& bytes = file.bytes;
            const bool inMM = file.inMM;
            Messages messages;
            PScriptConverter c;
            c.Convert(File(name, bytes), install);
            // The status is asserted, with the converter's note as explanation, because the checks
            // after it need contours.
            ASSERT_EQ(c.GetStatus(), 0) << c.GetConverterNote().toStdString();
            EXPECT_TRUE(messages.Texts().isEmpty()) << messages.Texts().join("|").toStdString();
            EXPECT_EQ(c.GetPageNumber(), 1);
            // The box is the EPS bounding box in points, even for the file whose contours are
            // taken in inches.
            EXPECT_TRUE(c.GetPageBox() == geBox2(gePoint2(100, 200), gePoint2(300, 400)));
            const auto group = Take(c, inMM);
            ASSERT_TRUE(group);
            ExpectSquareCurveTriangle(*group, inMM ? kMM : 1.0 / 72.0);
            // The converter is still alive here, so its temporary files must be gone when Convert
            // returns and not only when it is destroyed.
            EXPECT_TRUE(temp.Leftovers().isEmpty()) << temp.Leftovers().join(" ").toStdString();
        }
    }
}

TEST_F(PScriptTest, AnEpsBeyondTheDefaultPageKeepsEveryPath)
{
    // paths below, left of and far beyond an A4 or letter page, all inside the bounding box
    QByteArray eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: -100 -50 1500 2000\n%%EndComments\n";
    // Each point starts a filled triangle with legs of 100 points to the right and upwards. The
    // second one reaches 1400 + 100 = 1500 and 1900 + 100 = 2000, the upper corner of the bounding
    // box.
    const int corners[4][2] = {{-100, -50}, {1400, 1900}, {700, 10}, {-90, 1500}};
    for (const auto& c : corners)
        eps += QByteArray::number(c[0]) + " " + QByteArray::number(c[1]) + " moveto 100 0 rlineto 0 100 rlineto fill\n";
    Messages messages;
    PScriptConverter conv;
    conv.Convert(File("wide.eps", eps + "showpage\n"), Install());
    ASSERT_EQ(conv.GetStatus(), 0) << conv.GetConverterNote().toStdString();
    const auto group = Take(conv);
    ASSERT_TRUE(group);
    // All four triangles must come in; one cut off at a default page size would be missing or
    // change the box below.
    EXPECT_EQ(group->Count(), 4);
    const geBox2 box = group->BoundingBox2D();
    // The drawing's lower-left corner is already the box's corner (-100, -50), so the shift is
    // zero and the coordinates only change unit: -100 points become about -35.28 mm.
    EXPECT_NEAR(box.MinX(), -100 * kMM, kTol);
    EXPECT_NEAR(box.MinY(), -50 * kMM, kTol);
    EXPECT_NEAR(box.MaxX(), 1500 * kMM, kTol);
    EXPECT_NEAR(box.MaxY(), 2000 * kMM, kTol);
}

TEST_F(PScriptTest, PagesOfPostScriptAndOfItsPdfComeInTaggedAtTheOrigin)
{
    const QString ps = File("pages.ps", kThreePages);
    const QString pdf = work.filePath("pages.pdf");
    // The PDF is made from the same PostScript, so the same expectations hold for both files.
    ASSERT_TRUE(Ps2Pdf(ps, pdf));
    for (const QString& path : {ps, pdf}) {
        SCOPED_TRACE(path.toStdString());
        Messages messages;
        PScriptConverter c;
        c.Convert(path, Install());
        ASSERT_EQ(c.GetStatus(), 0) << c.GetConverterNote().toStdString();
        EXPECT_EQ(c.GetPageNumber(), 3);
        // no bounding box: the page size
        EXPECT_TRUE(c.GetPageBox() == geBox2(gePoint2(0, 0), gePoint2(200, 300)));
        const auto group = Take(c);
        ASSERT_TRUE(group);
        const auto contours = Contours(*group);
        ASSERT_EQ(contours.size(), 3u);
        // the lowest corner, (10, 10) on page 1, lies on the origin
        const geBox2 box = group->BoundingBox2D();
        EXPECT_NEAR(box.MinX(), 0, kTol);
        EXPECT_NEAR(box.MinY(), 0, kTol);
        EXPECT_NEAR(box.MaxX(), 60 * kMM, kTol); // page 3's square, scaled by 2: 30 .. 70, moved by -10
        for (int page = 1; page <= 3; ++page)
            EXPECT_EQ(contours[size_t(page - 1)]->GetTag(), page);
        const auto line = Spans(*contours[1]);
        ASSERT_EQ(line.size(), 1u);
        // The shift of -10 found on page 1 applies here too: the line on page 2 runs from 20 to 60
        // points and comes in from 10 to 50.
        EXPECT_NEAR(line[0].x0, 10 * kMM, kTol);
        EXPECT_NEAR(line[0].x1, 50 * kMM, kTol);
        EXPECT_TRUE(contours[0]->IsClosed());
        EXPECT_TRUE(contours[2]->IsClosed());
        EXPECT_NEAR(Spans(*contours[2])[0].x1 - Spans(*contours[2])[0].x0, 40 * kMM, kTol);
    }
    EXPECT_TRUE(temp.Leftovers().isEmpty());
}

TEST_F(PScriptTest, ProcSetsAreInsertedAndAMissingOneIsNamedWhileTheFileStillConverts)
{
    const QString install = Install();
    // The document below calls sq without defining it, so it can only convert if this file was
    // inserted. The file is found by the set's name without Adobe_.
    WriteFile(install + "Exec/PSInclude/Square_Set.ps_inc",
              "/sq { newpath 0 0 moveto 10 0 lineto 10 10 lineto 0 10 lineto closepath fill } def\n");
    const QByteArray user = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n"
                            "%%DocumentProcSets: Adobe_Square_Set 1.0 0\n%%EndComments\n"
                            "20 30 translate sq showpage\n";
    {
        // The inner scope ends this recording before the second conversion starts its own, so the
        // count of one message further down covers that conversion alone.
        Messages messages;
        PScriptConverter c;
        c.Convert(File("user.eps", user), install);
        ASSERT_EQ(c.GetStatus(), 0) << c.GetConverterNote().toStdString();
        EXPECT_TRUE(messages.Texts().isEmpty());
        const auto group = Take(c);
        ASSERT_TRUE(group);
        ASSERT_EQ(group->Count(), 1);
        const geBox2 box = group->BoundingBox2D();
        EXPECT_NEAR(box.XLength(), 10 * kMM, kTol);
        // The square is painted at (20, 30), but the drawing's corner is moved onto the box's
        // corner (0, 0), so it starts at 0.
        EXPECT_NEAR(box.MinX(), 0, kTol);
    }
    // The same file naming a set the installation lacks (it does not need it): the set is named, the file comes in.
    QByteArray other = kEps;
    // The line goes in before %%EndComments, which puts it among the header lines that are scanned
    // for procedure sets.
    other.replace("%%EndComments", "%%IncludeResource: procset Adobe_Missing_Set 1.0 0\n%%EndComments");
    Messages messages;
    PScriptConverter c;
    c.Convert(File("other.eps", other), install);
    ASSERT_EQ(c.GetStatus(), 0);
    // The one message must give both the set's full name, as the document writes it, and the file
    // that was looked for, without the prefix.
    ASSERT_EQ(messages.Texts().size(), 1);
    EXPECT_TRUE(messages.Texts()[0].contains(QStringLiteral("\"Adobe_Missing_Set\"")));
    EXPECT_TRUE(messages.Texts()[0].contains(QStringLiteral("Missing_Set.ps_inc")));
    const auto group = Take(c);
    ASSERT_TRUE(group);
    ExpectSquareCurveTriangle(*group, kMM);
    EXPECT_TRUE(temp.Leftovers().isEmpty());
}

TEST_F(PScriptTest, TextComesInAsOutlines)
{
    Messages messages;
    PScriptConverter c;
    c.Convert(File("text.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n%%EndComments\n"
                               "/Helvetica findfont 72 scalefont setfont 10 10 moveto (O) show showpage\n"),
              Install());
    ASSERT_EQ(c.GetStatus(), 0) << c.GetConverterNote().toStdString();
    const auto group = Take(c);
    ASSERT_TRUE(group);
    // the letter's outer and inner outline, closed, of curves
    ASSERT_EQ(group->Count(), 2);
    for (const vdContour* contour : Contours(*group)) {
        EXPECT_TRUE(contour->IsClosed());
        EXPECT_TRUE(contour->ContainsBeziers());
    }
    // The exact height depends on the font ghostscript uses for Helvetica, so there is only a
    // lower bound: 40 of the 72 points, about 14.1 mm.
    EXPECT_GT(group->BoundingBox2D().YLength(), 40 * kMM);
}

TEST_F(PScriptTest, BadUnsafeAndEndlessInputsFailWithoutLeavingFiles)
{
    // The loop below changes the shared limit for each case; this restores it when the test ends.
    TimeLimit keep;
    // one beside the input, inside the temporary folder ghostscript would otherwise let a file write to
    const QString written = work.filePath("written-by-the-file");
    struct Case
    {
        const char* what;
        QByteArray bytes;
        int status;
        bool contours;
        int limit = psConverter::kDefaultTimeLimitSeconds;
    };
    // Status 3 stands for a conversion that failed. The image row ends with status 0, since the
    // file itself is good, but it has no paths and so gives no group.
    const std::vector<Case> cases = {
        {"not PostScript", "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n", 3, false},
        {"a PostScript error", "%!PS\nnewpath 0 0 moveto undefinedname\n", 3, false},
        {"a file that writes a file", "%!PS\n(" + written.toLocal8Bit() + ") (w) file closefile\n", 3, false},
        {"a file that runs a program", "%!PS\n(%pipe%touch " + written.toLocal8Bit() + ") (w) file closefile\n", 3,
         false},
        {"an endless loop, stopped at the limit", "%!PS\n{ } loop\n", 3, false, 1},
        {"only an image", "%!PS\n10 10 translate 50 50 scale 2 2 8 [2 0 0 2 0 0] {<00ff00ff>} image showpage\n", 0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Messages messages;
        PScriptConverter conv;
        QElapsedTimer timer;
        timer.start();
        // Removed before each case, so that a file written by an earlier one cannot be blamed on
        // this one.
        QFile::remove(written);
        // Set for every case, not only for the endless loop, so that its limit of 1 second does
        // not stay in force for the image after it.
        psConverter::SetTimeLimit(c.limit);
        conv.Convert(File("bad.ps", c.bytes), Install());
        // Far above the 1 second allowed to the endless loop, so a slow machine passes while a
        // conversion that is never stopped does not.
        EXPECT_LT(timer.elapsed(), 20000);
        EXPECT_EQ(conv.GetStatus(), c.status) << conv.GetConverterNote().toStdString();
        EXPECT_EQ(Take(conv) != nullptr, c.contours);
        // These failures are told by the status and the converter's note; no message is sent for
        // them.
        EXPECT_TRUE(messages.Texts().isEmpty());
        EXPECT_FALSE(QFile::exists(written));
        EXPECT_TRUE(temp.Leftovers().isEmpty()) << temp.Leftovers().join(" ").toStdString();
    }
    PScriptConverter missing;
    // An input that does not exist ends with the same status 3 as one that cannot be converted.
    missing.Convert(work.filePath("no-such.eps"), Install());
    EXPECT_EQ(missing.GetStatus(), 3);
    EXPECT_TRUE(temp.Leftovers().isEmpty());
}

} // namespace
