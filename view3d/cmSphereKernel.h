#pragma once
// The kernel of the sphere offset of a height model (cmMeshModel::OffsetBySphere): the heights of a sphere of the
// radius above its centre, sampled at the model's average cell size over (2 halfSize + 1)^2 cells, and a plain
// row-by-row copy of the model's heights, so that the offset's inner loop needs no square root and no tile lookup.

#include <cstdint>
#include <memory>

class cmMeshModel;

struct cmSphereKernel
{
    // The most kernel entries built: a larger kernel counts as one that cannot be allocated.
    static constexpr int64_t kMaxEntries = int64_t(1) << 26;

    double radius = 0;
    int halfSize = 0;
    int size = 0;
    // size x size; entry (i, j) is sqrt(radius^2 - dx^2 - dy^2) with dx = cell (halfSize - j), dy = cell
    // (halfSize - i), or 9999999 where dx^2 + dy^2 > radius^2.
    std::unique_ptr<float[]> heights;
    // Per kernel row the first and last column that is not 9999999 (first > last for a row without any).
    std::unique_ptr<int[]> firstColumn;
    std::unique_ptr<int[]> lastColumn;
    // cellsY x cellsX heights of the model, row 0 first; unset cells hold -infinity, so that no sum with one of
    // them is ever the highest and the offset's inner loop needs no test.
    std::unique_ptr<float[]> grid;
    int gridX = 0;
    int gridY = 0;

    // Builds both arrays for the model and the radius (> 0, finite); false when they cannot be allocated.
    bool Build(const cmMeshModel& model, double sphereRadius);
};
