// kfxtool vcarve: the built tool run on fixture files; every point of its carving paths is checked against the
// distance to the input computed here by brute force.

#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "geometry/vdSpan.h"
#include "tests/support/kfxToolRun.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using Poly = std::vector<std::pair<double, double>>;

// Opening for writing empties an existing file, so a test may use the same name again for its next
// case.
QString Write(const QTemporaryDir& dir, const char* name, const QByteArray& text)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
    return path;
}

// Writes closed contours at Z 0: p for the first point, l for a line to each later one. The edge
// back to the first point isn't written, since the contour is closed. With 17 significant digits a
// double reads back as the same value, so the tool and Distance work on the same shape.
QByteArray FixtureOf(const std::vector<Poly>& polys)
{
    std::string s;
    char buf[128];
    for (const Poly& pts : polys) {
        s += "contour closed\n";
        for (size_t i = 0; i < pts.size(); ++i) {
            std::snprintf(buf, sizeof buf, "  %s %.17g %.17g 0\n", i == 0 ? "p" : "l", pts[i].first, pts[i].second);
            s += buf;
        }
        s += "end\n";
    }
    return QByteArray::fromStdString(s);
}

// Distance from a point to the nearest edge of all polygons; the winding doesn't matter. Without
// edges the result is INFINITY. Neighbouring points of a polygon must differ, as the squared
// length of the edge is a divisor.
double Distance(const std::vector<Poly>& polys, double x, double y)
{
    double best = INFINITY;
    for (const Poly& pts : polys)
        for (size_t i = 0; i < pts.size(); ++i) {
            const auto& a = pts[i];
            // The remainder joins the last point to the first, which closes the polygon.
            const auto& b = pts[(i + 1) % pts.size()];
            const double dx = b.first - a.first, dy = b.second - a.second;
            // The place of the foot of the perpendicular along the edge, 0 at a and 1 at b.
            // Clamping makes points beyond an end measure to that end: for the edge (0, 0) to (10,
            // 0), the point (13, 4) gives 1.3, clamped to 1, and the distance 5.
            double f = ((x - a.first) * dx + (y - a.second) * dy) / (dx * dx + dy * dy);
            f = std::clamp(f, 0.0, 1.0);
            best = std::min(best, std::hypot(x - a.first - f * dx, y - a.second - f * dy));
        }
    return best;
}

// Every span end of the paths.
std::vector<gePoint3> PointsOf(const QByteArray& out)
{
    // Where two spans meet, the point is listed twice, so the list serves for checks on points and
    // not for exact counts.
    std::vector<gePoint3> pts;
    for (const auto& c : vdContourFixture::Read(std::string(out.constData(), size_t(out.size()))))
        for (POSITION pos = c->GetHeadPosition(); pos;) {
            const vdSpan* s = c->GetNext(pos);
            pts.push_back(s->StartPoint3D());
            pts.push_back(s->EndPoint3D());
        }
    return pts;
}

const double kDegrees = M_PI / 180.0;

} // namespace

