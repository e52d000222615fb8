// kfxtool geom: the built tool run on fixture files.
#include "geometry/vdContourFixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct ToolRun
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

ToolRun Tool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(KFX_BINARY_DIR "/bin/kfxtool"), args);
    ToolRun r;
    if (!p.waitForFinished(60000))
        return r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

QJsonArray Contours(const ToolRun& r)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << r.out.constData();
    return doc.object().value(QStringLiteral("contours")).toArray();
}

class GeomTool : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Write(const char* name, const char* text)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    QTemporaryDir dir;
};

const char* const kShapes = R"(# a 10 x 10 square, anticlockwise, and an open clockwise run with a half circle
contour closed tol=0.001 tag=1
  p 0 0 0
  l 10 0 0
  l 10 10 0
  l 0 10 0
end
contour open tol=0.0001
  p 20 0 0
  a 22 0 0 -1
  l 22 -5 -2
end
)";

} // namespace

TEST_F(GeomTool, Measure)
{
    const ToolRun r = Tool({QStringLiteral("geom"), QStringLiteral("measure"), Write("s.txt", kShapes)});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const QJsonArray c = Contours(r);
    ASSERT_EQ(c.size(), 2);
    const QJsonObject square = c[0].toObject();
    EXPECT_TRUE(square.value(QStringLiteral("closed")).toBool());
    EXPECT_EQ(square.value(QStringLiteral("spans")).toInt(), 4);
    EXPECT_DOUBLE_EQ(square.value(QStringLiteral("area")).toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(square.value(QStringLiteral("length")).toDouble(), 40.0);
    const QJsonArray box = square.value(QStringLiteral("extents")).toArray();
    ASSERT_EQ(box.size(), 4);
    EXPECT_EQ(box[2].toDouble(), 10.0);
    const QJsonObject run = c[1].toObject();
    EXPECT_FALSE(run.value(QStringLiteral("closed")).toBool());
    EXPECT_EQ(run.value(QStringLiteral("spans")).toInt(), 2);
    // The clockwise half circle above the chord, closed by the line back: a negative area.
    const double half = gePi / 2;
    EXPECT_NEAR(run.value(QStringLiteral("area")).toDouble(), -(half + 5.0), 1e-3);
    EXPECT_NEAR(run.value(QStringLiteral("length")).toDouble(), gePi + 5.0, 1e-3);
    EXPECT_NEAR(run.value(QStringLiteral("extents")).toArray()[3].toDouble(), 1.0, 1e-4);
}

TEST_F(GeomTool, InsideAndClosest)
{
    const QString path = Write("s.txt", kShapes);
    ToolRun r =
        Tool({QStringLiteral("geom"), QStringLiteral("inside"), path, QStringLiteral("5"), QStringLiteral("5")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    QJsonArray c = Contours(r);
    ASSERT_EQ(c.size(), 2);
    EXPECT_TRUE(c[0].toObject().value(QStringLiteral("inside")).toBool());
    EXPECT_FALSE(c[1].toObject().value(QStringLiteral("inside")).toBool());

    r = Tool({QStringLiteral("geom"), QStringLiteral("closest"), path, QStringLiteral("22"), QStringLiteral("-4")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    c = Contours(r);
    const QJsonArray sq = c[0].toObject().value(QStringLiteral("point")).toArray();
    EXPECT_EQ(sq[0].toDouble(), 10.0);
    EXPECT_EQ(sq[1].toDouble(), 0.0);
    EXPECT_NEAR(c[0].toObject().value(QStringLiteral("distance")).toDouble(), std::hypot(12.0, 4.0), 1e-12);
    const QJsonArray onLine = c[1].toObject().value(QStringLiteral("point")).toArray();
    EXPECT_EQ(onLine[0].toDouble(), 22.0);
    EXPECT_EQ(onLine[1].toDouble(), -4.0);
    EXPECT_NEAR(onLine[2].toDouble(), -1.6, 1e-12); // z along the line from 0 to -2
    EXPECT_EQ(c[1].toObject().value(QStringLiteral("distance")).toDouble(), 0.0);
}

TEST_F(GeomTool, PolygonizeKeepsEveryChordWithinTheTolerance)
{
    const ToolRun r =
        Tool({QStringLiteral("geom"), QStringLiteral("polygonize"), Write("s.txt", kShapes), QStringLiteral("0.001")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    auto lines = vdContourFixture::Read(std::string_view(r.out.constData(), size_t(r.out.size())));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->Count(), 4);
    EXPECT_EQ(lines[0]->GetTag(), 1);
    EXPECT_FALSE(lines[1]->ContainsArcs());
    // The half circle of radius 1 about (21, 0): every vertex on it, every chord within 0.001 of it.
    int onCircle = 0;
    for (POSITION pos = lines[1]->GetHeadPosition(); pos;) {
        const vdSpan* s = vdContour::GetNext(pos);
        const gePoint2 a = s->StartPoint2D(), b = s->EndPoint2D();
        if (b.y < -1e-9)
            continue; // the straight tail
        EXPECT_NEAR(std::hypot(b.x - 21, b.y), 1.0, 1e-9);
        const gePoint2 m = MidPoint(a, b);
        EXPECT_LE(1.0 - std::hypot(m.x - 21, m.y), 0.001 + 1e-12);
        ++onCircle;
    }
    EXPECT_EQ(onCircle, 36);
}

TEST_F(GeomTool, MalformedFixtureIsAnErrorWithItsLine)
{
    const QString bad = Write("bad.txt", "contour open\n  p 0 0 0\n  l 1 x 0\nend\n");
    for (const char* what : {"measure", "inside", "polygonize", "closest"}) {
        QStringList args{QStringLiteral("geom"), QString::fromLatin1(what), bad};
        if (QLatin1String(what) == QLatin1String("polygonize"))
            args << QStringLiteral("0.01");
        else if (QLatin1String(what) != QLatin1String("measure"))
            args << QStringLiteral("1") << QStringLiteral("1");
        const ToolRun r = Tool(args);
        EXPECT_EQ(r.status, 2) << what;
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.contains("line 3")) << r.err.constData();
        EXPECT_TRUE(r.err.contains("not a number")) << r.err.constData();
    }
}

TEST_F(GeomTool, UsageErrors)
{
    const QString good = Write("s.txt", kShapes);
    const QStringList cases[] = {
        {QStringLiteral("geom")},
        {QStringLiteral("geom"), QStringLiteral("weigh"), good},
        {QStringLiteral("geom"), QStringLiteral("inside"), good, QStringLiteral("1")},
        {QStringLiteral("geom"), QStringLiteral("inside"), good, QStringLiteral("1,5"), QStringLiteral("2")},
        {QStringLiteral("geom"), QStringLiteral("polygonize"), good, QStringLiteral("0")},
        {QStringLiteral("geom"), QStringLiteral("measure"), dir.filePath(QStringLiteral("missing.txt"))},
    };
    for (const QStringList& args : cases) {
        const ToolRun r = Tool(args);
        EXPECT_EQ(r.status, 2) << args.join(u' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
}
