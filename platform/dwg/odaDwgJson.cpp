/*
 * Reads a drawing from text that holds one JSON object per line and fills an `odaDrawing` with
 * layers, blocks and entities. Each line's `kind` picks its branch; entity lines go through
 * `MapEntity`, which fills one `odaEntity` and passes hatches and multileaders to helpers that may
 * yield several. The result lands in model space or, when the line names an owner, in that block.
 * Block references may carry only a handle, so the handles are collected during the pass and
 * turned into names once the last line is read. What cannot be mapped is gathered by kind and
 * reported to the host at the end.
 */
#include "platform/dwg/odaDwgJson.h"

#include "platform/dwg/odaAci.h"
#include "platform/dwg/odaMultileader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Factor from radians to degrees: pi / 2 becomes 90. Ellipse entities do without it, because their
// start and end are parameters and not angles in degrees.
constexpr double kDegrees = 180.0 / 3.14159265358979323846;

// A missing key, null or a number written as a string all give the fallback, so a caller cannot
// tell them from a value that equals it.
double Number(const QJsonObject& o, const char* key, double fallback = 0.0)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toDouble() : fallback;
}

// A whole number of the line, clamped to the range of int (a number too large for it is damage anyway).
int Int(const QJsonObject& o, const char* key, int fallback = 0)
{
    const double v = Number(o, key, fallback);
    if (!(v == v))
        return fallback;
    // Clamped while still a double, since converting a double outside the range of int is
    // undefined. The cast drops the fraction: 2.9 gives 2.
    return int(std::clamp(v, -2147483648.0, 2147483647.0));
}

// A missing or malformed point reads as (0, 0). Where that differs from a real origin, the caller
// has to test the key itself, as `Multileader` does for the last leader point. Any z is dropped.
odaPoint2 Point(const QJsonObject& o, const char* key)
{
    const QJsonObject p = o.value(QLatin1String(key)).toObject();
    return {Number(p, "x"), Number(p, "y")};
}

// A missing vector gives +Z through the fallback of z; the vector is passed on as read, without
// being scaled to unit length.
odaVector3 Normal(const QJsonObject& o, const char* key = "extrusionDirection")
{
    const QJsonObject p = o.value(QLatin1String(key)).toObject();
    odaVector3 n{Number(p, "x"), Number(p, "y"), Number(p, "z", 1.0)};
    if (n.x == 0.0 && n.y == 0.0 && n.z == 0.0)
        n.z = 1.0; // DWG stores a zero extrusion for +Z
    return n;
}

std::string Text(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toString().toStdString();
}

// A handle as the script writes it: text (hexadecimal digits or a decimal of a BigInt) or a number.
std::string Handle(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString())
        return v.toString().toStdString();
    // Zero and negative numbers count as no handle, but the string "0" passes through the branch
    // above. A number is written in decimal, so it matches a block's handle only if that one was
    // written the same way.
    if (v.isDouble() && v.toDouble() > 0.0)
        return std::to_string((long long)v.toDouble());
    return {};
}

// A point of a hatch edge: {x, y} or LibreDWG's {point: {x, y}}.
odaPoint2 EdgePoint(const QJsonValue& v)
{
    QJsonObject p = v.toObject();
    if (p.contains(QLatin1String("point")))
        p = p.value(QLatin1String("point")).toObject();
    return {Number(p, "x"), Number(p, "y")};
}

