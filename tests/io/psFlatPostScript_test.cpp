// pstoedit's flat PostScript as the converter's description: painted paths with their subpaths, the closing of
// filled subpaths, subpaths going on after a closepath, pages and page sizes; what is not a painted path is left
// out.

#include "platform/psconvert/psFlatPostScript.h"

#include <gtest/gtest.h>

namespace {

// Gives flat PostScript text to psDescriptionOf and compares the description with the expected one
// byte for byte. A table of small inputs covers one rule or a few related ones per entry, and a
// long generated input covers reading in blocks. The converter collects a path from newpath on and
// writes it only when a painting operator comes, so most entries turn on what has been collected
// by then.
struct Case
{
    const char* what;
    QByteArray flat;
    QByteArray description;
};

TEST(psFlatPostScript, PaintedPathsBecomeTheDescription)
{
    // Coordinates stay as they are in the input, and a page line appears even without a save, as
    // soon as a path is painted. In the entry with several pages four saves make three pages: the
    // second save in a row, with nothing shown between, opens no page of its own. In the entry
    // with an empty result the last fill finds nothing to paint: its movetos have a bad, a nan or
    // an overflowing number, so there is no current point, and the well-formed "4 4 lineto" has
    // nowhere to start from.
    const std::vector<Case> cases = {
        {"a stroked path keeps its subpaths as they are, curves with their control points",
         "save %{\n 595 842 setPageSize\n 1.0 setlinewidth\nnewpath\n 10 20 moveto\n 30.5 20 lineto\n"
         " 1 2 3 4 5 6 curveto\nstroke\n showpage\n",
         "<Page Number=\"1\">\n<ExtraJobInfo PageSize=\"595,842\">\n<Stroke>\n<Path Type=\"Moveto\" Value=\"10,20\">\n"
         "<Path Type=\"Lineto\" Value=\"30.5,20\">\n<Path Type=\"Curveto\" Value=\"1,2,3,4,5,6\">\n</Stroke>\n"},
        {"a filled subpath that does not end at its start is closed; a closed one and one ending at its start not",
         "newpath\n 0 0 moveto\n 10 0 lineto\n 10 10 lineto\n 20 0 moveto\n 30 0 lineto\n 30 10 lineto\n closepath\n"
         " 40 0 moveto\n 50 0 lineto\n 40 0 lineto\nfill\n",
         "<Page Number=\"1\">\n<Fill>\n<Path Type=\"Moveto\" Value=\"0,0\">\n<Path Type=\"Lineto\" Value=\"10,0\">\n"
         "<Path Type=\"Lineto\" Value=\"10,10\">\n<Path Type=\"Close\">\n<Path Type=\"Moveto\" Value=\"20,0\">\n"
         "<Path Type=\"Lineto\" Value=\"30,0\">\n<Path Type=\"Lineto\" Value=\"30,10\">\n<Path Type=\"Close\">\n"
         "<Path Type=\"Moveto\" Value=\"40,0\">\n<Path Type=\"Lineto\" Value=\"50,0\">\n"
         "<Path Type=\"Lineto\" Value=\"40,0\">\n</Fill>\n"},
        {"an eofill closes like a fill, a curve's end point decides",
         "newpath\n 0 0 moveto\n 1 1 2 2 3 0 curveto\neofill\n",
         "<Page Number=\"1\">\n<Fill>\n<Path Type=\"Moveto\" Value=\"0,0\">\n"
         "<Path Type=\"Curveto\" Value=\"1,1,2,2,3,0\">\n<Path Type=\"Close\">\n</Fill>\n"},
        {"after a closepath the subpath goes on from its start with a Moveto of its own",
         "newpath\n 0 0 moveto\n 10 0 lineto\n 10 10 lineto\n closepath\n 0 10 lineto\n 5 20 lineto\nstroke\n",
         "<Page Number=\"1\">\n<Stroke>\n<Path Type=\"Moveto\" Value=\"0,0\">\n<Path Type=\"Lineto\" Value=\"10,0\">\n"
         "<Path Type=\"Lineto\" Value=\"10,10\">\n<Path Type=\"Close\">\n<Path Type=\"Moveto\" Value=\"0,0\">\n"
         "<Path Type=\"Lineto\" Value=\"0,10\">\n<Path Type=\"Lineto\" Value=\"5,20\">\n</Stroke>\n"},
        {"every page opens with save, the last showpage ends none; an empty page keeps its number",
         "save %{\nnewpath\n 1 1 moveto\n 2 2 lineto\nstroke\n showpage\nrestore %}\nsave %{\n save %{\n"
         " showpage\nrestore %}\nsave %{\n 200 300 setPageSize\nnewpath\n 3 3 moveto\n 4 4 lineto\nstroke\n"
         " showpage\nrestore %}\nshowpage\n",
         "<Page Number=\"1\">\n<Stroke>\n<Path Type=\"Moveto\" Value=\"1,1\">\n<Path Type=\"Lineto\" Value=\"2,2\">\n"
         "</Stroke>\n<Page Number=\"2\">\n<Page Number=\"3\">\n<ExtraJobInfo PageSize=\"200,300\">\n<Stroke>\n"
         "<Path Type=\"Moveto\" Value=\"3,3\">\n<Path Type=\"Lineto\" Value=\"4,4\">\n</Stroke>\n"},
        {"clip paths, lone movetos, comments, colours and lines that do not read are left out",
         "% 1 pathnumber\nnewpath\n 0 0 moveto\n 9 0 lineto\nclip\n 0.0 0.0 0.0 1.0 setcmykcolor\n"
         "newpath\n 5 5 moveto\nstroke\nnewpath\n 1 x moveto\n nan 2 moveto\n 1e999 0 moveto\n 7 lineto\n"
         " 1 2 3 lineto\n 4 4 lineto\nfill\n",
         ""},
        {"a lineto without a current point draws nothing; consecutive movetos keep the last",
         "newpath\n 1 1 lineto\n 2 2 moveto\n 3 3 moveto\n 4 4 lineto\nstroke\n",
         "<Page Number=\"1\">\n<Stroke>\n<Path Type=\"Moveto\" Value=\"3,3\">\n"
         "<Path Type=\"Lineto\" Value=\"4,4\">\n</Stroke>\n"},
        {"CR LF line ends, numbers with exponents, trailing zeros and a plus sign",
         "newpath\r\n 1e1 -0.5 moveto\r\n 2.50 +3 lineto\r\nstroke\r\n",
         "<Page Number=\"1\">\n<Stroke>\n<Path Type=\"Moveto\" Value=\"10,-0.5\">\n"
         "<Path Type=\"Lineto\" Value=\"2.5,3\">\n</Stroke>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        psDescriptionCounts counts;
        // Compared as std::string so that a failure prints both texts readably; the trace above
        // names the entry.
        EXPECT_EQ(psDescriptionOf(c.flat, &counts).toStdString(), c.description.toStdString());
    }
}

// The expected text is built next to the input, path by path. A line cut at a block's end and read
// as two would lose a point or change a number, for instance 4711 into 47, and the comparison
// would show it.
TEST(psFlatPostScript, LinesCutAcrossReadBlocksAreReadWhole)
{
    // more than one 64 KiB block of paths
    QByteArray flat;
    // Written once, before the loop: the input has no save and no showpage, so all the paths fall
    // on page 1.
    QByteArray expected = "<Page Number=\"1\">\n";
    for (int i = 0; i < 5000; ++i) {
        // The path number is the x of both points, so a lost, doubled or swapped path changes the
        // text. Its growing number of digits also shifts the place where a block's end cuts a
        // line.
        flat += "newpath\n " + QByteArray::number(i) + " 0 moveto\n " + QByteArray::number(i) + " 1 lineto\nstroke\n";
        expected += "<Stroke>\n<Path Type=\"Moveto\" Value=\"" + QByteArray::number(i) +
                    ",0\">\n<Path Type=\"Lineto\" Value=\"" + QByteArray::number(i) + ",1\">\n</Stroke>\n";
    }
    // Guards the test itself: the input is about 220 KB, so it crosses a 64 KiB boundary three
    // times. If it were shortened to fit in one block, the comparison would pass without testing
    // anything.
    ASSERT_GT(flat.size(), 1 << 16);
    psDescriptionCounts counts;
    // Compared inside EXPECT_TRUE, so a failure does not print the two long texts.
    EXPECT_TRUE(psDescriptionOf(flat, &counts) == expected);
    EXPECT_EQ(counts.pages, 1);
    // One per stroke, which shows that no path was counted twice or dropped at a block's end.
    EXPECT_EQ(counts.paths, 5000);
}

} // namespace
