// kfxtool voronoi and clearance: the built tool run on fixture files.

#include "tests/support/kfxToolRun.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ToolRun = kfxToolRun;

ToolRun Tool(const QStringList& args)
{
    return kfxRunTool(args);
}

// The file closes when f goes out of scope at the return, so the text is on disk before the path
// reaches the tool.
QString Write(const QTemporaryDir& dir, const char* name, const QByteArray& text)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
    return path;
}

// A 20 x 10 rectangle (clockwise, so the tool has to orient it) and an open line that the tool ignores.
const char* const kRectangle = R"(contour closed
  p 0 0 0
  l 0 10 0
  l 20 10 0
  l 20 0 0
end
contour open
  p 30 0 0
  l 40 0 0
end
)";

} // namespace

// The rectangle is 10 high, so the largest circle has radius 5. Its centre may lie anywhere on y =
// 5 from x = 5 to x = 15, so x is checked as a range and y as a value.
TEST(KfxVoronoiCommand, ClearanceFindsTheLargestInscribedCircle)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ToolRun r = Tool({QStringLiteral("clearance"), Write(dir, "rect.txt", kRectangle)});
    // A failed run has to stop here: without valid JSON the lookups below fall back to 0 and would
    // hide the tool's own error text.
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QJsonObject root = QJsonDocument::fromJson(r.out).object();
    EXPECT_NEAR(root.value(QStringLiteral("max_clearance")).toDouble(), 5.0, 1e-6);
    const QJsonArray at = root.value(QStringLiteral("at")).toArray();
    ASSERT_EQ(at.size(), 2);
    EXPECT_GE(at[0].toDouble(), 5.0 - 1e-6);
    EXPECT_LE(at[0].toDouble(), 15.0 + 1e-6);
    EXPECT_NEAR(at[1].toDouble(), 5.0, 1e-6);
}

TEST(KfxVoronoiCommand, VoronoiListsNodesAndTheKeptMedialAxis)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ToolRun r = Tool({QStringLiteral("voronoi"), Write(dir, "rect.txt", kRectangle)});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QJsonObject root = QJsonDocument::fromJson(r.out).object();
    const QJsonArray nodes = root.value(QStringLiteral("nodes")).toArray();
    const QJsonArray edges = root.value(QStringLiteral("edges")).toArray();
    ASSERT_FALSE(nodes.isEmpty());
    int kept = 0;
    double keptLength = 0.0;
    for (const QJsonValue& v : edges) {
        const QJsonObject e = v.toObject();
        // The default of -1 makes a missing or non-numeric index fail the range check instead of
        // passing as node 0.
        const int from = e.value(QStringLiteral("from")).toInt(-1);
        const int to = e.value(QStringLiteral("to")).toInt(-1);
        ASSERT_GE(from, 0);
        // The range checks are fatal because both indices are used on the nodes array below.
        ASSERT_LT(from, nodes.size());
        ASSERT_GE(to, 0);
        ASSERT_LT(to, nodes.size());
        if (!e.value(QStringLiteral("kept")).toBool())
            continue;
        ++kept;
        const QJsonObject a = nodes[from].toObject(), b = nodes[to].toObject();
        const double ax = a.value(QStringLiteral("x")).toDouble(), ay = a.value(QStringLiteral("y")).toDouble();
        const double bx = b.value(QStringLiteral("x")).toDouble(), by = b.value(QStringLiteral("y")).toDouble();
        // The kept edges of a rectangle are straight, so the distance between their nodes is their
        // full length.
        keptLength += std::hypot(bx - ax, by - ay);
        // Kept nodes lie inside the rectangle at their distance from its nearest side.
        for (const QJsonObject& n : {a, b}) {
            const double x = n.value(QStringLiteral("x")).toDouble(), y = n.value(QStringLiteral("y")).toDouble();
            // A corner node such as (0, 0) gives 0, and the axis end (5, 5) gives min(5, 15, 5, 5)
            // = 5.
            EXPECT_NEAR(n.value(QStringLiteral("clearance")).toDouble(), std::min({x, 20 - x, y, 10 - y}), 1e-6);
        }
    }
    // Four corner bisectors of length 5 sqrt(2) and the middle piece from (5, 5) to (15, 5) make
    // five edges and a total of about 38.28.
    EXPECT_EQ(kept, 5);
    EXPECT_NEAR(keptLength, 10.0 + 20.0 * std::sqrt(2.0), 1e-5);
}

// The first text has a coordinate that is not a number; the second is well formed but holds no
// closed contour. Both must end with status 2, a message on the error stream and nothing on the
// output, so a caller never reads partial JSON.
TEST(KfxVoronoiCommand, BadInputIsAnError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct
    {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"broken.txt", "contour closed\n  p 0 zero 0\nend\n"},
        {"open.txt", "contour open\n  p 0 0 0\n  l 1 0 0\nend\n"},
    };
    for (const auto& c : cases) {
        for (const char* command : {"voronoi", "clearance"}) {
            const ToolRun r = Tool({QString::fromLatin1(command), Write(dir, c.name, c.text)});
            EXPECT_EQ(r.status, 2) << command << " " << c.name;
            EXPECT_TRUE(r.out.isEmpty());
            EXPECT_FALSE(r.err.isEmpty());
        }
    }
    // A command without its file argument ends with the same status as bad input.
    EXPECT_EQ(Tool({QStringLiteral("voronoi")}).status, 2);
}