// The edges of a hatch boundary path as the drawing's boundary records (angles in degrees); false for an edge of
// unknown type.
bool BoundaryEdges(const QJsonArray& edges, std::pmr::vector<double>& out)
{
    // Records are appended one after the other without a separator; each begins with its type,
    // which fixes its length. On false, `out` keeps the edges read before the unknown one, so the
    // caller must discard it.
    for (const QJsonValue& value : edges) {
        const QJsonObject edge = value.toObject();
        const int type = Int(edge, "type");
        // Going through QVariant accepts true as well as the number 1; a missing flag means
        // clockwise.
        const double ccw = edge.value(QLatin1String("isCCW")).toVariant().toBool() ? 1.0 : 0.0;
        if (type == 1) {
            const odaPoint2 a = EdgePoint(edge.value(QLatin1String("start"))),
                            b = EdgePoint(edge.value(QLatin1String("end")));
            out.insert(out.end(), {1.0, a.x, a.y, b.x, b.y});
        } else if (type == 2) {
            const odaPoint2 c = EdgePoint(edge.value(QLatin1String("center")));
            out.insert(out.end(), {2.0, c.x, c.y, Number(edge, "radius"), Number(edge, "startAngle") * kDegrees,
                                   Number(edge, "endAngle") * kDegrees, ccw});
        } else if (type == 3) {
            // For this edge type `end` fills the record's major axis slots and is not an end point
            // of the curve; `lengthOfMinorAxis` goes into the ratio slot unchanged.
            const odaPoint2 c = EdgePoint(edge.value(QLatin1String("center"))),
                            m = EdgePoint(edge.value(QLatin1String("end")));
            out.insert(out.end(), {3.0, c.x, c.y, m.x, m.y, Number(edge, "lengthOfMinorAxis"),
                                   Number(edge, "startAngle") * kDegrees, Number(edge, "endAngle") * kDegrees, ccw});
        } else if (type == 4) {
            const QJsonArray knots = edge.value(QLatin1String("knots")).toArray();
            const QJsonArray points = edge.value(QLatin1String("controlPoints")).toArray();
            // The counts come before the data because a reader needs them to find the next record.
            // Degree 3 with 8 knots and 4 points takes 4 + 8 + 4 * 3 = 24 values. Both loops below
            // must therefore push something for every element, even a malformed one, which becomes
            // 0.
            out.insert(out.end(), {4.0, Number(edge, "degree", 3.0), double(knots.size()), double(points.size())});
            for (const QJsonValue& k : knots)
                out.push_back(k.toDouble());
            for (const QJsonValue& p : points) {
                const QJsonObject cp = p.toObject();
                const odaPoint2 xy = EdgePoint(p);
                // The weight is looked up as `weight`, then as `w`; without either it is 1, which
                // leaves the point unweighted.
                const double w = Number(cp, cp.contains(QLatin1String("weight")) ? "weight" : "w", 1.0);
                out.insert(out.end(), {xy.x, xy.y, w});
            }
        } else {
            return false;
        }
    }
    return true;
}

// Fills `e` from one entity line; false for a kind that is not drawn (the caller reports or ignores it).
bool Hatch(const QJsonObject& o, odaEntity& e, std::vector<odaEntity>* more);
// Declared ahead, like `Hatch`, because `MapEntity` calls both before their definitions.
bool Multileader(const QJsonObject& o, odaEntity& e, std::vector<odaEntity>* more, bool& filledArrowhead);

// The DXF name of a kind of the converter's.
std::string DxfName(const std::string& type)
{
    // Both polyline kinds share one entry in the drawing's counts this way. The reports to the
    // host keep the converter's own name.
    if (type == "POLYLINE2D" || type == "POLYLINE3D")
        return "POLYLINE";
    if (type == "TABLE")
        return "ACAD_TABLE";
    return type;
}

