#include "platform/dwg/odaDwgJson.h"

#include "platform/dwg/odaAci.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDegrees = 180.0 / 3.14159265358979323846;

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
    return int(std::clamp(v, -2147483648.0, 2147483647.0));
}

odaPoint2 Point(const QJsonObject& o, const char* key)
{
    const QJsonObject p = o.value(QLatin1String(key)).toObject();
    return {Number(p, "x"), Number(p, "y")};
}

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

// Fills `e` from one entity line; false for a kind that is not drawn (the caller reports or ignores it).
bool MapEntity(const QJsonObject& o, const QString& type, odaEntity& e, bool& ignored)
{
    ignored = false;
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
        e.closed = (Int(o, "flag") & 512) != 0;
        for (const QJsonValue& v : o.value(QLatin1String("vertices")).toArray()) {
            const QJsonObject p = v.toObject();
            e.vertices.push_back({Number(p, "x"), Number(p, "y"), Number(p, "bulge")});
        }
    } else if (type == QLatin1String("POLYLINE2D") || type == QLatin1String("POLYLINE3D")) {
        const int flag = Int(o, "flag");
        if (flag & (16 | 64)) {
            ignored = true;
            return false;
        }
        e.kind = type == QLatin1String("POLYLINE2D") ? odaEntityKind::Polyline : odaEntityKind::Polyline3D;
        e.closed = (flag & 1) != 0;
        for (const QJsonValue& v : o.value(QLatin1String("vertices")).toArray()) {
            const QJsonObject p = v.toObject();
            if (Int(p, "flag") & 16)
                continue; // spline frame control points
            e.vertices.push_back({Number(p, "x"), Number(p, "y"), Number(p, "bulge")});
        }
    } else if (type == QLatin1String("ELLIPSE")) {
        const odaPoint2 c = Point(o, "center"), m = Point(o, "majorAxisEndPoint");
        e.kind = odaEntityKind::Ellipse;
        e.values.assign({c.x, c.y, m.x, m.y, Number(o, "axisRatio"), Number(o, "startAngle"), Number(o, "endAngle")});
    } else if (type == QLatin1String("SPLINE")) {
        e.kind = odaEntityKind::Spline;
        e.degree = int(std::clamp(Number(o, "degree", 3.0), 0.0, 64.0));
        e.closed = (Int(o, "flag") & 1) != 0;
        const QJsonArray weights = o.value(QLatin1String("weights")).toArray();
        int i = 0;
        for (const QJsonValue& v : o.value(QLatin1String("controlPoints")).toArray()) {
            const QJsonObject p = v.toObject();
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
        if (!e.vertices.empty())
            e.fitPoints.clear();
    } else if (type == QLatin1String("INSERT")) {
        const odaPoint2 p = Point(o, "insertionPoint");
        e.kind = odaEntityKind::Insert;
        e.name = Text(o, "name");
        e.values.assign({p.x, p.y, Number(o, "xScale", 1.0), Number(o, "yScale", 1.0), Number(o, "rotation") * kDegrees,
                         std::max(1.0, Number(o, "columnCount", 1.0)), std::max(1.0, Number(o, "rowCount", 1.0)),
                         Number(o, "columnSpacing"), Number(o, "rowSpacing")});
    } else if (type == QLatin1String("DIMENSION")) {
        e.kind = odaEntityKind::Dimension;
        e.name = Text(o, "name");
    } else if (type == QLatin1String("TEXT")) {
        e.kind = odaEntityKind::Text;
        e.name = "TEXT";
        e.text = Text(o, "text");
        const int horizontal = std::clamp(Int(o, "halign"), 0, 5);
        const int vertical = std::clamp(Int(o, "valign"), 0, 3);
        const odaPoint2 p = Point(o, horizontal || vertical ? "endPoint" : "startPoint");
        e.values.assign({p.x, p.y, Number(o, "textHeight"), Number(o, "rotation") * kDegrees, Number(o, "xScale", 1.0),
                         double(horizontal * 10 + vertical), 1.0});
    } else if (type == QLatin1String("MTEXT")) {
        e.kind = odaEntityKind::Text;
        e.name = "MTEXT";
        e.text = odaPlainMText(Text(o, "text"));
        const odaPoint2 p = Point(o, "insertionPoint"), d = Point(o, "direction");
        const double angle = d.x != 0.0 || d.y != 0.0 ? std::atan2(d.y, d.x) : Number(o, "rotation");
        e.values.assign({p.x, p.y, Number(o, "textHeight"), angle * kDegrees, 1.0,
                         double(100 + std::clamp(Int(o, "attachmentPoint", 1), 1, 9)),
                         Number(o, "lineSpacing", 1.0)});
    } else if (type == QLatin1String("3DFACE")) {
        const odaPoint2 a = Point(o, "corner1"), b = Point(o, "corner2"), c = Point(o, "corner3");
        const odaPoint2 d = o.contains(QLatin1String("corner4")) ? Point(o, "corner4") : c;
        e.kind = odaEntityKind::Face;
        e.values.assign({a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y});
    } else {
        // filled areas, images, construction lines, points and the rest are not drawn
        ignored = type == QLatin1String("HATCH") || type == QLatin1String("SOLID") ||
                  type == QLatin1String("IMAGE") || type == QLatin1String("XLINE") || type == QLatin1String("RAY") ||
                  type == QLatin1String("POINT") || type == QLatin1String("WIPEOUT") ||
                  type == QLatin1String("VIEWPORT") || type == QLatin1String("ATTDEF");
        return false;
    }
    return true;
}

} // namespace

