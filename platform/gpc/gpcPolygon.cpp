// Building and releasing polygons of the polygon clipper interface.
#include "platform/gpc/gpc.h"

#include <climits>
#include <cstdlib>
#include <cstring>

bool gpc_add_contour(gpc_polygon* polygon, const gpc_vertex_list* contour, int hole)
{
    if (!polygon || !contour)
        return false;
    if (polygon->num_contours < 0 || polygon->num_contours == INT_MAX)
        return false;
    if (polygon->num_contours > 0 && (!polygon->contour || !polygon->hole))
        return false;
    const int count = contour->num_vertices;
    if (count < 0 || (count > 0 && !contour->vertex))
        return false;

    const size_t n = size_t(polygon->num_contours);
    gpc_vertex* vertices = nullptr;
    if (count > 0) {
        vertices = static_cast<gpc_vertex*>(std::malloc(size_t(count) * sizeof(gpc_vertex)));
        if (!vertices)
            return false;
        std::memcpy(vertices, contour->vertex, size_t(count) * sizeof(gpc_vertex));
    }
    // Grown in place where the allocator can: a polygon built contour by contour then costs no more than
    // its final size. A failed step leaves the polygon valid (an array at most one slot longer than needed).
    auto* holes = static_cast<int*>(std::realloc(polygon->hole, (n + 1) * sizeof(int)));
    if (!holes) {
        std::free(vertices);
        return false;
    }
    polygon->hole = holes;
    auto* contours = static_cast<gpc_vertex_list*>(std::realloc(polygon->contour, (n + 1) * sizeof(gpc_vertex_list)));
    if (!contours) {
        std::free(vertices);
        return false;
    }
    polygon->contour = contours;
    holes[n] = hole ? 1 : 0;
    contours[n].num_vertices = count;
    contours[n].vertex = vertices;
    polygon->num_contours = int(n + 1);
    return true;
}

void gpc_free_polygon(gpc_polygon* polygon)
{
    if (!polygon)
        return;
    if (polygon->contour) {
        for (int c = 0; c < polygon->num_contours; ++c)
            std::free(polygon->contour[c].vertex);
    }
    std::free(polygon->contour);
    std::free(polygon->hole);
    polygon->num_contours = 0;
    polygon->hole = nullptr;
    polygon->contour = nullptr;
}