// Fills `e` (and for a hatch of several loops or a multileader `more`) from one entity line; sets
// `filledArrowhead` for a multileader line whose default arrowhead is not drawn.
bool MapEntity(const QJsonObject& o, const QString& type, odaEntity& e, bool& ignored, std::vector<odaEntity>* more,
               bool& filledArrowhead)
{
    ignored = false;
    // Layer and normal are set before the kind is looked at, since `Hatch` and `Multileader` copy
    // them from `e` to every entity they make.
    e.layer = Text(o, "layer");
    e.normal = Normal(o);
    if (type == QLatin1String("LINE")) {
        const odaPoint2 a = Point(o, "startPoint"), b = Point(o, "endPoint");
        e.kind = odaEntityKind::Line;
        e.values.assign({a.x, a.y, b.x, b.y});
    } else if (type == QLatin1String("ARC")) {
        const odaPoint2 c = Point(o, "center");
        e.kind = odaEntityKind::Arc;
        e.values.assign({c.x, c.y, Number(o, "radius"), Number(o, "startAngle") * kDegrees,
                         Number(o, "endAngle") * kDegrees});
    } else if (type == QLatin1String("CIRCLE")) {
        const odaPoint2 c = Point(o, "center");
        e.kind = odaEntityKind::Circle;
        e.values.assign({c.x, c.y, Number(o, "radius")});
    } else if (type == QLatin1String("LWPOLYLINE")) {
        e.kind = odaEntityKind::Polyline;
        // The closed bit of an LWPOLYLINE is 512 here, while the older polylines below use bit 1.
        e.closed = (Int(o, "flag") & 512) != 0;
        for (const QJsonValue& v : o.value(QLatin1String("vertices")).toArray()) {
            const QJsonObject p = v.toObject();
            e.vertices.push_back({Number(p, "x"), Number(p, "y"), Number(p, "bulge")});
        }
    } else if (type == QLatin1String("POLYLINE2D") || type == QLatin1String("POLYLINE3D")) {
        const int flag = Int(o, "flag");
        // In DXF's polyline flags 16 and 64 mark polygon and polyface meshes, whose vertices do
        // not form one path. They are reported as ignored, not as unmapped.
        if (flag & (16 | 64)) {
            ignored = true;
            return false;
        }
        e.kind = type == QLatin1String("POLYLINE2D") ? odaEntityKind::Polyline : odaEntityKind::Polyline3D;
        e.closed = (flag & 1) != 0;
        // the script reads the vertices the polyline owns itself where the converter's list falls short
        QJsonArray vertices = o.value(QLatin1String("vertices")).toArray();
        const QJsonArray owned = o.value(QLatin1String("ownedVertices")).toArray();
        // The owned vertices win only when there are more of them; on a tie the converter's list
        // stays.
        if (owned.size() > vertices.size())
            vertices = owned;
        for (const QJsonValue& v : vertices) {
            const QJsonObject p = v.toObject();
            if (Int(p, "flag") & 16)
                continue; // spline frame control points
            e.vertices.push_back({Number(p, "x"), Number(p, "y"), Number(p, "bulge")});
        }
    } else if (type == QLatin1String("ELLIPSE")) {
        const odaPoint2 c = Point(o, "center"), m = Point(o, "majorAxisEndPoint");
        e.kind = odaEntityKind::Ellipse;
        // Start and end stay in radians: the model wants ellipse parameters here, unlike the
        // degrees of an arc.
        e.values.assign({c.x, c.y, m.x, m.y, Number(o, "axisRatio"), Number(o, "startAngle"), Number(o, "endAngle")});
    } else if (type == QLatin1String("SPLINE") || type == QLatin1String("HELIX")) {
        // a helix is a spline through its turns, projected onto the plane
        e.kind = odaEntityKind::Spline;
        // Clamped as a double before the cast, so a damaged degree can be neither negative nor
        // above 64.
        e.degree = int(std::clamp(Number(o, "degree", 3.0), 0.0, 64.0));
        e.closed = (Int(o, "flag") & 1) != 0;
        const QJsonArray weights = o.value(QLatin1String("weights")).toArray();
        int i = 0;
        for (const QJsonValue& v : o.value(QLatin1String("controlPoints")).toArray()) {
            const QJsonObject p = v.toObject();
            // Weights pair with control points by index. Four points with two weights give the
            // last two points weight 1.
            const double w = i < weights.size() && weights[i].isDouble() ? weights[i].toDouble() : 1.0;
            e.vertices.push_back({Number(p, "x"), Number(p, "y"), w});
            ++i;
        }
        for (const QJsonValue& v : o.value(QLatin1String("knots")).toArray())
            e.knots.push_back(v.toDouble());
        for (const QJsonValue& v : o.value(QLatin1String("fitPoints")).toArray()) {
            const QJsonObject p = v.toObject();
            e.fitPoints.push_back({Number(p, "x"), Number(p, "y")});
        }
        // The model takes a spline either by control points or by fit points; when a line has
        // both, the control points hold.
        if (!e.vertices.empty())
            e.fitPoints.clear();
    } else if (type == QLatin1String("INSERT")) {
        const odaPoint2 p = Point(o, "insertionPoint");
        e.kind = odaEntityKind::Insert;
        e.name = Text(o, "name");
        // `text` serves only as a carrier here: `odaReadDwgJson` looks the handle up after the
        // last line, fills an empty `name` from it and clears `text`.
        e.text = Handle(o, "blockHandle"); // the block of an insert without a name (R2.6 to R11)
        // Missing scales count as 1, and column and row counts below 1 are raised to 1, so an
        // insert with a count of 0 still places its block once.
        e.values.assign({p.x, p.y, Number(o, "xScale", 1.0), Number(o, "yScale", 1.0), Number(o, "rotation") * kDegrees,
                         std::max(1.0, Number(o, "columnCount", 1.0)), std::max(1.0, Number(o, "rowCount", 1.0)),
                         Number(o, "columnSpacing"), Number(o, "rowSpacing")});
    } else if (type == QLatin1String("DIMENSION")) {
        e.kind = odaEntityKind::Dimension;
        e.name = Text(o, "name");
        e.text = Handle(o, "blockHandle");
    } else if (type == QLatin1String("ACAD_TABLE") || type == QLatin1String("TABLE")) {
        // a table is a reference of its block at its insertion point
        const odaPoint2 p = Point(o, o.contains(QLatin1String("startPoint")) ? "startPoint" : "insertionPoint");
        e.kind = odaEntityKind::Insert;
        e.name = Text(o, "blockName");
        e.text = Handle(o, "blockRecordHandle");
        // Without a name or a handle there is no block to refer to. `ignored` is still false, so
        // the table is reported as not imported.
        if (e.name.empty() && e.text.empty())
            return false;
        e.values.assign({p.x, p.y, 1.0, 1.0, 0.0, 1.0, 1.0, 0.0, 0.0});
    } else if (type == QLatin1String("MULTILEADER")) {
        return Multileader(o, e, more, filledArrowhead);
    } else if (type == QLatin1String("HATCH")) {
        return Hatch(o, e, more);
    } else if (type == QLatin1String("TEXT")) {
        e.kind = odaEntityKind::Text;
        e.name = "TEXT";
        e.text = Text(o, "text");
        // Both parts are clamped so that they can be packed into one number and taken apart again:
        // horizontal 2 and vertical 1 give 21, and the largest is 53.
        const int horizontal = std::clamp(Int(o, "halign"), 0, 5);
        const int vertical = std::clamp(Int(o, "valign"), 0, 3);
        // The start point places only text with both alignments 0; any other alignment refers to
        // the end point.
        const odaPoint2 p = Point(o, horizontal || vertical ? "endPoint" : "startPoint");
        e.values.assign({p.x, p.y, Number(o, "textHeight"), Number(o, "rotation") * kDegrees, Number(o, "xScale", 1.0),
                         double(horizontal * 10 + vertical), 1.0});
    } else if (type == QLatin1String("MTEXT")) {
        e.kind = odaEntityKind::Text;
        e.name = "MTEXT";
        e.text = odaPlainMText(Text(o, "text"));
        const odaPoint2 p = Point(o, "insertionPoint"), d = Point(o, "direction");
        // The direction vector goes before the rotation: (0, 1) gives pi / 2, stored as 90
        // degrees. A missing direction reads as (0, 0) and falls back to `rotation`.
        const double angle = d.x != 0.0 || d.y != 0.0 ? std::atan2(d.y, d.x) : Number(o, "rotation");
        // The added 100 keeps attachment points, 101 to 109, apart from the alignment of TEXT,
        // which ends at 53.
        e.values.assign({p.x, p.y, Number(o, "textHeight"), angle * kDegrees, 1.0,
                         double(100 + std::clamp(Int(o, "attachmentPoint", 1), 1, 9)), Number(o, "lineSpacing", 1.0)});
    } else if (type == QLatin1String("3DFACE")) {
        const odaPoint2 a = Point(o, "corner1"), b = Point(o, "corner2"), c = Point(o, "corner3");
        // A face of three corners repeats the third, so the record has eight values in either
        // case.
        const odaPoint2 d = o.contains(QLatin1String("corner4")) ? Point(o, "corner4") : c;
        e.kind = odaEntityKind::Face;
        e.values.assign({a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y});
    } else {
        // filled areas, images, construction lines, points and the rest are not drawn
        ignored = type == QLatin1String("SOLID") || type == QLatin1String("IMAGE") || type == QLatin1String("XLINE") ||
                  type == QLatin1String("RAY") || type == QLatin1String("POINT") || type == QLatin1String("WIPEOUT") ||
                  type == QLatin1String("VIEWPORT") || type == QLatin1String("ATTDEF");
        // A kind outside the list above leaves `ignored` false and is reported with kind 1 as not
        // imported; the listed ones get a note of kind 0.
        return false;
    }
    return true;
}