TEST(KfxVcarveCommand, CentreLineCarriesTheDepthOfTheBit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<Poly> rectangle = {{{0, 0}, {10, 0}, {10, 20}, {0, 20}}};
    // A 20 x 20 frame around a 10 x 10 hole: a ring 5 wide.
    const std::vector<Poly> ring = {{{0, 0}, {20, 0}, {20, 20}, {0, 20}}, {{5, 5}, {5, 15}, {15, 15}, {15, 5}}};
    // The clearance is the distance to the nearest edge. Half the width of the rectangle gives 5;
    // for the ring the equation gives about 2.93, more than the 2.5 midway between its straight
    // sides.
    struct Case
    {
        const char* name;
        std::vector<Poly> shape;
        // Text, since it goes to the command line; std::stod turns it into the number for the
        // expected depth.
        const char* angle;
        double deepest; // the deepest clearance
    } cases[] = {
        {"rectangle at 90", rectangle, "90", 5.0},
        {"rectangle at 60", rectangle, "60", 5.0},
        {"rectangle at 120.5", rectangle, "120.5", 5.0},
        // Deepest in the corners, on the diagonal between an outer corner and the hole's: t = sqrt(2) (5 - t).
        {"ring at 90", ring, "90", 5 * M_SQRT2 / (1 + M_SQRT2)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QString file = Write(dir, "shape.txt", FixtureOf(k.shape));
        const kfxToolRun r =
            kfxRunTool({QStringLiteral("vcarve"), file, QStringLiteral("--angle"), QString::fromLatin1(k.angle)});
        ASSERT_EQ(r.status, 0) << r.err.constData();
        const double a = std::stod(k.angle);
        // Depth for one unit of clearance, from half the angle of the bit: 1 at 90 degrees and
        // about 1.73 at 60, where a clearance of 5 means a depth of about 8.66.
        const double perClearance = 1.0 / std::tan(a / 2.0 * kDegrees);
        const std::vector<gePoint3> pts = PointsOf(r.out);
        ASSERT_FALSE(pts.empty());
        double lowest = 0.0;
        for (const gePoint3& p : pts) {
            // On the medial axis every point is as deep as the bit must go to touch the nearest boundary.
            const double clearance = Distance(k.shape, p.x, p.y);
            // Z is 0 at the surface and negative below. A deeper point would cut beyond the
            // outline and a shallower one wouldn't reach it, so the check goes both ways.
            EXPECT_NEAR(p.z, -clearance * perClearance, 1e-4) << p.x << " " << p.y;
            EXPECT_LE(p.z, 1e-9);
            lowest = std::min(lowest, p.z);
        }
        // The checks on single points would also pass for a path that leaves out the middle; this
        // one demands that the deepest place is reached.
        EXPECT_NEAR(lowest, -k.deepest * perClearance, 1e-4);
    }
}

TEST(KfxVcarveCommand, RectangleHasItsMiddleRunAndCornerBranches)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = Write(dir, "rect.txt", FixtureOf({{{0, 0}, {10, 0}, {10, 20}, {0, 20}}}));
    const kfxToolRun r = kfxRunTool({QStringLiteral("vcarve"), file, QStringLiteral("--angle"), QStringLiteral("90")});
    ASSERT_EQ(r.status, 0) << r.err.constData();
    const std::vector<gePoint3> pts = PointsOf(r.out);
    // The middle run from (5, 5) to (5, 15) at Z -5, and the four branches up to Z 0 at the corners.
    bool runStart = false, runEnd = false;
    int corners = 0;
    for (const gePoint3& p : pts) {
        runStart = runStart || p.IsCoincident(gePoint3(5, 5, -5), 1e-6);
        runEnd = runEnd || p.IsCoincident(gePoint3(5, 15, -5), 1e-6);
        // Z 0 means no clearance, and the branches of a rectangle get there in its four corners.
        if (std::fabs(p.z) < 1e-9) {
            const bool corner = (std::fabs(p.x) < 1e-6 || std::fabs(p.x - 10) < 1e-6) &&
                                (std::fabs(p.y) < 1e-6 || std::fabs(p.y - 20) < 1e-6);
            EXPECT_TRUE(corner) << p.x << " " << p.y;
            ++corners;
        } else if (std::fabs(p.z + 5) < 1e-9) {
            // Only the middle run lies at the full depth.
            EXPECT_NEAR(p.x, 5.0, 1e-6);
            EXPECT_GE(p.y, 5.0 - 1e-6);
            EXPECT_LE(p.y, 15.0 + 1e-6);
        } else {
            // A branch: on a corner's diagonal.
            const double dx = std::min(p.x, 10 - p.x), dy = std::min(p.y, 20 - p.y);
            // Measured from the nearest sides, a point on a corner's diagonal has equal distances:
            // (8, 18) gives 2 and 2.
            EXPECT_NEAR(dx, dy, 1e-6) << p.x << " " << p.y;
        }
    }
    EXPECT_TRUE(runStart);
    EXPECT_TRUE(runEnd);
    // A lower bound, since a corner counts again for each further span that starts or ends there.
    EXPECT_GE(corners, 4);
}

TEST(KfxVcarveCommand, RefusesBadArguments)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = Write(dir, "rect.txt", FixtureOf({{{0, 0}, {10, 0}, {10, 20}, {0, 20}}}));
    const QString open = Write(dir, "open.txt", "contour open\n  p 0 0 0\n  l 10 0 0\nend\n");
    const QString broken = Write(dir, "broken.txt", "contour closed\n  p 0 zero 0\nend\n");
    const QString angle = QStringLiteral("--angle");
    // The angle must lie between 0 and 180 with both ends left out: at 0 the tangent of the half
    // angle is 0 and the depth would be infinite, and at 180 the bit is flat. The open contour
    // encloses no area to carve.
    const QStringList bad[] = {
        {QStringLiteral("vcarve"), file},
        {QStringLiteral("vcarve"), file, angle},
        {QStringLiteral("vcarve"), file, QStringLiteral("--angel"), QStringLiteral("90")},
        {QStringLiteral("vcarve"), file, angle, QStringLiteral("0")},
        {QStringLiteral("vcarve"), file, angle, QStringLiteral("180")},
        {QStringLiteral("vcarve"), file, angle, QStringLiteral("-30")},
        {QStringLiteral("vcarve"), file, angle, QStringLiteral("90,5")},
        {QStringLiteral("vcarve"), file, angle, QStringLiteral("nan")},
        {QStringLiteral("vcarve"), file, angle, QStringLiteral("90"), QStringLiteral("extra")},
        {QStringLiteral("vcarve"), open, angle, QStringLiteral("90")},
        {QStringLiteral("vcarve"), broken, angle, QStringLiteral("90")},
        {QStringLiteral("vcarve"), dir.filePath(QStringLiteral("missing.txt")), angle, QStringLiteral("90")},
    };
    for (const QStringList& args : bad) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const kfxToolRun r = kfxRunTool(args);
        // Wrong options, bad numbers and unusable files all end in the same status, and standard
        // output stays empty.
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_FALSE(r.err.isEmpty());
    }
}
