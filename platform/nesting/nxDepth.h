#pragma once
// Penetration depth into a no-fit polygon: how far a point lies inside the region (loops by parity, integer
// grid points), the length of the shortest way out through its boundary. The overlap minimisation asks this
// for millions of points per run, so two things stand in for a walk over every edge (nxDepthByAllEdges):
// - a coarse grid of cells over the region's box with the exact distance to the boundary at its corners: a
//   cell whose corners all lie farther from the boundary than the cell's diagonal (and the touch) holds no
//   boundary, so a point in it is outside (0) or deep inside, where the depth is interpolated between the
//   corners (within a diagonal of the exact depth; the search only compares such depths);
// - in a cell near the boundary, the edges that can be nearest to a point of the cell (those within the
//   centre's distance plus a diagonal of the centre) and the centre's side: the point's side follows from the
//   edges that the segment to the centre crosses, its depth from the nearest of those edges;
// - where that segment meets an edge's line or end (or no grid was made), the edges kept in horizontal bands:
//   the parity test looks only at the band of the point, and the nearest edge is sought from that band
//   outwards until the bands left lie farther than the nearest edge found.
// The last two give the walk's answer exactly.
// So a depth is 0 exactly where the walk gives 0.

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <cstdint>
#include <vector>

class nxDepthIndex
{
public:
    nxDepthIndex() = default;
    // `grid` false: the bands alone (less memory).
    nxDepthIndex(const ClipperLib::Paths& loops, double touch, bool grid = true);

    // The depth of (qx, qy), 0 outside the region or within the touch of its boundary.
    double Depth(double qx, double qy) const;
    // The exact depth, by the bands alone.
    double ExactDepth(double qx, double qy) const;
    // How far Depth may lie from the exact depth where it is not 0.
    double Tolerance() const { return m_cell * std::sqrt(2.0); }

private:
    bool Inside(double qx, double qy) const;
    double SquaredNearest(double qx, double qy, double enough) const;

    struct Edge
    {
        double ax, ay, bx, by;
    };
    double m_y0 = 0.0;                 // the bottom of the first band
    double m_bandHeight = 1.0;         // grid steps
    std::vector<uint32_t> m_bandStart; // per band, where its edges start in m_edges, and the end
    std::vector<Edge> m_edges;         // every edge once in each band its y range meets
    double m_touch = 0.0;
    // The coarse grid: cells of m_cell from (m_gx0, m_gy0), m_nx x m_ny of them.
    double m_gx0 = 0.0, m_gy0 = 0.0, m_cell = 0.0;
    long m_nx = 0, m_ny = 0;
    std::vector<float> m_corner;       // distance to the boundary at the corners, (m_nx + 1) x (m_ny + 1) by rows
    std::vector<int8_t> m_cellKind;    // per cell: kDeep, kOut, or near with its centre inside or outside
    std::vector<Edge> m_allEdges;      // every edge once
    std::vector<uint32_t> m_nearStart; // per cell, where its edges start in m_nearEdges, and the end
    std::vector<uint32_t> m_nearEdges; // indices into m_allEdges
};

// The plain walk over every edge of every loop, for comparison.
double nxDepthByAllEdges(const ClipperLib::Paths& loops, double qx, double qy, double touch);
