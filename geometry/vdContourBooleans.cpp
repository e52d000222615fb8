/*
 * Combines two contour groups by handing both to the gpc polygon clipper and rebuilding contours
 * from what comes back. Each operand goes through the group-to-polygon conversion, the clipper
 * fills a result polygon, and the reverse conversion copies that result into a new group. Every
 * polygon is temporary: the operands and the result are released before the boolean returns, and
 * only the new group passes to the caller. A null return stands both for a failure and for an
 * empty result.
 */
#include "geometry/vdContourBooleans.h"

#include "geometry/vdContour.h"
#include "geometry/vdContourGroup.h"
#include "platform/gpc/gpc.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

bool vdBooleanKindToGpcOp(int kind, int* op)
{
    switch (kind) {
    case vdBooleanUnion:
        *op = GPC_UNION;
        return true;
    case vdBooleanDifference:
        *op = GPC_DIFF;
        return true;
    case vdBooleanIntersection:
        *op = GPC_INT;
        return true;
    case vdBooleanXor:
        *op = GPC_XOR;
        return true;
    default:
        return false;
    }
}

// The arrays inside come from the C allocator and are released by the clipper library, while the
// structure itself comes from new, so both steps are needed.
void vdFreeGpcPolygon(gpc_polygon* polygon)
{
    if (!polygon)
        return;
    gpc_free_polygon(polygon);
    delete polygon;
}

gpc_polygon* vdContourGroupToGpcPolygon(const vdContourGroup* group, double tolerance)
{
    if (!group || group->IsEmpty())
        return nullptr;
    // Zero contours and null arrays make the polygon releasable from the first moment on.
    auto* polygon = new (std::nothrow) gpc_polygon{0, nullptr, nullptr};
    if (!polygon)
        return nullptr;
    // The arrays are sized once for every closed contour; each contour's vertices are copied once, straight
    // from its polygon.
    std::vector<const vdContour*> contours;
    for (POSITION pos = group->GetHeadPosition(); pos;) {
        const vdContour* c = vdContourGroup::GetNext(pos);
        if (c && c->IsClosed())
            contours.push_back(c);
    }
    const size_t closed = contours.size();
    // Open contours alone give a polygon without contours, not null, so the boolean still runs
    // with an empty operand.
    if (closed == 0)
        return polygon;
    // num_contours is an int, so a larger count could not be stored.
    if (closed > size_t(INT_MAX)) {
        delete polygon;
        return nullptr;
    }
    polygon->hole = static_cast<int*>(std::calloc(closed, sizeof(int)));
    polygon->contour = static_cast<gpc_vertex_list*>(std::malloc(closed * sizeof(gpc_vertex_list)));
    if (!polygon->hole || !polygon->contour) {
        vdFreeGpcPolygon(polygon);
        return nullptr;
    }
    std::vector<gePoint2> points;
    for (const vdContour* c : contours) {
        // A square returned as five points, the last equal to the first, leaves n = 4. The
        // comparison is exact, so a nearly equal last point stays.
        int n = c->GetPolygonPoints(points, tolerance);
        // The polygon of a closed contour ends where it starts: the clipper closes its contours itself.
        if (n > 1 && points[0].x == points[size_t(n) - 1].x && points[0].y == points[size_t(n) - 1].y)
            --n;
        gpc_vertex* vertices = nullptr;
        if (n > 0) {
            vertices = static_cast<gpc_vertex*>(std::malloc(size_t(n) * sizeof(gpc_vertex)));
            if (!vertices) {
                vdFreeGpcPolygon(polygon);
                return nullptr;
            }
            for (int i = 0; i < n; ++i)
                vertices[i] = gpc_vertex{points[size_t(i)].x, points[size_t(i)].y};
        }
        // The count rises only once the entry is complete, so a release after a failed allocation
        // finds just finished entries.
        polygon->contour[polygon->num_contours++] = gpc_vertex_list{std::max(n, 0), vertices};
    }
    return polygon;
}

vdContourGroup* vdContourGroupFromGpcPolygon(const gpc_polygon* polygon, double tolerance)
{
    if (!polygon || polygon->num_contours < 0 || (polygon->num_contours > 0 && !polygon->contour))
        return nullptr;
    // The group owns what is added, so an early return also deletes the contours built so far.
    auto group = std::make_unique<vdContourGroup>(true);
    std::vector<gePoint2> points;
    for (int i = 0; i < polygon->num_contours; ++i) {
        const gpc_vertex_list& list = polygon->contour[i];
        if (list.num_vertices <= 0)
            continue;
        if (!list.vertex)
            return nullptr;
        auto c = std::make_unique<vdContour>(-1, tolerance);
        points.resize(size_t(list.num_vertices));
        for (size_t k = 0; k < points.size(); ++k)
            points[k] = gePoint2(list.vertex[k].x, list.vertex[k].y);
        // Adds the closing line from the last vertex back to the first, which the forward
        // conversion had dropped.
        if (!c->AppendClosedPolygon(points.data(), points.size(), NormalLine))
            return nullptr;
        if (c->IsEmpty())
            continue;
        group->AddTail(c.release());
    }
    if (group->IsEmpty())
        return nullptr;
    return group.release();
}

vdContourGroup* ContourGroupBoolean(const vdContourGroup* a, const vdContourGroup* b, int kind, double tolerance)
{
    // The negated comparison also rejects a tolerance that is not a number.
    if (!a || !b || a->IsEmpty() || b->IsEmpty() || !(tolerance > 0.0))
        return nullptr;
    int op = 0;
    if (!vdBooleanKindToGpcOp(kind, &op))
        return nullptr;
    std::unique_ptr<gpc_polygon, void (*)(gpc_polygon*)> subject(vdContourGroupToGpcPolygon(a, tolerance),
                                                                 vdFreeGpcPolygon);
    std::unique_ptr<gpc_polygon, void (*)(gpc_polygon*)> clip(vdContourGroupToGpcPolygon(b, tolerance),
                                                              vdFreeGpcPolygon);
    if (!subject || !clip)
        return nullptr;
    gpc_polygon result{0, nullptr, nullptr};
    if (!gpc_polygon_clip(gpc_op(op), subject.get(), clip.get(), &result)) {
        gpc_free_polygon(&result);
        return nullptr;
    }
    // Vertices are copied into the new contours, so the clipper's arrays can be released right
    // after.
    vdContourGroup* group = result.num_contours > 0 ? vdContourGroupFromGpcPolygon(&result, tolerance) : nullptr;
    gpc_free_polygon(&result);
    return group;
}