// A hatch's boundary paths as closed loops, one entity each (the first in `e`, the others in `more`); its pattern
// is not drawn.
bool Hatch(const QJsonObject& o, odaEntity& e, std::vector<odaEntity>* more)
{
    bool first = true;
    for (const QJsonValue& value : o.value(QLatin1String("boundaryPaths")).toArray()) {
        const QJsonObject path = value.toObject();
        // The loop uses the memory resource of `e`, so the move into `e` below can take over its
        // buffers; between different resources the elements would be transferred one by one.
        odaEntity loop(e.values.get_allocator().resource());
        loop.layer = e.layer;
        loop.normal = e.normal;
        loop.closed = true;
        // Bit 2 marks a path given as vertices with bulges; otherwise it is a list of edges.
        if (Int(path, "boundaryPathTypeFlag") & 2) {
            loop.kind = odaEntityKind::Polyline;
            for (const QJsonValue& v : path.value(QLatin1String("vertices")).toArray()) {
                const QJsonObject p = v.toObject();
                loop.vertices.push_back({Number(p, "x"), Number(p, "y"), Number(p, "bulge")});
            }
        } else {
            loop.kind = odaEntityKind::Boundary;
            // One unknown edge drops the whole path, because the remaining edges would no longer
            // close. The other paths of the hatch are still read.
            if (!BoundaryEdges(path.value(QLatin1String("edges")).toArray(), loop.values))
                continue;
        }
        if (loop.vertices.empty() && loop.values.empty())
            continue;
        // Overwriting `e` is harmless for later rounds, which read its layer and normal again: the
        // loop moved in carries the same ones. Without `more`, further loops are dropped.
        if (first)
            e = std::move(loop);
        else if (more)
            more->push_back(std::move(loop));
        first = false;
    }
    // False when no path was usable; the hatch then counts as not imported.
    return !first;
}

