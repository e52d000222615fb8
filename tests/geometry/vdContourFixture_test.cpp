// The text form of contour lists: reading, writing back, and clear errors with line numbers.
#include "geometry/vdArcSpan.h"
#include "geometry/vdBezierSpan.h"
#include "geometry/vdContourFixture.h"
#include "util/utUnits.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// The bulge is the tangent of a quarter of the arc's angle: tan(90/4 degrees) = 0.41421356, so the
// arc turns from (10, 0) to (12, 2) about radius 2. The first contour stops at (0, 10, 0.5), short
// of its start, and the second gives neither tol nor tag, which leaves both to the defaults.
const char* const kSample = R"(# a square with a rounded corner and a hole
contour closed tol=0.01 tag=3
  p 0 0 0
  l 10 0 0
  a 12 2 0 0.41421356237309515   # a quarter circle
  l 12 10 0
  b 8 12 4 12 0 10 0.5
end

contour open
  p 1 1 -1
  l 3 1 -1
end
)";

} // namespace

TEST(vdContourFixture, ReadsTheSample)
{
    utSetInMM(true);
    auto contours = vdContourFixture::Read(kSample);
    ASSERT_EQ(contours.size(), 2u);
    const vdContour& a = *contours[0];
    EXPECT_EQ(a.GetTag(), 3);
    EXPECT_EQ(a.GetTolerance(), 0.01);
    EXPECT_TRUE(a.IsClosed());
    // Four spans are written, at indexes 0 to 3; index 4 is the added line from (0, 10, 0.5) back
    // to (0, 0, 0).
    ASSERT_EQ(a.Count(), 5); // closed by a line back to the start
    EXPECT_EQ(a.GetSpan(1)->Type(), Arc);
    // With a margin of 0 this is an exact comparison, so the bulge must come out of the text
    // without any rounding.
    EXPECT_NEAR(static_cast<const vdArcSpan*>(a.GetSpan(1))->Bulge(), 0.41421356237309515, 0);
    const auto* b = fwDynamicCast<vdBezierSpan>(a.GetSpan(3));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->ControlPoint1().x, 8.0);
    EXPECT_EQ(b->EndPoint3D().z, 0.5);
    EXPECT_EQ(a.GetSpan(4)->Type(), NormalLine);
    const vdContour& c = *contours[1];
    EXPECT_FALSE(c.IsClosed());
    EXPECT_EQ(c.GetTag(), -1);
    EXPECT_EQ(c.GetTolerance(), 0.001); // the job's default
    EXPECT_EQ(c.EndPoint3D().z, -1.0);
}

TEST(vdContourFixture, WriteAndReadBack)
{
    auto contours = vdContourFixture::Read(kSample);
    const std::string text = vdContourFixture::Write(contours);
    auto again = vdContourFixture::Read(text);
    ASSERT_EQ(again.size(), contours.size());
    // Comparing the two texts also covers what the loop below leaves out, such as tags, tolerances
    // and the span letters.
    EXPECT_EQ(vdContourFixture::Write(again), text);
    for (size_t i = 0; i < contours.size(); ++i) {
        EXPECT_EQ(again[i]->Count(), contours[i]->Count());
        // The areas are compared with ==, which holds because the coordinates come back bit for
        // bit.
        EXPECT_EQ(again[i]->GetSignedArea(), contours[i]->GetSignedArea());
    }
}

TEST(vdContourFixture, NumbersAreCLocaleAndExact)
{
    // Writing must not depend on the user's locale (a Portuguese desktop writes "1,5" for printf's %g).
    std::setlocale(LC_NUMERIC, "pt_PT.UTF-8");
    vdContourFixture::ContourList list;
    list.emplace_back(new vdContour(-1, 0.1));
    list[0]->AppendPoint(gePoint3(0.1, 1.5, -2.25));
    // 1/3 has no finite decimal form and 1e-7 needs an exponent or many zeros, so both show
    // whether enough digits are written to restore the same double.
    list[0]->LineTo(gePoint3(1.0 / 3.0, 1e-7, 12345678.9));
    const std::string text = vdContourFixture::Write(list);
    // Put back before the checks and the read, so that just the writing runs under the changed
    // locale and later tests start from "C".
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_NE(text.find("p 0.1 1.5 -2.25"), std::string::npos) << text;
    EXPECT_EQ(text.find(','), std::string::npos);
    auto back = vdContourFixture::Read(text);
    EXPECT_EQ(back[0]->EndPoint3D().x, 1.0 / 3.0);
    EXPECT_EQ(back[0]->EndPoint3D().y, 1e-7);
}