bool odaReadDwgJson(std::string_view lines, odaDrawing& drawing, odaReaderHost& host, std::string* error,
                    std::pmr::memory_resource* resource)
{
    if (!resource)
        resource = std::pmr::get_default_resource();
    size_t pos = 0;
    long objects = 0, bad = 0;
    std::vector<std::string> unmapped, ignored;
    while (pos < lines.size()) {
        size_t eol = lines.find('\n', pos);
        if (eol == std::string_view::npos)
            eol = lines.size();
        const std::string_view line = lines.substr(pos, eol - pos);
        pos = eol + 1;
        if (line.empty())
            continue;
        QJsonParseError parseError{};
        const QJsonDocument doc =
            QJsonDocument::fromJson(QByteArray::fromRawData(line.data(), qsizetype(line.size())), &parseError);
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
            odaBlock& block = drawing.blocks[Text(o, "name")];
            const odaPoint2 base = Point(o, "base");
            block.baseX = base.x, block.baseY = base.y;
        } else if (kind == QLatin1String("entity")) {
            const QString type = o.value(QLatin1String("type")).toString();
            odaEntity e(resource);
            bool ignore = false;
            if (!MapEntity(o, type, e, ignore)) {
                std::vector<std::string>& list = ignore ? ignored : unmapped;
                const std::string name = type.isEmpty() ? std::string("unnamed entity") : type.toStdString();
                if (std::find(list.begin(), list.end(), name) == list.end())
                    list.push_back(name);
                continue;
            }
            const std::string owner = Text(o, "owner");
            if (owner.empty())
                drawing.model.push_back(std::move(e));
            else
                drawing.blocks[owner].entities.push_back(std::move(e));
        }
    }
    if (objects == 0) {
        if (error)
            *error = "the DWG script printed no drawing";
        return false;
    }
    if (bad > 0)
        host.AddReport(1, "Unreadable lines from the DWG script", std::to_string(bad), "JSON object expected", "");
    for (const std::string& t : ignored)
        host.AddReport(0, t + " ignored", {}, {}, {});
    for (const std::string& t : unmapped)
        host.AddReport(1, "Entity not imported", t, "no mapping for this kind", "skipped");
    return true;
}
