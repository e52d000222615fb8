// kfxtool geom rejoin: the built tool run on fixture files of broken outlines.
#include "geometry/vdContourFixture.h"
#include "tests/support/kfxToolRun.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

using ToolRun = kfxToolRun;

ToolRun Tool(const QStringList& args)
{
    return kfxRunTool(args);
}

// A square broken into four lines, one of them reversed, with a small gap, plus a stray point.
const char* kBrokenSquare = "contour open\n p 0 0 0\n l 10 0 0\nend\n"
                            "contour open\n p 10 10 0\n l 10 0.004 0\nend\n"
                            "contour open\n p 10 10 0\n l 0 10 0\nend\n"
                            "contour open\n p 0 10 0\n l 0 0 0\nend\n"
                            "contour open\n p 30 30 0\nend\n";

// A fresh fixture object is built for each test, so the tests never share the directory or the
// outline file; QTemporaryDir removes the directory when the fixture is destroyed.
class GeomRejoinTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("square.txt"));
        // The file object is local to SetUp, so its destructor flushes and closes it before a test
        // body starts the tool on that path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kBrokenSquare);
    }
    QTemporaryDir dir;
    QString path;
};

TEST_F(GeomRejoinTool, CountsAndContoursWithAndWithoutReversal)
{
    struct Case
    {
        QStringList extra;
        const char* heading;
        // Equals the sum of the heading's counts: 0 + 2 + 1 = 3 without reversal, 1 + 0 + 1 = 2
        // with it. Without reversal, three lines chain from (10, 10) through (0, 10) and (0, 0) to
        // (10, 0), while the reversed side shares just its start with them and stays a second open
        // contour.
        int contours;
    } cases[] = {
        {{}, "# closed 0 open 2 points 1\n", 3},
        {{QStringLiteral("reverse")}, "# closed 1 open 0 points 1\n", 2},
    };
    for (const Case& k : cases) {
        const ToolRun r =
            Tool(QStringList{QStringLiteral("geom"), QStringLiteral("rejoin"), path, QStringLiteral("0.01")} + k.extra);
        ASSERT_EQ(r.status, 0) << r.err.constData();
        const std::string out = r.out.toStdString();
        // Searching backwards from position 0 can match nowhere but at the front, so this is a
        // starts-with test.
        EXPECT_EQ(out.rfind(k.heading, 0), 0u) << out;
        const auto contours = vdContourFixture::Read(out);
        ASSERT_EQ(int(contours.size()), k.contours) << out;
        // The stray point must come after the joined outlines in the output. The size assertion
        // above keeps back() valid.
        EXPECT_TRUE(contours.back()->IsSinglePoint());
    }
    const ToolRun r = Tool(
        {QStringLiteral("geom"), QStringLiteral("rejoin"), path, QStringLiteral("0.01"), QStringLiteral("reverse")});
    const auto contours = vdContourFixture::Read(r.out.toStdString());
    ASSERT_FALSE(contours.empty());
    EXPECT_TRUE(contours.front()->IsClosed());
    // The sign of the area depends on the direction in which the outline was joined, hence the
    // absolute value. Moving one corner by the 0.004 gap changes the area by 0.02, well inside
    // 0.1.
    EXPECT_NEAR(std::abs(contours.front()->GetSignedArea()), 100.0, 0.1);
}

TEST_F(GeomRejoinTool, BadArgumentsFail)
{
    // In order: no tolerance, a zero tolerance, a decimal comma, an unknown option word and an
    // input file that does not exist.
    const QStringList bad[] = {
        {QStringLiteral("geom"), QStringLiteral("rejoin"), path},
        {QStringLiteral("geom"), QStringLiteral("rejoin"), path, QStringLiteral("0")},
        {QStringLiteral("geom"), QStringLiteral("rejoin"), path, QStringLiteral("0,5")},
        {QStringLiteral("geom"), QStringLiteral("rejoin"), path, QStringLiteral("0.1"), QStringLiteral("sideways")},
        {QStringLiteral("geom"), QStringLiteral("rejoin"), dir.filePath(QStringLiteral("missing.txt")),
         QStringLiteral("0.1")},
    };
    for (const QStringList& args : bad) {
        const ToolRun r = Tool(args);
        EXPECT_NE(r.status, 0) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
}

} // namespace
