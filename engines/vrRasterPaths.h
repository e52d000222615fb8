#pragma once
// Raster (zig-zag) clearing of the area inside the closed contours of a group: parallel passes one stepover
// apart at an angle, joined along the boundary into as few continuous paths as the shape allows.
//
// The passes are the shared edges of parallel strips one stepover wide. The strips are clipped to the boundary
// with the polygon booleans (odd and even strips apart, so neighbouring strips do not merge); each clipped part
// is a block whose spans on a strip edge become raster spans, and raster spans of neighbouring strips that lie
// on the same edge are partners. A path runs along a pass, down the boundary to the next pass, crosses into the
// neighbouring strip at the partner and keeps alternating until it reaches a pass whose continuation was
// already used.

#include "geometry/geBox2.h"
#include "geometry/gePoint2.h"
#include "geometry/geVector2.h"
#include "geometry/vdLineSpan.h"

#include <vector>

class vdContour;
class vdContourGroup;
class vrRasterBlock;
struct vrRasterLineData;

// A line span on a strip edge. It is archived exactly as a line span; its clone is a plain line span.
class vrRasterSpan : public vdLineSpan
{
    FW_DECLARE_SERIAL(vrRasterSpan)
public:
    // Type -1, both points unset, no partner, no owner, not visited.
    vrRasterSpan();
    // The points and type of a line span, owned by the block.
    vrRasterSpan(const vdLineSpan& line, vrRasterBlock* owner);

    // A plain vdLineSpan of the same points and type.
    vdSpan* Clone() const override;

    vrRasterSpan* Partner() const { return m_partner; }
    void SetPartner(vrRasterSpan* partner) { m_partner = partner; }
    vrRasterBlock* Owner() const { return m_owner; }
    void SetOwner(vrRasterBlock* owner) { m_owner = owner; }
    bool IsVisited() const { return m_visited; }
    void SetVisited(bool visited) { m_visited = visited; }

private:
    vrRasterSpan* m_partner = nullptr;
    vrRasterBlock* m_owner = nullptr;
    bool m_visited = false;
};

// One clipped part of a strip: an owned closed contour and the strip it belongs to.
class vrRasterBlock
{
public:
    // Takes the contour.
    vrRasterBlock(vdContour* contour, vrRasterLineData* line);
    ~vrRasterBlock();
    vrRasterBlock(const vrRasterBlock&) = delete;
    vrRasterBlock& operator=(const vrRasterBlock&) = delete;

    vdContour* Contour() const { return m_contour; }
    vrRasterLineData* Line() const { return m_line; }

    // The raster spans of the contour, in contour order.
    std::vector<vrRasterSpan*> RasterSpans() const;
    bool HasUnvisitedRasterSpan() const;
    // Appends to path the passes and boundary spans reached from span p of this block (null: start at the
    // block's first unvisited raster span), crossing into the partners' blocks as far as the passes lead.
    void Walk(vrRasterSpan* p, vdContour* path);

private:
    // The next unvisited raster span after p, circularly (p itself excluded); without p the first one.
    vrRasterSpan* NextUnvisited(const vrRasterSpan* p) const;

    vdContour* m_contour;
    vrRasterLineData* m_line;
};

// One strip.
struct vrRasterLineData
{
    // The strip of the given width whose centre line starts at origin and runs along direction for length.
    vrRasterLineData(const gePoint2& origin, const geVector2& direction, double length, double stepover, bool parity);
    ~vrRasterLineData();
    vrRasterLineData(const vrRasterLineData&) = delete;
    vrRasterLineData& operator=(const vrRasterLineData&) = delete;

    // Whether p lies inside the band between the two edge lines (an unset point lies in none).
    bool BandContains(const gePoint2& p) const;
    // Orients the contour for the strip's parity, turns its lowest start to the front, makes its spans on the
    // strip edges raster spans and inserts the block in distance order. Takes the contour.
    void AddBlock(vdContour* contour);

    gePoint2 origin;     // start of the strip's centre line
    gePoint2 edgeStartA; // origin - stepover/2 x normal
    gePoint2 edgeStartB; // origin + stepover/2 x normal
    geVector2 direction; // unit direction of the passes
    geVector2 normal;    // direction turned anticlockwise by 90 degrees
    double length = 0.0;
    double stepover = 0.0;
    bool parity = false;    // alternates from strip to strip, starting with false
    bool exhausted = false; // no block has an unvisited raster span any more
    vdLineSpan* edgeA = nullptr;
    vdLineSpan* edgeB = nullptr;
    std::vector<vrRasterBlock*> blocks; // nearest centroid to the origin first
};

class vrRasterPathGenerator
{
public:
    // The most strips one clearing may make; a stepover so small that the box needs more is refused.
    static constexpr double MaxStrips = 1000000.0;

    // Stores the boundary (deleted with the generator when owned) and computes its bounding box.
    vrRasterPathGenerator(vdContourGroup* boundary, bool ownsBoundary, double tolerance);
    ~vrRasterPathGenerator();
    vrRasterPathGenerator(const vrRasterPathGenerator&) = delete;
    vrRasterPathGenerator& operator=(const vrRasterPathGenerator&) = delete;

    // The raster paths at the stepover and angle (degrees) as a new owning group; null for invalid arguments,
    // when nothing is cleared, and after an internal failure (reported through the message box).
    vdContourGroup* CreateRasterPaths(double stepover, double angleDegrees);

    // The strips of the last clearing.
    const std::vector<vrRasterLineData*>& Lines() const { return m_lines; }

private:
    void FreeStrips();
    bool BuildStrips(double stepover, double angleDegrees);
    // The next path, or null when no strip yields one (an empty walk leaves found true and path null).
    vdContour* ExtractPath(bool& found);

    vdContourGroup* m_boundary;
    bool m_ownsBoundary;
    double m_tolerance;
    geBox2 m_box;
    std::vector<vrRasterLineData*> m_lines;
};