// A multileader's content and leaders, the first entity that draws it in `e`, the others in `more`. The block
// references (content and arrowheads) name their block by its record's handle.
bool Multileader(const QJsonObject& o, odaEntity& e, std::vector<odaEntity>* more, bool& filledArrowhead)
{
    odaMultileader m;
    // The string "0" stands for no handle and becomes empty, so the checks below need only test
    // for empty.
    const auto handle = [&](const QJsonObject& from, const char* key) {
        const std::string h = Handle(from, key);
        return h == "0" ? std::string() : h;
    };
    const QJsonObject block = o.value(QLatin1String("blockContent")).toObject();
    m.blockHandle = handle(block, "blockContentId");
    // When the line lacks `hasBlock`, content that is present counts as a block; either way a
    // block without a handle cannot be referred to and is left out.
    m.hasBlock = o.value(QLatin1String("hasBlock")).toBool(!block.isEmpty()) && !m.blockHandle.empty();
    if (m.hasBlock) {
        const QJsonObject scale = block.value(QLatin1String("scale")).toObject();
        m.blockAt = Point(block, "position");
        m.blockScaleX = Number(scale, "x", 1.0), m.blockScaleY = Number(scale, "y", 1.0);
        m.blockRotation = Number(block, "rotation");
    }
    m.text = Text(o, "textContent");
    // Unlike the block, text needs its flag set explicitly, and empty text counts as none.
    m.hasText = o.value(QLatin1String("hasMText")).toBool() && !m.text.empty();
    if (m.hasText) {
        m.textAt = Point(o, "textAnchor");
        m.textHeight = Number(o, "textHeight");
        const odaPoint2 d = Point(o, "textDirection");
        // Same choice as for MTEXT, but the angle is handed on without conversion to degrees.
        m.textAngle = d.x != 0.0 || d.y != 0.0 ? std::atan2(d.y, d.x) : Number(o, "textRotation");
        m.lineSpacing = Number(o, "textLineSpacingFactor", 1.0);
        m.attachmentPoint = Int(o, "textAttachmentPoint", 1);
    }
    for (const QJsonValue& section : o.value(QLatin1String("leaderSections")).toArray()) {
        const QJsonObject s = section.toObject();
        odaMultileader::Leader& leader = m.leaders.emplace_back();
        // Recorded separately because `Point` gives (0, 0) for a missing point, which would pass
        // for a real one at the origin.
        leader.hasLastPoint = s.value(QLatin1String("lastLeaderLinePoint")).isObject();
        leader.lastPoint = Point(s, "lastLeaderLinePoint");
        // Without a vector in the line the default of the leader stays, where `Point` would have
        // written (0, 0).
        if (s.value(QLatin1String("doglegVector")).isObject())
            leader.doglegVector = Point(s, "doglegVector");
        leader.doglegLength = Number(s, "doglegLength");
        for (const QJsonValue& l : s.value(QLatin1String("leaderLines")).toArray()) {
            std::vector<odaPoint2>& line = leader.lines.emplace_back();
            for (const QJsonValue& v : l.toObject().value(QLatin1String("vertices")).toArray()) {
                const QJsonObject p = v.toObject();
                line.push_back({Number(p, "x"), Number(p, "y")});
            }
        }
    }
    m.leaderType = Int(o, "leaderLineType", 1);
    m.dogleg = o.value(QLatin1String("doglegEnabled")).toBool(true);
    m.attachment = Int(o, "textAttachmentDirection");
    m.arrowSize = Number(o, "arrowheadSize");
    m.arrowHandle = handle(o, "arrowheadId");

    std::vector<odaEntity> drawn =
        odaMultileaderEntities(m, e.layer, e.values.get_allocator().resource(), filledArrowhead);
    if (drawn.empty())
        return false;
    // The normal has to be copied before `e` is replaced in the next step, since `e` is where it
    // comes from.
    for (odaEntity& d : drawn)
        d.normal = e.normal;
    e = std::move(drawn.front());
    if (more)
        for (size_t i = 1; i < drawn.size(); ++i)
            more->push_back(std::move(drawn[i]));
    return true;
}

} // namespace

