// kfxtool apx-band: the tolerance band that the curve approximation builds around the contours of a fixture file.
//
//   apx-band FILE --left L --right R [--type T] [--no-clamp]
//     each contour is one curve, polygonised at half the larger |tolerance|; L above R are the signed offsets of
//     the band's edges (positive to the left), T the element type 1 to 5 (default 2). Prints the preparation,
//     the tolerance parts of every vertex, both boundaries and the cuts, in the file's units.

#include "engines/powerapx/src/CurveList.h"
#include "engines/powerapx/src/CurvePreparation.h"
#include "engines/powerapx/src/TDisc.h"
#include "engines/powerapx/src/TRing.h"
#include "geometry/vdContourFixture.h"
#include "tools/kfxtool/kfxApxJson.h"
#include "tools/kfxtool/kfxCommands.h"

#include <QJsonDocument>

#include <cmath>
#include <map>

namespace {

// RunBand is declared ahead because the two need each other: s_band takes its address, and RunBand
// hands s_band to the argument parser for usage errors.
int RunBand(const QStringList& args);
const kfxCommand s_band("apx-band", "apx-band FILE --left L --right R [--type T] [--no-clamp]", RunBand);

// Maps prepared coordinates back to the file's units: a point is divided by the scale and then
// shifted, a length is only divided. With scale 4 and offset (10, 20), the prepared point (8, 4)
// becomes (8/4 + 10, 4/4 + 20) = (12, 21), and a length of 8 becomes 2.
struct Frame
{
    // These defaults are the identity mapping; PrepareCurves overwrites both. The offset is added
    // after the division, so it is itself in file units.
    double scale = 1.0;
    apx::Point offset;