TEST(vdContourFixture, OpenAndClosedKeywordsDecide)
{
    // The last line returns to the start point, so the geometry alone would look closed; the
    // keyword has to win, and it must survive the writing too.
    auto list = vdContourFixture::Read("contour open\n p 0 0 0\n l 1 0 0\n l 1 1 0\n l 0 0 0\nend\n");
    EXPECT_FALSE(list[0]->IsClosed());
    EXPECT_TRUE(list[0]->IsForcedOpen());
    EXPECT_NE(vdContourFixture::Write(list).find("contour open"), std::string::npos);
    // A closed contour of one point gets no closing line. The writer spells out the default
    // tolerance and tag although the text left them out.
    auto point = vdContourFixture::Read("contour closed\n p 4 5 6\nend\n");
    EXPECT_TRUE(point[0]->IsSinglePoint());
    EXPECT_EQ(vdContourFixture::Write(point), "contour closed tol=0.001 tag=-1\n  p 4 5 6\nend\n");
    // An explicit zero is kept as a tolerance and is not taken to mean the default of 0.001.
    auto zeroTol = vdContourFixture::Read("contour open tol=0\n p 0 0 0\n l 1 0 0\nend\n");
    EXPECT_EQ(zeroTol[0]->GetTolerance(), 0.0);
    EXPECT_EQ(zeroTol[0]->Count(), 1);
}

TEST(vdContourFixture, MalformedTextNamesTheLine)
{
    struct Case
    {
        const char* text;
        int line;
        const char* words;
    };
    const Case cases[] = {
        {"contour shut\n", 1, "closed"},
        {"\n\nspan\n", 3, "expected \"contour\""},
        {"contour open\n p 0 0\nend\n", 2, "p X Y Z"},
        {"contour open\n p 0 0 0\n l 1 1,5 0\nend\n", 3, "not a number"},
        {"contour open\n p 0 0 0\n l 1 nan 0\nend\n", 3, "finite"},
        {"contour open\n l 1 1 0\nend\n", 2, "start point"},
        {"contour open\n p 0 0 0\n p 1 1 1\nend\n", 3, "one start point"},
        {"contour open\n p 0 0 0\n q 1 1 1\nend\n", 3, "unknown span"},
        {"contour open\n p 0 0 0\n a 1 0 0\nend\n", 3, "BULGE"},
        {"contour open\n p 0 0 0\n a 0 0 0 2\nend\n", 3, "arc cannot be appended"},
        {"contour open\n p 0 0 0\n b 1 1 2 2 3\nend\n", 3, "C1X"},
        {"contour open\n p 0 0 0\n", 2, "no \"end\""},
        {"contour open\n p 0 0 0\ncontour open\n", 3, "missing \"end\""},
        {"contour open tol=x\n", 1, "not a number"},
        {"contour open tag=1.5\n", 1, "integer"},
        {"contour open tag=99999999999\n", 1, "integer"},
        {"contour open tol=1 tol=2\n", 1, "once each"},
        {"contour open\nend\n", 2, "no start point"},
        {"contour open\n p 0 0 0\nend now\n", 3, "\"end\" alone"},
        {"contour open\n p 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17\nend\n", 2, "too many"},
    };
    for (const Case& c : cases) {
        try {
            vdContourFixture::Read(c.text);
            // This marks the test as failed without leaving the loop, so the remaining cases still
            // run.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const vdContourFixtureError& e) {
            EXPECT_EQ(e.Line(), c.line) << c.text;
            EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << e.what();
        }
    }
}

TEST(vdContourFixture, Files)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sample.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kSample);
    file.close();
    EXPECT_EQ(vdContourFixture::ReadFile(path).size(), 2u);
    try {
        vdContourFixture::ReadFile(dir.filePath(QStringLiteral("missing.txt")));
        ADD_FAILURE();
    } catch (const vdContourFixtureError& e) {
        EXPECT_EQ(e.Line(), 0);
        EXPECT_NE(std::string(e.what()).find("cannot be read"), std::string::npos);
    }
    // The empty text holds no contours.
    EXPECT_TRUE(vdContourFixture::Read("").empty());
    EXPECT_TRUE(vdContourFixture::Read("# nothing\n\n   \n").empty());
}
