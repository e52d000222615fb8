/*
 * Reads a strip-packing instance from JSON into parts for the nesting engine, then works out the
 * parts' total area and a sheet from them. Read checks as it goes and stops at the first problem,
 * so after a false return the fields may hold only part of an instance. PartsArea and StripSheet
 * compute from the stored parts and strip height on each call, so they belong after a Read that
 * returned true.
 */
#include "platform/nesting/nxEsicup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

// The bound also keeps the later conversion of a demand from double to int in range.
constexpr int kMaxDemand = 10000;
// Counted over the whole instance, not per item.
constexpr int kMaxPoints = 100000;
constexpr double kStepTolerance = 1e-6; // degrees

bool Fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

// The step of orientations 0, s, 2s, ... below 360; 360 for a single 0; 0 when they are not so.
double StepOf(std::vector<double> angles)
{
    // Sorting lets the orientations come in any order: 270, 0, 180, 90 gives 360 / 4 = 90 and
    // passes, while 0, 90 gives 180 and fails at 90. A repeated angle fails too, since it raises
    // the count.
    std::sort(angles.begin(), angles.end());
    // Once sorted, the first angle is the smallest, so a negative one beyond the tolerance is
    // refused here as well.
    if (angles.empty() || std::fabs(angles[0]) > kStepTolerance)
        return 0.0;
    if (angles.size() == 1)
        return 360.0;
    const double step = 360.0 / double(angles.size());
    for (size_t k = 0; k < angles.size(); ++k)
        if (std::fabs(angles[k] - double(k) * step) > kStepTolerance)
            return 0.0;
    return step;
}

} // namespace

bool nxEsicupInstance::Read(const QByteArray& json, QString* error)
{
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parse);
    if (doc.isNull())
        return Fail(error, QStringLiteral("not JSON: %1").arg(parse.errorString()));
    if (!doc.isObject())
        return Fail(error, QStringLiteral("an instance is a JSON object"));
    const QJsonObject root = doc.object();
    name = root.value(QStringLiteral("name")).toString();
    // A missing or non-numeric height becomes -1 and fails the same check as a bad number.
    stripHeight = root.value(QStringLiteral("strip_height")).toDouble(-1.0);
    if (!std::isfinite(stripHeight) || !(stripHeight > 0.0) || stripHeight > 1e12)
        return Fail(error, QStringLiteral("\"strip_height\" must be a number above 0"));
    const QJsonValue items = root.value(QStringLiteral("items"));
    if (!items.isArray() || items.toArray().isEmpty())
        return Fail(error, QStringLiteral("\"items\" must be a list of items"));
    parts.clear();
    long points = 0;
    for (const QJsonValue& v : items.toArray()) {
        const QJsonObject item = v.toObject();
        // An item either adds one part or ends the read, so this is its position in the list, from
        // 0.
        const int index = int(parts.size());
        const double demand = item.value(QStringLiteral("demand")).toDouble(-1.0);
        if (!(demand >= 1.0) || demand > kMaxDemand || demand != std::floor(demand))
            return Fail(
                error, QStringLiteral("item %1: \"demand\" must be a whole number 1 to %2").arg(index).arg(kMaxDemand));
        std::vector<double> angles;
        for (const QJsonValue& a : item.value(QStringLiteral("allowed_orientations")).toArray()) {
            if (!a.isDouble() || !std::isfinite(a.toDouble()))
                return Fail(error, QStringLiteral("item %1: an orientation is not a number").arg(index));
            angles.push_back(a.toDouble());
        }
        nxPart part;
        part.quantity = int(demand);
        part.rotationStep = StepOf(angles);
        if (part.rotationStep == 0.0)
            return Fail(
                error, QStringLiteral("item %1: the orientations are not the multiples of one step from 0").arg(index));
        const QJsonObject shape = item.value(QStringLiteral("shape")).toObject();
        if (shape.value(QStringLiteral("type")).toString() != QLatin1String("simple_polygon"))
            return Fail(error, QStringLiteral("item %1: the shape must be a \"simple_polygon\"").arg(index));
        nxLoop loop;
        for (const QJsonValue& p : shape.value(QStringLiteral("data")).toArray()) {
            const QJsonArray xy = p.toArray();
            if (xy.size() != 2 || !xy[0].isDouble() || !xy[1].isDouble() || !std::isfinite(xy[0].toDouble()) ||
                !std::isfinite(xy[1].toDouble()) || std::fabs(xy[0].toDouble()) > 1e12 ||
                std::fabs(xy[1].toDouble()) > 1e12)
                return Fail(error, QStringLiteral("item %1: a point is not two finite numbers").arg(index));
            if (++points > kMaxPoints)
                return Fail(error, QStringLiteral("more than %1 points").arg(kMaxPoints));
            loop.push_back(nxPoint{xy[0].toDouble(), xy[1].toDouble()});
        }
        // A polygon may repeat its first point at the end; that copy is dropped, so a square sent
        // as five points becomes four. The comparison is exact.
        if (loop.size() >= 2 && loop.front().x == loop.back().x && loop.front().y == loop.back().y)
            loop.pop_back();
        if (loop.size() < 3)
            return Fail(error, QStringLiteral("item %1: a polygon needs three points").arg(index));
        part.loops.push_back(std::move(loop));
        // Written as a negation so that a NaN area is refused too.
        if (!(nxPartArea(part) > 0.0))
            return Fail(error, QStringLiteral("item %1: the polygon has no area").arg(index));
        parts.push_back(std::move(part));
    }
    return true;
}

double nxEsicupInstance::PartsArea() const
{
    double area = 0.0;
    for (const nxPart& p : parts)
        area += p.quantity * nxPartArea(p);
    return area;
}

nxSheet nxEsicupInstance::StripSheet() const
{
    nxSheet sheet;
    sheet.height = stripHeight;
    double width = 0.0;
    for (const nxPart& p : parts) {
        // Read leaves each part with a loop of at least three points, so real bounds replace these
        // infinities.
        double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
        for (const nxLoop& loop : p.loops)
            for (const nxPoint& q : loop) {
                x0 = std::min(x0, q.x);
                y0 = std::min(y0, q.y);
                x1 = std::max(x1, q.x);
                y1 = std::max(y1, q.y);
            }
        // Quantity times the longer box side: 3 copies of 20 x 50 and 2 of 40 x 10 give 150 + 80 =
        // 230.
        width += p.quantity * std::max(x1 - x0, y1 - y0);
    }
    sheet.width = width;
    sheet.count = 1;
    sheet.corner = nxCorner::kLowerLeft;
    return sheet;
}
