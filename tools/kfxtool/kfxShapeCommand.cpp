// kfxtool shape KIND NAME=VALUE... [--inch]: the one contour of a shape builder in the fixture form:
//   rectangle width height [radius] (x y | anchor ax ay)   x, y the lower-left corner (default 0 0); anchors
//                                                          0 top left, 1 top right, 2 bottom right, 3 bottom left,
//                                                          4 centre
//   ellipse width height (x y | anchor ax ay)
//   circle diameter cx cy
//   polygon radius sides cx cy
//   star outer (inner | percent) points cx cy
// A refused shape exits 2 with one line on standard error.
//
// kfxtool shape recognise FIXTURE [--inch]: what the forms see in each contour:
//   {"contours":[{"rectangle":null|{"radius":r},"ellipse":b,"circle":b,
//                 "polygon":null|{"centre":[x,y],"radius":r,"sides":n},
//                 "star":null|{"centre":[x,y],"outer":o,"inner":i,"points":n,"percent":p}}]}

#include "drawing/vcCadContour.h"
#include "drawing/vcCadPolyline.h"
#include "forms/PolygonForm.h"
#include "forms/fmShapeBuilders.h"
#include "geometry/vdContourFixture.h"
#include "tools/kfxtool/kfxCommands.h"
#include "util/utUnits.h"
#include "view2d/vcStandInDocument.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

