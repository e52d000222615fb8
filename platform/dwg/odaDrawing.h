#pragma once
// A drawing as the front ends read it: the layer table, the entities of model space in their own coordinates
// and the block definitions. `odaDrawDrawing` hands it to a geometry sink as primitives in world coordinates:
// blocks expanded at their inserts, ellipses and splines tessellated within the chord deviation. The DXF and
// the DWG front end both fill this model, so that every entity is mapped in one place.

#include "platform/dwg/odaGeometrySink.h"

#include <map>
#include <memory_resource>
#include <string>
#include <vector>

enum class odaEntityKind
{
    Line,       // values: x1 y1 x2 y2
    Arc,        // values: cx cy radius startAngle endAngle (degrees), in the plane of the normal
    Circle,     // values: cx cy radius, in the plane of the normal
    Polyline,   // vertices (x, y, bulge) in the plane of the normal; closed
    Polyline3D, // vertices (x, y) in world coordinates; closed
    Ellipse,    // values: cx cy majorX majorY ratio startParameter endParameter, in world coordinates
    Spline,     // vertices (x, y, weight) control points, knots, degree; or fitPoints; closed
    Insert,     // name; values: x y xScale yScale rotation(degrees) columns rows columnSpacing rowSpacing
    Text,       // name: "TEXT" or "MTEXT"; text: UTF-8, lines split by '\n'; values: x y height rotation(degrees)
                // widthFactor alignment(TEXT: horizontal * 10 + vertical; MTEXT: 100 + attachment point 1..9)
                // lineSpacingFactor
    Dimension,  // name: the block that draws it
    Face,       // values: x0 y0 x1 y1 x2 y2 x3 y3
    Boundary,   // a closed loop of edges in the plane of the normal (a hatch's boundary path), one record each
                // in values: 1 x1 y1 x2 y2 (line); 2 cx cy radius start end ccw (arc, degrees); 3 cx cy majorX
                // majorY ratio start end ccw (elliptical arc, angles in degrees); 4 degree knotCount pointCount
                // knots... (x y weight)... (spline). Clockwise arcs carry DXF's complementary angles.
};

struct odaEntity
{
    odaEntityKind kind = odaEntityKind::Line;
    std::string layer;
    odaVector3 normal;
    std::pmr::vector<double> values;
    std::pmr::vector<odaVertex> vertices;
    std::pmr::vector<double> knots;
    std::pmr::vector<odaPoint2> fitPoints;
    std::string name;
    std::string text;
    bool closed = false;
    int degree = 0;

    explicit odaEntity(std::pmr::memory_resource* r = std::pmr::get_default_resource())
        : values(r), vertices(r), knots(r), fitPoints(r)
    {
    }
};

struct odaBlock
{
    double baseX = 0.0;
    double baseY = 0.0;
    std::vector<odaEntity> entities;
};

struct odaDrawing
{
    std::vector<odaLayerRecord> layers;
    std::vector<odaEntity> model;
    std::map<std::string, odaBlock> blocks;
    // The entities of model space by their DXF name, and those of them that were not taken.
    std::map<std::string, long> entityCounts;
    std::map<std::string, long> notImportedCounts;

    // Adds a layer record unless one of the name exists (the first record of a name holds).
    void AddLayer(const odaLayerRecord& record);
};

// Turns a line of text into outlines: every closed loop of its glyphs as points in the text's own frame (the
// baseline from the origin along x, glyphs of the given height), within the deviation, and the line's advance.
class odaTextOutliner
{
public:
    virtual ~odaTextOutliner() = default;
    virtual bool Outline(const std::string& utf8, double height, double deviation,
                         std::vector<std::vector<odaPoint2>>& loops, double& advance) = 0;
};

// The plain text of an MTEXT value: paragraph breaks as '\n', formatting codes and braces removed.
std::string odaPlainMText(const std::string& value);

// Whether a normal mirrors its plane in x: the plane's X axis is Wy x N when both |N.x| and |N.y| are below
// 1/64, else Wz x N; the plane is mirrored when that axis's x component is below -0.999. A zero normal is +Z.
bool odaIsMirroredNormal(const odaVector3& normal);

// What one drawing may draw at most: primitives (entities drawn, every copy of a block's entity counted; arrays
// of nested inserts grow quickly) and points of the contours made. Beyond, the rest is not drawn and one error is
// reported, so that a damaged or hostile file cannot take all time and memory; what was drawn is kept.
struct odaDrawBudget
{
    long long primitives = 10'000'000;
    long long points = 40'000'000;
};

// Hands the model-space entities to the sink. Entities with a non-finite number are skipped and reported
// (kind 1), texts and what cannot be drawn reported (kind 0). `deviation` is the chord deviation in world units.
// Texts become outlines through `texts` when given; without it, or where it fails, they are reported.
// A block that inserts itself, directly or through other blocks, is cut where the cycle closes and reported once.
void odaDrawDrawing(const odaDrawing& drawing, odaReaderHost& host, odaGeometrySink& sink, double deviation,
                    odaTextOutliner* texts = nullptr, const odaDrawBudget& budget = {});