// False when the host stops at a warning or when no line held a JSON object. After a stop,
// `drawing` keeps what was read so far, with references by handle still unresolved. Entities keep
// their number and point lists in `resource`, so it must outlive `drawing`.
bool odaReadDwgJson(std::string_view lines, odaDrawing& drawing, odaReaderHost& host, std::string* error,
                    std::pmr::memory_resource* resource)
{
    if (!resource)
        resource = std::pmr::get_default_resource();
    size_t pos = 0;
    long objects = 0, bad = 0;
    std::vector<std::string> unmapped, ignored;
    // Filled during the whole pass and read only after it, since a reference may come before the
    // line of its block.
    std::map<std::string, std::string> blockHandles; // block record handle -> name
    bool hatches = false, arrowheads = false;
    while (pos < lines.size()) {
        size_t eol = lines.find('\n', pos);
        // The last line may end without a line break.
        if (eol == std::string_view::npos)
            eol = lines.size();
        const std::string_view line = lines.substr(pos, eol - pos);
        pos = eol + 1;
        if (line.empty())
            continue;
        QJsonParseError parseError{};
        // `fromRawData` does not copy the bytes; that holds because `lines` stays valid throughout
        // the parse.
        const QJsonDocument doc =
            QJsonDocument::fromJson(QByteArray::fromRawData(line.data(), qsizetype(line.size())), &parseError);
        // A damaged line costs only itself: it is counted, and reading goes on with the next.
        if (!doc.isObject()) {
            ++bad;
            continue;
        }
        ++objects;
        const QJsonObject o = doc.object();
        const QString kind = o.value(QLatin1String("kind")).toString();
        if (kind == QLatin1String("warning")) {
            const std::string text =
                "DWG read with recoverable errors (LibreDWG code " + std::to_string(Int(o, "code")) + ")";
            // Reported before the host is asked, so the report exists even when the host then
            // stops the read.
            host.AddReport(0, text, {}, {}, {});
            if (!host.Warning(text)) {
                if (error)
                    *error = "the read was stopped after a warning";
                return false;
            }
        } else if (kind == QLatin1String("layer")) {
            odaLayerRecord record;
            record.name = Text(o, "name");
            const odaRgb rgb = odaAciToRgb(Int(o, "colorIndex", 7));
            record.red = rgb.red, record.green = rgb.green, record.blue = rgb.blue;
            drawing.AddLayer(record);
        } else if (kind == QLatin1String("block")) {
            const std::string name = Text(o, "name");
            const std::string handle = Handle(o, "handle");
            if (!handle.empty())
                blockHandles[handle] = name;
            // Finds or creates the entry, so a block's line and its entities may come in either
            // order. A second line of the same name replaces the base point but keeps the
            // entities.
            odaBlock& block = drawing.blocks[name];
            const odaPoint2 base = Point(o, "base");
            block.baseX = base.x, block.baseY = base.y;
        } else if (kind == QLatin1String("entity")) {
            const QString type = o.value(QLatin1String("type")).toString();
            const std::string owner = Text(o, "owner");
            const std::string name = type.isEmpty() ? std::string("unnamed entity") : type.toStdString();
            const std::string dxfName = DxfName(name);
            // Only entities without an owner, those of model space, are counted, and before
            // mapping, so failures are included. A hatch of three loops counts once.
            if (owner.empty())
                ++drawing.entityCounts[dxfName];
            odaEntity e(resource);
            std::vector<odaEntity> more;
            bool ignore = false;
            // a line the script could not serialise names its entity, which is lost alone
            const QString lost = o.value(QLatin1String("notSerialised")).toString();
            // A lost entity is not mapped at all. It gets a report of its own with the reason and
            // skips the lists below, which hold each kind once.
            if (!lost.isEmpty() || !MapEntity(o, type, e, ignore, &more, arrowheads)) {
                if (owner.empty())
                    ++drawing.notImportedCounts[dxfName];
                if (!lost.isEmpty()) {
                    host.AddReport(1, "Entity not imported", name, lost.toStdString(), "skipped");
                    continue;
                }
                std::vector<std::string>& list = ignore ? ignored : unmapped;
                // Each kind is listed once, so 200 points lead to a single "POINT ignored".
                if (std::find(list.begin(), list.end(), name) == list.end())
                    list.push_back(name);
                continue;
            }
            if (type == QLatin1String("HATCH"))
                hatches = true;
            std::vector<odaEntity>& list = owner.empty() ? drawing.model : drawing.blocks[owner].entities;
            // Moved, not copied: a copied pmr vector would take its memory from the default
            // resource instead of `resource`.
            list.push_back(std::move(e));
            for (odaEntity& loop : more)
                list.push_back(std::move(loop));
        }
    }
    // Any JSON object counts here, even one of unknown kind. Input with nothing but unreadable
    // lines ends here, before their number would be reported.
    if (objects == 0) {
        if (error)
            *error = "the DWG script printed no drawing";
        return false;
    }
    if (bad > 0)
        host.AddReport(1, "Unreadable lines from the DWG script", std::to_string(bad), "JSON object expected", "");
    // references by their block's handle where the converter left the name empty
    auto resolve = [&](std::vector<odaEntity>& entities) {
        for (odaEntity& e : entities) {
            if (e.kind != odaEntityKind::Insert && e.kind != odaEntityKind::Dimension)
                continue;
            // A name from the converter goes before the handle.
            if (e.name.empty() && !e.text.empty()) {
                auto it = blockHandles.find(e.text);
                // The handle is compared as text. An unknown one, say 1F, gives the name "handle
                // 1F", so the reference still tells which block it meant.
                e.name = it != blockHandles.end() ? it->second : "handle " + e.text;
            }
            // Cleared even when the name was already there, because for references `text` held
            // only the handle. Text entities were skipped above and keep theirs.
            e.text.clear();
        }
    };
    resolve(drawing.model);
    // Blocks need the same step, as their entities can be inserts and dimensions themselves.
    for (auto& [name, block] : drawing.blocks)
        resolve(block.entities);
    // One note for the whole drawing, given only if at least one hatch was taken.
    if (hatches)
        host.AddReport(0, "HATCH pattern ignored", {}, {}, {});
    if (arrowheads)
        host.AddReport(0, "MULTILEADER arrowhead ignored", {}, {}, {});
    for (const std::string& t : ignored)
        host.AddReport(0, t + " ignored", {}, {}, {});
    for (const std::string& t : unmapped)
        host.AddReport(1, "Entity not imported", t, "no mapping for this kind", "skipped");
    return true;
}