    QJsonArray P(apx::Point p) const { return kfxApxPoint({p.x / scale + offset.x, p.y / scale + offset.y}); }
    double Len(double v) const { return v / scale; }
};

// A vertex need not have a part in every slot; an absent one becomes JSON null, so the key stays
// in the output. The static casts below rest on Type() naming the real class of the part.
QJsonValue PartJson(const apx::TPart* part, const Frame& f)
{
    if (!part)
        return QJsonValue();
    QJsonObject o;
    o.insert(QStringLiteral("type"), part->Type());
    switch (part->Type()) {
    case apx::TPart::Disc: {
        const auto* d = static_cast<const apx::TDisc*>(part);
        o.insert(QStringLiteral("start"), f.P(d->start));
        o.insert(QStringLiteral("end"), f.P(d->end));
        o.insert(QStringLiteral("negative"), d->negative);
        break;
    }
    case apx::TPart::Ring: {
        const auto* r = static_cast<const apx::TRing*>(part);
        o.insert(QStringLiteral("inner_start"), f.P(r->innerStart));
        o.insert(QStringLiteral("inner_end"), f.P(r->innerEnd));
        o.insert(QStringLiteral("outer_start"), f.P(r->outerStart));
        o.insert(QStringLiteral("outer_end"), f.P(r->outerEnd));
        o.insert(QStringLiteral("negative"), r->negative);
        break;
    }
    // Everything that is neither Disc nor Ring is cast to TTrapez here, so a further part type
    // with another layout needs its own case above.
    default: {
        const auto* t = static_cast<const apx::TTrapez*>(part);
        o.insert(QStringLiteral("base_start"), f.P(t->baseStart));
        o.insert(QStringLiteral("base_end"), f.P(t->baseEnd));
        o.insert(QStringLiteral("offset_start"), f.P(t->offsetStart));
        o.insert(QStringLiteral("offset_end"), f.P(t->offsetEnd));
        break;
    }
    }
    return o;
}

// Finds a vertex by its address, not by its coordinates. A pointer that the map does not hold
// gives null instead of a made-up number.
QJsonValue VertexIndex(const std::map<const apx::CurveNode*, int>& index, const apx::CurveNode* v)
{
    const auto it = index.find(v);
    return it == index.end() ? QJsonValue() : QJsonValue(it->second);
}

// Writes the pieces in list order. A boundary that does not exist gives an empty array, the same
// as one without pieces. The index must be that of the curve the list belongs to, or the vertex
// numbers come out null.
QJsonArray BoundaryJson(const apx::BoundaryList* list, const Frame& f,
                        const std::map<const apx::CurveNode*, int>& index)
{
    QJsonArray out;
    if (!list)
        return out;
    // The list ends at its sentinel node, not at a null pointer, so the comparison has to be with
    // Sentinel().
    for (const apx::BoundaryPiece* p = list->First(); p != list->Sentinel(); p = p->next) {
        QJsonObject o;
        o.insert(QStringLiteral("type"), p->type);
        o.insert(QStringLiteral("from"), f.P(p->first));
        o.insert(QStringLiteral("to"), f.P(p->second));
        const bool arc = p->type == apx::BoundaryPiece::Arc;
        // Centre and direction of turn are reported for arcs only; another piece gets a null
        // centre and ccw false, which keeps the set of keys the same for all pieces.
        o.insert(QStringLiteral("centre"), arc ? QJsonValue(f.P(p->centre)) : QJsonValue());
        o.insert(QStringLiteral("ccw"), arc && p->ccw);
        QJsonArray pts;
        for (const apx::Point& q : p->points)
            pts.append(f.P(q));
        o.insert(QStringLiteral("points"), pts);
        o.insert(QStringLiteral("vertex"), VertexIndex(index, p->vertex));
        out.append(o);
    }
    return out;
}

int RunBand(const QStringList& args)
{
    kfxApxBandArgs band;
    if (const int rc = kfxApxParseBandArgs(args, {QStringLiteral("--no-clamp")}, s_band, band); rc >= 0)
        return rc;
    const double left = band.left, right = band.right;
    const int type = band.type;
    const bool clamp = !band.switches.count(QStringLiteral("--no-clamp"));
    // Equal values are refused too: 1 and -1 pass, 0.5 and 0.5 do not. Since the two must differ,
    // at least one is not 0, and so the sampling tolerance derived from them below is above 0.
    if (!(left > right))
        return kfxFail(QStringLiteral("the left tolerance must lie above the right tolerance"));

    vdContourFixture::ContourList contours;
    double tol = 0.0;
    if (const int rc = kfxApxReadContours(args[0], left, right, contours, tol); rc >= 0)
        return rc;
    // Curves are added in the order of the contours and with unscaled coordinates; a contour
    // without points still gets its curve.
    apx::CurveList list;
    for (const auto& c : contours) {
        std::vector<gePoint2> pts;
        c->GetPolygonPoints(pts, tol);
        apx::Curve* curve = list.AddCurve(c->IsClosed());
        for (const gePoint2& p : pts)
            curve->AppendVertex({p.x, p.y});
    }
    Frame frame;
    // One scale and one offset serve all curves, so this has to wait until every point is
    // appended. From here on the list is read back through the frame.
    if (!apx::PrepareCurves(list, left, right, frame.scale, frame.offset))
        return kfxFail(QStringLiteral("the points of %1 are not finite or all coincide").arg(args[0]));
    list.m_elementType = type;
    // The switch sets both this flag and the argument of the build, so the two cannot disagree.
    list.m_checkPoints = clamp;
    // A false result does not end the command: what the list then holds is still printed, with
    // "ok" telling the caller.
    const bool ok = list.BuildToleranceBand(clamp);

    QJsonArray curves;
    for (const auto& c : list.Curves()) {
        // Numbering starts again at 0 for each curve. The vertex loop fills the map completely
        // before the cuts and boundaries look anything up in it.
        std::map<const apx::CurveNode*, int> index;
        QJsonArray vertices, parts;
        for (const apx::CurveNode* v : c->Vertices()) {
            // The size is read before index[v] adds the entry, so the first vertex gets 0 and the
            // third gets 2, matching their places in the "vertices" array.
            const int i = static_cast<int>(index.size());
            index[v] = i;
            QJsonObject vo;
            vo.insert(QStringLiteral("point"), frame.P(v->point));
            vo.insert(QStringLiteral("class"), v->cornerClass);
            // A direction is not a position: the frame's shift would falsify it, so it goes out as
            // the library holds it. The same goes for the direction of a cut.
            vo.insert(QStringLiteral("tangent"), kfxApxPoint(v->tangent));
            vertices.append(vo);
            QJsonObject po;
            po.insert(QStringLiteral("corner"), PartJson(v->corner.get(), frame));
            po.insert(QStringLiteral("left"), PartJson(v->leftTrap.get(), frame));
            po.insert(QStringLiteral("right"), PartJson(v->rightTrap.get(), frame));
            // One entry is added per vertex even when all three parts are null, so parts[i]
            // belongs to vertices[i].
            parts.append(po);
        }
        QJsonArray cuts;
        // The cut list may be absent, in which case "cuts" stays an empty array.
        if (const apx::CutList* cl = c->Cuts())
            for (const apx::Cut* cut = cl->First(); cut != cl->Sentinel(); cut = cut->next) {
                QJsonObject co;
                co.insert(QStringLiteral("point"), frame.P(cut->point));
                co.insert(QStringLiteral("direction"), kfxApxPoint(cut->direction));
                // Offsets are distances, so they are only divided by the scale and take no shift.
                co.insert(QStringLiteral("offset"), frame.Len(cut->offset));
                co.insert(QStringLiteral("base_offset"), frame.Len(cut->baseOffset));
                co.insert(QStringLiteral("vertex"), VertexIndex(index, cut->vertex));
                cuts.append(co);
            }
        QJsonObject co;
        co.insert(QStringLiteral("closed"), c->IsClosed());
        co.insert(QStringLiteral("vertices"), vertices);
        co.insert(QStringLiteral("parts"), parts);
        co.insert(QStringLiteral("left"), BoundaryJson(c->LeftBoundary(), frame, index));
        co.insert(QStringLiteral("right"), BoundaryJson(c->RightBoundary(), frame, index));
        co.insert(QStringLiteral("cuts"), cuts);
        curves.append(co);
    }
    QJsonObject root;
    root.insert(QStringLiteral("ok"), ok);
    // Scale and offset are printed so that a reader can return to prepared coordinates with (p -
    // offset) * scale; in the example at Frame, x = 12 gives (12 - 10) * 4 = 8.
    root.insert(QStringLiteral("scale"), frame.scale);
    root.insert(QStringLiteral("offset"), kfxApxPoint(frame.offset));
    root.insert(QStringLiteral("curves"), curves);
    return kfxPrintJson(QJsonDocument(root));
}

} // namespace