namespace {

int RunShape(const QStringList& args);
const kfxCommand s_shape("shape",
                         "shape rectangle|ellipse|circle|polygon|star NAME=VALUE... [--inch] | "
                         "shape recognise FIXTURE [--inch]",
                         RunShape);

// Puts every contour of the fixture to all five recognisers, independently of each other, so one
// contour may be reported as several shapes. The answers keep the order of the contours in the
// file. A shape with measures gives an object or null, while ellipse and circle give a plain
// boolean.
int Recognise(const QString& path)
{
    vdContourFixture::ContourList contours;
    try {
        contours = vdContourFixture::ReadFile(path);
    } catch (const vdContourFixtureError& e) {
        return kfxFail(QStringLiteral("%1: %2").arg(path, QString::fromStdString(e.what())));
    }
    QJsonArray list;
    for (auto& c : contours) {
        // The list gives up its pointer here, so its entry is empty afterwards. The pointer taken
        // from obj on the next line is used only within this pass, while obj lives.
        vcCadContour obj(c.release());
        const vdContour* contour = obj.GetContourConst();
        QJsonObject one;
        // Shared by the rectangle and polygon tests, as centre is by polygon and star. Each value
        // is read only straight after the recogniser that fills it has answered true, so a
        // leftover from an earlier test is not printed.
        double radius = 0.0;
        if (IsRectangleContour(contour, &radius))
            one.insert(QStringLiteral("rectangle"), QJsonObject{{QStringLiteral("radius"), radius}});
        else
            one.insert(QStringLiteral("rectangle"), QJsonValue());
        one.insert(QStringLiteral("ellipse"), IsEllipseContour(contour));
        one.insert(QStringLiteral("circle"), IsCircleObject(&obj));
        gePoint2 centre;
        int sides = 0;
        if (PolygonForm::RecognisePolygon(contour, &centre, &radius, &sides))
            one.insert(QStringLiteral("polygon"), QJsonObject{{QStringLiteral("centre"), QJsonArray{centre.x, centre.y}},
                                                              {QStringLiteral("radius"), radius},
                                                              {QStringLiteral("sides"), sides}});
        else
            one.insert(QStringLiteral("polygon"), QJsonValue());
        double outer = 0.0;
        double inner = 0.0;
        int points = 0;
        if (StarForm::RecogniseStar(contour, &centre, &outer, &inner, &points))
            one.insert(QStringLiteral("star"),
                       QJsonObject{{QStringLiteral("centre"), QJsonArray{centre.x, centre.y}},
                                   {QStringLiteral("outer"), outer},
                                   {QStringLiteral("inner"), inner},
                                   {QStringLiteral("points"), points},
                                   {QStringLiteral("percent"), StarForm::PercentFromRadii(outer, inner)}});
        else
            one.insert(QStringLiteral("star"), QJsonValue());
        list.append(one);
    }
    return kfxPrintJson(QJsonDocument(QJsonObject{{QStringLiteral("contours"), list}}));
}

// The names each kind takes.
const std::map<QString, std::set<QString>>& KindNames()
{
    // Built once, on the first call, and kept for the rest of the run. The caller depends on
    // getting the same map each time: it compares an iterator from one call with end() from
    // another and goes on using it afterwards.
    static const std::map<QString, std::set<QString>> names{
        {QStringLiteral("rectangle"), {"width", "height", "radius", "x", "y", "anchor", "ax", "ay"}},
        {QStringLiteral("ellipse"), {"width", "height", "x", "y", "anchor", "ax", "ay"}},
        {QStringLiteral("circle"), {"diameter", "cx", "cy"}},
        {QStringLiteral("polygon"), {"radius", "sides", "cx", "cy"}},
        {QStringLiteral("star"), {"outer", "inner", "percent", "points", "cx", "cy"}},
    };
    return names;
}

int RunShape(const QStringList& args)
{
    if (args.isEmpty())
        return kfxUsageError(s_shape);
    bool inch = false;
    QStringList rest;
    // The flag is taken out first, so it may stand anywhere and the remaining words keep fixed
    // places: the kind at 0, then the fixture path or the NAME=VALUE pairs.
    for (const QString& a : args) {
        if (a == QLatin1String("--inch"))
            inch = true;
        else
            rest.append(a);
    }
    // Set ahead of both branches, so the unit is in place before a contour is read or built.
    utSetInMM(!inch);
    // value(0) gives an empty string when --inch was the only argument; no kind has that name, so
    // the run ends in the usage error.
    const QString kind = rest.value(0);
    if (kind == QLatin1String("recognise")) {
        if (rest.size() != 2)
            return kfxUsageError(s_shape);
        return Recognise(rest[1]);
    }
    const auto known = KindNames().find(kind);
    if (known == KindNames().end())
        return kfxUsageError(s_shape);
    std::map<QString, double> v;
    for (qsizetype i = 1; i < rest.size(); ++i) {
        // -1 without an "=", 0 when nothing stands before it; both are refused below. "width=20"
        // gives 5, so the name is "width" and the number is read from "20".
        const qsizetype eq = rest[i].indexOf(QLatin1Char('='));
        const QString name = rest[i].left(eq);
        bool ok = false;
        const double value = eq > 0 ? rest[i].mid(eq + 1).toDouble(&ok) : 0.0;
        if (eq <= 0 || !known->second.count(name))
            return kfxFail(QStringLiteral("%1 takes no \"%2\"").arg(kind, rest[i]));
        if (!ok || !std::isfinite(value))
            return kfxFail(QStringLiteral("\"%1\" is not a number").arg(rest[i]));
        // A name given twice keeps its last value.
        v[name] = value;
    }
    auto has = [&v](const char* name) { return v.count(QString::fromLatin1(name)) != 0; };
    auto get = [&v](const char* name, double fallback) {
        const auto it = v.find(QString::fromLatin1(name));
        return it == v.end() ? fallback : it->second;
    };
    // An unset coordinate stays unset, so that the builder refuses it.
    const double unset = gePoint2().x;
    const gePoint2 centre(get("cx", unset), get("cy", unset));

    // The host holds a plain pointer to this document, so the document has to outlive the polygon
    // and star builders called below. Its unit is set to match the global one.
    vcStandInDocument doc;
    doc.SetInMM(!inch);
    const fmShapeHost host{&doc, {}};
    std::unique_ptr<vcCadContour> shape;
    if (kind == QLatin1String("rectangle") || kind == QLatin1String("ellipse")) {
        const double w = get("width", 0.0);
        const double h = get("height", 0.0);
        gePoint2 corner(get("x", 0.0), get("y", 0.0));
        if (has("anchor")) {
            if (has("x") || has("y"))
                return kfxFail(QStringLiteral("give either x y or anchor ax ay"));
            corner = fmRectangleCornerFromAnchor(int(get("anchor", 4)), get("ax", unset), get("ay", unset), w, h);
            // With only one anchor coordinate given, whatever was computed from the unset one is
            // dropped for a wholly unset corner, so the builder gets no half-valid point.
            if (!has("ax") || !has("ay"))
                corner = gePoint2();
        }
        if (kind == QLatin1String("rectangle"))
            shape.reset(CreateRectangleObject(w, h, corner, get("radius", 0.0)));
        else
            shape.reset(CreateEllipseObject(w, h, corner));
    } else if (kind == QLatin1String("circle")) {
        shape.reset(CreateCircleObject(get("diameter", 0.0), centre));
    } else if (kind == QLatin1String("polygon")) {
        // The number of sides is cut to a whole number, so sides=5.7 asks for 5; left out, it is
        // 0.
        shape.reset(CreatePolygonObject(host, centre, get("radius", 0.0), int(get("sides", 0)), false, false));
    } else {
        // Only a star is left here, since unknown kinds were turned away by the lookup in
        // KindNames.
        const double outer = get("outer", 0.0);
        if (has("inner") && has("percent"))
            return kfxFail(QStringLiteral("give either inner or percent"));
        // The percentage is cut to a whole number, clamped and taken of the outer radius: outer=50
        // percent=40.9 gives 50 * 40 * 0.01 = 20, if the clamp leaves 40 alone. With neither name
        // given the inner radius is 0.
        const double inner = has("percent") ? outer * StarForm::ClampPercent(int(get("percent", 0))) * 0.01
                                            : get("inner", 0.0);
        shape.reset(CreateStarObject(host, centre, outer, inner, int(get("points", 0)), false, false));
    }
    // The one place where refusals of all the builders are caught, whether they return no object
    // or one without a contour. Sizes left out reach them as 0 and are not checked before this.
    if (!shape || !shape->GetContourConst())
        return kfxFail(QStringLiteral("the %1 builder refused these values").arg(kind));
    std::string text;
    vdContourFixture::WriteContour(*shape->GetContourConst(), text);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace
