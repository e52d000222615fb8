#pragma once
// The nesting engine: packs copies of parts (regions bounded by closed polygons, holes allowed) onto sheets
// (rectangles, or outlines whose islands are keep-outs).
//
// All geometry runs on an integer grid of Clipper (1/16 of the resolution). A placement of part B next to a
// placed part A is feasible outside the no-fit polygon NFP(A, B) = A (+) -B, built from the Minkowski
// differences of every pair of their loops united with the two regions themselves (so the holes of the
// result are the positions of B inside the holes of A and nothing else); inside the sheet it is feasible in
// the inner-fit region (a rectangle, or the outline's region minus the sweep of -B along its loops). The
// feasible positions of a copy are the inner-fit region minus the union of the no-fit polygons of the copies
// already on the sheet; the chosen one is the vertex that lies nearest to the start corner along the nesting
// direction, over every rotation (k x step) and, when allowed, the mirrored part.
//
// Spacing: every part is grown by half the spacing (tool diameter + clearance) plus half a resolution, and
// the sheet is shrunk by the border gap, so parts stay at least the spacing apart and the gap inside the
// sheet; the extra half resolution on each side absorbs the rounding to the grid and to the reported
// placements. Growth uses mitred corners, which lie outside the exact offset: outlines are only ever
// simplified outward.
//
// Search: a first layout in order of decreasing area, then improvement passes (a swap of two copies in the
// order, or a copy held to one orientation) for part of the time; a layout is better with fewer sheets, then
// with less length used on its last sheet. The rest of the time shortens the last sheet (a rectangle) by
// overlap minimisation: its length is fixed a little shorter and the copies are moved until no two overlap
// (penetration depths on the no-fit polygons, guided local search); where the no-fit polygons of every pair
// of the sheet's orientations can be made beforehand (on all cores), a few such minimisations run side by
// side from different random streams and the shortest wins. Every layout answered has passed nxCheckLayout;
// a compacted one that did not gives way to the one before it.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

struct nxPoint
{
    double x = 0.0;
    double y = 0.0;
};
using nxLoop = std::vector<nxPoint>; // a closed polygon, the closing edge implied

struct nxPart
{
    std::vector<nxLoop> loops; // outline and holes, by parity
    int quantity = 1;
    double rotationStep = 360.0; // degrees; 360 (or more, or 0 and below) allows no rotation
    bool mirror = false;
};

namespace nxCorner {
constexpr int kLowerLeft = 1, kLowerRight = 2, kUpperRight = 3, kUpperLeft = 4;
}

struct nxSheet
{
    double width = 0.0; // a rectangle from (0, 0) when the outline is empty
    double height = 0.0;
    std::vector<nxLoop> outline; // the outline with its islands, by parity, in its own coordinates
    int count = 1;               // copies of this sheet available
    double gap = 0.0;            // border gap
    int corner = nxCorner::kLowerLeft;
    bool alongY = false; // direction 'Y'
};

struct nxSettings
{
    double resolution = 0.5;
    double spacing = 0.0; // tool diameter + clearance
    bool partInPart = true;
    double seconds = 10.0;     // search time in all
    double quietSeconds = 2.0; // the search ends after this long without a better layout
};

struct nxPlacement
{
    int part = 0;  // index into the parts
    int sheet = 0; // index of the sheet used, from 0
    double x = 0.0;
    double y = 0.0;
    double angle = 0.0; // degrees anticlockwise
    bool mirror = false;
    int orientation = 0; // index of the part's orientation
};

// One placement's matrix: x' = a x + b y + c, y' = d x + e y + f (translation x rotation x mirror x -> -x).
struct nxMatrix
{
    double a, b, c, d, e, f;
};
nxMatrix nxPlacementMatrix(const nxPlacement& p);

struct nxLayout
{
    std::vector<nxPlacement> placed;
    std::vector<int> sheetSpec; // per sheet used: the index of its nxSheet
    std::vector<int> leftOut;   // parts (indices) of which a copy fits no sheet
    int SheetCount() const { return int(sheetSpec.size()); }
};

struct nxRunResult
{
    enum class Status
    {
        kDone,
        kCancelled,
        kNothingFits,
        kInvalid,
        kBadInput
    };
    Status status = Status::kBadInput;
    nxLayout layout;
    std::string problem; // why a run failed
    int passes = 0;      // layouts evaluated
};

// `progress` is told of each copy of the first layout (copies placed so far); false cancels the run.
nxRunResult nxNest(const std::vector<nxPart>& parts, const std::vector<nxSheet>& sheets, const nxSettings& settings,
                   const std::function<bool(int placed)>& progress);

// The used length of a sheet of a layout: the parts' farthest extent from the start corner along the nesting
// direction (parts' true outlines), and their area.
double nxUsedLength(const std::vector<nxPart>& parts, const nxSheet& sheet, const nxLayout& layout, int sheetIndex);
double nxPartArea(const nxPart& part);

// Checks a layout on the true outlines, independently of how it was made: on every sheet no two parts come
// closer than `spacing` (their grown outlines overlap by no area), and every part lies inside the sheet minus
// the border gap. False with the first fault in `problem`.
bool nxCheckLayout(const std::vector<nxPart>& parts, const std::vector<nxSheet>& sheets, const nxLayout& layout,
                   double spacing, double resolution, std::string* problem);
