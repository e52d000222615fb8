// kfxtool geom: measures and tests of the contours of a fixture file (the text form of vdContourFixture).
//
//   geom measure FILE          {"contours":[{"closed":B,"spans":N,"area":A,"length":L,"extents":[X0,Y0,X1,Y1]}]}
//                              (signed area, anticlockwise positive)
//   geom inside FILE X Y       {"contours":[{"inside":B}]}
//   geom polygonize FILE TOL   the contours as lines through their polygons at TOL, in the fixture form
//   geom closest FILE X Y      {"contours":[{"point":[X,Y,Z],"distance":D}]} (Z interpolated along the span)

#include "geometry/vdContour.h"
#include "geometry/vdContourFixture.h"
#include "tools/kfxtool/kfxCommands.h"

#include <QJsonArray>
#include <QJsonObject>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

int RunGeom(const QStringList& args);
const kfxCommand s_geom("geom",
                        "geom measure FILE | geom inside FILE X Y | geom polygonize FILE TOL | geom closest FILE X Y",
                        RunGeom);

bool ParseNumber(const QString& text, double& value)
{
    const QByteArray bytes = text.toUtf8();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    if (begin != end && *begin == '+')
        ++begin;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

QJsonValue Number(double v)
{
    return std::isfinite(v) ? QJsonValue(v) : QJsonValue();
}

QJsonObject Result(const QJsonArray& contours)
{
    QJsonObject root;
    root.insert(QStringLiteral("contours"), contours);
    return root;
}

int Measure(const vdContourFixture::ContourList& contours)
{
    QJsonArray out;
    for (const auto& c : contours) {
        QJsonObject o;
        o.insert(QStringLiteral("closed"), c->IsClosed());
        o.insert(QStringLiteral("spans"), c->Count());
        o.insert(QStringLiteral("area"), Number(c->GetSignedArea()));
        o.insert(QStringLiteral("length"), Number(c->Length()));
        const geBox2 box = c->BoundingBox2D();
        if (box.IsInvalid())
            o.insert(QStringLiteral("extents"), QJsonValue());
        else
            o.insert(QStringLiteral("extents"), QJsonArray{box.MinX(), box.MinY(), box.MaxX(), box.MaxY()});
        out.append(o);
    }
    return kfxPrintJson(QJsonDocument(Result(out)));
}

int Inside(const vdContourFixture::ContourList& contours, const gePoint2& p)
{
    QJsonArray out;
    for (const auto& c : contours) {
        QJsonObject o;
        o.insert(QStringLiteral("inside"), c->IsPointInside(p));
        out.append(o);
    }
    return kfxPrintJson(QJsonDocument(Result(out)));
}

int Closest(const vdContourFixture::ContourList& contours, const gePoint2& p)
{
    QJsonArray out;
    for (const auto& c : contours) {
        QJsonObject o;
        int index = -1;
        double t = 0.0;
        const gePoint2 q = c->FindClosestPoint(p, &index, &t, 0.0);
        const vdSpan* s = c->GetSpan(index);
        if (q.IsInvalid() || !s) {
            o.insert(QStringLiteral("point"), QJsonValue());
            o.insert(QStringLiteral("distance"), QJsonValue());
        } else {
            const double z = s->StartPoint3D().z + t * (s->EndPoint3D().z - s->StartPoint3D().z);
            o.insert(QStringLiteral("point"), QJsonArray{q.x, q.y, z});
            o.insert(QStringLiteral("distance"), Number(std::sqrt(DistBetweenPointsSq(p, q))));
        }
        out.append(o);
    }
    return kfxPrintJson(QJsonDocument(Result(out)));
}

int Polygonize(const vdContourFixture::ContourList& contours, double tol)
{
    vdContourFixture::ContourList copies;
    for (const auto& c : contours) {
        std::unique_ptr<vdContour> copy(c->CreatePolygonizedCopy(tol, 0.0));
        if (!copy) {
            // A single point has no polygon: it stays as it is.
            copy.reset(c->Clone());
            if (!copy)
                return kfxFail(QStringLiteral("a contour cannot be copied"));
        }
        copy->SetTag(c->GetTag());
        copy->SetTolerance(c->GetTolerance());
        if (c->IsForcedOpen() && copy->Count() > 1 && copy->IsClosed())
            copy->SetForcedOpen(true);
        copies.push_back(std::move(copy));
    }
    const std::string text = vdContourFixture::Write(copies);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return 0;
}

int RunGeom(const QStringList& args)
{
    if (args.size() < 2)
        return kfxUsageError(s_geom);
    const QString& what = args[0];
    const QString& path = args[1];
    int wanted = 0;
    if (what == QLatin1String("measure"))
        wanted = 2;
    else if (what == QLatin1String("inside") || what == QLatin1String("closest"))
        wanted = 4;
    else if (what == QLatin1String("polygonize"))
        wanted = 3;
    if (wanted == 0 || args.size() != wanted)
        return kfxUsageError(s_geom);

    double x = 0.0;
    double y = 0.0;
    if (wanted == 4 && (!ParseNumber(args[2], x) || !ParseNumber(args[3], y)))
        return kfxFail(QStringLiteral("\"%1 %2\" is not a point (two numbers)").arg(args[2], args[3]));
    double tol = 0.0;
    if (wanted == 3 && (!ParseNumber(args[2], tol) || tol <= 0.0))
        return kfxFail(QStringLiteral("\"%1\" is not a tolerance (a number above 0)").arg(args[2]));

    vdContourFixture::ContourList contours;
    try {
        contours = vdContourFixture::ReadFile(path);
    } catch (const vdContourFixtureError& e) {
        if (e.Line() > 0)
            return kfxFail(
                QStringLiteral("%1: line %2: %3").arg(path).arg(e.Line()).arg(QString::fromStdString(e.Problem())));
        return kfxFail(QString::fromStdString(e.Problem()));
    }
    if (what == QLatin1String("measure"))
        return Measure(contours);
    if (what == QLatin1String("inside"))
        return Inside(contours, gePoint2(x, y));
    if (what == QLatin1String("closest"))
        return Closest(contours, gePoint2(x, y));
    return Polygonize(contours, tol);
}

} // namespace
