/*
 * Turns one multileader into drawing entities: the content first, a block insert and then a text,
 * and after it each leader line as a chain or a spline, followed by its arrowhead insert. Block
 * name and handle travel side by side in an insert, so either way of naming the block gets
 * through. Entities are made with the caller's memory resource, and angles change from radians to
 * degrees on the way.
 */
#include "platform/dwg/odaMultileader.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDegrees = 180.0 / 3.14159265358979323846;

odaEntity New(odaEntityKind kind, const std::string& layer, std::pmr::memory_resource* resource)
{
    odaEntity e(resource);
    e.kind = kind;
    e.layer = layer;
    return e;
}

} // namespace

std::vector<odaEntity> odaMultileaderEntities(const odaMultileader& m, const std::string& layer,
                                              std::pmr::memory_resource* resource, bool& filledArrowhead)
{
    std::vector<odaEntity> out;
    if (m.hasBlock && (!m.block.empty() || !m.blockHandle.empty())) {
        odaEntity e = New(odaEntityKind::Insert, layer, resource);
        e.name = m.block;
        e.text = m.blockHandle;
        e.values.assign(
            {m.blockAt.x, m.blockAt.y, m.blockScaleX, m.blockScaleY, m.blockRotation * kDegrees, 1.0, 1.0, 0.0, 0.0});
        out.push_back(std::move(e));
    }
    if (m.hasText && !m.text.empty()) {
        odaEntity e = New(odaEntityKind::Text, layer, resource);
        e.name = "MTEXT";
        e.text = odaPlainMText(m.text);
        // The attachment point is held to 1..9 and stored with 100 added: 5 becomes 105, 0 becomes
        // 101 and 12 becomes 109.
        e.values.assign({m.textAt.x, m.textAt.y, m.textHeight, m.textAngle * kDegrees, 1.0,
                         double(100 + std::clamp(m.attachmentPoint, 1, 9)), m.lineSpacing});
        out.push_back(std::move(e));
    }
    if (m.leaderType != 1 && m.leaderType != 2)
        return out; // invisible leaders
    for (const odaMultileader::Leader& leader : m.leaders) {
        // A leader's own direction wins over the multileader's unless it is negative.
        const bool horizontal = (leader.attachment >= 0 ? leader.attachment : m.attachment) == 0;
        const double length = std::hypot(leader.doglegVector.x, leader.doglegVector.y);
        // The landing starts at the last point and divides by `length`, so both are required: a
        // vector (3, 4) with a dogleg length of 10 leads on by (6, 8).
        const bool landing = m.leaderType == 1 && horizontal && m.dogleg && leader.hasLastPoint &&
                             leader.doglegLength > 0.0 && length > 0.0;
        for (const std::vector<odaPoint2>& line : leader.lines) {
            std::vector<odaPoint2> points = line;
            if (leader.hasLastPoint)
                points.push_back(leader.lastPoint);
            if (landing)
                points.push_back({leader.lastPoint.x + leader.doglegVector.x / length * leader.doglegLength,
                                  leader.lastPoint.y + leader.doglegVector.y / length * leader.doglegLength});
            // points[1] gives the arrow its direction further down, so a lone point must not get
            // past here.
            if (points.size() < 2)
                continue;
            if (m.leaderType == 2) {
                odaEntity e = New(odaEntityKind::Spline, layer, resource);
                e.degree = 3;
                e.fitPoints.assign(points.begin(), points.end());
                out.push_back(std::move(e));
            } else {
                odaEntity e = New(odaEntityKind::Polyline3D, layer, resource);
                for (const odaPoint2& p : points)
                    e.vertices.push_back({p.x, p.y, 0.0});
                out.push_back(std::move(e));
            }
            if (m.arrowBlock.empty() && m.arrowHandle.empty()) {
                filledArrowhead = true;
                continue;
            }
            // Negated so that a NaN size is dropped as well.
            if (!(m.arrowSize > 0.0))
                continue;
            odaEntity arrow = New(odaEntityKind::Insert, layer, resource);
            arrow.name = m.arrowBlock;
            arrow.text = m.arrowHandle;
            // The half turn points the block's x axis from the second point back to the tip: tip
            // (0, 0) and next point (10, 0) give 0 + 180 degrees.
            const double angle = std::atan2(points[1].y - points[0].y, points[1].x - points[0].x) * kDegrees + 180.0;
            arrow.values.assign({points[0].x, points[0].y, m.arrowSize, m.arrowSize, angle, 1.0, 1.0, 0.0, 0.0});
            out.push_back(std::move(arrow));
        }
    }
    return out;
}
